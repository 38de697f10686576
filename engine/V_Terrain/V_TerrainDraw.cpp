// Drawing of a terrain: the visible leaf nodes out of their sub-quad-trees' static buffers, leaf by leaf, or through
// the lit leaf-node drawer while lit drawing is on.
#include "V_Terrain/V_Terrain.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_TerrainSubQuadTree.h"

namespace
{
// The pass record whose material every pass draws with.
constexpr uint32_t DRAW_MATERIAL_PASS = 2;
constexpr uint32_t STATIC_VERTEX_STREAM = 0;
constexpr uint32_t DIFFUSE_STREAM = 1;
constexpr uint32_t SPECULAR_STREAM = 2;
constexpr uint32_t TEXTURE_COORDINATE_STREAM = 3;
} // namespace

bool V_Terrain::InitLitLeafNodeDrawer(uint32_t maxLights,
                                      V_FindLightsAffectingLeafNodeFunc pFindLightsAffectingLeafNodeFunc,
                                      V_DeactivateAllLightsFunc pDeactivateAllLightsFunc,
                                      V_ActivateLightsFunc pActivateLightsFunc)
{
    ShutdownLitLeafNodeDrawer();
    const bool ready = m_LitLeafNodeDrawer.Init(this, maxLights, pFindLightsAffectingLeafNodeFunc,
                                                pDeactivateAllLightsFunc, pActivateLightsFunc);
    m_IsLitLeafNodeDrawerReady = ready ? 1 : 0;
    return ready;
}

void V_Terrain::ShutdownLitLeafNodeDrawer()
{
    if (m_IsLitLeafNodeDrawerReady)
        m_LitLeafNodeDrawer.Shutdown();
    m_IsLitLeafNodeDrawerReady = 0;
}

void V_Terrain::Draw()
{
    m_DrawCallCounter = 0;
    if (m_VisibleSubQuadTrees.IsEmpty())
        return;
    const HVMATERIAL hMaterial = m_pDrawPasses[DRAW_MATERIAL_PASS].m_hMaterial;
    V_Rasterizer::SetMaterial(hMaterial);
    if (m_SpecularChanged)
    {
        V_PointerList<V_TerrainSubQuadTree>::Node* hSub = nullptr;
        for (V_TerrainSubQuadTree* pSub = m_VisibleSubQuadTrees.GetHead(hSub); pSub;
             pSub = m_VisibleSubQuadTrees.GetNextNode(hSub, hSub))
            pSub->UpdateStaticSpecularBuffer();
        m_SpecularChanged = 0;
    }
    V_Matrix world;
    world.SetTranslation(m_Origin.x, m_Origin.y, m_Origin.z);
    V_Rasterizer::SetWorldMatrix(world);
    if (m_IsLitLeafNodeDrawerReady)
    {
        m_LitLeafNodeDrawer.Draw();
        return;
    }
    V_ASSERT_MSG(V_MaterialManager::GetMaterial(hMaterial), u"pMaterial");
    V_PointerList<V_TerrainSubQuadTree>::Node* hSub = nullptr;
    for (V_TerrainSubQuadTree* pSub = m_VisibleSubQuadTrees.GetHead(hSub); pSub;
         pSub = m_VisibleSubQuadTrees.GetNextNode(hSub, hSub))
    {
        FillStreamSet(pSub);
        V_PointerList<V_TerrainSubQuadTreeLeafNode>& leaves = pSub->GetVisibleLeafNodes();
        V_PointerList<V_TerrainSubQuadTreeLeafNode>::Node* hLeaf = nullptr;
        for (V_TerrainSubQuadTreeLeafNode* pLeaf = leaves.GetHead(hLeaf); pLeaf;
             pLeaf = leaves.GetNextNode(hLeaf, hLeaf))
            DrawLeafNodePasses(pLeaf);
    }
}

void V_Terrain::FillStreamSet(V_TerrainSubQuadTree* pSubQuadTree)
{
    V_ASSERT(pSubQuadTree);
    if (!pSubQuadTree)
        return;
    m_StreamSet.m_hVertexDeclaration = m_hVertexDeclaration;
    m_StreamSet.m_hVertexBufferStreams[STATIC_VERTEX_STREAM] = pSubQuadTree->GetStaticVertexBuffer();
    m_StreamSet.m_hVertexBufferStreams[DIFFUSE_STREAM] = pSubQuadTree->GetStaticDiffuseBuffer();
    m_StreamSet.m_hVertexBufferStreams[SPECULAR_STREAM] = pSubQuadTree->GetStaticSpecularBuffer();
    pSubQuadTree->UpdateDynamicTextureCoordinates();
    m_StreamSet.m_hVertexBufferStreams[TEXTURE_COORDINATE_STREAM] = GetDynamicTextureCoordinateBuffer(0);
    m_StreamSet.m_hVertexBufferStreams[TEXTURE_COORDINATE_STREAM + 1] = V_INVALID_HANDLE;
}

// Passes past the buffers the terrain made (only the first eight have one) are not drawn: the declaration needs
// every stream.
bool V_Terrain::SetPassStream(uint32_t passIndex)
{
    const HVVERTEXBUFFER hBuffer = GetDynamicTextureCoordinateBuffer(passIndex);
    m_StreamSet.m_hVertexBufferStreams[TEXTURE_COORDINATE_STREAM] = hBuffer;
    return hBuffer != V_INVALID_HANDLE;
}

void V_Terrain::DrawLeafNodePasses(V_TerrainSubQuadTreeLeafNode* pLeafNode)
{
    V_ASSERT(pLeafNode);
    if (!pLeafNode)
        return;
    if (m_NumDrawPasses < 2)
    {
        DrawIndexRange(pLeafNode->m_pSubQuadTree, pLeafNode->m_FirstIndex, pLeafNode->m_NumTriangles);
        return;
    }
    for (uint32_t pass = 0; pass < m_NumDrawPasses; ++pass)
        if (pass < pLeafNode->m_NumPassesToDraw && SetPassStream(pass))
            DrawIndexRange(pLeafNode->m_pSubQuadTree, pLeafNode->m_FirstIndex, pLeafNode->m_NumTriangles);
}

void V_Terrain::DrawIndexRange(V_TerrainSubQuadTree* pSubQuadTree, uint32_t firstIndex, uint32_t numTriangles)
{
    V_ASSERT(pSubQuadTree);
    if (!pSubQuadTree)
        return;
    V_Rasterizer::DrawTriangleList(m_StreamSet, pSubQuadTree->GetStaticIndexBuffer(), firstIndex, numTriangles);
    ++m_DrawCallCounter;
}
