#pragma once
// "Player Alliances": one row of the players' relation matrix at a time, each of the ten relations "A", "E" or
// "N". Leaving a row stores it; OK stores the row shown. The matrix is not mirrored: a row is one player's view.

#include "game/LevelContentRecords.h"

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;

class CPlayerAlliancesDlg : public CDialog
{
    DECLARE_DYNAMIC(CPlayerAlliancesDlg)
public:
    explicit CPlayerAlliancesDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSelchangePlayer();

    int32_t m_RowPlayer = -1;
    int32_t m_Relations[MAX_PLAYERS];
    CComboBox m_RowPlayerList;

private:
    // The row player's record takes the list positions (-1 for an empty list).
    void StoreRow(CMedDoc& doc, int32_t row) const;
    // The positions of the row player's relations; a value outside the three shows as an empty list.
    void LoadRow(const CMedDoc& doc, int32_t row);

    DECLARE_MESSAGE_MAP()
};
