// Section 3 of the level file, the terrain layers: per layer its terrain and hyper-terrain blocks and cloud flag,
// then the mini-map rectangles and passability margins. Sub-versions 1 to 3 also carried the environment values that
// section 19 holds now, for the top layer only; the bottom layer takes a copy of them.

#include "game/Level.h"
#include "game/LevelFileFields.h"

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
} // namespace

bool Level::WriteLayerTerrain(V_File&, uint32_t) const
{
    // The terrain and hyper-terrain blocks are written by their own libraries, which plug in here.
    return false;
}

bool Level::ReadLayerTerrain(V_File&, uint32_t, uint32_t)
{
    // Creating the layer's terrain and reading its terrain and hyper-terrain blocks (or discarding an old
    // first-generation block) belong to their own libraries, which plug in here.
    return false;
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
            !ReadOldEnvironment(file, top) || !file.Read(ignored, 1, sizeof(ignored)) ||
            !ReadOldFogOfWar(file, top) || !V_ReadU8(file, topTerrain.m_CloudsEnabled))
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
