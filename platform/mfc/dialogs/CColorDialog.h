#pragma once
// The colour chooser, with the sixteen custom colours the caller keeps between uses.

#include "mfc/dialogs/CDialog.h"

struct CHOOSECOLOR
{
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
};

// TRUE when a colour was chosen (rgbResult); the custom colours come back as the user left them.
BOOL ChooseColor(CHOOSECOLOR* choice);

class CColorDialog : public CDialog
{
    DECLARE_DYNAMIC(CColorDialog)
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    static COLORREF* GetSavedCustomColors();

    CHOOSECOLOR m_cc = {};
};
