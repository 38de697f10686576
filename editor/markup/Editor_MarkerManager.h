#pragma once
// The gameplay markers of the level with their types, the town grids and the trans-level cylinders. The markup edit
// mode fills them in; the document loads their tables, clears them with the level and copies them to and from the
// level file.

#include "editor/markup/Editor_Marker.h"
#include "editor/markup/Editor_MarkerTypeManager.h"
#include "editor/markup/Editor_NexusGrid.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class CMedDoc;
class Editor_Object;
class Editor_Terrain;
class Editor_MarkerManager;

// What a search for a marker's place asks and what it found so far.
struct MarkerPlacementQuery
{
    V_Vector m_CursorPoint; // candidates are measured from here
    float m_MinWaterDepth = 0.0f;
    float m_MaxWaterDepth = 0.0f;
    uint8_t m_LimitToPassable = 0;
    uint8_t m_AllowOccupied = 0; // 1: another marker may stand there
    float m_BestDistance = 3.4028235e38f; // squared, in the plane; the largest float while nothing was found
    V_Vector m_BestPosition;
};

// A rule a candidate vertex must meet; an accepted one becomes the query's best when nearer than the best so far.
using MarkerCandidateTest = void (*)(Editor_Terrain* pEditorTerrain, const V_Vector& candidate,
                                     MarkerPlacementQuery& query, Editor_MarkerManager* pManager);

// A passage between the surface layer and the underground layer: the engine's cylinder and an identifier.
struct TransLevelCylinderStruct
{
    V_Vector m_Position;
    V_Quat m_Rotation;
    float m_Radius = 0.25f;
    float m_Height = 1.0f;
    uint8_t m_IsBase = 1; // 1: the position is the base; 0: the centre
    uint32_t m_CylinderID = 0;
};

// A trans-level cylinder placed in the view has this radius, and its preview shows it.
inline constexpr float kPlacedCylinderRadius = 6.0f;

class Editor_MarkerManager
{
public:
    Editor_MarkerManager();
    ~Editor_MarkerManager();
    Editor_MarkerManager(const Editor_MarkerManager&) = delete;
    Editor_MarkerManager& operator=(const Editor_MarkerManager&) = delete;

    // The marker type, property and ambient life tables, once per manager; false without a database.
    bool LoadDatabase(CMedDoc* pDoc);
    bool LoadMarkerTypes();
    bool CreateTypeManagers();
    bool LoadAmbientLife();
    // Deletes every marker, town grid and cylinder (the types' counts go to 0) and resets the mode's state; the
    // tables stay.
    void Clear();

    // A marker of the type with its model, first free "<type name> <n>" name and default values, attached;
    // null (after "Sorry, the model did not load.") when the model does not load.
    Editor_Marker* CreateMarker(uint32_t markerType, uint32_t guid);
    // Files the marker with its type (culler included) and counts it.
    void AttachMarker(Editor_Marker* pMarker);
    // Each value of the type's table at its default ("long" and "bool" cut toward zero).
    bool InitMarkerProperties(Editor_Marker* pMarker, uint32_t markerType);
    Editor_Marker* FindMarker(uint32_t guid) const;
    // Out of its type's lists and the selection, not deleted; its name and count stay for the caller.
    Editor_Marker* RemoveMarker(uint32_t guid);
    // Releases the name and the count, removes and deletes the marker.
    void DeleteMarker(Editor_Marker* pMarker);
    // Whether a marker of any type stands within half a unit in x and in y of the point.
    bool IsPositionOccupied(const V_Vector& point) const;

    // Where a marker of the current type would go for the terrain point under the cursor: on a walkable mesh the
    // cursor ray (from the eye) meets, at the cursor, or at the nearest terrain vertex that meets the type's limits.
    // Without a current type the preview stays as it was.
    void UpdatePlacementPreview(const V_Vector& cursorPoint, const V_Vector& eye, const V_Vector& rayDirection);
    void SetPreview(const V_Vector& cursorPoint, const V_Vector& position);
    // The search in growing square rings of terrain vertices round the cursor's tile, at most 20, which stops at the
    // first ring holding a vertex the test accepts (the nearest of that ring is the query's best position) or once
    // a ring would reach every border of the current layer's terrain.
    bool FindValidPosition(const V_Vector& cursorPoint, MarkerCandidateTest test, MarkerPlacementQuery& query);
    // Water strictly deeper than the minimum and at most the maximum (the best position then on the surface), dry
    // land, or only the common checks: nearer than the best, free of markers unless allowed, passable if limited.
    static void TestWaterCandidate(Editor_Terrain* pEditorTerrain, const V_Vector& candidate,
                                   MarkerPlacementQuery& query, Editor_MarkerManager* pManager);
    static void TestLandCandidate(Editor_Terrain* pEditorTerrain, const V_Vector& candidate,
                                  MarkerPlacementQuery& query, Editor_MarkerManager* pManager);
    static void TestPassableCandidate(Editor_Terrain* pEditorTerrain, const V_Vector& candidate,
                                      MarkerPlacementQuery& query, Editor_MarkerManager* pManager);
    // Whether the marker may stand at the position by its type's limits (markers there do not count).
    bool CheckMarkerPosition(const Editor_Marker* pMarker, const V_Vector& position);
    // The point of a walkable mesh of the current layer (a placed object's, else, when asked, on the underground
    // layer a dungeon room's) that the cursor ray meets over or under the cursor point; false when there is none.
    bool FindWalkablePoint(const V_Vector& cursorPoint, const V_Vector& eye, const V_Vector& rayDirection,
                           bool withDungeonRooms, V_Vector& meshPoint) const;
    bool IsPreviewValid() const { return m_PreviewValid; }
    const V_Vector& GetPreviewPosition() const { return m_PreviewPosition; }
    const V_Vector& GetPreviewCursorPoint() const { return m_PreviewCursorPoint; }
    // Every town grid and marker of the layer goes down by the delta.
    void ShiftLayerHeight(uint32_t terrainLayer, float delta);
    // Every marker of the layer is deleted, type by type, without the history; the cylinders stay.
    void DeleteAllMarkersOfLayer(uint32_t terrainLayer);
    // What a removed layer takes along: its town grids and its markers, without the history.
    void DeleteLayer(uint32_t terrainLayer);
    // Every marker onto the ground of its layer plus its height offset.
    void DropAllToTerrain();

    // The frame's in-view lists: emptied before the culling, filled by it (a town grid to the grids', a marker to
    // its type's) and drawn on the current layer.
    void ClearVisibleLists();
    void AddToVisibleList(Editor_Placeable* pItem);
    // In the Markers mode's place sub-mode the placement preview, then the markers and town grids in view on the
    // current layer, and with Show Trans Level Cylinders every cylinder (green hovered, yellow current, else red).
    void Draw();

    // The hover pick along the segment: the marker, town grid of the current layer or cylinder nearest the eye
    // (markers, then grids, then cylinders win ties); a hovered item is highlighted, the others are not.
    void PickItem(const V_Vector& start, const V_Vector& end);
    // A click with the modifiers: plain replaces the selection with what is hovered, Shift adds it, Ctrl toggles
    // it; an item of the other kind (marker or town grid) empties the selection first and a cylinder becomes the
    // current one. False when nothing was selected (nothing hovered, or Shift and Ctrl both held).
    bool ClickSelect(bool shift, bool ctrl);
    // Every marker of both layers within a unit of the rectangle's frustum is selected; without additive the
    // selected markers outside it are deselected. Town grids keep their state.
    void SelectInFrustum(const RECT& rect, bool additive);
    // Once per GUID.
    void SelectItem(Editor_Placeable* pItem);
    void DeselectItem(Editor_Placeable* pItem);
    // The selection kind stays.
    void ClearSelection();
    Editor_Placeable* GetHoveredItem() const { return m_pHoveredItem; }
    uint32_t GetHoveredCylinderID() const { return m_HoveredCylinderID; }
    uint32_t GetCurrentCylinderID() const { return m_CurrentCylinderID; }
    void SetCurrentCylinderID(uint32_t cylinderID) { m_CurrentCylinderID = cylinderID; }
    int32_t GetSelectionKind() const { return m_SelectionKind; }
    void SetSelectionKind(int32_t kind) { m_SelectionKind = kind; }

    // A town grid of the type with its grid object, the first free "Nexus Grid <n>" name, filed; null (nothing
    // changed) when the object cannot be made.
    Editor_NexusGrid* CreateNexusGrid(uint32_t guid, uint32_t objectGUID, int32_t gridType);
    // The placed object of a grid type's row (308 Normal, 578 Expansion) with its model; null for another type
    // ("Invalid nexus grid type"), a missing row or a model that does not load.
    Editor_Object* CreateNexusGridObject(uint32_t objectGUID, int32_t gridType);
    // The grid's object made again for the type, under the old object's GUID, where the grid stands; false (the
    // grid unchanged) when there is no such grid or no object can be made.
    bool RecreateNexusGridObject(uint32_t gridGUID, int32_t gridType);
    // The preview object of the current grid type, made again (null when it cannot be made).
    void RefreshPlacementGrid();
    // Files the grid in GUID order and in the document's culler; the manager owns it.
    void AddNexusGrid(Editor_NexusGrid* pGrid);
    Editor_NexusGrid* FindNexusGrid(uint32_t guid) const;
    // Releases the grid's name, takes it out of every list and the culler and deletes it.
    void RemoveNexusGrid(uint32_t guid);
    const V_PointerList<Editor_NexusGrid>& GetNexusGrids() const { return m_NexusGrids; }
    Editor_Object* GetPlacementGridObject() const { return m_pPlacementGridObject; }

    // The manager keeps the cylinder (allocated with V_NewObject) in identifier order; callers check the
    // identifier is new first.
    void AddCylinder(TransLevelCylinderStruct* pCylinder);
    // The node of the cylinder with the key's identifier.
    bool FindCylinder(const TransLevelCylinderStruct& key, V_PointerList<TransLevelCylinderStruct>::Node*& hFound) const;
    TransLevelCylinderStruct* GetCylinder(uint32_t cylinderID) const;
    void RemoveCylinder(uint32_t cylinderID);
    const V_PointerList<TransLevelCylinderStruct>& GetCylinders() const { return m_Cylinders; }

    uint32_t GetNumMarkerTypes() const { return m_pEditorMarkerTypeData != nullptr ? m_NumEditorMarkerTypeDatas : 0; }
    // Null (after its assertion) for a type past the table.
    const EditorMarkerTypeData* GetMarkerTypeData(uint32_t markerType) const;
    Editor_MarkerTypeManager* GetMarkerTypeManager(uint32_t markerType);
    uint32_t GetNumMarkersOfType(uint32_t markerType) const;
    uint32_t GetNumAmbientLifeDatas() const
    {
        return m_pEditorAmbientLifeData != nullptr ? m_NumEditorAmbientLifeDatas : 0;
    }
    const EditorAmbientLifeData* GetAmbientLifeData(uint32_t index) const;
    Editor_Marker* GetCurrentMarker() const { return m_pCurrentMarker; }
    V_PointerList<Editor_Placeable>& GetSelectedItems() { return m_SelectedItems; }

    uint32_t m_CurrentMarkerType = 0xFFFFFFFFu; // the type placed next, set by the panel
    uint32_t m_LastRemovedType = 0xFFFFFFFFu;
    // The panel's Place Grid switch and the type of grid it places.
    bool m_PlaceGrid = false;
    // The panel's Place Cylinder switch and the cylinder that follows the cursor while it is on.
    bool m_PlaceCylinder = false;
    V_Vector m_CylinderPreviewBase;
    float m_CylinderPreviewHeight = 0.0f;
    int32_t m_GridType = Editor_NexusGrid::GRID_TYPE_NORMAL;

private:
    // The placement preview's object and every town grid go.
    void DeleteNexusGrids();
    void DeletePlacementGridObject();
    // The item's name leaves the document's pool of names in use.
    void ReleaseName(const Editor_Placeable& item);
    void DrawPlacementPreview();
    // The hover pick's step for one item the segment hits: it becomes the hovered item when it is the first or
    // nearer than the best so far.
    void OfferHoverCandidate(Editor_Placeable* pItem, float distance, float& best);
    // What the three candidate tests share; the rule's verdict comes in as accepted.
    static bool AcceptCandidate(Editor_Terrain* pEditorTerrain, const V_Vector& candidate,
                                MarkerPlacementQuery& query, Editor_MarkerManager* pManager, bool accepted);

    CMedDoc* m_pDoc = nullptr;
    Editor_MarkerTypeManager* m_pEditorMarkerTypeManager = nullptr;
    uint32_t m_NumEditorMarkerTypeManagers = 0xFFFFFFFFu;
    Editor_Marker* m_pCurrentMarker = nullptr;
    Editor_Placeable* m_pHoveredItem = nullptr;
    int32_t m_SelectionKind = -1; // -1 markers
    V_PointerList<Editor_Placeable> m_SelectedItems;
    EditorMarkerTypeData* m_pEditorMarkerTypeData = nullptr;
    uint32_t m_NumEditorMarkerTypeDatas = 0xFFFFFFFFu;
    EditorAmbientLifeData* m_pEditorAmbientLifeData = nullptr;
    uint32_t m_NumEditorAmbientLifeDatas = 0xFFFFFFFFu;
    bool m_IsInitialised = false;
    V_PointerList<TransLevelCylinderStruct> m_Cylinders;
    // Owned, in GUID order; the in-view ones of the frame; the object drawn under the cursor while placing grids.
    V_PointerList<Editor_NexusGrid> m_NexusGrids;
    V_PointerList<Editor_NexusGrid> m_VisibleNexusGrids;
    Editor_Object* m_pPlacementGridObject = nullptr;
    uint32_t m_HoveredCylinderID = 0xFFFFFFFFu;
    uint32_t m_CurrentCylinderID = 0xFFFFFFFFu;
    bool m_PreviewValid = false;
    V_Vector m_PreviewPosition;
    V_Vector m_PreviewCursorPoint;
};
