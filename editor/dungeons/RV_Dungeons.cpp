// The dungeon editing of the Objects mode in the 3D view: the place sub-mode puts the room chosen in the objects
// panel under the cursor, snapped to a free cap of a room of the current layer near one of its joints, and a click
// places it; the select sub-mode drags the dungeon of the selected room or entrance as a whole, turned with Ctrl and
// lifted with Z, stopping where a piece would leave the map and snapping onto another dungeon whose free cap it
// touches; the release records the move, or the merge of the two, as one step. A click on a cap shows the next piece
// of its style.

#include "editor/dungeons/RV_Dungeons.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/ChangeDungeonRoomCapCmd.h"
#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/dungeons/MergeDungeonsCommand.h"
#include "editor/dungeons/PlaceDungeonRoomCmd.h"
#include "editor/dungeons/TransformDungeonCmd.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/shell/RasterView.h"
#include "game/Level.h"

#include "V_Standard/math/V_Quat.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "v_modelsystem/instance/V_Model.h"

namespace
{
constexpr float kRadiansToDegrees = 57.29578f;

bool Asserted(const void* pFound, const char16_t* assertion)
{
    if (pFound != nullptr)
        return true;
    V_Assert::RaiseAndBreak(assertion, V_THIS_FILE, __LINE__, u"");
    return false;
}

bool IsConnectionJoint(const V_Model& model, uint32_t joint)
{
    return (model.GetJointFlags(joint) & DUNGEON_CONNECTION_JOINT_FLAG) != 0;
}

float HorizontalDistanceSquared(const V_Vector& a, const V_Vector& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The direction a joint of a placed object faces in plan, in radians from +y.
float JointHeading(const Editor_Object& object, uint32_t joint)
{
    V_Quat rotation;
    object.GetModel()->GetJointOriginalRotation(joint, rotation);
    V_Quat::MultiplyInto(object.GetRotation(), rotation);
    V_Vector facing(0.0f, 1.0f, 0.0f);
    rotation.RotateVector(facing);
    facing.z = 0.0f;
    facing.Normalize();
    return V_Vector(0.0f, 1.0f, 0.0f).GetSignedAngleBetween(facing, false);
}

// The room being placed: the hub's placement object while rooms are chosen.
Editor_Object* TempRoomObject(Editor_PlaceableObjectsManager& hub)
{
    if (hub.m_CurrentType != PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM)
        return nullptr;
    return dynamic_cast<Editor_Object*>(hub.GetTempObject());
}

// The first DungeonRoomVariants row that dresses the DungeonRoomObjects row; -1 when none does.
uint32_t FirstVariantOf(const Editor_DungeonManager& dungeons, uint32_t roomObjectRow)
{
    for (uint32_t row = 0; row < dungeons.GetTotalDungeonRoomVariantsDatas(); ++row)
    {
        const Editor_DungeonRoomVariantData* pVariant = dungeons.GetVariantRow(row);
        if (pVariant != nullptr && pVariant->m_IsLoaded && pVariant->m_DungeonRoomObject == roomObjectRow)
            return row;
    }
    return V_MAX_ULONG;
}

// The dungeon that holds the room or entrance; null for another piece or a piece in none.
Editor_Dungeon* DungeonOfPiece(const Editor_DungeonManager& dungeons, const Editor_Placeable& piece)
{
    switch (piece.GetPlaceableType())
    {
    case PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM:
        return dungeons.FindDungeon(dungeons.GetDungeonOfRoom(piece.GetGUID()));
    case PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE:
        return dungeons.FindDungeon(dungeons.GetDungeonOfEntrance(piece.GetGUID()));
    default:
        return nullptr;
    }
}

// Snapping the room being placed to the free caps of the placed rooms.
class RoomSnapper
{
public:
    RoomSnapper(CMedDoc& doc, Editor_Object& temp)
        : m_Doc(doc), m_Dungeons(doc.m_EditorObjectManager.m_DungeonManager), m_Snap(doc.m_RoomSnap), m_Temp(temp)
    {
    }

    // The cursor is near enough to the snapped room to keep it where it snapped.
    bool IsNearRoomSnap(const V_Vector& pickPoint) const
    {
        return HorizontalDistanceSquared(pickPoint, m_Temp.GetPosition()) <= DUNGEON_SNAP_HOLD_DISTANCE_SQUARED;
    }

    // The first free cap of the current layer, in room then cap order, within reach of the joint in plan.
    void FindRoomSnapTarget(uint32_t joint)
    {
        const V_Vector jointPosition = Editor_DungeonManager::GetJointPosition(m_Temp, joint);
        for (auto* node = m_Dungeons.GetAllRooms().GetHeadNode(); node != nullptr; node = node->next)
        {
            Editor_DungeonRoom& room = *node->element;
            const Editor_Object* pDungeonRoomObject = room.GetRoomObject();
            if (!Asserted(pDungeonRoomObject, u"pDungeonRoomObject"))
                continue;
            for (auto* capNode = room.GetCaps().GetHeadNode(); capNode != nullptr; capNode = capNode->next)
            {
                Editor_DungeonRoomCap& cap = *capNode->element;
                if (cap.IsLinked() || room.GetTerrainLayer() != m_Doc.m_CurrentTerrainLayer)
                    continue;
                const V_Vector capJoint =
                    Editor_DungeonManager::GetJointPosition(*pDungeonRoomObject, cap.m_JointIndex);
                if (HorizontalDistanceSquared(jointPosition, capJoint) > DUNGEON_SNAP_DISTANCE_SQUARED)
                {
                    cap.m_IsSnapTarget = false;
                    m_Snap.m_Pending = false;
                    continue;
                }
                if (!ChooseRoomVariant(room))
                    continue;
                cap.m_IsSnapTarget = true;
                m_Snap.m_AttachRoomGUID = room.GetGUID();
                m_Snap.m_AttachJoint = cap.m_JointIndex;
                m_Snap.m_Pending = true;
                m_Snap.m_TempJoint = joint;
                return;
            }
        }
    }

    // The room being placed turned and moved so that its recorded joint meets the recorded cap; false, the room
    // put back, when a joint of it would leave the map.
    bool SnapTempRoom()
    {
        const Editor_DungeonRoom* pDungeonRoom = m_Dungeons.FindRoom(m_Snap.m_AttachRoomGUID);
        if (!Asserted(pDungeonRoom, u"pDungeonRoom"))
            return false;
        const Editor_Object* pDungeonRoomObject = pDungeonRoom->GetRoomObject();
        if (!Asserted(pDungeonRoomObject, u"pDungeonRoomObject") ||
            !Asserted(pDungeonRoomObject->GetModel(), u"pDungeonRoomObjectModel") ||
            !Asserted(m_Temp.GetModel(), u"pTempObjectModel"))
            return false;
        const V_Vector keptPosition = m_Temp.GetPosition();
        float x = 0.0f, y = 0.0f, z = 0.0f;
        m_Temp.GetRotationAngles(x, y, z);
        const float attachHeading = JointHeading(*pDungeonRoomObject, m_Snap.m_AttachJoint);
        const float tempHeading = JointHeading(m_Temp, m_Snap.m_TempJoint);
        m_Temp.SetRotationAngles(x, y, (tempHeading - attachHeading) * kRadiansToDegrees + z + 180.0f);
        m_Temp.Translate(Editor_DungeonManager::GetJointPosition(*pDungeonRoomObject, m_Snap.m_AttachJoint) -
                         Editor_DungeonManager::GetJointPosition(m_Temp, m_Snap.m_TempJoint));
        if (!IsTempRoomOffMap())
            return true;
        m_Temp.SetPosition(keptPosition);
        m_Temp.SetRotationAngles(x, y, z);
        return false;
    }

    // The snap found for the joint is given up: its cap no longer shows as the target.
    void DropSnap()
    {
        Editor_DungeonRoomCap* pCap = m_Dungeons.GetRoomCap(m_Snap.m_AttachRoomGUID, m_Snap.m_AttachJoint);
        if (Asserted(pCap, u"pCap"))
            pCap->m_IsSnapTarget = false;
        m_Snap.Clear();
    }

private:
    // The variant the new room takes: the first that dresses the chosen room object.
    bool ChooseRoomVariant(const Editor_DungeonRoom& room)
    {
        if (room.m_DungeonRoomVariantResourceID >= m_Dungeons.GetTotalDungeonRoomVariantsDatas())
        {
            V_Assert::RaiseAndBreak(u"currentDungeonRoomVariantResourceID < totalDungeonRoomVariantsDatas", V_THIS_FILE,
                                    __LINE__, u"");
            return false;
        }
        const uint32_t variant = FirstVariantOf(m_Dungeons, m_Temp.GetTypeIndex());
        if (variant == V_MAX_ULONG)
            return false;
        m_Snap.m_Variant = variant;
        return true;
    }

    // Whether the room or one of its connection joints lies on or past the top layer's edge.
    bool IsTempRoomOffMap() const
    {
        const float width = m_Doc.m_LevelSystem.GetTopLayerWidth();
        const float depth = m_Doc.m_LevelSystem.GetTopLayerDepth();
        const auto inside = [&](const V_Vector& p) { return p.x > 0.0f && p.x < width && p.y > 0.0f && p.y < depth; };
        if (!inside(m_Temp.GetPosition()))
            return true;
        const V_Model& model = *m_Temp.GetModel();
        for (uint32_t joint = 0; joint < model.GetJointCount(); ++joint)
            if (IsConnectionJoint(model, joint) && !inside(Editor_DungeonManager::GetJointPosition(m_Temp, joint)))
                return true;
        return false;
    }

    CMedDoc& m_Doc;
    Editor_DungeonManager& m_Dungeons;
    DungeonRoomSnap& m_Snap;
    Editor_Object& m_Temp;
};

// A dragged dungeon meeting another: the first pair of free caps, one of each, whose joints come within reach.
class MergeContactFinder
{
public:
    MergeContactFinder(CMedDoc& doc)
        : m_Dungeons(doc.m_EditorObjectManager.m_DungeonManager), m_Merge(doc.m_PendingMerge)
    {
    }

    // The record is made again: the first contact that snaps sets it pending.
    void FindMergeContact(Editor_Dungeon& moving)
    {
        m_Merge.Clear();
        for (auto* node = m_Dungeons.GetDungeons().GetHeadNode(); node != nullptr; node = node->next)
            if (node->element != &moving && FindMergeContactBetween(moving, *node->element))
                return;
    }

private:
    bool FindMergeContactBetween(Editor_Dungeon& moving, Editor_Dungeon& stationary)
    {
        for (auto* m = moving.m_Rooms.GetHeadNode(); m != nullptr; m = m->next)
            for (auto* t = stationary.m_Rooms.GetHeadNode(); t != nullptr; t = t->next)
            {
                m_Merge.m_MovingDungeonGUID = moving.m_DungeonGUID;
                m_Merge.m_StationaryDungeonGUID = stationary.m_DungeonGUID;
                if (TestRoomContact(moving, *m->element, *t->element))
                    return true;
            }
        return false;
    }

    bool TestRoomContact(Editor_Dungeon& moving, Editor_DungeonRoom& movingRoom, Editor_DungeonRoom& stationaryRoom)
    {
        const Editor_Object* pMovingObject = movingRoom.GetRoomObject();
        const Editor_Object* pStationaryObject = stationaryRoom.GetRoomObject();
        if (!Asserted(pMovingObject, u"pRoomObjectThatIsBeingMoved") ||
            !Asserted(pMovingObject->GetModel(), u"pRoomObjectModelThatIsBeingMoved") ||
            !Asserted(pStationaryObject, u"pStationaryRoomObject") ||
            !Asserted(pStationaryObject->GetModel(), u"pStationaryRoomObjectModel"))
            return false;
        // Rooms of different layers never touch, whatever their coordinates.
        if (movingRoom.GetTerrainLayer() != stationaryRoom.GetTerrainLayer())
            return false;
        const V_Model& movingModel = *pMovingObject->GetModel();
        const V_Model& stationaryModel = *pStationaryObject->GetModel();
        for (uint32_t i = 0; i < movingModel.GetJointCount(); ++i)
        {
            if (!IsConnectionJoint(movingModel, i))
                continue;
            const Editor_DungeonRoomCap* pMovingRoomCap = movingRoom.GetCapAtJoint(i);
            if (!Asserted(pMovingRoomCap, u"pMovingRoomCap") || pMovingRoomCap->IsLinked())
                continue;
            for (uint32_t j = 0; j < stationaryModel.GetJointCount(); ++j)
            {
                const Editor_DungeonRoomCap* pStationaryCap = stationaryRoom.GetCapAtJoint(j);
                if (!IsConnectionJoint(stationaryModel, j) || pStationaryCap == nullptr || pStationaryCap->IsLinked())
                    continue;
                const V_Vector between = Editor_DungeonManager::GetJointPosition(*pMovingObject, i) -
                                         Editor_DungeonManager::GetJointPosition(*pStationaryObject, j);
                if (between.x * between.x + between.y * between.y + between.z * between.z >
                    DUNGEON_SNAP_DISTANCE_SQUARED)
                    continue;
                m_Merge.m_Pending = false;
                m_Merge.m_MovingRoomGUID = movingRoom.GetGUID();
                m_Merge.m_MovingRoomJoint = i;
                m_Merge.m_StationaryRoomGUID = stationaryRoom.GetGUID();
                m_Merge.m_StationaryRoomJoint = j;
                if (ApplyMergeSnap(moving, *pMovingObject, *pStationaryObject))
                    return true;
            }
        }
        return false;
    }

    // The moving dungeon turned and pushed so that the two joints meet. A turn or push that would carry a piece off
    // the map puts the dungeon back at its last valid place (snapshot 2), not half moved.
    bool ApplyMergeSnap(Editor_Dungeon& moving, const Editor_Object& movingObject,
                        const Editor_Object& stationaryObject)
    {
        const float stationaryHeading = JointHeading(stationaryObject, m_Merge.m_StationaryRoomJoint);
        const float movingHeading = JointHeading(movingObject, m_Merge.m_MovingRoomJoint);
        const bool snapped =
            moving.RotateAround(movingObject.GetPosition(),
                                (movingHeading - stationaryHeading) * kRadiansToDegrees + 180.0f) &&
            moving.Translate(Editor_DungeonManager::GetJointPosition(stationaryObject, m_Merge.m_StationaryRoomJoint) -
                             Editor_DungeonManager::GetJointPosition(movingObject, m_Merge.m_MovingRoomJoint));
        if (!snapped)
        {
            moving.RestorePositions2();
            moving.RestoreRotations2();
        }
        m_Merge.m_Pending = snapped;
        return snapped;
    }

    Editor_DungeonManager& m_Dungeons;
    DungeonMergeContact& m_Merge;
};

// A command that is ready runs and becomes a history step of its own (one whose Execute fails is gone); one that
// is not is deleted unrun.
void RunDungeonCommand(CMedDoc& doc, UndoableCmd* pCmd, bool ready)
{
    if (ready)
        doc.ExecuteCommand(pCmd, false);
    else
        V_DeleteObject(pCmd);
}
} // namespace

void CRasterView::OnDungeonsInput(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    if (!Asserted(pDoc, u"pDoc"))
        return;
    Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;
    if (pDoc->m_PlaceSelectMode == 1)
    {
        if (hub.m_CurrentType != PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM)
            return;
        if (input.IsPress())
            OnDungeonsPlaceRoom();
        if (input.HasMoved())
            OnDungeonsMoveTempRoom(input);
        return;
    }
    if (pDoc->m_PlaceSelectMode != PLACEABLE_SELECT_SUBMODE)
        return;
    const auto* pFirst = hub.GetSelectedItems().GetHeadNode();
    const Editor_Placeable* pPiece = pFirst != nullptr ? pFirst->element : nullptr;
    if (pPiece == nullptr)
    {
        m_DraggedDungeonGUID = V_MAX_ULONG;
        return;
    }
    const uint32_t type = pPiece->GetPlaceableType();
    const bool dragsDungeon =
        type == PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM || type == PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE;
    if (input.IsPress())
    {
        if (dragsDungeon)
            BeginDungeonDrag(*pPiece);
        return;
    }
    if (input.IsRelease() && type == PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM_CAP)
    {
        CycleDungeonCap(static_cast<const Editor_DungeonRoomCap&>(*pPiece));
        return;
    }
    // Only a drag the press began goes on: the snapshots it moves from are that press's.
    Editor_Dungeon* pDungeon = dragsDungeon ? DungeonOfPiece(hub.m_DungeonManager, *pPiece) : nullptr;
    if (pDungeon == nullptr || pDungeon->m_DungeonGUID != m_DraggedDungeonGUID)
        return;
    if (input.IsHeld())
        DragDungeon(*pDungeon, input, *pPiece);
    else if (input.IsRelease())
        EndDungeonDrag(*pPiece);
}

void CRasterView::OnDungeonsPlaceRoom()
{
    CMedDoc* pDoc = GetMedDoc();
    if (!Asserted(pDoc, u"pDoc"))
        return;
    Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;
    Editor_DungeonManager& dungeons = hub.m_DungeonManager;
    const DungeonRoomSnap snap = pDoc->m_RoomSnap.m_Pending ? pDoc->m_RoomSnap : DungeonRoomSnap();
    Editor_Object* pTempObject = TempRoomObject(hub);
    if (!Asserted(pTempObject, u"pTempObject"))
        return;
    if (hub.m_ObjectManager.GetNumItems() + dungeons.CountTowardsObjectLimit() >= DUNGEON_OBJECT_LIMIT)
    {
        MessageBox(DUNGEON_OBJECT_LIMIT_TEXT, nullptr, MB_OK);
        return;
    }
    int32_t player = 0;
    if (snap.m_AttachRoomGUID != V_MAX_ULONG)
    {
        const Editor_Placeable* pExistingDungeonRoom = dungeons.FindItem(snap.m_AttachRoomGUID);
        if (pExistingDungeonRoom == nullptr ||
            pExistingDungeonRoom->GetPlaceableType() != PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM)
        {
            V_Assert::RaiseAndBreak(u"pExistingDungeonRoom->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM",
                                    V_THIS_FILE, __LINE__, u"");
            return;
        }
        player = static_cast<const Editor_DungeonRoom*>(pExistingDungeonRoom)->GetPlayer();
    }
    uint32_t variant = snap.m_Variant;
    if (variant == V_MAX_ULONG)
    {
        if (pTempObject->GetTypeIndex() >= dungeons.GetTotalDungeonRoomObjectsDatas())
        {
            V_Assert::RaiseAndBreak(u"dungeonRoomObjectResourceID < totalDungeonRoomObjectsDatas", V_THIS_FILE,
                                    __LINE__, u"");
            return;
        }
        variant = FirstVariantOf(dungeons, pTempObject->GetTypeIndex());
        if (variant == V_MAX_ULONG)
        {
            V_Assert::RaiseAndBreak(u"newDungeonRoomVariantResourceID != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
            return;
        }
    }
    float x = 0.0f, y = 0.0f, z = 0.0f;
    pTempObject->GetRotationAngles(x, y, z);
    auto* pCmd = V_NewObject<PlaceDungeonRoomCmd>(V_THIS_FILE, __LINE__);
    RunDungeonCommand(*pDoc, pCmd,
                      pCmd->Init(pDoc, pTempObject->GetPosition(), x, y, z, snap.m_AttachRoomGUID, snap.m_AttachJoint,
                                 snap.m_TempJoint, variant, player));
    pDoc->m_RoomSnap.Clear();
}

void CRasterView::OnDungeonsMoveTempRoom(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    if (!Asserted(pDoc, u"pDoc"))
        return;
    Editor_Object* pTempObject = TempRoomObject(pDoc->m_EditorObjectManager);
    if (pTempObject == nullptr)
        return;
    const V_Model* pModel = pTempObject->GetModel();
    if (!Asserted(pModel, u"pModel"))
        return;
    RoomSnapper snapper(*pDoc, *pTempObject);
    DungeonRoomSnap& snap = pDoc->m_RoomSnap;
    if (snap.m_Pending && snapper.IsNearRoomSnap(input.m_PickPoint))
        return;
    pTempObject->SetPosition(input.m_PickPoint);
    for (uint32_t joint = 0; joint < pModel->GetJointCount(); ++joint)
    {
        if (!IsConnectionJoint(*pModel, joint))
            continue;
        snap.Clear();
        snapper.FindRoomSnapTarget(joint);
        if (!snap.m_Pending)
            continue;
        if (snapper.SnapTempRoom())
            return;
        snapper.DropSnap();
    }
}

void CRasterView::BeginDungeonDrag(const Editor_Placeable& piece)
{
    CMedDoc* pDoc = GetMedDoc();
    if (!Asserted(pDoc, u"pDoc"))
        return;
    Editor_Dungeon* pDungeon = DungeonOfPiece(pDoc->m_EditorObjectManager.m_DungeonManager, piece);
    m_DraggedDungeonGUID = V_MAX_ULONG;
    if (!Asserted(pDungeon, u"pDungeon"))
        return;
    pDungeon->SavePositions();
    pDungeon->SavePositions2();
    pDungeon->SaveRotations();
    pDungeon->SaveRotations2();
    pDoc->m_PendingMerge.Clear();
    m_DraggedDungeonGUID = pDungeon->m_DungeonGUID;
}

void CRasterView::DragDungeon(Editor_Dungeon& dungeon, const RV_InputState& input, const Editor_Placeable& piece)
{
    CMedDoc* pDoc = GetMedDoc();
    if (!Asserted(pDoc, u"pDoc") || !input.m_LeftButton)
        return;
    bool valid = false;
    if (input.m_Ctrl)
        valid = dungeon.RotateAround(piece.GetPosition(), GetMouseTurn(input, pDoc->m_RotateSpeed));
    else if (input.m_KeyZ)
        valid = dungeon.Translate(V_Vector(0.0f, 0.0f, GetMouseRaise(input)));
    else
        valid = dungeon.Translate(V_Vector(input.m_PickDelta.x, input.m_PickDelta.y, 0.0f));
    if (!valid)
    {
        // Back to the last place where every piece stood on the map.
        dungeon.RestorePositions2();
        dungeon.RestoreRotations2();
        return;
    }
    // Snapshot 2 is where a merge snap that cannot be made goes back to, and where the next step starts from.
    dungeon.SavePositions2();
    dungeon.SaveRotations2();
    MergeContactFinder(*pDoc).FindMergeContact(dungeon);
    dungeon.SavePositions2();
    dungeon.SaveRotations2();
}

void CRasterView::EndDungeonDrag(const Editor_Placeable& piece)
{
    CMedDoc* pDoc = GetMedDoc();
    if (!Asserted(pDoc, u"pDoc"))
        return;
    m_DraggedDungeonGUID = V_MAX_ULONG;
    const Editor_Dungeon* pDungeon = DungeonOfPiece(pDoc->m_EditorObjectManager.m_DungeonManager, piece);
    if (!Asserted(pDungeon, u"pDungeon"))
        return;
    if (pDoc->m_PendingMerge.m_Pending)
    {
        auto* pCmd = V_NewObject<MergeDungeonsCommand>(V_THIS_FILE, __LINE__);
        RunDungeonCommand(*pDoc, pCmd, pCmd->Init(pDoc));
        pDoc->m_PendingMerge.Clear();
        return;
    }
    auto* pCmd = V_NewObject<TransformDungeonCmd>(V_THIS_FILE, __LINE__);
    // A click that moved nothing is no step.
    RunDungeonCommand(*pDoc, pCmd, pCmd->Init(pDoc, pDungeon->m_DungeonGUID) && pCmd->Moved());
}

void CRasterView::CycleDungeonCap(const Editor_DungeonRoomCap& cap)
{
    CMedDoc* pDoc = GetMedDoc();
    if (!Asserted(pDoc, u"pDoc"))
        return;
    const uint32_t row = pDoc->m_EditorObjectManager.m_DungeonManager.GetNextCapRow(cap.m_DungeonCapResourceID, false);
    if (row == V_MAX_ULONG)
        return;
    auto* pCmd = V_NewObject<ChangeDungeonRoomCapCmd>(V_THIS_FILE, __LINE__);
    RunDungeonCommand(*pDoc, pCmd, pCmd->Init(pDoc, cap, row));
}
