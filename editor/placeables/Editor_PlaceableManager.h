#pragma once
// The base of the managers that hold the placed items of one kind: every item sorted by GUID (owned), the
// selection, the items in view this frame and the items copied for pasting. It picks the item under the cursor,
// selects by ray and by rectangle, finds and removes items, re-seats them on the terrain and draws them.

#include "editor/placeables/Editor_Placeable.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/containers/V_Pool.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/math/V_Vector.h"
#include "win32/Win32Types.h"

#include <cstdint>
#include <vector>

class CMedDoc;
class V_Frustum;
class V_LogFile;
class V_Terrain;

// A type row as the object statistics list it: rows the table does not hold are left out.
struct PlaceableStatsRow
{
    bool m_IsPresent = false;
    const V_String* m_pEnumName = nullptr;
};

class Editor_PlaceableManager
{
public:
    Editor_PlaceableManager();
    // Deletes every item when initialised.
    virtual ~Editor_PlaceableManager();
    Editor_PlaceableManager(const Editor_PlaceableManager&) = delete;
    Editor_PlaceableManager& operator=(const Editor_PlaceableManager&) = delete;

    // The first call keeps the document; later ones return true and change nothing. Kinds also load their tables.
    virtual bool Initialize(CMedDoc* pDoc);
    // Deletes every item and returns to the uninitialised state; false when not initialised.
    virtual bool Shutdown();
    // Deletes every item and empties every list (the culler is rebuilt by the document's clear).
    virtual void RemoveAll();
    virtual Editor_Placeable* CreateItem(uint32_t typeIndex, uint32_t guid) = 0;
    // Removes one item from the manager and deletes it.
    virtual void DeleteItem(Editor_Placeable* pItem) = 0;
    // Draws the in-view items of the current layer; kinds replace it with their per-frame update.
    virtual void DrawItems();

    // Files the item at its GUID position (after an equal GUID) and in the document's culler.
    void AddItem(Editor_Placeable* pItem);
    // Takes the item out of every list and its culler without deleting it; null when no item has the GUID.
    Editor_Placeable* RemoveItem(uint32_t guid);
    Editor_Placeable* FindItem(uint32_t guid) const;
    void SelectItem(Editor_Placeable* pItem);
    void DeselectItem(Editor_Placeable* pItem);
    void ClearSelection();
    // The hover pick: highlights and returns the unlocked in-view item of the current layer that the segment hits
    // with its position nearest the segment's start (the caller's eye); the first in view wins a tie.
    Editor_Placeable* PickClosest(const V_Vector& start, const V_Vector& end);
    // A click in select mode: true when an item was hit (the first in GUID order decides).
    bool SelectAt(const V_Vector& start, const V_Vector& end, bool add, bool toggle);
    // Rubber-band selection of the in-view items of the current layer; items out of view keep their selection.
    void SelectInFrustum(const RECT& rect);
    // Deletes (through the kind's DeleteItem) every item of the layer.
    void DeleteAllOnLayer(uint32_t terrainLayer);
    // Every item onto the ground of its layer, plus its height offset when it does not follow the terrain; an item
    // already standing there is left alone.
    void DropAllToTerrain();
    void ClearVisibleItems() { m_VisibleItems.RemoveAll(); }
    // Every item of the layer goes down by the delta (the caller passes the layer's old base height minus the new).
    void OffsetLayerHeight(uint32_t terrainLayer, float delta);
    // Every item's name into the pool (which keeps each name once).
    void CollectNames(V_Pool<V_String>& pool) const;
    // The selection, in selection order without repeats, becomes the items to paste.
    void CopySelection();
    // The centre of the copied items' x and y extent at z 0; the point is left alone when nothing is copied.
    void GetListCenter(V_Vector& center) const;
    // The same centre of any list of items.
    static void GetItemsCenter(const V_PointerList<Editor_Placeable>& items, V_Vector& center);
    // The current layer's ground that pasted items land on; null (after its assertion) when there is none.
    static const V_Terrain* GetPasteTerrain(CMedDoc& doc);
    // Where a pasted item lands: round the pick point as it lay round the copied items' centre, clamped inside the
    // ground, at the height of the ground's nearest vertex.
    static V_Vector GetPastePosition(const V_Terrain& terrain, const V_Vector& position, const V_Vector& center,
                                     const V_Vector& pickPoint);
    // The 3D view's eye (the rasterizer's view), from which the hover pick measures.
    static V_Vector GetEyePosition();
    // One block of the object statistics: the title, forty dashes, a line "<count> <enum name>" per present row
    // counting the items of that type index, and an empty line. An item of no row is not counted (after the
    // assertion of the range text).
    void WriteStatsBlock(V_LogFile& log, const char16_t* title, const std::vector<PlaceableStatsRow>& rows,
                         const char16_t* rangeText) const;
    // The same block of counts the caller made, one per row.
    static void WriteStatsLines(V_LogFile& log, const char16_t* title, const std::vector<PlaceableStatsRow>& rows,
                                const std::vector<uint32_t>& counts);

    bool IsInitialized() const { return m_IsInitialized != 0; }
    CMedDoc* GetDocument() const { return m_pDoc; }
    Editor_Placeable* GetHoveredItem() const { return m_pHoveredItem; }
    uint32_t GetNumItems() const { return m_Items.GetSize(); }
    V_PointerList<Editor_Placeable>& GetItems() { return m_Items; }
    V_PointerList<Editor_Placeable>& GetSelectedItems() { return m_SelectedItems; }
    V_PointerList<Editor_Placeable>& GetVisibleItems() { return m_VisibleItems; }
    V_PointerList<Editor_Placeable>& GetCopiedItems() { return m_CopiedItems; }

protected:
    using Node = V_PointerList<Editor_Placeable>::Node;

    // The node of the item with the GUID in a list sorted by GUID; null when there is none.
    static Node* FindSortedNode(const V_PointerList<Editor_Placeable>& list, uint32_t guid);
    bool IsOnCurrentLayer(const Editor_Placeable* pItem) const;
    // Whether the kind's items take a ray's origin and direction in IntersectsSegment rather than a segment's ends.
    virtual bool ItemsTestRays() const { return false; }
    // The objects mode's box selection, through the document's placeable hub: each unlocked in-view item of the
    // current layer that meets the rectangle's frustum (by the kind's own test) is selected, and unless adding the
    // others are deselected. Locked items and those of the other layer keep their selection.
    using ItemMeetsFrustum = bool (*)(const Editor_Placeable& item, const V_Frustum& frustum);
    void SelectMeetingInRect(const RECT& rect, bool additive, ItemMeetsFrustum meets);
    // What a kind's DeleteItem does: the name leaves the document's pool, the item every list, then it is deleted.
    void DeleteNamedItem(Editor_Placeable* pItem);
    uint8_t m_IsInitialized = 0;
    V_PointerList<Editor_Placeable> m_Items;
    V_PointerList<Editor_Placeable> m_SelectedItems;
    V_PointerList<Editor_Placeable> m_VisibleItems;
    V_PointerList<Editor_Placeable> m_CopiedItems;
    // Kept for the kinds: their last created item and a value of their own; null and -1 after Initialize and
    // Shutdown.
    Editor_Placeable* m_pLastCreatedItem = nullptr;
    uint32_t m_KindValue = 0xFFFFFFFFu;
    Editor_Placeable* m_pHoveredItem = nullptr;
    CMedDoc* m_pDoc = nullptr;
};
