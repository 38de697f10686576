/*
 * Draws combo box items as a colour swatch beside a name, and keeps a flag that is set while the
 * window exists. Both ways a window can come to this class, creation and subclassing, set the flag
 * and select the first item; destruction clears it.
 */
#include "editor/shell/ColorPickerCB.h"

uint8_t* CColorPickerCB::m_pTeamColors = nullptr;

IMPLEMENT_DYNAMIC(CColorPickerCB, CComboBox)

BEGIN_MESSAGE_MAP(CColorPickerCB, CComboBox)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CColorPickerCB::CColorPickerCB() = default;

CColorPickerCB::~CColorPickerCB() = default;

int CColorPickerCB::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CComboBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_bInitialized = true;
    SetCurSel(0);
    return 0;
}

// A combo box from a dialog template exists before it is attached, so its WM_CREATE never reaches
// OnCreate and the same set-up is needed here.
void CColorPickerCB::PreSubclassWindow()
{
    m_bInitialized = true;
    CComboBox::PreSubclassWindow();
    SetCurSel(0);
}

void CColorPickerCB::OnDestroy()
{
    CComboBox::OnDestroy();
    m_bInitialized = false;
}

void CColorPickerCB::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (pDC == nullptr)
        return;
    const CRect item(lpDrawItemStruct->rcItem);
    const UINT state = lpDrawItemStruct->itemState;
    const bool selected = (state & ODS_SELECTED) != 0;
    COLORREF textColor = ::GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF background = selected ? ::GetSysColor(COLOR_HIGHLIGHT) : ::GetSysColor(COLOR_WINDOW);
    // The mask keeps the top byte of the COLORREF zero after the inversion: black 0x000000 becomes
    // 0x00FFFFFF.
    if (selected)
        textColor = ~textColor & 0x00FFFFFF;
    pDC->FillSolidRect(&item, background);
    if ((state & ODS_FOCUS) != 0)
        pDC->DrawFocusRect(&item);
    // With nothing selected the closed box is drawn as item -1: it gets background and focus, but
    // has no text or colour to fetch.
    if (static_cast<int>(lpDrawItemStruct->itemID) == -1)
        return;

    // The swatch takes the left quarter: in an item 200 wide starting at 0 it spans 2 to 48, and
    // the name starts at 52.
    const int swatchRight = item.left + item.Width() / 4;
    const CRect swatch(item.left + 2, item.top + 2, swatchRight - 2, item.bottom - 2);
    CString name;
    GetLBText(static_cast<int>(lpDrawItemStruct->itemID), name);
    COLORREF swatchColor = static_cast<COLORREF>(lpDrawItemStruct->itemData);
    if ((state & ODS_DISABLED) != 0)
    {
        swatchColor = ::GetSysColor(COLOR_INACTIVECAPTIONTEXT);
        textColor = swatchColor;
    }
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldText = pDC->SetTextColor(textColor);
    pDC->TextOut(swatchRight + 2, item.top + 2, name);
    pDC->SetTextColor(oldText);
    pDC->SetBkMode(oldMode);
    pDC->FillSolidRect(&swatch, swatchColor);
    CBrush black;
    black.CreateStockObject(BLACK_BRUSH);
    pDC->FrameRect(&swatch, &black);
}
