#pragma once
// A desktop GL compatibility context on EGL's surfaceless platform: what a device draws with when no window
// surface was handed in (tests, CI, no display). It renders only into framebuffer objects.

#include <cstdint>

class GLContext
{
public:
    GLContext() = default;
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Asks for 4.5 and falls back to the highest compatibility version the driver gives. All contexts of the
    // process share their textures and buffers (not their framebuffer objects).
    bool Create();
    void Destroy();
    bool IsCreated() const { return m_Context != nullptr; }
    bool MakeCurrent();

    // Empties the error queue of the current context, so that the next check sees only the calls after it. A lost
    // context may answer an error every time, so the draining stops after a bound.
    static void ClearErrors();
    // Another context was made current on this thread (a window's): the next MakeCurrent makes its own current
    // again instead of trusting what it last made current.
    static void ForgetCurrent();
    // What this thread last made current through the layer: a context of this class or a window surface, which
    // stays current until anything else is. Asking EGL or the window costs a system call per device call.
    static bool IsCurrent(const void* owner);
    static void SetCurrent(const void* owner);

private:
    void* m_Context = nullptr;
};
