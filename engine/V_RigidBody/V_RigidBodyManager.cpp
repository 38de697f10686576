/*
 * Lends rigid bodies out of fixed arrays, one pool per shape, and works out how a particle
 * responds to the bodies near it. Init must run before bodies can be created, and Shutdown ends
 * the life of every body lent out. For collisions, CollectCandidates first narrows a caller's list
 * to the bodies that meet a box, then GetCollisionResultParticle tests single particles against
 * that shared list until it is cleared or collected again. The pools, their walk positions and the
 * candidate list are one shared state, so separate users of it affect each other.
 */
#include "V_RigidBody/V_RigidBodyManager.h"

#include "V_Standard/containers/V_PoolList.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Fatal.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// One kind's bodies: an array allocated at start, lent out through a pool list.
template <typename Body> class RigidBodyPool
{
public:
    // The two texts are kept as pointers and used in Give's assertions, so they must outlive the
    // pool; the ones passed here are literals.
    RigidBodyPool(const char16_t* pointerName, const char16_t* missingMessage)
        : m_PointerName(pointerName), m_MissingMessage(missingMessage)
    {
    }

    void Init(uint32_t capacity)
    {
        // Lets Init be called again: the old array is freed first, which ends all bodies lent from
        // it.
        Shutdown();
        m_pBodies = V_NewArray<Body>(capacity, V_THIS_FILE, __LINE__);
        m_List.Init(capacity);
        // The list holds addresses into the array, so the array must not move or be freed while
        // the list is in use.
        for (uint32_t i = 0; i < capacity; ++i)
            m_List.AddToPool(&m_pBodies[i]);
    }

    void Shutdown()
    {
        if (!m_pBodies)
            return;
        // Resets bodies straight from the array, whether or not they were given back. The size is
        // read from the list, so this comes before Destroy.
        for (uint32_t i = 0; i < m_List.GetPoolSize(); ++i)
            m_pBodies[i].Release();
        m_List.Destroy();
        V_DeleteArray(m_pBodies);
        // A null array marks the pool as closed: Take, GetFirst and GetNext then return null, and
        // a second Shutdown does nothing.
        m_pBodies = nullptr;
    }

    // Returns null before Init, so callers check the result before filling in the body. The node
    // handle is dropped because Give finds the body again by its pointer.
    Body* Take()
    {
        typename V_PoolList<Body>::Node* hNode = nullptr;
        return m_pBodies ? m_List.Acquire(hNode) : nullptr;
    }

    void Give(Body* pBody)
    {
        if (!pBody)
            V_Assert::RaiseAndBreak(m_PointerName, V_THIS_FILE, __LINE__, u"");
        // Tested again so that a null pointer goes no further if execution continues after the
        // assertion.
        if (!pBody)
            return;
        typename V_PoolList<Body>::Node* hCur = m_pBodies ? m_List.RemovePtr(pBody) : nullptr;
        V_ASSERT_MSG(hCur, m_MissingMessage);
        // Only a body found in the list is reset; one given back twice raises the assertion and is
        // otherwise left alone.
        if (hCur)
            pBody->Release();
    }

    Body* GetFirst() { return m_pBodies ? m_List.GetFirst() : nullptr; }
    // The walk position is held in the list, so each kind supports one walk at a time. Without a
    // current position the answer is null, not a new start.
    Body* GetNext() { return m_pBodies && m_List.GetIterator() ? m_List.GetNext() : nullptr; }

private:
    Body* m_pBodies = nullptr;
    V_PoolList<Body> m_List;
    const char16_t* m_PointerName;
    const char16_t* m_MissingMessage;
};

struct RigidBodyManagerState
{
    RigidBodyPool<V_RigidPlane> m_Planes{u"pRigidPlane", u"RigidPlane node doesn't exist, already deleted?"};
    RigidBodyPool<V_RigidSphere> m_Spheres{u"pRigidSphere", u"RigidSphere node doesn't exist, already deleted?"};
    RigidBodyPool<V_RigidCylinder> m_Cylinders{u"pRigidCylinder",
                                               u"RigidCylinder node doesn't exist, already deleted?"};
    RigidBodyPool<V_RigidCapsule> m_Capsules{u"pRigidCapsule", u"RigidCapsule node doesn't exist, already deleted?"};
    RigidBodyPool<V_RigidBox> m_Boxes{u"pRigidBox", u"RigidBox node doesn't exist, already deleted?"};
    // Borrowed pointers to bodies from the caller's list. Destroying a body does not take it out
    // of here, so collect or clear again before the next particle test.
    V_PointerList<V_RigidBody> m_Candidates;
};

// Built on first use with empty pools; the arrays come later, in Init.
RigidBodyManagerState& RigidBodyManager()
{
    static RigidBodyManagerState state;
    return state;
}

// Passes a null body straight through, so a create call that gets no body returns null.
template <typename Body> Body* RigidBodyCopyInto(Body* pBody, const Body& source)
{
    if (pBody)
        pBody->CopyFrom(source);
    return pBody;
}
} // namespace

void V_RigidBodyManager::Init()
{
    RigidBodyManagerState& state = RigidBodyManager();
    state.m_Planes.Init(V_RIGID_PLANE_POOL_SIZE);
    state.m_Spheres.Init(V_RIGID_SPHERE_POOL_SIZE);
    state.m_Cylinders.Init(V_RIGID_CYLINDER_POOL_SIZE);
    state.m_Capsules.Init(V_RIGID_CAPSULE_POOL_SIZE);
    state.m_Boxes.Init(V_RIGID_BOX_POOL_SIZE);
    state.m_Candidates.Init(64, 64);
}

void V_RigidBodyManager::Shutdown()
{
    RigidBodyManagerState& state = RigidBodyManager();
    // Emptied first, so that the list does not hold pointers to bodies whose arrays are freed
    // below.
    state.m_Candidates.FreeAll();
    state.m_Planes.Shutdown();
    state.m_Spheres.Shutdown();
    state.m_Cylinders.Shutdown();
    state.m_Capsules.Shutdown();
    state.m_Boxes.Shutdown();
}

V_RigidSphere* V_RigidBodyManager::CreateRigidSphere(const V_RigidSphere& body)
{
    return RigidBodyCopyInto(RigidBodyManager().m_Spheres.Take(), body);
}

V_RigidSphere* V_RigidBodyManager::CreateRigidSphere(const V_Vector& centre, float radius)
{
    // Create expects a body whose created flag is clear, which is the state Give leaves behind.
    V_RigidSphere* pBody = RigidBodyManager().m_Spheres.Take();
    if (pBody)
        pBody->Create(centre, radius);
    return pBody;
}

// The pointer must come from the sphere pool and still be lent out; anything else ends in one of
// Give's assertions.
void V_RigidBodyManager::DestroyRigidSphere(V_RigidSphere* pRigidSphere)
{
    RigidBodyManager().m_Spheres.Give(pRigidSphere);
}

V_RigidSphere* V_RigidBodyManager::GetFirstRigidSphere()
{
    return RigidBodyManager().m_Spheres.GetFirst();
}

V_RigidSphere* V_RigidBodyManager::GetNextRigidSphere()
{
    return RigidBodyManager().m_Spheres.GetNext();
}

V_RigidBox* V_RigidBodyManager::CreateRigidBox(const V_RigidBox& body)
{
    return RigidBodyCopyInto(RigidBodyManager().m_Boxes.Take(), body);
}

V_RigidBox* V_RigidBodyManager::CreateRigidBox(const V_Vector& centre, const V_Vector& halfDims,
                                               const V_Quat& rotation)
{
    V_RigidBox* pBody = RigidBodyManager().m_Boxes.Take();
    if (pBody)
        pBody->Create(centre, halfDims, rotation);
    return pBody;
}

void V_RigidBodyManager::DestroyRigidBox(V_RigidBox* pRigidBox)
{
    RigidBodyManager().m_Boxes.Give(pRigidBox);
}

// Start a walk here and continue with GetNextRigidBox until it returns null.
V_RigidBox* V_RigidBodyManager::GetFirstRigidBox()
{
    return RigidBodyManager().m_Boxes.GetFirst();
}

V_RigidBox* V_RigidBodyManager::GetNextRigidBox()
{
    return RigidBodyManager().m_Boxes.GetNext();
}

V_RigidPlane* V_RigidBodyManager::CreateRigidPlane(const V_RigidPlane& body)
{
    return RigidBodyCopyInto(RigidBodyManager().m_Planes.Take(), body);
}

V_RigidPlane* V_RigidBodyManager::CreateRigidPlane(const V_Vector& normal, float distance)
{
    V_RigidPlane* pBody = RigidBodyManager().m_Planes.Take();
    if (pBody)
        pBody->Create(normal, distance);
    return pBody;
}

void V_RigidBodyManager::DestroyRigidPlane(V_RigidPlane* pRigidPlane)
{
    RigidBodyManager().m_Planes.Give(pRigidPlane);
}

V_RigidPlane* V_RigidBodyManager::GetFirstRigidPlane()
{
    return RigidBodyManager().m_Planes.GetFirst();
}

V_RigidPlane* V_RigidBodyManager::GetNextRigidPlane()
{
    return RigidBodyManager().m_Planes.GetNext();
}

V_RigidCylinder* V_RigidBodyManager::CreateRigidCylinder(const V_RigidCylinder& body)
{
    return RigidBodyCopyInto(RigidBodyManager().m_Cylinders.Take(), body);
}

// The length is the whole axis, centred on the position, so a length of 2 reaches 1 to each side.
V_RigidCylinder* V_RigidBodyManager::CreateRigidCylinder(const V_Vector& position, const V_Quat& rotation,
                                                         float radius, float length)
{
    V_RigidCylinder* pBody = RigidBodyManager().m_Cylinders.Take();
    if (pBody)
        pBody->Create(position, rotation, radius, length);
    return pBody;
}

void V_RigidBodyManager::DestroyRigidCylinder(V_RigidCylinder* pRigidCylinder)
{
    RigidBodyManager().m_Cylinders.Give(pRigidCylinder);
}

V_RigidCylinder* V_RigidBodyManager::GetFirstRigidCylinder()
{
    return RigidBodyManager().m_Cylinders.GetFirst();
}

V_RigidCylinder* V_RigidBodyManager::GetNextRigidCylinder()
{
    return RigidBodyManager().m_Cylinders.GetNext();
}

V_RigidCapsule* V_RigidBodyManager::CreateRigidCapsule(const V_RigidCapsule& body)
{
    return RigidBodyCopyInto(RigidBodyManager().m_Capsules.Take(), body);
}

// The length leaves out the caps: radius 1 and length 2 make a capsule 4 long from tip to tip.
V_RigidCapsule* V_RigidBodyManager::CreateRigidCapsule(const V_Vector& position, const V_Quat& rotation, float radius,
                                                       float length)
{
    V_RigidCapsule* pBody = RigidBodyManager().m_Capsules.Take();
    if (pBody)
        pBody->Create(position, rotation, radius, length);
    return pBody;
}

void V_RigidBodyManager::DestroyRigidCapsule(V_RigidCapsule* pRigidCapsule)
{
    RigidBodyManager().m_Capsules.Give(pRigidCapsule);
}

V_RigidCapsule* V_RigidBodyManager::GetFirstRigidCapsule()
{
    return RigidBodyManager().m_Capsules.GetFirst();
}

V_RigidCapsule* V_RigidBodyManager::GetNextRigidCapsule()
{
    return RigidBodyManager().m_Capsules.GetNext();
}

bool V_RigidBodyManager::CollectCandidates(const V_BBox& box, V_PointerList<V_RigidBody>& bodies)
{
    V_PointerList<V_RigidBody>& candidates = RigidBodyManager().m_Candidates;
    // Each call replaces the earlier result, so candidates from two boxes do not add up.
    candidates.RemoveAll();
    for (auto* node = bodies.GetHeadNode(); node; node = node->next)
    {
        V_RigidBody* pBody = node->element;
        V_ASSERT(pBody);
        // The kind is checked before the virtual call, so a body with an unknown type is passed
        // over here, while the particle test below treats one as fatal.
        if (pBody && pBody->GetType() <= V_RIGID_BODY_TYPE_LAST && pBody->IntersectsBox(box))
            candidates.AddTail(pBody);
    }
    return !candidates.IsEmpty();
}

void V_RigidBodyManager::ClearCandidates()
{
    RigidBodyManager().m_Candidates.RemoveAll();
}

uint32_t V_RigidBodyManager::GetCandidateCount()
{
    return RigidBodyManager().m_Candidates.GetSize();
}

// Adds up the pushes of all bodies hit but averages their velocities. Pushes (0, 0.1, 0) and (0.2,
// 0, 0) give (0.2, 0.1, 0); velocities (0, 2, 0) and (4, 0, 0) add to (4, 2, 0) and are halved to
// (2, 1, 0).
bool V_RigidBodyManager::GetCollisionResultParticle(const V_Vector& position, const V_Vector& velocity,
                                                    V_Vector& impulse, V_Vector& newVelocity)
{
    // Cleared before the inputs are read, so the outputs must not be the same vectors as position
    // or velocity. When nothing is hit they stay zero, so a caller should keep its own velocity on
    // false.
    impulse.Clear();
    newVelocity.Clear();
    V_PointerList<V_RigidBody>& candidates = RigidBodyManager().m_Candidates;
    if (candidates.IsEmpty())
        return false;
    uint32_t hits = 0;
    for (auto* node = candidates.GetHeadNode(); node; node = node->next)
    {
        V_RigidBody* pBody = node->element;
        if (pBody->GetType() > V_RIGID_BODY_TYPE_LAST)
            V_Fatal::FatalExit(u"INVALID RIGID BODY TYPE!\r\n", u"V_RigidBodyManager::GetCollisionResultParticle",
                               V_THIS_FILE, __LINE__);
        V_Vector bodyImpulse;
        V_Vector bodyVelocity;
        // Every body sees the original position and velocity, not the result of the body before
        // it. The two locals are used only on a hit, because a miss leaves them unset.
        if (pBody->CollideWithParticle(position, velocity, bodyImpulse, bodyVelocity))
        {
            impulse += bodyImpulse;
            newVelocity += bodyVelocity;
            ++hits;
        }
    }
    // Guards the division when no candidate was hit.
    if (hits != 0)
        newVelocity *= 1.0f / static_cast<float>(hits);
    const V_Vector& restitutionImpulse = impulse;
    const V_Vector& restitutionVelocity = newVelocity;
    // A magnitude is below zero for no real vector, but a NaN fails the comparison, so these catch
    // a result that is not a number.
    V_ASSERT(restitutionImpulse.Magnitude () >= 0);
    V_ASSERT(restitutionVelocity.Magnitude() >= 0);
    return hits != 0;
}
