/*
 * Checks formatting, number parsing and string functions for char16_t text, along with narrow
 * twins of some of them. Where the C library means the same thing, a format and its values go
 * through snprintf and the V_ formatters, and the results must agree; where Windows differs, the
 * expected text is written out. Parsing runs from tables that hold the value, the stopping offset
 * and the range error, with errno cleared before each case. The last part covers ordering,
 * character classes, copying and searching, where case folding and classification know ASCII
 * alone.
 */
#include "V_Standard/text/V_WideChar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// Copies each byte into one 16-bit unit without decoding it, so the text must be ASCII: where char
// is signed, byte 0x80 would become 0xFF80.
std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

template <typename... Args>
std::string Narrow(const char* format, Args... args)
{
    // The text goes back up to its terminator, so the buffer has to hold the longest result plus
    // one. A negative length is recorded as a failure, but the test carries on with whatever was
    // written.
    char buffer[2048];
    const int length = V_snprintf(buffer, sizeof(buffer), format, args...);
    EXPECT_GE(length, 0) << format;
    return buffer;
}

template <typename... Args>
std::u16string Wide(const char16_t* format, Args... args)
{
    char16_t buffer[2048];
    // The size counts 16-bit units, not bytes; sizeof(buffer) would claim twice the room there is.
    const int length = V_snwprintf(buffer, 2048, format, args...);
    EXPECT_GE(length, 0);
    return buffer;
}

// The C library's snprintf in the "C" locale is the reference for the conversions both sides mean the same way;
// the wide engine must give the same text for the same (ASCII) format. The formats come from the case tables.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
template <typename... Args>
void ExpectLikeC(const char* format, Args... args)
{
    // The longest case has to fit: %.1200f of 1.7976931348623157e308 takes 309 digits, a point and
    // 1200 decimals, 1510 characters in all.
    char expected[4096];
    const int expectedLength = std::snprintf(expected, sizeof(expected), format, args...);
    char narrow[4096];
    EXPECT_EQ(V_snprintf(narrow, sizeof(narrow), format, args...), expectedLength) << format;
    EXPECT_STREQ(narrow, expected) << format;
    // The fold is true for an empty argument list, so a format without arguments is checked wide
    // too. One const char* among the arguments skips the wide half for the whole call.
    if constexpr ((!std::is_same_v<Args, const char*> && ...)) // a wide format's %s takes wide text
    {
        char16_t wide[4096];
        EXPECT_EQ(V_snwprintf(wide, 4096, Widen(format).c_str(), args...), expectedLength) << format;
        EXPECT_EQ(std::u16string(wide), Widen(expected)) << format;
    }
}
#pragma GCC diagnostic pop
} // namespace

TEST(V_WideChar, SignedIntegersFormatLikeC)
{
    // Precision changes the usual rules: %.0d prints no digits for 0, and %08.3d ignores its 0
    // flag, so 42 becomes five blanks and 042.
    const char* formats[] = {"%d",  "%i",   "%5d",   "%-5d|",  "%05d",  "%+d",  "% d",  "%.3d",  "%.0d",
                             "%8.3d", "%-8.3d|", "%+05d", "%- 6d|", "%08.3d", "%hd", "%hhd", "[%*d]", "[%-*d]"};
    // 300 does not fit a signed char and 65537 does not fit a short, so %hhd must print 44 and %hd
    // must print 1. INT_MIN has no positive counterpart in an int, which matters when the sign is
    // split off.
    const int values[] = {0, 1, -1, 42, -42, 300, 65537, INT_MIN, INT_MAX};
    for (const char* format : formats)
        for (const int value : values)
        {
            if (std::string(format).find('*') != std::string::npos)
            {
                ExpectLikeC(format, 7, value);
                // With 42 both star formats give "[42     ]", since the sign turns into the '-'
                // flag and the width becomes 7.
                ExpectLikeC(format, -7, value); // a negative '*' width means '-'
            }
            else
                ExpectLikeC(format, value);
        }
}

TEST(V_WideChar, UnsignedIntegersFormatLikeC)
{
    // Zero is the special value for these: %#x drops its prefix and %.0x prints nothing, yet %#.0o
    // still prints a single 0.
    const char* formats[] = {"%u",  "%x",   "%X",  "%#x", "%#X",  "%o",   "%#o",   "%#.0o", "%.0x",
                             "%#08x", "%-#8x|", "%8.4X", "%hu", "%hhx", "%#5o", "%010u"};
    const unsigned values[] = {0u, 1u, 8u, 255u, 0xBEEFu, 65537u, UINT_MAX};
    for (const char* format : formats)
        for (const unsigned value : values)
            ExpectLikeC(format, value);
}

TEST(V_WideChar, SixtyFourBitIntegersFormatLikeC)
{
    const long long values[] = {0, -1, INT64_MIN, INT64_MAX, 1234567890123LL};
    // The z formats get the same long long values, which relies on size_t being 64 bits wide here.
    // The unsigned formats read -1 as 18446744073709551615.
    for (const char* format : {"%lld", "%+20lld", "%llu", "%llx", "%#llX", "%020lld", "%zd", "%zu"})
        for (const long long value : values)
            ExpectLikeC(format, value);
}

TEST(V_WideChar, FloatingPointFormatsLikeC)
{
    // Precision 1200 goes past the last nonzero digit of the smallest double, 5e-324, whose exact
    // expansion ends at decimal 1074. The digits therefore have to be exact all the way and then
    // continue as zeros.
    const char* formats[] = {"%f",     "%.0f",   "%.3f",    "%#.0f",   "%F",       "%e",     "%.0e",    "%#.0e",
                             "%E",     "%.10e",  "%g",      "%.0g",    "%#g",      "%#.3g",  "%G",      "%.15g",
                             "%.17g",  "%10.3f", "%-10.3f|", "%+f",    "% f",      "%010.2f", "%+010.2f", "%-+12.4e|",
                             "%012g",  "%#.0g",  "%.1g",    "%#10.1G", "%.20f",    "%.40e",  "%.1200f", "%.1200e",
                             "%#.1200g", "%.1200g"};
    // The halves are exact ties for %.0f: rounding to even turns 0.5, 1.5, 2.5 and 3.5 into 0, 2,
    // 2 and 4. Others sit where %g changes style: 0.0001 stays fixed while 1e-5 takes an exponent,
    // and 1e15 takes one with %.15g but not with %.17g.
    const double values[] = {0.0,    -0.0,  1.5,      -1.5,  0.1,   1e-5,   0.0001, 123456789.0, 1e300,
                             5e-324, 0.5,   2.5,      3.5,   9.9999995, 999999.4, 1e15, 1e16,  100000.0,
                             1.0 / 3, 2.0 / 3, 1e-300, 1.7976931348623157e308, 0.00009999995,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const char* format : formats)
        for (const double value : values)
            ExpectLikeC(format, value);
}

TEST(V_WideChar, AlternateGeneralFormKeepsZerosWhenRoundingCarries)
{
    // The C library at hand drops these zeros; the '#' flag keeps them, whatever the rounding did.
    EXPECT_EQ(Narrow("%#g", 999999.5), "1.00000e+06");
    // Rounding to three digits carries 999.5 up to 1000, so the exponent becomes 3. That is no
    // longer below the precision, and the style switches to exponent form with two decimals kept.
    EXPECT_EQ(Narrow("%#.3g", 999.5), "1.00e+03");
    EXPECT_EQ(Wide(u"%#.3G", 999.5), u"1.00E+03");
    // Here the carry moves the exponent from 0 to 1 and the style stays fixed, so four decimals
    // are left of the six digits, not five.
    EXPECT_EQ(Narrow("%#g|%g", 9.9999995, 999999.5), "10.0000|1e+06");
}

TEST(V_WideChar, StarPrecisionAndMixedArgumentsFormatLikeC)
{
    ExpectLikeC("%.*f", 2, 3.14159);
    ExpectLikeC("%.*f", -1, 3.14159); // a negative precision means none
    // Stars take their arguments in the order width, precision, value. This prints 3.142e+04
    // followed by five blanks, 14 characters before the bar.
    ExpectLikeC("%*.*e|", -14, 3, 31415.9);
    ExpectLikeC("%.*d", 5, 42);
    ExpectLikeC("%d %s %5.1f%% %c|%-3c|", 7, "abc", 99.95, 'x', 'y');
    // Precision cuts the text before width pads it, so %10.2s gives eight blanks and "he".
    ExpectLikeC("%s|%10s|%-10s|%.3s|%10.2s|%.*s|%*s", "hello", "hello", "hello", "hello", "hello", 2, "hello", -7,
                "hi");
    ExpectLikeC("100%% done");
}

TEST(V_WideChar, WideFormatTextArgumentsFollowWindows)
{
    // In a wide format plain %s already means wide text, and the l and w prefixes change nothing.
    EXPECT_EQ(Wide(u"%s|%ls|%ws", u"wide", u"wide", u"wide"), u"wide|wide|wide");
    // %S means the opposite width to the format string, so here it takes narrow text, just as the
    // h forms do.
    EXPECT_EQ(Wide(u"%hs|%S|%hS", "narrow", "narrow", "narrow"), u"narrow|narrow|narrow");
    EXPECT_EQ(Wide(u"%hs", "\x80\xE9"), u"\u20AC\u00E9"); // narrow text is Windows-1252
    EXPECT_EQ(Wide(u"[%6.3s][%-5S]", u"abcdef", "ab"), u"[   abc][ab   ]");
    // %c takes one 16-bit unit as it is, while %hc and %C take a narrow character and convert it,
    // so 0x80 becomes U+20AC.
    EXPECT_EQ(Wide(u"%c%c|%3c|%hc|%C", u'\u00E9', u'\u4E2D', u'x', '\x80', '\x80'), u"\u00E9\u4E2D|  x|\u20AC|\u20AC");
    // A null pointer prints as the text "(null)" for either width, and precision cuts that text
    // like any other: three characters leave "(nu".
    EXPECT_EQ(Wide(u"%s %S %.3s", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr),
                   static_cast<const char16_t*>(nullptr)),
              u"(null) (null) (nu");
}

TEST(V_WideChar, NarrowFormatTextArgumentsFollowWindows)
{
    EXPECT_EQ(Narrow("%s|%hs", "narrow", "narrow"), "narrow|narrow");
    // In a narrow format the sense of %S turns round, and it reads wide text like %ls and %ws.
    EXPECT_EQ(Narrow("%ls|%S|%ws", u"wide", u"wide", u"wide"), "wide|wide|wide");
    // U+20AC has the Windows-1252 byte 0x80; U+4E2D has none there and becomes a question mark.
    EXPECT_EQ(Narrow("%S|%S", u"\u20AC", u"\u4E2D"), "\x80|?");
    EXPECT_EQ(Narrow("%c%lc%C", 'a', u'\u20AC', u'\u00E9'), "a\x80\xE9");
    EXPECT_EQ(Narrow("%s|%8s|%-8ls|", static_cast<const char*>(nullptr), static_cast<const char*>(nullptr),
                     static_cast<const char16_t*>(nullptr)),
              "(null)|  (null)|(null)  |");
}

TEST(V_WideChar, WindowsLengthModifiersReadWindowsWidths)
{
    // 'l' is 32 bits, as Windows' long.
    EXPECT_EQ(Narrow("%ld %lu %lx %li", -5, 4000000000u, 0xFFFFFFFFu, INT32_MIN),
              "-5 4000000000 ffffffff -2147483648");
    EXPECT_EQ(Narrow("%I64d %I64u %I64X", INT64_MIN, UINT64_MAX, 0xABCDEF0123456789ULL),
              "-9223372036854775808 18446744073709551615 ABCDEF0123456789");
    EXPECT_EQ(Narrow("%I32d %I32u %Iu %Id", -7, 7u, SIZE_MAX, static_cast<ptrdiff_t>(-3)),
              "-7 7 18446744073709551615 -3");
    // %hhu keeps the low eight bits of its argument: 0x1FF is 511 and prints as 255.
    EXPECT_EQ(Wide(u"%I64d|%lld|%zu|%hhu", int64_t{-1}, 5LL, size_t{9}, 0x1FF), u"-1|5|9|255");
    // Windows shows a pointer as all its digits, upper case, without a prefix.
    EXPECT_EQ(Narrow("%p", reinterpret_cast<void*>(0x1234ABCD)), "000000001234ABCD");
    // A null pointer gets its 16 zeros rather than a word, and the width of 20 puts four blanks
    // before them.
    EXPECT_EQ(Wide(u"[%20p]", static_cast<void*>(nullptr)), u"[    0000000000000000]");
}

TEST(V_WideChar, FormatReturnsFullLengthAndTruncatesSafely)
{
    struct Case
    {
        size_t count;
        const char* expected;
    };
    // The full text has 10 characters and count includes the terminator, so 10 loses the final c
    // and 11 is the first count that holds everything.
    const Case cases[] = {{1, ""}, {2, "1"}, {5, "1234"}, {10, "123456|ab"}, {11, "123456|abc"}, {64, "123456|abc"}};
    for (const Case& c : cases)
    {
        char narrow[64];
        // The filler shows where writing stopped: the element just past count must still be '#'.
        // With a count of 64 no such element exists, hence the test below.
        std::fill(std::begin(narrow), std::end(narrow), '#');
        EXPECT_EQ(V_snprintf(narrow, c.count, "%d|%s", 123456, "abc"), 10);
        EXPECT_STREQ(narrow, c.expected);
        if (c.count < 64)
        {
            EXPECT_EQ(narrow[c.count], '#') << "wrote past count " << c.count;
        }

        char16_t wide[64];
        std::fill(std::begin(wide), std::end(wide), u'#');
        EXPECT_EQ(V_snwprintf(wide, c.count, u"%d|%s", 123456, u"abc"), 10);
        EXPECT_EQ(std::u16string(wide), Widen(c.expected));
    }
    // With a count of 0 nothing is written, so a null buffer is fine and the call just measures:
    // "pi= 3.14" is 8 characters.
    EXPECT_EQ(V_snprintf(nullptr, 0, "%s=%5.2f", "pi", 3.14159), 8);
    EXPECT_EQ(V_snwprintf(nullptr, 0, u"%-20d", 1), 20);

    char small[4];
    EXPECT_EQ(V_snprintf(small, sizeof(small), "%10d", 7), 10); // truncated inside the padding
    EXPECT_STREQ(small, "   ");
    // A result longer than an int can count is reported as a failure, without writing past the buffer.
    EXPECT_EQ(V_snprintf(small, sizeof(small), "%*d", INT_MAX, 1), INT_MAX);
    // Two such fields add up to twice INT_MAX, which no int can return. The start of the text is
    // still in place and terminated.
    EXPECT_EQ(V_snprintf(small, sizeof(small), "%*d%*d", INT_MAX, 1, INT_MAX, 1), -1);
    EXPECT_STREQ(small, "   ");
}

TEST(V_WideChar, MalformedFormatFailsButTerminates)
{
    struct Case
    {
        const char* format;
        const char* written;
    };
    // What precedes the bad conversion is kept and terminated, while the return value becomes -1.
    // %n counts as malformed too, and "%5" ends before any conversion letter, so its width
    // produces no blanks.
    for (const Case& c : {Case{"abc%", "abc"}, Case{"ab%q", "ab"}, Case{"x%n", "x"}, Case{"%5", ""}})
    {
        int dummy = 0;
        char narrow[16];
        std::fill(std::begin(narrow), std::end(narrow), '#');
        EXPECT_EQ(V_snprintf(narrow, sizeof(narrow), c.format, &dummy), -1) << c.format;
        EXPECT_STREQ(narrow, c.written);
        char16_t wide[16];
        EXPECT_EQ(V_snwprintf(wide, 16, Widen(c.format).c_str(), &dummy), -1) << c.format;
        EXPECT_EQ(std::u16string(wide), Widen(c.written));
    }
    char16_t wide[4];
    EXPECT_EQ(V_snwprintf(wide, 4, u"%\u00E9"), -1); // a non-ASCII character is no conversion
}

// ---------------------------------------------------------------------------------------------------------------

namespace
{
struct IntegerCase
{
    const char* text;
    int base;
    // Holds the result of every parser and is cast to its type before comparing, so for uint64_t
    // the largest value is written as -1.
    int64_t value;
    size_t end; // offset of the first character not used
    bool overflow;
};

// Result is the type the parser returns. The parse callback runs the narrow and the wide parser on
// the same text and returns both values as a pair, so one table serves both widths.
template <typename Result, typename Parse>
void CheckIntegers(const std::vector<IntegerCase>& cases, Parse parse)
{
    for (const IntegerCase& c : cases)
    {
        // A successful parse need not clear errno, so a leftover ERANGE would spoil the next case.
        // Both parsers run before it is read, which means a case without overflow demands that
        // neither sets it.
        errno = 0;
        const char* narrowEnd = nullptr;
        const std::u16string wide = Widen(c.text);
        const char16_t* wideEnd = nullptr;
        const auto [narrowValue, wideValue] = parse(c.text, &narrowEnd, wide.c_str(), &wideEnd, c.base);
        EXPECT_EQ(wideValue, static_cast<Result>(c.value)) << c.text << " base " << c.base;
        EXPECT_EQ(static_cast<size_t>(wideEnd - wide.c_str()), c.end) << c.text;
        EXPECT_EQ(errno == ERANGE, c.overflow) << c.text;
        // The 64-bit callers have no narrow parser to run: their callbacks return 0 in its place
        // and leave narrowEnd null, so the narrow checks must be left out.
        if constexpr (sizeof(Result) == 4)
        {
            EXPECT_EQ(narrowValue, static_cast<Result>(c.value)) << c.text;
            EXPECT_EQ(static_cast<size_t>(narrowEnd - c.text), c.end) << c.text;
        }
    }
}
} // namespace

TEST(V_WideChar, SignedParsingStopsAtFirstUnusedCharacterAndClamps)
{
    // When no digits can be used, or the base is 1 or 37, the value is 0 and the end goes back to
    // the start, before any blanks or sign. On overflow the value clamps but the end still passes
    // all the digits. Base 0 picks the base from the prefix, so "089" is octal and stops after its
    // first 0.
    const std::vector<IntegerCase> cases = {
        {"42", 10, 42, 2, false},
        {"  \t\n\v\f\r-17abc", 10, -17, 10, false},
        {"+5", 10, 5, 2, false},
        {"", 10, 0, 0, false},
        {"   ", 10, 0, 0, false},
        {"-", 10, 0, 0, false},
        {"+ 1", 10, 0, 0, false},
        {"abc", 10, 0, 0, false},
        {"0x1A", 16, 26, 4, false},
        {"1aG", 16, 26, 2, false},
        {"-0X1a", 0, -26, 5, false},
        {"017", 0, 15, 3, false},
        {"089", 0, 0, 1, false},
        {"0x", 16, 0, 1, false}, // the "0" is the number when no hexadecimal digit follows
        {"0xg", 0, 0, 1, false},
        {"1010102", 2, 42, 6, false},
        {"Zz", 36, 35 * 36 + 35, 2, false},
        {"12", 1, 0, 0, false},
        {"12", 37, 0, 0, false},
        {"2147483647", 10, INT32_MAX, 10, false},
        {"2147483648", 10, INT32_MAX, 10, true},
        {"-2147483648", 10, INT32_MIN, 11, false},
        {"-2147483649", 10, INT32_MIN, 11, true},
        {"99999999999999999999999x", 10, INT32_MAX, 23, true},
        {"-0x80000000", 16, INT32_MIN, 11, false},
    };
    CheckIntegers<int32_t>(cases, [](const char* n, const char** ne, const char16_t* w, const char16_t** we, int b) {
        return std::pair(V_strtol(n, ne, b), V_wcstol(w, we, b));
    });

    // The negative range reaches one further than the positive one: 9223372036854775808 overflows
    // by itself but is exact with a minus in front.
    const std::vector<IntegerCase> cases64 = {
        {"9223372036854775807", 10, INT64_MAX, 19, false},
        {"9223372036854775808", 10, INT64_MAX, 19, true},
        {"-9223372036854775808", 10, INT64_MIN, 20, false},
        {"-9223372036854775809", 10, INT64_MIN, 20, true},
        {"-123456789012", 0, -123456789012, 13, false},
    };
    CheckIntegers<int64_t>(cases64, [](const char*, const char**, const char16_t* w, const char16_t** we, int b) {
        return std::pair(0, V_wcstoi64(w, we, b));
    });
}

TEST(V_WideChar, UnsignedParsingNegatesInUnsignedAndClamps)
{
    // The digits are checked against 32 bits first and negated afterwards, modulo 2 to the 32nd.
    // So "-4294967295" is valid and gives 1, while "-4294967296" is out of range and gives the
    // maximum, not its negation.
    const std::vector<IntegerCase> cases = {
        {"-1", 10, 0xFFFFFFFF, 2, false},
        {"4294967295", 10, 0xFFFFFFFF, 10, false},
        {"4294967296", 10, 0xFFFFFFFF, 10, true},
        {"-4294967295", 10, 1, 11, false},
        {"-4294967296", 10, 0xFFFFFFFF, 11, true},
        {" 0xFFFFffff;", 0, 0xFFFFFFFF, 11, false},
        {"", 0, 0, 0, false},
    };
    CheckIntegers<uint32_t>(cases, [](const char* n, const char** ne, const char16_t* w, const char16_t** we, int b) {
        return std::pair(V_strtoul(n, ne, b), V_wcstoul(w, we, b));
    });

    // The value -1 stands for 18446744073709551615 once cast to uint64_t; the first row reaches it
    // by negating, the third by clamping.
    const std::vector<IntegerCase> cases64 = {
        {"-1", 10, -1, 2, false},
        {"18446744073709551615", 10, -1, 20, false},
        {"18446744073709551616", 10, -1, 20, true},
        {"0x123456789abcdef0", 16, 0x123456789abcdef0, 18, false},
    };
    CheckIntegers<uint64_t>(cases64, [](const char*, const char**, const char16_t* w, const char16_t** we, int b) {
        return std::pair(0, V_wcstoui64(w, we, b));
    });
}

TEST(V_WideChar, ParsingAcceptsNullEnd)
{
    EXPECT_EQ(V_wcstol(u"12", nullptr, 10), 12);
    // Base 0 without a prefix falls back to decimal.
    EXPECT_EQ(V_wcstoul(u"12", nullptr, 0), 12u);
    EXPECT_EQ(V_wcstod(u"1.25", nullptr), 1.25);
    EXPECT_EQ(V_strtod("-2.5", nullptr), -2.5);
}

TEST(V_WideChar, DoubleParsingFollowsTheRunTimeSyntax)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* text;
        double value;
        size_t end;
        // Also true when the result is too small: 1e-400 gives 0 and still sets ERANGE.
        bool overflow;
    };
    // An incomplete tail is handed back: "1e+" stops after the 1 and "INFINx" after "INF".
    // Hexadecimal is not read, so "0x10" is just its 0. Range is judged on the whole number: 1e-31
    // times 1e-300 is too small although both parts fit a double, while "0e99999" is a plain zero.
    // The exponent with twenty digits fits no 64-bit integer, so it has to be capped while it is
    // read.
    const Case cases[] = {
        {"  1.5e3x", 1500.0, 7, false},
        {".5", 0.5, 2, false},
        {"1.", 1.0, 2, false},
        {"-.5e-1", -0.05, 6, false},
        {"+12.25E+2", 1225.0, 9, false},
        {".", 0.0, 0, false},
        {"-.", 0.0, 0, false},
        {"", 0.0, 0, false},
        {" \t ", 0.0, 0, false},
        {"+-1", 0.0, 0, false},
        {"e5", 0.0, 0, false},
        {"1e", 1.0, 1, false},
        {"1e+", 1.0, 1, false},
        {"1e+2", 100.0, 4, false},
        {"1.2.3", 1.2, 3, false},
        {"0x10", 0.0, 1, false},
        {"inf", inf, 3, false},
        {"-Infinity", -inf, 9, false},
        {"INFINx", inf, 3, false},
        {"0.1", 0.1, 3, false},
        {"0.1000000000000000055511151231257827021181583404541015625", 0.1, 57, false},
        {"9007199254740993", 9007199254740992.0, 16, false}, // halfway: to even
        {"2.2250738585072011e-308", 2.2250738585072011e-308, 23, false},
        {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min(), 23, false},
        {"1.7976931348623157e308", std::numeric_limits<double>::max(), 22, false},
        {"1e400", inf, 5, true},
        {"-1e400", -inf, 6, true},
        {"1e99999999999999999999 ", inf, 22, true},
        {"1e-400", 0.0, 6, true},
        {"0.0000000000000000000000000000001e-300", 0.0, 38, true},
        {"0e99999", 0.0, 7, false},
        {"-0", -0.0, 2, false},
    };
    for (const Case& c : cases)
    {
        errno = 0;
        const std::u16string wide = Widen(c.text);
        const char16_t* wideEnd = nullptr;
        const double wideValue = V_wcstod(wide.c_str(), &wideEnd);
        EXPECT_EQ(wideValue, c.value) << c.text;
        // 0.0 and -0.0 compare equal, so the sign needs its own check. "-0" must keep its minus,
        // whereas "-." converts nothing and gives a positive zero.
        EXPECT_EQ(std::signbit(wideValue), std::signbit(c.value)) << c.text;
        EXPECT_EQ(static_cast<size_t>(wideEnd - wide.c_str()), c.end) << c.text;
        // errno is read before V_strtod runs, so it speaks for the wide parser.
        EXPECT_EQ(errno == ERANGE, c.overflow) << c.text;

        const char* narrowEnd = nullptr;
        EXPECT_EQ(V_strtod(c.text, &narrowEnd), c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(narrowEnd - c.text), c.end) << c.text;
    }

    struct NanCase
    {
        const char16_t* text;
        size_t end;
    };
    // NaN equals nothing, itself included, so these cases need isnan instead of the table above. A
    // bracketed tail counts if it holds letters, digits or underscores and is closed; otherwise
    // the end stays behind the three letters, as for "nan(1 2)".
    for (const NanCase& c : {NanCase{u"nan", 3}, NanCase{u"-NaN", 4}, NanCase{u"nan(123_ab)x", 11},
                             NanCase{u"NAN(", 3}, NanCase{u"nan(1 2)", 3}})
    {
        const char16_t* end = nullptr;
        EXPECT_TRUE(std::isnan(V_wcstod(c.text, &end)));
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.end);
    }
}

TEST(V_WideChar, FormattedDoublesParseBackExactly)
{
    const double values[] = {0.1, 1.0 / 3, 123456.789e-200, 5e-324, 1.7976931348623157e308, -2.5e-10};
    for (const double value : values)
    {
        char16_t text[64];
        // Seventeen significant digits are enough to tell any two doubles apart, so the text must
        // lead back to the same value, down to the smallest denormal.
        V_snwprintf(text, 64, u"%.17g", value);
        EXPECT_EQ(V_wcstod(text, nullptr), value);
    }
}

// ---------------------------------------------------------------------------------------------------------------

TEST(V_WideChar, CaseInsensitiveOrderPutsUnderscoreBeforeLetters)
{
    std::vector<std::u16string> names = {u"Zeta", u"_under", u"alpha", u"Beta", u"beta2", u"BETA", u"a_b", u"ab"};
    // Folding goes to lower case, which puts '_' (0x5F) before 'a' (0x61), so "a_b" sorts before
    // "ab". Folding to upper case would reverse that. "Beta" and "BETA" compare equal, and the
    // stable sort keeps them in their first order, which the expected list relies on.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::u16string& a, const std::u16string& b) { return V_wcsicmp(a.c_str(), b.c_str()) < 0; });
    const std::vector<std::u16string> expected = {u"_under", u"a_b", u"ab", u"alpha", u"Beta", u"BETA", u"beta2", u"Zeta"};
    EXPECT_EQ(names, expected);

    // The ordinal comparison puts upper-case letters first and '_' between the cases.
    EXPECT_LT(V_wcscmp(u"Zeta", u"_under"), 0);
    EXPECT_LT(V_wcscmp(u"_under", u"alpha"), 0);
    EXPECT_GT(V_wcsicmp(u"Zeta", u"_under"), 0);
}

TEST(V_WideChar, ComparisonsFoldOnlyAsciiAndCompareUnsigned)
{
    EXPECT_EQ(V_wcsicmp(u"HeLLo", u"hello"), 0);
    EXPECT_NE(V_wcsicmp(u"\u00C9", u"\u00E9"), 0);
    // A text that is the start of another sorts first, whatever the case of its letters.
    EXPECT_LT(V_wcsicmp(u"ab", u"ABC"), 0);
    EXPECT_GT(V_wcsicmp(u"ABC", u"ab"), 0);
    // Read as a signed 16-bit number, 0xFFFF would be -1 and sort before 'a'.
    EXPECT_GT(V_wcscmp(u"\uFFFF", u"a"), 0);
    EXPECT_EQ(V_wcscmp(u"", u""), 0);
    EXPECT_LT(V_wcscmp(u"a", u"b"), 0);
    EXPECT_EQ(V_wcsncmp(u"abcX", u"abcY", 3), 0);
    EXPECT_LT(V_wcsncmp(u"abcX", u"abcY", 4), 0);
    EXPECT_EQ(V_wcsnicmp(u"ABCx", u"abcY", 3), 0);
    // The comparison ends at the terminators although the count would allow more.
    EXPECT_EQ(V_wcsnicmp(u"ab", u"AB", 10), 0);
    EXPECT_EQ(V_wcsnicmp(u"x", u"y", 0), 0);

    EXPECT_EQ(V_towlower(u'A'), u'a');
    EXPECT_EQ(V_towlower(u'Z'), u'z');
    // '[' follows 'Z' directly and '{' follows 'z', so both would change if the range checks went
    // one too far.
    EXPECT_EQ(V_towlower(u'['), u'[');
    EXPECT_EQ(V_towlower(u'\u00C9'), u'\u00C9');
    EXPECT_EQ(V_towupper(u'z'), u'Z');
    EXPECT_EQ(V_towupper(u'{'), u'{');
    EXPECT_EQ(V_towupper(u'\u00E9'), u'\u00E9');
}

TEST(V_WideChar, ClassifiesAsciiOnly)
{
    for (const char16_t c : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r'})
        EXPECT_TRUE(V_iswspace(c));
    // The backspace (0x08) and 0x0E lie just outside the run from tab to carriage return, and
    // U+00A0 is a blank beyond ASCII.
    for (const char16_t c : {u'\b', u'\x0E', u'\u00A0', u'a'})
        EXPECT_FALSE(V_iswspace(c));
    EXPECT_TRUE(V_iswdigit(u'0') && V_iswdigit(u'9'));
    // '/' and ':' are the neighbours of '0' and '9'; U+0660 is a digit in Unicode but not here.
    EXPECT_FALSE(V_iswdigit(u'/') || V_iswdigit(u':') || V_iswdigit(u'\u0660'));
    EXPECT_TRUE(V_iswalpha(u'a') && V_iswalpha(u'Z'));
    EXPECT_FALSE(V_iswalpha(u'@') || V_iswalpha(u'[') || V_iswalpha(u'_') || V_iswalpha(u'\u00E9'));
}

TEST(V_WideChar, CopyAndSearch)
{
    char16_t buffer[6];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    V_wcsncpy(buffer, u"ab", 5);
    // Comparing with an explicit length of 6 looks past the zeros, so both the padding and the
    // untouched last element are checked.
    EXPECT_EQ(std::u16string(buffer, 6), std::u16string(u"ab\0\0\0#", 6)); // padded with zeros up to count
    // Three units are written and nothing more; the zeros behind them are left from the copy
    // before.
    V_wcsncpy(buffer, u"abcdefgh", 3);
    EXPECT_EQ(std::u16string(buffer, 6), std::u16string(u"abc\0\0#", 6)); // a full copy is not terminated

    EXPECT_EQ(V_wcslen(u""), 0u);
    EXPECT_EQ(V_wcslen(u"a\u4E2Dc"), 3u);

    const char16_t* text = u"path\\to\\file";
    EXPECT_EQ(V_wcschr(text, u'\\'), text + 4);
    EXPECT_EQ(V_wcschr(text, u'x'), nullptr);
    // The terminator counts as part of the text, so searching for it gives the end, 12 units in,
    // rather than null.
    EXPECT_EQ(V_wcschr(text, u'\0'), text + 12);
    EXPECT_EQ(V_wcsstr(text, u"to"), text + 5);
    EXPECT_EQ(V_wcsstr(text, u"file"), text + 8);
    EXPECT_EQ(V_wcsstr(text, u"files"), nullptr);
    EXPECT_EQ(V_wcsstr(text, u""), text);
    // The match begun at the first a fails on the third unit, and the search has to start again
    // one unit further on, not after the units already compared.
    const char16_t* repeated = u"aaab";
    EXPECT_EQ(V_wcsstr(repeated, u"aab"), repeated + 1);
}
