// The camera sections of the level file: waypoints (11), paths (12), meshes (13), boundaries (18), scenes (26) and
// the planes that files below version 109 carry. Every short read or write fails its section.

#include "game/Level.h"
#include "game/LevelFileFields.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace
{
// Writes and reads the level's camera data one section at a time. The Level methods deal with a
// section's sub-version and count and pass its records to the small helpers in the unnamed
// namespace, which chain their field calls with && so that the first failure ends the record and
// comes back as false. Writers put out the newest layout, while readers branch on the sub-version
// where layouts differ, so a writer and its reader have to change together, field for field.
// Meshes also lean on the level's terrain objects, which must be in place before meshes are saved
// or a sub-version 1 mesh is loaded.
constexpr uint32_t kWaypointSubVersion = 1;
constexpr uint32_t kCameraPathSubVersion = 3;
constexpr uint32_t kCameraMeshSubVersion = 2;
constexpr uint32_t kBoundarySubVersion = 2;
constexpr uint32_t kSceneSubVersion = 1;

// These are sizes in the file, where a vector or a quaternion takes 16 bytes: a waypoint is 4 + 12
// + 16 + 16 = 48.
constexpr uint32_t kWaypointBytes = 48;
constexpr uint32_t kWaypointPaddingBytes = 12;
// Name, arc-length byte, spline type and total time make 4 + 1 + 4 + 4 = 13. Splines and nodes
// vary in length and are left out, so this is a lower bound and not the size of a path.
constexpr uint32_t kMinCameraPathBytes = 13;
// Both node forms come to this size, which is why one constant serves them: the newer is 4 + 16 +
// 16 + 16 + 12 + 4, the older 4 + 16 + 16 + 16 + 16.
constexpr uint32_t kCameraPathNodeBytes = 68;
// Sub-version 1 takes 4 + 16 + 32768 = 32788 bytes; sub-version 2 adds a layer and a flag byte, 5
// more, so the old size is a lower bound for both.
constexpr uint32_t kBoundaryBytesOld = 4 + 16 + CAMERA_BOUNDARY_IMAGE_SIZE;
constexpr uint32_t kSceneBytes = 8;
// Five values of 4 bytes, the shorter of the two plane layouts.
constexpr uint32_t kMinPlaneBytes = 20;

bool WriteWaypoint(V_File& file, const CamWayPtData& w)
{
    // The gap between the name and the first vector is written as zeros, so the same waypoints
    // give the same bytes on every save.
    static const uint8_t kPadding[kWaypointPaddingBytes] = {};
    return V_WriteU32(file, w.m_NameID) && file.Write(kPadding, 1, kWaypointPaddingBytes) &&
           V_WriteVector(file, w.m_Vector) && V_WriteVector(file, w.m_Position);
}

bool ReadWaypoint(V_File& file, CamWayPtData& w)
{
    // The padding is read and dropped; without this read both vectors would be taken from 12 bytes
    // too early.
    uint8_t padding[kWaypointPaddingBytes];
    return V_ReadU32(file, w.m_NameID) && file.Read(padding, 1, kWaypointPaddingBytes) &&
           V_ReadVector(file, w.m_Vector) && V_ReadVector(file, w.m_Position);
}

bool WriteCameraPathNode(V_File& file, const CameraPathNodeData& n)
{
    return V_WriteU32(file, n.m_NameID) && V_WriteVector(file, n.m_Eye) && V_WriteF32(file, n.m_Roll) &&
           V_WriteF32(file, n.m_EyeTension) && V_WriteF32(file, n.m_EyeContinuity) && V_WriteF32(file, n.m_EyeBias) &&
           V_WriteVector(file, n.m_Target) && V_WriteF32(file, n.m_TargetTension) &&
           V_WriteF32(file, n.m_TargetContinuity) && V_WriteF32(file, n.m_TargetBias) &&
           V_WriteU32(file, n.m_FurtherValue);
}

bool ReadCameraPathNode(V_File& file, bool isOldForm, CameraPathNodeData& n)
{
    // The two forms agree up to the eye position and part after it, so the branch has to come
    // here.
    if (!V_ReadU32(file, n.m_NameID) || !V_ReadVector(file, n.m_Eye))
        return false;
    // In the older form a vector and an orientation stand before the roll, and the target fields
    // and m_FurtherValue are left as the constructor set them.
    if (isOldForm)
        return V_ReadVector(file, n.m_Vector) && V_ReadQuat(file, n.m_Orientation) && V_ReadF32(file, n.m_Roll) &&
               V_ReadF32(file, n.m_EyeTension) && V_ReadF32(file, n.m_EyeContinuity) && V_ReadF32(file, n.m_EyeBias);
    return V_ReadF32(file, n.m_Roll) && V_ReadF32(file, n.m_EyeTension) && V_ReadF32(file, n.m_EyeContinuity) &&
           V_ReadF32(file, n.m_EyeBias) && V_ReadVector(file, n.m_Target) && V_ReadF32(file, n.m_TargetTension) &&
           V_ReadF32(file, n.m_TargetContinuity) && V_ReadF32(file, n.m_TargetBias) && V_ReadU32(file, n.m_FurtherValue);
}

bool WriteCameraPath(V_File& file, const CameraPathData& p)
{
    // This is the sub-version 3 layout. The node count goes directly before the nodes because
    // ReadCameraPath sizes its list from it, and the target and roll splines come after the nodes,
    // not beside the eye spline.
    return V_WriteU32(file, p.m_NameID) && V_WriteU8(file, p.m_UseArcLength) && V_WriteU32(file, p.m_SplineType) &&
           V_WriteU32(file, p.m_TotalTime) && p.m_EyeSpline.WriteToFile(file) && p.m_VelocitySpline.WriteToFile(file) &&
           V_WriteU32(file, p.m_NodeList.GetSize()) &&
           LevelFile::ForEach(p.m_NodeList,
                              [&](const CameraPathNodeData& node) { return WriteCameraPathNode(file, node); }) &&
           p.m_TargetSpline.WriteToFile(file) && p.m_EyeRollSpline.WriteToFile(file) &&
           V_WriteU8(file, p.m_PathFlags[0]) && V_WriteU8(file, p.m_PathFlags[1]) &&
           LevelFile::WriteU32s(file, p.m_PathValues, 2) && V_WriteU32(file, p.m_FurtherValue);
}

// Sub-version 1 is the older form: a flag byte, a quaternion spline, nodes with an orientation and no target part,
// and nothing after the nodes.
bool ReadCameraPath(V_File& file, uint32_t subVersion, CameraPathData& p)
{
    const bool isOldForm = subVersion == 1;
    p.m_IsOldForm = isOldForm ? 1 : 0;
    // Sub-versions 1 and 2 do not store this value, so it is set before any read and replaced at
    // the very end for sub-version 3.
    p.m_FurtherValue = V_MAX_ULONG;
    uint32_t numNodes = 0;
    // The isOldForm tests come first inside their brackets, so for a newer file the flag byte and
    // the quaternion spline are not read at all and the stream goes straight on to the next field.
    if (!V_ReadU32(file, p.m_NameID) || !V_ReadU8(file, p.m_UseArcLength) ||
        (isOldForm && !V_ReadU8(file, p.m_OldFlag)) || !V_ReadU32(file, p.m_SplineType) ||
        !V_ReadU32(file, p.m_TotalTime) || !p.m_EyeSpline.ReadFromFile(file) ||
        (isOldForm && !p.m_QuatSpline.ReadFromFile(file)) || !p.m_VelocitySpline.ReadFromFile(file) ||
        !V_ReadCount(file, kCameraPathNodeBytes, numNodes))
        return false;
    p.m_NodeList.Init(numNodes, 1);
    for (uint32_t i = 0; i < numNodes; ++i)
    {
        CameraPathNodeData node;
        if (!ReadCameraPathNode(file, isOldForm, node))
            return false;
        // Adding at the tail keeps the nodes in the file's order.
        p.m_NodeList.AddTail(node);
    }
    // An older path ends with its last node. Reading on would take the start of the next path for
    // a target spline.
    if (isOldForm)
        return true;
    // Sub-version 2 stops after the two path values; sub-version 3 has 4 more bytes for
    // m_FurtherValue.
    return p.m_TargetSpline.ReadFromFile(file) && p.m_EyeRollSpline.ReadFromFile(file) &&
           V_ReadU8(file, p.m_PathFlags[0]) && V_ReadU8(file, p.m_PathFlags[1]) &&
           LevelFile::ReadU32s(file, p.m_PathValues, 2) && (subVersion < 3 || V_ReadU32(file, p.m_FurtherValue));
}

bool WriteBoundary(V_File& file, const CameraBoundaryData& b)
{
    return V_WriteU32(file, b.m_NameID) && V_WriteU32(file, b.m_TerrainLayer) && V_WriteU8(file, b.m_IsDefault) &&
           V_WriteF32s(file, b.m_CameraRect, 4) && file.Write(b.m_MiniMapImage, 1, CAMERA_BOUNDARY_IMAGE_SIZE);
}

bool ReadBoundary(V_File& file, uint32_t subVersion, CameraBoundaryData& b)
{
    // Sub-version 1 has neither field, so its boundaries belong to layer 0 and are not the
    // default. In sub-version 2 both stand between the name and the rectangle, not at the end of
    // the record.
    b.m_TerrainLayer = 0;
    b.m_IsDefault = 0;
    return V_ReadU32(file, b.m_NameID) &&
           (subVersion < 2 || (V_ReadU32(file, b.m_TerrainLayer) && V_ReadU8(file, b.m_IsDefault))) &&
           V_ReadF32s(file, b.m_CameraRect, 4) && file.Read(b.m_MiniMapImage, 1, CAMERA_BOUNDARY_IMAGE_SIZE);
}

// Heights of every second vertex each way.
uint64_t CameraMeshHeights(uint32_t countX, uint32_t countY)
{
    // For 257 by 129 vertices this gives (128 + 1) * (64 + 1) = 8385 heights. Widening before the
    // multiplication keeps the product from wrapping at 32 bits, and the + 1 means that even
    // counts of zero give one height. Save and load share this sum, as the file holds the vertex
    // counts and not the number of heights.
    return (static_cast<uint64_t>(countX / 2) + 1) * (static_cast<uint64_t>(countY / 2) + 1);
}
} // namespace

bool Level::SaveCameraWaypoints(V_File& file) const
{
    return LevelFile::SaveList(file, kWaypointSubVersion, m_pCamWayPtData, m_NumCamWayPts,
                               [&](const CamWayPtData& waypoint) { return WriteWaypoint(file, waypoint); });
}

bool Level::LoadCameraWaypoints(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, subVersion, present))
        return false;
    // A list marked as absent is a success and leaves the array and its count as they were.
    return !present || LevelFile::LoadListRecords(file, kWaypointBytes, m_pCamWayPtData, m_NumCamWayPts, V_THIS_FILE,
                                                  __LINE__,
                                                  [&](CamWayPtData& waypoint) { return ReadWaypoint(file, waypoint); });
}

bool Level::SaveCameraPaths(V_File& file) const
{
    return LevelFile::SaveList(file, kCameraPathSubVersion, m_pCameraPathData, m_NumCameraPaths,
                               [&](const CameraPathData& path) { return WriteCameraPath(file, path); });
}

bool Level::LoadCameraPaths(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    // The range is tested before present is looked at, so even an empty section must carry a
    // sub-version from 1 to 3.
    if (!LevelFile::ReadListHead(file, subVersion, present) || subVersion == 0 || subVersion > kCameraPathSubVersion)
        return false;
    return !present ||
           LevelFile::LoadListRecords(file, kMinCameraPathBytes, m_pCameraPathData, m_NumCameraPaths, V_THIS_FILE, __LINE__,
                                      [&](CameraPathData& path) { return ReadCameraPath(file, subVersion, path); });
}

bool Level::SaveCameraMeshes(V_File& file) const
{
    // This counts by the same test that the loop below uses to skip a layer. The two must agree,
    // since the loader reads exactly as many meshes as the count says.
    uint32_t count = 0;
    for (const TerrainObjectStruct& terrain : m_TerrainObjects)
        count += terrain.m_pTerrainObject ? 1 : 0;
    if (!V_WriteU32(file, kCameraMeshSubVersion) || !V_WriteU32(file, count))
        return false;
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        if (!m_TerrainObjects[layer].m_pTerrainObject)
            continue;
        const uint32_t countX = m_CameraMeshCountX[layer];
        const uint32_t countY = m_CameraMeshCountY[layer];
        if (!V_WriteF32(file, m_CameraMeshWidth[layer]) || !V_WriteF32(file, m_CameraMeshDepth[layer]) ||
            !V_WriteU32(file, countX) || !V_WriteU32(file, countY))
            return false;
        // A layer whose mesh was never built still writes as many heights as its counts promise.
        const float* heights = m_pCameraMeshData[layer];
        const uint64_t numHeights = CameraMeshHeights(countX, countY);
        // The write takes its length in 32 bits. At the limit, 1073741823 heights make 4294967292
        // bytes, which still fits.
        if (numHeights > UINT32_MAX / 4)
            return false;
        std::vector<uint8_t> bytes(static_cast<size_t>(numHeights) * 4);
        // Each float goes out by its bit pattern into one buffer, so a layer needs a single write
        // however many heights it has.
        for (uint64_t i = 0; i < numHeights; ++i)
            V_WriteU32(bytes.data() + i * 4, std::bit_cast<uint32_t>(heights ? heights[i] : 0.0f));
        if (!file.Write(bytes.data(), 1, static_cast<uint32_t>(bytes.size())))
            return false;
    }
    return true;
}

bool Level::LoadCameraMeshes(V_File& file)
{
    uint32_t subVersion = 0;
    if (!V_ReadU32(file, subVersion) || subVersion == 0 || subVersion > kCameraMeshSubVersion)
        return false;
    // The old meshes go before the loop, which overwrites the pointers in m_pCameraMeshData
    // without looking at them. A section with an unknown sub-version has already failed by now and
    // leaves them alone.
    FreeCameraMeshData();
    // Sub-version 1 stores no count and holds a single mesh, so the loop runs once, for layer 0.
    uint32_t count = 1;
    // One mesh per layer; more would be stored past the layers.
    if (subVersion >= 2 && (!V_ReadU32(file, count) || count > MAX_TERRAIN_LEVELS_PER_MAP))
        return false;
    for (uint32_t layer = 0; layer < count; ++layer)
    {
        if (subVersion >= 2)
        {
            if (!V_ReadF32(file, m_CameraMeshWidth[layer]) || !V_ReadF32(file, m_CameraMeshDepth[layer]) ||
                !V_ReadU32(file, m_CameraMeshCountX[layer]) || !V_ReadU32(file, m_CameraMeshCountY[layer]))
                return false;
        }
        else
        {
            // The first layout kept the heights alone; the top layer's terrain gives the rest.
            const V_Terrain* pTerrain = m_TerrainObjects[V_TERRAIN_LAYER_TOP].m_pTerrainObject;
            // A sub-version 1 mesh cannot be measured without this terrain, so the terrain has to
            // be loaded before the section.
            if (!pTerrain)
                return false;
            m_CameraMeshWidth[layer] = pTerrain->GetWorldWidth();
            m_CameraMeshDepth[layer] = pTerrain->GetWorldDepth();
            m_CameraMeshCountX[layer] = pTerrain->GetNumVertsAcross();
            m_CameraMeshCountY[layer] = pTerrain->GetNumVertsDeep();
        }
        const uint64_t numHeights = CameraMeshHeights(m_CameraMeshCountX[layer], m_CameraMeshCountY[layer]);
        uint64_t remaining = 0;
        if (!V_GetRemainingBytes(file, remaining) || numHeights * 4 > remaining)
            return false;
        // The array goes into the layer's slot before it is filled, so after a short read the
        // level still holds it and can free it.
        m_pCameraMeshData[layer] = V_NewArray<float>(static_cast<uint32_t>(numHeights), V_THIS_FILE, __LINE__);
        if (!V_ReadF32s(file, m_pCameraMeshData[layer], static_cast<int>(numHeights)))
            return false;
    }
    return true;
}

bool Level::SaveCameraBoundaries(V_File& file) const
{
    // A level is expected to have at least one boundary. Where the program carries on after the
    // assertion, the code below still writes a well-formed section.
    if (m_NumCameraBoundaries == 0)
        V_Assert::RaiseAndBreak(u"m_NumCameraBoundaries", V_THIS_FILE, __LINE__, u"");
    else if (!m_pCameraBoundaryData)
        V_Assert::RaiseAndBreak(u"m_pCameraBoundaryData", V_THIS_FILE, __LINE__, u"");
    // Without an array the count is written as 0, so the count in the file matches the records
    // that follow it. This section has no present mark; its count comes straight after the
    // sub-version.
    const uint32_t count = m_pCameraBoundaryData ? m_NumCameraBoundaries : 0;
    if (!V_WriteU32(file, kBoundarySubVersion) || !V_WriteU32(file, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!WriteBoundary(file, m_pCameraBoundaryData[i]))
            return false;
    return true;
}

bool Level::LoadCameraBoundaries(V_File& file)
{
    // Boundaries left from an earlier load are reported and then freed, so that the new array does
    // not replace one that is still held.
    if (m_pCameraBoundaryData)
    {
        V_Assert::RaiseAndBreak(u"m_pCameraBoundaryData == NULL", V_THIS_FILE, __LINE__, u"");
        FreeCameraBoundaryData();
    }
    uint32_t subVersion = 0;
    if (!V_ReadU32(file, subVersion) || subVersion == 0 || subVersion > kBoundarySubVersion)
        return false;
    return LevelFile::LoadListRecords(file, kBoundaryBytesOld, m_pCameraBoundaryData, m_NumCameraBoundaries, V_THIS_FILE,
                                      __LINE__, [&](CameraBoundaryData& boundary)
                                      { return ReadBoundary(file, subVersion, boundary); });
}

bool Level::SaveCameraScenes(V_File& file) const
{
    return LevelFile::SaveList(file, kSceneSubVersion, m_pCameraSceneData, m_NumCameraScenes,
                               [&](const CameraSceneData& scene)
                               { return V_WriteU32(file, scene.m_SceneID) && V_WriteU32(file, scene.m_NameID); });
}

bool Level::LoadCameraScenes(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, subVersion, present))
        return false;
    return !present ||
           LevelFile::LoadListRecords(file, kSceneBytes, m_pCameraSceneData, m_NumCameraScenes, V_THIS_FILE, __LINE__,
                                      [&](CameraSceneData& scene)
                                      { return V_ReadU32(file, scene.m_SceneID) && V_ReadU32(file, scene.m_NameID); });
}

bool Level::LoadCameraPlanes(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, subVersion, present))
        return false;
    // Sub-version 1 holds five values and later ones six. For the shorter layout the read leaves
    // the last slot untouched.
    const uint32_t numValues = subVersion >= 2 ? NUM_CAMERA_PLANE_VALUES : NUM_CAMERA_PLANE_VALUES - 1;
    return !present ||
           LevelFile::LoadListRecords(file, kMinPlaneBytes, m_pCameraPlaneData, m_NumCameraPlanes, V_THIS_FILE, __LINE__,
                                      [&](CameraPlaneData& plane)
                                      { return LevelFile::ReadU32s(file, plane.m_Values, numValues); });
}
