#pragma once
// Water surfaces built in code for the water tests, on a headless rasterizer that gives them materials and buffers.

#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Terrain/water/V_Water.h"
#include "V_Terrain/water/V_WaterInitParams.h"
#include "V_Terrain/water/V_WaterManager.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace WaterTest
{
// A water of across × deep tiles of one unit at level 5, with 8-tile leaves in 16-tile sub-quad-trees and the
// channels' coordinate counts given (cells of 8 tiles, the first channel common, the others not).
inline void FillParams(V_WaterInitParams& params, uint32_t across, uint32_t deep,
                       std::initializer_list<uint32_t> channelCoordinates = {2})
{
    params.Reset();
    params.SetGridResolution(1.0f);
    params.SetWorldSize(static_cast<float>(across), static_cast<float>(deep));
    params.SetPosition(V_Vector(10.0f, 20.0f, 5.0f, 0.0f));
    params.SetLeafNodeSize(8, 8);
    params.SetSubQuadTreeSize(16, 16);
    params.SetNumTextureChannels(static_cast<uint32_t>(channelCoordinates.size()));
    uint32_t i = 0;
    for (uint32_t coordinates : channelCoordinates)
    {
        params.SetTextureChannelCommon(i, i == 0);
        params.SetTextureChannelNumCoordinates(i, coordinates);
        params.SetTextureChannelTilesPerTexture(i++, 8, 8);
    }
}

// Every leaf node of the water in its visible list, as if the whole surface were in view.
inline void ShowAllLeaves(V_Water& water)
{
    water.m_VisibleLeafNodes.RemoveAll();
    for (uint32_t y = 0; y < water.GetNumSubQuadTreesDeep(); ++y)
        for (uint32_t x = 0; x < water.GetNumSubQuadTreesAcross(); ++x)
        {
            V_WaterSubQuadTree* pTree = water.GetSubQuadTree(x, y);
            for (uint32_t leaf = 0; leaf < pTree->m_NumLeafNodesAssigned; ++leaf)
                water.m_VisibleLeafNodes.AddTail(pTree->GetLeafNode(leaf));
        }
}

class WaterFixture : public V_RasterizerTest::RasterizerFixture
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        ASSERT_TRUE(V_WaterManager::Init(100, V_WaterArchives(), nullptr, nullptr));
    }
    void TearDown() override
    {
        V_WaterManager::Shutdown();
        RasterizerFixture::TearDown();
    }
};
} // namespace WaterTest
