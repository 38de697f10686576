/*
 * Implements the root object of the Direct3D 9 interface over a single adapter. Direct3DCreate9
 * makes it once the SDK version matches and an adapter is available. Queries then check the
 * adapter index and pass the rest to the adapter's own checks. CreateDevice validates its
 * arguments, clears the recorded failure, lets a test's forced failure step in and leaves the real
 * work to D3D9Device::Create.
 */
#include "d3d9/D3D9Object.h"

#include "d3d9/D3D9Adapter.h"
#include "d3d9/D3D9Device.h"
#include "d3d9/D3D9Failure.h"

#include <string>

// A wrong SDK version and a missing adapter both come back as null, as there is no error code to
// return. The new object already carries one reference, which the caller owns and gives up with
// Release.
IDirect3D9* Direct3DCreate9(UINT SDKVersion)
{
    if (SDKVersion != D3D_SDK_VERSION)
        return nullptr;
    const D3D9Adapter* adapter = D3D9Adapter::Get();
    if (adapter == nullptr)
        return nullptr;
    return new D3D9Object(*adapter);
}

D3D9Object::D3D9Object(const D3D9Adapter& adapter) : m_Adapter(adapter) {}

ULONG D3D9Object::AddRef()
{
    return ++m_References;
}

ULONG D3D9Object::Release()
{
    // The value returned by the decrement decides, not a second read of m_References: when two
    // threads release at once, just one of them sees 0 and deletes. The local also serves as the
    // return value, since no member may be touched after the delete.
    const ULONG left = --m_References;
    if (left == 0)
        delete this;
    return left;
}

UINT D3D9Object::GetAdapterCount()
{
    return 1;
}

HRESULT D3D9Object::GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER9* pIdentifier)
{
    if (Adapter != D3DADAPTER_DEFAULT || pIdentifier == nullptr)
        return D3DERR_INVALIDCALL;
    m_Adapter.GetIdentifier(*pIdentifier);
    return D3D_OK;
}

UINT D3D9Object::GetAdapterModeCount(UINT Adapter, D3DFORMAT Format)
{
    // The result is a count and not an HRESULT, so a wrong adapter index reads as an adapter
    // without modes.
    return Adapter == D3DADAPTER_DEFAULT ? m_Adapter.GetModeCount(Format) : 0;
}

HRESULT D3D9Object::EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode)
{
    if (Adapter != D3DADAPTER_DEFAULT)
        return D3DERR_INVALIDCALL;
    return m_Adapter.EnumMode(Format, Mode, pMode);
}

HRESULT D3D9Object::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode)
{
    if (Adapter != D3DADAPTER_DEFAULT || pMode == nullptr)
        return D3DERR_INVALIDCALL;
    *pMode = m_Adapter.GetDesktopMode();
    return D3D_OK;
}

HRESULT D3D9Object::CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                    D3DFORMAT BackBufferFormat, BOOL bWindowed)
{
    if (Adapter != D3DADAPTER_DEFAULT)
        return D3DERR_INVALIDCALL;
    return m_Adapter.CheckDeviceType(DevType, AdapterFormat, BackBufferFormat, bWindowed);
}

HRESULT D3D9Object::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                      D3DRESOURCETYPE RType, D3DFORMAT CheckFormat)
{
    if (Adapter != D3DADAPTER_DEFAULT)
        return D3DERR_INVALIDCALL;
    return m_Adapter.CheckDeviceFormat(DeviceType, AdapterFormat, Usage, RType, CheckFormat);
}

HRESULT D3D9Object::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL,
                                               D3DMULTISAMPLE_TYPE MultiSampleType, DWORD* pQualityLevels)
{
    if (Adapter != D3DADAPTER_DEFAULT)
        return D3DERR_INVALIDCALL;
    return m_Adapter.CheckMultiSample(DeviceType, SurfaceFormat, MultiSampleType, pQualityLevels);
}

HRESULT D3D9Object::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                           D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat)
{
    if (Adapter != D3DADAPTER_DEFAULT)
        return D3DERR_INVALIDCALL;
    return m_Adapter.CheckDepthStencilMatch(DeviceType, AdapterFormat, RenderTargetFormat, DepthStencilFormat);
}

HRESULT D3D9Object::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps)
{
    if (Adapter != D3DADAPTER_DEFAULT || pCaps == nullptr)
        return D3DERR_INVALIDCALL;
    return m_Adapter.GetCaps(DeviceType, *pCaps);
}

HRESULT D3D9Object::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 IDirect3DDevice9** ppReturnedDeviceInterface)
{
    // The out pointer is checked first and cleared next, so that every later refusal leaves the
    // caller with null instead of a stale pointer.
    if (ppReturnedDeviceInterface == nullptr)
        return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = nullptr;
    if (Adapter != D3DADAPTER_DEFAULT || pPresentationParameters == nullptr)
        return D3DERR_INVALIDCALL;
    if (HRESULT result = D3D9Adapter::CheckDevType(DeviceType); result != D3D_OK)
        return result;
    const DWORD processing = BehaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                              D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one vertex processing flag must be set. The masked value has to equal one of the
    // three, so none at all, or software and hardware together, is refused.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;

    // Cleared only after the argument checks, so a call refused by them keeps the earlier report,
    // and before the forced failure, whose own note would otherwise be wiped.
    D3D9ForgetFailure();
    // Taking the forced failure uses it up, so it is asked for only once the arguments have
    // passed; a refused call leaves it armed for the next one.
    if (std::string answer; D3D9TakeForcedFailure(answer))
    {
        D3D9NoteFailure(answer, "the test's");
        return D3DERR_NOTAVAILABLE;
    }
    const D3DDEVICE_CREATION_PARAMETERS creation = {Adapter, DeviceType, hFocusWindow, BehaviorFlags};
    D3D9Device* device = nullptr;
    const HRESULT result = D3D9Device::Create(*this, creation, *pPresentationParameters, device);
    // The device stays in a local until creation has succeeded, so on failure the caller's pointer
    // is still null.
    if (FAILED(result))
        return result;
    *ppReturnedDeviceInterface = device;
    return D3D_OK;
}
