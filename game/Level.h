#pragma once
// The level data the editor shares with the game. This part holds, per terrain layer, the environment, the grass
// settings, the day cycle, the mini-map rectangle, the passability margins and the camera mesh, and for the whole
// map the header values of the level file and the string table of its names.

#include "game/LevelEnvironment.h"

#include "V_Standard/V_File.h"
#include "V_Standard/V_Rect.h"
#include "V_Standard/V_String.h"
#include "V_Standard/V_StringTable.h"

#include <cstdint>

inline constexpr uint32_t MAX_TERRAIN_LEVELS_PER_MAP = 2;
inline constexpr uint32_t V_TERRAIN_LAYER_TOP = 0;
inline constexpr uint32_t V_TERRAIN_LAYER_BOTTOM = 1;
inline constexpr uint32_t V_TERRAIN_LAYER_TOTAL = 2;
inline constexpr uint32_t V_TERRAIN_LAYER_INVALID = 0xFFFFFFFFu; // -1

class Level
{
public:
    static constexpr uint32_t kMiniMapImageSize = 32768;
    static constexpr uint32_t kMaxMiniMaps = 2;
    // A grass section older than this keeps no UV animation of its own.
    static constexpr uint32_t kDefaultGrassUVAnimation = 547;

    Level();
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // Returns the header and the environments to a fresh level's values.
    void Shutdown();
    void ResetEnvironment(uint32_t terrainLayer);

    // Environment; a bad layer makes a setter do nothing and a getter return its neutral value.
    void SetMinHumidity(uint32_t terrainLayer, float value);
    void SetMaxHumidity(uint32_t terrainLayer, float value);
    void SetHumidity(uint32_t terrainLayer, float value);
    void SetMinWindSpeed(uint32_t terrainLayer, float value);
    void SetMaxWindSpeed(uint32_t terrainLayer, float value);
    void SetWindSpeed(uint32_t terrainLayer, float value);
    void SetPrecipitationType(uint32_t terrainLayer, uint32_t type);
    void SetWindType(uint32_t terrainLayer, uint32_t type);
    void SetWindDirection(uint32_t terrainLayer, const V_Vector& initial, const V_Vector& current);
    void SetWindVariance(uint32_t terrainLayer, float variance);
    float GetMinHumidity(uint32_t terrainLayer) const;
    float GetMaxHumidity(uint32_t terrainLayer) const;
    float GetHumidity(uint32_t terrainLayer) const;
    float GetMinWindSpeed(uint32_t terrainLayer) const;
    float GetMaxWindSpeed(uint32_t terrainLayer) const;
    float GetWindSpeed(uint32_t terrainLayer) const;
    float GetWindVariance(uint32_t terrainLayer) const;
    uint32_t GetPrecipitationType(uint32_t terrainLayer) const;
    uint32_t GetWindType(uint32_t terrainLayer) const;
    void GetWindDirection(uint32_t terrainLayer, V_Vector& direction) const;
    // These four assert on a bad layer.
    uint32_t GetEnvironmentMap(uint32_t terrainLayer) const;
    void SetEnvironmentMap(uint32_t terrainLayer, uint32_t id);
    uint32_t GetAudioPreset(uint32_t terrainLayer) const;
    void SetAudioPreset(uint32_t terrainLayer, uint32_t id);

    // Grass: values as given (the dialog keeps their ranges); a bad layer asserts.
    const GrassSettingsStruct* GetGrassSettings(uint32_t terrainLayer) const;
    uint32_t GetGrassUVAnimation(uint32_t terrainLayer) const;
    void SetGrassUVAnimation(uint32_t terrainLayer, uint32_t id);
    uint32_t GetGrassDensity(uint32_t terrainLayer) const;
    void SetGrassDensity(uint32_t terrainLayer, uint32_t density);
    float GetGrassSpringiness(uint32_t terrainLayer) const;
    void SetGrassSpringiness(uint32_t terrainLayer, float value);
    float GetGrassMotionResistance(uint32_t terrainLayer) const;
    void SetGrassMotionResistance(uint32_t terrainLayer, float value);
    float GetGrassWindResponse(uint32_t terrainLayer) const;
    void SetGrassWindResponse(uint32_t terrainLayer, float value);
    float GetGrassObjectResponse(uint32_t terrainLayer) const;
    void SetGrassObjectResponse(uint32_t terrainLayer, float value);
    float GetGrassHeight(uint32_t terrainLayer) const;
    void SetGrassHeight(uint32_t terrainLayer, float value);
    V_Color GetGrassTint(uint32_t terrainLayer) const;
    void SetGrassTint(uint32_t terrainLayer, V_Color tint);
    bool GetUseGrass(uint32_t terrainLayer) const;
    void SetUseGrass(uint32_t terrainLayer, bool use);

    // Mini-map rectangle and passability margins (left, top, right, bottom).
    void SetMiniMapRectLeft(uint32_t terrainLayer, float value);
    void SetMiniMapRectTop(uint32_t terrainLayer, float value);
    void SetMiniMapRectRight(uint32_t terrainLayer, float value);
    void SetMiniMapRectBottom(uint32_t terrainLayer, float value);
    void SetPassabilityMarginMinX(uint32_t terrainLayer, float value);
    void SetPassabilityMarginMaxY(uint32_t terrainLayer, float value);
    void SetPassabilityMarginMaxX(uint32_t terrainLayer, float value);
    void SetPassabilityMarginMinY(uint32_t terrainLayer, float value);
    float GetPassabilityMarginMinX(uint32_t terrainLayer) const;
    float GetPassabilityMarginMaxY(uint32_t terrainLayer) const;
    float GetPassabilityMarginMaxX(uint32_t terrainLayer) const;
    float GetPassabilityMarginMinY(uint32_t terrainLayer) const;

    // Camera mesh: the level owns the data it is given.
    void GetCameraMeshData(uint32_t terrainLayer, uint32_t** ppData) const;
    void SetCameraMeshData(uint32_t terrainLayer, float width, float depth, uint32_t countX, uint32_t countY,
                           uint32_t* pData);
    void FreeCameraMeshData();

    // Names by index; null past the table.
    const V_String* GetString(uint32_t index) const;

    // The environment sections of the level file: environment (19), time of day (14), grass (16).
    bool SaveEnvironment(V_File& file) const;
    bool LoadEnvironment(V_File& file);
    bool SaveTimeOfDay(V_File& file) const;
    bool LoadTimeOfDay(V_File& file);
    bool SaveGrassSettings(V_File& file) const;
    bool LoadGrassSettings(V_File& file);

    uint32_t m_ActiveTerrainLayer = V_TERRAIN_LAYER_TOP;
    EnvironmentObjectStruct m_EnvironmentObjects[MAX_TERRAIN_LEVELS_PER_MAP];

    // The level file's header values.
    V_String m_MapName;
    V_String m_MapDescription;
    uint32_t m_MapNameTextID = 0;
    uint32_t m_MapDescriptionTextID = 0;
    uint16_t m_MapWidth = 0;
    uint16_t m_MapDepth = 0;
    uint32_t m_MarkerType1Count = 0;
    uint8_t m_HeaderFlag = 1;
    uint16_t m_GameTypes = 0;
    uint32_t m_NumMiniMaps = 0;
    uint8_t m_MiniMapImages[kMaxMiniMaps][kMiniMapImageSize] = {};
    uint32_t m_LastUniqueID = 0;

    V_String m_LevelFileName;
    V_StringTable m_StringTable;
    uint32_t m_LakeSectionValue = V_MAX_ULONG;
    uint32_t m_CloudTextureStage = 1;
    uint8_t m_AnimateEnvironment = 0;
    V_Rect m_MiniMapRects[MAX_TERRAIN_LEVELS_PER_MAP];
    V_Rect m_PassabilityMargins[MAX_TERRAIN_LEVELS_PER_MAP];
    TimeOfDayData m_TimeOfDayData[MAX_TERRAIN_LEVELS_PER_MAP];
    uint32_t m_NumTimeOfDayDatas = 0;
    GrassSettingsStruct m_GrassSettings[MAX_TERRAIN_LEVELS_PER_MAP];

    uint32_t* m_pCameraMeshData[MAX_TERRAIN_LEVELS_PER_MAP] = {};
    uint32_t m_CameraMeshCountX[MAX_TERRAIN_LEVELS_PER_MAP] = {};
    uint32_t m_CameraMeshCountY[MAX_TERRAIN_LEVELS_PER_MAP] = {};
    float m_CameraMeshWidth[MAX_TERRAIN_LEVELS_PER_MAP] = {};
    float m_CameraMeshDepth[MAX_TERRAIN_LEVELS_PER_MAP] = {};

private:
    EnvironmentObjectStruct* Environment(uint32_t terrainLayer);
    const EnvironmentObjectStruct* Environment(uint32_t terrainLayer) const;
    GrassSettingsStruct* Grass(uint32_t terrainLayer);
    const GrassSettingsStruct* Grass(uint32_t terrainLayer) const;
};
