#pragma once
// A colour swatch: a click opens the colour chooser on the swatch's colour. The parent reads the colour with
// GetColor when the click reaches it (the template gives the swatch SS_NOTIFY), after the chooser has closed.

#include "V_Standard/math/V_Color.h"

#include "mfc/Mfc.h"

class CColorStatic : public CStatic
{
    DECLARE_DYNAMIC(CColorStatic)
public:
    CColorStatic();

    // The red, green and blue bytes only.
    void SetColor(COLORREF color);
    void SetColor(V_Color color);
    // Opaque.
    V_Color GetColor() const;

    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);

    // The chooser's custom colours, shared by every swatch for the whole run.
    static COLORREF s_CustomColors[16];

    COLORREF m_Color = 0;

    DECLARE_MESSAGE_MAP()
};
