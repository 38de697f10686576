#include "d3d9/D3D9Testing.h"

#include "d3d9/D3D9Adapter.h"
#include "d3d9/D3D9Device.h"

#include <GL/gl.h>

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
    while (glGetError() != GL_NO_ERROR)
    {
    }
    return true;
}
} // namespace

D3D9CallCounter* D3D9GetCallCounter(IDirect3DDevice9* device)
{
    D3D9Device* ours = Device(device);
    return ours != nullptr ? &ours->Calls() : nullptr;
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
