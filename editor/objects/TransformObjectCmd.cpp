/*
 * Moves, turns and resizes one placed object and carries along what depends on its place. Execute
 * snaps the stored new state where the type asks for it, applies it, and on the first run turns
 * the objects hung at a master's joints into child commands, which then run like this one.
 * UnExecute takes the children back and calls Restore, which Execute also uses to refuse a move.
 * Both lift the object's impassability before changing the transform and lay it again afterwards.
 */
#include "editor/objects/TransformObjectCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/JoinObjectCmd.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"

#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "v_decal/V_DecalManager.h"
#include "v_modelsystem/instance/V_Model.h"
#include "win32/Win32Time.h"

namespace
{
constexpr int32_t kTransformObjectIcon = 11;
// The command's own fields in the 32-bit layout the history's limit counts.
constexpr uint32_t kTransformObjectFixedSize = 100;

// A snap-to-grid type turns in quarter turns only.
float SnapToQuarterTurn(float z)
{
    // Limits between two turns go to the one nearer zero: 45 gives 0, 135 gives 90 and -135 gives
    // -90, while 100 gives 90. Angles outside -180 to 180 come back unchanged.
    if (z >= -180.0f && z < -135.0f)
        return -180.0f;
    if (z >= -135.0f && z < -45.0f)
        return -90.0f;
    if (z >= -45.0f && z <= 45.0f)
        return 0.0f;
    if (z > 45.0f && z <= 135.0f)
        return 90.0f;
    if (z > 135.0f && z <= 180.0f)
        return 180.0f;
    return z;
}

// The nearest multiple of the step; a remainder of half the step or more rounds up.
uint32_t RoundToStep(uint32_t value, uint32_t step)
{
    // A step of zero would divide by zero below, so the value is kept.
    if (step == 0)
        return value;
    const uint32_t remainder = value % step;
    // With a step of 4, 5 leaves remainder 1 and goes down to 4; 6 leaves 2, and as 4 is not below
    // 4 it goes up to 8.
    return remainder * 2 < step ? value - remainder : value - remainder + step;
}
} // namespace

TransformObjectCmd::TransformObjectCmd()
    : TransformItemCmd(u"Transform Object", kTransformObjectIcon, kTransformObjectFixedSize)
{
}

void TransformObjectCmd::InitKind(Editor_Placeable& item)
{
    // Init has already stored angles, which cannot stand in for a free rotation, so the quaternion
    // is kept beside them and the flag decides which of the two ApplyRotation uses.
    item.GetSavedRotation(m_OldRotation);
    m_HasQuaternionRotation = item.HasQuaternionRotation();
    if (m_HasQuaternionRotation)
    {
        m_NewRotation = item.GetRotation();
        m_NewAngles[0] = m_NewAngles[1] = m_NewAngles[2] = 0.0f;
    }
}

// Both pointers may be used only after true; when just the type row is missing, pObject is already
// set although the result is false.
bool TransformObjectCmd::FindObject(Editor_Object*& pObject, const EditorObjectData*& pObjectData) const
{
    const Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    pObject = dynamic_cast<Editor_Object*>(hub.FindItem(m_GUID));
    if (!Found(pObject, u"pObject"))
        return false;
    pObjectData = hub.GetPlaceableData(pObject->GetTypeIndex(), pObject->GetPlaceableType());
    return Found(pObjectData, u"pObjectData");
}

// Overwrites x and y of m_NewPosition and keeps z, so a redo starts from the snapped place.
// Without a terrain the position stays unsnapped and Execute still goes on.
void TransformObjectCmd::SnapPosition(const Editor_Object& object, const EditorObjectData& objectData)
{
    const Editor_Terrain* pEditorTerrain = object.GetEditorTerrain();
    if (!Found(pEditorTerrain, u"pEditorTerrain"))
        return;
    const V_Terrain* pActualTerrain = pEditorTerrain->GetTerrain();
    if (!Found(pActualTerrain, u"pActualTerrain"))
        return;
    uint32_t column = 0;
    uint32_t row = 0;
    pActualTerrain->GetClosestVertexIndices(column, row, m_NewPosition.x, m_NewPosition.y);
    if (objectData.m_IsTerrainLinked)
    {
        // Texture corners lie this many vertices apart, so the closest vertex is rounded again:
        // with 4 tiles per texture, column 6 becomes 8.
        const uint32_t tilesPerTexture = pActualTerrain->GetNumTilesAcrossPerTexture(0);
        column = RoundToStep(column, tilesPerTexture);
        row = RoundToStep(row, tilesPerTexture);
    }
    // Vertex indices serve directly as world coordinates, one unit per vertex.
    m_NewPosition.x = static_cast<float>(column);
    m_NewPosition.y = static_cast<float>(row);
}

void TransformObjectCmd::ApplyRotation(Editor_Object& object, const float angles[3], const V_Quat& rotation)
{
    // The qualified call picks the base class's quaternion form, past the object's own SetRotation
    // that takes angles.
    if (m_HasQuaternionRotation)
        object.Editor_Placeable::SetRotation(rotation);
    else
        object.SetRotation(angles[0], angles[1], angles[2]);
    // The ground decal is projected from above and turns the other way round.
    if (const HVDECAL hDecal = object.GetObjectDecal())
    {
        // The angle is in degrees and the decal wants radians: a turn of 90 gives about -1.571. A
        // missing decal does not stop the command.
        V_Decal* pDecal = m_pDoc->m_ObjectDecalManager.GetDecal(hDecal);
        if (Found(pDecal, u"pDecal"))
            pDecal->SetRotation(-angles[2] * PLACEABLE_DEGREES_TO_RADIANS);
    }
}

// Call it once position, rotation and scale are set, as the surface is built from the object as it
// then stands.
void TransformObjectCmd::RebuildWalkableMesh(Editor_Object& object, const EditorObjectData& objectData)
{
    if (!objectData.m_IsWalkable)
        return;
    object.FreeWalkableMesh();
    object.BuildWalkableMesh(*m_pDoc);
}

void TransformObjectCmd::MakeJoinedChildren(Editor_Object& master)
{
    const Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    for (auto* node = master.GetJoins().GetHeadNode(); node; node = node->next)
    {
        const Editor_ObjectJoin& join = node->element;
        // An object hung below another names its own parent among its joins, at the parent's joint: the parent is
        // not carried to it.
        if (join.m_GUID == master.GetGroupMasterGUID() && join.m_GUID != master.GetGUID())
            continue;
        // A join whose object cannot be found is passed over after the assertion, so the other
        // joined objects still follow the master.
        Editor_Placeable* pJoined = hub.FindItem(join.m_GUID);
        if (!Found(pJoined, u"pJoinedObject"))
            continue;
        auto* pChild = dynamic_cast<Editor_Object*>(pJoined);
        if (pChild == nullptr || !pChild->IsJoined())
            continue;
        // The child's present transform goes into its saved snapshots before it is moved, because
        // Init takes the old state from them. Done after the move, an undo would leave the child
        // at the joint.
        float angles[3] = {};
        pChild->GetRotationAngles(angles[0], angles[1], angles[2]);
        pChild->SetSavedPosition(pChild->GetPosition());
        pChild->SetSavedRotationAngles(angles[0], angles[1], angles[2]);
        pChild->SetSavedRotation(pChild->GetRotation());
        pChild->SetSavedScale(pChild->GetScale());
        V_Vector position;
        V_Quat rotation;
        JoinObjectCmd::GetJointWorldTransform(master, static_cast<uint32_t>(join.m_JointIndex), position, rotation);
        pChild->SetPosition(position);
        pChild->Editor_Placeable::SetRotation(rotation);
        // Init comes after the move and so reads the joint's transform as the new state. The
        // command is only queued here; Execute runs it straight after, and a child that is itself
        // a master then gathers its own joined objects.
        auto* pCmd = V_NewObject<TransformObjectCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(pChild, m_pDoc);
        m_ChildCmds.AddTail(pCmd);
    }
}

bool TransformObjectCmd::Execute()
{
    if (!CheckDocument(false))
        return false;
    Editor_Object* pObject = nullptr;
    const EditorObjectData* pObjectData = nullptr;
    if (!FindObject(pObject, pObjectData))
        return false;
    if (LeavesDungeonRooms(*pObject))
    {
        Restore(*pObject, *pObjectData);
        return false;
    }
    // Lifted before the transform changes and laid again after SetScale, so that the new footprint
    // comes from the final place, turn and size.
    pObject->ApplyImpassability(false, 0);
    if (pObjectData->m_SnapsToGrid)
        SnapPosition(*pObject, *pObjectData);
    pObject->SetPosition(m_NewPosition);
    pObject->SetSavedPosition2(m_NewPosition);
    // Written back to the stored angle, so a redo applies the same quarter turn.
    if (pObjectData->m_SnapsToGrid)
        m_NewAngles[2] = SnapToQuarterTurn(m_NewAngles[2]);
    ApplyRotation(*pObject, m_NewAngles, m_NewRotation);
    pObject->SetScale(m_NewScale);
    pObject->ApplyImpassability(true, 0);
    RebuildWalkableMesh(*pObject, *pObjectData);
    pObject->ApplyTypeCloudMapping(*m_pDoc);
    V_Model* pModel = pObject->GetModel();
    // A missing model skips only this refresh; the command goes on to the children.
    if (Found(pModel, u"pModel"))
    {
        // Effects hung on the model start again where it now stands.
        pModel->RemoveEffectAttachments(true);
        pModel->UpdateEx(GetTickCount(), V_Matrix(m_NewPosition), false);
    }
    // Joint places are read from the master, so this waits until it stands in its final transform.
    // Without the flag each redo would add the same children again.
    if (pObject->IsJoined() && pObject->IsMaster() && !m_ChildrenMade)
    {
        MakeJoinedChildren(*pObject);
        m_ChildrenMade = true;
    }
    return ExecuteChildren();
}

bool TransformObjectCmd::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(true))
        return false;
    Editor_Object* pObject = nullptr;
    const EditorObjectData* pObjectData = nullptr;
    if (!FindObject(pObject, pObjectData))
        return false;
    Restore(*pObject, *pObjectData);
    return true;
}

// Shared by undo and by a refused Execute. It does not touch the stored new state, so the command
// can still be redone.
void TransformObjectCmd::Restore(Editor_Object& object, const EditorObjectData& objectData)
{
    object.ApplyImpassability(false, 0);
    object.SetPosition(m_OldPosition);
    object.Translate(V_Vector(0.0f, 0.0f, 0.0f));
    object.SetSavedPosition2(m_OldPosition);
    ApplyRotation(object, m_OldAngles, m_OldRotation);
    object.SetScale(m_OldScale);
    RebuildWalkableMesh(object, objectData);
    object.ApplyTypeCloudMapping(*m_pDoc);
    object.ApplyImpassability(true, 0);
}
