/*
 * Sets a slope node to its new position on Execute and to its old one on UnExecute. Init stores
 * both positions with the node's GUID and layer, and MoveTo does the work for both directions.
 */
#include "editor/terrain/MoveSlopeNodeCommand.h"

#include "editor/terrain/Editor_SlopeNode.h"
#include "editor/terrain/Editor_SlopeNodeManager.h"

MoveSlopeNodeCommand::MoveSlopeNodeCommand() : SlopeNodeCmd(u"Move Slope Node", 17) {}

void MoveSlopeNodeCommand::Init(CMedDoc* pDoc, uint32_t guid, uint32_t terrainLayer, const V_Vector& oldPosition,
                                const V_Vector& newPosition)
{
    // If the document is refused, the GUID and layer keep their initial 0xFFFFFFFF.
    if (!TakeDocument(pDoc))
        return;
    m_GUID = guid;
    m_TerrainLayer = terrainLayer;
    m_OldPosition = oldPosition;
    m_NewPosition = newPosition;
}

bool MoveSlopeNodeCommand::MoveTo(const V_Vector& position)
{
    if (!CheckDocument(true))
        return false;
    Editor_SlopeNodeManager* pManager = FindManager(m_TerrainLayer);
    if (pManager == nullptr)
        return false;
    // Looked up on each run, as a stored pointer would not survive the node being deleted and made
    // again between undo and redo.
    Editor_SlopeNode* pSlopeNode = pManager->FindSlopeNode(m_GUID);
    if (!Found(pSlopeNode, u"pSlopeNode"))
        return false;
    pSlopeNode->SetPosition(position);
    return true;
}

bool MoveSlopeNodeCommand::Execute()
{
    const bool moved = MoveTo(m_NewPosition);
    // The children run even if the node was not found; the return value tells only about this
    // command's own move.
    ExecuteChildren();
    return moved;
}

bool MoveSlopeNodeCommand::UnExecute()
{
    UnExecuteChildren();
    return MoveTo(m_OldPosition);
}

uint32_t MoveSlopeNodeCommand::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 48;
}
