/*
 * Answers GetLocaleInfoW by working backwards from strftime formats. Each call fetches the date
 * and time formats, from the test override if one is active and otherwise from the environment,
 * and small parsers turn them into an order digit, a separator or a clock digit. The code page
 * item depends on the language identifier alone. The value is built as UTF-8, converted to UTF-16
 * and copied to the caller's buffer.
 */
#include "win32/Win32Locale.h"

#include "win32/Win32CodePage.h"
#include "win32/Win32Error.h"

#include <algorithm>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <string>

namespace
{
constexpr DWORD ERROR_INVALID_FLAGS = 1004;

struct TimeConventions
{
    // These two defaults stand when the environment's locale cannot be opened.
    std::string dateFormat = "%m/%d/%y";
    std::string timeFormat = "%H:%M:%S";
};

struct TestFormats
{
    std::mutex lock;
    bool active = false;
    TimeConventions conventions;
};

TestFormats& GetTestFormats()
{
    static TestFormats* formats = new TestFormats;
    return *formats;
}

TimeConventions ReadConventions()
{
    TimeConventions conventions;
    {
        TestFormats& test = GetTestFormats();
        std::lock_guard<std::mutex> guard(test.lock);
        if (test.active)
            return test.conventions;
    }
    locale_t locale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return conventions;
    // nl_langinfo_l returns storage that belongs to the locale, so both strings are copied before
    // the locale is freed.
    conventions.dateFormat = ::nl_langinfo_l(D_FMT, locale);
    conventions.timeFormat = ::nl_langinfo_l(T_FMT, locale);
    ::freelocale(locale);
    return conventions;
}

// Where a conversion appears in a strftime format, or npos.
size_t FindConversion(const std::string& format, const char* letters)
{
    for (size_t i = 0; i + 1 < format.size(); ++i)
        if (format[i] == '%')
        {
            if (std::string(letters).find(format[i + 1]) != std::string::npos)
                return i;
            // Steps over the character after the percent sign, so the d in "%%d" is not taken for
            // a conversion.
            ++i;
        }
    return std::string::npos;
}

std::string DateOrder(const std::string& format)
{
    const size_t day = FindConversion(format, "de");
    const size_t month = FindConversion(format, "mbB");
    const size_t year = FindConversion(format, "yYCG");
    // A format lacking one of the three, such as "%D", counts as month first.
    if (day == std::string::npos || month == std::string::npos || year == std::string::npos)
        return "0";
    // "%Y-%m-%d" has year at 0, month at 3 and day at 6, which gives "2"; "%d.%m.%Y" has day at 0
    // and month at 3, which gives "1" below.
    if (year < month && month < day)
        return "2";
    return day < month ? "1" : "0";
}

// The first character after the first conversion that is not part of a conversion.
std::string Separator(const std::string& format, const char* fallback)
{
    const size_t first = format.find('%');
    // A conversion is taken as two characters, so "%d.%m.%Y" yields the dot at index 2. "%T" ends
    // there and gets the fallback.
    if (first != std::string::npos && first + 2 < format.size() && format[first + 2] != '%')
        return std::string(1, format[first + 2]);
    return fallback;
}

bool Uses24Hour(const std::string& format)
{
    // A 12-hour number, an AM/PM mark or "%r" means a 12-hour clock; "%H:%M:%S" and "%T" contain
    // none of them.
    return FindConversion(format, "Ilpr") == std::string::npos;
}
// The ANSI code page of a language: the double-byte pages of the East Asian languages and the single-byte pages of
// the other scripts; 1252 for the rest and for the user's and system's defaults.
const char* AnsiCodePageOf(LCID locale)
{
    // The high word is dropped, so a keyboard layout value such as 0x04090409 counts as 0x0409.
    const DWORD language = locale & 0xFFFF;
    if (language == 0 || language == LOCALE_USER_DEFAULT || language == LOCALE_SYSTEM_DEFAULT)
        return "1252";
    // The low ten bits are the primary language without its regional variant: 0x0411 becomes 0x11
    // and gives 932.
    switch (language & 0x3FF)
    {
    case 0x11:
        return "932";
    case 0x04:
        // Masking has removed the variant, so the full identifier decides here: 0x0404 gives 950
        // and 0x0804 gives 936.
        return language == 0x0404 || language == 0x0C04 || language == 0x1404 ? "950" : "936";
    case 0x12:
        return "949";
    case 0x1E:
        return "874";
    case 0x05: case 0x0E: case 0x15: case 0x18: case 0x1A: case 0x1B: case 0x24:
        return "1250";
    case 0x02: case 0x19: case 0x22: case 0x23: case 0x2F:
        return "1251";
    case 0x08:
        return "1253";
    case 0x1F:
        return "1254";
    case 0x0D:
        return "1255";
    case 0x01:
        return "1256";
    case 0x25: case 0x26: case 0x27:
        return "1257";
    case 0x2A:
        return "1258";
    default:
        return "1252";
    }
}
} // namespace

void Win32SetTestLocaleFormats(const char* dateFormat, const char* timeFormat)
{
    TestFormats& test = GetTestFormats();
    std::lock_guard<std::mutex> guard(test.lock);
    // Both formats are needed; a single null is enough to drop the override.
    test.active = dateFormat != nullptr && timeFormat != nullptr;
    test.conventions.dateFormat = test.active ? dateFormat : "";
    test.conventions.timeFormat = test.active ? timeFormat : "";
}

int GetLocaleInfoW(LCID locale, LCTYPE item, LPWSTR buffer, int bufferChars)
{
    const TimeConventions conventions = ReadConventions();
    std::string value;
    // The flag is masked off and makes no difference to the answer.
    switch (item & ~LOCALE_NOUSEROVERRIDE)
    {
    case LOCALE_IDATE:
        value = DateOrder(conventions.dateFormat);
        break;
    case LOCALE_ITIME:
        value = Uses24Hour(conventions.timeFormat) ? "1" : "0";
        break;
    case LOCALE_SDATE:
        value = Separator(conventions.dateFormat, "/");
        break;
    case LOCALE_STIME:
        value = Separator(conventions.timeFormat, ":");
        break;
    case LOCALE_IDEFAULTANSICODEPAGE:
        value = AnsiCodePageOf(locale);
        break;
    default:
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const std::u16string text = Win32Utf8ToUtf16(value);
    // "1252" needs 5: four characters and the zero.
    const int needed = static_cast<int>(text.size()) + 1;
    // Comes before the buffer check, so a size query may pass a null buffer.
    if (bufferChars == 0)
        return needed;
    // A buffer that is too small is left untouched; no shortened text is written.
    if (buffer == nullptr || bufferChars < needed)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return needed;
}
