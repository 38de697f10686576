/*
 * Supplies the shared behaviour of point markers: copying, the lifted centre, the state colour,
 * drawing and the view test. Drawing and the view test both start from GetCentre, so a marker is
 * tested where it is shown.
 */
#include "editor/paths/Editor_CameraPointBase.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/math/V_Matrix.h"

void Editor_CameraPointBase::CopyFrom(const Editor_CameraPointBase& source)
{
    m_Group = source.m_Group;
    SetPosition(source.GetPosition());
    m_Color = source.m_Color;
    m_Name = source.m_Name;
    m_HeightOffset = source.m_HeightOffset;
    m_PickRadius = source.m_PickRadius;
    m_IsInView = source.m_IsInView;
    m_IsSelected = source.m_IsSelected;
    m_ReservedFlag = source.m_ReservedFlag;
    m_IsHighlighted = source.m_IsHighlighted;
    m_IsAbsoluteHeight = source.m_IsAbsoluteHeight;
    m_GUID = source.m_GUID;
}

V_Vector Editor_CameraPointBase::GetCentre() const
{
    V_Vector centre = GetPosition();
    // The offset counts only for relative heights: z = 10 with an offset of 2 gives 12, or stays
    // 10 when the height is absolute.
    if (!m_IsAbsoluteHeight)
        centre.z += m_HeightOffset;
    return centre;
}

V_Color Editor_CameraPointBase::GetStateColor() const
{
    // Highlighting is tested first, so a point both highlighted and selected shows white.
    if (IsHighlighted())
        return V_COLOR_WHITE;
    return IsSelected() ? V_COLOR_MAGENTA : m_Color;
}

void Editor_CameraPointBase::DrawPoint()
{
    V_Matrix world;
    world.SetTranslation(GetCentre());
    V_Rasterizer::SetWorldMatrix(world);
    V_RUTSphere::DrawSolid(1, kPointRadius, GetStateColor(), nullptr);
    // Shares the world matrix set above, so the wire sphere shows the pick radius round the same
    // centre.
    V_RUTSphere::DrawWire(m_PickRadius, V_COLOR_GREY, 8, 6, 12);
}

bool Editor_CameraPointBase::UpdateInView()
{
    V_Frustum frustum;
    V_Rasterizer::GetViewFrustum(frustum);
    // Virtual call: a derived class that overrides the frustum version has its own test run from
    // here.
    return UpdateInView(frustum);
}

bool Editor_CameraPointBase::UpdateInView(const V_Frustum& frustum)
{
    bool isFullyInside = false;
    m_IsInView = frustum.TestSphere(GetCentre(), kPointRadius, isFullyInside);
    return m_IsInView;
}
