/*
 * Collects mesh drawings in a record array of fixed size and draws them together in Flush. Init
 * sets the vertex layout and the capacity, and CreateBuffers, called at once or later, allocates
 * the records and materials and makes the vertex declarations. AddMesh then fills a record and
 * hands its stream set to the caller to complete. Flush sorts the records, draws them and empties
 * the drawer for the next batch; AddMesh also calls it when the array is full.
 */
#include "V_Rasterizer/scene/V_MeshDrawer.h"

#include "V_Rasterizer/buffers/V_VertexDeclarationManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cstdint>

// Shared by all drawers and read in Flush, so a change also affects drawings that are already
// waiting.
bool V_MeshDrawer::m_UseDepthFog = true;

namespace
{
// The sort compares handles as unsigned numbers.
uintptr_t Key(HVSHADEREFFECT hShaderEffect)
{
    return reinterpret_cast<uintptr_t>(hShaderEffect);
}

// Blend weights, their packed indices and the four-float position give way to plain positions.
DWORD WithPlainPositions(DWORD fvfFlags)
{
    // The position type is a value within the mask, not a set of separate flags, so the old one is
    // cleared before D3DFVF_XYZ goes in. For example D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 |
    // D3DFVF_NORMAL, 0x101C, becomes D3DFVF_XYZ | D3DFVF_NORMAL, 0x012.
    return (fvfFlags & ~(D3DFVF_POSITION_MASK | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) | D3DFVF_XYZ;
}

// One stream per component of the layout: callers draw from a buffer per attribute (positions, normals, colours,
// each texture-coordinate set), and the stream numbers are the layout's component slots.
HVVERTEXDECLARATION CreateDeclaration(DWORD fvfFlags)
{
    const V_VertexHelper layout(fvfFlags);
    // One entry longer than the largest layout and zeroed, so a zero follows the last component
    // even when all are in use.
    DWORD fvfList[V_VERTEX_COMPONENT_TOTAL + 1] = {};
    for (uint32_t i = 0; i < layout.m_NumComponents && i < V_VERTEX_COMPONENT_TOTAL; ++i)
        fvfList[i] = layout.m_Components[i];
    return V_VertexDeclarationManager::CreateVertexDeclaration(fvfList);
}

// Fog distances of a record's depth: depth 1 starts at 0, each further unit 5,000 on.
constexpr float kFogStep = 5000.0f;
} // namespace

bool V_MeshDrawing::operator<(const V_MeshDrawing& other) const
{
    return Key(m_hShaderEffect) < Key(other.m_hShaderEffect) &&
           static_cast<uint32_t>(m_MaterialIndex) < static_cast<uint32_t>(other.m_MaterialIndex) &&
           m_TextureFactor < other.m_TextureFactor && m_Depth < other.m_Depth;
}

// Compares drawing state, not meshes: two records with different streams or world matrices can be
// equal, so equal records are not duplicates to be dropped.
bool V_MeshDrawing::operator==(const V_MeshDrawing& other) const
{
    return m_hShaderEffect == other.m_hShaderEffect && m_MaterialIndex == other.m_MaterialIndex &&
           m_TextureFactor == other.m_TextureFactor && m_Depth == other.m_Depth;
}

V_MeshDrawer::V_MeshDrawer()
{
    Clear();
}

V_MeshDrawer::~V_MeshDrawer()
{
    Kill();
}

// Drops earlier buffers and any waiting drawings undrawn. With deferCreation the caller must call
// CreateBuffers before the first AddMesh.
void V_MeshDrawer::Init(DWORD fvfFlags, uint32_t capacity, bool deferCreation)
{
    Reset();
    m_DrawingListCapacity = capacity;
    m_VertexHelper = V_VertexHelper(fvfFlags);
    if (!deferCreation)
        CreateBuffers();
}

// Does nothing if the records exist or the capacity is 0. It replaces the layout given to Init
// with the plain one, so the blend weights are known again only after another Init.
void V_MeshDrawer::CreateBuffers()
{
    if (m_pDrawingList != nullptr)
        return;
    V_ASSERT(m_pMaterialList == NULL);
    if (m_DrawingListCapacity == 0)
        return;
    m_pDrawingList = new V_MeshDrawing[m_DrawingListCapacity];
    V_MemoryManager::RegisterAllocation(m_pDrawingList, sizeof(V_MeshDrawing), m_DrawingListCapacity, true, false,
                                        u"" __FILE__, __LINE__);
    // One material per record is enough, since a drawing adds at most one.
    m_pMaterialList = new V_Material[m_DrawingListCapacity];
    V_MemoryManager::RegisterAllocation(m_pMaterialList, sizeof(V_Material), m_DrawingListCapacity, true, false,
                                        u"" __FILE__, __LINE__);
    // Taken before m_VertexHelper is overwritten below, as the deformation declaration needs the
    // full layout.
    const DWORD fvfFlags = m_VertexHelper.m_FVFFlags;
    // Skinning in a vertex shader reads the blend weights; the fixed-function route draws plain positions.
    if ((fvfFlags & D3DFVF_POSITION_MASK) != D3DFVF_XYZ && V_Rasterizer::IsVertexShaderVersionSupported(2.0f))
    {
        m_hDeformationVertexDeclaration = CreateDeclaration(fvfFlags);
        V_ASSERT(m_hDeformationVertexDeclaration != V_INVALID_HANDLE);
    }
    m_VertexHelper = V_VertexHelper(WithPlainPositions(fvfFlags));
    m_hVertexDeclaration = CreateDeclaration(m_VertexHelper.m_FVFFlags);
    V_ASSERT(m_hVertexDeclaration != V_INVALID_HANDLE);
}

// Frees the buffers and declarations without drawing what is waiting. The capacity and layout
// stay; Clear resets those.
void V_MeshDrawer::Kill()
{
    if (m_pDrawingList != nullptr)
    {
        V_MemoryManager::UnregisterAllocation(m_pDrawingList, true, false);
        delete[] m_pDrawingList;
        m_pDrawingList = nullptr;
    }
    if (m_pMaterialList != nullptr)
    {
        V_MemoryManager::UnregisterAllocation(m_pMaterialList, true, false);
        delete[] m_pMaterialList;
        m_pMaterialList = nullptr;
    }
    if (m_hVertexDeclaration != V_INVALID_HANDLE)
        V_VertexDeclarationManager::DestroyVertexDeclaration(m_hVertexDeclaration);
    if (m_hDeformationVertexDeclaration != V_INVALID_HANDLE)
        V_VertexDeclarationManager::DestroyVertexDeclaration(m_hDeformationVertexDeclaration);
    m_hVertexDeclaration = V_INVALID_HANDLE;
    m_hDeformationVertexDeclaration = V_INVALID_HANDLE;
    m_SortedList.RemoveAll();
    m_NumDrawings = 0;
    m_CurrentMaterialListCount = 0;
}

// Overwrites pointers and handles without freeing anything, so a drawer that has buffers must go
// through Kill first, as Reset does.
void V_MeshDrawer::Clear()
{
    m_VertexHelper.Clear();
    m_LastMaterialIndex = -1;
    m_hVertexDeclaration = V_INVALID_HANDLE;
    m_hDeformationVertexDeclaration = V_INVALID_HANDLE;
    m_DrawingListCapacity = 0;
    m_NumDrawings = 0;
    m_CurrentMaterialListCount = 0;
    m_pDrawingList = nullptr;
    m_pMaterialList = nullptr;
    m_SortedList.RemoveAll();
}

void V_MeshDrawer::Reset()
{
    Kill();
    Clear();
}

// Returns null, with a null stream set, if CreateBuffers has not made the records. Otherwise the
// caller fills pStreamSet, which holds only the vertex declaration so far, before the next AddMesh
// or Flush, because either may draw the record and free it for reuse.
V_MeshDrawer::Node* V_MeshDrawer::AddMesh(const V_MeshDrawingData& request, V_StreamSet*& pStreamSet)
{
    pStreamSet = nullptr;
    V_ASSERT(m_pDrawingList);
    if (m_pDrawingList == nullptr)
        return nullptr;
    // With a capacity of 4, the fifth call draws the first four and then takes record 0.
    if (m_NumDrawings == m_DrawingListCapacity)
        Flush();
    V_MeshDrawing& drawing = m_pDrawingList[m_NumDrawings];
    drawing.m_PrimitiveType = request.m_PrimitiveType;
    drawing.m_PrimitiveCount = request.m_PrimitiveCount;
    drawing.m_Depth = request.m_Depth;
    drawing.m_TextureFactor = request.m_Color.GetPacked();
    drawing.m_MaterialIndex = AddMaterial(request.m_pMaterial);
    drawing.m_WorldMatrix = request.m_pWorldMatrix != nullptr ? *request.m_pWorldMatrix : V_Matrix();
    drawing.m_hShaderEffect = request.m_hShaderEffect;
    drawing.m_hIndexBuffer = request.m_hIndexBuffer;
    drawing.m_StartIndex = request.m_StartIndex;
    drawing.m_Deformation = request.m_Deformation;
    drawing.m_DrawFlags = request.m_DrawFlags;
    drawing.m_UserValue = request.m_UserValue;
    drawing.m_StreamSet.Clear();
    // The deformation declaration is V_INVALID_HANDLE if the layout had plain positions from the
    // start or vertex shaders 2.0 are not supported.
    drawing.m_StreamSet.m_hVertexDeclaration =
        request.m_Deformation != 0 ? m_hDeformationVertexDeclaration : m_hVertexDeclaration;
    pStreamSet = &drawing.m_StreamSet;
    ++m_NumDrawings;
    return m_SortedList.AddTail(&drawing);
}

// Returns the index of an equal material already in the list, or copies the new one in. Adding A,
// B and A again gives 0, 1 and 0. A null material gives -1, which Flush draws with the default
// material.
int32_t V_MeshDrawer::AddMaterial(const V_Material* pMaterial)
{
    V_ASSERT(m_CurrentMaterialListCount < m_DrawingListCapacity);
    if (pMaterial == nullptr || m_pMaterialList == nullptr || m_CurrentMaterialListCount >= m_DrawingListCapacity)
        return -1;
    for (uint32_t i = 0; i < m_CurrentMaterialListCount; ++i)
    {
        if (m_pMaterialList[i] == *pMaterial)
            return static_cast<int32_t>(i);
    }
    m_pMaterialList[m_CurrentMaterialListCount] = *pMaterial;
    return static_cast<int32_t>(m_CurrentMaterialListCount++);
}

void V_MeshDrawer::Flush()
{
    if (m_NumDrawings == 0)
        return;
    m_SortedList.Sort(true);
    bool first = true;
    Node* node = nullptr;
    for (V_MeshDrawing* drawing = m_SortedList.GetHead(node); drawing != nullptr;
         drawing = m_SortedList.GetNextNode(node, node))
    {
        if (m_UseDepthFog)
        {
            // Depth 3 gives 3 * 5,000 - 5,000 = 10,000 as the start and 15,000 as the end.
            const float start = drawing->m_Depth * kFogStep - kFogStep;
            V_Rasterizer::SetFogDistances(start, start + kFogStep);
        }
        // The first record needs its own flag: m_LastMaterialIndex starts at -1, which is also the
        // index of a drawing without material, so the comparison alone would skip
        // SetDefaultMaterial.
        if (first || drawing->m_MaterialIndex != m_LastMaterialIndex)
        {
            if (drawing->m_MaterialIndex < 0)
                V_Rasterizer::SetDefaultMaterial();
            else
                m_pMaterialList[drawing->m_MaterialIndex].SetAsCurrentMaterial();
            m_LastMaterialIndex = drawing->m_MaterialIndex;
            first = false;
        }
        V_ShaderEffectManager::SetCurrentShaderEffect(drawing->m_hShaderEffect);
        V_Rasterizer::SetTextureFactor(V_Color(drawing->m_TextureFactor));
        V_Rasterizer::SetWorldMatrix(drawing->m_WorldMatrix);
        // Only triangle lists and strips lead to a draw call.
        if (drawing->m_PrimitiveType == D3DPT_TRIANGLELIST)
            V_Rasterizer::DrawTriangleList(drawing->m_StreamSet, drawing->m_hIndexBuffer, drawing->m_StartIndex,
                                           drawing->m_PrimitiveCount);
        else if (drawing->m_PrimitiveType == D3DPT_TRIANGLESTRIP)
            V_Rasterizer::DrawTriangleStrip(drawing->m_StreamSet, drawing->m_hIndexBuffer, drawing->m_StartIndex,
                                            drawing->m_PrimitiveCount);
    }
    m_NumDrawings = 0;
    m_CurrentMaterialListCount = 0;
    // The next batch numbers its materials from 0 again, so an index from this one must not count
    // as already set.
    m_LastMaterialIndex = -1;
    m_SortedList.RemoveAll();
}

// Returns the former setting, so that a caller can put it back afterwards.
bool V_MeshDrawer::SetDepthFog(bool useDepthFog)
{
    const bool previous = m_UseDepthFog;
    m_UseDepthFog = useDepthFog;
    return previous;
}
