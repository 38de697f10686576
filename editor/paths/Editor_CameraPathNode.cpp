/*
 * Copies, picks and draws a single camera node, treating eye and target as two spheres of one
 * radius. IntersectRay sets the cursor flags that Update later reads to enlarge and blacken a
 * sphere. Colours and visibility come from the owning path, not from the node's m_Color.
 */
#include "editor/paths/Editor_CameraPathNode.h"
#include "editor/paths/Editor_CameraPath.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTLine.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/geometry/V_Intersection.h"
#include "V_Standard/math/V_Matrix.h"

// The copy constructor runs through here too, so a new field has to be added to this list or
// copies will miss it. Name and ID are copied as well, so AddNode refuses the copy while the
// original is registered under that name.
Editor_CameraPathNode& Editor_CameraPathNode::operator=(const Editor_CameraPathNode& other)
{
    if (this == &other)
        return *this;
    m_Eye = other.m_Eye;
    m_Target = other.m_Target;
    m_Orientation = other.m_Orientation;
    m_Roll = other.m_Roll;
    m_Color = other.m_Color;
    m_ScriptName = other.m_ScriptName;
    m_Radius = other.m_Radius;
    m_ID = other.m_ID;
    m_IsInView = other.m_IsInView;
    m_IsSelected = other.m_IsSelected;
    m_IsUnderCursor = other.m_IsUnderCursor;
    m_IsEyeUnderCursor = other.m_IsEyeUnderCursor;
    m_IsTargetUnderCursor = other.m_IsTargetUnderCursor;
    m_EyeTension = other.m_EyeTension;
    m_EyeContinuity = other.m_EyeContinuity;
    m_EyeBias = other.m_EyeBias;
    m_TargetTension = other.m_TargetTension;
    m_TargetContinuity = other.m_TargetContinuity;
    m_TargetBias = other.m_TargetBias;
    return *this;
}

void Editor_CameraPathNode::IntersectRay(const V_Vector& origin, const V_Vector& direction)
{
    V_Vector entry;
    // Both tests run on every call, so a miss clears an old flag and both can be set at once. The
    // entry point is not used.
    m_IsEyeUnderCursor = V_Intersection::RayIntersectsSphere(origin, direction, m_Eye, m_Radius, entry);
    m_IsTargetUnderCursor = V_Intersection::RayIntersectsSphere(origin, direction, m_Target, m_Radius, entry);
    m_IsUnderCursor = m_IsEyeUnderCursor || m_IsTargetUnderCursor;
}

void Editor_CameraPathNode::Update(const Editor_CameraPath* pPath) const
{
    if (pPath == nullptr || pPath->m_IsHidden)
        return;
    const auto drawSphere = [this](const V_Vector& centre, bool isUnderCursor, const V_Color& color)
    {
        V_Matrix world;
        world.SetTranslation(centre);
        V_Rasterizer::SetWorldMatrix(world);
        // With the default radius of 0.5, the sphere under the cursor is drawn at 0.75.
        V_RUTSphere::DrawSolid(1, isUnderCursor ? 1.5f * m_Radius : m_Radius,
                               isUnderCursor ? V_COLOR_BLACK : color, nullptr);
    };
    drawSphere(m_Eye, m_IsEyeUnderCursor, pPath->m_EyeColor);
    drawSphere(m_Target, m_IsTargetUnderCursor, pPath->m_TargetColor);
    // The line's ends are world positions. Left under the target's translation, a target at x = 10
    // would be drawn at x = 20.
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    V_RUTLine::DrawBlended(m_Target, m_Eye, pPath->m_TargetColor, pPath->m_EyeColor);
}
