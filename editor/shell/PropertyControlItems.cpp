/*
 * Applies an edited row to the items of the objects mode, either to the one picked item or to
 * several in turn. Both entry methods go through ApplyToItem, which splits the work in two.
 * Position, rotation and scale save the old state on the item, change it and record a transform
 * command. Other rows copy the item first, let ApplyToItemValue change the original and build a
 * command from the two. A refused name or player comes back as false, which keeps a single row's
 * old text and stops a walk over several items.
 */
#include "editor/shell/PropertyControl.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_Decal.h"
#include "editor/objects/Editor_Effect.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/ItemChange.h"
#include "editor/objects/TransformDecalCmd.h"
#include "editor/objects/TransformEffectCmd.h"
#include "editor/objects/TransformObjectCmd.h"
#include "editor/shell/PropertyPlacement.h"
#include "editor/shell/PropertyRules.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// How many items of the kind the player holds.
uint32_t CountPlayerItems(Editor_PlaceableObjectsManager& hub, uint32_t kind, int32_t player)
{
    uint32_t count = 0;
    // A kind without a list counts as 0. The loop casts each item to Editor_Object unchecked, so
    // only an object kind may be asked for; PlayerMayTake asks for buildings and units.
    const V_PointerList<Editor_Placeable>* pItems = hub.GetItemList(kind);
    for (auto* pNode = pItems != nullptr ? pItems->GetHeadNode() : nullptr; pNode != nullptr; pNode = pNode->next)
        if (static_cast<const Editor_Object*>(pNode->element)->GetPlayer() == player)
            ++count;
    return count;
}

bool IsTransformSlot(PropertySlot slot)
{
    // Leans on the order of PropertySlot. Two ranges are needed because PROPERTY_LOCK_POSITION and
    // PROPERTY_IS_MASTER sit between the positions and the rotations; a slot inserted inside
    // either range would be taken for a transform.
    return slot >= PROPERTY_POS_X && slot <= PROPERTY_POS_Z ? true
           : slot >= PROPERTY_ROT_X && slot <= PROPERTY_SCALE_Z;
}

// The index of the first record of the name; -1 for "None", -2 when no record has it.
int32_t RecordIndex(const EditorNameFirstRowData* pRecords, uint32_t count, const V_String& text)
{
    if (text == CPropertyControl::TextOf(u"None"))
        return -1;
    for (uint32_t i = 0; pRecords != nullptr && i < count; ++i)
        if (pRecords[i].m_Name == text)
            return static_cast<int32_t>(i);
    return -2;
}

bool IsTrue(const V_String& text)
{
    return text == CPropertyControl::TextOf(u"True");
}
} // namespace

bool CPropertyControl::ApplyToItem(CMedDoc& doc, Editor_Placeable& item, PropertySlot slot, const V_String& text,
                                   bool& grouped)
{
    if (IsTransformSlot(slot))
    {
        // Read first, so that the two axes not edited keep their angles when all three are set
        // again below.
        float angles[3] = {};
        item.GetRotationAngles(angles[0], angles[1], angles[2]);
        // Saved before any change below; taken later, the snapshot would hold the new state and
        // undo would have nothing to go back to.
        item.SetSavedPosition(item.GetPosition());
        item.SetSavedScale(item.GetScale());
        item.SetSavedRotationAngles(angles[0], angles[1], angles[2]);
        item.SetSavedRotation(item.GetRotation());
        if (PropertyPlacement::IsPositionSlot(slot))
            PropertyPlacement::Move(doc, item, slot, text);
        else if (slot <= PROPERTY_ROT_Z)
        {
            // The rotation slots follow one another, so PROPERTY_ROT_Y gives index 1: a text of
            // "45" there sets the second angle and leaves the others.
            angles[slot - PROPERTY_ROT_X] = text.ToFloat();
            item.SetRotationAngles(angles[0], angles[1], angles[2]);
        }
        else
        {
            V_Vector scale = item.GetScale();
            (slot == PROPERTY_SCALE_X ? scale.x : slot == PROPERTY_SCALE_Y ? scale.y : scale.z) = text.ToFloat();
            item.SetScale(scale);
        }
        RecordItemEdit(doc, item, slot, grouped);
        return true;
    }
    // ApplyToItemValue changes the item in place, so this copy is what holds its old state.
    // Without a copy no command could be built, and the item is left alone.
    Editor_Placeable* pBefore = ItemChange::CopyOf(item);
    const ItemEdit edit = pBefore != nullptr ? ApplyToItemValue(doc, item, slot, text) : ItemEdit::ShownOnly;
    if (edit == ItemEdit::Applied)
        Record(doc, ItemChange::MakeCommand(doc, *pBefore, item), grouped);
    // The copy belongs to this method and is freed on every outcome, but only after the command
    // was built from it and run.
    if (pBefore != nullptr)
        V_DeleteObject(pBefore);
    // ShownOnly counts as success, so a walk over mixed items goes on: with a unit and a decal
    // selected, an Opacity edit passes over the unit and changes the decal.
    return edit != ItemEdit::Refused;
}

CPropertyControl::ItemEdit CPropertyControl::ApplyToItemValue(CMedDoc& doc, Editor_Placeable& item,
                                                              PropertySlot slot, const V_String& text)
{
    const uint32_t kind = item.GetPlaceableType();
    auto* pObject = PropertyRules::IsObjectKind(kind) ? static_cast<Editor_Object*>(&item) : nullptr;
    auto* pEffect = kind == PLACEABLE_OBJECT_TYPE_EFFECT ? static_cast<Editor_Effect*>(&item) : nullptr;
    auto* pDecal = kind == PLACEABLE_OBJECT_TYPE_DECAL ? static_cast<Editor_Decal*>(&item) : nullptr;
    // Rows of another kind, and those shown only (Enumeration Name, Trap Owner), change nothing.
    if (slot != PROPERTY_NAME && slot != PROPERTY_OPACITY && slot != PROPERTY_PRIORITY && pObject == nullptr)
        return ItemEdit::ShownOnly;
    // After the guard above, pObject is non-null in each case but name, opacity and priority. A
    // new case for a kind that is not an object has to be added to the guard.
    switch (slot)
    {
    case PROPERTY_NAME:
        // The pool of names changes with the command that records the rename.
        if (!PropertyPlacement::TakeName(doc, item, text))
            return ItemEdit::Refused;
        break;
    case PROPERTY_LOCK_SCALE:
        pObject->m_ScaleLocked = IsTrue(text);
        break;
    case PROPERTY_LOCK_POSITION:
        pObject->SetPositionLocked(IsTrue(text));
        break;
    case PROPERTY_IS_MASTER:
        pObject->SetGroupMaster(IsTrue(text) ? pObject->GetGUID() : V_MAX_ULONG);
        break;
    case PROPERTY_HITPOINTS:
        // The value -1 stands for the type's default: "Default (250)" stores -1, "120" stores 120.
        pObject->SetHitpoints(IsDefaultHitpoints(text) ? -1 : text.ToInt());
        break;
    case PROPERTY_FIRE_DAMAGE:
        pObject->m_FireDamage = text.ToFloat();
        break;
    case PROPERTY_RESOURCE_QUANTITY:
        pObject->SetResourceQuantity(static_cast<uint32_t>(text.ToInt()));
        break;
    case PROPERTY_OPACITY:
        if (pDecal != nullptr)
            pDecal->SetOpacity(text.ToFloat());
        else if (pEffect != nullptr)
            pEffect->SetOpacity(text.ToFloat());
        else
            return ItemEdit::ShownOnly;
        break;
    case PROPERTY_PRIORITY:
        if (pDecal == nullptr)
            return ItemEdit::ShownOnly;
        pDecal->SetPriority(static_cast<uint8_t>(text.ToInt()));
        break;
    case PROPERTY_PLAYER:
    {
        const int32_t player = text.ToInt();
        // The limit is asked only on a change of player. The object is already in its own player's
        // count, so an unchanged player at the limit would otherwise be refused.
        if (player != pObject->GetPlayer() && !PlayerMayTake(doc, kind, player))
            return ItemEdit::Refused;
        // The command moves the players' counts and puts on the team colour.
        pObject->SetPlayer(player);
        break;
    }
    case PROPERTY_JUMP_LINK_OBJECT:
        if (kind != PLACEABLE_OBJECT_TYPE_OBJECT)
        {
            V_Assert::RaiseAndBreak(u"pItem->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_OBJECT", V_THIS_FILE,
                                    __LINE__, u"");
            return ItemEdit::ShownOnly;
        }
        pObject->SetJumpLinkTarget(text);
        break;
    case PROPERTY_UNIT_OBJECT_DROP:
    case PROPERTY_UNIT_OVERRIDE_PARAMETERS:
    {
        if (kind != PLACEABLE_OBJECT_TYPE_UNIT)
        {
            V_Assert::RaiseAndBreak(u"pItem->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_UNIT", V_THIS_FILE,
                                    __LINE__, u"");
            return ItemEdit::ShownOnly;
        }
        const bool drop = slot == PROPERTY_UNIT_OBJECT_DROP;
        const int32_t index =
            drop ? RecordIndex(doc.m_pEditorUnitObjectDropData, doc.m_NumEditorUnitObjectDropDatas, text)
                 : RecordIndex(doc.m_pEditorUnitOverrideParameterData, doc.m_NumEditorUnitOverrideParameterDatas, text);
        // An unknown name leaves the old index in place and makes no command, while -1 for "None"
        // is stored.
        if (index == -2)
            return ItemEdit::ShownOnly;
        (drop ? pObject->m_UnitObjectDrop : pObject->m_UnitOverrideParameters) = index;
        break;
    }
    case PROPERTY_MISSION_SPECIFIC:
        pObject->m_MissionSpecific = IsTrue(text);
        break;
    case PROPERTY_ATTENTION_GETTER:
        pObject->m_UnitAttentionGetter = IsTrue(text);
        break;
    default:
        return ItemEdit::ShownOnly;
    }
    return ItemEdit::Applied;
}

bool CPropertyControl::PlayerMayTake(CMedDoc& doc, uint32_t kind, int32_t player)
{
    const char16_t* message = nullptr;
    // Counted before the change: with 24 buildings held, one more is allowed and makes 25, and the
    // next is refused. Kinds other than building and unit have no limit here.
    if (kind == PLACEABLE_OBJECT_TYPE_BUILDING &&
        CountPlayerItems(doc.m_EditorObjectManager, kind, player) >= kMaxPlayerBuildings)
        message = u"You have reached the maximum number of buildings allowed for that player.";
    else if (kind == PLACEABLE_OBJECT_TYPE_UNIT &&
             CountPlayerItems(doc.m_EditorObjectManager, kind, player) >= kMaxPlayerUnits)
        message = u"You have reached the maximum number of units allowed for that player.";
    if (message == nullptr)
        return true;
    MessageBox(message, u"", MB_OK);
    return false;
}

void CPropertyControl::RecordItemEdit(CMedDoc& doc, Editor_Placeable& item, PropertySlot, bool& grouped)
{
    const uint32_t kind = item.GetPlaceableType();
    TransformItemCmd* pCmd = nullptr;
    if (PropertyRules::IsObjectKind(kind))
        pCmd = V_NewObject<TransformObjectCmd>(V_THIS_FILE, __LINE__);
    else if (kind == PLACEABLE_OBJECT_TYPE_EFFECT)
        pCmd = V_NewObject<TransformEffectCmd>(V_THIS_FILE, __LINE__);
    else if (kind == PLACEABLE_OBJECT_TYPE_DECAL)
        pCmd = V_NewObject<TransformDecalCmd>(V_THIS_FILE, __LINE__);
    if (pCmd == nullptr)
    {
        // A kind without a transform command is changed in place, outside the history.
        doc.SetModifiedFlag(TRUE);
        return;
    }
    // The command's old state is the item's saved snapshot, taken before the edit.
    pCmd->Init(&item, &doc);
    Record(doc, pCmd, grouped);
}

void CPropertyControl::ApplyItemProperty(PropertySlot slot, const V_String& text)
{
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    if (pDoc == nullptr)
        return;
    const V_PointerList<Editor_Placeable>& selected = pDoc->m_EditorObjectManager.GetSelectedItems();
    if (selected.GetHeadNode() == nullptr)
        return;
    // The type's and the trap owner's names are only shown: the row keeps its text.
    if (slot == PROPERTY_ENUMERATION_NAME || slot == PROPERTY_TRAP_OWNER)
        return;
    bool grouped = false;
    // The row's text is set only after this succeeds, so a refusal keeps the old one.
    // ApplyToSelection sets it first instead.
    if (!ApplyToItem(*pDoc, *selected.GetHeadNode()->element, slot, text, grouped))
        return;
    SetRowText(slot, text);
    ShowChange(*pDoc, slot == PROPERTY_NAME ? kItemRenamedViewCode : 0);
}

void CPropertyControl::ApplyItemsProperty(PropertySlot slot, const V_String& text)
{
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    if (pDoc == nullptr)
        return;
    // Rows several items do not take: the row shows the text and nothing changes.
    bool walk = true;
    // Slots not listed are walked, and ApplyToItem passes over items that the row does not fit. If
    // a player holds 24 buildings and three more are given to it, the first makes 25, the second
    // is refused and the third is not tried.
    switch (slot)
    {
    case PROPERTY_NAME:
    case PROPERTY_LOCK_SCALE:
    case PROPERTY_JUMP_LINK_OBJECT:
    case PROPERTY_UNIT_OBJECT_DROP:
    case PROPERTY_UNIT_OVERRIDE_PARAMETERS:
    case PROPERTY_MISSION_SPECIFIC:
    case PROPERTY_ATTENTION_GETTER:
        walk = false;
        break;
    default:
        break;
    }
    // A player limit stops the walk; the items before keep their change.
    ApplyToSelection(*pDoc, const_cast<V_PointerList<Editor_Placeable>&>(pDoc->m_EditorObjectManager.GetSelectedItems()),
                     slot, text, &CPropertyControl::ApplyToItem, walk, 0);
}
