/*
 * Moves one hyper-terrain patch between two corners, forward on Execute and back on UnExecute.
 * Init reads both corners, the size, the type and the terrain layer from the document while the
 * dragged patch is still known there. Both directions go through Move, which finds the editor
 * terrain anew, has the patch moved, refits the layer and invalidates the mesh.
 */
#include "editor/terrain/MoveHyperTerrainPatchCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

MoveHyperTerrainPatchCommand::MoveHyperTerrainPatchCommand()
{
    m_Name = u"Move HyperTerrain Patch Grid";
    m_IconIndex = 12;
}

void MoveHyperTerrainPatchCommand::Init(CMedDoc* pDoc)
{
    // Without a document or a dragged patch the command asserts and returns before it takes over
    // any value.
    if (pDoc == nullptr || pDoc->m_pDraggedPatch == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : u"pDoc->m_pDraggedPatch", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pDoc = pDoc;
    const V_HyperTerrain2& patch = *pDoc->m_pDraggedPatch;
    // The drag start is the only source for the old corner, because the patch itself already
    // stands at the new one. Corners are kept as unsigned whole units, so a fraction is cut off
    // and a negative corner cannot be represented.
    m_FromX = static_cast<uint32_t>(pDoc->m_PatchDragStart.x);
    m_FromY = static_cast<uint32_t>(pDoc->m_PatchDragStart.y);
    m_Size = static_cast<uint32_t>(patch.GetSize());
    m_HyperTerrainType = patch.GetType();
    m_TerrainLayer = static_cast<int32_t>(pDoc->m_CurrentTerrainLayer);
    m_ToX = static_cast<uint32_t>(patch.GetX());
    m_ToY = static_cast<uint32_t>(patch.GetY());
}

// A missing document and a missing terrain end in the same assertion and a null result, which the
// caller has to check.
Editor_Terrain* MoveHyperTerrainPatchCommand::FindEditorTerrain() const
{
    Editor_Terrain* pEditorTerrain =
        m_pDoc != nullptr ? m_pDoc->m_TerrainManager.GetEditorTerrain(static_cast<uint32_t>(m_TerrainLayer)) : nullptr;
    if (pEditorTerrain == nullptr)
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
    return pEditorTerrain;
}

void MoveHyperTerrainPatchCommand::Move(uint32_t fromX, uint32_t fromY, uint32_t toX, uint32_t toY)
{
    Editor_Terrain* pEditorTerrain = FindEditorTerrain();
    if (pEditorTerrain == nullptr)
        return;
    pEditorTerrain->MoveHyperTerrainPatch(static_cast<float>(fromX), static_cast<float>(fromY), m_Size,
                                          m_HyperTerrainType, static_cast<float>(toX), static_cast<float>(toY));
    // The patch now lies over other ground, so the layer is refitted after the move. The mesh is
    // invalidated last, once the heights are final.
    if (V_HyperTerrain2Layer* pLayer = pEditorTerrain->GetHyperTerrainLayer())
        pLayer->RebaseAllOnTerrain();
    pEditorTerrain->InvalidateHyperTerrainMesh();
}

bool MoveHyperTerrainPatchCommand::Execute()
{
    Move(m_FromX, m_FromY, m_ToX, m_ToY);
    ExecuteChildren();
    return true;
}

bool MoveHyperTerrainPatchCommand::UnExecute()
{
    // Children go back first, as they ran after the move.
    UnExecuteChildren();
    // The same move with its ends swapped: a patch taken from (8, 8) to (24, 8) is looked up at
    // (24, 8) and put back at (8, 8).
    Move(m_ToX, m_ToY, m_FromX, m_FromY);
    return true;
}

uint32_t MoveHyperTerrainPatchCommand::GetMemorySize() const
{
    // The 28 bytes are the seven four-byte fields this class adds; a new field should be counted
    // here too.
    return UndoableCmd::GetMemorySize() + 28;
}
