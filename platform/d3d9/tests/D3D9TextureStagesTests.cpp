#include "D3D9TestDevice.h"

#include "d3d9/D3D9Testing.h"
#include "d3d9/D3D9TextureStages.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using D3D9TextureStagesCache = D3D9Test::DeviceFixture;

// Stage 0 modulates its two colour arguments, stage 1 is off. Each number gives a different pair of arguments (any
// of the seven sources with any of the four modifiers), so every number asks for a program of its own.
D3D9TextureStages::StageStates StatesOf(uint32_t number)
{
    D3D9TextureStages::StageStates stages = {};
    const auto argument = [](uint32_t n) { return static_cast<DWORD>((n % 7) | (n / 7 % 4) << 4); };
    stages[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    stages[0][D3DTSS_COLORARG1] = argument(number % 28);
    stages[0][D3DTSS_COLORARG2] = argument(number / 28 % 28);
    stages[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    stages[0][D3DTSS_ALPHAARG1] = D3DTA_DIFFUSE;
    stages[1][D3DTSS_COLOROP] = D3DTOP_DISABLE;
    return stages;
}
} // namespace

TEST_F(D3D9TextureStagesCache, KeepsTheMostRecentlyUsedProgramsAndNoMore)
{
    ASSERT_TRUE(D3D9MakeCurrent(m_pDevice));
    const std::array<DWORD, D3D9_RENDERSTATE_LIMIT> renderStates = {};
    const std::array<const D3D9BaseTexture*, D3D9_MAX_TEXTURE_STAGES> textures = {};
    const auto key = [&](uint32_t number)
    {
        D3D9TextureStages::Key made;
        D3D9TextureStages::MakeKey(StatesOf(number), textures.data(), renderStates.data(), made);
        return made;
    };
    D3D9TextureStages cache;
    const uint32_t most = static_cast<uint32_t>(D3D9TextureStages::kMostPrograms);
    for (uint32_t number = 0; number < most; ++number)
        ASSERT_TRUE(cache.Apply(StatesOf(number), textures.data(), renderStates.data())) << number;
    EXPECT_EQ(cache.GetNumPrograms(), most);

    // Set 0 used again is the most recent: the next new set replaces set 1, the least recently used.
    ASSERT_TRUE(cache.Apply(StatesOf(0), textures.data(), renderStates.data()));
    ASSERT_TRUE(cache.Apply(StatesOf(most), textures.data(), renderStates.data()));
    EXPECT_EQ(cache.GetNumPrograms(), most);
    EXPECT_TRUE(cache.HasProgram(key(0)));
    EXPECT_FALSE(cache.HasProgram(key(1)));
    EXPECT_TRUE(cache.HasProgram(key(2)));
    EXPECT_TRUE(cache.HasProgram(key(most)));

    // However many sets a level asks for, the cache stays at its size, and a set it let go builds again.
    for (uint32_t number = most + 1; number < 2 * most + 20; ++number)
        ASSERT_TRUE(cache.Apply(StatesOf(number), textures.data(), renderStates.data())) << number;
    EXPECT_EQ(cache.GetNumPrograms(), most);
    EXPECT_TRUE(cache.Apply(StatesOf(1), textures.data(), renderStates.data()));
    EXPECT_TRUE(cache.HasProgram(key(1)));
    EXPECT_EQ(cache.GetNumPrograms(), most);
}
