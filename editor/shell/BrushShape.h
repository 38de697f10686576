#pragma once
// The "Softness Falloff" box of the brush options: the weight along a brush's radius as a curve, and where the user
// clicks or drags, the falloff that makes the edge flat (left), straight (middle) or hard (right).

#include "mfc/Mfc.h"

class MedBrush;

class CBrushShape : public CStatic
{
public:
    // The falloff a click at x of a box w pixels wide gives: 1 - x / w, kept inside (0, 1] so that the weights
    // stay numbers wherever a drag leaves the box.
    static float FalloffAt(int x, int w);

    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);

    MedBrush* m_pCurrentBrush = nullptr;

private:
    void SetFalloffAt(CPoint point);

    DECLARE_MESSAGE_MAP()
};
