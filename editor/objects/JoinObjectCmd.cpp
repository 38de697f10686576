/*
 * Works out a joint's place in the world and places a new object there, joined to the parent. Init
 * checks the place and records what the new object needs; Execute places it through the embedded
 * command and writes the joins on both sides; UnExecute takes the parent's join away and then the
 * object. Parent and child are kept by GUID and looked up on each run, so the command holds no
 * pointer to an object that undo or redo may have replaced.
 */
#include "editor/objects/JoinObjectCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/shell/RasterView.h"
#include "game/Level.h"

#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "v_modelsystem/data/V_SkeletonData.h"
#include "v_modelsystem/instance/V_Model.h"
#include "v_modelsystem/instance/V_Skeleton.h"

namespace
{
constexpr int32_t kJoinObjectIcon = 11;
} // namespace

JoinObjectCmd::JoinObjectCmd()
{
    m_Name = u"Join Object";
    m_IconIndex = kJoinObjectIcon;
    m_JointPosition.Set(0.0f, 0.0f, 0.0f);
    m_Scale.Set(0.0f, 0.0f, 0.0f);
}

void JoinObjectCmd::GetJointWorldTransform(const Editor_Object& object, uint32_t jointIndex, V_Vector& position,
                                           V_Quat& rotation)
{
    // The offset stays zero when there is no model, skeleton or valid joint, which makes the
    // resulting position the object's own.
    V_Vector jointPosition(0.0f, 0.0f, 0.0f);
    V_Quat jointRotation;
    const V_Model* pModel = object.GetModel();
    const V_Skeleton* pSkeleton = pModel != nullptr ? pModel->GetSkeleton() : nullptr;
    const V_SkeletonData* pSkeletonData = pSkeleton != nullptr ? pSkeleton->GetSkeletonData() : nullptr;
    // Joint -1 is the object's origin.
    if (pSkeletonData != nullptr && jointIndex != V_MAX_ULONG)
    {
        if (jointIndex < pSkeletonData->GetJointCount())
        {
            V_Matrix restPose;
            pSkeleton->GetOriginalPoseTransform(jointIndex, restPose);
            restPose.GetTranslation(jointPosition);
            const V_Vector& scale = pModel->GetScale();
            // The rest pose is unscaled, so its offset is stretched axis by axis: (0, 0, 2) in a
            // model scaled (1, 1, 1.5) becomes (0, 0, 3). The joint's rotation is left as it is.
            jointPosition.Set(jointPosition.x * scale.x, jointPosition.y * scale.y, jointPosition.z * scale.z);
            pModel->GetJointOriginalRotation(jointIndex, jointRotation);
        }
        else
            V_Assert::RaiseAndBreak(u"jointIndex < pSkeletonData->GetJointCount()", V_THIS_FILE, __LINE__, u"");
    }
    const V_Matrix joint(jointPosition, jointRotation);
    const V_Matrix placed(object.GetPosition(), object.GetRotation());
    V_Matrix world;
    // Joint first, then placement, so that the offset turns with the object before being moved to
    // it. An offset of (0, 0, 3) on an unrotated object at (10, 20, 0) ends at (10, 20, 3); the
    // other order would turn the object's position about the joint.
    world.Multiply(joint, placed);
    world.GetTranslation(position);
    world.GetRotation(rotation);
}

bool JoinObjectCmd::Init(CMedDoc* pDoc, Editor_Object* pParent, uint32_t jointIndex, uint32_t objectTypeRow)
{
    if (!TakeDocument(pDoc, pParent, u"pParentObject"))
        return false;
    V_Vector position;
    V_Quat rotation;
    GetJointWorldTransform(*pParent, jointIndex, position, rotation);
    const float width = pDoc->m_LevelSystem.GetTopLayerWidth();
    const float depth = pDoc->m_LevelSystem.GetTopLayerDepth();
    // Both ends are allowed: on a layer 64 wide, x may be 0 to 63, and 63.5 is refused. Written as
    // a negated test, it also refuses a position that is not a number, for which each comparison
    // is false.
    if (!(position.x >= 0.0f && position.x <= width - 1.0f && position.y >= 0.0f && position.y <= depth - 1.0f))
        return false;
    m_JointPosition = position;
    m_JointRotation = rotation;

    Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;
    const EditorObjectData* pObjectData = hub.GetPlaceableData(objectTypeRow, PLACEABLE_OBJECT_TYPE_OBJECT);
    if (!Found(pObjectData, u"pObjectData"))
        return true;
    // The first model of the type: the row's own model, or that of its model event's first variant.
    int32_t modelResourceID = -1;
    // V_MAX_ULONG marks a row without a model of its own. The model event's index is then checked
    // against the table's size before the first of its model resources is read.
    if (pObjectData->m_ModelID != V_MAX_ULONG)
        modelResourceID = static_cast<int32_t>(pObjectData->m_ModelID);
    else if (pObjectData->m_ModelEventID < pDoc->m_NumEditorModelEventDatas && pDoc->m_pEditorModelEventData != nullptr)
        modelResourceID = pDoc->m_pEditorModelEventData[pObjectData->m_ModelEventID].m_ModelResourceIDs[0];
    else if (!Found(nullptr, u"pModelEventData"))
        return true;
    m_ObjectTypeRow = objectTypeRow;
    m_ParentGUID = pParent->GetGUID();
    m_JointIndex = jointIndex;
    m_Scale = pParent->GetScale();
    m_Player = pParent->GetPlayer();
    m_ModelVariant = 1;
    m_ModelResourceID = modelResourceID;
    return true;
}

bool JoinObjectCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    auto* pParent = dynamic_cast<Editor_Object*>(hub.FindItem(m_ParentGUID));
    if (!Found(pParent, u"pParentObject"))
        return false;
    // InitAttached is passed no type, so the hub's current type and row are set to the new
    // object's beforehand, on a redo as well.
    hub.m_CurrentType = PLACEABLE_OBJECT_TYPE_OBJECT;
    hub.m_CurrentTypeIndex = m_ObjectTypeRow;
    if (!m_IsPlaceCmdSetUp)
    {
        m_PlaceObjectCmd.InitAttached(m_pDoc, m_JointPosition, m_JointRotation, m_Scale,
                                      static_cast<uint32_t>(m_ModelVariant), static_cast<uint32_t>(m_ModelResourceID),
                                      m_Player);
        m_IsPlaceCmdSetUp = true;
    }
    // Nothing has been written to the parent yet, so a refused placement leaves its joins and
    // master mark untouched.
    if (!m_PlaceObjectCmd.Execute())
        return false;
    // Looked up anew after each placement, because a redo goes through the place command again.
    auto* pChild = dynamic_cast<Editor_Object*>(hub.FindItem(m_PlaceObjectCmd.GetGUID()));
    if (!Found(pChild, u"pChildObject"))
        return false;
    pParent->SetMaster(true);
    pChild->SetMaster(false);
    pChild->SetGroupMaster(m_ParentGUID);
    pChild->ApplyTypeCloudMapping(*m_pDoc);
    // Both entries carry the parent's joint index and differ only in the GUID. With joint 3,
    // parent 40 and child 57, the parent gets {3, 57} and the child {3, 40}.
    pParent->AddJoin({static_cast<int32_t>(m_JointIndex), pChild->GetGUID()});
    pChild->AddJoin({static_cast<int32_t>(m_JointIndex), m_ParentGUID});
    m_ChildGUID = pChild->GetGUID();
    return ExecuteChildren();
}

bool JoinObjectCmd::UnExecute()
{
    if (!CheckDocument(true))
        return false;
    auto* pParent = dynamic_cast<Editor_Object*>(m_pDoc->m_EditorObjectManager.FindItem(m_ParentGUID));
    if (!Found(pParent, u"pParentObject"))
        return false;
    // The child's GUID is set only near the end of Execute, so this value means that no join has
    // been completed.
    if (m_ChildGUID == V_MAX_ULONG)
        return Found(nullptr, u"m_ChildGUID != V_MAX_ULONG");
    // The parent's entry goes while the child still exists, so that its list does not name an
    // object that has been removed.
    pParent->RemoveJoin(m_ChildGUID);
    if (!m_PlaceObjectCmd.UnExecute())
        return false;
    return UnExecuteChildren();
}
