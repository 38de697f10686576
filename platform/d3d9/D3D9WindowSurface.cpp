/*
 * Maps window handles to the surfaces registered for them and makes a surface's GL context current
 * when it is not so already. One mutex guards both the table and the installed maker. The table
 * stores plain pointers and owns nothing.
 */
#include "d3d9/D3D9WindowSurface.h"

#include "d3d9/GLContext.h"

#include <map>
#include <mutex>

namespace
{
std::mutex s_Lock;
D3D9WindowSurfaceMaker s_Maker = nullptr;
// Built at the first call, so a registration during static initialisation finds it ready. Callers
// hold s_Lock.
std::map<HWND, D3D9WindowSurface*>& Surfaces()
{
    static std::map<HWND, D3D9WindowSurface*> surfaces;
    return surfaces;
}
} // namespace

bool D3D9MakeSurfaceCurrent(D3D9WindowSurface& surface)
{
    if (GLContext::IsCurrent(&surface))
        return true;
    // Forgotten before the attempt, so that a failed MakeCurrent leaves no stale record for a
    // later IsCurrent to trust.
    GLContext::ForgetCurrent();
    if (!surface.MakeCurrent())
        return false;
    GLContext::SetCurrent(&surface);
    return true;
}

void D3D9RegisterWindowSurface(HWND window, D3D9WindowSurface* surface)
{
    // A surface leaving may be freed and its address given to another one.
    GLContext::ForgetCurrent();
    std::lock_guard<std::mutex> lock(s_Lock);
    if (surface == nullptr)
        Surfaces().erase(window);
    else
        Surfaces()[window] = surface;
}

D3D9WindowSurface* D3D9FindWindowSurface(HWND window)
{
    if (window == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_Lock);
    auto found = Surfaces().find(window);
    return found == Surfaces().end() ? nullptr : found->second;
}

void D3D9SetWindowSurfaceMaker(D3D9WindowSurfaceMaker maker)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Maker = maker;
}

D3D9WindowSurface* D3D9ProvideWindowSurface(HWND window)
{
    if (D3D9WindowSurface* surface = D3D9FindWindowSurface(window); surface != nullptr || window == nullptr)
        return surface;
    // Copied under the lock, called after it: registering takes the same non-recursive mutex and
    // would deadlock.
    D3D9WindowSurfaceMaker maker = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        maker = s_Maker;
    }
    // The maker registers what it makes: it runs without the lock.
    return maker != nullptr ? maker(window) : nullptr;
}
