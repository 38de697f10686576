/*
 * Shows one colour as a filled rectangle and lets a click change it. The setters, the chooser and
 * the painting share one stored COLORREF, so each change is followed by a repaint.
 */
#include "editor/shell/ColorStatic.h"

#include "V_Standard/system/V_Assert.h"

COLORREF CColorStatic::s_CustomColors[16] = {};

IMPLEMENT_DYNAMIC(CColorStatic, CStatic)

BEGIN_MESSAGE_MAP(CColorStatic, CStatic)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CColorStatic::CColorStatic() = default;

void CColorStatic::SetColor(COLORREF color)
{
    m_Color = color & 0x00FFFFFFu;
    // The colour may be set before the control has a window; the first paint then picks it up.
    if (GetSafeHwnd() != nullptr)
        Invalidate(TRUE);
}

void CColorStatic::SetColor(V_Color color)
{
    SetColor(RGB(color.GetRed(), color.GetGreen(), color.GetBlue()));
}

V_Color CColorStatic::GetColor() const
{
    // The factor is 1/255, so byte 255 gives about 1.0 and 128 about 0.502.
    return V_Color(GetRValue(m_Color) * 0.003921569f, GetGValue(m_Color) * 0.003921569f,
                   GetBValue(m_Color) * 0.003921569f, 1.0f);
}

void CColorStatic::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_Color);
}

void CColorStatic::OnLButtonDown(UINT nFlags, CPoint point)
{
    CHOOSECOLOR choice = {};
    choice.lStructSize = sizeof(choice);
    choice.hwndOwner = m_hWnd;
    choice.rgbResult = m_Color;
    choice.lpCustColors = s_CustomColors;
    choice.Flags = CC_FULLOPEN | CC_RGBINIT;
    // The chooser is modal; cancelling it keeps the old colour, but the repaint and the parent's
    // notification still follow.
    if (ChooseColor(&choice))
        m_Color = choice.rgbResult & 0x00FFFFFFu;
    CWnd* pWnd = GetParent();
    V_ASSERT(pWnd);
    Invalidate(TRUE);
    if (pWnd != nullptr)
        pWnd->Invalidate(FALSE);
    // The click goes on to the parent as the swatch's notification.
    CStatic::OnLButtonDown(nFlags, point);
}
