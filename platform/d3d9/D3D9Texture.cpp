/*
 * Implements Direct3D 9 textures and cube maps over a GL texture, surfaces with memory of their
 * own, or both, as the pool and usage decide. Create makes the object and Build gives it its GL
 * name and its list of surfaces, which the later calls look up by face and level. Locks go
 * straight to a surface, while Upload and Download carry pixels between its memory and GL through
 * a copy without padding. GL work needs the device's context current and sits between BindForWork
 * and UnbindWork.
 */
#include "d3d9/D3D9Texture.h"

#include "d3d9/D3D9Device.h"
#include "d3d9/D3D9Format.h"
#include "d3d9/D3D9Surface.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace
{
// The texture unit the layer uploads through: above the sixteen samplers, so no binding a draw uses moves.
constexpr GLenum kWorkUnit = GL_TEXTURE0 + D3D9_MAX_PIXEL_SAMPLERS;

// A side halves with each level and stops at 1: a 256 by 4 texture has a level 3 of 32 by 1, since
// 4 >> 3 is 0.
UINT LevelSide(UINT side, UINT level)
{
    return std::max(1u, side >> level);
}

// The rows of a level without the padding of its pitch, as GL takes and gives them.
std::vector<uint8_t> TightRows(const D3D9Format& format, UINT width, UINT height)
{
    // The cast makes the product a size_t before it can wrap at 32 bits. The vector starts zeroed,
    // which Build uses as the first contents of compressed levels.
    return std::vector<uint8_t>(static_cast<size_t>(format.Pitch(width)) * format.Rows(height));
}
} // namespace

D3D9BaseTexture* D3D9BaseTexture::From(IDirect3DBaseTexture9* texture)
{
    // The interface and D3D9BaseTexture are separate bases of the final classes, so only a
    // run-time cast can cross from one to the other. Null gives null.
    return dynamic_cast<D3D9BaseTexture*>(texture);
}

D3D9BaseTexture::D3D9BaseTexture(D3D9Device& device, DWORD usage, D3DFORMAT format, D3DPOOL pool, UINT faces)
    : m_Device(device), m_Usage(usage), m_Format(format), m_Pool(pool), m_Faces(faces),
      m_pFormat(D3D9Format::Find(format))
{
    // This reference keeps m_Device alive until the destructor's last line.
    m_Device.AddRef();
    if (m_Pool == D3DPOOL_DEFAULT)
        m_Device.AddDefaultPoolResource();
}

D3D9BaseTexture::~D3D9BaseTexture()
{
    m_Device.ForgetTexture(this);
    // Build allocated these surfaces, and they end with their texture.
    for (D3D9Surface* surface : m_Surfaces)
        surface->Destroy();
    // A texture kept in memory alone has no name to delete. The delete acts on the current
    // context, so it is skipped when the device cannot make its own current.
    if (m_GLName != 0 && m_Device.MakeCurrent())
    {
        const GLuint name = m_GLName;
        glDeleteTextures(1, &name);
    }
    if (m_Pool == D3DPOOL_DEFAULT)
        m_Device.RemoveDefaultPoolResource();
    // This comes last because it may drop the final reference to the device, which the steps above
    // still use.
    m_Device.Release();
}

uint32_t D3D9BaseTexture::GLTarget() const
{
    return IsCubeMap() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// Finds the slot as face * levels + level: with 9 levels, face 2 and level 3 give slot 21. Both
// bounds are tested, since level 9 of face 0 would otherwise land on level 0 of face 1. Levels()
// comes from the list's size, so the lookup holds only once Build has finished.
D3D9Surface* D3D9BaseTexture::Surface(UINT face, UINT level) const
{
    if (face >= m_Faces || level >= Levels())
        return nullptr;
    return m_Surfaces[static_cast<size_t>(face) * Levels() + level];
}

// Leaves the work unit active, so each call must be paired with UnbindWork before other code binds
// textures.
void D3D9BaseTexture::BindForWork() const
{
    glActiveTexture(kWorkUnit);
    glBindTexture(GLTarget(), m_GLName);
}

void D3D9BaseTexture::UnbindWork() const
{
    // The work unit must still be active here; after the switch to unit 0 this would clear a
    // sampler's binding instead.
    glBindTexture(GLTarget(), 0);
    glActiveTexture(GL_TEXTURE0);
}

HRESULT D3D9BaseTexture::Build(UINT width, UINT height, UINT levels)
{
    const bool renderTarget = (m_Usage & D3DUSAGE_RENDERTARGET) != 0;
    // Managed and dynamic default-pool textures get both memory and GL, other default-pool ones GL
    // alone, and the remaining pools memory alone.
    const bool inMemory = m_Pool != D3DPOOL_DEFAULT || (m_Usage & D3DUSAGE_DYNAMIC) != 0;
    const bool inGL = m_Pool == D3DPOOL_DEFAULT || m_Pool == D3DPOOL_MANAGED;
    // Zero levels asks for the full chain, and a longer request is cut to it.
    const UINT count = levels == 0 ? D3D9FullMipCount(width, height) : std::min(levels, D3D9FullMipCount(width, height));

    if (inGL)
    {
        // A failure here leaves the name 0 and the list empty, a state the destructor can handle.
        if (!m_Device.MakeCurrent())
            return D3DERR_DRIVERINTERNALERROR;
        GLuint name = 0;
        glGenTextures(1, &name);
        m_GLName = name;
        // The first bind fixes the name's target. The texture stays bound through both loops
        // below, so the image calls reach it.
        BindForWork();
        glTexParameteri(GLTarget(), GL_TEXTURE_BASE_LEVEL, 0);
        // The levels that exist are all there is: a sampler that filters between levels finds the chain complete.
        glTexParameteri(GLTarget(), GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(count - 1));
    }
    // The render-target test comes first, so such a texture gets colour buffers even where its
    // pool or usage would otherwise give it memory.
    D3D9Surface::Storage storage = D3D9Surface::DeviceTexture;
    if (renderTarget)
        storage = D3D9Surface::ColourBuffer;
    else if (inMemory)
        storage = D3D9Surface::SystemMemory;

    for (UINT face = 0; face < m_Faces; ++face)
    {
        for (UINT level = 0; level < count; ++level)
        {
            const UINT w = LevelSide(width, level);
            const UINT h = LevelSide(height, level);
            const D3DSURFACE_DESC desc = {m_Format, D3DRTYPE_SURFACE, m_Usage, m_Pool, D3DMULTISAMPLE_NONE, 0, w, h};
            auto* surface = new D3D9Surface(m_Device, desc, storage, *this, face, level);
            if (renderTarget)
                surface->SetGLName(m_GLName, true);
            // Pushing level by level within each face makes the order Surface() counts on. The
            // surface is listed before its GL image is allocated, so the destructor finds it if
            // that fails.
            m_Surfaces.push_back(surface);
            if (!inGL)
                continue;
            const GLenum target = surface->GLTarget();
            // The compressed call needs the exact byte count, which the buffer's size supplies,
            // and its zeros give the level defined contents. The plain call passes null, which
            // allocates the level and leaves its contents undefined.
            if (m_pFormat->Is(D3D9Format::Compressed))
            {
                const std::vector<uint8_t> zeros = TightRows(*m_pFormat, w, h);
                glCompressedTexImage2D(target, static_cast<GLint>(level), m_pFormat->internalFormat,
                                       static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                                       static_cast<GLsizei>(zeros.size()), zeros.data());
            }
            else
            {
                glTexImage2D(target, static_cast<GLint>(level), static_cast<GLint>(m_pFormat->internalFormat),
                             static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, m_pFormat->pixelFormat,
                             m_pFormat->pixelType, nullptr);
            }
        }
    }
    if (inGL)
    {
        // Unbinding before the error check restores unit 0 on the failing path too.
        UnbindWork();
        // GL keeps an error until it is asked for, so one check after the loops catches a failed
        // allocation at an earlier level.
        if (glGetError() != GL_NO_ERROR)
            return D3DERR_OUTOFVIDEOMEMORY;
    }
    return D3D_OK;
}

void D3D9BaseTexture::Upload(UINT face, UINT level, const uint8_t* bits)
{
    D3D9Surface* surface = Surface(face, level);
    // The surface is tested for null before HasBits is called on it, and the context is switched
    // only once there is something to send.
    if (m_GLName == 0 || surface == nullptr || (bits == nullptr && !surface->HasBits()) || !m_Device.MakeCurrent())
        return;
    const D3DSURFACE_DESC& desc = surface->Desc();
    const uint8_t* source = bits != nullptr ? bits : surface->Bits();
    std::vector<uint8_t> rows = TightRows(*m_pFormat, desc.Width, desc.Height);
    const UINT rowBytes = m_pFormat->Pitch(desc.Width);
    // The two sides step differently: with 12 bytes of pixels in a pitch of 16, row 2 is read at
    // byte 32 and written at byte 24.
    for (UINT row = 0; row < m_pFormat->Rows(desc.Height); ++row)
        std::memcpy(rows.data() + static_cast<size_t>(row) * rowBytes,
                    source + static_cast<size_t>(row) * surface->Pitch(), rowBytes);
    BindForWork();
    const GLsizei w = static_cast<GLsizei>(desc.Width);
    const GLsizei h = static_cast<GLsizei>(desc.Height);
    // The compressed call must name the same internal format that Build allocated the level with.
    if (m_pFormat->Is(D3D9Format::Compressed))
        glCompressedTexSubImage2D(surface->GLTarget(), static_cast<GLint>(level), 0, 0, w, h,
                                  m_pFormat->internalFormat, static_cast<GLsizei>(rows.size()), rows.data());
    else
        glTexSubImage2D(surface->GLTarget(), static_cast<GLint>(level), 0, 0, w, h, m_pFormat->pixelFormat,
                        m_pFormat->pixelType, rows.data());
    UnbindWork();
}

// Sizes the rows before testing anything, so after a false return they hold zeros and not the
// level's pixels.
bool D3D9BaseTexture::ReadGL(const D3D9Surface& surface, std::vector<uint8_t>& rows) const
{
    const D3DSURFACE_DESC& desc = surface.Desc();
    rows = TightRows(*m_pFormat, desc.Width, desc.Height);
    if (m_GLName == 0 || !m_Device.MakeCurrent())
        return false;
    BindForWork();
    const GLint level = static_cast<GLint>(surface.Level());
    // Neither call is told the buffer's size, so rows must already be as large as the whole level.
    if (m_pFormat->Is(D3D9Format::Compressed))
        glGetCompressedTexImage(surface.GLTarget(), level, rows.data());
    else
        glGetTexImage(surface.GLTarget(), level, m_pFormat->pixelFormat, m_pFormat->pixelType, rows.data());
    UnbindWork();
    return true;
}

bool D3D9BaseTexture::ReadLevel(UINT face, UINT level, std::vector<uint8_t>& rows)
{
    D3D9Surface* surface = Surface(face, level);
    if (surface == nullptr)
        return false;
    // Only this path needs a GL context; a level with memory is copied below without one.
    if (!surface->HasBits())
        return ReadGL(*surface, rows);
    const D3DSURFACE_DESC& desc = surface->Desc();
    rows = TightRows(*m_pFormat, desc.Width, desc.Height);
    const UINT rowBytes = m_pFormat->Pitch(desc.Width);
    for (UINT row = 0; row < m_pFormat->Rows(desc.Height); ++row)
        std::memcpy(rows.data() + static_cast<size_t>(row) * rowBytes,
                    surface->Bits() + static_cast<size_t>(row) * surface->Pitch(), rowBytes);
    return true;
}

bool D3D9BaseTexture::Download(UINT face, UINT level)
{
    D3D9Surface* surface = Surface(face, level);
    std::vector<uint8_t> rows;
    // GL is read into a separate buffer first, so a failed read leaves the surface's memory as it
    // was.
    if (surface == nullptr || !surface->HasBits() || !ReadGL(*surface, rows))
        return false;
    const UINT rowBytes = m_pFormat->Pitch(surface->Desc().Width);
    // Only rowBytes of each row are written, so the padding up to the pitch keeps its old bytes.
    for (UINT row = 0; row < m_pFormat->Rows(surface->Desc().Height); ++row)
        std::memcpy(surface->Bits() + static_cast<size_t>(row) * surface->Pitch(),
                    rows.data() + static_cast<size_t>(row) * rowBytes, rowBytes);
    return true;
}

void D3D9BaseTexture::GenerateSubLevels()
{
    // GL cannot derive levels of block-compressed data; Direct3D offers no automatic levels for it either.
    if (m_GLName == 0 || Levels() < 2 || m_pFormat->Is(D3D9Format::Compressed) || !m_Device.MakeCurrent())
        return;
    // The source is level 0 as GL holds it, so changed pixels must have been uploaded before this.
    // For a cube map one call covers the six faces.
    BindForWork();
    glGenerateMipmap(GLTarget());
    UnbindWork();
    for (UINT face = 0; face < m_Faces; ++face)
    {
        // Level 0 is the source and needs no reading back. Download binds for itself, hence the
        // unbind above, and returns false for levels without memory, which is harmless here.
        for (UINT level = 1; level < Levels(); ++level)
            Download(face, level);
    }
}

HRESULT D3D9BaseTexture::LevelDesc(UINT level, D3DSURFACE_DESC* pDesc) const
{
    // Face 0 answers for the other faces, because Build gives them the same sizes and format.
    D3D9Surface* surface = Surface(0, level);
    if (surface == nullptr || pDesc == nullptr)
        return D3DERR_INVALIDCALL;
    *pDesc = surface->Desc();
    return D3D_OK;
}

HRESULT D3D9BaseTexture::GetSurface(UINT face, UINT level, IDirect3DSurface9** ppSurface)
{
    if (ppSurface == nullptr)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    D3D9Surface* surface = Surface(face, level);
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and must release it.
    surface->AddRef();
    *ppSurface = surface;
    return D3D_OK;
}

HRESULT D3D9BaseTexture::Lock(UINT face, UINT level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD flags)
{
    D3D9Surface* surface = Surface(face, level);
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    return surface->LockRect(pLockedRect, pRect, flags);
}

HRESULT D3D9BaseTexture::Unlock(UINT face, UINT level)
{
    D3D9Surface* surface = Surface(face, level);
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    return surface->UnlockRect();
}

HRESULT D3D9BaseTexture::GetOwner(IDirect3DDevice9** ppDevice)
{
    if (ppDevice == nullptr)
        return D3DERR_INVALIDCALL;
    m_Device.AddRef();
    *ppDevice = &m_Device;
    return D3D_OK;
}

HRESULT D3D9Texture::Create(D3D9Device& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                            D3DPOOL pool, D3D9Texture*& texture)
{
    texture = new D3D9Texture(device, usage, format, pool, 1);
    // The count starts at 1, and that reference passes to the caller on success. On failure the
    // Release below takes it to 0, and the destructor frees whatever Build had made so far.
    const HRESULT result = texture->Build(width, height, levels);
    if (FAILED(result))
    {
        texture->Release();
        texture = nullptr;
    }
    return result;
}

ULONG D3D9Texture::AddRef()
{
    return ++m_References;
}

ULONG D3D9Texture::Release()
{
    // The count is kept in a local because no member may be read after the delete.
    const ULONG left = --m_References;
    if (left == 0)
        delete this;
    return left;
}

HRESULT D3D9Texture::GetDevice(IDirect3DDevice9** ppDevice)
{
    return GetOwner(ppDevice);
}

D3DRESOURCETYPE D3D9Texture::GetType()
{
    return D3DRTYPE_TEXTURE;
}

DWORD D3D9Texture::GetLevelCount()
{
    return Levels();
}

void D3D9Texture::GenerateMipSubLevels()
{
    GenerateSubLevels();
}

HRESULT D3D9Texture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    return LevelDesc(Level, pDesc);
}

HRESULT D3D9Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel)
{
    return GetSurface(0, Level, ppSurfaceLevel);
}

HRESULT D3D9Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    return Lock(0, Level, pLockedRect, pRect, Flags);
}

HRESULT D3D9Texture::UnlockRect(UINT Level)
{
    return Unlock(0, Level);
}

HRESULT D3D9CubeTexture::Create(D3D9Device& device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, D3D9CubeTexture*& texture)
{
    // Six faces make IsCubeMap true, and the one edge length serves as both width and height.
    texture = new D3D9CubeTexture(device, usage, format, pool, 6);
    const HRESULT result = texture->Build(edge, edge, levels);
    if (FAILED(result))
    {
        texture->Release();
        texture = nullptr;
    }
    return result;
}

ULONG D3D9CubeTexture::AddRef()
{
    return ++m_References;
}

ULONG D3D9CubeTexture::Release()
{
    const ULONG left = --m_References;
    if (left == 0)
        delete this;
    return left;
}

HRESULT D3D9CubeTexture::GetDevice(IDirect3DDevice9** ppDevice)
{
    return GetOwner(ppDevice);
}

D3DRESOURCETYPE D3D9CubeTexture::GetType()
{
    return D3DRTYPE_CUBETEXTURE;
}

DWORD D3D9CubeTexture::GetLevelCount()
{
    return Levels();
}

void D3D9CubeTexture::GenerateMipSubLevels()
{
    GenerateSubLevels();
}

HRESULT D3D9CubeTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    return LevelDesc(Level, pDesc);
}

HRESULT D3D9CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface)
{
    // The face enumeration runs from 0 to 5 in the order of the stored faces, so it serves as the
    // index. A value beyond that finds no surface and fails.
    return GetSurface(FaceType, Level, ppCubeMapSurface);
}

HRESULT D3D9CubeTexture::LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect,
                                  const RECT* pRect, DWORD Flags)
{
    return Lock(FaceType, Level, pLockedRect, pRect, Flags);
}

HRESULT D3D9CubeTexture::UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level)
{
    return Unlock(FaceType, Level);
}
