#pragma once
// "Player Properties": for players 0 to 8 whether they take part, their clan, team colour and control; player 9 is
// kept at fixed values. OK writes the document's player records directly and recolours the placed units and
// buildings; "Alliances" opens the relation matrix.

#include "editor/shell/ColorPickerCB.h"
#include "editor/shell/PlayerAlliancesDlg.h"

#include "mfc/Mfc.h"

#include <cstdint>

class CPlayerPropsDlg : public CDialog
{
    DECLARE_DYNAMIC(CPlayerPropsDlg)
public:
    // The players the dialog shows; the last of MAX_PLAYERS is not among them.
    static constexpr uint32_t kShownPlayers = MAX_PLAYERS - 1;

    explicit CPlayerPropsDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnAlliances();
    void OnMove(int x, int y);
    void OnDestroy();

    CPlayerAlliancesDlg m_AlliancesDlg;
    CColorPickerCB m_ColorLists[kShownPlayers];
    int32_t m_ColorIndices[kShownPlayers];
    int32_t m_ControlIndices[kShownPlayers];
    int32_t m_ActiveFlags[kShownPlayers] = {};
    CComboBox m_ClanLists[kShownPlayers];

private:
    // Player 9 takes part, computer-controlled, in clan 0.
    static void FixLastPlayer(CMedDoc& doc);

    DECLARE_MESSAGE_MAP()
};
