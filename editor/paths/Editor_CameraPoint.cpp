/*
 * Handles a waypoint made of two positions, the inherited one as target and m_Vector as eye.
 * Visibility and drawing use both ends with the pick radius, while the ray test covers the target
 * alone. The group, colour and radius set at construction are defaults that CopyFrom overwrites.
 */
#include "editor/paths/Editor_CameraPoint.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTLine.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/math/V_Matrix.h"

Editor_CameraPoint::Editor_CameraPoint()
{
    m_Group = kGroup;
    m_Color = V_COLOR_MAGENTA;
    m_PickRadius = 0.25f;
}

Editor_CameraPoint* Editor_CameraPoint::Find(const V_PointerList<Editor_CameraPoint>& points, uint32_t guid)
{
    for (auto* hPoint = points.GetHeadNode(); hPoint; hPoint = hPoint->next)
        if (hPoint->element->GetGUID() == guid)
            return hPoint->element;
    return nullptr;
}

// The base part includes the GUID, so if both points are in one list, Find returns whichever comes
// first.
void Editor_CameraPoint::CopyFrom(const Editor_CameraPoint& source)
{
    Editor_CameraPointBase::CopyFrom(source);
    m_Vector = source.m_Vector;
}

bool Editor_CameraPoint::IntersectRay(const V_Ray& ray) const
{
    // The sphere test measures along a unit direction.
    V_Ray unitRay = ray;
    // A zero direction has no unit form, so it counts as a miss before Normalize is reached.
    // Otherwise (0, 0, 4) becomes (0, 0, 1).
    if (unitRay.m_Direction.MagnitudeSquared() == 0.0f)
        return false;
    unitRay.m_Direction.Normalize();
    V_Vector entry;
    return unitRay.IntersectsSphere(GetCentre(), kPointRadius, entry);
}

bool Editor_CameraPoint::UpdateInView(const V_Frustum& frustum)
{
    bool isFullyInside = false;
    m_IsInView = frustum.TestSphere(GetPosition(), m_PickRadius, isFullyInside) ||
                 frustum.TestSphere(m_Vector, m_PickRadius, isFullyInside);
    return m_IsInView;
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
    // Clears the eye's translation, because the line's ends are already world positions and would
    // otherwise be shifted by m_Vector.
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    V_RUTLine::Draw(GetPosition(), m_Vector, V_COLOR_WHITE);
}
