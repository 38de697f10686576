/*
 * Adds one travelling sine wave to the heights of a water's visible vertices and stores the wave's
 * settings in a versioned record. The setters bring values into range, AdvancePhase moves the wave
 * on in time, and ApplyDisplacement reads both to shift the vertices. It walks the water's list of
 * visible leaf nodes, so that list must be filled beforehand. Heights are added to, not replaced,
 * so several waves can overlap on one water, and applying a wave twice counts it twice.
 */
#include "V_Terrain/water/V_WaterWaveFunction.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/math/V_Trig.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/water/V_Water.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Version 100 has no speed field; version 101 adds it at the end.
constexpr uint32_t WAVE_VERSION_100 = 100;
constexpr uint32_t WAVE_VERSION_101 = 101;
constexpr float MAX_AMPLITUDE = 10.0f;
constexpr float MAX_WAVELENGTH = 10.0f;
constexpr float MIN_SPEED = 0.01f;
constexpr float MAX_SPEED = 10.0f;
// Depth below which a depth-limited wave loses amplitude, a third of it per unit of depth.
constexpr float FULL_AMPLITUDE_DEPTH = 3.0f;
// The reciprocal of the depth above, so the reduced amplitude meets the full one at depth 3
// without a jump.
constexpr float AMPLITUDE_PER_DEPTH = 0.33333334f;
} // namespace

V_WaterWaveFunction::V_WaterWaveFunction()
{
    m_Direction.Clear();
    Reset();
}

void V_WaterWaveFunction::Reset()
{
    m_pWater = nullptr;
    m_Amplitude = 0.0f;
    m_IsWindAffected = false;
    m_IsDepthLimited = false;
    m_Wavelength = 0.0f;
    m_Direction.x = m_Direction.y = m_Direction.z = 0.0f;
    m_Speed = 1.0f;
    m_Phase = 0.0f;
}

void V_WaterWaveFunction::Init(V_Water* pWater, const V_Vector& direction, float amplitude, float wavelength)
{
    Reset();
    V_ASSERT(pWater);
    m_pWater = pWater;
    SetDirection(direction);
    SetAmplitude(amplitude);
    SetWavelength(wavelength);
}

void V_WaterWaveFunction::SetDirection(const V_Vector& direction)
{
    m_Direction = direction;
    // The height part is dropped before normalizing, so that the horizontal part alone gets unit
    // length: (3, 4, 5) becomes (0.6, 0.8, 0).
    m_Direction.z = 0.0f;
    m_Direction.Normalize();
}

void V_WaterWaveFunction::SetAmplitude(float value)
{
    // The sign is dropped and the size capped, so -12 becomes 10.
    m_Amplitude = std::clamp(std::fabs(value), 0.0f, MAX_AMPLITUDE);
}

// Only the sign is dropped here; the upper limit is applied in ApplyDisplacement.
void V_WaterWaveFunction::SetWavelength(float value)
{
    m_Wavelength = std::fabs(value);
}

void V_WaterWaveFunction::SetSpeed(float value)
{
    m_Speed = std::clamp(value, MIN_SPEED, MAX_SPEED);
}

// The phase is kept within one turn, so that a long session never loses the wave's precision.
void V_WaterWaveFunction::AdvancePhase(uint32_t elapsedMs)
{
    // Milliseconds become seconds, and the speed counts as radians per second: 500 ms at speed 2
    // adds 1.
    m_Phase += static_cast<float>(elapsedMs) * 0.001f * m_Speed;
    if (m_Phase >= V_TWO_PI || m_Phase < 0.0f)
        m_Phase = std::fmod(m_Phase, V_TWO_PI);
}

// The outer ring of vertices, and vertices flagged out of the water or its border, never move. A wave without a
// wavelength has no shape and adds nothing.
void V_WaterWaveFunction::ApplyDisplacement()
{
    V_ASSERT(m_pWater);
    if (!m_pWater)
        return;
    V_Water& water = *m_pWater;
    // A damping of 1 takes the wind away altogether, and 0 lets it through in full.
    const float wind = water.GetWindSpeed() * (1.0f - water.m_WindDamping);
    m_Wavelength = std::clamp(m_Wavelength, 0.0f, MAX_WAVELENGTH);
    // Written as a negated comparison so that a wavelength that is not a number is turned away
    // too, before the division below.
    if (!(m_Wavelength > 0.0f) || !water.m_pWaterVertices)
        return;
    // Radians per unit of distance. Speed 1 and wavelength 10 give 0.1, so crests lie about 62.8
    // units apart, and a higher speed also brings them closer together.
    const float k = m_Speed / m_Wavelength;
    const float res = water.m_GridResolution;
    const uint32_t across = water.m_NumVertsAcross, deep = water.m_NumVertsDeep;

    V_PointerList<V_WaterSubQuadTreeLeafNode>::Node* hNode = nullptr;
    for (V_WaterSubQuadTreeLeafNode* pLeaf = water.m_VisibleLeafNodes.GetHead(hNode); pLeaf;
         pLeaf = water.m_VisibleLeafNodes.GetNextNode(hNode, hNode))
    {
        const uint32_t c0 = pLeaf->GetTileX(), r0 = pLeaf->GetTileY();
        float y = water.m_Origin.y + static_cast<float>(r0) * res;
        // Rows and columns stop short of the leaf's far edge, whose vertices belong to the next
        // leaf, so a shared vertex is not moved twice.
        for (uint32_t r = r0; r < r0 + water.m_NumTilesDeepPerLeafNode; ++r, y += res)
        {
            float x = water.m_Origin.x + static_cast<float>(c0) * res;
            for (uint32_t c = c0; c < c0 + water.m_NumTilesAcrossPerLeafNode; ++c, x += res)
            {
                // Besides holding the border still, this keeps the index below inside the vertex
                // array when a leaf reaches past the water's edge.
                if (c == 0 || r == 0 || c + 1 >= across || r + 1 >= deep)
                    continue;
                V_WaterVertex& vertex = water.m_pWaterVertices[c + r * across];
                if (vertex.m_Flags & V_WATER_VERTEX_STILL_MASK)
                    continue;
                float amplitude = m_Amplitude;
                if (m_IsDepthLimited)
                {
                    const float depth = water.GetWaterDepthAt(x, y);
                    // At depth 1.5 an amplitude of 2 becomes 0.33333334 * 1.5 * 2, or about 1.
                    if (depth < FULL_AMPLITUDE_DEPTH)
                        amplitude = AMPLITUDE_PER_DEPTH * depth * m_Amplitude;
                    if (m_IsWindAffected)
                        amplitude *= wind;
                    // Applied after the wind, so that a trough never reaches below the ground:
                    // amplitude 8 at depth 2 is first cut to about 5.33, then to 2. The inner
                    // maximum keeps the upper bound from falling under the lower one where the
                    // depth is negative, and the amplitude is then 0.
                    amplitude = std::clamp(amplitude, 0.0f, std::max(depth, 0.0f));
                }
                else if (m_IsWindAffected)
                {
                    amplitude = wind * m_Amplitude;
                }
                // Subtracting the phase makes the crests travel along the direction as the phase
                // grows.
                const float angle = std::fmod((y * m_Direction.y + x * m_Direction.x) * k - m_Phase, V_TWO_PI);
                // A single height that is not finite would stay so through every later addition,
                // so the vertex is skipped.
                if (!std::isfinite(angle))
                    continue;
                vertex.m_Height += V_Trig::SinNearest(angle) * amplitude;
            }
        }
    }
}

// The phase is not stored, so a loaded wave starts again from 0.
bool V_WaterWaveFunction::Save(V_File& file) const
{
    V_ASSERT(file.IsOpenWritable());
    if (!file.IsOpenWritable())
        return false;
    return V_WriteU32(file, WAVE_VERSION_101) && V_WriteF32(file, m_Amplitude) && V_WriteU8(file, m_IsWindAffected) &&
           V_WriteU8(file, m_IsDepthLimited) && V_WriteF32(file, m_Wavelength) && V_WriteVector(file, m_Direction) &&
           V_WriteF32(file, m_Speed);
}

// The fields come back as stored: a record is what a setter once accepted.
bool V_WaterWaveFunction::Load(V_Water* pWater, V_File& file)
{
    V_ASSERT(pWater);
    V_ASSERT(file.IsOpen());
    uint32_t version = 0;
    if (!pWater || !file.IsOpen() || !V_ReadU32(file, version))
        return false;
    if (version != WAVE_VERSION_100 && version != WAVE_VERSION_101)
        return false;
    // Reset also supplies the speed of 1 that a version 100 record keeps. A read that fails after
    // this point leaves the wave partly filled.
    Reset();
    m_pWater = pWater;
    uint8_t windAffected = 0, depthLimited = 0;
    if (!V_ReadF32(file, m_Amplitude) || !V_ReadU8(file, windAffected) || !V_ReadU8(file, depthLimited) ||
        !V_ReadF32(file, m_Wavelength) || !V_ReadVector(file, m_Direction))
        return false;
    m_IsWindAffected = windAffected != 0;
    m_IsDepthLimited = depthLimited != 0;
    if (version == WAVE_VERSION_101 && !V_ReadF32(file, m_Speed))
        return false;
    return true;
}
