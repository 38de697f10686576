#include "editor/paths/Editor_CameraPathNode.h"

#include "V_Standard/V_Intersection.h"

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
    m_IsEyeUnderCursor = V_Intersection::RayIntersectsSphere(origin, direction, m_Eye, m_Radius, entry);
    m_IsTargetUnderCursor = V_Intersection::RayIntersectsSphere(origin, direction, m_Target, m_Radius, entry);
    m_IsUnderCursor = m_IsEyeUnderCursor || m_IsTargetUnderCursor;
}
