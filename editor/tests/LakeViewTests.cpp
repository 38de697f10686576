// The lakes in the 3D view and on the mini-map without a display: the data set's pond drawn by the frame's
// water step and nowhere else, the same water again after a device reset, and the pond on the layer's mini-map.

#include "LakeFootprint.h"
#include "SampleLevelView.h"

#include "editor/cameras/Editor_MiniMap.h"
#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lakes/PaintLakeCmd.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/water/V_Water.h"

#include <algorithm>
#include <vector>

using namespace MedTest;

namespace
{
class LakeView : public SampleLevelView
{
protected:
    // The same frame with the Show Water option off.
    DrawnFrame DrawWithoutWater(const char* name)
    {
        Doc().m_ShowWater = false;
        DrawnFrame frame = Draw(name);
        Doc().m_ShowWater = true;
        return frame;
    }
};

// The pond's interior vertices, a step in from its near shore and two from its far one (where the building's
// outline passes in front of it), where its water is drawn whole.
std::vector<V_Vector> PondPoints(float z)
{
    std::vector<V_Vector> points;
    for (uint32_t y = SampleEditorLevel::kPondMinY + 1; y + 1 < SampleEditorLevel::kPondMaxY; y += 2)
        for (uint32_t x = SampleEditorLevel::kPondMinX + 1; x < SampleEditorLevel::kPondMaxX; x += 2)
            points.emplace_back(static_cast<float>(x), static_cast<float>(y), z);
    return points;
}
} // namespace

TEST_F(LakeView, TheSampleLevelsPondShowsItsWaterOverItsExtentAndTheSameWaterAfterADeviceReset)
{
    OpenSampleLevel();
    CMedDoc& doc = Doc();
    // The level's models and the waterfall's sound point stand between the camera and parts of the pond; the water
    // is seen without them.
    doc.m_ShowObjectModels = false;
    doc.m_ShowSoundPoints = false;
    doc.m_ShowSoundRanges = false;
    Editor_Water* pPond = doc.m_WaterManager.FindLake(SampleEditorLevel::kPondLakeID);
    ASSERT_NE(pPond, nullptr);
    ASSERT_NE(pPond->GetWaterObject(), nullptr);
    const DrawnFrame dry = DrawWithoutWater("editor-view-pond-hidden");

    // At each level the device allows, the water's blue tint covers the ground over the pond; the frame's own
    // view maps the points. Beside it, nearer the camera, the ground is drawn as without water.
    DrawnFrame withWater;
    for (int32_t level : {1, 0})
    {
        SCOPED_TRACE(level);
        pPond->SetDetailLevel(&doc, level);
        EXPECT_EQ(pPond->m_DetailLevel, Editor_WaterManager::AreCubeMapsUsable() ? level : 0);
        withWater = Draw(level == 0 ? "editor-view-pond" : "editor-view-pond-reflecting");
        ASSERT_EQ(withWater.width, dry.width);
        const float waterHeight = pPond->GetWaterHeight(&doc);
        uint32_t inView = 0;
        for (const V_Vector& point : PondPoints(waterHeight))
        {
            int32_t x = 0;
            int32_t y = 0;
            V_Rasterizer::GetScreenPosition(point, x, y);
            if (!withWater.Holds(x, y))
                continue;
            ++inView;
            const DWORD water = withWater.At(x, y) & 0xFFFFFFu;
            SCOPED_TRACE(testing::Message() << "at " << point.x << ", " << point.y << " pixel " << std::hex << water);
            EXPECT_NE(water, dry.At(x, y) & 0xFFFFFFu);
            EXPECT_GT(water & 0xFFu, (water >> 16) & 0xFFu) << "blue above red";
        }
        EXPECT_GE(inView, 8u);
        for (float x : {20.0f, 26.0f, 32.0f, 38.0f, 44.0f})
        {
            V_Vector ground(x, 30.0f, doc.m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, x, 30.0f));
            int32_t sx = 0;
            int32_t sy = 0;
            V_Rasterizer::GetScreenPosition(ground, sx, sy);
            ASSERT_TRUE(withWater.Holds(sx, sy)) << x;
            EXPECT_EQ(withWater.At(sx, sy) & 0xFFFFFFu, dry.At(sx, sy) & 0xFFFFFFu) << x;
        }
    }

    // A reset empties every default-pool buffer; the next frame is the same picture.
    // The reset the next present makes of a lost device, which calls back the document New registered. The water
    // covers the same pixels with the same colours afterwards.
    ASSERT_TRUE(V_Rasterizer::RestoreLostDevice());
    const DrawnFrame afterReset = Draw("editor-view-pond-after-reset");
    const DrawnFrame dryAfterReset = DrawWithoutWater("editor-view-pond-hidden-after-reset");
    ASSERT_EQ(afterReset.pixels.size(), withWater.pixels.size());
    size_t waterPixels = 0;
    size_t differing = 0;
    for (size_t i = 0; i < withWater.pixels.size(); ++i)
    {
        // A few scattered pixels of the frame below the water are drawn otherwise after a reset, water or not;
        // the water over them blends with what it finds.
        if ((dry.pixels[i] & 0xFFFFFFu) != (dryAfterReset.pixels[i] & 0xFFFFFFu))
            continue;
        const bool wetBefore = (withWater.pixels[i] & 0xFFFFFFu) != (dry.pixels[i] & 0xFFFFFFu);
        const bool wetAfter = (afterReset.pixels[i] & 0xFFFFFFu) != (dryAfterReset.pixels[i] & 0xFFFFFFu);
        waterPixels += wetBefore ? 1 : 0;
        differing += wetBefore != wetAfter ||
                             (wetBefore && (withWater.pixels[i] & 0xFFFFFFu) != (afterReset.pixels[i] & 0xFFFFFFu))
                         ? 1
                         : 0;
    }
    EXPECT_GT(waterPixels, 1000u);
    EXPECT_EQ(differing, 0u);
    doc.SetModifiedFlag(FALSE);
}

// A lake painted on the data set's dry ground shows its water as the pond does: the ground there is as see-through
// for water as the editor makes new ground, not wholly clear.
TEST_F(LakeView, ALakePaintedOnTheSampleLevelsGroundShowsItsWater)
{
    OpenSampleLevel();
    CMedDoc& doc = Doc();
    doc.m_ShowObjectModels = false;
    doc.m_ShowSoundPoints = false;
    doc.m_ShowSoundRanges = false;
    V_Terrain& ground = *doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
    constexpr uint32_t kColumn = 34, kRow = 26, kSide = 8;
    const std::vector<BrushFootprintEntry> footprint = SquareFootprint(ground, kColumn, kRow, kSide);
    std::copy(footprint.begin(), footprint.end(), doc.m_BrushFootprint);
    doc.m_NumBrushFootprint = static_cast<uint32_t>(footprint.size());
    doc.m_CurrentBrush.m_Width = doc.m_CurrentBrush.m_Height = kSide;
    doc.m_CurrentBrush.m_Rate = 1.0f;
    m_View.m_TouchedLakeIDs.Clear();
    auto* pCmd = V_NewObject<PaintLakeCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc);
    ASSERT_TRUE(doc.ExecuteCommand(pCmd, false));
    doc.m_NumBrushFootprint = 0;
    doc.m_WaterManager.RebuildAllLakes();
    ASSERT_EQ(doc.m_WaterManager.GetUsedList().GetSize(), 2u);
    const Editor_Water& lake = *doc.m_WaterManager.GetUsedList().GetTailNode()->element;
    ASSERT_NE(lake.GetWaterObject(), nullptr);

    const DrawnFrame dry = DrawWithoutWater("editor-view-painted-lake-hidden");
    const DrawnFrame wet = Draw("editor-view-painted-lake");
    const float waterHeight = lake.GetWaterHeight(&doc);
    uint32_t inView = 0;
    uint32_t shown = 0;
    for (uint32_t y = kRow + 2; y + 2 < kRow + kSide; ++y)
        for (uint32_t x = kColumn + 2; x + 2 < kColumn + kSide; ++x)
        {
            int32_t sx = 0;
            int32_t sy = 0;
            V_Rasterizer::GetScreenPosition(V_Vector(static_cast<float>(x), static_cast<float>(y), waterHeight), sx,
                                            sy);
            if (!wet.Holds(sx, sy))
                continue;
            ++inView;
            shown += (wet.At(sx, sy) & 0xFFFFFFu) != (dry.At(sx, sy) & 0xFFFFFFu) ? 1 : 0;
        }
    EXPECT_GE(inView, 8u);
    EXPECT_EQ(shown, inView) << "the water covers the lake's interior";
    doc.SetModifiedFlag(FALSE);
}

TEST_F(LakeView, TheLakesModeRingsTheChosenLakesShoreInMagenta)
{
    OpenSampleLevel();
    CMedDoc& doc = Doc();
    const auto magentaPixels = [](const DrawnFrame& frame)
    {
        size_t count = 0;
        for (DWORD pixel : frame.pixels)
            count += ((pixel >> 16) & 0xFFu) > 0xC0u && ((pixel >> 8) & 0xFFu) < 0x40u && (pixel & 0xFFu) > 0xC0u;
        return count;
    };
    struct Case
    {
        EditMode mode;
        int32_t lakeID;
        bool ringed;
    };
    const Case cases[] = {
        {EDITMODE_LAKES, static_cast<int32_t>(SampleEditorLevel::kPondLakeID), true},
        {EDITMODE_LAKES, -1, false},
        {EDITMODE_TERRAIN, static_cast<int32_t>(SampleEditorLevel::kPondLakeID), false},
        {EDITMODE_LAKES, 77, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << ", lake " << c.lakeID);
        doc.m_EditMode = c.mode;
        doc.m_WaterManager.m_CurrentLakeID = c.lakeID;
        const DrawnFrame frame = Draw(c.ringed ? "editor-view-pond-outline" : "editor-view-pond-no-outline");
        EXPECT_EQ(magentaPixels(frame) > 20, c.ringed) << magentaPixels(frame);
    }
    doc.SetModifiedFlag(FALSE);
}

// The layer's mini-map draws its lakes over the ground: the pond's interior shows more blue than red, the green
// ground around it less.
TEST_F(LakeView, TheMiniMapShowsThePondInItsWaterColour)
{
    OpenSampleLevel();
    CMedDoc& doc = Doc();
    Editor_MiniMap map;
    map.m_pDoc = &doc;
    ASSERT_TRUE(map.BuildForLayer(V_TERRAIN_LAYER_TOP, 0.0f, 0.0f, 0.0f, 0.0f));
    std::vector<uint16_t> image(Editor_MiniMap::kImagePixels);
    ASSERT_TRUE(map.CopyFinalImage(image.data()));
    std::vector<DWORD> pixels(image.size());
    std::transform(image.begin(), image.end(), pixels.begin(),
                   [](uint16_t p)
                   { return 0xFF000000u | ((p >> 11) & 0x1Fu) << 19 | ((p >> 5) & 0x3Fu) << 10 | (p & 0x1Fu) << 3; });
    const uint32_t side = Editor_MiniMap::kImageSide;
    VorneTest::SaveFramePng("minimap-pond", side, side, reinterpret_cast<const uint8_t*>(pixels.data()), side * 4);

    // North at the top: world (x, y) on the 64 x 64 map is column x * 2, row (64 - y) * 2.
    const auto at = [&](float x, float y)
    {
        const auto column = static_cast<uint32_t>(x / SampleEditorLevel::kSize * static_cast<float>(side));
        const auto row = static_cast<uint32_t>((1.0f - y / SampleEditorLevel::kSize) * static_cast<float>(side));
        return pixels[static_cast<size_t>(row) * side + column];
    };
    const auto blueOverRed = [](DWORD pixel)
    { return static_cast<int32_t>(pixel & 0xFFu) - static_cast<int32_t>((pixel >> 16) & 0xFFu); };
    const struct
    {
        float x, y;
        bool wet;
    } cases[] = {{22.0f, 42.0f, true},  {24.5f, 43.0f, true},  {26.5f, 44.5f, true},
                 {24.0f, 34.0f, false}, {12.0f, 43.0f, false}, {40.0f, 43.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " pixel " << std::hex << at(c.x, c.y));
        EXPECT_EQ(blueOverRed(at(c.x, c.y)) > 0, c.wet);
    }
    doc.SetModifiedFlag(FALSE);
}
