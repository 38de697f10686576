// Where the device draws: render targets, depth-stencil surfaces, additional swap chains and what presents them,
// and the user clip planes.

#include "d3d9/D3D9Buffer.h"
#include "d3d9/D3D9Device.h"
#include "d3d9/D3D9Format.h"
#include "d3d9/D3D9Surface.h"
#include "d3d9/D3D9SwapChain.h"
#include "d3d9/D3D9VertexDeclaration.h"
#include "d3d9/D3D9WindowSurface.h"
#include "d3d9/GLContext.h"
#include "d3d9/GLStateMap.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

void D3D9Device::RemoveDefaultPoolResource()
{
    if (m_DefaultPoolResources > 0)
        --m_DefaultPoolResources;
}

void D3D9Device::ForgetResource(const void* resource)
{
    for (StreamSource& stream : m_Streams)
    {
        if (stream.buffer == resource)
            stream = {};
    }
    // GL unbinds a buffer object it deletes, and may hand its name out again: a pointer that named it is unknown.
    for (ClientArray& array : m_ClientArrays)
    {
        if (array.pointerKnown && array.owner == resource)
            array.pointerKnown = false;
    }
    if (m_pIndices == resource)
        m_pIndices = nullptr;
    if (m_pDeclaration == resource)
        m_pDeclaration = nullptr;
    const bool target = m_pRenderTarget != nullptr && m_pRenderTarget == resource;
    const bool depth = m_pDepthTarget != nullptr && m_pDepthTarget == resource;
    if (!target && !depth)
        return;
    // A target that goes away while bound gives way to the device's own buffers.
    if (target)
        m_pRenderTarget = m_pBackBuffer;
    if (depth)
        m_pDepthTarget = m_pDepthStencil;
    if (m_pRenderTarget != nullptr && MakeCurrent())
        BindTargets();
}

HRESULT D3D9Device::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    if (HRESULT forced = Enter(D3D9CALL_SetRenderTarget); forced != D3D_OK)
        return forced;
    auto* surface = dynamic_cast<D3D9Surface*>(pRenderTarget);
    // One target at a time: GL's fixed-function output has a single colour.
    if (RenderTargetIndex != 0 || surface == nullptr || !surface->IsOwnedBy(*this) ||
        surface->GetStorage() != D3D9Surface::ColourBuffer || (surface->Desc().Usage & D3DUSAGE_RENDERTARGET) == 0)
        return D3DERR_INVALIDCALL;
    D3D9Surface* previous = m_pRenderTarget;
    m_pRenderTarget = surface;
    if (!MakeCurrent())
        return D3D_OK;
    if (HRESULT result = BindTargets(); FAILED(result))
    {
        m_pRenderTarget = previous;
        BindTargets();
        return result;
    }
    // A new target resets the viewport and the scissor rectangle to its whole area, as Direct3D does.
    m_Viewport = {0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
    m_ScissorRect = {0, 0, static_cast<LONG>(TargetWidth()), static_cast<LONG>(TargetHeight())};
    ApplyViewport();
    ApplyScissorRect();
    return D3D_OK;
}

HRESULT D3D9Device::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    if (HRESULT forced = Enter(D3D9CALL_SetDepthStencilSurface); forced != D3D_OK)
        return forced;
    auto* surface = dynamic_cast<D3D9Surface*>(pNewZStencil);
    if (pNewZStencil != nullptr &&
        (surface == nullptr || !surface->IsOwnedBy(*this) || surface->GetStorage() != D3D9Surface::DepthBuffer))
        return D3DERR_INVALIDCALL;
    m_pDepthTarget = surface;
    if (!MakeCurrent())
        return D3D_OK;
    const HRESULT result = BindTargets();
    // The depth bias counts steps of the bound buffer's precision.
    GLStateMap::ApplyRenderState(D3DRS_DEPTHBIAS, m_RenderStates.data(), StateTarget());
    return result;
}

HRESULT D3D9Device::SetClipPlane(DWORD Index, const float* pPlane)
{
    if (HRESULT forced = Enter(D3D9CALL_SetClipPlane); forced != D3D_OK)
        return forced;
    if (pPlane == nullptr || Index >= std::min<DWORD>(m_Caps.MaxUserClipPlanes, D3D9_MAX_USER_CLIP_PLANES))
        return D3DERR_INVALIDCALL;
    std::copy(pPlane, pPlane + 4, m_ClipPlanes[Index].begin());
    return D3D_OK;
}

HRESULT D3D9Device::GetClipPlane(DWORD Index, float* pPlane)
{
    if (pPlane == nullptr || Index >= D3D9_MAX_USER_CLIP_PLANES)
        return D3DERR_INVALIDCALL;
    std::copy(m_ClipPlanes[Index].begin(), m_ClipPlanes[Index].end(), pPlane);
    return D3D_OK;
}

// Direct3D's fixed-function clip planes are in world space; GL takes a plane in the coordinates of the model-view
// matrix current when it is given, so the planes go in under the view matrix alone, before each draw.
void D3D9Device::ApplyClipPlanes()
{
    const DWORD enabled = m_RenderStates[D3DRS_CLIPPLANEENABLE];
    if (enabled == 0)
        return;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&m_Transforms[D3DTS_VIEW].m[0][0]);
    for (GLenum i = 0; i < D3D9_MAX_USER_CLIP_PLANES; ++i)
    {
        if ((enabled & (1u << i)) == 0)
            continue;
        const GLdouble equation[4] = {m_ClipPlanes[i][0], m_ClipPlanes[i][1], m_ClipPlanes[i][2], m_ClipPlanes[i][3]};
        glClipPlane(GL_CLIP_PLANE0 + i, equation);
    }
    ApplyTransform(D3DTS_WORLD);
}

D3D9Surface* D3D9Device::CreateColourSurface(D3DFORMAT format, UINT width, UINT height)
{
    if (!MakeCurrent())
        return nullptr;
    GLContext::ClearErrors();
    const D3DSURFACE_DESC desc = {format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE,
                                  0,      width,            height};
    auto* surface = new D3D9Surface(*this, desc, D3D9Surface::ColourBuffer, false, false);
    surface->SetGLName(CreateColourTexture(format, width, height), true);
    if (glGetError() != GL_NO_ERROR)
    {
        surface->Release();
        return nullptr;
    }
    return surface;
}

HRESULT D3D9Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                              IDirect3DSwapChain9** ppSwapChain)
{
    if (HRESULT forced = Enter(D3D9CALL_CreateAdditionalSwapChain); forced != D3D_OK)
        return forced;
    if (ppSwapChain == nullptr || pPresentationParameters == nullptr)
        return D3DERR_INVALIDCALL;
    *ppSwapChain = nullptr;
    // Further swap chains belong to a windowed device and take no multisampling and no depth buffer of their own.
    D3DPRESENT_PARAMETERS parameters = *pPresentationParameters;
    if (!m_Presentation.Windowed || !parameters.Windowed || parameters.BackBufferCount > 1 ||
        parameters.MultiSampleType != D3DMULTISAMPLE_NONE)
        return D3DERR_INVALIDCALL;
    parameters.EnableAutoDepthStencil = FALSE;
    if (HRESULT result = CompletePresentation(parameters, D3D9ProvideWindowSurface(parameters.hDeviceWindow));
        FAILED(result))
        return result;
    D3D9Surface* backBuffer =
        CreateColourSurface(parameters.BackBufferFormat, parameters.BackBufferWidth, parameters.BackBufferHeight);
    if (backBuffer == nullptr)
        return D3DERR_OUTOFVIDEOMEMORY;
    *pPresentationParameters = parameters;
    *ppSwapChain = new D3D9SwapChain(*this, parameters, backBuffer);
    return D3D_OK;
}

HRESULT D3D9Device::PresentSurface(D3D9Surface& surface, HWND window)
{
    if (m_Cooperation != Cooperation::Operational)
        return D3DERR_DEVICELOST;
    if (!MakeCurrent())
        return D3DERR_DRIVERINTERNALERROR;
    D3D9WindowSurface* shown = window != nullptr ? D3D9FindWindowSurface(window) : nullptr;
    if (shown == nullptr || !shown->IsShown())
    {
        glFlush();
        return D3D_OK;
    }
    // The window's context may be another one of the share group: it must see the finished drawing, and framebuffer
    // objects are not shared, so the surface is read through a framebuffer made in that context.
    glFinish();
    if (!D3D9MakeSurfaceCurrent(*shown))
        return D3DERR_DRIVERINTERNALERROR;
    UINT width = surface.Desc().Width;
    UINT height = surface.Desc().Height;
    shown->GetClientSize(width, height);
    GLContext::ClearErrors();
    GLuint read = 0;
    glGenFramebuffers(1, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    surface.Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, true);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shown->GetFramebuffer());
    glDisable(GL_SCISSOR_TEST);
    // The window's rows run from the bottom.
    glBlitFramebuffer(0, 0, static_cast<GLint>(surface.Desc().Width), static_cast<GLint>(surface.Desc().Height), 0,
                      static_cast<GLint>(height), static_cast<GLint>(width), 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &read);
    const bool copied = glGetError() == GL_NO_ERROR;
    const bool swapped = copied && shown->SwapBuffers();
    if (!MakeCurrent())
        return D3DERR_DRIVERINTERNALERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    GLStateMap::ApplyRenderState(D3DRS_SCISSORTESTENABLE, m_RenderStates.data(), StateTarget());
    return swapped ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

// The cursor image is kept as 32 x 32 (or whatever size it has) ARGB pixels; showing it over a window is the
// window framework's part.
HRESULT D3D9Device::SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap)
{
    if (HRESULT forced = Enter(D3D9CALL_SetCursorProperties); forced != D3D_OK)
        return forced;
    auto* surface = dynamic_cast<D3D9Surface*>(pCursorBitmap);
    if (surface == nullptr || !surface->IsOwnedBy(*this) || surface->Desc().Format != D3DFMT_A8R8G8B8 ||
        surface->GetStorage() != D3D9Surface::SystemMemory || XHotSpot >= surface->Desc().Width ||
        YHotSpot >= surface->Desc().Height)
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& desc = surface->Desc();
    m_Cursor.image.resize(static_cast<size_t>(desc.Width) * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(&m_Cursor.image[static_cast<size_t>(y) * desc.Width],
                    surface->Bits() + static_cast<size_t>(y) * surface->Pitch(), desc.Width * 4);
    m_Cursor.hotSpotX = XHotSpot;
    m_Cursor.hotSpotY = YHotSpot;
    m_Cursor.hasImage = true;
    return D3D_OK;
}

void D3D9Device::SetCursorPosition(int X, int Y, DWORD)
{
    Enter(D3D9CALL_SetCursorPosition);
    m_Cursor.x = X;
    m_Cursor.y = Y;
}

BOOL D3D9Device::ShowCursor(BOOL bShow)
{
    Enter(D3D9CALL_ShowCursor);
    const BOOL previous = m_Cursor.shown ? TRUE : FALSE;
    m_Cursor.shown = bShow != FALSE;
    return previous;
}
