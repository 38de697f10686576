/*
 * Computes a brush's grid of cell weights, copies it and paints it into a window. BuildWeights
 * fills the grid by asking Falloff for each cell, and the drawing path runs from DrawPreview
 * through PaintWeights, which rebuilds the grid, to BlendWithButtonFace for each pixel. The grid
 * does not follow the fields by itself: after a change of width or height, BuildWeights must run
 * before the weights are read or the brush is copied, because both use the current size to address
 * the array.
 */
#include "editor/document/MedBrush.h"

#include "V_Standard/math/V_Vector.h"

#include "mfc/Mfc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The member defaults are in place before the body runs, so a new brush is named "Size 1x1". Later
// changes of size do not touch the name.
MedBrush::MedBrush(uint32_t id) : m_ID(id)
{
    m_Name.Format("Size %dx%d", static_cast<int>(m_Width), static_cast<int>(m_Height));
}

MedBrush::MedBrush(const MedBrush& other) : m_ID(other.m_ID)
{
    *this = other;
}

MedBrush& MedBrush::operator=(const MedBrush& other)
{
    // Without this test, assigning a brush to itself would drop its grid at the Reset below before
    // it could be copied.
    if (this == &other)
        return *this;
    m_ID = other.m_ID;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_ConstrainProportions = other.m_ConstrainProportions;
    m_Softness = other.m_Softness;
    m_Rate = other.m_Rate;
    m_Falloff = other.m_Falloff;
    m_SmoothingRate = other.m_SmoothingRate;
    m_Name = other.m_Name;
    m_pWeights.Reset();
    if (other.m_pWeights != nullptr)
    {
        const size_t count = static_cast<size_t>(m_Width) * m_Height;
        // Every weight is copied over at once: no zeroing first. Each brush step keeps a copy.
        m_pWeights.Reset(new float[count]);
        std::memcpy(m_pWeights.Get(), other.m_pWeights.Get(), count * sizeof(float));
    }
    return *this;
}

// In a 4 by 4 brush a and b are 2, so the columns lie 2, 1, 0 and 1 from the middle. With softness
// 1 and falloff 0.5, row 2 gets the weights 0, 0.5, 1 and 0.5.
void MedBrush::BuildWeights()
{
    const size_t count = static_cast<size_t>(m_Width) * m_Height;
    m_pWeights.Reset(new float[count]);
    const float a = static_cast<float>(m_Width) * 0.5f;
    const float b = static_cast<float>(m_Height) * 0.5f;
    // Offsets are measured from the cell's index, not its centre, as the brushes always were: row and column 0
    // weigh nothing and only an even size has a cell at the exact centre.
    for (uint32_t i = 0; i < m_Height; ++i)
        for (uint32_t j = 0; j < m_Width; ++j)
        {
            const V_Vector offset(std::fabs(static_cast<float>(j) - a), std::fabs(static_cast<float>(i) - b), 0.0f);
            m_pWeights[j + static_cast<size_t>(i) * m_Width] = Falloff(offset, a, b);
        }
}

float MedBrush::Falloff(const V_Vector& offset, float a, float b) const
{
    const float x = offset.x, y = offset.y, z = offset.z;
    if (x == 0.0f && y == 0.0f)
        return 1.0f;
    // The ellipse's radius in the offset's direction.
    float r = 0.0f;
    if (x == 0.0f)
        r = b;
    else if (y == 0.0f)
        r = a;
    else
    {
        // The line y = v * x is cut with the ellipse, giving the edge point (xe, ye). For a = 2, b
        // = 1 and offset (0.5, 0.5), both are about 0.894 and r is 1.265; d is 0.707, so the cell
        // lies 0.559 of the way out.
        const float v = y / x;
        const float xe = std::sqrt(a * a * b * b / (a * a * v * v + b * b));
        const float ye = std::sqrt((a * a * b * b - xe * xe * b * b) / (a * a));
        r = std::sqrt(xe * xe + ye * ye);
    }
    const float d = std::sqrt(x * x + y * y + z * z);
    // The negated test also returns 0 when r is not a number, as happens off the axes with a = 0.
    if (!(d < r))
        return 0.0f;
    // The exponent makes m_Falloff the share of the softness lost halfway out: 0.25 gives e = 2,
    // and 0.5 squared is 0.25, so the weight there is 0.75 at softness 1. Softness 0 keeps full
    // weight right up to the edge.
    const float e = std::log(m_Falloff) / std::log(0.5f);
    return 1.0f - m_Softness * std::pow(d / r, e);
}

COLORREF MedBrush::BlendWithButtonFace(COLORREF colour, float weight)
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const auto mix = [weight](uint32_t f, uint32_t c)
    {
        // A face channel of 240 and a colour channel of 0 at weight 0.25 give 180. The clamp keeps
        // a weight outside 0 to 1 from wrapping the channel's byte.
        const float v = (1.0f - weight) * static_cast<float>(f) + weight * static_cast<float>(c);
        return static_cast<int>(std::clamp(v, 0.0f, 255.0f));
    };
    return RGB(mix(GetRValue(face), GetRValue(colour)), mix(GetGValue(face), GetGValue(colour)),
               mix(GetBValue(face), GetBValue(colour)));
}

void MedBrush::PaintWeights(const CRect& rect, CDC& dc, COLORREF colour)
{
    // Comes before the size test, so the grid is fresh even when the rectangle is empty.
    BuildWeights();
    const int w = rect.Width();
    const int h = rect.Height();
    if (w <= 0 || h <= 0)
        return;
    for (int y = 0; y < h; ++y)
    {
        // Picks the cell by integer division, which stays below m_Height because y is below h. Ten
        // pixels over 4 cells show rows 0, 0, 0, 1, 1, 2, 2, 2, 3, 3.
        const auto row = static_cast<uint32_t>(static_cast<int64_t>(y) * m_Height / static_cast<uint32_t>(h));
        for (int x = 0; x < w; ++x)
        {
            const auto column = static_cast<uint32_t>(static_cast<int64_t>(x) * m_Width / static_cast<uint32_t>(w));
            dc.SetPixel(rect.left + x, rect.top + y, BlendWithButtonFace(colour, GetWeight(column, row)));
        }
    }
}

void MedBrush::DrawPreview(CDC& dc, const CRect& rect, COLORREF colour)
{
    const int w = rect.Width();
    const int h = rect.Height();
    const auto width = static_cast<int>(m_Width);
    const auto height = static_cast<int>(m_Height);
    // Both sides have to fit: in a square of 100 pixels, a side of 97 passes and one of 99 does
    // not.
    if (static_cast<float>(width) < 0.98f * static_cast<float>(w) &&
        static_cast<float>(height) < 0.98f * static_cast<float>(h))
    {
        const int left = rect.left + w / 2 - width / 2;
        const int top = rect.top + h / 2 - height / 2;
        PaintWeights(CRect(left, top, left + width, top + height), dc, colour);
        return;
    }
    // Each side is halved by itself, so the picture takes the rectangle's proportions, not the
    // brush's. In 100 by 100 it starts at (25, 13) and ends at row 63, leaving the bottom for the
    // caption.
    const int halfW = w / 2;
    const int halfH = h / 2;
    const int left = rect.left + w / 2 - halfW / 2;
    const int top = rect.top + h / 2 - 3 * halfH / 4;
    PaintWeights(CRect(left, top, left + halfW, top + halfH), dc, colour);

    CFont font;
    font.CreatePointFont(70, u"Small Fonts", &dc);
    CFont* pOldFont = dc.SelectObject(&font);
    const COLORREF oldColour = dc.SetTextColor(RGB(0, 0, 0));
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    V_String caption;
    caption.Format(u"%dx%d", width, height);
    const CString text(caption.GetBuffer());
    const CSize size = dc.GetTextExtent(text);
    const int centre = rect.left + w / 2;
    CRect textRect(centre - size.cx / 2, rect.bottom - size.cy, centre - size.cx / 2 + size.cx, rect.bottom);
    dc.DrawText(text, &textRect, DT_SINGLELINE | DT_LEFT | DT_NOCLIP);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColour);
    // The local font must be out of the device context before it is destroyed at the end of the
    // function.
    if (pOldFont != nullptr)
        dc.SelectObject(pOldFont);
}
