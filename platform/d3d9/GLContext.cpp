#include "d3d9/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// One EGL display for the process, initialised on first use and never terminated: eglTerminate would pull the
// display from under every other context, and it unloads the driver, whose allocations then lose their owner.
std::mutex s_DisplayLock;
EGLDisplay s_Display = EGL_NO_DISPLAY;
// The context (or window surface) this thread made current through the layer; whoever makes another one current
// calls ForgetCurrent. Asking EGL costs a system call (the dispatch library checks for a fork), which every device
// call would pay.
thread_local const void* t_Current = nullptr;
thread_local std::string t_Failure;

// EGL's answer to the last call that failed, by the name of its error code.
std::string EGLAnswer()
{
    const EGLint error = eglGetError();
    static const struct
    {
        EGLint code;
        const char* name;
    } kNames[] = {{EGL_NOT_INITIALIZED, "EGL_NOT_INITIALIZED"}, {EGL_BAD_ACCESS, "EGL_BAD_ACCESS"},
                  {EGL_BAD_ALLOC, "EGL_BAD_ALLOC"},             {EGL_BAD_ATTRIBUTE, "EGL_BAD_ATTRIBUTE"},
                  {EGL_BAD_CONFIG, "EGL_BAD_CONFIG"},           {EGL_BAD_CONTEXT, "EGL_BAD_CONTEXT"},
                  {EGL_BAD_DISPLAY, "EGL_BAD_DISPLAY"},         {EGL_BAD_MATCH, "EGL_BAD_MATCH"},
                  {EGL_BAD_PARAMETER, "EGL_BAD_PARAMETER"}};
    for (const auto& entry : kNames)
        if (entry.code == error)
            return entry.name;
    return "EGL error " + std::to_string(error);
}

bool Fail(const std::string& why)
{
    t_Failure = why;
    return false;
}

bool HasExtension(const char* list, const char* name)
{
    if (list == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + length, name))
    {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

EGLDisplay AcquireDisplay()
{
    std::lock_guard<std::mutex> lock(s_DisplayLock);
    if (s_Display != EGL_NO_DISPLAY)
        return s_Display;
    if (!HasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless"))
        return EGL_NO_DISPLAY;
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return EGL_NO_DISPLAY;
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return EGL_NO_DISPLAY;
    s_Display = display;
    return s_Display;
}

EGLConfig ChooseConfig(EGLDisplay display);

// Asks for 4.5 and falls back to the highest compatibility version the driver gives.
EGLContext CreateCompatibilityContext(EGLDisplay display, EGLConfig config, EGLContext share)
{
    // Framebuffer objects need 3.0; anything older cannot carry a device.
    static const EGLint kVersions[][2] = {{4, 5}, {4, 4}, {4, 3}, {4, 2}, {4, 1},
                                          {4, 0}, {3, 3}, {3, 2}, {3, 1}, {3, 0}};
    for (const auto& version : kVersions)
    {
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     version[0],
                                     EGL_CONTEXT_MINOR_VERSION,
                                     version[1],
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_NONE};
        EGLContext context = eglCreateContext(display, config, share, attributes);
        if (context != EGL_NO_CONTEXT)
            return context;
    }
    return EGL_NO_CONTEXT;
}

// Every context of the layer shares its textures and buffers with one root context that is never made current nor
// destroyed, so that a swap chain's back buffer drawn in a device's context can be shown through another window's.
EGLContext AcquireShareRoot(EGLDisplay display, EGLConfig config)
{
    static std::mutex s_RootLock;
    static EGLContext s_Root = EGL_NO_CONTEXT;
    std::lock_guard<std::mutex> lock(s_RootLock);
    if (s_Root == EGL_NO_CONTEXT)
        s_Root = CreateCompatibilityContext(display, config, EGL_NO_CONTEXT);
    return s_Root;
}

EGLConfig ChooseConfig(EGLDisplay display)
{
    if (HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context"))
        return EGL_NO_CONFIG_KHR;
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        return nullptr;
    return config;
}
} // namespace

GLContext::~GLContext()
{
    Destroy();
}

bool GLContext::Create()
{
    Destroy();
    t_Failure.clear();
    EGLDisplay display = AcquireDisplay();
    if (display == EGL_NO_DISPLAY)
        return Fail("EGL offers no windowless (surfaceless) platform, or it could not be started: " + EGLAnswer());
    if (!eglBindAPI(EGL_OPENGL_API))
        return Fail("EGL offers no desktop OpenGL: " + EGLAnswer());
    EGLConfig config = ChooseConfig(display);
    if (config == nullptr && !HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context"))
        return Fail("EGL has no configuration for OpenGL: " + EGLAnswer());

    const EGLContext root = AcquireShareRoot(display, config);
    if (root == EGL_NO_CONTEXT)
        return Fail("no OpenGL context of version 3.0 or later: " + EGLAnswer());
    EGLContext context = CreateCompatibilityContext(display, config, root);
    if (context == EGL_NO_CONTEXT)
        return Fail("no OpenGL context of version 3.0 or later: " + EGLAnswer());
    m_Context = context;
    return true;
}

std::string GLContext::DescribeFailure()
{
    return t_Failure;
}

const char* GLContext::DisplayName()
{
    return "none (EGL's windowless platform)";
}

void GLContext::Destroy()
{
    if (m_Context == nullptr)
        return;
    EGLDisplay display = s_Display;
    if (eglGetCurrentContext() == m_Context)
    {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        t_Current = nullptr;
    }
    if (t_Current == m_Context)
        t_Current = nullptr;
    eglDestroyContext(display, m_Context);
    m_Context = nullptr;
}

bool GLContext::MakeCurrent()
{
    if (m_Context == nullptr)
        return false;
    if (t_Current == m_Context)
        return true;
    t_Current = nullptr;
    eglBindAPI(EGL_OPENGL_API);
    if (eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context) != EGL_TRUE)
        return false;
    t_Current = m_Context;
    return true;
}

namespace
{
// Devices rarely overlap in numbers; more idle contexts than this are destroyed rather than kept.
constexpr size_t kMostKept = 4;

std::mutex s_KeptLock;

// Never destroyed, as the display: the contexts it holds stay reachable until the process ends.
std::vector<std::unique_ptr<GLContext>>& Kept()
{
    static auto* kept = new std::vector<std::unique_ptr<GLContext>>();
    return *kept;
}
} // namespace

std::unique_ptr<GLContext> GLContext::Take()
{
    {
        std::lock_guard<std::mutex> lock(s_KeptLock);
        if (!Kept().empty())
        {
            std::unique_ptr<GLContext> context = std::move(Kept().back());
            Kept().pop_back();
            return context;
        }
    }
    auto context = std::make_unique<GLContext>();
    if (!context->Create())
        return nullptr;
    return context;
}

void GLContext::Give(std::unique_ptr<GLContext> context)
{
    if (context == nullptr || context->m_Context == nullptr)
        return;
    if (eglGetCurrentContext() == context->m_Context)
        eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (t_Current == context->m_Context)
        t_Current = nullptr;
    std::lock_guard<std::mutex> lock(s_KeptLock);
    if (Kept().size() < kMostKept)
        Kept().push_back(std::move(context));
}

void GLContext::DestroyKept()
{
    std::vector<std::unique_ptr<GLContext>> kept;
    {
        std::lock_guard<std::mutex> lock(s_KeptLock);
        kept.swap(Kept());
    }
}

void GLContext::ForgetCurrent()
{
    t_Current = nullptr;
}

bool GLContext::IsCurrent(const void* owner)
{
    return owner != nullptr && t_Current == owner;
}

void GLContext::SetCurrent(const void* owner)
{
    t_Current = owner;
}

void GLContext::ClearErrors()
{
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}
