#pragma once
// The engine's renderer: one static class over the single Direct3D device of the process. It creates the device
// and keeps it alive through losses and resets, runs the frame, caches render states so that unchanged values never
// reach the device, knows the adapter's formats and capabilities, and reports every failed device call.

#include "V_Rasterizer/V_RenderStateSet.h"
#include "V_Rasterizer/V_SwapChainManager.h"
#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexDeclarationManager.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/scene/V_ViewingParameters.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/geometry/V_Plane.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/text/V_String.h"
#include "d3d9/D3D9.h"

#include <cstdint>

using V_RESOLUTION = uint32_t;
constexpr V_RESOLUTION V_RESOLUTION_INVALID = 0xFFFFFFFF;

using V_RASTERIZER_ERROR = int32_t;
constexpr V_RASTERIZER_ERROR V_RASTERIZER_ERROR_INVALID = -1;
constexpr V_RASTERIZER_ERROR V_RASTERIZER_ERROR_TOTAL = 231;

using V_TEXTURE_ERROR = int32_t;
constexpr V_TEXTURE_ERROR V_TEXTURE_ERROR_INVALID = -1;
constexpr V_TEXTURE_ERROR V_TEXTURE_ERROR_TOTAL = 7;

constexpr uint32_t V_MAX_TEXTURE_FORMATS = 35;
constexpr uint32_t V_MAX_FRAME_BUFFER_FORMATS = 2;
constexpr uint32_t V_MAX_Z_BUFFER_FORMATS = 4;
constexpr uint32_t V_MAX_DISPLAY_MODES = 32;
constexpr uint32_t V_MAX_DATA_STREAMS = 16;
constexpr uint32_t V_USER_CLIP_PLANE_TOTAL = 6;
// The vertex format or texture-coordinate index is not known: the next setting reaches the device.
constexpr DWORD V_UNKNOWN_STATE = 0xFFFFFFFF;

// Several vertex buffers drawn together through one vertex declaration; the first empty handle ends the streams.
struct V_StreamSet
{
    V_StreamSet() { Clear(); }
    void Clear()
    {
        m_hVertexDeclaration = V_INVALID_HANDLE;
        for (HVVERTEXBUFFER& hStream : m_hVertexBufferStreams)
            hStream = V_INVALID_HANDLE;
    }

    HVVERTEXDECLARATION m_hVertexDeclaration;
    HVVERTEXBUFFER m_hVertexBufferStreams[V_MAX_DATA_STREAMS];
};

class V_AABBox;
class V_BBox;
class V_ShaderEffect;
class V_SwivelCamera;

// What the caller asks of the device; the rasterizer keeps a copy as its current setting.
struct V_RasterizerInitParams
{
    V_RasterizerInitParams();

    V_RESOLUTION m_Resolution;
    D3DFORMAT m_FrameBufferFormat;
    D3DFORMAT m_ZBufferFormat;
    bool m_IsWindowed;
    bool m_UseMultisampling;
    bool m_UseReferenceDevice;
    bool m_WaitForVerticalSync;
    bool m_IsMultithreaded;
    bool m_HasLockableBackBuffer;
    bool m_UseDialogBoxMode;
    bool m_UsePerfHUDAdapter;
};

struct V_DisplayMode
{
    V_RESOLUTION m_Resolution;
    D3DFORMAT m_Format;
};

// Context values are pointer-sized so that a caller can pass an object.
using V_DeviceResetCallback = void (*)(uintptr_t context);
using V_RasterizerErrorCallback = void (*)(uintptr_t context, V_RASTERIZER_ERROR error, HRESULT result);

class V_Rasterizer
{
public:
    V_Rasterizer() = delete;

    // Life cycle.
    static bool Init(const V_RasterizerInitParams& params, HWND outputWindow);
    static void Kill();
    static bool CreateDevice();
    // Both answer whether the device was reset; a failed reset leaves it lost, to be tried again on a later present.
    static bool ResetDevice(V_RESOLUTION resolution, D3DFORMAT frameBufferFormat);
    static bool RestoreLostDevice();
    static bool IsInitialized();
    static void WaitForDeviceReset();
    static void SetDeviceResetCallback(V_DeviceResetCallback callback, uintptr_t context);

    // Frame.
    static bool BeginScene();
    static void ClearBuffers(DWORD flags);
    static void ClearBuffers(DWORD flags, int32_t left, int32_t top, int32_t right, int32_t bottom);
    static void EndScene();
    static void PresentScene();
    static V_Color SetClearColor(const V_Color& color);
    static float SetClearDepth(float depth);
    static int32_t SetClearStencil(int32_t stencil);

    // Display and device queries.
    static bool IsWindowed();
    static bool IsFullScreen();
    static void GetCurrentResolution(V_RESOLUTION& resolution, D3DFORMAT& frameBufferFormat);
    static void GetResolutionSize(V_RESOLUTION resolution, uint32_t& width, uint32_t& height);
    static V_RESOLUTION GetResolutionFromSize(uint32_t width, uint32_t height);
    static void GetWindowClientSize(HWND window, uint32_t& width, uint32_t& height);
    // Windowed: the client size of the output window, or of the window of the swap chain drawn to.
    static void GetFrameBufferSize(uint32_t& width, uint32_t& height);
    // The output window's client size; a window the layer does not know (a headless device) has the back buffer's.
    static void GetOutputSize(uint32_t& width, uint32_t& height);
    static D3DFORMAT GetCurrentZBufferFormat() { return m_Setting.m_ZBufferFormat; }
    // A swap chain found the device lost: the next present resets it.
    static void MarkDeviceLost() { m_IsDeviceLost = true; }
    // Counts the devices made (each reset makes one): contents written into default-pool buffers are gone when it
    // moves on, so a cache of what a buffer holds keeps the serial it was written under.
    static uint32_t GetDeviceSerial() { return m_DeviceSerial; }
    static uint32_t GetFrameBufferBitDepth();
    static void ToggleFullScreen(V_RESOLUTION resolution, D3DFORMAT frameBufferFormat);
    static uint32_t GetAvailableTextureMemory();
    static void EvictManagedResources();
    // Bytes of the rasterizer's state and of what its managers hold, in the sizes the memory reports quote.
    static uint32_t GetMemorySize();

    // Gamma.
    static void GetGammaRamp(D3DGAMMARAMP& ramp);
    static void SetGammaRamp(const D3DGAMMARAMP& ramp, bool calibrate);
    static void SetGamma(float gamma, bool calibrate);

    // Errors.
    static void ReportError(V_RASTERIZER_ERROR error, HRESULT result);
    static void ReportTextureError(V_TEXTURE_ERROR error, HRESULT result, const V_String& fileName);
    static void SetErrorCallback(V_RasterizerErrorCallback callback, uintptr_t context);
    static V_String GetErrorText(V_RASTERIZER_ERROR error, HRESULT result);

    // Formats and capabilities.
    static void InitDisplayModes();
    static void InitFormatTables();
    static D3DFORMAT GetTextureFormat(uint32_t index);
    static uint32_t GetTextureFormatIndex(D3DFORMAT format);
    static D3DFORMAT GetFrameBufferFormat(uint32_t index);
    static uint32_t GetFrameBufferFormatIndex(D3DFORMAT format);
    static D3DFORMAT GetZBufferFormat(uint32_t index);
    static uint32_t GetZBufferFormatIndex(D3DFORMAT format);
    static bool IsTextureFormatSupported(uint32_t textureIndex);
    static bool IsTextureFormatSupported(D3DFORMAT frameBufferFormat, uint32_t textureIndex);
    static bool IsRenderTargetFormatSupported(uint32_t textureIndex);
    static bool IsRenderTargetFormatSupported(D3DFORMAT frameBufferFormat, uint32_t textureIndex);
    static bool IsCubeMapFormatSupported(uint32_t textureIndex);
    static bool IsCubeMapFormatSupported(D3DFORMAT frameBufferFormat, uint32_t textureIndex);
    static bool IsRenderTargetCubeMapFormatSupported(uint32_t textureIndex);
    static bool IsRenderTargetCubeMapFormatSupported(D3DFORMAT frameBufferFormat, uint32_t textureIndex);
    static bool IsZBufferFormatSupported(D3DFORMAT frameBufferFormat, D3DFORMAT zBufferFormat);
    static D3DFORMAT GetDefaultZBufferFormat(D3DFORMAT frameBufferFormat);
    static bool HasStencilBuffer();
    static bool IsMultisamplingSupported();
    static DWORD GetMultisampleQuality();
    static uint32_t GetNumDisplayModes();
    static void GetFirstDisplayMode(V_DisplayMode& mode);
    static void GetDisplayMode(uint32_t index, V_DisplayMode& mode);
    static bool IsDisplayModeSupported(const V_DisplayMode& mode);
    static void GetSmallestDisplayMode(uint32_t& width, uint32_t& height);
    static void GetLargestDisplayMode(uint32_t& width, uint32_t& height);
    static DWORD GetVendorID();
    static DWORD GetDeviceID();
    static DWORD GetSubSysID();
    static void GetDriverVersion(uint32_t& product, uint32_t& version, uint32_t& subVersion, uint32_t& build);
    static void GetDriverVersionString(V_String& text);
    static void GetDriverName(V_String& text);
    static void GetDriverDescription(V_String& text);
    static uint32_t GetPixelShaderLevel();
    static uint32_t GetVertexShaderLevel();
    static bool IsPixelShaderVersionSupported(float version);
    static bool IsVertexShaderVersionSupported(float version);
    static bool IsTextureOpSupported(DWORD op);
    static bool IsStencilOpSupported(DWORD op);
    static bool IsTwoSidedStencilSupported();
    static bool IsTextureAddressSupported(DWORD address);
    static bool IsVolumeTextureAddressSupported(DWORD address);
    static bool IsMagFilterSupported(DWORD filter);
    static bool IsCubeMagFilterSupported(DWORD filter);
    static bool IsVolumeMagFilterSupported(DWORD filter);
    static bool IsMinFilterSupported(DWORD filter);
    static bool IsCubeMinFilterSupported(DWORD filter);
    static bool IsVolumeMinFilterSupported(DWORD filter);
    static bool IsAlphaCompareSupported(DWORD compare);
    static bool IsZCompareSupported(DWORD compare);
    static bool IsSourceBlendSupported(DWORD blend);
    static bool IsDestinationBlendSupported(DWORD blend);
    static bool IsCullModeSupported(DWORD cull);
    static bool IsRangeFogSupported();
    static bool IsFullScreenGammaSupported();
    static bool IsGammaCalibrationSupported();
    static bool IsMRTPostPixelShaderBlendingSupported();
    static bool IsMRTIndependentBitDepthsSupported();
    static bool IsTempRegisterArgumentSupported();
    static bool IsColorWriteEnableSupported();
    static bool IsBlendOperationSupported();
    static bool IsAutoGenMipMapSupported();
    static bool IsStreamOffsetSupported();
    static bool IsMipMappedCubeMapSupported();
    static bool IsVolumeMapSupported();
    static bool IsCubeMapSupported();
    static bool IsTextureAlphaSupported();
    static bool IsZFogSupported();
    static bool IsDepthBiasSupported();
    static bool IsMipMapLODBiasSupported();
    static bool IsVertexFogSupported();
    static bool IsTableFogSupported();
    static bool IsDitheringSupported();
    static bool IsAnisotropicFilteringSupported();
    static bool IsAntialiasedLineSupported();
    static bool IsPositionalLightSupported();
    static bool IsDirectionalLightSupported();
    static bool IsRectPatchSupported();
    static bool IsQuinticPatchSupported();
    static bool IsPureDeviceSupported();
    static bool IsNPatchSupported();
    static bool IsHardwareTransformAndLightSupported();
    static bool IsHardwareRasterizationSupported();
    static bool IsTransformedVertexSupported();
    static DWORD GetMaxVertexShaderConstants();
    static DWORD GetMaxActiveLights();
    // The same number under the name the light searches use.
    static DWORD GetMaxActiveLightsSupported() { return GetMaxActiveLights(); }
    static DWORD GetMaxSimultaneousRenderTargets();
    static DWORD GetMaxSimultaneousTextures();
    static DWORD GetMaxTextureBlendStages();
    static DWORD GetMaxAnisotropy();
    static DWORD GetMaxTextureRepeat();
    static DWORD GetMaxVolumeExtent();
    static DWORD GetMaxTextureWidth();
    static DWORD GetMaxTextureHeight();
    static DWORD GetMaxDataStreams() { return V_MAX_DATA_STREAMS; }
    static const D3DCAPS9& GetDeviceCaps();

    // Render-state cache: each setter returns the previous value and reaches the device only on a change.
    static bool EnableZBuffer(bool enable);
    static bool EnableZWrites(bool enable);
    static DWORD SetZCompare(DWORD compare);
    static DWORD SetZBias(DWORD level);
    static bool EnableAlphaBlend(bool enable);
    static bool EnableAlphaTest(bool enable);
    static DWORD SetAlphaCompare(DWORD compare);
    static float SetAlphaTestCompareValue(float value);
    static DWORD SetFillMode(DWORD fill);
    static DWORD SetShadeMode(DWORD shade);
    static DWORD SetCullMode(DWORD cull);
    static bool EnableNormalizingNormals(bool enable);
    static DWORD SetDiffuseSource(DWORD source);
    static DWORD SetSpecularSource(DWORD source);
    static DWORD SetAmbientSource(DWORD source);
    static DWORD SetEmissiveSource(DWORD source);
    static void SetBlendModes(DWORD source, DWORD& previousSource, DWORD destination, DWORD& previousDestination);
    static void ApplyBlendModes(DWORD source, DWORD destination);
    static DWORD SetSourceBlend(DWORD source);
    static DWORD SetDestinationBlend(DWORD destination);
    static void GetBlendModes(DWORD& source, DWORD& destination);
    static bool EnableScissorTest(bool enable);
    static void SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    static bool EnableDithering(bool enable);
    static bool EnableSpecular(bool enable);
    static bool EnableLocalViewer(bool enable);
    static bool EnableLineAntialiasing(bool enable);
    static bool EnableClipping(bool enable);
    static bool EnableVertexColoring(bool enable);
    static V_Color SetTextureFactor(const V_Color& color);
    static bool EnableAntialiasing(bool enable);
    static bool EnableLighting(bool enable);
    static bool EnableColorWrites(bool enable);
    static V_Color SetAmbientLightColor(const V_Color& color);
    static float SetAmbientLightIntensity(float intensity);
    static bool EnableStencilBuffer(bool enable);
    static bool EnableTwoSidedStencilMode(bool enable);
    static DWORD SetStencilCompare(DWORD compare);
    static DWORD SetStencilRef(DWORD reference);
    static DWORD SetOnStencilFailMode(DWORD op);
    static DWORD SetOnStencilZFailMode(DWORD op);
    static DWORD SetOnStencilPassMode(DWORD op);
    static DWORD SetBackFaceStencilCompare(DWORD compare);
    static DWORD SetOnBackFaceStencilFailMode(DWORD op);
    static DWORD SetOnBackFaceStencilZFailMode(DWORD op);
    static DWORD SetOnBackFaceStencilPassMode(DWORD op);
    static void SetDefaultRenderStates();
    static void ApplyRenderStateSet(const V_RenderStateSet& set);
    static const V_RenderStateSet& GetRenderStateSet();
    // Makes the material-colour sources unknown, so that the next setting of each reaches the device.
    static void ResetMaterialSourceCache();

    // Texture transforms: stages 0 to 7 reach the device; the kind says which part of the matrix is compared.
    static void SetTextureTransform(DWORD stage, const V_Matrix& matrix, DWORD kind);
    static void SetTexturePan(DWORD stage, float u, float v);
    static void ResetTextureTransforms();
    static void SetTextureRotation(DWORD stage, float radians);
    static void SetEnvironmentMapTransform(DWORD stage);
    // Clip space to texture space: x and y halved, y turned down, moved by (u, v); w kept for the projection.
    static void GetTextureScaleBias(float u, float v, V_Matrix& matrix);
    // Projects a texture from a projector (its view A and projection B) onto camera-space positions.
    static void SetTextureReflection(DWORD stage, const V_Matrix& view, const V_Matrix& projection);
    // Maps projected positions onto the texels of a render-target texture; nothing without a texture.
    static void SetRenderTargetTextureTransform(DWORD stage, const V_Matrix& matrix, HVTEXTURE hTexture);

    // Materials and the texture-coordinate indexes of the stages (V_RasterizerMaterials.cpp).
    static void SetMaterial(HVMATERIAL hMaterial);
    static void SetMaterial(const V_Material& material);
    static void SetDefaultMaterial();
    static void SetMaterialTexturesOnly(DWORD stage, const V_Material& material);
    static void SetMaterialTexturesOnly(DWORD stage, HVMATERIAL hMaterial);
    // Sent only when it differs from what this class last set; a failure reports the caller's code.
    static void SetTexCoordIndex(DWORD stage, DWORD index, V_RASTERIZER_ERROR error);
    static DWORD GetTexCoordIndex(DWORD stage);
    // Records a value some other caller sent to the device.
    static void RecordTexCoordIndex(DWORD stage, DWORD index);
    // The view's rotation turned back to world space, for camera-space reflection vectors.
    static void GetEnvironmentMapMatrix(V_Matrix& matrix);
    // The surface drawing goes to.
    static IDirect3DSurface9* GetCurrentRenderSurface();
    static bool SaveScreenShot(const char16_t* path);

    // Fog.
    static bool EnableFog(bool enable);
    static bool EnableRangeFog(bool enable);
    static V_Color SetFogColor(const V_Color& color);
    static DWORD SetFogMode(DWORD mode);
    static float SetFogDensity(float density);
    static void SetFogDistances(float start, float end);
    static void SetFogDistances(float start, float end, float& previousStart, float& previousEnd);
    static float SetFogStart(float start);
    static float SetFogEnd(float end);
    static void SetDefaultFogStates();

    // Data streams, index buffer and vertex format: every binding is cached, and one that would not change the
    // device makes no device call.
    static bool SetStreamSource(HVVERTEXBUFFER hVertexBuffer, uint32_t stream);
    static void SetStreamSources(const V_StreamSet& streamSet);
    static void ClearStreamSource(uint32_t stream);
    // Clears from the stream upwards, up to the first stream that holds nothing.
    static void ClearStreamSources(uint32_t startStream);
    static bool SetIndices(HVINDEXBUFFER hIndexBuffer);
    // The FVF flags of the buffer in stream 0 become the device's vertex format.
    static void SetFVFFlags();
    static void SetVertexDeclaration(HVVERTEXDECLARATION hVertexDeclaration);

    // Targets: where drawing goes and with which z buffer (V_RasterizerTargets.cpp). A texture target is refused
    // when it is larger than the z buffer in use.
    static bool SetRenderTarget(HVTEXTURE hTexture);
    static bool SetRenderTarget(HVTEXTURE hTexture, V_CUBE_MAP_SIDE side);
    static bool SetZBuffer(HVTEXTURE hTexture);
    // The texture, or the frame buffer for the empty handle, that RestoreRenderTarget returns to.
    static bool SetDefaultRenderTarget(HVTEXTURE hTexture);
    static bool SetSwapChain(HVSWAPCHAIN hSwapChain);
    static bool SetDefaultSwapChain(HVSWAPCHAIN hSwapChain);
    static HVSWAPCHAIN GetCurrentSwapChain() { return m_hCurrentSwapChain; }
    static void RestoreRenderTarget();
    static void RestoreZBuffer();

    // The hardware cursor: a 32 x 32 image from a texture, every pixel not fully transparent made opaque.
    static void SetCursorProperties(uint32_t xHotSpot, uint32_t yHotSpot, HVTEXTURE hTexture);
    static void SetCursorPosition(int32_t x, int32_t y, bool immediate);
    // True when the cursor was visible before.
    static bool ShowCursor(bool show);

    // User clip planes, in world space.
    static void SetUserClipPlane(const V_Plane& plane, uint32_t userClipPlane);
    static void EnableUserClipPlane(uint32_t userClipPlane, bool enable);

    // Primitive drawing (V_DrawPrimitive.cpp). "start" is the first vertex, or the first index of the indexed
    // forms; "count" counts primitives, and a count of 0 binds and draws nothing. The vertex-buffer-object forms
    // return the device's result.
    static void DrawPointList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count);
    static void DrawLineList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count);
    static void DrawLineList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                             uint32_t count);
    static void DrawLineStrip(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count);
    static void DrawLineStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                              uint32_t count);
    static void DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count);
    static void DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                 uint32_t count, uint32_t minIndex, uint32_t numVertices);
    static void DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                 uint32_t count);
    static void DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count);
    static void DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                  uint32_t count, uint32_t minIndex, uint32_t numVertices);
    static void DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                  uint32_t count);
    static void DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count);
    static void DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                uint32_t count, uint32_t minIndex, uint32_t numVertices);
    static void DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                uint32_t count);
    static HRESULT DrawPointList(V_VertexBuffer* pVertexBuffer, uint32_t count);
    static HRESULT DrawLineList(V_VertexBuffer* pVertexBuffer, uint32_t count);
    static HRESULT DrawLineList(V_VertexBuffer* pVertexBuffer, V_IndexBuffer* pIndexBuffer, uint32_t count);
    static HRESULT DrawLineStrip(V_VertexBuffer* pVertexBuffer, uint32_t count);
    static HRESULT DrawTriangleList(V_VertexBuffer* pVertexBuffer, uint32_t count);
    static HRESULT DrawTriangleList(V_VertexBuffer* pVertexBuffer, V_IndexBuffer* pIndexBuffer, uint32_t count);
    static HRESULT DrawTriangleStrip(V_VertexBuffer* pVertexBuffer, uint32_t count);
    static HRESULT DrawTriangleFan(V_VertexBuffer* pVertexBuffer, uint32_t count);
    static void DrawTriangleList(const V_StreamSet& streamSet, uint32_t start, uint32_t count);
    static void DrawTriangleList(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                 uint32_t count, uint32_t minIndex, uint32_t numVertices);
    static void DrawTriangleList(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                 uint32_t count);
    static void DrawTriangleStrip(const V_StreamSet& streamSet, uint32_t start, uint32_t count);
    static void DrawTriangleStrip(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                  uint32_t count, uint32_t minIndex, uint32_t numVertices);
    static void DrawTriangleStrip(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                  uint32_t count);
    static void DrawTriangleFan(const V_StreamSet& streamSet, uint32_t start, uint32_t count);
    static void DrawTriangleFan(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                uint32_t count, uint32_t minIndex, uint32_t numVertices);
    static void DrawTriangleFan(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                uint32_t count);

    // One family of draws: its primitive and the error codes of its two device calls.
    struct DrawKind;
    // Viewing parameters (V_RasterizerViewing.cpp): the kept world, view and projection matrices and viewport, sent
    // to the device and sent again after a reset. A view whose eye is nearer the target than the near plane is
    // ignored. While reflection is on, world matrices are mirrored in the reflection plane.
    static void InitMatrices();
    static void SetWorldMatrix(const V_Matrix& matrix);
    static void SetViewMatrix(const V_Vector& eye, const V_Vector& target, const V_Vector& up);
    // Sent as the view without being kept.
    static void SetCubeMapViewMatrix(const V_Matrix& matrix);
    // Perspective of a horizontal field of view.
    static void SetProjectionMatrix(const V_ProjectionParameters& parameters);
    static void SetOrthographicProjectionMatrix(const V_ProjectionParameters& parameters);
    // Sizes of 0 become 1; the size is cut to the current render surface.
    static void SetViewport(const V_Viewport& viewport);
    static void SetViewingParameters(const V_ViewingParameters& parameters);
    static void SetOrthographicViewingParameters(const V_ViewingParameters& parameters);
    static void SetSwivelCameraView(const V_SwivelCamera& camera);
    static void SetOrthographicSwivelCameraView(const V_SwivelCamera& camera);
    // Looks from the eye along the direction (nothing for a zero direction).
    static void SetViewDirection(const V_Vector& eye, const V_Vector& direction, const V_Vector& up);
    static bool EnableReflection(bool enable);
    static void ReflectPoint(V_Vector& point);

    static void GetViewMatrixParameters(V_Vector& eye, V_Vector& target, V_Vector& up);
    static void GetViewingParameters(V_ViewingParameters& parameters);
    static void GetViewport(V_Viewport& viewport);
    static const V_Matrix& GetWorldMatrix() { return m_WorldMatrix; }
    static const V_Matrix& GetViewMatrix() { return m_ViewMatrix; }
    static const V_Matrix& GetProjectionMatrix() { return m_ProjectionMatrix; }
    // The camera's axes in world space, read from the view matrix or from any given view matrix.
    static void GetCameraRight(V_Vector& right) { GetCameraRight(m_ViewMatrix, right); }
    static void GetCameraUp(V_Vector& up) { GetCameraUp(m_ViewMatrix, up); }
    static void GetCameraDirection(V_Vector& direction) { GetCameraDirection(m_ViewMatrix, direction); }
    static void GetCameraRight(const V_Matrix& view, V_Vector& right);
    static void GetCameraUp(const V_Matrix& view, V_Vector& up);
    static void GetCameraDirection(const V_Matrix& view, V_Vector& direction);
    static void TransformToViewSpace(const V_Vector& point, V_Vector& viewPoint);
    // The pixel of the viewport a world point falls on.
    static void GetScreenPosition(const V_Vector& point, int32_t& x, int32_t& y);
    // The unit world direction of the ray through point (x, y) of a viewport of the rectangle's size.
    static void GetPickRayDirection(const RECT& rect, int32_t x, int32_t y, V_Vector& direction);
    // The look-at matrix of an eye and a direction, neither kept nor sent; nothing for a zero direction.
    static void BuildViewMatrix(const V_Vector& direction, V_Matrix& view, const V_Vector& eye, const V_Vector& up);
    static void BuildProjectionMatrix(const V_ProjectionParameters& parameters, V_Matrix& matrix);
    static void BuildOrthographicProjectionMatrix(const V_ProjectionParameters& parameters, V_Matrix& matrix);
    static void GetViewFrustum(V_Frustum& frustum);
    static void GetViewFrustumPlane(int32_t index, V_Plane& plane);
    // The frustum of a rectangle of the frame buffer, for selection by dragging.
    static void GetSelectionFrustum(const RECT& rect, V_Frustum& frustum);
    static bool IsPointVisible(const V_Vector& point);
    static bool IsSphereVisible(const V_Vector& centre, float radius);
    static bool TestSphere(const V_Vector& centre, float radius, bool& isFullyInside);
    static bool IsBBoxVisible(const V_BBox& box);
    static bool IsAABBoxVisible(const V_AABBox& box);
    // The same tests of the mirror image in the reflection plane.
    static bool IsPointVisibleReflected(const V_Vector& point);
    static bool IsSphereVisibleReflected(const V_Vector& centre, float radius);
    static bool TestSphereReflected(const V_Vector& centre, float radius, bool& isFullyInside);
    static bool IsBBoxVisibleReflected(const V_BBox& box);
    static bool IsAABBoxVisibleReflected(const V_AABBox& box);

    // The Direct3D objects, for the rest of the renderer.
    static IDirect3D9* GetDirect3DObject() { return m_pDirect3DObject; }
    static IDirect3DDevice9* GetDirect3DDevice() { return m_pDirect3DDevice; }

private:
    // The buffers and declarations keep the stream, index and declaration caches honest.
    friend class V_VertexBuffer;
    friend class V_IndexBuffer;
    friend class V_VertexDeclaration;
    friend class V_VertexBufferManager;
    friend class V_SwapChainManager;
    // The effect manager's value table points at the kept matrices, eye and texture transforms.
    friend class V_ShaderEffectManager;
    static void ForgetSwapChain(HVSWAPCHAIN hSwapChain);
    friend class V_Texture;
    // A texture going away stops being a target, the default target or the z buffer.
    static void ForgetTextureTarget(const V_Texture* pTexture);
    static bool FitsZBuffer(const V_Texture& texture);
    static bool SetTextureSurfaceTarget(const V_Texture* pTexture, IDirect3DSurface9* pSurface,
                                        V_RASTERIZER_ERROR error);
    static void ReleaseTextureTargetSurface();
    static void BindStreamBuffer(uint32_t stream, V_VertexBuffer* pVertexBuffer);
    static void BindIndexBuffer(V_IndexBuffer* pIndexBuffer);
    static void ForgetStreamZeroBuffer(const V_VertexBuffer* pVertexBuffer);
    static void ForgetVertexBuffer(const V_VertexBuffer* pVertexBuffer);
    static void ForgetIndexBuffer(const V_IndexBuffer* pIndexBuffer);
    static void ForgetVertexDeclaration(const V_VertexDeclaration* pVertexDeclaration);
    static void ForgetStreamSources();
    static void ResetDeviceBindings();
    static void StartManagers();
    static void KillManagers();
    static void ReleaseDeviceResources();
    static void RestoreDeviceResources();
    static HRESULT DrawDirect(const DrawKind& kind, bool indexed, uint32_t start, uint32_t count, uint32_t minIndex,
                              uint32_t numVertices);
    // The current shader effect when draws go through it (effects in use, no pass running, a technique chosen);
    // the stages' coordinate indexes are then reset to their own numbers.
    static V_ShaderEffect* GetShaderRoute();
    // Each binds, then hands the draw to the effect through route when there is one, else draws.
    template <typename Route>
    static void DrawHandle(const DrawKind& kind, HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count,
                           Route route);
    template <typename Route>
    static void DrawIndexedHandle(const DrawKind& kind, HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer,
                                  uint32_t start, uint32_t count, uint32_t minIndex, uint32_t numVertices,
                                  Route route);
    template <typename Route>
    static HRESULT DrawObject(const DrawKind& kind, V_VertexBuffer* pVertexBuffer, V_IndexBuffer* pIndexBuffer,
                              uint32_t count, Route route);
    template <typename Route>
    static void DrawStreams(const DrawKind& kind, const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer,
                            uint32_t start, uint32_t count, uint32_t minIndex, uint32_t numVertices, Route route);
    // The vertex format just made current goes to the current effect, which chooses its technique for it.
    static void GiveVertexFlagsToShaderEffect(DWORD vertexFlags);

    // What the device forgets when it is created or reset: the cache takes the device's own starting values.
    static void ResetCachedState();
    // What a reset keeps but a new start does not: the clear values and the reflection switch.
    static void ResetStartValues();
    static bool GetBufferSurfaces();
    static void ReleaseBufferSurfaces();
    static void ReleaseDevice();
    static void ClearBuffers(DWORD flags, const D3DRECT* pRect);
    static void ReadDeviceCaps();
    static bool SetRenderState(D3DRENDERSTATETYPE state, DWORD value, V_RASTERIZER_ERROR error);
    // The cache takes the new value before the device call, so a failed call is not repeated by the next equal
    // request.
    template <typename T>
    static T SetCachedState(T& cached, T value, D3DRENDERSTATETYPE state, DWORD deviceValue, V_RASTERIZER_ERROR error)
    {
        if (cached == value)
            return value;
        const T previous = cached;
        cached = value;
        SetRenderState(state, deviceValue, error);
        return previous;
    }
    static bool SetCachedBool(bool& cached, bool enable, D3DRENDERSTATETYPE state, V_RASTERIZER_ERROR error);

    static IDirect3D9* m_pDirect3DObject;
    static IDirect3DDevice9* m_pDirect3DDevice;
    static HWND m_hOutputWindow;
    static V_RasterizerInitParams m_Setting;
    static IDirect3DSurface9* m_pFrameBufferSurface;
    static IDirect3DSurface9* m_pBackBufferSurface;
    static IDirect3DSurface9* m_pZBufferSurface;
    static IDirect3DSurface9* m_pRenderDefaultSurface;
    static D3DDEVTYPE m_DeviceType;
    static D3DCAPS9 m_DeviceCaps;
    static bool m_IsMultisamplingSupported;
    static DWORD m_MultisampleQuality;
    static bool m_IsDeviceLost;
    static uint32_t m_DeviceSerial;
    static volatile bool m_IsDeviceResetting;
    static V_DeviceResetCallback m_pDeviceResetCallback;
    static uintptr_t m_DeviceResetContext;
    static V_Color m_ClearColor;
    static float m_ClearDepth;
    static DWORD m_ClearStencil;

    static HVSWAPCHAIN m_hCurrentSwapChain;
    static HVSWAPCHAIN m_hDefaultSwapChain;
    // The texture surface drawn into (one reference held), and a z buffer standing in for the device's own.
    static IDirect3DSurface9* m_pRenderTargetSurface;
    static IDirect3DSurface9* m_pReplacementZBufferSurface;
    // The textures behind the held surface, the default target and the replacement z buffer.
    static const V_Texture* m_pRenderTargetTexture;
    static const V_Texture* m_pDefaultTargetTexture;
    static const V_Texture* m_pZBufferTexture;
    static HVTEXTURE m_hCursorTexture;
    static uint32_t m_ReplacementZBufferWidth;
    static uint32_t m_ReplacementZBufferHeight;
    static V_VertexBuffer* m_pStreamVertexBuffers[V_MAX_DATA_STREAMS];
    static V_IndexBuffer* m_pCurrentIndexBuffer;
    static DWORD m_CurrentFVF;
    static HVVERTEXDECLARATION m_hCurrentVertexDeclaration;
    static V_Plane m_UserClipPlanes[V_USER_CLIP_PLANE_TOTAL];
    static bool m_UserClipPlaneEnabled[V_USER_CLIP_PLANE_TOTAL];
    static DWORD m_TextureCoordinateIndices[V_MAX_TEXTURE_TRANSFORMS];
    // Viewing parameters.
    static void RestoreMatrices();
    static bool SendTransform(D3DTRANSFORMSTATETYPE state, const V_Matrix& matrix, V_RASTERIZER_ERROR error);
    static void UpdateViewFrustum();
    static V_Matrix m_WorldMatrix;
    static V_Matrix m_ViewMatrix;
    static V_Matrix m_ProjectionMatrix;
    static V_Vector m_Eye;
    static V_Vector m_Target;
    static V_Vector m_Up;
    static V_ProjectionParameters m_ProjectionParameters;
    // A reset sends the projection again in the kind it was set.
    static bool m_IsProjectionOrthographic;
    static V_Viewport m_Viewport;
    static float m_NearPlaneHalfWidth;
    static float m_NearPlaneHalfHeight;
    static V_Frustum m_ViewFrustum;
    static V_Vector m_CameraRight;
    static V_Vector m_CameraForward;
    static V_Vector m_CameraUp;
    static bool m_IsReflectionEnabled;
    static V_Plane m_ReflectionPlane;

    static V_RenderStateSet m_RenderStates;
    static DWORD m_TexCoordIndexes[V_MAX_TEXTURE_TRANSFORMS];
    static DWORD m_AmbientDeviceValue;
    static DWORD m_DiffuseSource;
    static DWORD m_SpecularSource;
    static DWORD m_AmbientSource;
    static DWORD m_EmissiveSource;
};
