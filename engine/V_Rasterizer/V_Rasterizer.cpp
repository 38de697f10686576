/*
 * Keeps the Direct3D 9 object, the device and its default surfaces as static state and takes them
 * through start, frames, loss and shutdown. Init checks the settings, creates the device, then
 * starts the managers and sets the default states; Kill lets the resources go before the device. A
 * frame runs BeginScene, ClearBuffers, EndScene and PresentScene. Loss is a flag: a failed reset,
 * ToggleFullScreen or a present that finds the device lost sets it, and the next PresentScene
 * rebuilds through RestoreLostDevice, ResetDevice and CreateDevice. CreateDevice thus serves both
 * first creation and reset.
 */
#include "V_Rasterizer/V_Rasterizer.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/materials/V_MetaMaterialManager.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_CPU.h"
#include "d3d9/D3D9WindowSurface.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

IDirect3D9* V_Rasterizer::m_pDirect3DObject = nullptr;
IDirect3DDevice9* V_Rasterizer::m_pDirect3DDevice = nullptr;
HWND V_Rasterizer::m_hOutputWindow = nullptr;
// The settings in force, which may differ from those asked for: CreateDevice writes its
// replacement mode and formats back, and a later reset starts from them.
V_RasterizerInitParams V_Rasterizer::m_Setting;
IDirect3DSurface9* V_Rasterizer::m_pFrameBufferSurface = nullptr;
IDirect3DSurface9* V_Rasterizer::m_pBackBufferSurface = nullptr;
IDirect3DSurface9* V_Rasterizer::m_pZBufferSurface = nullptr;
// Borrowed from m_pFrameBufferSurface without a reference of its own, so it is cleared and not
// released.
IDirect3DSurface9* V_Rasterizer::m_pRenderDefaultSurface = nullptr;
D3DDEVTYPE V_Rasterizer::m_DeviceType = D3DDEVTYPE_HAL;
D3DCAPS9 V_Rasterizer::m_DeviceCaps = {};
bool V_Rasterizer::m_IsMultisamplingSupported = false;
DWORD V_Rasterizer::m_MultisampleQuality = 0;
bool V_Rasterizer::m_IsDeviceLost = false;
// Goes up with each CreateDevice attempt that has a Direct3D object, resets and failures included,
// so a changed value does not prove that a new device exists.
uint32_t V_Rasterizer::m_DeviceSerial = 0;
// Raised by ResetDevice while it works and polled by WaitForDeviceReset. Both ways out of a begun
// reset must lower it, or the waiting threads hang.
volatile bool V_Rasterizer::m_IsDeviceResetting = false;
V_DeviceResetCallback V_Rasterizer::m_pDeviceResetCallback = nullptr;
uintptr_t V_Rasterizer::m_DeviceResetContext = 0;
V_Color V_Rasterizer::m_ClearColor = V_COLOR_BLACK;
float V_Rasterizer::m_ClearDepth = 1.0f;
DWORD V_Rasterizer::m_ClearStencil = 0;

namespace
{
struct ResolutionSize
{
    uint32_t width;
    uint32_t height;
};
// Sizes of V_RESOLUTION 2 to 9; 0 and 1 take the window's or the screen's size.
const ResolutionSize kResolutionSizes[] = {{640, 480},  {800, 600},   {1024, 768}, {1152, 864},
                                           {1280, 960}, {1280, 1024}, {1600, 900}, {1600, 1200}};
// A resolution is this number plus its table index, so 4 means 1024 x 768. Reordering the table
// would change what the numbers mean.
constexpr V_RESOLUTION kFirstSizedResolution = 2;
constexpr uint32_t kSizedResolutions = sizeof(kResolutionSizes) / sizeof(kResolutionSizes[0]);

// The class's own state as the memory reports count it.
constexpr uint32_t kRasterizerStateBytes = 2492;
} // namespace

V_RasterizerInitParams::V_RasterizerInitParams()
    : m_Resolution(3), m_FrameBufferFormat(D3DFMT_R5G6B5), m_ZBufferFormat(D3DFMT_D16), m_IsWindowed(true),
      m_UseMultisampling(false), m_UseReferenceDevice(false), m_WaitForVerticalSync(true), m_IsMultithreaded(false),
      m_HasLockableBackBuffer(false), m_UseDialogBoxMode(false), m_UsePerfHUDAdapter(false)
{
}

bool V_Rasterizer::Init(const V_RasterizerInitParams& params, HWND outputWindow)
{
    // A failed earlier start may have left its Direct3D object behind; nothing else holds it.
    if (m_pDirect3DObject != nullptr && m_pDirect3DDevice == nullptr)
    {
        m_pDirect3DObject->Release();
        m_pDirect3DObject = nullptr;
    }
    if (m_pDirect3DObject == nullptr)
        m_pDirect3DObject = Direct3DCreate9(D3D_SDK_VERSION);
    if (m_pDirect3DObject == nullptr)
    {
        ReportError(0, 0);
        return false;
    }
    // Resolutions 0 and 1 follow the window or the desktop and are accepted only for a windowed
    // device. The check comes before m_Setting is written, so a refused call leaves the old
    // settings.
    if (params.m_Resolution == V_RESOLUTION_INVALID || (params.m_Resolution <= 1 && !params.m_IsWindowed))
        return false;

    m_Setting = params;
    m_hOutputWindow = outputWindow;
    m_IsDeviceLost = false;
    ResetMaterialSourceCache();
    ResetCachedState();
    ResetStartValues();

    InitDisplayModes();
    if (GetNumDisplayModes() == 0)
    {
        ReportError(203, 0);
        return false;
    }
    if (!CreateDevice())
        return false;

    InitFormatTables();
    StartManagers();
    V_LightManager::Init(true);
    InitMatrices();
    SetDefaultRenderStates();
    SetDefaultFogStates();
    return true;
}

void V_Rasterizer::Kill()
{
    // Managers, lights and surfaces let go first. A device that is still referenced is not
    // destroyed and in turn holds the Direct3D object, so both releases below would report a
    // remaining count.
    KillManagers();
    V_LightManager::Kill();
    ReleaseBufferSurfaces();
    ReleaseDevice();
    if (m_pDirect3DObject != nullptr)
    {
        const ULONG left = m_pDirect3DObject->Release();
        if (left != 0)
            ReportError(11, E_FAIL);
    }
    m_pDirect3DObject = nullptr;
    m_hOutputWindow = nullptr;
    m_IsDeviceLost = false;
    ResetStartValues();
}

void V_Rasterizer::ResetStartValues()
{
    m_ClearColor = V_COLOR_BLACK;
    m_ClearDepth = 1.0f;
    m_ClearStencil = 0;
    m_IsReflectionEnabled = false;
}

bool V_Rasterizer::IsInitialized()
{
    return m_hOutputWindow != nullptr && m_pDirect3DObject != nullptr && m_pDirect3DDevice != nullptr;
}

void V_Rasterizer::ReadDeviceCaps()
{
    m_pDirect3DObject->GetDeviceCaps(0, m_DeviceType, &m_DeviceCaps);
}

// Turns m_Setting into presentation parameters, settling mode, depth format, multisampling, device
// type and size on the way, then resets the existing device or creates one. On false, ResetDevice
// marks the device lost, while Init gives up.
bool V_Rasterizer::CreateDevice()
{
    V_ASSERT(m_pDirect3DObject);
    if (m_pDirect3DObject == nullptr)
        return false;
    ++m_DeviceSerial;

    // Only full screen needs a listed mode. A missing one gives way to the first listed mode, and
    // the replacement stays in m_Setting.
    if (!m_Setting.m_IsWindowed && !IsDisplayModeSupported({m_Setting.m_Resolution, m_Setting.m_FrameBufferFormat}))
    {
        V_DisplayMode mode = {3, D3DFMT_R5G6B5};
        GetFirstDisplayMode(mode);
        m_Setting.m_Resolution = mode.m_Resolution;
        m_Setting.m_FrameBufferFormat = mode.m_Format;
    }
    if (!IsZBufferFormatSupported(m_Setting.m_FrameBufferFormat, m_Setting.m_ZBufferFormat))
        m_Setting.m_ZBufferFormat = GetDefaultZBufferFormat(m_Setting.m_FrameBufferFormat);

    const BOOL windowed = m_Setting.m_IsWindowed ? TRUE : FALSE;
    DWORD levels = 0;
    // Direct3D returns a count of quality levels but takes a zero-based quality: 4 levels allow 0
    // to 3, and the highest, 3, is kept.
    if (SUCCEEDED(m_pDirect3DObject->CheckDeviceMultiSampleType(0, m_DeviceType, m_Setting.m_FrameBufferFormat,
                                                                windowed, D3DMULTISAMPLE_2_SAMPLES, &levels)))
    {
        V_ASSERT_MSG(levels > 0, u"qualityLevels > 0");
        m_IsMultisamplingSupported = true;
        m_MultisampleQuality = levels > 0 ? levels - 1 : 0;
    }
    else
    {
        m_IsMultisamplingSupported = false;
        m_MultisampleQuality = 0;
    }

    ReadDeviceCaps();
    const D3DFORMAT format = m_Setting.m_FrameBufferFormat;
    // The software type stays only if neither check below succeeds. A wish for the reference
    // device rules out HAL even where HAL works.
    D3DDEVTYPE type = D3DDEVTYPE_SW;
    if (SUCCEEDED(m_pDirect3DObject->CheckDeviceType(0, D3DDEVTYPE_HAL, format, format, windowed)) &&
        !m_Setting.m_UseReferenceDevice)
        type = D3DDEVTYPE_HAL;
    else if (SUCCEEDED(m_pDirect3DObject->CheckDeviceType(0, D3DDEVTYPE_REF, format, format, windowed)))
        type = D3DDEVTYPE_REF;

    // Hardware vertex processing needs all three capabilities, hence the comparison with the full
    // mask. A device with two of them gets software processing.
    const DWORD hardware = D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    DWORD flags = !m_Setting.m_UseReferenceDevice && (m_DeviceCaps.DevCaps & hardware) == hardware
                      ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                      : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (m_Setting.m_IsMultithreaded)
        flags |= D3DCREATE_MULTITHREADED;

    uint32_t width = 0;
    uint32_t height = 0;
    if (m_Setting.m_IsWindowed)
    {
        // A windowed device with one of the fixed sizes gets that size.
        if (m_Setting.m_Resolution == 0)
            GetWindowClientSize(m_hOutputWindow, width, height);
        else
            GetResolutionSize(m_Setting.m_Resolution, width, height);
        // A window shares the desktop, so the desktop's format replaces the requested one.
        D3DDISPLAYMODE desktop = {};
        const HRESULT result = m_pDirect3DObject->GetAdapterDisplayMode(0, &desktop);
        if (FAILED(result))
        {
            ReportError(2, result);
            return false;
        }
        m_Setting.m_FrameBufferFormat = desktop.Format;
    }
    else
    {
        GetResolutionSize(m_Setting.m_Resolution, width, height);
    }
    // A window the layer does not know and a number past the table both arrive here as 0 x 0:
    // resolution 10 would be index 8, one past the last entry.
    if (width == 0 || height == 0)
    {
        ReportError(1, 0);
        return false;
    }

    const bool lockable = m_Setting.m_HasLockableBackBuffer;
    const bool multisample = m_Setting.m_UseMultisampling && !lockable && m_IsMultisamplingSupported;
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = m_Setting.m_FrameBufferFormat;
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = multisample ? D3DMULTISAMPLE_2_SAMPLES : D3DMULTISAMPLE_NONE;
    parameters.MultiSampleQuality = multisample ? m_MultisampleQuality : 0;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = m_hOutputWindow;
    parameters.Windowed = windowed;
    // The device makes its own depth surface, which GetBufferSurfaces fetches afterwards.
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = m_Setting.m_ZBufferFormat;
    parameters.Flags = lockable ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    parameters.FullScreen_RefreshRateInHz = 0;
    parameters.PresentationInterval =
        m_Setting.m_WaitForVerticalSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;

    // A reset keeps the device pointer valid for its holders, but needs surfaces and default-pool
    // resources released beforehand, which ResetDevice does. The adapter and the creation flags
    // count only for a new device.
    if (IsInitialized())
    {
        const HRESULT result = m_pDirect3DDevice->Reset(&parameters);
        if (FAILED(result))
        {
            ReportError(206, result);
            return false;
        }
    }
    else
    {
        UINT adapter = 0;
        if (m_Setting.m_UsePerfHUDAdapter)
        {
            for (UINT i = 0; i < m_pDirect3DObject->GetAdapterCount(); ++i)
            {
                D3DADAPTER_IDENTIFIER9 identifier = {};
                m_pDirect3DObject->GetAdapterIdentifier(i, 0, &identifier);
                // The name has 16 characters. Comparing 17 takes in the terminating zero, so a
                // longer description that merely starts with it does not match.
                if (std::char_traits<char>::compare(identifier.Description, "NVIDIA NVPerfHUD", 17) == 0)
                {
                    adapter = i;
                    type = D3DDEVTYPE_REF;
                    break;
                }
            }
        }
        const HRESULT result =
            m_pDirect3DObject->CreateDevice(adapter, type, m_hOutputWindow, flags, &parameters, &m_pDirect3DDevice);
        if (FAILED(result))
        {
            m_pDirect3DDevice = nullptr;
            ReportError(3, result);
            return false;
        }
    }
    m_DeviceType = type;
    // Device creation may change the processor's floating-point mode; the engine's own is put back.
    V_CPU::SetFPUControlWord();
    // A new or reset device has forgotten the ambient value it was last sent.
    m_AmbientDeviceValue = 1;

    if (!GetBufferSurfaces())
        return false;
    if (m_Setting.m_UseDialogBoxMode && FAILED(m_pDirect3DDevice->SetDialogBoxMode(TRUE)))
        return false;
    V_ASSERT(m_pFrameBufferSurface);
    V_ASSERT(m_pBackBufferSurface);
    V_ASSERT(m_pZBufferSurface);
    return true;
}

// Each getter adds a reference that ReleaseBufferSurfaces gives back. On a new or reset device the
// render target is the back buffer, so that surface is held twice and must be released twice. A
// failure midway leaves the earlier pointers held for that release.
bool V_Rasterizer::GetBufferSurfaces()
{
    HRESULT result = m_pDirect3DDevice->GetRenderTarget(0, &m_pFrameBufferSurface);
    if (FAILED(result))
    {
        ReportError(4, result);
        return false;
    }
    m_pRenderDefaultSurface = m_pFrameBufferSurface;
    result = m_pDirect3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &m_pBackBufferSurface);
    if (FAILED(result))
    {
        ReportError(5, result);
        return false;
    }
    result = m_pDirect3DDevice->GetDepthStencilSurface(&m_pZBufferSurface);
    if (FAILED(result))
    {
        ReportError(6, result);
        return false;
    }
    return true;
}

// Must run before a reset or the device's release: held surfaces make the reset fail and keep the
// device from being destroyed. The pointers from m_pReplacementZBufferSurface on are only cleared
// here, so that none points at an old surface afterwards.
void V_Rasterizer::ReleaseBufferSurfaces()
{
    IDirect3DSurface9** surfaces[] = {&m_pFrameBufferSurface, &m_pBackBufferSurface, &m_pZBufferSurface};
    for (IDirect3DSurface9** surface : surfaces)
    {
        if (*surface != nullptr)
            (*surface)->Release();
        *surface = nullptr;
    }
    ReleaseTextureTargetSurface();
    m_pReplacementZBufferSurface = nullptr;
    m_ReplacementZBufferWidth = 0;
    m_ReplacementZBufferHeight = 0;
    m_pRenderDefaultSurface = nullptr;
    m_pDefaultTargetTexture = nullptr;
    m_pZBufferTexture = nullptr;
}

void V_Rasterizer::ReleaseDevice()
{
    if (m_pDirect3DDevice != nullptr)
    {
        // Whatever still holds the device keeps its GL objects alive: a leak worth a report.
        if (m_pDirect3DDevice->Release() != 0)
            ReportError(10, E_FAIL);
    }
    m_pDirect3DDevice = nullptr;
}

// Lets go of what would block a reset, applies the new mode, then rebuilds resources, lights,
// states and matrices. CreateDevice may replace the mode, so the one in force afterwards can
// differ from the arguments. Clear colour, depth and stencil return to black, 1 and 0; a caller
// that wants others must set them again.
bool V_Rasterizer::ResetDevice(V_RESOLUTION resolution, D3DFORMAT frameBufferFormat)
{
    if (!IsInitialized())
        return false;
    m_IsDeviceResetting = true;
    ReleaseBufferSurfaces();
    ReleaseDeviceResources();
    V_LightManager::DisableDeviceLights();

    m_Setting.m_Resolution = resolution;
    m_Setting.m_FrameBufferFormat = frameBufferFormat;
    // A reset that fails leaves the device lost: nothing is restored on it and the next present tries again.
    if (!CreateDevice())
    {
        m_IsDeviceLost = true;
        m_IsDeviceResetting = false;
        return false;
    }
    RestoreDeviceResources();
    V_LightManager::RestoreLights();

    // The ambient light is set aside because the default states below may replace it, and is sent
    // again after them.
    const V_Color ambientColor = m_RenderStates.m_AmbientColor;
    const float ambientIntensity = m_RenderStates.m_AmbientIntensity;
    SetDefaultRenderStates();
    SetDefaultFogStates();
    SetAmbientLightColor(ambientColor);
    SetAmbientLightIntensity(ambientIntensity);
    // Direct3D puts its states back to their defaults on a reset, so what was remembered about the
    // old ones no longer holds.
    ResetMaterialSourceCache();
    ResetCachedState();
    ResetStartValues();
    V_Material::ResetStateCache();
    RestoreMatrices();

    SetClearDepth(m_ClearDepth);
    SetClearStencil(static_cast<int32_t>(m_ClearStencil));
    m_IsDeviceResetting = false;
    return true;
}

bool V_Rasterizer::RestoreLostDevice()
{
    if (!IsInitialized())
        return false;
    if (!ResetDevice(m_Setting.m_Resolution, m_Setting.m_FrameBufferFormat))
        return false;
    // The callback runs once the reset has succeeded and its flag is down, but before the viewport
    // is fitted.
    if (m_pDeviceResetCallback != nullptr)
        m_pDeviceResetCallback(m_DeviceResetContext);
    if (m_Setting.m_IsWindowed)
    {
        // The copy keeps the viewport's other values. Only width and height follow the window, and
        // they too stay as they were if its size is unknown.
        V_Viewport viewport = m_Viewport;
        GetWindowClientSize(m_hOutputWindow, viewport.m_Width, viewport.m_Height);
        SetViewport(viewport);
    }
    return true;
}

// Sleeps in steps of 250 ms, so it may return up to that much late. Called during a reset on the
// thread that performs it, it would never return.
void V_Rasterizer::WaitForDeviceReset()
{
    while (m_IsDeviceResetting)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

void V_Rasterizer::SetDeviceResetCallback(V_DeviceResetCallback callback, uintptr_t context)
{
    m_pDeviceResetCallback = callback;
    m_DeviceResetContext = context;
}

bool V_Rasterizer::BeginScene()
{
    if (m_pDirect3DDevice == nullptr)
        return false;
    const HRESULT result = m_pDirect3DDevice->BeginScene();
    if (FAILED(result))
        ReportError(12, result);
    return SUCCEEDED(result);
}

void V_Rasterizer::ClearBuffers(DWORD flags)
{
    ClearBuffers(flags, nullptr);
}

void V_Rasterizer::ClearBuffers(DWORD flags, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const D3DRECT rect = {left, top, right, bottom};
    ClearBuffers(flags, &rect);
}

void V_Rasterizer::ClearBuffers(DWORD flags, const D3DRECT* pRect)
{
    if (m_pDirect3DDevice == nullptr)
        return;
    // Direct3D fails a whole clear that asks for a stencil the depth surface lacks. With the flag
    // dropped, colour and depth are still cleared, and a request for the stencil alone ends below.
    if (!HasStencilBuffer())
        flags &= ~D3DCLEAR_STENCIL;
    if (flags == 0)
        return;
    const HRESULT result = m_pDirect3DDevice->Clear(pRect != nullptr ? 1 : 0, pRect, flags, m_ClearColor.GetPacked(),
                                                    m_ClearDepth, m_ClearStencil);
    if (FAILED(result))
        ReportError(16, result);
}

void V_Rasterizer::EndScene()
{
    if (m_pDirect3DDevice == nullptr)
        return;
    const HRESULT result = m_pDirect3DDevice->EndScene();
    if (FAILED(result))
        ReportError(14, result);
}

// While the device is lost, nothing is presented until a restore succeeds; the same call then goes
// on to present. A current swap chain is presented in place of the device's own back buffer.
void V_Rasterizer::PresentScene()
{
    if (m_pDirect3DDevice == nullptr)
        return;
    if (m_IsDeviceLost)
    {
        const HRESULT level = m_pDirect3DDevice->TestCooperativeLevel();
        // D3D_OK is let through because ToggleFullScreen sets the lost flag on a working device to
        // force a reset. While the device reports that it is still lost, a reset cannot succeed,
        // so the frame is dropped and the next call asks again.
        if (level != D3D_OK && level != D3DERR_DEVICENOTRESET)
            return;
        if (!RestoreLostDevice())
            return;
        m_IsDeviceLost = false;
    }
    if (V_SwapChain* swapChain = V_SwapChainManager::GetSwapChain(m_hCurrentSwapChain); swapChain != nullptr)
    {
        swapChain->PresentScene();
        return;
    }
    const HRESULT result = m_pDirect3DDevice->Present(nullptr, nullptr, nullptr, nullptr);
    if (result == D3DERR_DEVICELOST || result == D3DERR_DEVICENOTRESET)
        m_IsDeviceLost = true;
    else if (FAILED(result))
        ReportError(15, result);
}

V_Color V_Rasterizer::SetClearColor(const V_Color& color)
{
    const V_Color previous = m_ClearColor;
    m_ClearColor = color;
    return previous;
}

float V_Rasterizer::SetClearDepth(float depth)
{
    const float previous = m_ClearDepth;
    m_ClearDepth = std::clamp(depth, 0.0f, 1.0f);
    return previous;
}

int32_t V_Rasterizer::SetClearStencil(int32_t stencil)
{
    const int32_t previous = static_cast<int32_t>(m_ClearStencil);
    // Clamped while still signed, so -1 becomes 0; cast first, it would be a huge number and end
    // at 255.
    m_ClearStencil = static_cast<DWORD>(std::clamp(stencil, 0, 255));
    return previous;
}

bool V_Rasterizer::IsWindowed()
{
    return m_Setting.m_IsWindowed;
}

bool V_Rasterizer::IsFullScreen()
{
    return !m_Setting.m_IsWindowed;
}

void V_Rasterizer::GetCurrentResolution(V_RESOLUTION& resolution, D3DFORMAT& frameBufferFormat)
{
    if (!IsInitialized())
        return;
    resolution = m_Setting.m_Resolution;
    frameBufferFormat = m_Setting.m_FrameBufferFormat;
}

// Starts from 0 x 0, which CreateDevice takes as a failure. Resolution 0 in full screen keeps
// these zeros, since GetWindowClientSize then does nothing. Resolution 7 reads entry 5, 1280 x
// 1024.
void V_Rasterizer::GetResolutionSize(V_RESOLUTION resolution, uint32_t& width, uint32_t& height)
{
    width = 0;
    height = 0;
    if (resolution == 0)
    {
        GetWindowClientSize(m_hOutputWindow, width, height);
    }
    else if (resolution == 1)
    {
        // The screen is the adapter's desktop mode.
        D3DDISPLAYMODE desktop = {};
        if (m_pDirect3DObject != nullptr && SUCCEEDED(m_pDirect3DObject->GetAdapterDisplayMode(0, &desktop)))
        {
            width = desktop.Width;
            height = desktop.Height;
        }
    }
    else if (resolution >= kFirstSizedResolution && resolution - kFirstSizedResolution < kSizedResolutions)
    {
        width = kResolutionSizes[resolution - kFirstSizedResolution].width;
        height = kResolutionSizes[resolution - kFirstSizedResolution].height;
    }
}

// Searches only the fixed sizes: 1024 x 768 at index 2 gives 4. It never answers 0 or 1, even if
// the window or the desktop has the given size.
V_RESOLUTION V_Rasterizer::GetResolutionFromSize(uint32_t width, uint32_t height)
{
    for (uint32_t i = 0; i < kSizedResolutions; ++i)
    {
        if (kResolutionSizes[i].width == width && kResolutionSizes[i].height == height)
            return kFirstSizedResolution + i;
    }
    return V_RESOLUTION_INVALID;
}

// Writes nothing in full screen or for an unknown window, so callers must fill both values
// beforehand. GetOutputSize and GetFrameBufferSize use this to provide a fallback.
void V_Rasterizer::GetWindowClientSize(HWND window, uint32_t& width, uint32_t& height)
{
    if (!m_Setting.m_IsWindowed)
        return;
    // A swap chain is made on any window: the size is the one its surface will have.
    D3D9WindowSurface* surface = D3D9ProvideWindowSurface(window);
    UINT w = 0;
    UINT h = 0;
    if (surface != nullptr && surface->GetClientSize(w, h))
    {
        width = w;
        height = h;
    }
}

// The back buffer's size goes in first and stays in full screen. A window's client size then
// replaces it, as the two can differ after a resize.
void V_Rasterizer::GetOutputSize(uint32_t& width, uint32_t& height)
{
    D3DSURFACE_DESC desc = {};
    if (m_pBackBufferSurface != nullptr && SUCCEEDED(m_pBackBufferSurface->GetDesc(&desc)))
    {
        width = desc.Width;
        height = desc.Height;
    }
    GetWindowClientSize(m_hOutputWindow, width, height);
}

void V_Rasterizer::GetFrameBufferSize(uint32_t& width, uint32_t& height)
{
    if (!m_Setting.m_IsWindowed)
    {
        GetResolutionSize(m_Setting.m_Resolution, width, height);
        return;
    }
    const V_SwapChain* swapChain = V_SwapChainManager::GetSwapChain(m_hCurrentSwapChain);
    if (swapChain == nullptr)
    {
        GetOutputSize(width, height);
        return;
    }
    // A swap chain's window the layer does not know has the swap chain's size.
    width = swapChain->GetWidth();
    height = swapChain->GetHeight();
    GetWindowClientSize(swapChain->GetWindow(), width, height);
}

uint32_t V_Rasterizer::GetFrameBufferBitDepth()
{
    if (m_Setting.m_FrameBufferFormat == D3DFMT_R5G6B5)
        return 16;
    if (m_Setting.m_FrameBufferFormat == D3DFMT_X8R8G8B8)
        return 32;
    return 0;
}

// Only records the change: the lost flag makes the next PresentScene reset the device. On the way
// back to a window the resolution argument is ignored in favour of the client size, and
// CreateDevice replaces the format with the desktop's.
void V_Rasterizer::ToggleFullScreen(V_RESOLUTION resolution, D3DFORMAT frameBufferFormat)
{
    if (m_Setting.m_IsWindowed)
    {
        m_Setting.m_Resolution = resolution;
        m_Setting.m_IsWindowed = false;
    }
    else
    {
        m_Setting.m_Resolution = 0;
        m_Setting.m_IsWindowed = true;
    }
    m_Setting.m_FrameBufferFormat = frameBufferFormat;
    m_IsDeviceLost = true;
}

uint32_t V_Rasterizer::GetAvailableTextureMemory()
{
    return m_pDirect3DDevice != nullptr ? m_pDirect3DDevice->GetAvailableTextureMem() : 0;
}

void V_Rasterizer::EvictManagedResources()
{
    if (m_pDirect3DDevice == nullptr)
        return;
    const HRESULT result = m_pDirect3DDevice->EvictManagedResources();
    if (FAILED(result))
        ReportError(13, result);
}

uint32_t V_Rasterizer::GetMemorySize()
{
    // The managers that hold device resources add their own sizes as they join.
    const uint32_t sharedMaterials =
        V_MaterialResourceManager::GetNumResources() > 0 ? V_MaterialResourceManager::GetMemoryUsage() : 0;
    return kRasterizerStateBytes + V_SwapChainManager::GetMemorySize() + V_VertexBufferManager::GetMemorySize() +
           V_IndexBufferManager::GetMemorySize() + V_LightManager::GetMemorySize() + V_TextureManager::GetMemorySize() +
           V_MaterialManager::GetMemorySize() + V_MetaMaterialManager::GetMemorySize() + sharedMaterials;
}

void V_Rasterizer::GetGammaRamp(D3DGAMMARAMP& ramp)
{
    V_ASSERT(m_pDirect3DDevice);
    if (m_pDirect3DDevice != nullptr)
        m_pDirect3DDevice->GetGammaRamp(0, &ramp);
}

// Does nothing without a device or full-screen gamma support. A wish for calibration is dropped
// silently where it is not supported.
void V_Rasterizer::SetGammaRamp(const D3DGAMMARAMP& ramp, bool calibrate)
{
    V_ASSERT(m_pDirect3DDevice);
    if (m_pDirect3DDevice == nullptr || !IsFullScreenGammaSupported())
        return;
    const DWORD flags = calibrate && IsGammaCalibrationSupported() ? D3DSGR_CALIBRATE : D3DSGR_NO_CALIBRATION;
    m_pDirect3DDevice->SetGammaRamp(0, flags, &ramp);
}

void V_Rasterizer::SetGamma(float gamma, bool calibrate)
{
    const float g = std::clamp(gamma, 0.0f, 1.0f);
    // Gamma 0 gives exponent 5 (dark), 4/9 gives 1 (a straight line) and 1 gives 0.5 (bright). The
    // clamp keeps the divisor between 1 and 10.
    const float exponent = 5.0f / (9.0f * g + 1.0f);
    D3DGAMMARAMP ramp = {};
    for (uint32_t i = 0; i < 256; ++i)
    {
        // The base runs from 0 to 1, so the level stays within 0 to 65535 and fits a WORD. With
        // exponent 0.5, entry 64 already reaches about half the full level.
        const WORD level = static_cast<WORD>(std::pow(static_cast<float>(i) / 255.0f, exponent) * 65535.0f);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = level;
    }
    SetGammaRamp(ramp, calibrate);
}
