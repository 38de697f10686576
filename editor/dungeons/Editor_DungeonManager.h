#pragma once
// Every dungeon of the level with its entrances, rooms and room caps, the four dungeon tables, the objects that show
// caps, and what the placeable hub asks of its sixth manager: look-up by GUID, hover picking, box selection,
// culling, drawing through the lit-object drawer and statistics. Rooms are added here and their caps linked where
// free caps of two rooms of one dungeon and layer touch; a linked pair shares one arch or door piece, owned by the
// cap of the room that was there first.

#include "editor/dungeons/EditorDungeonData.h"
#include "editor/dungeons/Editor_Dungeon.h"
#include "editor/objects/EditorObjectData.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/text/V_String.h"
#include "win32/Win32Types.h"

#include <cstdint>

class CMedDoc;
class Editor_Object;
class Editor_Placeable;
class V_BBox;
class V_LogFile;
class WalkableMesh;

// One group of rooms that hang together: the seed, the others in the order found, and the dungeon the group is to
// become (left for the caller).
struct DungeonRoomGroup
{
    uint32_t m_SeedRoomGUID = V_MAX_ULONG;
    V_CopyList<uint32_t> m_RoomGUIDs;
    uint32_t m_DungeonGUID = V_MAX_ULONG;
    V_String m_DungeonName;
};

class Editor_DungeonManager
{
public:
    Editor_DungeonManager();
    ~Editor_DungeonManager();
    Editor_DungeonManager(const Editor_DungeonManager&) = delete;
    Editor_DungeonManager& operator=(const Editor_DungeonManager&) = delete;

    // The four tables in the order entrances, room objects, variants, caps, stopping at the first that fails; the
    // document is kept only when all loaded.
    bool Init(CMedDoc* pDoc);
    // Deletes every dungeon with its pieces and every cap object and empties every list; the tables stay.
    void Clear();
    CMedDoc* GetDocument() const { return m_pDoc; }

    // The tables (false only while the game database is not open). A row whose enumeration value lies past the
    // table's count is reported and skipped.
    bool LoadDungeonEntrances();
    bool LoadDungeonRoomObjects();
    bool LoadDungeonRoomVariants();
    bool LoadDungeonCapObjects();
    uint32_t GetTotalDungeonRoomObjectsDatas() const { return m_NumEditorDungeonRoomObjectsDatas; }
    uint32_t GetTotalDungeonRoomVariantsDatas() const { return m_NumEditorDungeonRoomVariantsDatas; }
    // Null past the table.
    const Editor_DungeonEntranceData* GetEntranceRow(uint32_t row) const;
    const Editor_DungeonRoomObjectData* GetRoomObjectRow(uint32_t row) const;
    const Editor_DungeonRoomVariantData* GetVariantRow(uint32_t row) const;
    const Editor_DungeonCapObjectData* GetCapRow(uint32_t row) const;
    uint32_t GetNumCapRows() const { return m_NumEditorDungeonCapObjectsDatas; }
    uint32_t GetNumEntranceRows() const { return m_NumEditorDungeonEntrancesDatas; }
    // The objects panel's item data of a row; null past the table.
    const EditorObjectKey* GetEntranceTreeItem(uint32_t row) const;
    const EditorObjectKey* GetRoomTreeItem(uint32_t row) const;
    // Whether the objects panel offers the row: delivered, and for room objects not an entrance's.
    bool IsEntranceOffered(uint32_t row) const;
    bool IsRoomOffered(uint32_t row) const;
    // The first cap row of the style with one of the asked kinds; -1 when none.
    uint32_t FindCapObjectRow(uint32_t style, bool wall, bool arch, bool door) const;
    // The first cap row after the row, wrapping round and stopping before it, of the same style (and a wall when
    // asked); -1 when none.
    uint32_t GetNextCapRow(uint32_t row, bool wallsOnly) const;

    // Dungeons.
    bool CreateDungeon(uint32_t guid, const V_String& name);
    bool DeleteDungeon(uint32_t guid);
    // Files a dungeon read from a level (its GUID not yet listed); false, nothing taken, otherwise.
    bool AdoptDungeon(Editor_Dungeon* pDungeon);
    Editor_Dungeon* FindDungeon(uint32_t guid) const;
    Editor_Dungeon* FindDungeonByName(const V_String& name) const;
    uint32_t GetDungeonOfRoom(uint32_t roomGuid) const;
    uint32_t GetDungeonOfEntrance(uint32_t entranceGuid) const;
    const V_PointerList<Editor_Dungeon>& GetDungeons() const { return m_Dungeons; }
    uint32_t m_CurrentDungeon = V_MAX_ULONG;

    // Pieces.
    void DeleteRoom(uint32_t roomGuid);
    void DeleteEntrance(uint32_t entranceGuid);
    bool RemoveCapObjectAt(uint32_t roomGuid, uint32_t joint);
    Editor_DungeonRoomCap* GetRoomCap(uint32_t roomGuid, uint32_t joint) const;
    Editor_DungeonRoomCap* GetCapLinkedTo(uint32_t roomGuid, uint32_t linkedRoomGuid) const;
    // The entrance or room of the GUID (entrances first); caps are not found here.
    Editor_Placeable* FindItem(uint32_t guid) const;
    Editor_DungeonRoom* FindRoom(uint32_t guid) const;
    // The room whose object's footprint box holds the item's position (the smallest GUID of several); null when none.
    Editor_DungeonRoom* AddItemToRoom(const Editor_Placeable& item) const;
    Editor_DungeonRoom* FindRoomAt(const V_Vector& position) const;
    Editor_DungeonRoom* GetHighlightedRoom() const;
    // The walkable deck of the first room in view with a cell under the point.
    WalkableMesh* GetWalkableMeshAt(const V_Vector& point) const;
    // The same over every room of the layer, in view or not: what objects set down there stand on.
    WalkableMesh* GetDeckOnLayerAt(const V_Vector& point, uint32_t terrainLayer) const;
    // The piece joins the document's culler, once it has one (a level is loaded).
    void JoinCuller(Editor_Placeable& piece) const;
    // A room read from a level, and its caps, into the all-pieces lists and the culler.
    bool AdoptImportedRoom(Editor_DungeonRoom* pRoom);
    const V_PointerList<Editor_DungeonRoom>& GetAllRooms() const { return m_AllRooms; }
    const V_PointerList<Editor_DungeonEntrance>& GetAllEntrances() const { return m_AllEntrances; }
    const V_PointerList<Editor_DungeonRoomCap>& GetAllCaps() const { return m_AllCaps; }
    V_PointerList<Editor_DungeonRoomCap>& GetAllCaps() { return m_AllCaps; }
    const V_PointerList<Editor_Object>& GetCapObjects() const { return m_CapObjects; }

    // Layer operations.
    void DeleteDungeonsOnLayer(uint32_t terrainLayer);
    void ShiftDungeonsOnLayer(uint32_t terrainLayer, float drop);

    // Hub services.
    Editor_Placeable* PickNearest(const V_Vector& segmentStart, const V_Vector& segmentEnd);
    Editor_Placeable* GetHoveredPiece() const { return m_pHoveredPiece; }
    void SelectEntrancesInFrustum(const RECT& rect);
    void SelectRoomsInFrustum(const RECT& rect);
    void AddSelectedEntrance(Editor_DungeonEntrance* pEntrance);
    void AddSelectedRoom(Editor_DungeonRoom* pRoom);
    // A piece leaves the hover and the selections.
    void ForgetPiece(const Editor_Placeable* pPiece);
    void ClearVisibleLists();
    void AddToVisibleList(Editor_Placeable* pPiece);
    void DrawOpaque();
    void DrawAlphaBlended();
    void DrawNoZWrite();
    void DrawAlphaBlendedNoZWrite();
    void CollectVisibleRooms(const V_BBox& box, uint32_t terrainLayer, V_PointerList<Editor_Object>& outList) const;
    void CollectVisibleCaps(const V_BBox& box, uint32_t terrainLayer, V_PointerList<Editor_Object>& outList) const;
    void WriteStats(V_LogFile& log) const;
    // What the dungeon pieces add to the count a map's objects are limited by: each room once, each entrance twice
    // (its object above ground and its room below).
    uint32_t CountTowardsObjectLimit() const { return m_AllRooms.GetSize() + 2 * m_AllEntrances.GetSize(); }
    const V_PointerList<Editor_DungeonRoom>& GetVisibleRooms() const { return m_VisibleRooms; }
    const V_PointerList<Editor_DungeonRoomCap>& GetVisibleCaps() const { return m_VisibleCaps; }
    // Checked in the objects panel: in the select sub-mode entrances and rooms are neither hovered nor box-selected.
    bool m_DisableRoomSelection = false;

    // Cap objects.
    Editor_Object* CreateCapObjectForStyle(uint32_t style, uint32_t connectionState, int32_t player, uint32_t guid,
                                           uint32_t terrainLayer, uint32_t& outRow);
    Editor_Object* CreateCapObjectForRow(uint32_t row, int32_t player, uint32_t guid, uint32_t terrainLayer);
    Editor_Object* CreateCapObject(uint32_t guid, uint32_t objectRow, int32_t player, uint32_t terrainLayer);
    // False when the object is not listed; otherwise it leaves the list and the name pool and is deleted.
    bool RemoveCapObject(Editor_Object* pObject);
    // A cap object read from a level joins the list.
    void AdoptCapObject(Editor_Object* pObject);
    // After a load: each linked cap that does not own its object shows its partner's.
    void ShareLinkedCapObjects();

    // Room placement and cap linking. AddRoom returns null when the room cannot be built (a missing row, a model
    // that does not load, a style without the piece a cap needs) or its GUID is in the dungeon already.
    Editor_DungeonRoom* AddRoom(uint32_t variant, const V_Vector& position, float angleX, float angleY, float angleZ,
                                uint32_t attachRoomGuid, uint32_t attachJoint, uint32_t newJoint, int32_t player,
                                uint32_t roomGuid, uint32_t dungeonGuid, uint32_t terrainLayer);
    bool PlaceRoom(const V_Vector& position, float angleX, float angleY, float angleZ, uint32_t attachRoomGuid,
                   uint32_t attachJoint, uint32_t newJoint, Editor_DungeonRoom& newRoom);
    // Links the free caps of the new room to touching free caps of other rooms of its dungeon and layer.
    void LinkNewRoom(Editor_DungeonRoom& newRoom);
    bool LinkCaps(uint32_t newJoint, Editor_DungeonRoom& newRoom, uint32_t existingJoint,
                  Editor_DungeonRoom& existingRoom);
    bool UnlinkCaps(uint32_t newJoint, Editor_DungeonRoom& newRoom, uint32_t existingJoint,
                    Editor_DungeonRoom& existingRoom);
    // True when no cap of the room links to a room other than the other one (-1: when no cap is linked).
    bool IsRoomLinkedOnlyTo(uint32_t roomGuid, uint32_t otherRoomGuid) const;
    static bool IsRoomLinkedOnlyTo(const Editor_DungeonRoom& room, uint32_t otherRoomGuid);
    bool IsEntranceDeletable(uint32_t entranceGuid) const;
    // Files an entrance whose room stands with its caps, in the dungeon, the all-pieces lists and the culler.
    bool AdoptEntrance(Editor_DungeonEntrance* pEntrance, uint32_t dungeonGuid);
    void GetConnectedGroups(uint32_t dungeonGuid, V_CopyList<DungeonRoomGroup>& outGroups,
                            uint32_t excludedRoomGuid) const;

    // The world matrix of a joint of the object's model: its rest rotation and position in the model, then the
    // object's rotation and position.
    static void GetJointTransform(const Editor_Object& object, V_Matrix& out, uint32_t joint);
    static V_Vector GetJointPosition(const Editor_Object& object, uint32_t joint);

private:
    // The draw lists, rooms then caps, by the render state of the piece's object.
    enum DrawClass : uint32_t
    {
        kBlendedClass,
        kNoZWriteClass,
        kBlendedNoZWriteClass,
        kOpaqueClass,
        kDrawClassCount
    };
    static DrawClass ClassOf(const Editor_Object& object);
    // Whether the style has a piece for the connection state: a wall for closed, another for open.
    bool HasCapPiece(uint32_t style, uint32_t connectionState) const;
    // A room that could not be placed goes with its caps, cap objects and object's name.
    void DiscardRoom(Editor_DungeonRoom* pRoom);
    void DrawClassLists(DrawClass drawClass);
    void CollectLinkedRooms(const Editor_Dungeon& dungeon, const Editor_DungeonRoom& room, uint32_t excludedRoomGuid,
                            V_CopyList<uint32_t>& visited, DungeonRoomGroup& group) const;
    bool IsPieceOnCurrentLayer(const Editor_Placeable& piece) const;
    bool IsSelectSubModeBlocked() const;
    // The next GUID of the document's counter.
    uint32_t TakeGUID() const;

    Editor_DungeonEntranceData* m_pEditorDungeonEntrancesData = nullptr;
    uint32_t m_NumEditorDungeonEntrancesDatas = 0;
    EditorObjectKey* m_pDungeonEntrancesTreeItemData = nullptr;
    Editor_DungeonRoomObjectData* m_pEditorDungeonRoomObjectsData = nullptr;
    uint32_t m_NumEditorDungeonRoomObjectsDatas = 0;
    EditorObjectKey* m_pDungeonRoomsTreeItemData = nullptr;
    Editor_DungeonRoomVariantData* m_pEditorDungeonRoomVariantsData = nullptr;
    uint32_t m_NumEditorDungeonRoomVariantsDatas = 0;
    Editor_DungeonCapObjectData* m_pEditorDungeonCapObjectsData = nullptr;
    uint32_t m_NumEditorDungeonCapObjectsDatas = 0;

    V_PointerList<Editor_Dungeon> m_Dungeons;
    CMedDoc* m_pDoc = nullptr;
    V_PointerList<Editor_DungeonEntrance> m_VisibleEntrances;
    V_PointerList<Editor_DungeonRoom> m_VisibleRooms;
    V_PointerList<Editor_DungeonRoomCap> m_VisibleCaps;
    V_PointerList<Editor_DungeonRoomCap> m_AllCaps;
    V_PointerList<Editor_DungeonEntrance> m_AllEntrances;
    V_PointerList<Editor_DungeonRoom> m_AllRooms;
    Editor_Placeable* m_pHoveredPiece = nullptr;
    V_PointerList<Editor_DungeonEntrance> m_SelectedEntrances;
    V_PointerList<Editor_DungeonRoom> m_SelectedRooms;
    V_PointerList<Editor_Object> m_CapObjects;
    V_PointerList<Editor_Object> m_RoomDrawLists[kDrawClassCount];
    V_PointerList<Editor_Object> m_CapDrawLists[kDrawClassCount];
    V_PointerList<Editor_DungeonRoom> m_OpaqueRooms;
};
