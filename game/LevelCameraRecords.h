#pragma once
// The storage records of a map's camera data: waypoints, paths with their nodes and splines, boundaries with their
// mini-map images, scenes, and the planes that only old files carry.

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/geometry/V_QuatSpline.h"
#include "V_Standard/geometry/V_VectorSpline.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

struct CamWayPtData
{
    uint32_t m_NameID = 0;
    V_Vector m_Vector;
    V_Vector m_Position;
};

struct CameraPathNodeData
{
    uint32_t m_NameID = 0;
    V_Vector m_Eye;
    V_Vector m_Target;
    V_Vector m_Vector;    // older form only
    V_Quat m_Orientation; // older form only
    float m_Roll = 0.0f;
    float m_EyeTension = 0.0f, m_EyeContinuity = 0.0f, m_EyeBias = 0.0f;
    float m_TargetTension = 0.0f, m_TargetContinuity = 0.0f, m_TargetBias = 0.0f;
    uint32_t m_FurtherValue = 0;
};

struct CameraPathData
{
    CameraPathData();
    CameraPathData(const CameraPathData&) = delete;
    CameraPathData& operator=(const CameraPathData&) = delete;

    uint32_t m_NameID = 0;
    V_VectorSpline m_EyeSpline;
    V_VectorSpline m_TargetSpline;
    V_QuatSpline m_QuatSpline; // older form only
    uint8_t m_IsOldForm = 0;
    V_VectorSpline m_EyeRollSpline;
    V_VectorSpline m_VelocitySpline;
    V_CopyList<CameraPathNodeData> m_NodeList;
    uint8_t m_UseArcLength = 0;
    uint8_t m_OldFlag = 0;
    // The velocity follows the eye spline, or the target spline; exactly one is set.
    uint8_t m_PathFlags[2] = {1, 0};
    uint32_t m_SplineType = 0;
    uint32_t m_TotalTime = 0; // milliseconds
    uint32_t m_PathValues[2] = {}; // draw colours of the eye and target splines
    uint32_t m_FurtherValue = V_MAX_ULONG; // the camera scene the path belongs to
};

inline constexpr uint32_t CAMERA_BOUNDARY_IMAGE_SIZE = 32768; // 128 x 128 R5G6B5

// The margins of a camera boundary's rectangle in its record, in the file's order.
enum CameraBoundaryRectSlot : uint32_t
{
    CAMERA_RECT_LEFT,
    CAMERA_RECT_RIGHT,
    CAMERA_RECT_TOP,
    CAMERA_RECT_BOTTOM,
};

struct CameraBoundaryData
{
    uint32_t m_TerrainLayer = 0;
    uint8_t m_IsDefault = 0; // the layer's default boundary, whose rectangle and picture the level keeps as its own
    uint32_t m_NameID = V_MAX_ULONG;
    float m_CameraRect[4] = {}; // indexed by CameraBoundaryRectSlot
    uint8_t m_MiniMapImage[CAMERA_BOUNDARY_IMAGE_SIZE] = {};
};

struct CameraSceneData
{
    uint32_t m_SceneID = 0;
    uint32_t m_NameID = V_MAX_ULONG;
};

inline constexpr uint32_t NUM_CAMERA_PLANE_VALUES = 6;

struct CameraPlaneData
{
    uint32_t m_Values[NUM_CAMERA_PLANE_VALUES] = {};
};
