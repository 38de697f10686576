/*
 * Keeps a map's per-layer state (terrain, environment, grass, camera mesh, margins) in arrays
 * indexed by terrain layer. Entry points check the layer first, quietly through IsLayer() or with
 * a report through CheckLayer(), while helpers such as ReleaseTerrain() index directly and rely on
 * that check. A terrain comes in through CreateTerrain() or CreateTerrainFromDescription(), both
 * ending in AdoptTerrain(), and leaves through ReleaseTerrain(). UpdateEnvironment() turns the
 * layer's wind settings into a cloud offset and hands it to the terrain's materials, so clouds
 * move only on a layer that already has its terrain.
 */
#include "game/Level.h"

#include "game/GameConstants.h"
#include "game/pathing/PassabilityTiles.h"
#include "game/pathing/PathingData.h"

#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"

namespace
{
// The terrain's twelve coordinate sets: base, alpha and cloud coordinates of four passes.
constexpr uint32_t kTerrainLookupPasses = 4;
constexpr uint32_t kTerrainLookupRecords = 3 * kTerrainLookupPasses;
// The cloud slot's transform takes two coordinates.
constexpr DWORD kCloudTextureTransform = 2;

// The parameter is unsigned, so a -1 passed in arrives as the largest value and fails this one
// comparison too.
bool IsLayer(uint32_t terrainLayer)
{
    return terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP;
}

// The asserting guard: -1 and layers above the bottom one are reported, then refused.
bool CheckLayer(uint32_t terrainLayer, int32_t line)
{
    // The invalid marker would fail the range test as well; it is tested first so that the report
    // names the exact condition.
    if (terrainLayer == V_TERRAIN_LAYER_INVALID)
        V_Assert::RaiseAndBreak(u"terrainLayer != V_TERRAIN_LAYER_INVALID", V_THIS_FILE, line, u"");
    else if (!IsLayer(terrainLayer))
        V_Assert::RaiseAndBreak(u"terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP", V_THIS_FILE, line, u"");
    // Still needed after a report, because execution may go on past the assertion and the callers
    // index arrays on this answer.
    return IsLayer(terrainLayer);
}

// A lower bound at or above the upper one pushes the upper one up, and the other way round.
void SetLowerBound(float value, float& lower, float& upper)
{
    // The cap is 99, not 100, so that a pushed upper bound stays within 100. With bounds 0 to 50,
    // a value of 80 gives 80 to 81.
    value = V_Clamp(value, 0.0f, 99.0f);
    if (value >= upper)
        upper = value + 1.0f;
    lower = value;
}

void SetUpperBound(float value, float& lower, float& upper)
{
    // The floor is 1 so that a pushed lower bound never drops below 0. With bounds 40 to 60, a
    // value of 30 gives 29 to 30.
    value = V_Clamp(value, 1.0f, 100.0f);
    if (value <= lower)
        lower = value - 1.0f;
    upper = value;
}
} // namespace

EnvironmentObjectStruct::EnvironmentObjectStruct()
{
    // Set up once here and not in Reset(), which runs again whenever the level shuts down.
    m_EnvironmentIDList.Init(32, 32);
    Reset();
}

// The defaults already keep the rules of the setters: each range spans the full 0 to 100 and the
// current value sits in its middle.
void EnvironmentObjectStruct::Reset()
{
    m_UseSkyBox = 1;
    m_SkyColor = V_Color(0xFFFFFFFFu);
    m_SkyDomeWrapU = m_SkyDomeWrapV = 16.0f;
    m_SkyBoxWrapU = m_SkyBoxWrapV = 1.0f;
    m_SkyBoxOffsetU = m_SkyBoxOffsetV = 0.0f;
    m_SkyBoxOffsetPercent = V_Vector(0.5f, 0.5f, 0.5f);
    m_SkyBoxScale = V_Vector(1.0f, 1.0f, 1.0f);
    m_SkyBoxRotation = V_Quat();
    m_SkyID = V_MAX_ULONG;
    m_MinHumidity = 0.0f;
    m_MaxHumidity = 100.0f;
    m_Humidity = 50.0f;
    m_PrecipitationType = 0;
    m_CurrentWindSpeed = 0.0f;
    // Zero lets the first UpdateEnvironment() run as soon as its clock reads more than the update
    // interval.
    m_LastUpdateTime = 0;
    m_UpdateInterval = 30;
    m_WindDirection = V_Vector(1.0f, 1.0f, 0.0f);
    // Brings (1, 1, 0) to unit length, about 0.707 on each of x and y, before it is copied as the
    // current direction.
    m_WindDirection.Normalize();
    m_CurrentWindDirection = m_WindDirection;
    m_MinWindSpeed = 0.0f;
    m_MaxWindSpeed = 100.0f;
    m_WindSpeed = 50.0f;
    m_WindType = 0;
    m_WindVariance = 0.0f;
    m_FogOfWarColor = V_Color(0.25f, 0.5f, 0.5f, 0.3f);
    m_FogOfWarValue = 0.3f;
    // Level::GetEnvironmentMap() gives this same value for a refused layer, so a caller can't tell
    // an unset map from a bad layer by the result alone.
    m_EnvironmentMapID = V_MAX_ULONG;
    m_AudioPresetID = V_MAX_ULONG;
    m_EnvironmentValue = 1;
}

TimeOfDayData::TimeOfDayData()
    : m_Color(DEFAULT_AMBIENT_COLOR), m_ExtraColor1(DEFAULT_RIM_COLOR), m_ExtraColor2(0u)
{
    m_KeyFrameList.Init(128, 128);
}

// Only forgets the handles and pointers and releases nothing. Whatever they name has to be
// released first, as ReleaseTerrain() does, or it can no longer be reached.
void TerrainObjectStruct::Reset()
{
    m_hTerrainObject = V_INVALID_HANDLE;
    m_pTerrainObject = nullptr;
    m_hHyperTerrainLayer = V_INVALID_HANDLE;
    m_pHyperTerrainLayer = nullptr;
    m_TerrainValue = V_MAX_ULONG;
    m_hCloudTexture = V_INVALID_HANDLE;
    m_CloudOffsetU = m_CloudOffsetV = 0.0f;
    m_CloudsEnabled = 1;
}

Level::Level()
{
    m_Lakes.Init(128, 128);
    for (V_CopyList<uint32_t>& sounds : m_AmbientSounds)
        sounds.Init(16, 16);
}

Level::~Level()
{
    Shutdown();
}

// Frees what the level holds and also puts the plain fields back to their empty values. The
// destructor calls it again after any explicit call, so every step has to cope with a level that
// is already empty.
void Level::Shutdown()
{
    FinishBuildingRegions();
    // False means the path data goes along with the terrains.
    DestroyAllTerrains(false);
    m_pStartRegionID.Reset();
    m_pStartMetaRegionID.Reset();
    m_NumStartIDs = 0;
    ClearStorage();
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        // Swapping with an empty temporary gives the memory back; clear() would empty the vector
        // but may keep its capacity.
        std::vector<uint8_t>().swap(m_SavedVertexRecords[layer]);
        std::vector<uint8_t>().swap(m_SavedVertexBlocks[layer]);
    }
    m_Lakes.FreeAll();
    for (V_CopyList<uint32_t>& sounds : m_AmbientSounds)
        sounds.Clear();
    m_Envmap.Reset();
    m_LakeSectionValue = V_MAX_ULONG;
    m_MapName.Clear();
    m_MapDescription.Clear();
    m_MapNameTextID = 0;
    m_MapDescriptionTextID = 0;
    m_GameTypes = 0;
    m_HeaderFlag = 1;
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        m_MiniMapRects[layer].Clear();
        m_PassabilityMargins[layer].Clear();
        ResetEnvironment(layer);
    }
}

void Level::ResetEnvironment(uint32_t terrainLayer)
{
    if (EnvironmentObjectStruct* pEnvironment = Environment(terrainLayer))
        pEnvironment->Reset();
}

// The quiet lookup behind the humidity, wind and precipitation accessors: a bad layer gives null
// without a report, and each caller tests for it.
EnvironmentObjectStruct* Level::Environment(uint32_t terrainLayer)
{
    return IsLayer(terrainLayer) ? &m_EnvironmentObjects[terrainLayer] : nullptr;
}

const EnvironmentObjectStruct* Level::Environment(uint32_t terrainLayer) const
{
    return IsLayer(terrainLayer) ? &m_EnvironmentObjects[terrainLayer] : nullptr;
}

void Level::SetMinHumidity(uint32_t terrainLayer, float value)
{
    // Both bounds go in by reference, since raising the minimum may have to move the maximum as
    // well.
    if (EnvironmentObjectStruct* e = Environment(terrainLayer))
        SetLowerBound(value, e->m_MinHumidity, e->m_MaxHumidity);
}

void Level::SetMaxHumidity(uint32_t terrainLayer, float value)
{
    if (EnvironmentObjectStruct* e = Environment(terrainLayer))
        SetUpperBound(value, e->m_MinHumidity, e->m_MaxHumidity);
}

void Level::SetHumidity(uint32_t terrainLayer, float value)
{
    // Clamps against the bounds of this moment only. If the minimum is later raised to 60 over a
    // humidity of 50, the stored 50 stays until UpdateEnvironment() clamps it.
    if (EnvironmentObjectStruct* e = Environment(terrainLayer))
        e->m_Humidity = V_Clamp(value, e->m_MinHumidity, e->m_MaxHumidity);
}

void Level::SetMinWindSpeed(uint32_t terrainLayer, float value)
{
    if (EnvironmentObjectStruct* e = Environment(terrainLayer))
        SetLowerBound(value, e->m_MinWindSpeed, e->m_MaxWindSpeed);
}

void Level::SetMaxWindSpeed(uint32_t terrainLayer, float value)
{
    if (EnvironmentObjectStruct* e = Environment(terrainLayer))
        SetUpperBound(value, e->m_MinWindSpeed, e->m_MaxWindSpeed);
}

void Level::SetWindSpeed(uint32_t terrainLayer, float value)
{
    if (EnvironmentObjectStruct* e = Environment(terrainLayer))
        e->m_WindSpeed = V_Clamp(value, e->m_MinWindSpeed, e->m_MaxWindSpeed);
}

void Level::SetPrecipitationType(uint32_t terrainLayer, uint32_t type)
{
    if (EnvironmentObjectStruct* e = Environment(terrainLayer))
        e->m_PrecipitationType = type;
}

void Level::SetWindType(uint32_t terrainLayer, uint32_t type)
{
    if (EnvironmentObjectStruct* e = Environment(terrainLayer))
        e->m_WindType = type;
}

// Stores both vectors as given, without normalizing; UpdateEnvironment() flattens and normalizes
// its own copy of the first one.
void Level::SetWindDirection(uint32_t terrainLayer, const V_Vector& initial, const V_Vector& current)
{
    if (EnvironmentObjectStruct* e = Environment(terrainLayer))
    {
        e->m_WindDirection = initial;
        e->m_CurrentWindDirection = current;
    }
}

void Level::SetWindVariance(uint32_t terrainLayer, float variance)
{
    if (EnvironmentObjectStruct* e = Environment(terrainLayer))
    {
        // A new variance starts again from the base direction, so any drift of the current
        // direction is dropped.
        e->m_CurrentWindDirection = e->m_WindDirection;
        e->m_WindVariance = variance;
    }
}

float Level::GetMinHumidity(uint32_t terrainLayer) const
{
    const EnvironmentObjectStruct* e = Environment(terrainLayer);
    return e ? e->m_MinHumidity : 0.0f;
}

float Level::GetMaxHumidity(uint32_t terrainLayer) const
{
    const EnvironmentObjectStruct* e = Environment(terrainLayer);
    return e ? e->m_MaxHumidity : 0.0f;
}

float Level::GetHumidity(uint32_t terrainLayer) const
{
    const EnvironmentObjectStruct* e = Environment(terrainLayer);
    return e ? e->m_Humidity : 0.0f;
}

float Level::GetMinWindSpeed(uint32_t terrainLayer) const
{
    const EnvironmentObjectStruct* e = Environment(terrainLayer);
    return e ? e->m_MinWindSpeed : 0.0f;
}

float Level::GetMaxWindSpeed(uint32_t terrainLayer) const
{
    const EnvironmentObjectStruct* e = Environment(terrainLayer);
    return e ? e->m_MaxWindSpeed : 0.0f;
}

float Level::GetWindSpeed(uint32_t terrainLayer) const
{
    const EnvironmentObjectStruct* e = Environment(terrainLayer);
    return e ? e->m_WindSpeed : 0.0f;
}

float Level::GetWindVariance(uint32_t terrainLayer) const
{
    const EnvironmentObjectStruct* e = Environment(terrainLayer);
    return e ? e->m_WindVariance : 0.0f;
}

uint32_t Level::GetPrecipitationType(uint32_t terrainLayer) const
{
    const EnvironmentObjectStruct* e = Environment(terrainLayer);
    // A bad layer gives V_MAX_ULONG because 0 is a stored type, the one Reset() sets.
    // GetWindType() answers 0 instead, which there looks the same as the default.
    return e ? e->m_PrecipitationType : V_MAX_ULONG;
}

uint32_t Level::GetWindType(uint32_t terrainLayer) const
{
    const EnvironmentObjectStruct* e = Environment(terrainLayer);
    return e ? e->m_WindType : 0;
}

void Level::GetWindDirection(uint32_t terrainLayer, V_Vector& direction) const
{
    // On a bad layer the output is left untouched, so the caller should give it a value
    // beforehand.
    if (const EnvironmentObjectStruct* e = Environment(terrainLayer))
        direction = e->m_WindDirection;
}

uint32_t Level::GetEnvironmentMap(uint32_t terrainLayer) const
{
    // The line is passed in so that the report points to this accessor instead of to the shared
    // guard.
    return CheckLayer(terrainLayer, __LINE__) ? m_EnvironmentObjects[terrainLayer].m_EnvironmentMapID : V_MAX_ULONG;
}

void Level::SetEnvironmentMap(uint32_t terrainLayer, uint32_t id)
{
    if (CheckLayer(terrainLayer, __LINE__))
        m_EnvironmentObjects[terrainLayer].m_EnvironmentMapID = id;
}

uint32_t Level::GetAudioPreset(uint32_t terrainLayer) const
{
    return CheckLayer(terrainLayer, __LINE__) ? m_EnvironmentObjects[terrainLayer].m_AudioPresetID : V_MAX_ULONG;
}

V_CopyList<uint32_t>* Level::GetAmbientSounds(uint32_t terrainLayer)
{
    // Hands out the level's own list, so changes through the pointer change the level. A bad layer
    // gives null without a report.
    return terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP ? &m_AmbientSounds[terrainLayer] : nullptr;
}

void Level::SetAudioPreset(uint32_t terrainLayer, uint32_t id)
{
    if (CheckLayer(terrainLayer, __LINE__))
        m_EnvironmentObjects[terrainLayer].m_AudioPresetID = id;
}

// The one guard for the grass accessors. Since the line is taken here, a report names this
// function and not the accessor that was called with the bad layer.
GrassSettingsStruct* Level::Grass(uint32_t terrainLayer)
{
    return CheckLayer(terrainLayer, __LINE__) ? &m_GrassSettings[terrainLayer] : nullptr;
}

const GrassSettingsStruct* Level::Grass(uint32_t terrainLayer) const
{
    return CheckLayer(terrainLayer, __LINE__) ? &m_GrassSettings[terrainLayer] : nullptr;
}

const GrassSettingsStruct* Level::GetGrassSettings(uint32_t terrainLayer) const
{
    // Points into the level's own array, so later SetGrass calls on the layer show through the
    // pointer without asking again.
    return Grass(terrainLayer);
}

// One getter and one setter per grass member; a bad layer has been reported by Grass().
#define LEVEL_GRASS_ACCESSORS(Name, Type, member, neutral)                                                             \
    Type Level::GetGrass##Name(uint32_t terrainLayer) const                                                         \
    {                                                                                                                  \
        const GrassSettingsStruct* g = Grass(terrainLayer);                                                            \
        return g ? g->member : (neutral);                                                                              \
    }                                                                                                                  \
    void Level::SetGrass##Name(uint32_t terrainLayer, Type value)                                                   \
    {                                                                                                                  \
        if (GrassSettingsStruct* g = Grass(terrainLayer))                                                              \
            g->member = value;                                                                                         \
    }
// Each line makes a getter and a setter, here GetGrassUVAnimation() and SetGrassUVAnimation(). The
// names are pasted together, so a text search for them finds no definition in this source. The
// last argument is what the getter returns for a bad layer.
LEVEL_GRASS_ACCESSORS(UVAnimation, uint32_t, m_UVAnimationID, V_MAX_ULONG)
LEVEL_GRASS_ACCESSORS(Density, uint32_t, m_Density, 0u)
LEVEL_GRASS_ACCESSORS(Springiness, float, m_Springiness, 0.0f)
LEVEL_GRASS_ACCESSORS(MotionResistance, float, m_MotionResistance, 0.0f)
LEVEL_GRASS_ACCESSORS(WindResponse, float, m_WindResponse, 0.0f)
LEVEL_GRASS_ACCESSORS(ObjectResponse, float, m_ObjectResponse, 0.0f)
LEVEL_GRASS_ACCESSORS(Height, float, m_Height, 0.0f)
LEVEL_GRASS_ACCESSORS(Tint, V_Color, m_Tint, V_Color())
#undef LEVEL_GRASS_ACCESSORS

bool Level::GetUseGrass(uint32_t terrainLayer) const
{
    const GrassSettingsStruct* g = Grass(terrainLayer);
    // The null test has to come first: a refused layer then reads as having no grass.
    return g && g->m_UseGrass != 0;
}

void Level::SetUseGrass(uint32_t terrainLayer, bool use)
{
    if (GrassSettingsStruct* g = Grass(terrainLayer))
        g->m_UseGrass = use ? 1 : 0;
}

void Level::SetMiniMapRectLeft(uint32_t terrainLayer, float value)
{
    // The edges are stored one by one and not compared with each other, so the rectangle is
    // complete only after all four setters have run.
    if (CheckLayer(terrainLayer, __LINE__))
        m_MiniMapRects[terrainLayer].x0 = value;
}

void Level::SetMiniMapRectTop(uint32_t terrainLayer, float value)
{
    if (CheckLayer(terrainLayer, __LINE__))
        m_MiniMapRects[terrainLayer].y0 = value;
}

void Level::SetMiniMapRectRight(uint32_t terrainLayer, float value)
{
    if (CheckLayer(terrainLayer, __LINE__))
        m_MiniMapRects[terrainLayer].x1 = value;
}

void Level::SetMiniMapRectBottom(uint32_t terrainLayer, float value)
{
    if (CheckLayer(terrainLayer, __LINE__))
        m_MiniMapRects[terrainLayer].y1 = value;
}

// The margin setters have no guard of their own in the game's code; a bad layer is refused all the same, since it
// would write outside the per-layer array.
void Level::SetPassabilityMarginMinX(uint32_t terrainLayer, float value)
{
    if (IsLayer(terrainLayer))
        m_PassabilityMargins[terrainLayer].x0 = value;
}

void Level::SetPassabilityMarginMaxY(uint32_t terrainLayer, float value)
{
    // The y edge called maximum is kept in y0 and the one called minimum in y1. The getters read
    // them back the same way, so the two sides have to change together.
    if (IsLayer(terrainLayer))
        m_PassabilityMargins[terrainLayer].y0 = value;
}

void Level::SetPassabilityMarginMaxX(uint32_t terrainLayer, float value)
{
    if (IsLayer(terrainLayer))
        m_PassabilityMargins[terrainLayer].x1 = value;
}

void Level::SetPassabilityMarginMinY(uint32_t terrainLayer, float value)
{
    if (IsLayer(terrainLayer))
        m_PassabilityMargins[terrainLayer].y1 = value;
}

float Level::GetPassabilityMarginMinX(uint32_t terrainLayer) const
{
    // Unlike the setters, the margin getters report a bad layer; they then answer 0, which is also
    // a possible margin.
    return CheckLayer(terrainLayer, __LINE__) ? m_PassabilityMargins[terrainLayer].x0 : 0.0f;
}

float Level::GetPassabilityMarginMaxY(uint32_t terrainLayer) const
{
    return CheckLayer(terrainLayer, __LINE__) ? m_PassabilityMargins[terrainLayer].y0 : 0.0f;
}

float Level::GetPassabilityMarginMaxX(uint32_t terrainLayer) const
{
    return CheckLayer(terrainLayer, __LINE__) ? m_PassabilityMargins[terrainLayer].x1 : 0.0f;
}

float Level::GetPassabilityMarginMinY(uint32_t terrainLayer) const
{
    return CheckLayer(terrainLayer, __LINE__) ? m_PassabilityMargins[terrainLayer].y1 : 0.0f;
}

void Level::GetCameraMeshData(uint32_t terrainLayer, float** ppData) const
{
    // Reports a null output pointer; the test below still returns when execution goes on.
    V_ASSERT(ppData);
    if (!ppData || !CheckLayer(terrainLayer, __LINE__))
        return;
    *ppData = m_pCameraMeshData[terrainLayer];
}

void Level::SetCameraMeshData(uint32_t terrainLayer, float width, float depth, uint32_t countX, uint32_t countY,
                              float* pData)
{
    // Refused data is not taken over, so pData then still belongs to the caller.
    if (!CheckLayer(terrainLayer, __LINE__))
        return;
    // An array set without a clear first would be lost: the level owns what it holds.
    if (m_pCameraMeshData[terrainLayer] != pData)
        V_DeleteArray(m_pCameraMeshData[terrainLayer]);
    // When the same array is passed again nothing is freed and only the sizes change. The counts
    // describe pData and have to be set together with it.
    m_CameraMeshWidth[terrainLayer] = width;
    m_CameraMeshDepth[terrainLayer] = depth;
    m_CameraMeshCountX[terrainLayer] = countX;
    m_CameraMeshCountY[terrainLayer] = countY;
    m_pCameraMeshData[terrainLayer] = pData;
}

void Level::FreeCameraMeshData()
{
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        V_DeleteArray(m_pCameraMeshData[layer]);
        // Forgetting the pointer keeps a second call, or a later SetCameraMeshData(), from freeing
        // the same array again.
        m_pCameraMeshData[layer] = nullptr;
        m_CameraMeshCountX[layer] = m_CameraMeshCountY[layer] = 0;
        m_CameraMeshWidth[layer] = m_CameraMeshDepth[layer] = 0.0f;
    }
}

bool Level::CreateTerrain(uint32_t terrainLayer)
{
    if (!IsLayer(terrainLayer))
        return false;
    // An occupied layer is refused, since overwriting its handle would leave the old terrain
    // without an owner. CreateTerrainFromDescription() replaces the old terrain instead.
    if (m_TerrainObjects[terrainLayer].m_hTerrainObject != V_INVALID_HANDLE)
    {
        V_Assert::RaiseAndBreak(u"m_TerrainObjects[ terrainLayer ].m_hTerrainObject == V_INVALID_HANDLE", V_THIS_FILE,
                                __LINE__, u"");
        return false;
    }
    // The new terrain is made only after both checks, so a refused call leaves none behind.
    return AdoptTerrain(terrainLayer, V_TerrainManager::NewTerrain());
}

bool Level::CreateTerrainFromDescription(uint32_t terrainLayer, const V_TerrainInitParams& description)
{
    if (!IsLayer(terrainLayer))
        return false;
    // The layer's path data belongs to the pathing code, which releases it here once it is built.
    DestroyTerrain(terrainLayer);
    return AdoptTerrain(terrainLayer, V_TerrainManager::CreateTerrain(description));
}

// Shared end of both create paths. It expects a checked, empty layer and stores the handle before
// testing it, so a failed creation leaves the layer marked invalid, just as an empty one is.
bool Level::AdoptTerrain(uint32_t terrainLayer, HVTERRAIN hTerrain)
{
    TerrainObjectStruct& terrain = m_TerrainObjects[terrainLayer];
    terrain.m_hTerrainObject = hTerrain;
    if (terrain.m_hTerrainObject == V_INVALID_HANDLE)
    {
        V_Assert::RaiseAndBreak(u"m_TerrainObjects[ terrainLayer ].m_hTerrainObject != V_INVALID_HANDLE", V_THIS_FILE,
                                __LINE__, u"");
        return false;
    }
    terrain.m_pTerrainObject = V_TerrainManager::GetTerrainObject(terrain.m_hTerrainObject);
    if (!terrain.m_pTerrainObject)
    {
        V_Assert::RaiseAndBreak(u"m_TerrainObjects[ terrainLayer ].m_pTerrainObject", V_THIS_FILE, __LINE__, u"");
        // The handle stays in the layer after this failure. DestroyTerrain() can still release it,
        // and until then CreateTerrain() refuses the layer.
        return false;
    }
    terrain.m_pTerrainObject->SetLayerIndex(terrainLayer);
    return true;
}

void Level::DestroyTerrain(uint32_t terrainLayer)
{
    if (!IsLayer(terrainLayer))
        return;
    ReleaseTerrain(terrainLayer, false);
}

// Does no range check of its own; DestroyTerrain() checks the layer and DestroyAllTerrains()
// counts only through valid ones.
void Level::ReleaseTerrain(uint32_t terrainLayer, bool keepPathData)
{
    TerrainObjectStruct& terrain = m_TerrainObjects[terrainLayer];
    V_HyperTerrain2Manager::ReleaseLayer(terrain.m_hHyperTerrainLayer);
    // A manager that was shut down has taken its terrains with it; its handles no longer name anything.
    if (terrain.m_hTerrainObject != V_INVALID_HANDLE && V_TerrainManager::GetNumTerrains() > 0)
        V_TerrainManager::DestroyTerrain(terrain.m_hTerrainObject);
    // Has to follow both releases, because it overwrites the handles they need. It also resets the
    // cloud texture and offsets.
    terrain.Reset();
    if (!keepPathData)
        FreePathData(terrainLayer);
}

void Level::DestroyAllTerrains(bool keepPathData)
{
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        ReleaseTerrain(layer, keepPathData);
}

bool Level::DoesTerrainExist() const
{
    // Looks at handles, not objects, so it can be true while GetTerrain() still returns null for
    // that layer.
    return m_TerrainObjects[V_TERRAIN_LAYER_TOP].m_hTerrainObject != V_INVALID_HANDLE ||
           m_TerrainObjects[V_TERRAIN_LAYER_BOTTOM].m_hTerrainObject != V_INVALID_HANDLE;
}

V_Terrain* Level::GetTerrain(uint32_t terrainLayer) const
{
    // Null means either a bad layer or a layer without a terrain; the caller can't tell which.
    return IsLayer(terrainLayer) ? m_TerrainObjects[terrainLayer].m_pTerrainObject : nullptr;
}

float Level::GetTopLayerWidth() const
{
    const V_Terrain* pTerrain = m_TerrainObjects[V_TERRAIN_LAYER_TOP].m_pTerrainObject;
    if (!pTerrain)
        V_Assert::RaiseAndBreak(u"m_TerrainObjects[ V_TERRAIN_LAYER_TOP ].m_pTerrainObject", V_THIS_FILE, __LINE__, u"");
    // After the report a missing terrain still gives a width of 0, so a caller that divides by it
    // has to check first.
    return pTerrain ? pTerrain->GetWorldWidth() : 0.0f;
}

float Level::GetTopLayerDepth() const
{
    const V_Terrain* pTerrain = m_TerrainObjects[V_TERRAIN_LAYER_TOP].m_pTerrainObject;
    if (!pTerrain)
        V_Assert::RaiseAndBreak(u"m_TerrainObjects[ V_TERRAIN_LAYER_TOP ].m_pTerrainObject", V_THIS_FILE, __LINE__, u"");
    return pTerrain ? pTerrain->GetWorldDepth() : 0.0f;
}

bool Level::GetCloudsEnabled(uint32_t terrainLayer) const
{
    return IsLayer(terrainLayer) && m_TerrainObjects[terrainLayer].m_CloudsEnabled != 0;
}

HVTEXTURE Level::GetCloudTexture(uint32_t terrainLayer) const
{
    return IsLayer(terrainLayer) ? m_TerrainObjects[terrainLayer].m_hCloudTexture : V_INVALID_HANDLE;
}

// Calls apply once for each draw pass that has a material. Callers check the layer first, because
// it is used as an index here. Without a terrain, or with two texture stages or fewer, it does
// nothing.
template <typename Apply> void Level::ForEachCloudMaterial(uint32_t terrainLayer, const Apply& apply) const
{
    const V_Terrain* pTerrain = m_TerrainObjects[terrainLayer].m_pTerrainObject;
    // Clouds need a stage of their own beside the ground and its alpha.
    if (pTerrain == nullptr || V_Rasterizer::GetMaxSimultaneousTextures() <= 2)
        return;
    for (uint32_t pass = 0; pass < pTerrain->GetNumDrawPasses(); ++pass)
        if (V_Material* pMaterial = pTerrain->GetDrawPassMaterial(pass))
            apply(*pMaterial);
}

void Level::SetCloudTexture(uint32_t terrainLayer, HVTEXTURE hTexture)
{
    // With animation off the call ends before the layer check, so neither the texture is stored
    // nor a bad layer reported.
    if (!m_AnimateEnvironment || !CheckLayer(terrainLayer, __LINE__))
        return;
    TerrainObjectStruct& terrain = m_TerrainObjects[terrainLayer];
    terrain.m_hCloudTexture = hTexture;
    // Reaches only the materials that exist now; the handle kept above is what GetCloudTexture()
    // returns.
    ForEachCloudMaterial(terrainLayer,
                         [&](V_Material& material) { material.SetTexture(m_CloudTextureStage, hTexture); });
    if (terrain.m_pHyperTerrainLayer)
        terrain.m_pHyperTerrainLayer->SetCloudTexture(hTexture);
}

void Level::UpdateEnvironment(uint32_t terrainLayer, uint32_t now)
{
    if (!m_AnimateEnvironment || !IsLayer(terrainLayer))
        return;
    EnvironmentObjectStruct& e = m_EnvironmentObjects[terrainLayer];
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 5 it gives 21.
    // With the default interval of 30, a difference of 30 still waits and 31 runs.
    if (now - e.m_LastUpdateTime <= e.m_UpdateInterval)
        return;
    // The humidity setters keep the maximum above the minimum, so this catches bounds that were
    // written some other way. The negated form also reports a bound that is not a number.
    if (!(e.m_MaxHumidity > e.m_MinHumidity))
        V_Assert::RaiseAndBreak(u"m_EnvironmentObjects[ terrainLayer ].m_MaxHumidity > "
                                u"m_EnvironmentObjects[ terrainLayer ].m_MinHumidity",
                                V_THIS_FILE, __LINE__, u"");
    // Catches up with bounds that moved after the value was set, since the bound setters leave the
    // value alone.
    e.m_Humidity = V_Clamp(e.m_Humidity, e.m_MinHumidity, e.m_MaxHumidity);
    e.m_WindSpeed = V_Clamp(e.m_WindSpeed, e.m_MinWindSpeed, e.m_MaxWindSpeed);
    e.m_CurrentWindSpeed = e.m_WindSpeed;
    V_Vector direction = e.m_WindDirection;
    direction.z = 0.0f;
    // A wind that is zero or purely vertical has no length left once z is dropped, so it is not
    // normalized and the clouds stand still.
    if (direction.x != 0.0f || direction.y != 0.0f)
        direction.Normalize();
    // The step is per update, not per elapsed time. Speed 50 gives 0.5 * 0.002 = 0.001, so wind
    // along one axis takes about 1000 updates to move the clouds by one full texture.
    const float step = e.m_CurrentWindSpeed / 100.0f * 0.002f;
    TerrainObjectStruct& terrain = m_TerrainObjects[terrainLayer];
    auto wrap = [](float& offset)
    {
        // One correction is enough, since a step is at most 0.002 at speed 100 and the offset
        // starts between 0 and 1. An offset of -0.001 becomes 0.999.
        if (offset >= 1.0f)
            offset -= 1.0f;
        else if (offset < 0.0f)
            offset += 1.0f;
    };
    // The two axes take opposite signs: with the default diagonal wind and speed 50, U falls and V
    // rises by about 0.0007 per update.
    terrain.m_CloudOffsetU -= direction.x * step;
    terrain.m_CloudOffsetV += direction.y * step;
    wrap(terrain.m_CloudOffsetU);
    wrap(terrain.m_CloudOffsetV);
    ForEachCloudMaterial(terrainLayer,
                         [&](V_Material& material)
                         {
                             material.SetTexturePan(m_CloudTextureStage, terrain.m_CloudOffsetU, terrain.m_CloudOffsetV);
                             material.SetTextureTransformFlags(m_CloudTextureStage, kCloudTextureTransform);
                         });
    if (terrain.m_pHyperTerrainLayer)
        terrain.m_pHyperTerrainLayer->SetCloudTexturePan(terrain.m_CloudOffsetU, terrain.m_CloudOffsetV);
    // Takes the current time and not the last time plus the interval, so a long pause counts as
    // one step and is not caught up.
    e.m_LastUpdateTime = now;
}

void Level::InitTerrainLookupData()
{
    // Only the top layer is required and reported; the loop below skips any layer without a
    // terrain.
    if (m_TerrainObjects[V_TERRAIN_LAYER_TOP].m_pTerrainObject == nullptr)
        V_Assert::RaiseAndBreak(u"m_TerrainObjects[ V_TERRAIN_LAYER_TOP ].m_pTerrainObject", V_THIS_FILE, __LINE__, u"");
    // Per pass: the base atlas (4 × 4 cells of 8 tiles on a 1024 × 1024 texture), the alpha atlas and the clouds.
    V_TerrainCoordinateLookupData lookups[kTerrainLookupRecords];
    // The records lie in blocks by kind, not by pass: base in 0 to 3, alpha in 4 to 7, clouds in 8
    // to 11. Pass 1 therefore fills records 1, 5 and 9.
    for (uint32_t pass = 0; pass < kTerrainLookupPasses; ++pass)
    {
        lookups[pass] = {32, 32, true, 1024, 1024, 4, 4};
        lookups[kTerrainLookupPasses + pass] = {32, 32, false, 0, 0, 16, 16};
        lookups[2 * kTerrainLookupPasses + pass] = {64, 64, false, 0, 0, 1, 1};
    }
    V_TerrainCoordinateLookupInit initStruct;
    initStruct.m_NumTextureCoordinateSets = kTerrainLookupRecords;
    // Points at the local array, which is gone when this function returns, so the pointer holds
    // only during the calls below.
    initStruct.m_pLookupDataStructs = lookups;
    for (TerrainObjectStruct& terrain : m_TerrainObjects)
        if (terrain.m_pTerrainObject != nullptr)
            terrain.m_pTerrainObject->InitTextureCoordinateLookups(initStruct);
}

const V_String* Level::GetString(uint32_t index) const
{
    // An index at or past the count gives null, so callers have to test the result. With three
    // strings, 2 is the last index that reaches the table.
    return index < m_StringTable.GetCount() ? m_StringTable.GetString(index) : nullptr;
}
