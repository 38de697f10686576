/*
 * Carries out Direct3D 9 device calls on an OpenGL context, keeping Direct3D's view of the state
 * in its own members and translating it to GL. Create builds a device and Start gives it a
 * context, framebuffers, samplers, buffers and default state; Reset repeats the buffer and state
 * steps. A typical call goes through Enter, which counts it and may return a planted failure, then
 * checks its arguments, stores the value and applies it if the context can be made current.
 * Presents and read-backs borrow other framebuffers and must bind m_Framebuffer again. The
 * cooperation state tells whether the device is operational, lost or waiting for a reset.
 */
#include "d3d9/D3D9Device.h"

#include "d3d9/D3D9Adapter.h"
#include "d3d9/D3D9Failure.h"
#include "d3d9/D3D9Format.h"
#include "d3d9/D3D9Object.h"
#include "d3d9/D3D9Surface.h"
#include "d3d9/D3D9TextureStages.h"
#include "d3d9/D3D9WindowSurface.h"
#include "d3d9/GLContext.h"
#include "d3d9/GLStateMap.h"

// Must come before the GL headers, since glext.h declares its function prototypes only when this
// is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
D3DMATRIX Identity()
{
    D3DMATRIX matrix = {};
    matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;
    return matrix;
}

// Row vectors: a point goes through a first, then b.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX product = {};
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[row][k] * b.m[k][column];
            product.m[row][column] = sum;
        }
    }
    return product;
}

// Turns a multisample type into GL's sample count. 0 stands for no multisampling and makes
// CreateBuffers choose a texture as back buffer. The nonmaskable type, whose value is 1, is given
// 2 samples; the other types have their count as their value, so D3DMULTISAMPLE_4_SAMPLES gives 4.
GLsizei SampleCount(D3DMULTISAMPLE_TYPE type)
{
    if (type == D3DMULTISAMPLE_NONE)
        return 0;
    return type == D3DMULTISAMPLE_NONMASKABLE ? 2 : static_cast<GLsizei>(type);
}

// Colour buffers hold their rows in Direct3D's order (the upper-left clip origin), so copies keep the order.
void CopyRows(const uint8_t* source, UINT sourcePitch, uint8_t* target, UINT targetPitch, UINT rowBytes, UINT rows)
{
    // The two pitches may differ, so rows are copied one at a time, and bytes past rowBytes in a
    // target row are left as they were.
    for (UINT row = 0; row < rows; ++row)
        std::memcpy(target + static_cast<size_t>(row) * targetPitch, source + static_cast<size_t>(row) * sourcePitch,
                    rowBytes);
}

// A colour buffer bound for reading: attached to the device's read framebuffer, and for a multisampled buffer its
// samples averaged into the device's plain resolve buffer first, as Direct3D resolves them when it copies or
// presents.
class ReadSource
{
public:
    // Leaves the read binding on a framebuffer with one sample per pixel, ready for glReadPixels
    // or a scaling blit. For a multisampled surface it also changes the draw binding and turns the
    // scissor test off, so whoever uses this class has to set both again afterwards.
    ReadSource(D3D9Surface& surface, GLuint readFramebuffer, GLuint resolveFramebuffer)
        : m_Surface(surface), m_ReadFramebuffer(readFramebuffer)
    {
        const D3DSURFACE_DESC& desc = surface.Desc();
        const GLint width = static_cast<GLint>(desc.Width);
        const GLint height = static_cast<GLint>(desc.Height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
        m_Surface.Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, true);
        if (desc.MultiSampleType != D3DMULTISAMPLE_NONE)
        {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
            // Blits are clipped by the scissor test, so a scissor rectangle left on would resolve
            // just a part of the image.
            glDisable(GL_SCISSOR_TEST);
            // GL demands equal rectangle sizes when it resolves samples, so this step copies one
            // to one and any stretching has to be a second blit.
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer);
        }
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }

    ~ReadSource()
    {
        // After a resolve the other framebuffer is bound for reading. Without binding this one
        // again, the detach below would strip the resolve buffer from its own framebuffer and
        // leave the surface attached here.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ReadFramebuffer);
        m_Surface.Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, false);
    }

    // A copy would detach the surface when it is destroyed, while the first object may still be
    // reading from it.
    ReadSource(const ReadSource&) = delete;
    ReadSource& operator=(const ReadSource&) = delete;

private:
    D3D9Surface& m_Surface;
    GLuint m_ReadFramebuffer;
};

// Shrinks area to its overlap with the other rectangle and tells whether anything is left. Edges
// that merely touch do not count: 0 to 10 against 10 to 20 leaves left = right = 10, so the result
// is false.
bool Intersect(RECT& area, const RECT& with)
{
    area.left = std::max(area.left, with.left);
    area.top = std::max(area.top, with.top);
    area.right = std::min(area.right, with.right);
    area.bottom = std::min(area.bottom, with.bottom);
    return area.left < area.right && area.top < area.bottom;
}
} // namespace

HRESULT D3D9Device::Create(D3D9Object& object, const D3DDEVICE_CREATION_PARAMETERS& creation,
                           D3DPRESENT_PARAMETERS& parameters, D3D9Device*& device)
{
    // Cleared first, so a caller that looks at the pointer after a failure finds null.
    device = nullptr;
    auto* created = new D3D9Device(object, creation);
    const HRESULT result = created->Start(parameters);
    if (FAILED(result))
    {
        // A device that failed to start is given up through Release, so the destructor has to cope
        // with whatever stage Start reached. That is why it tests names for 0 before deleting
        // them.
        created->Release();
        return result;
    }
    device = created;
    return D3D_OK;
}

D3D9Device::D3D9Device(D3D9Object& object, const D3DDEVICE_CREATION_PARAMETERS& creation)
    : m_Object(object), m_Creation(creation), m_Transforms(D3D9_TRANSFORM_LIMIT, Identity())
{
    // Keeps the parent object alive for as long as the device uses its adapter; the destructor
    // gives this reference back.
    m_Object.AddRef();
    m_Object.Adapter().GetCaps(creation.DeviceType, m_Caps);
    for (UINT i = 0; i < 256; ++i)
    {
        // Spreads 0 to 255 evenly over 16 bits, because 65535 / 255 = 257: entry 128 becomes 32896
        // and entry 255 becomes 65535. The result is a ramp that changes nothing.
        const WORD level = static_cast<WORD>(i * 257);
        m_GammaRamp.red[i] = m_GammaRamp.green[i] = m_GammaRamp.blue[i] = level;
    }
}

D3D9Device::~D3D9Device()
{
    // GL names can be deleted only while their context is current, so if that fails the deletions
    // are skipped and just the context and the parent object are let go.
    if (MakeCurrent())
    {
        // Reset by hand, because members are destroyed after this body, when the context has
        // already been given away.
        m_pTextureStages.reset();
        DestroyBuffers();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (m_Framebuffer != 0)
            glDeleteFramebuffers(1, &m_Framebuffer);
        if (m_ReadFramebuffer != 0)
            glDeleteFramebuffers(1, &m_ReadFramebuffer);
        // All the sampler names are generated by one call, so the first one tells whether that
        // call was reached.
        if (m_Samplers[0] != 0)
            glDeleteSamplers(static_cast<GLsizei>(m_Samplers.size()), m_Samplers.data());
        if (m_TransformedBuffer != 0)
            glDeleteBuffers(1, &m_TransformedBuffer);
        glFinish();
    }
    // Comes after the deletions above, which still need the context. From here it may serve
    // another device, which cleans it in ResetContextState.
    GLContext::Give(std::move(m_pContext));
    m_Object.Release();
}

// Brings the device up in a fixed order: find a drawing surface, make its context current, check
// the GL version, clean the context, create the lasting GL names, then the buffers, and last the
// default state, which takes its sizes from the new render target. Each failure is noted with its
// reason and the display before the error is returned.
HRESULT D3D9Device::Start(D3DPRESENT_PARAMETERS& parameters)
{
    // The window in the presentation parameters comes first; the focus window stands in when none
    // is given.
    const HWND window = parameters.hDeviceWindow != nullptr ? parameters.hDeviceWindow : m_Creation.hFocusWindow;
    m_pWindow = D3D9FindWindowSurface(window);
    const std::string display = m_pWindow != nullptr ? m_pWindow->DisplayName() : GLContext::DisplayName();
    if (m_pWindow == nullptr)
    {
        // Without a surface for the window the device draws into a windowless context, and Present
        // then has nothing to show and only flushes.
        m_pContext = GLContext::Take();
        if (m_pContext == nullptr)
        {
            D3D9NoteFailure(GLContext::DescribeFailure(), display);
            return D3DERR_NOTAVAILABLE;
        }
    }
    if (!MakeCurrent())
    {
        D3D9NoteFailure(m_pWindow != nullptr ? m_pWindow->DescribeFailure() : "the context could not be made current",
                        display);
        return D3DERR_NOTAVAILABLE;
    }
    UINT major = 0;
    // The version string begins with the major number, so one that starts with "4.6" gives 4. A
    // missing or unreadable string is refused along with versions below 3.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr || std::sscanf(version, "%u", &major) != 1 || major < 3)
    {
        D3D9NoteFailure(D3D9Adapter::DescribeContext(), display);
        return D3DERR_NOTAVAILABLE;
    }

    GLStateMap::InitContext();
    ResetContextState();
    glGenFramebuffers(1, &m_Framebuffer);
    glGenFramebuffers(1, &m_ReadFramebuffer);
    // Each sampler object is bound to its unit once. Later sampler states change the object's
    // parameters, and no binding is needed when a texture or a state changes.
    glGenSamplers(static_cast<GLsizei>(m_Samplers.size()), m_Samplers.data());
    for (GLuint unit = 0; unit < m_Samplers.size(); ++unit)
        glBindSampler(unit, m_Samplers[unit]);

    if (HRESULT result = CompletePresentation(parameters, m_pWindow); FAILED(result))
    {
        D3D9NoteFailure("the window's size or format cannot carry a back buffer", display);
        return result;
    }
    if (HRESULT result = CreateBuffers(parameters); FAILED(result))
    {
        D3D9NoteFailure("the back buffer and depth buffer could not be made", display);
        return result;
    }
    // Must be stored before ResetState, which reads the depth buffer setting from it.
    m_Presentation = parameters;
    ResetState();
    return D3D_OK;
}

ULONG D3D9Device::AddRef()
{
    return ++m_References;
}

ULONG D3D9Device::Release()
{
    // The count is kept in a local because the member no longer exists once the device has deleted
    // itself.
    const ULONG left = --m_References;
    if (left == 0)
        delete this;
    return left;
}

// Selects the window's context if there is a window and the device's own otherwise. It is called
// before GL work because another device may have made its context current in between. On false no
// GL call may follow; the state setters then keep the new value and still succeed.
bool D3D9Device::MakeCurrent()
{
    if (m_pWindow != nullptr)
        return D3D9MakeSurfaceCurrent(*m_pWindow);
    return m_pContext != nullptr && m_pContext->MakeCurrent();
}

// Counts the call even when it is about to fail, then hands out the planted result and puts D3D_OK
// back, so one FailNextCall fails one call. Methods that cannot return an HRESULT, such as
// SetGammaRamp, ignore the answer, but they use up the planted failure all the same.
HRESULT D3D9Device::Enter(D3D9CALL call)
{
    m_Calls.Count(call);
    const HRESULT forced = m_FailCalls[call];
    m_FailCalls[call] = D3D_OK;
    return forced;
}

// Fills in what Direct3D derives itself (the window's size, the desktop's format, one back buffer) and refuses
// what the adapter cannot do.
HRESULT D3D9Device::CompletePresentation(D3DPRESENT_PARAMETERS& p, D3D9WindowSurface* window) const
{
    const D3D9Adapter& adapter = m_Object.Adapter();
    if (p.BackBufferCount == 0)
        p.BackBufferCount = 1;
    // Direct3D 9 allows at most three back buffers. They are accepted here although GetBackBuffer
    // serves them all from a single surface.
    if (p.BackBufferCount > 3 || p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY)
        return D3DERR_INVALIDCALL;

    const D3DDISPLAYMODE desktop = adapter.GetDesktopMode();
    D3DFORMAT adapterFormat = desktop.Format;
    if (p.Windowed)
    {
        // Each missing value is filled in on its own: asking for 0 x 600 in a window with an 800 x
        // 500 client area gives 800 x 600.
        if (p.BackBufferFormat == D3DFMT_UNKNOWN)
            p.BackBufferFormat = desktop.Format;
        if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)
        {
            UINT width = 0;
            UINT height = 0;
            if (window == nullptr || !window->GetClientSize(width, height))
                return D3DERR_INVALIDCALL;
            if (p.BackBufferWidth == 0)
                p.BackBufferWidth = width;
            if (p.BackBufferHeight == 0)
                p.BackBufferHeight = height;
        }
    }
    else
    {
        // Display modes carry no alpha, so a back buffer with alpha is looked up among the modes
        // of the matching format without it.
        adapterFormat = p.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8 : p.BackBufferFormat;
        bool listed = false;
        D3DDISPLAYMODE mode = {};
        // Full screen needs a listed mode of exactly the size asked for. A refresh rate of 0
        // accepts any rate, and the search ends at the first match.
        for (UINT i = 0; i < adapter.GetModeCount(adapterFormat) && !listed; ++i)
        {
            adapter.EnumMode(adapterFormat, i, &mode);
            listed = mode.Width == p.BackBufferWidth && mode.Height == p.BackBufferHeight &&
                     (p.FullScreen_RefreshRateInHz == 0 || p.FullScreen_RefreshRateInHz == mode.RefreshRate);
        }
        if (!listed)
            return D3DERR_INVALIDCALL;
    }
    // Also catches a client area of zero size, which the windowed branch passes on as it found it.
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || p.BackBufferWidth > adapter.MaxRenderSize() ||
        p.BackBufferHeight > adapter.MaxRenderSize())
        return D3DERR_INVALIDCALL;
    if (adapter.CheckDeviceType(m_Creation.DeviceType, adapterFormat, p.BackBufferFormat, p.Windowed) != D3D_OK)
        return D3DERR_INVALIDCALL;

    if (p.MultiSampleType != D3DMULTISAMPLE_NONE)
    {
        DWORD levels = 0;
        const bool lockable = (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
        // Samples can be neither locked nor kept from frame to frame, so multisampling goes only
        // with the discard swap effect and a back buffer that is not lockable. Quality counts from
        // 0: with 1 level, only quality 0 passes.
        if (p.SwapEffect != D3DSWAPEFFECT_DISCARD || lockable ||
            adapter.CheckMultiSample(m_Creation.DeviceType, p.BackBufferFormat, p.MultiSampleType, &levels) != D3D_OK ||
            p.MultiSampleQuality >= levels)
            return D3DERR_INVALIDCALL;
        // The depth buffer is made with the back buffer's sample count, so its format has to
        // support that multisample type too.
        if (p.EnableAutoDepthStencil && adapter.CheckMultiSample(m_Creation.DeviceType, p.AutoDepthStencilFormat,
                                                                 p.MultiSampleType, nullptr) != D3D_OK)
            return D3DERR_INVALIDCALL;
    }
    if (p.EnableAutoDepthStencil && !adapter.IsDepthFormat(p.AutoDepthStencilFormat))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// Makes the back buffer, for a multisampled one the single-sample buffer it resolves into, and the
// optional depth buffer, then binds them as the current targets. One error check near the end
// covers all the allocations, so a harmless GL error raised in between would fail the whole call.
HRESULT D3D9Device::CreateBuffers(const D3DPRESENT_PARAMETERS& p)
{
    const GLsizei samples = SampleCount(p.MultiSampleType);
    const GLsizei width = static_cast<GLsizei>(p.BackBufferWidth);
    const GLsizei height = static_cast<GLsizei>(p.BackBufferHeight);
    const bool lockable = (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    // Only the allocations below may fail the buffers: an error an earlier state left behind must not.
    GLContext::ClearErrors();

    D3DSURFACE_DESC desc = {p.BackBufferFormat, D3DRTYPE_SURFACE,     D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                            p.MultiSampleType,  p.MultiSampleQuality, p.BackBufferWidth,     p.BackBufferHeight};
    const D3D9Format* colour = D3D9Format::Find(p.BackBufferFormat);
    m_pBackBuffer = new D3D9Surface(*this, desc, D3D9Surface::ColourBuffer, true, lockable);
    GLuint name = 0;
    // A single-sample back buffer is a texture, so that a locked back buffer can be written back.
    if (samples == 0)
    {
        m_pBackBuffer->SetGLName(CreateColourTexture(p.BackBufferFormat, p.BackBufferWidth, p.BackBufferHeight), true);
    }
    else
    {
        // A renderbuffer cannot be written back by WriteColourBuffer. Nothing needs that here,
        // since CompletePresentation refuses a back buffer that is both multisampled and lockable.
        glGenRenderbuffers(1, &name);
        glBindRenderbuffer(GL_RENDERBUFFER, name);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colour->internalFormat, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        m_pBackBuffer->SetGLName(name, false);

        // Made once with the back buffer, not on every present or read that resolves it.
        glGenRenderbuffers(1, &m_ResolveBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_ResolveBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, colour->internalFormat, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &m_ResolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_ResolveFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_ResolveBuffer);
    }

    if (p.EnableAutoDepthStencil)
    {
        // The description is used again with just its format and usage changed, which keeps size
        // and multisampling equal to the back buffer's.
        desc.Format = p.AutoDepthStencilFormat;
        desc.Usage = D3DUSAGE_DEPTHSTENCIL;
        const D3D9Format* depth = D3D9Format::Find(p.AutoDepthStencilFormat);
        m_pDepthStencil = new D3D9Surface(*this, desc, D3D9Surface::DepthBuffer, true, false);
        glGenRenderbuffers(1, &name);
        glBindRenderbuffer(GL_RENDERBUFFER, name);
        // With 0 samples this does the same as glRenderbufferStorage, so one call serves both
        // cases.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depth->internalFormat, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        m_pDepthStencil->SetGLName(name, false);
    }
    m_pRenderTarget = m_pBackBuffer;
    m_pDepthTarget = m_pDepthStencil;
    // After a failure the buffers stay in the members; DestroyBuffers takes them down from the
    // destructor or from the next Reset.
    if (glGetError() != GL_NO_ERROR)
        return D3DERR_OUTOFVIDEOMEMORY;
    return BindTargets();
}

// Makes an empty texture of one level for use as a colour buffer and returns its name, which the
// caller then owns. The format must be one that D3D9Format::Find knows. A failed allocation shows
// only in glGetError, which CreateBuffers checks later.
uint32_t D3D9Device::CreateColourTexture(D3DFORMAT format, UINT width, UINT height)
{
    const D3D9Format* colour = D3D9Format::Find(format);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(colour->internalFormat), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, colour->pixelFormat, colour->pixelType, nullptr);
    // GL expects a full mipmap chain by default, so sampling with a mipmap filter would find the
    // texture incomplete. Naming level 0 as the last makes the single level enough.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// Needs the context current. It lets go of the targets as well as the buffers, so BindTargets must
// not run again until CreateBuffers has set a new render target.
void D3D9Device::DestroyBuffers()
{
    m_pRenderTarget = nullptr;
    m_pDepthTarget = nullptr;
    if (m_pBackBuffer != nullptr)
        m_pBackBuffer->Destroy();
    if (m_pDepthStencil != nullptr)
        m_pDepthStencil->Destroy();
    m_pBackBuffer = nullptr;
    m_pDepthStencil = nullptr;
    if (m_ResolveFramebuffer != 0)
    {
        glDeleteFramebuffers(1, &m_ResolveFramebuffer);
        glDeleteRenderbuffers(1, &m_ResolveBuffer);
    }
    // The names are zeroed because the next buffers may have no multisampling and so make no
    // resolve pair; old names kept here would be deleted a second time later.
    m_ResolveFramebuffer = 0;
    m_ResolveBuffer = 0;
}

// Gives back what a surface holds on this device: its place in the default-pool tally if it lives
// in system memory, or its texture or renderbuffer if it lives in GL. A surface that belongs to
// another device is left alone.
void D3D9Device::ReleaseSurfaceStorage(D3D9Surface& surface)
{
    if (!surface.IsOwnedBy(*this))
        return;
    ForgetResource(&surface);
    if (surface.GetStorage() == D3D9Surface::SystemMemory)
    {
        if (surface.Desc().Pool == D3DPOOL_DEFAULT)
            RemoveDefaultPoolResource();
        return;
    }
    GLuint name = surface.GLName();
    if (name == 0 || !MakeCurrent())
        return;
    // Textures and renderbuffers have separate name spaces in GL, so the wrong delete call could
    // hit an unrelated object with the same number.
    if (surface.IsGLTexture())
        glDeleteTextures(1, &name);
    else
        glDeleteRenderbuffers(1, &name);
    // Clearing the name makes a second call for the same surface stop at the test above.
    surface.SetGLName(0, false);
}

HRESULT D3D9Device::BindTargets()
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    m_pRenderTarget->Attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, true);
    // Both attachments are emptied first. Otherwise a change to no depth target, or to a depth
    // format without stencil, would leave the earlier target's buffer attached.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (m_pDepthTarget != nullptr)
    {
        m_pDepthTarget->Attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, true);
        if (m_pDepthTarget->Format().Is(D3D9Format::Stencil))
            m_pDepthTarget->Attach(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, true);
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Gathers what the translation of render states needs to know beyond the states themselves. D16
// counts as 16 bits and the other depth formats as 24; with no depth target the structure's own
// default stays.
GLStateTarget D3D9Device::StateTarget() const
{
    GLStateTarget target;
    if (m_pDepthTarget != nullptr)
        target.depthBits = m_pDepthTarget->Desc().Format == D3DFMT_D16 ? 16 : 24;
    target.rangeFog = m_Object.Adapter().HasRangeFog();
    return target;
}

UINT D3D9Device::TargetWidth() const
{
    return m_pRenderTarget->Desc().Width;
}

UINT D3D9Device::TargetHeight() const
{
    return m_pRenderTarget->Desc().Height;
}

// A context an earlier device used (a kept windowless one, or a window's) holds what that device left bound, enabled
// and current. The state no other step of the start sets goes back to GL's defaults here, so that the device draws
// as on a new context.
void D3D9Device::ResetContextState()
{
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // The sampled units and the one textures are filled through.
    for (GLenum unit = 0; unit <= D3D9_MAX_PIXEL_SAMPLERS; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    }
    static constexpr GLenum kGeneration[] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
    for (GLenum unit = 0; unit < D3D9_MAX_TEXTURE_STAGES; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        for (GLenum generation : kGeneration)
            glDisable(generation);
        // With a coordinate array off, a draw takes the unit's current coordinate, which an
        // earlier device may have changed; this is GL's initial value.
        glMultiTexCoord4f(GL_TEXTURE0 + unit, 0.0f, 0.0f, 0.0f, 1.0f);
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // The loops leave a later unit selected. Code that binds a texture without choosing a unit,
    // such as CreateColourTexture, would then work on that one.
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_SECONDARY_COLOR_ARRAY})
        glDisableClientState(array);
    // These values stand in for vertex colours and normals that a draw does not supply: opaque
    // white, a black secondary colour and a normal along z.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glSecondaryColor3f(0.0f, 0.0f, 0.0f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    // Plane equations are taken through the model-view matrix, which ResetState sets afterwards.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A plane of zeros gives each vertex the distance 0, which GL counts as inside, so it cuts
    // nothing away even when enabled.
    static constexpr GLdouble kNoPlane[4] = {0.0, 0.0, 0.0, 0.0};
    for (GLenum plane = 0; plane < D3D9_MAX_USER_CLIP_PLANES; ++plane)
        glClipPlane(GL_CLIP_PLANE0 + plane, kNoPlane);
}

// Everything a new or reset device starts from: Direct3D's default states, the whole target as viewport and
// scissor rectangle, identity transforms.
void D3D9Device::ResetState()
{
    // The flag matters because Direct3D starts with depth testing on only if the device was asked
    // for an automatic depth buffer.
    GLStateMap::DefaultRenderStates(m_RenderStates.data(), m_Presentation.EnableAutoDepthStencil != FALSE);
    for (DWORD stage = 0; stage < D3D9_MAX_TEXTURE_STAGES; ++stage)
        GLStateMap::DefaultTextureStageStates(stage, m_StageStates[stage].data());
    for (auto& sampler : m_SamplerStates)
        GLStateMap::DefaultSamplerStates(sampler.data());
    std::fill(m_Transforms.begin(), m_Transforms.end(), Identity());
    ResetLights();
    // The sizes come from the render target, so CreateBuffers must have succeeded before this
    // runs.
    m_Viewport = {0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
    m_ScissorRect = {0, 0, static_cast<LONG>(TargetWidth()), static_cast<LONG>(TargetHeight())};
    m_InScene = false;
    ResetTextures();
    m_Streams = {};
    m_pIndices = nullptr;
    m_pDeclaration = nullptr;
    m_FVF = 0;
    m_FVFElements.clear();
    m_ClipPlanes = {};

    // The part above sets the stored values and the part from here on sends them to GL. A default
    // that is added has to be stored before the step that applies it, or GL keeps the old value
    // until the next setter call.
    GLStateMap::ApplyAllRenderStates(m_RenderStates.data(), StateTarget());
    const uint32_t anisotropy = m_Caps.MaxAnisotropy;
    for (size_t unit = 0; unit < m_Samplers.size(); ++unit)
        GLStateMap::ApplySamplerStates(m_Samplers[unit], m_SamplerStates[unit].data(), anisotropy);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // This identity is only a start: ApplyViewport below loads the projection again with the
    // half-pixel offset.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The loop is bounded by the stage count and by the caps, so no unit past what the adapter
    // reports is selected.
    for (GLenum unit = 0; unit < D3D9_MAX_TEXTURE_STAGES && unit < m_Caps.MaxTextureBlendStages; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
    // Unit 0 and the model-view matrix are selected again, since the loop leaves another unit and
    // the texture matrix active.
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
    if (m_pTextureStages != nullptr)
        m_pTextureStages->ForgetAppliedCoordinates();
    ForgetVertexArrays();
    ApplyViewport();
    ApplyScissorRect();
}

void D3D9Device::ApplyViewport()
{
    // X and Y go to GL without a flip, because the colour buffers keep Direct3D's row order with
    // the first row at the top.
    glViewport(static_cast<GLint>(m_Viewport.X), static_cast<GLint>(m_Viewport.Y), static_cast<GLsizei>(m_Viewport.Width),
               static_cast<GLsizei>(m_Viewport.Height));
    glDepthRange(m_Viewport.MinZ, m_Viewport.MaxZ);
    // The projection carries the viewport's half-pixel offset.
    ApplyTransform(D3DTS_PROJECTION);
}

void D3D9Device::ApplyScissorRect()
{
    const RECT& r = m_ScissorRect;
    // GL takes a corner and a size where Direct3D gives two corners: left 10 and right 50 become x
    // 10 and width 40.
    glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

HRESULT D3D9Device::TestCooperativeLevel()
{
    if (HRESULT forced = Enter(D3D9CALL_TestCooperativeLevel); forced != D3D_OK)
        return forced;
    switch (m_Cooperation)
    {
    case Cooperation::Operational:
        return D3D_OK;
    case Cooperation::Lost:
        // Counts down the checks that ForceLost asked for. With 2, two calls answer
        // D3DERR_DEVICELOST, and the third and later ones D3DERR_DEVICENOTRESET until a Reset
        // succeeds.
        if (m_LostChecks > 0)
        {
            --m_LostChecks;
            return D3DERR_DEVICELOST;
        }
        m_Cooperation = Cooperation::NotReset;
        return D3DERR_DEVICENOTRESET;
    case Cooperation::NotReset:
        return D3DERR_DEVICENOTRESET;
    }
    return D3D_OK;
}

UINT D3D9Device::GetAvailableTextureMem()
{
    Enter(D3D9CALL_GetAvailableTextureMem);
    // GL has no portable free-memory query; the engine only shows this number.
    return 512u * 1024u * 1024u;
}

HRESULT D3D9Device::EvictManagedResources()
{
    return Enter(D3D9CALL_EvictManagedResources);
}

// This and GetCreationParameters do not go through Enter, so they are neither counted nor made to
// fail.
HRESULT D3D9Device::GetDirect3D(IDirect3D9** ppD3D9)
{
    if (ppD3D9 == nullptr)
        return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and has to release it.
    m_Object.AddRef();
    *ppD3D9 = &m_Object;
    return D3D_OK;
}

// The shared body of simple getters: count the call, honour a planted failure, refuse a null
// target, copy the value. The count comes first, so a call with a null pointer is counted too.
template <typename T> HRESULT D3D9Device::Answer(D3D9CALL call, T* pTarget, const T& value)
{
    if (HRESULT forced = Enter(call); forced != D3D_OK)
        return forced;
    if (pTarget == nullptr)
        return D3DERR_INVALIDCALL;
    *pTarget = value;
    return D3D_OK;
}

HRESULT D3D9Device::GetDeviceCaps(D3DCAPS9* pCaps)
{
    return Answer(D3D9CALL_GetDeviceCaps, pCaps, m_Caps);
}

HRESULT D3D9Device::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode)
{
    if (HRESULT forced = Enter(D3D9CALL_GetDisplayMode); forced != D3D_OK)
        return forced;
    if (iSwapChain != 0 || pMode == nullptr)
        return D3DERR_INVALIDCALL;
    // A window shares the desktop's mode. In full screen the answer is built from the back
    // buffer's size, with a fixed rate of 60 and with the alpha format named as its counterpart
    // without alpha.
    if (m_Presentation.Windowed)
        *pMode = m_Object.Adapter().GetDesktopMode();
    else
        *pMode = {m_Presentation.BackBufferWidth, m_Presentation.BackBufferHeight, 60,
                  m_Presentation.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8
                                                                     : m_Presentation.BackBufferFormat};
    return D3D_OK;
}

HRESULT D3D9Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters)
{
    if (pParameters == nullptr)
        return D3DERR_INVALIDCALL;
    *pParameters = m_Creation;
    return D3D_OK;
}

HRESULT D3D9Device::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    // A reset that fails leaves the device waiting for another reset, as Direct3D does.
    if (HRESULT forced = Enter(D3D9CALL_Reset); forced != D3D_OK)
    {
        m_Cooperation = Cooperation::NotReset;
        return forced;
    }
    // A null pointer is refused without changing the cooperation state, unlike the failures around
    // it.
    if (pPresentationParameters == nullptr)
        return D3DERR_INVALIDCALL;
    // The buffers are about to be destroyed, so a reference the application still holds to one of
    // them blocks the reset, just as an unreleased default-pool resource does.
    const bool heldBuffers = (m_pBackBuffer != nullptr && m_pBackBuffer->ExternalReferences() > 0) ||
                             (m_pDepthStencil != nullptr && m_pDepthStencil->ExternalReferences() > 0);
    if (heldBuffers || m_DefaultPoolResources > 0 || !MakeCurrent())
    {
        m_Cooperation = Cooperation::NotReset;
        return D3DERR_INVALIDCALL;
    }
    // Completed in a copy, so the caller's structure receives the derived sizes and formats only
    // if the whole reset succeeds.
    D3DPRESENT_PARAMETERS parameters = *pPresentationParameters;
    if (HRESULT result = CompletePresentation(parameters, m_pWindow); FAILED(result))
    {
        m_Cooperation = Cooperation::NotReset;
        return result;
    }
    // A reset refused before this point keeps the old buffers. From here on they are gone, and if
    // the new ones fail the device has to wait for another reset.
    DestroyBuffers();
    if (HRESULT result = CreateBuffers(parameters); FAILED(result))
    {
        m_Cooperation = Cooperation::NotReset;
        return result;
    }
    *pPresentationParameters = parameters;
    m_Presentation = parameters;
    // Needs the new buffers and m_Presentation in place, as it takes sizes and the depth setting
    // from them.
    ResetState();
    m_Cooperation = Cooperation::Operational;
    m_LostChecks = 0;
    return D3D_OK;
}

// The rectangles, the window override and the dirty region are ignored: the whole back buffer goes
// to the device's own window.
HRESULT D3D9Device::Present(const RECT*, const RECT*, HWND, const void*)
{
    if (HRESULT forced = Enter(D3D9CALL_Present); forced != D3D_OK)
        return forced;
    // A lost device and one waiting for a reset get the same answer here; TestCooperativeLevel
    // tells the two apart.
    if (m_Cooperation != Cooperation::Operational)
        return D3DERR_DEVICELOST;
    if (!MakeCurrent())
        return D3DERR_DRIVERINTERNALERROR;
    if (m_pWindow == nullptr)
    {
        glFlush();
        return D3D_OK;
    }
    UINT width = m_Presentation.BackBufferWidth;
    UINT height = m_Presentation.BackBufferHeight;
    m_pWindow->GetClientSize(width, height);
    GLContext::ClearErrors();
    {
        // The back buffer is stretched over the client area, as a windowed Direct3D device presents; the window's
        // rows run from the bottom.
        ReadSource source(*m_pBackBuffer, m_ReadFramebuffer, m_ResolveFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_pWindow->GetFramebuffer());
        glDisable(GL_SCISSOR_TEST);
        // The target's y runs from height down to 0, which turns the image over. In a window 600
        // high, row 0 of the back buffer goes to y = 600, GL's top edge.
        glBlitFramebuffer(0, 0, static_cast<GLint>(m_pBackBuffer->Desc().Width),
                          static_cast<GLint>(m_pBackBuffer->Desc().Height), 0, static_cast<GLint>(height),
                          static_cast<GLint>(width), 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    // Read before the swap, so that a copy that failed is not shown.
    const bool copied = glGetError() == GL_NO_ERROR;
    const bool shown = copied && m_pWindow->SwapBuffers();
    // Draws expect the device's framebuffer bound and the scissor test as the render state says,
    // and the copy changed both. This has to follow the end of the block above, where ReadSource
    // binds the read framebuffer once more.
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    GLStateMap::ApplyRenderState(D3DRS_SCISSORTESTENABLE, m_RenderStates.data(), StateTarget());
    return shown ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

HRESULT D3D9Device::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                  IDirect3DSurface9** ppBackBuffer)
{
    if (HRESULT forced = Enter(D3D9CALL_GetBackBuffer); forced != D3D_OK)
        return forced;
    if (ppBackBuffer == nullptr)
        return D3DERR_INVALIDCALL;
    *ppBackBuffer = nullptr;
    if (iSwapChain != 0 || iBackBuffer >= m_Presentation.BackBufferCount || Type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    // Every back buffer of the chain is the one framebuffer attachment: discarding swaps leave no older frame.
    m_pBackBuffer->AddRef();
    *ppBackBuffer = m_pBackBuffer;
    return D3D_OK;
}

HRESULT D3D9Device::SetDialogBoxMode(BOOL bEnableDialogs)
{
    if (HRESULT forced = Enter(D3D9CALL_SetDialogBoxMode); forced != D3D_OK)
        return forced;
    m_DialogBoxMode = bEnableDialogs;
    return D3D_OK;
}

void D3D9Device::SetGammaRamp(UINT iSwapChain, DWORD, const D3DGAMMARAMP* pRamp)
{
    Enter(D3D9CALL_SetGammaRamp);
    // The method returns nothing, so another chain's number or a null ramp is passed over in
    // silence.
    if (iSwapChain == 0 && pRamp != nullptr)
        m_GammaRamp = *pRamp;
}

void D3D9Device::GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp)
{
    Enter(D3D9CALL_GetGammaRamp);
    if (iSwapChain == 0 && pRamp != nullptr)
        *pRamp = m_GammaRamp;
}

HRESULT D3D9Device::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    if (HRESULT forced = Enter(D3D9CALL_CreateOffscreenPlainSurface); forced != D3D_OK)
        return forced;
    if (ppSurface == nullptr)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    const D3D9Format* format = D3D9Format::Find(Format);
    // Direct3D does not offer plain surfaces in the managed pool, and pool values past scratch do
    // not exist. Shared handles and depth formats are refused as well.
    if (Width == 0 || Height == 0 || Pool == D3DPOOL_MANAGED || Pool > D3DPOOL_SCRATCH || pSharedHandle != nullptr ||
        format == nullptr || format->Is(D3D9Format::Depth))
        return D3DERR_INVALIDCALL;
    // Scratch surfaces take any format; the others only what the adapter can hold.
    const D3DFORMAT display = m_Object.Adapter().GetDesktopMode().Format;
    if (Pool != D3DPOOL_SCRATCH &&
        m_Object.Adapter().CheckDeviceFormat(m_Creation.DeviceType, display, 0, D3DRTYPE_SURFACE, Format) != D3D_OK)
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC desc = {Format, D3DRTYPE_SURFACE, 0, Pool, D3DMULTISAMPLE_NONE, 0, Width, Height};
    // The pixels live in system memory whichever pool is named. A default-pool surface is still
    // added to the tally below, so that Reset waits for its release; ReleaseSurfaceStorage takes
    // it off again.
    auto* surface = new D3D9Surface(*this, desc, D3D9Surface::SystemMemory, false, true);
    if (Pool == D3DPOOL_DEFAULT)
        AddDefaultPoolResource();
    *ppSurface = surface;
    return D3D_OK;
}

HRESULT D3D9Device::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface)
{
    if (HRESULT forced = Enter(D3D9CALL_GetRenderTargetData); forced != D3D_OK)
        return forced;
    // The cast gives null both for a null pointer and for a surface of another class, so one test
    // below refuses both.
    auto* source = dynamic_cast<D3D9Surface*>(pRenderTarget);
    auto* target = dynamic_cast<D3D9Surface*>(pDestSurface);
    if (source == nullptr || target == nullptr || !source->IsOwnedBy(*this) || !target->IsOwnedBy(*this))
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& from = source->Desc();
    const D3DSURFACE_DESC& to = target->Desc();
    // The copy neither converts nor scales: it goes from a GL colour buffer to a system-memory
    // surface of the same format and size.
    if (source->GetStorage() != D3D9Surface::ColourBuffer || target->GetStorage() != D3D9Surface::SystemMemory ||
        to.Pool != D3DPOOL_SYSTEMMEM || from.Format != to.Format || from.Width != to.Width || from.Height != to.Height)
        return D3DERR_INVALIDCALL;
    // Checked after the arguments, so a wrong call is reported as wrong even while the device is
    // lost.
    if (m_Cooperation != Cooperation::Operational)
        return D3DERR_DEVICELOST;
    return ReadColourBuffer(*source, target->Bits(), target->Pitch());
}

HRESULT D3D9Device::ReadColourBuffer(D3D9Surface& surface, uint8_t* bits, UINT pitch)
{
    if (!MakeCurrent())
        return D3DERR_DRIVERINTERNALERROR;
    GLContext::ClearErrors();
    const D3DSURFACE_DESC& desc = surface.Desc();
    const D3D9Format& format = surface.Format();
    const UINT rowBytes = format.Pitch(desc.Width);
    // The pixels are first read at the format's own pitch and then copied row by row, as the
    // caller's pitch may be different.
    std::vector<uint8_t> rows(static_cast<size_t>(rowBytes) * desc.Height);
    {
        // The inner block ends this object before m_Framebuffer is bound again. If it lived
        // longer, its destructor would leave the read binding on the wrong framebuffer.
        ReadSource source(surface, m_ReadFramebuffer, m_ResolveFramebuffer);
        glReadPixels(0, 0, static_cast<GLsizei>(desc.Width), static_cast<GLsizei>(desc.Height), format.pixelFormat,
                     format.pixelType, rows.data());
    }
    CopyRows(rows.data(), rowBytes, bits, pitch, rowBytes, desc.Height);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    GLStateMap::ApplyRenderState(D3DRS_SCISSORTESTENABLE, m_RenderStates.data(), StateTarget());
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

// The opposite of ReadColourBuffer, for surfaces kept in a texture. Others are passed over, since
// GL has no direct upload into a renderbuffer.
void D3D9Device::WriteColourBuffer(D3D9Surface& surface, const uint8_t* bits, UINT pitch)
{
    if (!surface.IsGLTexture() || !MakeCurrent())
        return;
    const D3DSURFACE_DESC& desc = surface.Desc();
    const D3D9Format& format = surface.Format();
    const UINT rowBytes = format.Pitch(desc.Width);
    std::vector<uint8_t> rows(static_cast<size_t>(rowBytes) * desc.Height);
    // The source and target pitches trade places here: the caller's rows are gathered at the
    // format's own pitch for the upload.
    CopyRows(bits, pitch, rows.data(), rowBytes, rowBytes, desc.Height);
    glBindTexture(GL_TEXTURE_2D, surface.GLName());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(desc.Width), static_cast<GLsizei>(desc.Height),
                    format.pixelFormat, format.pixelType, rows.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

HRESULT D3D9Device::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    if (HRESULT forced = Enter(D3D9CALL_GetRenderTarget); forced != D3D_OK)
        return forced;
    if (ppRenderTarget == nullptr)
        return D3DERR_INVALIDCALL;
    *ppRenderTarget = nullptr;
    // Separates a slot that does not exist from one that is empty. If the caps report 4 targets,
    // index 4 is an invalid call while 1 to 3 answer D3DERR_NOTFOUND.
    if (RenderTargetIndex >= m_Caps.NumSimultaneousRTs)
        return D3DERR_INVALIDCALL;
    if (RenderTargetIndex > 0 || m_pRenderTarget == nullptr)
        return D3DERR_NOTFOUND;
    m_pRenderTarget->AddRef();
    *ppRenderTarget = m_pRenderTarget;
    return D3D_OK;
}

HRESULT D3D9Device::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    if (HRESULT forced = Enter(D3D9CALL_GetDepthStencilSurface); forced != D3D_OK)
        return forced;
    if (ppZStencilSurface == nullptr)
        return D3DERR_INVALIDCALL;
    *ppZStencilSurface = nullptr;
    if (m_pDepthTarget == nullptr)
        return D3DERR_NOTFOUND;
    m_pDepthTarget->AddRef();
    *ppZStencilSurface = m_pDepthTarget;
    return D3D_OK;
}

HRESULT D3D9Device::BeginScene()
{
    if (HRESULT forced = Enter(D3D9CALL_BeginScene); forced != D3D_OK)
        return forced;
    // Scenes do not nest: a second BeginScene without an EndScene fails and leaves the first one
    // open.
    if (m_InScene)
        return D3DERR_INVALIDCALL;
    m_InScene = true;
    return D3D_OK;
}

HRESULT D3D9Device::EndScene()
{
    if (HRESULT forced = Enter(D3D9CALL_EndScene); forced != D3D_OK)
        return forced;
    if (!m_InScene)
        return D3DERR_INVALIDCALL;
    // The scene closes even when the device is lost, so the next BeginScene is not refused; only
    // the flush depends on the device and its context.
    m_InScene = false;
    if (m_Cooperation == Cooperation::Operational && MakeCurrent())
        glFlush();
    return D3D_OK;
}

HRESULT D3D9Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil)
{
    if (HRESULT forced = Enter(D3D9CALL_Clear); forced != D3D_OK)
        return forced;
    const DWORD known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    if (Flags == 0 || (Flags & ~known) != 0 || (Count > 0 && pRects == nullptr))
        return D3DERR_INVALIDCALL;
    // A clear that names a missing buffer fails as a whole, before the colour buffer is touched.
    if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && m_pDepthTarget == nullptr)
        return D3DERR_INVALIDCALL;
    // The depth target cannot be null here, as the test above has already returned for a stencil
    // clear without one.
    if ((Flags & D3DCLEAR_STENCIL) != 0 && !m_pDepthTarget->Format().Is(D3D9Format::Stencil))
        return D3DERR_INVALIDCALL;
    // While lost, drawing succeeds without effect.
    if (m_Cooperation != Cooperation::Operational)
        return D3D_OK;
    if (!MakeCurrent())
        return D3DERR_DRIVERINTERNALERROR;

    // Clears reach only the viewport and, when the scissor test is on, the scissor rectangle.
    RECT bounds = {static_cast<LONG>(m_Viewport.X), static_cast<LONG>(m_Viewport.Y),
                   static_cast<LONG>(m_Viewport.X + m_Viewport.Width),
                   static_cast<LONG>(m_Viewport.Y + m_Viewport.Height)};
    // If viewport and scissor rectangle do not overlap there is nothing to clear, which counts as
    // success.
    if (m_RenderStates[D3DRS_SCISSORTESTENABLE] != FALSE && !Intersect(bounds, m_ScissorRect))
        return D3D_OK;

    GLbitfield mask = 0;
    if ((Flags & D3DCLEAR_TARGET) != 0)
    {
        mask |= GL_COLOR_BUFFER_BIT;
        // glClear obeys the write masks and Direct3D's Clear does not, so each mask is opened
        // before its buffer is cleared. The render states bring them back at the end.
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        GLfloat rgba[4];
        GLStateMap::ColourFloats(Color, rgba);
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    if ((Flags & D3DCLEAR_ZBUFFER) != 0)
    {
        mask |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        glClearDepth(std::clamp(Z, 0.0f, 1.0f));
    }
    if ((Flags & D3DCLEAR_STENCIL) != 0)
    {
        mask |= GL_STENCIL_BUFFER_BIT;
        glStencilMask(0xFF);
        // The stencil mask and value are both cut to the 8 bits a stencil buffer holds.
        glClearStencil(static_cast<GLint>(Stencil & 0xFF));
    }
    // glClear takes no rectangles, so the scissor box confines it. It is needed even without a
    // list, because the viewport may be smaller than the target.
    glEnable(GL_SCISSOR_TEST);
    const D3DRECT whole = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    const DWORD areas = pRects != nullptr && Count > 0 ? Count : 1;
    for (DWORD i = 0; i < areas; ++i)
    {
        const D3DRECT& asked = pRects != nullptr && Count > 0 ? pRects[i] : whole;
        RECT area = {asked.x1, asked.y1, asked.x2, asked.y2};
        // Each rectangle is cut to the bounds: x from 50 to 150 in a viewport from 0 to 100 clears
        // 50 to 100. One that lies wholly outside is skipped, as its box would have a negative or
        // zero size.
        if (!Intersect(area, bounds))
            continue;
        glScissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
        glClear(mask);
    }

    // The masks, the scissor test and its box were changed behind the stored states, so they are
    // applied again from there; otherwise the next draw would use the clear's settings.
    const GLStateTarget target = StateTarget();
    GLStateMap::ApplyRenderState(D3DRS_COLORWRITEENABLE, m_RenderStates.data(), target);
    GLStateMap::ApplyRenderState(D3DRS_ZWRITEENABLE, m_RenderStates.data(), target);
    GLStateMap::ApplyRenderState(D3DRS_STENCILWRITEMASK, m_RenderStates.data(), target);
    GLStateMap::ApplyRenderState(D3DRS_SCISSORTESTENABLE, m_RenderStates.data(), target);
    ApplyScissorRect();
    return D3D_OK;
}

// Also guards the index into m_Transforms, which has D3D9_TRANSFORM_LIMIT entries. The world
// matrices start at D3DTS_WORLD, which is 256, far above the view, projection and texture states.
bool D3D9Device::IsValidTransform(D3DTRANSFORMSTATETYPE state) const
{
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION || (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) ||
           (state >= D3DTS_WORLD && state < D3D9_TRANSFORM_LIMIT);
}

void D3D9Device::ApplyTransform(D3DTRANSFORMSTATETYPE state)
{
    // GL's column-major storage of a Direct3D row-vector matrix is its transpose: the same sixteen floats.
    if (state == D3DTS_WORLD || state == D3DTS_VIEW)
    {
        // GL fixes a light's position through the model-view matrix in force when the light is
        // set, so a new view means setting the lights again. This comes before the load below, so
        // that the product is what stays loaded.
        if (state == D3DTS_VIEW)
            ApplyLights(nullptr);
        // GL has one model-view matrix where Direct3D has two, so a change to either loads the
        // product of both.
        const D3DMATRIX modelView = Multiply(m_Transforms[D3DTS_WORLD], m_Transforms[D3DTS_VIEW]);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&modelView.m[0][0]);
    }
    else if (state == D3DTS_PROJECTION)
    {
        // Direct3D puts pixel centres on whole coordinates, GL half a pixel further in: the projected image moves
        // by half a pixel right and down so that vertices land where Direct3D puts them.
        D3DMATRIX offset = Identity();
        // Clip space is 2 units wide, so half a pixel is 1 / width: 0.00125 for a width of 800.
        // Standing in the fourth row, the offset is multiplied by w and so survives the
        // perspective division unchanged.
        offset._41 = 1.0f / static_cast<float>(std::max<DWORD>(m_Viewport.Width, 1));
        // Clip space's y points up, so moving the image down takes a negative offset.
        offset._42 = -kHalfPixelRows / static_cast<float>(std::max<DWORD>(m_Viewport.Height, 1));
        // The offset comes second in the product, so it acts on points that are already projected.
        const D3DMATRIX projection = Multiply(m_Transforms[state], offset);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&projection.m[0][0]);
        glMatrixMode(GL_MODELVIEW);
    }
    // A texture transform reaches GL with the draw that uses it, adapted to the coordinates the draw gives its
    // stage (ApplyTextureStages).
}

HRESULT D3D9Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    if (HRESULT forced = Enter(D3D9CALL_SetTransform); forced != D3D_OK)
        return forced;
    if (pMatrix == nullptr || !IsValidTransform(State))
        return D3DERR_INVALIDCALL;
    // Stored before it is applied, as ApplyTransform reads its matrices from this array.
    m_Transforms[State] = *pMatrix;
    if (MakeCurrent())
        ApplyTransform(State);
    return D3D_OK;
}

HRESULT D3D9Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    if (HRESULT forced = Enter(D3D9CALL_GetTransform); forced != D3D_OK)
        return forced;
    if (pMatrix == nullptr || !IsValidTransform(State))
        return D3DERR_INVALIDCALL;
    *pMatrix = m_Transforms[State];
    return D3D_OK;
}

HRESULT D3D9Device::SetViewport(const D3DVIEWPORT9* pViewport)
{
    if (HRESULT forced = Enter(D3D9CALL_SetViewport); forced != D3D_OK)
        return forced;
    if (pViewport == nullptr)
        return D3DERR_INVALIDCALL;
    const D3DVIEWPORT9& v = *pViewport;
    // Added in 64 bits so that the sum cannot wrap: X = 0xFFFFFFFF with a width of 2 gives
    // 4294967297 and is refused, where 32 bits would give 1.
    const uint64_t right = static_cast<uint64_t>(v.X) + v.Width;
    const uint64_t bottom = static_cast<uint64_t>(v.Y) + v.Height;
    // Written as conditions that must hold, so a NaN depth fails the comparisons and is refused.
    const bool depthInRange = v.MinZ >= 0.0f && v.MaxZ <= 1.0f && v.MinZ <= v.MaxZ;
    if (v.Width == 0 || v.Height == 0 || right > TargetWidth() || bottom > TargetHeight() || !depthInRange)
        return D3DERR_INVALIDCALL;
    m_Viewport = v;
    if (MakeCurrent())
        ApplyViewport();
    return D3D_OK;
}

HRESULT D3D9Device::GetViewport(D3DVIEWPORT9* pViewport)
{
    return Answer(D3D9CALL_GetViewport, pViewport, m_Viewport);
}

HRESULT D3D9Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    if (HRESULT forced = Enter(D3D9CALL_SetRenderState); forced != D3D_OK)
        return forced;
    // Counted before the state is checked, so refused and failing calls show in the tally too.
    m_Calls.CountRenderState(State);
    if (!GLStateMap::IsRenderState(State))
        return D3DERR_INVALIDCALL;
    // A failure planted for this one state is used up here, and the stored value stays as it was.
    if (const HRESULT forced = m_FailRenderStates[State]; forced != D3D_OK)
    {
        m_FailRenderStates[State] = D3D_OK;
        return forced;
    }
    m_RenderStates[State] = Value;
    if (MakeCurrent())
    {
        GLStateMap::ApplyRenderState(State, m_RenderStates.data(), StateTarget());
        // While GL tracks the vertex colour it overwrites the material colour it tracks; when a colour stops
        // following the vertex colour, it must be the material's again.
        if (State == D3DRS_COLORVERTEX || State == D3DRS_DIFFUSEMATERIALSOURCE ||
            State == D3DRS_SPECULARMATERIALSOURCE || State == D3DRS_AMBIENTMATERIALSOURCE ||
            State == D3DRS_EMISSIVEMATERIALSOURCE)
            ApplyMaterial();
    }
    return D3D_OK;
}

HRESULT D3D9Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    if (HRESULT forced = Enter(D3D9CALL_GetRenderState); forced != D3D_OK)
        return forced;
    if (pValue == nullptr || !GLStateMap::IsRenderState(State))
        return D3DERR_INVALIDCALL;
    *pValue = m_RenderStates[State];
    return D3D_OK;
}

HRESULT D3D9Device::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    if (HRESULT forced = Enter(D3D9CALL_GetTextureStageState); forced != D3D_OK)
        return forced;
    if (pValue == nullptr || Stage >= D3D9_MAX_TEXTURE_STAGES || !GLStateMap::IsTextureStageState(Type))
        return D3DERR_INVALIDCALL;
    *pValue = m_StageStates[Stage][Type];
    return D3D_OK;
}

HRESULT D3D9Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    if (HRESULT forced = Enter(D3D9CALL_SetTextureStageState); forced != D3D_OK)
        return forced;
    if (Stage >= D3D9_MAX_TEXTURE_STAGES || !GLStateMap::IsTextureStageState(Type))
        return D3DERR_INVALIDCALL;
    // Stored without touching GL, so no context is needed here.
    m_StageStates[Stage][Type] = Value;
    return D3D_OK;
}

// Closes the gap in Direct3D's sampler numbers to give consecutive array slots. Pixel samplers
// keep their number; D3DDMAPSAMPLER (256) takes slot D3D9_MAX_PIXEL_SAMPLERS and
// D3DVERTEXTEXTURESAMPLER3 (260) the slot 4 further on. Any other number gives -1, which callers
// must check before indexing.
int D3D9Device::SamplerSlot(DWORD sampler)
{
    if (sampler < D3D9_MAX_PIXEL_SAMPLERS)
        return static_cast<int>(sampler);
    if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3)
        return static_cast<int>(D3D9_MAX_PIXEL_SAMPLERS + (sampler - D3DDMAPSAMPLER));
    return -1;
}

HRESULT D3D9Device::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue)
{
    if (HRESULT forced = Enter(D3D9CALL_GetSamplerState); forced != D3D_OK)
        return forced;
    const int slot = SamplerSlot(Sampler);
    if (pValue == nullptr || slot < 0 || !GLStateMap::IsSamplerState(Type))
        return D3DERR_INVALIDCALL;
    *pValue = m_SamplerStates[static_cast<size_t>(slot)][Type];
    return D3D_OK;
}

HRESULT D3D9Device::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value)
{
    if (HRESULT forced = Enter(D3D9CALL_SetSamplerState); forced != D3D_OK)
        return forced;
    const int slot = SamplerSlot(Sampler);
    if (slot < 0 || !GLStateMap::IsSamplerState(Type))
        return D3DERR_INVALIDCALL;
    m_SamplerStates[static_cast<size_t>(slot)][Type] = Value;
    // Only pixel samplers are sent to GL; the others are stored for GetSamplerState. A pixel
    // sampler's slot equals its number, so it can index both arrays directly.
    if (Sampler < D3D9_MAX_PIXEL_SAMPLERS && MakeCurrent())
        GLStateMap::ApplySamplerStates(m_Samplers[Sampler], m_SamplerStates[Sampler].data(), m_Caps.MaxAnisotropy);
    return D3D_OK;
}

HRESULT D3D9Device::SetScissorRect(const RECT* pRect)
{
    if (HRESULT forced = Enter(D3D9CALL_SetScissorRect); forced != D3D_OK)
        return forced;
    // An empty rectangle is allowed, but a reversed one would give glScissor a negative size,
    // which is a GL error.
    if (pRect == nullptr || pRect->left > pRect->right || pRect->top > pRect->bottom)
        return D3DERR_INVALIDCALL;
    m_ScissorRect = *pRect;
    if (MakeCurrent())
        ApplyScissorRect();
    return D3D_OK;
}

HRESULT D3D9Device::GetScissorRect(RECT* pRect)
{
    return Answer(D3D9CALL_GetScissorRect, pRect, m_ScissorRect);
}

// Puts the device into the lost state on request. The argument is the number of
// TestCooperativeLevel calls that still answer lost; with 0, the next one already says the device
// can be reset.
void D3D9Device::ForceLost(UINT lostChecks)
{
    m_Cooperation = Cooperation::Lost;
    m_LostChecks = lostChecks;
}

// Plants a result that Enter returns for the next such call. Planting again before that call
// replaces the result, and D3D_OK withdraws it.
void D3D9Device::FailNextCall(D3D9CALL call, HRESULT result)
{
    if (call < D3D9CALL_COUNT)
        m_FailCalls[call] = result;
}

// Works for a single render state. SetRenderState looks at it after its own planted failure and
// after checking the state, so one planted for a state it does not accept is not delivered.
void D3D9Device::FailNextRenderState(D3DRENDERSTATETYPE state, HRESULT result)
{
    if (state < D3D9_RENDERSTATE_LIMIT)
        m_FailRenderStates[state] = result;
}
