#include "editor/sounds/PlaceSoundNodeCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/sounds/Editor_SoundManager.h"

#include "V_Standard/system/V_Assert.h"

PlaceSoundNodeCmd::PlaceSoundNodeCmd()
{
    m_Name = u"Place Sound node";
    m_IconIndex = SOUND_COMMAND_ICON;
}

void PlaceSoundNodeCmd::Init(CMedDoc* pDoc, const Editor_Sound* pSound, const V_Vector& position)
{
    if (pDoc == nullptr || pSound == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : u"pSound", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pDoc = pDoc;
    m_Position = position;
    m_SoundGUID = pSound->GetGUID();
    m_NodeGUID = pDoc->TakeNextGUID();
}

bool PlaceSoundNodeCmd::Execute()
{
    return AddNode() && ExecuteChildren();
}

bool PlaceSoundNodeCmd::UnExecute()
{
    return UnExecuteChildren() && RemoveNode();
}
