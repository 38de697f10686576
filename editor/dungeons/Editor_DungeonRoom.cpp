/*
 * Builds a dungeon room from table rows, keeps its object and its joint caps together while it
 * moves, and takes them apart again. Init follows the variant to a room object and on to an
 * Objects row, and builds that object. Once the room is placed, CreateCaps reads the object's
 * joints and adds a cap for each connection joint. A cap is held both in the room's list and in
 * the manager's list of all caps, and two linked rooms share one cap piece that one side owns.
 * RemoveAllCaps therefore has to settle partners and both lists before the caps are deleted.
 */
#include "editor/dungeons/Editor_DungeonRoom.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/DungeonPieceBounds.h"
#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/PlaceableGUIDList.h"
#include "game/Level.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "game/WalkableMesh.h"
#include "v_modelsystem/instance/V_Model.h"

namespace
{
constexpr uint32_t kRoomCapListBlockSize = 10;
constexpr float kJointSphereRadius = 1.0f;

// Gives null for a missing document, so callers test a single pointer for both document and
// manager.
Editor_DungeonManager* DungeonManagerOf(CMedDoc* pDoc)
{
    return pDoc != nullptr ? &pDoc->m_EditorObjectManager.m_DungeonManager : nullptr;
}
} // namespace

Editor_DungeonRoom::Editor_DungeonRoom()
{
    m_PlaceableType = PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM;
    m_CapList.Init(kRoomCapListBlockSize, kRoomCapListBlockSize);
}

Editor_DungeonRoom::~Editor_DungeonRoom()
{
    DeleteCaps();
    // Passing null uses the replacement path to delete the object.
    SetRoomObject(nullptr);
}

void Editor_DungeonRoom::AddToVisibleList()
{
    if (CMedDoc* pDoc = GetActiveDocument())
        pDoc->m_EditorObjectManager.AddToVisibleList(this);
}

void Editor_DungeonRoom::Reset()
{
    DeleteCaps();
}

void Editor_DungeonRoom::DeleteCaps()
{
    // Each cap leaves the list before it is deleted, so the list never holds a freed one. On an
    // empty list the loop ends at once, which makes a second call harmless.
    while (Editor_DungeonRoomCap* pCap = m_CapList.RemoveHead())
        V_DeleteObject(pCap);
}

void Editor_DungeonRoom::SetRoomObject(Editor_Object* pObject)
{
    // Without this test, setting the object already held would delete it and then store the dead
    // pointer.
    if (m_pDungeonRoomObject == pObject)
        return;
    if (m_pDungeonRoomObject != nullptr)
        V_DeleteObject(m_pDungeonRoomObject);
    m_pDungeonRoomObject = pObject;
}

int32_t Editor_DungeonRoom::GetPlayer() const
{
    // A room without an object reports player 0.
    return m_pDungeonRoomObject != nullptr ? m_pDungeonRoomObject->GetPlayer() : 0;
}

void Editor_DungeonRoom::Draw()
{
    // Without an object there are no joints to mark either, so nothing is drawn.
    if (m_pDungeonRoomObject == nullptr)
        return;
    m_pDungeonRoomObject->Draw();
    DrawJointSpheres();
}

void Editor_DungeonRoom::DrawJointSpheres()
{
    if (m_pDoc == nullptr || !m_pDoc->m_DrawsEditorOverlay || m_pDungeonRoomObject == nullptr)
        return;
    const V_Model* pModel = m_pDungeonRoomObject->GetModel();
    if (pModel == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pModel", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t totalJoints = pModel->GetJointCount();
    if (totalJoints == 0)
    {
        V_Assert::RaiseAndBreak(u"totalJoints > 0", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The spheres are marks, not part of the lit scene: they show their colour whatever the lights.
    const bool lighting = V_Rasterizer::EnableLighting(false);
    // One matrix serves all the spheres: only its translation changes from cap to cap, and a
    // sphere needs no rotation.
    V_Matrix world;
    for (auto* node = m_CapList.GetHeadNode(); node != nullptr; node = node->next)
    {
        const Editor_DungeonRoomCap& cap = *node->element;
        // A stored joint index may not fit the model. With 4 joints, index 4 is reported and
        // skipped, and the remaining caps still get their spheres.
        if (cap.m_JointIndex >= totalJoints)
        {
            V_Assert::RaiseAndBreak(u"jointIndex < totalJoints", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        // Linked is tested first, so a linked cap that is also a snap target shows blue.
        const V_Color color = cap.IsLinked() ? V_COLOR_BLUE : (cap.m_IsSnapTarget ? V_COLOR_GREEN : V_COLOR_YELLOW);
        world.SetTranslation(Editor_DungeonManager::GetJointPosition(*m_pDungeonRoomObject, cap.m_JointIndex));
        V_Rasterizer::SetWorldMatrix(world);
        V_RUTSphere::DrawSolid(1, kJointSphereRadius, color, nullptr);
    }
    // Later drawing must not inherit the last sphere's place. Lighting goes back to the state it
    // had before, which may have been off.
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    V_Rasterizer::EnableLighting(lighting);
}

bool Editor_DungeonRoom::IntersectsSegment(const V_Vector& start, const V_Vector& end)
{
    return m_pDungeonRoomObject != nullptr && m_pDungeonRoomObject->IntersectsSegment(start, end);
}

void Editor_DungeonRoom::SetSelected(bool selected)
{
    // The object is told as well, because it is what gets drawn; the base call keeps the room's
    // own state.
    if (m_pDungeonRoomObject != nullptr)
        m_pDungeonRoomObject->SetSelected(selected);
    Editor_LitPlaceable::SetSelected(selected);
}

void Editor_DungeonRoom::SetHighlighted(bool highlighted)
{
    if (m_pDungeonRoomObject != nullptr)
        m_pDungeonRoomObject->SetHighlighted(highlighted);
    Editor_LitPlaceable::SetHighlighted(highlighted);
}

void Editor_DungeonRoom::UpdateBounds()
{
    if (m_pDungeonRoomObject == nullptr)
        return;
    // Bounds come from the model's data, so without it the room keeps the bounds it had.
    if (m_pDungeonRoomObject->GetModel() == nullptr || m_pDungeonRoomObject->GetModel()->GetModelData() == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pModelData", V_THIS_FILE, __LINE__, u"");
        return;
    }
    CopyDungeonPieceBounds(*this, *m_pDungeonRoomObject);
}

// Resolves variant, room object and Objects row in turn. If variant 7 names room object 2 and that
// row names object 140, row 140 is built. Each row is checked before it is used, and a false
// return can leave the fields set so far. No caps are made here, since they are placed from the
// room's final position.
bool Editor_DungeonRoom::Init(CMedDoc& doc, uint32_t guid, uint32_t variant, int32_t player, uint32_t terrainLayer)
{
    m_pDoc = &doc;
    Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    const Editor_DungeonManager& manager = hub.m_DungeonManager;
    const Editor_DungeonRoomVariantData* pVariant = manager.GetVariantRow(variant);
    if (pVariant == nullptr)
    {
        V_Assert::RaiseAndBreak(u"dungeonRoomVariantResourceID < "
                                u"pDoc->m_EditorObjectManager.GetTotalDungeonRoomVariantsDatas()",
                                V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // Caps depend on this value: AddCapAtJoint copies it and BuildCapObject looks the style up
    // through it.
    m_DungeonRoomVariantResourceID = variant;
    const Editor_DungeonRoomObjectData* pRoomObject = manager.GetRoomObjectRow(pVariant->m_DungeonRoomObject);
    if (pRoomObject == nullptr)
    {
        V_Assert::RaiseAndBreak(u"dungeonRoomObjectResourceID < "
                                u"pDoc->m_EditorObjectManager.GetTotalDungeonRoomObjectsDatas()",
                                V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const uint32_t objectRow = pRoomObject->m_ObjectResourceID;
    if (objectRow >= hub.GetNumObjectDatas(PLACEABLE_OBJECT_TYPE_OBJECT))
    {
        V_Assert::RaiseAndBreak(u"objectResourceID < pDoc->m_EditorObjectManager.GetNumObjectDatas( "
                                u"PLACEABLE_OBJECT_TYPE_OBJECT )",
                                V_THIS_FILE, __LINE__, u"");
        return false;
    }
    m_FloorTextureResourceID = pVariant->m_FloorTexture;
    m_WallTextureResourceID = pVariant->m_WallTexture;
    // V_MAX_ULONG stands for no texture and passes. Any other value out of range is raised, but
    // unlike a bad object row it does not stop the room from being built.
    if (m_FloorTextureResourceID != V_MAX_ULONG && m_FloorTextureResourceID >= doc.m_NumEditorTextureDatas)
        V_Assert::RaiseAndBreak(u"m_FloorTextureResourceID < pDoc->m_NumEditorTextureDatas", V_THIS_FILE, __LINE__,
                                u"");
    if (m_WallTextureResourceID != V_MAX_ULONG && m_WallTextureResourceID >= doc.m_NumEditorTextureDatas)
        V_Assert::RaiseAndBreak(u"m_WallTextureResourceID < pDoc->m_NumEditorTextureDatas", V_THIS_FILE, __LINE__,
                                u"");
    m_GUID = guid;
    m_PlaceableType = PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM;
    // The room's object is an ordinary object of its Objects row: model, name, impassability and player.
    Editor_Object* pObject = hub.BuildRowObject(objectRow, doc.TakeNextGUID(), player, terrainLayer);
    if (pObject == nullptr)
        return false;
    // From here the room owns the object and deletes it when it is replaced or the room goes.
    SetRoomObject(pObject);
    // Must come before CreateCaps, because new caps take their layer from the room.
    SetTerrainLayer(terrainLayer);
    return true;
}

// Stops at the first cap that fails, leaving the caps made before it in the lists. A model that
// has joints but no connection joint succeeds with no caps.
bool Editor_DungeonRoom::CreateCaps()
{
    const V_Model* pModel = m_pDungeonRoomObject != nullptr ? m_pDungeonRoomObject->GetModel() : nullptr;
    if (m_pDoc == nullptr || pModel == nullptr)
    {
        V_Assert::RaiseAndBreak(m_pDoc == nullptr ? u"pDoc" : u"pModel", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const uint32_t totalJoints = pModel->GetJointCount();
    if (totalJoints == 0)
    {
        V_Assert::RaiseAndBreak(u"totalJoints > 0", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // The flag is tested as a bit, so a joint that carries other flags too still gets its cap.
    for (uint32_t joint = 0; joint < totalJoints; ++joint)
        if ((pModel->GetJointFlags(joint) & DUNGEON_CONNECTION_JOINT_FLAG) != 0 && !AddCapAtJoint(joint))
            return false;
    return true;
}

// Registers the cap, builds its piece, then fits the piece to the room's joint. A false return can
// leave the cap in both lists, with or without a piece, so the caller must not delete it
// separately.
bool Editor_DungeonRoom::AddCapAtJoint(uint32_t joint)
{
    Editor_DungeonManager* pManager = DungeonManagerOf(m_pDoc);
    if (pManager == nullptr || m_pDungeonRoomObject == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    auto* pCap = V_NewObject<Editor_DungeonRoomCap>(V_THIS_FILE, __LINE__);
    pCap->SetTerrainLayer(GetTerrainLayer());
    pCap->SetGUID(m_pDoc->TakeNextGUID());
    // The room's GUID and the joint index together identify the cap's piece when RemoveCapObjectAt
    // is called.
    pCap->m_RoomGUID = m_GUID;
    pCap->m_RoomVariantResourceID = m_DungeonRoomVariantResourceID;
    // BuildCapObject chooses the piece from this state, so it has to be set before that call.
    pCap->m_ConnectionState = DUNGEON_CAP_CLOSED;
    pCap->m_JointIndex = joint;
    pCap->m_IsSnapTarget = false;
    // A free cap owns its piece. Between two linked caps this flag tells which side holds the
    // shared one.
    pCap->m_OwnsCapObject = true;
    // The cap goes into two lists, so removing it means taking it out of both, as RemoveAllCaps
    // does.
    InsertPlaceableByGUID(m_CapList, pCap);
    InsertPlaceableByGUID(pManager->GetAllCaps(), pCap);
    // The cap is the room's from here on: a cap without its piece is taken down with the room.
    if (!BuildCapObject(*pCap, GetTerrainLayer()))
        return false;
    pManager->JoinCuller(*pCap);

    V_Matrix roomJoint;
    Editor_DungeonManager::GetJointTransform(*m_pDungeonRoomObject, roomJoint, joint);
    const uint32_t attachJoint = pCap->GetAttachJoint();
    // Without an attach joint there is nothing to line up with the room's joint, so the cap cannot
    // be placed.
    if (attachJoint == V_MAX_ULONG)
    {
        V_Assert::RaiseAndBreak(u"capAttachJoint != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    V_Matrix capJoint;
    Editor_DungeonManager::GetJointTransform(*pCap->m_pCapObject, capJoint, attachJoint);
    V_Matrix world;
    // Combines the piece's attach joint with the room's joint to find where the cap stands. Both
    // transforms are read before the piece moves, and the order of the factors matters because
    // matrix products do not commute.
    world.Multiply(capJoint, roomJoint);
    V_Vector position;
    world.GetTranslation(position);
    V_Quat rotation;
    world.GetRotation(rotation);
    pCap->MoveWithObject(position);
    pCap->SetRotation(rotation);
    // The piece and the cap each take the room's scale in a call of their own.
    pCap->m_pCapObject->SetScale(GetScale());
    pCap->SetScale(GetScale());
    // Culler and bounds come last, since they depend on the final position, rotation and scale.
    pCap->UpdateCuller();
    pCap->UpdateBounds();
    return true;
}

// Picks a piece by the variant's style and the cap's connection state. The cap changes only on
// success. An earlier piece is not removed here but simply replaced in the pointer, so it must be
// dealt with before the call.
bool Editor_DungeonRoom::BuildCapObject(Editor_DungeonRoomCap& cap, uint32_t terrainLayer)
{
    Editor_DungeonManager* pManager = DungeonManagerOf(m_pDoc);
    const Editor_DungeonRoomVariantData* pVariant =
        pManager != nullptr ? pManager->GetVariantRow(m_DungeonRoomVariantResourceID) : nullptr;
    if (pVariant == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_DungeonRoomVariantResourceID < totalDungeonRoomVariantsDatas", V_THIS_FILE,
                                __LINE__, u"");
        return false;
    }
    // Starts as no row, so that a style with no fitting piece can be told from a piece whose
    // object could not be built.
    uint32_t row = V_MAX_ULONG;
    Editor_Object* pObject = pManager->CreateCapObjectForStyle(pVariant->m_DungeonStyleVariant, cap.m_ConnectionState,
                                                               GetPlayer(), m_pDoc->TakeNextGUID(), terrainLayer, row);
    if (row == V_MAX_ULONG)
    {
        V_Assert::RaiseAndBreak(u"dungeonCapResourceID != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (pObject == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pCapObject", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    pObject->SetTerrainLayer(terrainLayer);
    cap.m_pCapObject = pObject;
    cap.m_DungeonCapResourceID = row;
    return true;
}

// Works in two passes. The first settles the pieces while every cap of the room still exists; the
// second takes the caps out of the lists and deletes them.
void Editor_DungeonRoom::RemoveAllCaps()
{
    Editor_DungeonManager* pManager = DungeonManagerOf(m_pDoc);
    if (pManager == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDungeonManager", V_THIS_FILE, __LINE__, u"");
        return;
    }
    for (auto* node = m_CapList.GetHeadNode(); node != nullptr; node = node->next)
    {
        Editor_DungeonRoomCap& cap = *node->element;
        if (cap.IsLinked())
        {
            // The partner is the cap in the linked room that links back to this one, hence both
            // GUIDs.
            Editor_DungeonRoomCap* pPartner = pManager->GetCapLinkedTo(cap.m_LinkedRoomGUID, m_GUID);
            if (pPartner == nullptr)
                V_Assert::RaiseAndBreak(u"pCapToUnlink", V_THIS_FILE, __LINE__, u"");
            else
            {
                // The shared piece tells the style and the player the freed partner's wall takes.
                Editor_DungeonRoomCap& holder = pPartner->m_OwnsCapObject ? *pPartner : cap;
                // Row and player are read before any removal, because the piece they come from may
                // be gone afterwards.
                const uint32_t oldRow = holder.m_DungeonCapResourceID;
                const int32_t player = holder.m_pCapObject != nullptr ? holder.m_pCapObject->GetPlayer() : GetPlayer();
                if (holder.m_pCapObject == nullptr)
                    V_Assert::RaiseAndBreak(u"pCapObject", V_THIS_FILE, __LINE__, u"");
                // Only a piece the partner owns is removed here. If this room's cap owns it, the
                // removal further down takes it.
                if (pPartner->m_OwnsCapObject)
                    pManager->RemoveCapObjectAt(pPartner->m_RoomGUID, pPartner->m_JointIndex);
                // The partner is made free and closed before it gets a new piece, so if no wall
                // can be made it is still unlinked, only without a piece.
                pPartner->m_LinkedRoomGUID = V_MAX_ULONG;
                pPartner->m_ConnectionState = DUNGEON_CAP_CLOSED;
                pPartner->m_OwnsCapObject = true;
                pPartner->m_pCapObject = nullptr;
                const Editor_DungeonCapObjectData* pOldRow = pManager->GetCapRow(oldRow);
                if (pOldRow == nullptr)
                    V_Assert::RaiseAndBreak(u"currentDungeonCapResourceID < totalDungeonCapDatas", V_THIS_FILE,
                                            __LINE__, u"");
                else
                {
                    // Looks for a wall in the style of the old shared piece. If that was row 5
                    // with style 2, the result is the first style 2 row marked as a wall.
                    const uint32_t newRow =
                        pManager->FindCapObjectRow(pOldRow->m_DungeonStyleVariant, true, false, false);
                    Editor_Object* pWall = pManager->CreateCapObjectForRow(newRow, player, m_pDoc->TakeNextGUID(),
                                                                           pPartner->GetTerrainLayer());
                    if (pWall == nullptr)
                        V_Assert::RaiseAndBreak(u"pNewCapObject", V_THIS_FILE, __LINE__, u"");
                    else
                    {
                        pPartner->m_pCapObject = pWall;
                        pPartner->m_DungeonCapResourceID = newRow;
                        // The partner already stands here; the move is for the new wall, which has
                        // to be brought to the partner's place. Rotation and scale follow for the
                        // same reason.
                        pPartner->MoveWithObject(pPartner->GetPosition());
                        pPartner->SetRotation(pPartner->GetRotation());
                        pWall->SetScale(pPartner->GetScale());
                        pPartner->UpdateBounds();
                    }
                }
            }
        }
        // When the partner owned the shared piece, this cap only drops its pointer, so the piece
        // is not removed twice.
        if (cap.m_OwnsCapObject && cap.m_pCapObject != nullptr)
            pManager->RemoveCapObjectAt(m_GUID, cap.m_JointIndex);
        cap.m_pCapObject = nullptr;
    }
    // Deletion comes last in each round, because the name and the GUID are still read from the
    // cap.
    while (Editor_DungeonRoomCap* pCap = m_CapList.RemoveHead())
    {
        pManager->ForgetPiece(pCap);
        pCap->RemoveFromCuller();
        V_String name;
        pCap->GetName(name);
        // Gives the name back, so a later placeable can use it.
        m_pDoc->m_UsedNames.Remove(name);
        // A cap missing from the manager's list is raised, but it is deleted all the same.
        if (RemovePlaceableByGUID(pManager->GetAllCaps(), pCap->GetGUID()) == nullptr)
            V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
        V_DeleteObject(pCap);
    }
}

bool Editor_DungeonRoom::ContainsCap(uint32_t capGUID) const
{
    return FindPlaceableNode(m_CapList, capGUID) != nullptr;
}

// The argument is the joint's index in the model, not a place in the list. With caps on joints 2
// and 5, joint 1 gives null.
Editor_DungeonRoomCap* Editor_DungeonRoom::GetCapAtJoint(uint32_t joint) const
{
    for (auto* node = m_CapList.GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->m_JointIndex == joint)
            return node->element;
    return nullptr;
}

void Editor_DungeonRoom::MoveTo(const V_Vector& position)
{
    if (m_pDungeonRoomObject != nullptr)
        m_pDungeonRoomObject->SetPosition(position);
    Editor_LitPlaceable::SetPosition(position);
}

void Editor_DungeonRoom::TurnTo(float x, float y, float z)
{
    if (m_pDungeonRoomObject != nullptr)
        m_pDungeonRoomObject->SetRotationAngles(x, y, z);
    SetRotationAngles(x, y, z);
}

bool Editor_DungeonRoom::IsOnMap(const CMedDoc* pDoc, const V_Vector& position)
{
    if (pDoc == nullptr)
        return false;
    const float width = pDoc->m_LevelSystem.GetTopLayerWidth();
    const float depth = pDoc->m_LevelSystem.GetTopLayerDepth();
    // The lower edges belong to the map and the upper ones do not: with a width of 100, x = 0 is
    // accepted and x = 100 is refused.
    return position.x >= 0.0f && position.x < width && position.y >= 0.0f && position.y < depth;
}

// Each piece is tested just before it moves, so a refusal can leave some caps shifted and the room
// behind. A caller that wants to go back needs SavePositions2 beforehand and RestorePositions2
// afterwards.
bool Editor_DungeonRoom::TranslatePieces(const V_Vector& offset)
{
    for (auto* node = m_CapList.GetHeadNode(); node != nullptr; node = node->next)
    {
        Editor_DungeonRoomCap& cap = *node->element;
        const V_Vector position = cap.GetPosition() + offset;
        if (!IsOnMap(m_pDoc, position))
            return false;
        cap.MoveWithObject(position);
    }
    const V_Vector position = GetPosition() + offset;
    if (!IsOnMap(m_pDoc, position))
        return false;
    MoveTo(position);
    return true;
}

// Turns positions about a vertical axis through the centre and turns the pieces by the same angle.
// A half turn about (10, 10) takes a cap at (12, 10) to (8, 10). As with TranslatePieces, a
// refusal leaves the earlier caps turned.
bool Editor_DungeonRoom::RotateAround(const V_Vector& centre, float degrees)
{
    V_Quat turn;
    turn.SetAxisAngle(V_Vector(0.0f, 0.0f, 1.0f), degrees * PLACEABLE_DEGREES_TO_RADIANS);
    const auto turned = [&](const V_Vector& position)
    {
        // The rotation works about the origin, so the centre is subtracted first and added back
        // afterwards; the height offset is unchanged.
        V_Vector offset = position - centre;
        turn.RotateVector(offset);
        return centre + offset;
    };
    for (auto* node = m_CapList.GetHeadNode(); node != nullptr; node = node->next)
    {
        Editor_DungeonRoomCap& cap = *node->element;
        const V_Vector position = turned(cap.GetPosition());
        if (!IsOnMap(m_pDoc, position))
            return false;
        cap.MoveWithObject(position);
        V_Quat rotation = cap.GetRotation();
        // The turn is combined with the cap's present rotation, so the cap keeps its facing
        // relative to the room.
        V_Quat::MultiplyInto(turn, rotation);
        cap.SetRotation(rotation);
    }
    const V_Vector position = turned(GetPosition());
    if (!IsOnMap(m_pDoc, position))
        return false;
    MoveTo(position);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    GetRotationAngles(x, y, z);
    // The room keeps angles where the caps keep quaternions, so the turn is simply added to z. The
    // sum is not wrapped here: 350 plus 20 is passed on as 370.
    TurnTo(x, y, z + degrees);
    return true;
}

void Editor_DungeonRoom::SavePositions()
{
    SetSavedPosition(GetPosition());
    // The object is given the room's position, not its own, so the two saved values agree.
    if (m_pDungeonRoomObject != nullptr)
        m_pDungeonRoomObject->SetSavedPosition(GetPosition());
    for (auto* node = m_CapList.GetHeadNode(); node != nullptr; node = node->next)
        node->element->SetSavedPosition(node->element->GetPosition());
}

void Editor_DungeonRoom::SaveRotations()
{
    // The object's rotation is not saved separately.
    SetSavedRotationAngles(m_RotationAngles[0], m_RotationAngles[1], m_RotationAngles[2]);
    for (auto* node = m_CapList.GetHeadNode(); node != nullptr; node = node->next)
        node->element->SetSavedRotation(node->element->GetRotation());
}

// Fills a second slot apart from the one SavePositions uses, so both can be held at once;
// RestorePositions2 reads this one.
void Editor_DungeonRoom::SavePositions2()
{
    SetSavedPosition2(GetPosition());
    if (m_pDungeonRoomObject != nullptr)
        m_pDungeonRoomObject->SetSavedPosition2(GetPosition());
    for (auto* node = m_CapList.GetHeadNode(); node != nullptr; node = node->next)
        node->element->SetSavedPosition2(node->element->GetPosition());
}

void Editor_DungeonRoom::SaveRotations2()
{
    SetSavedRotationAngles2(m_RotationAngles[0], m_RotationAngles[1], m_RotationAngles[2]);
    for (auto* node = m_CapList.GetHeadNode(); node != nullptr; node = node->next)
        node->element->SetSavedRotation2(node->element->GetRotation());
}

// Needs an earlier SavePositions2. No map test is made, as the pieces return to places they have
// already held.
void Editor_DungeonRoom::RestorePositions2()
{
    V_Vector position;
    GetSavedPosition2(position);
    MoveTo(position);
    for (auto* node = m_CapList.GetHeadNode(); node != nullptr; node = node->next)
    {
        node->element->GetSavedPosition2(position);
        node->element->MoveWithObject(position);
    }
}

// Restores facing only. RotateAround also moves the pieces, so undoing it takes RestorePositions2
// as well.
void Editor_DungeonRoom::RestoreRotations2()
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    GetSavedRotationAngles2(x, y, z);
    // TurnTo sets the object's angles too, which is why no separate saved rotation is needed for
    // it.
    TurnTo(x, y, z);
    V_Quat rotation;
    for (auto* node = m_CapList.GetHeadNode(); node != nullptr; node = node->next)
    {
        node->element->GetSavedRotation2(rotation);
        node->element->SetRotation(rotation);
    }
}

void Editor_DungeonRoom::ReplaceWalkableMesh(CMedDoc& doc, Editor_Object& object)
{
    // The old mesh is released, deleted and cleared before the new one is built, so the object
    // never points at a freed mesh. An object without a mesh goes straight to the build.
    if (WalkableMesh* pOld = object.GetWalkableMesh())
    {
        pOld->Free();
        V_DeleteObject(pOld);
        object.SetWalkableMesh(nullptr);
    }
    object.BuildWalkableMesh(doc);
}
