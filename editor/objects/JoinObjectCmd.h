#pragma once
// Hanging a new object at a joint of a placed one as one history step: the new object is placed through an embedded
// place command at the joint's world transform, the parent becomes the group's master, and the two name each other
// in their lists of joins, so that moving the parent later carries the child along.

#include "editor/document/UndoableCmd.h"
#include "editor/objects/PlaceObjectCmd.h"

#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class Editor_Object;

class JoinObjectCmd : public UndoableCmd
{
public:
    JoinObjectCmd();

    // Works out where the joint of the parent stands in the world; false, nothing more kept, when that is off the
    // top layer's map. Otherwise keeps the parent, the joint and the type row, and takes the parent's scale and
    // player and the type's first model for the new object (it goes on the current layer, the parent's).
    bool Init(CMedDoc* pDoc, Editor_Object* pParent, uint32_t jointIndex, uint32_t objectTypeRow);
    // Places the new object (under the same GUID on every redo) and joins it to the parent; false, nothing
    // changed, when the parent is gone or the object cannot be placed.
    bool Execute() override;
    // The parent lets go of the child and the child goes; false, nothing changed, when the parent is gone.
    bool UnExecute() override;

    uint32_t GetChildGUID() const { return m_ChildGUID; }

    // The world position and rotation of the object's joint: the joint's rest pose in the model, its position
    // scaled by the model's scale, under the object's rotation and position (not its scale); joint -1 is the
    // object's origin. The rest pose is read
    // rather than the model's current pose, which is still all zero before a model is first drawn.
    static void GetJointWorldTransform(const Editor_Object& object, uint32_t jointIndex, V_Vector& position,
                                       V_Quat& rotation);

private:
    uint32_t m_ParentGUID = V_MAX_ULONG;
    uint32_t m_JointIndex = V_MAX_ULONG;
    uint32_t m_ObjectTypeRow = V_MAX_ULONG;
    V_Vector m_JointPosition;
    V_Quat m_JointRotation;
    uint32_t m_ChildGUID = V_MAX_ULONG;
    V_Vector m_Scale;
    int32_t m_Player = -1;
    int32_t m_ModelVariant = -1;
    int32_t m_ModelResourceID = -1;
    PlaceObjectCmd m_PlaceObjectCmd;
    // The embedded command draws its GUID when set up: it is set up once so that a redo makes the child under the
    // GUID later commands name it by.
    bool m_IsPlaceCmdSetUp = false;
};
