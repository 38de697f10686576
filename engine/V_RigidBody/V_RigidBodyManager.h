#pragma once
// The pooled rigid bodies of placed models, one fixed pool per kind, and the cloth's collision queries over a list
// of candidate bodies. The manager owns the pooled bodies; bodies a model's data builds belong to their owner.

#include "V_RigidBody/V_RigidBox.h"
#include "V_RigidBody/V_RigidCapsule.h"
#include "V_RigidBody/V_RigidCylinder.h"
#include "V_RigidBody/V_RigidPlane.h"
#include "V_RigidBody/V_RigidSphere.h"
#include "V_Standard/containers/V_PointerList.h"

inline constexpr uint32_t V_RIGID_PLANE_POOL_SIZE = 6;
inline constexpr uint32_t V_RIGID_SPHERE_POOL_SIZE = 60;
inline constexpr uint32_t V_RIGID_CYLINDER_POOL_SIZE = 60;
inline constexpr uint32_t V_RIGID_CAPSULE_POOL_SIZE = 200;
inline constexpr uint32_t V_RIGID_BOX_POOL_SIZE = 200;

class V_RigidBodyManager
{
public:
    V_RigidBodyManager() = delete;

    static void Init();
    static void Shutdown();

    // Each Create takes a free body of the kind (null when the pool is used up): the copy form copies the given
    // body into it, the parameter form creates it. Destroy gives a body in use back.
    static V_RigidSphere* CreateRigidSphere(const V_RigidSphere& body);
    static V_RigidSphere* CreateRigidSphere(const V_Vector& centre, float radius);
    static void DestroyRigidSphere(V_RigidSphere* pRigidSphere);
    static V_RigidSphere* GetFirstRigidSphere();
    static V_RigidSphere* GetNextRigidSphere();

    static V_RigidBox* CreateRigidBox(const V_RigidBox& body);
    static V_RigidBox* CreateRigidBox(const V_Vector& centre, const V_Vector& halfDims, const V_Quat& rotation);
    static void DestroyRigidBox(V_RigidBox* pRigidBox);
    static V_RigidBox* GetFirstRigidBox();
    static V_RigidBox* GetNextRigidBox();

    static V_RigidPlane* CreateRigidPlane(const V_RigidPlane& body);
    static V_RigidPlane* CreateRigidPlane(const V_Vector& normal, float distance);
    static void DestroyRigidPlane(V_RigidPlane* pRigidPlane);
    static V_RigidPlane* GetFirstRigidPlane();
    static V_RigidPlane* GetNextRigidPlane();

    static V_RigidCylinder* CreateRigidCylinder(const V_RigidCylinder& body);
    static V_RigidCylinder* CreateRigidCylinder(const V_Vector& position, const V_Quat& rotation, float radius,
                                                float length);
    static void DestroyRigidCylinder(V_RigidCylinder* pRigidCylinder);
    static V_RigidCylinder* GetFirstRigidCylinder();
    static V_RigidCylinder* GetNextRigidCylinder();

    static V_RigidCapsule* CreateRigidCapsule(const V_RigidCapsule& body);
    static V_RigidCapsule* CreateRigidCapsule(const V_Vector& position, const V_Quat& rotation, float radius,
                                              float length);
    static void DestroyRigidCapsule(V_RigidCapsule* pRigidCapsule);
    static V_RigidCapsule* GetFirstRigidCapsule();
    static V_RigidCapsule* GetNextRigidCapsule();

    // The candidates become the bodies of the list that come near the box; true when there are any.
    static bool CollectCandidates(const V_BBox& box, V_PointerList<V_RigidBody>& bodies);
    static void ClearCandidates();
    static uint32_t GetCandidateCount();
    // Every candidate the point collides with: impulse is the sum of their pushes, velocity the mean of their new
    // velocities. Both zero, and false, when nothing is hit.
    static bool GetCollisionResultParticle(const V_Vector& position, const V_Vector& velocity, V_Vector& impulse,
                                           V_Vector& newVelocity);
};
