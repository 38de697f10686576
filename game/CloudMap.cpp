#include "game/CloudMap.h"

#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t kPowerTableSize = 256;
} // namespace

CloudMap::~CloudMap()
{
    Free();
}

void CloudMap::Free()
{
    for (uint8_t*& octave : m_pOctaves)
        V_FreeArray(octave);
    V_FreeArray(m_pPowerTable);
    V_TextureManager::ReleaseTexture(m_hFinalTexture);
    V_TextureManager::ReleaseTexture(m_hBaseTexture);
    m_hFinalTexture = m_hBaseTexture = nullptr;
    m_ActualHumidity = 0.0f;
    m_PowerBase = 0.0f;
    m_LastOctave = 0;
    m_LastTime = 0;
    std::fill(std::begin(m_OctaveTimers), std::end(m_OctaveTimers), 0);
    m_MinBrightness = 96;
    m_MaxBrightness = 255;
}

bool CloudMap::Create(float, float, float powerBase)
{
    Free();
    m_PowerBase = std::clamp(powerBase, 0.0f, 1.0f);
    m_LastOctave = 0;
    m_UpdateCountdown = 0;
    m_MinBrightness = 96;
    m_MaxBrightness = 255;
    m_hBaseTexture = V_TextureManager::LoadTexture(kBaseTextureID);
    const V_Texture* pBaseTexture = V_TextureManager::GetTexture(m_hBaseTexture);
    V_ASSERT(pBaseTexture);
    if (pBaseTexture == nullptr)
        return false;
    m_hFinalTexture =
        V_TextureManager::CreateDynamicTexture(pBaseTexture->GetWidth(), pBaseTexture->GetHeight(), D3DFMT_A8R8G8B8, 1);
    if (m_hFinalTexture == nullptr)
        return false;
    V_ASSERT(!m_pPowerTable);
    m_pPowerTable = V_NewArray<float>(kPowerTableSize, u"CloudMap.cpp", __LINE__);
    for (uint32_t i = 0; i < kPowerTableSize; ++i)
        m_pPowerTable[i] = std::pow(m_PowerBase, static_cast<float>(i));
    m_LastOctave = -1;
    // A new dynamic texture is empty, and the ground modulated by it would draw black until the first update.
    RebuildFromBase();
    return true;
}

bool CloudMap::SetEnabled(bool enabled)
{
    const bool previous = m_IsEnabled;
    if (enabled == previous)
        return previous;
    m_IsEnabled = enabled;
    // Either way the picture changes at once: switched off, the map is white (no cloud darkens the ground) whether
    // or not anyone updates it before it is switched on again, at the cover it had.
    RebuildFromBase();
    return previous;
}

void CloudMap::Update(uint32_t time, float humidity, bool force)
{
    m_LastTime = time;
    V_ASSERT(humidity <= 1.0f);
    V_ASSERT(humidity >= 0.0f);
    m_ActualHumidity = humidity;
    if (m_LastOctave != -1)
        return;
    if (m_UpdateCountdown == 0 || force)
    {
        RebuildFromBase();
        m_UpdateCountdown = kUpdateInterval;
    }
    else
    {
        --m_UpdateCountdown;
    }
}

uint8_t CloudMap::GreyOf(uint8_t red) const
{
    const float lowered = std::clamp(static_cast<float>(red) - m_ActualHumidity * 255.0f, 0.0f, 255.0f);
    const float o = m_pPowerTable != nullptr ? m_pPowerTable[static_cast<uint32_t>(lowered)] : 1.0f;
    const float range = static_cast<float>(m_MaxBrightness - m_MinBrightness);
    return static_cast<uint8_t>(static_cast<float>(m_MinBrightness) + range * (1.0f - o));
}

void CloudMap::RebuildFromBase()
{
    V_Texture* pBase = V_TextureManager::GetTexture(m_hBaseTexture);
    V_Texture* pFinal = V_TextureManager::GetTexture(m_hFinalTexture);
    // Only 32-bit bases have the red byte the rebuild reads.
    if (pBase == nullptr || pFinal == nullptr ||
        (pBase->GetFormat() != D3DFMT_A8R8G8B8 && pBase->GetFormat() != D3DFMT_X8R8G8B8))
        return;
    V_LockedTexture base;
    if (!pBase->Lock(base, true, 0))
        return;
    V_LockedTexture final;
    if (!pFinal->Lock(final, false, 0))
    {
        pBase->Unlock();
        return;
    }
    // The final texture has the base's size; rows are walked by each lock's own pitch.
    const uint32_t width = std::min(final.m_Width, base.m_Width);
    const uint32_t height = std::min(final.m_Height, base.m_Height);
    for (uint32_t y = 0; y < height; ++y)
    {
        const auto* pBasePixels = static_cast<const uint8_t*>(base.m_pPixels) + static_cast<size_t>(y) * base.m_Pitch;
        auto* pFinalPixels = static_cast<uint8_t*>(final.m_pPixels) + static_cast<size_t>(y) * final.m_Pitch;
        for (uint32_t x = 0; x < width; ++x)
        {
            uint32_t pixel = 0xFFFFFFFFu;
            if (m_IsEnabled)
            {
                uint32_t source = 0;
                std::memcpy(&source, pBasePixels + 4 * x, 4);
                pixel = 0xFF000000u + GreyOf(static_cast<uint8_t>(source >> 16)) * 0x010101u;
            }
            std::memcpy(pFinalPixels + 4 * x, &pixel, 4);
        }
    }
    pFinal->Unlock();
    pBase->Unlock();
    pFinal->UpdateDynamic();
}

// A reset takes the final texture's system copy with its device copy, so the greys are made again from the base.
void CloudMap::RestoreDeviceObjects()
{
    RebuildFromBase();
}
