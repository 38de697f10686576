/*
 * Runs the Objects mode of the 3D view, from mouse input to commands in the history. In place mode
 * a preview item follows the cursor and a press, or a held button, places a copy of it. In select
 * mode a press saves the state of each selected item, the drag moves or turns the live items, and
 * the release puts back those that do not fit and records the rest as one step. The flags on the
 * document and the view carry a gesture from one tick to the next, so press, drag and release must
 * arrive in that order.
 */
#include "editor/objects/RV_Objects.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/DeleteDungeonEntranceCmd.h"
#include "editor/dungeons/DeleteDungeonRoomCmd.h"
#include "editor/dungeons/Editor_DungeonEntrance.h"
#include "editor/dungeons/Editor_DungeonRoom.h"
#include "editor/objects/DeleteDecalCmd.h"
#include "editor/objects/DeleteEffectCmd.h"
#include "editor/objects/DeleteObjectCmd.h"
#include "editor/objects/Editor_Decal.h"
#include "editor/objects/Editor_Effect.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/JoinObjectCmd.h"
#include "editor/objects/PlaceObjectCmd.h"
#include "editor/objects/RV_Decals.h"
#include "editor/objects/RV_Effects.h"
#include "editor/objects/TransformObjectCmd.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/text/V_String.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// The objects panel's translation modes.
constexpr int32_t kFollowTerrain = 0;
constexpr int32_t kXYAxis = 1;
constexpr int32_t kZAxis = 2;

constexpr const char16_t* kObjectLimitMessage = u"You have reached the maximum number of objects allowed on a map.";

// Effects and decals are let off the rotation limits, the grid snap and the return to the old
// place after a drag that ends where they do not fit.
bool IsPointItem(const Editor_Placeable& item)
{
    const uint32_t kind = item.GetPlaceableType();
    return kind == PLACEABLE_OBJECT_TYPE_EFFECT || kind == PLACEABLE_OBJECT_TYPE_DECAL;
}

bool IsObjectKind(uint32_t kind)
{
    return kind == PLACEABLE_OBJECT_TYPE_UNIT || kind == PLACEABLE_OBJECT_TYPE_BUILDING ||
           kind == PLACEABLE_OBJECT_TYPE_OBJECT;
}

// The head of the selection, null when nothing is selected. Drag and release judge the whole
// selection by this item when they look for dungeon pieces.
Editor_Placeable* FirstSelected(const CMedDoc& doc)
{
    auto* node = doc.m_EditorObjectManager.GetSelectedItems().GetHeadNode();
    return node != nullptr ? node->element : nullptr;
}

bool IsDungeonPiece(const Editor_Placeable& item)
{
    const uint32_t kind = item.GetPlaceableType();
    return kind == PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE || kind == PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM ||
           kind == PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM_CAP;
}

// The code travels as a number inside the pointer argument, so a receiver must not follow it. The
// view is named as the sender, which UpdateAllViews leaves out, so callers ask it to redraw
// themselves.
void NotifySelection(CMedDoc& doc, CRasterView& view)
{
    doc.UpdateAllViews(&view, PLACEABLE_HINT_PLACED, reinterpret_cast<CObject*>(PLACEABLE_CODE_SELECTION_CHANGED));
}

// Where the ray from the eye meets the horizontal plane at the height; the eye itself for a ray along the plane.
V_Vector OnPlane(const V_Vector& eye, const V_Vector& direction, float height)
{
    // Dividing by a slope this small would throw the point far away. Otherwise, an eye at height
    // 10 with direction z -0.5 meets height 0 at t = (0 - 10) / -0.5 = 20.
    if (std::fabs(direction.z) < 1e-6f)
        return eye;
    const float t = (height - eye.z) / direction.z;
    return V_Vector(eye.x + direction.x * t, eye.y + direction.y * t, height);
}

// The master of the object's joined group: the object itself when it is the master; null without a group.
Editor_Object* GroupMaster(const CMedDoc& doc, Editor_Object& object)
{
    if (!object.IsJoined())
        return nullptr;
    if (object.IsMaster())
        return &object;
    auto* pMaster = dynamic_cast<Editor_Object*>(doc.m_EditorObjectManager.FindItem(object.GetGroupMasterGUID()));
    if (pMaster == nullptr)
        V_Assert::RaiseAndBreak(u"pMasterObject", V_THIS_FILE, __LINE__, u"");
    return pMaster;
}

// Calls visit for each object in the master's join list, looked up by GUID; a GUID that finds no
// Editor_Object is skipped. The next node is read after the visit, so visit must not take the
// current one out of the list.
template <typename Visit> void ForEachJoined(const CMedDoc& doc, const Editor_Object& master, Visit visit)
{
    for (auto* node = master.GetJoins().GetHeadNode(); node; node = node->next)
        if (auto* pJoined = dynamic_cast<Editor_Object*>(doc.m_EditorObjectManager.FindItem(node->element.m_GUID)))
            visit(*pJoined);
}

// A snap-to-grid row's x and y: the nearest terrain vertex, for a terrain-linked row the nearest corner of the
// texture tiles.
void SnapToGrid(const V_Terrain& terrain, const EditorObjectData& row, V_Vector& position)
{
    uint32_t column = 0;
    uint32_t line = 0;
    // The vertex indices become the coordinates directly below, so one terrain tile is one unit
    // wide. The height is left as it was.
    terrain.GetClosestVertexIndices(column, line, position.x, position.y);
    if (row.m_IsTerrainLinked)
    {
        const uint32_t step = terrain.GetNumTilesAcrossPerTexture(0);
        const auto round = [step](uint32_t value)
        {
            const uint32_t remainder = step != 0 ? value % step : 0;
            // With a step of 4, 5 goes down to 4 and 6, halfway, goes up to 8. A step of 0 leaves
            // the value unchanged and keeps the modulo above from dividing by zero.
            return remainder * 2 < step || step == 0 ? value - remainder : value - remainder + step;
        };
        column = round(column);
        line = round(line);
    }
    position.x = static_cast<float>(column);
    position.y = static_cast<float>(line);
}
} // namespace

// The entry point for each mouse input in this mode. Place mode handles a move and a press in the
// same call, while select mode handles just one of press, hold or release. The pick at the end
// runs in both modes.
void CRasterView::OnObjectsInput(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    CMedDoc& doc = *pDoc;
    if (doc.m_PlaceSelectMode == 1)
    {
        // The preview follows the cursor first: a press in the tick that brought the cursor is then tested for fit
        // where the item goes, not where the cursor was before.
        if (input.HasMoved())
            RV_Objects::OnObjectsMoveCursor(doc, *this, input);
        if (input.IsPress())
            RV_Objects::OnObjectsPlace(doc, *this, input);
    }
    else if (input.IsPress())
        RV_Objects::OnObjectsSelect(doc, *this, input);
    else if (input.IsHeld())
        RV_Objects::OnObjectsDrag(doc, *this, input);
    else if (input.IsRelease())
        RV_Objects::OnObjectsRelease(doc, *this);
    // Runs last, so it picks among the items as this input has left them; a press in select mode
    // therefore works with the pick of the input before.
    doc.m_EditorObjectManager.PickNearest(GetCameraEye(), input.m_RayDirection);
}

// Returns true even without terrain, when nothing is deleted.
bool CRasterView::KeyDeleteObjects(CMedDoc& doc)
{
    if (doc.m_LevelSystem.DoesTerrainExist())
        RV_Objects::OnObjectsDelete(doc, *this);
    return true;
}

// Sends a press to the placing code of the hub's current kind; a press with another kind chosen
// does nothing.
void RV_Objects::OnObjectsPlace(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    switch (doc.m_EditorObjectManager.m_CurrentType)
    {
    case PLACEABLE_OBJECT_TYPE_UNIT:
    case PLACEABLE_OBJECT_TYPE_BUILDING:
    case PLACEABLE_OBJECT_TYPE_OBJECT:
        OnObjectsPlaceObject(doc, view, input);
        break;
    case PLACEABLE_OBJECT_TYPE_EFFECT:
        RV_Effects::OnEffectsPlace(doc, view, input);
        break;
    case PLACEABLE_OBJECT_TYPE_DECAL:
        RV_Decals::OnDecalsPlace(doc, view, input);
        break;
    default:
        break;
    }
}

void RV_Objects::OnObjectsPlaceObject(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    Editor_Placeable* pTemp = GetPlacementPreview(doc);
    if (pTemp == nullptr)
        return;
    // Tested on the preview, which OnObjectsMoveCursor has already brought to the cursor.
    const bool free = hub.IsPlacementFree(pTemp);
    V_Vector position = input.m_PickPoint;
    // The height is taken from the layer being edited, replacing the one the pick point came with.
    position.z = doc.m_TerrainManager.GetHeight(doc.m_CurrentTerrainLayer, position.x, position.y);
    // A walkable surface wins over the fit test: the item may stand there even when the preview is
    // not free. The flag and point are those of the last cursor move, not a new search.
    if (view.m_OnWalkableSurface)
        position = view.m_WalkablePoint;
    else if (!free && !doc.m_IgnoreBoundingBoxes)
        return;
    // PlaceObjectCmd selects what it makes, so clearing first leaves the new item selected alone.
    hub.ClearSelection();
    float angles[3] = {};
    pTemp->GetRotationAngles(angles[0], angles[1], angles[2]);
    PlaceObject(doc, view, position, angles, pTemp->GetScale(), pTemp->GetVariant(), pTemp->GetModelID());
}

// Moves the preview to the cursor and shows it only where it fits. With the button held it goes on
// to place items along the way, each as its own history step.
void RV_Objects::OnObjectsMoveCursor(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    const uint32_t kind = hub.m_CurrentType;
    // The comparison relies on the order of the kind values: a kind numbered from the dungeon
    // entrance up gets no preview here.
    if (kind == V_MAX_ULONG || kind >= PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE ||
        kind == PLACEABLE_OBJECT_TYPE_SLOPE_NODE)
        return;
    Editor_Placeable* pTemp = GetPlacementPreview(doc);
    if (pTemp == nullptr)
        return;
    // Walkable objects are not stacked on one another.
    const EditorObjectData* pTempRow =
        IsObjectKind(kind) ? hub.GetPlaceableData(hub.m_CurrentTypeIndex, kind) : nullptr;
    // For a walkable type the search is skipped and the stored point keeps an older value, so that
    // point may be read only while the flag is set.
    view.m_OnWalkableSurface = !(pTempRow != nullptr && pTempRow->m_IsWalkable) &&
                               view.FindWalkablePoint(doc, input, nullptr, view.m_WalkablePoint);
    const V_Vector to = view.m_OnWalkableSurface ? view.m_WalkablePoint : input.m_PickPoint;
    // Its fit is tested against the items of the layer being edited; an effect's preview is made on none.
    if (pTemp->GetTerrainLayer() != doc.m_CurrentTerrainLayer)
        pTemp->SetTerrainLayer(doc.m_CurrentTerrainLayer);
    // A new position starts an effect again from its beginning: the preview keeps playing where it showed first and
    // only its place for the fit test follows the cursor.
    if (kind == PLACEABLE_OBJECT_TYPE_EFFECT)
        pTemp->Editor_Placeable::SetPosition(to);
    else
        pTemp->SetPosition(to);
    const bool free = hub.IsPlacementFree(pTemp);
    // Set on each move, so a preview hidden over an obstacle shows again once it is clear.
    pTemp->SetVisible(free);
    if (!input.IsHeld())
        return;

    // Painting: the last item placed stays clear of the next unless bounding boxes are ignored, in which case the
    // next keeps at least half its footprint's diagonal away from it.
    bool tooClose = false;
    auto* pLast = dynamic_cast<Editor_Object*>(hub.GetLastCreatedItem());
    if (IsObjectKind(kind) && doc.m_IgnoreBoundingBoxes && pLast != nullptr)
    {
        V_BBox footprint;
        pLast->GetFootprintBox(footprint);
        // Half sizes of 3 and 4 give 5, so the preview must be more than 5 units from the last
        // item; exactly 5 still counts as too close. Heights play no part.
        const float halfDiagonal = std::sqrt(footprint.m_HalfDims.x * footprint.m_HalfDims.x +
                                             footprint.m_HalfDims.y * footprint.m_HalfDims.y);
        const float dx = pTemp->GetPosition().x - pLast->GetPosition().x;
        const float dy = pTemp->GetPosition().y - pLast->GetPosition().y;
        tooClose = halfDiagonal >= std::sqrt(dx * dx + dy * dy);
    }
    V_Vector position = input.m_PickPoint;
    // The distance test matters only when the preview is not free. For effects and decals tooClose
    // stays false, so with bounding boxes ignored they are placed on every held move.
    if (free || (doc.m_IgnoreBoundingBoxes && !tooClose))
        position = input.m_PickPoint;
    else if (view.m_OnWalkableSurface)
        position = view.m_WalkablePoint;
    else
        return;
    float angles[3] = {};
    pTemp->GetRotationAngles(angles[0], angles[1], angles[2]);
    if (kind == PLACEABLE_OBJECT_TYPE_EFFECT)
        RV_Effects::PlaceEffect(doc, view, position);
    else if (kind == PLACEABLE_OBJECT_TYPE_DECAL)
        RV_Decals::PlaceDecal(doc, view, position, angles);
    else
    {
        // Only objects are selected when placed, so effects and decals leave the selection as it
        // is.
        hub.ClearSelection();
        PlaceObject(doc, view, position, angles, pTemp->GetScale(), pTemp->GetVariant(), pTemp->GetModelID());
    }
}

// Null has two causes: no type is chosen, which is normal and silent, or the hub has no preview
// for the chosen type, which asserts. Callers stop on both.
Editor_Placeable* RV_Objects::GetPlacementPreview(CMedDoc& doc)
{
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    if (hub.m_CurrentTypeIndex == V_MAX_ULONG)
        return nullptr;
    Editor_Placeable* pTemp = hub.GetTempObject();
    if (pTemp == nullptr)
        V_Assert::RaiseAndBreak(u"pTempObject", V_THIS_FILE, __LINE__, u"");
    return pTemp;
}

// Part of the dungeons counts against the object limit too. PlaceObject and JoinObject share this
// sum so that both refuse at the same number.
uint32_t RV_Objects::CountMapObjects(const CMedDoc& doc)
{
    const Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    return hub.m_ObjectManager.GetNumItems() + hub.m_DungeonManager.CountTowardsObjectLimit();
}

void RV_Objects::PlaceObject(CMedDoc& doc, CRasterView& view, const V_Vector& position, const float angles[3],
                             const V_Vector& scale, uint32_t modelVariant, uint32_t modelResourceID)
{
    if (!doc.m_LevelSystem.DoesTerrainExist())
        return;
    const Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    const int32_t player = doc.m_PlacementPlayer;
    // Stays empty while placing is allowed; any text stops the command and is shown.
    V_String message;
    switch (hub.m_CurrentType)
    {
    case PLACEABLE_OBJECT_TYPE_UNIT:
        // The map's limit is tested before the player's, so when both are reached the message
        // names the map. The count is taken before the new item exists, hence >= and not >.
        if (hub.m_UnitManager.GetNumItems() >= MAX_UNITS_PER_MAP)
            message = u"You have reached the maximum number of units allowed on a map.";
        else if (hub.CountForPlayer(PLACEABLE_OBJECT_TYPE_UNIT, player) >= MAX_UNITS_PER_PLAYER)
            message.Format(u"You have reached the maximum number of units allowed for player %d", player);
        break;
    case PLACEABLE_OBJECT_TYPE_BUILDING:
        if (hub.m_BuildingManager.GetNumItems() >= MAX_BUILDINGS_PER_MAP)
            message = u"You have reached the maximum number of buildings allowed on a map.";
        else if (hub.CountForPlayer(PLACEABLE_OBJECT_TYPE_BUILDING, player) >= MAX_BUILDINGS_PER_PLAYER)
            message.Format(u"You have reached the maximum number of buildings allowed for player %d", player);
        break;
    case PLACEABLE_OBJECT_TYPE_OBJECT:
        if (CountMapObjects(doc) >= MAX_OBJECTS_PER_MAP)
            message = kObjectLimitMessage;
        break;
    default:
        break;
    }
    if (!message.IsEmpty())
    {
        view.MessageBox(message.GetBuffer(), nullptr, MB_OK);
        return;
    }
    auto* pCmd = V_NewObject<PlaceObjectCmd>(V_THIS_FILE, __LINE__);
    // The kind and row are not passed: Init reads them from the hub, the same place the limits
    // above were chosen from.
    pCmd->Init(&doc, position, angles[0], angles[1], angles[2], scale, modelVariant, modelResourceID, player);
    doc.ExecuteCommand(pCmd, false);
}

void RV_Objects::JoinObject(CMedDoc& doc, CRasterView& view, Editor_Object& parent, int32_t jointIndex,
                            uint32_t objectRow)
{
    if (!doc.m_LevelSystem.DoesTerrainExist())
        return;
    if (CountMapObjects(doc) >= MAX_OBJECTS_PER_MAP)
    {
        view.MessageBox(kObjectLimitMessage, nullptr, MB_OK);
        return;
    }
    auto* pCmd = V_NewObject<JoinObjectCmd>(V_THIS_FILE, __LINE__);
    if (!pCmd->Init(&doc, &parent, static_cast<uint32_t>(jointIndex), objectRow))
    {
        // The command has not been handed to the document yet, so it is deleted here; after
        // ExecuteCommand it must not be.
        V_DeleteObject(pCmd);
        view.MessageBox(u"This object cannot be placed because it would extend outside of the map boundaries",
                        nullptr, MB_OK);
        return;
    }
    doc.ExecuteCommand(pCmd, false);
}

// Starts a drag when the press hits an item or Alt is held, and a box selection otherwise. For a
// drag it saves each selected item's position, rotation and scale, which the release and the
// transform commands need.
void RV_Objects::OnObjectsSelect(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    // With Alt held ClickSelect is not called at all: the selection stays as it is and is dragged
    // from wherever the press lands.
    const bool hit =
        !input.m_Alt && hub.ClickSelect(input.m_Ctrl, input.m_Shift, input.m_KeyX || input.m_KeyY || input.m_KeyZ);
    if (input.m_Alt || hit)
    {
        doc.m_bDragging = true;
        // Ctrl is read at the press alone, so letting it go during the drag does not turn a
        // rotation into a move.
        doc.m_ObjectRotating = input.m_Ctrl;
        const V_Vector eye = view.GetCameraEye();
        for (auto* node = hub.GetSelectedItems().GetHeadNode(); node; node = node->next)
        {
            Editor_Placeable& item = *node->element;
            // Set inside the loop, so a press that leaves nothing selected does not start a drag.
            doc.m_ObjectDragStarted = true;
            float x = 0.0f, y = 0.0f, z = 0.0f;
            item.GetRotationAngles(x, y, z);
            item.SetSavedRotationAngles(x, y, z);
            item.SetSavedRotation(item.GetRotation());
            item.SetSavedPosition(item.GetPosition());
            item.SetSavedScale(item.GetScale());
            // Dragging one member can carry its whole group, so the master's entire join list has
            // its positions saved, selected or not. TransformObject reads them back.
            if (auto* pObject = dynamic_cast<Editor_Object*>(&item))
                if (Editor_Object* pMaster = GroupMaster(doc, *pObject))
                    ForEachJoined(doc, *pMaster,
                                  [](Editor_Object& joined) { joined.SetSavedPosition(joined.GetPosition()); });
            // Written once per item, so with several selected the plane lies at the height of the
            // last one. OnObjectsDrag measures the cursor's movement on it.
            if (!doc.m_ObjectRotating && doc.m_TranslationMode == kXYAxis)
                view.m_ObjectDragAnchor = OnPlane(eye, input.m_RayDirection, item.GetPosition().z);
        }
    }
    else
    {
        view.m_IsBoxSelecting[OBJECTS_BOX_SELECT] = true;
        // The corner that stays fixed while OnObjectsDrag spans the rectangle to the cursor.
        view.m_ObjectBandAnchor = view.m_CursorPos;
    }
    hub.UpdateCollidingLights();
    hub.UpdateCollidingObjects();
    view.RequestRedraw();
    NotifySelection(doc, view);
}

// Applies one tick of a held mouse to the live selection: it widens a box selection, turns the
// items or moves them in one of three translation modes. Nothing is recorded here;
// OnObjectsRelease makes the commands from the result.
void RV_Objects::OnObjectsDrag(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    int32_t axis = doc.m_RotationAxis;
    bool rotating = doc.m_ObjectRotating;
    int32_t translation = doc.m_TranslationMode;
    // Z with Ctrl is left alone: Ctrl+Z is the undo key.
    const int32_t heldAxis = input.m_Shift ? (input.m_KeyZ ? 2 : input.m_KeyX ? 0 : input.m_KeyY ? 1 : -1) : -1;
    if (heldAxis >= 0)
    {
        rotating = true;
        axis = heldAxis;
    }
    else if (input.m_KeyZ && !input.m_Ctrl)
        translation = kZAxis;

    // Cleared before the early return, so that OnObjectsRelease does not see a surface found in an
    // earlier tick.
    view.m_OnWalkableSurface = false;
    Editor_Placeable* pFirst = FirstSelected(doc);
    if (pFirst != nullptr && IsDungeonPiece(*pFirst))
        return;
    view.m_OnWalkableSurface = view.FindWalkablePoint(doc, input, pFirst, view.m_WalkablePoint);
    if (view.m_IsBoxSelecting[OBJECTS_BOX_SELECT])
    {
        // The selection is worked out again from the fixed corner on each tick, while the button
        // stays down.
        hub.SelectInFrustum(input.m_Ctrl, view.SpanDragRect(view.m_ObjectBandAnchor), input.m_Shift);
        view.RequestRedraw();
        return;
    }
    if (!doc.m_ObjectDragStarted || pFirst == nullptr)
        return;

    const float width = doc.m_LevelSystem.GetTopLayerWidth();
    const float depth = doc.m_LevelSystem.GetTopLayerDepth();
    // The last valid coordinate is one less than the size: a width of 256 allows x up to 255.
    const auto onMap = [&](float x, float y)
    { return x >= 0.0f && x <= width - 1.0f && y >= 0.0f && y <= depth - 1.0f; };
    const EditorObjectData* pFirstRow = hub.GetPlaceableData(pFirst->GetTypeIndex(), pFirst->GetPlaceableType());
    const CSize viewSize = view.GetViewSize();
    // At least 1, because the mouse movement is divided by these and the view can have no size.
    const float viewWidth = static_cast<float>(std::max<LONG>(viewSize.cx, 1));
    const float viewHeight = static_cast<float>(std::max<LONG>(viewSize.cy, 1));
    // Every item of an X-Y drag moves by one offset: the cursor's move on the anchor's plane.
    V_Vector planeOffset(0.0f, 0.0f, 0.0f);
    if (!rotating && translation == kXYAxis)
    {
        const V_Vector onAnchorPlane = OnPlane(view.GetCameraEye(), input.m_RayDirection, view.m_ObjectDragAnchor.z);
        planeOffset =
            V_Vector(onAnchorPlane.x - view.m_ObjectDragAnchor.x, onAnchorPlane.y - view.m_ObjectDragAnchor.y, 0.0f);
        // The anchor moves along with the cursor, so each tick adds only the new part: from 10 the
        // cursor at 12 gives 2, and then at 13 gives 1. Left in place, it would add the whole
        // distance again every tick.
        view.m_ObjectDragAnchor = onAnchorPlane;
    }

    for (auto* node = hub.GetSelectedItems().GetHeadNode(); node; node = node->next)
    {
        Editor_Placeable& item = *node->element;
        const Editor_Terrain* pEditorTerrain = item.GetEditorTerrain();
        if (pEditorTerrain == nullptr || pEditorTerrain->GetTerrain() == nullptr)
        {
            V_Assert::RaiseAndBreak(pEditorTerrain == nullptr ? u"pEditorTerrain" : u"pActualTerrain", V_THIS_FILE,
                                    __LINE__, u"");
            continue;
        }
        const V_Terrain& terrain = *pEditorTerrain->GetTerrain();
        const uint32_t layer = item.GetTerrainLayer();
        // Tested before this tick's move, so it reflects where the last tick left the item. A
        // release after a move makes the item visible again.
        item.SetVisible(hub.IsPlacementFree(&item));
        auto* pObject = dynamic_cast<Editor_Object*>(&item);

        if (rotating)
        {
            // A drag across the full view turns by the rotate speed: 100 pixels in a view 400 high
            // at speed 180 make 45 degrees. The larger of the two movements is used, the
            // horizontal one when they are equal.
            const float a = static_cast<float>(input.m_MouseDeltaY) / viewHeight * doc.m_RotateSpeed;
            const float b = static_cast<float>(input.m_MouseDeltaX) / viewWidth * doc.m_RotateSpeed;
            float angles[3] = {};
            item.GetRotationAngles(angles[0], angles[1], angles[2]);
            angles[axis] += std::fabs(a) > std::fabs(b) ? a : b;
            if (!IsPointItem(item))
            {
                const EditorObjectData* pRow = hub.GetPlaceableData(item.GetTypeIndex(), item.GetPlaceableType());
                if (pRow == nullptr)
                {
                    V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
                    continue;
                }
                for (int i = 0; i < 3; ++i)
                {
                    // A limit of 0 pins the axis at 0, and 270 counts as 180. All three axes are
                    // held within their limits, not just the one being turned.
                    const float limit = std::min(std::fabs(pRow->m_RotationMax[i]), 180.0f);
                    angles[i] = std::clamp(angles[i], -limit, limit);
                }
            }
            if (pObject != nullptr)
                pObject->SetRotation(angles[0], angles[1], angles[2]);
            else
                item.SetRotationAngles(angles[0], angles[1], angles[2]);
            continue;
        }

        const V_Vector current = item.GetPosition();
        V_Vector position = current;
        if (translation == kXYAxis)
        {
            position.x += planeOffset.x;
            position.y += planeOffset.y;
            // The height above the ground is taken before the sideways move: z 12 over ground at
            // 10 stores 2. The position keeps its z, and the drop to the terrain below is skipped
            // in this mode.
            item.SetHeightOffset(current.z - doc.m_TerrainManager.GetHeight(layer, current.x, current.y));
        }
        else if (translation == kZAxis)
        {
            const float ground = doc.m_TerrainManager.GetHeight(layer, current.x, current.y);
            // The height goes into the offset and the position goes to the ground: z 12 over
            // ground at 10 with a raise of 1 stores 3 and puts position.z at 10.
            item.SetHeightOffset(current.z - ground + view.GetMouseRaise(input));
            position.z = ground;
        }
        else if (view.m_OnWalkableSurface)
            position = view.m_WalkablePoint;
        else
        {
            position.x += input.m_PickDelta.x;
            position.y += input.m_PickDelta.y;
            V_Vector groundAt = position;
            Editor_Object* pMaster = pObject != nullptr ? GroupMaster(doc, *pObject) : nullptr;
            // A joined object other than the master takes the ground height under the master's new
            // place, not under its own, so uneven ground does not shift the members against each
            // other.
            if (pMaster != nullptr && pMaster != pObject)
                groundAt = V_Vector(pMaster->GetPosition().x + input.m_PickDelta.x,
                                    pMaster->GetPosition().y + input.m_PickDelta.y, 0.0f);
            // A locked object still moves sideways but keeps its z.
            if (!(pObject != nullptr && pObject->IsPositionLocked()))
                position.z = doc.m_TerrainManager.GetHeight(layer, groundAt.x, groundAt.y);
        }
        // The inner max keeps the upper bound from falling below 0 on an empty map, as std::clamp
        // needs ordered bounds.
        position.x = std::clamp(position.x, 0.0f, std::max(width - 1.0f, 0.0f));
        position.y = std::clamp(position.y, 0.0f, std::max(depth - 1.0f, 0.0f));
        // A joined group moves only while every member stays on the map.
        if (Editor_Object* pMaster = pObject != nullptr ? GroupMaster(doc, *pObject) : nullptr)
        {
            bool staysOnMap = true;
            // Measured after the clamp, so the members are tested with the distance this item
            // would really move. If one would leave the map, only this item's move is dropped, and
            // only for this tick.
            const float dx = position.x - current.x;
            const float dy = position.y - current.y;
            ForEachJoined(doc, *pMaster,
                          [&](Editor_Object& joined) {
                              staysOnMap =
                                  staysOnMap && onMap(joined.GetPosition().x + dx, joined.GetPosition().y + dy);
                          });
            if (!staysOnMap)
                continue;
        }
        // The first selected item's row decides for the whole selection, so items dragged together
        // either all snap or all do not, effects and decals aside.
        if (!IsPointItem(item) && pFirstRow != nullptr && pFirstRow->m_SnapsToGrid)
            SnapToGrid(terrain, *pFirstRow, position);
        // Translate takes a difference, so a position clamped back to where it was moves nothing.
        item.Translate(position - current);
        if (!item.FollowsTerrain() && translation != kXYAxis)
            item.DropToTerrain();
    }
    view.RequestRedraw();
}

// Ends a gesture: closes a box selection, then records the drag of every selected item as a single
// history step. Items that do not fit are first put back where the press saved them.
void RV_Objects::OnObjectsRelease(CMedDoc& doc, CRasterView& view)
{
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    doc.m_bDragging = false;
    if (view.m_IsBoxSelecting[OBJECTS_BOX_SELECT])
    {
        std::fill(std::begin(view.m_DragRect), std::end(view.m_DragRect), 0);
        view.m_IsBoxSelecting[OBJECTS_BOX_SELECT] = false;
        NotifySelection(doc, view);
        view.RequestRedraw();
    }
    const Editor_Placeable* pFirst = FirstSelected(doc);
    // Dragging leaves a selection headed by a dungeon piece alone, so there is no move to record.
    if (!doc.m_ObjectDragStarted || (pFirst != nullptr && IsDungeonPiece(*pFirst)))
        return;
    bool hasStep = false;
    for (auto* node = hub.GetSelectedItems().GetHeadNode(); node; node = node->next)
    {
        Editor_Placeable& item = *node->element;
        if (!doc.m_ObjectRotating)
        {
            // A moved item goes back only if all of this holds: it does not fit, the cursor is not
            // on a walkable surface, bounding boxes count, and it is neither effect nor decal. A
            // rotation is not tested.
            if (!hub.IsPlacementFree(&item) && !view.m_OnWalkableSurface && !doc.m_IgnoreBoundingBoxes &&
                !IsPointItem(item))
            {
                // It would stand in another's way: back where the drag began.
                V_Vector saved;
                item.GetSavedPosition(saved);
                item.SetPosition(saved);
                if (auto* pObject = dynamic_cast<Editor_Object*>(&item); pObject && pObject->GetWalkableMesh())
                {
                    // The mesh was built for the place the item has just left, so it is freed and
                    // built again at the restored position.
                    pObject->FreeWalkableMesh();
                    pObject->BuildWalkableMesh(doc);
                }
                hub.IsPlacementFree(&item);
            }
            item.SetVisible(true);
        }
        bool recorded = false;
        if (item.GetPlaceableType() == PLACEABLE_OBJECT_TYPE_EFFECT)
            recorded = RV_Effects::TransformEffect(doc, view, static_cast<Editor_Effect&>(item), hasStep);
        else if (item.GetPlaceableType() == PLACEABLE_OBJECT_TYPE_DECAL)
            recorded = RV_Decals::TransformDecal(doc, view, static_cast<Editor_Decal&>(item), hasStep);
        else if (IsObjectKind(item.GetPlaceableType()))
            recorded = TransformObject(doc, view, item, hasStep);
        // The first move recorded opens the step and later ones become its children, so one undo
        // takes back the whole drag. If the first of three items is refused, the second opens the
        // step and the third joins it.
        hasStep = hasStep || recorded;
    }
    doc.m_ObjectDragStarted = false;
    doc.m_ObjectRotating = false;
}

bool RV_Objects::TransformObject(CMedDoc& doc, CRasterView& view, Editor_Placeable& item, bool asChild)
{
    if (!doc.m_LevelSystem.DoesTerrainExist())
        return false;
    // The objects hung at a master's joints went along with the drag; the command carries them to their joints
    // from where they stood before it.
    if (auto* pObject = dynamic_cast<Editor_Object*>(&item); pObject && pObject->IsJoined() && pObject->IsMaster())
        ForEachJoined(doc, *pObject,
                      [pObject](Editor_Object& joined)
                      {
                          // Objects of another master are left alone, and so are selected ones,
                          // which get their own command from the loop in OnObjectsRelease.
                          if (joined.GetGroupMasterGUID() != pObject->GetGUID() || joined.IsSelected())
                              return;
                          V_Vector saved;
                          joined.GetSavedPosition(saved);
                          joined.SetPosition(saved);
                      });
    // Made after the joined objects are back in their saved places, so the command starts from the
    // state before the drag.
    auto* pCmd = V_NewObject<TransformObjectCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&item, &doc);
    return RecordTransform(doc, view, pCmd, asChild, u"Objects cannot be moved outside of dungeon rooms");
}

// Hands the command to the document and shows the caller's text if it is refused. The text does
// not depend on the cause: any failure of the command shows it.
bool RV_Objects::RecordTransform(CMedDoc& doc, CRasterView& view, UndoableCmd* pCmd, bool asChild,
                                 const char16_t* refusal)
{
    if (doc.ExecuteCommand(pCmd, asChild))
        return true;
    view.MessageBox(refusal, nullptr, MB_OK);
    return false;
}

// Empties the selection one item at a time, running the delete command of each item's kind. The
// commands that succeed form one history step, so one undo brings back the lot.
void RV_Objects::OnObjectsDelete(CMedDoc& doc, CRasterView& view)
{
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    bool hasStep = false;
    // The first command kept is the step, every later one its child.
    const auto record = [&](UndoableCmd* pCmd) { hasStep = doc.ExecuteCommand(pCmd, hasStep) || hasStep; };
    while (Editor_Placeable* pItem = FirstSelected(doc))
    {
        // Done before anything else, because the loop ends only when the selection is empty: an
        // entrance that is refused, or a kind with no command here, would otherwise come up again
        // for ever.
        hub.DeselectItem(pItem);
        const uint32_t kind = pItem->GetPlaceableType();
        if (IsObjectKind(kind))
        {
            auto* pCmd = V_NewObject<DeleteObjectCmd>(V_THIS_FILE, __LINE__);
            pCmd->Init(&doc, static_cast<Editor_Object*>(pItem));
            record(pCmd);
        }
        else if (kind == PLACEABLE_OBJECT_TYPE_EFFECT)
        {
            auto* pCmd = V_NewObject<DeleteEffectCmd>(V_THIS_FILE, __LINE__);
            pCmd->Init(&doc, static_cast<Editor_Effect*>(pItem));
            record(pCmd);
        }
        else if (kind == PLACEABLE_OBJECT_TYPE_DECAL)
        {
            auto* pCmd = V_NewObject<DeleteDecalCmd>(V_THIS_FILE, __LINE__);
            pCmd->Init(&doc, static_cast<Editor_Decal*>(pItem));
            record(pCmd);
        }
        else if (kind == PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE)
        {
            // Asked afresh for each item, so rooms deleted earlier in this loop no longer count
            // against their entrance.
            if (!hub.m_DungeonManager.IsEntranceDeletable(pItem->GetGUID()))
            {
                view.MessageBox(u"This dungeon entrance cannot be deleted because dungeon rooms are attached.", nullptr,
                                MB_OK);
                continue;
            }
            auto* pCmd = V_NewObject<DeleteDungeonEntranceCmd>(V_THIS_FILE, __LINE__);
            pCmd->Init(&doc, static_cast<const Editor_DungeonEntrance&>(*pItem));
            record(pCmd);
        }
        else if (kind == PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM)
        {
            auto* pCmd = V_NewObject<DeleteDungeonRoomCmd>(V_THIS_FILE, __LINE__);
            pCmd->Init(&doc, static_cast<const Editor_DungeonRoom&>(*pItem));
            record(pCmd);
        }
    }
    // Sent once after the loop and not per item, even when every deletion was refused.
    doc.UpdateAllViews(&view, PLACEABLE_HINT_DELETED, reinterpret_cast<CObject*>(PLACEABLE_CODE_OBJECT_REMOVED));
}

// Picks where a decal or effect goes: a walkable point under the cursor first, whatever the fit,
// then the ground of the layer being edited if the preview is free or bounding boxes are ignored.
// On false the caller must not use the position.
bool RV_Objects::ChooseItemPoint(CMedDoc& doc, CRasterView& view, const RV_InputState& input, bool free,
                                 V_Vector& position)
{
    // Searches anew and writes straight to the caller's position, leaving the view's stored
    // walkable flag and point as they were.
    if (view.FindWalkablePoint(doc, input, nullptr, position))
        return true;
    if (!free && !doc.m_IgnoreBoundingBoxes)
        return false;
    position = input.m_PickPoint;
    position.z = doc.m_TerrainManager.GetHeight(doc.m_CurrentTerrainLayer, position.x, position.y);
    return true;
}
