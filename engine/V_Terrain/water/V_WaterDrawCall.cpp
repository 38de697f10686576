/*
 * Frees and allocates the texture handle array; Init goes through Reset first, so a second Init
 * replaces the earlier array and counts.
 */
#include "V_Terrain/water/V_WaterDrawCall.h"

#include "V_Standard/system/V_MemoryManager.h"

void V_WaterDrawCall::Reset()
{
    V_FreeArray(m_phTextures);
    m_StartIndex = 0;
    m_NumPrimitives = 0;
    m_FirstVertex = 0;
    m_NumVertices = 0;
}

void V_WaterDrawCall::Init(uint32_t numTextureChannels)
{
    Reset();
    if (numTextureChannels != 0)
        m_phTextures = V_NewArray<HVTEXTURE>(numTextureChannels, u"V_WaterDrawCall.cpp", __LINE__);
}
