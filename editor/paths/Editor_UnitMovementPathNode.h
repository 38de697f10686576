#pragma once
// One node of a unit movement path: a point on the map and how the curve passes through it. The unit movement path
// manager owns every node; a path only refers to its nodes.

#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class Editor_UnitMovementPath;

class Editor_UnitMovementPathNode
{
public:
    // The sphere that is drawn, tested against the view and picked.
    static constexpr float kRadius = 0.5f;
    static constexpr float kUnderCursorRadius = 0.75f;

    Editor_UnitMovementPathNode() = default;
    Editor_UnitMovementPathNode(const Editor_UnitMovementPathNode& other) { *this = other; }
    // Everything but the drag-start position, which belongs to the drag under way.
    Editor_UnitMovementPathNode& operator=(const Editor_UnitMovementPathNode& other);

    // Marks the node under the cursor when the ray passes through its sphere.
    void IntersectRay(const V_Vector& origin, const V_Vector& direction);
    // A sphere in the path's colour (black and larger under the cursor); nothing without a path or for a hidden
    // one.
    void Update(const Editor_UnitMovementPath* pPath) const;

    V_Vector m_Position;
    // Where a drag of the node began; the move command takes the old position from it.
    V_Vector m_PositionAtDragStart;
    V_Color m_Color = V_COLOR_YELLOW;
    V_String m_ScriptName;
    int32_t m_ID = 0;
    bool m_IsInView = false;
    bool m_IsSelected = false;
    bool m_IsUnderCursor = false;
    // Kochanek–Bartels parameters of the node's control point.
    float m_Tension = 0.0f, m_Continuity = 0.0f, m_Bias = 0.0f;
};
