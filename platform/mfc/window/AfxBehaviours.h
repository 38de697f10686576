#pragma once
// Internal to the window layer: the window kinds that are not controls (plain windows, frames, dialogs) and the
// table from class names to kinds.

#include "mfc/window/AfxWindowRecord.h"

#include <wx/frame.h>

// A window that draws itself: views, splitters, custom controls.
class AfxPlainWindow : public AfxWindowBehaviour
{
public:
    explicit AfxPlainWindow(int background = COLOR_WINDOW) : m_Background(background) {}
    wxWindow* CreateNative(AfxWindowRecord& record, wxWindow* parent, const CREATESTRUCT& cs) override;
    bool NativePaint() const override { return false; }
    int BackgroundSysColor() const override { return m_Background; }
    bool KeysEndAtDefault() const override { return true; }

private:
    int m_Background;
};

// A top-level frame window with a menu bar.
class AfxFrameWindow : public AfxWindowBehaviour
{
public:
    wxWindow* CreateNative(AfxWindowRecord& record, wxWindow* parent, const CREATESTRUCT& cs) override;
    void Attached(AfxWindowRecord& record) override;
    int BackgroundSysColor() const override { return COLOR_BTNFACE; }
};

// A dialog: a top-level dialog window, or a child dialog (form views, property pages) that draws its face itself.
class AfxDialogWindow : public AfxWindowBehaviour
{
public:
    wxWindow* CreateNative(AfxWindowRecord& record, wxWindow* parent, const CREATESTRUCT& cs) override;
    bool NativePaint() const override { return !m_Child; }
    int BackgroundSysColor() const override { return COLOR_BTNFACE; }
    bool DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    bool m_Child = false;
};

// Pixels of a creation record for wx: CW_USEDEFAULT becomes wx's default.
wxPoint AfxCreatePosition(const CREATESTRUCT& cs);
wxSize AfxCreateSize(const CREATESTRUCT& cs);
long AfxBorderStyle(DWORD style, DWORD exStyle);
