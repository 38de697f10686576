// A device without a window starts on a context an earlier device gave back: it must start from the same GL state
// and draw the same pixels as a device on a new context, whatever the earlier device left set.

#include "D3D9TestDevice.h"

#include "d3d9/D3D9Testing.h"

// Runs three devices in turn on one GL context: the first records a reference, the second changes
// state and draws, and the third is compared with the reference. ContextState turns GL's state
// into lines of text and Scene turns a drawn frame into pixels, so the test only compares two
// lists of each kind. The state has to be read before the scene, because drawing changes it. Each
// device has to be released fully before the next is created, or the next one cannot take over its
// context.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>
#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
using D3D9Test::DeviceFixture;

// One row of the tables below: a GL state to query, the text that names it in a failure, and how
// to read it.
struct Value
{
    const char* name;
    GLenum state;
    // How many numbers GL returns for the state, at most 16 because Read has room for no more.
    // Zero marks a capability, read with glIsEnabled instead.
    int count;
};

// The # operator takes the argument before it is expanded, so the name is the GL constant's own
// spelling and not its number.
#define GL_VALUE(state, count) {#state, state, count}
#define GL_CAPABILITY(state) {#state, state, 0}

// What the device and GL's fixed function draw with, outside the objects the device makes for itself.
const Value kContextValues[] = {
    GL_VALUE(GL_CURRENT_PROGRAM, 1),
    GL_VALUE(GL_ARRAY_BUFFER_BINDING, 1),
    GL_VALUE(GL_ELEMENT_ARRAY_BUFFER_BINDING, 1),
    GL_VALUE(GL_COPY_WRITE_BUFFER_BINDING, 1),
    GL_VALUE(GL_RENDERBUFFER_BINDING, 1),
    GL_VALUE(GL_ACTIVE_TEXTURE, 1),
    GL_VALUE(GL_CLIENT_ACTIVE_TEXTURE, 1),
    GL_VALUE(GL_MATRIX_MODE, 1),
    GL_VALUE(GL_CURRENT_COLOR, 4),
    GL_VALUE(GL_CURRENT_SECONDARY_COLOR, 4),
    GL_VALUE(GL_CURRENT_NORMAL, 3),
    GL_VALUE(GL_MODELVIEW_MATRIX, 16),
    GL_VALUE(GL_PROJECTION_MATRIX, 16),
    GL_VALUE(GL_VIEWPORT, 4),
    GL_VALUE(GL_DEPTH_RANGE, 2),
    GL_VALUE(GL_SCISSOR_BOX, 4),
    GL_VALUE(GL_DEPTH_FUNC, 1),
    GL_VALUE(GL_DEPTH_WRITEMASK, 1),
    GL_VALUE(GL_BLEND_SRC_RGB, 1),
    GL_VALUE(GL_BLEND_DST_RGB, 1),
    GL_VALUE(GL_BLEND_SRC_ALPHA, 1),
    GL_VALUE(GL_BLEND_DST_ALPHA, 1),
    GL_VALUE(GL_BLEND_EQUATION_RGB, 1),
    GL_VALUE(GL_BLEND_EQUATION_ALPHA, 1),
    GL_VALUE(GL_BLEND_COLOR, 4),
    GL_VALUE(GL_ALPHA_TEST_FUNC, 1),
    GL_VALUE(GL_ALPHA_TEST_REF, 1),
    GL_VALUE(GL_STENCIL_FUNC, 1),
    GL_VALUE(GL_STENCIL_REF, 1),
    GL_VALUE(GL_STENCIL_VALUE_MASK, 1),
    GL_VALUE(GL_STENCIL_WRITEMASK, 1),
    GL_VALUE(GL_STENCIL_FAIL, 1),
    GL_VALUE(GL_STENCIL_PASS_DEPTH_PASS, 1),
    GL_VALUE(GL_STENCIL_BACK_FUNC, 1),
    GL_VALUE(GL_STENCIL_BACK_FAIL, 1),
    GL_VALUE(GL_COLOR_WRITEMASK, 4),
    GL_VALUE(GL_CULL_FACE_MODE, 1),
    GL_VALUE(GL_FRONT_FACE, 1),
    GL_VALUE(GL_POLYGON_MODE, 2),
    GL_VALUE(GL_SHADE_MODEL, 1),
    GL_VALUE(GL_POLYGON_OFFSET_FACTOR, 1),
    GL_VALUE(GL_POLYGON_OFFSET_UNITS, 1),
    GL_VALUE(GL_POINT_SIZE, 1),
    GL_VALUE(GL_FOG_MODE, 1),
    GL_VALUE(GL_FOG_START, 1),
    GL_VALUE(GL_FOG_END, 1),
    GL_VALUE(GL_FOG_DENSITY, 1),
    GL_VALUE(GL_FOG_COLOR, 4),
    GL_VALUE(GL_LIGHT_MODEL_AMBIENT, 4),
    GL_VALUE(GL_LIGHT_MODEL_LOCAL_VIEWER, 1),
    GL_VALUE(GL_LIGHT_MODEL_COLOR_CONTROL, 1),
    GL_VALUE(GL_COLOR_MATERIAL_PARAMETER, 1),
    GL_VALUE(GL_PACK_ALIGNMENT, 1),
    GL_VALUE(GL_UNPACK_ALIGNMENT, 1),
    GL_CAPABILITY(GL_BLEND),
    GL_CAPABILITY(GL_DEPTH_TEST),
    GL_CAPABILITY(GL_SCISSOR_TEST),
    GL_CAPABILITY(GL_STENCIL_TEST),
    GL_CAPABILITY(GL_ALPHA_TEST),
    GL_CAPABILITY(GL_CULL_FACE),
    GL_CAPABILITY(GL_FOG),
    GL_CAPABILITY(GL_LIGHTING),
    GL_CAPABILITY(GL_COLOR_MATERIAL),
    GL_CAPABILITY(GL_NORMALIZE),
    GL_CAPABILITY(GL_COLOR_SUM),
    GL_CAPABILITY(GL_POLYGON_OFFSET_FILL),
    GL_CAPABILITY(GL_LINE_SMOOTH),
    GL_CAPABILITY(GL_MULTISAMPLE),
    GL_CAPABILITY(GL_DITHER),
    GL_CAPABILITY(GL_FRAMEBUFFER_SRGB),
    GL_CAPABILITY(GL_VERTEX_ARRAY),
    GL_CAPABILITY(GL_NORMAL_ARRAY),
    GL_CAPABILITY(GL_COLOR_ARRAY),
    GL_CAPABILITY(GL_SECONDARY_COLOR_ARRAY),
};

// The same for each texture unit the stages use (coordinates, generation, matrix) or sample (bindings).
const Value kUnitValues[] = {
    GL_VALUE(GL_TEXTURE_BINDING_2D, 1),
    GL_VALUE(GL_TEXTURE_BINDING_CUBE_MAP, 1),
};
// Kept apart from the bindings because GL may have fewer coordinate units than image units, and
// asking for these on a unit past the last coordinate unit is an error.
const Value kStageUnitValues[] = {
    GL_VALUE(GL_CURRENT_TEXTURE_COORDS, 4),
    GL_VALUE(GL_TEXTURE_MATRIX, 16),
    GL_CAPABILITY(GL_TEXTURE_GEN_S),
    GL_CAPABILITY(GL_TEXTURE_GEN_T),
    GL_CAPABILITY(GL_TEXTURE_GEN_R),
    GL_CAPABILITY(GL_TEXTURE_GEN_Q),
};

#undef GL_VALUE
#undef GL_CAPABILITY

// Appends one line such as "GL_DEPTH_RANGE = 0.000000 1.000000" or "unit 0 GL_TEXTURE_GEN_S =
// off". Per-unit states are read from whichever unit is active, so the caller selects it first;
// the prefix in where is only a label.
void Read(const Value& value, const std::string& where, std::vector<std::string>& state)
{
    std::string text = where + value.name + " =";
    if (value.count == 0)
    {
        text += glIsEnabled(value.state) == GL_TRUE ? " on" : " off";
    }
    else
    {
        // Sized for a 4 x 4 matrix, the largest state in the tables. GL writes as many floats as
        // the state has, whatever count says, so a larger state needs a larger array.
        float numbers[16] = {};
        // GL converts integers, enums and booleans to float here, so one query serves every
        // counted state.
        glGetFloatv(value.state, numbers);
        for (int i = 0; i < value.count; ++i)
            text += " " + std::to_string(numbers[i]);
    }
    state.push_back(text);
}

// GL's state on the device's context as lines of text, so that a difference names the state.
std::vector<std::string> ContextState(IDirect3DDevice9* device)
{
    std::vector<std::string> state;
    // The queries below need a current context; without one the list comes back empty.
    if (!D3D9MakeCurrent(device))
        return state;
    // The lines are added in a fixed order, so the same index names the same state in two lists.
    // This table goes first because it holds the active texture selectors, which the unit loop
    // further down changes.
    for (const Value& value : kContextValues)
        Read(value, "", state);
    // GL promises at least eight lights and six clip planes, so these indices exist on any
    // implementation with the fixed function.
    for (GLenum light = 0; light < 8; ++light)
        state.push_back("light " + std::to_string(light) + (glIsEnabled(GL_LIGHT0 + light) ? " on" : " off"));
    for (GLenum plane = 0; plane < 6; ++plane)
    {
        GLdouble equation[4] = {};
        // The equation is recorded even when the plane is off, so values left behind show up
        // before anything enables the plane.
        glGetClipPlane(GL_CLIP_PLANE0 + plane, equation);
        std::string text = "clip plane " + std::to_string(plane) + (glIsEnabled(GL_CLIP_PLANE0 + plane) ? " on" : " off");
        for (GLdouble number : equation)
            text += " " + std::to_string(number);
        state.push_back(text);
    }
    // Faces and colours appear in the text as their GL numbers; they only have to tell the lines
    // apart.
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        for (GLenum colour : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION})
        {
            GLfloat rgba[4] = {};
            glGetMaterialfv(face, colour, rgba);
            state.push_back("material " + std::to_string(face) + "/" + std::to_string(colour) + " " +
                            std::to_string(rgba[0]) + " " + std::to_string(rgba[1]) + " " + std::to_string(rgba[2]) +
                            " " + std::to_string(rgba[3]));
        }
    }
    // The bound is inclusive: one unit past the pixel samplers is read as well.
    for (GLenum unit = 0; unit <= D3D9_MAX_PIXEL_SAMPLERS; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        const std::string where = "unit " + std::to_string(unit) + " ";
        for (const Value& value : kUnitValues)
            Read(value, where, state);
        // Units from here on only sample, so they have no coordinates, generation or matrix to
        // compare.
        if (unit >= D3D9_MAX_TEXTURE_STAGES)
            continue;
        for (const Value& value : kStageUnitValues)
            Read(value, where, state);
        // The coordinate array's switch is client state, picked by glClientActiveTexture;
        // glActiveTexture has no effect on it.
        glClientActiveTexture(GL_TEXTURE0 + unit);
        state.push_back(where + "coordinate array" + (glIsEnabled(GL_TEXTURE_COORD_ARRAY) ? " on" : " off"));
    }
    // Both selectors go back to unit 0, so a scene drawn next does not inherit the last unit the
    // loop chose.
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    // A failed query leaves its zeroes in place, and two lists of zeroes would compare equal. This
    // check makes such a query fail the test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return state;
}

// The members follow the order the vertex format prescribes: position, normal, diffuse colour, one
// coordinate pair. That is 12 + 12 + 4 + 8 = 36 bytes, also used as the stream's stride.
struct LitVertex
{
    float x, y, z;
    float nx, ny, nz;
    DWORD colour;
    float u, v;
};
constexpr DWORD kLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Position only, so colour and coordinates have to come from defaults and not from anything an
// earlier draw left current.
struct PlainVertex
{
    float x, y, z;
};

// Creates a buffer holding a copy of the vertices. The caller owns the reference and releases it;
// the result is null if creation fails, which is recorded without stopping the test.
template <typename V> IDirect3DVertexBuffer9* MakeBuffer(IDirect3DDevice9* device, const std::vector<V>& vertices)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    const UINT size = static_cast<UINT>(vertices.size() * sizeof(V));
    EXPECT_EQ(device->CreateVertexBuffer(size, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* data = nullptr;
    if (buffer != nullptr && buffer->Lock(0, 0, &data, 0) == D3D_OK)
    {
        std::memcpy(data, vertices.data(), size);
        buffer->Unlock();
    }
    return buffer;
}

// A 2 x 2 texture: red, green, blue and white texels.
IDirect3DTexture9* MakeChecker(IDirect3DDevice9* device)
{
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked = {};
    if (texture != nullptr && texture->LockRect(0, &locked, nullptr, 0) == D3D_OK)
    {
        auto* rows = static_cast<uint8_t*>(locked.pBits);
        const DWORD texels[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
        // Copied row by row because the pitch may be larger than the 8 bytes a row of two texels
        // takes.
        for (int y = 0; y < 2; ++y)
            std::memcpy(rows + y * locked.Pitch, texels[y], sizeof(texels[y]));
        texture->UnlockRect(0);
    }
    return texture;
}

// Everything the device lets a program set, away from its defaults, and a draw that puts it all to use: the
// texture stages' program, coordinate generation and transforms, client arrays, lights, a clip plane, fog,
// blending, stencil and the rest.
void Disturb(IDirect3DDevice9* device)
{
    // Render states are DWORDs, so the float ones pass their bit pattern: 0.25f goes in as
    // 0x3E800000, not as 0.
    const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
        {D3DRS_FOGENABLE, TRUE},
        {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR},
        {D3DRS_FOGCOLOR, 0xFF00FF00},
        {D3DRS_FOGSTART, std::bit_cast<DWORD>(0.25f)},
        {D3DRS_FOGEND, std::bit_cast<DWORD>(0.5f)},
        {D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT},
        {D3DRS_BLENDFACTOR, 0x80808080},
        {D3DRS_ZFUNC, D3DCMP_GREATER},
        {D3DRS_ZWRITEENABLE, FALSE},
        {D3DRS_SCISSORTESTENABLE, TRUE},
        {D3DRS_STENCILENABLE, TRUE},
        {D3DRS_STENCILFUNC, D3DCMP_EQUAL},
        {D3DRS_STENCILREF, 3},
        {D3DRS_STENCILPASS, D3DSTENCILOP_INCR},
        {D3DRS_TWOSIDEDSTENCILMODE, TRUE},
        {D3DRS_CULLMODE, D3DCULL_CW},
        {D3DRS_ALPHATESTENABLE, TRUE},
        {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
        {D3DRS_ALPHAREF, 0x40},
        {D3DRS_CLIPPLANEENABLE, 1},
        {D3DRS_AMBIENT, 0xFF404040},
        {D3DRS_SPECULARENABLE, TRUE},
        {D3DRS_NORMALIZENORMALS, TRUE},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_SHADEMODE, D3DSHADE_FLAT},
        {D3DRS_FILLMODE, D3DFILL_WIREFRAME},
        {D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED},
        {D3DRS_POINTSIZE, std::bit_cast<DWORD>(4.0f)},
        {D3DRS_DEPTHBIAS, std::bit_cast<DWORD>(0.01f)},
        {D3DRS_ANTIALIASEDLINEENABLE, TRUE},
    };
    for (const auto& [state, value] : states)
        EXPECT_EQ(device->SetRenderState(state, value), D3D_OK) << state;
    const RECT scissor = {2, 3, 20, 30};
    device->SetScissorRect(&scissor);
    // Plane 0 keeps points where x + 0.5 >= 0. Bit 0 of D3DRS_CLIPPLANEENABLE above switches it
    // on.
    const float plane[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    device->SetClipPlane(0, plane);
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    light.Direction = {0.0f, 0.0f, -1.0f};
    for (DWORD index = 0; index < 3; ++index)
    {
        device->SetLight(index, &light);
        device->LightEnable(index, TRUE);
    }
    D3DMATERIAL9 material = {};
    material.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    material.Emissive = {0.0f, 0.25f, 0.0f, 1.0f};
    device->SetMaterial(&material);
    // Vectors are rows, so _31 adds half of z to x. As the view matrix it takes the vertex (1, -1,
    // 0.5) to (2.25, -3, 0.5).
    D3DMATRIX transform = {};
    transform._11 = 2.0f;
    transform._22 = 3.0f;
    transform._33 = transform._44 = 1.0f;
    transform._31 = 0.5f;
    device->SetTransform(D3DTS_VIEW, &transform);
    device->SetTransform(D3DTS_TEXTURE0, &transform);
    device->SetTransform(D3DTS_TEXTURE1, &transform);

    IDirect3DTexture9* texture = MakeChecker(device);
    for (DWORD stage = 0; stage < 3; ++stage)
    {
        device->SetTexture(stage, texture);
        // Stages above 0 are disabled by default and the first disabled stage ends the chain, so
        // stages 1 and 2 take part only once their operation is set.
        device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    }
    // Stages 1 and 2 compute their coordinates from the camera-space position and reflection
    // vector, so the vertices' single coordinate pair is enough for all three stages.
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    device->SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);

    const std::vector<LitVertex> vertices = {{-1, -1, 0.5f, 0, 0, 1, 0x80FF8040, 0, 1},
                                             {-1, 1, 0.5f, 0, 0, 1, 0x80FF8040, 0, 0},
                                             {1, -1, 0.5f, 0, 0, 1, 0x80FF8040, 1, 1}};
    IDirect3DVertexBuffer9* buffer = MakeBuffer(device, vertices);
    device->SetFVF(kLitFVF);
    device->SetStreamSource(0, buffer, 0, sizeof(LitVertex));
    device->BeginScene();
    // The pixels of this draw are not read back. It is here for the GL state that drawing with
    // these settings leaves behind.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    device->EndScene();
    // The buffer and texture are unbound and then released, so nothing made here outlives the
    // device, whose last Release the test expects to return 0. The other settings stay as they
    // are.
    device->SetStreamSource(0, nullptr, 0, 0);
    for (DWORD stage = 0; stage < 3; ++stage)
        device->SetTexture(stage, nullptr);
    buffer->Release();
    texture->Release();
}

class KeptContext : public DeviceFixture
{
protected:
    // Passes no window, which is what lets the device take a kept context. The caller owns the
    // device and gets null if creation fails.
    IDirect3DDevice9* NewDevice()
    {
        D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(kWidth, kHeight);
        IDirect3DDevice9* device = nullptr;
        EXPECT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);
        return device;
    }

    // A scene that leans on the device's defaults: a quad GL's own fixed function draws with whatever the device
    // made current at its start, a textured quad with vertex colours, and one with neither colours nor coordinates.
    // The fixture's own device is swapped for the given one while the frame is read back.
    std::vector<DWORD> Scene(IDirect3DDevice9* device, const char* png = nullptr)
    {
        // Lighting is on by default in Direct3D; it is turned off so that vertex colours reach the
        // pixels unchanged.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF202020, 1.0f, 0);
        // First, while only the start and the clear have touched GL.
        if (D3D9MakeCurrent(device))
        {
            // Sets no colour, so it shows the current one. In a 64 x 48 frame it covers columns 0
            // to 23 and rows 0 to 17.
            glBegin(GL_QUADS);
            glVertex3f(-1.0f, 0.25f, 0.5f);
            glVertex3f(-1.0f, 1.0f, 0.5f);
            glVertex3f(-0.25f, 1.0f, 0.5f);
            glVertex3f(-0.25f, 0.25f, 0.5f);
            glEnd();
        }
        IDirect3DTexture9* texture = MakeChecker(device);
        // The colour 0xFFFFFF80 halves blue and keeps red and green, so the red and green texels
        // come out exact while the blue and white ones show that the colour is applied. The quad
        // fills the lower left quarter.
        const std::vector<LitVertex> coloured = {{-1, -1, 0.5f, 0, 0, 1, 0xFFFFFF80, 0, 1},
                                                 {-1, 0, 0.5f, 0, 0, 1, 0xFFFFFF80, 0, 0},
                                                 {0, -1, 0.5f, 0, 0, 1, 0xFFFFFF80, 1, 1},
                                                 {0, 0, 0.5f, 0, 0, 1, 0xFFFFFF80, 1, 0}};
        const std::vector<PlainVertex> plain = {{0, 0, 0.25f}, {0, 1, 0.25f}, {1, 0, 0.25f}, {1, 1, 0.25f}};
        IDirect3DVertexBuffer9* colouredBuffer = MakeBuffer(device, coloured);
        IDirect3DVertexBuffer9* plainBuffer = MakeBuffer(device, plain);
        device->BeginScene();
        device->SetTexture(0, texture);
        device->SetFVF(kLitFVF);
        device->SetStreamSource(0, colouredBuffer, 0, sizeof(LitVertex));
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        // Without this the plain quad would sample the checker too. It fills the upper right
        // quarter, and the lower right stays background.
        device->SetTexture(0, nullptr);
        device->SetFVF(D3DFVF_XYZ);
        device->SetStreamSource(0, plainBuffer, 0, sizeof(PlainVertex));
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        device->EndScene();
        device->SetStreamSource(0, nullptr, 0, 0);
        colouredBuffer->Release();
        plainBuffer->Release();
        texture->Release();
        IDirect3DDevice9* own = m_pDevice;
        // ReadBackBuffer and SaveFrame work on the fixture's member, so it points to the given
        // device for their duration and is then restored.
        m_pDevice = device;
        std::vector<DWORD> pixels = ReadBackBuffer();
        if (png != nullptr)
            SaveFrame(png);
        m_pDevice = own;
        return pixels;
    }
};
} // namespace

TEST_F(KeptContext, ADeviceOnAGivenBackContextStartsAndDrawsAsOnANewOne)
{
    // The fixture's device holds a context of its own meanwhile; the ones compared come one after another.
    D3D9DestroyKeptContexts();
    // With the kept contexts just destroyed, this device has to start on a new one, which makes it
    // the reference.
    IDirect3DDevice9* first = NewDevice();
    ASSERT_NE(first, nullptr);
    // Kept only to compare addresses later; it is not used as a context after the device is gone.
    const void* context = D3D9GetGLContext(first);
    // Read before Scene, while only the device's start has set anything.
    const std::vector<std::string> newState = ContextState(first);
    const std::vector<DWORD> newScene = Scene(first);
    EXPECT_EQ(first->Release(), 0u);

    IDirect3DDevice9* disturbed = NewDevice();
    ASSERT_NE(disturbed, nullptr);
    // Stops the test here, because a device on some other context would make the comparison below
    // prove nothing.
    ASSERT_EQ(D3D9GetGLContext(disturbed), context) << "the context was not handed on";
    Disturb(disturbed);
    EXPECT_EQ(disturbed->Release(), 0u);

    IDirect3DDevice9* next = NewDevice();
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(D3D9GetGLContext(next), context) << "the context was not handed on";
    const std::vector<std::string> keptState = ContextState(next);
    // The loop indexes both lists by the length of one, so unequal lengths have to stop the test
    // first.
    ASSERT_EQ(keptState.size(), newState.size());
    for (size_t i = 0; i < newState.size(); ++i)
        EXPECT_EQ(keptState[i], newState[i]);
    const std::vector<DWORD> keptScene = Scene(next, "d3d9_kept_context_scene");
    ASSERT_EQ(keptScene.size(), newScene.size());
    // Differences are counted so that a bad frame gives one failure and not one for each pixel.
    size_t differing = 0;
    for (size_t i = 0; i < newScene.size(); ++i)
        differing += keptScene[i] != newScene[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "pixels differ from the new context's";
    // The scene shows each of its parts: the textured quad, the plain one and GL's own.
    EXPECT_EQ(newScene[30 * kWidth + 8] & 0xFFFFFF, 0xFF0000u) << "the checker's red texel";
    // Pixels are indexed as row * width + column. In a 64 x 48 frame the checker covers columns 0
    // to 31 from row 24 down, so column 24, row 30 falls in its upper right texel.
    EXPECT_EQ(newScene[30 * kWidth + 24] & 0xFFFFFF, 0x00FF00u) << "the checker's green texel";
    // Vertices without a colour count as white, and column 48, row 12 is the middle of the upper
    // right quarter.
    EXPECT_EQ(newScene[12 * kWidth + 48] & 0xFFFFFF, 0xFFFFFFu) << "the plain quad draws white";
    EXPECT_EQ(newScene[4 * kWidth + 4] & 0xFFFFFF, 0xFFFFFFu) << "GL's own quad draws white";
    // Column 40, row 36 lies in the lower right quarter, which no quad covers, so the clear colour
    // remains.
    EXPECT_EQ(newScene[36 * kWidth + 40] & 0xFFFFFF, 0x202020u) << "the background";
    next->Release();
}
