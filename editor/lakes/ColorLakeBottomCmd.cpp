/*
 * Keeps the packed diffuse colour of each vertex in a lake's interior list, has the lake colour
 * its bottom, and writes the kept colours back on undo. The two lists run in parallel: a colour
 * belongs to the vertex index at the same position. Execute fills them, so UnExecute depends on an
 * earlier Execute. Both look up the lake and its terrain again from the lake's ID.
 */
#include "editor/lakes/ColorLakeBottomCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Terrain/V_Terrain.h"

namespace
{
// Size of the 32-bit layout that the history's memory rule counts.
constexpr uint32_t kColorLakeBottomFixedSize = 12;
} // namespace

ColorLakeBottomCmd::ColorLakeBottomCmd()
{
    m_Name = u"Color Lake Bottom";
    m_IconIndex = 7;
    m_OldColors.Init(128, 128);
    m_VertexIndices.Init(128, 128);
}

ColorLakeBottomCmd::~ColorLakeBottomCmd()
{
    ClearLists();
}

void ColorLakeBottomCmd::ClearLists()
{
    m_OldColors.Clear();
    m_VertexIndices.Clear();
}

void ColorLakeBottomCmd::Init(CMedDoc* pDoc, uint32_t lakeID)
{
    if (!TakeDocument(pDoc))
        return;
    if (lakeID == V_MAX_ULONG)
        Found(nullptr, u"lakeID != V_MAX_ULONG");
    m_LakeID = lakeID;
}

bool ColorLakeBottomCmd::FindLakeAndTerrain(Editor_Water*& pLake, V_Terrain*& pTerrain) const
{
    if (!Found(m_pDoc, u"m_pDoc"))
        return false;
    if (m_LakeID == V_MAX_ULONG)
        Found(nullptr, u"m_LakeID != V_MAX_ULONG");
    pLake = m_pDoc->m_WaterManager.FindLake(m_LakeID);
    if (!Found(pLake, u"pLake"))
        return false;
    Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(pLake->GetTerrainLayer());
    if (!Found(pEditorTerrain, u"pEditorTerrain"))
        return false;
    pTerrain = pEditorTerrain->GetTerrain();
    // The first vertex is checked too, because Execute measures each index from it.
    return Found(pTerrain, u"pTerrain") && Found(pTerrain->GetVertex(0), u"pVertexArray");
}

bool ColorLakeBottomCmd::Execute()
{
    Editor_Water* pLake = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindLakeAndTerrain(pLake, pTerrain))
        return false;
    // Each run keeps the colours it found: appending on every redo only grew the lists and the reported size.
    ClearLists();
    const V_TerrainVertex* pFirst = pTerrain->GetVertex(0);
    for (auto* hNode = pLake->m_InteriorList.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        m_OldColors.AddTail(hNode->element->m_DiffuseColor.GetPacked());
        // An offset from the first vertex, not a pointer, so undo can apply it to the terrain it
        // looks up then: the fourth vertex is kept as 3.
        m_VertexIndices.AddTail(static_cast<uint32_t>(hNode->element - pFirst));
    }
    // Must follow the loop, which reads the colours this call replaces.
    pLake->ColorLakeBottom(m_pDoc);
    ExecuteChildren();
    return true;
}

bool ColorLakeBottomCmd::UnExecute()
{
    UnExecuteChildren();
    Editor_Water* pLake = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindLakeAndTerrain(pLake, pTerrain))
        return false;
    // Undo skips indices outside the present grid: 129 by 129 vertices allow 0 to 16640.
    const uint32_t numVertices = pTerrain->GetNumVertsAcross() * pTerrain->GetNumVertsDeep();
    auto* hColor = m_OldColors.GetHeadNode();
    for (auto* hIndex = m_VertexIndices.GetHeadNode(); hIndex != nullptr && hColor != nullptr;
         hIndex = hIndex->next, hColor = hColor->next)
        if (hIndex->element < numVertices)
            pTerrain->GetVertex(hIndex->element)->m_DiffuseColor = V_Color(hColor->element);
    // One buffer update after the whole loop, not one per vertex.
    pTerrain->UpdateStaticDiffuseBuffers();
    return true;
}

uint32_t ColorLakeBottomCmd::GetMemorySize() const
{
    // Each list entry counts 4 bytes: 100 vertices and no children give 12 + 4 × 200 = 812.
    return kColorLakeBottomFixedSize + 4 * (m_OldColors.GetSize() + m_VertexIndices.GetSize() + m_ChildCmds.GetSize());
}
