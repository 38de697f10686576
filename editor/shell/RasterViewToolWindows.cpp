// The 3D view's tool windows: modeless windows without a parent, made once at the view's first update, placed where
// the settings last saw them, and then only shown and hidden.

#include "editor/shell/RasterView.h"

#include "editor/document/CMedDoc.h"
#include "editor/paths/CameraPathNodePropsDlg.h"
#include "editor/paths/UnitMovementPathNodePropsDlg.h"
#include "editor/resources/EditorResources.h"
#include "editor/resources/HistoryPictures.h"
#include "editor/shell/BrushDialog.h"
#include "editor/shell/HistoryDlg.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/MiniMapWindow.h"
#include "editor/shell/PreviewWindow.h"

#include <algorithm>

namespace
{
// A saved position of -1 is none; so is 0, 0, which is what a position never saved reads as on older settings.
bool IsSavedPosition(int32_t x, int32_t y)
{
    // Either coordinate at -1 rejects the pair: (-1, 40) is unsaved, while (0, 40) and (-800,
    // 100), left of the main screen, count as saved.
    return x != -1 && y != -1 && (x != 0 || y != 0);
}

// A window not yet created leaves x and y as they were, so the stored setting survives.
void CaptureWindowPosition(const CWnd& window, int32_t& x, int32_t& y)
{
    if (window.GetSafeHwnd() == nullptr)
        return;
    CRect rect;
    window.GetWindowRect(&rect);
    x = rect.left;
    y = rect.top;
}
} // namespace

// Gives the top-left screen point for a window of this size. The rectangles fall back in a chain:
// without a view window the frame stands in for it, and without a frame the screen area does.
CPoint CRasterView::GetDefaultToolWindowPosition(ToolWindowCorner corner, const CSize& size) const
{
    CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    GetWorkArea(&screen);
    CRect frame = screen;
    if (g_pMainFrame != nullptr && g_pMainFrame->GetSafeHwnd() != nullptr)
        g_pMainFrame->GetWindowRect(&frame);
    CRect view = frame;
    if (GetSafeHwnd() != nullptr)
        GetWindowRect(&view);
    // The three main tool windows one under the other beside the frame: the brushes at its top, the mini-map under
    // them, the preview at its bottom.
    constexpr int kBrushesHeight = 200;
    // The window goes outside the frame only if its full width fits to the right. With the
    // screen's right edge at 1920 and a width of 200, a frame ending at 1700 leaves 220 and
    // qualifies; one ending at 1800 leaves 120, so the window goes inside the view.
    const bool beside = screen.right - frame.right >= size.cx;
    switch (corner)
    {
    case ToolWindowCorner::FrameTopRight:
        return CPoint(frame.right - size.cx, frame.top);
    case ToolWindowCorner::FrameBottomRight:
        return CPoint(frame.right - size.cx, frame.bottom - size.cy);
    case ToolWindowCorner::Brushes:
        return beside ? CPoint(frame.right, frame.top) : CPoint(view.right - size.cx, view.top);
    case ToolWindowCorner::MiniMap:
    {
        // CreateToolWindows places the mini-map before the brush window exists, so the 200 stands
        // in for its height then; later calls use the real height if it is greater. With the
        // frame's top at 100, brushes 260 high and a caption of 23, the mini-map lands at 100 +
        // 260 + 46 = 406.
        CRect brushes;
        if (m_BrushDialog.GetSafeHwnd() != nullptr)
            m_BrushDialog.GetWindowRect(&brushes);
        // Room for the window's own title bar, which the window manager puts above it.
        const int below = frame.top + std::max<int>(brushes.Height(), kBrushesHeight) +
                          2 * ::GetSystemMetrics(SM_CYCAPTION);
        return beside ? CPoint(frame.right, below) : view.TopLeft();
    }
    case ToolWindowCorner::Preview:
        // Bottom-aligned with the frame, but never above its top: for a height of 300, a frame
        // from 100 to 900 gives 600, and one from 100 to 300 gives 100.
        return beside ? CPoint(frame.right, std::max(frame.bottom, frame.top + size.cy) - size.cy)
                      : CPoint(view.right - size.cx, view.bottom - size.cy);
    }
    return frame.TopLeft();
}

// Moves an existing window without resizing or activating it. A saved position is used as it
// stands; otherwise the corner decides, and the window is listed so that
// FollowFrameWithToolWindows moves it along with the frame.
void CRasterView::PlaceToolWindow(CWnd& window, int32_t savedX, int32_t savedY, ToolWindowCorner corner)
{
    // Dropping an earlier entry keeps a window listed at most once, and not at all when it now has
    // a saved position.
    std::erase_if(m_DefaultPlacedToolWindows,
                  [&window](const DefaultPlacedToolWindow& placed) { return placed.m_pWindow == &window; });
    CRect rect;
    window.GetWindowRect(&rect);
    CPoint at(savedX, savedY);
    if (!IsSavedPosition(savedX, savedY))
    {
        at = GetDefaultToolWindowPosition(corner, rect.Size());
        if (g_pMainFrame != nullptr && g_pMainFrame->GetSafeHwnd() != nullptr)
            g_pMainFrame->GetWindowRect(&m_ToolWindowsFrameRect);
    }
    window.SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!IsSavedPosition(savedX, savedY))
    {
        // The position is read back because the system may not grant exactly what was asked;
        // recording the request would make such a difference look like a move by the user.
        window.GetWindowRect(&rect);
        m_DefaultPlacedToolWindows.push_back({&window, corner, rect.TopLeft()});
    }
}

// Moves the default-placed windows again after the frame has moved or changed size. An unchanged
// frame rectangle ends the call early, so repeated calls cost little.
void CRasterView::FollowFrameWithToolWindows()
{
    if (m_DefaultPlacedToolWindows.empty() || g_pMainFrame == nullptr || g_pMainFrame->GetSafeHwnd() == nullptr ||
        !g_pMainFrame->IsWindowVisible())
        return;
    CRect frame;
    g_pMainFrame->GetWindowRect(&frame);
    if (frame == m_ToolWindowsFrameRect)
        return;
    m_ToolWindowsFrameRect = frame;
    // A window the user has moved stays where he put it.
    std::erase_if(m_DefaultPlacedToolWindows,
                  [](const DefaultPlacedToolWindow& placed)
                  {
                      // This test must come before the loop below, while each window still stands
                      // where it was last put. A dropped window is not followed again unless
                      // PlaceToolWindow lists it anew.
                      CRect rect;
                      placed.m_pWindow->GetWindowRect(&rect);
                      return placed.m_pWindow->GetSafeHwnd() == nullptr || rect.TopLeft() != placed.m_PlacedAt;
                  });
    for (DefaultPlacedToolWindow& placed : m_DefaultPlacedToolWindows)
    {
        CRect rect;
        placed.m_pWindow->GetWindowRect(&rect);
        const CPoint at = GetDefaultToolWindowPosition(placed.m_Corner, rect.Size());
        placed.m_pWindow->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The new position becomes the reference for the next call's test.
        placed.m_pWindow->GetWindowRect(&rect);
        placed.m_PlacedAt = rect.TopLeft();
    }
}

// Each window is made only while it has no handle, so a repeated call fills in just those missing.
// Creation comes before placing, which needs the window's size.
void CRasterView::CreateToolWindows(CMedDoc& doc)
{
    if (m_PreviewWindow.GetSafeHwnd() == nullptr && m_PreviewWindow.CreateToolWindow())
    {
        m_PreviewWindow.Init(&doc);
        PlaceToolWindow(m_PreviewWindow, doc.m_PreviewWindowX, doc.m_PreviewWindowY, ToolWindowCorner::Preview);
        m_PreviewWindow.ShowWindow(doc.m_ShowPreviewWindow ? SW_SHOWNOACTIVATE : SW_HIDE);
    }

    // Inert until the document gives it a level.
    if (m_MiniMapWindow.GetSafeHwnd() == nullptr && m_MiniMapWindow.CreateToolWindow())
    {
        PlaceToolWindow(m_MiniMapWindow, doc.m_MiniMapDialogX, doc.m_MiniMapDialogY, ToolWindowCorner::MiniMap);
        m_MiniMapWindow.ShowWindow(doc.m_ShowMiniMapWindow ? SW_SHOWNOACTIVATE : SW_HIDE);
        // A level opened from the command line came before the window.
        if (doc.m_IsLevelLoaded)
            StartMiniMap(doc);
    }

    // The brush keys step through the palette whether or not its window could be made.
    CBrushWindow& palette = m_BrushDialog.m_BrushWindow;
    if (m_BrushDialog.GetSafeHwnd() == nullptr && m_BrushDialog.CreateToolWindow())
    {
        PlaceToolWindow(m_BrushDialog, doc.m_BrushesDialogX, doc.m_BrushesDialogY, ToolWindowCorner::Brushes);
        m_BrushDialog.ShowWindow(doc.m_ShowBrushesWindow ? SW_SHOWNOACTIVATE : SW_HIDE);
    }
    // Filled only when empty, so a repeated call keeps the brushes already there.
    if (palette.m_Brushes.empty())
        palette.ResetBrushes(doc.m_CurrentBrush.m_ID, doc.m_BrushFileNames[BRUSH_HEIGHT]);
    palette.ApplyCurrentBrush(&doc);

    m_CameraPathNodeDlg.m_pView = this;
    if (m_CameraPathNodeDlg.GetSafeHwnd() == nullptr && m_CameraPathNodeDlg.CreateToolWindow())
    {
        m_CameraPathNodeDlg.ShowWindow(SW_HIDE);
        PlaceToolWindow(m_CameraPathNodeDlg, doc.m_CameraPathNodeDialogX, doc.m_CameraPathNodeDialogY,
                        ToolWindowCorner::FrameBottomRight);
    }
    m_UnitMovementPathNodeDlg.m_pView = this;
    if (m_UnitMovementPathNodeDlg.GetSafeHwnd() == nullptr && m_UnitMovementPathNodeDlg.CreateToolWindow())
    {
        m_UnitMovementPathNodeDlg.ShowWindow(SW_HIDE);
        // The -1 pair means no saved position, so this dialog starts at the frame's corner;
        // CaptureToolWindowPositions stores nothing for it.
        PlaceToolWindow(m_UnitMovementPathNodeDlg, -1, -1, ToolWindowCorner::FrameBottomRight);
    }

    if (m_HistoryDlg.GetSafeHwnd() == nullptr && m_HistoryDlg.CreateToolWindow())
    {
        // An image list object must be empty before Create can attach a new list to it. Magenta is
        // the mask colour, drawn as transparent, and if Create fails the history list is not given
        // the pictures.
        m_HistoryImages.DeleteImageList();
        if (m_HistoryImages.Create(IDB_HISTORYICONS, HISTORYPICTURES_SIZE, 1, RGB(255, 0, 255)))
            m_HistoryDlg.m_List.m_pImageList = &m_HistoryImages;
        m_HistoryDlg.ShowWindow(SW_HIDE);
        PlaceToolWindow(m_HistoryDlg, doc.m_HistoryDialogX, doc.m_HistoryDialogY);
    }
}

// Hidden windows are captured too, since they still have a position. A default position stored
// here counts as saved when next passed to PlaceToolWindow, and that window then stops following
// the frame.
void CRasterView::CaptureToolWindowPositions(CMedDoc& doc) const
{
    CaptureWindowPosition(m_PreviewWindow, doc.m_PreviewWindowX, doc.m_PreviewWindowY);
    CaptureWindowPosition(m_HistoryDlg, doc.m_HistoryDialogX, doc.m_HistoryDialogY);
    CaptureWindowPosition(m_BrushDialog, doc.m_BrushesDialogX, doc.m_BrushesDialogY);
    CaptureWindowPosition(m_MiniMapWindow, doc.m_MiniMapDialogX, doc.m_MiniMapDialogY);
    CaptureWindowPosition(m_CameraPathNodeDlg, doc.m_CameraPathNodeDialogX, doc.m_CameraPathNodeDialogY);
}

// Does nothing before the window exists; CreateToolWindows calls it again for a level already
// loaded by then.
void CRasterView::StartMiniMap(CMedDoc& doc)
{
    if (m_MiniMapWindow.GetSafeHwnd() == nullptr)
        return;
    m_MiniMapWindow.Initialize(&doc);
    m_MiniMapWindow.ShowBuiltPicture();
}

// Skipped while the option is off, whatever changed in the level.
void CRasterView::RefreshMiniMap(CMedDoc& doc)
{
    if (doc.m_ShowMiniMapWindow)
        m_MiniMapWindow.Refresh();
}
