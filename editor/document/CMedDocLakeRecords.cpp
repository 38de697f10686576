#include "editor/document/CMedDoc.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "game/Level.h"

#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/water/V_Water.h"

#include <bit>

// Lakes between the editor and the level's lake records. Which vertices belong to a lake travels in the terrain's
// vertex flags; the record carries the lake's ID, settings and its water surface.

namespace
{
// The eight bottom and fog values in their record order, then the two scale factors after a word left 0.
enum LakeRecordValue : uint32_t
{
    LAKE_VALUE_BOTTOM_START_COLOR,
    LAKE_VALUE_BOTTOM_END_COLOR,
    LAKE_VALUE_BOTTOM_START_RANGE,
    LAKE_VALUE_BOTTOM_END_RANGE,
    LAKE_VALUE_FOG_START_COLOR,
    LAKE_VALUE_FOG_END_COLOR,
    LAKE_VALUE_FOG_START_RANGE,
    LAKE_VALUE_FOG_END_RANGE,
    LAKE_VALUE_UNUSED,
    LAKE_VALUE_SCALE_FACTOR_X,
    LAKE_VALUE_SCALE_FACTOR_Y,
};
static_assert(LAKE_VALUE_SCALE_FACTOR_Y + 1 == NUM_LAKE_VALUES);

// The random-ripple values a lake read from a level starts with; the water record does not hold the editor's.
constexpr float kImportedRippleMinDepth = 0.006f;
constexpr float kImportedRippleMaxDepth = 0.05f;
constexpr float kImportedRippleDensity = 0.95f;
constexpr uint32_t kImportedRippleInterval = 500;

void FillLakeData(const Editor_Water& lake, LakeData& record)
{
    record.m_LakeID = lake.GetLakeID();
    record.m_LakeValue = lake.GetTerrainLayer();
    record.m_Name = lake.m_Name;
    record.m_LakeFloat = lake.m_WaterLevel;
    record.m_hWaterObject = lake.GetWaterObject();
    record.m_SurfaceAnimationID = static_cast<uint32_t>(lake.m_TextureAnimationID);
    record.m_BumpAnimationID = static_cast<uint32_t>(lake.m_BumpAnimationID);
    record.m_Color = lake.m_SurfaceColor;
    record.m_Angle = lake.m_Angle;
    record.m_Fraction = lake.m_Reflectivity;
    record.m_LakeFloat2 = lake.m_Factor;
    record.m_LakeFlag = lake.m_RipplesEnabled ? 1 : 0;
    uint32_t* values = record.m_LakeValues;
    values[LAKE_VALUE_BOTTOM_START_COLOR] = lake.m_BottomStartColor.GetPacked();
    values[LAKE_VALUE_BOTTOM_END_COLOR] = lake.m_BottomEndColor.GetPacked();
    values[LAKE_VALUE_BOTTOM_START_RANGE] = std::bit_cast<uint32_t>(lake.m_BottomStartRange);
    values[LAKE_VALUE_BOTTOM_END_RANGE] = std::bit_cast<uint32_t>(lake.m_BottomEndRange);
    values[LAKE_VALUE_FOG_START_COLOR] = lake.m_FogStartColor.GetPacked();
    values[LAKE_VALUE_FOG_END_COLOR] = lake.m_FogEndColor.GetPacked();
    values[LAKE_VALUE_FOG_START_RANGE] = std::bit_cast<uint32_t>(lake.m_FogStartRange);
    values[LAKE_VALUE_FOG_END_RANGE] = std::bit_cast<uint32_t>(lake.m_FogEndRange);
    values[LAKE_VALUE_SCALE_FACTOR_X] = lake.m_ScaleFactorX;
    values[LAKE_VALUE_SCALE_FACTOR_Y] = lake.m_ScaleFactorY;
}

void ApplyLakeValues(const LakeData& record, Editor_Water& lake)
{
    const uint32_t* values = record.m_LakeValues;
    lake.m_BottomStartColor = V_Color(values[LAKE_VALUE_BOTTOM_START_COLOR]);
    lake.m_BottomEndColor = V_Color(values[LAKE_VALUE_BOTTOM_END_COLOR]);
    lake.m_BottomStartRange = std::bit_cast<float>(values[LAKE_VALUE_BOTTOM_START_RANGE]);
    lake.m_BottomEndRange = std::bit_cast<float>(values[LAKE_VALUE_BOTTOM_END_RANGE]);
    lake.m_FogStartColor = V_Color(values[LAKE_VALUE_FOG_START_COLOR]);
    lake.m_FogEndColor = V_Color(values[LAKE_VALUE_FOG_END_COLOR]);
    lake.m_FogStartRange = std::bit_cast<float>(values[LAKE_VALUE_FOG_START_RANGE]);
    lake.m_FogEndRange = std::bit_cast<float>(values[LAKE_VALUE_FOG_END_RANGE]);
    if (values[LAKE_VALUE_SCALE_FACTOR_X] > 0)
        lake.m_ScaleFactorX = values[LAKE_VALUE_SCALE_FACTOR_X];
    if (values[LAKE_VALUE_SCALE_FACTOR_Y] > 0)
        lake.m_ScaleFactorY = values[LAKE_VALUE_SCALE_FACTOR_Y];
}

// The ripple and wave settings the stored water surface carries.
void ApplyLakeWater(V_Water& water, Editor_Water& lake)
{
    const V_WaterRippleManager& ripples = water.GetRippleManager();
    lake.SetViscosity(water.m_WindDamping);
    lake.SetRippleDampening(ripples.m_Damping);
    lake.SetRippleUpdateInterval(ripples.m_UpdateInterval);
    lake.SetRandomRipples(ripples.m_AreRandomDropsEnabled);
    lake.SetRandomRippleMinDepth(kImportedRippleMinDepth);
    lake.SetRandomRippleMaxDepth(kImportedRippleMaxDepth);
    lake.SetRandomRippleDensity(kImportedRippleDensity);
    lake.SetRandomRippleInterval(kImportedRippleInterval);
    for (uint32_t i = 0; i < water.GetNumWaveFunctions(); ++i)
    {
        lake.AddWaveFunction();
        const uint32_t added = lake.m_WaveFunctions.GetSize() - 1;
        V_Vector direction;
        water.GetWaveDirection(i, direction);
        lake.SetWaveAffectedByDepth(added, water.IsWaveDepthLimited(i));
        lake.SetWaveAffectedByWind(added, water.IsWaveWindAffected(i));
        lake.SetWaveDirection(added, direction);
        lake.SetWaveAmplitude(added, water.GetWaveAmplitude(i));
        lake.SetWaveSpeed(added, water.GetWaveSpeed(i));
        lake.SetWaveWavelength(added, water.GetWaveLength(i));
    }
}
} // namespace

void CMedDoc::ExportLakes()
{
    m_LevelSystem.FreeLakeData();
    const V_PointerList<Editor_Water>& lakes = m_WaterManager.GetUsedList();
    const uint32_t placed = lakes.GetSize();
    uint32_t count = 0;
    // Kept lakes lend their water surfaces as the editor's lakes do.
    LakeData* pLakeData = m_KeptRecords.NewLevelArray<LakeData>(placed, m_LevelSystem.m_StringTable, count);
    if (pLakeData == nullptr)
        return;
    uint32_t i = 0;
    for (auto* hLake = lakes.GetHeadNode(); hLake && i < placed; hLake = hLake->next, ++i)
        FillLakeData(*hLake->element, pLakeData[i]);
    m_LevelSystem.m_pLakeData = pLakeData;
    m_LevelSystem.m_NumLakeStructs = count;
}

void CMedDoc::ReturnExportedLakeWater()
{
    for (uint32_t i = 0; m_LevelSystem.m_pLakeData && i < m_LevelSystem.m_NumLakeStructs; ++i)
        m_LevelSystem.m_pLakeData[i].m_hWaterObject = nullptr;
}

bool CMedDoc::IsUsableLakeAnimation(uint32_t stored, const EditorFileResourceData* pTable, uint32_t count)
{
    return stored < count && pTable && pTable[stored].m_IsValidEntry;
}

void CMedDoc::ImportLakes()
{
    LakeData* pRecords = m_LevelSystem.m_pLakeData;
    const uint32_t count = m_LevelSystem.m_NumLakeStructs;
    if (!pRecords || count == 0)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        LakeData& record = pRecords[i];
        // The file is outside input: a record of no layer of ours, of an ID no free lake has (out of range, or
        // twice in the file), of animations the tables lack (no bump animation is -1), of a texture scale the
        // lakes do not take (0 is none: the default stands) or of levels, ranges and angles that are no numbers a
        // lake can have cannot be placed, and the level keeps it as read.
        const bool hasAnimations =
            IsUsableLakeAnimation(record.m_SurfaceAnimationID, m_pEditorTextureAnimData, m_NumEditorTextureAnimDatas) &&
            (record.m_BumpAnimationID == V_MAX_ULONG ||
             IsUsableLakeAnimation(record.m_BumpAnimationID, m_pEditorUVAData, m_NumEditorUVADatas));
        const bool hasScale = record.m_LakeValues[LAKE_VALUE_SCALE_FACTOR_X] <= LAKE_SCALE_FACTOR_MAX &&
                              record.m_LakeValues[LAKE_VALUE_SCALE_FACTOR_Y] <= LAKE_SCALE_FACTOR_MAX;
        const uint32_t* values = record.m_LakeValues;
        const bool hasValues =
            ArePlaceableValues({record.m_LakeFloat, record.m_LakeFloat2, record.m_Angle, record.m_Fraction,
                                std::bit_cast<float>(values[LAKE_VALUE_BOTTOM_START_RANGE]),
                                std::bit_cast<float>(values[LAKE_VALUE_BOTTOM_END_RANGE]),
                                std::bit_cast<float>(values[LAKE_VALUE_FOG_START_RANGE]),
                                std::bit_cast<float>(values[LAKE_VALUE_FOG_END_RANGE])});
        Editor_Water* pNewLake = record.m_LakeValue < V_TERRAIN_LAYER_TOTAL && hasAnimations && hasScale && hasValues
                                     ? m_WaterManager.CreateLakeWithID(record.m_LakeID)
                                     : nullptr;
        if (!pNewLake)
        {
            m_KeptRecords.KeepLake(record);
            continue;
        }
        Editor_Water& lake = *pNewLake;
        lake.m_Name = record.m_Name;
        lake.m_WaterLevel = record.m_LakeFloat;
        lake.ClearBuildExtent();
        lake.SetTerrainLayer(record.m_LakeValue);
        lake.SetTextureAnimation(static_cast<int32_t>(record.m_SurfaceAnimationID));
        lake.SetBumpAnimation(static_cast<int32_t>(record.m_BumpAnimationID));
        lake.SetSurfaceColor(record.m_Color);
        lake.m_Angle = V_Clamp(record.m_Angle, 0.0f, 360.0f);
        lake.m_Factor = record.m_LakeFloat2;
        lake.m_Reflectivity = V_Clamp(record.m_Fraction, 0.0f, 1.0f);
        lake.SetRipplesEnabled(record.m_LakeFlag != 0);
        ApplyLakeValues(record, lake);
        if (record.m_hWaterObject)
            ApplyLakeWater(*record.m_hWaterObject, lake);
    }
    m_WaterManager.RebuildLakesFromTerrain(this);
    m_WaterManager.RebuildAllLakes();
    m_LevelSystem.FreeLakeData();
}
