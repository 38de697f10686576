/*
 * Swaps a slope node between two stored states: Init copies both, and Execute and UnExecute each
 * pass one to Apply, which writes it over the live node.
 */
#include "editor/terrain/ChangeSlopeNodeCmd.h"

#include "editor/terrain/Editor_SlopeNodeManager.h"

ChangeSlopeNodeCmd::ChangeSlopeNodeCmd() : SlopeNodeCmd(u"Change Slope Node", 11) {}

void ChangeSlopeNodeCmd::Init(CMedDoc* pDoc, const Editor_SlopeNode* pOldSlopeNode,
                              const Editor_SlopeNode* pNewSlopeNode)
{
    if (!TakeDocument(pDoc, pOldSlopeNode, u"pOldSlopeNode") || !TakeDocument(pDoc, pNewSlopeNode, u"pNewSlopeNode"))
        return;
    m_OldSlopeNode.CopyFrom(*pOldSlopeNode);
    m_NewSlopeNode.CopyFrom(*pNewSlopeNode);
}

bool ChangeSlopeNodeCmd::Apply(const Editor_SlopeNode& state)
{
    if (!CheckDocument(false))
        return false;
    Editor_SlopeNodeManager* pManager = FindManager(state.GetTerrainLayer());
    if (pManager == nullptr)
        return false;
    // Looked up anew each time, since undoing a set's deletion builds new node objects with the
    // old GUIDs and a kept pointer would go stale.
    Editor_SlopeNode* pSlopeNode = pManager->FindSlopeNode(state.GetGUID());
    if (!Found(pSlopeNode, u"pSlopeNode"))
        return false;
    // The live node keeps its own selection; the copies carry the flags of when they were taken.
    const bool selected = pSlopeNode->IsSelected();
    const bool highlighted = pSlopeNode->IsHighlighted();
    pSlopeNode->CopyFrom(state);
    pSlopeNode->SetSelected(selected);
    pSlopeNode->SetHighlighted(highlighted);
    // False here means the node has no marker model after the copy; its width and angle have
    // changed all the same.
    return Found(pSlopeNode->GetModel(), u"pModel");
}

bool ChangeSlopeNodeCmd::Execute()
{
    const bool changed = Apply(m_NewSlopeNode);
    ExecuteChildren();
    return changed;
}

bool ChangeSlopeNodeCmd::UnExecute()
{
    // Undo runs in reverse: the children, executed after the node's change, are taken back before
    // it.
    UnExecuteChildren();
    return Apply(m_OldSlopeNode);
}

uint32_t ChangeSlopeNodeCmd::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 776;
}
