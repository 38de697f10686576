#pragma once
// A named spline along which the game moves units: an ordered list of nodes turned into one position spline, paced
// by a velocity curve.

#include "editor/paths/Editor_SplinePath.h"
#include "editor/paths/Editor_UnitMovementPathNode.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/geometry/V_VectorSpline.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class Editor_UnitMovementPath : public Editor_SplinePath
{
public:
    using NodeType = Editor_UnitMovementPathNode;

    Editor_UnitMovementPath();
    ~Editor_UnitMovementPath();
    Editor_UnitMovementPath(const Editor_UnitMovementPath&) = delete;
    // The copy a command keeps to restore a deleted path: the same node objects, copies of both splines and of the
    // velocity table. The arc-length and hidden flags stay this path's own.
    Editor_UnitMovementPath& operator=(const Editor_UnitMovementPath& other);

    // Sets the total time of the position spline too.
    void SetTotalTime(uint32_t ms);
    // The position spline from the nodes; with rebuildTables also its arc-length table and the velocity table.
    void RebuildSplines(bool rebuildTables);
    void CheckArcLength(bool isArcLength);
    void CheckSplineType(int32_t splineType);
    // Draws the position spline (white when selected); nothing for a hidden path or one of fewer than two nodes.
    void Draw() const;

    // The path's nodes in order; the unit movement path manager owns them.
    V_PointerList<Editor_UnitMovementPathNode> m_NodeList;
    V_Color m_Color = V_COLOR_MAGENTA;
    V_String m_ScriptName;
    V_VectorSpline m_PositionSpline;
    int32_t m_ID = 0;
    uint8_t m_ReservedFlag = 0;
    bool m_IsSelected = false;
    uint8_t m_SecondReservedFlag = 1;
    bool m_IsHidden = false;
};
