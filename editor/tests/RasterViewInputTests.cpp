// The 3D view's input without a display: scripted samples of the mouse and keys as the polling reads them each
// tick, the edges the edit modes see, the camera the designer moves, the brush footprint under the cursor and a
// raise stroke made through the whole path, and the flatten and texture strokes' rules.

#include "RasterViewLevelFixture.h"
#include "TerrainLayerBits.h"

#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/paths/Editor_CameraPath.h"
#include "editor/terrain/Editor_Terrain.h"

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Terrain/V_Terrain.h"
#include "win32/Win32Time.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace MedTest;

namespace
{
class RasterViewInput : public RasterViewLevelFixture
{
protected:
    V_Terrain& Ground() { return *Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP); }

    // Stored heights set directly, with the layer's planes, normals and buffers brought up to them.
    void SetStored(const std::function<float(uint32_t, uint32_t)>& height)
    {
        V_Terrain& terrain = Ground();
        for (uint32_t y = 0; y < terrain.GetNumVertsDeep(); ++y)
            for (uint32_t x = 0; x < terrain.GetNumVertsAcross(); ++x)
                terrain.SetVertexHeight(y * terrain.GetNumVertsAcross() + x, height(x, y));
        terrain.RebuildSurface();
        Doc().m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP)->RebuildAllBuffers();
    }

    // The brush of the given size, falling straight from 1 at its centre to 0 at its edge.
    void UseBrush(uint32_t width, uint32_t height)
    {
        MedBrush& brush = Doc().m_CurrentBrush;
        brush.m_Width = width;
        brush.m_Height = height;
        brush.m_Softness = 1.0f;
        brush.m_Falloff = 0.5f;
        brush.m_Rate = 0.8f;
        brush.BuildWeights();
    }

    // A new level in the terrain mode with the raise tool, laying its footprint on the vertex grid with a brush of
    // that side.
    CMedDoc& StartRaising(uint32_t brushSide)
    {
        StartLevel();
        CMedDoc& doc = Doc();
        doc.m_EditMode = EDITMODE_TERRAIN;
        doc.m_TerrainTool = TERRAINTOOL_RAISE;
        doc.m_BrushFootprintMode = 0;
        UseBrush(brushSide, brushSide);
        return doc;
    }

    const BrushFootprintEntry* FindEntry(uint32_t x, uint32_t y) const
    {
        const CMedDoc& doc = *m_Doc;
        for (uint32_t i = 0; i < doc.m_NumBrushFootprint; ++i)
            if (doc.m_BrushFootprint[i].m_Column == x && doc.m_BrushFootprint[i].m_Row == y)
                return &doc.m_BrushFootprint[i];
        return nullptr;
    }
};

TEST_F(RasterViewInput, ScriptedTicksGiveThePressHeldAndReleaseEdgesAndLoseThoseOfStoppedTicks)
{
    StartLevel();
    // Each tick's sample and what the record shows after it; a tick that stops early leaves the record alone.
    struct Tick
    {
        const char* name;
        RV_InputSample sample;
        bool written;
        bool left;
        bool leftLastTick;
        bool ignoreAfter;
    };
    const int32_t outside = static_cast<int32_t>(kViewWidth) + 40;
    const Tick ticks[] = {
        {"the click that activated the view is no edit", Sample(true, 150), true, false, false, false},
        {"still down: the press", Sample(true, 150), true, true, false, false},
        {"moved while down: held", Sample(true, 170), true, true, true, false},
        {"up: the release", Sample(false, 170), true, false, true, false},
        {"resting with no button costs nothing", Sample(false, 170), false, false, false, false},
        {"out of the view with no button", Sample(false, outside), false, false, false, true},
        {"back in with the button down: taken as up", Sample(true, 170), true, false, false, false},
        {"the next tick gives the press", Sample(true, 171), true, true, false, false},
        {"a drag goes on outside", Sample(true, outside), true, true, true, false},
        {"and releases there", Sample(false, outside), true, false, true, false},
        {"a point on the right edge is inside", Sample(true, static_cast<int32_t>(kViewWidth)), true, true, false,
         false},
        {"release on the edge", Sample(false, static_cast<int32_t>(kViewWidth)), true, false, true, false},
    };
    m_View.m_IgnoreButtonsOnce = true;
    for (const Tick& tick : ticks)
    {
        SCOPED_TRACE(tick.name);
        m_View.m_InputState.m_MouseDeltaX = 12345;
        m_View.PollInput(tick.sample);
        EXPECT_EQ(m_View.m_InputState.m_MouseDeltaX != 12345, tick.written);
        if (tick.written)
        {
            EXPECT_EQ(m_View.m_InputState.m_LeftButton, tick.left);
            EXPECT_EQ(m_View.m_InputState.m_LeftButtonLastTick, tick.leftLastTick);
        }
        EXPECT_EQ(m_View.m_IgnoreButtonsOnce, tick.ignoreAfter);
    }

    // Without the focus nothing is read at all.
    RV_InputSample unfocused = Sample(true, 100);
    unfocused.m_ViewTakesInput = false;
    m_View.m_InputState.m_MouseDeltaX = 12345;
    m_View.PollInput(unfocused);
    EXPECT_EQ(m_View.m_InputState.m_MouseDeltaX, 12345);
}

TEST_F(RasterViewInput, ThePickFindsTheGroundUnderTheCursorAndNothingBehindTheEye)
{
    StartLevel();
    m_View.PollInput(Sample(false, kViewCentreX + 1));
    ASSERT_TRUE(m_View.m_InputState.m_Picked);
    EXPECT_NEAR(m_View.m_InputState.m_PickPoint.x, 32.0f, 0.5f);
    EXPECT_NEAR(m_View.m_InputState.m_PickPoint.y, 32.0f, 0.5f);
    EXPECT_EQ(m_View.m_LastPickPoint.x, m_View.m_InputState.m_PickPoint.x);

    // The whole map lies behind the eye, which looks away from it: the ray picks nothing, and the last pick stays.
    const V_Vector last = m_View.m_LastPickPoint;
    LookAt(V_Vector(32.0f, -10.0f, 5.0f), V_Vector(32.0f, -30.0f, 0.0f));
    m_View.PollInput(Sample(false, kViewCentreX + 2));
    EXPECT_FALSE(m_View.m_InputState.m_Picked);
    EXPECT_FALSE(m_View.m_TerrainPicked);
    EXPECT_EQ(m_View.m_LastPickPoint.x, last.x);
    EXPECT_EQ(m_View.m_LastPickPoint.y, last.y);
}

TEST_F(RasterViewInput, TheWheelNeverBringsTheEyeCloserThanFiveAndRollsBackWithoutLimit)
{
    StartLevel();
    LookAt(V_Vector(32.0f, 20.0f, 16.0f), V_Vector(32.0f, 32.0f, 0.0f)); // 20 from the target
    const auto distance = [this] { return (Target() - Eye()).Magnitude(); };
    // Each notch toward the screen (120) comes 5 closer, until 5.
    const struct
    {
        short delta;
        float expected;
    } notches[] = {{120, 15.0f}, {120, 10.0f}, {120, 5.0f}, {120, 5.0f}, {360, 5.0f}, {-120, 10.0f}, {-600, 35.0f}};
    for (const auto& notch : notches)
    {
        SCOPED_TRACE(notch.delta);
        m_View.WheelCamera(notch.delta, false, false);
        EXPECT_NEAR(distance(), notch.expected, 1e-3f);
    }
    // With Shift the wheel tilts, never above a degree below the horizon.
    for (int i = 0; i < 40; ++i)
        m_View.WheelCamera(-120, true, false);
    V_Vector direction = Target() - Eye();
    direction.Normalize();
    EXPECT_LE(direction.z, -std::sin(1.0f * 0.017453292f) + 1e-4f);
    // With the game camera's lock the wheel does nothing.
    Doc().m_LockInGameCamera = true;
    const float before = distance();
    m_View.WheelCamera(120, false, false);
    EXPECT_EQ(distance(), before);
}

TEST_F(RasterViewInput, APanKeepsTheGroundClearanceOverAHillAndStopsAtTheMapsEdge)
{
    StartLevel();
    // A ridge along x = 32 rising 6 above the plain.
    SetStored([](uint32_t x, uint32_t) { return std::max(0.0f, 6.0f - std::fabs(static_cast<float>(x) - 32.0f)); });
    // The target 3 above the ground at x = 20, where the plain lies.
    LookAt(V_Vector(20.0f, 10.0f, 23.0f), V_Vector(20.0f, 30.0f, 3.0f));
    m_View.m_LastGroundHeight = 0.0f;
    const V_Vector offset = Target() - Eye();
    // The cursor comes to rest first; the drag starts from there.
    m_View.PollInput(Sample(false, kViewCentreX, kViewCentreY));
    int32_t x = kViewCentreX;
    for (int step = 0; step < 30; ++step)
    {
        // Dragging left moves the camera right, over the ridge.
        x -= 6;
        m_View.PollInput(Sample(false, x, kViewCentreY, true));
        const V_Vector target = Target();
        const float ground = Doc().m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, target.x, target.y);
        EXPECT_NEAR(target.z - ground, 3.0f, 1e-3f) << "at x " << target.x;
        const V_Vector kept = Target() - Eye();
        EXPECT_NEAR(kept.x, offset.x, 1e-3f);
        EXPECT_NEAR(kept.y, offset.y, 1e-3f);
        EXPECT_NEAR(kept.z, offset.z, 1e-3f);
    }
    EXPECT_GT(Target().x, 32.0f) << "the camera crossed the ridge";
    // However far the drag goes, the target stays on the map.
    for (int step = 0; step < 200; ++step)
    {
        x -= 40;
        m_View.PollInput(Sample(false, x < -1000 ? (x = kViewCentreX) : x, kViewCentreY, true));
    }
    EXPECT_LE(Target().x, 64.0f);
    EXPECT_GE(Target().x, 0.0f);
}

TEST_F(RasterViewInput, TheFootprintIsCutAtTheMapsEdgesAndReadsTheBrushFromItsOffsetCells)
{
    // A 4 x 4 brush weighs its inner 3 x 3 cells: 1 at column and row 2, 0.5 beside it, 1 - sqrt(2)/2 diagonally.
    CMedDoc& doc = StartRaising(4);
    const float diagonal = 1.0f - std::sqrt(2.0f) / 2.0f;
    const struct
    {
        const char* name;
        float x;
        float y;
        uint32_t count;
        uint32_t centreX;
        uint32_t centreY;
        uint32_t minX;
        uint32_t minY;
    } cases[] = {
        {"inside the map", 10.2f, 9.8f, 9, 10, 10, 9, 9},
        {"beyond the left and top edges", 0.3f, 0.3f, 4, 0, 0, 0, 0},
        {"beyond the left edge only", -0.4f, 20.0f, 6, 0, 20, 0, 19},
        {"at the far corner", 63.9f, 63.9f, 4, 64, 64, 63, 63},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_View.UpdateBrushFootprint(&doc, V_Vector(c.x, c.y, 0.0f));
        ASSERT_EQ(doc.m_NumBrushFootprint, c.count);
        const BrushFootprintEntry* pCentre = FindEntry(c.centreX, c.centreY);
        ASSERT_NE(pCentre, nullptr);
        EXPECT_EQ(pCentre->m_Weight, 1.0f);
        EXPECT_EQ(pCentre->m_VertexIndex, c.centreY * 65 + c.centreX);
        for (uint32_t i = 0; i < doc.m_NumBrushFootprint; ++i)
        {
            const BrushFootprintEntry& entry = doc.m_BrushFootprint[i];
            EXPECT_GE(entry.m_Column, c.minX);
            EXPECT_GE(entry.m_Row, c.minY);
            EXPECT_LE(entry.m_Column, 64u);
            EXPECT_LE(entry.m_Row, 64u);
            const uint32_t dx = entry.m_Column > c.centreX ? entry.m_Column - c.centreX : c.centreX - entry.m_Column;
            const uint32_t dy = entry.m_Row > c.centreY ? entry.m_Row - c.centreY : c.centreY - entry.m_Row;
            EXPECT_NEAR(entry.m_Weight, dx + dy == 0 ? 1.0f : dx + dy == 1 ? 0.5f : diagonal, 1e-6f);
        }
    }

    // The outline: every entry of the inner 3 x 3 but the centre.
    m_View.UpdateBrushFootprint(&doc, V_Vector(10.0f, 10.0f, 0.0f));
    for (uint32_t i = 0; i < doc.m_NumBrushFootprint; ++i)
    {
        const BrushFootprintEntry& entry = doc.m_BrushFootprint[i];
        EXPECT_EQ(entry.m_Edge, entry.m_Column == 10 && entry.m_Row == 10 ? 0u : 1u)
            << entry.m_Column << ", " << entry.m_Row;
    }
    EXPECT_TRUE(CRasterView::FootprintContainsVertex(doc.m_NumBrushFootprint, doc.m_BrushFootprint, 10 * 65 + 10));
    EXPECT_FALSE(CRasterView::FootprintContainsVertex(doc.m_NumBrushFootprint, doc.m_BrushFootprint, 12 * 65 + 10));

    // The footprint shows as red spheres on the ground under the cursor, each as large as its weight.
    UseBrush(9, 9);
    LookAt(V_Vector(32.0f, 22.0f, 12.0f), V_Vector(32.0f, 32.0f, 0.0f));
    m_View.UpdateBrushFootprint(&doc, V_Vector(32.0f, 32.0f, 0.0f));
    const std::vector<DWORD> frame = DrawFrame("editor-view-brush-footprint");
    const UINT width = kViewWidth;
    const UINT height = kViewHeight;
    const auto isRed = [](DWORD pixel)
    { return ((pixel >> 16) & 0xFF) > 160 && ((pixel >> 8) & 0xFF) < 80 && (pixel & 0xFF) < 80; };
    size_t redNearCentre = 0;
    size_t redFarAway = 0;
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            if (isRed(frame[y * width + x]))
            {
                if (std::abs(static_cast<int>(x) - kViewCentreX) < 60 &&
                    std::abs(static_cast<int>(y) - kViewCentreY) < 60)
                    ++redNearCentre;
                else if (x < 40 || x > width - 40 || y < 30)
                    ++redFarAway;
            }
    EXPECT_GT(redNearCentre, 50u);
    EXPECT_EQ(redFarAway, 0u);
    EXPECT_FALSE(CRasterView::FootprintContainsVertex(doc.m_NumBrushFootprint, doc.m_BrushFootprint, 12 * 65 + 10));
}

TEST_F(RasterViewInput, TheTextureToolSnapsTheBrushToTheNearestTextureCellCornerHalfWayUp)
{
    StartLevel();
    CMedDoc& doc = Doc();
    doc.m_EditMode = EDITMODE_TERRAIN;
    UseBrush(4, 4);
    const float n = static_cast<float>(Ground().GetNumTilesAcrossPerTexture(0));
    ASSERT_GT(n, 1.0f);
    const struct
    {
        uint32_t tool;
        float x;
        uint32_t centre;
    } cases[] = {
        {TERRAINTOOL_TEXTURE, 2.0f * n + 0.49f * n, static_cast<uint32_t>(2.0f * n)},
        {TERRAINTOOL_TEXTURE, 2.0f * n + 0.5f * n, static_cast<uint32_t>(3.0f * n)},
        {TERRAINTOOL_TEXTURE, 3.0f * n - 0.2f, static_cast<uint32_t>(3.0f * n)},
        // Other tools take the nearest vertex.
        {TERRAINTOOL_RAISE, 2.0f * n + 0.49f * n, static_cast<uint32_t>(2.0f * n + 0.49f * n + 0.5f)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        doc.m_TerrainTool = c.tool;
        m_View.UpdateBrushFootprint(&doc, V_Vector(c.x, c.x, 0.0f));
        const BrushFootprintEntry* pCentre = FindEntry(c.centre, c.centre);
        ASSERT_NE(pCentre, nullptr);
        EXPECT_EQ(pCentre->m_Weight, 1.0f);
    }
}

TEST_F(RasterViewInput, TheFootprintListsEachLakeUnderAWeightedCellOnceInRowOrder)
{
    // Round (10, 10) the 4 x 4 brush covers columns and rows 8 to 11 and weighs only 9 to 11.
    CMedDoc& doc = StartRaising(4);
    const struct
    {
        uint32_t x, y, lakeID, state;
    } lakes[] = {
        {8, 10, 7, LAKE_STATE_INTERIOR}, // under the brush's weightless column: not listed
        {11, 11, 5, LAKE_STATE_EDGE},     // a second vertex of lake 5: listed once
        {9, 10, 3, LAKE_STATE_EDGE},
        {10, 9, 5, LAKE_STATE_INTERIOR},
        {10, 10, 9, 0}, // an ID with no lake state is no lake
        {12, 10, 4, LAKE_STATE_EDGE}, // beyond the brush
    };
    for (const auto& lake : lakes)
        Ground().SetApplicationFlags(lake.x, lake.y, lake.lakeID << LAKE_ID_SHIFT | lake.state);
    m_View.m_TouchedLakeIDs.AddTail(42);
    m_View.UpdateBrushFootprint(&doc, V_Vector(10.0f, 10.0f, 0.0f));
    std::vector<uint32_t> listed;
    for (auto* hNode = m_View.m_TouchedLakeIDs.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        listed.push_back(hNode->element);
    EXPECT_EQ(listed, (std::vector<uint32_t>{5, 3}));

    // Dry ground under the brush lists none.
    m_View.UpdateBrushFootprint(&doc, V_Vector(30.0f, 30.0f, 0.0f));
    EXPECT_EQ(m_View.m_TouchedLakeIDs.GetSize(), 0u);
}

TEST_F(RasterViewInput, SelectingVerticesAddsReplacesAndRemovesWhatTheFootprintCovers)
{
    StartLevel();
    CMedDoc& doc = Doc();
    UseBrush(4, 4);
    // Removing what was never selected changes nothing.
    m_View.UpdateBrushFootprint(&doc, V_Vector(10.0f, 10.0f, 0.0f));
    CRasterView::SelectFootprintVertices(&doc, false);
    EXPECT_EQ(doc.m_SelectedVertices.GetSize(), 0u);
    for (uint32_t i = 0; i < doc.m_NumBrushFootprint; ++i)
        EXPECT_EQ(doc.m_BrushFootprint[i].m_Weight, 1.0f);

    m_View.UpdateBrushFootprint(&doc, V_Vector(10.0f, 10.0f, 0.0f));
    CRasterView::SelectFootprintVertices(&doc, true);
    EXPECT_EQ(doc.m_SelectedVertices.GetSize(), 9u);
    EXPECT_TRUE(doc.m_SelectedVertexBits.IsBitSet(10 * 65 + 10));
    // One column further: the six shared vertices are replaced, three join.
    m_View.UpdateBrushFootprint(&doc, V_Vector(11.0f, 10.0f, 0.0f));
    CRasterView::SelectFootprintVertices(&doc, true);
    EXPECT_EQ(doc.m_SelectedVertices.GetSize(), 12u);
    // The vertex (10, 10) was inside the first footprint and is on the second's outline: it keeps no edge.
    for (auto* hNode = doc.m_SelectedVertices.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        if (hNode->element.m_VertexIndex == 10 * 65 + 10)
            EXPECT_EQ(hNode->element.m_Edge, 0u);

    m_View.UpdateBrushFootprint(&doc, V_Vector(10.0f, 10.0f, 0.0f));
    CRasterView::SelectFootprintVertices(&doc, false);
    EXPECT_EQ(doc.m_SelectedVertices.GetSize(), 3u);
    EXPECT_FALSE(doc.m_SelectedVertexBits.IsBitSet(10 * 65 + 10));
    EXPECT_TRUE(doc.m_SelectedVertexBits.IsBitSet(10 * 65 + 12));
}

TEST_F(RasterViewInput, ARaiseStrokeIsOneHistoryEntryWhoseUndoRestoresTheGroundAndItsBuffersBitForBit)
{
    StartLevel();
    CMedDoc& doc = Doc();
    doc.m_EditMode = EDITMODE_TERRAIN;
    doc.m_TerrainTool = TERRAINTOOL_RAISE;
    doc.m_BrushFootprintMode = 0;
    UseBrush(9, 9);
    SetStored([](uint32_t x, uint32_t y)
              { return std::sin(0.3f * static_cast<float>(x)) + 0.2f * static_cast<float>(y % 3); });
    V_Terrain& ground = Ground();
    const std::vector<uint32_t> before = LayerBits(ground);
    const std::vector<uint8_t> buffersBefore = LayerBufferBytes(ground);
    const std::vector<DWORD> frameBefore = DrawFrame("editor-view-raise-before");
    CMedDoc::HistoryNode* pBefore = doc.GetCurrentHistoryNode();

    // Four ticks with the button down across the ground, then the release.
    constexpr int32_t kTicks = 4;
    for (int32_t tick = 0; tick < kTicks; ++tick)
        m_View.PollInput(Sample(true, kViewCentreX + 8 * tick, kViewCentreY - 4 * tick));
    m_View.PollInput(Sample(false, kViewCentreX + 8 * kTicks, kViewCentreY - 4 * kTicks));

    ASSERT_NE(doc.GetCurrentHistoryNode(), pBefore);
    EXPECT_EQ(doc.GetCurrentHistoryNode()->prev, pBefore) << "one entry";
    EXPECT_EQ(doc.GetCurrentHistoryNode()->element->m_ChildCmds.GetSize(), static_cast<uint32_t>(kTicks - 1));
    EXPECT_NE(LayerBits(ground), before);
    const std::vector<DWORD> frameRaised = DrawFrame("editor-view-raise-stroke");
    EXPECT_NE(frameRaised, frameBefore);

    doc.Undo();
    EXPECT_EQ(doc.GetCurrentHistoryNode(), pBefore);
    EXPECT_TRUE(LayerBits(ground) == before);
    EXPECT_TRUE(LayerBufferBytes(ground) == buffersBefore);
    // The frame as before the stroke, without the brush's spheres that the cursor left on the ground.
    const uint32_t footprint = doc.m_NumBrushFootprint;
    doc.m_NumBrushFootprint = 0;
    const std::vector<DWORD> frameUndone = DrawFrame("editor-view-raise-undone");
    EXPECT_TRUE(frameUndone == frameBefore);
    doc.m_NumBrushFootprint = footprint;

    // Ctrl lowers with the raise tool.
    const auto totalHeight = [&ground]
    {
        double sum = 0.0;
        for (uint32_t i = 0; i < ground.GetNumVertsAcross() * ground.GetNumVertsDeep(); ++i)
            sum += ground.GetVertex(i)->m_Height;
        return sum;
    };
    const double heightBefore = totalHeight();
    RV_InputSample lower = Sample(true, kViewCentreX + 1);
    lower.m_Ctrl = true;
    m_View.PollInput(lower);
    lower.m_LeftButton = false;
    m_View.PollInput(lower);
    EXPECT_LT(totalHeight(), heightBefore);
}

TEST_F(RasterViewInput, AStrokeWhoseFirstStepChangedNothingNeverJoinsTheStrokeBeforeIt)
{
    StartLevel();
    CMedDoc& doc = Doc();
    doc.m_EditMode = EDITMODE_TERRAIN;
    doc.m_TerrainTool = TERRAINTOOL_RAISE;
    UseBrush(9, 9);
    const auto stroke = [this](int32_t ticks, const std::function<void(int32_t)>& beforeTick)
    {
        for (int32_t tick = 0; tick < ticks; ++tick)
        {
            beforeTick(tick);
            m_View.PollInput(Sample(true, kViewCentreX + 3 * tick));
        }
        m_View.PollInput(Sample(false, kViewCentreX + 3 * ticks));
    };
    stroke(3, [](int32_t) {});
    CMedDoc::HistoryNode* pEarlier = doc.GetCurrentHistoryNode();
    ASSERT_EQ(pEarlier->element->m_ChildCmds.GetSize(), 2u);

    // The press lands with a brush of one cell, which weighs nothing: that step changes nothing and is not kept.
    stroke(4, [this](int32_t tick) { UseBrush(tick == 0 ? 1 : 9, tick == 0 ? 1 : 9); });
    EXPECT_EQ(pEarlier->element->m_ChildCmds.GetSize(), 2u) << "the earlier stroke is left alone";
    ASSERT_NE(doc.GetCurrentHistoryNode(), pEarlier);
    EXPECT_EQ(doc.GetCurrentHistoryNode()->prev, pEarlier);
    EXPECT_EQ(doc.GetCurrentHistoryNode()->element->m_ChildCmds.GetSize(), 2u);
}

// The release of a raise or lower stroke leaves the layer's passability as a build over the new ground gives it,
// also after everything placed was seated on that ground.
TEST_F(RasterViewInput, ARaiseOrLowerStrokesReleaseLeavesThePassabilityOfTheGroundItMade)
{
    StartLevel();
    CMedDoc& doc = Doc();
    doc.m_EditMode = EDITMODE_TERRAIN;
    UseBrush(9, 9);
    doc.m_CurrentBrush.m_Rate = 1.0f;
    doc.RebuildAllPassability();
    ASSERT_NE(doc.m_LevelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, 0), nullptr);
    const V_BitArray flat = doc.m_LevelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, 0)->GetMap();
    for (const uint32_t tool : {TERRAINTOOL_RAISE, TERRAINTOOL_LOWER})
    {
        SCOPED_TRACE(tool);
        doc.m_TerrainTool = tool;
        const V_BitArray before = doc.m_LevelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, 0)->GetMap();
        // A steep bump under a brush held still, then a pit as deep where it stood.
        for (int32_t tick = 0; tick < (tool == TERRAINTOOL_RAISE ? 12 : 24); ++tick)
            m_View.PollInput(Sample(true));
        m_View.PollInput(Sample(false));
        const V_BitArray kept = doc.m_LevelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, 0)->GetMap();
        ASSERT_TRUE(
            doc.m_LevelSystem.BuildPassabilityMap(V_TERRAIN_LAYER_TOP, 0, Editor_WaterManager::GetWaterDepthAt, false));
        const V_BitArray built = doc.m_LevelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, 0)->GetMap();
        EXPECT_TRUE(kept == built);
        EXPECT_FALSE(built == before) << "the stroke changed what may pass";
    }
    EXPECT_FALSE(doc.m_LevelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, 0)->GetMap() == flat);
}

// Begun at height 7 and dragged up a ramp, a flatten stroke brings the ground at its end down toward 7, not to the
// end's own height; with the panel's constraint on, every step keeps to the constraint.
TEST_F(RasterViewInput, AFlattenStrokeKeepsItsFirstTicksHeightOrTheConstraint)
{
    StartLevel();
    CMedDoc& doc = Doc();
    doc.m_EditMode = EDITMODE_TERRAIN;
    doc.m_TerrainTool = TERRAINTOOL_FLATTEN;
    UseBrush(5, 5);
    doc.m_CurrentBrush.m_Rate = 1.0f;
    SetStored([](uint32_t x, uint32_t) { return 0.25f * static_cast<float>(x); });
    const auto stroke = [this](const std::vector<V_Vector>& points)
    {
        Frame();
        for (int pass = 0; pass < 4; ++pass)
        {
            for (const V_Vector& point : points)
                Tick(ScreenOf(point), true);
            Tick(ScreenOf(points.back()), false);
        }
    };
    std::vector<V_Vector> upTheRamp;
    for (float x = 28.0f; x <= 36.0f; x += 1.0f)
        upTheRamp.emplace_back(x, 32.0f, 0.25f * x);
    stroke(upTheRamp);
    EXPECT_NEAR(Ground().GetHeightAt(36.0f, 32.0f), 7.0f, 0.75f);
    EXPECT_NEAR(Ground().GetHeightAt(32.0f, 32.0f), 7.0f, 0.75f);

    doc.m_ConstrainHeightOn = true;
    doc.m_ConstrainHeight = 2.0f;
    stroke({V_Vector(20.0f, 40.0f, 5.0f), V_Vector(22.0f, 40.0f, 5.5f), V_Vector(24.0f, 40.0f, 6.0f)});
    EXPECT_NEAR(Ground().GetHeightAt(22.0f, 40.0f), 2.0f, 0.75f);
    EXPECT_NEAR(Ground().GetHeightAt(24.0f, 40.0f), 2.0f, 0.75f);
}

// The texture brush paints on the press and then only where the cursor reached another point.
TEST_F(RasterViewInput, ATextureBrushHeldStillPaintsOnce)
{
    StartLevel();
    CMedDoc& doc = Doc();
    doc.m_EditMode = EDITMODE_TERRAIN;
    doc.m_TerrainTool = TERRAINTOOL_TEXTURE;
    doc.m_CurrentTexture = 1;
    UseBrush(3, 3);
    const auto stroke = [this](const std::vector<V_Vector>& points)
    {
        Frame();
        for (const V_Vector& point : points)
            Tick(ScreenOf(point), true);
        Tick(ScreenOf(points.back()), false);
    };
    const V_Vector at(30.0f, 30.0f, 0.0f);
    stroke({at, at, at, at});
    CMedDoc::HistoryNode* pStill = doc.GetCurrentHistoryNode();
    ASSERT_NE(pStill, nullptr);
    ASSERT_NE(pStill->element, nullptr);
    EXPECT_EQ(pStill->element->m_ChildCmds.GetSize(), 0u);

    stroke({V_Vector(30.0f, 34.0f, 0.0f), V_Vector(34.0f, 38.0f, 0.0f), V_Vector(38.0f, 42.0f, 0.0f)});
    ASSERT_NE(doc.GetCurrentHistoryNode(), pStill);
    EXPECT_EQ(doc.GetCurrentHistoryNode()->element->m_ChildCmds.GetSize(), 2u);
}

// In the select sub-mode a patch follows the cursor in whole vertex steps, stops at the layer's edge and where it
// would overlap another patch (sharing an edge is allowed), and its release is one undoable move.
TEST_F(RasterViewInput, APatchDragStopsAtTheEdgeAndAtOtherPatchesAndIsOneUndoableMove)
{
    StartLevel();
    CMedDoc& doc = Doc();
    doc.m_EditMode = EDITMODE_TERRAIN;
    doc.m_PlaceSelectMode = 2;
    // High above the map's centre, so that the whole map is in view.
    LookAt(V_Vector(32.0f, 30.0f, 90.0f), V_Vector(32.0f, 32.0f, 0.0f));
    Editor_Terrain& top = *doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP);
    ASSERT_TRUE(top.PlaceHyperTerrainPatch(&doc, 8.0f, 24.0f, 8, -0.001f, 0));
    ASSERT_TRUE(top.PlaceHyperTerrainPatch(&doc, 32.0f, 24.0f, 8, -0.001f, 0));
    ASSERT_TRUE(top.PlaceHyperTerrainPatch(&doc, 48.0f, 40.0f, 8, -0.001f, 0));
    V_HyperTerrain2Layer& patches = *top.GetHyperTerrainLayer();
    const auto drag = [this](float fromX, float fromY, float toX, float toY)
    {
        Frame();
        Tick(ScreenOf(V_Vector(fromX, fromY, 0.0f)), false);
        for (int step = 0; step <= 10; ++step)
        {
            const float t = static_cast<float>(step) / 10.0f;
            Tick(ScreenOf(V_Vector(fromX + (toX - fromX) * t, fromY + (toY - fromY) * t, 0.0f)), true);
        }
        Tick(ScreenOf(V_Vector(toX, toY, 0.0f)), false);
    };

    CMedDoc::HistoryNode* pBefore = doc.GetCurrentHistoryNode();
    V_HyperTerrain2* pDragged = patches.GetPatchAt(12.0f, 28.0f);
    ASSERT_NE(pDragged, nullptr);
    drag(12.0f, 28.0f, 32.0f, 28.0f);
    EXPECT_EQ(pDragged->GetX(), 24.0f) << "touching the patch at 32, not over it";
    EXPECT_EQ(pDragged->GetY(), 24.0f);
    EXPECT_EQ(doc.m_pSelectedPatch, pDragged);
    EXPECT_EQ(doc.m_pDraggedPatch, nullptr);
    ASSERT_NE(doc.GetCurrentHistoryNode(), pBefore);
    EXPECT_EQ(doc.GetCurrentHistoryNode()->prev, pBefore);
    EXPECT_TRUE(doc.GetCurrentHistoryNode()->element->m_Name.IsEqual(V_String(u"Move HyperTerrain Patch Grid")));
    doc.Undo();
    EXPECT_EQ(pDragged->GetX(), 8.0f);
    doc.Redo();
    EXPECT_EQ(pDragged->GetX(), 24.0f);

    V_HyperTerrain2* pNearEdge = patches.GetPatchAt(52.0f, 44.0f);
    ASSERT_NE(pNearEdge, nullptr);
    drag(52.0f, 44.0f, 63.0f, 44.0f);
    EXPECT_EQ(pNearEdge->GetX(), 56.0f) << "its far side on the layer's edge";
}

// A patch out of view while nothing is edited is drawn once the camera turns to it: each frame fills the patches'
// mesh from the patches then in view.
TEST_F(RasterViewInput, APatchThatComesIntoViewIsDrawnWithoutAnEdit)
{
    StartLevel();
    CMedDoc& doc = Doc();
    doc.m_ShowHyperTerrain = true;
    const V_Vector patchEye(52.0f, 34.0f, 12.0f);
    const V_Vector patchCentre(52.0f, 44.0f, 0.0f);
    LookAt(patchEye, patchCentre);
    const std::vector<DWORD> bare = DrawFrame("hyper-terrain-patch-bare");

    // Placed while the camera looks elsewhere: the frame after it fills the mesh without the patch.
    LookAt(V_Vector(12.0f, 2.0f, 12.0f), V_Vector(12.0f, 14.0f, 0.0f));
    Editor_Terrain& top = *doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP);
    ASSERT_TRUE(top.PlaceHyperTerrainPatch(&doc, 48.0f, 40.0f, 8, 0.25f, 0));
    V_HyperTerrain2Layer& patches = *top.GetHyperTerrainLayer();
    V_HyperTerrain2* pPatch = patches.GetPatchAt(52.0f, 44.0f);
    ASSERT_NE(pPatch, nullptr);
    Frame();
    EXPECT_EQ(patches.GetDrawList().FindPtr(pPatch), nullptr);

    LookAt(patchEye, patchCentre);
    const std::vector<DWORD> frame = DrawFrame("hyper-terrain-patch-into-view");
    EXPECT_NE(patches.GetDrawList().FindPtr(pPatch), nullptr);
    // Beside the patch's middle, where the view marks the point under the cursor.
    const CPoint centre = ScreenOf(V_Vector(50.0f, 42.0f, Ground().GetHeightAt(50.0f, 42.0f) + 0.25f));
    const size_t at = static_cast<size_t>(centre.y) * kViewWidth + static_cast<size_t>(centre.x);
    // The patch covers the ground there: the green of the checkered ground is gone.
    const auto green = [](DWORD pixel) { return static_cast<int32_t>((pixel >> 8) & 0xFF); };
    EXPECT_GT(green(bare[at]) - green(frame[at]), 40) << std::hex << bare[at] << " then " << frame[at];
}

// The colour dropper takes the colour of a shown patch under the cursor; hidden, or beside the patch, the ground's.
// The paint colour keeps red in its lowest byte.
TEST_F(RasterViewInput, TheDropperTakesAShownPatchsColourAndElseTheGrounds)
{
    StartLevel();
    CMedDoc& doc = Doc();
    doc.m_EditMode = EDITMODE_TERRAIN;
    doc.m_TerrainTool = TERRAINTOOL_DROPPER;
    Editor_Terrain& top = *doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP);
    ASSERT_TRUE(top.PlaceHyperTerrainPatch(&doc, 24.0f, 24.0f, 8, -0.001f, 0));
    V_HyperTerrain2Layer& patches = *top.GetHyperTerrainLayer();
    for (float y = 24.0f; y <= 32.0f; y += 0.125f)
        for (float x = 24.0f; x <= 32.0f; x += 0.125f)
            patches.SetVertexColorAt(x, y, 0xFF102030u);
    for (uint32_t y = 16; y <= 40; ++y)
        for (uint32_t x = 16; x <= 40; ++x)
            Ground().SetDiffuseColor(x, y, V_Color(0xFF405060u));
    const struct
    {
        const char* name;
        bool shown;
        V_Vector at;
        uint32_t paint;
    } cases[] = {{"shown, on the patch", true, V_Vector(28.0f, 28.0f, 0.0f), 0xFF302010u},
                 {"hidden, on the patch", false, V_Vector(28.0f, 28.0f, 0.0f), 0xFF605040u},
                 {"shown, beside the patch", true, V_Vector(20.0f, 28.0f, 0.0f), 0xFF605040u}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        doc.m_ShowHyperTerrain = c.shown;
        doc.m_PaintColor = 0;
        Frame();
        Click(c.at);
        EXPECT_EQ(doc.m_PaintColor, c.paint);
    }
}

// The brush preview: red spheres under the brush; with the slope tool the ones along the slope's direction from
// the pick turn yellow, on the side the slope rises toward. The dropper shows no preview.
TEST_F(RasterViewInput, TheSlopeToolsPreviewMarksTheLineTheSlopeRisesAlong)
{
    StartLevel();
    CMedDoc& doc = Doc();
    doc.m_EditMode = EDITMODE_TERRAIN;
    UseBrush(7, 7);
    LookAt(V_Vector(32.0f, 31.0f, 20.0f), V_Vector(32.0f, 32.0f, 0.0f));
    Frame();
    const CPoint centreOnScreen = ScreenOf(V_Vector(32.0f, 32.0f, 0.0f));
    // Yellow and red pixels of a frame, and the mean x of the yellow ones.
    struct Colours
    {
        size_t yellow = 0;
        size_t red = 0;
        double yellowX = 0.0;
    };
    const auto frame = [&](uint32_t tool, float direction, const char* png)
    {
        doc.m_TerrainTool = tool;
        doc.m_SlopeDirection = direction;
        Frame();
        Tick(CPoint(centreOnScreen.x + 1, centreOnScreen.y), false);
        Tick(centreOnScreen, false);
        Colours colours;
        const std::vector<DWORD> pixels = DrawFrame(png);
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            const uint32_t r = (pixels[i] >> 16) & 0xFFu, g = (pixels[i] >> 8) & 0xFFu, b = pixels[i] & 0xFFu;
            if (r > 200 && g > 200 && b < 60)
            {
                ++colours.yellow;
                colours.yellowX += static_cast<double>(i % kViewWidth);
            }
            else if (r > 200 && g < 60 && b < 60)
                ++colours.red;
        }
        if (colours.yellow > 0)
            colours.yellowX /= static_cast<double>(colours.yellow);
        return colours;
    };
    const Colours none = frame(TERRAINTOOL_DROPPER, 0.0f, "brush-preview-dropper");
    const Colours raise = frame(TERRAINTOOL_RAISE, 0.0f, "brush-preview-raise");
    EXPECT_GT(raise.red, none.red + 100);
    EXPECT_LE(raise.yellow, none.yellow);
    const Colours east = frame(TERRAINTOOL_SLOPE, 0.0f, "brush-preview-slope-east");
    const Colours west = frame(TERRAINTOOL_SLOPE, 3.14159265f, "brush-preview-slope-west");
    EXPECT_GT(east.yellow, none.yellow + 20);
    EXPECT_GT(west.yellow, none.yellow + 20);
    EXPECT_GT(east.yellowX, static_cast<double>(centreOnScreen.x));
    EXPECT_LT(west.yellowX, static_cast<double>(centreOnScreen.x));
}

// Paths of two nodes each flying over the map; the test's clock stands still and moves only when told.
class PathPreview : public RasterViewInput
{
protected:
    void TearDown() override
    {
        Win32SetTestTicksFrozen(false);
        Win32SetTestTickOffset(0);
        RasterViewInput::TearDown();
    }

    void AddPath(Editor_CameraPath& path, const V_Vector& firstEye, const V_Vector& lastEye, uint32_t numNodes = 2)
    {
        const V_Vector eyes[] = {firstEye, lastEye};
        for (uint32_t i = 0; i < numNodes; ++i)
        {
            m_Nodes.push_back(std::make_unique<Editor_CameraPathNode>());
            m_Nodes.back()->m_Eye = eyes[i];
            m_Nodes.back()->m_Target = eyes[i] + V_Vector(0.0f, 20.0f, -20.0f);
            path.m_NodeList.AddTail(m_Nodes.back().get());
        }
        path.m_TotalTime = 1000;
        path.RebuildSplines(true);
        m_Queue.AddTail(&path);
    }

    void AdvanceClock(DWORD ms)
    {
        m_Clock += ms;
        Win32SetTestTickOffset(m_Clock);
    }

    std::vector<std::unique_ptr<Editor_CameraPathNode>> m_Nodes;
    V_PointerList<Editor_CameraPath> m_Queue;
    DWORD m_Clock = 0;
};

TEST_F(PathPreview, TwoPathsPlayOneAfterTheOtherAndTheCameraEndsOnTheLastNodeOfTheSecond)
{
    StartLevel();
    Editor_CameraPath first;
    Editor_CameraPath second;
    AddPath(first, V_Vector(10.0f, 10.0f, 30.0f), V_Vector(20.0f, 10.0f, 30.0f));
    AddPath(second, V_Vector(40.0f, 10.0f, 30.0f), V_Vector(50.0f, 10.0f, 30.0f));
    Win32SetTestTicksFrozen(true);
    m_View.StartPathPreview(m_Queue);
    ASSERT_TRUE(m_View.m_PlayingCameraPath);

    AdvanceClock(500);
    m_View.PlayCameraPath(&Doc());
    EXPECT_GT(Eye().x, 10.0f);
    EXPECT_LT(Eye().x, 20.0f);
    // While the preview plays the mouse does nothing.
    const V_Vector eyeWhilePlaying = Eye();
    m_View.PollInput(Sample(false, 10, 10, true));
    m_View.WheelCamera(120, false, false);
    EXPECT_EQ(Eye().x, eyeWhilePlaying.x);
    EXPECT_EQ(Eye().z, eyeWhilePlaying.z);

    AdvanceClock(600); // the first path is over: the second starts on the next tick
    m_View.PlayCameraPath(&Doc());
    EXPECT_EQ(m_View.m_PreviewPaths.GetSize(), 1u);
    AdvanceClock(500);
    m_View.PlayCameraPath(&Doc());
    EXPECT_GT(Eye().x, 40.0f);
    EXPECT_LT(Eye().x, 50.0f);
    AdvanceClock(500);
    m_View.PlayCameraPath(&Doc());
    EXPECT_FALSE(m_View.m_PlayingCameraPath);
    EXPECT_EQ(Eye().x, 50.0f);
    EXPECT_EQ(Target().y, 30.0f);
}

TEST_F(PathPreview, APathOfOneNodeStopsThePreviewWithoutMovingTheCamera)
{
    StartLevel();
    Editor_CameraPath lonely;
    Editor_CameraPath never;
    AddPath(lonely, V_Vector(10.0f, 10.0f, 30.0f), V_Vector(), 1);
    AddPath(never, V_Vector(40.0f, 10.0f, 30.0f), V_Vector(50.0f, 10.0f, 30.0f));
    Win32SetTestTicksFrozen(true);
    const V_Vector eye = Eye();
    m_View.StartPathPreview(m_Queue);
    AdvanceClock(100);
    m_View.PlayCameraPath(&Doc());
    EXPECT_FALSE(m_View.m_PlayingCameraPath);
    EXPECT_EQ(m_View.m_PreviewPaths.GetSize(), 0u);
    EXPECT_EQ(Eye().x, eye.x);
    EXPECT_EQ(Eye().y, eye.y);
}
} // namespace
