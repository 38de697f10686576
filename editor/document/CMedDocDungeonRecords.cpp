/*
 * Turns the editor's dungeons into level records on export and builds them again on import. The
 * collecting methods gather names into a pool, and ExportDungeons walks dungeons, rooms and caps,
 * writing names as IDs looked up in a string table. ImportDungeons goes the other way: it tests a
 * record before building anything, makes the dungeon through DungeonFromRecord and CapFromRecord
 * if it passes, and otherwise sets the record aside in m_KeptRecords. RoomOfItem, which the effect
 * and decal records use, looks for a room both in the built dungeons and in the kept ones.
 */
#include "editor/document/CMedDoc.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "game/Level.h"

#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/objects/Editor_Object.h"
#include "editor/placeables/PlaceableGUIDList.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "v_modelsystem/instance/V_Model.h"

// The dungeons of the dungeon manager, with their rooms and caps, between the editor and the level's records.

namespace
{
// The stored cap values, in their order.
enum DungeonCapValue : uint32_t
{
    // Indexes into m_CapValues, shared by the export, the import and the joint check. A new value
    // put in before kCapRow would make kCapRow 4, and the import would then read a stored
    // connection state as the row.
    kCapRoomVariant,
    kCapLinkedRoom,
    kCapJoint,
    kCapRow,
    kCapConnectionState,
};

// Indexes into m_RoomValues. DungeonToRecord writes by them and DungeonFromRecord reads by them,
// so their order is part of the stored form.
enum DungeonRoomValue : uint32_t
{
    kRoomVariant,
    kRoomFloorTexture,
    kRoomWallTexture,
};

void AddNameTo(V_Pool<V_String>& pool, const Editor_Placeable& item)
{
    V_String name;
    item.GetName(name);
    if (!name.IsEmpty())
        pool.Add(name, false);
}

// Serves rooms and caps alike, which works because both record types use the same field names for
// these values. What differs between them is filled in by DungeonToRecord.
template <typename Record> void PlaceableToRecord(const Editor_Placeable& piece, Record& record, const V_StringTable& table)
{
    V_String name;
    piece.GetName(name);
    record.m_NameID = CMedDoc::FindNameID(table, name);
    record.m_GUID = piece.GetGUID();
    record.m_TerrainLayer = piece.GetTerrainLayer();
    record.m_Position = piece.GetPosition();
    record.m_Rotation = piece.GetRotation();
    record.m_Scale = piece.GetScale();
    // The rotation is stored twice, as m_Rotation and as three angles. On import a room is turned
    // by the angles alone, while a cap gets the angles and then m_Rotation.
    piece.GetRotationAngles(record.m_RotationAngles[0], record.m_RotationAngles[1], record.m_RotationAngles[2]);
}
} // namespace

void CMedDoc::CollectDungeonNames(V_Pool<V_String>& pool)
{
    for (auto* node = m_EditorObjectManager.m_DungeonManager.GetDungeons().GetHeadNode(); node; node = node->next)
    {
        // A dungeon's name is a plain member and not that of a placeable, so it is tested for
        // emptiness here instead of in AddNameTo.
        if (!node->element->m_Name.IsEmpty())
            pool.Add(node->element->m_Name, false);
        for (auto* room = node->element->m_Rooms.GetHeadNode(); room; room = room->next)
            CollectDungeonRoomNames(*room->element, pool);
    }
}

// Visits the same things DungeonToRecord writes: the room, its object, the caps and the objects
// the caps own. The export gets a const table and can only look names up, so a named part added
// there needs its name collected here as well.
void CMedDoc::CollectDungeonRoomNames(const Editor_DungeonRoom& room, V_Pool<V_String>& pool)
{
    AddNameTo(pool, room);
    if (const Editor_Object* pObject = room.GetRoomObject())
        AddNameTo(pool, *pObject);
    for (auto* node = room.GetCaps().GetHeadNode(); node; node = node->next)
    {
        AddNameTo(pool, *node->element);
        // Both tests are needed. An object the cap does not own is not this cap's to name, and the
        // flag can be set without an object, because CapFromRecord leaves it set when the object
        // could not be made.
        if (node->element->m_OwnsCapObject && node->element->m_pCapObject != nullptr)
            AddNameTo(pool, *node->element->m_pCapObject);
    }
}

void CMedDoc::ExportDungeons(const V_StringTable& table)
{
    // The old records go first, since the pointer to them is overwritten below.
    m_LevelSystem.FreeDungeonData();
    const V_PointerList<Editor_Dungeon>& dungeons = m_EditorObjectManager.m_DungeonManager.GetDungeons();
    uint32_t count = 0;
    // The array comes from the kept records, where ImportDungeons put the dungeons it could not
    // build. The loop below fills only the first dungeons.GetSize() entries, while m_NumDungeons
    // takes the count set by this call, so the two numbers must not be mixed up.
    DungeonData* pRecords = m_KeptRecords.NewLevelArray<DungeonData>(dungeons.GetSize(), table, count);
    uint32_t index = 0;
    for (auto* node = dungeons.GetHeadNode(); node && pRecords && index < dungeons.GetSize(); node = node->next)
        DungeonToRecord(pRecords[index++], *node->element, table);
    m_LevelSystem.m_pDungeonData = pRecords;
    m_LevelSystem.m_NumDungeons = count;
}

// Fills one record from one dungeon, allocating the room array and, for a room with caps, its cap
// array. The new arrays hang on the record and are not released here.
void CMedDoc::DungeonToRecord(DungeonData& record, Editor_Dungeon& dungeon, const V_StringTable& table)
{
    record.m_GUID = dungeon.m_DungeonGUID;
    record.m_NameID = FindNameID(table, dungeon.m_Name);
    record.m_NumRooms = dungeon.m_Rooms.GetSize();
    // A dungeon without rooms gets a null array and not one of length zero. The reading loops test
    // the pointer as well as the number.
    record.m_pRooms = record.m_NumRooms > 0 ? V_NewArray<DungeonRoomData>(record.m_NumRooms, V_THIS_FILE, __LINE__)
                                            : nullptr;
    uint32_t r = 0;
    for (auto* node = dungeon.m_Rooms.GetHeadNode(); node && r < record.m_NumRooms; node = node->next, ++r)
    {
        Editor_DungeonRoom& room = *node->element;
        DungeonRoomData& roomRecord = record.m_pRooms[r];
        PlaceableToRecord(room, roomRecord, table);
        roomRecord.m_RoomValues[kRoomVariant] = room.m_DungeonRoomVariantResourceID;
        roomRecord.m_RoomValues[kRoomFloorTexture] = room.m_FloorTextureResourceID;
        roomRecord.m_RoomValues[kRoomWallTexture] = room.m_WallTextureResourceID;
        if (Editor_Object* pDungeonRoomObject = room.GetRoomObject())
            ObjectToData(*pDungeonRoomObject, roomRecord.m_Object, table);
        else
            V_Assert::RaiseAndBreak(u"pDungeonRoomObject", V_THIS_FILE, __LINE__, u"");
        roomRecord.m_NumCaps = room.GetCaps().GetSize();
        roomRecord.m_pCaps = roomRecord.m_NumCaps > 0
                                 ? V_NewArray<DungeonCapData>(roomRecord.m_NumCaps, V_THIS_FILE, __LINE__)
                                 : nullptr;
        uint32_t c = 0;
        // The bound on c keeps the writes inside the array, whose length was taken from the same
        // list just before.
        for (auto* capNode = room.GetCaps().GetHeadNode(); capNode && c < roomRecord.m_NumCaps; capNode = capNode->next)
        {
            const Editor_DungeonRoomCap& cap = *capNode->element;
            // The index moves on as the record is taken, so a cap that leaves the loop body early
            // through the continue below has still used up its own record.
            DungeonCapData& capRecord = roomRecord.m_pCaps[c++];
            PlaceableToRecord(cap, capRecord, table);
            capRecord.m_CapValues[kCapRoomVariant] = cap.m_RoomVariantResourceID;
            capRecord.m_CapValues[kCapLinkedRoom] = cap.m_LinkedRoomGUID;
            capRecord.m_CapValues[kCapJoint] = cap.m_JointIndex;
            capRecord.m_CapValues[kCapRow] = cap.m_DungeonCapResourceID;
            capRecord.m_CapValues[kCapConnectionState] = cap.m_ConnectionState;
            capRecord.m_HasObject = cap.m_OwnsCapObject ? 1 : 0;
            // A cap that does not own its object stores m_HasObject as 0 and no object data.
            // CapFromRecord then makes no object for it.
            if (!cap.m_OwnsCapObject)
                continue;
            if (cap.m_pCapObject != nullptr)
                ObjectToData(*cap.m_pCapObject, capRecord.m_Object, table);
            else
                V_Assert::RaiseAndBreak(u"pCapObject", V_THIS_FILE, __LINE__, u"");
        }
    }
}

// Checks a whole record against the editor's tables without building anything, so a refusal leaves
// nothing to undo. One bad room or cap refuses the entire dungeon; a record without rooms passes.
bool CMedDoc::CanBuildDungeon(const DungeonData& record) const
{
    // An object passes when its row exists and is marked present, its own values are accepted and
    // its layer can take items. The layer of the room or cap that holds it is a separate field and
    // is tested separately.
    const auto hasRow = [this](const ObjectData& object)
    {
        const EditorObjectData* pRow = m_EditorObjectManager.GetPlaceableData(object.m_TypeIndex,
                                                                               object.m_PlaceableType);
        return pRow != nullptr && pRow->m_IsPresent && HasPlaceableObjectValues(object) &&
               CanPlaceItemsOnLayer(object.m_TerrainLayer);
    };
    for (uint32_t r = 0; record.m_pRooms != nullptr && r < record.m_NumRooms; ++r)
    {
        const DungeonRoomData& room = record.m_pRooms[r];
        if (!CanPlaceItemsOnLayer(room.m_TerrainLayer) || !hasRow(room.m_Object))
            return false;
        // A cap's object is looked at only if the record says there is one; m_Object means nothing
        // when m_HasObject is 0.
        for (uint32_t c = 0; room.m_pCaps != nullptr && c < room.m_NumCaps; ++c)
            if (!CanPlaceItemsOnLayer(room.m_pCaps[c].m_TerrainLayer) ||
                (room.m_pCaps[c].m_HasObject != 0 && !hasRow(room.m_pCaps[c].m_Object)))
                return false;
    }
    return true;
}

// Finds out how many joints a room's model has by starting a temporary model for it, and compares
// the caps' joint indexes with that number. This is the costly check, so ImportDungeons runs it
// after the ones that only read tables.
bool CMedDoc::RoomModelsHoldTheirCaps(const DungeonData& record)
{
    for (uint32_t r = 0; record.m_pRooms != nullptr && r < record.m_NumRooms; ++r)
    {
        const DungeonRoomData& room = record.m_pRooms[r];
        const EditorObjectData* pRow = m_EditorObjectManager.GetPlaceableData(room.m_Object.m_TypeIndex,
                                                                               room.m_Object.m_PlaceableType);
        if (pRow == nullptr)
            return false;
        const uint32_t modelResourceID = ModelResourceOf(*pRow, room.m_Object.m_ModelVariant);
        // The ID must be below the number of model data entries before a model is started from it.
        if (modelResourceID >= m_NumEditorModelDatas)
            return false;
        V_Model* pModel = V_NewObject<V_Model>(V_THIS_FILE, __LINE__);
        const uint32_t totalJoints = Editor_PlaceableObjectsManager::StartModel(*pModel, modelResourceID, *this)
                                         ? pModel->GetJointCount()
                                         : 0;
        // The model was needed for its joint count alone, so it is destroyed before any of the
        // returns below. That happens whether or not it started.
        pModel->Destroy();
        V_DeleteObject(pModel);
        // Zero stands both for a model that did not start and for one without joints. Either
        // refuses the dungeon, even if the room has no caps.
        if (totalJoints == 0)
            return false;
        // Joint indexes count from zero: with 4 joints, 0 to 3 pass and 4 is refused.
        for (uint32_t c = 0; room.m_pCaps != nullptr && c < room.m_NumCaps; ++c)
            if (room.m_pCaps[c].m_CapValues[kCapJoint] >= totalJoints)
                return false;
    }
    return true;
}

// Builds the level's dungeons in the editor and then frees the level's records. What could not be
// built must be in m_KeptRecords by then.
void CMedDoc::ImportDungeons()
{
    Editor_DungeonManager& manager = m_EditorObjectManager.m_DungeonManager;
    // This asks for the number of records and not of built dungeons, so a level whose dungeons are
    // all kept as read gets no default one.
    if (m_LevelSystem.m_NumDungeons == 0)
        m_EditorObjectManager.AddDungeon(V_String(u"Default"));
    for (uint32_t i = 0; m_LevelSystem.m_pDungeonData != nullptr && i < m_LevelSystem.m_NumDungeons; ++i)
    {
        const DungeonData& record = m_LevelSystem.m_pDungeonData[i];
        // A dungeon the editor cannot rebuild whole (a row the tables lack, a layer past the last, a room model
        // without the joints of its caps) or of a GUID already taken is kept as read, so that saving loses nothing.
        if (!CanBuildDungeon(record) || manager.FindDungeon(record.m_GUID) != nullptr ||
            !RoomModelsHoldTheirCaps(record))
        {
            // The string table goes along because the record holds its names only as IDs into it.
            m_KeptRecords.Keep(record, m_LevelSystem.m_StringTable);
            continue;
        }
        auto* pDungeon = V_NewObject<Editor_Dungeon>(V_THIS_FILE, __LINE__);
        pDungeon->m_DungeonGUID = record.m_GUID;
        pDungeon->m_Name = RestoreImportedName(record.m_NameID, nullptr, u"Dungeon");
        DungeonFromRecord(record, *pDungeon, nullptr);
        manager.AdoptDungeon(pDungeon);
    }
    // Runs once after the loop, when the dungeons that can be built are all in the manager, so a
    // cap's linked room may come later in the records than the cap itself.
    manager.ShareLinkedCapObjects();
    // With no dungeon in the list the current one is left as it is.
    if (const Editor_Dungeon* pFirst = manager.GetDungeons().GetHeadNode() ? manager.GetDungeons().GetHeadNode()->element
                                                                            : nullptr)
        manager.m_CurrentDungeon = pFirst->m_DungeonGUID;
    m_LevelSystem.FreeDungeonData();
}

// Builds the rooms of a record into a dungeon and registers them with the manager. ImportDungeons
// passes a null name table; whatever is passed goes on unchanged to the calls that restore names
// and objects.
void CMedDoc::DungeonFromRecord(const DungeonData& record, Editor_Dungeon& dungeon, const V_StringTable* pNameTable)
{
    Editor_DungeonManager& manager = m_EditorObjectManager.m_DungeonManager;
    for (uint32_t r = 0; record.m_pRooms != nullptr && r < record.m_NumRooms; ++r)
    {
        const DungeonRoomData& roomRecord = record.m_pRooms[r];
        auto* pRoom = V_NewObject<Editor_DungeonRoom>(V_THIS_FILE, __LINE__);
        pRoom->SetDocument(this);
        // The GUID has to be set before the caps are made, as they take it over as their
        // m_RoomGUID.
        pRoom->SetGUID(roomRecord.m_GUID);
        pRoom->SetName(RestoreImportedName(roomRecord.m_NameID, pNameTable, u"Dungeon Room"));
        pRoom->m_DungeonRoomVariantResourceID = roomRecord.m_RoomValues[kRoomVariant];
        pRoom->m_FloorTextureResourceID = roomRecord.m_RoomValues[kRoomFloorTexture];
        pRoom->m_WallTextureResourceID = roomRecord.m_RoomValues[kRoomWallTexture];
        pRoom->SetTerrainLayer(roomRecord.m_TerrainLayer);
        auto* pObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
        // If the object cannot be made from its data, it is deleted and the room goes on without
        // one, which is why the scaling further down asks for the object again.
        if (DataToObject(pNameTable, *pObject, roomRecord.m_Object, true))
        {
            pObject->ReleaseDecal(*this);
            pRoom->SetRoomObject(pObject);
        }
        else
            V_DeleteObject(pObject);
        // The room's type index is not in its own values but comes from the row of its variant.
        // Without such a row it is not set here.
        if (const Editor_DungeonRoomVariantData* pVariant = manager.GetVariantRow(pRoom->m_DungeonRoomVariantResourceID))
            pRoom->SetTypeIndex(pVariant->m_DungeonRoomObject);
        for (uint32_t c = 0; roomRecord.m_pCaps != nullptr && c < roomRecord.m_NumCaps; ++c)
        {
            Editor_DungeonRoomCap* pCap = CapFromRecord(roomRecord.m_pCaps[c], pRoom->GetGUID(), pNameTable);
            // A cap that is not inserted still belongs to this method, which deletes the object
            // the cap owns and then the cap.
            if (!InsertPlaceableByGUID(pRoom->GetCaps(), pCap))
            {
                V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
                if (pCap->m_OwnsCapObject && pCap->m_pCapObject != nullptr)
                    V_DeleteObject(pCap->m_pCapObject);
                V_DeleteObject(pCap);
            }
        }
        pRoom->MoveTo(roomRecord.m_Position);
        pRoom->SetRotationAngles(roomRecord.m_RotationAngles[0], roomRecord.m_RotationAngles[1],
                                 roomRecord.m_RotationAngles[2]);
        if (Editor_Object* pRoomObject = pRoom->GetRoomObject())
            pRoomObject->SetScale(roomRecord.m_Scale);
        pRoom->SetScale(roomRecord.m_Scale);
        pRoom->UpdateBounds();
        const bool inDungeon = dungeon.InsertRoom(pRoom);
        if (!inDungeon || !manager.AdoptImportedRoom(pRoom))
        {
            // A GUID met twice: the first room stands, the second is not built.
            V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
            // Only a room that did get in is taken out again. Removal goes by GUID, so after a
            // failed insert it would hit the earlier room of the same GUID; without it, the
            // dungeon would keep a pointer to the room deleted below.
            if (inDungeon)
                dungeon.RemoveRoom(pRoom->GetGUID());
            for (auto* node = pRoom->GetCaps().GetHeadNode(); node; node = node->next)
                if (node->element->m_OwnsCapObject && node->element->m_pCapObject != nullptr)
                    V_DeleteObject(node->element->m_pCapObject);
            V_DeleteObject(pRoom);
            continue;
        }
        // The cap objects are handed to the manager only after the room has been accepted, because
        // the branch above deletes them.
        for (auto* node = pRoom->GetCaps().GetHeadNode(); node; node = node->next)
            if (node->element->m_OwnsCapObject && node->element->m_pCapObject != nullptr)
                manager.AdoptCapObject(node->element->m_pCapObject);
    }
}

// Makes one cap, with its own object if the record has one, and returns it to the caller, who owns
// it until it is inserted into a room.
Editor_DungeonRoomCap* CMedDoc::CapFromRecord(const DungeonCapData& record, uint32_t roomGuid,
                                              const V_StringTable* pNameTable)
{
    auto* pCap = V_NewObject<Editor_DungeonRoomCap>(V_THIS_FILE, __LINE__);
    pCap->SetGUID(record.m_GUID);
    V_String name;
    // A cap with no stored name, or an empty one, gets no SetName call, whereas a room's name is
    // restored in every case.
    if (FindRecordName(record.m_NameID, pNameTable, name) && !name.IsEmpty())
        pCap->SetName(RestoreImportedName(record.m_NameID, pNameTable, u"Dungeon Room Cap"));
    pCap->m_RoomGUID = roomGuid;
    pCap->m_RoomVariantResourceID = record.m_CapValues[kCapRoomVariant];
    pCap->m_LinkedRoomGUID = record.m_CapValues[kCapLinkedRoom];
    pCap->m_JointIndex = record.m_CapValues[kCapJoint];
    pCap->m_DungeonCapResourceID = record.m_CapValues[kCapRow];
    pCap->m_ConnectionState = record.m_CapValues[kCapConnectionState];
    // Follows the record and not the outcome below: if DataToObject fails, the flag stays set and
    // m_pCapObject gets no object. Users of the cap therefore test both.
    pCap->m_OwnsCapObject = record.m_HasObject != 0;
    pCap->SetTerrainLayer(record.m_TerrainLayer);
    if (record.m_HasObject != 0)
    {
        auto* pObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
        if (DataToObject(pNameTable, *pObject, record.m_Object, true))
        {
            pObject->ReleaseDecal(*this);
            pCap->m_pCapObject = pObject;
        }
        else
            V_DeleteObject(pObject);
    }
    pCap->MoveWithObject(record.m_Position);
    pCap->SetRotationAngles(record.m_RotationAngles[0], record.m_RotationAngles[1], record.m_RotationAngles[2]);
    pCap->SetRotation(record.m_Rotation);
    if (pCap->m_OwnsCapObject && pCap->m_pCapObject != nullptr)
        pCap->m_pCapObject->SetScale(record.m_Scale);
    pCap->SetScale(record.m_Scale);
    pCap->UpdateBounds();
    return pCap;
}

// Gives the room GUID to store with an item, or V_MAX_ULONG for no room. A room the manager finds
// for the item now wins over the one remembered from the import.
uint32_t CMedDoc::RoomOfItem(const Editor_Placeable& item) const
{
    const Editor_DungeonManager& manager = m_EditorObjectManager.m_DungeonManager;
    if (const Editor_DungeonRoom* pRoom = manager.AddItemToRoom(item))
        return pRoom->GetGUID();
    // The remembered room is found by the item's GUID, under which KeepRoom filed it on import. It
    // counts only if that room still exists.
    const uint32_t stored = m_KeptRecords.GetRoom(item.GetGUID());
    if (stored == V_MAX_ULONG || manager.FindRoom(stored) != nullptr)
        return stored;
    // Rooms of kept dungeons are unknown to the manager, but their records are still held, so an
    // item's link to such a room is preserved.
    for (const MedKeptRecord<DungeonData>& kept : m_KeptRecords.Get<DungeonData>())
        for (uint32_t r = 0; kept.m_Record.m_pRooms != nullptr && r < kept.m_Record.m_NumRooms; ++r)
            if (kept.m_Record.m_pRooms[r].m_GUID == stored)
                return stored;
    // The remembered room is neither built nor kept, so the item is stored without a room.
    return V_MAX_ULONG;
}
