/*
 * Converts text between UTF-16 and the byte encodings the layer meets: Windows-1252 through one
 * small table, UTF-8 by hand-written coders, and other code pages, towards UTF-16 only, through
 * iconv. The two Windows-style calls check their arguments, pick a converter by code page, then
 * either report the size needed or fill the caller's buffer. The string helpers share the same
 * character routines but return new strings and cannot run out of room. No state is kept between
 * calls, and nothing here sets the thread's last error.
 */
#include "win32/Win32CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// Windows-1252 0x80..0x9F; 0 marks the five bytes the code page leaves undefined (they map to themselves).
const char16_t k1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Total over all 256 byte values: 0x80 gives U+20AC from the table, while 0x81, whose entry is 0,
// gives U+0081.
char16_t AnsiToWide(unsigned char c)
{
    if (c >= 0x80 && c < 0xA0 && k1252High[c - 0x80] != 0)
        return k1252High[c - 0x80];
    return c;
}

// Another Windows code page through the C library's converters ("CP932" …), to UTF-16; false when the code page
// is unknown here or the bytes are not text in it.
bool OtherCodePageToWide(UINT codePage, const char* source, size_t bytes, std::u16string& wide)
{
    // iconv knows these code pages by name, so 932 is asked for as "CP932".
    const std::string name = "CP" + std::to_string(codePage);
    // Naming the byte order keeps iconv from putting a byte-order mark in front of the text.
    iconv_t converter = ::iconv_open("UTF-16LE", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    // Sized ahead for the worst case, because a full output buffer would make iconv fail and look
    // just like bad input.
    std::string out(bytes * 4 + 4, '\0');
    // iconv takes a non-const pointer to the input, though it only reads the bytes.
    char* in = const_cast<char*>(source);
    size_t inLeft = bytes;
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t result = ::iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    ::iconv_close(converter);
    // An invalid or cut-off character fails the whole conversion; no partial text reaches the
    // caller.
    if (result == static_cast<size_t>(-1) || inLeft != 0)
        return false;
    // iconv counts bytes, and two of them make one UTF-16 unit.
    const size_t produced = (out.size() - outLeft) / 2;
    wide.resize(produced);
    // Joining low byte and high byte by hand makes the result independent of the machine's byte
    // order: 0x42 0x30 becomes 0x3042.
    for (size_t i = 0; i < produced; ++i)
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                        (static_cast<unsigned char>(out[2 * i + 1]) << 8));
    return true;
}

// Returns -1 when the character has no byte in the code page.
int WideToAnsi(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // The zero entries cannot match here, since everything below 0x80 has already returned.
    for (int i = 0; i < 32; ++i)
        if (k1252High[i] == c)
            return 0x80 + i;
    // The five undefined positions map to themselves, so a byte such as 0x81 survives the trip to
    // UTF-16 and back.
    if (c >= 0x80 && c < 0xA0 && k1252High[c - 0x80] == 0)
        return c;
    return -1;
}

// Writes one code point in the shortest form, six bits to each continuation byte. U+20AC takes the
// three-byte branch and becomes E2 82 AC; U+1F600 takes the last and becomes F0 9F 98 80. The
// callers replace lone surrogates beforehand, as nothing is checked here.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80)
        out += static_cast<char>(cp);
    else if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
} // namespace

// Walks the bytes sequence by sequence and stops at the first one that breaks a rule. Text of no
// bytes passes.
bool Win32IsUtf8(std::string_view bytes)
{
    const size_t size = bytes.size();
    size_t i = 0;
    while (i < size)
    {
        // ASCII, as most text is, eight bytes at a time.
        uint64_t eight = 0;
        if (size - i >= sizeof(eight))
        {
            // memcpy reads the eight bytes whatever their alignment.
            std::memcpy(&eight, bytes.data() + i, sizeof(eight));
            // The mask picks the top bit of each byte, so zero means eight ASCII bytes. Otherwise
            // one character is handled below and the block test is tried again after it.
            if ((eight & 0x8080808080808080ull) == 0)
            {
                i += sizeof(eight);
                continue;
            }
        }
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        // The lead byte gives the length and the range of the second byte that keeps the form shortest and the
        // code point a scalar value.
        size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // Leads 0x80 to 0xC1 and those above 0xF4 match no branch and leave the length at 0, which
        // is refused below. C0 and C1 could only begin overlong forms.
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
        {
            length = 3;
            // After E0 a second byte below A0 would encode something that fits in two bytes.
            low = c == 0xE0 ? 0xA0 : 0x80;
            // After ED a second byte above 9F would give a surrogate: ED A0 80 stands for U+D800.
            high = c == 0xED ? 0x9F : 0xBF;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            length = 4;
            // After F0 a second byte below 90 would encode a value under U+10000.
            low = c == 0xF0 ? 0x90 : 0x80;
            // F4 8F BF BF is U+10FFFF, the last code point, so nothing higher may follow F4.
            high = c == 0xF4 ? 0x8F : 0xBF;
        }
        // Must come before the second byte is read, as a lead at the very end has none.
        if (length == 0 || i + length > size)
            return false;
        const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < low || second > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// Never fails: a malformed sequence becomes U+FFFD and decoding goes on behind it. Use Win32IsUtf8
// first where bad input has to be noticed.
std::u16string Win32Utf8ToUtf16(const std::string& utf8)
{
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes; four bytes give
    // at most two.
    out.reserve(utf8.size());
    size_t i = 0;
    // ASCII, as most text is, unit for unit.
    const char* const bytes = utf8.data();
    while (i < utf8.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    out.resize(i);
    char16_t* const units = out.data();
    for (size_t k = 0; k < i; ++k)
        units[k] = static_cast<char16_t>(bytes[k]);
    while (i < utf8.size())
    {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80)
        {
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        // These defaults stand for a byte that cannot lead a sequence, such as a stray 0x80: one
        // replacement character, one byte consumed.
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if ((c & 0xE0) == 0xC0)
            len = 2, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            len = 3, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            len = 4, cp = c & 0x07;
        if (len > 1)
        {
            // A sequence cut off by the end gives up its lead byte only, so a final E2 82 turns
            // into two replacement characters.
            if (i + len > utf8.size())
            {
                cp = 0xFFFD;
                len = 1;
            }
            else
            {
                for (size_t k = 1; k < len; ++k)
                {
                    const unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
                    if ((cc & 0xC0) != 0x80)
                    {
                        // Only the lead and the good continuation bytes are skipped. In E2 82 41
                        // the first two become one U+FFFD and the 41 is still read as "A".
                        cp = 0xFFFD;
                        len = k;
                        break;
                    }
                    cp = (cp << 6) | (cc & 0x3F);
                }
            }
        }
        i += len;
        if (cp >= 0x10000 && cp <= 0x10FFFF)
        {
            // Splits the 20 bits left after the subtraction: U+1F600 leaves 0xF600, giving D83D
            // and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        else
            out += static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp);
    }
    return out;
}

// Copies the leading ASCII run in place and returns at once if that was all; otherwise it cuts the
// string back to that run and appends the rest character by character.
std::string Win32Utf16ToUtf8(std::u16string_view text)
{
    // ASCII, as most text is, unit for unit.
    std::string out(text.size(), '\0');
    const char16_t* const units = text.data();
    char* const bytes = out.data();
    size_t ascii = 0;
    while (ascii < text.size() && units[ascii] < 0x80)
    {
        bytes[ascii] = static_cast<char>(units[ascii]);
        ++ascii;
    }
    if (ascii == text.size())
        return out;
    out.resize(ascii);
    for (size_t i = ascii; i < text.size(); ++i)
    {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        {
            // Rejoins the two halves, so D83D DE00 gives U+1F600; the extra step keeps the low
            // half from being read again as a lone surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp < 0xE000)
            cp = 0xFFFD;
        AppendUtf8(out, cp);
    }
    return out;
}

// The flags are ignored. A result of 0 covers bad arguments, a short buffer and untranslatable
// text alike, and the destination is untouched in each case.
int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR source, int sourceBytes, LPWSTR dest, int destChars)
{
    if (!source || destChars < 0 || sourceBytes == 0 || sourceBytes < -1)
        return 0;
    // With -1 the terminating zero is counted and converted too: "abc" needs 4 units. With an
    // explicit length no terminator is added.
    const size_t n = sourceBytes == -1 ? std::char_traits<char>::length(source) + 1 : static_cast<size_t>(sourceBytes);
    if (codePage == CP_ACP || codePage == CP_1252)
    {
        // One character a byte, written straight to the caller: names are converted on every file read.
        if (destChars == 0)
            return static_cast<int>(n);
        if (!dest || n > static_cast<size_t>(destChars))
            return 0; // ERROR_INSUFFICIENT_BUFFER
        for (size_t i = 0; i < n; ++i)
            dest[i] = AnsiToWide(static_cast<unsigned char>(source[i]));
        return static_cast<int>(n);
    }
    // For the other code pages the size depends on the content, so even a size query converts the
    // whole text.
    std::u16string wide;
    if (codePage == CP_UTF8)
        wide = Win32Utf8ToUtf16(std::string(source, n));
    else if (!OtherCodePageToWide(codePage, source, n, wide))
        return 0; // ERROR_NO_UNICODE_TRANSLATION or an unknown code page
    if (destChars == 0)
        return static_cast<int>(wide.size());
    if (!dest || wide.size() > static_cast<size_t>(destChars))
        return 0; // ERROR_INSUFFICIENT_BUFFER
    wide.copy(dest, wide.size());
    return static_cast<int>(wide.size());
}

// UTF-8 has its own path; any other code page number is encoded with the Windows-1252 table.
int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR source, int sourceChars, LPSTR dest, int destBytes,
                        LPCSTR defaultChar, BOOL* usedDefaultChar)
{
    // Cleared before the arguments are checked, so the caller's flag is set even when the call
    // fails.
    if (usedDefaultChar)
        *usedDefaultChar = FALSE;
    if (!source || destBytes < 0 || sourceChars == 0 || sourceChars < -1)
        return 0;
    const size_t n =
        sourceChars == -1 ? std::char_traits<char16_t>::length(source) + 1 : static_cast<size_t>(sourceChars);
    std::string narrow;
    if (codePage == CP_UTF8)
        narrow = Win32Utf16ToUtf8(std::u16string(source, n));
    else
    {
        narrow.resize(n);
        // Only the first byte of the default string is used.
        const char fallback = defaultChar ? *defaultChar : '?';
        // One byte for each unit, so a surrogate pair becomes two fallback bytes.
        for (size_t i = 0; i < n; ++i)
        {
            const int b = WideToAnsi(source[i]);
            if (b < 0 && usedDefaultChar)
                *usedDefaultChar = TRUE;
            narrow[i] = b < 0 ? fallback : static_cast<char>(b);
        }
    }
    if (destBytes == 0)
        return static_cast<int>(narrow.size());
    if (!dest || narrow.size() > static_cast<size_t>(destBytes))
        return 0;
    narrow.copy(dest, narrow.size());
    return static_cast<int>(narrow.size());
}

std::u16string Win32AnsiToUtf16(const std::string& ansi)
{
    std::u16string out(ansi.size(), u'\0');
    for (size_t i = 0; i < ansi.size(); ++i)
        out[i] = AnsiToWide(static_cast<unsigned char>(ansi[i]));
    return out;
}

// Lossy: a character outside Windows-1252 becomes "?" with no sign to the caller.
std::string Win32Utf16ToAnsi(const std::u16string& text)
{
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
    {
        const int b = WideToAnsi(text[i]);
        out[i] = b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar)
{
    switch (codePage)
    {
    case 932:
        // The gap from 0xA0 to 0xDF is left out because code page 932 keeps its single-byte
        // katakana there.
        return (testChar >= 0x81 && testChar <= 0x9F) || (testChar >= 0xE0 && testChar <= 0xFC);
    case 936:
    case 949:
    case 950:
        return testChar >= 0x81 && testChar <= 0xFE;
    default:
        return FALSE;
    }
}
