/*
 * Lets tests steer a device and look at what it did, through free functions that take the plain
 * interface pointer, find the D3D9Device behind it and forward to it. Those that ask GL make the
 * device's context current first, and leave it current afterwards. D3D9ReadGLState takes no
 * device: it reads whichever context is current, so the caller must have chosen it. D3D9TestWindow
 * stands in for a real window, with a context and a framebuffer of its own whose pixels can be
 * read back.
 */
#include "d3d9/D3D9Testing.h"

#include "d3d9/D3D9Adapter.h"
#include "d3d9/D3D9Device.h"
#include "d3d9/GLContext.h"

#include <EGL/egl.h>

// Must come before the GL headers, as glext.h declares its function prototypes only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace
{
// The cast gives null both for a null pointer and for another implementation of the interface, so
// callers have to test the result.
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
    // The callers judge their single query by glGetError afterwards; an error left from earlier
    // would make a good query look failed.
    GLContext::ClearErrors();
    return true;
}
} // namespace

D3D9CallCounter* D3D9GetCallCounter(IDirect3DDevice9* device)
{
    D3D9Device* ours = Device(device);
    return ours != nullptr ? &ours->Calls() : nullptr;
}

bool D3D9GetCursorImage(IDirect3DDevice9* device, UINT& hotSpotX, UINT& hotSpotY, std::vector<uint32_t>& image)
{
    D3D9Device* ours = Device(device);
    // On failure the hot spot and the image keep whatever the caller had in them.
    if (ours == nullptr || !ours->Cursor().hasImage)
        return false;
    hotSpotX = ours->Cursor().hotSpotX;
    hotSpotY = ours->Cursor().hotSpotY;
    image = ours->Cursor().image;
    return true;
}

void D3D9ForceDeviceLost(IDirect3DDevice9* device, UINT lostChecks)
{
    // With a pointer that is not a D3D9Device, this and the other device hooks without a result do
    // nothing.
    if (D3D9Device* ours = Device(device))
        ours->ForceLost(lostChecks);
}

void D3D9FailNextCall(IDirect3DDevice9* device, D3D9CALL call, HRESULT result)
{
    if (D3D9Device* ours = Device(device))
        ours->FailNextCall(call, result);
}

void D3D9SetDrawRecorder(IDirect3DDevice9* device, std::function<void(const D3D9DrawRecord&)> recorder)
{
    if (D3D9Device* ours = Device(device))
        ours->SetDrawRecorder(std::move(recorder));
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
    // The caller's array must have room for as many values as the name yields: GL_VIEWPORT, for
    // example, writes four.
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
    // False can also mean that the device is not a D3D9Device or that its context could not be
    // made current.
    return ours != nullptr && ours->MakeCurrent() && glIsEnabled(capability) == GL_TRUE;
}

bool D3D9MakeCurrent(IDirect3DDevice9* device)
{
    D3D9Device* ours = Device(device);
    return ours != nullptr && ours->MakeCurrent();
}

const void* D3D9GetGLContext(IDirect3DDevice9* device)
{
    D3D9Device* ours = Device(device);
    // EGL reports the context current on the calling thread, so the device's own has to be made
    // current before asking.
    if (ours == nullptr || !ours->MakeCurrent())
        return nullptr;
    return eglGetCurrentContext();
}

void D3D9DestroyKeptContexts()
{
    GLContext::DestroyKept();
}

D3D9TestWindow::D3D9TestWindow(UINT width, UINT height)
    : m_pContext(std::make_unique<GLContext>()), m_Width(width), m_Height(height)
{
    // On failure both GL names stay 0, and GetFramebuffer then returns 0.
    if (!m_pContext->Create() || !m_pContext->MakeCurrent())
        return;
    glGenRenderbuffers(1, &m_Colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Colour);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

D3D9TestWindow::~D3D9TestWindow()
{
    // The names belong to this context, so it must be current when they are deleted. The member
    // itself is destroyed only after this body. Names still 0 are silently ignored by GL.
    if (m_pContext->MakeCurrent())
    {
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteRenderbuffers(1, &m_Colour);
    }
}

bool D3D9TestWindow::MakeCurrent()
{
    return m_pContext->MakeCurrent();
}

bool D3D9TestWindow::SwapBuffers()
{
    // Only counts: the presented pixels stay in the framebuffer, where ReadPixel finds them.
    ++m_Swaps;
    return true;
}

bool D3D9TestWindow::GetClientSize(UINT& width, UINT& height)
{
    width = m_Width;
    height = m_Height;
    return true;
}

uint32_t D3D9TestWindow::GetFramebuffer()
{
    return m_Framebuffer;
}

DWORD D3D9TestWindow::ReadPixel(UINT x, UINT y)
{
    // A point outside the window gives 0, the same value as a transparent black pixel.
    if (!MakeCurrent() || x >= m_Width || y >= m_Height)
        return 0;
    GLint bound = 0;
    // The read binding is saved here and put back below, so that reading a pixel does not disturb
    // later GL work in this context.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    uint32_t pixel = 0;
    // GL counts rows from the bottom: in a window 480 high, y = 0 reads row 479. BGRA with the
    // reversed packed type puts alpha in the top byte, so opaque red arrives as 0xFFFF0000.
    glReadPixels(static_cast<GLint>(x), static_cast<GLint>(m_Height - 1 - y), 1, 1, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
    return pixel;
}

namespace
{
// Only for names that yield a single value; one with more would write past the variable. That is
// why the polygon mode, viewport and colour mask are read into arrays instead.
GLint Integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLint Enabled(GLenum capability)
{
    return glIsEnabled(capability) ? 1 : 0;
}

std::string ShaderSource(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
    // GL's length includes the terminator and is 0 without a source, hence at least one byte. A
    // source of 11 characters gives length 12, and the resize below cuts the string back to 11.
    std::string source(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderSource(shader, length, nullptr, source.data());
    source.resize(std::strlen(source.c_str()));
    return source;
}

void ReadProgram(GLuint program, D3D9DrawRecord& record)
{
    GLuint shaders[4] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program, 4, &count, shaders);
    for (GLsizei i = 0; i < count; ++i)
    {
        GLint kind = 0;
        // Whatever is not a vertex shader is stored as the fragment shader; with two of one kind,
        // the later one replaces the earlier.
        glGetShaderiv(shaders[i], GL_SHADER_TYPE, &kind);
        (kind == GL_VERTEX_SHADER ? record.vertexShader : record.fragmentShader) = ShaderSource(shaders[i]);
    }
    GLint uniforms = 0;
    // An array counts as one active uniform here; its elements are walked one by one below.
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint u = 0; u < uniforms; ++u)
    {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(u), sizeof(name), nullptr, &size, &type, name);
        // Built-in uniforms of the fixed state have no location to query.
        if (std::strncmp(name, "gl_", 3) == 0)
            continue;
        D3D9GLUniform uniform;
        uniform.name = name;
        // An array's name ends in [0]; its elements follow from that location.
        if (uniform.name.size() > 3 && uniform.name.compare(uniform.name.size() - 3, 3, "[0]") == 0)
            uniform.name.resize(uniform.name.size() - 3);
        uniform.type = type;
        uniform.count = size;
        // Decides which of the two value lists is filled, and so which GL getter is used; booleans
        // and samplers go through the integer one.
        const bool floats = type == GL_FLOAT || type == GL_FLOAT_VEC2 || type == GL_FLOAT_VEC3 ||
                            type == GL_FLOAT_VEC4 || type == GL_FLOAT_MAT2 || type == GL_FLOAT_MAT3 ||
                            type == GL_FLOAT_MAT4;
        // One component covers the scalars and the samplers, which hold a unit number.
        int components = 1;
        switch (type)
        {
        case GL_FLOAT_VEC2:
        case GL_INT_VEC2:
        case GL_BOOL_VEC2:
            components = 2;
            break;
        case GL_FLOAT_VEC3:
        case GL_INT_VEC3:
        case GL_BOOL_VEC3:
            components = 3;
            break;
        case GL_FLOAT_VEC4:
        case GL_INT_VEC4:
        case GL_BOOL_VEC4:
        case GL_FLOAT_MAT2:
            components = 4;
            break;
        case GL_FLOAT_MAT3:
            components = 9;
            break;
        case GL_FLOAT_MAT4:
            components = 16;
            break;
        default:
            break;
        }
        // Values are appended element after element, so a vec4 array of 3 ends with 12 floats,
        // element i starting at 4 * i.
        for (GLint element = 0; element < size; ++element)
        {
            // A uniform of size 1 is looked up by the name GL gave, which for an array of one
            // still ends in [0] although the recorded name does not.
            const std::string elementName = size > 1 ? uniform.name + "[" + std::to_string(element) + "]" : name;
            const GLint location = glGetUniformLocation(program, elementName.c_str());
            // Sixteen values hold the largest type handled above, a 4×4 matrix.
            float f[16] = {};
            GLint n[16] = {};
            if (floats)
            {
                glGetUniformfv(program, location, f);
                uniform.floats.insert(uniform.floats.end(), f, f + components);
            }
            else
            {
                glGetUniformiv(program, location, n);
                uniform.integers.insert(uniform.integers.end(), n, n + components);
            }
        }
        record.uniforms.push_back(std::move(uniform));
    }
}
} // namespace

void D3D9ReadGLState(D3D9DrawRecord& record)
{
    D3D9GLState& state = record.gl;
    // Clears what an earlier read left. Fields skipped below, such as those of disabled lights,
    // then stay zero and cannot make two equal states differ.
    state = {};
    record.vertexShader.clear();
    record.fragmentShader.clear();
    record.uniforms.clear();
    // Program 0 means the fixed stages draw, so the sources and uniforms stay empty.
    if (const GLuint program = static_cast<GLuint>(Integer(GL_CURRENT_PROGRAM)); program != 0)
        ReadProgram(program, record);

    D3D9GLState::Transforms& t = state.transforms;
    glGetFloatv(GL_MODELVIEW_MATRIX, t.modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, t.projection);
    // The loop below moves the active unit, so it is kept here and restored afterwards; otherwise
    // recording a draw would change the state of the next one.
    const GLint activeUnit = Integer(GL_ACTIVE_TEXTURE);
    D3D9GLState::Units& u = state.units;
    for (GLuint unit = 0; unit < D3D9_RECORDED_UNITS; ++unit)
    {
        // The texture matrix, bindings and sampler read below are those of the active unit, so
        // this must come first.
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetFloatv(GL_TEXTURE_MATRIX, t.texture[unit]);
        u.texture2D[unit] = static_cast<uint32_t>(Integer(GL_TEXTURE_BINDING_2D));
        u.textureCube[unit] = static_cast<uint32_t>(Integer(GL_TEXTURE_BINDING_CUBE_MAP));
        const GLuint sampler = static_cast<GLuint>(Integer(GL_SAMPLER_BINDING));
        // Without a sampler object the unit's filter, wrap and level fields stay zero; its
        // bindings and matrix are already recorded.
        if (sampler == 0)
            continue;
        glGetSamplerParameteriv(sampler, GL_TEXTURE_MIN_FILTER, &u.minFilter[unit]);
        glGetSamplerParameteriv(sampler, GL_TEXTURE_MAG_FILTER, &u.magFilter[unit]);
        glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_S, &u.wrap[unit][0]);
        glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_T, &u.wrap[unit][1]);
        glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_R, &u.wrap[unit][2]);
        glGetSamplerParameterfv(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, &u.anisotropy[unit]);
        glGetSamplerParameterfv(sampler, GL_TEXTURE_LOD_BIAS, &u.lodBias[unit]);
        glGetSamplerParameterfv(sampler, GL_TEXTURE_MIN_LOD, &u.minLod[unit]);
        glGetSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, u.border[unit]);
    }
    glActiveTexture(static_cast<GLenum>(activeUnit));

    D3D9GLState::Lighting& l = state.lighting;
    l.lighting = Enabled(GL_LIGHTING);
    l.normalize = Enabled(GL_NORMALIZE);
    l.rescaleNormal = Enabled(GL_RESCALE_NORMAL);
    l.colourMaterial = Enabled(GL_COLOR_MATERIAL);
    l.colourMaterialParameter = Integer(GL_COLOR_MATERIAL_PARAMETER);
    l.localViewer = Integer(GL_LIGHT_MODEL_LOCAL_VIEWER);
    l.colourControl = Integer(GL_LIGHT_MODEL_COLOR_CONTROL);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, l.modelAmbient);
    // Only the front material is recorded.
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, l.ambient);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, l.diffuse);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, l.specular);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, l.emission);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &l.shininess);
    for (GLenum i = 0; i < 8; ++i)
    {
        D3D9GLLight& light = l.lights[i];
        const GLenum name = GL_LIGHT0 + i;
        light.enabled = Enabled(name);
        // A disabled light's parameters do not affect the draw; leaving them zero keeps them out
        // of comparisons.
        if (light.enabled == 0)
            continue;
        glGetLightfv(name, GL_AMBIENT, light.ambient);
        glGetLightfv(name, GL_DIFFUSE, light.diffuse);
        glGetLightfv(name, GL_SPECULAR, light.specular);
        glGetLightfv(name, GL_POSITION, light.position);
        glGetLightfv(name, GL_SPOT_DIRECTION, light.spotDirection);
        glGetLightfv(name, GL_SPOT_EXPONENT, &light.spotExponent);
        glGetLightfv(name, GL_SPOT_CUTOFF, &light.spotCutoff);
        // The order is constant, linear, quadratic.
        glGetLightfv(name, GL_CONSTANT_ATTENUATION, &light.attenuation[0]);
        glGetLightfv(name, GL_LINEAR_ATTENUATION, &light.attenuation[1]);
        glGetLightfv(name, GL_QUADRATIC_ATTENUATION, &light.attenuation[2]);
    }

    D3D9GLState::Fog& f = state.fog;
    f.enabled = Enabled(GL_FOG);
    f.mode = Integer(GL_FOG_MODE);
    f.coordinateSource = Integer(GL_FOG_COORD_SRC);
    glGetFloatv(GL_FOG_START, &f.start);
    glGetFloatv(GL_FOG_END, &f.end);
    glGetFloatv(GL_FOG_DENSITY, &f.density);
    glGetFloatv(GL_FOG_COLOR, f.colour);

    D3D9GLState::Raster& r = state.raster;
    r.alphaTest = Enabled(GL_ALPHA_TEST);
    r.alphaFunc = Integer(GL_ALPHA_TEST_FUNC);
    glGetFloatv(GL_ALPHA_TEST_REF, &r.alphaRef);
    r.blend = Enabled(GL_BLEND);
    r.blendFactors[0] = Integer(GL_BLEND_SRC_RGB);
    r.blendFactors[1] = Integer(GL_BLEND_DST_RGB);
    r.blendFactors[2] = Integer(GL_BLEND_SRC_ALPHA);
    r.blendFactors[3] = Integer(GL_BLEND_DST_ALPHA);
    r.blendEquations[0] = Integer(GL_BLEND_EQUATION_RGB);
    r.blendEquations[1] = Integer(GL_BLEND_EQUATION_ALPHA);
    glGetFloatv(GL_BLEND_COLOR, r.blendColour);
    r.depthTest = Enabled(GL_DEPTH_TEST);
    r.depthMask = Integer(GL_DEPTH_WRITEMASK);
    r.depthFunc = Integer(GL_DEPTH_FUNC);
    r.cull = Enabled(GL_CULL_FACE);
    r.cullFace = Integer(GL_CULL_FACE_MODE);
    r.frontFace = Integer(GL_FRONT_FACE);
    // GL can answer with two modes, front then back, so both need room; the front one is kept.
    GLint polygonModes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, polygonModes);
    r.polygonMode = polygonModes[0];
    r.polygonOffsetFill = Enabled(GL_POLYGON_OFFSET_FILL);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &r.offsetFactor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &r.offsetUnits);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    // Stored as exactly 0 or 1, in the order red, green, blue, alpha.
    for (int i = 0; i < 4; ++i)
        r.colourMask[i] = mask[i] ? 1 : 0;
    r.stencilTest = Enabled(GL_STENCIL_TEST);
    // These names give the front-face stencil state.
    r.stencilFunc = Integer(GL_STENCIL_FUNC);
    r.stencilRef = Integer(GL_STENCIL_REF);
    r.stencilValueMask = Integer(GL_STENCIL_VALUE_MASK);
    r.stencilWriteMask = Integer(GL_STENCIL_WRITEMASK);
    r.stencilOps[0] = Integer(GL_STENCIL_FAIL);
    r.stencilOps[1] = Integer(GL_STENCIL_PASS_DEPTH_FAIL);
    r.stencilOps[2] = Integer(GL_STENCIL_PASS_DEPTH_PASS);
    glGetIntegerv(GL_VIEWPORT, r.viewport);
    glGetFloatv(GL_DEPTH_RANGE, r.depthRange);
    glGetFloatv(GL_POINT_SIZE, &r.pointSize);
}
