#pragma once
// An owner-drawn combo box of colours: each item shows a swatch of its colour (the item data, a COLORREF) and its
// name. The player properties dialog picks each player's team colour with one.

#include "mfc/Mfc.h"

#include <cstdint>

class CColorPickerCB : public CComboBox
{
    DECLARE_DYNAMIC(CColorPickerCB)
public:
    CColorPickerCB();
    ~CColorPickerCB() override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void PreSubclassWindow() override;
    void OnDestroy();
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // One byte per record of the team-colour table while the player properties dialog is open; nothing reads it.
    static uint8_t* m_pTeamColors;

    bool m_bInitialized = false;
    CString m_SelectedName;

    DECLARE_MESSAGE_MAP()
};
