#pragma once
// A desktop GL compatibility context on EGL's surfaceless platform: what a device draws with when no window
// surface was handed in (tests, CI, no display). It renders only into framebuffer objects.

#include <cstdint>
#include <memory>
#include <string>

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
    // Why this thread's last Create failed, as EGL answered.
    static std::string DescribeFailure();
    // The display a windowless context is asked for, in words.
    static const char* DisplayName();
    void Destroy();
    bool IsCreated() const { return m_Context != nullptr; }
    bool MakeCurrent();

    // A windowless context for a device: one an earlier device gave back, else a new one; null when EGL gives none.
    // Making a context costs the driver more than most tests take, and the tests make hundreds of devices. A context
    // given back keeps the GL state its last device left: whoever takes it sets every state it relies on.
    static std::unique_ptr<GLContext> Take();
    // Keeps the context for the next Take; it is current on no thread afterwards, so that any thread may take it.
    static void Give(std::unique_ptr<GLContext> context);
    // Destroys the contexts kept, so that the next Take makes a new one (tests compare a new one with a kept one).
    static void DestroyKept();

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
