#pragma once
// The C run time's wide-character services for UTF-16 text (char16_t), with the Windows meanings: case folding of
// ASCII letters only, printf-style formatting where "%s" in a wide format takes a wide text, and the
// wcstol/wcstoul/wcstod parsing rules. Nothing here depends on the C library's locale or rounding mode.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

uint32_t V_wcslen(const char16_t* text);
int V_wcscmp(const char16_t* a, const char16_t* b);
int V_wcsncmp(const char16_t* a, const char16_t* b, size_t count);
// Case-insensitive: both sides folded with V_towlower, so '_' sorts before letters as on Windows.
int V_wcsicmp(const char16_t* a, const char16_t* b);
int V_wcsnicmp(const char16_t* a, const char16_t* b, size_t count);
// wcsncpy: copies at most count characters and pads with zeros; does not terminate a text that fills count.
char16_t* V_wcsncpy(char16_t* dest, const char16_t* source, size_t count);
const char16_t* V_wcschr(const char16_t* text, char16_t c);
const char16_t* V_wcsstr(const char16_t* text, const char16_t* find);

char16_t V_towlower(char16_t c); // 'A'..'Z' only
char16_t V_towupper(char16_t c); // 'a'..'z' only
bool V_iswspace(char16_t c);     // space, \t, \n, \v, \f, \r
bool V_iswdigit(char16_t c);
bool V_iswalpha(char16_t c);     // ASCII letters
int V_HexDigitValue(char16_t c); // 0..15, or -1 for a character that is no hexadecimal digit

// printf-style formatting, C99 vsnprintf semantics: returns the length of the whole result (without the terminating
// zero), writes at most count - 1 characters and always terminates when count > 0; -1 for a malformed format.
// Conversions: %d %i %u %o %x %X %c %C %s %S %f %F %e %E %g %G %p %n-less, %%; flags - + space # 0; width and
// precision, either of them as '*' (a negative width means '-', a negative precision none); length modifiers h, hh,
// l (32-bit, as Windows' long), ll, I64, I32, I and z (size_t), w (wide text, as l).
// In a wide format %s, %ls and %ws take a wide text, %hs and %S a narrow one; %c takes a wide character, %hc and %C
// a narrow one. In a narrow format %s and %hs take a narrow text, %ls and %S a wide one; %c takes a narrow
// character, %lc and %C a wide one. Narrow text is Windows-1252; wide text without a byte there becomes '?'.
// A null text argument prints "(null)". %p prints all the pointer's hexadecimal digits in upper case, as Windows.
// Floating point is exactly rounded to the digits asked for; "inf" and "nan" (upper case for %F %E %G).
int V_vsnwprintf(char16_t* dest, size_t count, const char16_t* format, va_list args);
int V_snwprintf(char16_t* dest, size_t count, const char16_t* format, ...);
int V_vsnprintf(char* dest, size_t count, const char* format, va_list args);
int V_snprintf(char* dest, size_t count, const char* format, ...);

// Parsing as the C run time does it: leading white space, an optional sign, digits up to the first character that
// does not belong; *end (when not null) receives the first character not used, or text itself when nothing was
// parsed (which gives 0). Base 0 accepts the 0x and 0 prefixes; base 16 accepts an optional 0x.
// Overflow: V_wcstol clamps to INT32_MIN/INT32_MAX, V_wcstoul to UINT32_MAX; "-1" gives 0xFFFFFFFF for V_wcstoul.
// The 64-bit forms likewise. Overflow also sets errno to ERANGE; a base other than 0 or 2..36 parses nothing.
int32_t V_wcstol(const char16_t* text, const char16_t** end, int base);
uint32_t V_wcstoul(const char16_t* text, const char16_t** end, int base);
int64_t V_wcstoi64(const char16_t* text, const char16_t** end, int base);
uint64_t V_wcstoui64(const char16_t* text, const char16_t** end, int base);
// Decimal forms with optional fraction and exponent, "inf", "infinity" and "nan" or "nan(chars)" (any case);
// correctly rounded. No hexadecimal form: "0x1" parses as 0 ending at 'x'. A result too large gives +-infinity,
// one too small +-0, both with errno ERANGE.
double V_wcstod(const char16_t* text, const char16_t** end);
// Narrow twins of the parsers, for narrow text read from files.
int32_t V_strtol(const char* text, const char** end, int base);
uint32_t V_strtoul(const char* text, const char** end, int base);
double V_strtod(const char* text, const char** end);
