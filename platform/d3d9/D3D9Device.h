#pragma once
// The device: one GL context (its own surfaceless one, or a registered window's), a back buffer and an automatic
// depth-stencil buffer as framebuffer attachments, and Direct3D's state mapped to GL as it is set.

#include "d3d9/D3D9.h"
#include "d3d9/D3D9CallCounter.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class D3D9BaseTexture;
class D3D9Object;
class D3D9Surface;
class D3D9TextureStages;
class D3D9VertexDeclaration;
template <typename Interface, typename Desc> class D3D9Buffer;
using D3D9VertexBuffer = D3D9Buffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
using D3D9IndexBuffer = D3D9Buffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;
class D3D9WindowSurface;
class GLContext;
struct GLStateTarget;

struct D3D9DrawRecord;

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

    // Vertex data, targets and drawing (D3D9DeviceDraw.cpp, D3D9DeviceTargets.cpp).
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                      IDirect3DSwapChain9** ppSwapChain) override;
    HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
    HRESULT SetClipPlane(DWORD Index, const float* pPlane) override;
    HRESULT GetClipPlane(DWORD Index, float* pPlane) override;
    HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                               IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
    HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                    IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT SetFVF(DWORD FVF) override;
    HRESULT GetFVF(DWORD* pFVF) override;
    HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                            UINT Stride) override;
    HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                            UINT* pStride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                 UINT NumVertices, UINT startIndex, UINT primCount) override;
    HRESULT SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override;
    void SetCursorPosition(int X, int Y, DWORD Flags) override;
    BOOL ShowCursor(BOOL bShow) override;
    // What the cursor calls left, for the window framework and tests.
    struct CursorState
    {
        UINT hotSpotX = 0;
        UINT hotSpotY = 0;
        int x = 0;
        int y = 0;
        bool shown = false;
        bool hasImage = false;
        std::vector<uint32_t> image;
    };
    const CursorState& Cursor() const { return m_Cursor; }

    // Counts the call; returns the failure a test asked for, else D3D_OK. The device's children count here too.
    HRESULT Enter(D3D9CALL call);
    // Resources of the default pool keep a reset from succeeding, as Direct3D's do.
    void AddDefaultPoolResource() { ++m_DefaultPoolResources; }
    void RemoveDefaultPoolResource();
    // A child that goes away is unbound wherever the device still uses it; the device holds no references on
    // what is bound, so nothing keeps a device alive through its own bindings.
    void ForgetResource(const void* resource);
    // A render-target surface of the device's own (a swap chain's back buffer); null when GL cannot make it.
    D3D9Surface* CreateColourSurface(D3DFORMAT format, UINT width, UINT height);
    // Shows the surface in the window registered under the handle; without one, only finishes the drawing.
    HRESULT PresentSurface(D3D9Surface& surface, HWND window);
    bool IsOperational() const { return m_Cooperation == Cooperation::Operational; }
    const D3DPRESENT_PARAMETERS& Presentation() const { return m_Presentation; }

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

    // The draw path: the texture stages' fragment program and each stage's texture coordinates (generation and
    // transform). GL coordinate set n carries the data of the set that stage n reads; coordinateSizes holds its
    // float count per stage (0 when the vertex lacks the set).
    void ApplyTextureStages(const UINT* coordinateSizes);
    // Ends the stages' program, for drawing through an effect's own programs.
    void EndTextureStages();
    // While an effect pass runs, its GL program (0: none) draws in place of the texture stages' program.
    void SetEffectProgram(uint32_t program) { m_EffectProgram = program; }
    // A texture that goes away is unbound from every stage that holds it.
    void ForgetTexture(const D3D9BaseTexture* texture);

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
    void SetDrawRecorder(std::function<void(const D3D9DrawRecord&)> recorder) { m_DrawRecorder = std::move(recorder); }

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
    // The window's client size stands in for a width or height of 0.
    HRESULT CompletePresentation(D3DPRESENT_PARAMETERS& parameters, D3D9WindowSurface* window) const;
    uint32_t CreateColourTexture(D3DFORMAT format, UINT width, UINT height);
    HRESULT CreateBuffers(const D3DPRESENT_PARAMETERS& parameters);
    void DestroyBuffers();
    void ResetContextState();
    void ResetState();
    HRESULT BindTargets();
    // A new or reset device has no texture bound.
    void ResetTextures();
    void UnbindTexture(DWORD stage);
    void ApplyMaterial();
    void SendMaterialColours();
    // A query that copies one value out.
    template <typename T> HRESULT Answer(D3D9CALL call, T* pTarget, const T& value);
    GLStateTarget StateTarget() const;
    UINT TargetWidth() const;
    UINT TargetHeight() const;
    // Pixel centres move half a pixel between Direct3D and GL. Vertically a hair less: with the rows in Direct3D's
    // order GL takes centres that lie on a bottom edge where Direct3D takes those on a top edge, and the hair turns
    // that choice round without moving any centre that is not on an edge.
    static constexpr float kHalfPixelRows = 63.0f / 64.0f;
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
    // Drawing: the elements of the current declaration or FVF bound to GL's arrays for vertices [first, end).
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitives, INT baseVertex, UINT firstVertex, UINT vertexCount,
                 const UINT* pStartIndex);
    const std::vector<D3DVERTEXELEMENT9>* CurrentElements() const;
    bool StreamsHold(const std::vector<D3DVERTEXELEMENT9>& elements, int64_t first, int64_t end) const;
    void BindVertexArrays(const std::vector<D3DVERTEXELEMENT9>& elements, UINT firstVertex, UINT endVertex);
    // After a draw of pretransformed vertices: the transforms, viewport, lighting and clip planes it replaced.
    void RestoreAfterPretransformed();
    // GL's client arrays hold something the device does not know (a reset); the next draw gives every one again.
    void ForgetVertexArrays();
    void ApplyClipPlanes();
    // The draw as the recorder takes it, read from the buffers' bytes.
    void RecordDraw(const std::vector<D3DVERTEXELEMENT9>& elements, D3DPRIMITIVETYPE type, UINT primitives,
                    UINT corners, INT baseVertex, UINT firstVertex, UINT vertexCount, const UINT* pStartIndex) const;
    void RecordGLVertices(const std::vector<D3DVERTEXELEMENT9>& elements, int64_t first, UINT vertexCount,
                          D3D9DrawRecord& record) const;

    std::function<void(const D3D9DrawRecord&)> m_DrawRecorder;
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
    UINT m_DefaultPoolResources = 0;

    std::array<DWORD, D3D9_RENDERSTATE_LIMIT> m_RenderStates = {};
    std::array<std::array<DWORD, D3D9_TEXTURESTAGESTATE_LIMIT>, D3D9_MAX_TEXTURE_STAGES> m_StageStates = {};
    // Pixel samplers 0 to 15, the displacement-map sampler, then the four vertex-texture samplers.
    static constexpr int kSamplerSlots = D3D9_MAX_PIXEL_SAMPLERS + 5;
    std::array<std::array<DWORD, D3D9_SAMPLERSTATE_LIMIT>, kSamplerSlots> m_SamplerStates = {};
    std::array<uint32_t, D3D9_MAX_PIXEL_SAMPLERS> m_Samplers = {};
    std::array<D3D9BaseTexture*, D3D9_MAX_PIXEL_SAMPLERS> m_Textures = {};
    D3DMATERIAL9 m_Material = {};
    std::unique_ptr<D3D9TextureStages> m_pTextureStages;
    uint32_t m_EffectProgram = 0;
    std::vector<D3DMATRIX> m_Transforms;
    D3DVIEWPORT9 m_Viewport = {};
    std::map<DWORD, DeviceLight> m_Lights;
    std::vector<bool> m_GLLightUsed;
    RECT m_ScissorRect = {};
    D3DGAMMARAMP m_GammaRamp = {};
    BOOL m_DialogBoxMode = FALSE;
    bool m_InScene = false;

    struct StreamSource
    {
        D3D9VertexBuffer* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
    };
    std::array<StreamSource, D3D9_MAX_STREAMS> m_Streams = {};
    D3D9IndexBuffer* m_pIndices = nullptr;
    D3D9VertexDeclaration* m_pDeclaration = nullptr;
    DWORD m_FVF = 0;
    std::vector<D3DVERTEXELEMENT9> m_FVFElements;
    std::array<std::array<float, 4>, D3D9_MAX_USER_CLIP_PLANES> m_ClipPlanes = {};
    // Pretransformed positions turned into GL's homogeneous form for one draw.
    uint32_t m_TransformedBuffer = 0;
    std::vector<float> m_TransformedPositions;
    uint32_t m_EnabledArrays = 0;
    // Colour material switched off for draws whose vertices carry no colour, until a coloured draw.
    bool m_ColourMaterialHeldBack = false;
    // What each of GL's client arrays (vertex, normal, colour, secondary colour, then one per texture unit) was last
    // given, so that a draw sends GL only what differs from the draw before: every change of the arrays makes GL
    // derive its vertex fetch again. Arrays stay as they are between draws; nothing else in the layer uses them.
    struct ClientArray
    {
        bool pointerKnown = false;
        bool enableKnown = false;
        bool enabled = false;
        // The buffer object the pointer names (null for the layer's own buffer of pretransformed positions).
        const void* owner = nullptr;
        uint32_t buffer = 0;
        int32_t size = 0;
        uint32_t type = 0;
        int32_t stride = 0;
        size_t offset = 0;
    };
    static constexpr size_t kClientArrays = 4 + D3D9_MAX_TEXTURE_STAGES;
    std::array<ClientArray, kClientArrays> m_ClientArrays = {};
    // Coordinates the vertex data gives each texture unit in the draw under way (0: none), for the stage set-up.
    std::array<UINT, D3D9_MAX_TEXTURE_STAGES> m_DrawCoordinateCounts = {};

    CursorState m_Cursor;

    Cooperation m_Cooperation = Cooperation::Operational;
    UINT m_LostChecks = 0;
    D3D9CallCounter m_Calls;
    std::array<HRESULT, D3D9CALL_COUNT> m_FailCalls = {};
    std::array<HRESULT, D3D9_RENDERSTATE_LIMIT> m_FailRenderStates = {};
};
