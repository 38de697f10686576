// What the lake panel does to lakes, without its windows: a lake kept before the property sheet and put back after
// it, the sheet's result recorded as one step, and the copy buffer pasted onto one lake or onto all of them.

#include "HistorySteps.h"
#include "LakeCommandFixture.h"
#include "ScriptedMessageBoxes.h"

#include "editor/lakes/ColorLakeBottomCmd.h"
#include "editor/lakes/LakePropertiesEdit.h"
#include "editor/lakes/LakeSettingsCopy.h"

#include <string>
#include <vector>

using namespace MedTest;

namespace
{
class LakePanelEdits : public LakeCommands
{
protected:
    void SetUp() override
    {
        LakeCommands::SetUp();
        GiveViewedGround(32.0f, [](float, float) { return 10.0f; });
        StartWater();
        for (uint32_t lakeID : {1u, 2u, 3u})
        {
            Editor_Water& lake = MakeLake(lakeID, 8 * lakeID - 6, 2, 5);
            // A bed deepening across the lake, so that each colouring of it shows.
            float depth = 0.5f;
            for (auto* hNode = lake.m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next, depth += 0.2f)
                hNode->element->m_Height = lake.m_WaterLevel - depth;
        }
    }

    Editor_Water& Lake(uint32_t lakeID) { return *Doc().m_WaterManager.FindLake(lakeID); }

    // The settings the panel reads and writes, as text, so that a whole lake compares in one expectation.
    static std::u16string Settings(const Editor_Water& lake)
    {
        V_String text;
        text.Format(u"%s %08x %u %u %d %.3f %.3f %08x %08x %.1f %.1f %d %d %.3f %u %08x", lake.m_Name.GetBuffer(),
                    lake.m_SurfaceColor.GetPacked(), lake.m_ScaleFactorX, lake.m_ScaleFactorY,
                    lake.m_TextureAnimationID, static_cast<double>(lake.m_Reflectivity),
                    static_cast<double>(lake.m_Viscosity), lake.m_BottomStartColor.GetPacked(),
                    lake.m_BottomEndColor.GetPacked(), static_cast<double>(lake.m_BottomStartRange),
                    static_cast<double>(lake.m_BottomEndRange), lake.m_RipplesEnabled ? 1 : 0,
                    lake.m_RandomRipples ? 1 : 0, static_cast<double>(lake.m_RippleDampening),
                    lake.m_RippleUpdateInterval, lake.m_FogStartColor.GetPacked());
        return text.GetBuffer();
    }

    // What the property sheet does while it is open: every change goes into the lake at once, the bed's colours
    // shown on the ground.
    void EditAsTheSheetDoes(Editor_Water& lake)
    {
        lake.m_Name = u"Renamed";
        lake.SetSurfaceColor(V_Color(0xFF102030u));
        lake.m_BottomStartColor = V_Color(0xFFFF0000u);
        lake.ColorLakeBottom(&Doc());
        lake.SetRipplesEnabled(false);
        lake.SetRandomRipples(false);
        lake.SetReflectivity(0.9f);
    }

    LakeSettingsCopy CopyOf(const Editor_Water& lake)
    {
        LakeSettingsCopy copy;
        copy.CopyFrom(lake);
        return copy;
    }

    Editor_Water m_Scratch;
};
} // namespace

TEST_F(LakePanelEdits, CancellingTheSheetLeavesTheLakeAndItsBedAsTheyWereAndRecordsNothing)
{
    const std::u16string lakeBefore = Settings(Lake(2));
    const std::vector<V_TerrainVertex> groundBefore = Vertices();
    LakePropertiesEdit edit;
    ASSERT_TRUE(edit.Begin(Doc(), 2));
    EditAsTheSheetDoes(Lake(2));
    ASSERT_FALSE(SameVertices(groundBefore)) << "the sheet shows the new bed";

    edit.Restore(Doc());
    edit.Commit(Doc(), false);
    EXPECT_EQ(Settings(Lake(2)), lakeBefore);
    EXPECT_EQ(Lake(2).m_InteriorList.GetSize(), 9u);
    EXPECT_TRUE(SameVertices(groundBefore));
    EXPECT_TRUE(HistorySteps(Doc()).empty());
    EXPECT_EQ(Settings(edit.m_NewLake).substr(0, 7), u"Renamed") << "what the sheet left is kept apart";
}

TEST_F(LakePanelEdits, AcceptingTheSheetRecordsOneStepThatUndoesTheBedToo)
{
    const std::u16string lakeBefore = Settings(Lake(2));
    const std::vector<V_TerrainVertex> groundBefore = Vertices();
    LakePropertiesEdit edit;
    ASSERT_TRUE(edit.Begin(Doc(), 2));
    EditAsTheSheetDoes(Lake(2));
    const std::u16string lakeEdited = Settings(Lake(2));
    const std::vector<V_TerrainVertex> groundEdited = Vertices();

    edit.Restore(Doc());
    edit.Commit(Doc(), true);
    EXPECT_EQ(HistorySteps(Doc()), (std::vector<std::u16string>{u"Change Lake Properties [Color Lake Bottom]"}));
    EXPECT_EQ(Settings(Lake(2)), lakeEdited);
    EXPECT_TRUE(SameVertices(groundEdited));
    EXPECT_TRUE(Doc().IsModified());

    Doc().Undo();
    EXPECT_EQ(Settings(Lake(2)), lakeBefore);
    EXPECT_TRUE(SameVertices(groundBefore));
    Doc().Redo();
    EXPECT_EQ(Settings(Lake(2)), lakeEdited);
    EXPECT_TRUE(SameVertices(groundEdited));
}

TEST_F(LakePanelEdits, AcceptingAnUnchangedBedRecordsNoRecolouring)
{
    LakePropertiesEdit edit;
    ASSERT_TRUE(edit.Begin(Doc(), 1));
    Lake(1).SetReflectivity(0.5f);
    edit.Restore(Doc());
    edit.Commit(Doc(), true);
    EXPECT_EQ(HistorySteps(Doc()), (std::vector<std::u16string>{u"Change Lake Properties"}));
    EXPECT_FLOAT_EQ(Lake(1).m_Reflectivity, 0.5f);
}

TEST_F(LakePanelEdits, BeginRefusesALakeThatIsNotThere)
{
    LakePropertiesEdit edit;
    VorneTest::ExpectAssertion(u"pLake");
    EXPECT_FALSE(edit.Begin(Doc(), 9));
}

TEST_F(LakePanelEdits, PastingOntoAllLakesIsOneStepThatUndoesEveryLakeAndItsBed)
{
    Lake(1).m_BottomEndColor = V_Color(0xFF0000FFu);
    Lake(1).m_BottomEndRange = 1.0f;
    Lake(1).SetReflectivity(0.75f);
    Lake(1).m_ScaleFactorX = Lake(1).m_ScaleFactorY = 6;
    const LakeSettingsCopy copy = CopyOf(Lake(1));
    const std::u16string second = Settings(Lake(2));
    const std::u16string third = Settings(Lake(3));
    const std::vector<V_TerrainVertex> groundBefore = Vertices();

    copy.PasteToAll(Doc(), {1, 2, 3}, m_Scratch);
    // Lake 1's own bed settings are what it already had: it gets no recolouring.
    EXPECT_EQ(HistorySteps(Doc()),
              (std::vector<std::u16string>{u"Change Lake Properties [Change Lake Properties] [Color Lake Bottom] "
                                           u"[Change Lake Properties] [Color Lake Bottom]"}));
    for (uint32_t lakeID : {2u, 3u})
    {
        SCOPED_TRACE(lakeID);
        EXPECT_FLOAT_EQ(Lake(lakeID).m_Reflectivity, 0.75f);
        EXPECT_EQ(Lake(lakeID).m_ScaleFactorY, 6u);
        EXPECT_EQ(Lake(lakeID).m_BottomEndColor.GetPacked(), 0xFF0000FFu);
        EXPECT_EQ(Lake(lakeID).m_Name, V_String(lakeID == 2 ? u"Lake 2" : u"Lake 3")) << "names are not copied";
    }
    EXPECT_FALSE(SameVertices(groundBefore));

    Doc().Undo();
    EXPECT_EQ(Settings(Lake(2)), second);
    EXPECT_EQ(Settings(Lake(3)), third);
    EXPECT_TRUE(SameVertices(groundBefore));
}

TEST_F(LakePanelEdits, EqualBedSettingsRecordNoRecolouringAndAScaleFactorOfZeroIsNotCopied)
{
    LakeSettingsCopy copy = CopyOf(Lake(1));
    copy.m_ScaleFactor = 0;
    copy.m_SurfaceColor = V_Color(0xFF445566u);
    Lake(2).m_ScaleFactorX = Lake(2).m_ScaleFactorY = 7;
    ASSERT_TRUE(copy.Paste(Doc(), 2, m_Scratch, false));
    EXPECT_EQ(HistorySteps(Doc()), (std::vector<std::u16string>{u"Change Lake Properties"}));
    EXPECT_EQ(Lake(2).m_SurfaceColor.GetPacked(), 0xFF445566u);
    EXPECT_EQ(Lake(2).m_ScaleFactorX, 7u);
    EXPECT_EQ(Lake(2).m_ScaleFactorY, 7u);
}

// A listed lake that is gone is passed over; the first change kept opens the step, so the paste never joins the
// step that came before it.
TEST_F(LakePanelEdits, PastingOntoAllPassesOverAGoneLakeAndStillMakesItsOwnStep)
{
    ASSERT_TRUE(Run<ColorLakeBottomCmd>(3u));
    const LakeSettingsCopy copy = CopyOf(Lake(1));
    VorneTest::ExpectAssertion(u"pWater");
    copy.PasteToAll(Doc(), {9, 2}, m_Scratch);
    EXPECT_EQ(HistorySteps(Doc()), (std::vector<std::u16string>{u"Color Lake Bottom", u"Change Lake Properties"}));
}
