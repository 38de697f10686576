#pragma once
// Hooks for tests of the layer and of the code above it: what reached a device, forced device loss, forced
// failures of single calls, and GL's own view of its state. Nothing in the product calls them.

#include "d3d9/D3D9.h"
#include "d3d9/D3D9CallCounter.h"
#include "d3d9/D3D9WindowSurface.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Null for a device this layer did not create.
D3D9CallCounter* D3D9GetCallCounter(IDirect3DDevice9* device);

// The device is lost: TestCooperativeLevel answers D3DERR_DEVICELOST lostChecks times, then D3DERR_DEVICENOTRESET
// until a Reset succeeds; Present answers D3DERR_DEVICELOST meanwhile.
void D3D9ForceDeviceLost(IDirect3DDevice9* device, UINT lostChecks = 1);

// The next call of that kind fails with result and changes nothing (a failed Reset leaves the device not reset).
void D3D9FailNextCall(IDirect3DDevice9* device, D3D9CALL call, HRESULT result);
// The next SetRenderState of that state fails with result and changes nothing.
void D3D9FailNextRenderState(IDirect3DDevice9* device, D3DRENDERSTATETYPE state, HRESULT result);

// The next device creation fails (D3DERR_NOTAVAILABLE) with that answer of the driver.
void D3D9FailNextDeviceCreation(const std::string& answer);

// The adapter lists these display modes instead of its own (all formats in one list); an empty list restores them.
void D3D9SetAdapterModes(const std::vector<D3DDISPLAYMODE>& modes);

// glGetIntegerv, glGetFloatv and glIsEnabled on the device's context, with GL's enumerants as numbers.
bool D3D9GetGLIntegers(IDirect3DDevice9* device, uint32_t name, int32_t* values);
bool D3D9GetGLFloats(IDirect3DDevice9* device, uint32_t name, float* values);
bool D3D9IsGLEnabled(IDirect3DDevice9* device, uint32_t capability);
// The cursor image last given (32-bit ARGB, rows from the top) and its hot spot; false before any image.
bool D3D9GetCursorImage(IDirect3DDevice9* device, UINT& hotSpotX, UINT& hotSpotY, std::vector<uint32_t>& image);
// Makes the device's context current, so that a test of the layer can draw with GL itself.
bool D3D9MakeCurrent(IDirect3DDevice9* device);
// The GL context the device draws with (null for none), to tell whether two devices had the same one.
const void* D3D9GetGLContext(IDirect3DDevice9* device);
// Destroys the windowless contexts kept for later devices: the next device without a window starts on a new one.
void D3D9DestroyKeptContexts();

// GL's state as a draw found it, read back from GL itself: what a plain GL drawer must set to draw the same pixels
// the same way. Plain values only, so that two draws' states compare byte by byte, part by part.
constexpr uint32_t D3D9_RECORDED_UNITS = 8;
struct D3D9GLLight
{
    int32_t enabled;
    // The position and the spot direction in eye space, as GL keeps them.
    float ambient[4], diffuse[4], specular[4], position[4], spotDirection[4];
    float spotExponent, spotCutoff, attenuation[3];
};
struct D3D9GLState
{
    struct Transforms
    {
        float modelView[16], projection[16];
        float texture[D3D9_RECORDED_UNITS][16];
    } transforms;
    struct Units
    {
        // Each unit's two-dimensional and cube textures in the process's shared GL objects, and its sampler's
        // filters, wrapping, anisotropy and level bias.
        uint32_t texture2D[D3D9_RECORDED_UNITS], textureCube[D3D9_RECORDED_UNITS];
        int32_t minFilter[D3D9_RECORDED_UNITS], magFilter[D3D9_RECORDED_UNITS];
        int32_t wrap[D3D9_RECORDED_UNITS][3];
        float anisotropy[D3D9_RECORDED_UNITS], lodBias[D3D9_RECORDED_UNITS], minLod[D3D9_RECORDED_UNITS];
        float border[D3D9_RECORDED_UNITS][4];
    } units;
    struct Lighting
    {
        int32_t lighting, normalize, rescaleNormal, colourMaterial, colourMaterialParameter, localViewer, colourControl;
        float modelAmbient[4];
        float ambient[4], diffuse[4], specular[4], emission[4], shininess;
        D3D9GLLight lights[8];
    } lighting;
    struct Fog
    {
        int32_t enabled, mode, coordinateSource;
        float start, end, density, colour[4];
    } fog;
    struct Raster
    {
        int32_t alphaTest, alphaFunc;
        float alphaRef;
        int32_t blend, blendFactors[4], blendEquations[2];
        float blendColour[4];
        int32_t depthTest, depthMask, depthFunc;
        int32_t cull, cullFace, frontFace, polygonMode;
        int32_t polygonOffsetFill;
        float offsetFactor, offsetUnits;
        int32_t colourMask[4];
        int32_t stencilTest, stencilFunc, stencilRef, stencilValueMask, stencilWriteMask, stencilOps[3];
        int32_t viewport[4];
        float depthRange[2];
        float pointSize;
    } raster;
};

// A uniform of the draw's program by name, with its value (floats, or integers for integers, booleans and samplers).
struct D3D9GLUniform
{
    std::string name;
    uint32_t type = 0;
    int32_t count = 0;
    std::vector<float> floats;
    std::vector<int32_t> integers;
};

// What one draw that reached GL gave it, for a yardstick that draws the same frame again through plain GL.
struct D3D9DrawRecord
{
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitives = 0;
    // Per vertex of the draw's range, from its first: the position (object space; for pretransformed vertices the
    // target's pixels and depth), the first colour (white where the vertices carry none) and the coordinates stage 0
    // reads (zeros where none).
    std::vector<float> positions;
    std::vector<uint32_t> colours;
    std::vector<float> coordinates;
    bool pretransformed = false;
    // The corners of the draw's primitives, in the order its primitive type takes them, as vertices of the range.
    std::vector<uint32_t> corners;
    D3DMATRIX world = {}, view = {}, projection = {};
    // The viewport, in the render target the draw went to (of targetWidth × targetHeight: a texture's for draws
    // into one).
    D3DVIEWPORT9 viewport = {};
    UINT targetWidth = 0, targetHeight = 0;
    // Stage 0's two-dimensional texture in the process's shared GL objects (0 for none, a cube map or a disabled
    // stage) and its levels.
    uint32_t glTexture = 0;
    uint32_t textureLevels = 0;
    // Stage 0's sampler: its filters (D3DTEXF_*) and whether it wraps.
    DWORD magFilter = 0, minFilter = 0, mipFilter = 0;
    bool wraps = true;
    // The render states a plain drawer needs: depth, blending, alpha test and culling.
    DWORD zEnable = 0, zWriteEnable = 0, zFunc = 0;
    DWORD alphaBlendEnable = 0, srcBlend = 0, destBlend = 0;
    DWORD alphaTestEnable = 0, alphaRef = 0, alphaFunc = 0;
    DWORD cullMode = 0;

    // The same draw as GL took it. Per vertex: the position as GL's vertex array gave it (x, y, z, w), the normal
    // (zeros where none), the second colour (black where none) and each unit's coordinates as four floats (GL's
    // 0, 0, 1 where the set has fewer; empty for a unit the draw gave no coordinates).
    std::vector<float> glPositions;
    std::vector<float> normals;
    std::vector<uint32_t> secondaryColours;
    std::vector<float> unitCoordinates[D3D9_RECORDED_UNITS];
    // The program's stages' sources (empty for GL's fixed stage) and its uniforms' values.
    std::string vertexShader, fragmentShader;
    std::vector<D3D9GLUniform> uniforms;
    D3D9GLState gl = {};
};
// Reads the current context's program (its sources and uniforms) and state into the record's GL part.
void D3D9ReadGLState(D3D9DrawRecord& record);
// Hands every draw that reaches GL from now on to the recorder (an empty one stops).
void D3D9SetDrawRecorder(IDirect3DDevice9* device, std::function<void(const D3D9DrawRecord&)> recorder);

class GLContext;

// A window for tests: its own surfaceless context, and a framebuffer of the client size that shows what the device
// presented.
class D3D9TestWindow : public D3D9WindowSurface
{
public:
    D3D9TestWindow(UINT width, UINT height);
    ~D3D9TestWindow() override;

    bool MakeCurrent() override;
    bool SwapBuffers() override;
    bool GetClientSize(UINT& width, UINT& height) override;
    uint32_t GetFramebuffer() override;
    bool IsShown() override { return m_Shown; }

    void SetShown(bool shown) { m_Shown = shown; }
    int Swaps() const { return m_Swaps; }
    // A pixel of what was last presented, rows from the top, as a packed ARGB colour.
    DWORD ReadPixel(UINT x, UINT y);

private:
    std::unique_ptr<GLContext> m_pContext;
    UINT m_Width;
    UINT m_Height;
    uint32_t m_Framebuffer = 0;
    uint32_t m_Colour = 0;
    int m_Swaps = 0;
    bool m_Shown = true;
};
