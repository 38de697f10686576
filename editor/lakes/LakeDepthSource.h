#pragma once
// What the engine water's depth and wind callbacks answer from for one water: its lake's water height, the ground
// under it and the wind over it. The lake manager's Animate finds it once per lake and tick on its own thread, rather
// than for every animated vertex, and hands it to the thread that animates the lake.

class V_Terrain;
class V_Water;

struct LakeDepthSource
{
    const V_Water* pWater = nullptr;
    const V_Terrain* pTerrain = nullptr;
    float waterHeight = 0.0f;
    float windSpeed = 0.0f;
};

// The active document's lake of the water and its ground; quietly false where one is missing unless reportFaults
// (the callback's assertions).
bool FindLakeDepthSource(V_Water* pWater, LakeDepthSource& source, bool reportFaults);
// While set, on the calling thread, the depth and wind callbacks answer for that source's water from it. Nothing a
// lake's animation does moves its water or ground or changes the wind.
void SetAnimatedLakeDepthSource(const LakeDepthSource* pSource);
