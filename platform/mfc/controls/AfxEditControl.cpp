// Edit controls over the desktop's text control. Typed characters pass through WM_CHAR first, so a subclass that
// swallows one keeps it out of the text; the default procedure applies ES_NUMBER and the length limit.

#include "mfc/controls/AfxControls.h"
#include "mfc/controls/CEdit.h"
#include "mfc/window/AfxBehaviours.h"
#include "mfc/window/AfxUser32.h"

#include <wx/textctrl.h>

IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace
{
// The native wxTextCtrl holds the text; this class turns edit messages into calls on it and keeps
// only the length limit and two flags. CreateNative has to run before any message, because
// WM_SETTEXT and EM_LIMITTEXT depend on the m_Multiline it sets.
class AfxEdit : public AfxWindowBehaviour
{
public:
    std::unique_ptr<CWnd> MakeDefaultObject() override { return std::make_unique<CEdit>(); }

    wxWindow* CreateNative(AfxWindowRecord& record, wxWindow* parent, const CREATESTRUCT& cs) override
    {
        const DWORD style = static_cast<DWORD>(cs.style);
        long wxStyle = AfxBorderStyle(style, cs.dwExStyle);
        // Without ES_AUTOHSCROLL there is no wxHSCROLL, and a multi-line wxTextCtrl then wraps
        // long lines.
        if ((style & ES_MULTILINE) != 0)
            wxStyle |= wxTE_MULTILINE | ((style & ES_AUTOHSCROLL) != 0 ? wxHSCROLL : 0);
        if ((style & ES_READONLY) != 0)
            wxStyle |= wxTE_READONLY;
        if ((style & ES_PASSWORD) != 0)
            wxStyle |= wxTE_PASSWORD;
        // ES_CENTER wins when both alignment bits are set.
        if ((style & ES_CENTER) != 0)
            wxStyle |= wxTE_CENTER;
        else if ((style & ES_RIGHT) != 0)
            wxStyle |= wxTE_RIGHT;
        if ((style & ES_WANTRETURN) != 0 || (style & ES_MULTILINE) != 0)
            wxStyle |= wxTE_PROCESS_ENTER;
        m_Multiline = (style & ES_MULTILINE) != 0;
        auto* text = new wxTextCtrl(parent, wxID_ANY, wxString(), AfxCreatePosition(cs), AfxCreateSize(cs), wxStyle);
        // ChangeValue, unlike SetValue, raises no wxEVT_TEXT, so the initial text is not reported
        // as a change.
        text->ChangeValue(AfxToWx(record.text));
        return text;
    }

    void Attached(AfxWindowRecord& record) override
    {
        // The handler captures the handle rather than the record and looks the record up on each
        // event, so an event for a window without a record is dropped.
        const HWND window = record.handle;
        record.native->Bind(wxEVT_TEXT, [this, window](wxCommandEvent&) {
            AfxWindowRecord* r = AfxFindRecord(window);
            if (r == nullptr || m_Quiet)
                return;
            AfxNotifyParent(*r, EN_UPDATE);
            // The parent may destroy the edit while it handles EN_UPDATE, so the record is looked
            // up again before EN_CHANGE.
            if ((r = AfxFindRecord(window)) != nullptr)
                AfxNotifyParent(*r, EN_CHANGE);
        });
    }

    bool DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        auto* text = static_cast<wxTextCtrl*>(record.native);
        switch (message)
        {
        case WM_SETTEXT:
        {
            const std::u16string value = lParam != 0 ? reinterpret_cast<LPCTSTR>(lParam) : u"";
            // A single-line edit tells its parent of text set from code too; a multi-line one does not.
            m_Quiet = m_Multiline;
            // SetValue raises wxEVT_TEXT inside the call, so m_Quiet has to be set before it and
            // cleared after it.
            text->SetValue(AfxToWx(value));
            m_Quiet = false;
            result = TRUE;
            return true;
        }
        case WM_GETTEXT:
            result = AfxCopyText(AfxFromWx(text->GetValue()), wParam, lParam);
            return true;
        case WM_GETTEXTLENGTH:
            result = static_cast<LRESULT>(AfxFromWx(text->GetValue()).size());
            return true;
        case EM_GETSEL:
        {
            long from = 0, to = 0;
            text->GetSelection(&from, &to);
            if (wParam != 0)
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(from);
            if (lParam != 0)
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(to);
            // The packed answer has 16 bits for each end: a start of 70000 comes back as 4464. The
            // two pointers receive the full positions.
            result = MAKELONG(static_cast<WORD>(from), static_cast<WORD>(to));
            return true;
        }
        case EM_SETSEL:
        {
            const long length = static_cast<long>(text->GetLastPosition());
            // Narrowing to int brings a -1 back from its unsigned WPARAM form, which the tests
            // below rely on.
            long from = static_cast<long>(static_cast<int>(wParam));
            long to = static_cast<long>(static_cast<int>(lParam));
            // A negative start selects nothing and puts the caret at the end of the text.
            if (from < 0)
            {
                text->SetInsertionPointEnd();
                result = 0;
                return true;
            }
            // With 10 characters, (0, -1) and (0, 50) both select 0 to 10.
            if (to < 0 || to > length)
                to = length;
            text->SetSelection(std::min(from, length), to);
            result = 0;
            return true;
        }
        case EM_REPLACESEL:
            text->WriteText(AfxToWx(lParam != 0 ? reinterpret_cast<LPCTSTR>(lParam) : u""));
            result = 0;
            return true;
        case EM_LIMITTEXT:
            // Zero asks for the largest limit, which differs between single-line and multi-line
            // edits.
            m_Limit = wParam == 0 ? (m_Multiline ? 0xFFFFFFFFu : 0x7FFFFFFEu) : static_cast<UINT>(wParam);
            result = 0;
            return true;
        case EM_GETLIMITTEXT:
            result = static_cast<LRESULT>(m_Limit);
            return true;
        case EM_SETREADONLY:
            text->SetEditable(wParam == 0);
            // The style bit follows the widget, so code that reads record.style sees the present
            // state.
            if (wParam != 0)
                record.style |= ES_READONLY;
            else
                record.style &= ~ES_READONLY;
            result = TRUE;
            return true;
        case EM_GETLINECOUNT:
            // An empty edit still counts as one line.
            result = std::max(text->GetNumberOfLines(), 1);
            return true;
        case WM_CLEAR:
        {
            long from = 0, to = 0;
            text->GetSelection(&from, &to);
            if (to > from)
                text->Remove(from, to);
            result = 0;
            return true;
        }
        case WM_CHAR:
            return FilterCharacter(record, text, static_cast<UINT>(wParam), result);
        case WM_GETDLGCODE:
            // DLGC_WANTALLKEYS needs both style bits. A multi-line edit without ES_WANTRETURN does
            // not claim Enter, which leaves the key to the dialog.
            result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL |
                     ((record.style & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN) ? DLGC_WANTALLKEYS : 0);
            return true;
        case WM_SETFOCUS:
            AfxNotifyParent(record, EN_SETFOCUS);
            return false;
        case WM_KILLFOCUS:
            AfxNotifyParent(record, EN_KILLFOCUS);
            return false;
        default:
            return false;
        }
    }

private:
    // Digits only with ES_NUMBER; no character past the limit. A refused character is dropped (not skipped on).
    bool FilterCharacter(AfxWindowRecord& record, wxTextCtrl* text, UINT character, LRESULT& result)
    {
        // Control characters such as backspace (8) pass before any test, so the user can still
        // delete when the text is full or only digits are allowed.
        const bool control = character < 32 || character == 127;
        if (control)
            return false;
        if ((record.style & ES_NUMBER) != 0 && (character < u'0' || character > u'9'))
        {
            result = 0;
            AfxKeepEventFromWidget();
            return true;
        }
        long from = 0, to = 0;
        text->GetSelection(&from, &to);
        const size_t length = AfxFromWx(text->GetValue()).size();
        // Selected text does not count, since the typed character replaces it. With a limit of 5
        // and 5 characters, a selection of 2 leaves 3 and the character passes; with no selection
        // 5 >= 5 refuses it and the parent gets EN_MAXTEXT.
        if (length - static_cast<size_t>(to - from) >= m_Limit)
        {
            AfxKeepEventFromWidget();
            AfxNotifyParent(record, EN_MAXTEXT);
            result = 0;
            return true;
        }
        return false;
    }

    bool m_Multiline = false;
    // Set only while WM_SETTEXT changes a multi-line edit; it silences EN_UPDATE and EN_CHANGE.
    bool m_Quiet = false;
    // Checked for typed characters only; text set or inserted by message is not cut to it.
    UINT m_Limit = 0x7FFFFFFE;
};
} // namespace

// The style is not needed here: CreateNative reads it from the CREATESTRUCT.
std::unique_ptr<AfxWindowBehaviour> AfxMakeEdit(DWORD)
{
    return std::make_unique<AfxEdit>();
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, u"EDIT", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

// The last argument is not passed on, as the message has no room for it.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL)
{
    ::SendMessage(m_hWnd, EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
}

// Uses the pointer form of EM_GETSEL, so positions above 65535 arrive whole, unlike in the packed
// GetSel().
void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    DWORD from = 0, to = 0;
    ::SendMessage(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    nStartChar = static_cast<int>(from);
    nEndChar = static_cast<int>(to);
}

DWORD CEdit::GetSel() const
{
    return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETSEL));
}

void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo)
{
    ::SendMessage(m_hWnd, EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), reinterpret_cast<LPARAM>(lpszNewText));
}

void CEdit::SetLimitText(UINT nMax)
{
    ::SendMessage(m_hWnd, EM_LIMITTEXT, nMax);
}

UINT CEdit::GetLimitText() const
{
    return static_cast<UINT>(::SendMessage(m_hWnd, EM_GETLIMITTEXT));
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    return static_cast<BOOL>(::SendMessage(m_hWnd, EM_SETREADONLY, static_cast<WPARAM>(bReadOnly)));
}

int CEdit::GetLineCount() const
{
    return static_cast<int>(::SendMessage(m_hWnd, EM_GETLINECOUNT));
}
