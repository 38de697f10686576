// File New's "New Level" dialog on the sample data set: what it opens with, what OK accepts and refuses, and the
// level File New builds from it.

#include "EditorShellFixture.h"
#include "MfcTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "game/Level.h"

#include "editor/resources/LevelDialogResources.h"
#include "editor/shell/FileNewDialog.h"

#include "V_Terrain/V_Terrain.h"

#include "mfc/dialogs/AfxDialogAnswers.h"

#include <optional>

using namespace MfcTest;
using namespace ShellDialog;

namespace
{
// Works the New Level dialog as a user would and checks what it hands on. A test gives
// AfxRunWhenModal a callback first, then starts the dialog, either with DoModal or by sending
// ID_FILE_NEW to the frame; the callback reads and sets the controls and presses a button while
// the modal loop runs. Results are checked once that call has returned, from flags the callback
// set, the dialog's m_Chosen members, GetSettings or the document. Message boxes have to be
// announced with ExpectBox before the press or choice that raises them.
CString SelectedText(CWnd* dialog, UINT id)
{
    CString text;
    CComboBox* list = List(dialog, id);
    // With no row selected, as in an emptied tile list, the index is CB_ERR and names no row, so
    // the result stays an empty string.
    if (list->GetCurSel() != CB_ERR)
        list->GetLBText(list->GetCurSel(), text);
    return text;
}

// Starts the editor before each test, because the dialog takes its terrain sets from the running
// frame's document.
class FileNewDialogTest : public EditorShellTest
{
protected:
    void SetUp() override
    {
        EditorShellTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // editor would still be started for a skipped test.
        if (IsSkipped())
            return;
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use
        // g_pMainFrame without checking it.
        ASSERT_TRUE(StartEditor());
    }
};
} // namespace

TEST_F(FileNewDialogTest, OpensOnTheSmallPresetWithTheFirstSetAndTileOfEachLayer)
{
    CFileNewDialog dialog;
    dialog.m_pDoc = g_pMainFrame->m_pDoc;
    // Shows that the callback ran; without it, a dialog that never reached the callback would skip
    // every expectation inside unnoticed.
    bool checked = false;
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            EXPECT_EQ(List(wnd, IDC_MAPSIZE)->GetCurSel(), 0);
            EXPECT_TRUE(wnd->GetDlgItem(IDC_MAPSIZE)->IsWindowEnabled());
            EXPECT_EQ(wnd->IsDlgButtonChecked(IDC_CUSTOMSIZE), static_cast<UINT>(BST_UNCHECKED));
            EXPECT_FALSE(wnd->GetDlgItem(IDC_CUSTOMWIDTH)->IsWindowEnabled());
            EXPECT_FALSE(wnd->GetDlgItem(IDC_CUSTOMHEIGHT)->IsWindowEnabled());
            EXPECT_EQ(DialogText(wnd, IDC_CUSTOMWIDTH), CString(u"100"));
            EXPECT_EQ(DialogText(wnd, IDC_CUSTOMHEIGHT), CString(u"100"));
            EXPECT_EQ(DialogText(wnd, IDC_TOPHEIGHT), CString(u"0"));
            EXPECT_EQ(DialogText(wnd, IDC_BOTTOMHEIGHT), CString(u"-30"));
            // Sorted by name: the cavern set comes first in both lists, "None" takes its alphabetical place.
            EXPECT_EQ(SelectedText(wnd, IDC_TOPTERRAINSET), CString(u"Cavern"));
            EXPECT_EQ(SelectedText(wnd, IDC_BOTTOMTERRAINSET), CString(u"Cavern"));
            // The document's two terrain sets plus "None"; the top list has no "None", since only
            // the bottom layer can be left out.
            EXPECT_EQ(List(wnd, IDC_BOTTOMTERRAINSET)->GetCount(), 3);
            EXPECT_EQ(SelectedText(wnd, IDC_TOPDEFAULTTILE), CString(u"Cavern A"));
            EXPECT_EQ(List(wnd, IDC_TOPDEFAULTTILE)->GetCount(), 4);
            EXPECT_EQ(SelectedText(wnd, IDC_BOTTOMDEFAULTTILE), CString(u"Cavern A"));

            // Another set refills the tiles; "None" empties the bottom ones; Custom Size swaps what is enabled.
            Choose(wnd, IDC_TOPTERRAINSET, u"Grassland");
            EXPECT_EQ(SelectedText(wnd, IDC_TOPDEFAULTTILE), CString(u"Grassland A"));
            Choose(wnd, IDC_BOTTOMTERRAINSET, u"None");
            EXPECT_EQ(List(wnd, IDC_BOTTOMDEFAULTTILE)->GetCount(), 0);
            // Emptying the bottom tiles must leave the top layer's choice alone.
            EXPECT_EQ(SelectedText(wnd, IDC_TOPDEFAULTTILE), CString(u"Grassland A"));
            // BM_CLICK toggles the box and notifies the dialog as a mouse click does; setting the
            // check state alone would send no BN_CLICKED, and the fields would not swap.
            wnd->SendDlgItemMessage(IDC_CUSTOMSIZE, BM_CLICK);
            EXPECT_FALSE(wnd->GetDlgItem(IDC_MAPSIZE)->IsWindowEnabled());
            EXPECT_TRUE(wnd->GetDlgItem(IDC_CUSTOMWIDTH)->IsWindowEnabled());
            EXPECT_TRUE(wnd->GetDlgItem(IDC_CUSTOMHEIGHT)->IsWindowEnabled());
            Pump(10);
            SaveScreen("new-level-dialog");
            checked = true;
            // DoModal returns only when the dialog is closed, so the callback has to end it.
            Press(wnd, IDCANCEL);
        });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(checked);
}

TEST_F(FileNewDialogTest, OkAcceptsOrRefusesTheSizesAndHeightsWithTheirMessages)
{
    // One row is one pass through the dialog: what is typed or chosen, then either the refusal
    // expected or the values OK should deliver.
    struct Case
    {
        const char* name;
        const char16_t* width; // null: the preset below
        // Read only when width is set, so both are null together in the preset rows.
        const char16_t* height;
        // Index in the map size list. The accepted rows show 0 as 128, 1 as 256, 2 as 392 and 3 as
        // 512, square in each case.
        int preset;
        const char16_t* topHeight;
        bool noBottom;
        const char16_t* bottomHeight;
        const char16_t* refusal; // null: accepted
        UINT refusalIcon;
        // Expected results, compared only in accepted rows; the zeros in refused rows are fillers
        // that nothing reads.
        uint32_t mapWidth, mapHeight;
        int32_t top, bottom;
    };
    // These texts are what ExpectBox waits for, so a message reworded in the dialog has to be
    // changed here too.
    constexpr const char16_t* kTooSmall = u"Custom values must be at least 100 in each dimension.";
    constexpr const char16_t* kTooLarge = u"Custom values must be no more than 512 in each dimension";
    constexpr const char16_t* kNotBy4 = u"Custom values must be divisble by 4.";
    constexpr const char16_t* kTop = u"Terrain initial height for the top layer must be between 0 and 50";
    constexpr const char16_t* kBottom = u"Terrain initial height for the bottom layer must be between -60 and -10";
    // Each refused size breaks one rule only: 96 is 24 * 4 but under 100, 516 is 129 * 4 but over
    // 512, and 102 is in range but leaves 2 when divided by 4. Their height of 200 passes all
    // three rules. The bottom range includes its ends, as -10 and -60 pass while -9 and -61 do
    // not. An empty or lettered top height counts as 0, and 12.7 is cut to 12.
    const Case cases[] = {
        {"custom 100 x 100", u"100", u"100", 0, u"0", false, u"-30", nullptr, 0, 100, 100, 0, -30},
        {"96 wide", u"96", u"200", 0, u"0", false, u"-30", kTooSmall, MB_ICONSTOP, 0, 0, 0, 0},
        {"516 wide, a multiple of 4", u"516", u"200", 0, u"0", false, u"-30", kTooLarge, MB_ICONSTOP, 0, 0, 0, 0},
        {"102 wide", u"102", u"200", 0, u"0", false, u"-30", kNotBy4, MB_ICONSTOP, 0, 0, 0, 0},
        {"empty top height", nullptr, nullptr, 0, u"", false, u"-30", nullptr, 0, 128, 128, 0, -30},
        {"lettered top height", nullptr, nullptr, 0, u"x5", false, u"-30", nullptr, 0, 128, 128, 0, -30},
        {"top height 12.7", nullptr, nullptr, 1, u"12.7", false, u"-30", nullptr, 0, 256, 256, 12, -30},
        {"top height -1", nullptr, nullptr, 0, u"-1", false, u"-30", kTop, 0, 0, 0, 0, 0},
        {"top height 51", nullptr, nullptr, 0, u"51", false, u"-30", kTop, 0, 0, 0, 0, 0},
        {"bottom -10", nullptr, nullptr, 0, u"0", false, u"-10", nullptr, 0, 128, 128, 0, -10},
        {"bottom -60", nullptr, nullptr, 0, u"0", false, u"-60", nullptr, 0, 128, 128, 0, -60},
        {"bottom empty", nullptr, nullptr, 0, u"0", false, u"", kBottom, 0, 0, 0, 0, 0},
        {"bottom -9", nullptr, nullptr, 0, u"0", false, u"-9", kBottom, 0, 0, 0, 0, 0},
        {"bottom -61", nullptr, nullptr, 0, u"0", false, u"-61", kBottom, 0, 0, 0, 0, 0},
        {"Large", nullptr, nullptr, 2, u"0", false, u"-30", nullptr, 0, 392, 392, 0, -30},
        {"Very Large", nullptr, nullptr, 3, u"0", false, u"-30", nullptr, 0, 512, 512, 0, -30},
        {"no bottom layer ignores its height", nullptr, nullptr, 0, u"7", true, u"-99", nullptr, 0, 128, 128, 7, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new dialog for each row, so nothing typed for one case carries over to the next.
        CFileNewDialog dialog;
        dialog.m_pDoc = g_pMainFrame->m_pDoc;
        bool stayedOpen = false;
        AfxRunWhenModal(
            [&](CWnd* wnd)
            {
                if (c.width != nullptr)
                {
                    wnd->SendDlgItemMessage(IDC_CUSTOMSIZE, BM_CLICK);
                    wnd->SetDlgItemText(IDC_CUSTOMWIDTH, c.width);
                    wnd->SetDlgItemText(IDC_CUSTOMHEIGHT, c.height);
                }
                else
                    List(wnd, IDC_MAPSIZE)->SetCurSel(c.preset);
                wnd->SetDlgItemText(IDC_TOPHEIGHT, c.topHeight);
                // With "None" chosen, the -99 typed below must not be refused, although it lies
                // outside -60 to -10.
                if (c.noBottom)
                    Choose(wnd, IDC_BOTTOMTERRAINSET, u"None");
                wnd->SetDlgItemText(IDC_BOTTOMHEIGHT, c.bottomHeight);
                Press(wnd, IDOK);
                // A refusal leaves the dialog running, so it is cancelled here to let DoModal
                // return. After an accepted OK the window is not touched again.
                if (c.refusal != nullptr)
                {
                    stayedOpen = wnd->IsWindowVisible() != FALSE;
                    Press(wnd, IDCANCEL);
                }
            });
        // Although written below the callback, this runs before it, since the callback waits for
        // DoModal. The box is therefore announced before OK is pressed.
        if (c.refusal != nullptr)
            VorneTest::ExpectBox(u"ZYNEditor", c.refusal, IDOK, c.refusalIcon);
        const INT_PTR result = dialog.DoModal();
        if (c.refusal != nullptr)
        {
            // This IDCANCEL comes from the callback's own Cancel, and a refusal that wrongly
            // closed the dialog could give the same result. The stayedOpen flag tells the two
            // apart.
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_TRUE(stayedOpen);
            continue;
        }
        ASSERT_EQ(result, IDOK);
        // The window is gone by now, so the settings have to come from what the dialog object kept
        // at OK, not from its controls.
        const MedNewLevelSettings settings = dialog.GetSettings();
        EXPECT_EQ(dialog.m_ChosenMapWidth, c.mapWidth);
        EXPECT_EQ(dialog.m_ChosenMapHeight, c.mapHeight);
        EXPECT_EQ(settings.m_MapWidth, c.mapWidth);
        EXPECT_EQ(settings.m_MapDepth, c.mapHeight);
        EXPECT_EQ(dialog.m_ChosenTopInitialHeight, c.top);
        // The ID is the terrain set's row, not its place in the sorted list: Cavern is listed
        // first but is row 1, and Grassland is row 0.
        EXPECT_EQ(dialog.m_ChosenTerrainSetID, 1u) << "the cavern row";
        EXPECT_EQ(dialog.m_ChosenDefaultCellIndex, 0);
        if (c.noBottom)
        {
            // A missing bottom layer is marked in two ways: V_INVALID_RESOURCE_ID in the dialog's
            // member and V_MAX_ULONG in the settings.
            EXPECT_EQ(dialog.m_ChosenBottomTerrainSetID, V_INVALID_RESOURCE_ID);
            EXPECT_EQ(settings.m_TerrainSet[V_TERRAIN_LAYER_BOTTOM], V_MAX_ULONG);
        }
        else
        {
            EXPECT_EQ(dialog.m_ChosenBottomTerrainSetID, 1);
            EXPECT_EQ(dialog.m_ChosenBottomInitialHeight, c.bottom);
            // The settings hold heights as floats; whole numbers this small convert exactly, so an
            // exact comparison holds.
            EXPECT_EQ(settings.m_Height[V_TERRAIN_LAYER_BOTTOM], static_cast<float>(c.bottom));
        }
    }
}

TEST_F(FileNewDialogTest, ATerrainSetThatCannotBeReadLeavesNoDefaultTileAndOkAsksForOne)
{
    // The grassland row (0) names a file the archive does not hold.
    CMedDoc* pDoc = g_pMainFrame->m_pDoc;
    *pDoc->m_TerrainSetFileNames.GetFirst() = u"Missing.tst";
    CFileNewDialog dialog;
    dialog.m_pDoc = pDoc;
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            // The assertion and the box are both raised by the choice below, so both are announced
            // ahead of it.
            VorneTest::ExpectAssertion(u"success");
            VorneTest::ExpectBox(u"ZYNEditor", u"TerrainSet failed to load!", IDOK, MB_ICONSTOP);
            // A set whose file cannot be read goes by its row's name.
            Choose(wnd, IDC_TOPTERRAINSET, u"TERRAIN_SET_GRASSLAND");
            EXPECT_EQ(List(wnd, IDC_TOPDEFAULTTILE)->GetCount(), 0);
            // The failed top choice empties the bottom tiles as well, although the bottom set was
            // not touched.
            EXPECT_EQ(List(wnd, IDC_BOTTOMDEFAULTTILE)->GetCount(), 0) << "neither list is filled";
            // With the tile lists empty there is no default tile to take, so OK must ask for one
            // and keep the dialog open.
            VorneTest::ExpectBox(u"ZYNEditor", u"You MUST select a default tile!", IDOK, MB_ICONSTOP);
            Press(wnd, IDOK);
            EXPECT_TRUE(wnd->IsWindowVisible());
            // Back on a set that reads, OK goes through.
            Choose(wnd, IDC_TOPTERRAINSET, u"Cavern");
            EXPECT_EQ(List(wnd, IDC_TOPDEFAULTTILE)->GetCount(), 4);
            Press(wnd, IDOK);
        });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_ChosenTerrainSetID, 1u);
}

TEST_F(FileNewDialogTest, FileNewAsksThroughTheDialogOnTheDocumentAndItsCancelKeepsTheDocument)
{
    CMedDoc* pDoc = g_pMainFrame->m_pDoc;
    ASSERT_NE(pDoc, nullptr);
    bool asked = false;
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            // The cast proves that the menu command opened this dialog class and not some other
            // modal window.
            auto* dialog = dynamic_cast<CFileNewDialog*>(wnd);
            ASSERT_NE(dialog, nullptr);
            asked = true;
            EXPECT_EQ(dialog->m_pDoc, pDoc);
            EXPECT_EQ(List(wnd, IDC_TOPTERRAINSET)->GetCount(), 2) << "the document's terrain sets";
            Pump();
            SaveScreen("new-level-dialog-from-file-new");
            Press(wnd, IDCANCEL);
        });
    // SendMessage returns only after the command's handler is done, and with it the modal dialog,
    // so the checks below see the final state.
    g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    EXPECT_TRUE(asked);
    EXPECT_EQ(g_pMainFrame->m_pDoc, pDoc);
    // The editor was started without a level, so a cancelled File New must not leave a half-made
    // one behind.
    EXPECT_FALSE(pDoc->m_IsLevelLoaded);
    EXPECT_FALSE(pDoc->IsModified());
}

TEST_F(EditorLevelTest, FileNewOkBuildsALevelOfTheChosenSizeAndSets)
{
    // The 2 gives the 392 by 392 map that preset 2, Large, has in the table above.
    CMedDoc* pDoc = MakeLevel(2);
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->m_LevelSystem.m_MapWidth, 392);
    EXPECT_EQ(pDoc->m_LevelSystem.m_MapDepth, 392);
    EXPECT_FLOAT_EQ(pDoc->m_LevelSystem.GetTopLayerWidth(), 392.0f);
    // The dialog's first entries: the cavern set on both layers, the bottom one at -30.
    ASSERT_NE(pDoc->m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP), nullptr);
    ASSERT_NE(pDoc->m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_BOTTOM), nullptr);
    EXPECT_EQ(pDoc->m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->GetTerrainSetName(), V_String(u"Cavern"));
    // The height is sampled inside the 392 by 392 map, with a small tolerance for float results.
    EXPECT_NEAR(pDoc->m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_BOTTOM)->GetHeightAt(100.0f, 100.0f), -30.0f, 0.01f);

    // Cancel leaves the level as it is (once the user chose not to save it).
    const V_Terrain* pTop = pDoc->m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
    // Marks the level as changed so that File New first asks about saving; the No announced below
    // lets it go on to the dialog, which is then cancelled.
    pDoc->SetModifiedFlag(TRUE);
    VorneTest::ExpectBox(u"ZYNEditor", u"Save changes to Untitled?", IDNO);
    AfxRunWhenModal([](CWnd* wnd) { Press(wnd, IDCANCEL); });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    EXPECT_TRUE(pDoc->m_IsLevelLoaded);
    EXPECT_EQ(pDoc->m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP), pTop);
    EXPECT_EQ(pDoc->m_LevelSystem.m_MapWidth, 392);
}
