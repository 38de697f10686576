/*
 * Edits the document's relation matrix one row at a time, through a list for the row and one
 * relation list per player. LoadRow copies a row from the document into m_Relations,
 * DoDataExchange moves it to and from the lists, and StoreRow writes it back. A row reaches the
 * document as soon as another is chosen, so cancelling drops only the edits to the row on show.
 */
#include "editor/shell/PlayerAlliancesDlg.h"

#include "editor/document/CMedDoc.h"
#include "editor/resources/LevelDialogResources.h"
#include "editor/shell/MainFrame.h"

namespace
{
constexpr int32_t kPlayerRelationCount = 3;

// The relation list of player 0 is 1138, those of players 1 to 9 follow from 1140.
int PlayerRelationListID(uint32_t player)
{
    return player == 0 ? IDC_RELATION0 : static_cast<int>(IDC_RELATION1 + player - 1);
}
} // namespace

IMPLEMENT_DYNAMIC(CPlayerAlliancesDlg, CDialog)

BEGIN_MESSAGE_MAP(CPlayerAlliancesDlg, CDialog)
ON_CBN_SELCHANGE(IDC_ROWPLAYER, OnSelchangePlayer)
END_MESSAGE_MAP()

CPlayerAlliancesDlg::CPlayerAlliancesDlg(CWnd* pParent) : CDialog(IDD_PLAYERALLIANCES, pParent)
{
    for (int32_t& relation : m_Relations)
        relation = -1;
}

void CPlayerAlliancesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ROWPLAYER, m_RowPlayerList);
    int row = m_RowPlayer;
    DDX_CBIndex(pDX, IDC_ROWPLAYER, row);
    m_RowPlayer = row;
    for (uint32_t player = 0; player < MAX_PLAYERS; ++player)
    {
        int relation = m_Relations[player];
        DDX_CBIndex(pDX, PlayerRelationListID(player), relation);
        m_Relations[player] = relation;
    }
}

BOOL CPlayerAlliancesDlg::OnInitDialog()
{
    // The lists' items come before the exchange that selects them.
    auto* pRows = static_cast<CComboBox*>(GetDlgItem(IDC_ROWPLAYER));
    pRows->ResetContent();
    for (const char16_t* row : {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"})
        pRows->AddString(row);
    for (uint32_t player = 0; player < MAX_PLAYERS; ++player)
    {
        auto* pList = static_cast<CComboBox*>(GetDlgItem(PlayerRelationListID(player)));
        pList->ResetContent();
        // The position in this list is the value stored in the document: 0 for A, 1 for E, 2 for
        // N. Reordering the strings would change the meaning of stored relations.
        for (const char16_t* relation : {u"A", u"E", u"N"})
            pList->AddString(relation);
    }
    CDialog::OnInitDialog();
    CMedDoc* pDoc = GetMainFrameDocument();
    if (pDoc == nullptr)
        return FALSE;
    // The same dialog object can run again with its last row still in m_RowPlayer, so each run
    // starts over at row 0.
    m_RowPlayer = 0;
    LoadRow(*pDoc, 0);
    UpdateData(FALSE);
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CPlayerAlliancesDlg::LoadRow(const CMedDoc& doc, int32_t row)
{
    if (row < 0 || row >= static_cast<int32_t>(MAX_PLAYERS))
        return;
    const PlayerData& player = doc.m_Players[row];
    for (uint32_t other = 0; other < MAX_PLAYERS; ++other)
    {
        const uint32_t relation = player.m_Alliances[other];
        m_Relations[other] = relation < kPlayerRelationCount ? static_cast<int32_t>(relation) : -1;
    }
}

void CPlayerAlliancesDlg::StoreRow(CMedDoc& doc, int32_t row) const
{
    if (row < 0 || row >= static_cast<int32_t>(MAX_PLAYERS))
        return;
    for (uint32_t other = 0; other < MAX_PLAYERS; ++other)
    {
        uint32_t& stored = doc.m_Players[row].m_Alliances[other];
        // The -1 of an empty list becomes 0xFFFFFFFF here, which LoadRow turns back into an empty
        // list.
        const uint32_t relation = static_cast<uint32_t>(m_Relations[other]);
        if (stored != relation)
        {
            stored = relation;
            doc.SetModifiedFlag(TRUE);
        }
    }
}

void CPlayerAlliancesDlg::OnSelchangePlayer()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    if (pDoc == nullptr)
        return;
    // UpdateData replaces m_RowPlayer with the newly chosen row while the relation lists still
    // show the old one. Without this copy the old row's relations would be stored under the new
    // player.
    const int32_t left = m_RowPlayer;
    UpdateData(TRUE);
    StoreRow(*pDoc, left);
    LoadRow(*pDoc, m_RowPlayer);
    UpdateData(FALSE);
}

void CPlayerAlliancesDlg::OnOK()
{
    CMedDoc* pDoc = GetMainFrameDocument();
    if (pDoc == nullptr)
        return;
    UpdateData(TRUE);
    StoreRow(*pDoc, m_RowPlayer);
    EndDialog(IDOK);
}
