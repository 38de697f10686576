#pragma once
// The lakes of the level. The lake edit mode fills it in; the document clears it with the level, lowers the water
// quality for a save and asks it for water depths.

#include <cstdint>

class Editor_WaterManager
{
public:
    // Takes every used lake back into the free list.
    void RemoveAllLakes();
    // Rebuilds the geometry of every lake (after undo, redo and terrain edits).
    void RebuildAllLakes();
    // The water quality level of the manager; setting it sets every lake's too.
    int32_t GetWaterQualityLevel() const { return m_WaterQualityLevel; }
    void SetWaterQualityLevel(int32_t level);
    // The water depth at a world point on the edited layer: 0 outside every lake. The level's passability maps and
    // regions take it as their water-depth callback.
    static float GetWaterDepthAt(float x, float y);

private:
    int32_t m_WaterQualityLevel = 2;
};
