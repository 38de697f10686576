// The markup sections of the level file: markers (2), slope node sets (20), nexus grids (22), trans-level cylinders
// (23) and unit movement paths (25). Every short read or write fails its section.

#include "game/Level.h"
#include "game/LevelFileFields.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Trace.h"

namespace
{
// Moves five lists of map markup between the level's arrays and the level file, each through a
// pair of Level methods. A save hands its array and a per-record writer to SaveList, which puts
// out sub-version, presence flag, count and records. A load reads that head, then LoadListRecords
// checks the count against the bytes left, replaces the level's array and runs the per-record
// reader over it. The writers know only the newest layout, while the readers branch on the file's
// sub-version where older layouts lack fields. A section stores no length, so reader and writer
// must agree on every byte or the sections behind shift.
constexpr uint32_t kMarkerSubVersion = 2;
constexpr uint32_t kSlopeNodeSetSubVersion = 3;
constexpr uint32_t kNexusGridSubVersion = 3;
constexpr uint32_t kCylinderSubVersion = 1;
constexpr uint32_t kUnitPathSubVersion = 2;
constexpr uint32_t kMarkupObjectSubVersion = 10;

// Least bytes of a record, for checking a count against the rest of the file; it has to hold for
// the oldest layout read and for an empty inner list. A vector takes 16 bytes in the file, so a
// marker without properties is five words and a vector: 5 * 4 + 16 = 36.
constexpr uint32_t kMinMarkerBytes = 36;
// Name, next node ID and node count, 3 * 4 = 12. The terrain layer is left out because sets below
// sub-version 3 have none.
constexpr uint32_t kMinSlopeNodeSetBytes = 12;
// Name, width, angle and position, 3 * 4 + 16 = 28, which is a whole node of sub-version 1. The
// GUID and the layer bring a node of sub-version 3 to 36.
constexpr uint32_t kMinSlopeNodeBytes = 28;
// The 8 are the object's sub-version and the GUID, present in all layouts. The name exists from
// sub-version 2 and the grid type from 3, so neither may be counted.
constexpr uint32_t kMinNexusGridBytes = 8 + 95;
// An exact size: identifier 4, position 16, rotation 16, radius and height 8, flag 1 and padding 7
// make 52.
constexpr uint32_t kCylinderBytes = 52;
constexpr uint32_t kCylinderPaddingBytes = 7;
// Name, spline type, total time and node count. The splines and the colour are not counted, so the
// bound is loose but refuses no count that fits.
constexpr uint32_t kMinUnitPathBytes = 16;
constexpr uint32_t kUnitPathNodeBytes = 32;

// The property words stand in reverse: the value's second word, its first, then the index.
bool WriteMarker(V_File& file, const MarkerData& m)
{
    // A number above the size of m_Properties would send the loop below past the array, so such a
    // marker fails before its first byte is written.
    const uint32_t numProperties = m.m_NumProperties;
    if (numProperties > MAX_MARKER_PROPERTIES || !V_WriteU32(file, m.m_TypeIndex) || !V_WriteU32(file, m.m_NameID) || !V_WriteVector(file, m.m_Position) ||
        !V_WriteU32(file, numProperties) || !V_WriteU32(file, m.m_TerrainLayer) || !V_WriteU32(file, m.m_GUID))
        return false;
    for (uint32_t i = 0; i < numProperties; ++i)
    {
        const MarkerProperty& p = m.m_Properties[i];
        if (!V_WriteU32(file, p.m_PropertyValue[1]) || !V_WriteU32(file, p.m_PropertyValue[0]) ||
            !V_WriteU32(file, p.m_PropertyIndex))
            return false;
    }
    return true;
}

// Reads the fields in WriteMarker's order straight into the marker. A failure part way leaves it
// half filled, in an array the level already owns. Entries past the stored number of properties
// keep their defaults.
bool ReadMarker(V_File& file, MarkerData& m)
{
    if (!V_ReadU32(file, m.m_TypeIndex) || !V_ReadU32(file, m.m_NameID) || !V_ReadVector(file, m.m_Position) ||
        !V_ReadU32(file, m.m_NumProperties) || !V_ReadU32(file, m.m_TerrainLayer) || !V_ReadU32(file, m.m_GUID))
        return false;
    // The record holds five entries.
    if (m.m_NumProperties > MAX_MARKER_PROPERTIES)
        return false;
    for (uint32_t i = 0; i < m.m_NumProperties; ++i)
    {
        MarkerProperty& p = m.m_Properties[i];
        if (!V_ReadU32(file, p.m_PropertyValue[1]) || !V_ReadU32(file, p.m_PropertyValue[0]) ||
            !V_ReadU32(file, p.m_PropertyIndex))
            return false;
    }
    return true;
}

// The node count goes out ahead of the nodes because the reader runs its loop by it. The chain of
// && stops at the first failed write.
bool WriteSlopeNodeSet(V_File& file, const SlopeNodeSetData& s)
{
    return V_WriteU32(file, s.m_NameID) && V_WriteU32(file, s.m_UniqueIDForNextNode) &&
           V_WriteU32(file, s.m_TerrainLayer) && V_WriteU32(file, s.m_NodeList.GetSize()) &&
           LevelFile::ForEach(s.m_NodeList,
                              [&](const SlopeNodeData& n)
                              {
                                  return V_WriteU32(file, n.m_NameID) && V_WriteF32(file, n.m_SlopeWidth) &&
                                         V_WriteF32(file, n.m_SlopeAngle) && V_WriteVector(file, n.m_Position) &&
                                         V_WriteU32(file, n.m_GUID) && V_WriteU32(file, n.m_TerrainLayer);
                              });
}

// Fields that an older file lacks keep the values set before the read: layer 0 below sub-version
// 3, GUID V_MAX_ULONG below 2. Each version test stands in front of its read, so the stream moves
// only over fields that are there; a node of sub-version 2 takes 28 + 4 = 32 bytes.
bool ReadSlopeNodeSet(V_File& file, uint32_t subVersion, SlopeNodeSetData& s)
{
    s.m_TerrainLayer = 0;
    uint32_t numNodes = 0;
    // The count is held against 28 bytes per node: with 100 bytes left, 3 nodes (84) pass and 4
    // (112) are refused.
    if (!V_ReadU32(file, s.m_NameID) || !V_ReadU32(file, s.m_UniqueIDForNextNode) ||
        (subVersion >= 3 && !V_ReadU32(file, s.m_TerrainLayer)) ||
        !V_ReadCount(file, kMinSlopeNodeBytes, numNodes))
        return false;
    s.m_NodeList.Init(numNodes, 1);
    for (uint32_t i = 0; i < numNodes; ++i)
    {
        SlopeNodeData n;
        n.m_GUID = V_MAX_ULONG;
        n.m_TerrainLayer = 0;
        if (!V_ReadU32(file, n.m_NameID) || !V_ReadF32(file, n.m_SlopeWidth) || !V_ReadF32(file, n.m_SlopeAngle) ||
            !V_ReadVector(file, n.m_Position) || (subVersion >= 2 && !V_ReadU32(file, n.m_GUID)) ||
            (subVersion >= 3 && !V_ReadU32(file, n.m_TerrainLayer)))
            return false;
        s.m_NodeList.AddTail(n);
    }
    return true;
}

// The colour and the arc-length flag stand behind the node list, so a reader reaches them only
// after taking in both splines and all the nodes.
bool WriteUnitPath(V_File& file, const UnitMovementPathData& p)
{
    return V_WriteU32(file, p.m_NameID) && V_WriteU32(file, p.m_SplineType) && V_WriteU32(file, p.m_TotalTime) &&
           p.m_PositionSpline.WriteToFile(file) && p.m_VelocitySpline.WriteToFile(file) &&
           V_WriteU32(file, p.m_NodeList.GetSize()) &&
           LevelFile::ForEach(p.m_NodeList,
                              [&](const UnitPathNodeData& n)
                              {
                                  return V_WriteU32(file, n.m_NameID) && V_WriteVector(file, n.m_Position) &&
                                         V_WriteF32(file, n.m_Tension) && V_WriteF32(file, n.m_Continuity) &&
                                         V_WriteF32(file, n.m_Bias);
                              }) &&
           V_WriteU32(file, p.m_Color) && V_WriteU8(file, p.m_UseArcLength);
}

bool ReadUnitPath(V_File& file, uint32_t subVersion, UnitMovementPathData& p)
{
    uint32_t numNodes = 0;
    if (!V_ReadU32(file, p.m_NameID) || !V_ReadU32(file, p.m_SplineType) || !V_ReadU32(file, p.m_TotalTime) ||
        !p.m_PositionSpline.ReadFromFile(file) || !p.m_VelocitySpline.ReadFromFile(file) ||
        !V_ReadCount(file, kUnitPathNodeBytes, numNodes))
        return false;
    // The nodes are appended below, so any the path already holds must go first or they would stay
    // in front of the stored ones.
    p.m_NodeList.FreeAll();
    for (uint32_t i = 0; i < numNodes; ++i)
    {
        UnitPathNodeData n;
        if (!V_ReadU32(file, n.m_NameID) || !V_ReadVector(file, n.m_Position) || !V_ReadF32(file, n.m_Tension) ||
            !V_ReadF32(file, n.m_Continuity) || !V_ReadF32(file, n.m_Bias))
            return false;
        p.m_NodeList.AddTail(n);
    }
    // A path of sub-version 1 ends with its colour and keeps the flag at 1; from sub-version 2 the
    // stored byte replaces it.
    p.m_UseArcLength = 1;
    return V_ReadU32(file, p.m_Color) && (subVersion < 2 || V_ReadU8(file, p.m_UseArcLength));
}

// The cylinder's identifier, then its 48-byte block: position, rotation, radius, height, the flag and seven bytes
// of padding and an unused word, written as zeros.
bool WriteCylinder(V_File& file, const TransLevelCylinderData& c)
{
    static const uint8_t kPadding[kCylinderPaddingBytes] = {};
    return V_WriteU32(file, c.m_CylinderID) && V_WriteVector(file, c.m_Position) && V_WriteQuat(file, c.m_Rotation) &&
           V_WriteF32(file, c.m_Radius) && V_WriteF32(file, c.m_Height) && V_WriteU8(file, c.m_CylinderFlag) &&
           file.Write(kPadding, 1, kCylinderPaddingBytes);
}

// The padding goes into a scratch array and is dropped, whatever it holds. Without this read the
// next cylinder would start seven bytes early.
bool ReadCylinder(V_File& file, TransLevelCylinderData& c)
{
    uint8_t padding[kCylinderPaddingBytes];
    return V_ReadU32(file, c.m_CylinderID) && V_ReadVector(file, c.m_Position) && V_ReadQuat(file, c.m_Rotation) &&
           V_ReadF32(file, c.m_Radius) && V_ReadF32(file, c.m_Height) && V_ReadU8(file, c.m_CylinderFlag) &&
           file.Read(padding, 1, kCylinderPaddingBytes);
}

// Each grid carries a sub-version for its object, apart from the section's own. ReadNexusGrid
// passes it on to ReadObjectRecord, so kMarkupObjectSubVersion has to change together with the
// layout that WriteObjectRecord puts out.
bool WriteNexusGrid(V_File& file, const NexusGridData& g)
{
    return V_WriteU32(file, kMarkupObjectSubVersion) && V_WriteU32(file, g.m_GUID) && V_WriteU32(file, g.m_NameID) &&
           Level::WriteObjectRecord(file, g.m_Object) && V_WriteU32(file, g.m_GridType);
}

// The grid starts cleared, so its object keeps zeros where an older object layout has nothing.
bool ReadNexusGrid(V_File& file, uint32_t subVersion, NexusGridData& g)
{
    g.m_Object.ClearToZero();
    // Grids below sub-version 2 have no stored name and keep this value, not the 0 that the record
    // starts with.
    g.m_NameID = V_MAX_ULONG;
    g.m_GUID = 0;
    g.m_GridType = 0;
    uint32_t objectSubVersion = 0;
    // The object's sub-version comes first because the object cannot be read without it. The name
    // and the grid type are skipped where the section's sub-version has none.
    return V_ReadU32(file, objectSubVersion) && V_ReadU32(file, g.m_GUID) &&
           (subVersion < 2 || V_ReadU32(file, g.m_NameID)) &&
           Level::ReadObjectRecord(file, objectSubVersion, g.m_Object) &&
           (subVersion < 3 || V_ReadU32(file, g.m_GridType));
}
} // namespace

bool Level::SaveMarkers(V_File& file) const
{
    return LevelFile::SaveList(file, kMarkerSubVersion, m_pMarkerDataVersion2, m_NumMarkers,
                               [&](const MarkerData& marker) { return WriteMarker(file, marker); });
}

// The sub-version is tested only when markers follow. An old section without markers is just its
// five-byte head, so the load goes on to the next section, and the level's own markers stay as
// they were.
bool Level::LoadMarkers(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, subVersion, present))
        return false;
    if (!present)
        return true;
    if (subVersion <= 1)
    {
        // The markers of such a file are still in the stream: the sections after them cannot be read. A file is no
        // reason for an assertion: the load fails, with the reason as a trace line.
        V_Trace::Write(u"This map too old to load...\n", u"Level::LoadMarkers", V_THIS_FILE, __LINE__);
        return false;
    }
    return LevelFile::LoadListRecords(file, kMinMarkerBytes, m_pMarkerDataVersion2, m_NumMarkers, V_THIS_FILE, __LINE__,
                                      [&](MarkerData& marker) { return ReadMarker(file, marker); });
}

bool Level::SaveSlopeNodeSets(V_File& file) const
{
    return LevelFile::SaveList(file, kSlopeNodeSetSubVersion, m_pSlopeNodeSetData, m_NumSlopeNodeSets,
                               [&](const SlopeNodeSetData& set) { return WriteSlopeNodeSet(file, set); });
}

// The two-limit head check fails on sub-version 0 or above 3, even when no sets follow. The
// sub-version is then captured by the lambda, as LoadListRecords itself passes only the record.
bool Level::LoadSlopeNodeSets(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, kSlopeNodeSetSubVersion, subVersion, present))
        return false;
    // An absent list is a success that leaves the array untouched, so the flag is tested before
    // the count is read; in that case the file holds no count.
    return !present || LevelFile::LoadListRecords(file, kMinSlopeNodeSetBytes, m_pSlopeNodeSetData, m_NumSlopeNodeSets,
                                                  V_THIS_FILE, __LINE__, [&](SlopeNodeSetData& set)
                                                  { return ReadSlopeNodeSet(file, subVersion, set); });
}

bool Level::SaveNexusGrids(V_File& file) const
{
    return LevelFile::SaveList(file, kNexusGridSubVersion, m_pNexusGridData, m_NumNexusGrids,
                               [&](const NexusGridData& grid) { return WriteNexusGrid(file, grid); });
}

bool Level::LoadNexusGrids(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, kNexusGridSubVersion, subVersion, present))
        return false;
    return !present ||
           LevelFile::LoadListRecords(file, kMinNexusGridBytes, m_pNexusGridData, m_NumNexusGrids, V_THIS_FILE, __LINE__,
                                      [&](NexusGridData& grid) { return ReadNexusGrid(file, subVersion, grid); });
}

bool Level::SaveTransLevelCylinders(V_File& file) const
{
    return LevelFile::SaveList(file, kCylinderSubVersion, m_pTransLevelCylinderData, m_NumTransLevelCylinders,
                               [&](const TransLevelCylinderData& cylinder) { return WriteCylinder(file, cylinder); });
}

// A cylinder has a single layout, so the sub-version is read to get past it and is not handed to
// ReadCylinder.
bool Level::LoadTransLevelCylinders(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, subVersion, present))
        return false;
    return !present ||
           LevelFile::LoadListRecords(file, kCylinderBytes, m_pTransLevelCylinderData, m_NumTransLevelCylinders,
                                      V_THIS_FILE, __LINE__,
                                      [&](TransLevelCylinderData& cylinder) { return ReadCylinder(file, cylinder); });
}

bool Level::SaveUnitMovementPaths(V_File& file) const
{
    return LevelFile::SaveList(file, kUnitPathSubVersion, m_pUnitMovementPathData, m_NumUnitMovementPaths,
                               [&](const UnitMovementPathData& path) { return WriteUnitPath(file, path); });
}

// The sub-version decides whether ReadUnitPath takes the last byte of each path. Reading it from a
// file of sub-version 1 would eat the first byte of the next path's name.
bool Level::LoadUnitMovementPaths(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, kUnitPathSubVersion, subVersion, present))
        return false;
    return !present || LevelFile::LoadListRecords(file, kMinUnitPathBytes, m_pUnitMovementPathData,
                                                  m_NumUnitMovementPaths, V_THIS_FILE, __LINE__,
                                                  [&](UnitMovementPathData& path)
                                                  { return ReadUnitPath(file, subVersion, path); });
}
