/*
 * Turns a path's ordered nodes into the position spline that is drawn. A change to the nodes
 * reaches the spline only through RebuildSplines. Total time, arc length and spline type are
 * written to the path and the spline together, so that the next rebuild, which starts from the
 * path's values, keeps them.
 */
#include "editor/paths/Editor_UnitMovementPath.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTVectorSpline.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
constexpr uint32_t kUnitPathNodeBlock = 128;
} // namespace

Editor_UnitMovementPath::Editor_UnitMovementPath()
{
    m_NodeList.Init(kUnitPathNodeBlock, kUnitPathNodeBlock);
    m_PositionSpline.Reset();
    SetDefaultVelocity();
}

Editor_UnitMovementPath::~Editor_UnitMovementPath()
{
    m_PositionSpline.Reset();
    m_VelocitySpline.Reset();
    // Only the list goes; the manager still owns the nodes.
    m_NodeList.FreeAll();
}

Editor_UnitMovementPath& Editor_UnitMovementPath::operator=(const Editor_UnitMovementPath& other)
{
    if (this == &other)
        return *this;
    m_ReservedFlag = other.m_ReservedFlag;
    m_IsSelected = other.m_IsSelected;
    m_Color = other.m_Color;
    m_ID = other.m_ID;
    m_ScriptName = other.m_ScriptName;
    m_SecondReservedFlag = other.m_SecondReservedFlag;
    m_SplineType = other.m_SplineType;
    m_TotalTime = other.m_TotalTime;
    // Copies pointers, so both paths refer to the same nodes until the caller replaces the list's
    // contents.
    m_NodeList.CopyFrom(other.m_NodeList);
    m_PositionSpline = other.m_PositionSpline;
    CopyVelocity(other);
    m_IsDirty = other.m_IsDirty;
    return *this;
}

void Editor_UnitMovementPath::SetTotalTime(uint32_t ms)
{
    m_TotalTime = ms;
    m_PositionSpline.SetTotalTime(ms);
}

// Without rebuildTables the velocity table and the dirty flag stay as they were. With it, sampling
// the velocity curve also clears the flag, provided that curve has at least two control points.
void Editor_UnitMovementPath::RebuildSplines(bool rebuildTables)
{
    PrepareNodeSpline(m_PositionSpline);
    for (auto* hNode = m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
    {
        const Editor_UnitMovementPathNode& node = *hNode->element;
        AddNodePoint(m_PositionSpline, node.m_Position, node.m_Tension, node.m_Continuity, node.m_Bias);
    }
    m_PositionSpline.ComputeTangents(rebuildTables);
    if (rebuildTables)
        BuildVelocitySearchTable();
}

void Editor_UnitMovementPath::CheckArcLength(bool isArcLength)
{
    V_ASSERT(isArcLength);
    m_UseArcLength = isArcLength;
    m_PositionSpline.SetArcLength(isArcLength);
}

void Editor_UnitMovementPath::CheckSplineType(int32_t splineType)
{
    V_ASSERT(splineType == V_SPLINE_TYPE_KOCHANEK_BARTELS);
    m_SplineType = splineType;
    m_PositionSpline.SetSplineType(splineType);
}

void Editor_UnitMovementPath::Draw() const
{
    if (m_IsHidden || m_PositionSpline.GetNumControlPoints() < 2)
        return;
    // The control points are already map positions, and drawing a node leaves its translation as
    // the world matrix.
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    V_RUTVectorSpline::Draw(m_PositionSpline, kDrawSteps, m_IsSelected ? V_COLOR_WHITE : m_Color);
}
