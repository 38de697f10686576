#pragma once
// Internal to the window layer: the control kinds, and what they share.

#include "mfc/window/AfxWindowRecord.h"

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

bool AfxIsButton(HWND window);
bool AfxIsPushButton(HWND window);

// WM_COMMAND with the control's number and a notification code, to its parent.
void AfxNotifyParent(const AfxWindowRecord& record, UINT code);
// WM_NOTIFY with a header the caller filled past the common part; the parent's answer.
LRESULT AfxNotifyParent(const AfxWindowRecord& record, NMHDR& header, UINT code);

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
