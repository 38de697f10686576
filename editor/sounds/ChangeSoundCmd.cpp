/*
 * Redoes and undoes an edit of one sound's settings by exchanging whole copies. Init keeps the
 * sound as it was before and after the edit; Execute and UnExecute both go through Apply with the
 * two copies in opposite roles. Apply looks the live sound up by GUID on each run, so no pointer
 * to it is kept, and it returns false when the sound is not found.
 */
#include "editor/sounds/ChangeSoundCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/sounds/Editor_SoundManager.h"

#include "V_Standard/system/V_Assert.h"

ChangeSoundCmd::ChangeSoundCmd()
{
    m_Name = u"Change Sound";
    m_IconIndex = SOUND_COMMAND_ICON;
}

void ChangeSoundCmd::Init(CMedDoc* pDoc, const Editor_Sound& before, const Editor_Sound& after)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pDoc = pDoc;
    m_Before.CopyFrom(before);
    m_After.CopyFrom(after);
}

bool ChangeSoundCmd::Apply(const Editor_Sound& from, const Editor_Sound& to)
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    Editor_SoundManager& sounds = m_pDoc->m_SoundManager;
    Editor_Sound* pSound = sounds.FindSound(from.GetGUID());
    if (pSound == nullptr)
        return false;
    pSound->Stop();
    pSound->CopyFrom(to);
    // CopyFrom leaves the sound without a running event, so this starts a new one with the copied
    // values.
    pSound->Play();
    V_String oldName;
    V_String newName;
    from.GetName(oldName);
    to.GetName(newName);
    // Names differ by case too.
    if (!(oldName == newName) && !m_pDoc->RenameItem(*pSound, oldName, newName))
        V_Assert::RaiseAndBreak(u"removed", V_THIS_FILE, __LINE__, u"");
    sounds.NotifyViews(SOUND_HINT_EDIT, SOUND_HINT_CHANGED);
    return true;
}

bool ChangeSoundCmd::Execute()
{
    return Apply(m_Before, m_After) && ExecuteChildren();
}

bool ChangeSoundCmd::UnExecute()
{
    // Children run after the sound in Execute, so they are taken back before it.
    return UnExecuteChildren() && Apply(m_After, m_Before);
}

uint32_t ChangeSoundCmd::GetMemorySize() const
{
    // Two whole sounds as the history counts them.
    return UndoableCmd::GetMemorySize() + 1184;
}
