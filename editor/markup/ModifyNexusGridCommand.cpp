/*
 * Moves, turns, renames, retypes and reassigns one town grid, and reverses it. Init takes the
 * grid's present transform as the new state and its saved transform as the old one, so it must run
 * after the grid was moved and before its saved state is refreshed. Each run looks the grid up
 * again by GUID instead of keeping a pointer. Both directions lift the object's impassability
 * before touching the grid and apply it again at the end.
 */
#include "editor/markup/ModifyNexusGridCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/MarkupHints.h"
#include "editor/objects/Editor_Object.h"

namespace
{
// Owner players are numbered 0 to 9.
constexpr int32_t kNumGridPlayers = 10;
} // namespace

ModifyNexusGridCommand::ModifyNexusGridCommand() : NexusGridStampCommand(u"Modify Nexus Grid") {}

void ModifyNexusGridCommand::Init(CMedDoc* pDoc, const Editor_NexusGrid* pGrid, int32_t newPlayer,
                                  const V_String& newName, int32_t newGridType)
{
    if (!TakeDocument(pDoc, pGrid, u"pNexusGrid"))
        return;
    m_NewPosition = pGrid->GetPosition();
    pGrid->GetRotationAngles(m_NewRotationAngles[0], m_NewRotationAngles[1], m_NewRotationAngles[2]);
    m_GUID = pGrid->GetGUID();
    pGrid->GetSavedPosition(m_OldPosition);
    pGrid->GetSavedRotationAngles(m_OldRotationAngles[0], m_OldRotationAngles[1], m_OldRotationAngles[2]);
    m_NewPlayer = newPlayer;
    const Editor_Object* pObject = pGrid->GetGridObject();
    // -1 records that the grid had no object, and the undo then sets no owner.
    m_OldPlayer = pObject != nullptr ? pObject->GetPlayer() : -1;
    m_TerrainLayer = static_cast<int32_t>(pGrid->GetTerrainLayer());
    m_NewName = newName;
    pGrid->GetName(m_OldName);
    m_NewGridType = newGridType;
    m_OldGridType = pGrid->GetGridType();
}

Editor_NexusGrid* ModifyNexusGridCommand::FindGrid() const
{
    if (!CheckDocument(false))
        return nullptr;
    Editor_NexusGrid* pGrid = m_pDoc->m_MarkerManager.FindNexusGrid(m_GUID);
    return Found(pGrid, u"pNewNexusGrid") ? pGrid : nullptr;
}

bool ModifyNexusGridCommand::Execute()
{
    Editor_NexusGrid* pGrid = FindGrid();
    if (pGrid == nullptr)
        return false;
    Editor_MarkerManager& markers = m_pDoc->m_MarkerManager;
    // Lifted while the grid still has its previous transform and object; after the move it would
    // no longer match the place where it was applied.
    pGrid->ApplyObjectImpassability(false);
    pGrid->SetPosition(m_NewPosition);
    pGrid->SetRotationAngles(m_NewRotationAngles[0], m_NewRotationAngles[1], m_NewRotationAngles[2]);
    // The old name stays reserved: a grid keeps every name it had until the level is opened again.
    if (!m_NewName.IsEmpty())
    {
        pGrid->SetName(m_NewName);
        m_pDoc->m_UsedNames.Add(m_NewName, false);
    }
    // The new object of another type first, so that it is the one that keeps or takes the owner.
    const int32_t player = pGrid->GetGridObject() != nullptr ? pGrid->GetGridObject()->GetPlayer() : -1;
    if (m_NewGridType != -1 && markers.RecreateNexusGridObject(m_GUID, m_NewGridType) && player != -1)
        pGrid->GetGridObject()->SetPlayer(player);
    // Players outside 0 to 9 are ignored, which covers the -1 that means no change.
    if (m_NewPlayer >= 0 && m_NewPlayer < kNumGridPlayers && pGrid->GetGridObject() != nullptr)
        pGrid->GetGridObject()->SetPlayer(m_NewPlayer);
    pGrid->ApplyObjectImpassability(true);
    StampFootprint(*pGrid, static_cast<uint32_t>(m_TerrainLayer));
    ExecuteChildren();
    return true;
}

bool ModifyNexusGridCommand::UnExecute()
{
    UnExecuteChildren();
    Editor_NexusGrid* pGrid = FindGrid();
    if (pGrid == nullptr)
        return false;
    Editor_MarkerManager& markers = m_pDoc->m_MarkerManager;
    // The stamp is taken back before the grid returns to its old place and its object's
    // impassability is applied there.
    RemoveFootprint(static_cast<uint32_t>(m_TerrainLayer));
    pGrid->ApplyObjectImpassability(false);
    pGrid->SetPosition(m_OldPosition);
    pGrid->SetRotationAngles(m_OldRotationAngles[0], m_OldRotationAngles[1], m_OldRotationAngles[2]);
    if (!m_NewName.IsEmpty())
    {
        pGrid->SetName(m_OldName);
        // When the new name equals the old one the grid still bears it, so it must stay
        // registered.
        if (!(m_NewName == m_OldName))
            m_pDoc->m_UsedNames.Remove(m_NewName);
    }
    if (m_NewGridType != -1)
        markers.RecreateNexusGridObject(m_GUID, m_OldGridType);
    // Comes after the recreation, so that the owner is set on the object that stays.
    if (m_OldPlayer != -1 && pGrid->GetGridObject() != nullptr)
        pGrid->GetGridObject()->SetPlayer(m_OldPlayer);
    pGrid->ApplyObjectImpassability(true);
    return true;
}

uint32_t ModifyNexusGridCommand::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 32;
}
