// Switching a layer's terrain set on the running editor: the tile-set chooser, the wizard's mapping table and what
// Finish and Cancel do to the level.

#include "EditorShellFixture.h"

#include "editor/resources/TileSetResources.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "editor/terrain/SwitchTilesetsDialog.h"
#include "editor/terrain/SwitchTilesetsWizard.h"
#include "editor/tests/HintLog.h"

#include "sampledata/TerrainSetWriter.h"

#include "V_Terrain/V_Terrain.h"

#include "mfc/dialogs/AfxDialogAnswers.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

using MfcTest::Pump;

namespace
{
// Terrain sets of the test's own, beside the data set's Grassland (0) and Cavern (1): their tile names and the
// slots they stand in (which are their tile types).
struct TestSet
{
    const char16_t* name;
    std::vector<std::pair<const char16_t*, uint32_t>> tiles;
};
const TestSet kTestSets[] = {
    {u"Five", {{u"Alpha", 0}, {u"Beta", 1}, {u"Gamma", 2}, {u"Delta", 3}, {u"Epsilon", 4}}},
    {u"Three", {{u"One", 5}, {u"Two", 6}, {u"Three", 7}}},
    {u"Cased", {{u"Rock", 0}, {u"ROCK", 1}, {u"Sand", 2}}},
    {u"Empty", {}},
};
constexpr uint32_t kFive = 2;
constexpr uint32_t kThree = 3;
constexpr uint32_t kCased = 4;
constexpr uint32_t kEmpty = 5;

std::vector<std::pair<int, int>> Pairs(const V_CopyList<TileTypeMapping>& mapping)
{
    std::vector<std::pair<int, int>> pairs;
    for (auto* node = mapping.GetHeadNode(); node != nullptr; node = node->next)
        pairs.emplace_back(node->element.m_OldTileType, node->element.m_NewTileType);
    return pairs;
}

CString Text(CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text;
}

class SwitchTilesetsTest : public EditorNewLevelTest
{
protected:
    void TearDown() override
    {
        m_Table.reset();
        EditorNewLevelTest::TearDown();
    }

    // The test's sets as loose files of the terrain-set archive, whose folder must be there when it opens.
    void WriteTestSets()
    {
        const std::filesystem::path folder = std::filesystem::path(m_Data.Native()) / "Archives" / "TerrainSets";
        std::filesystem::create_directories(folder);
        for (const TestSet& set : kTestSets)
        {
            TerrainSetWriter writer(set.name);
            for (const auto& [name, slot] : set.tiles)
            {
                writer.m_Tiles[slot].m_Name = name;
                writer.m_Tiles[slot].m_IsUsed = 1;
            }
            const std::vector<uint8_t> bytes = writer.Build();
            std::ofstream(folder / (AsciiName(set.name) + ".tst"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }

    // The test's sets as rows 2 to 5 of the document's table.
    void AddTestSetRows(CMedDoc* pDoc)
    {
        std::vector<EditorTerrainSetData> records(pDoc->m_pEditorTerrainSetData,
                                                  pDoc->m_pEditorTerrainSetData + pDoc->m_NumEditorTerrainSetDatas);
        ASSERT_EQ(records.size(), 2u);
        ASSERT_EQ(pDoc->m_TerrainSetFileNames.GetSize(), 2u);
        for (const TestSet& set : kTestSets)
        {
            V_String entry;
            entry = (std::u16string(set.name) + u".tst").c_str();
            pDoc->m_TerrainSetFileNames.AddTail(entry);
            EditorTerrainSetData record;
            record.m_EnumName = set.name;
            record.m_IsValidEntry = true;
            records.push_back(record);
        }
        m_Table = std::make_unique<ShellDialog::ScopedTable<EditorTerrainSetData>>(
            pDoc->m_pEditorTerrainSetData, pDoc->m_NumEditorTerrainSetDatas, records);
    }

    // The test sets are named in ASCII.
    static std::string AsciiName(const char16_t* text)
    {
        const std::u16string name(text);
        return std::string(name.begin(), name.end());
    }

    // The next wizard's steps, taken as the designer would. Steps that did not finish it (or stopped short at a
    // failed assertion) leave it to be cancelled.
    static void ScriptWizard(std::function<void(CSwitchTilesetsPropertySheet&, bool& finished)> steps)
    {
        AfxRunWhenModal(
            [steps](CWnd* pWnd)
            {
                auto* pSheet = dynamic_cast<CSwitchTilesetsPropertySheet*>(pWnd);
                ASSERT_NE(pSheet, nullptr);
                bool finished = false;
                steps(*pSheet, finished);
                if (!finished)
                    pSheet->PressButton(IDCANCEL);
            });
    }

    // The wizard run as the main frame runs it; its result.
    static INT_PTR RunWizard(CSwitchTilesetsPropertySheet& sheet,
                             std::function<void(CSwitchTilesetsPropertySheet&, bool& finished)> steps)
    {
        sheet.SetWizardMode();
        ScriptWizard(std::move(steps));
        return sheet.DoModal();
    }

    // The second page as the first leaves it, for a source and a target, then shown.
    static void ShowMapping(CSwitchTilesetsPropertySheet& sheet, uint32_t source, uint32_t target)
    {
        CSwitchTilesetPage2& page = sheet.m_Page2;
        CMedDoc* pDoc = sheet.m_pDoc;
        page.m_SourceTilesetID = source;
        page.m_SourceTilesetName = pDoc->m_pEditorTerrainSetData[source].m_EnumName;
        page.m_TargetTilesetID = target;
        page.m_TargetTilesetName = pDoc->m_pEditorTerrainSetData[target].m_EnumName;
        page.m_bRebuild = true;
        sheet.PressButton(ID_WIZNEXT);
    }

    // Each row's chosen target entry, empty for none.
    static std::vector<CString> Choices(const CSwitchTilesetPage2& page)
    {
        std::vector<CString> choices;
        for (const TilesetMappingRow& row : page.m_MappingRows)
        {
            CString text;
            if (row.m_pCombo->GetCurSel() != CB_ERR)
                row.m_pCombo->GetLBText(row.m_pCombo->GetCurSel(), text);
            choices.push_back(text);
        }
        return choices;
    }

    static void ChooseInRow(CSwitchTilesetPage2& page, size_t row, const char16_t* entry)
    {
        ASSERT_LT(row, page.m_MappingRows.size());
        CComboBox& combo = *page.m_MappingRows[row].m_pCombo;
        combo.SetCurSel(combo.FindStringExact(-1, entry));
        page.SendMessage(WM_COMMAND, MAKEWPARAM(combo.GetDlgCtrlID(), CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(combo.m_hWnd));
    }

    static bool FinishEnabled(CSwitchTilesetsPropertySheet& sheet)
    {
        CWnd* pFinish = sheet.GetDlgItem(static_cast<int>(ID_WIZFINISH));
        return pFinish != nullptr && pFinish->IsWindowEnabled();
    }

    std::unique_ptr<ShellDialog::ScopedTable<EditorTerrainSetData>> m_Table;
};
} // namespace

// The chooser lists the data set's terrain sets without their extensions, sorted, and the first set's tile types;
// closing the drop-down reloads the chosen set's types and makes the first of them the default tile again.
TEST_F(SwitchTilesetsTest, TheChooserReloadsTheTileListWhenItsDropDownCloses)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_TRUE(IsEnabled(ID_SWITCH_TILESETS_DIALOG));
    std::vector<CString> sets;
    std::vector<CString> tiles;
    std::vector<int> defaults;
    AfxRunWhenModal(
        [&](CWnd* pWnd)
        {
            auto* pDialog = dynamic_cast<CSwitchTilesetsDialog*>(pWnd);
            ASSERT_NE(pDialog, nullptr);
            for (int i = 0; i < pDialog->m_TilesetCombo.GetCount(); ++i)
            {
                CString text;
                pDialog->m_TilesetCombo.GetLBText(i, text);
                sets.push_back(text);
            }
            const auto listTiles = [&]
            {
                tiles.clear();
                for (int i = 0; i < pDialog->m_DefaultTileList.GetCount(); ++i)
                {
                    CString text;
                    pDialog->m_DefaultTileList.GetText(i, text);
                    tiles.push_back(text);
                }
            };
            listTiles();
            defaults.push_back(pDialog->m_DefaultTileType);
            const auto closeUp = [&](int set)
            {
                pDialog->m_TilesetCombo.SetCurSel(set);
                pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TILESETTYPE, CBN_CLOSEUP),
                                     reinterpret_cast<LPARAM>(pDialog->m_TilesetCombo.m_hWnd));
            };
            // "Mud" of Cavern is type 1.
            pDialog->m_DefaultTileList.SetCurSel(1);
            pDialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEFAULTTILETYPE, LBN_SELCHANGE),
                                 reinterpret_cast<LPARAM>(pDialog->m_DefaultTileList.m_hWnd));
            defaults.push_back(pDialog->m_DefaultTileType);
            closeUp(0);
            defaults.push_back(pDialog->m_DefaultTileType);
            closeUp(1);
            listTiles();
            defaults.push_back(pDialog->m_DefaultTileType);
            EXPECT_EQ(pDialog->m_TilesetName, V_String(u"Grassland"));
            pDialog->SendMessage(WM_COMMAND, IDOK, 0);
        });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_SWITCH_TILESETS_DIALOG);
    EXPECT_EQ(sets, (std::vector<CString>{u"Cavern", u"Grassland"}));
    EXPECT_EQ(tiles, (std::vector<CString>{u"Dirt", u"Grass", u"Rock", u"Sand"}));
    // Cavern's first listed type is Crystal (2); Mud is 1; the same set closed up again starts at Crystal; then
    // Grassland's first listed, Dirt (0).
    EXPECT_EQ(defaults, (std::vector<int>{2, 1, 2, 0}));
}

// The wizard's table: every used entry of the current set is a row, mapped by default to the target's entry of the
// same position; Finish stays disabled while a row has no target and leaves the pairs of tile types.
TEST_F(SwitchTilesetsTest, TheMappingTableDefaultsEachRowAndFinishLeavesThePairs)
{
    WriteTestSets();
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    AddTestSetRows(pDoc);

    struct Case
    {
        const char* name;
        uint32_t source, target;
        std::vector<CString> defaults;
        bool finishAtOnce;
        // The rows chosen by hand before Finish: row, target entry.
        std::vector<std::pair<size_t, const char16_t*>> chosen;
        std::vector<std::pair<int, int>> pairs;
    };
    const Case cases[] = {
        {"a set onto itself",
         0,
         0,
         {u"Grassland A", u"Grassland B", u"Grassland C", u"Grassland D"},
         true,
         {},
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"five onto three",
         kFive,
         kThree,
         {u"One", u"Two", u"Three", u"", u""},
         false,
         {{3, u"Three"}, {4, u"One"}},
         {{0, 5}, {1, 6}, {2, 7}, {3, 7}, {4, 5}}},
        {"names differing in case", kCased, kThree, {u"One", u"Two", u"Three"}, true, {}, {{0, 5}, {0, 6}, {2, 7}}},
        {"no used entries", kEmpty, kThree, {}, true, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSwitchTilesetsPropertySheet sheet(u"Switch Tileset Wizard", g_pMainFrame, pDoc);
        const INT_PTR result = RunWizard(sheet,
                                         [&](CSwitchTilesetsPropertySheet& s, bool& finished)
                                         {
                                             ShowMapping(s, c.source, c.target);
                                             CSwitchTilesetPage2& page = s.m_Page2;
                                             EXPECT_EQ(Choices(page), c.defaults);
                                             EXPECT_EQ(FinishEnabled(s), c.finishAtOnce);
                                             for (const auto& [row, entry] : c.chosen)
                                             {
                                                 EXPECT_FALSE(FinishEnabled(s));
                                                 ChooseInRow(page, row, entry);
                                             }
                                             EXPECT_TRUE(FinishEnabled(s));
                                             s.PressButton(ID_WIZFINISH);
                                             finished = true;
                                         });
        EXPECT_EQ(result, static_cast<INT_PTR>(ID_WIZFINISH));
        EXPECT_EQ(sheet.m_TargetTerrainSetID, c.target);
        EXPECT_EQ(Pairs(sheet.m_TileTypeMapping), c.pairs);
    }
}

// Going back and choosing another target builds every row again with its default choice.
TEST_F(SwitchTilesetsTest, BackAndAnotherTargetRebuildTheRowsWithFreshDefaults)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CSwitchTilesetsPropertySheet sheet(u"Switch Tileset Wizard", g_pMainFrame, pDoc);
    RunWizard(sheet,
              [&](CSwitchTilesetsPropertySheet& s, bool&)
              {
                  CSwitchTilesetPage1& first = s.m_Page1;
                  EXPECT_EQ(Text(first.m_SourceName), CString(u"Grassland"));
                  ShellDialog::Choose(&first, IDC_TARGETTILESET, u"Grassland");
                  s.PressButton(ID_WIZNEXT);
                  CSwitchTilesetPage2& page = s.m_Page2;
                  ASSERT_EQ(page.m_MappingRows.size(), 4u);
                  ChooseInRow(page, 0, u"Grassland D");
                  ChooseInRow(page, 1, u"Grassland D");
                  s.PressButton(ID_WIZBACK);
                  ShellDialog::Choose(&first, IDC_TARGETTILESET, u"Cavern");
                  s.PressButton(ID_WIZNEXT);
                  EXPECT_EQ(Choices(page), (std::vector<CString>{u"Cavern A", u"Cavern B", u"Cavern C", u"Cavern D"}));
                  EXPECT_EQ(ShellDialog::DialogText(&page, IDC_TARGETTILESETNAME), CString(u"Cavern"));
              });
}

// Finish remaps the current layer's tiles onto the target set and tells the views (9, 65); Cancel, or Back and then
// Cancel, changes nothing and tells nothing.
TEST_F(SwitchTilesetsTest, FinishRemapsTheLayerAndCancelChangesNothing)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_TRUE(IsEnabled(ID_SWITCH_TILESETS));
    MedTest::HintLog log;
    log.m_pDoc = pDoc;
    pDoc->AddView(&log);
    Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pEditorTerrain, nullptr);
    V_TerrainCompositionChannel& composition = pEditorTerrain->GetTerrain()->GetCompositionChannel();
    ASSERT_EQ(composition.GetCompositionAtTile(10, 10), 0);

    struct Case
    {
        const char* name;
        bool finish;
        bool back;
    };
    for (const Case& c :
         {Case{"cancel", false, false}, Case{"back, then cancel", false, true}, Case{"finish", true, false}})
    {
        SCOPED_TRACE(c.name);
        log.m_Hints.clear();
        ScriptWizard(
            [c](CSwitchTilesetsPropertySheet& sheet, bool& finished)
            {
                ShellDialog::Choose(&sheet.m_Page1, IDC_TARGETTILESET, u"Cavern");
                sheet.PressButton(ID_WIZNEXT);
                // Grassland A, the ground's tile, becomes Cavern C.
                ChooseInRow(sheet.m_Page2, 0, u"Cavern C");
                if (c.back)
                    sheet.PressButton(ID_WIZBACK);
                sheet.PressButton(c.finish ? ID_WIZFINISH : IDCANCEL);
                finished = true;
            });
        g_pMainFrame->SendMessage(WM_COMMAND, ID_SWITCH_TILESETS);
        EXPECT_EQ(pEditorTerrain->GetTerrainSet()->m_Name, V_String(c.finish ? u"Cavern" : u"Grassland"));
        EXPECT_EQ(composition.GetCompositionAtTile(10, 10), c.finish ? 2 : 0);
        const std::vector<uintptr_t> codes = log.Codes();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 65u), c.finish ? 1 : 0);
    }
    pDoc->RemoveView(&log);
}
