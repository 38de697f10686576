#pragma once
// One collision shape of a model definition, placed relative to the model or to one joint of its skeleton. It owns
// a description body of the shape's class; the model instance turns it into a live body of the rigid-body manager.

#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_StringFixed.h"

#include <cstdint>

class V_File;
class V_RigidBody;

// The parent link type of a shape that follows a joint; any other value means the model itself.
inline constexpr int32_t V_MODEL_RIGID_BODY_PARENT_JOINT = 1;

class V_ModelRigidBodyData
{
public:
    V_ModelRigidBodyData() = default;
    V_ModelRigidBodyData(const V_ModelRigidBodyData& other) { *this = other; }
    V_ModelRigidBodyData& operator=(const V_ModelRigidBodyData& other);
    ~V_ModelRigidBodyData();

    void Clear();
    // A new description of the kind in its default shape (sphere 0, box 1, cylinder 3, capsule 4) or none (-1).
    // Any other kind is reported and leaves the entry without a shape, type -1.
    void SetType(int32_t type);

    // Version 1.0: the header fields, then the description's own record unless the type is -1.
    bool Write(V_File& file) const;
    bool Read(V_File& file);

    int32_t GetType() const { return m_Type; }
    V_RigidBody* GetRigidBody() const { return m_pRigidBody; }
    void GetPosition(V_Vector& position) const { position = m_Position; }
    void SetPosition(const V_Vector& position) { m_Position = position; }
    void GetRotation(V_Quat& rotation) const { rotation = m_Rotation; }
    void SetRotation(const V_Quat& rotation) { m_Rotation = rotation; }
    int32_t GetParentLinkType() const { return m_ParentLinkType; }
    int32_t GetParentLinkIndex() const { return m_ParentLinkIndex; }
    void SetParentLink(int32_t type, int32_t index)
    {
        m_ParentLinkType = type;
        m_ParentLinkIndex = index;
    }
    void GetName(V_String& name) const { name = m_Name; }
    void SetName(const char16_t* name) { m_Name = name; }

    // Whether the kind is one a model may carry (-1 included).
    static bool IsSupportedType(int32_t type);

private:
    // An undescribed body of the kind, or null for -1 and the kinds a model may not carry.
    static V_RigidBody* NewRigidBody(int32_t type);
    void DeleteRigidBody();

    V_Vector m_Position;
    V_Quat m_Rotation;
    int32_t m_Type = -1;
    V_String32 m_Name;
    int32_t m_ParentLinkType = -1;
    int32_t m_ParentLinkIndex = -1;
    V_RigidBody* m_pRigidBody = nullptr;
};
