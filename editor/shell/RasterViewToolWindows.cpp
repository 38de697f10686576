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

namespace
{
// A saved position of -1 is none; so is 0, 0, which is what a position never saved reads as on older settings.
bool IsSavedPosition(int32_t x, int32_t y)
{
    return x != -1 && y != -1 && (x != 0 || y != 0);
}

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

void CRasterView::PlaceToolWindow(CWnd& window, int32_t savedX, int32_t savedY, ToolWindowCorner corner) const
{
    CRect rect;
    window.GetWindowRect(&rect);
    CPoint at(savedX, savedY);
    if (!IsSavedPosition(savedX, savedY))
    {
        CRect frame(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
        if (g_pMainFrame != nullptr && g_pMainFrame->GetSafeHwnd() != nullptr)
            g_pMainFrame->GetWindowRect(&frame);
        switch (corner)
        {
        case ToolWindowCorner::FrameTopRight:
            at = CPoint(frame.right - rect.Width(), frame.top);
            break;
        case ToolWindowCorner::FrameBottomRight:
            at = CPoint(frame.right - rect.Width(), frame.bottom - rect.Height());
            break;
        case ToolWindowCorner::ViewTopLeft:
            if (GetSafeHwnd() != nullptr)
                GetWindowRect(&frame);
            at = frame.TopLeft();
            break;
        }
    }
    window.SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CRasterView::CreateToolWindows(CMedDoc& doc)
{
    if (m_PreviewWindow.GetSafeHwnd() == nullptr && m_PreviewWindow.CreateToolWindow())
    {
        m_PreviewWindow.Init(&doc);
        PlaceToolWindow(m_PreviewWindow, doc.m_PreviewWindowX, doc.m_PreviewWindowY,
                        ToolWindowCorner::FrameBottomRight);
        m_PreviewWindow.ShowWindow(doc.m_ShowPreviewWindow ? SW_SHOWNOACTIVATE : SW_HIDE);
    }

    // Inert until the document gives it a level.
    if (m_MiniMapWindow.GetSafeHwnd() == nullptr && m_MiniMapWindow.CreateToolWindow())
    {
        PlaceToolWindow(m_MiniMapWindow, doc.m_MiniMapDialogX, doc.m_MiniMapDialogY, ToolWindowCorner::ViewTopLeft);
        m_MiniMapWindow.ShowWindow(doc.m_ShowMiniMapWindow ? SW_SHOWNOACTIVATE : SW_HIDE);
        // A level opened from the command line came before the window.
        if (doc.m_IsLevelLoaded)
            StartMiniMap(doc);
    }

    // The brush keys step through the palette whether or not its window could be made.
    CBrushWindow& palette = m_BrushDialog.m_BrushWindow;
    if (m_BrushDialog.GetSafeHwnd() == nullptr && m_BrushDialog.CreateToolWindow())
    {
        PlaceToolWindow(m_BrushDialog, doc.m_BrushesDialogX, doc.m_BrushesDialogY);
        m_BrushDialog.ShowWindow(doc.m_ShowBrushesWindow ? SW_SHOWNOACTIVATE : SW_HIDE);
    }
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
        PlaceToolWindow(m_UnitMovementPathNodeDlg, -1, -1, ToolWindowCorner::FrameBottomRight);
    }

    if (m_HistoryDlg.GetSafeHwnd() == nullptr && m_HistoryDlg.CreateToolWindow())
    {
        m_HistoryImages.DeleteImageList();
        if (m_HistoryImages.Create(IDB_HISTORYICONS, HISTORYPICTURES_SIZE, 1, RGB(255, 0, 255)))
            m_HistoryDlg.m_List.m_pImageList = &m_HistoryImages;
        m_HistoryDlg.ShowWindow(SW_HIDE);
        PlaceToolWindow(m_HistoryDlg, doc.m_HistoryDialogX, doc.m_HistoryDialogY);
    }
}

void CRasterView::CaptureToolWindowPositions(CMedDoc& doc) const
{
    CaptureWindowPosition(m_PreviewWindow, doc.m_PreviewWindowX, doc.m_PreviewWindowY);
    CaptureWindowPosition(m_HistoryDlg, doc.m_HistoryDialogX, doc.m_HistoryDialogY);
    CaptureWindowPosition(m_BrushDialog, doc.m_BrushesDialogX, doc.m_BrushesDialogY);
    CaptureWindowPosition(m_MiniMapWindow, doc.m_MiniMapDialogX, doc.m_MiniMapDialogY);
    CaptureWindowPosition(m_CameraPathNodeDlg, doc.m_CameraPathNodeDialogX, doc.m_CameraPathNodeDialogY);
}

void CRasterView::StartMiniMap(CMedDoc& doc)
{
    if (m_MiniMapWindow.GetSafeHwnd() == nullptr)
        return;
    m_MiniMapWindow.Initialize(&doc);
    m_MiniMapWindow.ShowBuiltPicture();
}

void CRasterView::RefreshMiniMap(CMedDoc& doc)
{
    if (doc.m_ShowMiniMapWindow)
        m_MiniMapWindow.Refresh();
}
