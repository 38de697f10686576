// The Lakes mode through the 3D view's input, without a display: a Paint Water stroke made tick by tick is one
// history entry whose undo gives back the ground, the lakes and the frame; a brush too small for a lake, or no
// ground, is told and spends the click; Ctrl swaps the translucency tools; the mouse ripples only lake water. The
// lake property sheet's preview, once cancelled, leaves the ground, its bed and the frame, water and all, as they
// were.

#include "RasterViewLevelFixture.h"
#include "TerrainLayerBits.h"
#include "game/Level.h"

#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lakes/LakePropertiesEdit.h"
#include "editor/lakes/SmoothLakeAlphaCmd.h"
#include "editor/resources/EditorResources.h"

#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/water/V_Water.h"
#include "win32/Win32Time.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// Adds lake helpers to the level fixture: StartLakes opens a level in the Lakes mode, Stroke and
// the inherited Tick drive the view's input, and Vertices takes copies of the ground for
// comparison before and after. The tests also write document and view fields directly when they
// need a state that the cursor alone would not give.
class RasterViewLakeInput : public RasterViewLevelFixture
{
protected:
    V_Terrain& Ground() { return *Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP); }

    // The tool numbers are those the cases below rely on: 0 paints lakes, 1 paints translucency, 2
    // smooths it and 3 roughens it, with Ctrl swapping the last two. The level has to be started
    // before Doc() is configured, and the brush is set last, always with a rate of 0.5, so a test
    // wanting another rate must write it after this call.
    void StartLakes(uint32_t tool, uint32_t brushWidth, uint32_t brushHeight)
    {
        // The lake messages come from the string table.
        RegisterEditorResources();
        StartLevel();
        CMedDoc& doc = Doc();
        doc.m_EditMode = EDITMODE_LAKES;
        doc.m_LakeTool = tool;
        doc.m_BrushFootprintMode = 0;
        UseBrush(brushWidth, brushHeight);
    }

    // Size and rate are written before BuildWeights, so the weights are built with the new values
    // in place. The footprint already held by the document is not touched here.
    void UseBrush(uint32_t width, uint32_t height)
    {
        MedBrush& brush = Doc().m_CurrentBrush;
        brush.m_Width = width;
        brush.m_Height = height;
        brush.m_Rate = 0.5f;
        brush.BuildWeights();
    }

    // Copies the whole vertex array, across times deep entries starting at vertex 0, so a snapshot
    // stays as it was while the ground is edited. The tests compare two of these byte by byte.
    std::vector<V_TerrainVertex> Vertices()
    {
        V_Terrain& ground = Ground();
        return std::vector<V_TerrainVertex>(ground.GetVertex(0),
                                            ground.GetVertex(0) + ground.GetNumVertsAcross() * ground.GetNumVertsDeep());
    }

    // A press held for the ticks given (the cursor moving a little each tick), then the release.
    void Stroke(int32_t ticks, const InputKeys& keys = {})
    {
        // For 3 ticks the button is held at offsets 0, 3 and 6 pixels from the centre, and the
        // release comes at 9. The release has its own tick because it is what ends the stroke and
        // builds the lake's water.
        for (int32_t tick = 0; tick < ticks; ++tick)
            Tick(CPoint(kViewCentreX + 3 * tick, kViewCentreY), true, keys);
        Tick(CPoint(kViewCentreX + 3 * ticks, kViewCentreY), false, keys);
    }

    // Lakes are freed while the document is still there, ahead of the base teardown. The null
    // check covers a test that stopped before it had a document.
    void TearDown() override
    {
        if (m_Doc)
            m_Doc->m_WaterManager.FreeAllLakes();
        RasterViewLevelFixture::TearDown();
    }
};
} // namespace

TEST_F(RasterViewLakeInput, AThreeTickPaintWaterStrokeIsOneEntryWhoseUndoGivesBackGroundLakesAndFrame)
{
    StartLakes(0, 6, 6);
    CMedDoc& doc = Doc();
    // The button is up, so this tick lays a footprint without painting. The snapshots that follow
    // include that footprint, which the undo is expected to bring back.
    Tick(CPoint(kViewCentreX - 1, kViewCentreY), false);
    const std::vector<V_TerrainVertex> before = Vertices();
    const std::vector<uint8_t> buffersBefore = LayerBufferBytes(Ground());
    const std::vector<BrushFootprintEntry> footprintBefore(doc.m_BrushFootprint,
                                                           doc.m_BrushFootprint + doc.m_NumBrushFootprint);
    const uint32_t footprint = doc.m_NumBrushFootprint;
    // Frames are drawn with an empty footprint so that the brush cannot make them differ. Only the
    // count is cleared; the entries stay in the array, and putting the count back restores the
    // footprint.
    doc.m_NumBrushFootprint = 0;
    const std::vector<DWORD> frameBefore = DrawFrame("editor-view-lake-before");
    doc.m_NumBrushFootprint = footprint;
    CMedDoc::HistoryNode* pBefore = doc.GetCurrentHistoryNode();

    // The stroke is written out instead of calling Stroke, because the lake has to be examined
    // after the third tick but before the release.
    for (int32_t tick = 0; tick < 3; ++tick)
        Tick(CPoint(kViewCentreX + 3 * tick, kViewCentreY), true);
    ASSERT_NE(doc.GetCurrentHistoryNode(), pBefore);
    // If each tick had added its own entry, prev would be the second tick's node and not the one
    // from before the stroke.
    EXPECT_EQ(doc.GetCurrentHistoryNode()->prev, pBefore) << "one entry";
    EXPECT_EQ(doc.GetCurrentHistoryNode()->element->m_Name, V_String(u"Paint Lakes"));
    EXPECT_EQ(doc.GetCurrentHistoryNode()->element->m_ChildCmds.GetSize(), 2u);
    ASSERT_EQ(doc.m_WaterManager.GetUsedList().GetSize(), 1u) << "the later ticks paint into the first tick's lake";
    Editor_Water& lake = *doc.m_WaterManager.GetUsedList().GetHeadNode()->element;
    EXPECT_EQ(lake.GetLakeID(), 1u);
    EXPECT_EQ(lake.m_Name, V_String(u"Lake 1"));
    EXPECT_EQ(lake.GetWaterObject(), nullptr) << "no water is built while the stroke goes on";
    Tick(CPoint(kViewCentreX + 9, kViewCentreY), false);
    EXPECT_NE(lake.GetWaterObject(), nullptr) << "the release builds it";
    doc.m_NumBrushFootprint = 0;
    EXPECT_NE(DrawFrame("editor-view-lake-painted"), frameBefore);

    // What the user chose since the stroke began is given back by its undo.
    const MedBrush brushBefore = doc.m_CurrentBrush;
    // The brush goes from 6x6 to 9x9 and a touched lake ID is added, so the checks after the undo
    // can tell a real restore from values that never changed.
    UseBrush(9, 9);
    m_View.m_TouchedLakeIDs.AddTail(1);
    doc.Undo();
    EXPECT_EQ(doc.GetCurrentHistoryNode(), pBefore);
    const std::vector<V_TerrainVertex> after = Vertices();
    // The sizes must agree first, since memcmp reads before.size() vertices from both arrays.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(V_TerrainVertex)), 0);
    EXPECT_TRUE(LayerBufferBytes(Ground()) == buffersBefore);
    // The lake reference taken during the stroke is not used past the undo: the used list is empty
    // now, and after the redo the lake is looked up in the list afresh.
    EXPECT_TRUE(doc.m_WaterManager.GetUsedList().IsEmpty());
    EXPECT_TRUE(m_View.m_TouchedLakeIDs.IsEmpty());
    EXPECT_EQ(doc.m_CurrentBrush.m_Width, brushBefore.m_Width);
    ASSERT_EQ(doc.m_NumBrushFootprint, footprintBefore.size());
    for (size_t i = 0; i < footprintBefore.size(); ++i)
        EXPECT_EQ(doc.m_BrushFootprint[i].m_VertexIndex, footprintBefore[i].m_VertexIndex);
    doc.m_NumBrushFootprint = 0;
    EXPECT_TRUE(DrawFrame("editor-view-lake-undone") == frameBefore);

    // Redo paints the same lake again, with its ID.
    doc.Redo();
    ASSERT_EQ(doc.m_WaterManager.GetUsedList().GetSize(), 1u);
    EXPECT_EQ(doc.m_WaterManager.GetUsedList().GetHeadNode()->element->GetLakeID(), 1u);
}

TEST_F(RasterViewLakeInput, ABrushTooSmallOrNoGroundIsToldOnceAndTheClickIsSpent)
{
    struct Case
    {
        const char* name;
        uint32_t width, height;
        bool ground;
        const char16_t* message; // null: a lake is painted
    };
    // The first two cases fail on one dimension each, and 4x4 is the smallest brush that passes.
    // The last case breaks both rules and expects the size message, which fixes the order: size is
    // checked before ground.
    const Case cases[] = {
        {"3 x 8", 3, 8, true, u"Your brush needs to be at least 4x4 to make a lake"},
        {"8 x 3", 8, 3, true, u"Your brush needs to be at least 4x4 to make a lake"},
        {"4 x 4 paints", 4, 4, true, nullptr},
        {"4 x 4 over nothing", 4, 4, false, u"Terrain must be present to make a lake"},
        {"2 x 2 over nothing", 2, 2, false, u"Your brush needs to be at least 4x4 to make a lake"},
    };
    StartLakes(0, 4, 4);
    CMedDoc& doc = Doc();
    Tick(CPoint(kViewCentreX - 1, kViewCentreY), false);
    const uint32_t footprint = doc.m_NumBrushFootprint;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UseBrush(c.width, c.height);
        // With nothing under the brush the handler is reached as with no ground.
        doc.m_NumBrushFootprint = c.ground ? footprint : 0;
        CMedDoc::HistoryNode* pBefore = doc.GetCurrentHistoryNode();
        // The expected box and its answer are registered before the handler runs, as the handler
        // shows the box during the call.
        if (c.message != nullptr)
            VorneTest::ExpectBox(u"ZYNEditor", c.message, IDOK);
        RV_InputState press;
        press.m_LeftButton = true;
        // The handler is called without going through Tick, so the view's button state is set by
        // hand to match the press.
        m_View.m_LeftButtonWasDown = true;
        m_View.OnLakesInput(press);
        EXPECT_EQ(doc.GetCurrentHistoryNode() != pBefore, c.message == nullptr);
        EXPECT_EQ(m_View.m_IgnoreButtonsOnce, c.message != nullptr) << "the press is spent";
        // No release tick runs between cases, so both flags are cleared here. Otherwise a spent
        // click or an open stroke would carry over into the next case.
        m_View.m_IgnoreButtonsOnce = false;
        m_View.m_StrokeHasEntry = false;
    }
    // Four of the five cases carry a message. The count is cumulative, so the one further box
    // below brings it to 5.
    EXPECT_EQ(VorneTest::CountBoxes(u"ZYNEditor"), 4u);

    // The spent click shows no second box on the next tick, which sees the button up.
    UseBrush(3, 8);
    VorneTest::ExpectBox(u"ZYNEditor", u"at least 4x4", IDOK);
    Tick(CPoint(kViewCentreX, kViewCentreY), true);
    // The button is still held on this tick, yet the view records it as up, which is why no second
    // box appears.
    Tick(CPoint(kViewCentreX + 1, kViewCentreY), true);
    EXPECT_FALSE(m_View.m_LeftButtonWasDown);
    Tick(CPoint(kViewCentreX + 2, kViewCentreY), false);
    EXPECT_EQ(VorneTest::CountBoxes(u"ZYNEditor"), 5u);
}

TEST_F(RasterViewLakeInput, CtrlSwapsSmoothingAndRougheningAndTheRateGivesTheCentreWeight)
{
    StartLakes(2, 5, 5);
    CMedDoc& doc = Doc();
    // Set after StartLakes, which writes 0.5. A rate of 0.755 makes 75.5 percent, and the expected
    // weight of 75 shows that the fraction is dropped; rounding would give 76.
    doc.m_CurrentBrush.m_Rate = 0.755f;
    Tick(CPoint(kViewCentreX - 1, kViewCentreY), false);
    // Each pair of tool and Ctrl is checked by the name its history entry records. Names are
    // compared whole, so the spelling here must match the command's exactly.
    const struct
    {
        uint32_t tool;
        bool ctrl;
        const char16_t* recorded;
    } cases[] = {
        {2, false, u"Smooth Water Translucency"}, {2, true, u"Rougen Water Translucency"},
        {3, false, u"Rougen Water Translucency"}, {3, true, u"Smooth Water Translucency"},
        {1, false, u"Paint Water Translucency"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tool " << c.tool << (c.ctrl ? " with Ctrl" : ""));
        doc.m_LakeTool = c.tool;
        InputKeys keys;
        keys.ctrl = c.ctrl;
        Stroke(2, keys);
        const UndoableCmd* pCmd = doc.GetCurrentHistoryNode()->element;
        EXPECT_EQ(pCmd->m_Name, V_String(c.recorded));
        EXPECT_EQ(pCmd->m_ChildCmds.GetSize(), 1u);
        // The weight is checked only on entries of this command type; for another type the cast
        // gives null and the check is skipped.
        if (const auto* pSmooth = dynamic_cast<const SmoothLakeAlphaCmd*>(pCmd))
            EXPECT_EQ(pSmooth->m_CentreWeight, 75);
    }
}

TEST_F(RasterViewLakeInput, TheMouseRipplesOnlyTheWaterOverALakesInteriorAndOnlyWhenItMoves)
{
    StartLakes(0, 8, 8);
    CMedDoc& doc = Doc();
    Stroke(1);
    ASSERT_EQ(doc.m_WaterManager.GetUsedList().GetSize(), 1u);
    Editor_Water& lake = *doc.m_WaterManager.GetUsedList().GetHeadNode()->element;
    V_Water* pWater = lake.GetWaterObject();
    ASSERT_NE(pWater, nullptr);
    V_Terrain& ground = Ground();
    const uint32_t across = ground.GetNumVertsAcross();
    const float resolution = ground.GetGridResolution();
    // The list points into the ground's own vertex array, so subtracting vertex 0 gives the index.
    // Column and row follow from it: with 65 vertices across, index 140 is column 10, row 2.
    const auto vertexOf = [&](const V_PointerList<V_TerrainVertex>& list)
    {
        const auto index = static_cast<uint32_t>(list.GetHeadNode()->element - ground.GetVertex(0));
        return BrushFootprintEntry{1.0f, index, index % across, index / across, 0};
    };
    const BrushFootprintEntry edge = vertexOf(lake.m_EdgeList);
    const BrushFootprintEntry interior = vertexOf(lake.m_InteriorList);
    // Column and row times the grid resolution give the position at which the water is sampled.
    const auto rippleAt = [&](const BrushFootprintEntry& entry)
    {
        return pWater->GetRippleHeightAt(static_cast<float>(entry.m_Column) * resolution,
                                         static_cast<float>(entry.m_Row) * resolution);
    };
    const float edgeBefore = rippleAt(edge);
    const float interiorBefore = rippleAt(interior);

    // The order matters: both baseline heights are read once, before the loop, so the case that
    // disturbs the water has to come last. A quiet case after it would be compared with water
    // already moving.
    const struct
    {
        const char* name;
        bool option;
        BrushFootprintEntry entry;
        int32_t moved;
        bool ripples;
    } cases[] = {
        {"option off", false, interior, 4, false},
        {"over the shore", true, edge, 4, false},
        {"a still mouse", true, interior, 0, false},
        {"over the interior", true, interior, 4, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        doc.m_RippleWaterWithMouse = c.option;
        doc.m_BrushFootprint[0] = c.entry;
        // A footprint of a single vertex makes the shore and interior cases distinct, as a wider
        // brush could cover both.
        doc.m_NumBrushFootprint = 1;
        RV_InputState hover;
        hover.m_MouseDeltaX = c.moved;
        m_View.OnLakesInput(hover);
        EXPECT_EQ(rippleAt(interior) != interiorBefore, c.ripples);
        if (!c.ripples)
            EXPECT_EQ(rippleAt(edge), edgeBefore);
    }
}

TEST_F(RasterViewLakeInput, AfterTheLakeSheetIsCancelledTheFrameIsTheFrameBeforeIt)
{
    StartLakes(0, 9, 9);
    CMedDoc& doc = Doc();
    Tick(CPoint(kViewCentreX - 1, kViewCentreY), false);
    Stroke(3);
    ASSERT_EQ(doc.m_WaterManager.GetUsedList().GetSize(), 1u);
    Editor_Water& lake = *doc.m_WaterManager.GetUsedList().GetHeadNode()->element;
    doc.m_NumBrushFootprint = 0;
    // The water surface follows the clock from frame to frame: with the clock held, two frames of one lake agree.
    Win32SetTestTicksFrozen(true);
    // The destructor thaws the clock even when an ASSERT returns from the test early, so later
    // tests do not run with it held.
    struct ThawTicks { ~ThawTicks() { Win32SetTestTicksFrozen(false); } } thaw;
    const V_Color surfaceBefore = lake.m_SurfaceColor;
    const std::vector<V_TerrainVertex> groundBefore = Vertices();
    const std::vector<DWORD> before = DrawFrame("editor-view-lake-before-sheet");

    LakePropertiesEdit edit;
    ASSERT_TRUE(edit.Begin(doc, lake.GetLakeID()));
    // What the sheet does while it is open: each change goes into the lake and shows at once.
    lake.m_BottomStartColor = V_Color(0xFFFF0000u);
    lake.m_BottomEndColor = V_Color(0xFF0000FFu);
    lake.ColorLakeBottom(&doc);
    lake.SetSurfaceColor(V_Color(0xFFFF00FFu));
    const std::vector<V_TerrainVertex> groundInSheet = Vertices();
    // Without this check the comparisons after the cancel would also pass if the preview had
    // changed nothing.
    EXPECT_NE(std::memcmp(groundInSheet.data(), groundBefore.data(), groundBefore.size() * sizeof(V_TerrainVertex)), 0)
        << "the sheet shows the new bed";

    // Cancelling takes both calls in this order: Restore puts the lake and ground back, then
    // Commit with false closes the edit.
    edit.Restore(doc);
    edit.Commit(doc, false);
    EXPECT_EQ(DrawFrame("editor-view-lake-after-cancel"), before);
    const std::vector<V_TerrainVertex> groundAfter = Vertices();
    EXPECT_EQ(std::memcmp(groundAfter.data(), groundBefore.data(), groundBefore.size() * sizeof(V_TerrainVertex)), 0);
    EXPECT_EQ(lake.m_SurfaceColor, surfaceBefore);
    EXPECT_NE(lake.GetWaterObject(), nullptr) << "the water is built again";
}
