#pragma once
// The owner of every terrain: a fixed pool handed out by handle, and the operations over all live terrains at
// once (visibility, picking, buffer refreshes). Static only; the 3D view starts and stops it.

#include "V_Standard/containers/V_PoolList.h"
#include "V_Standard/files/V_File.h"
#include "V_Terrain/V_Terrain.h"

#include <cstdint>

// The archives the terrain code was given at start-up; only the terrain sets are read.
class V_TerrainArchives
{
public:
    V_ArkHandle hModelArchive = V_INVALID_HANDLE;
    V_ArkHandle hMeshArchive = V_INVALID_HANDLE;
    V_ArkHandle hSkeletonArchive = V_INVALID_HANDLE;
    V_ArkHandle hWeightArchive = V_INVALID_HANDLE;
    V_ArkHandle hEffectArchive = V_INVALID_HANDLE;
    V_ArkHandle hTextureArchive = V_INVALID_HANDLE;
    V_ArkHandle hTerrainSetArchive = V_INVALID_HANDLE;
};

class V_TerrainManager
{
public:
    // Shuts down first, so a second start discards every terrain. True also for a count of 0.
    static bool Init(uint32_t numTerrains, const V_TerrainArchives& archives);
    static void Shutdown();

    // A free terrain as it is, for a reader to fill; 0 when the pool is exhausted. The terrain given back last is
    // handed out first.
    static HVTERRAIN NewTerrain();
    // A free terrain made from the parameters; 0, with the terrain back in the pool, when it cannot be made.
    static HVTERRAIN CreateTerrain(const V_TerrainInitParams& initParams);
    static void DestroyTerrain(HVTERRAIN hTerrain);
    static V_Terrain* GetTerrainObject(HVTERRAIN hTerrain);
    static uint32_t GetNumTerrains();
    static void SetVisible(HVTERRAIN hTerrain, bool visible);
    static const V_TerrainArchives& GetArchives() { return m_Archives; }

    // Over every live, visible terrain, the newest first.
    static void UpdateVisibility();
    // Over every live terrain that is visible, or every one when forced.
    static void UpdateStaticBuffers(bool force);
    static void UpdateStaticDiffuseBuffers(bool force);
    static void UpdateVisibleStaticDiffuseBuffers(bool force);
    // Every live, visible terrain.
    static void DrawAll();
    // Every live terrain, visible or not.
    static void DrawLeafNodeSpheres();
    // V_Terrain::DrawDebugLines of every visible terrain.
    static void DrawDebugLines(bool grid, bool normals);
    // True at the first terrain hit, with that terrain's answer.
    static bool IntersectVerticalLine(const V_Segment& segment, V_Vector& hit, V_Vector* pNormal = nullptr);
    static bool IntersectLineSegment(const V_Segment& segment, V_Vector& hit, V_Vector* pNormal = nullptr);
    static bool IntersectSphere(const V_Vector& centre, float radius, V_Vector& hit, V_Vector* pNormal = nullptr);
    // The hit nearest the origin over all terrains (of equal distances, the terrain met first); the outputs stay
    // untouched without a hit.
    static bool IntersectRay(const V_Vector& origin, const V_Vector& direction, V_Vector& hit,
                             V_Vector* pNormal = nullptr);

private:
    template <typename Test> static bool FirstHit(Test test);
    template <typename Operation> static void ForEachTerrain(bool force, Operation operation);

    static uint32_t m_NumTerrains;
    static V_Terrain* m_pTerrains;
    static V_PoolList<V_Terrain> m_TerrainPool;
    static V_TerrainArchives m_Archives;
};
