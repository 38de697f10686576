#pragma once
// The level data the editor shares with the game: per terrain layer the terrain, the environment, the grass
// settings, the day cycle, the mini-map rectangle, the passability margins and the camera mesh; for the whole map
// the header values of the level file, the string table of its names and one storage array for every kind of
// placed content. The level file (Save, Load and one writer/reader pair per section) moves it to and from disk.

#include "game/LevelCameraRecords.h"
#include "game/LevelContentRecords.h"
#include "game/LevelDungeonRecords.h"
#include "game/LevelEnvironment.h"
#include "game/LevelLayers.h"
#include "game/LevelMarkupRecords.h"
#include "game/Level_Envmap.h"
#include "game/pathing/PassabilityMap.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Terrain/V_TerrainTypes.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_OwnedPtr.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_StringTable.h"
#include "V_Standard/geometry/V_Rect.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_ThreadPool.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>
#include <vector>

class PassabilityTiles;
class Region;
class Regions;
class RegionsEx;
class V_BitArray;
class V_Material;
class V_Terrain;
class V_TerrainInitParams;
struct PathingCategory;
struct PathingData;

// The ground of one layer. The hyper-terrain layer's handle and the layer's pathing categories join this record
// with the libraries that own them.
struct TerrainObjectStruct
{
    // A layer without terrain; the path data is the pathing code's and outlives a reset when kept.
    void Reset();

    HVTERRAIN m_hTerrainObject = V_INVALID_HANDLE;
    V_Terrain* m_pTerrainObject = nullptr;
    // The layer's hyper-terrain patches; none for a terrain made in code, which then writes an empty block.
    HVHYPERTERRAINLAYER m_hHyperTerrainLayer = V_INVALID_HANDLE;
    V_HyperTerrain2Layer* m_pHyperTerrainLayer = nullptr;
    uint32_t m_TerrainValue = V_MAX_ULONG;
    HVTEXTURE m_hCloudTexture = V_INVALID_HANDLE;
    float m_CloudOffsetU = 0.0f, m_CloudOffsetV = 0.0f; // each in [0, 1)
    uint8_t m_CloudsEnabled = 1;
    // One record per pathing category; released with the terrain unless a reader keeps it.
    uint32_t m_NumPathDatas = 0;
    V_OwnedPtr<PathingData[]> m_pPathData;
};

// A roadblock group and the IDs of its regions, ascending; the list of groups is kept ascending by group.
struct RoadblockGroupStruct
{
    int32_t m_GroupID = -1;
    std::vector<uint32_t> m_RegionIDs;
};

// The lakes the running level knows by ID, for the water-depth query of the terrain.
struct LevelLake
{
    uint32_t m_LakeID = 0;
    uint32_t m_TerrainLayer = V_TERRAIN_LAYER_TOP;
    float m_WaterLevel = 0.0f;
};

class Level
{
public:
    static constexpr uint32_t kMiniMapImageSize = 32768;
    static constexpr uint32_t kMaxMiniMaps = 2;
    // A grass section older than this keeps no UV animation of its own.
    static constexpr uint32_t kDefaultGrassUVAnimation = 547;
    // The file version written; a higher one reads as this one.
    static constexpr uint32_t kFileVersion = 112;

    Level();
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // Returns the header and the environments to a fresh level's values and empties the storage.
    void Shutdown();
    // Frees every storage array, the string buffer and the camera meshes, and empties the string table.
    void ClearStorage();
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
    // The "SoundEvents" rows the layer plays without a position while it is edited (a row may come more than once);
    // null for a bad layer.
    V_CopyList<uint32_t>* GetAmbientSounds(uint32_t terrainLayer);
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
    void GetCameraMeshData(uint32_t terrainLayer, float** ppData) const;
    void SetCameraMeshData(uint32_t terrainLayer, float width, float depth, uint32_t countX, uint32_t countY,
                           float* pData);
    void FreeCameraMeshData();

    // Terrain layers. A layer's terrain comes from the terrain manager and goes back to it.
    bool CreateTerrain(uint32_t terrainLayer);
    // A new layer's terrain made from the description; whatever the layer held is released first.
    bool CreateTerrainFromDescription(uint32_t terrainLayer, const V_TerrainInitParams& description);
    void DestroyTerrain(uint32_t terrainLayer);
    // With the flag set, the layers' path data survives (a reader that is about to read new terrains).
    void DestroyAllTerrains(bool keepPathData);
    bool DoesTerrainExist() const;
    V_Terrain* GetTerrain(uint32_t terrainLayer) const;
    float GetTopLayerWidth() const;
    float GetTopLayerDepth() const;
    bool GetCloudsEnabled(uint32_t terrainLayer) const;
    HVTEXTURE GetCloudTexture(uint32_t terrainLayer) const;
    void SetCloudTexture(uint32_t terrainLayer, HVTEXTURE hTexture);
    // Scrolls the cloud texture with the wind once per update interval.
    void UpdateEnvironment(uint32_t terrainLayer, uint32_t now);
    // The texture-coordinate lookups of every layer's terrain: the base atlas of 4 × 4 cells of 8 tiles, the alpha
    // atlas and the clouds, for the four passes each.
    void InitTerrainLookupData();

    // Pathing data (game/LevelPathing.cpp): one record per layer and pathing category, the passability maps with
    // their border margins, regions with IDs that run on from the top layer into the bottom one, and roadblock
    // groups kept by tile across rebuilds.
    void AllocatePathData(uint32_t terrainLayer, uint32_t count);
    void CreatePathData(uint32_t terrainLayer, const PathingCategory* pCategories, uint32_t count);
    void FreePathData(uint32_t terrainLayer);
    uint32_t FindPathingCategory(uint32_t terrainLayer, const V_String& name) const;
    PathingData* GetPathingData(uint32_t terrainLayer, uint32_t category) const;
    PassabilityMap* GetPassMap(uint32_t terrainLayer, uint32_t category) const;
    V_BitArray* GetUserImpassabilityMap(uint32_t terrainLayer, uint32_t category) const;
    V_BitArray* GetUserPassabilityMap(uint32_t terrainLayer, uint32_t category) const;
    V_BitArray* GetRoadBlockMap(uint32_t terrainLayer, uint32_t category) const;
    bool BuildPassabilityMap(uint32_t terrainLayer, uint32_t category, WaterDepthCallback pCallback,
                             bool ignoreUserMaps);
    // Right after BuildPassabilityMap of the record ignoring the painted maps: makes its map the one a build with
    // them would, from that map's words rather than a second reading of the tiles.
    bool LayUserMapsOnPassabilityMap(uint32_t terrainLayer, uint32_t category);
    bool BuildPassabilityMaps(uint32_t terrainLayer, WaterDepthCallback pCallback, bool ignoreUserMaps);
    bool BuildAllPassabilityMaps(WaterDepthCallback pCallback, bool ignoreUserMaps);
    bool RemoveBlockedRoadBlocks(uint32_t terrainLayer);
    void MarkRoadBlocksFromRegions(uint32_t terrainLayer);
    // Regions of a category whose inputs on every layer are those its regions came of are kept as they are (the
    // same inputs give the same regions); the others are searched side by side and numbered layer by layer.
    bool BuildRegions(WaterDepthCallback pCallback, uint32_t defaultGroup);
    // The same over the passability maps as they stand, for a caller that has just built them.
    bool BuildRegionsOfMaps(uint32_t defaultGroup);
    // BuildRegionsOfMaps on a worker while the caller goes on (a save exports and writes what comes before the path
    // data meanwhile). Until FinishBuildingRegions returns the caller changes neither the terrains nor the maps and
    // keeps off the pathing records; a save waits before its path data, a build or shutdown before it starts.
    void StartBuildingRegionsOfMaps(uint32_t defaultGroup);
    void FinishBuildingRegions() const;
    bool BuildLayerRegions(uint32_t terrainLayer, WaterDepthCallback pCallback, uint32_t* pNextRegionIDs,
                           uint32_t* pNextMetaRegionIDs, uint32_t defaultGroup);
    // While a batch is open, each layer's terrain and water are read once, at the first passability map built,
    // and that reading serves every map built until the batch closes: the terrains and the water must not change
    // meanwhile. Batches nest.
    class PassabilityBatch
    {
    public:
        explicit PassabilityBatch(Level& level) : m_Level(level) { ++m_Level.m_PassabilityBatches; }
        ~PassabilityBatch();
        PassabilityBatch(const PassabilityBatch&) = delete;
        PassabilityBatch& operator=(const PassabilityBatch&) = delete;

    private:
        Level& m_Level;
    };
    void SaveRoadBlockGroups(uint32_t terrainLayer, const Regions* pRegions, uint32_t* pRoadBlockTempData) const;
    void RestoreRoadBlockGroups(uint32_t terrainLayer, Regions* pRegions, const uint32_t* pRoadBlockTempData,
                                uint32_t defaultGroup) const;
    bool CollectRoadblockGroups(uint32_t terrainLayer, uint32_t category,
                                std::vector<RoadblockGroupStruct>& groups) const;
    bool MergeRoadblockGroups(uint32_t terrainLayer, uint32_t category, std::vector<RoadblockGroupStruct>& groups);
    uint32_t GetUnusedRoadblockGroupID() const;
    // The first region (meta-region) ID of a layer and category from the last region build; 0 when none.
    uint32_t GetStartRegionID(uint32_t terrainLayer, uint32_t category) const;
    uint32_t GetStartMetaRegionID(uint32_t terrainLayer, uint32_t category) const;

    // Names by index; null past the table.
    const V_String* GetString(uint32_t index) const;
    // Serialises the table into m_pStrBuffer, which the string-table section writes.
    bool SetStringBuffer(const V_StringTable& table);

    // The storage arrays' free operations: each runs its records' destructors, frees the array and zeroes its count.
    void FreeEffectData();
    void FreeDecalData();
    void FreeObjectData();
    void FreeMarkerData();
    void FreePlayerData();
    void FreeSoundData();
    void FreeCamWayPtData();
    void FreeCameraPathData();
    void FreeCameraSceneData();
    void FreeLakeData();
    void FreeLightData();
    void FreeCameraPlaneData();
    void FreeCameraBoundaryData();
    void FreeSlopeNodeSetData();
    void FreeDungeonData();
    void FreeNexusGridData();
    void FreeTransLevelCylinderData();
    void FreeTrapData();
    void FreeUnitMovementPathData();
    void FreeMonsterSpawnData();

    // The level file. Save writes a temporary file and puts it in the old one's place only when every section was
    // written; Load clears the storage first and retries a missing path under the multiplayer folder.
    bool Save(const V_String& path);
    // Starts packing the terrain layers' vertex blocks, the slow part of a save, on other threads, so that they pack
    // while the caller readies the rest of the save; Save takes a block only if its layer's vertices still hold what
    // was packed, and packs the layer again otherwise.
    void StartPackingTerrainVertexBlocks();
    bool Load(const V_String& path);
    // Whether the file (found as Load finds it) begins as a level file does: a file version and a header section
    // that reads. Nothing of this level changes; a caller asks before it lets go of what it holds.
    static bool IsLevelFile(const V_String& path);
    // The file version and the sections, from an open file; Load's work after the open.
    bool SaveToFile(V_File& file);
    bool LoadFromFile(V_File& file);

    // The sections, in file order. Each writes or reads its own sub-version first.
    bool SaveHeader(V_File& file);
    bool LoadHeader(V_File& file);
    bool SaveMarkers(V_File& file) const;
    bool LoadMarkers(V_File& file);
    bool SaveTerrainLayers(V_File& file) const;
    bool LoadTerrainLayers(V_File& file);
    // LoadTerrainLayers in two steps: the section, whose terrains are left unbuilt while their vertex blocks explode,
    // then the build of every terrain read so.
    bool ReadTerrainLayers(V_File& file);
    bool BuildReadTerrains();
    bool SaveStringBuffer(V_File& file) const;
    bool LoadStringBuffer(V_File& file, V_StringTable& table);
    bool SavePlayers(V_File& file) const;
    bool LoadPlayers(V_File& file);
    bool SaveObjects(V_File& file) const;
    bool LoadObjects(V_File& file);
    bool SaveEffects(V_File& file) const;
    bool LoadEffects(V_File& file);
    bool SaveSounds(V_File& file) const;
    bool LoadSounds(V_File& file);
    bool SavePathData(V_File& file) const;
    bool LoadPathData(V_File& file);
    bool SaveLakes(V_File& file) const;
    bool LoadLakes(V_File& file);
    bool SaveCameraWaypoints(V_File& file) const;
    bool LoadCameraWaypoints(V_File& file);
    bool SaveCameraPaths(V_File& file) const;
    bool LoadCameraPaths(V_File& file);
    bool SaveCameraMeshes(V_File& file) const;
    bool LoadCameraMeshes(V_File& file);

    // The environment sections of the level file: environment (19), time of day (14), grass (16).
    bool SaveEnvironment(V_File& file) const;
    bool LoadEnvironment(V_File& file);
    bool SaveTimeOfDay(V_File& file) const;
    bool LoadTimeOfDay(V_File& file);
    bool SaveLights(V_File& file) const;
    bool LoadLights(V_File& file);
    bool SaveGrassSettings(V_File& file) const;
    bool LoadGrassSettings(V_File& file);
    bool LoadCameraPlanes(V_File& file);
    bool SaveDecals(V_File& file) const;
    bool LoadDecals(V_File& file);
    bool SaveCameraBoundaries(V_File& file) const;
    bool LoadCameraBoundaries(V_File& file);
    bool SaveSlopeNodeSets(V_File& file) const;
    bool LoadSlopeNodeSets(V_File& file);
    bool SaveDungeons(V_File& file) const;
    bool LoadDungeons(V_File& file);
    bool SaveNexusGrids(V_File& file) const;
    bool LoadNexusGrids(V_File& file);
    bool SaveTransLevelCylinders(V_File& file) const;
    bool LoadTransLevelCylinders(V_File& file);
    bool SaveTraps(V_File& file) const;
    bool LoadTraps(V_File& file);
    bool SaveUnitMovementPaths(V_File& file) const;
    bool LoadUnitMovementPaths(V_File& file);
    bool SaveCameraScenes(V_File& file) const;
    bool LoadCameraScenes(V_File& file);
    bool SaveMonsterSpawns(V_File& file) const;
    bool LoadMonsterSpawns(V_File& file);

    // The object record, shared by the objects, nexus-grid and dungeon sections.
    static bool WriteObjectRecord(V_File& file, const ObjectData& object);
    static bool ReadObjectRecord(V_File& file, uint32_t subVersion, ObjectData& object);

    TerrainObjectStruct m_TerrainObjects[MAX_TERRAIN_LEVELS_PER_MAP];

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
    // The ResourceLevels row chosen for the map; the level file has no field for it.
    int32_t m_ResourceLevel = 0;

    V_String m_LevelFileName;
    V_StringTable m_StringTable;
    V_CopyList<LevelLake> m_Lakes;
    V_CopyList<uint32_t> m_AmbientSounds[MAX_TERRAIN_LEVELS_PER_MAP];
    // The level's own environment map; the level only empties it (Shutdown) and destroys it.
    LevelEnvmap m_Envmap;
    uint32_t m_LakeSectionValue = V_MAX_ULONG;
    uint32_t m_CloudTextureStage = 1;
    uint8_t m_AnimateEnvironment = 0;
    V_Rect m_MiniMapRects[MAX_TERRAIN_LEVELS_PER_MAP];
    V_Rect m_PassabilityMargins[MAX_TERRAIN_LEVELS_PER_MAP];
    TimeOfDayData m_TimeOfDayData[MAX_TERRAIN_LEVELS_PER_MAP];
    uint32_t m_NumTimeOfDayDatas = 0;
    GrassSettingsStruct m_GrassSettings[MAX_TERRAIN_LEVELS_PER_MAP];

    // The storage arrays: allocated with V_NewArray by whoever fills them, owned and freed by the level.
    EffectData* m_pEffectData = nullptr;
    DecalData* m_pDecalData = nullptr;
    ObjectData* m_pObjectData = nullptr;
    MarkerData* m_pMarkerDataVersion2 = nullptr;
    PlayerData* m_pPlayerData = nullptr;
    SoundData* m_pSoundData = nullptr;
    CamWayPtData* m_pCamWayPtData = nullptr;
    CameraPathData* m_pCameraPathData = nullptr;
    CameraSceneData* m_pCameraSceneData = nullptr;
    LakeData* m_pLakeData = nullptr;
    LightData* m_pLightData = nullptr;
    CameraPlaneData* m_pCameraPlaneData = nullptr;
    CameraBoundaryData* m_pCameraBoundaryData = nullptr;
    SlopeNodeSetData* m_pSlopeNodeSetData = nullptr;
    DungeonData* m_pDungeonData = nullptr;
    NexusGridData* m_pNexusGridData = nullptr;
    TransLevelCylinderData* m_pTransLevelCylinderData = nullptr;
    TrapData* m_pTrapData = nullptr;
    UnitMovementPathData* m_pUnitMovementPathData = nullptr;
    MonsterSpawnData* m_pMonsterSpawnData = nullptr;
    uint8_t* m_pStrBuffer = nullptr;

    // Heights of every second terrain vertex each way, (count x / 2 + 1) x (count y / 2 + 1), rows of x.
    float* m_pCameraMeshData[MAX_TERRAIN_LEVELS_PER_MAP] = {};
    uint32_t m_CameraMeshCountX[MAX_TERRAIN_LEVELS_PER_MAP] = {};
    uint32_t m_CameraMeshCountY[MAX_TERRAIN_LEVELS_PER_MAP] = {};
    float m_CameraMeshWidth[MAX_TERRAIN_LEVELS_PER_MAP] = {};
    float m_CameraMeshDepth[MAX_TERRAIN_LEVELS_PER_MAP] = {};

    uint32_t m_NumEffects = 0;
    uint32_t m_NumDecals = 0;
    uint32_t m_NumObjects = 0;
    uint32_t m_NumMarkers = 0;
    uint32_t m_NumPlayers = 0;
    uint32_t m_NumSounds = 0;
    uint32_t m_NumLights = 0;
    uint32_t m_NumCamWayPts = 0;
    uint32_t m_NumCameraPaths = 0;
    uint32_t m_NumCameraScenes = 0;
    uint32_t m_NumLakeStructs = 0;
    uint32_t m_NumCameraPlanes = 0;
    uint32_t m_NumCameraBoundaries = 0;
    uint32_t m_NumSlopeNodeSets = 0;
    uint32_t m_NumDungeons = 0;
    uint32_t m_NumNexusGrids = 0;
    uint32_t m_NumTransLevelCylinders = 0;
    uint32_t m_NumTraps = 0;
    uint32_t m_NumUnitMovementPaths = 0;
    uint32_t m_NumMonsterSpawns = 0;
    uint32_t m_StrBufferSize = 0;

    // Two rows (layers) of m_NumStartIDs entries (categories), filled by BuildRegions.
    V_OwnedPtr<uint32_t[]> m_pStartRegionID;
    V_OwnedPtr<uint32_t[]> m_pStartMetaRegionID;
    uint32_t m_NumStartIDs = 0;

private:
    // The pass materials of a layer's terrain that carry the clouds; none when the device has no stage for them.
    template <typename Apply> void ForEachCloudMaterial(uint32_t terrainLayer, const Apply& apply) const;
    // The tiles of a layer read with the callback: the open batch's (read at their first use) or, outside a batch,
    // a reading into scratch.
    const PassabilityTiles& LayerPassabilityTiles(uint32_t terrainLayer, WaterDepthCallback pCallback,
                                                  PassabilityTiles& scratch);
    // Notes the record's present maps and regions as what its regions came of.
    static void RecordRegionInputs(PathingData& data);
    // One record's regions: the search (which several records may run side by side), then on this thread the
    // numbering, the regions container and the record's inputs; false for a search that failed or a refused build,
    // which leave the record without regions.
    static bool SearchRecordRegions(const V_Terrain* pTerrain, const PathingData& data, RegionsEx& builder);
    static bool FinishRecordRegions(PathingData& data, RegionsEx& builder, bool searched, uint32_t& nextRegionID,
                                    uint32_t& nextMetaRegionID);
    // The layer's records with regions: each one with a search (by category) gets the searched regions numbered
    // from its counter, with its roadblock groups kept; the others keep theirs and count them, renumbered from the
    // counter in the categories pRenumber flags (searched after all when they cannot be). False when a build failed
    // or was refused.
    struct RegionSearch;
    bool NumberLayerRegions(uint32_t terrainLayer, RegionSearch* const* pSearches, uint32_t* pNextRegionIDs,
                            uint32_t* pNextMetaRegionIDs, uint32_t defaultGroup,
                            const std::vector<bool>* pRenumber = nullptr);
    // The open passability batches and the tiles read for each layer within them.
    uint32_t m_PassabilityBatches = 0;
    V_OwnedPtr<PassabilityTiles> m_pPassabilityTiles[MAX_TERRAIN_LEVELS_PER_MAP];

    // The path-data section's layer block and category record.
    bool WritePathDataLayer(V_File& file, uint32_t terrainLayer) const;
    bool ReadPathDataLayer(V_File& file, uint32_t terrainLayer);
    bool ReadPathingRecord(V_File& file, uint32_t terrainLayer);
    void ReleaseTerrain(uint32_t terrainLayer, bool keepPathData);
    // The region of a global ID in a layer and category, or null.
    Region* FindRegionByID(uint32_t terrainLayer, uint32_t category, uint32_t regionID) const;

    // Stores a terrain the manager made as the layer's; false (with its assertion) when there is none.
    bool AdoptTerrain(uint32_t terrainLayer, HVTERRAIN hTerrain);
    // The blocks of the terrain and hyper-terrain code inside the terrain-layers section.
    bool WriteLayerTerrain(V_File& file, uint32_t terrainLayer) const;
    bool ReadLayerTerrain(V_File& file, uint32_t terrainLayer, uint32_t subVersion);
    // Packs every layer's terrain vertex block at once, each but the first on a thread of its own: the blocks are
    // the slow part of a save and independent of each other. A block packed ahead (StartPackingTerrainVertexBlocks)
    // is taken when its layer's records are still those it was packed from.
    void PackTerrainVertexBlocks();
    // Keeps what the save wrote of each layer's vertices until the level shuts down: a save of ground that did not
    // change since (passability painted, objects moved) writes the same block again instead of packing it anew.
    void KeepSavedVertexBlocks();
    std::vector<uint8_t> m_PackedVertexBlocks[MAX_TERRAIN_LEVELS_PER_MAP];
    std::vector<uint8_t> m_PackedVertexRecords[MAX_TERRAIN_LEVELS_PER_MAP];
    std::vector<uint8_t> m_StartedVertexRecords[MAX_TERRAIN_LEVELS_PER_MAP];
    std::vector<uint8_t> m_StartedVertexBlocks[MAX_TERRAIN_LEVELS_PER_MAP];
    std::vector<uint8_t> m_SavedVertexRecords[MAX_TERRAIN_LEVELS_PER_MAP];
    std::vector<uint8_t> m_SavedVertexBlocks[MAX_TERRAIN_LEVELS_PER_MAP];
    // After the blocks they write, so that they end first.
    V_BackgroundTask m_VertexBlockPacks[MAX_TERRAIN_LEVELS_PER_MAP];
    mutable V_BackgroundTask m_RegionBuild;
    bool BuildRegionsOfMapsHere(uint32_t defaultGroup);

    EnvironmentObjectStruct* Environment(uint32_t terrainLayer);
    const EnvironmentObjectStruct* Environment(uint32_t terrainLayer) const;
    GrassSettingsStruct* Grass(uint32_t terrainLayer);
    const GrassSettingsStruct* Grass(uint32_t terrainLayer) const;
};
