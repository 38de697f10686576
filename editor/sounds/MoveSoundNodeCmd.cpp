/*
 * Carries out and reverts the move of one sound node, which is found afresh by GUID on each run,
 * so no pointer to it is kept. Init records both places with their heights above the ground of the
 * sound's layer. Execute and UnExecute share MoveTo and differ in which pair they hand it and in
 * order: the node moves before the child commands run, and the children are reverted before it
 * goes back.
 */
#include "editor/sounds/MoveSoundNodeCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"

MoveSoundNodeCmd::MoveSoundNodeCmd()
{
    m_Name = u"Move Sound node";
    m_IconIndex = SOUND_COMMAND_ICON;
}

void MoveSoundNodeCmd::Init(CMedDoc* pDoc, const Editor_Sound* pSound, const Editor_SoundNode* pNode,
                            const V_Vector& oldPosition)
{
    if (pNode == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pNode", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (!InitSound(pDoc, pSound))
        return;
    m_NodeGUID = pNode->m_GUID;
    m_OldPosition = oldPosition;
    // The node must already stand at its new place when Init runs, since that place is read from
    // the node itself.
    m_NewPosition = pNode->m_Position;
    // The node's height above the ground where it stood and where it stands now.
    const uint32_t layer = pSound->GetTerrainLayer();
    // A node at z 12 over ground at height 10 gets an offset of 2.
    m_OldHeightOffset = oldPosition.z - pDoc->m_TerrainManager.GetHeight(layer, oldPosition.x, oldPosition.y);
    m_NewHeightOffset = m_NewPosition.z - pDoc->m_TerrainManager.GetHeight(layer, m_NewPosition.x, m_NewPosition.y);
}

bool MoveSoundNodeCmd::MoveTo(const V_Vector& position, float heightOffset)
{
    Editor_Sound* pSound = nullptr;
    Editor_SoundNode* pNode = FindNode(pSound);
    if (pNode == nullptr)
        return false;
    pNode->m_Position = position;
    pNode->m_HeightOffset = heightOffset;
    pSound->MoveNode(m_NodeGUID, position);
    // The sound stands at its first node.
    if (pSound->GetNodeList().GetHeadNode()->element.m_GUID == m_NodeGUID)
        pSound->SetPosition(position);
    pSound->PlayUnlessPlaying();
    return true;
}

bool MoveSoundNodeCmd::Execute()
{
    return MoveTo(m_NewPosition, m_NewHeightOffset) && ExecuteChildren();
}

bool MoveSoundNodeCmd::UnExecute()
{
    return UnExecuteChildren() && MoveTo(m_OldPosition, m_OldHeightOffset);
}

uint32_t MoveSoundNodeCmd::GetMemorySize() const
{
    // Both positions (16 bytes each), both GUIDs and both height offsets.
    return UndoableCmd::GetMemorySize() + 48;
}
