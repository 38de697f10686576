#include "d3d9/reference/GLReferenceScene.h"

#include "d3d9/D3D9Testing.h"
#include "d3d9/GLContext.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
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

// A recorded draw: its vertex colours times stage 0's texture, and the alpha test as Direct3D compares (the
// function's D3DCMP number, 0 for no test, against a reference of 0 to 255).
const char* const kFlatVertexShader = R"(#version 330
uniform mat4 u_Transform;
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec4 a_Colour;
layout(location = 3) in vec2 a_UV;
out vec4 v_Colour;
out vec2 v_UV;
void main()
{
    gl_Position = u_Transform * vec4(a_Position, 1.0);
    v_Colour = a_Colour;
    v_UV = a_UV;
}
)";

// The fragment program of a recorded draw, with or without texture, and the alpha test as Direct3D compares: the
// function's D3DCMP number (0 for no test) against a reference of 0 to 255.
std::string FlatFragmentShader(bool textured, uint32_t alphaFunc)
{
    static const char* const kCompare[9] = {"true", "false", "<", "==", "<=", ">", "!=", ">=", "true"};
    std::string text = "#version 330\nuniform sampler2D s_Texture;\nuniform float u_AlphaRef;\nin vec4 v_Colour;\n"
                       "in vec2 v_UV;\nout vec4 o_Colour;\nvoid main()\n{\n";
    text += textured ? "    vec4 colour = texture(s_Texture, v_UV) * v_Colour;\n" : "    vec4 colour = v_Colour;\n";
    if (alphaFunc >= 2 && alphaFunc <= 7)
        text += std::string("    if (!(colour.a * 255.0 ") + kCompare[alphaFunc] + " u_AlphaRef))\n        discard;\n";
    else if (alphaFunc == 1)
        text += "    discard;\n";
    return text + "    o_Colour = colour;\n}\n";
}

GLuint CompileProgram(const char* vertexShader, const char* fragmentShader)
{
    const GLuint program = glCreateProgram();
    for (const auto& [kind, text] :
         {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertexShader}, {GL_FRAGMENT_SHADER, fragmentShader}})
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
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
    D3DMATRIX r = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

D3DMATRIX Identity()
{
    D3DMATRIX r = {};
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

// Direct3D's comparison (D3DCMP_NEVER 1 to D3DCMP_ALWAYS 8) as GL's, which come in the same order.
GLenum CompareFunction(DWORD function)
{
    return GL_NEVER + (function >= 1 && function <= 8 ? function - 1 : 7);
}

GLenum BlendFactor(DWORD blend)
{
    switch (blend)
    {
    case 1:
        return GL_ZERO;
    case 3:
        return GL_SRC_COLOR;
    case 4:
        return GL_ONE_MINUS_SRC_COLOR;
    case 5:
        return GL_SRC_ALPHA;
    case 6:
        return GL_ONE_MINUS_SRC_ALPHA;
    case 7:
        return GL_DST_ALPHA;
    case 8:
        return GL_ONE_MINUS_DST_ALPHA;
    case 9:
        return GL_DST_COLOR;
    case 10:
        return GL_ONE_MINUS_DST_COLOR;
    case 11:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

// A8R8G8B8 to red, green, blue, alpha.
void Unpack(uint32_t colour, float* floats)
{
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

bool GLReferenceScene::MakeCurrent()
{
    return m_pContext != nullptr && m_pContext->MakeCurrent();
}

bool GLReferenceScene::Create(uint32_t width, uint32_t height)
{
    Destroy();
    m_pContext = std::make_unique<GLContext>();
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
    glGenRenderbuffers(1, &m_CopyRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_CopyRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glGenFramebuffers(1, &m_CopyFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_CopyFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_CopyRenderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    m_WorldLocation = glGetUniformLocation(m_Program, "u_World");
    m_ViewProjectionLocation = glGetUniformLocation(m_Program, "u_ViewProjection");
    m_MaterialLocation = glGetUniformLocation(m_Program, "u_Material");
    const char* const lightNames[3] = {"u_LightDirection", "u_LightDiffuse", "u_Ambient"};
    for (int i = 0; i < 3; ++i)
        m_LightLocations[i] = glGetUniformLocation(m_Program, lightNames[i]);
    // Direct3D's conventions, first row on top and depth 0..1, and the engine's culling of clockwise faces.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    return glGetError() == GL_NO_ERROR;
}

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
        for (const RecordedDraw& draw : m_RecordedDraws)
        {
            glDeleteVertexArrays(1, &draw.mesh.vertexArray);
            glDeleteBuffers(2, draw.mesh.buffers);
        }
        for (const auto& [key, flat] : m_FlatPrograms)
            glDeleteProgram(flat.program);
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
    m_FlatPrograms.clear();
    m_Samplers.clear();
    m_pContext.reset();
}

uint32_t GLReferenceScene::AddTexture(uint32_t width, uint32_t height, const uint32_t* texels)
{
    GLuint texture = 0;
    if (!MakeCurrent())
        return 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, texels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    m_Textures.push_back(texture);
    return static_cast<uint32_t>(m_Textures.size() - 1);
}

uint32_t GLReferenceScene::AddMesh(const std::vector<GLReferenceVertex>& vertices, const std::vector<uint32_t>& indices)
{
    if (!MakeCurrent())
        return 0;
    m_Meshes.push_back(MakeMesh(vertices, indices));
    return static_cast<uint32_t>(m_Meshes.size() - 1);
}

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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    constexpr GLsizei stride = sizeof(GLReferenceVertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GLReferenceVertex, position)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GLReferenceVertex, normal)));
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(GLReferenceVertex, colour)));
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GLReferenceVertex, uv)));
    for (GLuint attribute = 0; attribute < 4; ++attribute)
        glEnableVertexAttribArray(attribute);
    glBindVertexArray(0);
    mesh.indexCount = static_cast<int32_t>(indices.size());
    return mesh;
}

void GLReferenceScene::AddRecordedDraw(const D3D9DrawRecord& record)
{
    if (!MakeCurrent())
        return;
    const size_t count = record.colours.size();
    std::vector<GLReferenceVertex> vertices(count);
    for (size_t v = 0; v < count; ++v)
    {
        const float* p = &record.positions[v * 3];
        GLReferenceVertex& vertex = vertices[v];
        // Pretransformed vertices are pixels of the target, first row on top, and depths.
        const D3DVIEWPORT9& viewport = record.viewport;
        if (record.pretransformed)
            vertex = {
                {(p[0] - static_cast<float>(viewport.X)) * 2.0f / static_cast<float>(std::max(viewport.Width, 1u)) -
                     1.0f,
                 1.0f -
                     (p[1] - static_cast<float>(viewport.Y)) * 2.0f / static_cast<float>(std::max(viewport.Height, 1u)),
                 p[2]},
                {},
                record.colours[v],
                {record.coordinates[v * 2], record.coordinates[v * 2 + 1]}};
        else
            vertex = {
                {p[0], p[1], p[2]}, {}, record.colours[v], {record.coordinates[v * 2], record.coordinates[v * 2 + 1]}};
    }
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
        for (size_t i = 1; i + 1 < c.size(); ++i)
            indices.insert(indices.end(), {c[0], c[i], c[i + 1]});
        break;
    default:
        indices = c;
        break;
    }
    RecordedDraw draw = {};
    draw.mesh = MakeMesh(vertices, indices);
    draw.mode = mode;
    draw.transform =
        record.pretransformed ? Identity() : Multiply(Multiply(record.world, record.view), record.projection);
    draw.texture = record.glTexture;
    // Direct3D's filters: none and point are nearest, linear and anisotropic linear; a mip filter of none keeps to
    // the top level.
    const bool linearMin = record.minFilter >= 2, linearMag = record.magFilter >= 2;
    uint32_t minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    if (record.textureLevels > 1 && record.mipFilter != 0)
        minFilter = record.mipFilter >= 2 ? (linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR)
                                          : (linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    draw.sampler = SamplerFor(minFilter, linearMag ? GL_LINEAR : GL_NEAREST, record.wraps);
    draw.depthTest = record.zEnable != 0;
    draw.depthWrite = record.zWriteEnable != 0;
    draw.depthFunc = CompareFunction(record.zFunc);
    draw.blend = record.alphaBlendEnable != 0;
    draw.sourceFactor = BlendFactor(record.srcBlend);
    draw.destFactor = BlendFactor(record.destBlend);
    draw.alphaTest = record.alphaTestEnable != 0;
    draw.alphaFunc = record.alphaTestEnable != 0 ? std::min<DWORD>(record.alphaFunc, 8) : 0;
    draw.alphaRef = static_cast<float>(record.alphaRef & 0xFF);
    const FlatProgram& flat = FlatProgramFor(draw.texture != 0, draw.alphaFunc);
    draw.program = flat.program;
    draw.transformLocation = flat.transform;
    draw.alphaRefLocation = flat.alphaRef;
    // Direct3D culls clockwise or counter-clockwise faces, or none.
    draw.cull = record.cullMode == 2 || record.cullMode == 3;
    draw.cullFace = record.cullMode == 2 ? GL_FRONT : GL_BACK;
    draw.viewport[0] = static_cast<int32_t>(std::min(record.viewport.X, m_Width - 1));
    draw.viewport[1] = static_cast<int32_t>(std::min(record.viewport.Y, m_Height - 1));
    draw.viewport[2] = static_cast<int32_t>(std::min(record.viewport.Width, m_Width - draw.viewport[0]));
    draw.viewport[3] = static_cast<int32_t>(std::min(record.viewport.Height, m_Height - draw.viewport[1]));
    draw.depthRange[0] = record.viewport.MinZ;
    draw.depthRange[1] = record.viewport.MaxZ;
    m_RecordedDraws.push_back(draw);
}

GLReferenceScene::FlatProgram& GLReferenceScene::FlatProgramFor(bool textured, uint32_t alphaFunc)
{
    FlatProgram& flat = m_FlatPrograms[alphaFunc * 2 + (textured ? 1 : 0)];
    if (flat.program == 0)
    {
        const std::string fragment = FlatFragmentShader(textured, alphaFunc);
        flat.program = CompileProgram(kFlatVertexShader, fragment.c_str());
        flat.transform = glGetUniformLocation(flat.program, "u_Transform");
        flat.alphaRef = glGetUniformLocation(flat.program, "u_AlphaRef");
    }
    return flat;
}

uint32_t GLReferenceScene::SamplerFor(uint32_t minFilter, uint32_t magFilter, bool wraps)
{
    uint32_t& sampler = m_Samplers[minFilter * 4 + (magFilter == GL_LINEAR ? 2 : 0) + (wraps ? 1 : 0)];
    if (sampler == 0)
    {
        glGenSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
        const GLint wrap = wraps ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
    }
    return sampler;
}

void GLReferenceScene::DrawRecorded()
{
    if (m_RecordedDraws.empty())
        return;
    glActiveTexture(GL_TEXTURE0);
    uint32_t program = 0;
    for (const RecordedDraw& draw : m_RecordedDraws)
    {
        if (draw.program != program)
            glUseProgram(program = draw.program);
        draw.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        glDepthMask(draw.depthWrite ? GL_TRUE : GL_FALSE);
        glDepthFunc(draw.depthFunc);
        draw.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        glBlendFunc(draw.sourceFactor, draw.destFactor);
        draw.cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        glCullFace(draw.cullFace);
        glViewport(draw.viewport[0], draw.viewport[1], draw.viewport[2], draw.viewport[3]);
        glDepthRange(draw.depthRange[0], draw.depthRange[1]);
        glBindTexture(GL_TEXTURE_2D, draw.texture);
        glBindSampler(0, draw.sampler);
        glUniformMatrix4fv(draw.transformLocation, 1, GL_FALSE, &draw.transform.m[0][0]);
        glUniform1f(draw.alphaRefLocation, draw.alphaRef);
        glBindVertexArray(draw.mesh.vertexArray);
        glDrawElements(draw.mode, draw.mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindSampler(0, 0);
    // The placed meshes' states for the next frame.
    glViewport(0, 0, static_cast<GLsizei>(m_Width), static_cast<GLsizei>(m_Height));
    glDepthRange(0.0, 1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
}

void GLReferenceScene::AddDraw(uint32_t mesh, uint32_t texture, const D3DMATRIX& world,
                               const std::array<float, 3>& material)
{
    if (mesh < m_Meshes.size() && texture < m_Textures.size())
        m_Draws.push_back({mesh, texture, world, material});
}

void GLReferenceScene::SetCamera(const D3DMATRIX& view, const D3DMATRIX& projection)
{
    m_ViewProjection = Multiply(view, projection);
}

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
        glBlitFramebuffer(0, 0, static_cast<GLint>(m_Width), static_cast<GLint>(m_Height), 0,
                          static_cast<GLint>(m_Height), static_cast<GLint>(m_Width), 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    }
    glFinish();
    return glGetError() == GL_NO_ERROR;
}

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

bool GLReferenceFinishDevice(IDirect3DDevice9* device)
{
    if (!D3D9MakeCurrent(device))
        return false;
    glFinish();
    return true;
}
