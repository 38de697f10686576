#pragma once
// One step of the smooth vertex colour tool: each vertex under the brush takes the weighted mean colour of itself
// and its eight neighbours, fully opaque. Vertices read the live colours, as height smoothing reads heights.

#include "editor/terrain/TerrainColorCmd.h"

#include "V_Standard/math/V_Clamp.h"

#include <emmintrin.h>

#include <cstdint>

class SmoothVertexColorCmd : public TerrainColorTool<SmoothVertexColorCmd>
{
public:
    SmoothVertexColorCmd();
    // The 3D view passes (1 - the brush's rate) × 100, truncated.
    void Init(CMedDoc* pDoc, int32_t centreWeight);
    uint32_t GetMemorySize() const override;

    int32_t m_CentreWeight = 1;

protected:
    // Each vertex reads its smoothed left neighbour: rows side by side keep several such chains going.
    static constexpr uint32_t kWaveRows = 4;
    friend class TerrainColorTool<SmoothVertexColorCmd>;
    // Blue, green, red and alpha of a colour as floats in the lanes of one register, lane by lane the arithmetic
    // of each channel on its own: a step of the largest brush sums 73,000 taps.
    struct Channels
    {
        __m128 m_Lanes = _mm_setzero_ps();
        Channels& operator+=(const Channels& other)
        {
            m_Lanes = _mm_add_ps(m_Lanes, other.m_Lanes);
            return *this;
        }
        friend Channels operator*(float weight, const Channels& c)
        {
            return {_mm_mul_ps(_mm_set1_ps(weight), c.m_Lanes)};
        }
        // The byte channels of a packed colour as V_Color's float accessors give them.
        static Channels FromColor(V_Color color)
        {
            const __m128i zero = _mm_setzero_si128();
            const __m128i bytes = _mm_cvtsi32_si128(static_cast<int32_t>(color.GetPacked()));
            const __m128i channels = _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
            // The scale of one step of a byte, the factor the accessors use.
            const float byteStep = V_Color(1u).GetBlueFloat();
            return {_mm_mul_ps(_mm_cvtepi32_ps(channels), _mm_set1_ps(byteStep))};
        }
    };
    V_Color EditColor(const V_Terrain& terrain, const BrushFootprintEntry& entry, V_Color)
    {
        const float centreWeight = static_cast<float>(m_CentreWeight);
        const float total = centreWeight + 8.0f;
        const Channels sum =
            SumTerrainSmoothingTaps<Channels>(terrain, entry, centreWeight, [](const V_TerrainVertex& vertex)
                                              { return Channels::FromColor(vertex.m_DiffuseColor); });
        if (total == 0.0f)
            return V_Color(0.0f, 0.0f, 0.0f, 1.0f);
        float mean[4];
        _mm_storeu_ps(mean, _mm_div_ps(sum.m_Lanes, _mm_set1_ps(total)));
        return V_Color(V_Clamp01(mean[2]), V_Clamp01(mean[1]), V_Clamp01(mean[0]), 1.0f);
    }
};
