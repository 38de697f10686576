// The level file's envelope: the file version, then the sections in their fixed order, each a writer/reader pair
// of the level with the file versions that carry it; and the first sections, which carry no placed content: the
// header, the string table and the players.

#include "game/Level.h"
#include "game/LevelFileFields.h"

#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <iterator>
#include <memory>

namespace
{
constexpr uint32_t kHeaderSubVersion = 4;
constexpr uint32_t kStringTableSubVersion = 1;
constexpr uint32_t kPlayersSubVersion = 1;
constexpr uint32_t kPlayerRecordSize = 80;
constexpr uint32_t kPlayerPaddingSize = 7;

using SectionWriter = bool (*)(Level&, V_File&);
using SectionReader = bool (*)(Level&, V_File&);

template <auto Member> bool Run(Level& level, V_File& file)
{
    return (level.*Member)(file);
}

// A file of version v holds a section when firstVersion <= v < endVersion.
struct LevelFileSection
{
    SectionWriter save; // null: read from old files, never written
    SectionReader load;
    uint32_t firstVersion;
    uint32_t endVersion;
    // The terrains read so far are built once this section is read (see LoadFromFile).
    bool buildTerrainsAfter = false;
};

constexpr uint32_t kAlways = 0;
constexpr uint32_t kNoEnd = 0xFFFFFFFFu;

const LevelFileSection kSections[] = {
    {Run<&Level::SaveHeader>, Run<&Level::LoadHeader>, kAlways, kNoEnd},
    {Run<&Level::SaveMarkers>, Run<&Level::LoadMarkers>, kAlways, kNoEnd},
    {Run<&Level::SaveTerrainLayers>, Run<&Level::ReadTerrainLayers>, kAlways, kNoEnd},
    {Run<&Level::SaveStringBuffer>, [](Level& level, V_File& file) { return level.LoadStringBuffer(file, level.m_StringTable); },
     kAlways, kNoEnd},
    {Run<&Level::SavePlayers>, Run<&Level::LoadPlayers>, kAlways, kNoEnd},
    {Run<&Level::SaveObjects>, Run<&Level::LoadObjects>, kAlways, kNoEnd},
    {Run<&Level::SaveEffects>, Run<&Level::LoadEffects>, kAlways, kNoEnd},
    {Run<&Level::SaveSounds>, Run<&Level::LoadSounds>, kAlways, kNoEnd},
    {Run<&Level::SavePathData>, Run<&Level::LoadPathData>, kAlways, kNoEnd, true},
    {Run<&Level::SaveLakes>, Run<&Level::LoadLakes>, kAlways, kNoEnd},
    {Run<&Level::SaveCameraWaypoints>, Run<&Level::LoadCameraWaypoints>, kAlways, kNoEnd},
    {Run<&Level::SaveCameraPaths>, Run<&Level::LoadCameraPaths>, kAlways, kNoEnd},
    {Run<&Level::SaveCameraMeshes>, Run<&Level::LoadCameraMeshes>, kAlways, kNoEnd},
    {Run<&Level::SaveTimeOfDay>, Run<&Level::LoadTimeOfDay>, kAlways, kNoEnd},
    {Run<&Level::SaveLights>, Run<&Level::LoadLights>, kAlways, kNoEnd},
    {Run<&Level::SaveGrassSettings>, Run<&Level::LoadGrassSettings>, kAlways, kNoEnd},
    {nullptr, Run<&Level::LoadCameraPlanes>, kAlways, 109},
    {Run<&Level::SaveDecals>, Run<&Level::LoadDecals>, kAlways, kNoEnd},
    {Run<&Level::SaveCameraBoundaries>, Run<&Level::LoadCameraBoundaries>, kAlways, kNoEnd},
    {Run<&Level::SaveEnvironment>, Run<&Level::LoadEnvironment>, kAlways, kNoEnd},
    {Run<&Level::SaveSlopeNodeSets>, Run<&Level::LoadSlopeNodeSets>, 103, kNoEnd},
    {Run<&Level::SaveDungeons>, Run<&Level::LoadDungeons>, 106, kNoEnd},
    {Run<&Level::SaveNexusGrids>, Run<&Level::LoadNexusGrids>, 106, kNoEnd},
    {Run<&Level::SaveTransLevelCylinders>, Run<&Level::LoadTransLevelCylinders>, 107, kNoEnd},
    {Run<&Level::SaveTraps>, Run<&Level::LoadTraps>, 108, kNoEnd},
    {Run<&Level::SaveUnitMovementPaths>, Run<&Level::LoadUnitMovementPaths>, 110, kNoEnd},
    {Run<&Level::SaveCameraScenes>, Run<&Level::LoadCameraScenes>, 111, kNoEnd},
    {Run<&Level::SaveMonsterSpawns>, Run<&Level::LoadMonsterSpawns>, 112, kNoEnd},
};

// World sizes are stored as whole units.
uint16_t TruncateToU16(float value)
{
    return value > 0.0f && value < 65536.0f ? static_cast<uint16_t>(value) : 0;
}

bool WritePlayer(V_File& file, const PlayerData& player)
{
    static const uint8_t kPadding[kPlayerPaddingSize] = {};
    return V_WriteVector(file, player.m_Vector) && V_WriteU32(file, player.m_PlayerIndex) &&
           V_WriteU32(file, player.m_Clan) && V_WriteU32(file, player.m_Color) && V_WriteU32(file, player.m_Control) &&
           LevelFile::WriteU32s(file, player.m_Alliances, MAX_PLAYERS) && V_WriteU8(file, player.m_IsActive) &&
           file.Write(kPadding, 1, kPlayerPaddingSize);
}

bool ReadPlayer(V_File& file, PlayerData& player)
{
    uint8_t padding[kPlayerPaddingSize];
    return V_ReadVector(file, player.m_Vector) && V_ReadU32(file, player.m_PlayerIndex) &&
           V_ReadU32(file, player.m_Clan) && V_ReadU32(file, player.m_Color) && V_ReadU32(file, player.m_Control) &&
           LevelFile::ReadU32s(file, player.m_Alliances, MAX_PLAYERS) && V_ReadU8(file, player.m_IsActive) &&
           file.Read(padding, 1, kPlayerPaddingSize);
}
} // namespace

bool Level::Save(const V_String& path)
{
    // A file that cannot be written (read-only, immutable, on a read-only mount, a folder) is an answer for the
    // caller to give the user, not a fault of the program.
    V_File file;
    if (!file.OpenForWrite(path.GetBuffer(), false, false))
    {
        FinishBuildingRegions();
        return false;
    }
    // The file gathers the sections' small writes into large ones; what a failed section leaves never takes the
    // old file's place.
    PackTerrainVertexBlocks();
    const bool saved = SaveToFile(file);
    KeepSavedVertexBlocks();
    // A section that failed before the path data leaves a started region build to end here: the caller may show
    // the failure, and whatever draws meanwhile may read the regions.
    FinishBuildingRegions();
    if (!saved)
    {
        file.AbandonWriting();
        file.Close();
        return false;
    }
    return file.Close();
}

bool Level::SaveToFile(V_File& file)
{
    if (!V_WriteU32(file, kFileVersion))
        return false;
    for (const LevelFileSection& section : kSections)
        if (section.save && !section.save(*this, file))
            return false;
    return true;
}

namespace
{
// The path, or else the same name under the multiplayer levels folder. Read ahead through the file's own buffer:
// the large blocks (path data, terrain blocks) go straight from the disk into their arrays rather than through a
// copy of the whole file.
bool LevelFileOpenForRead(V_File& file, const V_String& path)
{
    if (file.OpenForRead(path.GetBuffer(), true))
        return true;
    V_String retry;
    retry = V_PathName::GetStartFolder();
    retry.AppendWide(u"\\Levels\\Multiplayer\\");
    retry += path;
    return file.OpenForRead(retry.GetBuffer(), true);
}
} // namespace

bool Level::IsLevelFile(const V_String& path)
{
    V_File file;
    uint32_t version = 0;
    if (!LevelFileOpenForRead(file, path) || !V_ReadU32(file, version))
        return false;
    const auto probe = std::make_unique<Level>();
    return probe->LoadHeader(file);
}

bool Level::Load(const V_String& path)
{
    FinishBuildingRegions();
    ClearStorage();
    V_File file;
    if (!LevelFileOpenForRead(file, path))
        return false;
    V_PathName name;
    name = path.GetBuffer();
    name.GetFileName(m_LevelFileName, false);
    const bool loaded = LoadFromFile(file);
    file.Close();
    return loaded;
}

bool Level::LoadFromFile(V_File& file)
{
    if (!file.IsOpen())
    {
        V_Assert::RaiseAndBreak(u"file.IsOpen()", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    uint32_t version = 0;
    if (!V_ReadU32(file, version))
        return false;
    // The terrains read are built after the path data, while their vertex blocks explode: the sections up to it read
    // records and sizes only, those after it may use the terrains' surfaces. A load that fails builds them too.
    bool loaded = true;
    for (const LevelFileSection& section : kSections)
    {
        if (version < section.firstVersion || version >= section.endVersion)
            continue;
        if (!section.load(*this, file) || (section.buildTerrainsAfter && !BuildReadTerrains()))
        {
            loaded = false;
            break;
        }
    }
    return BuildReadTerrains() && loaded;
}

bool Level::SaveHeader(V_File& file)
{
    if (m_TerrainObjects[V_TERRAIN_LAYER_TOP].m_pTerrainObject)
    {
        m_MapWidth = TruncateToU16(GetTopLayerWidth());
        m_MapDepth = TruncateToU16(GetTopLayerDepth());
    }
    const uint32_t numMiniMaps = m_NumMiniMaps < kMaxMiniMaps ? m_NumMiniMaps : kMaxMiniMaps;
    if (!V_WriteU32(file, kHeaderSubVersion) || !LevelFile::WriteString(file, m_MapName) ||
        !LevelFile::WriteString(file, m_MapDescription) || !V_WriteU32(file, m_MapNameTextID) ||
        !V_WriteU32(file, m_MapDescriptionTextID) || !V_WriteU16(file, m_MapWidth) ||
        !V_WriteU16(file, m_MapDepth) || !V_WriteU16(file, m_GameTypes) || !V_WriteU32(file, m_MarkerType1Count) ||
        !V_WriteU8(file, m_HeaderFlag) || !V_WriteU32(file, numMiniMaps))
        return false;
    for (uint32_t i = 0; i < numMiniMaps; ++i)
        if (!file.Write(m_MiniMapImages[i], 1, kMiniMapImageSize))
            return false;
    return V_WriteU32(file, m_LastUniqueID);
}

bool Level::LoadHeader(V_File& file)
{
    uint32_t subVersion = 0;
    if (!V_ReadU32(file, subVersion) || subVersion == 0 || subVersion > kHeaderSubVersion)
        return false;
    if (!LevelFile::ReadString(file, m_MapName) || !LevelFile::ReadString(file, m_MapDescription) ||
        !V_ReadU32(file, m_MapNameTextID) || !V_ReadU32(file, m_MapDescriptionTextID) ||
        !V_ReadU16(file, m_MapWidth) || !V_ReadU16(file, m_MapDepth) || !V_ReadU16(file, m_GameTypes) ||
        !V_ReadU32(file, m_MarkerType1Count) || !V_ReadU8(file, m_HeaderFlag))
        return false;
    uint32_t numMiniMaps = 1;
    // The level holds two images; a larger count would be read past them.
    if (subVersion >= 4 && (!V_ReadU32(file, numMiniMaps) || numMiniMaps > kMaxMiniMaps))
        return false;
    m_NumMiniMaps = numMiniMaps;
    for (uint32_t i = 0; i < numMiniMaps; ++i)
        if (!file.Read(m_MiniMapImages[i], 1, kMiniMapImageSize))
            return false;
    return subVersion < 2 || V_ReadU32(file, m_LastUniqueID);
}

bool Level::SaveStringBuffer(V_File& file) const
{
    if (!V_WriteU32(file, kStringTableSubVersion))
        return false;
    if (m_pStrBuffer)
        return V_WriteU32(file, m_StrBufferSize) && file.Write(m_pStrBuffer, 1, m_StrBufferSize);
    // No buffer was set for this save: the level's own table is the one the indices refer to.
    const uint32_t size = m_StringTable.GetBufferSize();
    uint8_t* buffer = V_NewArray<uint8_t>(size, V_THIS_FILE, __LINE__);
    const bool written = m_StringTable.WriteToBuffer(buffer, size) && V_WriteU32(file, size) &&
                         file.Write(buffer, 1, size);
    V_DeleteArray(buffer);
    return written;
}

bool Level::LoadStringBuffer(V_File& file, V_StringTable& table)
{
    uint32_t subVersion = 0;
    uint32_t size = 0;
    if (!V_ReadU32(file, subVersion) || !V_ReadCount(file, 1, size))
        return false;
    V_DeleteArray(m_pStrBuffer);
    m_pStrBuffer = V_NewArray<uint8_t>(size, V_THIS_FILE, __LINE__);
    m_StrBufferSize = size;
    const bool read = file.Read(m_pStrBuffer, 1, size);
    if (read)
        table.ReadFromBuffer(m_pStrBuffer, size);
    V_DeleteArray(m_pStrBuffer);
    m_pStrBuffer = nullptr;
    m_StrBufferSize = 0;
    return read;
}

bool Level::SavePlayers(V_File& file) const
{
    return LevelFile::SaveList(file, kPlayersSubVersion, m_pPlayerData, m_NumPlayers,
                               [&](const PlayerData& player) { return WritePlayer(file, player); });
}

bool Level::LoadPlayers(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, subVersion, present))
        return false;
    return !present || LevelFile::LoadListRecords(file, kPlayerRecordSize, m_pPlayerData, m_NumPlayers, V_THIS_FILE,
                                                  __LINE__, [&](PlayerData& player) { return ReadPlayer(file, player); });
}
