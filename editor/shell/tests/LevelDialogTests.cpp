// The Map menu's level and player dialogs on the running editor: what each shows of the level and the player
// records, what OK and Cancel write back, and that what they write leaves the level modified.

#include "EditorShellFixture.h"
#include "MfcTestSupport.h"
#include "ScriptedMessageBoxes.h"

#include "editor/resources/LevelDialogResources.h"
#include "editor/shell/PlayerAlliancesDlg.h"

#include "mfc/dialogs/AfxDialogAnswers.h"

#include <vector>

using namespace MfcTest;
using namespace ShellDialog;

namespace
{
// Builds one table row. A row that is not valid still takes its place in the table, so the numbers
// of the rows after it stay the same, which the tests rely on.
EditorMultiplayerGameModeData GameMode(const char16_t* name, bool valid)
{
    EditorMultiplayerGameModeData record;
    record.m_Name = name;
    record.m_IsValidEntry = valid;
    return record;
}

EditorTeamColorData TeamColor(const char16_t* name, bool valid, int32_t red, int32_t green, int32_t blue)
{
    EditorTeamColorData record;
    record.m_EnumName = name;
    record.m_IsValidEntry = valid;
    record.m_Red = red;
    record.m_Green = green;
    record.m_Blue = blue;
    return record;
}
} // namespace

TEST_F(EditorLevelTest, LevelSettingsShowTheSizeAndStoreNamesGameTypesAndTextResources)
{
    CMedDoc* pDoc = MakeLevel(1);
    ASSERT_NE(pDoc, nullptr);
    // Records 0, 1, 3 and 17 in use: 17 lies past the sixteen bits of the level's mask.
    std::vector<EditorMultiplayerGameModeData> modes(18, GameMode(u"", false));
    modes[0] = GameMode(u"Skirmish", true);
    modes[1] = GameMode(u"Capture", true);
    modes[3] = GameMode(u"Assault", true);
    modes[17] = GameMode(u"Siege", true);
    // A named local, because the records must remain in place through all three openings of the
    // dialog.
    ScopedTable table(pDoc->m_pEditorMultiplayerGameModeData, pDoc->m_NumEditorMultiplayerGameModeDatas, modes);
    Level& level = pDoc->m_LevelSystem;
    // Each bit stands for the record of that number, so 0x2 is record 1, Capture. The dialog must
    // open with that entry alone selected.
    level.m_GameTypes = 0x2; // Capture
    pDoc->SetModifiedFlag(FALSE);

    // The list is sorted, so an entry's position is not its record number; entries are matched by
    // their item data. Each entry is switched on or off explicitly, and an empty set of records
    // therefore clears the selection.
    const auto selectRecords = [](CListBox* list, std::initializer_list<uint32_t> records)
    {
        for (int item = 0; item < list->GetCount(); ++item)
        {
            bool wanted = false;
            for (uint32_t record : records)
                wanted = wanted || list->GetItemData(item) == record;
            list->SetSel(item, wanted);
        }
    };
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            EXPECT_EQ(DialogText(wnd, IDC_MAPWIDTH), CString(u"256.0"));
            EXPECT_EQ(DialogText(wnd, IDC_MAPDEPTH), CString(u"256.0"));
            auto* types = static_cast<CListBox*>(wnd->GetDlgItem(IDC_GAMETYPES));
            // Four records are valid but three are listed, since record 17 has no bit in the mask.
            // An ASSERT guards the reads of entries that follow.
            ASSERT_EQ(types->GetCount(), 3);
            CString first;
            types->GetText(0, first);
            EXPECT_EQ(first, CString(u"Assault")) << "sorted";
            for (int item = 0; item < types->GetCount(); ++item)
                EXPECT_EQ(types->GetSel(item) > 0, types->GetItemData(item) == 1) << "the stored mask";
            EXPECT_EQ(wnd->IsDlgButtonChecked(IDC_USETEXTRESOURCES), static_cast<UINT>(BST_UNCHECKED));
            EXPECT_FALSE(wnd->GetDlgItem(IDC_NAMETEXTID)->IsWindowEnabled());
            // Records 0 and 3 replace the stored choice, giving 1 + 8 = 9 after OK. Capture's bit
            // has to go, so a dialog that merely added bits would give 11.
            selectRecords(types, {0, 3});
            wnd->SetDlgItemText(IDC_MAPNAME, u"Northreach");
            wnd->SetDlgItemText(IDC_MAPDESCRIPTION, u"Two rivers");
            // BM_CLICK both toggles the box and notifies the dialog, which is what enables the two
            // ID edits.
            wnd->SendDlgItemMessage(IDC_USETEXTRESOURCES, BM_CLICK);
            EXPECT_TRUE(wnd->GetDlgItem(IDC_NAMETEXTID)->IsWindowEnabled());
            EXPECT_TRUE(wnd->GetDlgItem(IDC_DESCRIPTIONTEXTID)->IsWindowEnabled());
            wnd->SetDlgItemText(IDC_NAMETEXTID, u"");
            wnd->SetDlgItemText(IDC_DESCRIPTIONTEXTID, u"77");
            Pump();
            SaveScreen("level-settings");
            Press(wnd, IDOK);
        });
    // The dialog is modal: the command returns after the hook has pressed OK, so the level can be
    // checked at once.
    g_pMainFrame->SendMessage(WM_COMMAND, ID_LEVEL_SETTINGS);
    EXPECT_EQ(level.m_GameTypes, 9);
    EXPECT_EQ(level.m_MapName, V_String(u"Northreach"));
    EXPECT_EQ(level.m_MapDescription, V_String(u"Two rivers"));
    EXPECT_EQ(level.m_MapNameTextID, 0u) << "an empty ID";
    EXPECT_EQ(level.m_MapDescriptionTextID, 77u);
    EXPECT_TRUE(pDoc->IsModified());

    // A name ID opens with the box checked; unchecked, OK stores "none" (0) for both.
    level.m_MapNameTextID = 1234;
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            EXPECT_EQ(wnd->IsDlgButtonChecked(IDC_USETEXTRESOURCES), static_cast<UINT>(BST_CHECKED));
            EXPECT_TRUE(wnd->GetDlgItem(IDC_NAMETEXTID)->IsWindowEnabled());
            EXPECT_EQ(DialogText(wnd, IDC_NAMETEXTID), CString(u"1234"));
            EXPECT_EQ(DialogText(wnd, IDC_DESCRIPTIONTEXTID), CString(u"77"));
            wnd->SendDlgItemMessage(IDC_USETEXTRESOURCES, BM_CLICK);
            // With no entry selected the mask is stored as 0 and does not keep its former 9.
            selectRecords(static_cast<CListBox*>(wnd->GetDlgItem(IDC_GAMETYPES)), {});
            Press(wnd, IDOK);
        });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_LEVEL_SETTINGS);
    EXPECT_EQ(level.m_MapNameTextID, 0u);
    EXPECT_EQ(level.m_MapDescriptionTextID, 0u);
    EXPECT_EQ(level.m_GameTypes, 0);

    // Cancel writes nothing.
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            wnd->SetDlgItemText(IDC_MAPNAME, u"Elsewhere");
            Press(wnd, IDCANCEL);
        });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_LEVEL_SETTINGS);
    EXPECT_EQ(level.m_MapName, V_String(u"Northreach"));
}

TEST_F(EditorShellTest, PlayerPropertiesListTheValidRecordsAndStoreTheChoices)
{
    ASSERT_TRUE(StartEditor());
    CMedDoc* pDoc = g_pMainFrame->m_pDoc;
    // TeamColors rows 0, 2 and 3; row 1 is not in use.
    ScopedTable colors(pDoc->m_pEditorTeamColorData, pDoc->m_NumEditorTeamColorDatas,
                       {TeamColor(u"TEAM_COLOR_RED", true, 200, 30, 30), TeamColor(u"", false, 0, 0, 0),
                        TeamColor(u"TEAM_COLOR_GREEN", true, 40, 160, 40),
                        TeamColor(u"TEAM_COLOR_BLUE", true, 30, 60, 200)});
    // Each player covers one case: 0 gets a new colour, 1 has a colour behind the gap in the
    // table, 2 a clan without a record, 3 a colour whose row is not in use, 4 is valid throughout,
    // and 9 holds values that the dialog itself corrects.
    PlayerData* players = pDoc->m_Players;
    players[0].m_Color = 0;
    players[1].m_Color = 3;
    players[2].m_Clan = 7; // no Clans record
    players[3].m_Color = 1; // the row not in use
    players[4].m_IsActive = 1;
    players[4].m_Clan = 1;
    players[4].m_Color = 2;
    players[4].m_Control = 0;
    players[9].m_IsActive = 0;
    players[9].m_Clan = 1;
    players[9].m_Control = 0;
    pDoc->SetModifiedFlag(FALSE);

    // Opening fixes player 9 even when the dialog is cancelled.
    AfxRunWhenModal([](CWnd* wnd) { Press(wnd, IDCANCEL); });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_PLAYER_SETTINGS);
    // Player 9 is made active, with clan 0 and control 1, as the dialog opens. Cancel does not
    // take that back, so these values hold in the next opening too.
    EXPECT_EQ(players[9].m_IsActive, 1);
    EXPECT_EQ(players[9].m_Clan, 0u);
    EXPECT_EQ(players[9].m_Control, 1u);

    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            // The lists leave out row 1, so entries 0, 1 and 2 stand for rows 0, 2 and 3. Stored
            // row 3 shows as entry 2, and choosing entry 1 stores row 2. Mixing up the two
            // numberings is what these checks would catch.
            EXPECT_EQ(List(wnd, kPlayerColorIDs[0])->GetCount(), 3);
            EXPECT_EQ(List(wnd, kPlayerColorIDs[0])->GetItemData(2), RGB(30, 60, 200));
            EXPECT_EQ(List(wnd, kPlayerColorIDs[1])->GetCurSel(), 2) << "row 3 is the third entry";
            EXPECT_EQ(List(wnd, kPlayerColorIDs[3])->GetCurSel(), CB_ERR);
            EXPECT_EQ(List(wnd, kPlayerClanIDs[2])->GetCurSel(), CB_ERR);
            EXPECT_EQ(List(wnd, kPlayerClanIDs[4])->GetCurSel(), 1);
            EXPECT_EQ(List(wnd, kPlayerControlIDs[4])->GetCurSel(), 0) << "Human";
            EXPECT_EQ(wnd->IsDlgButtonChecked(kPlayerActiveIDs[4]), static_cast<UINT>(BST_CHECKED));
            List(wnd, kPlayerColorIDs[0])->SetCurSel(1);
            // CheckDlgButton sends no click, so the dialog has to read the box when OK is pressed.
            wnd->CheckDlgButton(kPlayerActiveIDs[4], BST_UNCHECKED);
            Pump();
            SaveScreen("player-properties");
            Press(wnd, IDOK);
        });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_PLAYER_SETTINGS);
    EXPECT_EQ(players[0].m_Color, 2u) << "the second entry is row 2";
    EXPECT_EQ(players[1].m_Color, 3u);
    // No selection is treated differently in the two lists: the clan is overwritten with the
    // "none" value, while the colour keeps the row it had, even one that is not in use.
    EXPECT_EQ(players[2].m_Clan, V_MAX_ULONG) << "no clan chosen";
    EXPECT_EQ(players[3].m_Color, 1u) << "no colour chosen keeps the stored one";
    EXPECT_EQ(players[4].m_IsActive, 0);
    EXPECT_EQ(players[4].m_Clan, 1u);
    EXPECT_EQ(players[4].m_Color, 2u);
    EXPECT_EQ(players[4].m_Control, 0u);
    EXPECT_EQ(players[9].m_PlayerIndex, 9u);
    EXPECT_TRUE(pDoc->IsModified());

    // Reopened, the second entry is chosen again.
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            EXPECT_EQ(List(wnd, kPlayerColorIDs[0])->GetCurSel(), 1);
            Press(wnd, IDCANCEL);
        });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_PLAYER_SETTINGS);
}

TEST_F(EditorShellTest, AlliancesStoreEachRowLeftAndOnlyThatPlayersRow)
{
    ASSERT_TRUE(StartEditor());
    CMedDoc* pDoc = g_pMainFrame->m_pDoc;
    PlayerData* players = pDoc->m_Players;
    // The relations are stored as 0 for A, 1 for E and 2 for N. Filling the table with N makes
    // each value that the dialog writes stand out, and a wrongly mirrored one as well.
    for (uint32_t player = 0; player < MAX_PLAYERS; ++player)
        for (uint32_t other = 0; other < MAX_PLAYERS; ++other)
            players[player].m_Alliances[other] = 2;
    players[0].m_Alliances[1] = 0;
    players[0].m_Alliances[4] = 7; // outside A, E and N
    pDoc->SetModifiedFlag(FALSE);

    // Row 0 edited, row 3 edited, then Cancel: row 0 was stored when it was left, row 3 is lost.
    CPlayerAlliancesDlg dialog;
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            EXPECT_EQ(List(wnd, IDC_ROWPLAYER)->GetCurSel(), 0);
            EXPECT_EQ(List(wnd, IDC_RELATION1)->GetCurSel(), 0) << "A";
            EXPECT_EQ(List(wnd, IDC_RELATION0)->GetCurSel(), 2) << "N";
            // The IDs from IDC_RELATION1 on are consecutive, so player n's list is IDC_RELATION1 +
            // n - 1; here that is player 4. Player 0's list is addressed by its own ID.
            EXPECT_EQ(List(wnd, IDC_RELATION1 + 3)->GetCurSel(), CB_ERR) << "7 shows as no entry";
            List(wnd, IDC_RELATION1 + 1)->SetCurSel(1); // player 2: E
            // Changing the row stores the one being left and then loads the new one. This is why
            // the edit for player 2 survives Cancel, while the later edit in row 3, which is never
            // left, does not.
            Choose(wnd, IDC_ROWPLAYER, 3);
            EXPECT_EQ(List(wnd, IDC_RELATION1)->GetCurSel(), 2) << "row 3's own values";
            List(wnd, IDC_RELATION1 + 4)->SetCurSel(0); // player 5: A
            Pump();
            SaveScreen("player-alliances");
            Press(wnd, IDCANCEL);
        });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(players[0].m_Alliances[2], 1u);
    // The 7 matched no entry, so storing the row replaced it with -1, although nobody touched that
    // list.
    EXPECT_EQ(players[0].m_Alliances[4], V_MAX_ULONG) << "stored back as -1";
    EXPECT_EQ(players[0].m_Alliances[1], 0u);
    EXPECT_EQ(players[3].m_Alliances[5], 2u);
    EXPECT_EQ(players[2].m_Alliances[0], 2u) << "not mirrored";
    // Cancel was pressed, but row 0 had already been written, so the level still counts as
    // changed.
    EXPECT_TRUE(pDoc->IsModified());

    // OK stores the row shown.
    AfxRunWhenModal(
        [&](CWnd* wnd)
        {
            Choose(wnd, IDC_ROWPLAYER, 6);
            List(wnd, IDC_RELATION0)->SetCurSel(0);
            Press(wnd, IDOK);
        });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(players[6].m_Alliances[0], 0u);
    EXPECT_EQ(players[0].m_Alliances[6], 2u) << "not mirrored";
}
