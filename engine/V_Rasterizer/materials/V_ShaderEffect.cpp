/*
 * Compiles Direct3D 9 effect files and chooses which technique to draw with for the current vertex
 * format and detail level. A load compiles the source, files the usable techniques by their "LOD"
 * annotation, and maps effect parameters to engine parameter codes. Later changes of level or
 * vertex flags just mark the technique dirty, and UpdateTechnique scores the candidates and
 * selects one. Drawing then goes through BeginShader, BeginShaderPass, CommitChanges,
 * EndShaderPass and EndShader in that order, with a static flag checked by the asserts. While an
 * effect compiles, the include handler finds and reads its included files, using the static path
 * of the parent effect.
 */
#include "V_Rasterizer/materials/V_ShaderEffect.h"

#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Standard/files/V_Ark.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Debug.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cstring>
#include <vector>

// Shared by all effects, since one effect at a time is between BeginShader and EndShader. The pass
// methods assert on it.
bool V_ShaderEffect::m_IsShaderProcessing = false;
V_ShaderEffectIncludeHandler V_ShaderEffect::m_IncludeHandler;
// Set by CreateFromFile just before the compile and cleared just after it, so Open can look beside
// the effect that is being compiled. It is static and so serves one compile at a time.
V_PathName V_ShaderEffectIncludeHandler::m_ParentFileName;

namespace
{
// The capacity given to the mapping list in the constructor, and the limit AddMapping checks
// before it adds.
constexpr uint32_t kMaxParameterMappings = V_SHADER_EFFECT_PARAMETER_TOTAL;

// Object kinds of the "Object" annotation.
constexpr int32_t kKindNone = -1;
constexpr int32_t kKindCamera = 0;
constexpr int32_t kKindLight = 1;
constexpr int32_t kKindMaterial = 2;
constexpr int32_t kKindGlobal = 3;

// The C run time's case folding: ASCII letters only.
bool EqualNoCase(const char* a, const char* b)
{
    // Both characters are folded before they are compared, so 'W' (87) becomes 'w' (119). The end
    // test needs just one side because the two are known to be equal by then; a shorter string
    // fails at its terminator.
    for (;; ++a, ++b)
    {
        char ca = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a + 32) : *a;
        char cb = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b + 32) : *b;
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

// The index of text in the table compared without regard to case, or -1.
template <size_t N> int32_t FindNoCase(const char* text, const char* const (&table)[N])
{
    // Callers add the result to a base code, so the order of a table is part of its meaning:
    // moving an entry changes the code it yields.
    for (size_t i = 0; i < N; ++i)
        if (EqualNoCase(text, table[i]))
            return static_cast<int32_t>(i);
    return -1;
}

// Gives the kind named by a parameter's "Object" string annotation. A missing annotation, one that
// is not a string, or an unknown name gives kKindNone, which callers treat as "not stated" and not
// as an error.
int32_t ObjectKind(ID3DXEffect& effect, D3DXHANDLE hParameter)
{
    D3DXHANDLE hAnnotation = effect.GetAnnotationByName(hParameter, "Object");
    D3DXPARAMETER_DESC desc = {};
    LPCSTR text = nullptr;
    if (hAnnotation == nullptr || FAILED(effect.GetParameterDesc(hAnnotation, &desc)) || desc.Type != D3DXPT_STRING ||
        FAILED(effect.GetString(hAnnotation, &text)) || text == nullptr)
        return kKindNone;
    static const char* const kKinds[] = {"Camera",   "Light", "DirectionalLight", "PointLight", "SpotLight",
                                         "Material", "Global"};
    // Runs parallel to kKinds: "SpotLight" is entry 4 there and entry 4 here is kKindLight. A new
    // name needs an entry at the same place in both tables.
    static const int32_t kKindOf[] = {kKindCamera, kKindLight,    kKindLight, kKindLight,
                                      kKindLight,  kKindMaterial, kKindGlobal};
    const int32_t found = FindNoCase(text, kKinds);
    return found < 0 ? kKindNone : kKindOf[found];
}

// A scalar integer annotation, or fallback when there is none of that class and type.
int32_t IntAnnotation(ID3DXEffect& effect, D3DXHANDLE hObject, const char* name, int32_t fallback, bool& found)
{
    // The flag is separate from the value because a fallback such as -1 can also be written in the
    // effect itself. Every failure path leaves it false.
    found = false;
    D3DXHANDLE hAnnotation = effect.GetAnnotationByName(hObject, name);
    D3DXPARAMETER_DESC desc = {};
    INT value = 0;
    if (hAnnotation == nullptr || FAILED(effect.GetParameterDesc(hAnnotation, &desc)) || desc.Class != D3DXPC_SCALAR ||
        desc.Type != D3DXPT_INT || FAILED(effect.GetInt(hAnnotation, &value)))
        return fallback;
    found = true;
    return value;
}

// The code of a scalar, vector or matrix parameter by its semantic, kind and index; -1 when none fits.
int32_t ParameterCode(const D3DXPARAMETER_DESC& desc, int32_t kind, int32_t index, int32_t textureIndex)
{
    // A parameter without a semantic cannot be matched to anything, so it is refused before the
    // class is looked at.
    if (desc.Semantic == nullptr || desc.Semantic[0] == 0)
        return -1;
    const char* semantic = desc.Semantic;
    if (desc.Class == D3DXPC_MATRIX_ROWS && desc.Type == D3DXPT_FLOAT)
    {
        // The position in this table is returned as the code itself, with no base added, so the
        // order must agree with the matrix codes.
        static const char* const kMatrices[] = {"World",
                                                "View",
                                                "Projection",
                                                "WorldView",
                                                "WorldViewProjection",
                                                "WorldInverse",
                                                "WorldInverseTranspose",
                                                "WorldTranspose",
                                                "ViewInverse",
                                                "ViewInverseTranspose",
                                                "ViewTranspose",
                                                "WorldViewInverseTranspose",
                                                "WorldViewTranspose"};
        const int32_t found = FindNoCase(semantic, kMatrices);
        if (found >= 0)
            return found;
        // A texture transform takes its number from the parameter's own "Index" annotation, not
        // from its place in an array. Index 3 gives V_SHADER_PARAMETER_TEXTURE_TRANSFORM0 + 3; a
        // missing index arrives as -1 and is refused.
        if (EqualNoCase(semantic, "Texture") && textureIndex >= 0 && textureIndex < 8)
            return V_SHADER_PARAMETER_TEXTURE_TRANSFORM0 + textureIndex;
        return -1;
    }
    if (desc.Class == D3DXPC_VECTOR && desc.Type == D3DXPT_FLOAT)
    {
        // These two semantics are tested before the kind, so they match whatever object the
        // parameter belongs to.
        if (EqualNoCase(semantic, "FogSettings"))
            return V_SHADER_PARAMETER_FOG_SETTINGS;
        if (EqualNoCase(semantic, "ProjectedTextureDirection"))
            return V_SHADER_PARAMETER_PROJECTED_TEXTURE_DIRECTION;
        // The kind settles semantics that several objects share: "Ambient" is a different code for
        // a material, for the global settings and for a light. Without a kind no other vector can
        // be bound.
        switch (kind)
        {
        case kKindCamera:
        {
            static const char* const kCamera[] = {"Position", "Direction"};
            const int32_t found = FindNoCase(semantic, kCamera);
            return found < 0 ? -1 : V_SHADER_PARAMETER_CAMERA_POSITION + found;
        }
        case kKindMaterial:
        {
            static const char* const kMaterial[] = {"Diffuse", "Ambient", "Specular"};
            const int32_t found = FindNoCase(semantic, kMaterial);
            return found < 0 ? -1 : V_SHADER_PARAMETER_MATERIAL_DIFFUSE + found;
        }
        case kKindGlobal:
        {
            static const char* const kGlobal[] = {"Ambient", "TextureFactor"};
            const int32_t found = FindNoCase(semantic, kGlobal);
            return found < 0 ? -1 : V_SHADER_PARAMETER_GLOBAL_AMBIENT + found;
        }
        case kKindLight:
        {
            // The members of a light record in their order; "Range" (offset 5) is the scalar one.
            static const char* const kLight[] = {"Position",    "Direction",      "Diffuse",
                                                 "Ambient",     "Specular",       "",
                                                 "Attenuation", "SpotParameters", "CylinderParameters"};
            const int32_t found = FindNoCase(semantic, kLight);
            // A light needs an array index, so a light parameter outside an array arrives with -1
            // and is refused. Entry 5 is rejected because that slot of the record is a scalar and
            // is handled in the scalar branch below.
            if (found < 0 || found == 5 || index < 0 || index >= static_cast<int32_t>(V_MAX_SHADER_LIGHTS))
                return -1;
            // For example "Diffuse" in element 2 of a light array is entry 2 of the table, which
            // gives V_SHADER_PARAMETER_LIGHT0 + 2 * V_SHADER_PARAMETER_LIGHT_STRIDE + 2.
            return V_SHADER_PARAMETER_LIGHT0 + V_SHADER_PARAMETER_LIGHT_STRIDE * index + found;
        }
        default:
            return -1;
        }
    }
    if (desc.Class == D3DXPC_SCALAR && desc.Type == D3DXPT_FLOAT)
    {
        // The power takes the slot after the three material colours, which use offsets 0 to 2 from
        // the same base.
        if (kind == kKindMaterial && EqualNoCase(semantic, "SpecularPower"))
            return V_SHADER_PARAMETER_MATERIAL_DIFFUSE + 3;
        // Fills offset 5 of the light record, the slot the vector table leaves out, under the same
        // limits on the index.
        if (kind == kKindLight && EqualNoCase(semantic, "Range") && index >= 0 &&
            index < static_cast<int32_t>(V_MAX_SHADER_LIGHTS))
            return V_SHADER_PARAMETER_LIGHT0 + V_SHADER_PARAMETER_LIGHT_STRIDE * index + 5;
        // Time values are accepted with no stated object, or under a camera or the global
        // settings. Under a material or a light they give -1.
        if (kind == kKindNone || kind == kKindCamera || kind == kKindGlobal)
        {
            static const char* const kTime[] = {"Time", "TimeSin", "TimeCos"};
            const int32_t found = FindNoCase(semantic, kTime);
            return found < 0 ? -1 : V_SHADER_PARAMETER_TIME + found;
        }
        return -1;
    }
    // The light counts depend on the semantic alone; neither the kind nor an index is consulted.
    if (desc.Class == D3DXPC_SCALAR && desc.Type == D3DXPT_INT)
    {
        static const char* const kCounts[] = {"DirectionalLightCount", "PointLightCount", "SpotLightCount"};
        const int32_t found = FindNoCase(semantic, kCounts);
        return found < 0 ? -1 : V_SHADER_PARAMETER_DIRECTIONAL_LIGHT_COUNT + found;
    }
    return -1;
}

bool IsTextureType(D3DXPARAMETER_TYPE type)
{
    // Relies on the texture types being consecutive in D3DXPARAMETER_TYPE, from the plain texture
    // through 1D, 2D and 3D to the cube texture.
    return type >= D3DXPT_TEXTURE && type <= D3DXPT_TEXTURECUBE;
}
} // namespace

// Compares what the vertex shaders read, not the handle, level, shader versions or pixel shader.
// Two techniques without a vertex shader are equal, and one with and one without are not.
bool V_TechniqueData::operator==(const V_TechniqueData& other) const
{
    if (!m_HasVertexShader || !other.m_HasVertexShader)
        return m_HasVertexShader == other.m_HasVertexShader;
    return m_UsesPosition == other.m_UsesPosition && m_UsesTransformedPosition == other.m_UsesTransformedPosition &&
           m_UsesBlending == other.m_UsesBlending && m_UsesNormal == other.m_UsesNormal &&
           m_UsesDiffuse == other.m_UsesDiffuse && m_UsesSpecular == other.m_UsesSpecular &&
           m_UsesTangent == other.m_UsesTangent && m_UsesBinormal == other.m_UsesBinormal &&
           m_NumTextureCoordinates == other.m_NumTextureCoordinates;
}

V_ShaderEffect::V_ShaderEffect()
{
    // The full capacity is set aside once here; Reset and BuildParameterMappings clear the list
    // and do not size it again.
    m_ParameterMappings.Init(kMaxParameterMappings, 0);
}

V_ShaderEffect::~V_ShaderEffect()
{
    ReleaseBuffer();
    m_ParameterMappings.Destroy();
}

// Returns the object to its unloaded state without releasing anything. The effect and the lists
// must have gone through ReleaseBuffer first, because the pointers are simply overwritten here.
void V_ShaderEffect::Reset()
{
    V_Resource::Reset();
    m_CurrentLOD = -1;
    m_RecordedSize = 0;
    m_pDirect3DEffect = nullptr;
    m_VertexFlags = 0;
    m_hCurrentTechnique = nullptr;
    m_IsTechniqueDirty = true;
    m_ParameterMappings.Clear();
    // Not freed here: ReleaseBuffer frees the lists.
    m_pTechniqueDataLists = nullptr;
    m_NumTechniqueDataLists = 0;
}

// Gives back what a load created. The technique handles belong to the Direct3D effect, so the
// current handle is dropped along with it and the technique is marked for a new choice.
void V_ShaderEffect::ReleaseBuffer()
{
    m_RecordedSize = 0;
    if (m_pDirect3DEffect != nullptr)
    {
        m_pDirect3DEffect->Release();
        m_pDirect3DEffect = nullptr;
    }
    m_hCurrentTechnique = nullptr;
    m_IsTechniqueDirty = true;
    V_FreeArray(m_pTechniqueDataLists);
    m_NumTechniqueDataLists = 0;
}

// Makes one list for each detail level the manager allows. It refuses an object that already has
// lists, so a loaded effect must be released before it can be loaded again.
bool V_ShaderEffect::AllocateTechniqueLists()
{
    V_ASSERT(m_pTechniqueDataLists == nullptr);
    const uint32_t levels = V_ShaderEffectManager::m_MaxLODLevels;
    if (m_pTechniqueDataLists != nullptr || levels == 0 || levels == V_MAX_ULONG)
        return false;
    m_pTechniqueDataLists = V_NewArray<V_CopyList<V_TechniqueData>>(levels, V_THIS_FILE, __LINE__);
    V_ASSERT(m_pTechniqueDataLists);
    if (m_pTechniqueDataLists == nullptr)
        return false;
    // The count is kept beside the array, and later lookups check against it as well as against
    // the manager's maximum.
    m_NumTechniqueDataLists = levels;
    return true;
}

bool V_ShaderEffect::LoadFromFile(const V_String& fileName)
{
    return LoadFromFile(fileName, nullptr);
}

bool V_ShaderEffect::LoadFromFile(const V_String& fileName, V_Ark* pArchive)
{
    // A refusal here returns without ReleaseBuffer, so an effect that is already loaded keeps what
    // it has.
    if (!AllocateTechniqueLists())
        return false;
    V_File file;
    bool opened = false;
    if (pArchive != nullptr)
        opened = file.OpenForReadFrom(fileName.GetBuffer(), V_File::FindArchive(pArchive));
    else
        opened = file.OpenForRead(fileName.GetBuffer());
    const bool loaded = opened && CreateFromFile(file);
    file.Close();
    // What a failed load created goes before the object returns to its pool.
    if (!loaded)
        ReleaseBuffer();
    return loaded;
}

bool V_ShaderEffect::LoadFromArchive(uint32_t resourceID, V_Ark* pArchive)
{
    V_ASSERT(pArchive != nullptr);
    if (pArchive == nullptr)
        return false;
    // The identifier is stored before anything can fail in the load, so it stays set even when the
    // load does not succeed.
    m_ResourceID = resourceID;
    if (!AllocateTechniqueLists())
        return false;
    V_File file;
    const bool loaded = file.OpenInArchive(resourceID, V_File::FindArchive(pArchive)) && CreateFromFile(file);
    file.Close();
    if (!loaded)
        ReleaseBuffer();
    return loaded;
}

// Effects are loaded but not written, so saving reports failure whatever the name.
bool V_ShaderEffect::SaveToFile(const V_String&)
{
    return false;
}

// Runs the steps of a load in the order they depend on each other: read, compile, build the
// technique lists, build the parameter mappings, then choose a level. On failure it may leave an
// effect or filled lists behind, which both loaders clear with ReleaseBuffer.
bool V_ShaderEffect::CreateFromFile(V_File& file)
{
    uint32_t size = 0;
    if (!file.IsOpen() || !file.GetSize(size) || size == 0)
        return false;
    std::vector<char> buffer(size);
    if (!file.Read(buffer.data(), 1, size))
        return false;
    V_String name;
    file.GetFileName(name);
    // The include handler is called from inside D3DXCreateEffect and has no other way to learn
    // which effect is asking, so the name must be in place before the compile.
    V_ShaderEffectIncludeHandler::m_ParentFileName = name;
    IDirect3DDevice9* pD3DDevice = V_Rasterizer::GetDirect3DDevice();
    V_ASSERT(pD3DDevice);
    V_ASSERT(m_pDirect3DEffect == nullptr);
    HRESULT result = E_FAIL;
    ID3DXBuffer* pErrors = nullptr;
    if (pD3DDevice != nullptr && m_pDirect3DEffect == nullptr)
        result = D3DXCreateEffect(pD3DDevice, buffer.data(), size, nullptr, &m_IncludeHandler, 0, nullptr,
                                  &m_pDirect3DEffect, &pErrors);
    // Cleared whether or not the compile worked, so that a later include is not looked up beside
    // this effect.
    V_ShaderEffectIncludeHandler::m_ParentFileName.Clear();
    // The compiler's message says where and what; the one who wrote the effect needs it.
    if (pErrors != nullptr)
    {
        V_String message;
        message.Format(u"Shader effect %s did not compile: ", name.GetBuffer());
        message.AppendAnsi(static_cast<const char*>(pErrors->GetBufferPointer()));
        message.AppendAnsi("\n");
        V_Debug::OutputString(message.GetBuffer());
        pErrors->Release();
    }
    if (FAILED(result))
        return false;
    V_ASSERT(m_pDirect3DEffect);
    if (m_pDirect3DEffect == nullptr || !BuildTechniqueDataLists() || !BuildParameterMappings())
        return false;
    // Starts from no technique and the highest level that has one. SetLOD marks the technique
    // dirty, so the first UpdateTechnique makes the real choice. An effect without any usable
    // technique still loads, with level -1 and no technique.
    m_hCurrentTechnique = nullptr;
    SetLOD(V_ShaderEffectManager::m_MaxLODLevels - 1);
    SetVertexFlags(0);
    return true;
}

// Stores the level that can be used, not the one asked for. If levels 0 and 2 have techniques,
// asking for 1 stores 0 and asking for 3 stores 2. The technique itself changes at the next
// UpdateTechnique.
void V_ShaderEffect::SetLOD(uint32_t LODLevel)
{
    V_ASSERT(LODLevel != V_MAX_ULONG);
    V_ASSERT(LODLevel < V_ShaderEffectManager::m_MaxLODLevels);
    if (LODLevel == V_MAX_ULONG || LODLevel >= V_ShaderEffectManager::m_MaxLODLevels)
        return;
    m_CurrentLOD = GetAvailableLOD(LODLevel);
    m_IsTechniqueDirty = true;
}

int32_t V_ShaderEffect::GetAvailableLOD(uint32_t desiredLOD) const
{
    V_ASSERT(desiredLOD < V_ShaderEffectManager::m_MaxLODLevels);
    if (m_pTechniqueDataLists == nullptr)
        return -1;
    // Searches downwards only, so a caller gets the level it asked for or a lower one. The null
    // test above also protects the subtraction, since the lists and their count are set together
    // and the count is then at least 1.
    for (int32_t lod = static_cast<int32_t>(std::min(desiredLOD, m_NumTechniqueDataLists - 1)); lod >= 0; --lod)
        if (!m_pTechniqueDataLists[lod].IsEmpty())
            return lod;
    return -1;
}

int32_t V_ShaderEffect::GetAvailableLOD() const
{
    return GetAvailableLOD(V_ShaderEffectManager::m_MaxLODLevels - 1);
}

void V_ShaderEffect::SetVertexFlags(DWORD vertexFlags)
{
    // Unchanged flags return early and save a new search through the techniques on the next
    // update.
    if (vertexFlags == m_VertexFlags)
        return;
    m_VertexFlags = vertexFlags;
    m_IsTechniqueDirty = true;
}

// Turns fixed vertex format flags into the same form as a technique's needs, so the two can be
// compared. For example 0x212 (XYZ, normal, two texture sets) gives position, normal and 2
// coordinate sets.
V_TechniqueData V_ShaderEffect::MakeInputData(DWORD vertexFlags, int32_t LOD)
{
    V_TechniqueData input;
    input.m_LOD = LOD;
    // The position formats share one masked field and are not independent bits, so they are
    // compared as whole values. Any other nonzero format counts as blending.
    const DWORD position = vertexFlags & D3DFVF_POSITION_MASK;
    input.m_UsesPosition = position == D3DFVF_XYZ;
    input.m_UsesTransformedPosition = position == D3DFVF_XYZRHW;
    input.m_UsesBlending = position != 0 && position != D3DFVF_XYZ && position != D3DFVF_XYZRHW;
    input.m_UsesNormal = (vertexFlags & D3DFVF_NORMAL) != 0;
    input.m_UsesDiffuse = (vertexFlags & D3DFVF_DIFFUSE) != 0;
    input.m_UsesSpecular = (vertexFlags & D3DFVF_SPECULAR) != 0;
    const DWORD texCount = (vertexFlags & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field is four bits wide and could hold up to 15, so any value with bit 3 set is
    // taken as 8, the most the format allows.
    input.m_NumTextureCoordinates = (texCount & 8) != 0 ? 8 : texCount;
    return input;
}

// Does the deferred work of SetLOD and SetVertexFlags, so several changes before a draw cost one
// search. When nothing fits, the current technique becomes null and BeginShader then fails with
// E_FAIL.
void V_ShaderEffect::UpdateTechnique()
{
    if (!m_IsTechniqueDirty)
        return;
    const V_TechniqueData input = MakeInputData(m_VertexFlags, m_CurrentLOD);
    const V_TechniqueData* pBestTechniqueData = FindBestTechniqueData(input);
    if (pBestTechniqueData != nullptr)
        V_ASSERT(pBestTechniqueData->m_hTechniqueHandle);
    SetTechnique(pBestTechniqueData != nullptr ? pBestTechniqueData->m_hTechniqueHandle : nullptr);
    m_IsTechniqueDirty = false;
}

void V_ShaderEffect::SetTechnique(D3DXHANDLE hTechnique)
{
    if (hTechnique == m_hCurrentTechnique)
        return;
    m_hCurrentTechnique = hTechnique;
    // A null handle is recorded here but not passed on, so the Direct3D effect keeps the technique
    // it had.
    if (hTechnique != nullptr && m_pDirect3DEffect != nullptr)
        m_pDirect3DEffect->SetTechnique(hTechnique);
    // The manager tracks dirty parameters for the current effect, so an effect that is not current
    // has nothing to mark.
    if (V_ShaderEffectManager::GetCurrentShaderEffect() == this)
        V_ShaderEffectManager::MarkAllParametersDirty();
}

const V_CopyList<V_TechniqueData>* V_ShaderEffect::GetTechniqueDataList(uint32_t LOD) const
{
    return m_pTechniqueDataLists != nullptr && LOD < m_NumTechniqueDataLists ? &m_pTechniqueDataLists[LOD] : nullptr;
}

// Looks from the input's level down to 0 for the technique that leaves the fewest vertex
// components unused. A technique that needs something the input does not have is out. On equal
// scores the first one found stays, which favours the higher level and then the earlier list
// entry.
const V_TechniqueData* V_ShaderEffect::FindBestTechniqueData(const V_TechniqueData& inputData)
{
    V_ASSERT(inputData.m_LOD < static_cast<int32_t>(V_ShaderEffectManager::m_MaxLODLevels));
    V_ASSERT(m_pTechniqueDataLists);
    if (m_pTechniqueDataLists == nullptr || inputData.m_LOD < 0 ||
        inputData.m_LOD >= static_cast<int32_t>(m_NumTechniqueDataLists))
        return nullptr;
    const V_TechniqueData* pBest = nullptr;
    uint32_t bestScore = 0;
    // True when the second side uses something the first does not offer. It is called with the
    // arguments one way to reject a technique and the other way round to count unused input.
    const auto lacks = [](bool input, bool technique) { return technique && !input; };
    for (int32_t lod = inputData.m_LOD; lod >= 0; --lod)
    {
        V_CopyList<V_TechniqueData>& list = m_pTechniqueDataLists[lod];
        V_CopyList<V_TechniqueData>::Node* node = nullptr;
        for (const V_TechniqueData* p = list.GetHead(node); p != nullptr; p = list.GetNextNode(node))
        {
            const V_TechniqueData& t = *p;
            if (!t.m_HasVertexShader)
            {
                // A technique without a vertex shader states no vertex needs, so it serves as a
                // fallback: the first one is kept until a technique with a fitting vertex shader
                // turns up.
                if (pBest == nullptr)
                    pBest = &t;
                continue;
            }
            if (lacks(inputData.m_UsesPosition, t.m_UsesPosition) ||
                lacks(inputData.m_UsesTransformedPosition, t.m_UsesTransformedPosition) ||
                lacks(inputData.m_UsesBlending, t.m_UsesBlending) || lacks(inputData.m_UsesNormal, t.m_UsesNormal) ||
                lacks(inputData.m_UsesDiffuse, t.m_UsesDiffuse) || lacks(inputData.m_UsesSpecular, t.m_UsesSpecular) ||
                lacks(inputData.m_UsesTangent, t.m_UsesTangent) || lacks(inputData.m_UsesBinormal, t.m_UsesBinormal) ||
                t.m_NumTextureCoordinates > inputData.m_NumTextureCoordinates)
                continue;
            // One point for each component the technique ignores and one for each spare coordinate
            // set. For input with position, normal, diffuse and 2 sets, a technique using
            // position, normal and 1 set scores 2, and one using all of it scores 0 and wins. The
            // subtraction cannot wrap, because techniques with more sets were skipped above.
            const uint32_t score =
                static_cast<uint32_t>(lacks(t.m_UsesPosition, inputData.m_UsesPosition)) +
                lacks(t.m_UsesTransformedPosition, inputData.m_UsesTransformedPosition) +
                lacks(t.m_UsesBlending, inputData.m_UsesBlending) + lacks(t.m_UsesNormal, inputData.m_UsesNormal) +
                lacks(t.m_UsesDiffuse, inputData.m_UsesDiffuse) + lacks(t.m_UsesSpecular, inputData.m_UsesSpecular) +
                lacks(t.m_UsesTangent, inputData.m_UsesTangent) + lacks(t.m_UsesBinormal, inputData.m_UsesBinormal) +
                (inputData.m_NumTextureCoordinates - t.m_NumTextureCoordinates);
            // A fallback without a vertex shader has no score, so it is replaced whatever
            // bestScore holds. Among scored techniques the comparison is strict, which keeps the
            // earlier one on a tie.
            if (pBest == nullptr || !pBest->m_HasVertexShader || score < bestScore)
            {
                pBest = &t;
                bestScore = score;
            }
        }
    }
    return pBest;
}

// Finds a technique with the same vertex needs in exactly the input's level; unlike
// FindBestTechniqueData it neither scores nor falls back to lower levels.
const V_TechniqueData* V_ShaderEffect::FindTechniqueData(const V_TechniqueData& inputData)
{
    V_ASSERT(inputData.m_hTechniqueHandle);
    V_ASSERT(inputData.m_LOD < static_cast<int32_t>(V_ShaderEffectManager::m_MaxLODLevels));
    V_ASSERT(m_pTechniqueDataLists);
    if (m_pTechniqueDataLists == nullptr || inputData.m_LOD < 0 ||
        inputData.m_LOD >= static_cast<int32_t>(m_NumTechniqueDataLists))
        return nullptr;
    V_CopyList<V_TechniqueData>& list = m_pTechniqueDataLists[inputData.m_LOD];
    V_CopyList<V_TechniqueData>::Node* node = nullptr;
    for (const V_TechniqueData* p = list.GetHead(node); p != nullptr; p = list.GetNextNode(node))
        if (*p == inputData)
            return p;
    return nullptr;
}

// Reduces a vertex format to the parts the best technique reads at the current level. When no
// technique fits, the flags come back unchanged. The search leaves the current technique and the
// dirty flag alone.
DWORD V_ShaderEffect::GetRequiredVertexFlags(DWORD vertexFlags)
{
    const V_TechniqueData* t = FindBestTechniqueData(MakeInputData(vertexFlags, m_CurrentLOD));
    if (t == nullptr)
        return vertexFlags;
    DWORD required = 0;
    // The position field is copied whole, since its value names one format and cannot be split
    // into bits.
    if (t->m_UsesPosition || t->m_UsesTransformedPosition || t->m_UsesBlending)
        required |= vertexFlags & D3DFVF_POSITION_MASK;
    if (t->m_UsesNormal)
        required |= vertexFlags & D3DFVF_NORMAL;
    if (t->m_UsesDiffuse)
        required |= vertexFlags & D3DFVF_DIFFUSE;
    if (t->m_UsesSpecular)
        required |= vertexFlags & D3DFVF_SPECULAR;
    const uint32_t count = std::min<uint32_t>(t->m_NumTextureCoordinates, 8);
    // The count is the technique's own, not the input's. If the vertices have 3 sets and the
    // technique reads 1, the result holds a count of 1 and just the size bits 16 and 17.
    required |= count << D3DFVF_TEXCOUNT_SHIFT;
    // Each coordinate set's size takes two bits from bit 16 on.
    for (uint32_t set = 0; set < count; ++set)
        required |= vertexFlags & (3u << (16 + set * 2));
    return required;
}

// Fills the lists AllocateTechniqueLists made, one entry for each distinct set of vertex needs in
// a level. A technique that cannot be used is skipped and does not fail the load; false comes back
// for a missing effect or lists, or when the effect cannot be described.
bool V_ShaderEffect::BuildTechniqueDataLists()
{
    if (m_pDirect3DEffect == nullptr || m_pTechniqueDataLists == nullptr)
        return false;
    for (uint32_t lod = 0; lod < m_NumTechniqueDataLists; ++lod)
        m_pTechniqueDataLists[lod].Clear();
    D3DXEFFECT_DESC effectDesc = {};
    if (FAILED(m_pDirect3DEffect->GetDesc(&effectDesc)))
        return false;
    for (UINT i = 0; i < effectDesc.Techniques; ++i)
    {
        D3DXHANDLE hTechnique = m_pDirect3DEffect->GetTechnique(i);
        V_ASSERT(hTechnique);
        // Validation asks whether the device can run the technique, so what is filed depends on
        // the hardware in use.
        if (hTechnique == nullptr || FAILED(m_pDirect3DEffect->ValidateTechnique(hTechnique)))
            continue;
        V_TechniqueData techniqueData;
        techniqueData.m_hTechniqueHandle = hTechnique;
        bool hasLOD = false;
        techniqueData.m_LOD = IntAnnotation(*m_pDirect3DEffect, hTechnique, "LOD", -1, hasLOD);
        // The cast turns a negative level into a very large number, so one comparison rejects both
        // ends. What passes is a valid index into the lists.
        if (!hasLOD || static_cast<uint32_t>(techniqueData.m_LOD) >= V_ShaderEffectManager::m_MaxLODLevels)
        {
            // -1 is "no level" and skipped quietly; another negative value is a fault of the effect.
            if (hasLOD && techniqueData.m_LOD < -1)
                V_ASSERT(techniqueData.m_LOD < static_cast<int32_t>(V_ShaderEffectManager::m_MaxLODLevels));
            continue;
        }
        D3DXTECHNIQUE_DESC techniqueDesc = {};
        if (FAILED(m_pDirect3DEffect->GetTechniqueDesc(hTechnique, &techniqueDesc)))
            continue;
        // The vertex needs come from the first pass whose vertex shader inputs can be read, after
        // which the loop ends. Passes before it can still contribute a pixel shader.
        for (UINT p = 0; p < techniqueDesc.Passes; ++p)
        {
            D3DXHANDLE hTechniquePass = m_pDirect3DEffect->GetPass(hTechnique, p);
            V_ASSERT(hTechniquePass);
            D3DXPASS_DESC passDesc = {};
            if (hTechniquePass == nullptr || FAILED(m_pDirect3DEffect->GetPassDesc(hTechniquePass, &passDesc)))
                continue;
            if (passDesc.pPixelShaderFunction != nullptr)
            {
                techniqueData.m_HasPixelShader = true;
                techniqueData.m_PixelShaderVersion = D3DXGetShaderVersion(passDesc.pPixelShaderFunction);
            }
            if (passDesc.pVertexShaderFunction == nullptr)
                continue;
            techniqueData.m_HasVertexShader = true;
            techniqueData.m_VertexShaderVersion = D3DXGetShaderVersion(passDesc.pVertexShaderFunction);
            D3DXSEMANTIC semantics[MAXD3DDECLLENGTH];
            UINT count = MAXD3DDECLLENGTH;
            if (FAILED(D3DXGetShaderInputSemantics(passDesc.pVertexShaderFunction, semantics, &count)))
                continue;
            for (UINT s = 0; s < count && s < MAXD3DDECLLENGTH; ++s)
            {
                switch (semantics[s].Usage)
                {
                case D3DDECLUSAGE_POSITION:
                    techniqueData.m_UsesPosition = true;
                    break;
                case D3DDECLUSAGE_POSITIONT:
                    techniqueData.m_UsesTransformedPosition = true;
                    break;
                case D3DDECLUSAGE_BLENDWEIGHT:
                case D3DDECLUSAGE_BLENDINDICES:
                    techniqueData.m_UsesBlending = true;
                    break;
                case D3DDECLUSAGE_NORMAL:
                    techniqueData.m_UsesNormal = true;
                    break;
                case D3DDECLUSAGE_TEXCOORD:
                    // Counts each texture-coordinate input of the shader, so inputs TEXCOORD0 and
                    // TEXCOORD2 give 2 and not 3.
                    ++techniqueData.m_NumTextureCoordinates;
                    break;
                case D3DDECLUSAGE_TANGENT:
                    techniqueData.m_UsesTangent = true;
                    break;
                case D3DDECLUSAGE_BINORMAL:
                    techniqueData.m_UsesBinormal = true;
                    break;
                case D3DDECLUSAGE_COLOR:
                    // Colour 0 is the diffuse colour of the vertex format; any other colour input
                    // is taken as specular.
                    if (semantics[s].UsageIndex == 0)
                        techniqueData.m_UsesDiffuse = true;
                    else
                        techniqueData.m_UsesSpecular = true;
                    break;
                default:
                    break;
                }
            }
            break;
        }
        V_CopyList<V_TechniqueData>& list = m_pTechniqueDataLists[techniqueData.m_LOD];
        // Within a level the first technique stays when a later one matches it, so the order of
        // techniques in the effect file matters.
        if (list.Find(techniqueData) == nullptr)
            list.AddTail(techniqueData);
    }
    return true;
}

bool V_ShaderEffect::AddMapping(D3DXHANDLE hParameter, int32_t code)
{
    // The list has room for one mapping per code and does not grow: an effect that binds more is refused.
    if (m_ParameterMappings.GetSize() >= kMaxParameterMappings)
    {
        // Remembered in a flag because BindParameter also returns false for a parameter that
        // simply has no code. BuildParameterMappings needs to tell the two apart.
        m_HasTooManyMappings = true;
        return false;
    }
    m_ParameterMappings.AddTail({hParameter, code});
    return true;
}

// Walks down through arrays and structures to the plain parameters and maps those. The array index
// and the object kind are handed down, so member "Diffuse" of element 2 in a light array is looked
// up with index 2 and the light kind. False stops the walk of the enclosing array or structure,
// but mappings already added stay.
bool V_ShaderEffect::BindParameter(D3DXHANDLE hParameter, int32_t index, int32_t kind)
{
    D3DXPARAMETER_DESC desc = {};
    if (FAILED(m_pDirect3DEffect->GetParameterDesc(hParameter, &desc)))
        return false;
    // A kind found further out wins: the annotation of a member is read only when nothing above it
    // named a kind.
    if (kind == kKindNone)
        kind = ObjectKind(*m_pDirect3DEffect, hParameter);
    // An index of -1 means no array has been entered yet. Inside an array this test fails, so an
    // array within an array element is not opened and the outer index is kept.
    if (index == -1 && desc.Elements > 0)
    {
        for (UINT i = 0; i < desc.Elements; ++i)
        {
            D3DXHANDLE hArrayParameter = m_pDirect3DEffect->GetParameterElement(hParameter, i);
            V_ASSERT(hArrayParameter);
            if (hArrayParameter == nullptr || !BindParameter(hArrayParameter, static_cast<int32_t>(i), kind))
                return false;
        }
        return true;
    }
    if (desc.Class == D3DXPC_STRUCT)
    {
        for (UINT i = 0; i < desc.StructMembers; ++i)
        {
            D3DXHANDLE hStructParameter = m_pDirect3DEffect->GetParameter(hParameter, i);
            V_ASSERT(hStructParameter);
            if (hStructParameter == nullptr || !BindParameter(hStructParameter, index, kind))
                return false;
        }
        return true;
    }
    // Literals and annotations cannot be set at run time, so there is nothing to map. They count
    // as success so that the other members of a structure are still visited.
    if ((desc.Flags & (D3DX_PARAMETER_LITERAL | D3DX_PARAMETER_ANNOTATION)) != 0)
        return true;
    bool found = false;
    // This is the parameter's own "Index" annotation, used for samplers and texture transforms.
    // The index argument is the place in an array and is used for lights.
    const int32_t ownIndex = IntAnnotation(*m_pDirect3DEffect, hParameter, "Index", -1, found);
    if (desc.Class == D3DXPC_OBJECT)
    {
        if (!IsTextureType(desc.Type) || ownIndex < 0 || ownIndex >= static_cast<int32_t>(V_SAMPLER_STAGE_TOTAL))
            return false;
        // A texture is mapped by its stage: index 2 gives V_SHADER_PARAMETER_SAMPLER0 + 2. Its
        // semantic and object kind play no part.
        return AddMapping(hParameter, V_SHADER_PARAMETER_SAMPLER0 + ownIndex);
    }
    if (desc.Class != D3DXPC_SCALAR && desc.Class != D3DXPC_VECTOR && desc.Class != D3DXPC_MATRIX_ROWS)
        return false;
    const int32_t code = ParameterCode(desc, kind, index, ownIndex);
    // The order matters: an unknown parameter, with code -1, must not reach the list or set the
    // overflow flag.
    return code >= 0 && AddMapping(hParameter, code);
}

// Rebuilds the mappings from the effect's top-level parameters. It depends on the compiled effect
// but not on the technique lists.
bool V_ShaderEffect::BuildParameterMappings()
{
    if (m_pDirect3DEffect == nullptr)
        return false;
    m_ParameterMappings.Clear();
    m_HasTooManyMappings = false;
    D3DXEFFECT_DESC effectDesc = {};
    if (FAILED(m_pDirect3DEffect->GetDesc(&effectDesc)))
        return false;
    for (UINT i = 0; i < effectDesc.Parameters; ++i)
    {
        D3DXHANDLE hTopLevelParameter = m_pDirect3DEffect->GetParameter(nullptr, i);
        V_ASSERT(hTopLevelParameter);
        // The result is ignored on purpose of the rule below: a parameter without a known meaning
        // does not fail the effect, while running out of room does.
        if (hTopLevelParameter != nullptr)
            BindParameter(hTopLevelParameter, -1, kKindNone);
    }
    return !m_HasTooManyMappings;
}

// Opens the sequence for one draw and reports how many passes to run. UpdateTechnique must have
// selected a technique first; without one the pass count is 0 and the result E_FAIL.
HRESULT V_ShaderEffect::BeginShader(UINT& numPasses)
{
    V_ASSERT(m_pDirect3DEffect);
    V_ASSERT(m_hCurrentTechnique);
    numPasses = 0;
    if (m_pDirect3DEffect == nullptr || m_hCurrentTechnique == nullptr)
        return E_FAIL;
    m_IsShaderProcessing = true;
    // With flags of 0, D3DX saves the device state here and restores it in End, so each successful
    // Begin needs its End.
    const HRESULT result = m_pDirect3DEffect->Begin(&numPasses, 0);
    if (FAILED(result))
        V_Rasterizer::ReportError(220, result);
    return result;
}

HRESULT V_ShaderEffect::BeginShaderPass(UINT pass)
{
    V_ASSERT(m_pDirect3DEffect);
    V_ASSERT(m_hCurrentTechnique);
    V_ASSERT(m_IsShaderProcessing);
    if (m_pDirect3DEffect == nullptr)
        return E_FAIL;
    const HRESULT result = m_pDirect3DEffect->BeginPass(pass);
    if (FAILED(result))
        V_Rasterizer::ReportError(222, result);
    return result;
}

// Sends parameter values set since BeginPass to the device. D3DX needs this call when a value
// changes inside an active pass; values set before the pass are sent by BeginPass.
HRESULT V_ShaderEffect::CommitChanges()
{
    V_ASSERT(m_pDirect3DEffect);
    V_ASSERT(m_hCurrentTechnique);
    V_ASSERT(m_IsShaderProcessing);
    if (m_pDirect3DEffect == nullptr)
        return E_FAIL;
    const HRESULT result = m_pDirect3DEffect->CommitChanges();
    if (FAILED(result))
        V_Rasterizer::ReportError(224, result);
    return result;
}

HRESULT V_ShaderEffect::EndShaderPass()
{
    V_ASSERT(m_pDirect3DEffect);
    V_ASSERT(m_hCurrentTechnique);
    V_ASSERT(m_IsShaderProcessing);
    if (m_pDirect3DEffect == nullptr)
        return E_FAIL;
    const HRESULT result = m_pDirect3DEffect->EndPass();
    if (FAILED(result))
        V_Rasterizer::ReportError(223, result);
    return result;
}

HRESULT V_ShaderEffect::EndShader()
{
    V_ASSERT(m_pDirect3DEffect);
    V_ASSERT(m_hCurrentTechnique);
    V_ASSERT(m_IsShaderProcessing);
    HRESULT result = E_FAIL;
    if (m_pDirect3DEffect != nullptr)
    {
        result = m_pDirect3DEffect->End();
        if (FAILED(result))
            V_Rasterizer::ReportError(221, result);
    }
    // Lowered even when End fails or there is no effect, so the next effect can begin from a clear
    // flag.
    m_IsShaderProcessing = false;
    return result;
}

// D3DX must let go of its device resources before a lost device can be reset. The effect, its
// handles and the mappings stay, so no reload is needed.
void V_ShaderEffect::OnLostDevice()
{
    if (m_pDirect3DEffect != nullptr)
        m_pDirect3DEffect->OnLostDevice();
}

// The counterpart of OnLostDevice, to be called after the device has been reset and before the
// effect draws again.
void V_ShaderEffect::OnResetDevice()
{
    if (m_pDirect3DEffect != nullptr)
        m_pDirect3DEffect->OnResetDevice();
}

// Candidates on disk first (as named, beside the effect, in the start folder), then the shader-effect archive by
// file name alone.
HRESULT V_ShaderEffectIncludeHandler::Open(D3DXINCLUDE_TYPE, LPCSTR pFileName, LPCVOID, LPCVOID* ppData, UINT* pBytes)
{
    if (pFileName == nullptr || ppData == nullptr || pBytes == nullptr)
        return E_FAIL;
    *ppData = nullptr;
    *pBytes = 0;
    V_PathName name;
    name.AppendAnsi(pFileName);
    V_PathName besideParent;
    // Without a parent name there is no folder to look in, and the candidate list below gets a
    // null entry in its place.
    if (!m_ParentFileName.IsEmpty())
    {
        V_String folder;
        m_ParentFileName.GetFolder(folder, true);
        besideParent = folder;
        besideParent.Append(name);
    }
    V_PathName inStartFolder;
    inStartFolder.AppendWide(V_PathName::GetStartFolder());
    inStartFolder.AddTrailingBackslash();
    inStartFolder.Append(name);

    // Reads an opened file into a new buffer and passes it to D3DX through the output pointers.
    // They are set after the read has succeeded, so a failure leaves them at null and 0.
    const auto readWhole = [ppData, pBytes](V_File& file) -> HRESULT
    {
        uint32_t size = 0;
        const bool sized = file.GetSize(size);
        V_ASSERT_MSG(sized, u"success");
        if (!sized)
            return E_FAIL;
        // The extra byte keeps the allocation from being of size 0 for an empty file. It is not
        // counted in the size given to D3DX.
        char* pFileBuffer = V_NewArray<char>(size + 1, V_THIS_FILE, __LINE__);
        V_ASSERT(pFileBuffer);
        if (pFileBuffer == nullptr)
            return E_FAIL;
        if (size > 0 && !file.Read(pFileBuffer, 1, size))
        {
            V_DeleteArray(pFileBuffer);
            return E_FAIL;
        }
        *ppData = pFileBuffer;
        *pBytes = size;
        return S_OK;
    };

    const V_PathName* candidates[] = {&name, m_ParentFileName.IsEmpty() ? nullptr : &besideParent, &inStartFolder};
    for (const V_PathName* candidate : candidates)
    {
        if (candidate == nullptr || !V_File::FileExists(candidate->GetBuffer()))
            continue;
        V_File file;
        // The first candidate that exists decides the result. If it cannot be opened or read, the
        // include fails and no later place is tried.
        if (!file.OpenForRead(candidate->GetBuffer()))
            return E_FAIL;
        return readWhole(file);
    }

    V_Ark* pShaderArchive = V_ShaderEffectManager::GetShaderEffectArchive();
    if (pShaderArchive != nullptr)
    {
        // Flat lookup is a setting of the shared archive, so its former value is kept and put back
        // after the read, on success and on failure alike.
        const bool wasFlat = pShaderArchive->GetFlatLookup();
        pShaderArchive->SetFlatLookup(true);
        V_File file;
        HRESULT result = E_FAIL;
        bool found = false;
        if (file.OpenForReadFrom(name.GetBuffer(), V_File::FindArchive(pShaderArchive)))
        {
            // Separates a file that was found but could not be read, whose error is returned, from
            // one that is not in the archive, which goes on to the message below.
            found = true;
            result = readWhole(file);
        }
        pShaderArchive->SetFlatLookup(wasFlat);
        if (found)
            return result;
    }
    V_String message;
    message.Format(u"Couldn't find include file: %s!", name.GetBuffer());
    V_ASSERT_MSG(false, message.GetBuffer());
    return E_FAIL;
}

// D3DX calls this when it has finished with a buffer from Open. The cast restores the char type
// the buffer was allocated with.
HRESULT V_ShaderEffectIncludeHandler::Close(LPCVOID pData)
{
    V_DeleteArray(const_cast<char*>(static_cast<const char*>(pData)));
    return S_OK;
}
