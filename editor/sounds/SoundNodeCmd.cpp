/*
 * Gives the node commands their shared lookup and the adding and removing of a node. A command
 * calls InitSound once while being set up; from then on the sound and node are looked up by GUID
 * on each run, since undo and redo may have deleted and remade them in between. AddNode and
 * RemoveNode are counterparts that work from the same kept position.
 */
#include "editor/sounds/SoundNodeCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/sounds/Editor_SoundManager.h"

#include "V_Standard/system/V_Assert.h"

bool SoundNodeCmd::InitSound(CMedDoc* pDoc, const Editor_Sound* pSound)
{
    if (pDoc == nullptr || pSound == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : u"pSound", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    m_pDoc = pDoc;
    m_SoundGUID = pSound->GetGUID();
    return true;
}

Editor_SoundNode* SoundNodeCmd::FindNode(Editor_Sound*& pSound) const
{
    pSound = nullptr;
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    return m_pDoc->m_SoundManager.FindSoundNode(m_SoundGUID, m_NodeGUID, pSound);
}

Editor_Sound* SoundNodeCmd::FindSound() const
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    Editor_Sound* pSound = m_pDoc->m_SoundManager.FindSound(m_SoundGUID);
    if (pSound == nullptr)
        V_Assert::RaiseAndBreak(u"pSound", V_THIS_FILE, __LINE__, u"");
    return pSound;
}

bool SoundNodeCmd::AddNode()
{
    Editor_Sound* pSound = FindSound();
    if (pSound == nullptr)
        return false;
    pSound->AddNode(m_Position, m_NodeGUID);
    // The new node is looked up by GUID to receive its height offset, which stays 0 unless the
    // command has set one.
    if (Editor_SoundNode* pNode = pSound->FindNode(m_NodeGUID))
        pNode->m_HeightOffset = m_HeightOffset;
    pSound->PlayUnlessPlaying();
    return true;
}

bool SoundNodeCmd::RemoveNode()
{
    Editor_Sound* pSound = FindSound();
    if (pSound == nullptr)
        return false;
    // The node is named by position here, not by GUID, so it must stand at m_Position when this
    // runs; a later move has to be undone first.
    pSound->RemoveNode(m_Position);
    pSound->PlayUnlessPlaying();
    return true;
}

uint32_t SoundNodeCmd::GetMemorySize() const
{
    // The position (16 bytes), both GUIDs and the height offset.
    return UndoableCmd::GetMemorySize() + 28;
}
