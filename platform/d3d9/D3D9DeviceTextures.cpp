// The device's textures and materials: creation, copies between pools, sampler bindings and the material colours.
#include "d3d9/D3D9Adapter.h"
#include "d3d9/D3D9Device.h"
#include "d3d9/D3D9Format.h"
#include "d3d9/D3D9Object.h"
#include "d3d9/D3D9Surface.h"
#include "d3d9/D3D9Texture.h"
#include "d3d9/D3D9TextureStages.h"
#include "d3d9/GLContext.h"
#include "d3d9/GLStateMap.h"

// Creates textures and depth-stencil surfaces, moves pixels from system memory to the default
// pool, and keeps the sampler bindings and the material in step with GL. Requests are checked
// against Direct3D's rules first, so a refused one changes no binding and copies nothing.
// m_Textures and m_Material are the device's own record: setters write it, then pass it to GL if
// the context can be made current, and getters answer from it. The apply methods send that record
// to GL again, while the forget and reset methods take textures back out of it. The macro below
// has to come before the GL headers, since glext.h declares its function prototypes only when it
// is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace
{
// Copies whole rows (of blocks, for a compressed format) of a rectangle between two memory surfaces.
void CopyRect(D3D9Surface& source, const RECT& area, D3D9Surface& target, POINT at)
{
    // Neither bounds nor matching formats are tested here: the source's format describes both
    // sides, so the caller must have checked the rectangle, the destination point and the formats.
    const D3D9Format& format = source.Format();
    const bool compressed = format.Is(D3D9Format::Compressed);
    // Positions in a compressed format count in blocks of 4 x 4 pixels, and format.bytes is then
    // the size of a block. With 8-byte blocks, left = 12 gives 12 / 4 * 8 = 24 bytes into the row;
    // in an uncompressed format of 4 bytes a pixel it gives 12 * 4 = 48.
    const UINT unit = compressed ? 4u : 1u;
    const UINT rowBytes = format.Pitch(static_cast<UINT>(area.right - area.left));
    const UINT rows = format.Rows(static_cast<UINT>(area.bottom - area.top));
    const UINT sourceColumn = static_cast<UINT>(area.left) / unit * format.bytes;
    const UINT targetColumn = static_cast<UINT>(at.x) / unit * format.bytes;
    for (UINT row = 0; row < rows; ++row)
    {
        // Each surface steps by its own pitch, as the two may differ in width. For a compressed
        // format top = 8 and row = 1 mean block row 8 / 4 + 1 = 3, so the copy starts three
        // pitches down.
        const size_t from = static_cast<size_t>(static_cast<UINT>(area.top) / unit + row) * source.Pitch();
        const size_t to = static_cast<size_t>(static_cast<UINT>(at.y) / unit + row) * target.Pitch();
        std::memcpy(target.Bits() + to + targetColumn, source.Bits() + from + sourceColumn, rowBytes);
    }
}
} // namespace

// Checks the request in stages, from plain arguments through size limits to what the adapter
// supports, and leaves the building of the levels to D3D9Texture::Create. Once ppTexture is known
// to be valid it is cleared, so a later failure leaves the caller with null and not a stale
// pointer.
HRESULT D3D9Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    if (HRESULT forced = Enter(D3D9CALL_CreateTexture); forced != D3D_OK)
        return forced;
    if (ppTexture == nullptr)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    const D3D9Format* format = D3D9Format::Find(Format);
    const bool renderTarget = (Usage & D3DUSAGE_RENDERTARGET) != 0;
    // D3DPOOL_SCRATCH is the highest pool value, so the comparison catches values outside the
    // enumeration. Shared handles are refused outright, and so are depth formats and depth-stencil
    // usage: a depth buffer comes from CreateDepthStencilSurface instead.
    if (Width == 0 || Height == 0 || Pool > D3DPOOL_SCRATCH || pSharedHandle != nullptr || format == nullptr ||
        format->Is(D3D9Format::Depth) || (Usage & D3DUSAGE_DEPTHSTENCIL) != 0)
        return D3DERR_INVALIDCALL;
    if (Width > m_Caps.MaxTextureWidth || Height > m_Caps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    // Render targets live in the default pool alone.
    if (renderTarget && Pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    // Scratch and system-memory textures hold any format the layer can store; the others what GL samples.
    const D3DFORMAT display = m_Object.Adapter().GetDesktopMode().Format;
    if ((Pool == D3DPOOL_DEFAULT || Pool == D3DPOOL_MANAGED) &&
        m_Object.Adapter().CheckDeviceFormat(m_Creation.DeviceType, display, Usage, D3DRTYPE_TEXTURE, Format) != D3D_OK)
        return D3DERR_INVALIDCALL;
    // The result goes through a local pointer, so *ppTexture stays null unless creation succeeded.
    D3D9Texture* texture = nullptr;
    const HRESULT result = D3D9Texture::Create(*this, Width, Height, Levels, Usage, Format, Pool, texture);
    if (SUCCEEDED(result))
        *ppTexture = texture;
    return result;
}

// Follows the same course as CreateTexture. Cube faces are square, so one edge length stands for
// both width and height and is held to the texture width limit.
HRESULT D3D9Device::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle)
{
    if (HRESULT forced = Enter(D3D9CALL_CreateCubeTexture); forced != D3D_OK)
        return forced;
    if (ppCubeTexture == nullptr)
        return D3DERR_INVALIDCALL;
    *ppCubeTexture = nullptr;
    const D3D9Format* format = D3D9Format::Find(Format);
    const bool renderTarget = (Usage & D3DUSAGE_RENDERTARGET) != 0;
    if (EdgeLength == 0 || EdgeLength > m_Caps.MaxTextureWidth || Pool > D3DPOOL_SCRATCH || pSharedHandle != nullptr ||
        format == nullptr || format->Is(D3D9Format::Depth) || (Usage & D3DUSAGE_DEPTHSTENCIL) != 0 ||
        (renderTarget && Pool != D3DPOOL_DEFAULT))
        return D3DERR_INVALIDCALL;
    const D3DFORMAT display = m_Object.Adapter().GetDesktopMode().Format;
    if ((Pool == D3DPOOL_DEFAULT || Pool == D3DPOOL_MANAGED) &&
        m_Object.Adapter().CheckDeviceFormat(m_Creation.DeviceType, display, Usage, D3DRTYPE_CUBETEXTURE, Format) !=
            D3D_OK)
        return D3DERR_INVALIDCALL;
    D3D9CubeTexture* texture = nullptr;
    const HRESULT result = D3D9CubeTexture::Create(*this, EdgeLength, Levels, Usage, Format, Pool, texture);
    if (SUCCEEDED(result))
        *ppCubeTexture = texture;
    return result;
}

// Makes a renderbuffer with the requested sample count and wraps it in a surface of the
// DepthBuffer kind, the only kind SetDepthStencilSurface accepts. The unnamed BOOL, Direct3D's
// discard flag, has no effect here.
HRESULT D3D9Device::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, BOOL,
                                              IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    if (HRESULT forced = Enter(D3D9CALL_CreateDepthStencilSurface); forced != D3D_OK)
        return forced;
    if (ppSurface == nullptr)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    const D3D9Adapter& adapter = m_Object.Adapter();
    if (Width == 0 || Height == 0 || Width > adapter.MaxRenderSize() || Height > adapter.MaxRenderSize() ||
        pSharedHandle != nullptr || !adapter.IsDepthFormat(Format))
        return D3DERR_INVALIDCALL;
    if (MultiSample != D3DMULTISAMPLE_NONE)
    {
        DWORD levels = 0;
        // CheckMultiSample reports how many quality levels exist, and valid qualities run from 0
        // to one below that. With levels = 1 only quality 0 passes.
        if (adapter.CheckMultiSample(m_Creation.DeviceType, Format, MultiSample, &levels) != D3D_OK ||
            MultisampleQuality >= levels)
            return D3DERR_INVALIDCALL;
    }
    if (!MakeCurrent())
        return D3DERR_DRIVERINTERNALERROR;
    // GL keeps an error until it is read. Clearing old ones here means that the test after the
    // allocation speaks for this renderbuffer alone.
    GLContext::ClearErrors();
    const D3DSURFACE_DESC desc = {Format,      D3DRTYPE_SURFACE,   D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                                  MultiSample, MultisampleQuality, Width,                 Height};
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    // Zero samples gives plain single-sampled storage. Otherwise the enumeration value serves as
    // the count, so a type of 4 asks for 4 samples, while D3DMULTISAMPLE_NONMASKABLE, whose value
    // is 1, is raised to 2.
    const GLsizei samples = MultiSample == D3DMULTISAMPLE_NONE ? 0 : std::max<GLsizei>(2, MultiSample);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, D3D9Format::Find(Format)->internalFormat,
                                     static_cast<GLsizei>(Width), static_cast<GLsizei>(Height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    auto* surface = new D3D9Surface(*this, desc, D3D9Surface::DepthBuffer, false, false);
    // The surface receives the name before the error test, so the failure path has just one object
    // to release.
    surface->SetGLName(name, false);
    if (glGetError() != GL_NO_ERROR)
    {
        surface->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *ppSurface = surface;
    return D3D_OK;
}

// Copies a whole chain of levels, face by face, from a system-memory texture to a default-pool one
// of the same format and face count. The source may have more levels than the target but not
// fewer.
HRESULT D3D9Device::UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture)
{
    if (HRESULT forced = Enter(D3D9CALL_UpdateTexture); forced != D3D_OK)
        return forced;
    D3D9BaseTexture* source = D3D9BaseTexture::From(pSourceTexture);
    D3D9BaseTexture* target = D3D9BaseTexture::From(pDestinationTexture);
    if (source == nullptr || target == nullptr || !source->IsOwnedBy(*this) || !target->IsOwnedBy(*this) ||
        source->Pool() != D3DPOOL_SYSTEMMEM || target->Pool() != D3DPOOL_DEFAULT ||
        source->Format() != target->Format() || source->Faces() != target->Faces() ||
        source->Levels() < target->Levels())
        return D3DERR_INVALIDCALL;
    // The target's first level takes the source level of the same size; a source with more levels starts higher.
    const D3DSURFACE_DESC& top = target->Surface(0, 0)->Desc();
    // For a 256-wide source and a 64-wide target the widths run 256, 128, 64, so first becomes 2
    // and target level 0 takes source level 2. If no width matches, first ends at the source's
    // level count.
    UINT first = 0;
    while (first < source->Levels() && source->Surface(0, first)->Desc().Width != top.Width)
        ++first;
    // The level count is tested before the height because first may be one past the last level;
    // the short circuit then keeps Surface from being asked for a level that does not exist.
    if (first + target->Levels() > source->Levels() || source->Surface(0, first)->Desc().Height != top.Height)
        return D3DERR_INVALIDCALL;
    for (UINT face = 0; face < target->Faces(); ++face)
    {
        for (UINT level = 0; level < target->Levels(); ++level)
        {
            D3D9Surface* from = source->Surface(face, first + level);
            D3D9Surface* to = target->Surface(face, level);
            // A target level that keeps a copy in memory is brought up to date along with GL. The
            // single memcpy applies the target's pitch to both sides, which relies on the paired
            // levels having the same layout.
            if (to->HasBits())
                std::memcpy(to->Bits(), from->Bits(), static_cast<size_t>(to->Pitch()) * to->Format().Rows(to->Desc().Height));
            target->Upload(face, level, from->Bits());
        }
    }
    return D3D_OK;
}

// Copies one rectangle without scaling or format conversion. Where the target has memory of its
// own, the pixels go there and are then sent on to GL; where only GL holds the level, they are
// packed into a staging buffer and sent straight to the texture.
HRESULT D3D9Device::UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                  IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint)
{
    if (HRESULT forced = Enter(D3D9CALL_UpdateSurface); forced != D3D_OK)
        return forced;
    auto* source = dynamic_cast<D3D9Surface*>(pSourceSurface);
    auto* target = dynamic_cast<D3D9Surface*>(pDestinationSurface);
    if (source == nullptr || target == nullptr || !source->IsOwnedBy(*this) || !target->IsOwnedBy(*this) ||
        !source->HasBits() || source->Desc().Pool != D3DPOOL_SYSTEMMEM || target->Desc().Pool != D3DPOOL_DEFAULT ||
        source->Desc().Format != target->Desc().Format || target->GetStorage() == D3D9Surface::DepthBuffer)
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& from = source->Desc();
    const D3DSURFACE_DESC& to = target->Desc();
    RECT area = {0, 0, static_cast<LONG>(from.Width), static_cast<LONG>(from.Height)};
    if (pSourceRect != nullptr)
        area = *pSourceRect;
    const POINT at = pDestPoint != nullptr ? *pDestPoint : POINT{0, 0};
    const bool compressed = source->Format().Is(D3D9Format::Compressed);
    const LONG width = area.right - area.left;
    const LONG height = area.bottom - area.top;
    // OR-ing the four coordinates gathers their low bits, so a single test finds one that is not a
    // multiple of 4. For 8, 4, 0 and 6 the OR is 14, and 14 & 3 = 2 refuses the call, as a
    // compressed block cannot be split.
    if (area.left < 0 || area.top < 0 || width <= 0 || height <= 0 || area.right > static_cast<LONG>(from.Width) ||
        area.bottom > static_cast<LONG>(from.Height) || at.x < 0 || at.y < 0 ||
        at.x + width > static_cast<LONG>(to.Width) || at.y + height > static_cast<LONG>(to.Height) ||
        (compressed && ((area.left | area.top | at.x | at.y) & 3) != 0))
        return D3DERR_INVALIDCALL;

    D3D9BaseTexture* container = target->Container();
    if (target->HasBits())
    {
        // The memory copy comes first because the upload that follows reads from it. A surface
        // inside a texture uploads through its container, and a colour buffer on its own is
        // written directly.
        CopyRect(*source, area, *target, at);
        if (container != nullptr)
            container->Upload(target->Face(), target->Level());
        else if (target->GetStorage() == D3D9Surface::ColourBuffer)
            WriteColourBuffer(*target, target->Bits(), target->Pitch());
        return D3D_OK;
    }
    // A level GL alone holds takes the rectangle directly.
    if (container == nullptr || !MakeCurrent())
        return D3DERR_DRIVERINTERNALERROR;
    const D3D9Format& format = source->Format();
    const UINT rowBytes = format.Pitch(static_cast<UINT>(width));
    const UINT rows = format.Rows(static_cast<UINT>(height));
    // Staging holds the rectangle's rows back to back at rowBytes each, dropping the rest of every
    // source row, which the source's larger pitch would otherwise leave between them.
    std::vector<uint8_t> staging(static_cast<size_t>(rowBytes) * rows);
    const UINT unit = compressed ? 4u : 1u;
    const UINT column = static_cast<UINT>(area.left) / unit * format.bytes;
    for (UINT row = 0; row < rows; ++row)
        std::memcpy(staging.data() + static_cast<size_t>(row) * rowBytes,
                    source->Bits() + static_cast<size_t>(static_cast<UINT>(area.top) / unit + row) * source->Pitch() +
                        column,
                    rowBytes);
    // SetTexture accepts stages below D3D9_MAX_PIXEL_SAMPLERS, so the unit with that number is
    // outside the device's bindings and the upload can bind there without disturbing a stage.
    glActiveTexture(GL_TEXTURE0 + D3D9_MAX_PIXEL_SAMPLERS);
    glBindTexture(container->GLTarget(), container->GLName());
    // Binding names the container's target but the upload names the surface's own, because GL
    // binds a cube map as a whole and takes its image data one face at a time.
    if (compressed)
        glCompressedTexSubImage2D(target->GLTarget(), static_cast<GLint>(target->Level()), at.x, at.y, width, height,
                                  format.internalFormat, static_cast<GLsizei>(staging.size()), staging.data());
    else
        glTexSubImage2D(target->GLTarget(), static_cast<GLint>(target->Level()), at.x, at.y, width, height,
                        format.pixelFormat, format.pixelType, staging.data());
    glBindTexture(container->GLTarget(), 0);
    glActiveTexture(GL_TEXTURE0);
    return D3D_OK;
}

// Records the texture for the stage and mirrors it to the GL unit of the same number. A null
// pointer clears the stage; a texture without a GL name is refused, as there would be nothing to
// bind.
HRESULT D3D9Device::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    if (HRESULT forced = Enter(D3D9CALL_SetTexture); forced != D3D_OK)
        return forced;
    if (Stage >= D3D9_MAX_PIXEL_SAMPLERS)
        return D3DERR_INVALIDCALL;
    D3D9BaseTexture* texture = D3D9BaseTexture::From(pTexture);
    if (pTexture != nullptr && (texture == nullptr || !texture->IsOwnedBy(*this) || texture->GLName() == 0))
        return D3DERR_INVALIDCALL;
    // Like every binding of the device, the stage holds no reference: a texture that goes away unbinds itself.
    m_Textures[Stage] = texture;
    if (MakeCurrent())
    {
        glActiveTexture(GL_TEXTURE0 + Stage);
        // Both targets of the unit are written on every call, with 0 for the one not in use.
        // Otherwise changing from a cube map to a 2D texture would leave the cube map bound beside
        // it.
        glBindTexture(GL_TEXTURE_2D, texture != nullptr && !texture->IsCubeMap() ? texture->GLName() : 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, texture != nullptr && texture->IsCubeMap() ? texture->GLName() : 0);
        glActiveTexture(GL_TEXTURE0);
    }
    return D3D_OK;
}

// Answers from m_Textures without asking GL. The stage holds no reference, so the one added here
// belongs to the caller, who must release it.
HRESULT D3D9Device::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture)
{
    if (HRESULT forced = Enter(D3D9CALL_GetTexture); forced != D3D_OK)
        return forced;
    if (ppTexture == nullptr || Stage >= D3D9_MAX_PIXEL_SAMPLERS)
        return D3DERR_INVALIDCALL;
    *ppTexture = m_Textures[Stage] != nullptr ? m_Textures[Stage]->Interface() : nullptr;
    if (*ppTexture != nullptr)
        (*ppTexture)->AddRef();
    return D3D_OK;
}

// Expects the context to be current already and the stage to be in range, as it tests neither. It
// ends with unit 0 active, the state the other binding methods leave too.
void D3D9Device::UnbindTexture(DWORD stage)
{
    m_Textures[stage] = nullptr;
    glActiveTexture(GL_TEXTURE0 + stage);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glActiveTexture(GL_TEXTURE0);
}

// Goes through all the stages without stopping at the first match, since SetTexture lets one
// texture sit on several.
void D3D9Device::ForgetTexture(const D3D9BaseTexture* texture)
{
    for (DWORD stage = 0; stage < D3D9_MAX_PIXEL_SAMPLERS; ++stage)
    {
        if (m_Textures[stage] == texture && MakeCurrent())
            UnbindTexture(stage);
    }
}

// Clears the record and GL together, so the context must be current before the call. The material
// becomes all zeros: black colours and a power of 0.
void D3D9Device::ResetTextures()
{
    for (DWORD stage = 0; stage < D3D9_MAX_PIXEL_SAMPLERS; ++stage)
    {
        if (m_Textures[stage] != nullptr)
            UnbindTexture(stage);
    }
    m_Material = {};
    ApplyMaterial();
}

HRESULT D3D9Device::SetMaterial(const D3DMATERIAL9* pMaterial)
{
    if (HRESULT forced = Enter(D3D9CALL_SetMaterial); forced != D3D_OK)
        return forced;
    if (pMaterial == nullptr)
        return D3DERR_INVALIDCALL;
    // The material is stored even when the context cannot be made current, and the call still
    // succeeds.
    m_Material = *pMaterial;
    if (MakeCurrent())
        ApplyMaterial();
    return D3D_OK;
}

// Returns the material as it was set, not as GL holds it: a power of 200 reads back as 200
// although SendMaterialColours passes 128.
HRESULT D3D9Device::GetMaterial(D3DMATERIAL9* pMaterial)
{
    if (HRESULT forced = Enter(D3D9CALL_GetMaterial); forced != D3D_OK)
        return forced;
    if (pMaterial == nullptr)
        return D3DERR_INVALIDCALL;
    *pMaterial = m_Material;
    return D3D_OK;
}

// The order matters: the stored colours go to GL first, then the colour-vertex state is applied
// over them. With both sent afresh, m_ColourMaterialHeldBack no longer holds and is cleared.
void D3D9Device::ApplyMaterial()
{
    SendMaterialColours();
    // A material colour that follows the vertex colour is set again by the colour-material state.
    GLStateMap::ApplyRenderState(D3DRS_COLORVERTEX, m_RenderStates.data(), StateTarget());
    m_ColourMaterialHeldBack = false;
}

void D3D9Device::SendMaterialColours()
{
    // Each call hands GL the address of the red component and GL reads four floats from there,
    // which works because r, g, b and a lie next to each other in D3DCOLORVALUE.
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m_Material.Diffuse.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m_Material.Ambient.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &m_Material.Specular.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m_Material.Emissive.r);
    // GL's specular exponent ends at 128; larger powers only narrow the highlight further.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m_Material.Power, 0.0f, 128.0f));
}

// Prepares texturing for a draw. Coordinates are set up in either case, but a current effect
// program then takes the place of the fixed-function stages, so Apply is skipped. EndTextureStages
// is the counterpart that takes the program out of use.
void D3D9Device::ApplyTextureStages(const UINT* coordinateSizes)
{
    if (!MakeCurrent())
        return;
    // The stage helper is made on first use, after the context is known to be current, and kept
    // for later draws.
    if (m_pTextureStages == nullptr)
        m_pTextureStages = std::make_unique<D3D9TextureStages>();
    // The address of the first texture matrix stands for the whole run, as D3DTS_TEXTURE0 to
    // D3DTS_TEXTURE7 are consecutive values.
    m_pTextureStages->ApplyCoordinates(m_StageStates, &m_Transforms[D3DTS_TEXTURE0], coordinateSizes,
                                       m_Caps.MaxTextureBlendStages);
    if (m_EffectProgram != 0)
    {
        glUseProgram(m_EffectProgram);
        return;
    }
    const D3D9BaseTexture* textures[D3D9_MAX_TEXTURE_STAGES] = {};
    for (DWORD stage = 0; stage < D3D9_MAX_TEXTURE_STAGES; ++stage)
        textures[stage] = m_Textures[stage];
    m_pTextureStages->Apply(m_StageStates, textures, m_RenderStates.data());
}

// Program 0 returns GL to its fixed-function pipeline, so drawing that does not go through
// ApplyTextureStages is not run through a leftover program.
void D3D9Device::EndTextureStages()
{
    if (MakeCurrent())
        glUseProgram(0);
}
