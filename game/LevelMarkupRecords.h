#pragma once
// The storage records of a map's gameplay markup: markers, slope node sets, unit movement paths, trans-level
// cylinders and nexus grids.

#include "game/LevelContentRecords.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/geometry/V_Spline.h"
#include "V_Standard/geometry/V_VectorSpline.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

inline constexpr uint32_t MAX_MARKER_PROPERTIES = 5;

struct MarkerProperty
{
    uint32_t m_PropertyIndex = 0;
    uint32_t m_PropertyValue[2] = {}; // an 8-byte value as two words
};

struct MarkerData
{
    uint32_t m_TypeIndex = V_MAX_ULONG;
    uint32_t m_NameID = V_MAX_ULONG;
    V_Vector m_Position;
    uint32_t m_NumProperties = 0;
    uint32_t m_TerrainLayer = V_MAX_ULONG;
    uint32_t m_GUID = V_MAX_ULONG;
    MarkerProperty m_Properties[MAX_MARKER_PROPERTIES];
};

struct SlopeNodeData
{
    uint32_t m_NameID = 0;
    float m_SlopeWidth = 0.0f; // terrain on either side that the slope affects
    float m_SlopeAngle = 0.0f; // radians, from this node to the next
    V_Vector m_Position;
    uint32_t m_GUID = V_MAX_ULONG;
    uint32_t m_TerrainLayer = 0;
};

struct SlopeNodeSetData
{
    SlopeNodeSetData();

    uint32_t m_NameID = 0;
    uint32_t m_UniqueIDForNextNode = 0;
    V_CopyList<SlopeNodeData> m_NodeList;
    uint32_t m_TerrainLayer = 0;
};

struct UnitPathNodeData
{
    uint32_t m_NameID = 0;
    V_Vector m_Position;
    float m_Tension = 0.0f, m_Continuity = 0.0f, m_Bias = 0.0f;
};

struct UnitMovementPathData
{
    UnitMovementPathData();

    uint32_t m_NameID = 0;
    V_VectorSpline m_PositionSpline;
    V_VectorSpline m_VelocitySpline;
    V_CopyList<UnitPathNodeData> m_NodeList;
    uint8_t m_UseArcLength = 1;
    uint32_t m_SplineType = V_SPLINE_TYPE_KOCHANEK_BARTELS;
    uint32_t m_TotalTime = 10000; // milliseconds
    uint32_t m_Color = 0;
};

struct TransLevelCylinderData
{
    V_Vector m_Position;
    V_Quat m_Rotation;
    float m_Radius = 0.25f;
    float m_Height = 1.0f;
    uint8_t m_CylinderFlag = 1;
    uint32_t m_CylinderID = 0;
};

struct NexusGridData
{
    uint32_t m_NameID = 0;
    uint32_t m_GUID = 0;
    ObjectData m_Object;
    uint32_t m_GridType = 0; // 0 normal, 1 expansion
};
