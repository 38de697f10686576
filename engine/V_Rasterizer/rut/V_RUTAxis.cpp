/*
 * Draws three coloured lines through a colour batch; the sixth point fills the six-vertex buffer,
 * so the last Add already draws and the destructor finds nothing left.
 */
#include "V_Rasterizer/rut/V_RUTAxis.h"

void V_RUTAxis::Draw(float length)
{
    const V_Vector origin(0.0f, 0.0f, 0.0f);
    V_RUTColorBatch lines(V_RUT_VB_AXIS, D3DPT_LINELIST);
    lines.Add(origin, V_COLOR_RED.GetPacked());
    lines.Add(V_Vector(length, 0.0f, 0.0f), V_COLOR_RED.GetPacked());
    lines.Add(origin, V_COLOR_GREEN.GetPacked());
    lines.Add(V_Vector(0.0f, length, 0.0f), V_COLOR_GREEN.GetPacked());
    lines.Add(origin, V_COLOR_BLUE.GetPacked());
    lines.Add(V_Vector(0.0f, 0.0f, length), V_COLOR_BLUE.GetPacked());
}
