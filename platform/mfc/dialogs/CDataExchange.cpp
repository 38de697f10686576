/*
 * Moves values between a dialog's controls and its variables, and checks them. The DDX functions
 * run in both directions: m_bSaveAndValidate set means control to variable, clear means variable
 * to control. Text that does not parse or a value out of range shows a message and calls Fail; as
 * the functions test m_bFailed first, the rest of a failed exchange does nothing. A DDV call
 * belongs right after the DDX call for the same control, because the exchange remembers the last
 * control prepared.
 */
#include "mfc/dialogs/CDataExchange.h"

#include "mfc/app/CWinApp.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

#include "win32/Win32CodePage.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    const HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    // Remembered for the DDV call that follows, which is not given a control id.
    m_hWndLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    const HWND control = PrepareCtrl(nIDC);
    // Must come after PrepareCtrl, which clears this flag.
    m_bEditLastControl = TRUE;
    return control;
}

namespace
{
std::u16string TextOf(HWND control)
{
    // The buffer has one place more for the closing null. The text is then cut to the count really
    // copied, as the length asked for beforehand can be too large; a negative count gives an empty
    // text.
    const int length = ::GetWindowTextLength(control);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    const int copied = ::GetWindowText(control, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

std::u16string Widen(const std::string& text)
{
    return Win32Utf8ToUtf16(text);
}

std::string Narrow(const std::u16string& text)
{
    return Win32Utf16ToUtf8(text);
}

// Does not end the calling function, so a caller with more to do must return after it.
void FailWith(CDataExchange* pDX, const std::u16string& message)
{
    AfxMessageBox(message.c_str(), MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Removes blanks and tabs at both ends, not line breaks; a text of blanks alone becomes empty.
std::u16string Trimmed(const std::u16string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.substr(begin, end - begin);
}

// A whole decimal integer (optional sign), nothing after it but blanks.
bool ParseInteger(const std::u16string& text, long long& value)
{
    const std::string narrow = Narrow(Trimmed(text));
    // Without this test an empty field would read as 0, since strtoll would stop at once on the
    // closing null.
    if (narrow.empty())
        return false;
    char* end = nullptr;
    // strtoll reports overflow through errno and does not clear an old error, so it is reset
    // first. "12a" fails because reading stops at the a, and "010" is ten because the base is
    // fixed.
    errno = 0;
    value = std::strtoll(narrow.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == 0;
}

bool ParseReal(const std::u16string& text, double& value)
{
    const std::string narrow = Narrow(Trimmed(text));
    if (narrow.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(narrow.c_str(), &end);
    // The finite test refuses "inf", "nan" and numbers too large for a double, such as 1e999. A
    // number too small is accepted as strtod returns it.
    return end != nullptr && *end == 0 && std::isfinite(value);
}

// Shared by the integer types of DDX_Text; low and high are the limits of T. When the text is
// refused, the variable keeps its old value.
template <typename T>
void TextInteger(CDataExchange* pDX, int nIDC, T& value, long long low, long long high, const char16_t* message)
{
    if (pDX->m_bFailed)
        return;
    const HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        long long parsed = 0;
        // Compared as long long before the cast below: for a BYTE, 300 is refused here, where a
        // cast alone would turn it into 44.
        if (!ParseInteger(TextOf(control), parsed) || parsed < low || parsed > high)
        {
            FailWith(pDX, message);
            return;
        }
        value = static_cast<T>(parsed);
    }
    else
    {
        ::SetWindowText(control, Widen(std::to_string(static_cast<long long>(value))).c_str());
    }
}

// The floating-point twin of TextInteger, without limits; digits is the number of significant
// digits shown.
template <typename T>
void TextReal(CDataExchange* pDX, int nIDC, T& value, int digits)
{
    if (pDX->m_bFailed)
        return;
    const HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        double parsed = 0;
        if (!ParseReal(TextOf(control), parsed))
        {
            FailWith(pDX, u"Please enter a number.");
            return;
        }
        value = static_cast<T>(parsed);
    }
    else
    {
        char buffer[64];
        // Limiting the digits hides the binary remainder: 0.1f is 0.100000001490116 as a double
        // but shows as 0.1 with 6 digits. The %g form also drops trailing zeros.
        std::snprintf(buffer, sizeof(buffer), "%.*g", digits, static_cast<double>(value));
        ::SetWindowText(control, Widen(buffer).c_str());
    }
}

std::u16string Number(long long value)
{
    return Widen(std::to_string(value));
}

// For the limits named in messages, with six significant digits: 0.5 gives "0.5" and 1.0 gives
// "1".
std::u16string Number(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%g", value);
    return Widen(buffer);
}
} // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // Works in either direction but attaches once: on later exchanges the control object already
    // has its window and is left alone.
    if (rControl.m_hWnd != nullptr || pDX->m_bFailed)
        return;
    rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    // Str() gives the CString's own text by reference, so the other overload reads and writes it
    // in place.
    DDX_Text(pDX, nIDC, value.Str());
}

void DDX_Text(CDataExchange* pDX, int nIDC, std::u16string& value)
{
    if (pDX->m_bFailed)
        return;
    const HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = TextOf(control);
    else
        ::SetWindowText(control, value.c_str());
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    TextInteger(pDX, nIDC, value, INT32_MIN, INT32_MAX, u"Please enter an integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    // Long long holds the whole range up to 4294967295, so "-1" is seen as negative and refused
    // instead of wrapping to a large number.
    TextInteger(pDX, nIDC, value, 0, UINT32_MAX, u"Please enter a positive integer.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, short& value)
{
    TextInteger(pDX, nIDC, value, INT16_MIN, INT16_MAX, u"Please enter an integer between -32768 and 32767.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value)
{
    TextInteger(pDX, nIDC, value, 0, 255, u"Please enter an integer between 0 and 255.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    TextReal(pDX, nIDC, value, 6);
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    TextReal(pDX, nIDC, value, 15);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX->m_bFailed)
        return;
    const HWND control = pDX->PrepareCtrl(nIDC);
    // The check state is passed through as a number, so a three-state box can give 2 as well as 0
    // and 1.
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(control, BM_GETCHECK));
    else
        ::SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(value));
}

// nIDC is the first button of the group, and value is the zero-based place of the checked one:
// with the second of three checked it is 1.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX->m_bFailed)
        return;
    const HWND first = pDX->PrepareCtrl(nIDC);
    CWnd* dialog = pDX->m_pDlgWnd;
    CWnd* button = CWnd::FromHandle(first);
    if (dialog == nullptr || button == nullptr)
        return;
    // Stays -1 when no button is checked. In the other direction -1 equals no index, so the loop
    // clears the whole group.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    // The group: this button and the ones after it up to the next WS_GROUP.
    for (CWnd* item = button; item != nullptr; ++index)
    {
        const DWORD style = item->GetStyle();
        if (pDX->m_bSaveAndValidate)
        {
            if (item->SendMessage(BM_GETCHECK) != 0)
                value = index;
        }
        else
        {
            // Sent to the other buttons as well, with 0, so that an earlier choice does not stay
            // checked.
            item->SendMessage(BM_SETCHECK, index == value ? 1 : 0);
        }
        (void)style;
        // The window that carries WS_GROUP starts the next group and is not part of this one. The
        // last sibling ends the walk as well.
        CWnd* next = item->GetWindow(GW_HWNDNEXT);
        if (next == nullptr || (next->GetStyle() & WS_GROUP) != 0)
            break;
        item = next;
    }
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX->m_bFailed)
        return;
    const HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(control, TBM_GETPOS));
    else
        ::SendMessage(control, TBM_SETPOS, TRUE, static_cast<LPARAM>(value));
}

void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value)
{
    if (pDX->m_bFailed)
        return;
    const HWND control = pDX->PrepareCtrl(nIDC);
    CWnd* bar = CWnd::FromHandle(control);
    if (bar == nullptr)
        return;
    // SB_CTL means that the window is itself a scroll bar, not one with bars along its edges.
    if (pDX->m_bSaveAndValidate)
        value = bar->GetScrollPos(SB_CTL);
    else
        bar->SetScrollPos(SB_CTL, value);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    if (pDX->m_bFailed)
        return;
    const HWND control = pDX->PrepareCtrl(nIDC);
    // No selection reads as CB_ERR, which is -1, and writing -1 clears the selection.
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(control, CB_GETCURSEL));
    else
        ::SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(index));
}

namespace
{
// The two combo functions differ just in the search message used to select an item. Reading does
// not use it.
void ComboString(CDataExchange* pDX, int nIDC, CString& value, UINT findMessage)
{
    if (pDX->m_bFailed)
        return;
    const HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        const int index = static_cast<int>(::SendMessage(control, CB_GETCURSEL));
        AfxWindowRecord* record = AfxFindRecord(control);
        // The type is a number in the two low bits: simple is 1, drop-down 2 and drop-down list 3.
        // A test of a single bit would confuse them, so both are compared.
        const bool list = record != nullptr && (record->style & 0x3) == CBS_DROPDOWNLIST;
        // A drop-down list has no edit field, so its text is taken from the selected item. The
        // other types give the window text, which may be something typed that is not in the list.
        if (list && index >= 0)
        {
            const int length = static_cast<int>(::SendMessage(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
            // A failed length query returns -1; the limit to 0 then leaves room for the closing
            // null and an empty result.
            std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
            ::SendMessage(control, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<size_t>(std::max(length, 0)));
            value = text;
        }
        else
            value = TextOf(control);
        return;
    }
    // Starting from -1 searches the list from its first item.
    const LRESULT found = ::SendMessage(control, findMessage, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(value.GetString()));
    // Text that is not in the list is still put into the combo's own text.
    if (found != CB_ERR)
        ::SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(found));
    else
        ::SetWindowText(control, value);
}
} // namespace

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    // Matches the start of an item, so "Ari" selects "Arial".
    ComboString(pDX, nIDC, value, CB_FINDSTRING);
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    // Needs the whole item to match, so "Ari" does not select "Arial".
    ComboString(pDX, nIDC, value, CB_FINDSTRINGEXACT);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    if (pDX->m_bFailed)
        return;
    const HWND control = pDX->PrepareCtrl(nIDC);
    // As with a combo, -1 stands for no selection in both directions.
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(control, LB_GETCURSEL));
    else
        ::SendMessage(control, LB_SETCURSEL, static_cast<WPARAM>(index));
}

// Reading copies the text of the selected item. Writing selects the first item that begins with
// value, and leaves the selection as it was when there is none.
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    if (pDX->m_bFailed)
        return;
    const HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        const int index = static_cast<int>(::SendMessage(control, LB_GETCURSEL));
        // Emptied before the test, so that no selection gives an empty string and not the old
        // value.
        value.Empty();
        if (index < 0)
            return;
        const int length = static_cast<int>(::SendMessage(control, LB_GETTEXTLEN, static_cast<WPARAM>(index)));
        std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
        ::SendMessage(control, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(std::max(length, 0)));
        value = text;
        return;
    }
    ::SendMessage(control, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
}

// Works in both directions, unlike the range checks: on saving it refuses a text that is too long,
// and on loading it limits what can be typed.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (pDX->m_bFailed)
        return;
    if (pDX->m_bSaveAndValidate)
    {
        if (value.GetLength() > nChars)
            FailWith(pDX, u"Enter no more than " + Number(static_cast<long long>(nChars)) + u" characters.");
        return;
    }
    // DDX_Text marks its control as an edit, but DDX_CBString does not, so a combo gets no limit
    // here.
    if (pDX->m_hWndLastControl != nullptr && pDX->m_bEditLastControl)
        ::SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars));
}

namespace
{
// Both ends are allowed. The DDX call before it has already stored the value, so a refused number
// is in the variable even though the exchange fails.
void RangeInteger(CDataExchange* pDX, long long value, long long low, long long high)
{
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate)
        return;
    if (value < low || value > high)
        FailWith(pDX, u"Please enter an integer between " + Number(low) + u" and " + Number(high) + u".");
}

void RangeReal(CDataExchange* pDX, double value, double low, double high)
{
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate)
        return;
    // The real-number counterpart, also run just on saving and with both ends allowed.
    if (value < low || value > high)
        FailWith(pDX, u"Please enter a number between " + Number(low) + u" and " + Number(high) + u".");
}
} // namespace

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    RangeInteger(pDX, value, minVal, maxVal);
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    // The unsigned values widen to long long without loss, so large ones do not turn negative.
    RangeInteger(pDX, value, minVal, maxVal);
}

void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal)
{
    RangeInteger(pDX, value, minVal, maxVal);
}

void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
    RangeInteger(pDX, value, minVal, maxVal);
}

void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal)
{
    // Value and limits are widened from float to double alike, so a value equal to a limit still
    // passes.
    RangeReal(pDX, value, minVal, maxVal);
}

void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal)
{
    RangeReal(pDX, value, minVal, maxVal);
}

void DDV_MinMaxSlider(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    // Checks the variable on saving; the slider's own range is not touched.
    RangeInteger(pDX, value, minVal, maxVal);
}
