/*
 * Carries changes made to a cap over to the piece object that shows it, then applies them to the
 * cap through the base class. Rotation, selection, highlight and position reach the piece only
 * while the cap owns it, so a cap that shares its partner's piece leaves it alone. Bounds flow the
 * other way, from the owned piece to the cap. Drawing asks only for a piece, owned or not.
 */
#include "editor/dungeons/Editor_DungeonRoomCap.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/DungeonPieceBounds.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

#include "V_Standard/system/V_Assert.h"
#include "v_modelsystem/instance/V_Model.h"

Editor_DungeonRoomCap::Editor_DungeonRoomCap()
{
    m_PlaceableType = PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM_CAP;
}

Editor_DungeonRoomCap::~Editor_DungeonRoomCap() = default;

void Editor_DungeonRoomCap::AddToVisibleList()
{
    if (CMedDoc* pDoc = GetActiveDocument())
        pDoc->m_EditorObjectManager.AddToVisibleList(this);
}

void Editor_DungeonRoomCap::Reset()
{
    m_RoomGUID = V_MAX_ULONG;
    m_RoomVariantResourceID = V_MAX_ULONG;
    m_LinkedRoomGUID = V_MAX_ULONG;
    m_JointIndex = V_MAX_ULONG;
    m_DungeonCapResourceID = V_MAX_ULONG;
    m_pCapObject = nullptr;
    m_ConnectionState = V_MAX_ULONG;
    m_IsSnapTarget = false;
    // True with no piece set, so ownership alone does not prove there is a piece; users of the
    // flag test the pointer as well.
    m_OwnsCapObject = true;
}

void Editor_DungeonRoomCap::Draw()
{
    if (m_pCapObject != nullptr)
        m_pCapObject->Draw();
}

bool Editor_DungeonRoomCap::IntersectsSegment(const V_Vector& start, const V_Vector& end)
{
    return m_OwnsCapObject && m_pCapObject != nullptr && m_pCapObject->IntersectsSegment(start, end);
}

void Editor_DungeonRoomCap::SetRotation(const V_Quat& rotation)
{
    if (m_OwnsCapObject && m_pCapObject != nullptr)
        m_pCapObject->SetRotation(rotation);
    // Runs with or without an owned piece, so a sharing cap still takes the rotation itself.
    Editor_LitPlaceable::SetRotation(rotation);
}

void Editor_DungeonRoomCap::SetSelected(bool selected)
{
    if (m_OwnsCapObject && m_pCapObject != nullptr)
        m_pCapObject->SetSelected(selected);
    Editor_LitPlaceable::SetSelected(selected);
}

void Editor_DungeonRoomCap::SetHighlighted(bool highlighted)
{
    if (m_OwnsCapObject && m_pCapObject != nullptr)
        m_pCapObject->SetHighlighted(highlighted);
    Editor_LitPlaceable::SetHighlighted(highlighted);
}

void Editor_DungeonRoomCap::UpdateBounds()
{
    if (!m_OwnsCapObject || m_pCapObject == nullptr)
        return;
    // Without model data there is nothing to measure, so the cap keeps the bounds it had.
    if (m_pCapObject->GetModel() == nullptr || m_pCapObject->GetModel()->GetModelData() == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pModelData", V_THIS_FILE, __LINE__, u"");
        return;
    }
    CopyDungeonPieceBounds(*this, *m_pCapObject);
}

uint32_t Editor_DungeonRoomCap::GetAttachJoint() const
{
    if (!m_OwnsCapObject || m_pCapObject == nullptr)
        return V_MAX_ULONG;
    const V_Model* pModel = m_pCapObject->GetModel();
    if (pModel == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pModel", V_THIS_FILE, __LINE__, u"");
        return V_MAX_ULONG;
    }
    const uint32_t totalJoints = pModel->GetJointCount();
    if (totalJoints == 0)
    {
        V_Assert::RaiseAndBreak(u"totalJoints > 0", V_THIS_FILE, __LINE__, u"");
        return V_MAX_ULONG;
    }
    // The lowest flagged index wins: flags 0, 0x8000000 and 0x8000000 on joints 0 to 2 give 1.
    // Finding none is an ordinary result and raises no assertion.
    for (uint32_t joint = 0; joint < totalJoints; ++joint)
        if ((pModel->GetJointFlags(joint) & DUNGEON_CONNECTION_JOINT_FLAG) != 0)
            return joint;
    return V_MAX_ULONG;
}

void Editor_DungeonRoomCap::MoveWithObject(const V_Vector& position)
{
    if (m_OwnsCapObject && m_pCapObject != nullptr)
        m_pCapObject->SetPosition(position);
    Editor_LitPlaceable::SetPosition(position);
}
