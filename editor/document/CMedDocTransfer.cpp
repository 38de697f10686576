#include "editor/document/CMedDoc.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cfloat>

// The level transfer's drivers: before a save every editor object becomes a level record, the names first gathered
// into the level's string table; after an open the records become editor objects again and are freed.

bool CMedDoc::FindRecordName(uint32_t nameID, const V_StringTable* pNameTable, V_String& name) const
{
    const V_String* pName = pNameTable ? pNameTable->GetString(nameID) : m_LevelSystem.GetString(nameID);
    if (pName == nullptr)
        return false;
    name = *pName;
    return true;
}

uint32_t CMedDoc::FindNameID(const V_StringTable& table, const V_String& name)
{
    uint32_t nameID = V_MAX_ULONG;
    return table.Find(name, nameID) ? nameID : V_MAX_ULONG;
}

V_String CMedDoc::RestoreImportedName(uint32_t nameID, const V_StringTable* pNameTable, const char16_t* unresolvedBase)
{
    V_String name;
    uint32_t used = 0;
    // An empty name already in use cannot be made unique by appending it to itself.
    if (!FindRecordName(nameID, pNameTable, name) || (name.IsEmpty() && m_UsedNames.Find(name, used)))
    {
        // A name ID the table does not hold (a damaged file, a side file of another table) would lose the item;
        // it is kept under a name of its kind that nothing else carries.
        V_String base;
        base = unresolvedBase;
        return MakeUniqueName(base);
    }
    // The stored text is appended until the name is free, so a third item of one name does not take the second's.
    // Where a string ends no text can be appended: past that the name takes a number instead.
    V_String own;
    own = name;
    while (m_UsedNames.Find(name, used))
    {
        if (name.GetSize() + own.GetSize() > V_STRING_ABSOLUTE_LARGEST_STRING_SIZE)
            return MakeUniqueName(own);
        name.Append(own);
    }
    m_UsedNames.Add(name, false);
    return name;
}

bool CMedDoc::CanPlaceItemsOnLayer(uint32_t terrainLayer) const
{
    return terrainLayer < V_TERRAIN_LAYER_TOTAL && m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP) != nullptr;
}

bool CMedDoc::ArePlaceableValues(std::initializer_list<float> values)
{
    // Far beyond any map or turn, and still well inside what the sine tables reduce and the culler quantizes.
    constexpr float kLargestValue = 1.0e6f;
    return std::all_of(values.begin(), values.end(),
                       [](float value) { return value >= -kLargestValue && value <= kLargestValue; });
}

bool CMedDoc::HasPlaceableObjectValues(const ObjectData& data)
{
    // A base scale of the largest float is the mark of a record saved before base scales were stored.
    const auto baseScale = [&](float value) { return value == FLT_MAX ? 1.0f : value; };
    return data.m_PlaceableType < PLACEABLE_OBJECT_TYPE_TOTAL && data.m_TerrainLayer < V_TERRAIN_LAYER_TOTAL &&
           ArePlaceableValues({data.m_Position.x, data.m_Position.y, data.m_Position.z, data.m_Scale.x, data.m_Scale.y,
                               data.m_Scale.z, baseScale(data.m_BaseScale.x), baseScale(data.m_BaseScale.y),
                               baseScale(data.m_BaseScale.z), data.m_RotationAngles[0], data.m_RotationAngles[1],
                               data.m_RotationAngles[2], data.m_Rotation.x, data.m_Rotation.y, data.m_Rotation.z,
                               data.m_Rotation.w, data.m_HeightOffset});
}

void CMedDoc::BuildLevelStringTable(V_StringTable& table)
{
    // Every kind of placed item adds its names here as its record export joins; camera boundaries come in the
    // collectors' turn, after the items.
    V_Pool<V_String> pool(4, 4);
    CollectObjectNames(pool);
    CollectMarkerNames(pool);
    CollectNexusGridNames(pool);
    CollectTrapNames(pool);
    CollectCameraPathNames(pool);
    CollectCameraSceneNames(pool);
    CollectSoundNames(pool);
    CollectLightNames(pool);
    CollectCamWayPtNames(pool);
    CollectEffectNames(pool);
    CollectDecalNames(pool);
    CollectCameraBoundaryNames(pool);
    CollectUnitPathNames(pool);
    CollectDungeonNames(pool);
    CollectMonsterSpawnNames(pool);
    CollectSlopeNodeSetNames(pool);
    m_KeptRecords.CollectNames(pool);
    table = pool;
    m_LevelSystem.SetStringBuffer(table);
}

void CMedDoc::ExportToLevel()
{
    V_StringTable table;
    BuildLevelStringTable(table);
    FillObjectData(table);
    FillMarkerData(table);
    FillDecalData(table);
    FillCameraPathData(table);
    FillCameraSceneData(table);
    FillCamWayPtData(table);
    FillSoundData(table);
    FillLightData(table);
    FillEffectData(table);
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
        FillCameraMeshData(layer);
    ExportCameraBoundariesToLevel(table);
    FillTimeOfDayData();
    ExportSlopeNodeSets(table);
    ExportDungeons(table);
    ExportNexusGrids(table);
    ExportTransLevelCylinders();
    FillTrapData(table);
    ExportUnitMovementPaths(table);
    FillMonsterSpawnData(table);
}

void CMedDoc::ImportFromLevel()
{
    m_IsImportingLevel = true;
    m_KeptRecords.Clear();
    m_EditorObjectManager.Reset();
    m_MarkerManager.Clear();
    m_SoundManager.Reset();
    m_LightManager.RemoveAll();
    m_CameraPathManager.DeleteAll();
    m_UnitMovementPathManager.DeleteAll();
    m_CameraPathManager.Clear();
    m_TrapManager.RemoveAll();
    ImportObjectData();
    ImportEffectData();
    ImportDecalData();
    ImportMarkerData(true);
    ImportCameraMeshData();
    ImportCameraPathData();
    ImportCameraSceneData();
    ImportCamWayPtData();
    ImportCameraBoundariesFromLevel();
    ImportSoundData(true);
    ImportTimeOfDayData();
    ImportLightData();
    ImportSlopeNodeSets();
    ImportDungeons();
    ImportNexusGrids();
    ImportTransLevelCylinders();
    ImportTrapData();
    ImportUnitMovementPaths();
    ImportMonsterSpawnData();
    // What is kept keeps its names: no item made later may take one of them.
    m_KeptRecords.CollectNames(m_UsedNames);
    m_IsImportingLevel = false;
}
