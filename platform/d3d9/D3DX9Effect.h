#pragma once
// Shader effects: D3DXCreateEffect compiles effect source in this layer's own format (GLSL stages, parameters with
// semantics and annotations, techniques of passes with state assignments; docs/effect-format.md) and hands out an
// ID3DXEffect with the calls the renderer makes. Effect source is outside input: what does not compile fails the
// creation with a message, never a crash.

#include "d3d9/D3D9.h"
#include "d3d9/D3DX9.h"

// Handles name techniques, passes, parameters and annotations of one effect; null is no object.
struct D3DXHANDLE_OBJECT;
using D3DXHANDLE = const D3DXHANDLE_OBJECT*;

enum D3DXPARAMETER_CLASS : uint32_t
{
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5,
};

enum D3DXPARAMETER_TYPE : uint32_t
{
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_STRING = 4,
    D3DXPT_TEXTURE = 5,
    D3DXPT_TEXTURE1D = 6,
    D3DXPT_TEXTURE2D = 7,
    D3DXPT_TEXTURE3D = 8,
    D3DXPT_TEXTURECUBE = 9,
};

constexpr DWORD D3DX_PARAMETER_SHARED = 1;
constexpr DWORD D3DX_PARAMETER_LITERAL = 2;
constexpr DWORD D3DX_PARAMETER_ANNOTATION = 4;

struct D3DXEFFECT_DESC
{
    LPCSTR Creator;
    UINT Parameters;
    UINT Techniques;
    UINT Functions;
};

struct D3DXPARAMETER_DESC
{
    LPCSTR Name;
    // Null when the parameter has none.
    LPCSTR Semantic;
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    UINT Rows;
    UINT Columns;
    UINT Elements;
    UINT Annotations;
    UINT StructMembers;
    DWORD Flags;
    UINT Bytes;
};

struct D3DXTECHNIQUE_DESC
{
    LPCSTR Name;
    UINT Passes;
    UINT Annotations;
};

// The shader functions are this layer's tokens (see D3DXGetShaderVersion); null when the pass has no such stage.
struct D3DXPASS_DESC
{
    LPCSTR Name;
    UINT Annotations;
    const DWORD* pVertexShaderFunction;
    const DWORD* pPixelShaderFunction;
};

struct D3DXSEMANTIC
{
    UINT Usage;
    UINT UsageIndex;
};

struct D3DXVECTOR4
{
    float x;
    float y;
    float z;
    float w;
};

struct D3DXMACRO
{
    LPCSTR Name;
    LPCSTR Definition;
};

enum D3DXINCLUDE_TYPE : uint32_t
{
    D3DXINC_LOCAL = 0,
    D3DXINC_SYSTEM = 1,
};

// Finds an included file's text for the compiler; Close gets back the data Open gave out.
struct ID3DXInclude
{
    virtual HRESULT Open(D3DXINCLUDE_TYPE IncludeType, LPCSTR pFileName, LPCVOID pParentData, LPCVOID* ppData,
                         UINT* pBytes) = 0;
    virtual HRESULT Close(LPCVOID pData) = 0;

protected:
    virtual ~ID3DXInclude() = default;
};

// Bytes handed out by the utility library (the compiler's messages, as text with a terminating zero).
struct ID3DXBuffer : IUnknown
{
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

struct ID3DXEffectPool : IUnknown
{
};

// Begin saves every state the technique's passes assign and End puts them back; flags other than 0 are not used.
struct ID3DXEffect : IUnknown
{
    virtual HRESULT GetDesc(D3DXEFFECT_DESC* pDesc) = 0;
    virtual HRESULT GetParameterDesc(D3DXHANDLE hParameter, D3DXPARAMETER_DESC* pDesc) = 0;
    virtual HRESULT GetTechniqueDesc(D3DXHANDLE hTechnique, D3DXTECHNIQUE_DESC* pDesc) = 0;
    virtual HRESULT GetPassDesc(D3DXHANDLE hPass, D3DXPASS_DESC* pDesc) = 0;

    // A null parent means the top level; under a structure the members, under an array its elements.
    virtual D3DXHANDLE GetParameter(D3DXHANDLE hParameter, UINT Index) = 0;
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE hParameter, LPCSTR pName) = 0;
    virtual D3DXHANDLE GetParameterBySemantic(D3DXHANDLE hParameter, LPCSTR pSemantic) = 0;
    virtual D3DXHANDLE GetParameterElement(D3DXHANDLE hParameter, UINT Index) = 0;
    virtual D3DXHANDLE GetTechnique(UINT Index) = 0;
    virtual D3DXHANDLE GetTechniqueByName(LPCSTR pName) = 0;
    virtual D3DXHANDLE GetPass(D3DXHANDLE hTechnique, UINT Index) = 0;
    virtual D3DXHANDLE GetPassByName(D3DXHANDLE hTechnique, LPCSTR pName) = 0;
    // Annotations of a technique, pass or parameter; they read with GetInt, GetFloat, GetBool and GetString.
    virtual D3DXHANDLE GetAnnotation(D3DXHANDLE hObject, UINT Index) = 0;
    virtual D3DXHANDLE GetAnnotationByName(D3DXHANDLE hObject, LPCSTR pName) = 0;

    virtual HRESULT SetBool(D3DXHANDLE hParameter, BOOL b) = 0;
    virtual HRESULT GetBool(D3DXHANDLE hParameter, BOOL* pb) = 0;
    virtual HRESULT SetInt(D3DXHANDLE hParameter, INT n) = 0;
    virtual HRESULT GetInt(D3DXHANDLE hParameter, INT* pn) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE hParameter, float f) = 0;
    virtual HRESULT GetFloat(D3DXHANDLE hParameter, float* pf) = 0;
    virtual HRESULT SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) = 0;
    virtual HRESULT GetVector(D3DXHANDLE hParameter, D3DXVECTOR4* pVector) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DMATRIX* pMatrix) = 0;
    virtual HRESULT GetMatrix(D3DXHANDLE hParameter, D3DMATRIX* pMatrix) = 0;
    virtual HRESULT GetString(D3DXHANDLE hParameter, LPCSTR* ppString) = 0;
    // The effect holds a reference on the texture until another is set or the effect goes away.
    virtual HRESULT SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) = 0;
    virtual HRESULT GetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9** ppTexture) = 0;

    virtual HRESULT SetTechnique(D3DXHANDLE hTechnique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;
    // Fails when a pass needs a shader version above the device's.
    virtual HRESULT ValidateTechnique(D3DXHANDLE hTechnique) = 0;

    virtual HRESULT Begin(UINT* pPasses, DWORD Flags) = 0;
    virtual HRESULT BeginPass(UINT Pass) = 0;
    // Sends the parameter values set since the pass began or since the last commit.
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;

    virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

// Compiles effect source. The include handler finds #include files; pDefines, Flags and pPool are not used. A
// failure gives D3DXERR_INVALIDDATA with the message (file, line, what was wrong, or GLSL's log) in the error buffer
// when one is asked for, and in the debugger output.
HRESULT D3DXCreateEffect(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                         ID3DXInclude* pInclude, DWORD Flags, ID3DXEffectPool* pPool, ID3DXEffect** ppEffect,
                         ID3DXBuffer** ppCompilationErrors);

// A shader function of this layer is tokens: the version (D3DVS_VERSION or D3DPS_VERSION), the number of vertex
// inputs, then each input's usage and usage index.
DWORD D3DXGetShaderVersion(const DWORD* pFunction);
// The vertex inputs of a vertex shader; with null pSemantics only the count. A pixel shader has none.
HRESULT D3DXGetShaderInputSemantics(const DWORD* pFunction, D3DXSEMANTIC* pSemantics, UINT* pCount);
