/*
 * Applies edited Properties rows to markers and to town grids, which share the marker manager's
 * selection. A marker row goes through ApplyToMarker, which edits the marker in place and then
 * records either a move or the whole marker before and after. Rows such as radius or creature type
 * are not fields of the marker but named entries in its property array, found through
 * PropertyRules. A town grid row takes another way: position and rotation are set on the grid
 * itself, while name, player and grid type are only handed to the command.
 */
#include "editor/shell/PropertyControl.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/ChangeMarkerCmd.h"
#include "editor/markup/Editor_Marker.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_NexusGrid.h"
#include "editor/markup/MarkupHints.h"
#include "editor/markup/ModifyNexusGridCommand.h"
#include "editor/markup/MoveMarkerCmd.h"
#include "editor/shell/PropertyPlacement.h"
#include "editor/shell/PropertyRules.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>


// False comes back only for a name that is taken. Rows the marker has no entry for return true
// without a command, so ApplyMarkerProperty still writes the typed text into the row.
bool CPropertyControl::ApplyToMarker(CMedDoc& doc, Editor_Placeable& item, PropertySlot slot, const V_String& text,
                                     bool& grouped)
{
    auto& marker = static_cast<Editor_Marker&>(item);
    // A height edit changes the marker's height over the ground too, which a move does not carry back: it is
    // recorded as a change of the whole marker.
    if (slot == PROPERTY_POS_X || slot == PROPERTY_POS_Y)
    {
        PropertyPlacement::Move(doc, marker, slot, text);
        auto* pCmd = V_NewObject<MoveMarkerCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(&doc, &marker);
        Record(doc, pCmd, grouped);
        return true;
    }
    // The old state is copied before any branch runs, since each of them edits the marker itself.
    Editor_Marker before;
    before = marker;
    if (slot == PROPERTY_POS_Z)
    {
        PropertyPlacement::Move(doc, marker, slot, text);
        // A height typed by hand ends terrain following; the flag is set before the command is
        // built, so the recorded new state includes it.
        marker.SetFollowsTerrain(false);
    }
    else if (slot == PROPERTY_NAME)
    {
        if (!PropertyPlacement::TakeName(doc, marker, text))
            return false;
    }
    else if (PropertyRules::IsMarkerEntrySlot(slot))
    {
        if (marker.GetProperties() == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pMarkerProperty", V_THIS_FILE, __LINE__, u"");
            return true;
        }
        // The entry points into the marker's own array, so writing through it changes the marker.
        // Null means that this marker carries no entry for the row.
        EditorMarkerProperty* pEntry = PropertyRules::FindMarkerEntry(marker, slot);
        if (pEntry == nullptr)
            return true;
        switch (slot)
        {
        case PROPERTY_RADIUS:
        case PROPERTY_AMPLITUDE:
            pEntry->m_FloatValue = text.ToFloat();
            break;
        case PROPERTY_PRIORITY:
        case PROPERTY_MAX_CREATURES:
            pEntry->m_IntValue = text.ToInt();
            break;
        case PROPERTY_IS_FLOCK:
            // The flag is kept as a number in the entry: 1 for True, 0 for any other text.
            pEntry->m_IntValue = text == CPropertyControl::TextOf(u"True") ? 1 : 0;
            break;
        default:
        {
            // Of the entry slots only the creature type gets here. The row shows a name but the
            // entry stores its index, so a name first found at i = 2 is stored as 2. A name that
            // is not found leaves the old index.
            const Editor_MarkerManager& markers = doc.m_MarkerManager;
            for (uint32_t i = 0; i < markers.GetNumAmbientLifeDatas(); ++i)
                if (markers.GetAmbientLifeData(i)->m_Name == text)
                {
                    pEntry->m_IntValue = static_cast<int32_t>(i);
                    break;
                }
            break;
        }
        }
    }
    else
        return true;
    auto* pCmd = V_NewObject<ChangeMarkerCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, &before, &marker);
    Record(doc, pCmd, grouped);
    return true;
}

void CPropertyControl::ApplyMarkerProperty(PropertySlot slot, const V_String& text)
{
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    if (pDoc == nullptr)
        return;
    V_PointerList<Editor_Placeable>& selected = pDoc->m_MarkerManager.GetSelectedItems();
    // Only the first selected item is edited, however many there are.
    if (selected.GetHeadNode() == nullptr)
        return;
    bool grouped = false;
    if (!ApplyToMarker(*pDoc, *selected.GetHeadNode()->element, slot, text, grouped))
        return;
    SetRowText(slot, text);
    ShowChange(*pDoc, MARKUP_CODE_MARKER_CHANGED);
}

void CPropertyControl::ApplyMarkersProperty(PropertySlot slot, const V_String& text)
{
    if (CMedDoc* pDoc = Editor_Placeable::GetActiveDocument())
        ApplyToSelection(*pDoc, pDoc->m_MarkerManager.GetSelectedItems(), slot, text, &CPropertyControl::ApplyToMarker,
                         slot != PROPERTY_NAME, MARKUP_CODE_MARKER_CHANGED);
}

void CPropertyControl::ApplyNexusGridProperty(PropertySlot slot, const V_String& text)
{
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    if (pDoc == nullptr)
        return;
    Editor_NexusGrid* pGrid = nullptr;
    // The selection can hold markers as well, so the loop looks for the first town grid and stops
    // there.
    for (auto* pNode = pDoc->m_MarkerManager.GetSelectedItems().GetHeadNode(); pNode != nullptr && pGrid == nullptr;
         pNode = pNode->next)
        if (pNode->element->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_NEXUS_GRID)
            pGrid = static_cast<Editor_NexusGrid*>(pNode->element);
    if (pGrid == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItem", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_String name;
    // The command takes player, name and grid type together. Only the edited one is filled in
    // below; the others go to it with these starting values.
    int32_t player = -1;
    int32_t gridType = -1;
    float angles[3] = {};
    pGrid->GetRotationAngles(angles[0], angles[1], angles[2]);
    // The place and angles from before the edit are saved now, because the switch overwrites
    // position or rotation on the grid and the command is built only after that.
    pGrid->SetSavedPosition(pGrid->GetPosition());
    pGrid->SetSavedRotationAngles(angles[0], angles[1], angles[2]);
    switch (slot)
    {
    case PROPERTY_NAME:
        // The grid's name is one of the level's names: one in use by another item is refused.
        if (PropertyPlacement::IsNameTaken(*pDoc, *pGrid, text))
            return;
        name = text;
        break;
    case PROPERTY_POS_X:
    case PROPERTY_POS_Y:
    case PROPERTY_POS_Z:
    {
        V_Vector position = pGrid->GetPosition();
        const float value = text.ToFloat();
        // Heights are limited to the range from -60 to 60, so 75 puts the grid at 60. X and Y are
        // taken as typed.
        if (slot == PROPERTY_POS_Z)
            position.z = std::clamp(value, -60.0f, 60.0f);
        else
            (slot == PROPERTY_POS_X ? position.x : position.y) = value;
        pGrid->SetPosition(position);
        break;
    }
    case PROPERTY_ROT_X:
    case PROPERTY_ROT_Y:
    case PROPERTY_ROT_Z:
        // The slot's distance from PROPERTY_ROT_X is the index, so PROPERTY_ROT_Y sets angles[1].
        // The three rotation slots must stay consecutive and in this order.
        angles[slot - PROPERTY_ROT_X] = text.ToFloat();
        pGrid->SetRotationAngles(angles[0], angles[1], angles[2]);
        break;
    case PROPERTY_PLAYER:
        player = text.ToInt();
        break;
    case PROPERTY_TOWN_GRID_TYPE:
        if (text == V_String(u"Normal"))
            gridType = Editor_NexusGrid::GRID_TYPE_NORMAL;
        else if (text == V_String(u"Expansion"))
            gridType = Editor_NexusGrid::GRID_TYPE_EXPANSION;
        break;
    default:
        break;
    }
    SetRowText(slot, text);
    auto* pCmd = V_NewObject<ModifyNexusGridCommand>(V_THIS_FILE, __LINE__);
    pCmd->Init(pDoc, pGrid, player, name, gridType);
    bool grouped = false;
    Record(*pDoc, pCmd, grouped);
    ShowChange(*pDoc, MARKUP_CODE_GRIDS_CHANGED);
}
