/*
 * Draws the brush's falloff curve and turns a click or left-button drag into a new falloff. Both
 * mouse handlers go through SetFalloffAt, which writes straight into the brush m_pCurrentBrush
 * points to and invalidates the box, so the next OnPaint shows the result. That pointer must be
 * set before the box is painted or clicked.
 */
#include "editor/shell/BrushShape.h"

#include "editor/document/MedBrush.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <cmath>

BEGIN_MESSAGE_MAP(CBrushShape, CStatic)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

float CBrushShape::FalloffAt(int x, int w)
{
    if (w <= 0)
        return 0.5f;
    // With w = 100, x = 25 gives 0.75, while a drag to x = 250 is held at 99 and gives 0.01, so
    // the logarithm in OnPaint never gets 0.
    const int inside = std::clamp(x, 0, w - 1);
    return 1.0f - static_cast<float>(inside) / static_cast<float>(w);
}

void CBrushShape::OnPaint()
{
    CPaintDC dc(this);
    if (m_pCurrentBrush == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pCurrentBrush", V_THIS_FILE, __LINE__, u"");
        return;
    }
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    const int w = client.Width();
    const int h = client.Height();
    // This exponent puts the curve's middle at 1 - falloff: 0.5 gives e = 1, a straight line; 0.25
    // gives e = 2 and a middle weight of 0.75.
    const float e = std::log(m_pCurrentBrush->m_Falloff) / std::log(0.5f);
    for (int i = 1; i < w; ++i)
    {
        const float weight = 1.0f - std::pow(static_cast<float>(i) / static_cast<float>(w), e);
        dc.SetPixel(client.left + i, client.bottom - static_cast<int>(weight * static_cast<float>(h)), RGB(0, 0, 0));
    }
    CBrush black(RGB(0, 0, 0));
    dc.FrameRect(&client, &black);
}

void CBrushShape::SetFalloffAt(CPoint point)
{
    if (m_pCurrentBrush == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pCurrentBrush", V_THIS_FILE, __LINE__, u"");
        return;
    }
    CRect client;
    GetClientRect(&client);
    m_pCurrentBrush->m_Falloff = FalloffAt(point.x, client.Width());
    Invalidate(TRUE);
    // The dialog's preview follows the curve.
    if (CWnd* pParent = GetParent())
        pParent->Invalidate(FALSE);
}

void CBrushShape::OnLButtonDown(UINT, CPoint point)
{
    SetFalloffAt(point);
}

void CBrushShape::OnMouseMove(UINT nFlags, CPoint point)
{
    if ((nFlags & MK_LBUTTON) != 0)
        SetFalloffAt(point);
}
