#pragma once
// Our effect format read into a description: includes expanded through the caller's handler, the declarations
// parsed in order, names checked against what was declared before. GLSL bodies are kept as text for the compiler.

#include "d3d9/D3DX9Effect.h"

#include <string>
#include <vector>

namespace D3DX9EffectSource
{
// A type of the format: its class, scalar type and shape, the structure it names, and its GLSL spelling.
struct Type
{
    D3DXPARAMETER_CLASS parameterClass = D3DXPC_SCALAR;
    D3DXPARAMETER_TYPE type = D3DXPT_VOID;
    UINT rows = 0;
    UINT columns = 0;
    int structure = -1;
    std::string glsl;
};

struct Annotation
{
    std::string name;
    Type type;
    // Numbers for bool, int and float; the text for string.
    float number = 0.0f;
    std::string text;
};

struct Member
{
    Type type;
    std::string name;
    std::string semantic;
    std::vector<Annotation> annotations;
};

struct Structure
{
    std::string name;
    std::vector<Member> members;
};

struct Parameter
{
    Type type;
    std::string name;
    // Elements of an array; 0 for a single value.
    UINT elements = 0;
    std::string semantic;
    std::vector<Annotation> annotations;
    std::vector<float> initial;
};

struct Shader
{
    std::string name;
    bool isVertex = false;
    DWORD version = 0;
    std::vector<D3DXSEMANTIC> inputs;
    std::string body;
};

// What an assignment sets: a render state, a sampler state or a texture-stage state of a stage, the texture of
// a sampler, or the pass's shaders.
enum class Target
{
    RenderState,
    SamplerState,
    StageState,
    Texture,
    VertexShader,
    PixelShader,
};

struct Assignment
{
    Target target = Target::RenderState;
    DWORD state = 0;
    DWORD stage = 0;
    DWORD value = 0;
    // The shader or texture parameter named (-1: none, for null).
    int reference = -1;
};

struct Pass
{
    std::string name;
    std::vector<Annotation> annotations;
    std::vector<Assignment> assignments;
    int vertexShader = -1;
    int pixelShader = -1;
};

struct Technique
{
    std::string name;
    std::vector<Annotation> annotations;
    std::vector<Pass> passes;
};

struct Description
{
    std::vector<Structure> structures;
    std::vector<Parameter> parameters;
    std::string sharedCode;
    std::vector<Shader> shaders;
    std::vector<Technique> techniques;
};

// False with a message naming the file, the line and what was wrong.
bool Parse(const char* text, size_t size, ID3DXInclude* include, Description& description, std::string& error);
} // namespace D3DX9EffectSource
