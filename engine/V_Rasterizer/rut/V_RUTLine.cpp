/*
 * Draws a line as a two-vertex strip, each end carrying its own packed colour; the single-colour
 * form passes the same colour for both ends.
 */
#include "V_Rasterizer/rut/V_RUTLine.h"

void V_RUTLine::Draw(const V_Vector& start, const V_Vector& end, const V_Color& color)
{
    DrawBlended(start, end, color, color);
}

void V_RUTLine::DrawBlended(const V_Vector& start, const V_Vector& end, const V_Color& startColor,
                            const V_Color& endColor)
{
    V_RUTColorBatch strip(V_RUT_VB_LINE, D3DPT_LINESTRIP);
    strip.Add(start, startColor.GetPacked());
    strip.Add(end, endColor.GetPacked());
}
