/*
 * Creates a sound with its first node and deletes it again on undo. Init and InitForPaste only
 * record the values and draw the two GUIDs; Execute builds the sound from them, so it can run
 * again after an undo. One of the two must therefore come before Execute, which fails without a
 * document.
 */
#include "editor/sounds/PlaceSoundCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/sounds/Editor_SoundManager.h"

#include "V_Standard/system/V_Assert.h"

PlaceSoundCmd::PlaceSoundCmd()
{
    m_Name = u"Place Sound";
    m_IconIndex = SOUND_COMMAND_ICON;
}

void PlaceSoundCmd::Init(CMedDoc* pDoc, const V_Vector& position)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The event row is read from the manager now, so choosing another sound in the panel later
    // does not change what a redo places.
    InitForPaste(pDoc, position, pDoc->m_SoundManager.m_SoundEventType, FLT_MAX, FLT_MAX, FLT_MAX,
                 pDoc->m_CurrentTerrainLayer);
}

void PlaceSoundCmd::InitForPaste(CMedDoc* pDoc, const V_Vector& position, uint32_t eventIndex, float minimumRange,
                                 float maximumRange, float volume, uint32_t terrainLayer)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (eventIndex == V_MAX_ULONG)
        V_Assert::RaiseAndBreak(u"m_SoundEventType != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
    m_pDoc = pDoc;
    m_Position = position;
    m_SoundEventIndex = eventIndex;
    // Both GUIDs are drawn once here and reused by each Execute, so later commands that name this
    // sound or node by GUID find it again after an undo and redo.
    m_SoundGUID = pDoc->TakeNextGUID();
    m_NodeGUID = pDoc->TakeNextGUID();
    m_MinimumRange = minimumRange;
    m_MaximumRange = maximumRange;
    m_Volume = volume;
    m_TerrainLayer = terrainLayer;
}

bool PlaceSoundCmd::Execute()
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    Editor_SoundManager& sounds = m_pDoc->m_SoundManager;
    auto* pSound = static_cast<Editor_Sound*>(sounds.CreateItem(m_SoundEventIndex, m_SoundGUID));
    if (pSound == nullptr)
        return false;
    pSound->AddNode(m_Position, m_NodeGUID);
    pSound->SetPosition(m_Position);
    pSound->SetTerrainLayer(m_TerrainLayer);
    // FLT_MAX marks a value nobody gave: Init passes it for the volume and both ranges, so these
    // three setters are skipped for a newly placed sound.
    if (m_Volume != FLT_MAX)
        pSound->SetVolume(m_Volume);
    if (m_MinimumRange != FLT_MAX)
        pSound->SetMinimumRange(m_MinimumRange);
    if (m_MaximumRange != FLT_MAX)
        pSound->SetMaximumRange(m_MaximumRange);
    // Started once its values are set, so a pasted sound is heard over its own range from the start.
    pSound->Play();
    pSound->SelectAllNodes();
    sounds.SelectItem(pSound);
    sounds.NotifyViews(SOUND_HINT_EDIT, SOUND_HINT_ADDED);
    return ExecuteChildren();
}

bool PlaceSoundCmd::UnExecute()
{
    if (!UnExecuteChildren() || m_pDoc == nullptr)
        return false;
    Editor_SoundManager& sounds = m_pDoc->m_SoundManager;
    // Looked up by GUID because Execute keeps no pointer, and a redo makes a new object under the
    // same GUID.
    Editor_Sound* pSoundToDelete = sounds.FindSound(m_SoundGUID);
    if (pSoundToDelete == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pSoundToDelete", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    pSoundToDelete->Stop();
    sounds.DeleteItem(pSoundToDelete);
    sounds.NotifyViews(SOUND_HINT_EDIT, SOUND_HINT_DELETED);
    return true;
}

uint32_t PlaceSoundCmd::GetMemorySize() const
{
    // The position (16 bytes), the event row, both GUIDs, the ranges, the volume and the layer.
    return UndoableCmd::GetMemorySize() + 44;
}
