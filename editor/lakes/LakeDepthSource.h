#pragma once
// What the engine water's depth callback answers from for one water: its lake's water height and the ground under
// it. The lake manager's Animate finds it once per lake and tick rather than for every animated vertex.

class V_Terrain;
class V_Water;

struct LakeDepthSource
{
    const V_Water* pWater = nullptr;
    const V_Terrain* pTerrain = nullptr;
    float waterHeight = 0.0f;
};

// The active document's lake of the water and its ground; quietly false where one is missing unless reportFaults
// (the callback's assertions).
bool FindLakeDepthSource(V_Water* pWater, LakeDepthSource& source, bool reportFaults);
// While set, the depth callback answers for that source's water from it. Nothing a lake's animation does moves its
// water or ground.
void SetAnimatedLakeDepthSource(const LakeDepthSource* pSource);
