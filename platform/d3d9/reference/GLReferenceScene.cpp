#include "d3d9/reference/GLReferenceScene.h"

#include "d3d9/D3D9Testing.h"
#include "d3d9/GLContext.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdio>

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

GLuint CompileProgram()
{
    const GLuint program = glCreateProgram();
    for (const auto& [kind, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, kVertexShader},
                                     {GL_FRAGMENT_SHADER, kFragmentShader}})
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
    m_Program = CompileProgram();
    if (m_Program == 0)
        return false;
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
        if (!m_Textures.empty())
            glDeleteTextures(static_cast<GLsizei>(m_Textures.size()), m_Textures.data());
        glDeleteProgram(m_Program);
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteRenderbuffers(2, m_Renderbuffers);
    }
    m_Meshes.clear();
    m_Textures.clear();
    m_Draws.clear();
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
    Mesh mesh = {};
    if (!MakeCurrent())
        return 0;
    glGenVertexArrays(1, &mesh.vertexArray);
    glBindVertexArray(mesh.vertexArray);
    glGenBuffers(2, mesh.buffers);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GLReferenceVertex)),
                 vertices.data(), GL_STATIC_DRAW);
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
    m_Meshes.push_back(mesh);
    return static_cast<uint32_t>(m_Meshes.size() - 1);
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
    glBindVertexArray(0);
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
