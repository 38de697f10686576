/*
 * Fills the Properties grid from one selected item, light, marker, nexus grid, slope node or
 * camera point, or with a neutral view for several lights or markers. The functions first call
 * UseMode, which sets the title and builds the mode's template rows if the mode changed;
 * ShowItemProperties alone leaves that to its caller. Rows outlive a selection of the same mode,
 * so optional rows must be made or deleted on each showing, or one item would inherit rows from
 * the item before. Where a row has a list editor, the order is EnsureRow, then SetChoices, then
 * SetRowText. Values flow one way here, from the document's data into row texts.
 */
#include "editor/shell/PropertySheet.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_Light.h"
#include "editor/markup/Editor_Marker.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_NexusGrid.h"
#include "editor/markup/Editor_Trap.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_Decal.h"
#include "editor/objects/Editor_Effect.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/paths/Editor_CameraPoint.h"
#include "editor/shell/PropertyRules.h"
#include "editor/terrain/Editor_SlopeNode.h"

#include "V_Standard/math/V_Math.h"
#include "V_Standard/system/V_Assert.h"

#include <vector>

namespace
{

// "None", then the names of the shown records.
std::vector<V_String> ShownRecordChoices(const EditorNameFirstRowData* pRecords, uint32_t count)
{
    // "None" is there even when the table is null or empty, so the list is never empty. Records
    // that are not valid are skipped, so a list position is no record index: with records A
    // (valid), B (not valid) and C (valid), A is record 0 at position 1 while C is record 2 at
    // position 2.
    std::vector<V_String> choices(1, V_String(u"None"));
    for (uint32_t i = 0; pRecords != nullptr && i < count; ++i)
        if (pRecords[i].m_IsValidEntry)
            choices.push_back(pRecords[i].m_Name);
    return choices;
}

// "None" for -1, else the record's name; an index past the records is an assertion.
V_String RecordChoice(const EditorNameFirstRowData* pRecords, uint32_t count, int32_t index)
{
    // Any negative index counts as unset, not just -1. Testing this first also makes the unsigned
    // cast below exact.
    if (index < 0)
        return V_String(u"None");
    // A null table is handled like an index past the end. With 3 records, index 2 is the last that
    // passes and 3 raises the assertion.
    if (pRecords == nullptr || static_cast<uint32_t>(index) >= count)
    {
        V_Assert::RaiseAndBreak(u"index < count", V_THIS_FILE, __LINE__, u"");
        return V_String(u"None");
    }
    return pRecords[index].m_Name;
}

// The name of the trap that owns the trap point an object is tied to; empty, after the assertion, when the point or
// its trap is gone.
V_String TrapOwnerName(const Editor_TrapManager& traps, uint32_t trapEntityGUID)
{
    // The lookup takes two steps, from the object's GUID to the trap point and from the point to
    // its trap. Either can fail, and each failure has its own assertion.
    const Editor_TrapEntity* pTrapEntity = traps.FindEntityForObject(trapEntityGUID);
    if (pTrapEntity == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTrapEntity", V_THIS_FILE, __LINE__, u"");
        return V_String();
    }
    const Editor_Trap* pTrap = traps.FindOwnerTrap(*pTrapEntity);
    if (pTrap == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTrap", V_THIS_FILE, __LINE__, u"");
        return V_String();
    }
    V_String name;
    pTrap->GetName(name);
    return name;
}
} // namespace

// Rewrites the item rows for one placeable of whatever kind. It does not call UseMode, so the
// Objects template must already be in the grid, as ShowMultipleItemProperties arranges. Each
// optional row is settled by its own pair of branches: made and filled, or deleted.
void CPropertiesSheet::ShowItemProperties(Editor_Placeable& item)
{
    // An invalid kind, like a missing document below, returns before any row is touched, so the
    // grid keeps what it showed.
    const uint32_t kind = item.GetPlaceableType();
    if (kind == PLACEABLE_OBJECT_TYPE_INVALID)
        return;
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    if (pDoc == nullptr)
        return;
    // pObject is non-null exactly when this flag is true. The branches for objects and units
    // further down dereference it without a null test, so IsObjectKind must hold for both of those
    // kinds.
    const bool isObjectKind = PropertyRules::IsObjectKind(kind);
    auto* pObject = isObjectKind ? static_cast<Editor_Object*>(&item) : nullptr;
    // The type record can be missing even for an object kind, which is why the later conditions
    // test pData again before reading it.
    const EditorObjectData* pData =
        isObjectKind ? pDoc->m_EditorObjectManager.GetPlaceableData(item.GetTypeIndex(), kind) : nullptr;

    V_String name;
    item.GetName(name);
    m_Grid.SetRowText(PROPERTY_NAME, name);
    if (isObjectKind)
    {
        // An unset type index is told apart from an index that has no record, so the assertion
        // names the actual cause.
        if (item.GetTypeIndex() == V_MAX_ULONG)
            V_Assert::RaiseAndBreak(u"resourceID != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
        else if (pData == nullptr)
            V_Assert::RaiseAndBreak(u"pPlaceableData", V_THIS_FILE, __LINE__, u"");
        else
            m_Grid.SetRowText(PROPERTY_ENUMERATION_NAME, pData->m_EnumName);
    }
    else
    {
        // Effects, decals and dungeon pieces have no type row: the row must not keep the name of the item before.
        m_Grid.SetRowText(PROPERTY_ENUMERATION_NAME, V_String());
    }
    // V_MAX_ULONG marks an object that is tied to no trap. When the tie exists but its trap cannot
    // be found, the row is still made and shows an empty text.
    if (pObject != nullptr && pObject->m_TrapEntityGUID != V_MAX_ULONG)
    {
        EnsureRow(PROPERTY_TRAP_OWNER, u"Trap Owner", u"", u"The trap this object is tied to.", u"");
        m_Grid.SetRowText(PROPERTY_TRAP_OWNER, TrapOwnerName(pDoc->m_TrapManager, pObject->m_TrapEntityGUID));
    }
    else
        m_Grid.DeleteRow(PROPERTY_TRAP_OWNER);

    // Lights and defensive waypoints use this same slot for their own Priority rows; in this mode
    // only decals have one.
    if (kind == PLACEABLE_OBJECT_TYPE_DECAL)
    {
        EnsureRow(PROPERTY_PRIORITY, u"Priority", u"0", u"The priority of a decal.", u"");
        m_Grid.SetRowText(PROPERTY_PRIORITY, CPropertyControl::UnsignedText(static_cast<Editor_Decal&>(item).GetPriority()));
    }
    else
        m_Grid.DeleteRow(PROPERTY_PRIORITY);

    SetPosition(item);

    // Narrower than isObjectKind, which also covers units and other kinds. Below, plain objects
    // often need a flag in their type record to get a row that the other object kinds get
    // unconditionally.
    const bool isObject = kind == PLACEABLE_OBJECT_TYPE_OBJECT;
    if (isObject)
    {
        EnsureRow(PROPERTY_LOCK_POSITION, u"Lock Position", u"False", u"Whether or not an object adjusts to height.",
                  u"Position");
        m_Grid.SetRowText(PROPERTY_LOCK_POSITION, V_String(CPropertyControl::FlagText(pObject->IsPositionLocked())));
    }
    else
        m_Grid.DeleteRow(PROPERTY_LOCK_POSITION);
    // isObject comes first so that the short circuit keeps IsJoined from being called through a
    // null pObject.
    if (isObject && pObject->IsJoined())
    {
        EnsureRow(PROPERTY_IS_MASTER, u"Is Master", u"False", u"Whether an object is master of an object group.",
                  u"Joinable Objects");
        m_Grid.SetRowText(PROPERTY_IS_MASTER, V_String(CPropertyControl::FlagText(pObject->IsMaster())));
    }
    else
        m_Grid.DeleteRow(PROPERTY_IS_MASTER);

    // Three axis rows cannot edit a rotation held as a quaternion, so such items lose them. The
    // loop relies on the X, Y and Z slots having consecutive values.
    if (item.HasQuaternionRotation())
        for (uint32_t axis = 0; axis < 3; ++axis)
            m_Grid.DeleteRow(static_cast<PropertySlot>(PROPERTY_ROT_X + axis));
    else
    {
        // An item with a quaternion rotation shown earlier may have removed these rows, and the
        // mode has not changed since, so they must be restored before SetRotation writes to them.
        EnsureRotationRows();
        SetRotation(item);
    }

    // Scale is written for each kind without an EnsureRow, since these three rows are expected
    // from the template and nothing in this function deletes them.
    const V_Vector& scale = item.GetScale();
    m_Grid.SetRowText(PROPERTY_SCALE_X, CPropertyControl::FloatText(scale.x));
    m_Grid.SetRowText(PROPERTY_SCALE_Y, CPropertyControl::FloatText(scale.y));
    m_Grid.SetRowText(PROPERTY_SCALE_Z, CPropertyControl::FloatText(scale.z));

    if (isObjectKind)
    {
        EnsureRow(PROPERTY_LOCK_SCALE, u"Lock Scale", u"False",
                  u"Whether or not the scale of an entity will be forced to the current combined scale if the "
                  u"baseline scale changes",
                  u"Scale");
        m_Grid.SetRowText(PROPERTY_LOCK_SCALE, V_String(CPropertyControl::FlagText(pObject->m_ScaleLocked)));
    }
    else
        m_Grid.DeleteRow(PROPERTY_LOCK_SCALE);

    // A plain object has health only if its type record says so. The other object kinds have the
    // row even without a record, in which case the default reads as 0.
    const bool hasHealth = isObjectKind && (!isObject || (pData != nullptr && pData->m_HasHealth));
    if (hasHealth)
    {
        EnsureRow(PROPERTY_HITPOINTS, u"Hitpoints", u"50", u"The amount of life of an object.", u"Health");
        // The first choice is the type's default and the second, if there is one, the object's own
        // value. With a maximum of 200, hitpoints of -1 give only "Default - 200", while hitpoints
        // of 75 give "Default - 200" and "75".
        std::vector<V_String> choices;
        V_String text;
        text.Format(u"Default - %u", pData != nullptr ? pData->m_MaxHealth : 0u);
        choices.push_back(text);
        // -1 means that the object uses the default. It must be filtered out before the cast,
        // which would turn it into 4294967295.
        if (pObject->GetHitpoints() != -1)
            choices.push_back(CPropertyControl::UnsignedText(static_cast<uint32_t>(pObject->GetHitpoints())));
        SetChoices(PROPERTY_HITPOINTS, choices.data(), static_cast<int>(choices.size()));
        // The last choice is the value in force: the object's own if it was added, else the
        // default. The list holds at least the default, so back() is valid.
        m_Grid.SetRowText(PROPERTY_HITPOINTS, choices.back());
    }
    else
        m_Grid.DeleteRow(PROPERTY_HITPOINTS);

    // Units share the Hitpoints row with the other object kinds but have no fire damage row.
    if (isObjectKind && kind != PLACEABLE_OBJECT_TYPE_UNIT)
    {
        EnsureRow(PROPERTY_FIRE_DAMAGE, u"Fire Dmg.", u"0.5", u"The amount of damage taken per second.", u"Health");
        m_Grid.SetRowText(PROPERTY_FIRE_DAMAGE, CPropertyControl::FloatText(pObject->m_FireDamage));
    }
    else
        m_Grid.DeleteRow(PROPERTY_FIRE_DAMAGE);

    if (kind == PLACEABLE_OBJECT_TYPE_EFFECT || kind == PLACEABLE_OBJECT_TYPE_DECAL)
    {
        EnsureRow(PROPERTY_OPACITY, u"Opacity", u"1.0", u"How opaque an item is.", u"Appearance");
        // Effects and decals each have their own GetOpacity, so the cast must follow the kind. The
        // enclosing condition admits just these two, which makes the second arm a decal.
        const float opacity = kind == PLACEABLE_OBJECT_TYPE_EFFECT ? static_cast<Editor_Effect&>(item).GetOpacity()
                                                                   : static_cast<Editor_Decal&>(item).GetOpacity();
        m_Grid.SetRowText(PROPERTY_OPACITY, CPropertyControl::FloatText(opacity));
    }
    else
        m_Grid.DeleteRow(PROPERTY_OPACITY);

    // The same pattern as for health: a plain object needs the flag in its type record, while
    // units and the other object kinds have a player row in any case.
    if (isObjectKind && (!isObject || (pData != nullptr && pData->m_IsPlayerSignificant)))
    {
        EnsureRow(PROPERTY_PLAYER, u"PlayerID", u"0", u"The player controlling an item.", u"");
        m_Grid.SetRowText(PROPERTY_PLAYER, CPropertyControl::UnsignedText(static_cast<uint32_t>(pObject->GetPlayer())));
    }
    else
        m_Grid.DeleteRow(PROPERTY_PLAYER);

    if (isObject && pObject->IsJumpLink())
    {
        EnsureRow(PROPERTY_JUMP_LINK_OBJECT, u"Jump Link Object", u"", u"The object to which this jump link is connected",
                  u"Jump Link");
        V_PointerList<Editor_Object> links;
        // Only links of this object's own pather category are gathered, so the list offers no link
        // of another category.
        pDoc->m_EditorObjectManager.m_ObjectManager.CollectJumpLinks(
            links, static_cast<uint32_t>(pObject->GetJumpLinkPatherCategory()));
        std::vector<V_String> choices(1, V_String(u"None"));
        // "None" stays the shown text when no target is set and also when the target is not among
        // the gathered links.
        V_String shown(u"None");
        for (auto* pNode = links.GetHeadNode(); pNode != nullptr; pNode = pNode->next)
        {
            V_String linkName;
            pNode->element->GetName(linkName);
            choices.push_back(linkName);
            // The target is matched by GUID, not by name, as two links may carry the same name.
            // The test for V_MAX_ULONG keeps an unset target from matching anything.
            if (pObject->GetJumpLinkTargetGUID() != V_MAX_ULONG &&
                pNode->element->GetGUID() == pObject->GetJumpLinkTargetGUID())
                shown = linkName;
        }
        SetChoices(PROPERTY_JUMP_LINK_OBJECT, choices.data(), static_cast<int>(choices.size()));
        m_Grid.SetRowText(PROPERTY_JUMP_LINK_OBJECT, shown);
    }
    else
        m_Grid.DeleteRow(PROPERTY_JUMP_LINK_OBJECT);

    if (kind == PLACEABLE_OBJECT_TYPE_UNIT)
    {
        EnsureRow(PROPERTY_UNIT_OVERRIDE_PARAMETERS, u"Unit Override Parameters", u"",
                  u"The unit's override parameters", u"Unit Override Parameters");
        std::vector<V_String> overrides =
            ShownRecordChoices(pDoc->m_pEditorUnitOverrideParameterData, pDoc->m_NumEditorUnitOverrideParameterDatas);
        // The choices must be refilled each time, because the row and its editor may remain from a
        // unit shown before. SetRowText then shows the stored record index as a name.
        SetChoices(PROPERTY_UNIT_OVERRIDE_PARAMETERS, overrides.data(), static_cast<int>(overrides.size()));
        m_Grid.SetRowText(PROPERTY_UNIT_OVERRIDE_PARAMETERS,
                          RecordChoice(pDoc->m_pEditorUnitOverrideParameterData,
                                       pDoc->m_NumEditorUnitOverrideParameterDatas, pObject->m_UnitOverrideParameters));
        EnsureRow(PROPERTY_UNIT_OBJECT_DROP, u"Unit Object Drop", u"", u"The object to which this unit will drop",
                  u"Unit Object Drop");
        std::vector<V_String> drops =
            ShownRecordChoices(pDoc->m_pEditorUnitObjectDropData, pDoc->m_NumEditorUnitObjectDropDatas);
        SetChoices(PROPERTY_UNIT_OBJECT_DROP, drops.data(), static_cast<int>(drops.size()));
        m_Grid.SetRowText(PROPERTY_UNIT_OBJECT_DROP,
                          RecordChoice(pDoc->m_pEditorUnitObjectDropData, pDoc->m_NumEditorUnitObjectDropDatas,
                                       pObject->m_UnitObjectDrop));
    }
    else
    {
        m_Grid.DeleteRow(PROPERTY_UNIT_OVERRIDE_PARAMETERS);
        m_Grid.DeleteRow(PROPERTY_UNIT_OBJECT_DROP);
    }

    // The row depends on the object's type, not on the amount left: V_MAX_ULONG in the type record
    // means that the type yields no resource, while a quantity of 0 is still shown.
    if (isObject && pData != nullptr && pData->m_ResourceGenerated != V_MAX_ULONG)
    {
        EnsureRow(PROPERTY_RESOURCE_QUANTITY, u"Resource Quantity", u"", u"The resource quantity for this object",
                  u"Resource");
        m_Grid.SetRowText(PROPERTY_RESOURCE_QUANTITY, CPropertyControl::UnsignedText(pObject->GetResourceQuantity()));
    }
    else
        m_Grid.DeleteRow(PROPERTY_RESOURCE_QUANTITY);

    if (isObject)
    {
        EnsureRow(PROPERTY_MISSION_SPECIFIC, u"Mission Specific", u"False", u"Is this item mission specific?",
                  u"Mission");
        m_Grid.SetRowText(PROPERTY_MISSION_SPECIFIC, V_String(CPropertyControl::FlagText(pObject->m_MissionSpecific)));
        EnsureRow(PROPERTY_ATTENTION_GETTER, u"Unit Attention Getter", u"False", u"Is this object an attention getter",
                  u"Mission");
        m_Grid.SetRowText(PROPERTY_ATTENTION_GETTER, V_String(CPropertyControl::FlagText(pObject->m_UnitAttentionGetter)));
    }
    else
    {
        m_Grid.DeleteRow(PROPERTY_MISSION_SPECIFIC);
        m_Grid.DeleteRow(PROPERTY_ATTENTION_GETTER);
    }
}

void CPropertiesSheet::ShowMultipleItemProperties(V_PointerList<Editor_Placeable>& selection)
{
    // The template has to be in place before the loop, as ShowItemProperties writes to its rows
    // without building them.
    UseMode(u"Item Properties", EDITMODE_OBJECTS);
    // Every item may add and delete rows, so painting is held back until the loop is done. Nothing
    // between the two SetRedraw calls may return early, or the grid would stay frozen.
    m_Grid.SetRedraw(FALSE);
    // The items are written to the same rows in turn, so the values and optional rows of the last
    // one shown are what remains. An empty selection leaves the rows as UseMode left them.
    for (auto* pNode = selection.GetHeadNode(); pNode != nullptr; pNode = pNode->next)
        ShowItemProperties(*pNode->element);
    m_Grid.SetRedraw(TRUE);
}

void CPropertiesSheet::ShowLightProperties(Editor_Light& light)
{
    UseMode(u"Light Properties", EDITMODE_LIGHTS);
    // Only the first key frame is shown. The list can be empty, and the rows fed from the frame
    // then keep their texts.
    V_CopyList<Editor_LightKeyFrame>::Node* pFrame = light.GetKeyFrameList().GetHeadNode();
    if (light.IsSun())
    {
        // A sun has no name, position, range or attenuation to edit, so these rows go and the
        // intensity is written. The mode mark still names the Lights mode afterwards, which
        // matters for the next point light.
        for (PropertySlot slot : {PROPERTY_NAME, PROPERTY_POS_X, PROPERTY_POS_Y, PROPERTY_POS_Z, PROPERTY_PRIORITY,
                                  PROPERTY_RADIUS, PROPERTY_CONSTANT_ATTENUATION, PROPERTY_LINEAR_ATTENUATION,
                                  PROPERTY_QUADRATIC_ATTENUATION, PROPERTY_REACTIONARY})
            m_Grid.DeleteRow(slot);
        if (pFrame != nullptr)
            m_Grid.SetRowText(PROPERTY_INTENSITY, CPropertyControl::FloatText(pFrame->element.m_Intensity));
        return;
    }
    // A sun shown before took the point light's rows away.
    if (m_Grid.GetRow(PROPERTY_NAME) == nullptr || m_Grid.GetRow(PROPERTY_POS_X) == nullptr)
        BuildModeRows(EDITMODE_LIGHTS);
    V_String name;
    light.GetName(name);
    m_Grid.SetRowText(PROPERTY_NAME, name);
    SetPosition(light);
    if (pFrame != nullptr)
    {
        const Editor_LightKeyFrame& frame = pFrame->element;
        m_Grid.SetRowText(PROPERTY_INTENSITY, CPropertyControl::FloatText(frame.m_Intensity));
        m_Grid.SetRowText(PROPERTY_PRIORITY, CPropertyControl::UnsignedText(frame.m_KeyFrameFlag));
        m_Grid.SetRowText(PROPERTY_RADIUS, CPropertyControl::FloatText(frame.m_Radius));
        m_Grid.SetRowText(PROPERTY_CONSTANT_ATTENUATION, CPropertyControl::FloatText(frame.m_ConstantAttenuation));
        m_Grid.SetRowText(PROPERTY_LINEAR_ATTENUATION, CPropertyControl::FloatText(frame.m_LinearAttenuation));
        m_Grid.SetRowText(PROPERTY_QUADRATIC_ATTENUATION, CPropertyControl::FloatText(frame.m_QuadraticAttenuation));
    }
    // This row is made separately with EnsureRow. Its value belongs to the light rather than to a
    // key frame, so it is written even when the light has no frames.
    EnsureRow(PROPERTY_REACTIONARY, u"Reactionary", u"False", u"Whether or not this light reacts to unit movement in game.",
              u"Appearance");
    m_Grid.SetRowText(PROPERTY_REACTIONARY, V_String(CPropertyControl::FlagText(light.IsReactionary())));
}

void CPropertiesSheet::ShowMultipleLightProperties()
{
    // No light is read here: the rows return to the template's initial texts, so values of a light
    // shown before do not pass for values of the whole selection.
    UseMode(u"Light Properties", EDITMODE_LIGHTS);
    ShowTemplateTexts(EDITMODE_LIGHTS);
}

void CPropertiesSheet::ShowMarkerProperties(Editor_Marker& marker)
{
    // This precedes the document test, so without an active document the grid still gets the
    // marker title and, if needed, the template, but no values.
    UseMode(u"Marker Properties", EDITMODE_MARKERS);
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    if (pDoc == nullptr)
        return;
    V_String name;
    marker.GetName(name);
    m_Grid.SetRowText(PROPERTY_NAME, name);
    SetPosition(marker);
    // The marker type alone decides which optional rows exist; their values come from the marker's
    // entries, looked up by slot. An entry may be missing, and each row then has its own fallback,
    // such as 1.0 for the radius and 0 for the priority.
    const uint32_t type = marker.GetMarkerType();
    if (type == PropertyRules::kMarkerTypeNoRadius)
        m_Grid.DeleteRow(PROPERTY_RADIUS);
    else
    {
        EnsureRow(PROPERTY_RADIUS, u"Radius", u"1.0", u"The radius of effect of a marker.", u"Markers");
        const EditorMarkerProperty* pRadius = PropertyRules::FindMarkerEntry(marker, PROPERTY_RADIUS);
        m_Grid.SetRowText(PROPERTY_RADIUS, CPropertyControl::FloatText(pRadius != nullptr ? pRadius->m_FloatValue : 1.0f));
    }
    if (type == PropertyRules::kMarkerTypeDefensiveWaypoint)
    {
        EnsureRow(PROPERTY_PRIORITY, u"Priority", u"0", u"The priority of a defensive waypoint.", u"Defensive Waypoint");
        const EditorMarkerProperty* pEntry = PropertyRules::FindMarkerEntry(marker, PROPERTY_PRIORITY);
        m_Grid.SetRowText(PROPERTY_PRIORITY,
                          CPropertyControl::UnsignedText(static_cast<uint32_t>(pEntry != nullptr ? pEntry->m_IntValue : 0)));
    }
    else
        m_Grid.DeleteRow(PROPERTY_PRIORITY);
    if (type == PropertyRules::kMarkerTypeCreatureSpawn)
    {
        const Editor_MarkerManager& markers = pDoc->m_MarkerManager;
        EnsureRow(PROPERTY_MAX_CREATURES, u"Max Creatures", u"1.0", u"The priority of a defensive waypoint.",
                  u"Creature Spawn Point");
        EnsureRow(PROPERTY_CREATURE_TYPE, u"Creature Type", u"Crow", u"The type of creature to spawn.",
                  u"Creature Spawn Point");
        EnsureRow(PROPERTY_IS_FLOCK, u"Is Flock", u"False", u"Does this spawn a flock of ambient creatures",
                  u"Creature Spawn Point");
        // This list has no "None" and leaves out entries that are not valid, so a position in it
        // is not an index into the ambient life table. The marker's entry holds the table index.
        std::vector<V_String> creatures;
        for (uint32_t i = 0; i < markers.GetNumAmbientLifeDatas(); ++i)
            if (markers.GetAmbientLifeData(i)->m_IsValidEntry)
                creatures.push_back(markers.GetAmbientLifeData(i)->m_Name);
        SetChoices(PROPERTY_CREATURE_TYPE, creatures.data(), static_cast<int>(creatures.size()));
        const EditorMarkerProperty* pMax = PropertyRules::FindMarkerEntry(marker, PROPERTY_MAX_CREATURES);
        m_Grid.SetRowText(PROPERTY_MAX_CREATURES,
                          CPropertyControl::UnsignedText(static_cast<uint32_t>(pMax != nullptr ? pMax->m_IntValue : 0)));
        const EditorMarkerProperty* pCreature = PropertyRules::FindMarkerEntry(marker, PROPERTY_CREATURE_TYPE);
        // A creature row past the table shows nothing rather than reading outside it.
        if (pCreature != nullptr && pCreature->m_IntValue >= 0 &&
            static_cast<uint32_t>(pCreature->m_IntValue) < markers.GetNumAmbientLifeDatas())
            m_Grid.SetRowText(PROPERTY_CREATURE_TYPE,
                              markers.GetAmbientLifeData(static_cast<uint32_t>(pCreature->m_IntValue))->m_Name);
        // Only a stored 1 counts as true; a missing entry or any other number shows as false.
        const EditorMarkerProperty* pFlock = PropertyRules::FindMarkerEntry(marker, PROPERTY_IS_FLOCK);
        m_Grid.SetRowText(PROPERTY_IS_FLOCK, V_String(CPropertyControl::FlagText(pFlock != nullptr && pFlock->m_IntValue == 1)));
    }
    else
        for (PropertySlot slot : {PROPERTY_MAX_CREATURES, PROPERTY_CREATURE_TYPE, PROPERTY_IS_FLOCK})
            m_Grid.DeleteRow(slot);
    if (type == PropertyRules::kMarkerTypeWaveGenerator)
    {
        EnsureRow(PROPERTY_AMPLITUDE, u"Amplitude", u"1.0", u"The amplitude of a generated wave.", u"Wave Generation");
        const EditorMarkerProperty* pEntry = PropertyRules::FindMarkerEntry(marker, PROPERTY_AMPLITUDE);
        m_Grid.SetRowText(PROPERTY_AMPLITUDE, CPropertyControl::FloatText(pEntry != nullptr ? pEntry->m_FloatValue : 0.0f));
    }
    else
        m_Grid.DeleteRow(PROPERTY_AMPLITUDE);
    // A plain marker has neither rotation nor player. Nexus grids share the Markers mode and do
    // show these rows, so they must be removed here because UseMode will not rebuild between the
    // two.
    for (PropertySlot slot : {PROPERTY_ROT_X, PROPERTY_ROT_Y, PROPERTY_ROT_Z, PROPERTY_PLAYER})
        m_Grid.DeleteRow(slot);
}

void CPropertiesSheet::ShowMultipleMarkerProperties()
{
    UseMode(u"Marker Properties", EDITMODE_MARKERS);
    ShowTemplateTexts(EDITMODE_MARKERS);
    // As for a single marker, rows that only a nexus grid uses are dropped.
    for (PropertySlot slot : {PROPERTY_ROT_X, PROPERTY_ROT_Y, PROPERTY_ROT_Z, PROPERTY_PLAYER})
        m_Grid.DeleteRow(slot);
}

void CPropertiesSheet::ShowNexusGridProperties(Editor_NexusGrid& grid)
{
    // The title is the grid's own but the mode is that of the markers, so going from a marker to a
    // nexus grid keeps the existing rows. The calls below bring back the rotation and player rows
    // that a marker removed.
    UseMode(u"Nexus Grid Properties", EDITMODE_MARKERS);
    EnsureRotationRows();
    EnsureRow(PROPERTY_PLAYER, u"PlayerID", u"0", u"The player controlling an item.", u"");
    EnsureRow(PROPERTY_TOWN_GRID_TYPE, u"Type", u"Normal", u"The type of nexus grid.", u"");
    V_String name;
    grid.GetName(name);
    m_Grid.SetRowText(PROPERTY_NAME, name);
    SetPosition(grid);
    SetRotation(grid);
    // The player belongs to the grid's object rather than to the grid, and that object may be
    // missing, hence the null test below.
    const Editor_Object* pObject = grid.GetGridObject();
    m_Grid.SetRowText(PROPERTY_PLAYER, CPropertyControl::UnsignedText(static_cast<uint32_t>(pObject != nullptr ? pObject->GetPlayer() : -1)));
    // Every type other than expansion reads as "Normal".
    m_Grid.SetRowText(PROPERTY_TOWN_GRID_TYPE, V_String(grid.GetGridType() == Editor_NexusGrid::GRID_TYPE_EXPANSION
                                                            ? u"Expansion"
                                                            : u"Normal"));
}

void CPropertiesSheet::ShowSlopeNodeProperties(Editor_SlopeNode& node)
{
    UseMode(u"Slope Node Properties", EDITMODE_TERRAIN);
    SetPosition(node);
    // The node holds its angle in radians and the row shows degrees, so 0.5 appears as about
    // 28.65. Code that takes the row's text back must convert it the other way. The width is shown
    // as stored.
    m_Grid.SetRowText(PROPERTY_SLOPE_ANGLE, CPropertyControl::FloatText(node.m_SlopeAngle * V_RADIANS_TO_DEGREES));
    m_Grid.SetRowText(PROPERTY_WIDTH, CPropertyControl::FloatText(node.m_Width));
}

void CPropertiesSheet::ShowCameraProperties(Editor_CameraPoint& point)
{
    // When another camera point was shown before, this leaves the rows alone and only the name
    // text changes.
    UseMode(u"Camera Properties", EDITMODE_CAMERAS);
    V_String name;
    point.GetName(name);
    m_Grid.SetRowText(PROPERTY_NAME, name);
}
