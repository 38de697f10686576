#include "editor/sounds/DeleteSoundNodeCmd.h"

#include "editor/sounds/Editor_SoundManager.h"

#include "V_Standard/system/V_Assert.h"

DeleteSoundNodeCmd::DeleteSoundNodeCmd()
{
    m_Name = u"Delete Sound node";
    m_IconIndex = SOUND_COMMAND_ICON;
}

void DeleteSoundNodeCmd::Init(CMedDoc* pDoc, const Editor_Sound* pSound, const V_Vector& position)
{
    if (pDoc == nullptr || pSound == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : u"pSound", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pDoc = pDoc;
    m_Position = position;
    m_SoundGUID = pSound->GetGUID();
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
