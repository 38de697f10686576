#include "d3d9/D3D9Testing.h"

#include "d3d9/D3D9Adapter.h"
#include "d3d9/D3D9Device.h"
#include "d3d9/GLContext.h"

#include <EGL/egl.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace
{
D3D9Device* Device(IDirect3DDevice9* device)
{
    return dynamic_cast<D3D9Device*>(device);
}

// The device's context made current, with no error left over from earlier calls.
bool Query(IDirect3DDevice9* device, const void* values)
{
    D3D9Device* ours = Device(device);
    if (ours == nullptr || values == nullptr || !ours->MakeCurrent())
        return false;
    GLContext::ClearErrors();
    return true;
}
} // namespace

D3D9CallCounter* D3D9GetCallCounter(IDirect3DDevice9* device)
{
    D3D9Device* ours = Device(device);
    return ours != nullptr ? &ours->Calls() : nullptr;
}

bool D3D9GetCursorImage(IDirect3DDevice9* device, UINT& hotSpotX, UINT& hotSpotY, std::vector<uint32_t>& image)
{
    D3D9Device* ours = Device(device);
    if (ours == nullptr || !ours->Cursor().hasImage)
        return false;
    hotSpotX = ours->Cursor().hotSpotX;
    hotSpotY = ours->Cursor().hotSpotY;
    image = ours->Cursor().image;
    return true;
}

void D3D9ForceDeviceLost(IDirect3DDevice9* device, UINT lostChecks)
{
    if (D3D9Device* ours = Device(device))
        ours->ForceLost(lostChecks);
}

void D3D9FailNextCall(IDirect3DDevice9* device, D3D9CALL call, HRESULT result)
{
    if (D3D9Device* ours = Device(device))
        ours->FailNextCall(call, result);
}

void D3D9SetDrawRecorder(IDirect3DDevice9* device, std::function<void(const D3D9DrawRecord&)> recorder)
{
    if (D3D9Device* ours = Device(device))
        ours->SetDrawRecorder(std::move(recorder));
}

void D3D9FailNextRenderState(IDirect3DDevice9* device, D3DRENDERSTATETYPE state, HRESULT result)
{
    if (D3D9Device* ours = Device(device))
        ours->FailNextRenderState(state, result);
}

void D3D9SetAdapterModes(const std::vector<D3DDISPLAYMODE>& modes)
{
    D3D9Adapter::OverrideModes(modes);
}

bool D3D9GetGLIntegers(IDirect3DDevice9* device, uint32_t name, int32_t* values)
{
    if (!Query(device, values))
        return false;
    glGetIntegerv(name, values);
    return glGetError() == GL_NO_ERROR;
}

bool D3D9GetGLFloats(IDirect3DDevice9* device, uint32_t name, float* values)
{
    if (!Query(device, values))
        return false;
    glGetFloatv(name, values);
    return glGetError() == GL_NO_ERROR;
}

bool D3D9IsGLEnabled(IDirect3DDevice9* device, uint32_t capability)
{
    D3D9Device* ours = Device(device);
    return ours != nullptr && ours->MakeCurrent() && glIsEnabled(capability) == GL_TRUE;
}

bool D3D9MakeCurrent(IDirect3DDevice9* device)
{
    D3D9Device* ours = Device(device);
    return ours != nullptr && ours->MakeCurrent();
}

const void* D3D9GetGLContext(IDirect3DDevice9* device)
{
    D3D9Device* ours = Device(device);
    if (ours == nullptr || !ours->MakeCurrent())
        return nullptr;
    return eglGetCurrentContext();
}

void D3D9DestroyKeptContexts()
{
    GLContext::DestroyKept();
}

D3D9TestWindow::D3D9TestWindow(UINT width, UINT height)
    : m_pContext(std::make_unique<GLContext>()), m_Width(width), m_Height(height)
{
    if (!m_pContext->Create() || !m_pContext->MakeCurrent())
        return;
    glGenRenderbuffers(1, &m_Colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Colour);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

D3D9TestWindow::~D3D9TestWindow()
{
    if (m_pContext->MakeCurrent())
    {
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteRenderbuffers(1, &m_Colour);
    }
}

bool D3D9TestWindow::MakeCurrent()
{
    return m_pContext->MakeCurrent();
}

bool D3D9TestWindow::SwapBuffers()
{
    ++m_Swaps;
    return true;
}

bool D3D9TestWindow::GetClientSize(UINT& width, UINT& height)
{
    width = m_Width;
    height = m_Height;
    return true;
}

uint32_t D3D9TestWindow::GetFramebuffer()
{
    return m_Framebuffer;
}

DWORD D3D9TestWindow::ReadPixel(UINT x, UINT y)
{
    if (!MakeCurrent() || x >= m_Width || y >= m_Height)
        return 0;
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    uint32_t pixel = 0;
    glReadPixels(static_cast<GLint>(x), static_cast<GLint>(m_Height - 1 - y), 1, 1, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
    return pixel;
}
