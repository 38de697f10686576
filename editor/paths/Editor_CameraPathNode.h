#pragma once
// One node of a camera path: where the camera stands, where it looks, its roll and how the curves pass through it.
// The camera path manager owns every node; a path only refers to its nodes.

#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class Editor_CameraPath;

class Editor_CameraPathNode
{
public:
    Editor_CameraPathNode() = default;
    Editor_CameraPathNode(const Editor_CameraPathNode& other) { *this = other; }
    // Everything but the drag-start positions, which belong to the drag under way.
    Editor_CameraPathNode& operator=(const Editor_CameraPathNode& other);

    // Marks the eye or the target sphere the ray passes through.
    void IntersectRay(const V_Vector& origin, const V_Vector& direction);
    // Draws the eye and target spheres in the path's colours (black and larger under the cursor) joined by a line;
    // nothing without a path or for a hidden one.
    void Update(const Editor_CameraPath* pPath) const;

    V_Vector m_Eye;
    V_Vector m_Target;
    // Only paths of the older, orientation-based form use it.
    V_Quat m_Orientation;
    float m_Roll = 0.0f; // degrees
    V_Vector m_EyeAtDragStart;
    V_Vector m_TargetAtDragStart;
    V_Color m_Color = V_COLOR_YELLOW;
    V_String m_ScriptName;
    float m_Radius = 0.5f;
    int32_t m_ID = 0;
    bool m_IsInView = false;
    bool m_IsSelected = false;
    bool m_IsUnderCursor = false;
    bool m_IsEyeUnderCursor = false;
    bool m_IsTargetUnderCursor = false;
    // Kochanek–Bartels tension, continuity and bias of the eye's and the target's control points.
    float m_EyeTension = 0.0f, m_EyeContinuity = 0.0f, m_EyeBias = 0.0f;
    float m_TargetTension = 0.0f, m_TargetContinuity = 0.0f, m_TargetBias = 0.0f;
};
