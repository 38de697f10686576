// Drawing of a terrain: the visible leaf nodes out of their sub-quad-trees' static buffers, runs of leaves whose
// index ranges follow each other as one draw, or through the lit leaf-node drawer while lit drawing is on.
#include "V_Terrain/V_Terrain.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_TerrainSubQuadTree.h"

#include <algorithm>

namespace
{
// The pass record whose material every pass draws with.
constexpr uint32_t DRAW_MATERIAL_PASS = 2;
constexpr uint32_t STATIC_VERTEX_STREAM = 0;
constexpr uint32_t DIFFUSE_STREAM = 1;
constexpr uint32_t SPECULAR_STREAM = 2;
constexpr uint32_t TEXTURE_COORDINATE_STREAM = 3;

// Every pass draws with one material, whose alpha says how much of a layer covers the ground below it. The first
// pass is that ground: it is drawn opaque, or the sky would show through it wherever its alpha is low. The passes
// over it blend as the caller's state says, and the caller's state is back when the draw ends.
class TerrainPassBlend
{
public:
    TerrainPassBlend() : m_CallerBlends(V_Rasterizer::EnableAlphaBlend(false)) {}
    ~TerrainPassBlend() { V_Rasterizer::EnableAlphaBlend(m_CallerBlends); }
    TerrainPassBlend(const TerrainPassBlend&) = delete;
    TerrainPassBlend& operator=(const TerrainPassBlend&) = delete;

    void Begin(uint32_t pass) const { V_Rasterizer::EnableAlphaBlend(pass > 0 && m_CallerBlends); }

private:
    bool m_CallerBlends;
};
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
        DrawLeafNodeRuns(pSub->GetVisibleLeafNodes());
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
    const uint32_t endVertex = pLeafNode->m_FirstVertex + m_NumVertsPerLeafNode;
    const TerrainPassBlend blend;
    if (m_NumDrawPasses < 2)
    {
        DrawIndexRange(pLeafNode->m_pSubQuadTree, pLeafNode->m_FirstIndex, pLeafNode->m_NumTriangles,
                       pLeafNode->m_FirstVertex, endVertex);
        return;
    }
    for (uint32_t pass = 0; pass < m_NumDrawPasses; ++pass)
        if (pass < pLeafNode->m_NumPassesToDraw && SetPassStream(pass))
        {
            blend.Begin(pass);
            DrawIndexRange(pLeafNode->m_pSubQuadTree, pLeafNode->m_FirstIndex, pLeafNode->m_NumTriangles,
                           pLeafNode->m_FirstVertex, endVertex);
        }
}

namespace
{
// Leaf nodes whose index ranges follow each other, drawn as one: a leaf's indices name only its own vertices, so the
// run reads the vertices its leaves span.
class LeafNodeRun
{
public:
    explicit LeafNodeRun(uint32_t numVertsPerLeafNode) : m_NumVertsPerLeafNode(numVertsPerLeafNode) {}

    bool Continues(const V_TerrainSubQuadTreeLeafNode& leaf) const
    {
        return m_pSubQuadTree == leaf.m_pSubQuadTree && leaf.m_FirstIndex == m_FirstIndex + 3 * m_NumTriangles;
    }
    void Add(const V_TerrainSubQuadTreeLeafNode& leaf)
    {
        if (m_pSubQuadTree == nullptr)
        {
            m_pSubQuadTree = leaf.m_pSubQuadTree;
            m_FirstIndex = leaf.m_FirstIndex;
            m_FirstVertex = leaf.m_FirstVertex;
        }
        m_NumTriangles += leaf.m_NumTriangles;
        m_FirstVertex = std::min(m_FirstVertex, leaf.m_FirstVertex);
        m_EndVertex = std::max(m_EndVertex, leaf.m_FirstVertex + m_NumVertsPerLeafNode);
    }
    void Draw(V_Terrain& terrain)
    {
        if (m_pSubQuadTree != nullptr)
            terrain.DrawIndexRange(m_pSubQuadTree, m_FirstIndex, m_NumTriangles, m_FirstVertex, m_EndVertex);
        *this = LeafNodeRun(m_NumVertsPerLeafNode);
    }

private:
    uint32_t m_NumVertsPerLeafNode;
    V_TerrainSubQuadTree* m_pSubQuadTree = nullptr;
    uint32_t m_FirstIndex = 0;
    uint32_t m_NumTriangles = 0;
    uint32_t m_FirstVertex = 0;
    uint32_t m_EndVertex = 0;
};
} // namespace

// With several passes each pass walks the leaves again, and a leaf that does not take part in the pass ends the run
// that reaches it.
void V_Terrain::DrawLeafNodeRuns(V_PointerList<V_TerrainSubQuadTreeLeafNode>& leafNodes)
{
    const bool multiPass = m_NumDrawPasses >= 2;
    const TerrainPassBlend blend;
    for (uint32_t pass = 0; pass < (multiPass ? m_NumDrawPasses : 1); ++pass)
    {
        if (multiPass && !SetPassStream(pass))
            continue;
        blend.Begin(pass);
        LeafNodeRun run(m_NumVertsPerLeafNode);
        V_PointerList<V_TerrainSubQuadTreeLeafNode>::Node* hLeaf = nullptr;
        for (V_TerrainSubQuadTreeLeafNode* pLeaf = leafNodes.GetHead(hLeaf); pLeaf;
             pLeaf = leafNodes.GetNextNode(hLeaf, hLeaf))
        {
            if (multiPass && pLeaf->m_NumPassesToDraw <= pass)
            {
                run.Draw(*this);
                continue;
            }
            if (!run.Continues(*pLeaf))
                run.Draw(*this);
            run.Add(*pLeaf);
        }
        run.Draw(*this);
    }
}

void V_Terrain::DrawIndexRange(V_TerrainSubQuadTree* pSubQuadTree, uint32_t firstIndex, uint32_t numTriangles,
                               uint32_t firstVertex, uint32_t endVertex)
{
    V_ASSERT(pSubQuadTree);
    if (!pSubQuadTree || endVertex <= firstVertex)
        return;
    V_Rasterizer::DrawTriangleList(m_StreamSet, pSubQuadTree->GetStaticIndexBuffer(), firstIndex, numTriangles,
                                   firstVertex, endVertex - firstVertex);
    ++m_DrawCallCounter;
}
