#pragma once
// A scene drawn with plain GL calls and nothing between them: the yardstick that benchmarks hold the device's
// drawing of the same scene against. Meshes and textures go into GL once; a frame is one program, one vertex array
// object per mesh and one draw per placed mesh. Matrices are Direct3D's (row vectors, depth 0..1), clockwise faces
// are culled as the engine's rasterizer has it, and colour
// buffers keep Direct3D's row order, as the device's do, so both frames read back alike.

#include "d3d9/D3D9.h"
#include "d3d9/D3D9Testing.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class GLContext;

struct GLReferenceVertex
{
    float position[3];
    float normal[3];
    // B, G, R, A bytes in memory, as Direct3D's vertex colours.
    uint32_t colour;
    float uv[2];
};

class GLReferenceScene
{
public:
    GLReferenceScene();
    ~GLReferenceScene();
    GLReferenceScene(const GLReferenceScene&) = delete;
    GLReferenceScene& operator=(const GLReferenceScene&) = delete;

    // Its own context and a framebuffer of width × height with 32-bit colour and a 24-bit depth, 8-bit stencil
    // buffer; false when GL cannot give them.
    bool Create(uint32_t width, uint32_t height);

    // Texels are rows from the top of packed A8R8G8B8 colours; the texture repeats and is mipmapped.
    uint32_t AddTexture(uint32_t width, uint32_t height, const uint32_t* texels);
    uint32_t AddMesh(const std::vector<GLReferenceVertex>& vertices, const std::vector<uint32_t>& indices);
    // Lit by the scene's light, coloured by the material colour (red, green, blue) times the vertex colours, and
    // modulated by the texture.
    void AddDraw(uint32_t mesh, uint32_t texture, const D3DMATRIX& world, const std::array<float, 3>& material);

    // A draw a device made (see D3D9SetDrawRecorder), drawn again after the placed meshes as plain GL: its vertices
    // as GL took them, the same program's stages compiled here with its uniforms' values (or GL's fixed stages), and
    // the state GL held: transforms, lights and material, fog, every unit's texture and sampler, depth, blend, alpha
    // test, stencil, culling and viewport. Only the state that differs from the draw before is sent. Lines and points
    // stay lines and points; strips and fans become lists. A draw into another target (a texture) lands in this
    // frame, in a viewport of the same size, so that it costs as many pixels.
    bool AddRecordedDraw(const D3D9DrawRecord& record);
    uint32_t GetNumRecordedDraws() const { return static_cast<uint32_t>(m_RecordedDraws.size()); }
    // Each frame ends with a copy of the whole frame, rows turned over, into a second colour buffer, as a frame
    // handed to a window is copied.
    void SetCopiesFrame(bool copies) { m_CopiesFrame = copies; }

    void SetCamera(const D3DMATRIX& view, const D3DMATRIX& projection);
    // The direction the light travels, and colours as 0..1 floats.
    void SetLight(const float direction[3], const float diffuse[3], const float ambient[3]);

    // Clears to the colour (A8R8G8B8), draws every placed mesh, and waits until GL has finished the frame.
    bool DrawFrame(uint32_t clearColour);
    // The frame as packed A8R8G8B8 colours, rows from the top.
    std::vector<uint32_t> ReadPixels();

private:
    struct Draw
    {
        uint32_t mesh;
        uint32_t texture;
        D3DMATRIX world;
        std::array<float, 3> material;
    };
    struct Mesh
    {
        uint32_t vertexArray;
        uint32_t buffers[2];
        int32_t indexCount;
    };
    struct RecordedUniform
    {
        int32_t location;
        uint32_t type;
        int32_t count;
        std::vector<float> floats;
        std::vector<int32_t> integers;
    };
    struct RecordedDraw
    {
        Mesh mesh;
        uint32_t mode;
        uint32_t program;
        std::vector<RecordedUniform> uniforms;
        uint32_t samplers[D3D9_RECORDED_UNITS];
        D3D9GLState state;
    };
    bool MakeCurrent();
    void Destroy();
    Mesh MakeMesh(const std::vector<GLReferenceVertex>& vertices, const std::vector<uint32_t>& indices);
    Mesh MakeRecordedMesh(const D3D9DrawRecord& record, const std::vector<uint32_t>& indices);
    uint32_t ProgramFor(const std::string& vertexShader, const std::string& fragmentShader);
    uint32_t SamplerFor(const D3D9GLState::Units& units, uint32_t unit);
    void ApplyRecordedState(const RecordedDraw& draw, const RecordedDraw* previous);
    void DrawRecorded();

    std::unique_ptr<GLContext> m_pContext;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_Framebuffer = 0;
    uint32_t m_Renderbuffers[2] = {};
    uint32_t m_Program = 0;
    // The recorded draws' programs by their stages' sources, and their samplers by their parameters' bytes.
    std::map<std::pair<std::string, std::string>, uint32_t> m_RecordedPrograms;
    std::map<std::string, uint32_t> m_Samplers;
    bool m_CopiesFrame = false;
    uint32_t m_CopyFramebuffer = 0;
    uint32_t m_CopyRenderbuffer = 0;
    int32_t m_WorldLocation = -1;
    int32_t m_ViewProjectionLocation = -1;
    int32_t m_MaterialLocation = -1;
    int32_t m_LightLocations[3] = {-1, -1, -1};
    D3DMATRIX m_ViewProjection = {};
    float m_Light[3][3] = {};
    std::vector<Mesh> m_Meshes;
    std::vector<uint32_t> m_Textures;
    std::vector<Draw> m_Draws;
    std::vector<RecordedDraw> m_RecordedDraws;
};

// Waits until the device's GL context has finished every call made so far, so that a frame's time includes the
// rasterizer threads' work.
bool GLReferenceFinishDevice(IDirect3DDevice9* device);
