#include "editor/paths/Editor_CameraPathManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTLine.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/math/V_Matrix.h"

bool Editor_CameraPoint::UpdateInView()
{
    V_Frustum frustum;
    V_Rasterizer::GetViewFrustum(frustum);
    return UpdateInView(frustum);
}

bool Editor_CameraPoint::UpdateInView(const V_Frustum& frustum)
{
    bool isFullyInside = false;
    m_IsInView = frustum.TestSphere(GetPosition(), m_PickRadius, isFullyInside) ||
                 frustum.TestSphere(m_Vector, m_PickRadius, isFullyInside);
    return m_IsInView;
}

V_Color Editor_CameraPoint::GetStateColor() const
{
    if (IsHighlighted())
        return V_COLOR_WHITE;
    return IsSelected() ? V_COLOR_MAGENTA : m_Color;
}

void Editor_CameraPoint::DrawPoint()
{
    const V_Color color = GetStateColor();
    V_Matrix world;
    world.SetTranslation(GetPosition());
    V_Rasterizer::SetWorldMatrix(world);
    V_RUTSphere::DrawSolid(1, m_PickRadius, color, nullptr);
    world.SetTranslation(m_Vector);
    V_Rasterizer::SetWorldMatrix(world);
    V_RUTSphere::DrawSolid(1, m_PickRadius, color, nullptr);
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    V_RUTLine::Draw(GetPosition(), m_Vector, V_COLOR_WHITE);
}
