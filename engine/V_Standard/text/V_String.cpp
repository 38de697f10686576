/*
 * Implements a growable UTF-16 string with narrow conversion, formatting, editing, searching,
 * serialisation and clipboard access. Edits keep three things in step: m_Size never exceeds
 * m_Capacity, a zero sits at m_pData[m_Size], and m_NarrowIsCurrent drops to false so that
 * GetNarrow rebuilds its cached copy. Text mostly enters through CopyIn, SetFromAnsi or FormatV,
 * which ask Grow for room and cut the text to the capacity when growth is refused. A dynamic
 * string owns its buffer and may replace it, while a fixed one works in a buffer handed to it and
 * can only truncate. Formatting and mid-string insertion share process-wide scratch buffers, so
 * they hold the conversion lock for as long as they use them.
 */
#include "V_Standard/text/V_String.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/text/V_WideChar.h"
#include "win32/Win32.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Shared scratch buffers; every use happens under the conversion lock.
char16_t s_WideBuffer[V_STRING_ABSOLUTE_LARGEST_STRING_SIZE + 1];
// The extra element in each buffer leaves room for the terminator of a text of the maximum length.
char s_NarrowBuffer[V_STRING_ABSOLUTE_LARGEST_STRING_SIZE + 1];

// The size the string object had in the 32-bit layout that memory reports are quoted in.
constexpr uint32_t kStringObjectSize = 20;

const char16_t* const kWillBeTruncated = u"WARNING: String will be truncated.";
const char16_t* const kAboutToBeTruncated = u"WARNING: String is about to be truncated.";
const char16_t* const kTooLarge = u"WARNING: String was truncated because we can't handle strings that large.";
const char16_t* const kCannotGrow = u"WARNING: String was truncated because it cannot grow.";

// The shared buffers, taken while the conversion lock is held. A warning raised in the middle of an operation
// formats its report on the same thread, under the same re-entrant lock: that inner use gets a buffer of its own
// instead of overwriting the text the outer operation still holds in the shared one.
template <typename Char, Char* Shared> class Scratch
{
public:
    // s_InUse is a plain flag with no protection of its own, so a Scratch must be declared after a
    // ConversionLock in the same scope. Reverse destruction order then clears the flag before the
    // lock is released. The wide and narrow instantiations each have their own flag.
    Scratch() : m_pHeap(s_InUse ? new Char[V_STRING_ABSOLUTE_LARGEST_STRING_SIZE + 1] : nullptr)
    {
        if (!m_pHeap)
            s_InUse = true;
    }
    ~Scratch()
    {
        if (m_pHeap)
            delete[] m_pHeap;
        else
            s_InUse = false;
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    Char* Get() { return m_pHeap ? m_pHeap : Shared; }

private:
    static inline bool s_InUse = false;
    // Null means this object holds the shared buffer and must clear s_InUse when it goes;
    // otherwise it owns this allocation.
    Char* m_pHeap;
};
using WideScratch = Scratch<char16_t, s_WideBuffer>;
using NarrowScratch = Scratch<char, s_NarrowBuffer>;

// Holds the lock for a scope. A critical section may be entered again by the thread that owns it,
// so locked methods can call one another; each entry is matched by one leave.
class ConversionLock
{
public:
    ConversionLock() { EnterCriticalSection(&V_String::GetConversionLock()); }
    ~ConversionLock() { LeaveCriticalSection(&V_String::GetConversionLock()); }
    ConversionLock(const ConversionLock&) = delete;
    ConversionLock& operator=(const ConversionLock&) = delete;
};

// Both sides of a comparison must be folded with the same flag, otherwise an upper-case character
// would never match its lower-case form.
char16_t Fold(char16_t c, bool caseSensitive)
{
    return caseSensitive ? c : V_towlower(c);
}

// Exact, case-sensitive membership test; an empty set contains nothing, so trimming with one
// changes nothing.
bool InSet(char16_t c, const V_String& set)
{
    for (uint32_t i = 0; i < set.GetSize(); ++i)
        if (set[i] == c)
            return true;
    return false;
}

// A literal passed where the system formats a lone text: only "%%" has a meaning there, and no conversion may
// read arguments that were never passed.
template <typename Char> std::basic_string<Char> UnescapePercent(const Char* text)
{
    std::basic_string<Char> out;
    for (; text && *text; ++text)
    {
        out += *text;
        // Skips the second sign of a pair: "100%%" becomes "100%", while "%d" is copied unchanged.
        // A null text gives an empty result.
        if (text[0] == Char('%') && text[1] == Char('%'))
            ++text;
    }
    return out;
}

// Reads exactly the given number of digits, most significant first: "1A" gives 1, then 1 * 16 + 10
// = 26. Eight digits fill the 32 bits. On failure value holds only the digits read so far, so
// callers must check the result.
bool ParseHex(const char16_t* text, uint32_t digits, uint32_t& value)
{
    value = 0;
    for (uint32_t i = 0; i < digits; ++i)
    {
        const int v = V_HexDigitValue(text[i]);
        if (v < 0)
            return false;
        value = (value << 4) | static_cast<uint32_t>(v);
    }
    return true;
}

} // namespace

// The lock is created on first use, which lets strings built during static initialisation use it
// whatever the order of their source files.
CRITICAL_SECTION& V_String::GetConversionLock()
{
    // Never destroyed: strings formatted by other objects' destructors at exit still need it.
    static CRITICAL_SECTION* lock = [] {
        auto* section = new CRITICAL_SECTION;
        InitializeCriticalSection(section);
        return section;
    }();
    return *lock;
}

// ---- construction -------------------------------------------------------------------------------------------------

V_String::V_String(uint32_t capacity, char16_t* buffer, bool isDynamic)
    : m_Capacity(capacity), m_pData(buffer), m_Size(0), m_IsDynamic(isDynamic), m_NarrowIsCurrent(false),
      m_pNarrowData(nullptr)
{
    // A supplied buffer needs capacity + 1 elements, because a full string puts its terminator at
    // m_pData[m_Capacity]. Dynamic strings arrive here with a null buffer and get their terminator
    // from Grow.
    if (m_pData)
        m_pData[0] = 0;
}

// The other constructors of dynamic strings delegate here, so they start with a real, terminated
// buffer that methods can write to without a null check.
V_String::V_String() : V_String(0, nullptr, true)
{
    Grow(V_STRING_DEFAULT_CAPACITY);
}

// The text is a format, not a literal: a percent sign in it starts a conversion. Assign with
// operator= to store text exactly as it stands.
V_String::V_String(const char16_t* format, ...) : V_String()
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

V_String::V_String(const char* format, ...) : V_String()
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

V_String::V_String(const V_String& other) : V_String()
{
    *this = other;
}

V_String::V_String(const V_String* other) : V_String()
{
    Assign(other);
}

V_String::V_String(char16_t c) : V_String()
{
    SetChar(c);
}

V_String::V_String(char c) : V_String()
{
    const char text[2] = {c, 0};
    // A zero character leaves the string empty instead of storing a zero as its first character.
    if (c)
        SetFromAnsi(text, 1, kWillBeTruncated);
}

V_String::V_String(uint32_t value) : V_String()
{
    SetUnsigned(value);
}

V_String::V_String(int32_t value) : V_String()
{
    SetLong(value);
}

V_String::V_String(uint64_t value) : V_String()
{
    SetUnsigned64(value);
}

V_String::V_String(double value, int decimals) : V_String()
{
    SetDouble(value, decimals);
}

V_String::V_String(float value, int decimals) : V_String()
{
    SetDouble(static_cast<double>(value), decimals);
}

V_String::~V_String()
{
    // A fixed string only borrows its text buffer, but the narrow copy is allocated by GetNarrow
    // for both kinds and is released for both.
    if (m_IsDynamic)
        V_DeleteArray(m_pData);
    V_DeleteArray(m_pNarrowData);
    m_NarrowIsCurrent = false;
}

// ---- growth and copying -------------------------------------------------------------------------------------------

bool V_String::Grow(uint32_t sizeNeeded)
{
    // The size excludes the terminator and must be at least m_Size, since the existing text is
    // copied across in full. Callers meet this by growing only when they need more than
    // m_Capacity.
    if (sizeNeeded > V_STRING_ABSOLUTE_LARGEST_STRING_SIZE)
    {
        V_ASSERT_MSG(sizeNeeded <= V_STRING_ABSOLUTE_LARGEST_STRING_SIZE, u"V_String maximum size limit hit.");
        return false;
    }
    if (!m_IsDynamic)
    {
        V_WARNING(u"WARNING: Immutable V_String tried to grow.");
        return false;
    }
    // Exactly what is needed, never doubled: strings are many and mostly short.
    char16_t* buffer = V_NewArray<char16_t>(sizeNeeded + 1, u"V_String.cpp", __LINE__);
    if (m_pData)
        std::memcpy(buffer, m_pData, sizeof(char16_t) * m_Size);
    buffer[m_Size] = 0;
    // The old buffer is released only after its text has been copied. Pointers into it dangle from
    // here on, which matters to callers whose source text may be this string.
    V_DeleteArray(m_pData);
    m_pData = buffer;
    m_Capacity = sizeNeeded;
    return true;
}

// False means the capacity is unchanged, so the caller must either cut its text to m_Capacity or
// give up.
bool V_String::CanHold(uint32_t length)
{
    return length <= m_Capacity || Grow(length);
}

// A record read from a file is data, not a programming error: one that the string cannot hold is refused without
// the warnings that growing past its limits raises.
bool V_String::CanHoldRecord(uint32_t length)
{
    if (length <= m_Capacity)
        return true;
    // The order of the tests matters: Grow is reached only when neither of its own refusals, with
    // their assertion or warning, can occur.
    return m_IsDynamic && length <= V_STRING_ABSOLUTE_LARGEST_STRING_SIZE && Grow(length);
}

void V_String::CopyIn(const char16_t* text, uint32_t length, const char16_t* truncationWarning)
{
    // The text may live in this string's own buffer, which growing replaces.
    std::u16string own;
    if (text >= m_pData && text <= m_pData + m_Capacity)
    {
        own.assign(text, length);
        text = own.data();
    }
    if (!CanHold(length))
        V_WARNING(truncationWarning);
    // When growth failed, the capacity decides what is kept: a fixed string with room for 4 stores
    // "sample" as "samp".
    const uint32_t n = length < m_Capacity ? length : m_Capacity;
    std::memmove(m_pData, text, sizeof(char16_t) * n);
    m_Size = n;
    m_pData[n] = 0;
    m_NarrowIsCurrent = false;
}

void V_String::SetFromAnsi(const char* text, uint32_t length, const char16_t* truncationWarning)
{
    // Unlike CopyIn this needs no check for overlap: the source is narrow, and growing replaces
    // only the wide buffer, so even this string's own GetNarrow result stays valid here.
    if (!CanHold(length))
        V_WARNING(truncationWarning);
    const uint32_t n = length < m_Capacity ? length : m_Capacity;
    const int converted = n ? MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), m_pData, static_cast<int>(n))
                            : 0;
    // The number of characters comes from the conversion, not from the byte count, because a
    // multibyte code page can turn several bytes into one character. A failed conversion returns 0
    // and leaves the string empty.
    m_Size = static_cast<uint32_t>(converted);
    m_pData[m_Size] = 0;
    m_NarrowIsCurrent = false;
}

// ---- assignment and formatting ------------------------------------------------------------------------------------

V_String& V_String::operator=(const V_String& other)
{
    if (&other != this)
        CopyIn(other.m_pData, other.m_Size, kWillBeTruncated);
    return *this;
}

V_String& V_String::operator=(const char16_t* text)
{
    if (!text)
        Clear();
    else
        CopyIn(text, V_wcslen(text), kWillBeTruncated);
    return *this;
}

V_String& V_String::operator=(const char* text)
{
    if (!text)
        Clear();
    else
        SetFromAnsi(text, static_cast<uint32_t>(std::strlen(text)), kWillBeTruncated);
    return *this;
}

void V_String::Assign(const V_String* other)
{
    if (other)
        *this = *other;
    else
        Clear();
}

void V_String::Clear()
{
    m_Size = 0;
    m_pData[0] = 0;
    m_NarrowIsCurrent = false;
}

// Derives m_Size again from the first zero after characters were written straight into m_pData.
// The scan stops at m_Capacity, so a buffer with no zero is still terminated inside its
// allocation.
void V_String::RecountSize()
{
    uint32_t n = 0;
    while (n < m_Capacity && m_pData[n])
        ++n;
    m_Size = n;
    m_pData[n] = 0;
    m_NarrowIsCurrent = false;
}

void V_String::SetChar(char16_t c)
{
    if (c == 0)
        Clear();
    else
        CopyIn(&c, 1, kWillBeTruncated);
}

void V_String::SetUnsigned64(uint64_t value)
{
    if (m_IsDynamic && m_Capacity < 33 && !Grow(33))
    {
        V_WARNING(u"ERROR: Cannot create such a small V_String from this value.");
        Clear();
        return;
    }
    // Digits are produced lowest first and then copied in reverse: 405 is collected as 5, 0, 4 and
    // written as "405". The longest 64-bit value has 20 digits, so 24 places suffice, and the do
    // loop makes zero yield "0".
    char16_t digits[24];
    uint32_t n = 0;
    do
    {
        digits[n++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value);
    // A fixed string smaller than the digits keeps what fits.
    const uint32_t kept = n < m_Capacity ? n : m_Capacity;
    for (uint32_t i = 0; i < kept; ++i)
        m_pData[i] = digits[n - 1 - i];
    m_pData[kept] = 0;
    RecountSize();
}

void V_String::SetUnsigned(uint32_t value)
{
    SetUnsigned64(value);
}

void V_String::SetLong(int32_t value)
{
    if (value >= 0)
    {
        SetUnsigned64(static_cast<uint64_t>(value));
        return;
    }
    // Widening before negating matters for the smallest value: 2147483648 does not fit in an
    // int32_t, so negating -2147483648 in 32 bits would overflow.
    SetUnsigned64(static_cast<uint64_t>(-static_cast<int64_t>(value)));
    if (m_Size < m_Capacity)
        Insert(0, V_String(u'-'));
}

void V_String::SetDouble(double value, int decimals)
{
    // At least one decimal ensures a fraction for the zero trimming below to work on, and the
    // upper limit keeps the built format well inside its 16 characters.
    if (decimals <= 0)
        decimals = 1;
    if (decimals > 30)
        decimals = 30;
    {
        ConversionLock lock;
        WideScratch scratch;
        char16_t format[16];
        // Builds the real format first: "%%" yields a percent sign and "%d" the count, so 2
        // decimals give "%.2f".
        V_snwprintf(format, 16, u"%%.%df", decimals);
        int n = V_snwprintf(scratch.Get(), V_STRING_ABSOLUTE_LARGEST_STRING_SIZE + 1, format, value);
        if (n < 0)
            n = 0;
        if (n > static_cast<int>(V_STRING_ABSOLUTE_LARGEST_STRING_SIZE))
            n = V_STRING_ABSOLUTE_LARGEST_STRING_SIZE;
        CopyIn(scratch.Get(), static_cast<uint32_t>(n), kWillBeTruncated);
    }
    // Trailing zeros go, but only from a fraction: a cut text without a point keeps its digits.
    if (FindFromLeft(u'.') == V_STRING_NOT_FOUND)
        return;
    // With three decimals, 2.5 is first "2.500" and ends as "2.5". A whole 3 goes from "3.000" to
    // "3." and then gets one zero back, giving "3.0".
    while (m_Size > 0 && m_pData[m_Size - 1] == u'0')
        --m_Size;
    if (m_Size > 0 && m_pData[m_Size - 1] == u'.' && m_Size < m_Capacity)
        m_pData[m_Size++] = u'0';
    m_pData[m_Size] = 0;
}

void V_String::Format(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void V_String::FormatV(const char16_t* format, va_list args)
{
    ConversionLock lock;
    WideScratch scratch;
    // Formatting goes through the shared buffer for fixed strings too, so an argument may be this string's text.
    int n = format ? V_vsnwprintf(scratch.Get(), V_STRING_ABSOLUTE_LARGEST_STRING_SIZE + 1, format, args) : 0;
    // A null format or a formatting error leaves an empty string rather than the previous text.
    if (n < 0)
        n = 0;
    uint32_t length = static_cast<uint32_t>(n);
    if (m_IsDynamic)
    {
        if (length > V_STRING_ABSOLUTE_LARGEST_STRING_SIZE)
        {
            V_WARNING(kTooLarge);
            length = V_STRING_ABSOLUTE_LARGEST_STRING_SIZE;
        }
        // The result of Grow is not needed here, because the copy below is limited to whatever
        // capacity the string then has.
        if (length > m_Capacity)
            Grow(length);
    }
    else if (length > m_Capacity)
    {
        V_WARNING(kCannotGrow);
        length = m_Capacity;
    }
    const uint32_t kept = length < m_Capacity ? length : m_Capacity;
    std::memcpy(m_pData, scratch.Get(), sizeof(char16_t) * kept);
    m_Size = kept;
    m_pData[kept] = 0;
    m_NarrowIsCurrent = false;
}

void V_String::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// Formats in narrow characters and converts afterwards, so SetFromAnsi does the growing and
// truncating. The result passes through the narrow scratch buffer, so an argument may be this
// string's own GetNarrow text.
void V_String::FormatV(const char* format, va_list args)
{
    ConversionLock lock;
    NarrowScratch scratch;
    int n = format ? V_vsnprintf(scratch.Get(), V_STRING_ABSOLUTE_LARGEST_STRING_SIZE + 1, format, args) : 0;
    if (n < 0)
        n = 0;
    uint32_t length = static_cast<uint32_t>(n);
    if (length > V_STRING_ABSOLUTE_LARGEST_STRING_SIZE)
    {
        V_WARNING(kTooLarge);
        length = V_STRING_ABSOLUTE_LARGEST_STRING_SIZE;
    }
    SetFromAnsi(scratch.Get(), length, kCannotGrow);
}

// ---- appending and editing ----------------------------------------------------------------------------------------

void V_String::Append(const V_String& other)
{
    // The size is taken before m_Size changes, and other.m_pData is read only after Grow, so a
    // string can be appended to itself.
    const uint32_t otherSize = other.m_Size;
    const uint32_t newSize = m_Size + otherSize;
    if (newSize > m_Capacity && !Grow(newSize))
        V_WARNING(kAboutToBeTruncated);
    // Only the part that fits is added: a fixed string with room for 4 that holds "abc" takes one
    // character of "de" and becomes "abcd".
    const uint32_t kept = (newSize < m_Capacity ? newSize : m_Capacity) - m_Size;
    std::memmove(m_pData + m_Size, other.m_pData, sizeof(char16_t) * kept);
    m_Size += kept;
    m_pData[m_Size] = 0;
    m_NarrowIsCurrent = false;
}

V_String& V_String::operator+=(const V_String& other)
{
    Append(other);
    return *this;
}

void V_String::AppendAnsi(const char* text)
{
    ConversionLock lock;
    V_String temporary;
    // Plain assignment is used because the format constructor would interpret percent signs that
    // remain after unescaping. The unescaped text lives until the end of this statement, long
    // enough to be copied.
    temporary = UnescapePercent(text).c_str();
    Append(temporary);
}

void V_String::AppendWide(const char16_t* text)
{
    ConversionLock lock;
    V_String temporary;
    // The text is copied before Append can replace the buffer, so it may point into this string.
    temporary = UnescapePercent(text).c_str();
    Append(temporary);
}

void V_String::AppendUnsigned(uint32_t value)
{
    Append(V_String(value));
}

void V_String::Insert(uint32_t index, const V_String& other)
{
    // An index equal to m_Size is valid and appends; a larger one is ignored.
    if (index > m_Size)
        return;
    ConversionLock lock;
    const V_String source(other); // other may be this string
    const uint32_t needed = m_Size + source.m_Size;
    if (needed > m_Capacity && !Grow(needed))
        V_WARNING(kAboutToBeTruncated);
    // The inserted text alone overruns the space after index, so it is cut at the capacity and the
    // old tail is lost entirely.
    if (source.m_Size > m_Capacity - index)
    {
        std::memcpy(m_pData + index, source.m_pData, sizeof(char16_t) * (m_Capacity - index));
        m_Size = m_Capacity;
    }
    else
    {
        // The tail is set aside because the inserted text overwrites its start. Inserting "XYZ" at
        // 1 into a fixed "abcd" with room for 6 saves "bcd", leaves room for 2 of it, and gives
        // "aXYZbc".
        WideScratch scratch;
        const uint32_t tail = m_Size - index;
        std::memcpy(scratch.Get(), m_pData + index, sizeof(char16_t) * tail);
        std::memcpy(m_pData + index, source.m_pData, sizeof(char16_t) * source.m_Size);
        const uint32_t room = m_Capacity - index - source.m_Size;
        std::memcpy(m_pData + index + source.m_Size, scratch.Get(), sizeof(char16_t) * (tail < room ? tail : room));
        m_Size = needed < m_Capacity ? needed : m_Capacity;
    }
    m_pData[m_Size] = 0;
    m_NarrowIsCurrent = false;
}

void V_String::Delete(uint32_t index, uint32_t count)
{
    if (index >= m_Size)
        return;
    // Comparing with the remaining length avoids computing index + count, which could wrap for a
    // huge count meaning "to the end".
    if (count >= m_Size - index)
        m_Size = index;
    else
    {
        std::memmove(m_pData + index, m_pData + index + count, sizeof(char16_t) * (m_Size - index - count));
        m_Size -= count;
    }
    m_pData[m_Size] = 0;
    m_NarrowIsCurrent = false;
}

// Both ends are inclusive. A reversed or out-of-range pair empties the string, and TrimLeft relies
// on this when nothing is left to keep.
void V_String::KeepRange(uint32_t first, uint32_t last)
{
    if (last < first || last >= m_Size)
    {
        Clear();
        return;
    }
    const uint32_t n = last - first + 1;
    std::memmove(m_pData, m_pData + first, sizeof(char16_t) * n);
    m_Size = n;
    m_pData[n] = 0;
    m_NarrowIsCurrent = false;
}

void V_String::Mid(uint32_t index, uint32_t count)
{
    if (index >= m_Size)
    {
        V_ASSERT(index < m_Size);
        return;
    }
    const uint32_t available = m_Size - index;
    // The count is cut to what is available: index 4 and count 10 on "abcdef" leave 2 characters,
    // so the range is 4 to 5 and the result "ef". A count of 0 gives an end before the start, or a
    // wrapped one at index 0, and KeepRange empties the string for both.
    KeepRange(index, index + (count < available ? count : available) - 1);
    if (count == 0)
        Clear();
}

// The character at index is kept. An index past the end empties the string instead of leaving it
// alone.
void V_String::TruncateAfter(uint32_t index)
{
    if (index >= m_Size)
    {
        Clear();
        return;
    }
    m_Size = index + 1;
    m_pData[m_Size] = 0;
    m_NarrowIsCurrent = false;
}

uint32_t V_String::ReplaceChar(char16_t find, char16_t replacement, bool caseSensitive)
{
    if (m_Size == 0 || find == replacement)
        return 0;
    uint32_t count = 0;
    const char16_t folded = Fold(find, caseSensitive);
    for (uint32_t i = 0; i < m_Size; ++i)
        if (Fold(m_pData[i], caseSensitive) == folded)
        {
            m_pData[i] = replacement;
            ++count;
        }
    m_NarrowIsCurrent = false;
    return count;
}

uint32_t V_String::Replace(const V_String& find, const V_String& replacement, bool caseSensitive)
{
    if (m_Size == 0 || m_Size < find.m_Size || find.IsEqual(replacement))
        return 0;
    // Either argument may be this string, which the loop edits, so both are copied first.
    const V_String findCopy(find);
    const V_String replacementCopy(replacement);
    // Searching on one character after the replacement's start, as the original did, would find the replacement
    // itself again when it contains the find text and loop until the string is full; resume after it instead.
    const uint32_t step = replacementCopy.m_Size > 1 ? replacementCopy.m_Size : 1;
    uint32_t count = 0;
    uint32_t position = 0;
    for (;;)
    {
        const uint32_t found = FindStringFromLeft(findCopy, position, caseSensitive);
        if (found == V_STRING_NOT_FOUND)
            break;
        // Replacing "." by "::" in "a.b.c" finds 1 and gives "a::b.c", resumes at 1 + 2 = 3, finds
        // 4, gives "a::b::c" and returns 2. An empty find text never matches, so the loop ends at
        // once with 0.
        Delete(found, findCopy.m_Size);
        Insert(found, replacementCopy);
        ++count;
        position = found + step;
    }
    return count;
}

void V_String::MakeLower()
{
    for (uint32_t i = 0; i < m_Size; ++i)
        m_pData[i] = V_towlower(m_pData[i]);
    m_NarrowIsCurrent = false;
}

void V_String::MakeUpper()
{
    for (uint32_t i = 0; i < m_Size; ++i)
        m_pData[i] = V_towupper(m_pData[i]);
    m_NarrowIsCurrent = false;
}

void V_String::TrimLeft(const V_String& set)
{
    if (m_Size == 0 || !InSet(m_pData[0], set))
        return;
    uint32_t first = 0;
    while (first < m_Size && InSet(m_pData[first], set))
        ++first;
    // If the whole string was in the set, first equals m_Size, the range is reversed and KeepRange
    // clears the string.
    KeepRange(first, m_Size - 1);
}

void V_String::TrimRight(const V_String& set)
{
    if (m_Size == 0 || !InSet(m_pData[m_Size - 1], set))
        return;
    uint32_t last = m_Size;
    while (last > 0 && InSet(m_pData[last - 1], set))
        --last;
    // Handled apart because last - 1 would wrap around when the whole string was trimmed.
    if (last == 0)
        Clear();
    else
        TruncateAfter(last - 1);
}

// A zero character produces an empty set, so nothing is trimmed.
void V_String::TrimLeft(char16_t c)
{
    TrimLeft(V_String(c));
}

void V_String::TrimRight(char16_t c)
{
    TrimRight(V_String(c));
}

void V_String::Trim(const V_String& set)
{
    TrimLeft(set);
    TrimRight(set);
}

void V_String::Trim(char16_t c)
{
    Trim(V_String(c));
}

void V_String::Trim()
{
    ConversionLock lock;
    V_String set;
    set = u" \t\n\f\r";
    Trim(set);
}

// The length is the wanted total, not the number of characters to add: padding "7" to 3 with '0'
// shifts it by 2 and gives "007". A string that is already long enough, or that cannot grow, stays
// unchanged.
void V_String::PadLeft(uint32_t length, char16_t c)
{
    if (length <= m_Size || !CanHold(length))
        return;
    const uint32_t pad = length - m_Size;
    std::memmove(m_pData + pad, m_pData, sizeof(char16_t) * m_Size);
    for (uint32_t i = 0; i < pad; ++i)
        m_pData[i] = c;
    m_Size = length;
    m_pData[m_Size] = 0;
    m_NarrowIsCurrent = false;
}

void V_String::PadRight(uint32_t length, char16_t c)
{
    if (length <= m_Size || !CanHold(length))
        return;
    for (uint32_t i = m_Size; i < length; ++i)
        m_pData[i] = c;
    m_Size = length;
    m_pData[m_Size] = 0;
    m_NarrowIsCurrent = false;
}

// ---- searching and comparing --------------------------------------------------------------------------------------

uint32_t V_String::FindFromLeft(char16_t c, uint32_t start, bool caseSensitive) const
{
    // The not-found value doubles as "no start given" and means the natural end for the direction
    // of search: the first character here, the last one in the searches from the right.
    if (start == V_STRING_NOT_FOUND)
        start = 0;
    const char16_t folded = Fold(c, caseSensitive);
    for (uint32_t i = start; i < m_Size; ++i)
        if (Fold(m_pData[i], caseSensitive) == folded)
            return i;
    return V_STRING_NOT_FOUND;
}

uint32_t V_String::FindFromRight(char16_t c, uint32_t start, bool caseSensitive) const
{
    if (m_Size == 0)
        return V_STRING_NOT_FOUND;
    if (start == V_STRING_NOT_FOUND)
        start = m_Size - 1;
    if (start >= m_Size)
        return V_STRING_NOT_FOUND;
    const char16_t folded = Fold(c, caseSensitive);
    // Testing before decrementing lets the unsigned index visit start down to 0 and then stop
    // without wrapping.
    for (uint32_t i = start + 1; i-- > 0;)
        if (Fold(m_pData[i], caseSensitive) == folded)
            return i;
    return V_STRING_NOT_FOUND;
}

uint32_t V_String::FindStringFromLeft(const V_String& other, uint32_t start, bool caseSensitive) const
{
    if (other.m_Size == 0 || other.m_Size > m_Size)
        return V_STRING_NOT_FOUND;
    if (start == V_STRING_NOT_FOUND)
        start = 0;
    // Start bounds where a match may begin, and only positions with enough characters left are
    // tried. An empty search text was turned away above, so it is never found.
    for (uint32_t i = start; i + other.m_Size <= m_Size; ++i)
    {
        uint32_t k = 0;
        while (k < other.m_Size && Fold(m_pData[i + k], caseSensitive) == Fold(other.m_pData[k], caseSensitive))
            ++k;
        if (k == other.m_Size)
            return i;
    }
    return V_STRING_NOT_FOUND;
}

uint32_t V_String::FindStringFromRight(const V_String& other, uint32_t start, bool caseSensitive) const
{
    if (other.m_Size == 0 || other.m_Size > m_Size)
        return V_STRING_NOT_FOUND;
    if (start == V_STRING_NOT_FOUND)
        start = m_Size - 1;
    if (start >= m_Size)
        return V_STRING_NOT_FOUND;
    // The last position where the text can still fit. Searching "banana" for "an" from its end,
    // start 5 is lowered to 6 - 2 = 4; 4 holds "na" and 3 matches, so 3 is returned.
    const uint32_t lastFit = m_Size - other.m_Size;
    for (uint32_t i = (start < lastFit ? start : lastFit) + 1; i-- > 0;)
    {
        uint32_t k = 0;
        while (k < other.m_Size && Fold(m_pData[i + k], caseSensitive) == Fold(other.m_pData[k], caseSensitive))
            ++k;
        if (k == other.m_Size)
            return i;
    }
    return V_STRING_NOT_FOUND;
}

// Always case-sensitive, and compares m_Size characters rather than stopping at a zero, unlike
// Compare.
bool V_String::IsEqual(const V_String& other) const
{
    return m_Size == other.m_Size && std::memcmp(m_pData, other.m_pData, sizeof(char16_t) * m_Size) == 0;
}

int V_String::Compare(const V_String& other, bool caseSensitive) const
{
    V_ASSERT(m_pData);
    V_ASSERT(other.m_pData);
    if (!m_pData || !other.m_pData)
        return 0;
    return caseSensitive ? V_wcscmp(m_pData, other.m_pData) : V_wcsicmp(m_pData, other.m_pData);
}

// A prefix test, not an equality test: it is true when b begins with a, so "lev" against "level"
// passes. The reverse fails at the terminator of b, which also stops the loop from reading beyond
// it.
bool V_String::CompareChars(const char16_t* a, const char16_t* b, bool caseSensitive)
{
    for (; *a; ++a, ++b)
        if (Fold(*a, caseSensitive) != Fold(*b, caseSensitive))
            return false;
    return true;
}

// This string is the pattern and the argument is the text. The '*' stands for a run of characters,
// possibly empty, and V_STRING_WILD_CHAR for exactly one; other characters must match in case too.
bool V_String::WildCompare(const V_String& text) const
{
    const uint32_t split = FindFromLeft(u'*');
    uint32_t headLength = m_Size;
    if (split == V_STRING_NOT_FOUND)
    {
        if (text.m_Size != m_Size)
            return false;
    }
    else
    {
        if (FindFromLeft(u'*', split + 1) != V_STRING_NOT_FOUND)
        {
            V_WARNING(u"Invalid wild card string found. Only one '*' allowed in the wild card string.");
            return false;
        }
        // The text must cover every pattern character except the '*', so the head and tail cannot
        // share characters: "a*a" rejects "a" because 1 + 1 < 3. This also keeps the tail
        // comparison below within the text.
        if (text.m_Size + 1 < m_Size)
            return false;
        headLength = split;
    }
    for (uint32_t i = 0; i < headLength; ++i)
    {
        if (i >= text.m_Size)
            return false;
        if (m_pData[i] != V_STRING_WILD_CHAR && m_pData[i] != text.m_pData[i])
            return false;
    }
    if (split != V_STRING_NOT_FOUND)
    {
        const uint32_t tailLength = m_Size - split - 1;
        // The tail is matched backwards from both ends: "ab*yz" against "abcxyz" compares 'z' and
        // then 'y', whatever lies between head and tail.
        for (uint32_t k = 1; k <= tailLength; ++k)
        {
            const char16_t p = m_pData[m_Size - k];
            if (p != V_STRING_WILD_CHAR && p != text.m_pData[text.m_Size - k])
                return false;
        }
    }
    return true;
}

// ---- conversion and other services --------------------------------------------------------------------------------

const char* V_String::GetNarrow()
{
    // The returned pointer belongs to this string. It stays valid until a call after an edit
    // rebuilds the copy, or until the string is destroyed.
    if (m_NarrowIsCurrent && m_pNarrowData)
        return m_pNarrowData;
    // The first call only measures. Passing m_Size + 1 includes the terminator in both the
    // measured size and the converted text.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, m_pData, static_cast<int>(m_Size + 1), nullptr, 0, nullptr,
                                          nullptr);
    V_ASSERT(bytes > 0);
    V_DeleteArray(m_pNarrowData);
    m_pNarrowData = V_NewArray<char>(static_cast<uint32_t>(bytes > 0 ? bytes : 1), u"V_String.cpp", __LINE__);
    m_pNarrowData[0] = 0;
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, m_pData, static_cast<int>(m_Size + 1), m_pNarrowData, bytes, nullptr, nullptr);
    m_NarrowIsCurrent = true;
    return m_pNarrowData;
}

int32_t V_String::ToInt() const
{
    return m_Size ? V_wcstol(m_pData, nullptr, 10) : 0;
}

float V_String::ToFloat() const
{
    return m_Size ? static_cast<float>(V_wcstod(m_pData, nullptr)) : 0.0f;
}

void V_String::ToGUID(GUID& guid) const
{
    // Cleared first, and filled only after the whole text has parsed, so a malformed text leaves a
    // zero GUID rather than a partial one.
    guid = GUID{};
    if (m_Size < 36)
        return;
    const char16_t* t = m_pData;
    uint32_t data1, data2, data3, bytes[8];
    // Expects 8-4-4-4-12 hex digits with dashes at 8, 13, 18 and 23 and no braces; characters
    // after the 36th are ignored. Each && stops at the first failure, so later positions are not
    // examined.
    bool ok = ParseHex(t, 8, data1) && t[8] == u'-' && ParseHex(t + 9, 4, data2) && t[13] == u'-' &&
              ParseHex(t + 14, 4, data3) && t[18] == u'-' && ParseHex(t + 19, 2, bytes[0]) &&
              ParseHex(t + 21, 2, bytes[1]) && t[23] == u'-';
    for (uint32_t i = 2; ok && i < 8; ++i)
        ok = ParseHex(t + 24 + (i - 2) * 2, 2, bytes[i]);
    if (!ok)
        return;
    guid.Data1 = data1;
    guid.Data2 = static_cast<uint16_t>(data2);
    guid.Data3 = static_cast<uint16_t>(data3);
    for (uint32_t i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<uint8_t>(bytes[i]);
}

uint32_t V_String::GetHash() const
{
    if (m_Size == 0)
        return 0;
    uint32_t h = m_pData[0];
    // For "ab" this is 97 * 33 + 98 = 3299. Long strings wrap modulo 2^32, and case affects the
    // result.
    for (uint32_t i = 1; i < m_Size; ++i)
        h = h * 33 + m_pData[i];
    return h;
}

uint32_t V_String::GetMemoryUsage() const
{
    // Two bytes per character of capacity, plus one while the narrow copy is current: a capacity
    // of 10 gives 40, or 50 with the copy. Terminators are not counted.
    return m_Capacity * (m_NarrowIsCurrent ? 3 : 2) + kStringObjectSize;
}

bool V_String::WriteToFile(V_File& file) const
{
    // Must agree with the size WriteToMemory requires, or that call refuses the buffer.
    std::vector<uint8_t> record((m_Size ? m_Size + 1 : 0) * 2 + 5);
    uint32_t bytesWritten = 0;
    return WriteToMemory(record.data(), static_cast<uint32_t>(record.size()), bytesWritten) &&
           file.Write(record.data(), 1, bytesWritten);
}

bool V_String::ReadFromFile(V_File& file)
{
    ConversionLock lock;
    std::vector<uint8_t> record(5);
    // The five-byte header is read alone to learn how many character bytes follow; the complete
    // record then goes through ReadFromMemory, so both sources share one parser.
    if (!file.Read(record.data(), 1, 5))
        return false;
    const uint32_t count = V_ReadU32(record.data() + 1);
    // Checked before the characters are read, so a damaged count never sizes a buffer.
    if (count != 0 && !CanHoldRecord(count - 1))
        return false;
    const uint32_t characterBytes = record[0] != 0 ? count : count * 2;
    record.resize(5 + characterBytes);
    uint32_t bytesRead = 0;
    return file.Read(record.data() + 5, 1, characterBytes) &&
           ReadFromMemory(record.data(), static_cast<uint32_t>(record.size()), bytesRead);
}

bool V_String::WriteToMemory(uint8_t* buffer, uint32_t bufferSize, uint32_t& bytesWritten) const
{
    // A record is a flag byte, a 32-bit count and the characters. The count includes the
    // terminator, so "abc" has count 4 and takes 4 * 2 + 5 = 13 bytes; an empty string has count 0
    // and takes 5.
    const uint32_t count = m_Size ? m_Size + 1 : 0;
    const uint32_t requiredSize = count * 2 + 5;
    if (!buffer || bufferSize < requiredSize)
    {
        V_ASSERT(bufferSize >= requiredSize);
        bytesWritten = 0;
        return false;
    }
    // Zero marks 16-bit characters. The readers also accept a non-zero flag, meaning one byte per
    // character.
    buffer[0] = 0;
    V_WriteU32(buffer + 1, count);
    V_WriteChars16(buffer + 5, m_pData, count);
    bytesWritten = requiredSize;
    return true;
}

bool V_String::ReadFromMemory(const uint8_t* buffer, uint32_t bytesAvailable, uint32_t& bytesRead)
{
    ConversionLock lock;
    // On return this is 0 if there was no complete header, 5 if the header was read but the record
    // was refused, and the full record size on success.
    bytesRead = 0;
    if (!buffer || bytesAvailable < 5)
        return false;
    const bool narrow = buffer[0] != 0;
    const uint32_t count = V_ReadU32(buffer + 1);
    bytesRead = 5;
    // Computed in 64 bits because a count of 0x80000000 times 2 would wrap to 0 in 32 bits and
    // pass the length check below.
    const uint64_t recordSize = 5 + static_cast<uint64_t>(count) * (narrow ? 1 : 2);
    if (bytesAvailable < recordSize)
        return false;
    if (count == 0)
    {
        Clear();
        return true;
    }
    // The record's count includes the terminating zero, so the longest string a writer writes fits exactly.
    if (!CanHoldRecord(count - 1))
        return false;
    const uint8_t* characters = buffer + 5;
    if (narrow)
    {
        // Terminated at the first zero within the record, never by bytes beyond it.
        uint32_t length = 0;
        while (length < count && characters[length])
            ++length;
        SetFromAnsi(reinterpret_cast<const char*>(characters), length, kWillBeTruncated);
    }
    else
    {
        // The record's last character, its terminator, is not copied; one is written afterwards.
        // The size comes from the count, so a zero inside the text is kept.
        for (uint32_t i = 0; i + 1 < count; ++i)
            m_pData[i] = V_ReadU16(characters + i * 2);
        m_Size = count - 1;
        m_pData[m_Size] = 0;
        m_NarrowIsCurrent = false;
    }
    bytesRead = static_cast<uint32_t>(recordSize);
    return true;
}

void V_String::CopyToClipboard()
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    const char* narrow = GetNarrow();
    const size_t bytes = std::strlen(narrow) + 1;
    // The clipboard requires movable memory, which has to be locked to obtain a pointer for the
    // copy.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (block)
    {
        std::memcpy(GlobalLock(block), narrow, bytes);
        GlobalUnlock(block);
        // On success the system takes ownership of the block and it must not be freed here; only a
        // failed call leaves it with us.
        if (!SetClipboardData(CF_TEXT, block))
            GlobalFree(block);
    }
    CloseClipboard();
}

void V_String::GetFromClipboard()
{
    if (!IsClipboardFormatAvailable(CF_TEXT))
        return;
    if (!OpenClipboard(nullptr))
        return;
    // The data still belongs to the clipboard, so it is copied into this string before the
    // clipboard is closed.
    if (const char* data = static_cast<const char*>(GetClipboardData(CF_TEXT)))
        *this = data;
    CloseClipboard();
}

// ---- free functions -----------------------------------------------------------------------------------------------

bool V_SafeStringCopy(uint32_t count, char16_t* destination, const char16_t* source)
{
    if (!destination || count == 0)
        return false;
    if (!source)
    {
        destination[0] = 0;
        return true;
    }
    V_wcsncpy(destination, source, count);
    // The copy adds no terminator when the source fills the destination. With count 4, "abcd" ends
    // as "abc", and the result is false because 4 < 4 does not hold.
    destination[count - 1] = 0;
    return V_wcslen(source) < count;
}

bool V_SafeFormat(char16_t* destination, uint32_t count, const char16_t* format, ...)
{
    if (!destination || count == 0)
        return false;
    va_list args;
    va_start(args, format);
    const int n = V_vsnwprintf(destination, count, format, args);
    va_end(args);
    // True only if the whole text and its terminator fitted: a length equal to count already means
    // a character was lost.
    return n >= 0 && static_cast<uint32_t>(n) < count;
}
