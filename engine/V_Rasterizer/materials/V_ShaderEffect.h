#pragma once
// One compiled shader effect, shared as a resource. For every draw it picks a technique by level of detail and by
// the vertex format about to be drawn, binds its parameters to engine values by semantic and annotation (the
// manager keeps and uploads the values), and runs a draw once per pass of its technique.

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_Resource.h"
#include "V_Standard/files/V_PathName.h"
#include "d3d9/D3DX9Effect.h"

#include <cstdint>

class V_File;
class V_Ark;

// One technique's inputs, or (as the input data) what a vertex format offers.
struct V_TechniqueData
{
    D3DXHANDLE m_hTechniqueHandle = nullptr;
    int32_t m_LOD = -1;
    bool m_HasVertexShader = false;
    bool m_HasPixelShader = false;
    DWORD m_VertexShaderVersion = V_MAX_ULONG;
    DWORD m_PixelShaderVersion = V_MAX_ULONG;
    bool m_UsesPosition = false;
    bool m_UsesTransformedPosition = false;
    bool m_UsesBlending = false;
    bool m_UsesNormal = false;
    bool m_UsesDiffuse = false;
    bool m_UsesSpecular = false;
    bool m_UsesTangent = false;
    bool m_UsesBinormal = false;
    uint32_t m_NumTextureCoordinates = 0;

    // Both without a vertex shader, or both with one reading the same inputs.
    bool operator==(const V_TechniqueData& other) const;
};

using V_SHADER_EFFECT_PARAMETER_TYPE = int32_t;
constexpr V_SHADER_EFFECT_PARAMETER_TYPE V_SHADER_EFFECT_PARAMETER_TYPE_INVALID = -1;
constexpr uint32_t V_SHADER_EFFECT_PARAMETER_TOTAL = 125;
// The codes of the engine values a parameter binds to.
constexpr int32_t V_SHADER_PARAMETER_WORLD = 0;
constexpr int32_t V_SHADER_PARAMETER_TEXTURE_TRANSFORM0 = 13;
constexpr int32_t V_SHADER_PARAMETER_CAMERA_POSITION = 21;
constexpr int32_t V_SHADER_PARAMETER_CAMERA_DIRECTION = 22;
constexpr int32_t V_SHADER_PARAMETER_MATERIAL_DIFFUSE = 23;
constexpr int32_t V_SHADER_PARAMETER_GLOBAL_AMBIENT = 27;
constexpr int32_t V_SHADER_PARAMETER_TEXTURE_FACTOR = 28;
constexpr int32_t V_SHADER_PARAMETER_FOG_SETTINGS = 29;
constexpr int32_t V_SHADER_PARAMETER_DIRECTIONAL_LIGHT_COUNT = 30;
constexpr int32_t V_SHADER_PARAMETER_LIGHT0 = 33;
constexpr int32_t V_SHADER_PARAMETER_LIGHT_STRIDE = 9;
constexpr int32_t V_SHADER_PARAMETER_SAMPLER0 = 105;
constexpr int32_t V_SHADER_PARAMETER_PROJECTED_TEXTURE_DIRECTION = 121;
constexpr int32_t V_SHADER_PARAMETER_TIME = 122;

struct V_ShaderParameterMapping
{
    D3DXHANDLE m_hParameterHandle = nullptr;
    V_SHADER_EFFECT_PARAMETER_TYPE m_ParameterType = V_SHADER_EFFECT_PARAMETER_TYPE_INVALID;

    bool operator==(const V_ShaderParameterMapping& other) const
    {
        return m_hParameterHandle == other.m_hParameterHandle && m_ParameterType == other.m_ParameterType;
    }
};

// Finds the files an effect includes: on disk beside the effect or in the start folder, else in the manager's
// shader-effect archive by file name.
class V_ShaderEffectIncludeHandler : public ID3DXInclude
{
public:
    HRESULT Open(D3DXINCLUDE_TYPE IncludeType, LPCSTR pFileName, LPCVOID pParentData, LPCVOID* ppData,
                 UINT* pBytes) override;
    HRESULT Close(LPCVOID pData) override;

    // The effect being compiled, for includes beside it.
    static V_PathName m_ParentFileName;
};

class V_ShaderEffect : public V_Resource
{
public:
    V_ShaderEffect();
    ~V_ShaderEffect() override;

    void Reset() override;
    void ReleaseBuffer() override;
    bool LoadFromFile(const V_String& fileName) override;
    bool LoadFromArchive(uint32_t resourceID, V_Ark* pArchive) override;
    bool SaveToFile(const V_String& fileName) override;
    // With an archive the name is looked up there first, then on disk.
    bool LoadFromFile(const V_String& fileName, V_Ark* pArchive);

    bool CreateFromFile(V_File& file);
    void SetLOD(uint32_t LODLevel);
    int32_t GetAvailableLOD(uint32_t desiredLOD) const;
    int32_t GetAvailableLOD() const;
    int32_t GetCurrentLOD() const { return m_CurrentLOD; }
    void SetVertexFlags(DWORD vertexFlags);
    DWORD GetVertexFlags() const { return m_VertexFlags; }
    void UpdateTechnique();
    void SetTechnique(D3DXHANDLE hTechnique);
    D3DXHANDLE GetCurrentTechnique() const { return m_hCurrentTechnique; }
    bool IsTechniqueDirty() const { return m_IsTechniqueDirty; }
    const V_TechniqueData* FindBestTechniqueData(const V_TechniqueData& inputData);
    const V_TechniqueData* FindTechniqueData(const V_TechniqueData& inputData);
    DWORD GetRequiredVertexFlags(DWORD vertexFlags);
    // The input data of a vertex format at a level of detail.
    static V_TechniqueData MakeInputData(DWORD vertexFlags, int32_t LOD);

    HRESULT BeginShader(UINT& numPasses);
    HRESULT BeginShaderPass(UINT pass);
    HRESULT CommitChanges();
    HRESULT EndShaderPass();
    HRESULT EndShader();
    void OnLostDevice();
    void OnResetDevice();

    ID3DXEffect* GetDirect3DEffect() const { return m_pDirect3DEffect; }
    V_CopyList<V_ShaderParameterMapping>& GetParameterMappings() { return m_ParameterMappings; }
    const V_CopyList<V_TechniqueData>* GetTechniqueDataList(uint32_t LOD) const;

    // Draws through every pass of the current technique; the same arguments as the rasterizer's draws
    // (V_ShaderEffectDraw.cpp). Each returns the result of EndShader.
    HRESULT DrawPointList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count);
    HRESULT DrawLineList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count);
    HRESULT DrawLineList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start, uint32_t count);
    HRESULT DrawLineStrip(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count);
    HRESULT DrawLineStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start, uint32_t count);
    HRESULT DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count);
    HRESULT DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start, uint32_t count,
                             uint32_t minIndex, uint32_t numVertices);
    HRESULT DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start, uint32_t count);
    HRESULT DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count);
    HRESULT DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start, uint32_t count,
                              uint32_t minIndex, uint32_t numVertices);
    HRESULT DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start, uint32_t count);
    HRESULT DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count);
    HRESULT DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start, uint32_t count,
                            uint32_t minIndex, uint32_t numVertices);
    HRESULT DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start, uint32_t count);
    HRESULT DrawPointList(V_VertexBuffer* pVertexBuffer, uint32_t count);
    HRESULT DrawLineList(V_VertexBuffer* pVertexBuffer, uint32_t count);
    HRESULT DrawLineList(V_VertexBuffer* pVertexBuffer, V_IndexBuffer* pIndexBuffer, uint32_t count);
    HRESULT DrawLineStrip(V_VertexBuffer* pVertexBuffer, uint32_t count);
    HRESULT DrawTriangleList(V_VertexBuffer* pVertexBuffer, uint32_t count);
    HRESULT DrawTriangleList(V_VertexBuffer* pVertexBuffer, V_IndexBuffer* pIndexBuffer, uint32_t count);
    HRESULT DrawTriangleStrip(V_VertexBuffer* pVertexBuffer, uint32_t count);
    HRESULT DrawTriangleFan(V_VertexBuffer* pVertexBuffer, uint32_t count);
    HRESULT DrawTriangleList(const V_StreamSet& streamSet, uint32_t start, uint32_t count);
    HRESULT DrawTriangleList(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start, uint32_t count,
                             uint32_t minIndex, uint32_t numVertices);
    HRESULT DrawTriangleList(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start, uint32_t count);
    HRESULT DrawTriangleStrip(const V_StreamSet& streamSet, uint32_t start, uint32_t count);
    HRESULT DrawTriangleStrip(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start, uint32_t count,
                              uint32_t minIndex, uint32_t numVertices);
    HRESULT DrawTriangleStrip(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start, uint32_t count);
    HRESULT DrawTriangleFan(const V_StreamSet& streamSet, uint32_t start, uint32_t count);
    HRESULT DrawTriangleFan(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start, uint32_t count,
                            uint32_t minIndex, uint32_t numVertices);
    HRESULT DrawTriangleFan(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start, uint32_t count);

    // Set between BeginShader and EndShader of any effect: draws then go straight to the device.
    static bool m_IsShaderProcessing;

private:
    bool AllocateTechniqueLists();
    bool BuildTechniqueDataLists();
    bool BuildParameterMappings();
    bool BindParameter(D3DXHANDLE hParameter, int32_t index, int32_t kind);
    bool AddMapping(D3DXHANDLE hParameter, int32_t code);
    // Runs the draw once per pass, with the values uploaded and committed before each.
    template <typename Draw> HRESULT DrawPasses(Draw draw);

    uint32_t m_RecordedSize = 0;
    ID3DXEffect* m_pDirect3DEffect = nullptr;
    int32_t m_CurrentLOD = -1;
    DWORD m_VertexFlags = 0;
    D3DXHANDLE m_hCurrentTechnique = nullptr;
    bool m_IsTechniqueDirty = true;
    V_CopyList<V_ShaderParameterMapping> m_ParameterMappings;
    V_CopyList<V_TechniqueData>* m_pTechniqueDataLists = nullptr;
    uint32_t m_NumTechniqueDataLists = 0;
    // An effect that binds more parameters than there are codes is refused.
    bool m_HasTooManyMappings = false;

    static V_ShaderEffectIncludeHandler m_IncludeHandler;
};
