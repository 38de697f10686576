#include "editor/sounds/MoveSoundNodeCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/sounds/Editor_SoundManager.h"

#include "V_Standard/system/V_Assert.h"

MoveSoundNodeCmd::MoveSoundNodeCmd()
{
    m_Name = u"Move Sound node";
    m_IconIndex = SOUND_COMMAND_ICON;
}

void MoveSoundNodeCmd::Init(CMedDoc* pDoc, const Editor_Sound* pSound, const Editor_SoundNode* pNode,
                            const V_Vector& oldPosition)
{
    if (pDoc == nullptr || pSound == nullptr || pNode == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : pSound == nullptr ? u"pSound" : u"pNode", V_THIS_FILE,
                                __LINE__, u"");
        return;
    }
    m_pDoc = pDoc;
    m_OldPosition = oldPosition;
    m_NewPosition = pNode->m_Position;
    m_SoundGUID = pSound->GetGUID();
    m_NodeGUID = pNode->m_GUID;
    // The node's height above the ground where it stood and where it stands now.
    const uint32_t layer = pSound->GetTerrainLayer();
    m_OldHeightOffset = oldPosition.z - pDoc->m_TerrainManager.GetHeight(layer, oldPosition.x, oldPosition.y);
    m_NewHeightOffset = m_NewPosition.z - pDoc->m_TerrainManager.GetHeight(layer, m_NewPosition.x, m_NewPosition.y);
}

bool MoveSoundNodeCmd::MoveTo(const V_Vector& position, float heightOffset)
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    Editor_Sound* pSound = nullptr;
    Editor_SoundNode* pNode = m_pDoc->m_SoundManager.FindSoundNode(m_SoundGUID, m_NodeGUID, pSound);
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
