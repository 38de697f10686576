#pragma once
// The hub of the Objects mode: it owns the managers of placed units, buildings, objects, effects, decals and dungeons
// and answers what spans
// them (find, file, remove, delete, count, the type records, the mode's one selection and clipboard), dispatching
// by the item's placeable type. The document starts, resets and frees it with the level.

#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/objects/Editor_BuildingManager.h"
#include "editor/objects/Editor_DecalManager.h"
#include "editor/objects/Editor_EffectManager.h"
#include "editor/objects/Editor_ObjectManager.h"
#include "editor/objects/Editor_UnitManager.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Quat.h"

#include <cstdint>

class CMedDoc;
struct EditorModelEventData;
class V_LogFile;
class V_Model;

// What the place and delete commands tell the views (the hint) and the object panel (the update code).
inline constexpr intptr_t PLACEABLE_HINT_PLACED = 5;
inline constexpr intptr_t PLACEABLE_HINT_DELETED = 9;
inline constexpr uintptr_t PLACEABLE_CODE_OBJECT_ADDED = 13;
inline constexpr uintptr_t PLACEABLE_CODE_OBJECT_REMOVED = 14;
inline constexpr uintptr_t PLACEABLE_CODE_ITEM_ADDED = 32;
inline constexpr uintptr_t PLACEABLE_CODE_ITEM_REMOVED = 34;
// What the change commands tell the object panel when a unit, building or object, or an effect or decal, was
// renamed.
inline constexpr uintptr_t PLACEABLE_CODE_OBJECT_RENAMED = 18;
inline constexpr uintptr_t PLACEABLE_CODE_ITEM_RENAMED = 35;
// What the 3D view tells the object panel when the objects mode's selection changed.
inline constexpr uintptr_t PLACEABLE_CODE_SELECTION_CHANGED = 15;
// The 3D view's keys gave the temporary object another model variant.
inline constexpr uintptr_t PLACEABLE_CODE_VARIANT_CHANGED = 19;
// The main frame's "Show Locked Items" switched, and its place/select switch toggled.
inline constexpr uintptr_t PLACEABLE_CODE_LOCKED_SHOWN = 20;
inline constexpr uintptr_t PLACEABLE_CODE_SUBMODE_CHANGED = 70;
// The object panel makes the temporary object of the current type again, with a random variant.
inline constexpr uintptr_t PLACEABLE_CODE_RENEW_TEMP_OBJECT = 71;

class Editor_PlaceableObjectsManager
{
public:
    Editor_PlaceableObjectsManager();
    ~Editor_PlaceableObjectsManager();
    Editor_PlaceableObjectsManager(const Editor_PlaceableObjectsManager&) = delete;
    Editor_PlaceableObjectsManager& operator=(const Editor_PlaceableObjectsManager&) = delete;

    // Keeps the document (also when already initialised) and starts the managers once.
    bool Init(CMedDoc* pDoc);
    // False when not initialised; otherwise resets and shuts the managers down.
    bool Free();
    // Removes every placed item of every kind, and the decal preview, and empties the placement state.
    void Reset();

    // Searches objects, units, buildings, effects, decals, then dungeon entrances and rooms.
    Editor_Placeable* FindItem(uint32_t guid) const;
    // Unlinks the item of the GUID from its manager (units and buildings leave their player's count); null when
    // none has it.
    Editor_Placeable* RemoveItem(uint32_t guid);
    // Files an item in the manager of its placeable type; units and buildings join their player's count.
    void AddObject(Editor_Placeable* pItem);
    // A new item of the kind's type row through its manager's creation: units, buildings and objects with the player, model
    // resource and variant (objects also on the terrain layer), effects and decals by row; null for -1 or another
    // kind.
    Editor_Placeable* CreateItem(uint32_t guid, uint32_t typeIndex, uint32_t placeableType, int32_t player,
                                 uint32_t modelResourceID, uint32_t modelVariant, uint32_t terrainLayer);
    // The unit, building, object or decal its manager made last.
    Editor_Placeable* GetLastCreatedItem() const { return m_pLastCreatedItem; }
    void SetLastCreatedItem(Editor_Placeable* pItem) { m_pLastCreatedItem = pItem; }
    // Takes the item out of the selection, the clipboard and the pick result, then its manager deletes it (its
    // name, engine decal or effect, impassability and player's count go with it).
    void DeleteItem(Editor_Placeable* pItem);
    // The item leaves the selection, the clipboard, the hover and the last created item; it stays alive.
    void ForgetItem(const Editor_Placeable* pItem);
    // An object of the Objects row as the pieces of dungeons show it: its model (the row's Model, or the first of its
    // model event's), name, player, layer and impassability, filed nowhere. Null (reported) for a row without a model
    // or a model that does not load.
    Editor_Object* BuildRowObject(uint32_t objectRow, uint32_t guid, int32_t player, uint32_t terrainLayer);
    // The dungeon manager makes the dungeon (false when the GUID is taken, after the assertion "success").
    bool CreateDungeon(uint32_t guid, const V_String& name);
    bool DeleteDungeon(uint32_t guid);
    // A dungeon of the name with a new GUID: 2; 1 (nothing made) when one of that name exists, 0 for an empty name
    // or a failure.
    uint32_t AddDungeon(const V_String& name);
    // 2, or 0 after the assertion "success" when the GUID is taken.
    uint32_t AddDungeonWithGUID(uint32_t guid, const V_String& name);
    // The type record of a row of the type's table; null past the table or for a kind without records.
    const EditorObjectData* GetPlaceableData(uint32_t typeIndex, uint32_t placeableType) const;
    uint32_t GetNumObjectDatas(uint32_t placeableType) const;
    // MaxHealth of a unit or building row, of an object row only when it has health; -1 otherwise.
    int32_t GetMaxHealth(uint32_t typeIndex, uint32_t placeableType) const;
    // The placed units (0) or buildings (1) of the player; 0 for any other kind.
    uint32_t CountForPlayer(uint32_t kind, int32_t player) const;
    // Units, buildings and objects together.
    uint32_t GetNumPlacedObjects() const;
    // How many items of the kind are placed: units, buildings, objects, effects, decals, dungeon entrances and
    // rooms; 0 for any other kind.
    uint32_t GetItemCount(uint32_t placeableType) const;
    // The placed items of a kind; null for a kind this hub does not hold.
    V_PointerList<Editor_Placeable>* GetItemList(uint32_t placeableType);
    Editor_ObjectManager* GetObjectTypeManager(uint32_t placeableType);
    // The manager of units, buildings, objects, effects or decals; null for another kind.
    Editor_PlaceableManager* GetPlaceableManager(uint32_t placeableType);

    // The item shown at the cursor while placing: the effect or decal manager's preview of the row, or an object of
    // the unit, building or object row with a model of the row's Model or of its model event's variant (a random
    // one for -1), highlighted on the current layer; a dungeon room (kind 7) of the DungeonRoomObjects row shows its
    // Objects row and keeps the room row as its type index. False, the old one kept, for kind or row -1; false
    // without one for another kind, a row without a model or a model that does not load (the user is told).
    bool SetTempObject(uint32_t placeableType, uint32_t typeIndex, uint32_t modelVariant);
    Editor_Placeable* GetTempObject() const { return m_pTempObject; }
    // The model event of the temporary object's type row; null without one, and after the assertion
    // "pObjectData" or "pModelEventData" when the record or the event is missing.
    const EditorModelEventData* GetTempModelEvent() const;
    // The temporary object shows variant v of the event (its v-th model resource, none for v outside 1..10).
    void LoadTempVariant(const EditorModelEventData& modelEvent, uint32_t variant);

    // The Objects mode's hover: of the unit, building, object, effect and decal managers' nearest unlocked in-view
    // items of the current layer under the cursor ray, the one whose position is nearest the ray's start (the eye)
    // stays highlighted and hovered; a tie keeps the earlier manager's. Null when the ray meets none.
    Editor_Placeable* PickNearest(const V_Vector& start, const V_Vector& direction);
    Editor_Placeable* GetHoveredItem() const { return m_pHoveredItem; }
    // The select sub-mode's press: with Ctrl and Shift both nothing happens; a plain press on an unselected item or
    // on nothing starts a new selection; Shift alone toggles the hovered item, otherwise it is added (an axis key
    // held with Shift adds). True when an item was hovered.
    bool ClickSelect(bool ctrl, bool shift, bool axisKey);
    // The middle of the clipboard items' x and y extent, z 0; the origin when the clipboard is empty.
    V_Vector GetClipboardCenter() const;
    // Places a copy of each clipboard item (units, buildings, objects, effects, decals) around the pick point as the
    // items lay around their centre, each clamped to the current layer's ground and set on it, through the place
    // commands as one history step; the units, buildings and objects made become the selection.
    void Paste(const V_Vector& pickPoint);
    // A new unit's, building's or object's layer, position (also its second saved one), rotation (the quaternion when
    // given, else the angles in degrees), scale and bounds, then the ground decal and walkable surface of its type.
    void SetUpPlacedItem(Editor_Object& object, uint32_t terrainLayer, const V_Vector& position, const float angles[3],
                         const V_Vector& scale, const V_Quat* pRotation = nullptr);

    void SelectItem(Editor_Placeable* pItem);
    void DeselectItem(Editor_Placeable* pItem);
    void ClearSelection();
    // The selection becomes the clipboard.
    void Copy();
    void ClearVisibleLists();
    void AddToVisibleList(Editor_Placeable* pItem);
    // Every unit, building and object may be reached by a group operation again.
    void ClearVisitMarks();
    // The overlap tests of the unit, building, object, decal and effect managers in that order; false at the first
    // that refuses the item where it stands.
    bool IsPlacementFree(const Editor_Placeable* pItem);
    // The objects mode's box selection over units, buildings, objects, effects and decals in that order; without
    // the additive flag what the rectangle misses is deselected.
    // Nothing when both skip and additive are set.
    void SelectInFrustum(bool skip, const RECT& rect, bool additive);
    // The object passes of a frame, in the 3D view's order, each only while object models are shown: the opaque
    // pass sorts the in-view units, buildings and objects of the current layer into buckets by render state and
    // draws the opaque ones; each later pass draws and empties its buckets (units under a white sun).
    // The placement preview in the place sub-mode: a decal's box, or the model translucent under its own lights
    // (the connection joints of a dungeon piece marked); then the effects' handles and the decals' boxes.
    void DrawPlacementPreview();
    void DrawOpaqueObjects();
    void DrawNoZWriteObjects();
    void DrawBlendedObjects();
    void DrawAlphaTestedUnits();
    void DrawBlendedNoZWriteObjects();
    // With "Show Colliding Objects": the units, buildings and objects in view on a selected effect's layer that
    // one of its lights lights are marked colliding, the others not.
    void UpdateCollidingObjects();
    // With "Show Colliding Lights": the effects in view that carry a light of the first selected unit, building
    // or object are marked colliding, the others not.
    void UpdateCollidingLights();
    // Each placed decal's engine decal is drawn exactly when the decal lies on the current layer.
    void ShowDecalsOfCurrentLayer();
    // Every placed unit, then every building, takes its player's team colour again.
    void UpdateTeamColors();
    // Animate World off: the models of the placed units, buildings and objects and of the placement preview stop
    // where they are; on: they play on from the time given.
    void PauseAnimations();
    void ResumeAnimations(uint32_t time);
    // Show Object Models: the same models shown or hidden; the effects attached to the placed ones play on the
    // current layer only, those of the placement preview with its model.
    void ShowObjectModels(bool show);

    // A model of the resource playing its class's default state, not yet blended, in the layer's sun's shadow
    // group when lit; null when it cannot be built. The caller owns it.
    V_Model* CreateModel(uint32_t modelResourceID, bool lit, uint32_t terrainLayer);
    // Builds the model of the resource in the document's model manager and starts its class's default state;
    // false when it cannot be built.
    static bool StartModel(V_Model& model, uint32_t modelResourceID, CMedDoc& doc);
    // The model plays the animation state from the time (ms); a model whose definition lacks it stays still.
    static void PlayModelState(V_Model& model, uint32_t state, uint32_t time);

    // Every building, decal, effect, object and unit on the layer goes through its delete command, which is run
    // once and discarded: nothing enters the history.
    void DeleteAllOnLayer(uint32_t terrainLayer);
    // Every building, decal, effect, object and unit on the layer goes down by the height.
    void LowerAllOnLayer(uint32_t terrainLayer, float height);
    // Units, buildings and objects, then effects and decals, onto the ground, each by its manager's rule.
    void DropAllToTerrain();
    // The object statistics: the blocks of units, buildings, objects, effects and decals.
    void WriteStats(V_LogFile& log);
    // After the edited layer changed (or a level was opened): the effects and the effects attached to the models
    // of the placed items play on the current layer only, and there only while object models are shown.
    void OnTerrainLayerChanged();
    bool IsInitialised() const { return m_IsInitialised; }
    CMedDoc* GetDocument() const { return m_pDoc; }
    const V_PointerList<Editor_Placeable>& GetSelectedItems() const { return m_SelectedItems; }
    const V_PointerList<Editor_Placeable>& GetClipboardItems() const { return m_ClipboardItems; }

    Editor_UnitManager m_UnitManager;
    Editor_BuildingManager m_BuildingManager;
    Editor_ObjectManager m_ObjectManager;
    Editor_EffectManager m_EffectManager;
    Editor_DecalManager m_DecalManager;
    Editor_DungeonManager m_DungeonManager;

    // The panel's current choice and the kind removed last; -1 none.
    uint32_t m_CurrentType = V_MAX_ULONG;
    uint32_t m_CurrentTypeIndex = V_MAX_ULONG;
    uint32_t m_LastRemovedKind = V_MAX_ULONG;
    // The axes Ctrl+Plus and Ctrl+Minus scale: 0 X, 1 Y, 2 Z, 3 X and Y, 4 X and Z, 5 Y and Z, 6 all three.
    uint32_t m_ScaleAxes = 6;

private:
    // The placement preview goes: an effect's or decal's through its manager, any other is the hub's to delete.
    void DropTempObject();
    // A unit, building, object or dungeon piece being placed: translucent, its connection joints marked.
    void DrawTempObject(Editor_Object& temp);
    // Each model of a placed unit, building or object and of the placement preview.
    template <typename Action> void ForEachObjectModel(const Action& action);
public:
    // The model resource of the row, its variant and the number of variants; false (after its assertion) when
    // the row's model event, variant or model is missing.
    bool ChooseModel(const EditorObjectData& row, uint32_t& modelVariant, uint32_t& modelResourceID,
                     uint32_t& numVariants);

private:
    bool m_IsInitialised = false;
    CMedDoc* m_pDoc = nullptr;
    Editor_Placeable* m_pHoveredItem = nullptr;
    Editor_Placeable* m_pTempObject = nullptr;
    Editor_Placeable* m_pLastCreatedItem = nullptr;
    V_PointerList<Editor_Placeable> m_SelectedItems;
    V_PointerList<Editor_Placeable> m_ClipboardItems;
    // The one item the preview hands to the lit drawer.
    V_PointerList<Editor_Object> m_PreviewList;
};
