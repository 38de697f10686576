/*
 * Keeps a colour in one 32-bit word for storage and exact comparison, and widens it to floats when
 * a calculation needs fractions. Float channels enter the packed form through ChannelToByte, which
 * clamps and truncates, while the float form itself holds values of any size. The two types
 * convert into each other implicitly, and V_Color::Lerp uses that to blend in floats and pack once
 * at the end. V_UV is independent of both and shares only the clamped interpolation.
 */
#pragma once
// Colours: the packed 32-bit ARGB value that vertices, materials and lights store and Direct3D consumes, the same
// colour as four floats for arithmetic, and the texture-coordinate pair.

#include "V_Standard/math/V_Clamp.h"

#include <cstdint>

class V_File;
// Declared ahead because V_Color names it before its definition; the inline members that read its
// fields are defined further down, where the type is complete.
class V_ColorFloat;

class V_Color
{
public:
    constexpr V_Color() = default;
    // Implicit, so a bare integer passes as a colour. Its top byte is alpha: 0x00FF0000 is fully
    // transparent red, not opaque red.
    constexpr V_Color(uint32_t packed) : m_Value(packed) {}
    V_Color(float r, float g, float b, float a = 1.0f) { Set(r, g, b, a); }
    inline V_Color(const V_ColorFloat& c);

    void SetPacked(uint32_t packed) { m_Value = packed; }
    constexpr uint32_t GetPacked() const { return m_Value; }
    bool operator==(const V_Color& other) const { return m_Value == other.m_Value; }
    bool operator!=(const V_Color& other) const { return m_Value != other.m_Value; }

    void Set(float r, float g, float b, float a)
    {
        m_Value = MakeColor(ChannelToByte(r), ChannelToByte(g), ChannelToByte(b), ChannelToByte(a));
    }
    inline void Set(const V_ColorFloat& c);
    static constexpr uint32_t MakeColor(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
    {
        // Channels are masked, not clamped, so 256 becomes 0. Callers with wider values must limit
        // them first.
        return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
    }
    void SetRGBA(uint32_t rgba);
    uint32_t GetRGBA() const;
    uint32_t GetABGR() const;
    uint32_t GetCOLORREF() const;
    void SetAlpha(uint8_t alpha);
    // A call with an int or double argument is ambiguous between the two overloads; pass a uint8_t
    // or a float.
    void SetAlpha(float alpha);

    uint32_t GetRed() const { return (m_Value >> 16) & 0xFF; }
    uint32_t GetGreen() const { return (m_Value >> 8) & 0xFF; }
    uint32_t GetBlue() const { return m_Value & 0xFF; }
    uint32_t GetAlpha() const { return m_Value >> 24; }
    // The factor is 1/255 to float precision: 255 gives 1.0, and a byte turned into a float and
    // back through ChannelToByte keeps its value.
    float GetRedFloat() const { return static_cast<float>(GetRed()) * 0.003921569f; }
    float GetGreenFloat() const { return static_cast<float>(GetGreen()) * 0.003921569f; }
    float GetBlueFloat() const { return static_cast<float>(GetBlue()) * 0.003921569f; }
    float GetAlphaFloat() const { return static_cast<float>(GetAlpha()) * 0.003921569f; }
    float GetIntensity() const;

    void Invert();
    V_Color& operator+=(const V_Color& other);
    V_Color& operator-=(const V_Color& other);
    V_Color& operator*=(const V_Color& other)
    {
        // Passing the same object as input and output works because Modulate takes both packed
        // values before it stores the result.
        Modulate(*this, other, *this);
        return *this;
    }
    void Modulate(const V_Color& other) { Modulate(*this, other, *this); }
    static void Modulate(const V_Color& a, const V_Color& b, V_Color& out);
    void Scale(float s) { Scale(s, *this); }
    // Reads source and overwrites this colour. Fading from a kept source avoids the truncation
    // that builds up when a colour is scaled in place again and again.
    void Scale(float s, const V_Color& source);
    // Inline with the conversions it uses, as brushes blend every vertex they cover.
    inline void Lerp(const V_Color& a, const V_Color& b, float t);
    bool IsEqual(const V_Color& other, float tolerance) const;

    // 5-6-5 colours to and from values in the byte order of GetRGBA.
    static uint32_t FromR5G6B5(uint16_t v);
    static uint16_t ToR5G6B5(uint32_t rgba);

    // Record: the packed value, u32.
    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);

    // A float channel as a byte: clamped to [0, 1], scaled by 255 and truncated (0.5 gives 127).
    static uint32_t ChannelToByte(float c) { return static_cast<uint32_t>(V_Clamp01(c) * 255.0f); }

private:
    // From the top byte down: alpha, red, green, blue. The default 0 is transparent black, equal
    // to V_COLOR_CLEAR.
    uint32_t m_Value = 0;
};

// The named colours, written as their packed values so that they exist before any code runs.
inline constexpr V_Color V_COLOR_RED(0xFFFF0000u);
inline constexpr V_Color V_COLOR_GREEN(0xFF00FF00u);
inline constexpr V_Color V_COLOR_BLUE(0xFF0000FFu);
inline constexpr V_Color V_COLOR_CYAN(0xFF00FFFFu);
inline constexpr V_Color V_COLOR_MAGENTA(0xFFFF00FFu);
inline constexpr V_Color V_COLOR_YELLOW(0xFFFFFF00u);
inline constexpr V_Color V_COLOR_ORANGE(0xFFFF8000u);
inline constexpr V_Color V_COLOR_WHITE(0xFFFFFFFFu);
inline constexpr V_Color V_COLOR_LIGHT_GREY(0xFFBFBFBFu);
// The channels are 128, while 0.5 through ChannelToByte gives 127, so V_Color(0.5f, 0.5f, 0.5f)
// does not compare equal to this.
inline constexpr V_Color V_COLOR_GREY(0xFF808080u);
inline constexpr V_Color V_COLOR_DARK_GREY(0xFF404040u);
inline constexpr V_Color V_COLOR_BLACK(0xFF000000u);
inline constexpr V_Color V_COLOR_GOLD(0xFFE5BF29u);
inline constexpr V_Color V_COLOR_CLEAR(0x00000000u);

// Four independent floats with no range check, so sums and products may pass 1 or drop below 0
// between steps. A default one is zero in all channels, alpha included.
class V_ColorFloat
{
public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    V_ColorFloat() = default;
    V_ColorFloat(float cr, float cg, float cb, float ca) : r(cr), g(cg), b(cb), a(ca) {}
    V_ColorFloat(const V_Color& c) { SetFromColor(c); }

    void Set(float cr, float cg, float cb, float ca)
    {
        r = cr;
        g = cg;
        b = cb;
        a = ca;
    }
    void SetFromColor(const V_Color& c)
    {
        Set(c.GetRedFloat(), c.GetGreenFloat(), c.GetBlueFloat(), c.GetAlphaFloat());
    }
    // Exact comparison; values that went through different arithmetic may differ in their last
    // bits and compare unequal.
    bool operator==(const V_ColorFloat& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    V_ColorFloat& operator+=(const V_ColorFloat& o);
    V_ColorFloat& operator-=(const V_ColorFloat& o);
    V_ColorFloat& operator*=(const V_ColorFloat& o);
    V_ColorFloat& operator*=(float s);
    V_ColorFloat operator*(const V_ColorFloat& o) const;
    void Scale(float s, V_ColorFloat& out) const;
    void Modulate(const V_Color& c, V_ColorFloat& out) const;
    // The output comes before t here, unlike in V_UV::Lerp. It may be one of the inputs, since the
    // four results are computed before Set stores them.
    static void Lerp(const V_ColorFloat& from, const V_ColorFloat& to, V_ColorFloat& out, float t)
    {
        // Keeps t from extrapolating: 1.5 acts as 1.
        t = V_Clamp01(t);
        out.Set(from.r + t * (to.r - from.r), from.g + t * (to.g - from.g), from.b + t * (to.b - from.b),
                from.a + t * (to.a - from.a));
    }
    // On the scale of the channels themselves, so white gives about 1, where V_Color::GetIntensity
    // gives about 255.
    float GetIntensity() const { return (r + g + b) * 0.33333334f; }
    // Clamps on the way: a channel of 1.5 packs as 255 and one of -0.2 as 0.
    V_Color GetColor() const { return V_Color(r, g, b, a); }

    // Record of 20 bytes: f32 1.0, then r, g, b, a. The leading float is not checked on reading.
    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);
};

inline V_Color::V_Color(const V_ColorFloat& c)
{
    Set(c);
}

inline void V_Color::Set(const V_ColorFloat& c)
{
    Set(c.r, c.g, c.b, c.a);
}

inline void V_Color::Lerp(const V_Color& a, const V_Color& b, float t)
{
    V_ColorFloat blend;
    // Both inputs are copied to floats before this colour is written, so it may be a or b. The
    // result is truncated: halfway between bytes 0 and 255 is 127. Alpha is blended like the rest.
    V_ColorFloat::Lerp(V_ColorFloat(a), V_ColorFloat(b), blend, t);
    Set(blend);
}

// A texture coordinate pair.
class V_UV
{
public:
    float u;
    float v;

    // Leaves u and v unset in a plain declaration, unlike V_ColorFloat; call Set or Clear before
    // reading them.
    V_UV() = default;
    V_UV(float cu, float cv) : u(cu), v(cv) {}
    void Set(float cu, float cv)
    {
        u = cu;
        v = cv;
    }
    void Clear() { u = v = 0.0f; }
    bool operator==(const V_UV& o) const { return u == o.u && v == o.v; }
    bool operator!=(const V_UV& o) const { return !(*this == o); }
    // Accepts differences up to and including the tolerance, where V_Color::IsEqual requires them
    // to be smaller.
    bool IsEqual(const V_UV& o, float tolerance) const;
    static void Lerp(const V_UV& a, const V_UV& b, float t, V_UV& out);
};
