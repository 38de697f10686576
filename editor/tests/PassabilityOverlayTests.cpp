// The 3D view's passability overlays: tiles tinted by what the maps of the current pathing category say of them,
// roadblocks in white, and the highlighted region outlined in yellow; nothing while the overlays are off.

#include "RasterViewLevelFixture.h"

#include "editor/lakes/Editor_WaterManager.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/pathing/PathingData.h"
#include "game/pathing/Region.h"
#include "game/pathing/Regions.h"

#include <algorithm>
#include <vector>

using namespace MedTest;

namespace
{
constexpr uint32_t kLevelTiles = 64;

struct Rgb
{
    int r, g, b;
};

// A block of four by four tiles, from its lower-left tile.
struct TileBlock
{
    uint32_t column, row;
};

class PassabilityOverlay : public RasterViewLevelFixture
{
protected:
    void SetUp() override
    {
        RasterViewLevelFixture::SetUp();
        StartLevel();
        CMedDoc& doc = Doc();
        // The sample data's first category builds regions.
        doc.m_CurrentPathingCategory = 0;
        doc.RebuildAllPassability();
        doc.m_LevelSystem.BuildRegions(Editor_WaterManager::GetWaterDepthAt, 0);
        doc.m_DisplayUserPassability = false;
        doc.m_DisplayRoadblocks = false;
    }

    static void SetBlock(V_BitArray& map, const TileBlock& block, bool value)
    {
        for (uint32_t row = block.row; row < block.row + 4; ++row)
            for (uint32_t column = block.column; column < block.column + 4; ++column)
                map.SetBit(row * kLevelTiles + column, value);
    }

    // The mean colour around the middle of the block on the screen.
    Rgb ColorOf(const std::vector<DWORD>& frame, const TileBlock& block)
    {
        return ColorAt(frame, static_cast<float>(block.column) + 2.0f, static_cast<float>(block.row) + 2.0f);
    }

    // The mean colour round the ground point on the screen.
    Rgb ColorAt(const std::vector<DWORD>& frame, float x, float y)
    {
        const CPoint at = ScreenOf(V_Vector(x, y, Doc().m_TerrainManager.GetHeight(0, x, y)));
        Rgb sum{0, 0, 0};
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const DWORD pixel = frame[static_cast<size_t>(at.y + dy) * kViewWidth + static_cast<size_t>(at.x + dx)];
                sum.r += static_cast<int>((pixel >> 16) & 0xFF);
                sum.g += static_cast<int>((pixel >> 8) & 0xFF);
                sum.b += static_cast<int>(pixel & 0xFF);
                ++count;
            }
        return {sum.r / count, sum.g / count, sum.b / count};
    }

    static size_t CountYellowNotIn(const std::vector<DWORD>& frame, const std::vector<DWORD>& before)
    {
        const auto yellow = [](DWORD p)
        { return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) < 0x60; };
        size_t count = 0;
        for (size_t i = 0; i < frame.size(); ++i)
            count += yellow(frame[i]) && !yellow(before[i]) ? 1 : 0;
        return count;
    }

    const PathingData& Data() { return *Doc().m_LevelSystem.GetPathingData(V_TERRAIN_LAYER_TOP, 0); }
};
} // namespace

TEST_F(PassabilityOverlay, TilesAreTintedByWhatTheMapsSayOfThem)
{
    CMedDoc& doc = Doc();
    const TileBlock untouched{26, 34}, userImpassable{30, 34}, userPassable{34, 34}, strictImpassable{38, 34};
    const std::vector<DWORD> plain = DrawFrame("editor-view-passability-off");

    SetBlock(*doc.m_LevelSystem.GetUserImpassabilityMap(V_TERRAIN_LAYER_TOP, 0), userImpassable, false);
    SetBlock(*doc.m_LevelSystem.GetUserPassabilityMap(V_TERRAIN_LAYER_TOP, 0), userPassable, true);
    SetBlock(*doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP)->GetStrictPassabilityMap(0), strictImpassable,
             false);
    // Painted but not shown: the frame stays as it was.
    EXPECT_EQ(DrawFrame("editor-view-passability-hidden"), plain);
    doc.m_DisplayUserPassability = true;
    doc.m_CurrentPathingCategory = V_MAX_ULONG;
    EXPECT_EQ(DrawFrame("editor-view-passability-no-category"), plain);

    doc.m_CurrentPathingCategory = 0;
    const std::vector<DWORD> shown = DrawFrame("editor-view-passability-shown");
    const Rgb ground = ColorOf(plain, untouched);
    const Rgb open = ColorOf(shown, untouched);
    EXPECT_EQ(open.r, ground.r);
    EXPECT_EQ(open.g, ground.g);
    EXPECT_EQ(open.b, ground.b);

    // Orange where the designer painted impassability, blue where passability, red where the ground forbids.
    const Rgb orange = ColorOf(shown, userImpassable);
    EXPECT_GT(orange.r, ground.r + 10);
    EXPECT_LT(orange.b, ground.b - 10);
    const Rgb blue = ColorOf(shown, userPassable);
    EXPECT_GT(blue.b, ground.b + 10);
    EXPECT_LT(blue.r, ground.r - 10);
    const Rgb red = ColorOf(shown, strictImpassable);
    EXPECT_GT(red.r, ground.r + 10);
    EXPECT_LT(red.b, ground.b - 10);
    EXPECT_LT(red.g, orange.g - 10);
}

TEST_F(PassabilityOverlay, RoadblocksShowWhiteAndTheHighlightedRegionIsOutlined)
{
    CMedDoc& doc = Doc();
    const std::vector<DWORD> plain = DrawFrame("editor-view-roadblocks-off");
    // A ring of roadblocks round tiles 30 to 37 across and 34 to 41 deep, which become a region of their own.
    V_BitArray& roadblocks = *Data().m_pRoadBlockMap;
    for (uint32_t row = 33; row <= 42; ++row)
        for (uint32_t column = 29; column <= 38; ++column)
            if (row == 33 || row == 42 || column == 29 || column == 38)
                roadblocks.SetBit(row * kLevelTiles + column, false);
    doc.m_LevelSystem.BuildRegions(Editor_WaterManager::GetWaterDepthAt, 0);
    Regions& regions = *Data().m_pRegions;
    uint32_t inner = V_MAX_ULONG;
    for (uint32_t i = 0; i < regions.GetNumRegions(); ++i)
        if (regions.GetRegion(i)->m_MinTileX == 30 && regions.GetRegion(i)->m_MinTileY == 34)
            inner = i;
    ASSERT_NE(inner, V_MAX_ULONG);

    doc.m_DisplayRoadblocks = true;
    const std::vector<DWORD> shown = DrawFrame("editor-view-roadblocks-shown");
    const Rgb before = ColorAt(plain, 29.5f, 37.5f);
    const Rgb white = ColorAt(shown, 29.5f, 37.5f);
    EXPECT_GT(white.r, before.r + 10);
    EXPECT_GT(white.g, before.g + 10);
    EXPECT_GT(white.b, before.b + 10);
    const Rgb insideBefore = ColorAt(plain, 33.5f, 37.5f);
    const Rgb inside = ColorAt(shown, 33.5f, 37.5f);
    EXPECT_EQ(inside.r, insideBefore.r);
    EXPECT_EQ(inside.b, insideBefore.b);
    EXPECT_EQ(CountYellowNotIn(shown, plain), 0u);

    // A region, then the group it belongs to: each is outlined.
    doc.m_SelectedRegion = inner;
    EXPECT_GT(CountYellowNotIn(DrawFrame("editor-view-region-outlined"), plain), 50u);
    doc.m_SelectedRegion = V_MAX_ULONG;
    regions.GetRegion(inner)->m_RoadblockGroupID = 5;
    doc.m_SelectedRoadblockGroup = 5;
    EXPECT_GT(CountYellowNotIn(DrawFrame("editor-view-group-outlined"), plain), 50u);

    // A region index past the regions raises its assertion and draws nothing.
    doc.m_SelectedRoadblockGroup = -1;
    doc.m_SelectedRegion = regions.GetNumRegions();
    VorneTest::ExpectAssertion(u"regionID < pRegions->GetNumRegions()");
    EXPECT_EQ(CountYellowNotIn(DrawFrame("editor-view-region-unknown"), plain), 0u);
}
