/*
 * Creates a town grid and its object, sets passability around them, and takes all of it back on
 * undo. Init has to run first: it captures position, angles, layer, grid type and GUIDs, and
 * Execute works from those, so a later change of layer or grid type in the document does not alter
 * a redo. UnExecute finds the grid again by its GUID instead of keeping a pointer.
 */
#include "editor/markup/PlaceNexusGridCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/MarkupHints.h"
#include "editor/objects/Editor_Object.h"

PlaceNexusGridCommand::PlaceNexusGridCommand() : NexusGridStampCommand(u"Place Nexus Grid") {}

void PlaceNexusGridCommand::Init(CMedDoc* pDoc, const V_Vector& position, float angleX, float angleY, float angleZ,
                                 int32_t player)
{
    if (!TakeDocument(pDoc))
        return;
    m_Position = position;
    m_RotationAngles[0] = angleX;
    m_RotationAngles[1] = angleY;
    m_RotationAngles[2] = angleZ;
    m_Player = player;
    m_GUID = pDoc->TakeNextGUID();
    m_ObjectGUID = pDoc->TakeNextGUID();
    m_TerrainLayer = static_cast<int32_t>(pDoc->m_CurrentTerrainLayer);
    m_GridType = pDoc->m_MarkerManager.m_GridType;
}

bool PlaceNexusGridCommand::Execute()
{
    if (!CheckDocument(false))
        return false;
    Editor_NexusGrid* pNewNexusGrid = m_pDoc->m_MarkerManager.CreateNexusGrid(m_GUID, m_ObjectGUID, m_GridType);
    // Nothing has been changed yet at this point, so returning false leaves no half-made grid
    // behind.
    if (pNewNexusGrid == nullptr)
        return false;
    const uint32_t layer = static_cast<uint32_t>(m_TerrainLayer);
    pNewNexusGrid->SetPosition(m_Position);
    pNewNexusGrid->SetRotationAngles(m_RotationAngles[0], m_RotationAngles[1], m_RotationAngles[2]);
    pNewNexusGrid->SetTerrainLayer(layer);
    if (Editor_Object* pObject = pNewNexusGrid->GetGridObject())
        pObject->SetPlayer(m_Player);
    pNewNexusGrid->ApplyObjectImpassability(true);
    StampFootprint(*pNewNexusGrid, layer);
    NotifyViews(MARKUP_HINT_EDIT, MARKUP_CODE_GRIDS_CHANGED);
    // Children run last, once the grid stands; UnExecute therefore undoes them first.
    ExecuteChildren();
    return true;
}

bool PlaceNexusGridCommand::UnExecute()
{
    UnExecuteChildren();
    if (!CheckDocument(true))
        return false;
    Editor_MarkerManager& markers = m_pDoc->m_MarkerManager;
    Editor_NexusGrid* pGrid = markers.FindNexusGrid(m_GUID);
    if (!Found(pGrid, u"pGridToDelete"))
        return false;
    // This works through the grid itself, so it has to come before RemoveNexusGrid takes the grid
    // out of the manager.
    pGrid->ApplyObjectImpassability(false);
    RemoveFootprint(static_cast<uint32_t>(m_TerrainLayer));
    markers.RemoveNexusGrid(m_GUID);
    NotifyViews(MARKUP_HINT_EDIT, MARKUP_CODE_GRIDS_CHANGED);
    return true;
}

uint32_t PlaceNexusGridCommand::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 64;
}
