/*
 * Turns placed units, buildings and objects into the level's ObjectData records for a save, and
 * back into editor items on an open. A save goes through FillObjectData, which has ObjectToData
 * write one record per item. An open goes through ImportObjectData, which has DataToObject build
 * one item per record, then resolves the joins between items and frees the records. Records refer
 * to names by index into a string table, so that table has to hold the names before records are
 * written. A record that cannot be placed is handed to m_KeptRecords, which also supplies the
 * array for a save.
 */
#include "editor/document/CMedDoc.h"
#include "editor/document/MedMissingData.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "mfc/app/CWinApp.h"
#include "v_modelsystem/instance/V_Model.h"
#include "win32/Win32Time.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <utility>
#include <vector>

// Units, buildings and objects between the editor and the level's object records.

V_Vector CMedDoc::RestoreObjectScale(const ObjectData& record, const V_Vector& defaultScale)
{
    // The correction works on a copy, so the record stays as read. A newer record without a base
    // scale, or with a base equal to today's default, passes through unchanged.
    V_Vector scale = record.m_Scale;
    const V_Vector& base = record.m_BaseScale;
    // Records of older sub-versions stored the scale with the model's default scale in it; newer ones store the
    // default the object was saved with, so a model whose default has changed since keeps its size in the world.
    const bool isOldRecord = base.x == FLT_MAX && base.y == FLT_MAX && base.z == FLT_MAX;
    float* components[3] = {&scale.x, &scale.y, &scale.z};
    const float bases[3] = {base.x, base.y, base.z};
    const float defaults[3] = {defaultScale.x, defaultScale.y, defaultScale.z};
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        // A model without a default scale on an axis gives nothing to divide by: the stored value stands.
        if (defaults[axis] == 0.0f)
            continue;
        // Both branches keep the size in the world. An old record with 3 on an axis whose default
        // is 1.5 gives 3 / 1.5 = 2. A newer one with scale 2, base 1.5 and a default of 3 today
        // gives 2 * 1.5 / 3 = 1, and 1 * 3 is the same size as 2 * 1.5.
        if (isOldRecord)
            *components[axis] /= defaults[axis];
        else if (record.m_HasBaseScale && !(base == defaultScale))
            *components[axis] = *components[axis] * bases[axis] / defaults[axis];
    }
    return scale;
}

namespace
{
// The animation state imported objects start in.
constexpr uint32_t kImportedObjectAnimationState = 30;

void ShowObjectMessage(const char16_t* before, const V_String& name, const char16_t* after, UINT type)
{
    V_String message;
    message = before;
    message.Append(name);
    message.AppendWide(after);
    AfxMessageBox(message.GetBuffer(), type);
}
} // namespace

std::array<Editor_ObjectManager*, 3> CMedDoc::ObjectRecordManagers()
{
    return {&m_EditorObjectManager.m_UnitManager, &m_EditorObjectManager.m_BuildingManager,
            &m_EditorObjectManager.m_ObjectManager};
}

void CMedDoc::CollectObjectNames(V_Pool<V_String>& pool)
{
    for (Editor_ObjectManager* pManager : ObjectRecordManagers())
        pManager->CollectNames(pool);
}

// Writes one item into a fresh record that has no join arrays yet. The table must already hold the
// item's name and the names of the objects it is joined to, since the record stores only their
// indices.
void CMedDoc::ObjectToData(Editor_Object& object, ObjectData& data, const V_StringTable& table)
{
    V_String name;
    object.GetName(name);
    data.m_NameID = FindNameID(table, name);
    data.m_PlaceableType = object.GetPlaceableType();
    data.m_TypeIndex = object.GetTypeIndex();
    data.m_ModelVariant = object.GetVariant();
    data.m_Position = object.GetPosition();
    data.m_Scale = object.GetScale();
    // DataToObject sets the second scale to the model's default. Stored beside the scale, it lets
    // RestoreObjectScale see at the next open whether that default has changed.
    data.m_BaseScale = object.GetSecondScale();
    data.m_HasBaseScale = object.HasBaseScale() ? 1 : 0;
    data.m_HasQuaternion = object.HasQuaternionRotation() ? 1 : 0;
    if (data.m_HasQuaternion)
        data.m_Rotation = object.GetRotation();
    else
        object.GetRotationAngles(data.m_RotationAngles[0], data.m_RotationAngles[1], data.m_RotationAngles[2]);
    for (uint32_t i = 0; i < 3; ++i)
        data.m_ObjectValues[i] = object.m_ObjectValues[i];
    data.m_Player = static_cast<uint32_t>(object.GetPlayer());
    data.m_IsPositionLocked = object.IsPositionLocked() ? 1 : 0;
    data.m_HeightOffset = object.GetHeightOffset();
    data.m_Hitpoints = static_cast<uint32_t>(object.GetHitpoints());
    data.m_IsGroupMaster = object.IsMaster() ? 1 : 0;
    data.m_GroupMasterGUID = object.GetGroupMasterGUID();
    data.m_IsLocked = object.IsLocked() ? 1 : 0;
    data.m_TerrainLayer = object.GetTerrainLayer();
    data.m_GUID = object.GetGUID();

    const V_CopyList<Editor_ObjectJoin>& joins = object.GetJoins();
    if (data.m_JointIndices != nullptr)
        V_Assert::RaiseAndBreak(u"data.m_JointIndices == NULL", V_THIS_FILE, __LINE__, u"");
    if (data.m_ScriptNameIDs != nullptr)
        V_Assert::RaiseAndBreak(u"data.m_ScriptNameIDs == NULL", V_THIS_FILE, __LINE__, u"");
    data.AllocateJoints(joins.GetSize());
    uint32_t entry = 0;
    // The slot number advances in the loop header, so a join skipped by continue still uses up its
    // slot. If the second of three joins has lost its target, slot 1 keeps V_MAX_ULONG and the
    // third join goes to slot 2.
    for (auto* node = joins.GetHeadNode(); node; node = node->next, ++entry)
    {
        data.m_JointIndices[entry] = static_cast<uint32_t>(node->element.m_JointIndex);
        // A join to an object that has gone keeps its place with no name: the save goes on.
        data.m_ScriptNameIDs[entry] = V_MAX_ULONG;
        const Editor_Placeable* pJoined = node->element.m_GUID != V_MAX_ULONG
                                              ? m_EditorObjectManager.m_ObjectManager.FindItem(node->element.m_GUID)
                                              : nullptr;
        if (pJoined == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pObject", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        V_String joinedName;
        pJoined->GetName(joinedName);
        // The live join holds a GUID, the stored one a name index. DataToObject puts that index
        // back into the join and leaves it for ResolveImportedJoins.
        data.m_ScriptNameIDs[entry] = FindNameID(table, joinedName);
    }

    // DataToObject reads each of these general fields back into the member it came from, so a
    // change to the pairing on one side needs the same change on the other.
    data.m_JumpLinkTargetGUID = object.GetJumpLinkTarget();
    data.m_ExtraValue1 = object.m_TrapEntityGUID;
    data.m_ExtraValue2 = static_cast<uint32_t>(object.m_UnitObjectDrop);
    data.m_ExtraValue3 = static_cast<uint32_t>(object.m_UnitOverrideParameters);
    data.m_ExtraFlag1 = object.m_MissionSpecific ? 1 : 0;
    data.m_ExtraFlag2 = object.m_UnitAttentionGetter ? 1 : 0;
}

// Returns the model resource of a type, or V_MAX_ULONG if there is none. A type without a model
// event has a single model, so the variant plays no part. With an event of 4 models, variant 3
// takes slot 2, while 0 and 5 both take slot 0.
uint32_t CMedDoc::ModelResourceOf(const EditorObjectData& type, uint32_t variant) const
{
    if (type.m_ModelEventID == V_MAX_ULONG)
        return type.m_ModelID;
    if (type.m_ModelEventID >= m_NumEditorModelEventDatas)
        return V_MAX_ULONG;
    const EditorModelEventData& event = m_pEditorModelEventData[type.m_ModelEventID];
    // Variants count from 1; a stored 0, or one the event no longer has, is the first.
    const uint32_t slot = variant > 0 && variant <= event.m_NumModelResources ? variant - 1 : 0;
    if (slot >= EditorModelEventData::kMaxModelResources || event.m_ModelResourceIDs[slot] < 0)
        return V_MAX_ULONG;
    return static_cast<uint32_t>(event.m_ModelResourceIDs[slot]);
}

// Fills a new item from a record and returns false if it cannot be placed. A false return can
// leave the item half filled, with a GUID, name or model already set, so the caller has to discard
// it as ImportObjectData does. With restoreName false the item's name is left alone.
bool CMedDoc::DataToObject(const V_StringTable* pNameTable, Editor_Object& object, const ObjectData& data,
                           bool restoreName)
{
    // A record of values no transform can take, or of a kind or layer the editor does not have, is damaged: nothing
    // of it is placed.
    if (!HasPlaceableObjectValues(data))
        return false;
    object.SetGUID(data.m_GUID != V_MAX_ULONG ? data.m_GUID : TakeNextGUID());

    V_String name;
    bool nameFound = !restoreName;
    if (restoreName && FindRecordName(data.m_NameID, pNameTable, name))
    {
        name = RestoreImportedName(data.m_NameID, pNameTable, u"Object");
        object.SetName(name);
        nameFound = true;
    }

    const EditorObjectData* pObjectData = m_EditorObjectManager.GetPlaceableData(data.m_TypeIndex,
                                                                                 data.m_PlaceableType);
    if (pObjectData == nullptr || !pObjectData->m_IsPresent)
    {
        // While the open imports the level, an object that cannot be placed is kept as read and reported with
        // the others instead.
        if (!IsImportingLevel())
            ShowObjectMessage(u"The ", name, u" does not exist anymore.", MB_ICONSTOP);
        return false;
    }
    // An object whose stored name names nothing is kept under a name of its type.
    if (restoreName && !nameFound)
    {
        // MakeUniqueName counts from 0 and enters its result in m_UsedNames, so the first nameless
        // item of a type Crate becomes "Crate 0" and the next "Crate 1", provided those are free.
        // This waits until the type is known, as the name is built from it.
        name = MakeUniqueName(pObjectData->m_Name);
        object.SetName(name);
    }
    object.SetTypeData(pObjectData);
    object.SetPlaceableType(data.m_PlaceableType);
    object.SetTypeIndex(data.m_TypeIndex);
    object.SetDataType(data.m_PlaceableType, data.m_TypeIndex);

    uint32_t modelResourceID = V_MAX_ULONG;
    // The model comes from a model event with variants or from a single model ID. The event wins
    // when a type has both, and a type with neither cannot be placed.
    if (pObjectData->m_ModelEventID != V_MAX_ULONG)
    {
        const EditorModelEventData* pModelEventData = pObjectData->m_ModelEventID < m_NumEditorModelEventDatas
                                                          ? &m_pEditorModelEventData[pObjectData->m_ModelEventID]
                                                          : nullptr;
        if (pModelEventData == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pModelEventData", V_THIS_FILE, __LINE__, u"");
            return false;
        }
        uint32_t variant = data.m_ModelVariant;
        if (variant > pModelEventData->m_NumModelResources)
        {
            ShowObjectMessage(u"The ", pObjectData->m_Name, u" variant does not exist anymore - using default.",
                              MB_ICONSTOP);
            // The item gets variant 1 so that its number agrees with the first model, which
            // ModelResourceOf would fall back to anyway. A stored 0 passes the check above and
            // stays 0, also with the first model.
            variant = 1;
        }
        object.SetVariant(variant);
        modelResourceID = ModelResourceOf(*pObjectData, variant);
        if (modelResourceID == V_MAX_ULONG)
        {
            V_Assert::RaiseAndBreak(u"modelResourceID != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
            return false;
        }
        object.SetNumVariants(pModelEventData->m_NumModelResources);
    }
    else if (pObjectData->m_ModelID != V_MAX_ULONG)
    {
        modelResourceID = pObjectData->m_ModelID;
        object.SetVariant(data.m_ModelVariant);
        object.SetNumVariants(1);
    }
    else
    {
        V_Assert::RaiseAndBreak(u"pObjectData->m_ModelEventID != V_MAX_ULONG || pObjectData->m_ModelID != V_MAX_ULONG",
                                V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (modelResourceID >= m_NumEditorModelDatas)
    {
        // A level that names a model the game data lacks is told once, with the rest of the open's findings.
        if (IsImportingLevel())
            m_MissingData.Note(MedMissingData::kModel, modelResourceID);
        else
            V_Assert::RaiseAndBreak(u"pModelData", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const EditorModelData& modelData = m_pEditorModelData[modelResourceID];

    V_Model* pModel = V_NewObject<V_Model>(V_THIS_FILE, __LINE__);
    // The item takes the model before it is started, so the failure return below leaves the model
    // with the item and nothing is deleted here.
    object.SetModel(pModel);
    if (!Editor_PlaceableObjectsManager::StartModel(*pModel, modelResourceID, *this))
    {
        V_String message;
        message = u" model failed to load. (";
        message.Append(name);
        message.AppendWide(u")");
        if (!IsImportingLevel())
            ShowObjectMessage(u"The ", pObjectData->m_Name, message.GetBuffer(), MB_ICONSTOP);
        else
            m_MissingData.Note(MedMissingData::kModel, modelResourceID);
        return false;
    }

    V_Model* pExtraModels[2] = {};
    const uint32_t extraIDs[2] = {pObjectData->m_SecondModelID, pObjectData->m_ThirdModelID};
    for (uint32_t i = 0; i < 2; ++i)
    {
        if (extraIDs[i] == V_MAX_ULONG)
            continue;
        pExtraModels[i] = m_EditorObjectManager.CreateModel(extraIDs[i], true, data.m_TerrainLayer);
        if (pExtraModels[i] == nullptr)
        {
            // When the second extra model fails, the first may already exist. It is handed to the
            // item before Reset, so this function keeps no loose pointer to it.
            object.SetExtraModels(pExtraModels[0], nullptr);
            object.Reset();
            if (!IsImportingLevel())
                AfxMessageBox(u"Sorry, the model did not load.", MB_OK);
            else
                m_MissingData.Note(MedMissingData::kModel, extraIDs[i]);
            return false;
        }
    }
    object.SetExtraModels(pExtraModels[0], pExtraModels[1]);
    if (data.m_PlaceableType == PLACEABLE_OBJECT_TYPE_OBJECT)
        pModel->SetOpacity(0.0f, true);

    object.SetHeightOffset(data.m_HeightOffset);
    // Stored group data counts only for objects with joins. Any other item is made the master of a
    // group of its own, whatever the record says.
    if (data.m_PlaceableType != PLACEABLE_OBJECT_TYPE_OBJECT || data.m_NumJoints == 0)
    {
        object.SetGroupMasterGUID(object.GetGUID());
        object.SetMaster(true);
    }
    else
    {
        object.SetGroupMasterGUID(data.m_GroupMasterGUID);
        object.SetMaster(data.m_IsGroupMaster != 0);
    }

    object.SetPosition(data.m_Position);
    const V_Vector defaultScale(modelData.m_ScaleX, modelData.m_ScaleY, modelData.m_ScaleZ);
    // Today's default becomes the second scale, which the next save writes as the base. Scale and
    // base then belong together again: a scale of 1 with base 3 comes back as 1 as long as the
    // default stays 3.
    object.SetSecondScale(defaultScale);
    object.SetHasBaseScale(data.m_HasBaseScale != 0);
    object.SetScale(RestoreObjectScale(data, defaultScale));

    object.SetHasQuaternionRotation(data.m_HasQuaternion != 0);
    if (data.m_HasQuaternion)
        object.V_BaseObject::SetRotation(data.m_Rotation);
    else
        object.SetRotation(data.m_RotationAngles[0], data.m_RotationAngles[1], data.m_RotationAngles[2]);

    for (uint32_t i = 0; i < 3; ++i)
        object.m_ObjectValues[i] = data.m_ObjectValues[i];
    object.SetHitpoints(static_cast<int32_t>(data.m_Hitpoints));
    object.SetPositionLocked(data.m_IsPositionLocked != 0);
    object.SetLocked(data.m_IsLocked != 0);
    object.SetTerrainLayer(data.m_TerrainLayer);

    // The mesh is built once scale and rotation are set, and the stored position is then applied
    // again with the mesh in place.
    if (pObjectData->m_IsWalkable)
    {
        object.BuildWalkableMesh(*this);
        object.SetPosition(data.m_Position);
    }
    object.ApplyTypeCloudMapping(*this);

    Editor_PlaceableObjectsManager::PlayModelState(*pModel, kImportedObjectAnimationState, GetTickCount());
    if (!m_AnimateWorld)
        pModel->ResetAnimation(false);
    object.SetModelID(modelResourceID);
    // The per-player counts have ten slots; a level may name any player.
    object.SetPlayer(static_cast<int32_t>(std::min<uint32_t>(data.m_Player, MAX_PLAYERS - 1)));
    object.ClaimFootprintImpassability();

    for (uint32_t i = 0; i < data.m_NumJoints; ++i)
    {
        // Until ResolveImportedJoins has run, m_GUID of these joins holds a name index and not a
        // GUID. The target may come from a later record, so it cannot be looked up yet; the flag
        // set after the loop marks the item as waiting.
        Editor_ObjectJoin join;
        join.m_JointIndex = static_cast<int32_t>(data.m_JointIndices[i]);
        join.m_GUID = data.m_ScriptNameIDs[i];
        object.AddJoin(join);
    }
    if (data.m_NumJoints > 0)
        object.SetHasUnresolvedJoins(true);

    object.SetJumpLinkTargetGUID(data.m_JumpLinkTargetGUID);
    object.m_TrapEntityGUID = data.m_ExtraValue1;
    object.m_UnitObjectDrop = static_cast<int32_t>(data.m_ExtraValue2);
    object.m_UnitOverrideParameters = static_cast<int32_t>(data.m_ExtraValue3);
    object.m_MissionSpecific = data.m_ExtraFlag1 != 0;
    object.m_UnitAttentionGetter = data.m_ExtraFlag2 != 0;

    object.LayTypeDecal(*this);
    Editor_GlobalLight* pGlobalLight = m_LightManager.GetGlobalLight(data.m_TerrainLayer);
    if (pGlobalLight == nullptr)
        V_Assert::RaiseAndBreak(u"pGlobalLight", V_THIS_FILE, __LINE__, u"");
    else if (pObjectData->m_UsesStencilShadows && pGlobalLight->GetShadowGroup() != nullptr)
        pModel->SetShadowGroup(0, pGlobalLight->GetShadowGroup(), true);
    if (data.m_PlaceableType != PLACEABLE_OBJECT_TYPE_OBJECT)
        object.UpdateTeamColor();
    return true;
}

void CMedDoc::FillObjectData(const V_StringTable& table)
{
    m_LevelSystem.FreeObjectData();
    // This number is passed to NewLevelArray, and index < placed keeps the loop within it even if
    // the lists held more. The level takes its size from count, which that call fills in, and not
    // from placed.
    const uint32_t placed = m_EditorObjectManager.GetNumPlacedObjects();
    uint32_t count = 0;
    ObjectData* pRecords = m_KeptRecords.NewLevelArray<ObjectData>(placed, table, count);
    if (pRecords == nullptr)
        return;
    uint32_t index = 0;
    for (Editor_ObjectManager* pManager : ObjectRecordManagers())
        for (auto* node = pManager->GetItems().GetHeadNode(); node && index < placed; node = node->next)
            ObjectToData(*static_cast<Editor_Object*>(node->element), pRecords[index++], table);
    m_LevelSystem.m_pObjectData = pRecords;
    m_LevelSystem.m_NumObjects = count;
}

void CMedDoc::ImportObjectData()
{
    for (uint32_t i = 0; i < m_LevelSystem.m_NumObjects; ++i)
    {
        // The item belongs to this loop until AddObject takes it; otherwise it is deleted here and
        // its record is kept. The layer is checked first, so DataToObject does not run for a layer
        // that cannot take items.
        Editor_Object* pObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
        const ObjectData& record = m_LevelSystem.m_pObjectData[i];
        if (CanPlaceItemsOnLayer(record.m_TerrainLayer) && DataToObject(nullptr, *pObject, record, true))
            m_EditorObjectManager.AddObject(pObject);
        else
        {
            V_DeleteObject(pObject);
            m_KeptRecords.Keep(record, m_LevelSystem.m_StringTable);
        }
    }
    // Joins are resolved after the loop because an item may be joined to one whose record comes
    // later. Loops can be looked for only after that, when the joins lead to items.
    m_EditorObjectManager.m_ObjectManager.ResolveImportedJoins(m_LevelSystem);
    std::vector<std::pair<V_String, V_String>> broken;
    m_EditorObjectManager.m_ObjectManager.BreakJoinLoops(broken);
    if (!broken.empty())
    {
        V_String message;
        message = u"Some objects of this map are joined to each other in a loop, which no move can carry. These joins "
                  u"were taken apart; the objects stay where they are:";
        for (const auto& [from, to] : broken)
        {
            V_String line;
            if (from == to)
                line.Format(u"\n%s and itself", from.GetBuffer());
            else
                line.Format(u"\n%s and %s", from.GetBuffer(), to.GetBuffer());
            message.Append(line);
        }
        AfxMessageBox(message.GetBuffer(), MB_ICONEXCLAMATION);
    }
    // Freeing comes last because ResolveImportedJoins above is still given the level with its
    // records.
    m_LevelSystem.FreeObjectData();
}
