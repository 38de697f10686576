#pragma once
// The document as the editor has it once its 3D view runs, for the fuzz targets that go through the document's own
// open and imports: the view's own engine start-up on an offscreen window of the device layer, and a main frame whose
// view shows the document (placed items and the water find their document through it), with the game camera the
// view's first update applies. Built once per process on the editor of FuzzEditor.h, and stopped before it.
//
// Messages the document gives the user about a file (a damaged level, records it could not place) are its answer to
// bad input and are answered as a user would (Yes to its questions). Every other box (an assertion, an engine's error
// report) ends the run as a crash.

#include "FuzzEditor.h"

#include "SampleEditorLevel.h"
#include "editor/tests/SampleObjectRows.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/shell/RasterView.h"

#include "mfc/app/CFrameWnd.h"

#include "V_Standard/fuzz/FuzzEngine.h"
#include "d3d9/D3D9Testing.h"
#include "d3d9/D3D9WindowSurface.h"
#include "win32/Win32CodePage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct FuzzOpenDocument
{
    CMedDoc* pDocument = nullptr;
    CFrameWnd* pFrame = nullptr;
    CRasterView* pView = nullptr;
    D3D9TestWindow* pWindow = nullptr;
};

inline int FuzzAnswerDocumentBox(HWND, const std::u16string& text, const std::u16string& caption, UINT flags)
{
    if (caption == u"ZYNEditor")
        return (flags & 0xF) == MB_YESNO || (flags & 0xF) == MB_YESNOCANCEL ? IDYES : IDOK;
    std::fprintf(stderr, "Message box [%s]: %s\n", Win32Utf16ToUtf8(caption).c_str(), Win32Utf16ToUtf8(text).c_str());
    std::abort();
}

inline FuzzOpenDocument& TheFuzzOpenDocument()
{
    static FuzzOpenDocument s_Open = []
    {
        static const HWND s_Window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5170));
        FuzzEditor& editor = TheFuzzEditor();
        SetMessageBoxHandler(&FuzzAnswerDocumentBox);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        const FuzzInDataFolder inDataFolder;
        FuzzOpenDocument open;
        open.pDocument = editor.pDocument;
        open.pWindow = new D3D9TestWindow(64, 48);
        D3D9RegisterWindowSurface(s_Window, open.pWindow);
        open.pFrame = new CFrameWnd;
        open.pView = new CRasterView;
        open.pDocument->AddView(open.pView);
        open.pFrame->SetActiveView(open.pView, FALSE);
        editor.pApp->m_pMainWnd = open.pFrame;
        open.pView->StartEngine(*open.pDocument, s_Window);
        open.pView->ApplyGameCameraSettings(open.pDocument, false);
        GiveSampleLevelObjectRows(*open.pDocument);
        // Before the editor itself goes (its handler was registered first, so it runs last).
        std::atexit(
            []
            {
                s_Open.pView->StopEngine();
                TheFuzzEditor().pApp->m_pMainWnd = nullptr;
                s_Open.pFrame->SetActiveView(nullptr, FALSE);
                s_Open.pDocument->RemoveView(s_Open.pView);
                delete s_Open.pView;
                delete s_Open.pFrame;
                D3D9RegisterWindowSurface(s_Window, nullptr);
                delete s_Open.pWindow;
            });
        return open;
    }();
    return s_Open;
}
