#pragma once
// A camera waypoint placed in the level: the point a camera looks at (its position) and the eye it looks from, shown
// as two small spheres joined by a line. The document keeps them in a list of their own.

#include "editor/paths/Editor_CameraPointBase.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_Frustum;
class V_Ray;

class Editor_CameraPoint : public Editor_CameraPointBase
{
public:
    // Every camera point is in one group, so double-clicking one selects them all.
    static constexpr int32_t kGroup = 7;

    Editor_CameraPoint();

    // The first point of the list with that GUID; null when there is none.
    static Editor_CameraPoint* Find(const V_PointerList<Editor_CameraPoint>& points, uint32_t guid);

    // The eye, kept beside the placeable's position (the target).
    const V_Vector& GetVector() const { return m_Vector; }
    void SetVector(const V_Vector& vector) { m_Vector = vector; }

    // The base point's data, then the eye.
    void CopyFrom(const Editor_CameraPoint& source);
    // Whether the ray meets the sphere of the base point's radius round the target (lifted as the base lifts it).
    bool IntersectRay(const V_Ray& ray) const;

    // Spheres of the pick radius at the target and the eye in the state colour, and a white line between them.
    void DrawPoint() override;
    // In view when the sphere of the pick radius at the target meets the frustum, or else the one at the eye.
    using Editor_CameraPointBase::UpdateInView;
    bool UpdateInView(const V_Frustum& frustum) override;

private:
    V_Vector m_Vector;
};
