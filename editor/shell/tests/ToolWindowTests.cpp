// The 3D view's tool windows (history, brushes) and the program options, on the running editor.

#include "CountingCmd.h"
#include "EditorShellFixture.h"

#include "editor/resources/HistoryPictures.h"
#include "editor/shell/BrushDialog.h"
#include "editor/shell/HistoryDlg.h"
#include "editor/shell/MiniMapWindow.h"
#include "editor/shell/PreviewWindow.h"
#include "editor/shell/ProgramOptionSheet.h"
#include "editor/shell/RasterView.h"

#include "mfc/dialogs/AfxDialogAnswers.h"

#include <algorithm>
#include <vector>

using MfcTest::Pump;
using MfcTest::SaveScreen;

namespace
{
std::vector<std::u16string> Lines(CListBox& list)
{
    std::vector<std::u16string> lines;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        CString text;
        list.GetText(i, text);
        lines.emplace_back(text.GetString());
    }
    return lines;
}

CString Caption(CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text;
}
} // namespace

TEST(HistoryCaption, TellsBytesKilobytesAndMegabytes)
{
    struct Case
    {
        uint32_t bytes;
        const char16_t* caption;
    };
    const Case cases[] = {
        {8, u"History (8)"},
        {1023, u"History (1023)"},
        {1024, u"History (1.00 Kb)"},
        {1536, u"History (1.50 Kb)"},
        {1048575, u"History (1024.00 Kb)"},
        {1048576, u"History (1.00 Mb)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHistoryDlg::FormatCaption(c.bytes), CString(c.caption)) << c.bytes;
}

using ToolWindowTest = EditorNewLevelTest;

// The list follows every add, undo, redo and trim; choosing a line moves the history there as MoveHistoryTo does.
TEST_F(ToolWindowTest, TheHistoryWindowFollowsTheHistoryAndJumpsThroughIt)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CHistoryDlg& history = pDoc->m_pRasterView->m_HistoryDlg;
    ASSERT_NE(history.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(history.IsWindowVisible()) << "made hidden";
    pDoc->ResetHistory(false);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_SHOW_HISTORY);
    Pump();
    EXPECT_TRUE(history.IsWindowVisible());
    EXPECT_EQ(Lines(history.m_List), std::vector<std::u16string>{u"Start History"});

    int applied = 0;
    for (const auto& [name, icon] : {std::pair{u"Raise", 2}, std::pair{u"Smooth", 3}, std::pair{u"Paint", 6}})
    {
        auto* pCmd = new CountingCmd(applied, name, 1000, icon);
        pCmd->Execute();
        pDoc->AddCommand(pCmd, false);
    }
    EXPECT_EQ(Lines(history.m_List),
              (std::vector<std::u16string>{u"Start History", u"Raise", u"Smooth", u"Paint"}));
    // Each command's line is as tall as its icon; "Start History" has none.
    ASSERT_NE(history.m_List.m_pImageList, nullptr);
    EXPECT_EQ(history.m_List.m_pImageList->GetImageCount(), HISTORYPICTURES_COUNT);
    EXPECT_EQ(history.m_List.GetItemHeight(0), ::GetSystemMetrics(SM_CYMENUCHECK));
    for (int line = 1; line <= 3; ++line)
        EXPECT_EQ(history.m_List.GetItemHeight(line), HISTORYPICTURES_SIZE);
    EXPECT_EQ(history.m_List.GetCurSel(), 3);
    EXPECT_EQ(Caption(history), CHistoryDlg::FormatCaption(pDoc->m_History.GetHeadNode()->element->GetTotalMemorySize() +
                                                          3 * 1000));

    pDoc->Undo();
    EXPECT_EQ(history.m_List.GetCurSel(), 2);
    EXPECT_EQ(applied, 2);
    pDoc->Redo();
    EXPECT_EQ(history.m_List.GetCurSel(), 3);

    // Choosing "Raise" undoes two steps, as MoveHistoryTo(its node) does.
    history.m_List.SetCurSel(1);
    history.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HISTORYLIST, LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(history.m_List.GetSafeHwnd()));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(pDoc->GetCurrentHistoryNode(), history.m_List.GetItemDataPtr(1));
    history.m_List.SetCurSel(3);
    history.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HISTORYLIST, LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(history.m_List.GetSafeHwnd()));
    EXPECT_EQ(applied, 3);
    SaveScreen("editor-history-window");

    // "Apply" takes 2 to 100 only; anything else shows the limit again.
    struct Limit
    {
        const char16_t* typed;
        uint32_t limit;
    };
    const Limit limits[] = {{u"1", 10}, {u"101", 10}, {u"", 10}, {u"abc", 10}, {u"10", 10}, {u"2", 2}};
    for (const Limit& l : limits)
    {
        history.m_MaxEdit.SetWindowText(l.typed);
        history.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_APPLYHISTORY, BN_CLICKED), 0);
        EXPECT_EQ(pDoc->m_MaxHistorySize, l.limit) << std::string(CString(l.typed).GetLength(), 'x');
        CString shown;
        history.m_MaxEdit.GetWindowText(shown);
        CString expected;
        expected = l.limit == 2 ? u"2" : u"10";
        EXPECT_EQ(shown, expected);
    }
    EXPECT_EQ(Lines(history.m_List), (std::vector<std::u16string>{u"Start History", u"Paint"})) << "trimmed to 2";

    history.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CLEARHISTORY, BN_CLICKED), 0);
    EXPECT_EQ(Lines(history.m_List), std::vector<std::u16string>{u"Start History"});

    // The window's visibility is kept as bit 23 of the view options; the menu item hides it again.
    pDoc->SaveSettings();
    EXPECT_NE(static_cast<uint32_t>(ReadSettingInt(u"Settings", u"ViewOptions")) & 0x800000u, 0u);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_SHOW_HISTORY);
    EXPECT_FALSE(history.IsWindowVisible());
}

// A saved position of -1 opens the tool windows at their default places: the brushes, mini-map and preview windows
// beside the frame where the screen has room, else over the 3D view's corners, never over the frame's menu, tool
// bar, Properties caption or status bar, nor over each other; the history window at the frame's top-right corner.
// A saved position opens them there.
TEST_F(ToolWindowTest, SavedPositionsPlaceTheToolWindows)
{
    struct Case
    {
        const char* name;
        int x, y;
        bool saved;
        // The frame's width in parts of the work area's: a narrow frame leaves room beside it.
        int frameWidthPercent;
    };
    const Case cases[] = {{"none, room beside the frame", -1, -1, false, 60},
                          {"none, a frame as wide as the screen", -1, -1, false, 100},
                          {"saved", 120, 90, true, 80}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const char16_t* entry : {u"HistoryDialog", u"BrushesDialog", u"MiniMapDialog", u"PreviewWindow"})
        {
            WriteSettings(u"Settings", std::u16string(entry) + u"X", c.x);
            WriteSettings(u"Settings", std::u16string(entry) + u"Y", c.y);
        }
        ASSERT_TRUE(StartEditor());
        CRasterView* pView = g_pMainFrame->m_pDoc->m_pRasterView;
        ASSERT_NE(pView, nullptr);
        // The window system places the frame; the tool windows at their default places follow it.
        RECT work;
        GetWorkArea(&work);
        g_pMainFrame->MoveWindow(work.left, work.top, (work.right - work.left) * c.frameWidthPercent / 100,
                                 (work.bottom - work.top) * 9 / 10);
        Pump();
        pView->FollowFrameWithToolWindows();
        CRect frame;
        g_pMainFrame->GetWindowRect(&frame);
        CRect view;
        pView->GetWindowRect(&view);
        std::vector<CRect> placed;
        for (CWnd* window : {static_cast<CWnd*>(&pView->m_BrushDialog), static_cast<CWnd*>(&pView->m_MiniMapWindow),
                             static_cast<CWnd*>(&pView->m_PreviewWindow)})
        {
            CRect rect;
            window->GetWindowRect(&rect);
            if (c.saved)
            {
                EXPECT_EQ(rect.TopLeft(), CPoint(c.x, c.y));
                continue;
            }
            CRect inside;
            const bool overView = inside.IntersectRect(rect, view) && inside == rect;
            EXPECT_TRUE(rect.left >= frame.right || overView) << rect.left << "," << rect.top;
            EXPECT_EQ(rect.left >= frame.right, c.frameWidthPercent < 100);
            EXPECT_LE(rect.bottom, work.bottom);
            for (const CRect& other : placed)
                EXPECT_FALSE(inside.IntersectRect(rect, other)) << "one over another";
            placed.push_back(rect);
        }
        CRect history;
        pView->m_HistoryDlg.GetWindowRect(&history);
        if (c.saved)
            EXPECT_EQ(history.TopLeft(), CPoint(c.x, c.y));
        else
            EXPECT_EQ(CPoint(history.right, history.top), CPoint(frame.right, frame.top));
        // A tool window the user moved stays where he put it when the frame moves.
        pView->m_BrushDialog.SetWindowPos(nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        g_pMainFrame->MoveWindow(frame.left + 10, frame.top, frame.Width() - 10, frame.Height());
        Pump();
        pView->FollowFrameWithToolWindows();
        CRect moved;
        pView->m_BrushDialog.GetWindowRect(&moved);
        EXPECT_EQ(moved.TopLeft(), CPoint(40, 50));
        // The close keeps where they are.
        CloseEditor();
        EXPECT_EQ(ReadSettingInt(u"Settings", u"HistoryDialogX") != -1, true);
        m_App.reset();
    }
}

// The brushes window opens with its twelve brushes; a brush chosen there is the one the next stroke uses, and its
// sliders set rate and softness on every brush.
TEST_F(ToolWindowTest, ABrushChosenInTheBrushesWindowIsTheNextStrokesBrush)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CRasterView* pView = pDoc->m_pRasterView;
    CBrushDialog& brushes = pView->m_BrushDialog;
    ASSERT_NE(brushes.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(brushes.IsWindowVisible()) << "shown while its option is on";
    // Owned by the frame, so that it stays above it.
    EXPECT_EQ(::GetParent(brushes.m_hWnd), g_pMainFrame->m_hWnd);
    EXPECT_EQ(::GetParent(pView->m_HistoryDlg.m_hWnd), g_pMainFrame->m_hWnd);
    CBrushWindow& palette = brushes.m_BrushWindow;
    ASSERT_EQ(palette.m_Brushes.size(), 12u);
    EXPECT_EQ(palette.m_CellSize, 44);

    // Cell 10 (third row, third column) is brush 11, 16 wide and 3 high; a click below the last row changes nothing.
    palette.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(2 * 44 + 20, 2 * 44 + 20));
    EXPECT_EQ(palette.m_CurrentBrushID, 11u);
    EXPECT_EQ(palette.m_PreviousBrushID, 1u);
    palette.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 3 * 44 + 10));
    EXPECT_EQ(palette.m_CurrentBrushID, 11u);
    Pump();
    SaveScreen("editor-brushes-window");

    // The next stroke of the raise tool lays that brush down.
    pDoc->m_EditMode = EDITMODE_TERRAIN;
    pDoc->m_TerrainTool = TERRAINTOOL_RAISE;
    pDoc->m_BrushFootprintMode = 0;
    const uint32_t steps = pDoc->m_History.GetSize();
    // Looking down at the middle of the map.
    pView->m_ViewCamera.SetLookAt(V_Vector(32.0f, 12.0f, 40.0f), V_Vector(32.0f, 32.0f, 0.0f),
                                  V_Vector(0.0f, 0.0f, 1.0f));
    pView->SetViewMatrixFromCamera();
    pView->OnCameraMoved(pDoc);
    const CSize size = pView->GetViewSize();
    RV_InputSample sample;
    sample.m_ViewTakesInput = true;
    sample.m_CursorX = size.cx / 2;
    sample.m_CursorY = size.cy / 2;
    sample.m_ClientRight = size.cx;
    sample.m_ClientBottom = size.cy;
    pView->m_IgnoreButtonsOnce = false;
    pView->PollInput(sample);
    sample.m_LeftButton = true;
    pView->PollInput(sample);
    EXPECT_EQ(pDoc->m_CurrentBrush.m_ID, 11u);
    // The footprint spans the brush's 16 columns and 3 rows.
    ASSERT_GT(pDoc->m_NumBrushFootprint, 0u);
    uint32_t columns[2] = {~0u, 0};
    uint32_t rows[2] = {~0u, 0};
    for (uint32_t i = 0; i < pDoc->m_NumBrushFootprint; ++i)
    {
        const BrushFootprintEntry& entry = pDoc->m_BrushFootprint[i];
        columns[0] = std::min(columns[0], entry.m_Column);
        columns[1] = std::max(columns[1], entry.m_Column);
        rows[0] = std::min(rows[0], entry.m_Row);
        rows[1] = std::max(rows[1], entry.m_Row);
    }
    EXPECT_LE(columns[1] - columns[0] + 1, 16u);
    EXPECT_GE(columns[1] - columns[0] + 1, 12u);
    EXPECT_LE(rows[1] - rows[0] + 1, 3u);
    EXPECT_EQ(pDoc->m_History.GetSize(), steps + 1) << "the stroke's step";

    // The sliders set the value on the document's brush and every palette brush; the end of a drag builds the weights.
    brushes.ApplySlider(*pDoc, IDC_BRUSHSOFTNESS, SB_THUMBTRACK, 40);
    EXPECT_FLOAT_EQ(pDoc->m_CurrentBrush.m_Softness, 0.4f);
    for (const MedBrush& brush : palette.m_Brushes)
        EXPECT_FLOAT_EQ(brush.m_Softness, 0.4f);
    brushes.ApplySlider(*pDoc, IDC_BRUSHRATE, SB_ENDSCROLL, 0);
    EXPECT_TRUE(pDoc->m_CurrentBrush.HasWeights());

    // Its close box clears its option and the menu's check.
    brushes.SendMessage(WM_CLOSE);
    EXPECT_FALSE(brushes.IsWindowVisible());
    EXPECT_FALSE(pDoc->m_ShowBrushesWindow);
    EXPECT_FALSE(IsChecked(ID_SHOW_BRUSHES));
}

// Program Options opens on the document's values; its sliders set them at once.
TEST_F(ToolWindowTest, ProgramOptionsShowAndSetTheDocumentsValues)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    pDoc->m_BackClipPlane = 300.0f;
    pDoc->m_ZoomSpeed = 0.5f;
    bool opened = false;
    AfxRunWhenModal(
        [&](CWnd* dialog)
        {
            auto* pSheet = dynamic_cast<CProgramOptionSheet*>(dialog);
            ASSERT_NE(pSheet, nullptr);
            opened = true;
            CViewOptions& page = pSheet->m_ViewOptions;
            EXPECT_EQ(page.m_FarClipPlaneSlider.GetPos(), 300);
            EXPECT_EQ(page.m_ZoomSpeedSlider.GetPos(), 5);
            Pump();
            SaveScreen("editor-program-options");
            page.m_FarClipPlaneSlider.SetPos(1200);
            page.m_ZoomSpeedSlider.SetPos(25);
            page.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0),
                             reinterpret_cast<LPARAM>(page.m_FarClipPlaneSlider.GetSafeHwnd()));
            page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BACKUPMAP, BN_CLICKED),
                             reinterpret_cast<LPARAM>(page.m_BackUpMapBox.GetSafeHwnd()));
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    const bool backUp = pDoc->m_BackUpMap;
    g_pMainFrame->SendMessage(WM_COMMAND, ID_PROGRAM_OPTIONS);
    Pump();
    EXPECT_TRUE(opened);
    EXPECT_FLOAT_EQ(pDoc->m_BackClipPlane, 1200.0f);
    EXPECT_FLOAT_EQ(pDoc->m_ZoomSpeed, 2.5f);
    EXPECT_NE(pDoc->m_BackUpMap, backUp);
}
