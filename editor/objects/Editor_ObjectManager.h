#pragma once
// The managers of placed units, buildings and objects: each keeps its placed Editor_Objects sorted by GUID and the
// type records of its table (Units, Buildings or Objects, one layout). Units and buildings also count their items
// per player.

#include "editor/objects/EditorObjectData.h"
#include "editor/objects/EditorObjectTypeLoader.h"
#include "editor/objects/Editor_Object.h"
#include "editor/placeables/Editor_PlaceableManager.h"

#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class Editor_LitObjectDrawer;
class Level;
class V_LogFile;
class WalkableMesh;

class Editor_ObjectManager : public Editor_PlaceableManager
{
public:
    // The draw buckets of the in-view items of the current layer, by their types' render states.
    enum ObjectBucket : uint32_t
    {
        kOpaqueBucket,
        kBlendedBucket,
        kBlendedNoZWriteBucket,
        kNoZWriteBucket,
        kAlphaTestedBucket,
        kDrawBucketCount
    };

    Editor_ObjectManager();
    // Keeps the document and loads the Objects and object hierarchy tables; a failed load is reported and the
    // other still loads.
    bool Initialize(CMedDoc* pDoc) override;
    // The Objects rows: a missing column leaves its field at the type default, except the gameplay columns
    // (minimap, places of power, jump links, traps), which are 0 then.
    bool LoadObjectTable();
    // The object hierarchy rows; the table and its Name and Parent columns are required.
    bool LoadHierarchyTable();
    // A placed object of the type row with a model of the resource, named "<type name> <n>" with the smallest
    // free n, filed by GUID and in the culler; null for -1, a row without a model, a player past the last or a
    // model that does not load (reported).
    Editor_Object* CreateObject(uint32_t typeIndex, uint32_t guid, uint32_t modelVariant, uint32_t modelResourceID,
                                int32_t player, uint32_t terrainLayer);
    // The same object without filing it: the pieces of dungeons are shown by such objects.
    Editor_Object* BuildObject(uint32_t typeIndex, uint32_t guid, uint32_t modelVariant, uint32_t modelResourceID,
                               int32_t player, uint32_t terrainLayer);

    // Objects are made with their model by the place command and the level import, not by GUID alone.
    Editor_Placeable* CreateItem(uint32_t, uint32_t) override { return nullptr; }
    void DeleteItem(Editor_Placeable* pItem) override;

    // The type records, indexed by row ID (the table loader's; tests give their own).
    void SetTypeData(std::vector<EditorObjectData> records) { m_TypeData = std::move(records); }
    uint32_t GetNumObjectDatas() const { return static_cast<uint32_t>(m_TypeData.size()); }
    // Null past the table.
    const EditorObjectData* GetObjectData(uint32_t typeIndex) const;
    std::span<const EditorObjectData> GetTypeRows() const { return m_TypeData; }
    uint32_t GetNumHierarchyDatas() const { return static_cast<uint32_t>(m_HierarchyData.size()); }
    std::span<const EditorObjectHierarchyData> GetHierarchyRows() const { return m_HierarchyData; }
    // Null past the table.
    const EditorObjectHierarchyData* GetHierarchyData(uint32_t row) const;
    // The objects panel's item data of a type row; null past the table.
    const EditorObjectKey* GetTreeItem(uint32_t row) const;

    Editor_Object* FindObject(uint32_t guid) const { return static_cast<Editor_Object*>(FindItem(guid)); }
    // Appends every placed object of the type row, in GUID order.
    void GetObjectsOfType(uint32_t typeIndex, V_PointerList<Editor_Object>& objects) const;
    // The first placed item of that name, letter case aside; null when none.
    Editor_Object* FindItemByName(const V_String& name) const;
    // Appends the items in view on the layer whose visibility box meets the box.
    void CollectVisibleInBox(const V_BBox& box, uint32_t terrainLayer, V_PointerList<Editor_Object>& items) const;
    // Appends every placed jump-link object of the pathing category to the list.
    void CollectJumpLinks(V_PointerList<Editor_Object>& list, uint32_t pathingCategory);
    // After an import: each join still naming its object by name ID takes the GUID of the placed object of that
    // name; a name no object carries leaves -1.
    void ResolveImportedJoins(const Level& level);
    // A move carries a master's joined objects along, and each of them that is a master its own, all but the one it
    // hangs below. Joins read from a file may close a loop of such carries (two objects joined to each other as
    // masters, an object joined to itself), which a move would follow for ever: each join that closes one is taken
    // apart on both objects, and an object left with no join is its own master again. The names of the objects of
    // each join taken apart are appended, in pairs.
    void BreakJoinLoops(std::vector<std::pair<V_String, V_String>>& broken);
    void ClearVisitMarks();
    // The effects attached to the placed models play for the items of the document's current layer when the flag
    // is set, and for none otherwise; the units', buildings' and objects' managers share it.
    void SetEffectAttachmentsEnabled(bool on);
    // False when the item (a decal or an effect always passes) has a footprint overlapping, in plan, that of
    // another in-view item of this manager on its layer. Every such item is marked colliding, and a marked one that
    // the item no longer overlaps loses its mark.
    bool IsPlacementFree(const Editor_Placeable* pItem);
    // Box selection by footprint box among the unlocked in-view items of the current layer; without the additive
    // flag the ones the rectangle misses are deselected.
    void SelectInRect(const RECT& rect, bool additive);

    // Objects that stand alone (their own master, not joined, not locked in place) onto the ground of their layer,
    // or onto the walkable surface of another object under them, plus their height offset.
    void DropAllToTerrain();
    // The walkable mesh of the first placed object of the layer (GUID order) with a cell under the point; an
    // object's own mesh is not asked when it is the one excluded.
    WalkableMesh* GetWalkableMeshAt(const V_Vector& point, uint32_t terrainLayer,
                                    const Editor_Placeable* pExcluded = nullptr) const;
    // The statistics block: the title, forty dashes, then per present type row "<count> <enum name>", and an
    // empty line.
    void WriteStats(V_LogFile& log, const char16_t* title) const;

    // Deletes every item, empties the draw buckets and zeroes the per-player counts.
    void RemoveAll() override;
    // Sorts the in-view items of the current layer into the draw buckets (refitting their shadow boxes) and draws
    // the opaque bucket; the others wait for the hub's later passes.
    void DrawItems() override;
    // Draws the bucket's items and empties it.
    void DrawBucket(ObjectBucket bucket);
    uint32_t GetBucketSize(ObjectBucket bucket) const { return m_Buckets[bucket].GetSize(); }
    // The per-player counts units and buildings keep as they are filed and taken out.
    void ChangePlayerCount(int32_t player, int32_t change);
    uint32_t GetPlayerCount(int32_t player) const;

protected:
    // An object meets the ray with its footprint box.
    bool ItemsTestRays() const override { return true; }
    // The bucket an item of this kind draws in: objects by blending and depth writes.
    virtual ObjectBucket BucketOf(const Editor_Object& object) const;
    // The first carry of a master by another that closes a loop (the carried one is already on the way there);
    // false when no move can run round.
    bool FindJoinLoop(uint32_t& fromGUID, uint32_t& toGUID) const;
    // Hands the items to the document's lit-object drawer, as objects and buildings.
    virtual void DrawLit(Editor_LitObjectDrawer& drawer, V_PointerList<Editor_Object>& items);
    // The in-view items of the current layer into their buckets, the opaque one emptied first.
    void FillBuckets();
    // The type rows of the table and their panel keys.
    bool LoadTypeRows(const EditorObjectTypeLoader::Table& table);
    bool LoadHierarchyRows(const char16_t* tableName);
    // What creating a unit, building or object shares: the object of the type row, GUID, kind, model of the
    // resource (scaled as its Models row says, started in its class's default state, still when the world does
    // not animate), variants, name and player; null (nothing claimed) when it cannot be made.
    Editor_Object* BuildPlacedObject(uint32_t placeableType, uint32_t typeIndex, uint32_t guid,
                                     uint32_t modelVariant, uint32_t modelResourceID, int32_t player);
    // The new object into the item list and the culler, as the hub's last created item.
    void FileCreatedObject(Editor_Object* pObject);
    // A unit or building: the placed object in its player's team colour, counted for the player.
    Editor_Object* CreatePlayerObject(uint32_t placeableType, uint32_t typeIndex, uint32_t guid,
                                      uint32_t modelVariant, uint32_t modelResourceID, int32_t player);

    // The object onto the ground under it (or the walkable surface of another object), by translation or by
    // setting its position, then its height offset; its own walkable mesh is built again where it now stands.
    void SeatOnGround(Editor_Object& object, bool byTranslation);
    // Every item onto the ground by setting its position, whatever its joins and locks.
    void SeatEveryItemOnGround();

    std::vector<EditorObjectData> m_TypeData;
    std::vector<EditorObjectHierarchyData> m_HierarchyData;
    std::vector<EditorObjectKey> m_TreeItems;
    std::vector<uint32_t> m_PlayerCounts;
    V_PointerList<Editor_Object> m_Buckets[kDrawBucketCount];
};
