/*
 * Pins what the fixed-size strings do when text meets their limit: assignment, copying and
 * formatting keep the leading characters that fit and warn through message boxes. Each expected
 * warning is announced with ExpectAssertion before the statement that raises it. Results are
 * compared as std::u16string through Text.
 */
#include "V_Standard/text/V_StringFixed.h"

#include "ScriptedMessageBoxes.h"
#include "StringText.h"

#include <gtest/gtest.h>
#include <string>

using VorneTest::ExpectAssertion;
using VorneTest::Text;

TEST(V_StringFixed, CapacitiesAreTheBufferSizeLessOne)
{
    EXPECT_EQ(V_String2().GetCapacity(), 1u);
    EXPECT_EQ(V_String4().GetCapacity(), 3u);
    EXPECT_EQ(V_String8().GetCapacity(), 7u);
    EXPECT_EQ(V_String16().GetCapacity(), 15u);
    EXPECT_EQ(V_String32().GetCapacity(), 31u);
    EXPECT_EQ(V_String48().GetCapacity(), 47u);
    EXPECT_EQ(V_String64().GetCapacity(), 63u);
    EXPECT_EQ(V_String256().GetCapacity(), 255u);
    EXPECT_EQ(V_StringBig().GetCapacity(), 4096u);
    EXPECT_FALSE(V_String8().IsDynamic());
}

TEST(V_StringFixed, AssigningTooMuchCutsWithBothWarnings)
{
    V_String8 s;
    ExpectAssertion(u"WARNING: Immutable V_String tried to grow.");
    ExpectAssertion(u"WARNING: String will be truncated.");
    s = u"abcdefghij";
    EXPECT_EQ(Text(s), u"abcdefg");
}

TEST(V_StringFixed, NumbersFromDoublesKeepOneDecimalAtLeast)
{
    EXPECT_EQ(Text(V_String16(2.5)), u"2.5");
    EXPECT_EQ(Text(V_String16(1.0)), u"1.0");
    EXPECT_EQ(Text(V_String16(0.25f)), u"0.25");
}

TEST(V_StringFixed, CopyIntoASmallerClassKeepsWhatFits)
{
    const std::u16string long200(200, u'm');
    V_String256 big(long200.c_str());
    ExpectAssertion(u"WARNING: Immutable V_String tried to grow.");
    ExpectAssertion(u"WARNING: String will be truncated.");
    V_String32 small(big);
    EXPECT_EQ(Text(small), std::u16string(31, u'm'));
}

TEST(V_StringFixed, TinyStringFormattingCutsWithoutGrowing)
{
    V_String2 x(u'x');
    EXPECT_EQ(Text(x), u"x");
    ExpectAssertion(u"WARNING: String was truncated because it cannot grow.");
    // Capacity 1 leaves room for the 4 of 42. One warning is expected, with no attempt to grow
    // before it.
    x.Format(u"%d", 42);
    EXPECT_EQ(Text(x), u"4");
}

TEST(V_StringFixed, NarrowFormattingTriesToGrowThenCutsAtCapacity)
{
    V_String8 s;
    ExpectAssertion(u"WARNING: Immutable V_String tried to grow.");
    ExpectAssertion(u"WARNING: String was truncated because it cannot grow.");
    // The full text has ten characters and the capacity is 7, so the last three digits go. The
    // narrow byte E9 becomes U+00E9.
    s.Format("%s-%d", "abc\xE9", 12345);
    EXPECT_EQ(Text(s), u"abc\u00E9-12");
}

TEST(V_StringFixed, AssignmentOfTheSameClassCopiesTheWholeBuffer)
{
    V_String16 a(u"abcdefgh");
    V_String16 b(u"xy");
    a = b;
    EXPECT_EQ(Text(a), u"xy");
    // All 16 units are compared, so what follows the zero after xy must match as well and not
    // remain from abcdefgh.
    EXPECT_EQ(std::u16string(a.GetBuffer(), 16), std::u16string(b.GetBuffer(), 16));
}

TEST(V_StringFixed, FormatMayReadItsOwnText)
{
    V_String32 s(u"ab");
    // The arguments point into the string being rewritten, so the output must not overwrite ab
    // before both uses have been read.
    s.Format(u"%s-%s", s.GetBuffer(), s.GetBuffer());
    EXPECT_EQ(Text(s), u"ab-ab");
}
