/*
 * Fills per-player lists from the document's clan and team colour tables, lets the user choose,
 * and writes the choices back on OK. Activity, colour and control travel through index arrays and
 * DoDataExchange, while the clan lists are set and read directly. Invalid table records are left
 * out of the lists, so a list position is not a record number: clans keep the number as item data,
 * and colours are counted out again in OnOK.
 */
#include "editor/shell/PlayerPropsDlg.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/resources/LevelDialogResources.h"
#include "editor/shell/MainFrame.h"

#include "V_Standard/system/V_Assert.h"

IMPLEMENT_DYNAMIC(CPlayerPropsDlg, CDialog)

BEGIN_MESSAGE_MAP(CPlayerPropsDlg, CDialog)
ON_BN_CLICKED(IDC_ALLIANCES, OnAlliances)
ON_WM_MOVE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPlayerPropsDlg::CPlayerPropsDlg(CWnd* pParent) : CDialog(IDD_PLAYERPROPS, pParent)
{
    for (uint32_t player = 0; player < kShownPlayers; ++player)
    {
        m_ColorIndices[player] = -1;
        m_ControlIndices[player] = -1;
    }
}

void CPlayerPropsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (uint32_t player = 0; player < kShownPlayers; ++player)
    {
        DDX_Control(pDX, static_cast<int>(kPlayerColorIDs[player]), m_ColorLists[player]);
        DDX_Control(pDX, static_cast<int>(kPlayerClanIDs[player]), m_ClanLists[player]);
        int color = m_ColorIndices[player];
        DDX_CBIndex(pDX, static_cast<int>(kPlayerColorIDs[player]), color);
        m_ColorIndices[player] = color;
        int control = m_ControlIndices[player];
        DDX_CBIndex(pDX, static_cast<int>(kPlayerControlIDs[player]), control);
        m_ControlIndices[player] = control;
        int active = m_ActiveFlags[player];
        DDX_Check(pDX, static_cast<int>(kPlayerActiveIDs[player]), active);
        m_ActiveFlags[player] = active;
    }
}

void CPlayerPropsDlg::FixLastPlayer(CMedDoc& doc)
{
    PlayerData& last = doc.m_Players[MAX_PLAYERS - 1];
    last.m_IsActive = 1;
    last.m_Clan = 0;
    // 1 is the position of "AI" in the control lists, as the stored control value is the list
    // position.
    last.m_Control = 1;
}

BOOL CPlayerPropsDlg::OnInitDialog()
{
    for (UINT id : kPlayerControlIDs)
    {
        auto* pList = static_cast<CComboBox*>(GetDlgItem(static_cast<int>(id)));
        pList->ResetContent();
        pList->AddString(u"Human");
        pList->AddString(u"AI");
    }
    // The base call runs the first exchange, which attaches m_ColorLists and m_ClanLists to their
    // windows, so those can be filled only after it. The control lists have no member and are
    // reached by identifier above.
    CDialog::OnInitDialog();
    CMedDoc* pDoc = GetMainFrameDocument();
    if (pDoc == nullptr)
        return FALSE;
    FixLastPlayer(*pDoc);
    for (uint32_t player = 0; player < kShownPlayers; ++player)
    {
        m_ActiveFlags[player] = pDoc->m_Players[player].m_IsActive;
        m_ClanLists[player].ResetContent();
        m_ColorLists[player].ResetContent();
    }

    V_ASSERT_MSG(pDoc->m_pEditorClanData, u"pClanData");
    // Without a clan table the loop does not run and the clan lists stay empty.
    for (uint32_t record = 0; pDoc->m_pEditorClanData != nullptr && record < pDoc->m_NumEditorClanDatas; ++record)
    {
        const EditorClanData& clan = pDoc->m_pEditorClanData[record];
        if (!clan.m_IsValidEntry)
            continue;
        for (uint32_t player = 0; player < kShownPlayers; ++player)
        {
            const int item = m_ClanLists[player].AddString(clan.m_Name.GetBuffer());
            // OnOK reads this record number back. A player whose clan matches no valid record gets
            // no selection.
            m_ClanLists[player].SetItemData(item, record);
            if (pDoc->m_Players[player].m_Clan == record)
                m_ClanLists[player].SetCurSel(item);
        }
    }

    for (uint32_t player = 0; player < kShownPlayers; ++player)
        m_ControlIndices[player] = static_cast<int32_t>(pDoc->m_Players[player].m_Control);

    delete[] CColorPickerCB::m_pTeamColors;
    // The array is static, shared by all colour lists, and lives until OnDestroy. One extra
    // element keeps it from being empty when there are no colour records; the parentheses set all
    // of it to zero.
    CColorPickerCB::m_pTeamColors = new uint8_t[pDoc->m_NumEditorTeamColorDatas + 1]();
    for (uint32_t player = 0; player < kShownPlayers; ++player)
        m_ColorIndices[player] = -1;
    // Counts valid records only. With records 0, 2 and 3 valid, a player whose colour is record 2
    // gets position 1. This relies on the lists keeping the order in which items are added.
    int32_t position = 0;
    for (uint32_t record = 0; record < pDoc->m_NumEditorTeamColorDatas; ++record)
    {
        const EditorTeamColorData& color = pDoc->m_pEditorTeamColorData[record];
        if (!color.m_IsValidEntry)
            continue;
        const COLORREF swatch = RGB(color.m_Red, color.m_Green, color.m_Blue);
        for (uint32_t player = 0; player < kShownPlayers; ++player)
        {
            m_ColorLists[player].SetItemData(m_ColorLists[player].AddString(color.m_EnumName.GetBuffer()), swatch);
            if (pDoc->m_Players[player].m_Color == record)
                m_ColorIndices[player] = position;
        }
        ++position;
    }

    // Shows the indices and flags gathered above; it has to follow the filling, since a position
    // can be selected only once its item exists.
    UpdateData(FALSE);
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CPlayerPropsDlg::OnOK()
{
    UpdateData(TRUE);
    CMedDoc* pDoc = GetMainFrameDocument();
    if (pDoc == nullptr)
        return;
    for (uint32_t player = 0; player < kShownPlayers; ++player)
    {
        PlayerData& record = pDoc->m_Players[player];
        record.m_IsActive = m_ActiveFlags[player] != 0 ? 1 : 0;
        const int clan = m_ClanLists[player].GetCurSel();
        // A list without a selection stores V_MAX_ULONG as the clan.
        record.m_Clan = clan == CB_ERR ? V_MAX_ULONG : static_cast<uint32_t>(m_ClanLists[player].GetItemData(clan));
        record.m_Control = static_cast<uint32_t>(m_ControlIndices[player]);
        // No colour chosen (the stored one was no valid record) keeps the stored colour.
        int32_t position = m_ColorIndices[player];
        // Turns the list position back into a record number by counting down over valid records,
        // since the item data holds the swatch. With position 1 and record 1 invalid, row 0 lowers
        // it to 0, row 1 is skipped and row 2 is taken. The position is then -1, which ends the
        // loop.
        for (uint32_t row = 0; position >= 0 && row < pDoc->m_NumEditorTeamColorDatas; ++row)
        {
            if (!pDoc->m_pEditorTeamColorData[row].m_IsValidEntry)
                continue;
            if (position-- == 0)
                record.m_Color = row;
        }
    }
    PlayerData& last = pDoc->m_Players[MAX_PLAYERS - 1];
    last.m_Vector = V_Vector(0.0f, 0.0f, 0.0f);
    last.m_PlayerIndex = MAX_PLAYERS - 1;
    FixLastPlayer(*pDoc);
    // Comes after the loop so that the player records already hold the new colours.
    pDoc->m_EditorObjectManager.UpdateTeamColors();
    pDoc->SetModifiedFlag(TRUE);
    EndDialog(IDOK);
}

void CPlayerPropsDlg::OnAlliances()
{
    // The alliances dialog writes to the document itself, so its result is not needed here, and
    // cancelling this dialog does not undo its changes.
    m_AlliancesDlg.DoModal();
}

void CPlayerPropsDlg::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    RedrawMainFrameView();
}

void CPlayerPropsDlg::OnDestroy()
{
    CDialog::OnDestroy();
    delete[] CColorPickerCB::m_pTeamColors;
    // Cleared so that the delete[] in the next OnInitDialog meets a null pointer and not a freed
    // array.
    CColorPickerCB::m_pTeamColors = nullptr;
}
