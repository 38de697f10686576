/*
 * Checks packed 32-bit colours, with alpha in the top byte followed by red, green and blue, and
 * their float counterpart. Packed arithmetic stays within 0 to 255 per channel, while float
 * arithmetic may leave the range and is clamped only on conversion to a packed colour. The tests
 * also pin the channel orders of other formats and the bytes of the stored records.
 */
#include "MathTestHelpers.h"

#include "V_Standard/math/V_Color.h"

#include <gtest/gtest.h>

TEST(V_Color, ConversionsMatchTheirPackedValues)
{
    struct Case
    {
        float r, g, b, a;
        uint32_t packed;
    };
    // Channels are scaled by 255 and cut off, not rounded: 0.25 gives 63.75 and so 0x3F, 0.75
    // gives 191.25 and so 0xBF.
    const Case cases[] = {
        {1.5f, -1.0f, 0.5f, 1.0f, 0xFFFF007Fu}, // clamped, and 127.5 truncated
        {1, 0, 0, 1, V_COLOR_RED.GetPacked()},   {0, 0, 0, 0, V_COLOR_CLEAR.GetPacked()},
        {1, 1, 1, 1, V_COLOR_WHITE.GetPacked()}, {0.25f, 0.75f, 1.0f, 0.5f, 0x7F3FBFFFu},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(V_Color(c.r, c.g, c.b, c.a).GetPacked(), c.packed);
        EXPECT_EQ(V_Color(V_ColorFloat(c.r, c.g, c.b, c.a)).GetPacked(), c.packed);
        EXPECT_EQ(V_ColorFloat(c.r, c.g, c.b, c.a).GetColor().GetPacked(), c.packed);
    }
    EXPECT_EQ(V_Color(0.5f, 0.5f, 0.5f).GetPacked(), 0xFF7F7F7Fu);
    // The named colours hold the round-to-nearest values they were always built with.
    EXPECT_EQ(V_COLOR_ORANGE.GetPacked(), 0xFFFF8000u);
    // Rounding shows in these constants: half of 255 is 0x80 here, while converting 0.5 above
    // gives 0x7F.
    EXPECT_EQ(V_COLOR_GOLD.GetPacked(), 0xFFE5BF29u);
    static_assert(V_COLOR_GREY.GetPacked() == 0xFF808080u);
}

TEST(V_Color, ChannelOrders)
{
    const V_Color c(0x80112233u);
    EXPECT_EQ(c.GetABGR(), 0x80332211u);
    EXPECT_EQ(c.GetCOLORREF(), 0x00332211u);
    EXPECT_EQ(c.GetRGBA(), 0x11223380u);
    V_Color back;
    back.SetRGBA(c.GetRGBA());
    EXPECT_EQ(back, c);
    EXPECT_EQ(V_Color::MakeColor(0x11, 0x22, 0x33), 0xFF112233u);

    // 5-6-5 in the byte order of GetRGBA: full red, green and blue survive; bit 0 is set on the way in.
    EXPECT_EQ(V_Color::FromR5G6B5(0xFFFF), 0xF8FCF801u);
    // The way in only shifts the 5 and 6 bit fields up, so the way back recovers them exactly.
    EXPECT_EQ(V_Color::ToR5G6B5(V_Color::FromR5G6B5(0x1234)), 0x1234);
    EXPECT_EQ(V_Color::ToR5G6B5(0xFF000000u), 0xF800);
}

TEST(V_Color, ChannelArithmeticSaturates)
{
    struct Case
    {
        const char* name;
        uint32_t a, b, expected;
        void (*op)(V_Color&, const V_Color&);
    };
    auto add = [](V_Color& x, const V_Color& y) { x += y; };
    auto sub = [](V_Color& x, const V_Color& y) { x -= y; };
    auto mod = [](V_Color& x, const V_Color& y) { x *= y; };
    // Each channel is handled alone: 0x80 + 0x80 stops at 0xFF, 0x30 - 0x40 stops at 0, and 128 *
    // 128 / 255 is 64.25, giving 0x40. Modulating with white must change nothing, on either side.
    const Case cases[] = {
        {"add", 0x80808080u, 0x80808080u, 0xFFFFFFFFu, add},
        {"add", 0x01020304u, 0x10101010u, 0x11121314u, add},
        {"subtract", 0x10101010u, 0x20202020u, 0x00000000u, sub},
        {"subtract", 0x30303030u, 0x10203040u, 0x20100000u, sub},
        {"modulate white", 0xFFFFFFFFu, 0x12345678u, 0x12345678u, mod},
        {"modulate by white", 0x12345678u, 0xFFFFFFFFu, 0x12345678u, mod},
        {"modulate black", 0x00000000u, 0x12345678u, 0x00000000u, mod},
        {"modulate half", 0x80808080u, 0x80808080u, 0x40404040u, mod},
    };
    for (const Case& c : cases)
    {
        V_Color x(c.a);
        c.op(x, V_Color(c.b));
        EXPECT_EQ(x.GetPacked(), c.expected) << c.name;
    }

    V_Color inverted(0x80102030u);
    inverted.Invert();
    // Alpha keeps its 0x80; only the colour channels are subtracted from 0xFF.
    EXPECT_EQ(inverted.GetPacked(), 0x80EFDFCFu);
    V_Color scaled;
    scaled.Scale(0.5f, V_Color(0xFFFFFFFFu)); // k = 127
    EXPECT_EQ(scaled.GetPacked(), 0x7F7F7F7Fu);
    // A factor above 1 does not brighten: the colour stays as it was.
    scaled.Scale(2.0f);
    EXPECT_EQ(scaled.GetPacked(), 0x7F7F7F7Fu);
}

TEST(V_Color, LerpIntensityAndTolerance)
{
    V_Color c;
    c.Lerp(V_Color(0x00000000u), V_Color(0xFFFFFFFFu), 0.5f);
    EXPECT_EQ(c.GetPacked(), 0x7F7F7F7Fu);
    // Factors outside 0 to 1 give the nearer end colour, here the second and below the first.
    c.Lerp(V_Color(0xFF000000u), V_Color(0xFFFF0000u), 2.0f);
    EXPECT_EQ(c.GetPacked(), 0xFFFF0000u);
    c.Lerp(V_Color(0xFF000000u), V_Color(0xFFFF0000u), -1.0f);
    EXPECT_EQ(c.GetPacked(), 0xFF000000u);

    // The mean of the three colour channels, 255 / 3, without alpha.
    EXPECT_FLOAT_EQ(V_Color(0xFF0000FFu).GetIntensity(), 85.0f);
    // Differing alpha is ignored, whereas one step of red already exceeds the tolerance.
    EXPECT_TRUE(V_Color(0x00102030u).IsEqual(V_Color(0xFF102030u), 0.001f));
    EXPECT_FALSE(V_Color(0x00102030u).IsEqual(V_Color(0x00112030u), 0.001f));
    V_Color alpha(0x00123456u);
    // The cast selects the byte overload; the float one further down takes 1.0 as fully opaque.
    alpha.SetAlpha(static_cast<uint8_t>(0x80));
    EXPECT_EQ(alpha.GetPacked(), 0x80123456u);
    alpha.SetAlpha(1.0f);
    EXPECT_EQ(alpha.GetPacked(), 0xFF123456u);
}

TEST(V_ColorFloat, ArithmeticDoesNotClamp)
{
    const V_ColorFloat f(V_Color(0xFF336699u));
    EXPECT_FLOAT_EQ(f.r, 0x33 * 0.003921569f);
    EXPECT_FLOAT_EQ(f.a, 1.0f);
    V_ColorFloat sum = f;
    sum += f;
    EXPECT_FLOAT_EQ(sum.a, 2.0f);
    V_ColorFloat out;
    // Unlike the sums, the factor is limited: 1.5 ends at the second colour.
    V_ColorFloat::Lerp(V_ColorFloat(0, 0, 0, 0), V_ColorFloat(1, 2, 3, 4), out, 1.5f);
    EXPECT_TRUE(out == V_ColorFloat(1, 2, 3, 4));
    // The packed colour's channels count as 0 to 255 here, not 0 to 1: 1 * 0x40 is 64 and 0.5 *
    // 0x20 is 16.
    V_ColorFloat(1, 0.5f, 0, 1).Modulate(V_Color(0x80402010u), out);
    EXPECT_TRUE(out == V_ColorFloat(64.0f, 16.0f, 0.0f, 128.0f));
    EXPECT_EQ((V_ColorFloat(0.5f, 0.5f, 0.5f, 1) * V_ColorFloat(2, 2, 2, 1)).GetColor().GetPacked(), 0xFFFFFFFFu);

    V_UV uv;
    V_UV::Lerp(V_UV(0, 0), V_UV(2, 4), 0.25f, uv);
    EXPECT_TRUE(uv == V_UV(0.5f, 1.0f));
}

TEST(V_Color, RecordsRoundTripAndShortRecordsFail)
{
    const V_Color c(0x80112233u);
    const std::vector<uint8_t> packed = MathTest::Record([&](V_File& f) { return c.WriteToFile(f); });
    // The packed value is stored low byte first, so blue leads and alpha comes last.
    EXPECT_EQ(packed, (std::vector<uint8_t>{0x33, 0x22, 0x11, 0x80}));
    V_Color back;
    EXPECT_TRUE(MathTest::ReadRecord(packed, [&](V_File& f) { return back.ReadFromFile(f); }));
    EXPECT_EQ(back, c);

    const V_ColorFloat f(0.1f, -2.0f, 3.5f, 0.25f);
    std::vector<uint8_t> record = MathTest::Record([&](V_File& file) { return f.WriteToFile(file); });
    ASSERT_EQ(record.size(), 20u);
    // The record opens with the float 1.0, ahead of the four channels, which makes 20 bytes.
    EXPECT_EQ((std::vector<uint8_t>(record.begin(), record.begin() + 4)), (std::vector<uint8_t>{0, 0, 0x80, 0x3F}));
    record[0] = 0x12; // the leading float is not checked
    V_ColorFloat readBack;
    EXPECT_TRUE(MathTest::ReadRecord(record, [&](V_File& file) { return readBack.ReadFromFile(file); }));
    EXPECT_TRUE(readBack == f);

    // One byte short: the read must fail and leave the target's old values alone.
    record.resize(19);
    V_ColorFloat untouched(9, 9, 9, 9);
    EXPECT_FALSE(MathTest::ReadRecord(record, [&](V_File& file) { return untouched.ReadFromFile(file); }));
    EXPECT_TRUE(untouched == V_ColorFloat(9, 9, 9, 9));
}
