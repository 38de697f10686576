/*
 * Collects the settings a water is built from: grid and world size, quad-tree subdivision, and
 * arrays of texture channel, wave and effect parameters that it allocates and frees itself. Values
 * build on one another, so the order of calls matters: grid resolution, world size, leaf size,
 * then sub-quad-tree size. Likewise an array's count is set before its entries, and the wave count
 * before effects are coupled to waves. Entry setters look up their entry through a checked helper
 * and do nothing when it yields null.
 */
#include "V_Terrain/water/V_WaterInitParams.h"

#include "V_Standard/math/V_Math.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_CPU.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_TerrainGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// Largest remainder SetWorldSize accepts when it checks that a side is a whole number of tiles.
constexpr float V_WATER_SMALL_NUMBER = 1e-8f;
// Marks a leaf size that has not been chosen yet; SetSubQuadTreeSize tests for it before doing
// arithmetic with the leaf.
constexpr uint32_t UNSET_PARAM = 0xFFFFFFFF;
constexpr uint32_t DEFAULT_SUB_QUAD_TREE_SIZE = 32;

template <typename T> T* Allocate(uint32_t count)
{
    // A count of 0 gives null rather than an empty array, which is why the lookups below test the
    // pointer as well as the index.
    return count > 0 ? V_NewArray<T>(count, V_THIS_FILE, __LINE__) : nullptr;
}

// 0 stands for 1; otherwise no more than the grid has.
uint32_t LimitTiles(uint32_t value, uint32_t gridTiles)
{
    // With a 32-tile grid, 40 becomes 32. With a grid of no tiles a nonzero request becomes 0, a
    // case SetSubQuadTreeSize checks for in the leaf size.
    return value == 0 ? 1 : std::min(value, gridTiles);
}
} // namespace

// The pointers start as null because Reset, called in the body, hands them to V_FreeArray and must
// not find indeterminate values there.
V_WaterInitParams::V_WaterInitParams()
    : m_pTextureChannels(nullptr), m_pWaveFunctions(nullptr), m_pWaterEffects(nullptr)
{
    m_Position.Clear();
    Reset();
}

V_WaterInitParams::~V_WaterInitParams()
{
    Reset();
}

void V_WaterInitParams::Reset()
{
    m_GridResolution = 0.0f;
    m_WorldWidth = m_WorldDepth = 0.0f;
    m_Position.x = m_Position.y = m_Position.z = 0.0f;
    m_NumTilesAcrossPerSubQuadTree = m_NumTilesDeepPerSubQuadTree = DEFAULT_SUB_QUAD_TREE_SIZE;
    // Leaf sizes go back to unset, so SetSubQuadTreeSize skips its rounding until SetLeafNodeSize
    // is called again.
    m_NumTilesAcrossPerSubQuadTreeLeafNode = m_NumTilesDeepPerSubQuadTreeLeafNode = UNSET_PARAM;
    m_NumTextureChannels = m_NumWaveFunctions = m_NumWaterEffects = 0;
    V_FreeArray(m_pTextureChannels);
    V_FreeArray(m_pWaveFunctions);
    V_FreeArray(m_pWaterEffects);
    m_WindDamping = 0.0f;
}

// Comes before the size setters: the tile counts are found by dividing the world size by this
// value.
void V_WaterInitParams::SetGridResolution(float gridResolution)
{
    V_ASSERT(gridResolution > 0.0f);
    V_ASSERT(gridResolution < V_MAX_FLOAT);
    m_GridResolution = gridResolution;
}

void V_WaterInitParams::SetWorldSize(float worldWidth, float worldDepth)
{
    V_ASSERT(worldWidth > 0.0f);
    V_ASSERT(worldDepth > 0.0f);
    V_ASSERT(worldWidth < V_MAX_FLOAT);
    V_ASSERT(worldDepth < V_MAX_FLOAT);
    V_ASSERT(m_GridResolution < V_MAX_FLOAT);
    V_ASSERT(m_GridResolution > 0.0f);
    // Skips the remainder test for a resolution of 0, for which fmod has no meaningful result.
    if (m_GridResolution > 0.0f)
    {
        for (const float size : {worldWidth, worldDepth})
        {
            // The remainder shows whether whole tiles fill the side: 64 at a resolution of 0.5
            // leaves 0 and passes, while 10 at a resolution of 3 leaves 1 and trips the assertion.
            const float margin = std::fabs(std::fmod(size, m_GridResolution));
            V_ASSERT_MSG(margin >= 0.0f && margin <= V_WATER_SMALL_NUMBER, u"V_IS_WITHIN_RANGE( margin, 0.0f, V_WATER_SMALL_NUMBER )");
        }
    }
    // Each side has to hold at least one tile.
    V_ASSERT(worldWidth >= m_GridResolution);
    V_ASSERT(worldDepth >= m_GridResolution);
    m_WorldWidth = worldWidth;
    m_WorldDepth = worldDepth;
}

// Worked out anew at each call from the current width and resolution, so both must be set first. A
// width of 64 at a resolution of 0.5 gives 64 * 2 = 128 tiles.
uint32_t V_WaterInitParams::GetTilesAcross() const
{
    return V_TruncateToIndex(m_WorldWidth * (1.0f / m_GridResolution));
}

uint32_t V_WaterInitParams::GetTilesDeep() const
{
    return V_TruncateToIndex(m_WorldDepth * (1.0f / m_GridResolution));
}

// Needs the world size as well as the resolution, because the request is limited to the tiles the
// grid has.
void V_WaterInitParams::SetLeafNodeSize(uint32_t numTilesAcross, uint32_t numTilesDeep)
{
    if (numTilesAcross != numTilesDeep)
        V_ASSERT(numTilesAcross == numTilesDeep);
    V_ASSERT(m_GridResolution > 0.0f);
    numTilesAcross = LimitTiles(numTilesAcross, GetTilesAcross());
    numTilesDeep = LimitTiles(numTilesDeep, GetTilesDeep());
    const uint32_t theNextPowerOf2 = V_Math::NextPowerOfTwo(numTilesAcross);
    // Holds when rounding up changes nothing: a leaf of 8 stays 8, while 6 would become 8. The
    // divisibility checks in SetSubQuadTreeSize rely on leaves being powers of two.
    V_ASSERT(theNextPowerOf2 == numTilesAcross);
    m_NumTilesAcrossPerSubQuadTreeLeafNode = numTilesAcross;
    m_NumTilesDeepPerSubQuadTreeLeafNode = numTilesDeep;
}

// Limits the request to the grid and then fits it to the leaf size, so it belongs after
// SetLeafNodeSize. A later change of leaf size does not redo this fitting.
void V_WaterInitParams::SetSubQuadTreeSize(uint32_t numTilesAcross, uint32_t numTilesDeep)
{
    V_ASSERT(m_GridResolution > 0.0f);
    m_NumTilesAcrossPerSubQuadTree = LimitTiles(numTilesAcross, GetTilesAcross());
    m_NumTilesDeepPerSubQuadTree = LimitTiles(numTilesDeep, GetTilesDeep());
    const uint32_t leafAcross = m_NumTilesAcrossPerSubQuadTreeLeafNode, leafDeep = m_NumTilesDeepPerSubQuadTreeLeafNode;
    // Without a usable leaf size the limited request stands as it is, neither rounded nor made
    // square.
    if (leafAcross == 0 || leafDeep == 0 || leafAcross == UNSET_PARAM || leafDeep == UNSET_PARAM)
        return;
    // A sub-quad-tree spans at least two leaves a side and is rounded up to a power of two. A
    // request of 40 by 20 with leaves of 8 gives max(40, 16) = 40, so 64 across, and max(20, 16) =
    // 20, so 32 deep.
    const uint32_t across = V_Math::NextPowerOfTwo(std::max(m_NumTilesAcrossPerSubQuadTree, 2 * leafAcross));
    const uint32_t deep = V_Math::NextPowerOfTwo(std::max(m_NumTilesDeepPerSubQuadTree, 2 * leafDeep));
    // The larger side serves for both, 64 by 64 in that example. Rounding follows the limit to the
    // grid, so the result can be larger than a 40-tile grid.
    m_NumTilesAcrossPerSubQuadTree = m_NumTilesDeepPerSubQuadTree = std::max(across, deep);
    V_ASSERT((m_NumTilesAcrossPerSubQuadTree % m_NumTilesAcrossPerSubQuadTreeLeafNode) == 0);
    V_ASSERT((m_NumTilesDeepPerSubQuadTree % m_NumTilesDeepPerSubQuadTreeLeafNode) == 0);
}

void V_WaterInitParams::SetWindDamping(float windDamping)
{
    m_WindDamping = std::clamp(windDamping, 0.0f, 1.0f);
}

// Discards the settings of all earlier channels, even when the count stays the same, so it goes
// before the per-channel setters. Pointers and references into the old array are no longer valid
// afterwards.
void V_WaterInitParams::SetNumTextureChannels(uint32_t count)
{
    V_FreeArray(m_pTextureChannels);
    m_NumTextureChannels = count;
    m_pTextureChannels = Allocate<V_WaterTextureChannelParams>(count);
}

// Effects keep a wave index that is checked against this count only when it is set; lowering the
// count later does not revisit them.
void V_WaterInitParams::SetNumWaveFunctions(uint32_t count)
{
    V_FreeArray(m_pWaveFunctions);
    m_NumWaveFunctions = count;
    m_pWaveFunctions = Allocate<V_WaterWaveFunctionParams>(count);
}

void V_WaterInitParams::SetNumWaterEffects(uint32_t count)
{
    V_FreeArray(m_pWaterEffects);
    m_NumWaterEffects = count;
    m_pWaterEffects = Allocate<V_WaterEffectParams>(count);
}

// Finds the entry a setter is to change. An index out of range asserts and then gives null, which
// makes the setter leave everything as it was.
V_WaterTextureChannelParams* V_WaterInitParams::Channel(uint32_t textureChannel)
{
    V_ASSERT(textureChannel < m_NumTextureChannels);
    return m_pTextureChannels && textureChannel < m_NumTextureChannels ? &m_pTextureChannels[textureChannel] : nullptr;
}

V_WaterWaveFunctionParams* V_WaterInitParams::Wave(uint32_t waveFunctionIndex)
{
    V_ASSERT(waveFunctionIndex < m_NumWaveFunctions);
    return m_pWaveFunctions && waveFunctionIndex < m_NumWaveFunctions ? &m_pWaveFunctions[waveFunctionIndex] : nullptr;
}

V_WaterEffectParams* V_WaterInitParams::Effect(uint32_t waterEffectIndex)
{
    V_ASSERT(waterEffectIndex < m_NumWaterEffects);
    return m_pWaterEffects && waterEffectIndex < m_NumWaterEffects ? &m_pWaterEffects[waterEffectIndex] : nullptr;
}

void V_WaterInitParams::SetTextureChannelNumCoordinates(uint32_t textureChannel, uint32_t numCoords)
{
    V_ASSERT(numCoords >= 1);
    V_ASSERT(numCoords <= 4);
    if (V_WaterTextureChannelParams* pChannel = Channel(textureChannel))
        pChannel->m_NumTextureCoordinates = numCoords;
}

void V_WaterInitParams::SetTextureChannelTilesPerTexture(uint32_t textureChannel, uint32_t numTilesAcross,
                                                         uint32_t numTilesDeep)
{
    V_WaterTextureChannelParams* pChannel = Channel(textureChannel);
    if (!pChannel)
        return;
    // The check uses the common flag as it stands at this moment, so a common channel with unequal
    // sides must first be marked through SetTextureChannelCommon.
    if (!pChannel->m_IsCommonToEntireWaterObject && numTilesAcross != numTilesDeep)
        V_ASSERT(numTilesAcross == numTilesDeep);
    pChannel->m_NumTilesAcrossPerTexture = numTilesAcross;
    pChannel->m_NumTilesDeepPerTexture = numTilesDeep;
}

void V_WaterInitParams::SetTextureChannelCommon(uint32_t textureChannel, bool on)
{
    if (V_WaterTextureChannelParams* pChannel = Channel(textureChannel))
        pChannel->m_IsCommonToEntireWaterObject = on;
}

void V_WaterInitParams::SetTextureChannelFlag(uint32_t textureChannel, bool on)
{
    if (V_WaterTextureChannelParams* pChannel = Channel(textureChannel))
        pChannel->m_ChannelFlag = on;
}

void V_WaterInitParams::SetWaveAmplitude(uint32_t waveFunctionIndex, float value)
{
    if (V_WaterWaveFunctionParams* pWave = Wave(waveFunctionIndex))
        pWave->m_Amplitude = std::clamp(value, 0.0f, 10.0f);
}

void V_WaterInitParams::SetWaveWindAffected(uint32_t waveFunctionIndex, bool on)
{
    if (V_WaterWaveFunctionParams* pWave = Wave(waveFunctionIndex))
        pWave->m_IsWindAffected = on;
}

void V_WaterInitParams::SetWaveDepthLimited(uint32_t waveFunctionIndex, bool on)
{
    if (V_WaterWaveFunctionParams* pWave = Wave(waveFunctionIndex))
        pWave->m_IsDepthLimited = on;
}

void V_WaterInitParams::SetWavelength(uint32_t waveFunctionIndex, float value)
{
    if (V_WaterWaveFunctionParams* pWave = Wave(waveFunctionIndex))
        pWave->m_Wavelength = std::clamp(value, 0.0f, V_MAX_FLOAT);
}

void V_WaterInitParams::SetWaveSpeed(uint32_t waveFunctionIndex, float value)
{
    V_ASSERT(m_pWaveFunctions);
    if (V_WaterWaveFunctionParams* pWave = Wave(waveFunctionIndex))
        pWave->m_Speed = std::clamp(value, 0.01f, 10.0f);
}

void V_WaterInitParams::SetWaveDirection(uint32_t waveFunctionIndex, const V_Vector& direction)
{
    V_WaterWaveFunctionParams* pWave = Wave(waveFunctionIndex);
    if (!pWave)
        return;
    // Works on a copy, since normalizing changes the vector in place and the caller's direction is
    // const.
    V_Vector unit(direction.x, direction.y, direction.z);
    if (V_CPU::IsVectorSSEEnabled())
        unit.NormalizeSSE();
    else
        unit.Normalize();
    // Only x and y are kept, though z takes part in the length: (3, 4, 0) is stored as (0.6, 0.8).
    pWave->m_DirectionX = unit.x;
    pWave->m_DirectionY = unit.y;
}

void V_WaterInitParams::SetEffectID(uint32_t waterEffectIndex, uint32_t effectID)
{
    if (V_WaterEffectParams* pEffect = Effect(waterEffectIndex))
        pEffect->m_EffectID = effectID;
}

void V_WaterInitParams::SetEffectDensity(uint32_t waterEffectIndex, float value)
{
    if (V_WaterEffectParams* pEffect = Effect(waterEffectIndex))
        pEffect->m_Density = std::clamp(value, 0.0f, 1.0f);
}

void V_WaterInitParams::SetEffectFrequency(uint32_t waterEffectIndex, float value)
{
    if (V_WaterEffectParams* pEffect = Effect(waterEffectIndex))
        pEffect->m_Frequency = std::clamp(value, 0.0f, 1.0f);
}

void V_WaterInitParams::SetEffectRangeMin(uint32_t waterEffectIndex, float value)
{
    if (V_WaterEffectParams* pEffect = Effect(waterEffectIndex))
        pEffect->m_RangeMin = value;
}

void V_WaterInitParams::SetEffectRangeMax(uint32_t waterEffectIndex, float value)
{
    if (V_WaterEffectParams* pEffect = Effect(waterEffectIndex))
        pEffect->m_RangeMax = value;
}

void V_WaterInitParams::SetEffectMinNormalAngle(uint32_t waterEffectIndex, float value)
{
    if (V_WaterEffectParams* pEffect = Effect(waterEffectIndex))
        pEffect->m_MinNormalAngle = std::clamp(value, 0.0f, 90.0f);
}

void V_WaterInitParams::SetEffectMaxNormalAngle(uint32_t waterEffectIndex, float value)
{
    if (V_WaterEffectParams* pEffect = Effect(waterEffectIndex))
        pEffect->m_MaxNormalAngle = std::clamp(value, 0.0f, 90.0f);
}

// Turning the tie on clears the trough tie and records the wave. Turning it off leaves the trough
// tie and the stored wave alone and ignores the index passed in.
void V_WaterInitParams::SetEffectTiedToWavePeak(uint32_t waterEffectIndex, bool on, uint32_t waveFunctionIndex)
{
    V_WaterEffectParams* pEffect = Effect(waterEffectIndex);
    if (!pEffect)
        return;
    pEffect->m_IsTiedToWavePeak = on;
    if (!on)
        return;
    pEffect->m_IsTiedToWaveTrough = 0;
    V_ASSERT(waveFunctionIndex < m_NumWaveFunctions);
    pEffect->m_WaveIndex = waveFunctionIndex;
}

void V_WaterInitParams::SetEffectTiedToWaveTrough(uint32_t waterEffectIndex, bool on, uint32_t waveFunctionIndex)
{
    V_WaterEffectParams* pEffect = Effect(waterEffectIndex);
    if (!pEffect)
        return;
    pEffect->m_IsTiedToWaveTrough = on;
    if (!on)
        return;
    pEffect->m_IsTiedToWavePeak = 0;
    V_ASSERT(waveFunctionIndex < m_NumWaveFunctions);
    pEffect->m_WaveIndex = waveFunctionIndex;
}

// Independent of the peak and trough ties, but it shares their single wave index. Tying the peak
// to wave 0 and then orienting to wave 2 leaves both referring to wave 2.
void V_WaterInitParams::SetEffectOrientToWaveDirection(uint32_t waterEffectIndex, bool on, uint32_t waveFunctionIndex)
{
    V_WaterEffectParams* pEffect = Effect(waterEffectIndex);
    if (!pEffect)
        return;
    pEffect->m_OrientToWaveDirection = on;
    if (!on)
        return;
    V_ASSERT(waveFunctionIndex < m_NumWaveFunctions);
    pEffect->m_WaveIndex = waveFunctionIndex;
}

void V_WaterInitParams::SetEffectTiedToLightDirection(uint32_t waterEffectIndex, bool on, uintptr_t hTiedToLight,
                                                      float coneAngle)
{
    V_WaterEffectParams* pEffect = Effect(waterEffectIndex);
    if (!pEffect)
        return;
    pEffect->m_IsTiedToLightDirection = on;
    // Switching off returns before the light handle and cone angle are looked at, so callers may
    // pass anything for them and the stored values remain.
    if (!on)
        return;
    V_ASSERT(hTiedToLight != 0);
    V_ASSERT(coneAngle > 0.0f);
    pEffect->m_ConeAngle = coneAngle;
    pEffect->m_hTiedToLight = hTiedToLight;
}

const V_WaterTextureChannelParams& V_WaterInitParams::GetTextureChannel(uint32_t textureChannelIndex) const
{
    // A shared default entry is returned for a bad index, so callers always get a valid reference
    // and need no null test. A reference to a real entry lasts until SetNumTextureChannels or
    // Reset frees the array.
    static const V_WaterTextureChannelParams none;
    V_ASSERT(textureChannelIndex < m_NumTextureChannels);
    return m_pTextureChannels && textureChannelIndex < m_NumTextureChannels ? m_pTextureChannels[textureChannelIndex]
                                                                             : none;
}

const V_WaterWaveFunctionParams& V_WaterInitParams::GetWaveFunction(uint32_t waveIndex) const
{
    static const V_WaterWaveFunctionParams none;
    V_ASSERT(waveIndex < m_NumWaveFunctions);
    return m_pWaveFunctions && waveIndex < m_NumWaveFunctions ? m_pWaveFunctions[waveIndex] : none;
}

// Reads an effect without the null result of Effect: with 2 effects, index 2 asserts and then
// yields the default entry, which cannot be told from a real effect left at its defaults.
const V_WaterEffectParams& V_WaterInitParams::GetWaterEffect(uint32_t waterEffectIndex) const
{
    static const V_WaterEffectParams none;
    V_ASSERT(waterEffectIndex < m_NumWaterEffects);
    return m_pWaterEffects && waterEffectIndex < m_NumWaterEffects ? m_pWaterEffects[waterEffectIndex] : none;
}
