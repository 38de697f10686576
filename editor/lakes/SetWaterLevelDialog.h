#pragma once
// Edits one number, a lake's water level: the creator sets m_WaterLevel before the dialog runs and reads it after
// OK. The arrows step it by a tenth without bounds.

#include "mfc/Mfc.h"

class CSetWaterLevelDialog : public CDialog
{
    DECLARE_DYNAMIC(CSetWaterLevelDialog)
public:
    explicit CSetWaterLevelDialog(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnDeltaposWaterLevel(NMHDR* pNMHDR, LRESULT* pResult);
    void OnKillfocusWaterLevel();

    CEdit m_WaterLevelEdit;
    float m_WaterLevel = 0.0f;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    void ShowWaterLevel();
};
