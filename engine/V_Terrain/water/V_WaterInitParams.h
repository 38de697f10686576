#pragma once
// Everything a water surface is created from: grid, position and level, quad-tree sizes, texture channels, wave
// functions, wind damping and water effects. The lake editing code fills one through the setters.

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class V_WaterTextureChannelParams
{
public:
    uint32_t m_NumTextureCoordinates = 0;
    uint32_t m_NumTilesAcrossPerTexture = 0;
    uint32_t m_NumTilesDeepPerTexture = 0;
    uint8_t m_IsCommonToEntireWaterObject = 0;
    uint8_t m_ChannelFlag = 0;
};

class V_WaterWaveFunctionParams
{
public:
    float m_Amplitude = 0.0f;
    uint8_t m_IsWindAffected = 0;
    uint8_t m_IsDepthLimited = 0;
    float m_Wavelength = 0.0f;
    float m_Speed = 0.0f;
    float m_DirectionX = 0.0f;
    float m_DirectionY = 0.0f;
};

class V_WaterEffectParams
{
public:
    uint32_t m_EffectID = 0;
    float m_Density = 0.0f;
    float m_Frequency = 0.0f;
    float m_RangeMin = 0.0f;
    float m_RangeMax = 0.0f;
    float m_MinNormalAngle = 0.0f;
    float m_MaxNormalAngle = 0.0f;
    uint32_t m_WaveIndex = 0;
    uint8_t m_IsTiedToWavePeak = 0;
    uint8_t m_IsTiedToWaveTrough = 0;
    uint8_t m_OrientToWaveDirection = 0;
    uint8_t m_IsTiedToLightDirection = 0;
    // The light's handle; the effect keeps it as its light index.
    uintptr_t m_hTiedToLight = 0;
    float m_ConeAngle = 0.0f;
};

class V_WaterInitParams
{
public:
    V_WaterInitParams();
    ~V_WaterInitParams();
    V_WaterInitParams(const V_WaterInitParams&) = delete;
    V_WaterInitParams& operator=(const V_WaterInitParams&) = delete;

    void Reset();
    void SetGridResolution(float gridResolution);
    // Both must be whole multiples of the resolution, set first.
    void SetWorldSize(float worldWidth, float worldDepth);
    void SetPosition(const V_Vector& position) { m_Position = position; }
    // Call after the world size; powers of two, at most the grid's tiles, 0 meaning 1.
    void SetLeafNodeSize(uint32_t numTilesAcross, uint32_t numTilesDeep);
    // Call after the leaf size: square, a power of two, at least two leaves across.
    void SetSubQuadTreeSize(uint32_t numTilesAcross, uint32_t numTilesDeep);
    void SetWindDamping(float windDamping);

    void SetNumTextureChannels(uint32_t count);
    void SetTextureChannelNumCoordinates(uint32_t textureChannel, uint32_t numCoords);
    // Non-common channels have square cells.
    void SetTextureChannelTilesPerTexture(uint32_t textureChannel, uint32_t numTilesAcross, uint32_t numTilesDeep);
    void SetTextureChannelCommon(uint32_t textureChannel, bool on);
    void SetTextureChannelFlag(uint32_t textureChannel, bool on);

    void SetNumWaveFunctions(uint32_t count);
    void SetWaveAmplitude(uint32_t waveFunctionIndex, float value);
    void SetWaveWindAffected(uint32_t waveFunctionIndex, bool on);
    void SetWaveDepthLimited(uint32_t waveFunctionIndex, bool on);
    void SetWavelength(uint32_t waveFunctionIndex, float value);
    void SetWaveSpeed(uint32_t waveFunctionIndex, float value);
    void SetWaveDirection(uint32_t waveFunctionIndex, const V_Vector& direction);

    void SetNumWaterEffects(uint32_t count);
    void SetEffectID(uint32_t waterEffectIndex, uint32_t effectID);
    void SetEffectDensity(uint32_t waterEffectIndex, float value);
    void SetEffectFrequency(uint32_t waterEffectIndex, float value);
    void SetEffectRangeMin(uint32_t waterEffectIndex, float value);
    void SetEffectRangeMax(uint32_t waterEffectIndex, float value);
    void SetEffectMinNormalAngle(uint32_t waterEffectIndex, float value);
    void SetEffectMaxNormalAngle(uint32_t waterEffectIndex, float value);
    void SetEffectTiedToWavePeak(uint32_t waterEffectIndex, bool on, uint32_t waveFunctionIndex);
    void SetEffectTiedToWaveTrough(uint32_t waterEffectIndex, bool on, uint32_t waveFunctionIndex);
    void SetEffectOrientToWaveDirection(uint32_t waterEffectIndex, bool on, uint32_t waveFunctionIndex);
    void SetEffectTiedToLightDirection(uint32_t waterEffectIndex, bool on, uintptr_t hTiedToLight, float coneAngle);

    // The records by index; an index past the count reads an empty record.
    const V_WaterTextureChannelParams& GetTextureChannel(uint32_t textureChannelIndex) const;
    const V_WaterWaveFunctionParams& GetWaveFunction(uint32_t waveIndex) const;
    const V_WaterEffectParams& GetWaterEffect(uint32_t waterEffectIndex) const;

    float m_GridResolution;
    float m_WorldWidth;
    float m_WorldDepth;
    V_Vector m_Position;
    uint32_t m_NumTilesAcrossPerSubQuadTree;
    uint32_t m_NumTilesDeepPerSubQuadTree;
    uint32_t m_NumTilesAcrossPerSubQuadTreeLeafNode;
    uint32_t m_NumTilesDeepPerSubQuadTreeLeafNode;
    uint32_t m_NumTextureChannels;
    V_WaterTextureChannelParams* m_pTextureChannels;
    uint32_t m_NumWaveFunctions;
    V_WaterWaveFunctionParams* m_pWaveFunctions;
    float m_WindDamping;
    uint32_t m_NumWaterEffects;
    V_WaterEffectParams* m_pWaterEffects;

private:
    V_WaterTextureChannelParams* Channel(uint32_t textureChannel);
    V_WaterWaveFunctionParams* Wave(uint32_t waveFunctionIndex);
    V_WaterEffectParams* Effect(uint32_t waterEffectIndex);
    // The grid's tile counts from its size and resolution.
    uint32_t GetTilesAcross() const;
    uint32_t GetTilesDeep() const;
};
