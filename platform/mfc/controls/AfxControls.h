#pragma once
// Internal to the window layer: the control kinds, and what they share.

#include "mfc/window/AfxWindowRecord.h"

#include <functional>
#include <memory>

class CDC;

std::unique_ptr<AfxWindowBehaviour> AfxMakeButton(DWORD style);
std::unique_ptr<AfxWindowBehaviour> AfxMakeEdit(DWORD style);
std::unique_ptr<AfxWindowBehaviour> AfxMakeStatic(DWORD style);
std::unique_ptr<AfxWindowBehaviour> AfxMakeListBox(DWORD style);
std::unique_ptr<AfxWindowBehaviour> AfxMakeComboBox(DWORD style);
std::unique_ptr<AfxWindowBehaviour> AfxMakeScrollBar(DWORD style);
std::unique_ptr<AfxWindowBehaviour> AfxMakeTrackbar(DWORD style);
std::unique_ptr<AfxWindowBehaviour> AfxMakeTreeView(DWORD style);
std::unique_ptr<AfxWindowBehaviour> AfxMakeUpDown(DWORD style);
std::unique_ptr<AfxWindowBehaviour> AfxMakeProgress(DWORD style);
std::unique_ptr<AfxWindowBehaviour> AfxMakeToolBarWindow();
std::unique_ptr<AfxWindowBehaviour> AfxMakeStatusBarWindow();
std::unique_ptr<AfxWindowBehaviour> AfxMakeGLWindow(DWORD style);
// Lets a swap chain be made on any window: the window gets a GL canvas over its client area.
void AfxInstallWindowSurfaceMaker();

bool AfxIsButton(HWND window);

// A check box's or radio button's mark drawn by the desktop's renderer into the rectangle, over the background
// colour. The desktop cannot draw its marks smaller than its own size: a smaller one is drawn at that size and
// scaled down.
void AfxDrawCheckMark(class wxWindow* window, class wxDC& dc, const class wxRect& mark, int flags, bool radio,
                      const class wxColour& background);

// Image lists behind their handles, and the lists a window was given (by kind), for GetImageList.
class wxImageList* AfxWxImageListOf(HIMAGELIST list);
void AfxRememberImageList(HWND window, int type, HIMAGELIST list);
HIMAGELIST AfxRememberedImageList(HWND window, int type);
bool AfxIsPushButton(HWND window);

// WM_COMMAND with the control's number and a notification code, to its parent.
void AfxNotifyParent(const AfxWindowRecord& record, UINT code);
// WM_NOTIFY with a header the caller filled past the common part; the parent's answer.
LRESULT AfxNotifyParent(const AfxWindowRecord& record, NMHDR& header, UINT code);

// The first item after start (wrapping round, -1 starts at the top) for which matches holds; -1 when none does.
int AfxFindItem(int count, int start, const std::function<bool(int)>& matches);

// What an owner-drawn list or combo box hears back from its parent: draw, measure, compare and delete an item.
template <typename Control>
bool AfxOwnerDrawNotify(Control& control, UINT message, LPARAM lParam, LRESULT* pResult)
{
    switch (message)
    {
    case WM_DRAWITEM:
        control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return true;
    case WM_MEASUREITEM:
        control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return true;
    case WM_COMPAREITEM:
        if (pResult != nullptr)
            *pResult = control.CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        return true;
    case WM_DELETEITEM:
        control.DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        return true;
    default:
        return false;
    }
}

// A control that draws itself: a plain widget whose painting is the kind's default WM_PAINT.
class AfxDrawnControl : public AfxWindowBehaviour
{
public:
    wxWindow* CreateNative(AfxWindowRecord& record, wxWindow* parent, const CREATESTRUCT& cs) override;
    bool NativePaint() const override { return false; }
    int BackgroundSysColor() const override { return COLOR_BTNFACE; }
    bool DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    // The kind's own painting on the paint of the window.
    virtual void Paint(AfxWindowRecord& record, CDC& dc) = 0;
    virtual long ExtraStyle(DWORD) const { return 0; }
};
