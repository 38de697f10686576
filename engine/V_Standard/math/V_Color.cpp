/*
 * Works on packed colours a byte at a time and on float colours without limits, and converts,
 * saves and loads both. The packed operators hand both values to PerChannel, which splits them,
 * combines each pair of bytes in 32-bit integers and repacks, so no carry reaches a neighbouring
 * channel. The float operators compute four new values and store them through Set; results outside
 * 0 to 1 stay as they are until a conversion to V_Color clamps them.
 */
#include "V_Standard/math/V_Color.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/math/V_Clamp.h"

#include <cmath>

namespace
{

uint32_t Channel(uint32_t value, int shift)
{
    return (value >> shift) & 0xFF;
}

// Applies op to each of the four byte channels.
template <typename Op> uint32_t PerChannel(uint32_t a, uint32_t b, Op op)
{
    uint32_t out = 0;
    // The mask cuts a result to its low byte instead of saturating it, so op must itself return 0
    // to 255: an unclamped 300 would come out as 44.
    for (int shift = 0; shift < 32; shift += 8)
        out |= (op(Channel(a, shift), Channel(b, shift)) & 0xFF) << shift;
    return out;
}
} // namespace

void V_Color::SetRGBA(uint32_t rgba)
{
    // The input has red in its top byte and alpha in its lowest: 0x11223344 is stored as
    // 0x44112233.
    m_Value = MakeColor(Channel(rgba, 24), Channel(rgba, 16), Channel(rgba, 8), Channel(rgba, 0));
}

uint32_t V_Color::GetRGBA() const
{
    return GetRed() << 24 | GetGreen() << 16 | GetBlue() << 8 | GetAlpha();
}

uint32_t V_Color::GetABGR() const
{
    return GetAlpha() << 24 | GetBlue() << 16 | GetGreen() << 8 | GetRed();
}

uint32_t V_Color::GetCOLORREF() const
{
    // Alpha is dropped and the top byte stays 0, the layout Windows expects of a COLORREF.
    return GetBlue() << 16 | GetGreen() << 8 | GetRed();
}

void V_Color::SetAlpha(uint8_t alpha)
{
    m_Value = (m_Value & 0x00FFFFFFu) | static_cast<uint32_t>(alpha) << 24;
}

void V_Color::SetAlpha(float alpha)
{
    // The cast picks the byte overload; a plain uint32_t would convert equally well to either
    // overload and not compile.
    SetAlpha(static_cast<uint8_t>(ChannelToByte(alpha)));
}

float V_Color::GetIntensity() const
{
    // The plain mean of the three bytes, so it runs from 0 to 255, not 0 to 1; alpha takes no
    // part.
    return (static_cast<float>(GetRed()) + static_cast<float>(GetGreen()) + static_cast<float>(GetBlue())) *
           0.33333334f;
}

void V_Color::Invert()
{
    m_Value = (m_Value & 0xFF000000u) | (~m_Value & 0x00FFFFFFu);
}

V_Color& V_Color::operator+=(const V_Color& other)
{
    // Alpha saturates along with the colours: 200 + 100 gives 255.
    m_Value = PerChannel(m_Value, other.m_Value, [](uint32_t a, uint32_t b) { return a + b > 255 ? 255 : a + b; });
    return *this;
}

V_Color& V_Color::operator-=(const V_Color& other)
{
    // Alpha is subtracted too, so one opaque colour minus another has alpha 0.
    m_Value = PerChannel(m_Value, other.m_Value, [](uint32_t a, uint32_t b) { return a > b ? a - b : 0; });
    return *this;
}

void V_Color::Modulate(const V_Color& a, const V_Color& b, V_Color& out)
{
    // Adding 255 before the shift makes 255 an exact identity: 255 × 128 + 255 = 32895, and 32895
    // >> 8 = 128. Zero still gives 0. The result is complete before out is written, so out may be
    // a or b.
    out.m_Value = PerChannel(a.m_Value, b.m_Value, [](uint32_t x, uint32_t y) { return (x * y + 255) >> 8; });
}

void V_Color::Scale(float s, const V_Color& source)
{
    // The factor is clamped to 0 to 1 here, so scaling can darken but not brighten, and it fades
    // alpha as well.
    const uint32_t k = ChannelToByte(s);
    m_Value = PerChannel(source.m_Value, 0, [k](uint32_t c, uint32_t) { return (c * k + 255) >> 8; });
}

bool V_Color::IsEqual(const V_Color& other, float tolerance) const
{
    // Alpha is ignored. The comparison is strict, so a tolerance of 0 matches nothing, not even
    // the same colour; one byte step is about 0.0039.
    return std::fabs(GetRedFloat() - other.GetRedFloat()) < tolerance &&
           std::fabs(GetGreenFloat() - other.GetGreenFloat()) < tolerance &&
           std::fabs(GetBlueFloat() - other.GetBlueFloat()) < tolerance;
}

uint32_t V_Color::FromR5G6B5(uint16_t v)
{
    // Each field lands in the high bits of its byte with the low bits left 0, and the alpha byte
    // is 1: 0xFFFF becomes 0xF8FCF801.
    return (static_cast<uint32_t>(v) >> 11 & 0x1F) << 27 | (static_cast<uint32_t>(v) >> 5 & 0x3F) << 18 |
           (static_cast<uint32_t>(v) & 0x1F) << 11 | 1u;
}

uint16_t V_Color::ToR5G6B5(uint32_t rgba)
{
    return static_cast<uint16_t>((rgba >> 27 & 0x1F) << 11 | (rgba >> 18 & 0x3F) << 5 | (rgba >> 11 & 0x1F));
}

bool V_Color::WriteToFile(V_File& file) const
{
    return V_WriteU32(file, m_Value);
}

bool V_Color::ReadFromFile(V_File& file)
{
    return V_ReadU32(file, m_Value);
}

V_ColorFloat& V_ColorFloat::operator+=(const V_ColorFloat& o)
{
    Set(r + o.r, g + o.g, b + o.b, a + o.a);
    return *this;
}

V_ColorFloat& V_ColorFloat::operator-=(const V_ColorFloat& o)
{
    Set(r - o.r, g - o.g, b - o.b, a - o.a);
    return *this;
}

V_ColorFloat& V_ColorFloat::operator*=(const V_ColorFloat& o)
{
    Set(r * o.r, g * o.g, b * o.b, a * o.a);
    return *this;
}

V_ColorFloat& V_ColorFloat::operator*=(float s)
{
    Set(r * s, g * s, b * s, a * s);
    return *this;
}

V_ColorFloat V_ColorFloat::operator*(const V_ColorFloat& o) const
{
    V_ColorFloat out = *this;
    out *= o;
    return out;
}

void V_ColorFloat::Scale(float s, V_ColorFloat& out) const
{
    out = *this;
    out *= s;
}

void V_ColorFloat::Modulate(const V_Color& c, V_ColorFloat& out) const
{
    out.Set(r * static_cast<float>(c.GetRed()), g * static_cast<float>(c.GetGreen()),
            b * static_cast<float>(c.GetBlue()), a * static_cast<float>(c.GetAlpha()));
}

bool V_ColorFloat::WriteToFile(V_File& file) const
{
    const float record[5] = {1.0f, r, g, b, a};
    return V_WriteF32s(file, record, 5);
}

bool V_ColorFloat::ReadFromFile(V_File& file)
{
    float record[5];
    if (!V_ReadF32s(file, record, 5))
        return false;
    // Reached only after a full read, so a failed one leaves the colour unchanged.
    Set(record[1], record[2], record[3], record[4]);
    return true;
}

bool V_UV::IsEqual(const V_UV& o, float tolerance) const
{
    const float t = std::fabs(tolerance);
    // Inclusive, so a tolerance of 0 accepts identical pairs, and a negative tolerance counts by
    // its size.
    return std::fabs(u - o.u) <= t && std::fabs(v - o.v) <= t;
}

void V_UV::Lerp(const V_UV& a, const V_UV& b, float t, V_UV& out)
{
    t = V_Clamp01(t);
    out.Set(a.u + t * (b.u - a.u), a.v + t * (b.v - a.v));
}
