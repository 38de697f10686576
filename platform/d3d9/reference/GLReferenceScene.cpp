/*
 * Renders a scene with plain GL into an off-screen framebuffer from two lists: meshes placed with
 * AddDraw under one directional light, and recorded Direct3D draws rebuilt with their own
 * programs, samplers and fixed-function state. Create comes first, since it makes the context,
 * framebuffer and program that the other methods work on, and Destroy empties both lists with it.
 * DrawFrame clears, draws the placed meshes, then replays the recorded draws over the same depth
 * buffer, and ReadPixels fetches the result. Both kinds of draw share GL's global state, so the
 * replay ends by putting back what the placed meshes and the next clear rely on.
 */
#include "d3d9/reference/GLReferenceScene.h"

#include "d3d9/D3D9Testing.h"
#include "d3d9/GLContext.h"

// Has to stand before the GL headers, which declare the newer entry points as functions only when
// it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Direct3D's fixed-function light in a few lines: ambient plus the diffuse term of one directional light, times
// the material colour and the vertex colour.
const char* const kVertexShader = R"(#version 330
uniform mat4 u_World;
uniform mat4 u_ViewProjection;
uniform vec3 u_LightDirection;
uniform vec3 u_LightDiffuse;
uniform vec3 u_Ambient;
uniform vec3 u_Material;
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Colour;
layout(location = 3) in vec2 a_UV;
out vec4 v_Colour;
out vec2 v_UV;
void main()
{
    gl_Position = u_ViewProjection * (u_World * vec4(a_Position, 1.0));
    vec3 normal = normalize(mat3(u_World) * a_Normal);
    float light = max(dot(normal, -u_LightDirection), 0.0);
    v_Colour = vec4(clamp((u_Ambient + light * u_LightDiffuse) * u_Material * a_Colour.rgb, 0.0, 1.0), 1.0);
    v_UV = a_UV;
}
)";

// s_Texture is not assigned anywhere, so it keeps GL's initial value 0 and reads unit 0. That is
// why DrawFrame selects GL_TEXTURE0 before it binds the placed meshes' textures.
const char* const kFragmentShader = R"(#version 330
uniform sampler2D s_Texture;
in vec4 v_Colour;
in vec2 v_UV;
out vec4 o_Colour;
void main()
{
    o_Colour = texture(s_Texture, v_UV) * v_Colour;
}
)";

// Builds a program from one or two stages and returns 0 if it does not link. Compile errors are
// not checked separately: a shader that failed to compile makes the link fail, and the program log
// is printed then.
GLuint CompileProgram(const char* vertexShader, const char* fragmentShader)
{
    const GLuint program = glCreateProgram();
    for (const auto& [kind, text] :
         {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertexShader}, {GL_FRAGMENT_SHADER, fragmentShader}})
    {
        // A program without a vertex stage leaves the vertices to GL's fixed stage.
        if (*text == '\0')
            continue;
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // An attached shader is only marked for deletion here. GL keeps it until the program goes,
        // so deleting the program later frees the shaders too.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        std::fprintf(stderr, "reference scene: program failed: %s\n", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Row-vector matrices multiply left to right.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    // The sums below build on zero, so the result must start cleared. It is also a separate
    // object, which lets it be assigned over either operand.
    D3DMATRIX r = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// A8R8G8B8 to red, green, blue, alpha.
void Unpack(uint32_t colour, float* floats)
{
    // Bit positions of red, green, blue and alpha in the packed value. For 0xFF336699 the bytes
    // are 0x33, 0x66, 0x99 and 0xFF, which gives 0.2, 0.4, 0.6 and 1.0. The shift binds tighter
    // than the mask, so each byte is moved down before it is cut out.
    const int shifts[4] = {16, 8, 0, 24};
    for (int i = 0; i < 4; ++i)
        floats[i] = static_cast<float>(colour >> shifts[i] & 0xFF) / 255.0f;
}
} // namespace

GLReferenceScene::GLReferenceScene() = default;

GLReferenceScene::~GLReferenceScene()
{
    Destroy();
}

// False until a context exists. The methods that issue GL calls from outside start with this,
// because another context, such as the device's after GLReferenceFinishDevice, may have become
// current in between.
bool GLReferenceScene::MakeCurrent()
{
    return m_pContext != nullptr && m_pContext->MakeCurrent();
}

// Replaces any earlier scene, so meshes, textures and draws have to be added again afterwards. On
// false the scene may be partly built; Destroy or another Create releases what there is.
bool GLReferenceScene::Create(uint32_t width, uint32_t height)
{
    Destroy();
    m_pContext = std::make_unique<GLContext>();
    // No GL call may come before this point: object names and state belong to the context that is
    // current.
    if (!m_pContext->Create() || !MakeCurrent())
        return false;
    m_Width = width;
    m_Height = height;
    glGenRenderbuffers(2, m_Renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    glGenFramebuffers(1, &m_Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    m_Program = CompileProgram(kVertexShader, kFragmentShader);
    if (m_Program == 0)
        return false;
    // A second colour-only target of the same size, which DrawFrame fills with an upside-down copy
    // when m_CopiesFrame is set. It needs no depth, as only colour is copied.
    glGenRenderbuffers(1, &m_CopyRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_CopyRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glGenFramebuffers(1, &m_CopyFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_CopyFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_CopyRenderbuffer);
    // Setting up the copy target left it bound, so the main framebuffer is bound again.
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    m_WorldLocation = glGetUniformLocation(m_Program, "u_World");
    m_ViewProjectionLocation = glGetUniformLocation(m_Program, "u_ViewProjection");
    m_MaterialLocation = glGetUniformLocation(m_Program, "u_Material");
    // The order matches the rows of m_Light that SetLight fills: direction, diffuse, ambient.
    // DrawFrame pairs the two by index.
    const char* const lightNames[3] = {"u_LightDirection", "u_LightDiffuse", "u_Ambient"};
    for (int i = 0; i < 3; ++i)
        m_LightLocations[i] = glGetUniformLocation(m_Program, lightNames[i]);
    // Direct3D's conventions, first row on top and depth 0..1, and the engine's culling of clockwise faces.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CW);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // GL's initial viewport follows the surface the context was first bound to, not this
    // framebuffer, so the size is set explicitly.
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    // GL holds an error until it is read, so this one check covers the calls above it.
    return glGetError() == GL_NO_ERROR;
}

// Does nothing without a context, so it can be called repeatedly. GL objects are deleted only if
// the context can be made current, but the lists are emptied either way, because their names mean
// nothing once the context is gone.
void GLReferenceScene::Destroy()
{
    if (m_pContext == nullptr)
        return;
    if (MakeCurrent())
    {
        for (const Mesh& mesh : m_Meshes)
        {
            glDeleteVertexArrays(1, &mesh.vertexArray);
            glDeleteBuffers(2, mesh.buffers);
        }
        // Only what this class created is deleted. The textures named in a recorded draw's state
        // are just bound during replay and do not belong to the scene.
        for (const RecordedDraw& draw : m_RecordedDraws)
        {
            glDeleteVertexArrays(1, &draw.mesh.vertexArray);
            glDeleteBuffers(2, draw.mesh.buffers);
        }
        for (const auto& [key, program] : m_RecordedPrograms)
            glDeleteProgram(program);
        for (const auto& [key, sampler] : m_Samplers)
            glDeleteSamplers(1, &sampler);
        glDeleteFramebuffers(1, &m_CopyFramebuffer);
        glDeleteRenderbuffers(1, &m_CopyRenderbuffer);
        if (!m_Textures.empty())
            glDeleteTextures(static_cast<GLsizei>(m_Textures.size()), m_Textures.data());
        glDeleteProgram(m_Program);
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteRenderbuffers(2, m_Renderbuffers);
    }
    m_Meshes.clear();
    m_Textures.clear();
    m_Draws.clear();
    m_RecordedDraws.clear();
    m_RecordedPrograms.clear();
    m_Samplers.clear();
    // Comes last, since the deletions above need the context alive.
    m_pContext.reset();
}

// Takes width times height packed ARGB texels, tightly packed, and returns the position in
// m_Textures that AddDraw expects. That index is not a GL name and holds until Destroy.
uint32_t GLReferenceScene::AddTexture(uint32_t width, uint32_t height, const uint32_t* texels)
{
    GLuint texture = 0;
    if (!MakeCurrent())
        return 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, texels);
    // The minifying filter below reads the whole mip chain. Without the smaller levels the texture
    // would be incomplete and would not sample properly.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    m_Textures.push_back(texture);
    return static_cast<uint32_t>(m_Textures.size() - 1);
}

// The index returned stays good until Destroy, because meshes are appended and not removed one by
// one.
uint32_t GLReferenceScene::AddMesh(const std::vector<GLReferenceVertex>& vertices, const std::vector<uint32_t>& indices)
{
    if (!MakeCurrent())
        return 0;
    m_Meshes.push_back(MakeMesh(vertices, indices));
    return static_cast<uint32_t>(m_Meshes.size() - 1);
}

// Uploads interleaved vertices and 32-bit indices, and stores their layout in a vertex array so
// that drawing needs only one bind. The caller owns the names in the returned Mesh; the context
// must already be current.
GLReferenceScene::Mesh GLReferenceScene::MakeMesh(const std::vector<GLReferenceVertex>& vertices,
                                                  const std::vector<uint32_t>& indices)
{
    Mesh mesh = {};
    glGenVertexArrays(1, &mesh.vertexArray);
    glBindVertexArray(mesh.vertexArray);
    glGenBuffers(2, mesh.buffers);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GLReferenceVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding is part of the vertex array's state, so it has to be made while
    // that array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    constexpr GLsizei stride = sizeof(GLReferenceVertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GLReferenceVertex, position)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GLReferenceVertex, normal)));
    // GL_BGRA as the size makes GL read the bytes as blue, green, red, alpha, the little-endian
    // layout of a packed ARGB value. GL accepts it only with normalised values, hence GL_TRUE; the
    // shader then sees 0 to 1.
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(GLReferenceVertex, colour)));
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GLReferenceVertex, uv)));
    for (GLuint attribute = 0; attribute < 4; ++attribute)
        glEnableVertexAttribArray(attribute);
    // Unbinding first keeps later buffer bindings from altering this mesh's stored index buffer.
    glBindVertexArray(0);
    mesh.indexCount = static_cast<int32_t>(indices.size());
    return mesh;
}

// Feeds GL's conventional arrays (position, normal, colours, texture coordinates) rather than
// numbered attributes, so both the fixed vertex stage and recorded shaders that use the built-in
// inputs can read them. It copies by the vertex count without checking, so AddRecordedDraw must
// have verified the array sizes.
GLReferenceScene::Mesh GLReferenceScene::MakeRecordedMesh(const D3D9DrawRecord& record,
                                                          const std::vector<uint32_t>& indices)
{
    // One buffer of blocks, one per array: positions, normals, colours, second colours, then each unit's coordinates.
    const size_t count = record.colours.size();
    // Each vertex takes four position floats, three normal floats and two packed colours, 36 bytes
    // in all. Three vertices with one active unit need 108 + 48 = 156 bytes: positions at 0,
    // normals at 48, colours at 84, second colours at 96 and coordinates at 108.
    size_t total = count * (7 * sizeof(float) + 2 * sizeof(uint32_t));
    for (const std::vector<float>& unitCoordinates : record.unitCoordinates)
        total += unitCoordinates.size() * sizeof(float);
    std::vector<uint8_t> bytes(total);
    size_t end = 0;
    // Copies one block to the end of the buffer and returns the offset it starts at, which later
    // serves as the array pointer. The calls must not exceed the total computed above, as the
    // buffer does not grow.
    const auto append = [&bytes, &end](const void* data, size_t size)
    {
        const size_t at = end;
        // An unused unit has an empty vector, whose data pointer may be null, and memcpy must not
        // be given that even for zero bytes.
        if (size > 0)
            std::memcpy(bytes.data() + at, data, size);
        end += size;
        return at;
    };
    const size_t positions = append(record.glPositions.data(), count * 4 * sizeof(float));
    const size_t normals = append(record.normals.data(), count * 3 * sizeof(float));
    const size_t colours = append(record.colours.data(), count * sizeof(uint32_t));
    const size_t secondaries = append(record.secondaryColours.data(), count * sizeof(uint32_t));
    size_t coordinates[D3D9_RECORDED_UNITS] = {};
    for (uint32_t unit = 0; unit < D3D9_RECORDED_UNITS; ++unit)
        coordinates[unit] = append(record.unitCoordinates[unit].data(), record.unitCoordinates[unit].size() * 4);

    Mesh mesh = {};
    glGenVertexArrays(1, &mesh.vertexArray);
    glBindVertexArray(mesh.vertexArray);
    glGenBuffers(2, mesh.buffers);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    // A stride of 0 means tightly packed, which fits since each array has its own block. With a
    // buffer bound, the pointer argument is read as an offset into it.
    glVertexPointer(4, GL_FLOAT, 0, at(positions));
    glEnableClientState(GL_VERTEX_ARRAY);
    glNormalPointer(GL_FLOAT, 0, at(normals));
    glEnableClientState(GL_NORMAL_ARRAY);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 0, at(colours));
    glEnableClientState(GL_COLOR_ARRAY);
    glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, 0, at(secondaries));
    glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
    for (uint32_t unit = 0; unit < D3D9_RECORDED_UNITS; ++unit)
    {
        // An unused unit's coordinate array stays disabled in this vertex array, so its offset,
        // which points at no data of its own, is not used.
        if (record.unitCoordinates[unit].empty())
            continue;
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glTexCoordPointer(4, GL_FLOAT, 0, at(coordinates[unit]));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // The client active unit is context state, not part of the vertex array, so it is put back to
    // unit 0 for the next mesh.
    glClientActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    mesh.indexCount = static_cast<int32_t>(indices.size());
    return mesh;
}

// Turns a recorded draw into a self-contained one: strips and fans become lists, the state is
// copied, and program, uniform locations and samplers are resolved now so that replay only has to
// issue calls. Returns false without storing the draw if the arrays do not fit together.
bool GLReferenceScene::AddRecordedDraw(const D3D9DrawRecord& record)
{
    if (!MakeCurrent())
        return false;
    const size_t count = record.colours.size();
    // The colour array sets the vertex count. These checks protect the block copies in
    // MakeRecordedMesh: for 3 vertices it reads 12 position floats, 9 normal floats and 3 second
    // colours.
    if (record.glPositions.size() != count * 4 || record.normals.size() != count * 3 ||
        record.secondaryColours.size() != count)
        return false;
    // A unit is either unused or has four coordinates for each vertex, since the array is set up
    // with four components.
    for (const std::vector<float>& coordinates : record.unitCoordinates)
        if (!coordinates.empty() && coordinates.size() != count * 4)
            return false;
    const std::vector<uint32_t>& c = record.corners;
    std::vector<uint32_t> indices;
    GLenum mode = GL_TRIANGLES;
    switch (record.type)
    {
    case D3DPT_POINTLIST:
        mode = GL_POINTS;
        indices = c;
        break;
    case D3DPT_LINELIST:
        mode = GL_LINES;
        indices = c;
        break;
    case D3DPT_LINESTRIP:
        // Each neighbouring pair becomes its own line: corners 5, 6, 7 give 5-6 and 6-7. Writing
        // the test as i + 1 < size also copes with an empty list, where size - 1 would wrap round.
        mode = GL_LINES;
        for (size_t i = 0; i + 1 < c.size(); ++i)
            indices.insert(indices.end(), {c[i], c[i + 1]});
        break;
    case D3DPT_TRIANGLESTRIP:
        // Each triangle with the corners in the order a strip gives them under first-vertex provoking.
        for (size_t i = 0; i + 2 < c.size(); ++i)
            indices.insert(indices.end(), {c[i], c[i + 1 + (i & 1)], c[i + 2 - (i & 1)]});
        break;
    case D3DPT_TRIANGLEFAN:
        // Corners 0, 1, 2, 3 give the triangles 0, 1, 2 and 0, 2, 3. Fewer than three corners give
        // none.
        for (size_t i = 1; i + 1 < c.size(); ++i)
            indices.insert(indices.end(), {c[0], c[i], c[i + 1]});
        break;
    default:
        indices = c;
        break;
    }
    RecordedDraw draw = {};
    draw.mode = mode;
    draw.state = record.gl;
    draw.program = ProgramFor(record.vertexShader, record.fragmentShader);
    // Program 0 is accepted for a draw without fragment text, since a draw with neither shader
    // runs on GL's fixed stages.
    if (draw.program == 0 && !record.fragmentShader.empty())
        return false;
    for (const D3D9GLUniform& uniform : record.uniforms)
    {
        // Locations belong to the linked program, so the name is looked up once here. GL answers
        // -1 for a uniform the program does not use, and such a uniform is dropped.
        const GLint location = glGetUniformLocation(draw.program, uniform.name.c_str());
        if (location >= 0)
            draw.uniforms.push_back({location, uniform.type, uniform.count, uniform.floats, uniform.integers});
    }
    for (uint32_t unit = 0; unit < D3D9_RECORDED_UNITS; ++unit)
        draw.samplers[unit] = SamplerFor(record.gl.units, unit);
    // A target of another size keeps its viewport's size inside this frame.
    int32_t* viewport = draw.state.raster.viewport;
    // The origin is moved inside the frame first, because the size limits below depend on it. In a
    // frame 640 wide, x = 700 becomes 639 and the width is then cut to 1; x = 0 with width 1024
    // becomes 640.
    viewport[0] = std::clamp(viewport[0], 0, static_cast<int32_t>(m_Width) - 1);
    viewport[1] = std::clamp(viewport[1], 0, static_cast<int32_t>(m_Height) - 1);
    viewport[2] = std::min(viewport[2], static_cast<int32_t>(m_Width) - viewport[0]);
    viewport[3] = std::min(viewport[3], static_cast<int32_t>(m_Height) - viewport[1]);
    draw.mesh = MakeRecordedMesh(record, indices);
    // Moving avoids copying the uniform vectors. The list may reallocate here, so pointers to its
    // elements are held only within DrawRecorded, which adds nothing to it.
    m_RecordedDraws.push_back(std::move(draw));
    return glGetError() == GL_NO_ERROR;
}

// Draws with the same pair of shader texts share one program. That saves linking and also lets
// DrawRecorded skip uniforms whose values the program still holds. The caller does not own the
// result; Destroy deletes it.
uint32_t GLReferenceScene::ProgramFor(const std::string& vertexShader, const std::string& fragmentShader)
{
    if (vertexShader.empty() && fragmentShader.empty())
        return 0;
    // Indexing the map adds a 0 entry for a pair not seen before, which marks it as not built yet.
    uint32_t& program = m_RecordedPrograms[{vertexShader, fragmentShader}];
    if (program == 0)
    {
        program = CompileProgram(vertexShader.c_str(), fragmentShader.c_str());
        if (program == 0)
            m_RecordedPrograms.erase({vertexShader, fragmentShader});
    }
    return program;
}

// Returns one sampler object for each distinct set of parameters, shared by all units and draws
// that use the same set.
uint32_t GLReferenceScene::SamplerFor(const D3D9GLState::Units& units, uint32_t unit)
{
    // Twelve four-byte members, 48 bytes with no padding, so the raw bytes can serve as the map
    // key. A member of another size could add padding with undefined contents, and equal settings
    // might then no longer match.
    struct Parameters
    {
        int32_t minFilter, magFilter, wrap[3];
        float anisotropy, lodBias, minLod, border[4];
    };
    const Parameters parameters = {units.minFilter[unit],
                                   units.magFilter[unit],
                                   {units.wrap[unit][0], units.wrap[unit][1], units.wrap[unit][2]},
                                   units.anisotropy[unit],
                                   units.lodBias[unit],
                                   units.minLod[unit],
                                   {units.border[unit][0], units.border[unit][1], units.border[unit][2],
                                    units.border[unit][3]}};
    // A unit the device sampled without a sampler object keeps the texture's own parameters.
    if (parameters.minFilter == 0)
        return 0;
    uint32_t& sampler =
        m_Samplers[std::string(reinterpret_cast<const char*>(&parameters), sizeof(parameters))];
    if (sampler == 0)
    {
        glGenSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, parameters.minFilter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, parameters.magFilter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, parameters.wrap[0]);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, parameters.wrap[1]);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, parameters.wrap[2]);
        // GL rejects an anisotropy below 1, so such a value leaves the new sampler at its default
        // of 1.
        if (parameters.anisotropy >= 1.0f)
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, parameters.anisotropy);
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, parameters.lodBias);
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, parameters.minLod);
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, parameters.border);
    }
    return sampler;
}

namespace
{
// Compares raw bytes, so T must be plain data without pointers to follow. A difference that means
// nothing, such as 0.0 against -0.0, only sends a state group again needlessly.
template <typename T>
bool Differs(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) != 0;
}

void Enable(GLenum capability, int32_t on)
{
    on != 0 ? glEnable(capability) : glDisable(capability);
}

// Sends the whole lighting group and leaves the model-view matrix at identity, so the caller must
// load the draw's own matrix afterwards, as ApplyRecordedState does.
void ApplyLighting(const D3D9GLState::Lighting& l)
{
    Enable(GL_LIGHTING, l.lighting);
    Enable(GL_NORMALIZE, l.normalize);
    Enable(GL_RESCALE_NORMAL, l.rescaleNormal);
    // The tracked parameter is chosen before tracking is switched on. In the other order the
    // current colour would first overwrite whichever material parameter was tracked before.
    glColorMaterial(GL_FRONT_AND_BACK, static_cast<GLenum>(l.colourMaterialParameter));
    Enable(GL_COLOR_MATERIAL, l.colourMaterial);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, l.localViewer);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, l.colourControl);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, l.modelAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, l.ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, l.diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, l.specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, l.emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, l.shininess);
    // GL keeps light positions in eye space: they are given under an identity model-view.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (GLenum i = 0; i < 8; ++i)
    {
        const D3D9GLLight& light = l.lights[i];
        const GLenum name = GL_LIGHT0 + i;
        Enable(name, light.enabled);
        // GL ignores a disabled light's values, so they can stay stale. Switching the light on
        // changes the group's bytes, which brings the whole group, this light's values included,
        // through here again.
        if (light.enabled == 0)
            continue;
        glLightfv(name, GL_AMBIENT, light.ambient);
        glLightfv(name, GL_DIFFUSE, light.diffuse);
        glLightfv(name, GL_SPECULAR, light.specular);
        glLightfv(name, GL_POSITION, light.position);
        glLightfv(name, GL_SPOT_DIRECTION, light.spotDirection);
        glLightf(name, GL_SPOT_EXPONENT, light.spotExponent);
        glLightf(name, GL_SPOT_CUTOFF, light.spotCutoff);
        glLightf(name, GL_CONSTANT_ATTENUATION, light.attenuation[0]);
        glLightf(name, GL_LINEAR_ATTENUATION, light.attenuation[1]);
        glLightf(name, GL_QUADRATIC_ATTENUATION, light.attenuation[2]);
    }
}

void ApplyFog(const D3D9GLState::Fog& f)
{
    Enable(GL_FOG, f.enabled);
    glFogi(GL_FOG_MODE, f.mode);
    glFogi(GL_FOG_COORD_SRC, f.coordinateSource);
    glFogf(GL_FOG_START, f.start);
    glFogf(GL_FOG_END, f.end);
    glFogf(GL_FOG_DENSITY, f.density);
    glFogfv(GL_FOG_COLOR, f.colour);
}

// Sends every raster setting even if just one changed; the comparison is made for the group as a
// whole in ApplyRecordedState.
void ApplyRaster(const D3D9GLState::Raster& r)
{
    Enable(GL_ALPHA_TEST, r.alphaTest);
    glAlphaFunc(static_cast<GLenum>(r.alphaFunc), r.alphaRef);
    Enable(GL_BLEND, r.blend);
    glBlendFuncSeparate(static_cast<GLenum>(r.blendFactors[0]), static_cast<GLenum>(r.blendFactors[1]),
                        static_cast<GLenum>(r.blendFactors[2]), static_cast<GLenum>(r.blendFactors[3]));
    glBlendEquationSeparate(static_cast<GLenum>(r.blendEquations[0]), static_cast<GLenum>(r.blendEquations[1]));
    glBlendColor(r.blendColour[0], r.blendColour[1], r.blendColour[2], r.blendColour[3]);
    Enable(GL_DEPTH_TEST, r.depthTest);
    glDepthMask(r.depthMask != 0 ? GL_TRUE : GL_FALSE);
    glDepthFunc(static_cast<GLenum>(r.depthFunc));
    Enable(GL_CULL_FACE, r.cull);
    glCullFace(static_cast<GLenum>(r.cullFace));
    glFrontFace(static_cast<GLenum>(r.frontFace));
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(r.polygonMode));
    Enable(GL_POLYGON_OFFSET_FILL, r.polygonOffsetFill);
    glPolygonOffset(r.offsetFactor, r.offsetUnits);
    glColorMask(r.colourMask[0] != 0, r.colourMask[1] != 0, r.colourMask[2] != 0, r.colourMask[3] != 0);
    Enable(GL_STENCIL_TEST, r.stencilTest);
    glStencilFunc(static_cast<GLenum>(r.stencilFunc), r.stencilRef, static_cast<GLuint>(r.stencilValueMask));
    glStencilMask(static_cast<GLuint>(r.stencilWriteMask));
    glStencilOp(static_cast<GLenum>(r.stencilOps[0]), static_cast<GLenum>(r.stencilOps[1]),
                static_cast<GLenum>(r.stencilOps[2]));
    glViewport(r.viewport[0], r.viewport[1], r.viewport[2], r.viewport[3]);
    glDepthRange(r.depthRange[0], r.depthRange[1]);
    glPointSize(r.pointSize);
}
} // namespace

// What a plain drawer sends between two draws: the parts of GL's state that differ, and the uniforms that changed
// since the program last drew.
void GLReferenceScene::ApplyRecordedState(const RecordedDraw& draw, const RecordedDraw* previous)
{
    const D3D9GLState& s = draw.state;
    const D3D9GLState* p = previous != nullptr ? &previous->state : nullptr;
    // Set when ApplyLighting has replaced the model-view matrix. The matrix must then be loaded
    // again even if both draws use the same one, or the vertices would be drawn under identity.
    bool modelViewLost = false;
    if (p == nullptr || Differs(s.lighting, p->lighting))
    {
        ApplyLighting(s.lighting);
        modelViewLost = true;
    }
    if (p == nullptr || Differs(s.fog, p->fog))
        ApplyFog(s.fog);
    if (p == nullptr || Differs(s.raster, p->raster))
        ApplyRaster(s.raster);
    const D3D9GLState::Transforms& t = s.transforms;
    if (p == nullptr || Differs(t.projection, p->transforms.projection))
    {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(t.projection);
    }
    if (modelViewLost || p == nullptr || Differs(t.modelView, p->transforms.modelView))
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(t.modelView);
    }
    bool unitSwitched = false;
    for (uint32_t unit = 0; unit < D3D9_RECORDED_UNITS; ++unit)
    {
        // Without a previous draw everything counts as changed. This makes the first recorded draw
        // of a frame independent of what the placed meshes left behind.
        const bool matrix = p == nullptr || Differs(t.texture[unit], p->transforms.texture[unit]);
        const bool texture2D = p == nullptr || s.units.texture2D[unit] != p->units.texture2D[unit];
        const bool textureCube = p == nullptr || s.units.textureCube[unit] != p->units.textureCube[unit];
        if (!matrix && !texture2D && !textureCube &&
            (previous != nullptr && draw.samplers[unit] == previous->samplers[unit]))
            continue;
        // Texture matrices and texture bindings act on the active unit, so it has to be selected
        // first. glBindSampler takes the unit as an argument and does not depend on it.
        glActiveTexture(GL_TEXTURE0 + unit);
        unitSwitched = true;
        if (matrix)
        {
            glMatrixMode(GL_TEXTURE);
            glLoadMatrixf(t.texture[unit]);
            glMatrixMode(GL_MODELVIEW);
        }
        // The names are bound exactly as recorded, so they must be valid texture names in this
        // context.
        if (texture2D)
            glBindTexture(GL_TEXTURE_2D, s.units.texture2D[unit]);
        if (textureCube)
            glBindTexture(GL_TEXTURE_CUBE_MAP, s.units.textureCube[unit]);
        if (previous == nullptr || draw.samplers[unit] != previous->samplers[unit])
            glBindSampler(unit, draw.samplers[unit]);
    }
    if (unitSwitched)
        glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
}

// Replays the recorded draws in the order they were added, sending only what differs from the draw
// before. The pointers kept here last for one call, so each frame starts by sending the full state
// and each program's uniforms once.
void GLReferenceScene::DrawRecorded()
{
    if (m_RecordedDraws.empty())
        return;
    // A program keeps its uniform values while others are in use, so the draw to compare with is
    // the last one of the same program, not simply the one before. For programs A, B, A the third
    // draw is compared with the first.
    std::map<uint32_t, const RecordedDraw*> lastOfProgram;
    const RecordedDraw* previous = nullptr;
    for (const RecordedDraw& draw : m_RecordedDraws)
    {
        if (previous == nullptr || draw.program != previous->program)
            glUseProgram(draw.program);
        ApplyRecordedState(draw, previous);
        const RecordedDraw*& last = lastOfProgram[draw.program];
        for (size_t u = 0; u < draw.uniforms.size(); ++u)
        {
            const RecordedUniform& uniform = draw.uniforms[u];
            // Uniforms are matched by their place in the list, which relies on draws of one
            // program recording them in the same order. If the lists differ in length, all are
            // sent.
            if (last != nullptr && last->uniforms.size() == draw.uniforms.size() &&
                last->uniforms[u].floats == uniform.floats && last->uniforms[u].integers == uniform.integers)
                continue;
            const GLsizei count = uniform.count;
            switch (uniform.type)
            {
            case GL_FLOAT:
                glUniform1fv(uniform.location, count, uniform.floats.data());
                break;
            case GL_FLOAT_VEC2:
                glUniform2fv(uniform.location, count, uniform.floats.data());
                break;
            case GL_FLOAT_VEC3:
                glUniform3fv(uniform.location, count, uniform.floats.data());
                break;
            case GL_FLOAT_VEC4:
                glUniform4fv(uniform.location, count, uniform.floats.data());
                break;
            case GL_FLOAT_MAT2:
                glUniformMatrix2fv(uniform.location, count, GL_FALSE, uniform.floats.data());
                break;
            case GL_FLOAT_MAT3:
                glUniformMatrix3fv(uniform.location, count, GL_FALSE, uniform.floats.data());
                break;
            case GL_FLOAT_MAT4:
                glUniformMatrix4fv(uniform.location, count, GL_FALSE, uniform.floats.data());
                break;
            // GL has no separate calls for boolean vectors; they are set through the integer ones,
            // from the record's integer values.
            case GL_INT_VEC2:
            case GL_BOOL_VEC2:
                glUniform2iv(uniform.location, count, uniform.integers.data());
                break;
            case GL_INT_VEC3:
            case GL_BOOL_VEC3:
                glUniform3iv(uniform.location, count, uniform.integers.data());
                break;
            case GL_INT_VEC4:
            case GL_BOOL_VEC4:
                glUniform4iv(uniform.location, count, uniform.integers.data());
                break;
            default:
                // Integers, booleans and samplers.
                glUniform1iv(uniform.location, count, uniform.integers.data());
                break;
            }
        }
        // Updated after the uniforms are sent, so that the comparison above still sees the earlier
        // draw.
        last = &draw;
        glBindVertexArray(draw.mesh.vertexArray);
        glDrawElements(draw.mode, draw.mesh.indexCount, GL_UNSIGNED_INT, nullptr);
        previous = &draw;
    }
    // The placed meshes' states for the next frame: GL's fixed stages off, the frame's viewport, depth and culling.
    for (GLuint unit = 0; unit < D3D9_RECORDED_UNITS; ++unit)
        glBindSampler(unit, 0);
    glUseProgram(0);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // glClear obeys the colour, depth and stencil write masks. If a recorded draw left one closed,
    // the next DrawFrame would not fully clear its buffers.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(~0u);
    glViewport(0, 0, static_cast<GLsizei>(m_Width), static_cast<GLsizei>(m_Height));
    glDepthRange(0.0, 1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);
}

// Ignores a draw whose mesh or texture index does not exist. DrawFrame can therefore index both
// lists without checking, as they shrink only in Destroy, which drops the draws too.
void GLReferenceScene::AddDraw(uint32_t mesh, uint32_t texture, const D3DMATRIX& world,
                               const std::array<float, 3>& material)
{
    if (mesh < m_Meshes.size() && texture < m_Textures.size())
        m_Draws.push_back({mesh, texture, world, material});
}

// View comes first because a row vector meets the leftmost matrix first. The product is kept until
// the next call and is uploaded in each DrawFrame.
void GLReferenceScene::SetCamera(const D3DMATRIX& view, const D3DMATRIX& projection)
{
    m_ViewProjection = Multiply(view, projection);
}

// The direction points the way the light travels, since the shader negates it. It is not
// normalised here or in the shader, so its length scales the diffuse term: a vector of length 2
// doubles it before the clamp.
void GLReferenceScene::SetLight(const float direction[3], const float diffuse[3], const float ambient[3])
{
    const float* const values[3] = {direction, diffuse, ambient};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            m_Light[i][k] = values[i][k];
}

bool GLReferenceScene::DrawFrame(uint32_t clearColour)
{
    if (!MakeCurrent())
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    float clear[4];
    Unpack(clearColour, clear);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glUseProgram(m_Program);
    // GL's column-major reading of a row-vector matrix is its transpose, which is what a column-vector shader needs.
    glUniformMatrix4fv(m_ViewProjectionLocation, 1, GL_FALSE, &m_ViewProjection.m[0][0]);
    for (int i = 0; i < 3; ++i)
        glUniform3fv(m_LightLocations[i], 1, m_Light[i]);
    glActiveTexture(GL_TEXTURE0);
    // Neither value can be the index of a stored draw, so the first draw binds both its mesh and
    // its texture. Later draws bind only on a change, which makes draws grouped by mesh and
    // texture cheaper.
    uint32_t mesh = UINT32_MAX, texture = UINT32_MAX;
    for (const Draw& draw : m_Draws)
    {
        if (draw.mesh != mesh)
            glBindVertexArray(m_Meshes[mesh = draw.mesh].vertexArray);
        if (draw.texture != texture)
            glBindTexture(GL_TEXTURE_2D, m_Textures[texture = draw.texture]);
        glUniform3fv(m_MaterialLocation, 1, draw.material.data());
        glUniformMatrix4fv(m_WorldLocation, 1, GL_FALSE, &draw.world.m[0][0]);
        glDrawElements(GL_TRIANGLES, m_Meshes[draw.mesh].indexCount, GL_UNSIGNED_INT, nullptr);
    }
    DrawRecorded();
    glBindVertexArray(0);
    if (m_CopiesFrame)
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_CopyFramebuffer);
        // The destination runs from the full height down to 0, so the rows land in reverse order:
        // row 0 of the frame becomes the last row of the copy. Both rectangles are the same size,
        // so nothing is scaled.
        glBlitFramebuffer(0, 0, static_cast<GLint>(m_Width), static_cast<GLint>(m_Height), 0,
                          static_cast<GLint>(m_Height), static_cast<GLint>(m_Width), 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    }
    // Returns once GL has completed the frame, so time measured around DrawFrame includes the
    // rendering and not just the issuing of calls.
    glFinish();
    return glGetError() == GL_NO_ERROR;
}

// Returns packed ARGB pixels, the layout DrawFrame takes its clear colour in, or an empty vector
// without a current context. The top row comes first because the clip origin set in Create puts it
// at window row 0. It reads the main framebuffer, not the flipped copy.
std::vector<uint32_t> GLReferenceScene::ReadPixels()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(m_Width) * m_Height);
    if (!MakeCurrent())
        return {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
    glReadPixels(0, 0, static_cast<GLsizei>(m_Width), static_cast<GLsizei>(m_Height), GL_BGRA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return pixels;
}

// Waits for the device's outstanding GL work. glFinish acts on the current context, so the
// device's has to be made current first, and it stays current afterwards; the scene's methods
// switch back by themselves.
bool GLReferenceFinishDevice(IDirect3DDevice9* device)
{
    if (!D3D9MakeCurrent(device))
        return false;
    glFinish();
    return true;
}
