// The level's storage arrays: their free operations, ClearStorage, and the string buffer a save writes.

#include "game/Level.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/water/V_WaterManager.h"

namespace
{
// Both parameters are references, so the member pair itself ends as null and zero. Code that loops
// up to the count or tests the pointer then finds an empty array instead of freed memory.
template <typename T> void FreeArray(T*& array, uint32_t& count)
{
    V_DeleteArray(array);
    array = nullptr;
    count = 0;
}
} // namespace

void Level::FreeEffectData() { FreeArray(m_pEffectData, m_NumEffects); }
void Level::FreeDecalData() { FreeArray(m_pDecalData, m_NumDecals); }
void Level::FreeObjectData() { FreeArray(m_pObjectData, m_NumObjects); }
void Level::FreeMarkerData() { FreeArray(m_pMarkerDataVersion2, m_NumMarkers); }
void Level::FreePlayerData() { FreeArray(m_pPlayerData, m_NumPlayers); }
void Level::FreeSoundData() { FreeArray(m_pSoundData, m_NumSounds); }
void Level::FreeCamWayPtData() { FreeArray(m_pCamWayPtData, m_NumCamWayPts); }
void Level::FreeCameraPathData() { FreeArray(m_pCameraPathData, m_NumCameraPaths); }
void Level::FreeCameraSceneData() { FreeArray(m_pCameraSceneData, m_NumCameraScenes); }
// A lake's water surface belongs to its record: freeing the lakes gives the surfaces back to the water manager.
void Level::FreeLakeData()
{
    // The null test is part of the loop condition, so a count without an array runs no pass. The
    // loop has to come before FreeArray, which frees the records holding the handles and zeroes
    // the count.
    for (uint32_t i = 0; m_pLakeData && i < m_NumLakeStructs; ++i)
        V_WaterManager::DestroyWater(m_pLakeData[i].m_hWaterObject);
    FreeArray(m_pLakeData, m_NumLakeStructs);
}
void Level::FreeLightData() { FreeArray(m_pLightData, m_NumLights); }
void Level::FreeCameraPlaneData() { FreeArray(m_pCameraPlaneData, m_NumCameraPlanes); }
void Level::FreeCameraBoundaryData() { FreeArray(m_pCameraBoundaryData, m_NumCameraBoundaries); }
void Level::FreeSlopeNodeSetData() { FreeArray(m_pSlopeNodeSetData, m_NumSlopeNodeSets); }
void Level::FreeDungeonData() { FreeArray(m_pDungeonData, m_NumDungeons); }
void Level::FreeNexusGridData() { FreeArray(m_pNexusGridData, m_NumNexusGrids); }
void Level::FreeTransLevelCylinderData() { FreeArray(m_pTransLevelCylinderData, m_NumTransLevelCylinders); }
void Level::FreeTrapData() { FreeArray(m_pTrapData, m_NumTraps); }
void Level::FreeUnitMovementPathData() { FreeArray(m_pUnitMovementPathData, m_NumUnitMovementPaths); }
void Level::FreeMonsterSpawnData() { FreeArray(m_pMonsterSpawnData, m_NumMonsterSpawns); }

void Level::ClearStorage()
{
    FreeEffectData();
    FreeDecalData();
    FreeObjectData();
    FreeMarkerData();
    FreePlayerData();
    FreeSoundData();
    FreeCamWayPtData();
    FreeCameraPathData();
    FreeCameraSceneData();
    // Goes through FreeLakeData, not FreeArray directly, or the water surfaces would outlive their
    // records.
    FreeLakeData();
    FreeLightData();
    FreeCameraPlaneData();
    FreeCameraBoundaryData();
    FreeSlopeNodeSetData();
    FreeDungeonData();
    FreeNexusGridData();
    FreeTransLevelCylinderData();
    FreeTrapData();
    FreeUnitMovementPathData();
    FreeMonsterSpawnData();
    // The string buffer has no free method of its own; SetStringBuffer frees it in the same way.
    FreeArray(m_pStrBuffer, m_StrBufferSize);
    FreeCameraMeshData();
    m_StringTable.Clear();
}

// Replaces the buffer with the table's contents. On false the old buffer is already gone and the
// new one stays allocated with its size set.
bool Level::SetStringBuffer(const V_StringTable& table)
{
    // Has to run before the new size is stored, because FreeArray zeroes m_StrBufferSize.
    FreeArray(m_pStrBuffer, m_StrBufferSize);
    m_StrBufferSize = table.GetBufferSize();
    m_pStrBuffer = V_NewArray<uint8_t>(m_StrBufferSize, V_THIS_FILE, __LINE__);
    return table.WriteToBuffer(m_pStrBuffer, m_StrBufferSize);
}
