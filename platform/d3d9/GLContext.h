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

    // Asks for 4.5 and falls back to the highest compatibility version the driver gives.
    bool Create();
    void Destroy();
    bool IsCreated() const { return m_Context != nullptr; }
    bool MakeCurrent();

private:
    void* m_Context = nullptr;
};
