#pragma once
// The owner of every water surface: a fixed pool handed out by handle, the operations over all live, visible
// waters at once, the callbacks through which a water asks its owner for depth and wind, and the global ripple
// switch. Static only; the 3D view starts and stops it.

#include "V_Standard/containers/V_PoolList.h"
#include "V_Standard/files/V_File.h"
#include "V_Terrain/water/V_Water.h"

#include <cstdint>

using HVWATER = V_PoolList<V_Water>::Node*;

// The archives the view hands the water code; kept, not read.
class V_WaterArchives
{
public:
    V_ArkHandle hTextureArchive = V_INVALID_HANDLE;
    V_ArkHandle hEffectArchive = V_INVALID_HANDLE;
    V_ArkHandle hUVAnimationArchive = V_INVALID_HANDLE;
};

class V_WaterManager
{
public:
    using GetWaterDepthFunction = float (*)(V_Water* pWater, float x, float y);
    using GetWindSpeedFunction = float (*)(V_Water* pWater);

    // Shuts down first, so a second start discards every water. True also for a count of 0.
    static bool Init(uint32_t numWaters, const V_WaterArchives& archives, GetWaterDepthFunction pGetWaterDepthFunction,
                     GetWindSpeedFunction pGetWindSpeedFunction);
    static void Shutdown();

    // A free water as it is, for a reader to fill; 0 when the pool is exhausted. The water given back last is
    // handed out first.
    static HVWATER NewWater();
    // 0 when the pool is exhausted or the creation fails (the water goes back to the pool).
    static HVWATER CreateWater(const V_WaterInitParams& initParams);
    static void DestroyWater(HVWATER hWater);
    // The same for a water known by its object; nothing for one the pool does not hand out.
    static void DestroyWater(V_Water* pWater);
    static V_Water* GetWaterObject(HVWATER hWater);
    static uint32_t GetNumWaters();
    // The waters the pool was started with; 0 before Init.
    static uint32_t GetPoolSize() { return m_NumWaters; }
    static void SetVisible(HVWATER hWater, bool visible);
    static void SetAllVisible(bool visible);

    // Over every live, visible water, the newest first.
    static void UpdateVisibility();
    static void DrawAll();
    static bool IsAnyWaterVisible();
    // True at the first water hit, with its answer; tested against the flat surfaces.
    static bool IntersectSphere(const V_Vector& centre, float radius, V_Vector& hit, V_Vector* pNormal = nullptr);
    static bool IntersectLineSegment(const V_Segment& segment, V_Vector& hit, V_Vector* pNormal = nullptr);
    // The hit nearest the origin over all waters (of equal distances, the water met first).
    static bool IntersectRay(const V_Vector& origin, const V_Vector& direction, V_Vector& hit,
                             V_Vector* pNormal = nullptr);

    // Changing the switch clears every water's ripples.
    static void SetRipplesEnabled(bool on);
    static bool AreRipplesEnabled() { return m_AreRipplesEnabled; }
    static GetWaterDepthFunction GetWaterDepthCallback() { return m_pGetWaterDepthFunction; }
    static GetWindSpeedFunction GetWindSpeedCallback() { return m_pGetWindSpeedFunction; }
    static const V_WaterArchives& GetArchives() { return m_Archives; }

private:
    template <typename Visit> static void ForEachWater(Visit visit);
    template <typename Test> static bool FirstHit(Test test);

    inline static uint32_t m_NumWaters = 0;
    inline static V_Water* m_pWaters = nullptr;
    inline static V_PoolList<V_Water> m_WaterPool;
    inline static GetWaterDepthFunction m_pGetWaterDepthFunction = nullptr;
    inline static GetWindSpeedFunction m_pGetWindSpeedFunction = nullptr;
    inline static V_WaterArchives m_Archives;
    inline static bool m_AreRipplesEnabled = true;
};
