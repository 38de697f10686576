// Window placement, the cursor, and files dropped on a window.

#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

#include "win32/Win32Path.h"

#include <wx/display.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Once AfxSetCursorPosition has filled this, AfxCursorPosition answers with it and the display is
// no longer asked.
std::optional<wxPoint> s_CursorOverride;

// What an HDROP points to here: made on the heap by the drop handler, read by DragQueryFile,
// deleted by DragFinish.
struct DropRecord
{
    std::vector<std::u16string> files;
};

// The normal rectangle of each top-level window, kept while it is maximised or minimised, in screen coordinates.
std::map<HWND, RECT>& NormalRects()
{
    static std::map<HWND, RECT> rects;
    return rects;
}

// The rectangle needs no initial value: GetWorkArea fills it in every case, with 1024 x 768 at the
// origin when there is no display to ask.
RECT WorkArea()
{
    RECT area;
    GetWorkArea(&area);
    return area;
}
} // namespace

// The toolkit's answer comes first. The request noted by ShowWindow counts only for a window whose
// desktop does not report the maximised state; where it does report it, a stale request cannot
// override what the desktop says.
bool AfxIsMaximized(const AfxWindowRecord& record)
{
    if (!record.topLevel || record.native == nullptr)
        return false;
    auto* top = static_cast<wxTopLevelWindow*>(record.native);
    if (top->IsMaximized())
        return true;
    return record.maximizeRequested && !record.desktopReportsMaximize;
}

namespace
{
// Asking the display for the pointer is two round trips to its server, and the frame's timers, the view's input
// and every pointer message ask within the same moment; one answer serves them until the pointer moves over a
// window of ours or a few milliseconds pass.
struct CursorMemo
{
    wxPoint position;
    std::chrono::steady_clock::time_point asked;
    bool valid = false;
};
CursorMemo s_CursorMemo;
} // namespace

wxPoint AfxCursorPosition()
{
    if (s_CursorOverride)
        return *s_CursorOverride;
    // An answer is reused while it is less than 4 ms old: one asked at 10 ms serves a call at 13
    // ms, and a call at 14 ms asks again.
    constexpr auto kFresh = std::chrono::milliseconds(4);
    const auto now = std::chrono::steady_clock::now();
    if (!s_CursorMemo.valid || now - s_CursorMemo.asked >= kFresh)
        s_CursorMemo = {wxGetMousePosition(), now, true};
    return s_CursorMemo.position;
}

// Only the memo is dropped, so the next call asks the display again; a position set by
// AfxSetCursorPosition still wins.
void AfxForgetCursorPosition()
{
    s_CursorMemo.valid = false;
}

// The real pointer stays where it is; only what AfxCursorPosition reports changes.
void AfxSetCursorPosition(wxPoint point)
{
    s_CursorOverride = point;
}

void AfxRememberNormalRect(HWND window)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr || !record->topLevel || record->native == nullptr)
        return;
    auto* top = static_cast<wxTopLevelWindow*>(record->native);
    // In these states the window's rectangle is not its normal one, so the entry saved earlier
    // must stay. ShowWindow relies on this when it calls here just before it maximises.
    if (AfxIsMaximized(*record) || top->IsIconized() || !top->IsShown())
        return;
    const wxRect rect = top->GetRect();
    NormalRects()[window] = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

// The placement in work-area coordinates, as the system reports it: show state and the restored rectangle.
BOOL AfxGetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr || placement == nullptr || record->native == nullptr)
        return FALSE;
    *placement = {};
    placement->length = sizeof(WINDOWPLACEMENT);
    RECT normal = {0, 0, 0, 0};
    if (record->topLevel)
    {
        auto* top = static_cast<wxTopLevelWindow*>(record->native);
        // The order decides: a window both minimised and maximised reports minimised, and a hidden
        // one that still counts as maximised reports maximised.
        placement->showCmd = top->IsIconized()   ? SW_SHOWMINIMIZED
                             : AfxIsMaximized(*record) ? SW_SHOWMAXIMIZED
                             : top->IsShown()     ? SW_SHOWNORMAL
                                                  : SW_HIDE;
        // Refreshes the entry if the window is in its normal state now; otherwise the lookup below
        // finds the rectangle kept from before, or falls back to the present one.
        AfxRememberNormalRect(window);
        auto found = NormalRects().find(window);
        if (found != NormalRects().end())
            normal = found->second;
        else
        {
            const wxRect rect = top->GetRect();
            normal = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
        }
        // Screen to work-area coordinates: with a panel 30 pixels high at the top of the screen, a
        // window at y = 130 is reported at 100. AfxSetWindowPlacement adds the same offset back,
        // so a saved placement returns to the same spot.
        const RECT work = WorkArea();
        normal.left -= work.left;
        normal.right -= work.left;
        normal.top -= work.top;
        normal.bottom -= work.top;
    }
    else
    {
        placement->showCmd = record->native->IsShown() ? SW_SHOWNORMAL : SW_HIDE;
        const wxRect rect = record->native->GetRect();
        normal = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    }
    placement->rcNormalPosition = normal;
    return TRUE;
}

BOOL AfxSetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr || placement == nullptr || record->native == nullptr)
        return FALSE;
    RECT rect = placement->rcNormalPosition;
    if (record->topLevel)
    {
        const RECT work = WorkArea();
        rect.left += work.left;
        rect.right += work.left;
        rect.top += work.top;
        rect.bottom += work.top;
        auto* top = static_cast<wxTopLevelWindow*>(record->native);
        // Restored before it is sized, so that the rectangle goes to the normal window. The
        // request is cleared too, or AfxIsMaximized would go on saying yes where the desktop does
        // not report the state.
        if (AfxIsMaximized(*record) || top->IsIconized())
        {
            top->Restore();
            record->maximizeRequested = false;
        }
        top->SetSize(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        // Stored directly because AfxRememberNormalRect skips a hidden window; a placement set
        // before the first show can then still be read back.
        NormalRects()[window] = rect;
    }
    else
        record->native->SetSize(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    ::ShowWindow(window, static_cast<int>(placement->showCmd));
    return TRUE;
}

void AfxDragAcceptFiles(HWND window, bool accept)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr || record->native == nullptr)
        return;
    record->native->DragAcceptFiles(accept);
    if (!accept)
        return;
    // The handler keeps the handle, not the record. The receiver of WM_DROPFILES takes over the
    // DropRecord and must end with DragFinish, which frees it.
    record->native->Bind(wxEVT_DROP_FILES, [window](wxDropFilesEvent& e) {
        auto* drop = new DropRecord();
        for (int i = 0; i < e.GetNumberOfFiles(); ++i)
            drop->files.push_back(Win32FromNativePath(e.GetFiles()[i].utf8_string()));
        ::SendMessage(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    });
}

UINT DragQueryFile(HDROP drop, UINT index, LPTSTR buffer, UINT size)
{
    auto* record = reinterpret_cast<DropRecord*>(drop);
    if (record == nullptr)
        return 0;
    // This index asks for the number of files, so it must be tested before the range check, which
    // would reject it.
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(record->files.size());
    if (index >= record->files.size())
        return 0;
    const std::u16string& file = record->files[index];
    if (buffer == nullptr || size == 0)
        return static_cast<UINT>(file.size());
    // One place is kept for the terminator: a 10-character path and a size of 4 give 3 characters
    // and a zero, and 3 is returned. Without a buffer the full length, 10, is returned, so a
    // caller needs size 11.
    const size_t count = std::min<size_t>(file.size(), size - 1);
    std::copy_n(file.begin(), count, buffer);
    buffer[count] = 0;
    return static_cast<UINT>(count);
}

void DragFinish(HDROP drop)
{
    delete reinterpret_cast<DropRecord*>(drop);
}
