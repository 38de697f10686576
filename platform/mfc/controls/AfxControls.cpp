/*
 * Shared code for the control kinds: it sends a control's WM_COMMAND and WM_NOTIFY messages to its
 * parent, gives self-drawn controls a plain widget and their painting, and searches items with
 * wrap-round. A drawn control gets its widget from CreateNative; a later WM_PAINT reaches DefProc,
 * which lends the wx paint context to a CDC and calls the kind's Paint. Both notifiers use
 * SendMessage, so the parent has answered before they return.
 */
#include "mfc/controls/AfxControls.h"

#include "mfc/gdi/CDC.h"
#include "mfc/window/AfxBehaviours.h"
#include "mfc/window/AfxUser32.h"

void AfxNotifyParent(const AfxWindowRecord& record, UINT code)
{
    if (record.parent == nullptr)
        return;
    ::SendMessage(record.parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(record.id), static_cast<WORD>(code)),
                  reinterpret_cast<LPARAM>(record.handle));
}

LRESULT AfxNotifyParent(const AfxWindowRecord& record, NMHDR& header, UINT code)
{
    if (record.parent == nullptr)
        return 0;
    header.hwndFrom = record.handle;
    header.idFrom = record.id;
    header.code = code;
    return ::SendMessage(record.parent, WM_NOTIFY, record.id, reinterpret_cast<LPARAM>(&header));
}

wxWindow* AfxDrawnControl::CreateNative(AfxWindowRecord&, wxWindow* parent, const CREATESTRUCT& cs)
{
    if (parent == nullptr)
        return nullptr;
    auto* window = new wxWindow(parent, wxID_ANY, AfxCreatePosition(cs), AfxCreateSize(cs),
                                wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE |
                                    AfxBorderStyle(static_cast<DWORD>(cs.style), cs.dwExStyle) |
                                    ExtraStyle(static_cast<DWORD>(cs.style)));
    window->SetBackgroundStyle(wxBG_STYLE_PAINT);
    return window;
}

bool AfxDrawnControl::DefProc(AfxWindowRecord& record, UINT message, WPARAM, LPARAM, LRESULT& result)
{
    if (message != WM_PAINT)
        return false;
    wxDC* paint = AfxPaintScope::Find(record.native);
    if (paint != nullptr)
    {
        CDC dc;
        dc.AttachWx(paint, false);
        if (CWnd* wnd = CWnd::FromHandle(record.handle))
            dc.SelectObject(wnd->GetFont());
        Paint(record, dc);
        // Takes the borrowed paint context back out before dc goes out of scope.
        dc.DetachWx();
    }
    result = 0;
    return true;
}

int AfxFindItem(int count, int start, const std::function<bool(int)>& matches)
{
    for (int step = 1; step <= count; ++step)
    {
        // With start 3 and count 5 the order is 4, 0, 1, 2, 3: start itself is tried last.
        const int index = ((start < 0 ? -1 : start) + step) % count;
        if (matches(index))
            return index;
    }
    return -1;
}
