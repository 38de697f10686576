/*
 * Fills the property grid for selected sounds. Both methods first switch the sheet to the sound
 * mode's rows. With one sound, its own values are then written into them; with several, the mode's
 * template texts are shown, since no single value stands for all of them.
 */
#include "editor/shell/PropertySheet.h"

#include "editor/document/CMedDoc.h"
#include "editor/sounds/Editor_Sound.h"

void CPropertiesSheet::ShowSoundProperties(Editor_Sound& sound)
{
    UseMode(u"Sound Properties", EDITMODE_SOUNDS);
    const auto* pFirstNode = sound.GetNodeList().GetHeadNode();
    // A sound without nodes leaves here with the mode already switched but none of its values
    // written.
    if (pFirstNode == nullptr)
        return;
    // The position rows stand for the only node; a path of nodes has no one position.
    if (sound.GetNumNodes() == 1)
    {
        // A sound with several nodes shown earlier may have had these rows deleted, so they are
        // ensured before their texts are set.
        EnsureTemplateRows(PROPERTY_POS_X, PROPERTY_POS_Z);
        const V_Vector& position = pFirstNode->element.m_Position;
        m_Grid.SetRowText(PROPERTY_POS_X, CPropertyControl::FloatText(position.x));
        m_Grid.SetRowText(PROPERTY_POS_Y, CPropertyControl::FloatText(position.y));
        m_Grid.SetRowText(PROPERTY_POS_Z, CPropertyControl::FloatText(position.z));
    }
    else
        for (PropertySlot slot : {PROPERTY_POS_X, PROPERTY_POS_Y, PROPERTY_POS_Z})
            m_Grid.DeleteRow(slot);
    V_String name;
    sound.GetName(name);
    m_Grid.SetRowText(PROPERTY_NAME, name);
    m_Grid.SetRowText(PROPERTY_VOLUME, CPropertyControl::FloatText(sound.GetVolume()));
    m_Grid.SetRowText(PROPERTY_MINIMUM_RANGE, CPropertyControl::FloatText(sound.GetMinimumRange()));
    m_Grid.SetRowText(PROPERTY_MAXIMUM_RANGE, CPropertyControl::FloatText(sound.GetMaximumRange()));
    m_Grid.SetRowText(PROPERTY_GAME_VOLUME_OVERRIDE,
                      V_String(CPropertyControl::FlagText(sound.IsGameVolumeOverride())));
}

void CPropertiesSheet::ShowMultipleSoundProperties()
{
    UseMode(u"Sound Properties", EDITMODE_SOUNDS);
    ShowTemplateTexts(EDITMODE_SOUNDS);
}
