// Section 3 of the level file, the terrain layers: per layer its terrain and hyper-terrain blocks and cloud flag,
// then the mini-map rectangles and passability margins. Sub-versions 1 to 3 also carried the environment values that
// section 19 holds now, for the top layer only; the bottom layer takes a copy of them.

#include "game/Level.h"
#include "game/LevelFileFields.h"

#include "V_HyperTerrain/V_HyperTerrain.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainVertexBlock.h"

#include <utility>

namespace
{
constexpr uint32_t kTerrainLayersSubVersion = 6;

bool WriteRect(V_File& file, const V_Rect& rect)
{
    return V_WriteVector4(file, rect.x0, rect.y0, rect.x1, rect.y1);
}

bool ReadRect(V_File& file, V_Rect& rect)
{
    float values[4];
    if (!V_ReadF32s(file, values, 4))
        return false;
    rect.x0 = values[0];
    rect.y0 = values[1];
    rect.x1 = values[2];
    rect.y1 = values[3];
    return true;
}

// The weather values that sub-versions 1 to 3 kept in this section.
bool ReadOldEnvironment(V_File& file, EnvironmentObjectStruct& e)
{
    return V_ReadU32(file, e.m_PrecipitationType) && V_ReadU32(file, e.m_WindType) &&
           V_ReadF32(file, e.m_MinHumidity) && V_ReadF32(file, e.m_MaxHumidity) && V_ReadF32(file, e.m_Humidity) &&
           V_ReadF32(file, e.m_MinWindSpeed) && V_ReadF32(file, e.m_MaxWindSpeed) && V_ReadF32(file, e.m_WindSpeed) &&
           V_ReadVector(file, e.m_WindDirection) && V_ReadF32(file, e.m_WindVariance);
}

bool ReadOldFogOfWar(V_File& file, EnvironmentObjectStruct& e)
{
    return LevelFile::ReadColor(file, e.m_FogOfWarColor) && V_ReadF32(file, e.m_FogOfWarValue);
}

void CopyOldEnvironment(const EnvironmentObjectStruct& top, EnvironmentObjectStruct& bottom)
{
    bottom.m_PrecipitationType = top.m_PrecipitationType;
    bottom.m_WindType = top.m_WindType;
    bottom.m_MinHumidity = top.m_MinHumidity;
    bottom.m_MaxHumidity = top.m_MaxHumidity;
    bottom.m_Humidity = top.m_Humidity;
    bottom.m_MinWindSpeed = top.m_MinWindSpeed;
    bottom.m_MaxWindSpeed = top.m_MaxWindSpeed;
    bottom.m_WindSpeed = top.m_WindSpeed;
    bottom.m_WindDirection = top.m_WindDirection;
    bottom.m_WindVariance = top.m_WindVariance;
    bottom.m_FogOfWarColor = top.m_FogOfWarColor;
    bottom.m_FogOfWarValue = top.m_FogOfWarValue;
}

// The block of a layer without hyper-terrain: version 1.0 and no patches.
const uint8_t kEmptyHyperTerrainBlock[8] = {0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0};

} // namespace

bool Level::WriteLayerTerrain(V_File& file, uint32_t terrainLayer) const
{
    const TerrainObjectStruct& terrain = m_TerrainObjects[terrainLayer];
    V_HyperTerrain2Layer* pHyperTerrain = terrain.m_pHyperTerrainLayer;
    const std::vector<uint8_t>& packed = m_PackedVertexBlocks[terrainLayer];
    return terrain.m_pTerrainObject->WriteToFile(file, packed.empty() ? nullptr : &packed) &&
           (pHyperTerrain ? pHyperTerrain->Write(file)
                          : file.Write(kEmptyHyperTerrainBlock, 1, sizeof(kEmptyHyperTerrainBlock))) &&
           V_WriteU32(file, terrain.m_TerrainValue);
}

void Level::StartPackingTerrainVertexBlocks()
{
    // The records are taken here, on the caller's thread: the tasks read nothing that the caller may change.
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        m_VertexBlockPacks[layer].Wait();
        const V_Terrain* pTerrain = m_TerrainObjects[layer].m_pTerrainObject;
        m_StartedVertexRecords[layer] = pTerrain ? pTerrain->GetVertexRecords() : std::vector<uint8_t>();
        m_StartedVertexBlocks[layer].clear();
        if (m_StartedVertexRecords[layer].empty())
            continue;
        // The last save's block moves on to this save, which keeps what it writes in turn.
        if (!m_SavedVertexBlocks[layer].empty() && m_StartedVertexRecords[layer] == m_SavedVertexRecords[layer])
        {
            m_StartedVertexBlocks[layer] = std::move(m_SavedVertexBlocks[layer]);
            m_SavedVertexBlocks[layer].clear();
            continue;
        }
        m_VertexBlockPacks[layer].Start(
            [this, layer] { m_StartedVertexBlocks[layer] = V_PackVertexBlockRecords(m_StartedVertexRecords[layer]); });
    }
}

void Level::PackTerrainVertexBlocks()
{
    // Packing only reads the vertices; each layer packs on a thread of its own where one can be had.
    V_ParallelFor(
        MAX_TERRAIN_LEVELS_PER_MAP,
        [this](uint32_t layer)
        {
            m_VertexBlockPacks[layer].Wait();
            std::vector<uint8_t> started = std::move(m_StartedVertexRecords[layer]);
            std::vector<uint8_t> packed = std::move(m_StartedVertexBlocks[layer]);
            m_StartedVertexRecords[layer].clear();
            m_StartedVertexBlocks[layer].clear();
            const V_Terrain* pTerrain = m_TerrainObjects[layer].m_pTerrainObject;
            if (!pTerrain)
                return;
            std::vector<uint8_t> records = pTerrain->GetVertexRecords();
            if (!packed.empty() && records == started)
                m_PackedVertexBlocks[layer] = std::move(packed);
            else if (!m_SavedVertexBlocks[layer].empty() && records == m_SavedVertexRecords[layer])
                m_PackedVertexBlocks[layer] = std::move(m_SavedVertexBlocks[layer]);
            else
                m_PackedVertexBlocks[layer] = V_PackVertexBlockRecords(records);
            m_PackedVertexRecords[layer] = std::move(records);
        },
        MAX_TERRAIN_LEVELS_PER_MAP);
}

void Level::KeepSavedVertexBlocks()
{
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        m_SavedVertexRecords[layer] = std::move(m_PackedVertexRecords[layer]);
        m_SavedVertexBlocks[layer] = std::move(m_PackedVertexBlocks[layer]);
        m_PackedVertexRecords[layer].clear();
        m_PackedVertexBlocks[layer].clear();
    }
}

bool Level::ReadLayerTerrain(V_File& file, uint32_t terrainLayer, uint32_t subVersion)
{
    if (!CreateTerrain(terrainLayer))
        return false;
    TerrainObjectStruct& terrain = m_TerrainObjects[terrainLayer];
    if (!terrain.m_pTerrainObject->ReadFromFileUnbuilt(file))
        return false;
    if (subVersion >= 5)
        terrain.m_hHyperTerrainLayer = V_HyperTerrain2Manager::LoadLayer(file, terrain.m_pTerrainObject);
    else
    {
        // Older files carry a first-generation record (behind a flag from sub-version 2 on), which nothing keeps:
        // it is read past, and the layer starts with no patches.
        uint8_t present = 1;
        if ((subVersion >= 2 && !V_ReadU8(file, present)) || (present != 0 && !V_HyperTerrain::SkipRecord(file)))
            return false;
        terrain.m_hHyperTerrainLayer = V_HyperTerrain2Manager::CreateLayer(terrain.m_pTerrainObject);
    }
    // A block that does not read, or no free layer, fails the section: the reader would be misaligned or the
    // layer's patches lost on the next save.
    terrain.m_pHyperTerrainLayer = V_HyperTerrain2Manager::GetLayer(terrain.m_hHyperTerrainLayer);
    if (!terrain.m_pHyperTerrainLayer)
        return false;
    terrain.m_TerrainValue = V_MAX_ULONG;
    return subVersion < 6 || V_ReadU32(file, terrain.m_TerrainValue);
}

bool Level::SaveTerrainLayers(V_File& file) const
{
    if (!V_WriteU32(file, kTerrainLayersSubVersion) || !V_WriteU32(file, MAX_TERRAIN_LEVELS_PER_MAP))
        return false;
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        const TerrainObjectStruct& terrain = m_TerrainObjects[layer];
        const bool hasTerrain = terrain.m_pTerrainObject != nullptr;
        if (!V_WriteU8(file, hasTerrain ? 1 : 0) || (hasTerrain && !WriteLayerTerrain(file, layer)) ||
            !V_WriteU8(file, terrain.m_CloudsEnabled))
            return false;
    }
    for (const V_Rect& rect : m_MiniMapRects)
        if (!WriteRect(file, rect))
            return false;
    for (const V_Rect& margins : m_PassabilityMargins)
        if (!WriteRect(file, margins))
            return false;
    return true;
}

bool Level::LoadTerrainLayers(V_File& file)
{
    const bool read = ReadTerrainLayers(file);
    return BuildReadTerrains() && read;
}

// Also after a failed read: the terrains read are left as they were when each was built at once, and no vertex block
// is still exploding.
bool Level::BuildReadTerrains()
{
    bool built = true;
    for (TerrainObjectStruct& terrain : m_TerrainObjects)
        if (terrain.m_pTerrainObject && terrain.m_pTerrainObject->IsBuildPending())
            built = terrain.m_pTerrainObject->BuildAfterRead() && built;
    return built;
}

bool Level::ReadTerrainLayers(V_File& file)
{
    uint32_t subVersion = 0;
    if (!V_ReadU32(file, subVersion) || subVersion == 0 || subVersion > kTerrainLayersSubVersion)
        return false;
    DestroyAllTerrains(true);
    EnvironmentObjectStruct& top = m_EnvironmentObjects[V_TERRAIN_LAYER_TOP];
    TerrainObjectStruct& topTerrain = m_TerrainObjects[V_TERRAIN_LAYER_TOP];
    if (subVersion <= 2)
    {
        // The top layer alone, with its weather and two blocks and a byte nothing reads.
        uint8_t hasTerrain = 0;
        uint8_t ignored[16 + 16 + 1];
        if (!V_ReadU8(file, hasTerrain) || (hasTerrain && !ReadLayerTerrain(file, V_TERRAIN_LAYER_TOP, subVersion)) ||
            !ReadOldEnvironment(file, top) || !file.Read(ignored, 1, sizeof(ignored)) || !ReadOldFogOfWar(file, top) ||
            !V_ReadU8(file, topTerrain.m_CloudsEnabled))
            return false;
        topTerrain.m_CloudOffsetU = topTerrain.m_CloudOffsetV = 0.0f;
        CopyOldEnvironment(top, m_EnvironmentObjects[V_TERRAIN_LAYER_BOTTOM]);
        return true;
    }
    uint32_t count = 0;
    if (!V_ReadU32(file, count))
        return false;
    for (uint32_t layer = 0; layer < count && layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        TerrainObjectStruct& terrain = m_TerrainObjects[layer];
        uint8_t hasTerrain = 0;
        if (!V_ReadU8(file, hasTerrain) || (hasTerrain && !ReadLayerTerrain(file, layer, subVersion)) ||
            !V_ReadU8(file, terrain.m_CloudsEnabled))
            return false;
        terrain.m_CloudOffsetU = terrain.m_CloudOffsetV = 0.0f;
    }
    if (subVersion == 3 && !ReadOldEnvironment(file, top))
        return false;
    for (V_Rect& rect : m_MiniMapRects)
        if (!ReadRect(file, rect))
            return false;
    for (V_Rect& margins : m_PassabilityMargins)
        if (!ReadRect(file, margins))
            return false;
    if (subVersion == 3)
    {
        if (!ReadOldFogOfWar(file, top))
            return false;
        CopyOldEnvironment(top, m_EnvironmentObjects[V_TERRAIN_LAYER_BOTTOM]);
    }
    return true;
}
