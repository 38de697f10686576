/*
 * Copies, picks and draws a single node. IntersectRay records the hit in a flag that Update later
 * reads to choose the sphere's look, so picking has to come before drawing for the highlight to be
 * current.
 */
#include "editor/paths/Editor_UnitMovementPathNode.h"
#include "editor/paths/Editor_UnitMovementPath.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/geometry/V_Intersection.h"
#include "V_Standard/math/V_Matrix.h"

Editor_UnitMovementPathNode& Editor_UnitMovementPathNode::operator=(const Editor_UnitMovementPathNode& other)
{
    if (this == &other)
        return *this;
    m_Position = other.m_Position;
    m_Color = other.m_Color;
    m_ScriptName = other.m_ScriptName;
    m_ID = other.m_ID;
    m_IsInView = other.m_IsInView;
    m_IsSelected = other.m_IsSelected;
    m_IsUnderCursor = other.m_IsUnderCursor;
    m_Tension = other.m_Tension;
    m_Continuity = other.m_Continuity;
    m_Bias = other.m_Bias;
    return *this;
}

void Editor_UnitMovementPathNode::IntersectRay(const V_Vector& origin, const V_Vector& direction)
{
    V_Vector entry;
    // Written on a miss too, which clears an earlier hit; the entry point is not used.
    m_IsUnderCursor = V_Intersection::RayIntersectsSphere(origin, direction, m_Position, kRadius, entry);
}

void Editor_UnitMovementPathNode::Update(const Editor_UnitMovementPath* pPath) const
{
    if (pPath == nullptr || pPath->m_IsHidden)
        return;
    V_Matrix world;
    world.SetTranslation(m_Position);
    V_Rasterizer::SetWorldMatrix(world);
    // The larger sphere is only drawn: picking still uses kRadius. The colour is the path's, not
    // the node's m_Color.
    V_RUTSphere::DrawSolid(1, m_IsUnderCursor ? kUnderCursorRadius : kRadius,
                           m_IsUnderCursor ? V_COLOR_BLACK : pPath->m_Color, nullptr);
}
