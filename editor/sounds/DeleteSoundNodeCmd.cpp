/*
 * Removes one node from a sound and puts it back on undo, using the position, GUID and height
 * offset that Init keeps.
 */
#include "editor/sounds/DeleteSoundNodeCmd.h"

#include "editor/sounds/Editor_SoundManager.h"

DeleteSoundNodeCmd::DeleteSoundNodeCmd()
{
    m_Name = u"Delete Sound node";
    m_IconIndex = SOUND_COMMAND_ICON;
}

void DeleteSoundNodeCmd::Init(CMedDoc* pDoc, const Editor_Sound* pSound, const V_Vector& position)
{
    if (!InitSound(pDoc, pSound))
        return;
    m_Position = position;
    // With no node exactly at this position, the GUID and height offset keep their earlier values.
    if (const Editor_SoundNode* pNode = pSound->FindNodeAtPosition(position))
    {
        m_NodeGUID = pNode->m_GUID;
        m_HeightOffset = pNode->m_HeightOffset;
    }
}

bool DeleteSoundNodeCmd::Execute()
{
    return RemoveNode() && ExecuteChildren();
}

bool DeleteSoundNodeCmd::UnExecute()
{
    return UnExecuteChildren() && AddNode();
}
