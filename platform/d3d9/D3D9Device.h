#pragma once
// The device: one GL context (its own surfaceless one, or a registered window's), a back buffer and an automatic
// depth-stencil buffer as framebuffer attachments, and Direct3D's state mapped to GL as it is set.

#include "d3d9/D3D9.h"
#include "d3d9/D3D9CallCounter.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

class D3D9BaseTexture;
class D3D9Object;
class D3D9Surface;
class D3D9TextureStages;
class D3D9WindowSurface;
class GLContext;
struct GLStateTarget;

class D3D9Device final : public IDirect3DDevice9
{
public:
    static HRESULT Create(D3D9Object& object, const D3DDEVICE_CREATION_PARAMETERS& creation,
                          D3DPRESENT_PARAMETERS& parameters, D3D9Device*& device);

    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT EvictManagedResources() override;
    HRESULT GetDirect3D(IDirect3D9** ppD3D9) override;
    HRESULT GetDeviceCaps(D3DCAPS9* pCaps) override;
    HRESULT GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const void* pDirtyRegion) override;
    HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface9** ppBackBuffer) override;
    HRESULT SetDialogBoxMode(BOOL bEnableDialogs) override;
    void SetGammaRamp(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP* pRamp) override;
    void GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override;
    HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                        IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
    HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) override;
    HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) override;
    HRESULT LightEnable(DWORD Index, BOOL Enable) override;
    HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    HRESULT SetScissorRect(const RECT* pRect) override;
    HRESULT GetScissorRect(RECT* pRect) override;

    // Textures and materials (D3D9DeviceTextures.cpp).
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                      DWORD MultisampleQuality, BOOL Discard, IDirect3DSurface9** ppSurface,
                                      HANDLE* pSharedHandle) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture) override;
    HRESULT UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                          IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
    HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
    HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override;
    HRESULT GetMaterial(D3DMATERIAL9* pMaterial) override;

    // The draw path: the texture stages' fragment program, the samplers' textures, and each stage's texture
    // coordinates (generation and transform). coordinateSizes holds the float count of each of the vertex's eight
    // coordinate sets (0 for a set it lacks). GL coordinate set n carries the data of the set that stage n reads.
    void ApplyTextureStages(const UINT* coordinateSizes);
    UINT TexCoordSetOfStage(DWORD stage) const;
    // Ends the stages' program, for drawing through an effect's own programs.
    void EndTextureStages();

    // Default-pool resources must all be released before a reset.
    void AddDefaultPoolResource() { ++m_DefaultPoolSurfaces; }
    void RemoveDefaultPoolResource();

    // What the surfaces ask of the device that holds their GL objects. Rows are top to bottom.
    bool MakeCurrent();
    HRESULT ReadColourBuffer(D3D9Surface& surface, uint8_t* bits, UINT pitch);
    void WriteColourBuffer(D3D9Surface& surface, const uint8_t* bits, UINT pitch);
    void ReleaseSurfaceStorage(D3D9Surface& surface);

    // Test hooks (see D3D9Testing.h).
    D3D9CallCounter& Calls() { return m_Calls; }
    void ForceLost(UINT lostChecks);
    void FailNextCall(D3D9CALL call, HRESULT result);
    void FailNextRenderState(D3DRENDERSTATETYPE state, HRESULT result);

private:
    enum class Cooperation
    {
        Operational,
        Lost,
        NotReset,
    };

    D3D9Device(D3D9Object& object, const D3DDEVICE_CREATION_PARAMETERS& creation);
    ~D3D9Device() override;

    HRESULT Start(D3DPRESENT_PARAMETERS& parameters);
    HRESULT CompletePresentation(D3DPRESENT_PARAMETERS& parameters) const;
    HRESULT CreateBuffers(const D3DPRESENT_PARAMETERS& parameters);
    void DestroyBuffers();
    void ResetState();
    HRESULT BindTargets();
    // Unbinds and releases every sampler's texture, as a new or reset device has none.
    void ResetTextures();
    void ApplyMaterial();
    // Counts the call; returns the failure a test asked for, else D3D_OK.
    HRESULT Enter(D3D9CALL call);
    // A query that copies one value out.
    template <typename T> HRESULT Answer(D3D9CALL call, T* pTarget, const T& value);
    GLStateTarget StateTarget() const;
    UINT TargetWidth() const;
    UINT TargetHeight() const;
    void ApplyViewport();
    void ApplyScissorRect();
    void ApplyTransform(D3DTRANSFORMSTATETYPE state);
    bool IsValidTransform(D3DTRANSFORMSTATETYPE state) const;
    // Every light index ever set, and the GL light (0 to MaxActiveLights - 1) of each enabled one.
    struct DeviceLight
    {
        D3DLIGHT9 light;
        bool enabled;
        uint32_t glSlot;
    };
    // Lights (D3D9Lights.cpp). GL keeps light positions in eye space, so they are given again when the view changes.
    void ResetLights();
    // One light, or every enabled light when only is null.
    void ApplyLights(const DeviceLight* only);
    static int SamplerSlot(DWORD sampler);

    std::atomic<ULONG> m_References{1};
    D3D9Object& m_Object;
    D3DDEVICE_CREATION_PARAMETERS m_Creation;
    D3DPRESENT_PARAMETERS m_Presentation = {};
    D3DCAPS9 m_Caps = {};
    std::unique_ptr<GLContext> m_pContext;
    D3D9WindowSurface* m_pWindow = nullptr;

    uint32_t m_Framebuffer = 0;
    uint32_t m_ReadFramebuffer = 0;
    D3D9Surface* m_pBackBuffer = nullptr;
    D3D9Surface* m_pDepthStencil = nullptr;
    D3D9Surface* m_pRenderTarget = nullptr;
    D3D9Surface* m_pDepthTarget = nullptr;
    // The plain colour buffer a multisampled back buffer is resolved into before it is shown or read.
    uint32_t m_ResolveFramebuffer = 0;
    uint32_t m_ResolveBuffer = 0;
    UINT m_DefaultPoolSurfaces = 0;

    std::array<DWORD, D3D9_RENDERSTATE_LIMIT> m_RenderStates = {};
    std::array<std::array<DWORD, D3D9_TEXTURESTAGESTATE_LIMIT>, D3D9_MAX_TEXTURE_STAGES> m_StageStates = {};
    // Pixel samplers 0 to 15, the displacement-map sampler, then the four vertex-texture samplers.
    static constexpr int kSamplerSlots = D3D9_MAX_PIXEL_SAMPLERS + 5;
    std::array<std::array<DWORD, D3D9_SAMPLERSTATE_LIMIT>, kSamplerSlots> m_SamplerStates = {};
    std::array<uint32_t, D3D9_MAX_PIXEL_SAMPLERS> m_Samplers = {};
    std::array<D3D9BaseTexture*, D3D9_MAX_PIXEL_SAMPLERS> m_Textures = {};
    D3DMATERIAL9 m_Material = {};
    std::unique_ptr<D3D9TextureStages> m_pTextureStages;
    std::vector<D3DMATRIX> m_Transforms;
    D3DVIEWPORT9 m_Viewport = {};
    std::map<DWORD, DeviceLight> m_Lights;
    std::vector<bool> m_GLLightUsed;
    RECT m_ScissorRect = {};
    D3DGAMMARAMP m_GammaRamp = {};
    BOOL m_DialogBoxMode = FALSE;
    bool m_InScene = false;

    Cooperation m_Cooperation = Cooperation::Operational;
    UINT m_LostChecks = 0;
    D3D9CallCounter m_Calls;
    std::array<HRESULT, D3D9CALL_COUNT> m_FailCalls = {};
    std::array<HRESULT, D3D9_RENDERSTATE_LIMIT> m_FailRenderStates = {};
};
