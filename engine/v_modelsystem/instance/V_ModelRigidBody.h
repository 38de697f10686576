#pragma once
// The live counterpart of one rigid body of a model definition: a body lent by the rigid-body manager, copied from
// the definition's description, so that particles and cloth collide with the placed model. The model places it
// every update; the manager owns the body, the instance only takes and gives it back.

#include <cstdint>

class V_ModelRigidBodyData;
class V_RigidBody;

class V_ModelRigidBody
{
public:
    V_ModelRigidBody() = default;
    V_ModelRigidBody(const V_ModelRigidBody& other) { *this = other; }
    // A copy takes a body of its own from the manager, with the source's parameters.
    V_ModelRigidBody& operator=(const V_ModelRigidBody& other);
    ~V_ModelRigidBody() { Destroy(); }

    // Takes a body like the data's description; a data entry without a shape, or a manager without a free body,
    // leaves the instance without one. Always true.
    bool Init(const V_ModelRigidBodyData* pRigidBodyData);
    // Gives the body back to the manager.
    void Destroy();
    void Reset();

    V_RigidBody* GetRigidBody() const { return m_pRigidBody; }
    // The model clears the flag of every body at the start of its update pass and sets it once it has placed one.
    bool IsUpdated() const { return m_IsUpdated != 0; }
    void SetUpdated(bool isUpdated) { m_IsUpdated = isUpdated ? 1 : 0; }

private:
    V_RigidBody* m_pRigidBody = nullptr;
    uint8_t m_IsUpdated = 0;
};
