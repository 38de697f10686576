#pragma once
// The 56-byte sampler record that material and meta-material files share: a texture reference in the first word
// (a resource identifier or a pool index, read and written by the caller), then the thirteen sampler states.

#include "V_Standard/files/V_LittleEndian.h"

#include <bit>
#include <cstdint>

constexpr uint32_t V_SAMPLER_RECORD_SIZE = 56;

// The states of words 1 to 13 into a sampler of either kind.
template <typename Sampler> void V_ReadSamplerStates(const uint8_t* p, Sampler& s)
{
    s.AddressU = V_ReadU32(p + 4);
    s.AddressV = V_ReadU32(p + 8);
    s.AddressW = V_ReadU32(p + 12);
    s.BorderColor = V_ReadU32(p + 16);
    s.MagFilter = V_ReadU32(p + 20);
    s.MinFilter = V_ReadU32(p + 24);
    s.MipFilter = V_ReadU32(p + 28);
    s.MipMapLodBias = std::bit_cast<float>(V_ReadU32(p + 32));
    s.MaxMipLevel = V_ReadU32(p + 36);
    s.MaxAnisotropy = V_ReadU32(p + 40);
    s.SRGBTexture = p[44] != 0;
    s.ElementIndex = V_ReadU32(p + 48);
    s.DMapOffset = V_ReadU32(p + 52);
}

// The whole record; the three bytes after the sRGB flag are written 0.
template <typename Sampler> void V_WriteSamplerRecord(uint8_t* p, const Sampler& s, int32_t textureReference)
{
    V_WriteU32(p + 0, static_cast<uint32_t>(textureReference));
    V_WriteU32(p + 4, s.AddressU);
    V_WriteU32(p + 8, s.AddressV);
    V_WriteU32(p + 12, s.AddressW);
    V_WriteU32(p + 16, s.BorderColor);
    V_WriteU32(p + 20, s.MagFilter);
    V_WriteU32(p + 24, s.MinFilter);
    V_WriteU32(p + 28, s.MipFilter);
    V_WriteU32(p + 32, std::bit_cast<uint32_t>(s.MipMapLodBias));
    V_WriteU32(p + 36, s.MaxMipLevel);
    V_WriteU32(p + 40, s.MaxAnisotropy);
    p[44] = s.SRGBTexture ? 1 : 0;
    p[45] = p[46] = p[47] = 0;
    V_WriteU32(p + 48, s.ElementIndex);
    V_WriteU32(p + 52, s.DMapOffset);
}
