// How richly a lake's water is drawn: level 0 the tinted surface texture, level 1 with the environment's cube map
// reflected by the texture factor's alpha, level 2 with a bump map perturbing a sphere-map reflection. A level is
// used only where the device can draw it; the bump map is built from the bump animation's texture.

#include "editor/lakes/Editor_Water.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "game/Level_Envmap.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/water/V_Water.h"

#include <algorithm>

namespace
{
// Texture channels of the water, used in step with the material stages of the same number. Level 2
// swaps the contents of these two, so there channel 1 holds the bump map and channel 2 the sphere
// map; at level 1 channel 1 holds the cube map.
constexpr uint32_t kDetailReflectionChannel = 1;
constexpr uint32_t kDetailBumpChannel = 2;
constexpr uint32_t kCubeMapCoordinates = 3;
constexpr uint32_t kFlatCoordinates = 2;
constexpr float kBumpLuminanceScale = 4.0f;

// The demands add up: level 2 must also pass the cube-map test of level 1. Without usable cube
// maps a request for 2 therefore falls through 1 to 0.
bool IsDetailLevelSupported(int32_t level, bool hasBumpmap)
{
    if (level <= 0)
        return true;
    if (!Editor_WaterManager::AreCubeMapsUsable())
        return false;
    if (level == 1)
        return true;
    return hasBumpmap && Editor_WaterManager::AreBumpMapsUsable() &&
           V_Rasterizer::IsPixelShaderVersionSupported(1.1f) && V_Rasterizer::GetMaxSimultaneousTextures() >= 4 &&
           V_Rasterizer::GetMaxTextureBlendStages() >= 8;
}

void SetLinear(V_Material& material, uint32_t sampler, DWORD address)
{
    material.SetAddressU(sampler, address);
    material.SetAddressV(sampler, address);
    material.SetAddressW(sampler, address);
    material.SetMagFilter(sampler, D3DTEXF_LINEAR);
    material.SetMinFilter(sampler, D3DTEXF_LINEAR);
}

// Stage 0 of every level: the surface texture tinted by the vertex colour, alpha from the vertex.
void SetSurfaceStage(V_Material& material)
{
    material.SetColorOp(0, D3DTOP_MODULATE);
    material.SetColorArg1(0, D3DTA_TEXTURE);
    material.SetColorArg2(0, D3DTA_DIFFUSE);
    // Only the vertex alpha passes through, so an alpha channel in the surface texture has no
    // effect on the water's translucency.
    material.SetAlphaOp(0, D3DTOP_SELECTARG1);
    material.SetAlphaArg1(0, D3DTA_DIFFUSE);
    SetLinear(material, 0, D3DTADDRESS_CLAMP);
}

// A stage that blends its texture over what came before by the texture factor's alpha.
void SetReflectionStage(V_Material& material, uint32_t stage)
{
    material.SetColorOp(stage, D3DTOP_BLENDFACTORALPHA);
    material.SetColorArg1(stage, D3DTA_TEXTURE);
    material.SetColorArg2(stage, D3DTA_CURRENT);
    material.SetAlphaOp(stage, D3DTOP_SELECTARG1);
    material.SetAlphaArg1(stage, D3DTA_CURRENT);
    SetLinear(material, stage, D3DTADDRESS_WRAP);
}

// From level 2 back: the reflection channel takes its cube-map layout again, holding the cube map.
void SwapBumpLayoutBack(V_Water& water, HVTEXTURE hCubeMap)
{
    // Swapping the same pair again undoes level 2's swap. The channel that comes back still has
    // level 2's two coordinates, while a cube-map lookup needs three, so the count is set before
    // the buffers are made again.
    water.SwapTextureChannels(kDetailReflectionChannel, kDetailBumpChannel);
    water.SetNumTextureCoordinates(kDetailReflectionChannel, kCubeMapCoordinates);
    water.CreateBuffers();
    water.SetTexture(kDetailReflectionChannel, hCubeMap);
}
} // namespace

void Editor_Water::SetDetailLevel(CMedDoc* pDoc, int32_t level)
{
    if (m_hWaterObject == V_INVALID_HANDLE)
        return;
    V_Water* pWater = GetWaterObject();
    V_ASSERT(pWater);
    if (!pWater)
        return;
    V_ASSERT_MSG(pWater->m_hWaterMaterial != V_INVALID_HANDLE, u"hWaterMaterial != V_INVALID_HANDLE");
    V_Material* pMaterial = V_MaterialManager::GetMaterial(pWater->m_hWaterMaterial);
    V_ASSERT(pMaterial);
    V_ASSERT(pDoc);
    if (!pMaterial || !pDoc)
        return;
    // The result is never -1, the level of a lake that has not been set up, so the first call with
    // a water object always gets past the equality test below.
    level = std::clamp(level, 0, 2);
    // With usable cube maps but no bump map, a request for 2 ends at 1.
    while (level > 0 && !IsDetailLevelSupported(level, m_hBumpmapTexture != V_INVALID_HANDLE))
        --level;
    // This does more than save work: running the level 2 branch twice in a row would swap the
    // channels back out of their bump layout.
    if (level == m_DetailLevel)
        return;
    const LevelEnvmap& envmap = pDoc->m_WaterManager.GetEnvmap();
    V_Material& material = *pMaterial;
    SetSurfaceStage(material);
    switch (level)
    {
    case 0:
        // Only level 2 leaves the channels swapped, so the layout is restored before both are
        // switched off. Coming from -1 or 1 it is already right.
        if (m_DetailLevel == 2)
            SwapBumpLayoutBack(*pWater, envmap.GetCubeMap());
        pWater->SetTextureChannelEnabled(kDetailReflectionChannel, false);
        pWater->SetTextureChannelEnabled(kDetailBumpChannel, false);
        // A disabled colour operation ends the stage cascade, so whatever an earlier level left in
        // stage 2 is not drawn.
        material.SetColorOp(1, D3DTOP_DISABLE);
        break;
    case 1:
        // Level 2 had both channels on, so coming from it only the bump channel needs switching
        // off; coming from -1 or 0 the reflection channel must first be switched on.
        if (m_DetailLevel == 2)
        {
            SwapBumpLayoutBack(*pWater, envmap.GetCubeMap());
            pWater->SetTextureChannelEnabled(kDetailBumpChannel, false);
        }
        else
        {
            pWater->SetTextureChannelEnabled(kDetailReflectionChannel, true);
            pWater->SetTexture(kDetailReflectionChannel, envmap.GetCubeMap());
        }
        SetReflectionStage(material, 1);
        material.SetColorOp(2, D3DTOP_DISABLE);
        // The cube map is looked up along the eye's reflection off the surface.
        material.SetTexCoordIndex(1, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | 1);
        // All three components of the generated vector are needed to pick a direction in the cube
        // map.
        material.SetTextureTransformFlags(1, D3DTTFF_COUNT3);
        break;
    default:
        if (m_DetailLevel <= 0)
            pWater->SetTextureChannelEnabled(kDetailReflectionChannel, true);
        pWater->SetTextureChannelEnabled(kDetailBumpChannel, true);
        // The bump operation shifts the lookup of the stage after it, so the bump map has to sit
        // in channel 1 with the environment behind it in channel 2. The channel moved there had
        // the cube map's three coordinates and is cut to the two a sphere map uses.
        pWater->SwapTextureChannels(kDetailReflectionChannel, kDetailBumpChannel);
        pWater->SetNumTextureCoordinates(kDetailBumpChannel, kFlatCoordinates);
        pWater->CreateBuffers();
        pWater->SetTexture(kDetailBumpChannel, envmap.GetSphereMap());
        pWater->SetTexture(kDetailReflectionChannel, m_hBumpmapTexture);
        material.SetColorOp(1, D3DTOP_BUMPENVMAP);
        material.SetColorArg1(1, D3DTA_TEXTURE);
        material.SetColorArg2(1, D3DTA_CURRENT);
        material.SetAlphaOp(1, D3DTOP_SELECTARG1);
        material.SetAlphaArg1(1, D3DTA_CURRENT);
        // The identity matrix lets the slope across shift only the first coordinate of the
        // sphere-map lookup and the slope down only the second.
        material.SetBumpEnvMat00(1, 1.0f);
        material.SetBumpEnvMat01(1, 0.0f);
        material.SetBumpEnvMat10(1, 0.0f);
        material.SetBumpEnvMat11(1, 1.0f);
        material.SetBumpEnvLScale(1, kBumpLuminanceScale);
        material.SetBumpEnvLOffset(1, 0.0f);
        SetLinear(material, 1, D3DTADDRESS_WRAP);
        SetReflectionStage(material, 2);
        material.SetColorOp(3, D3DTOP_DISABLE);
        break;
    }
    // Stored last because the branches above compare against the level being left.
    m_DetailLevel = level;
}

void Editor_Water::BuildBumpmapTexture(HVTEXTURE hSourceTexture)
{
    // The old map goes before the device and source checks, so a call that stops at one of them
    // leaves the lake without a bump map.
    if (m_hBumpmapTexture != V_INVALID_HANDLE)
        V_TextureManager::ReleaseTexture(m_hBumpmapTexture);
    m_hBumpmapTexture = V_INVALID_HANDLE;
    if (!Editor_WaterManager::AreBumpMapsUsable())
        return;
    V_Texture* pSourceTexture = V_TextureManager::GetTexture(hSourceTexture);
    V_ASSERT(pSourceTexture);
    if (!pSourceTexture)
        return;
    const uint32_t width = pSourceTexture->GetWidth();
    const uint32_t height = pSourceTexture->GetHeight();
    if (width == 0 || height == 0)
        return;
    m_hBumpmapTexture = V_TextureManager::CreateTexture(width, height, D3DFMT_X8L8V8U8, false, 1);
    V_ASSERT(m_hBumpmapTexture != V_INVALID_HANDLE);
    V_Texture* pBumpTexture = V_TextureManager::GetTexture(m_hBumpmapTexture);
    V_ASSERT(pBumpTexture);
    if (!pBumpTexture)
        return;
    V_LockedTexture source;
    V_LockedTexture bump;
    bool success = pSourceTexture->Lock(source, true, 0);
    V_ASSERT(success);
    if (!success)
        return;
    success = pBumpTexture->Lock(bump, false, 0);
    V_ASSERT(success);
    if (!success)
    {
        // The source is already locked here and must be released on this path too.
        pSourceTexture->Unlock();
        return;
    }
    BuildBumpPixels(static_cast<const uint8_t*>(source.m_pPixels), source.m_Pitch,
                    static_cast<uint8_t*>(bump.m_pPixels), bump.m_Pitch, width, height);
    pBumpTexture->Unlock();
    pSourceTexture->Unlock();
}

// Works on plain memory. Pitches are in bytes and may exceed four times the width, so rows are
// found by pitch alone.
void Editor_Water::BuildBumpPixels(const uint8_t* pSource, int32_t sourcePitch, uint8_t* pBump, int32_t bumpPitch,
                                   uint32_t width, uint32_t height)
{
    // The first byte of each 32-bit pixel; rows and columns past the image stand at its edge.
    const auto at = [&](int64_t x, int64_t y)
    {
        x = std::clamp<int64_t>(x, 0, static_cast<int64_t>(width) - 1);
        y = std::clamp<int64_t>(y, 0, static_cast<int64_t>(height) - 1);
        return static_cast<int32_t>(pSource[y * sourcePitch + x * 4]);
    };
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            // The coordinates are widened before subtracting: an unsigned 0 - 1 would wrap to a
            // huge value and clamp to the opposite edge. At the left edge l equals c, so c = 100
            // and r = 90 give a slope of 10.
            const int32_t c = at(x, y), l = at(static_cast<int64_t>(x) - 1, y), r = at(static_cast<int64_t>(x) + 1, y);
            const int32_t u = at(x, static_cast<int64_t>(y) - 1), d = at(x, static_cast<int64_t>(y) + 1);
            int32_t du = l - r;
            // In a dip both neighbours are higher and l - r can cancel out. With l = r = 50 and c
            // = 10 the plain difference is 0, while this gives 40.
            if (c < l && c < r)
                du = std::max(l - c, c - r);
            const int32_t dv = u - d;
            uint8_t* pPixel = pBump + static_cast<int64_t>(y) * bumpPitch + static_cast<int64_t>(x) * 4;
            // The format reads these bytes as signed, so -10 is stored as 246. Slopes from -128 to
            // 127 keep their value.
            pPixel[0] = static_cast<uint8_t>(du & 0xFF);
            pPixel[1] = static_cast<uint8_t>(dv & 0xFF);
            // Luminance depends on the source byte itself, not on the slopes: 0 or 1 gives 127,
            // anything higher 63.
            pPixel[2] = static_cast<uint8_t>(c <= 1 ? 127 : 63);
            pPixel[3] = 0;
        }
}
