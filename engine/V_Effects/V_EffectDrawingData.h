#pragma once
// One drawing batch of the effect drawer and the key that decides which objects may share it, and the vertex the
// effect objects write: position, diffuse and specular colour, one texture coordinate pair (28 bytes).

#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Matrix.h"

#include <cstdint>

struct V_EffectModelNode;

// Flexible vertex format 0x1C2: position, diffuse, specular, one texture coordinate pair.
constexpr uint32_t V_EFFECT_VERTEX_FORMAT = 0x1C2;
constexpr uint32_t V_EFFECT_VERTEX_STRIDE = 28;

struct V_EffectVertex
{
    float x, y, z;
    uint32_t m_Diffuse;
    uint32_t m_Specular;
    float u, v;
};
static_assert(sizeof(V_EffectVertex) == V_EFFECT_VERTEX_STRIDE);

struct V_EffectDrawingData
{
    V_Matrix m_ModelTransform;
    V_EffectModelNode* m_hModel = nullptr;
    void* m_pUnused = nullptr;
    V_Color m_ModelColor{0u};
    bool m_NormalizeNormals = false;
    bool m_IsModel = false;
    bool m_IsAdditive = false;
    bool m_WritesZ = false;
    // Compared when batching, not used for drawing.
    V_Color m_ColorKey{0xFFFFFFFFu};
    uint32_t m_FirstIndex = 0;
    uint32_t m_NumTriangles = 0;
    HVTEXTURE m_hTexture = nullptr;
    // 0 wrap both, 1 mirror U, 2 mirror V, 3 mirror both; other values wrap both.
    uint32_t m_MirrorMode = 0;
    uint32_t m_Unused[3] = {0, 0, 0};

    // Objects whose keys share a batch: neither is a model and they draw alike.
    bool SharesBatchWith(const V_EffectDrawingData& other) const
    {
        return !m_IsModel && !other.m_IsModel && m_hTexture == other.m_hTexture &&
               m_MirrorMode == other.m_MirrorMode && m_ColorKey == other.m_ColorKey &&
               m_IsAdditive == other.m_IsAdditive && m_WritesZ == other.m_WritesZ;
    }
};
