/*
 * Supplies text primitives for UTF-16 and narrow strings: comparing, copying and searching,
 * printf-style formatting, and number parsing. The public formatting functions share one Format
 * template, which reads each conversion into a FormatSpec, takes the argument from its own copy of
 * the va_list and sends the finished field through EmitField into a FormatSink. The sink cuts at
 * the end of the buffer but goes on counting. Parsing runs the other way: ScanInteger and
 * ParseDouble walk the text, and the clamp helpers fit an integer to the return type, reporting
 * range errors through errno. Letter case, spaces and digits are judged by ASCII rules throughout.
 */
#include "V_Standard/text/V_WideChar.h"

#include "win32/Win32CodePage.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <xmmintrin.h>

// ---------------------------------------------------------------------------------------------------------------
// Text

namespace
{
// The fold for case-sensitive comparing, so that CompareFolded serves both kinds of comparison.
char16_t Same(char16_t c)
{
    return c;
}

// Compares as unsigned code units after folding, stopping at the first difference or the common terminator.
template <char16_t (*Fold)(char16_t)>
int CompareFolded(const char16_t* a, const char16_t* b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Widening to int first lets the subtraction below yield a negative result without
        // wrapping at 16 bits.
        const int ca = Fold(a[i]);
        const int cb = Fold(b[i]);
        // When both units are the terminator the difference is 0, so this one exit also reports
        // equality and keeps the loop from reading past the end.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}
} // namespace

// The text must not be null and must be terminated. The result counts UTF-16 units, so a surrogate
// pair counts as two.
uint32_t V_wcslen(const char16_t* text)
{
    const char16_t* p = text;
    while (*p)
        ++p;
    return static_cast<uint32_t>(p - text);
}

// SIZE_MAX stands for no limit; the terminators end the comparison.
int V_wcscmp(const char16_t* a, const char16_t* b)
{
    return CompareFolded<Same>(a, b, SIZE_MAX);
}

int V_wcsncmp(const char16_t* a, const char16_t* b, size_t count)
{
    return CompareFolded<Same>(a, b, count);
}

// Folding covers A to Z only, so accented letters that differ in case compare as different.
int V_wcsicmp(const char16_t* a, const char16_t* b)
{
    return CompareFolded<V_towlower>(a, b, SIZE_MAX);
}

int V_wcsnicmp(const char16_t* a, const char16_t* b, size_t count)
{
    return CompareFolded<V_towlower>(a, b, count);
}

// Follows the strncpy contract: a short source is padded with zeros up to count, but a source of
// count or more units leaves dest without a terminator. Copying "abcde" with a count of 3 writes
// just a, b and c.
char16_t* V_wcsncpy(char16_t* dest, const char16_t* source, size_t count)
{
    size_t i = 0;
    for (; i < count && source[i]; ++i)
        dest[i] = source[i];
    for (; i < count; ++i)
        dest[i] = 0;
    return dest;
}

const char16_t* V_wcschr(const char16_t* text, char16_t c)
{
    for (;; ++text)
    {
        // Testing for c before testing for the end lets a search for 0 return the terminator's
        // position.
        if (*text == c)
            return text;
        if (!*text)
            return nullptr;
    }
}

const char16_t* V_wcsstr(const char16_t* text, const char16_t* find)
{
    // An empty search text matches at the start, even when the text itself is empty.
    if (!*find)
        return text;
    for (; *text; ++text)
    {
        size_t i = 0;
        // The end of the text cannot equal a nonzero unit of find, so this stops there without a
        // separate length check.
        while (find[i] && text[i] == find[i])
            ++i;
        if (!find[i])
            return text;
    }
    return nullptr;
}

// Units outside A to Z come back unchanged, so the result does not depend on a locale.
char16_t V_towlower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

char16_t V_towupper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool V_iswspace(char16_t c)
{
    // The range from \t to \r covers tab, line feed, vertical tab, form feed and carriage return.
    // The no-break space is not included.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool V_iswdigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool V_iswalpha(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// ---------------------------------------------------------------------------------------------------------------
// Formatting: one engine for wide and narrow formats.

namespace
{
// A va_list inside a struct can be handed to helpers by reference on every ABI.
struct FormatArgs
{
    va_list list;
};

// Argument size named by the length modifier. For integers, None, Long and Wide all fetch 32 bits;
// for text, Long and Wide select wide characters.
enum class Length
{
    None,
    Char,     // hh
    Short,    // h
    Long,     // l, I32: 32 bits as on Windows
    LongLong, // ll, I64
    Size,     // z, I
    Wide,     // w
};

// One parsed conversion between the percent sign and its letter. A precision of -1 must stay
// distinct from 0, because "%.0d" prints nothing for zero while "%d" prints 0.
struct FormatSpec
{
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    size_t width = 0;
    int precision = -1; // none
    Length length = Length::None;
    char conversion = 0;
};

// Past every digit a double can have in fixed or scientific form, further requested digits are all zeros.
constexpr int kExactDigits = 1100;

// Going through unsigned char keeps a negative char from being sign-extended when CharT is wider.
template <typename CharT>
CharT Widen(char c)
{
    return static_cast<CharT>(static_cast<unsigned char>(c));
}

// Counts the whole result but writes only what fits, leaving room for the terminator.
template <typename CharT>
class FormatSink
{
public:
    // A count of 0 gives capacity 0, so nothing is written and dest may be null when only the
    // length is wanted.
    FormatSink(CharT* dest, size_t count) : m_pDest(dest), m_Count(count), m_Capacity(count ? count - 1 : 0) {}

    void Put(CharT c)
    {
        if (m_Length < m_Capacity)
            m_pDest[m_Length] = c;
        ++m_Length;
    }

    // The loop ends at the capacity while the length grows by all of n, so a huge width costs no
    // more than the buffer's size.
    void Repeat(CharT c, size_t n)
    {
        for (size_t i = m_Length; i < m_Capacity && i < m_Length + n; ++i)
            m_pDest[i] = c;
        m_Length += n;
    }

    // Bodies of another character type are ASCII (numbers, "(null)") or already converted one unit per unit.
    template <typename T>
    void Put(const T* text, size_t n)
    {
        // The cast to unsigned first keeps a char above 0x7F from turning into 0xFFxx in a wide
        // result.
        for (size_t i = 0; i < n; ++i)
            Put(static_cast<CharT>(static_cast<std::make_unsigned_t<T>>(text[i])));
    }

    // Terminates the text even after a malformed format, as long as the buffer has room for one
    // unit. The return value is the full length, so a result of count or more means the text was
    // cut; -1 means a malformed format or a length beyond int.
    int Finish(bool malformed)
    {
        if (m_Count > 0)
            m_pDest[m_Length < m_Capacity ? m_Length : m_Capacity] = 0;
        if (malformed || m_Length > static_cast<size_t>(INT_MAX))
            return -1;
        return static_cast<int>(m_Length);
    }

private:
    CharT* m_pDest;
    size_t m_Count;
    size_t m_Capacity;
    size_t m_Length = 0;
};

// prefix, then zeros filling the width when asked, then body with insertZeros zeros at insertAt, padded to width.
template <typename CharT, typename BodyT>
void EmitField(FormatSink<CharT>& sink, const FormatSpec& spec, std::string_view prefix, const BodyT* body,
               size_t bodyLength, bool zeroFill, size_t insertAt = 0, size_t insertZeros = 0)
{
    const size_t used = prefix.size() + bodyLength + insertZeros;
    size_t pad = spec.width > used ? spec.width - used : 0;
    size_t fillZeros = 0;
    // Zeros go between the prefix and the body, spaces before the prefix. For "%08.3f" and
    // -3.14159 the prefix and "3.142" use 6 places, so 2 zeros are filled in and the field reads
    // "-003.142". Left alignment overrides zero filling.
    if (zeroFill && !spec.left)
    {
        fillZeros = pad;
        pad = 0;
    }
    if (!spec.left)
        sink.Repeat(Widen<CharT>(' '), pad);
    sink.Put(prefix.data(), prefix.size());
    sink.Repeat(Widen<CharT>('0'), fillZeros);
    // Splitting the body at insertAt lets a float receive extra zeros before its exponent;
    // integers use position 0, which puts their precision zeros in front of the digits.
    sink.Put(body, insertAt);
    sink.Repeat(Widen<CharT>('0'), insertZeros);
    sink.Put(body + insertAt, bodyLength - insertAt);
    if (spec.left)
        sink.Repeat(Widen<CharT>(' '), pad);
}

// Arguments narrower than int arrive promoted to int, so they must be fetched as int and then cut
// to size: "%hhd" with 300 gives 44. The fetched type must match what the caller passed, or later
// arguments are misread.
int64_t FetchSigned(Length length, FormatArgs& args)
{
    switch (length)
    {
    case Length::Char:
        return static_cast<signed char>(va_arg(args.list, int));
    case Length::Short:
        return static_cast<short>(va_arg(args.list, int));
    case Length::LongLong:
        return va_arg(args.list, long long);
    case Length::Size:
        return va_arg(args.list, ptrdiff_t);
    default:
        return va_arg(args.list, int);
    }
}

// The unsigned twin of FetchSigned; the narrowing casts drop the sign bits that promotion may have
// added, so "%hhx" with -1 gives ff.
uint64_t FetchUnsigned(Length length, FormatArgs& args)
{
    switch (length)
    {
    case Length::Char:
        return static_cast<unsigned char>(va_arg(args.list, unsigned));
    case Length::Short:
        return static_cast<unsigned short>(va_arg(args.list, unsigned));
    case Length::LongLong:
        return va_arg(args.list, unsigned long long);
    case Length::Size:
        return va_arg(args.list, size_t);
    default:
        return va_arg(args.list, unsigned);
    }
}

template <typename CharT>
void FormatInteger(FormatSink<CharT>& sink, const FormatSpec& spec, FormatArgs& args)
{
    const char conversion = spec.conversion;
    bool negative = false;
    uint64_t magnitude = 0;
    if (conversion == 'd' || conversion == 'i')
    {
        const int64_t value = FetchSigned(spec.length, args);
        negative = value < 0;
        // Negating in unsigned arithmetic also handles the lowest 64-bit value, whose magnitude
        // does not fit in int64_t.
        magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    }
    else if (conversion == 'p')
        magnitude = reinterpret_cast<uintptr_t>(va_arg(args.list, void*));
    else
        magnitude = FetchUnsigned(spec.length, args);

    const unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X' || conversion == 'p') ? 16 : 10;
    const char* digitSet = conversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    // A 64-bit value takes at most 22 digits, in octal. The digits are filled from the back, so
    // the last count entries always hold the number in reading order.
    char digits[24];
    size_t count = 0;
    for (uint64_t v = magnitude; v != 0; v /= base)
        digits[sizeof(digits) - 1 - count++] = digitSet[v % base];
    // Windows shows a pointer as all its hexadecimal digits.
    const int precision = conversion == 'p' ? static_cast<int>(2 * sizeof(void*)) : spec.precision;
    // The digit loop produces nothing for zero, so its single 0 is added here, unless the
    // precision is 0, which asks for an empty number.
    if (magnitude == 0 && precision != 0)
        digits[sizeof(digits) - 1 - count++] = '0';

    // Precision is a minimum number of digits: "%.5d" with 42 has 2 digits and gets 3 zeros,
    // giving 00042.
    size_t zeros = precision > static_cast<int>(count) ? static_cast<size_t>(precision) - count : 0;
    // The alternate octal form must begin with 0, so one is added only when neither the precision
    // nor the number supplies it: 8 becomes 010, and 0 stays 0.
    if (conversion == 'o' && spec.alternate && zeros == 0 && (count == 0 || digits[sizeof(digits) - count] != '0'))
        zeros = 1;

    std::string_view prefix;
    if (conversion == 'd' || conversion == 'i')
        prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    else if (spec.alternate && magnitude != 0 && (conversion == 'x' || conversion == 'X' || conversion == 'p'))
        prefix = conversion == 'x' ? "0x" : "0X";
    // A given precision switches off the zero flag, so "%08.5d" pads with spaces to the left of
    // its zeros.
    EmitField(sink, spec, prefix, digits + sizeof(digits) - count, count, spec.zero && spec.precision < 0, 0, zeros);
}

// The engine runs the SSE unit with flush-to-zero and denormals-are-zero; text conversions still give what the C
// run time gives, denormals included, so they run with both switched off.
class ExactDenormals
{
public:
    // Only the two flush bits are cleared; rounding mode and exception masks stay as the caller
    // set them. The object must outlive the whole conversion, since its destructor restores the
    // saved register on every return path.
    ExactDenormals() : m_Saved(_mm_getcsr()) { _mm_setcsr(m_Saved & ~kFlushBits); }
    ~ExactDenormals() { _mm_setcsr(m_Saved); }

private:
    static constexpr uint32_t kFlushBits = 0x8040; // flush-to-zero, denormals-are-zero
    uint32_t m_Saved;
};

// The largest double has 309 digits before the point, so 330 plus the precision also leaves room
// for the point and the exponent. Callers cap the precision at kExactDigits to bound the
// allocation.
std::string ToChars(double value, std::chars_format format, int precision)
{
    std::string text(330 + static_cast<size_t>(precision), '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
    text.resize(static_cast<size_t>(result.ptr - text.data()));
    return text;
}

template <typename CharT>
void FormatFloat(FormatSink<CharT>& sink, const FormatSpec& spec, double value)
{
    const ExactDenormals exact;
    // Setting bit 0x20 turns an ASCII capital into its small letter, so the code below tests one
    // case and remembers the other in upper.
    const char conversion = static_cast<char>(spec.conversion | 0x20);
    const bool upper = spec.conversion != conversion;
    // signbit also sees the sign of -0.0 and of a NaN, which a comparison with zero would miss.
    const bool negative = std::signbit(value);
    const std::string_view prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    if (!std::isfinite(value))
    {
        const char* body = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        // The zero flag is ignored here, because zeros in front of inf or nan would make no sense;
        // the width is filled with spaces.
        EmitField(sink, spec, prefix, body, 3, false);
        return;
    }

    const double magnitude = std::fabs(value);
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    std::string body;
    int fractionDigits = precision; // digits asked for after the point
    if (conversion == 'f')
        body = ToChars(magnitude, std::chars_format::fixed, std::min(precision, kExactDigits));
    else if (conversion == 'e')
        body = ToChars(magnitude, std::chars_format::scientific, std::min(precision, kExactDigits));
    else
    {
        // %g: the exponent of the %e form at precision P - 1 chooses between the %f and %e forms.
        const int significant = precision == 0 ? 1 : precision;
        // The exponent is read from the rounded text and not from the value, since rounding can
        // raise it: 999999.5 at six digits becomes 1.00000e+06, so %g picks the exponent form.
        body = ToChars(magnitude, std::chars_format::scientific, std::min(significant - 1, kExactDigits));
        const int exponent = std::stoi(body.substr(body.find('e') + 1));
        if (exponent >= -4 && exponent < significant)
        {
            // Converts significant digits into digits after the point. For 0.5 at the default
            // precision the exponent is -1, so 6 - 1 + 1 = 6 digits are asked for and 0.500000
            // comes back, trimmed below to 0.5.
            fractionDigits = significant - 1 - exponent;
            body = ToChars(magnitude, std::chars_format::fixed, std::min(fractionDigits, kExactDigits));
        }
        else
            fractionDigits = significant - 1;
    }

    size_t mantissaEnd = body.find('e');
    if (mantissaEnd == std::string::npos)
        mantissaEnd = body.size();
    const size_t point = body.find('.');
    size_t extraZeros = 0;
    if (conversion == 'g' && !spec.alternate)
    {
        // Trailing zeros may go only when there is a point; without this test 100000 would lose
        // its own zeros.
        if (point != std::string::npos)
        {
            size_t keep = mantissaEnd;
            while (body[keep - 1] == '0')
                --keep;
            // If every fraction digit was a zero, the point goes too: 1.00000e+10 ends up as
            // 1e+10.
            if (keep - 1 == point)
                --keep;
            body.erase(keep, mantissaEnd - keep);
            mantissaEnd = keep;
        }
    }
    else
    {
        if (point == std::string::npos && spec.alternate)
            body.insert(mantissaEnd++, 1, '.');
        // Makes up the digits cut off by kExactDigits. "%.1200f" has 1100 digits in the body, so
        // 100 zeros are inserted at mantissaEnd, ahead of any exponent.
        const int produced = point == std::string::npos ? 0 : static_cast<int>(mantissaEnd - point - 1);
        if (fractionDigits > produced)
            extraZeros = static_cast<size_t>(fractionDigits - produced);
    }
    if (upper)
        for (char& c : body)
            if (c == 'e')
                c = 'E';
    EmitField(sink, spec, prefix, body.data(), body.size(), spec.zero, mantissaEnd, extraZeros);
}

// Text of the other kind is converted first, so the field width counts units of the output, while
// a precision applied by FormatString has already counted units of the source.
template <typename CharT, typename TextT>
void FormatText(FormatSink<CharT>& sink, const FormatSpec& spec, const TextT* text, size_t length)
{
    if constexpr (std::is_same_v<CharT, TextT>)
        EmitField(sink, spec, "", text, length, false);
    else if constexpr (std::is_same_v<CharT, char16_t>)
    {
        const std::u16string wide = Win32AnsiToUtf16(std::string(text, length));
        EmitField(sink, spec, "", wide.data(), wide.size(), false);
    }
    else
    {
        const std::string narrow = Win32Utf16ToAnsi(std::u16string(text, length));
        EmitField(sink, spec, "", narrow.data(), narrow.size(), false);
    }
}

template <typename CharT, typename TextT>
void FormatString(FormatSink<CharT>& sink, const FormatSpec& spec, const TextT* text)
{
    if (!text)
    {
        const std::string_view null = "(null)";
        const size_t length = spec.precision >= 0 ? std::min(null.size(), static_cast<size_t>(spec.precision)) : 6;
        EmitField(sink, spec, "", null.data(), length, false);
        return;
    }
    size_t length = 0;
    // The precision is tested before the unit is read, so a text given with a precision need not
    // be terminated.
    while ((spec.precision < 0 || length < static_cast<size_t>(spec.precision)) && text[length])
        ++length;
    FormatText(sink, spec, text, length);
}

// Whether a %s/%S/%c/%C argument is the format's own kind of text, as the Windows run time decides it.
template <typename CharT>
bool TakesWideText(const FormatSpec& spec)
{
    // True means the argument is char16_t. An explicit length modifier decides by itself; without
    // one, small s and c mean the kind of the format, and capital S and C mean the other kind.
    if (spec.length == Length::Short || spec.length == Length::Char)
        return false;
    if (spec.length == Length::Long || spec.length == Length::Wide)
        return true;
    const bool ownKind = spec.conversion == 's' || spec.conversion == 'c';
    return std::is_same_v<CharT, char16_t> == ownKind;
}

// Stops at the first non-digit and yields 0 when there is none, so "%.f" means precision 0. The
// cap at INT_MAX keeps the result in range for the int precision.
template <typename CharT>
size_t ReadCount(const CharT*& p)
{
    size_t value = 0;
    while (*p >= '0' && *p <= '9')
    {
        value = std::min<size_t>(value * 10 + static_cast<size_t>(*p - '0'), INT_MAX);
        ++p;
    }
    return value;
}

template <typename CharT>
Length ReadLength(const CharT*& p)
{
    // Later units are looked at only after the earlier ones matched, so a format that ends in the
    // middle of a modifier is not read past its terminator.
    const auto at = [&p](size_t i, char c) { return p[i] == static_cast<CharT>(c); };
    if (at(0, 'h'))
        return at(1, 'h') ? (p += 2, Length::Char) : (++p, Length::Short);
    if (at(0, 'l'))
        return at(1, 'l') ? (p += 2, Length::LongLong) : (++p, Length::Long);
    if (at(0, 'I'))
    {
        if (at(1, '6') && at(2, '4'))
            return p += 3, Length::LongLong;
        if (at(1, '3') && at(2, '2'))
            return p += 3, Length::Long;
        return ++p, Length::Size;
    }
    if (at(0, 'z'))
        return ++p, Length::Size;
    if (at(0, 'w'))
        return ++p, Length::Wide;
    return Length::None;
}

template <typename CharT>
int Format(CharT* dest, size_t count, const CharT* format, va_list list)
{
    FormatArgs args;
    // Working on a copy leaves the caller's list where it was, and the struct lets the helpers
    // advance this same copy.
    va_copy(args.list, list);
    FormatSink<CharT> sink(dest, count);
    bool malformed = false;
    const CharT* p = format;
    while (*p && !malformed)
    {
        if (*p != '%')
        {
            sink.Put(*p++);
            continue;
        }
        ++p;
        if (*p == '%')
        {
            sink.Put(*p++);
            continue;
        }

        FormatSpec spec;
        for (;; ++p)
        {
            if (*p == '-')
                spec.left = true;
            else if (*p == '+')
                spec.plus = true;
            else if (*p == ' ')
                spec.space = true;
            else if (*p == '#')
                spec.alternate = true;
            else if (*p == '0')
                spec.zero = true;
            else
                break;
        }
        if (*p == '*')
        {
            ++p;
            const int width = va_arg(args.list, int);
            // A negative width from an argument means left alignment with its absolute value.
            // Negating in 64 bits keeps INT_MIN from overflowing.
            if (width < 0)
                spec.left = true;
            spec.width = width < 0 ? static_cast<size_t>(-static_cast<int64_t>(width)) : static_cast<size_t>(width);
        }
        else
            spec.width = ReadCount(p);
        if (*p == '.')
        {
            ++p;
            if (*p == '*')
            {
                ++p;
                const int precision = va_arg(args.list, int);
                // A negative precision argument counts as no precision at all, so the defaults
                // apply.
                spec.precision = precision < 0 ? -1 : precision;
            }
            else
                spec.precision = static_cast<int>(ReadCount(p));
        }
        spec.length = ReadLength(p);
        const auto unit = static_cast<std::make_unsigned_t<CharT>>(*p);
        // Without this range test a wide unit such as U+0164 would be cut to 0x64 and taken for
        // the letter d.
        spec.conversion = unit < 0x80 ? static_cast<char>(unit) : 0;
        // A format that ends inside a conversion leaves p on the terminator, and the conversion 0
        // ends up as malformed below.
        if (*p)
            ++p;

        switch (spec.conversion)
        {
        case '%':
            sink.Put(Widen<CharT>('%'));
            break;
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'p':
            FormatInteger(sink, spec, args);
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            FormatFloat(sink, spec, va_arg(args.list, double));
            break;
        case 's':
        case 'S':
            if (TakesWideText<CharT>(spec))
                FormatString(sink, spec, va_arg(args.list, const char16_t*));
            else
                FormatString(sink, spec, va_arg(args.list, const char*));
            break;
        case 'c':
        case 'C':
        {
            const int c = va_arg(args.list, int);
            // A character goes straight to FormatText with length 1, not through FormatString,
            // which would treat a zero character as an empty text.
            FormatSpec single = spec;
            single.precision = -1;
            if (TakesWideText<CharT>(spec))
            {
                const char16_t wide = static_cast<char16_t>(c);
                FormatText(sink, single, &wide, 1);
            }
            else
            {
                const char narrow = static_cast<char>(c);
                FormatText(sink, single, &narrow, 1);
            }
            break;
        }
        default:
            // Formatting stops here, because the size of the unknown argument cannot be known and
            // those after it would be misread.
            malformed = true;
            break;
        }
    }
    va_end(args.list);
    return sink.Finish(malformed);
}
} // namespace

int V_vsnwprintf(char16_t* dest, size_t count, const char16_t* format, va_list args)
{
    return Format(dest, count, format, args);
}

int V_snwprintf(char16_t* dest, size_t count, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = Format(dest, count, format, args);
    va_end(args);
    return result;
}

int V_vsnprintf(char* dest, size_t count, const char* format, va_list args)
{
    return Format(dest, count, format, args);
}

int V_snprintf(char* dest, size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = Format(dest, count, format, args);
    va_end(args);
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Parsing: one scanner for wide and narrow text.

namespace
{
// Makes narrow and wide units comparable; 0xE9 in a signed char becomes 0x00E9 and not 0xFFE9.
template <typename CharT>
char16_t Unit(CharT c)
{
    return static_cast<char16_t>(static_cast<std::make_unsigned_t<CharT>>(c));
}

template <typename CharT>
unsigned DigitValue(CharT c)
{
    const char16_t u = Unit(c);
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'Z')
        return u - u'A' + 10;
    // 99 lies above every base allowed, so a terminator or any other non-digit ends each digit
    // loop by the same comparison.
    return 99;
}

// Takes one sign at most: in "--5" the second minus remains, and the caller then finds no digits.
template <typename CharT>
const CharT* SkipSpaceAndSign(const CharT* p, bool& negative)
{
    while (V_iswspace(Unit(*p)))
        ++p;
    negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    return p;
}

// Sign and magnitude stay apart so that one scan can serve signed and unsigned results of either
// width.
struct ScannedInteger
{
    uint64_t magnitude = 0;
    bool negative = false;
    bool overflow = false; // beyond 64 bits
};

template <typename CharT>
ScannedInteger ScanInteger(const CharT* text, const CharT** end, int base)
{
    ScannedInteger result;
    // Set before any check, so that after a failure end equals text and the caller can tell "no
    // number" from a real 0.
    if (end)
        *end = text;
    if (!text || base < 0 || base == 1 || base > 36)
        return result;
    const CharT* p = SkipSpaceAndSign(text, result.negative);
    // "0x" only counts as a prefix when a hexadecimal digit follows; otherwise the number is the "0".
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16)
    {
        p += 2;
        base = 16;
    }
    else if (base == 0)
        base = p[0] == '0' ? 8 : 10;
    const CharT* digits = p;
    const unsigned b = static_cast<unsigned>(base);
    for (unsigned d; (d = DigitValue(*p)) < b; ++p)
    {
        // Tests before multiplying, so the magnitude never wraps. After an overflow the loop still
        // consumes digits, which leaves end behind the whole number.
        if (result.magnitude > (UINT64_MAX - d) / b)
            result.overflow = true;
        else
            result.magnitude = result.magnitude * b + d;
    }
    // A fresh result also drops the sign that may already have been read.
    if (p == digits)
        return ScannedInteger();
    if (end)
        *end = p;
    return result;
}

template <typename Signed>
Signed ClampSigned(const ScannedInteger& s)
{
    using Unsigned = std::make_unsigned_t<Signed>;
    // The negative side reaches one further: for 32 bits the limit is 2147483647, or 2147483648
    // after a minus sign, so "-2147483648" is accepted.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<Signed>::max()) + (s.negative ? 1 : 0);
    if (s.overflow || s.magnitude > limit)
    {
        // errno is set on a range error but not cleared on success, so a caller that checks it
        // must set it to 0 beforehand.
        errno = ERANGE;
        return s.negative ? std::numeric_limits<Signed>::min() : std::numeric_limits<Signed>::max();
    }
    return static_cast<Signed>(s.negative ? static_cast<Unsigned>(0 - s.magnitude) : static_cast<Unsigned>(s.magnitude));
}

// A minus sign negates in unsigned arithmetic, as the C run time does: "-1" is the largest value.
template <typename Unsigned>
Unsigned ClampUnsigned(const ScannedInteger& s)
{
    if (s.overflow || s.magnitude > std::numeric_limits<Unsigned>::max())
    {
        errno = ERANGE;
        return std::numeric_limits<Unsigned>::max();
    }
    const Unsigned value = static_cast<Unsigned>(s.magnitude);
    return s.negative ? static_cast<Unsigned>(0 - value) : value;
}

// Only the text is folded, so word must be in lower case. It matches a prefix, and the text's
// terminator counts as a mismatch, which ends the reading there.
template <typename CharT>
bool MatchNoCase(const CharT* p, const char* word)
{
    for (; *word; ++p, ++word)
        if (V_towlower(Unit(*p)) != static_cast<char16_t>(*word))
            return false;
    return true;
}

template <typename CharT>
double ParseDouble(const CharT* text, const CharT** end)
{
    const ExactDenormals exact;
    if (end)
        *end = text;
    if (!text)
        return 0;
    bool negative = false;
    const CharT* p = SkipSpaceAndSign(text, negative);
    const double sign = negative ? -1.0 : 1.0;

    if (MatchNoCase(p, "inf"))
    {
        // The longer spelling is tried first, so that "infinity" is consumed whole; "info"
        // consumes just its first three letters.
        p += MatchNoCase(p + 3, "inity") ? 8 : 3;
        if (end)
            *end = p;
        return sign * std::numeric_limits<double>::infinity();
    }
    if (MatchNoCase(p, "nan"))
    {
        p += 3;
        // A bracketed suffix of letters, digits and underscores is skipped, but only if it is
        // closed; otherwise end stays right behind "nan".
        if (*p == '(')
        {
            const CharT* q = p + 1;
            while (DigitValue(*q) < 36 || *q == '_')
                ++q;
            if (*q == ')')
                p = q + 1;
        }
        if (end)
            *end = p;
        return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    }

    // Own scan of the decimal syntax; the digits are then converted, correctly rounded, by from_chars.
    std::string number;
    int64_t order = 0; // decimal position of the first significant digit, to tell overflow from underflow
    bool significant = false;
    size_t mantissaDigits = 0;
    bool afterPoint = false;
    for (;; ++p)
    {
        if (DigitValue(*p) < 10)
        {
            ++mantissaDigits;
            significant = significant || *p != '0';
            // Zeros right after the point lower the order and digits before it raise it: "123"
            // gives 3, "0.001" gives -2. Leading zeros before the point change nothing.
            if (!significant && afterPoint)
                --order;
            else if (significant && !afterPoint)
                ++order;
            number += static_cast<char>(*p);
        }
        else if (*p == '.' && !afterPoint)
        {
            afterPoint = true;
            number += '.';
        }
        else
            break;
    }
    // A lone point or sign is no number; end still equals text.
    if (mantissaDigits == 0)
        return 0;
    if (*p == 'e' || *p == 'E')
    {
        const CharT* q = p + 1;
        const bool negativeExponent = *q == '-';
        if (*q == '-' || *q == '+')
            ++q;
        // The exponent counts only if a digit follows, so "2em" yields 2 with end at the e.
        if (DigitValue(*q) < 10)
        {
            int64_t exponent = 0;
            number += 'e';
            if (negativeExponent)
                number += '-';
            for (; DigitValue(*q) < 10; ++q)
            {
                // The cap keeps a very long exponent from overflowing the order; the digits
                // themselves are still passed on in full.
                exponent = std::min<int64_t>(exponent * 10 + (*q - '0'), 1000000000);
                number += static_cast<char>(*q);
            }
            order += negativeExponent ? -exponent : exponent;
            p = q;
        }
    }
    if (end)
        *end = p;

    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars reports values too large and too small with the same error and leaves value
    // untouched, so the order decides: "0.001e400" has -2 + 400 = 398 and becomes infinity, while
    // "1e-400" has -399 and becomes 0.
    if (result.ec == std::errc::result_out_of_range)
    {
        errno = ERANGE;
        value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    // Applying the sign last by multiplication makes "-0" come out as negative zero.
    return sign * value;
}
} // namespace

int32_t V_wcstol(const char16_t* text, const char16_t** end, int base)
{
    return ClampSigned<int32_t>(ScanInteger(text, end, base));
}

uint32_t V_wcstoul(const char16_t* text, const char16_t** end, int base)
{
    return ClampUnsigned<uint32_t>(ScanInteger(text, end, base));
}

int64_t V_wcstoi64(const char16_t* text, const char16_t** end, int base)
{
    return ClampSigned<int64_t>(ScanInteger(text, end, base));
}

uint64_t V_wcstoui64(const char16_t* text, const char16_t** end, int base)
{
    return ClampUnsigned<uint64_t>(ScanInteger(text, end, base));
}

double V_wcstod(const char16_t* text, const char16_t** end)
{
    return ParseDouble(text, end);
}

int32_t V_strtol(const char* text, const char** end, int base)
{
    return ClampSigned<int32_t>(ScanInteger(text, end, base));
}

uint32_t V_strtoul(const char* text, const char** end, int base)
{
    return ClampUnsigned<uint32_t>(ScanInteger(text, end, base));
}

double V_strtod(const char* text, const char** end)
{
    return ParseDouble(text, end);
}

int V_HexDigitValue(char16_t c)
{
    const unsigned v = DigitValue(c);
    // DigitValue goes on to 35 for the letters after F, so anything from 16 up is rejected with
    // -1.
    return v < 16 ? static_cast<int>(v) : -1;
}
