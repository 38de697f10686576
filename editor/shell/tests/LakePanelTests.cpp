// The Lakes mode's panel on the running editor: the lake list and its context menu, the tool choice, the property
// sheet and the water-level dialog, the copy buffer, and Reset Water Translucency.

#include "EditorShellFixture.h"
#include "ScriptedMessageBoxes.h"

#include "../../tests/LakeFootprint.h"

#include "editor/lakes/ChangeLakePropsCmd.h"
#include "editor/lakes/EditLakeView.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lakes/LakePropsSheet.h"
#include "editor/lakes/SetWaterLevelDialog.h"
#include "editor/resources/LakePanelResources.h"
#include "editor/terrain/Editor_Terrain.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include "mfc/dialogs/AfxDialogAnswers.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
// The command the next context menu picks, and how many menus were shown.
UINT s_LakeMenuAnswer = 0;
// File-level because the popup hook's lambda captures nothing. SetUp sets it back to 0, since a
// static outlives each test. s_LakeMenuAnswer needs no reset there, as RightClickAt sets it before
// each click.
int s_LakeMenusShown = 0;

// Each test starts in the Lakes mode on a new, unmodified level with lakes 2, 10 and 11. They
// start at columns 4, 16 and 28 and are six vertices wide, so they cover columns 4 to 9, 16 to 21
// and 28 to 33 and do not overlap. The IDs have one and two digits, so that sorting by text and
// sorting by number give different orders.
class LakePanelTest : public EditorNewLevelTest
{
protected:
    // The order matters: the lakes are made before the mode is entered, so the panel finds them
    // when it fills its list, and the modified flag is cleared last, so a later IsModified answers
    // for the test's own edits and not for this preparation.
    void SetUp() override
    {
        EditorNewLevelTest::SetUp();
        m_pDoc = StartOnLevel();
        ASSERT_NE(m_pDoc, nullptr);
        for (const auto& [lakeID, column] : {std::pair{2u, 4u}, std::pair{10u, 16u}, std::pair{11u, 28u}})
            MakeLake(lakeID, column);
        s_LakeMenusShown = 0;
        AfxSetPopupMenuAnswer(
            [](CMenu*) -> UINT
            {
                ++s_LakeMenusShown;
                return s_LakeMenuAnswer;
            });
        EnterLakesMode();
        m_pDoc->SetModifiedFlag(FALSE);
    }

    // The modal hooks hold lambdas that refer to locals of a finished test or helper, so both
    // hooks are taken out before the base class shuts the editor down.
    void TearDown() override
    {
        AfxRunWhenModal(nullptr);
        AfxSetPopupMenuAnswer(nullptr);
        EditorNewLevelTest::TearDown();
    }

    V_Terrain& Ground() { return *m_pDoc->m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP); }

    // A lake of six by six vertices from the column, named by its ID, its bed deepening to 2.1 below the water.
    void MakeLake(uint32_t lakeID, uint32_t column)
    {
        // The helpers that use ASSERT return void, because gtest's ASSERT macros leave the
        // function with a plain return.
        Editor_Water* pLake = m_pDoc->m_WaterManager.CreateLakeWithID(lakeID);
        ASSERT_NE(pLake, nullptr);
        m_pDoc->m_WaterManager.InitNewLake(pLake);
        pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
        const std::vector<BrushFootprintEntry> footprint = MedTest::SquareFootprint(Ground(), column, 4, 6);
        pLake->CreateFromBrush(footprint.data(), m_pDoc, nullptr, static_cast<uint32_t>(footprint.size()));
        // Each interior vertex lies a tenth deeper than the one before it in the list: 0.5, 0.6,
        // 0.7 and so on below the water. The heights are written straight into the elements after
        // the brush made the lake, so Rebuild has to follow.
        float depth = 0.5f;
        for (auto* hNode = pLake->m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next, depth += 0.1f)
            hNode->element->m_Height = pLake->m_WaterLevel - depth;
        pLake->Rebuild(m_pDoc);
    }

    // Called again after a change of mode as well: the left pane then holds another panel, and
    // m_pPanel must be fetched anew before a test uses it. The cast gives null when the pane shows
    // some other mode's view.
    void EnterLakesMode()
    {
        g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_LAKES);
        MfcTest::Pump();
        m_pPanel = dynamic_cast<CEditLakeView*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
        ASSERT_NE(m_pPanel, nullptr);
    }

    // The lake must exist, as the result of FindLake is dereferenced unchecked. The reference is
    // to the document's own lake, so tests can change its fields directly, without a command or a
    // history step.
    Editor_Water& Lake(uint32_t lakeID) { return *m_pDoc->m_WaterManager.FindLake(lakeID); }

    // The list's entries with their lake IDs.
    std::vector<std::u16string> Entries()
    {
        // Text and item data are joined, as in "Lake 10=10", so one comparison covers the order,
        // the names and the lake each entry stands for. An entry that moved without its ID would
        // show up here.
        std::vector<std::u16string> entries;
        CListBox& list = m_pPanel->m_LakeList;
        for (int i = 0; i < list.GetCount(); ++i)
        {
            CString text;
            list.GetText(i, text);
            entries.push_back(std::u16string(text.GetString()) + u"=" +
                              Number(static_cast<uint32_t>(list.GetItemData(i))));
        }
        return entries;
    }

    static std::u16string Number(uint32_t value)
    {
        V_String text;
        text.SetUnsigned(value);
        return text.GetBuffer();
    }

    // A right click at a point of the list, in list coordinates, answered with the command: the button's press
    // and release reach the list as the window system delivers them, and the panel hears the menu request.
    void RightClickAt(CPoint inList, UINT command)
    {
        // The answer must be in place before the button messages, because the menu opens while
        // they are handled. A command of 0 is a menu closed without a choice, which lets a test
        // look at the click's own effect.
        s_LakeMenuAnswer = command;
        const LPARAM at = MAKELPARAM(static_cast<WORD>(inList.x), static_cast<WORD>(inList.y));
        m_pPanel->m_LakeList.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, at);
        m_pPanel->m_LakeList.SendMessage(WM_RBUTTONUP, 0, at);
        MfcTest::Pump();
    }

    // The command of the context menu on the lake's entry.
    void LakeCommand(const char16_t* name, UINT command)
    {
        // The search from -1 covers the whole list, and a missing name gives a negative index,
        // which stops here before it is used for a rectangle. The click goes to the middle of the
        // entry, so it follows the entry wherever sorting has put it.
        CListBox& list = m_pPanel->m_LakeList;
        const int entry = list.FindStringExact(-1, name);
        ASSERT_GE(entry, 0) << VorneTest::ToUtf8(name);
        CRect item;
        list.GetItemRect(entry, &item);
        RightClickAt(item.CenterPoint(), command);
    }

    // The property sheet of the lake, driven by the action, closed with the button.
    void RunProperties(const char16_t* name, const std::function<void(CLakePropsGeneral&)>& action, int closeWith)
    {
        // The hook has to be set before the command is sent: the sheet is modal, so LakeCommand
        // comes back only after the hook has run the action and pressed the button. That also
        // keeps the captured references valid. The flag makes a sheet that never opened a failure;
        // otherwise the expectations inside the action would be skipped in silence.
        bool opened = false;
        AfxRunWhenModal(
            [&](CWnd* dialog)
            {
                auto* pSheet = dynamic_cast<CLakePropsSheet*>(dialog);
                ASSERT_NE(pSheet, nullptr);
                opened = true;
                action(pSheet->m_General);
                dialog->SendMessage(WM_COMMAND, MAKEWPARAM(closeWith, BN_CLICKED), 0);
            });
        LakeCommand(name, ID_LAKE_PROPERTIES);
        EXPECT_TRUE(opened);
    }

    // Setting the text alone does not make the page take the name. It does that when the edit
    // loses the focus, so the notification is sent by hand, with the control's ID in the low word
    // and the code in the high word.
    static void TypeName(CLakePropsGeneral& page, const char16_t* name)
    {
        page.m_NameEdit.SetWindowText(name);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LAKEPROPS_NAME, EN_KILLFOCUS),
                         reinterpret_cast<LPARAM>(page.m_NameEdit.GetSafeHwnd()));
    }

    // SetPos moves a trackbar without telling its parent, so the scroll message is sent
    // separately. The position in the message is 0, so the handler has to read the trackbar
    // itself: the range test sets 1 and expects 1.0 in the lake.
    static void Scrolled(CWnd& window, CSliderCtrl& trackbar)
    {
        window.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0),
                           reinterpret_cast<LPARAM>(trackbar.GetSafeHwnd()));
    }

    // Sends what an up-down control sends before it changes its position. The position field stays
    // 0, so the step is carried by delta alone: positive for the down arrow, negative for the up
    // arrow, larger when the arrow is held.
    static void UpDown(CWnd& window, CWnd& spin, UINT id, int delta)
    {
        NMUPDOWN change = {{spin.GetSafeHwnd(), id, UDN_DELTAPOS}, 0, delta};
        window.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&change));
    }

    static std::u16string Text(CWnd& window)
    {
        CString text;
        window.GetWindowText(text);
        return text.GetString();
    }

    // The lake's settings that the sheet edits, as text.
    static std::u16string Settings(const Editor_Water& lake)
    {
        // One string makes a before-and-after comparison cover all these fields at once. Floats
        // are rounded, the ranges to a tenth and the reflectivity to a thousandth, so smaller
        // differences do not show. The water level, the fog colour and m_ScaleFactorY are not
        // included; the tests that touch them check them directly.
        V_String text;
        text.Format(u"%s %08x %08x %08x %.1f %.1f %d %d %.3f %u %u", lake.m_Name.GetBuffer(),
                    lake.m_SurfaceColor.GetPacked(), lake.m_BottomStartColor.GetPacked(),
                    lake.m_BottomEndColor.GetPacked(), static_cast<double>(lake.m_BottomStartRange),
                    static_cast<double>(lake.m_BottomEndRange), lake.m_RipplesEnabled ? 1 : 0,
                    lake.m_RandomRipples ? 1 : 0, static_cast<double>(lake.m_Reflectivity), lake.m_RippleUpdateInterval,
                    lake.m_ScaleFactorX);
        return text.GetBuffer();
    }

    // The panel shows a lake's bed by colouring the ground, so a snapshot of all vertex colours
    // tells whether an edit reached the terrain and whether Cancel or Undo took it back.
    std::vector<uint32_t> GroundColors()
    {
        std::vector<uint32_t> colors;
        for (uint32_t i = 0; i < Ground().GetNumVertsAcross() * Ground().GetNumVertsDeep(); ++i)
            colors.push_back(static_cast<const V_Terrain&>(Ground()).GetVertex(i)->m_DiffuseColor.GetPacked());
        return colors;
    }

    CMedDoc* m_pDoc = nullptr;
    CEditLakeView* m_pPanel = nullptr;
};
} // namespace

TEST_F(LakePanelTest, TheListSortsAsTextAndEachToolShowsItsOwnControls)
{
    // Text order puts "Lake 10" and "Lake 11" before "Lake 2", because the character 1 comes
    // before 2.
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Lake 10=10", u"Lake 11=11", u"Lake 2=2"}));
    MfcTest::SaveScreen("editor-lake-panel");

    // Tool 1 has two rows because the check box changes it: its trackbar is shown both times but
    // is enabled only with the fixed value on. Tool 0 shows the maximum depth alone, tool 2 the
    // reset button alone, and tool 3 the roughen range with the reset button.
    const struct
    {
        int tool;
        bool fixed;
        // Shown: use fixed value, its trackbar, maximum depth, roughen range, reset.
        bool useFixedValue, fixedValue, maxDepth, roughenRange, reset;
        bool fixedValueEnabled;
    } cases[] = {
        {0, false, false, false, true, false, false, false}, {1, false, true, true, false, false, true, false},
        {1, true, true, true, false, false, true, true},     {2, false, false, false, false, false, true, false},
        {3, false, false, false, false, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tool);
        // SetCheck and SetCurSel change the controls silently, so each is followed by the
        // notification that makes the panel act on it. The document's flag and tool number are
        // compared below to prove that both arrived.
        m_pPanel->m_UseFixedValueCheck.SetCheck(c.fixed ? BST_CHECKED : BST_UNCHECKED);
        ShellDialog::Press(m_pPanel, IDC_LAKE_USEFIXEDVALUE);
        m_pPanel->m_ToolCombo.SetCurSel(c.tool);
        m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LAKE_TOOL, CBN_CLOSEUP),
                              reinterpret_cast<LPARAM>(m_pPanel->m_ToolCombo.GetSafeHwnd()));
        EXPECT_EQ(m_pDoc->m_LakeTool, static_cast<uint32_t>(c.tool));
        EXPECT_EQ(m_pDoc->m_UseFixedLakeAlpha, c.fixed);
        EXPECT_EQ(m_pPanel->m_UseFixedValueCheck.IsWindowVisible() != FALSE, c.useFixedValue);
        EXPECT_EQ(m_pPanel->m_FixedValueSlider.IsWindowVisible() != FALSE, c.fixedValue);
        EXPECT_EQ(m_pPanel->m_FixedValueLabel.IsWindowVisible() != FALSE, c.fixedValue);
        EXPECT_EQ(m_pPanel->m_MaxDepthSlider.IsWindowVisible() != FALSE, c.maxDepth);
        EXPECT_EQ(m_pPanel->m_RoughenRangeSlider.IsWindowVisible() != FALSE, c.roughenRange);
        EXPECT_EQ(m_pPanel->m_RoughenRangeLabel.IsWindowVisible() != FALSE, c.roughenRange);
        EXPECT_EQ(m_pPanel->m_ResetTranslucencyButton.IsWindowVisible() != FALSE, c.reset);
        // The enabled state is compared just where the trackbar is shown, which is in the two rows
        // of tool 1.
        if (c.fixedValue)
            EXPECT_EQ(m_pPanel->m_FixedValueSlider.IsWindowEnabled() != FALSE, c.fixedValueEnabled);
    }
    MfcTest::SaveScreen("editor-lake-panel-roughen");
}

TEST_F(LakePanelTest, ARightClickBelowTheLastEntryOpensNoMenuAndOnAnEntryChoosesItFirst)
{
    CRect last;
    m_pPanel->m_LakeList.GetItemRect(m_pPanel->m_LakeList.GetCount() - 1, &last);
    // Four pixels under the last entry is still a click on the list but on no entry. No menu may
    // open, and neither the selection nor the current lake may move from -1.
    RightClickAt(CPoint(last.CenterPoint().x, last.bottom + 4), 0);
    EXPECT_EQ(s_LakeMenusShown, 0);
    EXPECT_EQ(m_pPanel->m_LakeList.GetCurSel(), -1);
    EXPECT_EQ(m_pDoc->m_WaterManager.m_CurrentLakeID, -1);

    // The menu is answered with 0, so no command runs and the choice of lake 11 comes from the
    // right click itself. Its entry is at index 1, between "Lake 10" and "Lake 2".
    LakeCommand(u"Lake 11", 0);
    EXPECT_EQ(s_LakeMenusShown, 1);
    EXPECT_EQ(m_pDoc->m_WaterManager.m_CurrentLakeID, 11);
    EXPECT_EQ(m_pPanel->m_LakeList.GetCurSel(), 1);
}

TEST_F(LakePanelTest, ARenameAcceptedIsOneStepThatMovesTheEntryAndKeepsTheCurrentLake)
{
    const size_t steps = m_pDoc->m_History.GetSize();
    // "Harbour" sorts before "Lake", so the entry goes from the last place to the first. The
    // list's selection is gone afterwards, while the document still has lake 2 as its current one;
    // the two are separate states.
    RunProperties(
        u"Lake 2", [](CLakePropsGeneral& page) { TypeName(page, u"Harbour"); }, IDOK);
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Harbour=2", u"Lake 10=10", u"Lake 11=11"}));
    EXPECT_EQ(m_pPanel->m_LakeList.GetCurSel(), -1);
    EXPECT_EQ(m_pDoc->m_WaterManager.m_CurrentLakeID, 2);
    EXPECT_EQ(Lake(2).m_Name, V_String(u"Harbour"));
    // An ASSERT, because the next check reads the newest history node and means nothing if no step
    // was added.
    ASSERT_EQ(m_pDoc->m_History.GetSize(), steps + 1);
    EXPECT_EQ(V_String(m_pDoc->GetCurrentHistoryNode()->element->m_Name.GetBuffer()),
              V_String(u"Change Lake Properties"));
    EXPECT_TRUE(m_pDoc->IsModified());

    // The command moves the entry back and forth with the name.
    m_pDoc->Undo();
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Lake 10=10", u"Lake 11=11", u"Lake 2=2"}));
    m_pDoc->Redo();
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Harbour=2", u"Lake 10=10", u"Lake 11=11"}));
}

TEST_F(LakePanelTest, CancellingAfterChangingNameColoursAndRipplesPutsEverythingBackAndRecordsNothing)
{
    // The snapshots are taken before the sheet opens. The checks inside the action show that the
    // edits really reached the lake, the list and the ground; without them, a sheet that ignored
    // its controls would pass the comparison after Cancel.
    const std::u16string before = Settings(Lake(10));
    const std::vector<uint32_t> groundBefore = GroundColors();
    const size_t steps = m_pDoc->m_History.GetSize();
    RunProperties(
        u"Lake 10",
        [this, &before, &groundBefore](CLakePropsGeneral& page)
        {
            // "Marsh" sorts after "Lake", so the entry moves from index 0 to index 2 while the
            // sheet is still open. Cancel therefore has to restore the list as well as the lake.
            TypeName(page, u"Marsh");
            EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Lake 11=11", u"Lake 2=2", u"Marsh=10"}));
            EXPECT_EQ(m_pPanel->m_LakeList.GetCurSel(), 2) << "the renamed entry is chosen";
            page.m_BottomStartColor.SetColor(V_Color(0xFFFF0000u));
            page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LAKEPROPS_BOTTOMSTARTCOLOR, STN_CLICKED),
                             reinterpret_cast<LPARAM>(page.m_BottomStartColor.GetSafeHwnd()));
            page.m_SurfaceColor.SetColor(V_Color(0xFF00FF00u));
            page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LAKEPROPS_SURFACECOLOR, STN_CLICKED),
                             reinterpret_cast<LPARAM>(page.m_SurfaceColor.GetSafeHwnd()));
            page.m_RipplesCheck.SetCheck(BST_UNCHECKED);
            ShellDialog::Press(&page, IDC_LAKEPROPS_RIPPLES);
            EXPECT_NE(Settings(Lake(10)), before) << "the sheet edits the lake in place";
            EXPECT_NE(GroundColors(), groundBefore) << "and shows its bed";
        },
        IDCANCEL);
    EXPECT_EQ(Settings(Lake(10)), before);
    EXPECT_EQ(GroundColors(), groundBefore);
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Lake 10=10", u"Lake 11=11", u"Lake 2=2"}));
    EXPECT_EQ(m_pDoc->m_History.GetSize(), steps);
}

TEST_F(LakePanelTest, ANameAnotherLakeHasOrNoNameIsRefused)
{
    // Row three tests the order of the checks: with lake 11 unnamed, an empty name is reported as
    // a duplicate before it is reported as missing. Row four shows that a lake's own name is no
    // duplicate, and row five that names differing in case are different names.
    const struct
    {
        const char16_t* typed;
        const char16_t* otherLakesName; // lake 11's name first
        const char16_t* message;        // null: taken
    } cases[] = {
        {u"Lake 10", u"Lake 11", u"A lake exists with this name.  Please choose again."},
        {u"", u"Lake 11", u"A lake MUST have a name."},
        {u"", u"", u"A lake exists with this name.  Please choose again."},
        {u"Lake 2", u"Lake 11", nullptr},
        {u"lake 10", u"Lake 11", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(VorneTest::ToUtf8(c.typed));
        // The name is written past the list, so lake 11's entry keeps its old text. That does no
        // harm here, as the sheet is opened through "Lake 2", a name that Cancel restores after
        // each case.
        Lake(11).m_Name = c.otherLakesName;
        if (c.message != nullptr)
            VorneTest::ExpectBox(u"ZYNEditor", c.message, IDOK);
        RunProperties(
            u"Lake 2",
            [&c](CLakePropsGeneral& page)
            {
                TypeName(page, c.typed);
                const bool taken = c.message == nullptr;
                EXPECT_EQ(page.m_pDoc->m_WaterManager.FindLake(2)->m_Name, V_String(taken ? c.typed : u"Lake 2"));
            },
            IDCANCEL);
        EXPECT_EQ(Lake(2).m_Name, V_String(u"Lake 2"));
    }
}

TEST_F(LakePanelTest, TheSheetsRangesStepsAndFogAlphaKeepTheirLimits)
{
    // The deepest bed vertex 3.7 below the water.
    Editor_Water& lake = Lake(2);
    // The end trackbar's maximum is the larger of the whole part of the depth and the lake's end
    // range. A depth of 3.7 gives 3, so an end range of 4.0 raises the maximum to 4 and one of 2.0
    // leaves it at 3. The start trackbar stays at 3 in both cases.
    lake.m_InteriorList.GetHeadNode()->element->m_Height = lake.m_WaterLevel - 3.7f;
    for (const auto& [endRange, maximum] : {std::pair{4.0f, 4}, std::pair{2.0f, 3}})
    {
        SCOPED_TRACE(endRange);
        lake.m_BottomEndRange = endRange;
        // The lambda copies maximum under its own name because C++17 does not allow a structured
        // binding to be captured directly.
        RunProperties(
            u"Lake 2",
            [maximum = maximum](CLakePropsGeneral& page)
            {
                EXPECT_EQ(page.m_BottomEndRange.GetRangeMax(), maximum);
                EXPECT_EQ(page.m_BottomStartRange.GetRangeMax(), 3);
            },
            IDCANCEL);
    }

    lake.m_FogStartColor = V_Color(0xFFFFFFFFu);
    lake.m_ScaleFactorX = lake.m_ScaleFactorY = 8;
    RunProperties(
        u"Lake 2",
        [](CLakePropsGeneral& page)
        {
            Editor_Water& edited = *page.m_pDoc->m_WaterManager.FindLake(2);
            // End below start pulls start down with it.
            page.m_BottomStartRange.SetPos(2);
            page.m_BottomEndRange.SetPos(1);
            Scrolled(page, page.m_BottomEndRange);
            EXPECT_EQ(page.m_BottomStartRange.GetPos(), 1);
            EXPECT_FLOAT_EQ(edited.m_BottomStartRange, 1.0f);
            EXPECT_FLOAT_EQ(edited.m_BottomEndRange, 1.0f);
            EXPECT_EQ(edited.m_FogStartColor.GetAlpha(), 255u) << "a full fog alpha survives every move";

            // The down arrow lowers the factor, held and accelerating; the up arrow raises it to 10.
            const struct
            {
                int delta;
                uint32_t factor;
            } steps[] = {{1, 7}, {5, 2}, {5, 1}, {1, 1}, {-1, 2}, {-20, 10}, {-1, 10}};
            // Starting from 8, the factor drops by the delta: 8 - 1 = 7, 7 - 5 = 2, and 2 - 5 is
            // held at 1, where another step changes nothing. Upwards, 1 + 1 = 2, and 2 + 20 is
            // held at 10. Both factors and the edit must follow each step.
            for (const auto& step : steps)
            {
                UpDown(page, page.m_ScaleFactorSpin, IDC_LAKEPROPS_SCALEFACTORSPIN, step.delta);
                EXPECT_EQ(edited.m_ScaleFactorX, step.factor) << step.delta;
                EXPECT_EQ(edited.m_ScaleFactorY, step.factor);
                EXPECT_EQ(Text(page.m_ScaleFactorEdit), Number(step.factor));
            }
        },
        IDOK);
    EXPECT_EQ(Lake(2).m_ScaleFactorX, 10u);
}

TEST_F(LakePanelTest, TheWaterLevelStepsByATenthWithoutBoundsAndOkSetsIt)
{
    // Set before the dialog opens, so that it starts from "0.0" and the steps below can be read as
    // plain sums.
    Lake(2).m_WaterLevel = 0.0f;
    bool opened = false;
    AfxRunWhenModal(
        [&](CWnd* dialog)
        {
            auto* pDialog = dynamic_cast<CSetWaterLevelDialog*>(dialog);
            ASSERT_NE(pDialog, nullptr);
            opened = true;
            CWnd& spin = *pDialog->GetDlgItem(IDC_WATERLEVELSPIN);
            EXPECT_EQ(Text(pDialog->m_WaterLevelEdit), u"0.0");
            const struct
            {
                int delta;
                const char16_t* shown;
            } steps[] = {{-1, u"0.1"}, {-1, u"0.2"}, {1, u"0.1"}, {1, u"0.0"}, {3, u"-0.1"}, {1, u"-0.2"}};
            // Only the sign of the delta counts, and it runs against the value: -1 adds a tenth
            // and 1 takes one away. The delta of 3 also moves a single tenth, from 0.0 to -0.1,
            // and the level passes below zero without being held.
            for (const auto& step : steps)
            {
                UpDown(*pDialog, spin, IDC_WATERLEVELSPIN, step.delta);
                EXPECT_EQ(Text(pDialog->m_WaterLevelEdit), step.shown);
            }
            // Typed text counts up to its first character that is no part of a number.
            pDialog->m_WaterLevelEdit.SetWindowText(u" 2.5m");
            // Losing the focus is what makes the dialog read the text: the leading space is
            // skipped and the m ends the number, which gives 2.5 before OK is pressed.
            pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_WATERLEVEL, EN_KILLFOCUS),
                                 reinterpret_cast<LPARAM>(pDialog->m_WaterLevelEdit.GetSafeHwnd()));
            EXPECT_FLOAT_EQ(pDialog->m_WaterLevel, 2.5f);
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    LakeCommand(u"Lake 2", ID_LAKE_SETWATERPLANEHEIGHT);
    EXPECT_TRUE(opened);
    EXPECT_FLOAT_EQ(Lake(2).m_WaterLevel, 2.5f);
    EXPECT_EQ(V_String(m_pDoc->GetCurrentHistoryNode()->element->m_Name.GetBuffer()), V_String(u"Set Water Level"));
}

TEST_F(LakePanelTest, PasteToAllIsOneUndoStepAndTheCopyBufferLastsAsLongAsThePanel)
{
    // Lake 2 gets values that the other two lakes do not have, so a pasted field can be told from
    // an old one. The snapshots follow this change, and what differs from them later is the work
    // of the paste.
    Lake(2).m_BottomEndColor = V_Color(0xFF0000FFu);
    Lake(2).m_Reflectivity = 0.8f;
    const std::u16string ten = Settings(Lake(10));
    const std::u16string eleven = Settings(Lake(11));
    const std::vector<uint32_t> groundBefore = GroundColors();
    const size_t steps = m_pDoc->m_History.GetSize();
    LakeCommand(u"Lake 2", ID_LAKE_COPYDATA);
    // Chosen on lake 10, the command must also reach lake 11, so one pasted field is checked on
    // each. A single Undo then has to bring back both lakes and the ground.
    LakeCommand(u"Lake 10", ID_LAKE_PASTEDATATOALL);
    EXPECT_EQ(m_pDoc->m_History.GetSize(), steps + 1);
    EXPECT_EQ(Lake(11).m_BottomEndColor.GetPacked(), 0xFF0000FFu);
    EXPECT_FLOAT_EQ(Lake(10).m_Reflectivity, 0.8f);
    EXPECT_NE(GroundColors(), groundBefore);
    m_pDoc->Undo();
    EXPECT_EQ(Settings(Lake(10)), ten);
    EXPECT_EQ(Settings(Lake(11)), eleven);
    EXPECT_EQ(GroundColors(), groundBefore);

    // Another mode's panel takes the left pane: coming back, the buffer is empty and Paste does nothing.
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_TERRAIN);
    MfcTest::Pump();
    EnterLakesMode();
    EXPECT_FALSE(m_pPanel->m_CopyBuffer.m_HoldsData);
    // Counted after the undo and the mode changes, so the last check measures the paste alone.
    const size_t afterUndo = m_pDoc->m_History.GetSize();
    LakeCommand(u"Lake 11", ID_LAKE_PASTEDATA);
    EXPECT_EQ(m_pDoc->m_History.GetSize(), afterUndo);
}

TEST_F(LakePanelTest, ResetWaterTranslucencyAsksFirstAndAnsweredYesLeavesTheDocumentModified)
{
    // Tool 2 is one of those that show the reset button. Choosing it must not modify the document,
    // or the check after the answer No would fail.
    m_pPanel->m_ToolCombo.SetCurSel(2);
    m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LAKE_TOOL, CBN_CLOSEUP),
                          reinterpret_cast<LPARAM>(m_pPanel->m_ToolCombo.GetSafeHwnd()));
    // Row 5, column 5 of the ground, within lake 2's columns 4 to 9.
    V_TerrainVertex& vertex = *Ground().GetVertex(5 * Ground().GetNumVertsAcross() + 5);
    // No comes first, while the document is still unmodified; after Yes the flag stays set and the
    // No case could not be told apart.
    for (const int answer : {IDNO, IDYES})
    {
        SCOPED_TRACE(answer);
        // Bits 8 to 15 hold the vertex's translucency. They are cleared and set to 50, a value
        // other than the 127 that the reset writes, and the remaining bits are kept. The shift
        // binds before the or, so 50u << 8 needs no brackets.
        vertex.m_ApplicationFlags = (vertex.m_ApplicationFlags & ~0xFF00u) | 50u << 8;
        VorneTest::ExpectBox(u"ZYNEditor", u"Are you sure you want to restore all water translucencies", answer);
        ShellDialog::Press(m_pPanel, IDC_LAKE_RESETTRANSLUCENCY);
        EXPECT_EQ((vertex.m_ApplicationFlags >> 8) & 0xFFu, answer == IDYES ? 127u : 50u);
        EXPECT_EQ(m_pDoc->IsModified() != FALSE, answer == IDYES);
    }
}

// Change Lake Properties itself moves a renamed lake's entry while the panel shows; an unchanged name leaves the
// list alone.
TEST_F(LakePanelTest, ChangeLakePropertiesMovesTheRenamedLakesEntryToItsSortedPlace)
{
    // The cases build on each other. The first moves lake 11's entry from the middle to the front,
    // the second gives the same name again and expects the same list, and the third moves the
    // entry back.
    const struct
    {
        const char16_t* name;
        std::vector<std::u16string> entries;
    } cases[] = {
        {u"Abyss", {u"Abyss=11", u"Lake 10=10", u"Lake 2=2"}},
        {u"Abyss", {u"Abyss=11", u"Lake 10=10", u"Lake 2=2"}},
        {u"Lake 11", {u"Lake 10=10", u"Lake 11=11", u"Lake 2=2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(VorneTest::ToUtf8(c.name));
        // A full copy with just the name replaced, so a moved entry can have no other cause than
        // the rename.
        Editor_Water changed = Lake(11);
        changed.m_Name = c.name;
        auto* pCmd = V_NewObject<ChangeLakePropsCmd>(u"" __FILE__, __LINE__);
        pCmd->Init(m_pDoc, 11, &changed);
        ASSERT_TRUE(m_pDoc->ExecuteCommand(pCmd, false));
        EXPECT_EQ(Entries(), c.entries);
    }
}
