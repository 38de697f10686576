/*
 * Applies Properties rows to sounds, where a position row belongs to one node of the sound and the
 * remaining rows to the sound as a whole. ApplyToSoundNode does the work for one node and hands
 * one command to Record. With a single sound only its first node is edited, while the version for
 * several sounds runs over each node of each selected sound and shares one grouped flag between
 * the calls.
 */
#include "editor/shell/PropertyControl.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/PropertyPlacement.h"
#include "editor/sounds/ChangeSoundCmd.h"
#include "editor/sounds/ChangeSoundNodeHeightCmd.h"
#include "editor/sounds/Editor_Sound.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/sounds/MoveSoundNodeCmd.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

// Returns false only for a name that is taken. A slot that sounds do not handle returns true
// without a command.
bool CPropertyControl::ApplyToSoundNode(CMedDoc& doc, Editor_Sound& sound, Editor_SoundNode& node, PropertySlot slot,
                                        const V_String& text, bool& grouped)
{
    if (slot == PROPERTY_POS_X || slot == PROPERTY_POS_Y)
    {
        // This is a copy, because the node is moved before the command is built and the command
        // needs the old place.
        const V_Vector oldPosition = node.m_Position;
        V_Vector position = node.m_Position;
        (slot == PROPERTY_POS_X ? position.x : position.y) = text.ToFloat();
        // After a sideways move the node is put at ground height for its new spot, read from the
        // sound's own terrain layer.
        position.z = doc.m_TerrainManager.GetHeight(sound.GetTerrainLayer(), position.x, position.y);
        sound.MoveNode(node.m_GUID, position);
        auto* pCmd = V_NewObject<MoveSoundNodeCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(&doc, &sound, &node, oldPosition);
        Record(doc, pCmd, grouped);
        return true;
    }
    if (slot == PROPERTY_POS_Z)
    {
        const float height = text.ToFloat();
        auto* pCmd = V_NewObject<ChangeSoundNodeHeightCmd>(V_THIS_FILE, __LINE__);
        // The height is not written here but passed to the command, with 0 as its lower limit: -5
        // becomes 0 and 3.5 stays 3.5.
        pCmd->Init(&doc, &sound, &node, height > 0.0f ? height : 0.0f);
        Record(doc, pCmd, grouped);
        sound.SetFollowsTerrain(false);
        return true;
    }
    // The rows below change the whole sound, so the whole sound is copied before the first setter
    // runs.
    Editor_Sound before;
    before.CopyFrom(sound);
    switch (slot)
    {
    case PROPERTY_NAME:
        if (!PropertyPlacement::TakeName(doc, sound, text))
            return false;
        break;
    case PROPERTY_VOLUME:
        sound.SetVolume(text.ToFloat());
        break;
    case PROPERTY_MINIMUM_RANGE:
        sound.SetMinimumRange(text.ToFloat());
        break;
    case PROPERTY_MAXIMUM_RANGE:
        sound.SetMaximumRange(text.ToFloat());
        break;
    case PROPERTY_GAME_VOLUME_OVERRIDE:
        // Any text other than True turns the override off.
        sound.SetGameVolumeOverride(text == TextOf(u"True"));
        break;
    default:
        return true;
    }
    auto* pCmd = V_NewObject<ChangeSoundCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, before, sound);
    Record(doc, pCmd, grouped);
    return true;
}

void CPropertyControl::ApplySoundProperty(PropertySlot slot, const V_String& text)
{
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    if (pDoc == nullptr)
        return;
    auto* pFirst = pDoc->m_SoundManager.GetSelectedItems().GetHeadNode();
    if (pFirst == nullptr)
        return;
    auto& sound = *static_cast<Editor_Sound*>(pFirst->element);
    auto* pNode = sound.GetNodeList().GetHeadNode();
    // A sound is expected to have at least one node; without one there is nothing to edit,
    // whatever the row.
    if (pNode == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pNode", V_THIS_FILE, __LINE__, u"");
        return;
    }
    bool grouped = false;
    if (!ApplyToSoundNode(*pDoc, sound, pNode->element, slot, text, grouped))
        return;
    SetRowText(slot, text);
    ShowChange(*pDoc, SOUND_HINT_CHANGED);
}

void CPropertyControl::ApplySoundsProperty(PropertySlot slot, const V_String& text)
{
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    if (pDoc == nullptr)
        return;
    // The row text is written before the loop and does not depend on how the single nodes fare, as
    // the results of ApplyToSoundNode are not looked at.
    SetRowText(slot, text);
    // The flag is declared outside both loops so that each Record call sees what the earlier ones
    // left in it.
    bool grouped = false;
    // Every node of every sound takes the row, each as its own command of one history step.
    for (auto* pItem = slot != PROPERTY_NAME ? pDoc->m_SoundManager.GetSelectedItems().GetHeadNode() : nullptr;
         pItem != nullptr; pItem = pItem->next)
    {
        auto& sound = *static_cast<Editor_Sound*>(pItem->element);
        for (auto* pNode = sound.GetNodeList().GetHeadNode(); pNode != nullptr; pNode = pNode->next)
            ApplyToSoundNode(*pDoc, sound, pNode->element, slot, text, grouped);
    }
    ShowChange(*pDoc, SOUND_HINT_CHANGED);
}
