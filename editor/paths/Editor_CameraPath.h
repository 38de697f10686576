#pragma once
// A scripted camera flight: an ordered list of nodes turned into eye, target and roll splines, paced by a velocity
// curve that maps the fraction of time elapsed to the fraction of the path travelled.

#include "editor/paths/Editor_CameraPathNode.h"
#include "editor/paths/Editor_SplinePath.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/geometry/V_QuatSpline.h"
#include "V_Standard/geometry/V_VectorSpline.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class Editor_CameraPath : public Editor_SplinePath
{
public:
    using NodeType = Editor_CameraPathNode;

    Editor_CameraPath();
    ~Editor_CameraPath();
    Editor_CameraPath(const Editor_CameraPath&) = delete;
    // The copy a command keeps to restore a deleted path: the same node objects, copies of every spline and of
    // the velocity table. The arc-length and hidden flags stay this path's own.
    Editor_CameraPath& operator=(const Editor_CameraPath& other);

    // Sets the total time of the eye and orientation splines too; the others take it at the next rebuild.
    void SetTotalTime(uint32_t ms);
    // The eye, target and roll splines from the nodes; with rebuildTables also the arc-length and velocity tables.
    void RebuildSplines(bool rebuildTables);
    // The eye and orientation splines from the nodes, for paths stored as eye positions with orientations.
    void CreateFromLevelData(bool rebuildTables);
    // The camera at time fraction t (roll in degrees).
    void Evaluate(float t, V_Vector& eye, V_Vector& target, float& roll) const;
    // The eye and the orientation at time fraction t.
    void LoadVelocitySpline(float t, V_Vector& eye, V_Quat& orientation) const;
    void CheckArcLength(bool isArcLength);
    void CheckSplineType(int32_t splineType);
    // Draws the eye and target splines (white when selected) and, for a selected path that is up to date, the line
    // from eye to target at the scroll parameter when it lies in [0, 1].
    void Update(float scrollParameter) const;

    // The path's nodes in flight order; the camera path manager owns them.
    V_PointerList<Editor_CameraPathNode> m_NodeList;
    V_Color m_EyeColor = V_COLOR_MAGENTA;
    V_Color m_TargetColor = V_COLOR_BLUE;
    V_String m_ScriptName;
    V_VectorSpline m_EyeSpline;
    V_VectorSpline m_TargetSpline;
    V_QuatSpline m_QuatSpline;
    V_VectorSpline m_EyeRollSpline;
    int32_t m_ID = 0;
    uint8_t m_ReservedFlag = 0;
    bool m_IsSelected = false;
    // Taken from older level data; the conversion of orientation-based paths consults it.
    bool m_OldFlag = true;
    bool m_VelocityBasedOnEye = true;
    bool m_VelocityBasedOnTarget = false;
    bool m_IsHidden = false;
    int32_t m_SceneID = -1;

private:
    // The point of the spline at parameter f, held at the segment's start when its two ends coincide.
    static V_Vector HeldPoint(const V_VectorSpline& spline, float f);
};
