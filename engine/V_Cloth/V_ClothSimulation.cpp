// The forces, constraints, normals and box of one cloth; the manager walks the sub-steps.
#include "V_Cloth/V_ClothClass.h"

#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Self-collision is skipped when every node normal lies within the half-space of one of these.
const V_Vector kClothHalfSpaceDirections[14] = {
    V_Vector(-1, 0, 0), V_Vector(1, 0, 0),   V_Vector(0, -1, 0),  V_Vector(0, 1, 0),  V_Vector(0, 0, -1),
    V_Vector(0, 0, 1),  V_Vector(1, 1, 1),   V_Vector(1, 1, -1),  V_Vector(1, -1, 1), V_Vector(1, -1, -1),
    V_Vector(-1, 1, 1), V_Vector(-1, 1, -1), V_Vector(-1, -1, 1), V_Vector(-1, -1, -1)};

// The result rests on the two node pointers alone: a spring missing either end is refused, so
// callers may dereference both nodes after a true result.
bool ClothSpringNodesActive(const V_ClothSpring& spring)
{
    const V_ClothNode* pNode1 = spring.m_pNode1;
    const V_ClothNode* pNode2 = spring.m_pNode2;
    V_ASSERT(pNode1);
    V_ASSERT(pNode2);
    if (!pNode1 || !pNode2)
        return false;
    // Activity is only asserted and does not change the result.
    V_ASSERT(pNode1->m_IsActive);
    V_ASSERT(pNode2->m_IsActive);
    return true;
}
} // namespace

// Each level adds one kind of spring to those below it: under 2 neither bend nor shear springs
// act, 2 adds bend, 3 and above add shear too. Structural springs fall to the default and act at
// every level, since they hold the cloth together.
bool V_ClothClass::IsSpringActive(const V_ClothSpring& spring, uint32_t springLOD) const
{
    switch (spring.m_Type)
    {
    case V_SPRING_TYPE_SHEAR:
        return springLOD >= 3;
    case V_SPRING_TYPE_BEND:
        return springLOD >= 2;
    default:
        return true;
    }
}

// The order matters: the external forces assign each active node's force, dropping the previous
// sub-step's sum, and the two later passes add to it. Run after them, the first pass would wipe
// their work.
void V_ClothClass::ComputeForces(uint32_t springLOD, const V_Vector& wind)
{
    V_ASSERT(m_IsCreated);
    V_ASSERT(springLOD >= V_SPRING_LOD_FIRST && springLOD <= V_SPRING_LOD_LAST);
    if (!m_IsCreated)
        return;
    AccumulateExternalForces(wind);
    ApplySpringForces(springLOD);
    ApplySelfCollision();
}

void V_ClothClass::AccumulateExternalForces(const V_Vector& wind)
{
    V_ASSERT(m_IsCreated);
    if (!m_IsCreated)
        return;
    const V_ClothProperties& p = m_Properties;
    for (uint32_t i = 0; i < m_NumClothNodes; ++i)
    {
        V_ClothNode& node = m_pClothNodes[i];
        if (!node.m_IsActive)
            continue;
        V_ClothNodePhysics& physics = *node.m_pPhysics;
        // An assignment, not an addition: this is where the force accumulator starts afresh. A
        // node of zero mass gets no gravity here.
        physics.m_Force = p.m_Gravity * physics.m_Mass;
        if (p.m_Drag > 0.0f)
            physics.m_Force -= physics.m_Velocity * p.m_Drag;
        if (!p.m_WindEnabled)
            continue;
        // Both winds may be enabled together, and then they add up with the node's own velocity.
        V_Vector a = physics.m_Velocity;
        if (p.m_UseGlobalWind)
            a += wind;
        if (p.m_UseLocalWind)
            a += p.m_LocalWind;
        const float magnitude = a.Magnitude();
        if (magnitude > 0.0001f)
        {
            // Scaling by its own length makes the vector's length the square of the speed, so 3
            // becomes 9 and the pressure grows quadratically.
            a *= magnitude;
            // Only the part along the normal pushes, so air passing along the surface does
            // nothing. The normal enters twice, so flipping it leaves the force unchanged.
            physics.m_Force -= node.m_Normal * (a.Dot(node.m_Normal) * p.m_WindFactor);
        }
    }
}

// Each spring adds a damped pull or push along the line between its ends, equal and opposite, so
// springs alone never change the cloth's total momentum.
void V_ClothClass::ApplySpringForces(uint32_t springLOD)
{
    for (uint32_t i = 0; i < m_NumSprings; ++i)
    {
        const V_ClothSpring& spring = m_pSprings[i];
        const bool pSpringOn = spring.m_IsOn != 0;
        if (!pSpringOn || !IsSpringActive(spring, springLOD))
            continue;
        if (!ClothSpringNodesActive(spring))
            continue;
        V_ClothNodePhysics& a = *spring.m_pNode1->m_pPhysics;
        V_ClothNodePhysics& b = *spring.m_pNode2->m_pPhysics;
        V_Vector d = a.m_Position - b.m_Position;
        // The floor keeps the divisions below finite when two nodes coincide; the direction is
        // then zero and no force results.
        const float length = std::max(d.Magnitude(), 0.001f);
        // Positive while the ends move apart. The direction is not yet of unit length here, so the
        // value also grows with the spring's length.
        float u = (a.m_Velocity - b.m_Velocity).Dot(d);
        // Beyond 1 in either direction the damping term is squared with its sign kept: 3 becomes 9
        // and -3 becomes -9, while smaller values stay linear.
        if (u > 1.0f)
            u = u * u;
        else if (u < -1.0f)
            u = -u * u;
        // A negative force pulls the ends together. With length 2, rest length 1.5, stiffness 10
        // and no relative motion it is -(0.5 * 10) = -5. The clamp bounds what one stiff or badly
        // stretched spring can add in a sub-step.
        const float force =
            std::clamp(-(spring.m_Damping / length * u + (length - spring.m_RestLength) * spring.m_Stiffness),
                       -100.0f, 100.0f);
        d *= 1.0f / length;
        a.m_Force += d * force;
        b.m_Force -= d * force;
    }
}

// A cheap test on the normals comes first, because the pair loop after it grows with the square of
// the node count.
void V_ClothClass::ApplySelfCollision()
{
    V_ASSERT(m_IsCreated);
    if (!m_IsCreated || !m_Properties.m_SelfCollision)
        return;
    bool kept[14];
    std::fill_n(kept, 14, true);
    uint32_t left = 14;
    // A direction survives only while its dot product with each normal is above zero; the walk
    // ends early once none is left. A zero normal rules out all 14 at once.
    for (uint32_t i = 0; i < m_NumClothNodes && left > 0; ++i)
        for (int d = 0; d < 14; ++d)
            if (kept[d] && kClothHalfSpaceDirections[d].Dot(m_pClothNodes[i].m_Normal) <= 0.0f)
            {
                kept[d] = false;
                --left;
            }
    // One surviving direction means the whole cloth faces roughly one way, so it is taken not to
    // be folded onto itself.
    if (left > 0)
        return;
    // About the diagonal of a square cell. It is squared so pairs can be compared without a square
    // root: a node distance of 0.1 gives 0.141 and a reach of about 0.0199.
    const float spacing = m_Properties.m_DefaultNodeDistance * 1.41f;
    const float reach = spacing * spacing;
    // Signed 64-bit indices let the neighbour tests go below zero in the first rows without
    // wrapping around.
    const int64_t columns = m_Properties.m_ClothColumns;
    for (int64_t j = 0; j < m_NumClothNodes; ++j)
    {
        for (int64_t i = 0; i < j; ++i)
        {
            // Grid neighbours are near each other by construction and are left to the springs.
            // With 10 columns, node 25 skips 24, 23, 5 and 14 to 16.
            if (i == j - 1 || i == j + 1 || i == j - 2 || i == j + 2 || i == j - 2 * columns || i == j + 2 * columns ||
                (i >= j - columns - 1 && i <= j - columns + 1) || (i >= j + columns - 1 && i <= j + columns + 1))
                continue;
            V_ClothNodePhysics& a = m_pClothNodesPhysics[i];
            V_ClothNodePhysics& b = m_pClothNodesPhysics[j];
            V_Vector n = a.m_Position - b.m_Position;
            const float p = reach - n.MagnitudeSquared();
            if (p <= 0.0f)
                continue;
            n.Normalize();
            const float s = (a.m_Velocity - b.m_Velocity).Dot(n);
            // Pairs already separating are left alone, so the repulsion only brakes and reverses
            // an approach.
            if (s >= 0.0f)
                continue;
            // Negative by construction, so subtracting it pushes the first node away from the
            // second. With p 0.5, s -1 and two unit masses it is 1.5 * -3 * 2 = -9.
            const float f = (p - s) * -3.0f * (a.m_Mass + b.m_Mass);
            a.m_Force -= n * f;
            b.m_Force += n * f;
        }
    }
}

// Moves the ends of overlong structural springs directly instead of through forces. Springs are
// handled one after another on live positions, so mending one may stretch its neighbour; hence the
// repeated passes. The result belongs to the last pass run, and is 0 once a pass finds nothing to
// correct.
float V_ClothClass::SatisfyStretchConstraints(uint32_t maximumPasses)
{
    V_ASSERT(m_IsCreated);
    if (!m_IsCreated)
        return 0.0f;
    float largest = 0.0f;
    bool corrected = true;
    for (uint32_t pass = 0; corrected && pass < maximumPasses; ++pass)
    {
        corrected = false;
        largest = 0.0f;
        for (uint32_t i = 0; i < m_NumSprings; ++i)
        {
            const V_ClothSpring& spring = m_pSprings[i];
            if (spring.m_Type != V_SPRING_TYPE_STRUCTURAL || !spring.m_IsOn || !ClothSpringNodesActive(spring))
                continue;
            V_ClothNodePhysics& a = *spring.m_pNode1->m_pPhysics;
            V_ClothNodePhysics& b = *spring.m_pNode2->m_pPhysics;
            V_Vector d = a.m_Position - b.m_Position;
            // With rest length 1, a maximum stretch of 1.1 and a length of 1.3 the excess is 0.2;
            // two free ends then move 0.1 each.
            const float excess = d.Magnitude() - m_Properties.m_MaxStretch * spring.m_RestLength;
            if (excess <= 0.0f)
                continue;
            corrected = true;
            largest = std::max(largest, excess * spring.m_RestLength);
            d.SetMagnitude(excess);
            // A mass of zero or less marks a node that must not move, so the other end takes the
            // whole correction.
            const bool aPinned = a.m_Mass <= 0.0f;
            const bool bPinned = b.m_Mass <= 0.0f;
            if (aPinned)
            {
                if (!bPinned)
                {
                    b.m_Position += d;
                    b.m_Velocity += d;
                }
            }
            else if (bPinned)
            {
                a.m_Position -= d;
                a.m_Velocity -= d;
            }
            else
            {
                const V_Vector half = d * 0.5f;
                a.m_Position -= half;
                a.m_Velocity -= half;
                b.m_Position += half;
                b.m_Velocity += half;
            }
        }
    }
    return largest;
}

// Takes the normal from the first pair of neighbours that both exist and are active, not an
// average over the faces. It reads current positions, so it belongs after the nodes have moved.
void V_ClothClass::ComputeNormals()
{
    V_ASSERT(m_IsCreated);
    if (!m_IsCreated)
        return;
    for (uint32_t i = 0; i < m_NumClothNodes; ++i)
    {
        V_ClothNode& node = m_pClothNodes[i];
        if (!node.m_IsActive)
            continue;
        // The pairs run round the node in one direction, so whichever is used, the normal comes
        // out on the same side of the cloth.
        const V_ClothNode* pairs[4][2] = {{node.m_pLeft, node.m_pDown},
                                          {node.m_pDown, node.m_pRight},
                                          {node.m_pRight, node.m_pUp},
                                          {node.m_pUp, node.m_pLeft}};
        // A node without a complete pair keeps this zero normal.
        node.m_Normal.Clear();
        for (const auto& pair : pairs)
        {
            if (!pair[0] || !pair[1] || !pair[0]->m_IsActive || !pair[1]->m_IsActive)
                continue;
            const V_Vector& p = node.m_pPhysics->m_Position;
            V_Vector n = V_Cross(pair[0]->m_pPhysics->m_Position - p, pair[1]->m_pPhysics->m_Position - p);
            n.Normalize();
            node.m_Normal = -n;
            break;
        }
    }
}

void V_ClothClass::UpdateBoundingBox(bool force)
{
    // Resetting first means each early return leaves an empty box, not a stale one.
    m_BoundingBox.Reset();
    if (!(force || m_Properties.m_SelfCollision || m_Properties.m_RigidBodyCollision) || !m_pClothNodesPhysics ||
        m_NumClothNodes == 0 || m_NumClothNodes == 0xFFFFFFFFu)
        return;
    const V_Vector widen(0.01f, 0.01f, 0.01f);
    // Widening around the first node alone is enough to give a perfectly flat cloth a box about
    // 0.02 thick.
    V_Vector low = m_pClothNodesPhysics[0].m_Position - widen;
    V_Vector high = m_pClothNodesPhysics[0].m_Position + widen;
    for (uint32_t i = 1; i < m_NumClothNodes; ++i)
    {
        V_Vector::Min(low, m_pClothNodesPhysics[i].m_Position, low);
        V_Vector::Max(high, m_pClothNodesPhysics[i].m_Position, high);
    }
    // Nodes thrown to infinity leave no box rather than one of no meaning.
    const V_Vector halfDims = (high - low) * 0.5f;
    // Written as a negated test because comparisons with NaN are false, so NaN is rejected along
    // with negative sizes.
    if (!(halfDims.x >= 0.0f && halfDims.y >= 0.0f && halfDims.z >= 0.0f) || !std::isfinite(halfDims.x) ||
        !std::isfinite(halfDims.y) || !std::isfinite(halfDims.z))
        return;
    m_BoundingBox.Set((low + high) * 0.5f, halfDims);
}
