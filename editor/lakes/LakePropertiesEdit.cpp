/*
 * Turns an edit made directly on a lake into undoable commands. Begin copies the lake and its bed
 * colours, Restore takes the edited lake and puts the copy back, and Commit has Record apply the
 * edited state again through commands. They must run in that order on the same object, since each
 * relies on members filled by the one before. Record is static and uses none of that state, so it
 * also serves callers that bring their own two lakes.
 */
#include "editor/lakes/LakePropertiesEdit.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/ChangeLakePropsCmd.h"
#include "editor/lakes/ColorLakeBottomCmd.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

namespace
{
// The caller passes its own line, so the assertion points at the check that failed and not at this
// helper.
void LakeEditAssert(const char16_t* expression, int line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

// The engine terrain of the lake's layer; null, after the assertion of what is missing, without one.
V_Terrain* LakeEditTerrain(CMedDoc& doc, const Editor_Water& lake)
{
    if (lake.GetTerrainLayer() == V_TERRAIN_LAYER_INVALID)
    {
        LakeEditAssert(u"terrainLayer != V_TERRAIN_LAYER_INVALID", __LINE__);
        return nullptr;
    }
    Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(lake.GetTerrainLayer());
    if (pEditorTerrain == nullptr)
    {
        LakeEditAssert(u"pEditorTerrain", __LINE__);
        return nullptr;
    }
    V_Terrain* pActualTerrain = pEditorTerrain->GetTerrain();
    if (pActualTerrain == nullptr)
        LakeEditAssert(u"pActualTerrain", __LINE__);
    return pActualTerrain;
}

// The comparison is exact, for the ranges too: a start range moved from 50 to 51 counts as much as
// a new colour.
bool LakeBottomDiffers(const Editor_Water& a, const Editor_Water& b)
{
    return a.m_BottomStartColor.GetPacked() != b.m_BottomStartColor.GetPacked() ||
           a.m_BottomEndColor.GetPacked() != b.m_BottomEndColor.GetPacked() ||
           a.m_BottomStartRange != b.m_BottomStartRange || a.m_BottomEndRange != b.m_BottomEndRange;
}
} // namespace

bool LakePropertiesEdit::Begin(CMedDoc& doc, uint32_t lakeID)
{
    m_LakeID = lakeID;
    // Emptied before the checks, so a failed call leaves no bed colours of an earlier edit behind.
    m_OldColors.clear();
    m_VertexIndices.clear();
    const Editor_Water* pLake = doc.m_WaterManager.FindLake(lakeID);
    if (pLake == nullptr)
    {
        LakeEditAssert(u"pLake", __LINE__);
        return false;
    }
    V_Terrain* pTerrain = LakeEditTerrain(doc, *pLake);
    if (pTerrain == nullptr)
        return false;
    const V_TerrainVertex* pVertexArray = pTerrain->GetVertex(0);
    if (pVertexArray == nullptr)
    {
        LakeEditAssert(u"pVertexArray", __LINE__);
        return false;
    }
    m_OldLake = *pLake;
    for (auto* hNode = pLake->m_InteriorList.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        m_OldColors.push_back(hNode->element->m_DiffuseColor.GetPacked());
        // The distance from the first vertex is the index: an element 130 vertices into the array
        // gives 130. This needs the interior list to point into that same array.
        m_VertexIndices.push_back(static_cast<uint32_t>(hNode->element - pVertexArray));
    }
    return true;
}

void LakePropertiesEdit::Restore(CMedDoc& doc)
{
    Editor_Water* pLake = doc.m_WaterManager.FindLake(m_LakeID);
    if (pLake == nullptr)
        return;
    // The edited lake must be taken before the next line overwrites it.
    m_NewLake = *pLake;
    *pLake = m_OldLake;
    V_Terrain* pTerrain = LakeEditTerrain(doc, *pLake);
    if (pTerrain == nullptr)
        return;
    // The sheet previewed the bed's colours on the ground; the setter keeps the terrain's copies in step.
    const uint32_t numVertices = pTerrain->GetNumVertsAcross() * pTerrain->GetNumVertsDeep();
    for (size_t i = 0; i < m_VertexIndices.size(); ++i)
        if (m_VertexIndices[i] < numVertices)
            pTerrain->SetDiffuseColor(m_VertexIndices[i], V_Color(m_OldColors[i]));
    pTerrain->UpdateStaticDiffuseBuffers();
}

void LakePropertiesEdit::Commit(CMedDoc& doc, bool accepted)
{
    // Restore must have run: it fills m_NewLake, and the command has to start from the old lake
    // for undo to return there.
    if (accepted)
        Record(doc, m_LakeID, m_OldLake, m_NewLake, false);
    doc.m_WaterManager.RebuildAllLakes();
    if (doc.m_pRasterView != nullptr)
        doc.m_pRasterView->RequestRedraw();
}

bool LakePropertiesEdit::Record(CMedDoc& doc, uint32_t lakeID, const Editor_Water& before, const Editor_Water& after,
                                bool asChild)
{
    // Before the change: the lake itself may be the one compared with.
    const bool recolour = LakeBottomDiffers(before, after);
    auto* pChange = V_NewObject<ChangeLakePropsCmd>(V_THIS_FILE, __LINE__);
    pChange->Init(&doc, lakeID, &after);
    if (!doc.ExecuteCommand(pChange, asChild))
    {
        LakeEditAssert(u"success", __LINE__);
        return false;
    }
    if (recolour)
    {
        auto* pColor = V_NewObject<ColorLakeBottomCmd>(V_THIS_FILE, __LINE__);
        pColor->Init(&doc, lakeID);
        // The command receives only the lake's ID, so it runs after the new settings are in the
        // lake. Its failure is reported, but the result stays true because the settings change is
        // already kept.
        if (!doc.ExecuteCommand(pColor, true))
            LakeEditAssert(u"success", __LINE__);
    }
    return true;
}
