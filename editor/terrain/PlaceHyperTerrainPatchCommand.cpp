/*
 * Puts one square patch on a terrain layer and deletes it again on undo. Init must come first: it
 * keeps the corner, the size and the document's type and layer of that moment, so undo and redo
 * reach the same patch after the user has chosen another layer or type. The editor terrain is
 * looked up afresh for each run instead of being held as a pointer.
 */
#include "editor/terrain/PlaceHyperTerrainPatchCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
// A new patch starts this far below the terrain, so that it shows only once raised.
constexpr float kNewPatchStartValue = -0.001f;
// The share of the top layer's 8 × 8-unit patch cells a layer may cover.
constexpr float kPatchCellShare = 0.3f;
} // namespace

PlaceHyperTerrainPatchCommand::PlaceHyperTerrainPatchCommand()
{
    m_Name = u"Place HyperTerrain Patch Grid";
    m_IconIndex = 12;
}

void PlaceHyperTerrainPatchCommand::Init(CMedDoc* pDoc, uint32_t x, uint32_t y, uint32_t size)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pDoc = pDoc;
    m_X = x;
    m_Y = y;
    m_Size = size;
    m_HyperTerrainType = pDoc->m_CurrentHyperTerrainType;
    m_TerrainLayer = static_cast<int32_t>(pDoc->m_CurrentTerrainLayer);
}

Editor_Terrain* PlaceHyperTerrainPatchCommand::FindEditorTerrain() const
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    return m_pDoc->m_TerrainManager.GetEditorTerrain(static_cast<uint32_t>(m_TerrainLayer));
}

bool PlaceHyperTerrainPatchCommand::Execute()
{
    Editor_Terrain* pEditorTerrain = FindEditorTerrain();
    if (pEditorTerrain == nullptr)
        return false;
    V_HyperTerrain2Layer* pHyperTerrain = pEditorTerrain->GetHyperTerrainLayer();
    if (pHyperTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pHyperTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // The one added is the patch about to be placed.
    const float count = static_cast<float>(pHyperTerrain->GetNumPatches() + 1);
    // Multiplying by 0.125 counts 8-unit cells. A top layer of 256 by 256 has 32 by 32 = 1024
    // cells and a limit of 307.2, so the 307th patch is still placed and the 308th is refused.
    const float limit = m_pDoc->m_LevelSystem.GetTopLayerDepth() * 0.125f *
                        (m_pDoc->m_LevelSystem.GetTopLayerWidth() * 0.125f) * kPatchCellShare;
    if (limit <= count)
        return false;
    if (!pEditorTerrain->PlaceHyperTerrainPatch(m_pDoc, static_cast<float>(m_X), static_cast<float>(m_Y), m_Size,
                                                kNewPatchStartValue, m_HyperTerrainType))
        return false;
    ExecuteChildren();
    return true;
}

bool PlaceHyperTerrainPatchCommand::UnExecute()
{
    // The reverse of the order in Execute, where the children run after the patch is placed.
    UnExecuteChildren();
    Editor_Terrain* pEditorTerrain = FindEditorTerrain();
    if (pEditorTerrain == nullptr)
        return false;
    // The patch is named by corner, size and type, so this also works after a redo has made a new
    // patch object.
    pEditorTerrain->DeleteHyperTerrainPatchAt(static_cast<float>(m_X), static_cast<float>(m_Y), m_Size,
                                              m_HyperTerrainType);
    return true;
}

uint32_t PlaceHyperTerrainPatchCommand::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 20;
}
