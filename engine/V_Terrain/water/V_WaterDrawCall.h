#pragma once
// One draw call of a water surface, filled by the drawing each frame: where its indices start, how many triangles
// it draws, the vertices its indices name, and the texture of each of the water's texture channels.

#include "V_Rasterizer/materials/V_Material.h"

#include <cstdint>

class V_WaterDrawCall
{
public:
    V_WaterDrawCall() { Reset(); }
    ~V_WaterDrawCall() { Reset(); }
    V_WaterDrawCall(const V_WaterDrawCall&) = delete;
    V_WaterDrawCall& operator=(const V_WaterDrawCall&) = delete;

    void Reset();
    // One empty texture handle per channel; none for a water without channels.
    void Init(uint32_t numTextureChannels);

    uint32_t m_StartIndex = 0;
    uint32_t m_NumPrimitives = 0;
    uint32_t m_FirstVertex = 0;
    uint32_t m_NumVertices = 0;
    HVTEXTURE* m_phTextures = nullptr;
};
