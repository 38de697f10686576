/*
 * Deletes a sound from the document and builds it again on undo. Init makes a copy that the
 * command owns; Execute finds the live sound by the copy's GUID and removes it. UnExecute makes
 * another sound from the copy, which stays with the command for further rounds of undo and redo.
 */
#include "editor/sounds/DeleteSoundCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/placeables/Editor_MarkerModel.h"
#include "editor/sounds/Editor_SoundManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

DeleteSoundCmd::DeleteSoundCmd()
{
    m_Name = u"Delete Sound";
    m_IconIndex = SOUND_COMMAND_ICON;
}

DeleteSoundCmd::~DeleteSoundCmd()
{
    // Frees the kept copy only; a sound rebuilt by UnExecute was handed to the sound manager.
    if (m_pSound != nullptr)
        V_DeleteObject(m_pSound);
}

void DeleteSoundCmd::Init(CMedDoc* pDoc, const Editor_Sound* pSound)
{
    if (pDoc == nullptr || pSound == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : u"pSound", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pDoc = pDoc;
    // A second Init frees the earlier copy before replacing it.
    if (m_pSound != nullptr)
        V_DeleteObject(m_pSound);
    m_pSound = V_NewObject<Editor_Sound>(V_THIS_FILE, __LINE__);
    m_pSound->CopyFrom(*pSound);
}

bool DeleteSoundCmd::Execute()
{
    if (m_pDoc == nullptr || m_pSound == nullptr)
    {
        V_Assert::RaiseAndBreak(m_pDoc == nullptr ? u"m_pDoc" : u"m_pSound", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    Editor_SoundManager& sounds = m_pDoc->m_SoundManager;
    Editor_Sound* pSound = sounds.FindSound(m_pSound->GetGUID());
    if (pSound == nullptr)
        return false;
    pSound->Stop();
    sounds.DeleteItem(pSound);
    sounds.NotifyViews(SOUND_HINT_VIEW, SOUND_HINT_DELETED);
    return ExecuteChildren();
}

bool DeleteSoundCmd::UnExecute()
{
    if (!UnExecuteChildren())
        return false;
    if (m_pDoc == nullptr || m_pSound == nullptr)
    {
        V_Assert::RaiseAndBreak(m_pDoc == nullptr ? u"m_pDoc" : u"m_pSound", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    auto* pNewSound = V_NewObject<Editor_Sound>(V_THIS_FILE, __LINE__);
    pNewSound->CopyFrom(*m_pSound);
    // The model first: a sound that cannot be shown is not started either.
    if (!Editor_MarkerModel::Give(*m_pDoc, *pNewSound, SOUND_MARKER_MODEL_ID))
    {
        // The sound is not in the manager yet, so it has to be freed here; the used names and the
        // views are still untouched.
        V_DeleteObject(pNewSound);
        return false;
    }
    V_String name;
    pNewSound->GetName(name);
    m_pDoc->m_UsedNames.Add(name, false);
    // The copy carries the selection from the time of Init, so it is cleared on the sound and its
    // nodes before they return to the level.
    pNewSound->SetSelected(false);
    pNewSound->DeselectAllNodes();
    Editor_SoundManager& sounds = m_pDoc->m_SoundManager;
    sounds.AddItem(pNewSound);
    pNewSound->Play();
    sounds.NotifyViews(SOUND_HINT_EDIT, SOUND_HINT_ADDED);
    return true;
}

uint32_t DeleteSoundCmd::GetMemorySize() const
{
    // The pointer to the kept sound.
    return UndoableCmd::GetMemorySize() + 4;
}
