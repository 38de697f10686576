// The brush options dialog, its falloff box and the palette's Options menu, and the brush preview, on the running
// editor.

#include "EditorShellFixture.h"

#include "editor/shell/BrushOptionsDialog.h"
#include "editor/shell/BrushShape.h"
#include "editor/shell/BrushDialog.h"
#include "editor/shell/RasterView.h"

#include "mfc/dialogs/AfxDialogAnswers.h"

#include <cmath>

using MfcTest::Pump;
using MfcTest::SaveScreen;

// A negative entry goes to the upper limit, not the lower one: -3 is expected to give 90, while 0
// gives 1.
TEST(BrushOptionsRules, TypedSizesAreKeptBetweenOneAndNinety)
{
    const struct
    {
        int32_t typed;
        uint32_t size;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {45, 45}, {90, 90}, {91, 90}, {95, 90}, {2000000000, 90}, {-3, 90}};
    for (const auto& c : cases)
        EXPECT_EQ(CBrushOptionsDialog::CorrectSize(c.typed), c.size) << c.typed;
}

// Percentages become fractions, and here a negative entry does end at the lower limit: 150 gives
// 1.0, 40 gives 0.4 and -5 gives 0.
TEST(BrushOptionsRules, TypedPercentagesAreKeptBetweenZeroAndHundred)
{
    const struct
    {
        int32_t typed;
        float value;
    } cases[] = {{150, 1.0f}, {101, 1.0f}, {100, 1.0f}, {40, 0.4f}, {1, 0.01f}, {0, 0.0f}, {-5, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CBrushOptionsDialog::CorrectPercent(c.typed), c.value) << c.typed;
    // What an edit shows reads back as the same number.
    for (int percent = 0; percent <= 100; ++percent)
        EXPECT_EQ(CBrushOptionsDialog::PercentOf(CBrushOptionsDialog::CorrectPercent(percent)), percent);
}

// The falloff is one minus x over the width, so 25 of 100 gives 0.75. It is held within 0.01 and
// 1, and a box without width yields 0.5 instead of dividing by zero.
TEST(BrushOptionsRules, AClickInTheFalloffBoxSetsOneLessItsShareOfTheWidth)
{
    const struct
    {
        int x;
        int w;
        float falloff;
    } cases[] = {{0, 100, 1.0f},   {25, 100, 0.75f}, {50, 100, 0.5f}, {75, 100, 0.25f}, {99, 100, 0.01f},
                 // A drag that leaves the box keeps a falloff the weights can take.
                 {-20, 100, 1.0f}, {100, 100, 0.01f}, {400, 100, 0.01f}, {10, 0, 0.5f}};
    for (const auto& c : cases)
        EXPECT_NEAR(CBrushShape::FalloffAt(c.x, c.w), c.falloff, 1e-6f) << c.x << " of " << c.w;
}

// The edit mode decides which tool argument counts. In terrain mode the lake tool is ignored, so
// raising with lake tool 2 is not smoothing; in lake mode it is the other way round, and lake tool
// 1 is not smoothing although the terrain tool says so. In object mode neither counts.
TEST(BrushOptionsRules, OnlyTheSmoothingToolsReadTheSmoothingRate)
{
    const struct
    {
        uint32_t mode;
        uint32_t terrainTool;
        uint32_t lakeTool;
        bool smoothing;
    } cases[] = {
        {EDITMODE_TERRAIN, TERRAINTOOL_SMOOTH, 0, true},  {EDITMODE_TERRAIN, TERRAINTOOL_RAISE, 2, false},
        {EDITMODE_TERRAIN, TERRAINTOOL_SMOOTHCOLOR, 0, false}, {EDITMODE_LAKES, TERRAINTOOL_SMOOTH, 2, true},
        {EDITMODE_LAKES, TERRAINTOOL_SMOOTH, 1, false},   {EDITMODE_OBJECTS, TERRAINTOOL_SMOOTH, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBrushOptionsDialog::UsesSmoothingRate(c.mode, c.terrainTool, c.lakeTool), c.smoothing)
            << c.mode << " " << c.terrainTool << " " << c.lakeTool;
}

namespace
{
// A brush drawn into a 30-pixel cell of a white bitmap; the pixels that are not white.
struct PreviewPixels
{
    // The bounds start inside out, so the first coloured pixel sets all four; an empty cell leaves
    // right and bottom at -1.
    int left = 30, top = 30, right = -1, bottom = -1;
    int count = 0;
};

// Scans the rows above captionRowsFrom only, which lets a caller measure the brush without the
// caption under it; 30 takes in the whole cell.
PreviewPixels DrawIntoCell(MedBrush& brush, int captionRowsFrom)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    std::vector<uint32_t> white(30 * 30, 0xFFFFFFFF);
    bitmap.CreateBitmap(30, 30, 1, 32, white.data());
    CBitmap* pOld = dc.SelectObject(&bitmap);
    brush.DrawPreview(dc, CRect(0, 0, 30, 30), RGB(0, 0, 0));
    PreviewPixels found;
    for (int y = 0; y < captionRowsFrom; ++y)
        for (int x = 0; x < 30; ++x)
            if ((dc.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
            {
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
                found.top = std::min(found.top, y);
                found.bottom = std::max(found.bottom, y);
                ++found.count;
            }
    // The old bitmap goes back first, because the new one is destroyed before the device context
    // and must not be selected at that moment.
    dc.SelectObject(pOld);
    return found;
}
} // namespace

// A brush that fits the cell is drawn a pixel per cell, centred; one that does not is drawn into half the cell,
// with its size written below.
TEST(BrushPreview, ABrushThatFitsIsDrawnCellForPixelElseScaledToHalfTheBox)
{
    MFC_REQUIRE_DISPLAY();
    MedBrush fits(1);
    // A 28-pixel brush leaves 2 of the 30 pixels, one on each side, hence the bounds 1 to 28.
    fits.m_Width = fits.m_Height = 28;
    const PreviewPixels small = DrawIntoCell(fits, 30);
    EXPECT_EQ(small.left, 1);
    EXPECT_EQ(small.top, 1);
    EXPECT_EQ(small.right, 28);
    EXPECT_EQ(small.bottom, 28);

    MedBrush large(2);
    large.m_Width = large.m_Height = 30;
    // Half of 30 is 15 pixels: left 15 - 7 = 8, top 15 - 3 * 15 / 4 = 4; the caption sits on the bottom.
    const PreviewPixels scaled = DrawIntoCell(large, 19);
    // 15 pixels from column 8 end at 22, and 15 from row 4 end at 18. The scan stops after row 18,
    // so the caption cannot widen these bounds.
    EXPECT_EQ(scaled.left, 8);
    EXPECT_EQ(scaled.top, 4);
    EXPECT_EQ(scaled.right, 22);
    EXPECT_EQ(scaled.bottom, 18);
    const PreviewPixels all = DrawIntoCell(large, 30);
    EXPECT_GT(all.bottom, 22) << "the caption 30x30 below the brush";
}

namespace
{
// Runs the options dialog from the palette of a freshly started level. RunOptions sets up the
// answers to the menu and the dialog, then triggers both with one right click; Type and Text stand
// in for the user's typing and reading.
class BrushOptionsTest : public EditorNewLevelTest
{
protected:
    void TearDown() override
    {
        // The menu answer outlives the test object, so it is withdrawn here, before it can answer
        // a menu of another test.
        AfxSetPopupMenuAnswer(nullptr);
        EditorNewLevelTest::TearDown();
    }

    // The palette's context menu answered with Options, and the dialog driven by the action.
    static void RunOptions(CBrushWindow& palette, std::function<void(CBrushOptionsDialog&)> action)
    {
        // GetMenuState yields 0xFFFFFFFF for a command the menu does not contain. Answering 0 then
        // chooses nothing, no dialog opens, and the check of opened at the end fails.
        AfxSetPopupMenuAnswer([](CMenu* menu) -> UINT
                              { return menu->GetMenuState(ID_BRUSH_OPTIONS, MF_BYCOMMAND) != 0xFFFFFFFF
                                           ? ID_BRUSH_OPTIONS
                                           : 0; });
        bool opened = false;
        // Registered ahead of the click that brings up the dialog. The lambda refers to locals of
        // this function, so the dialog has to run before RunOptions returns.
        AfxRunWhenModal(
            [&](CWnd* dialog)
            {
                // A failed assertion leaves just this lambda, so opened stays false and the outer
                // check reports the failure as well.
                auto* pOptions = dynamic_cast<CBrushOptionsDialog*>(dialog);
                ASSERT_NE(pOptions, nullptr);
                opened = true;
                action(*pOptions);
            });
        palette.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(200, 200));
        Pump();
        EXPECT_TRUE(opened);
    }

    // Setting the text of a single-line edit notifies its parent of the change just as typing
    // does, which gives the dialog its chance to correct the value.
    static void Type(CEdit& edit, const char16_t* text)
    {
        edit.SetFocus();
        edit.SetWindowText(text);
    }

    static CString Text(CWnd& window)
    {
        CString text;
        window.GetWindowText(text);
        return text;
    }
};
} // namespace

// The palette's Options edits the selected brush; on OK the edited brush is the document's at once and keeps its
// cell. Typed values are corrected in place and the smoothing tool enables only the smoothing rate.
TEST_F(BrushOptionsTest, OptionsEditsTheSelectedBrushAndTheDocumentGetsIt)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CBrushWindow& palette = pDoc->m_pRasterView->m_BrushDialog.m_BrushWindow;
    // Mode and tool are set before the dialog opens, since they decide which of its controls are
    // enabled.
    pDoc->m_EditMode = EDITMODE_TERRAIN;
    pDoc->m_TerrainTool = TERRAINTOOL_SMOOTH;
    // Brush 3, the 8 x 8 one, in the first row's third cell.
    palette.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(2 * 44 + 10, 10));
    // The press at x 2 * 44 + 10 = 98 lands 10 pixels into the third 44-pixel cell. The test stops
    // here if another brush was picked, because the sizes and IDs below are those of brush 3.
    ASSERT_EQ(palette.m_CurrentBrushID, 3u);

    RunOptions(palette,
               [&](CBrushOptionsDialog& dialog)
               {
                   EXPECT_EQ(Text(dialog.m_WidthEdit), CString(u"8"));
                   EXPECT_EQ(Text(dialog.m_NameEdit), CString(u"8"));
                   EXPECT_TRUE(dialog.m_SmoothingSlider.IsWindowEnabled());
                   EXPECT_FALSE(dialog.m_RateSlider.IsWindowEnabled());
                   EXPECT_FALSE(dialog.m_SoftnessEdit.IsWindowEnabled());

                   Type(dialog.m_WidthEdit, u"0");
                   EXPECT_EQ(Text(dialog.m_WidthEdit), CString(u"1"));
                   Type(dialog.m_WidthEdit, u"95");
                   EXPECT_EQ(Text(dialog.m_WidthEdit), CString(u"90"));
                   EXPECT_EQ(Text(dialog.m_HeightEdit), CString(u"90")) << "constrained, following the typed edit";
                   EXPECT_EQ(dialog.m_HeightSlider.GetPos(), 90);
                   Type(dialog.m_WidthEdit, u"20");
                   EXPECT_EQ(dialog.m_Brush.m_Height, 20u);

                   Type(dialog.m_RateEdit, u"150");
                   EXPECT_EQ(Text(dialog.m_RateEdit), CString(u"100"));
                   EXPECT_FLOAT_EQ(dialog.m_Brush.m_Rate, 1.0f);

                   CRect box;
                   dialog.m_FalloffBox.GetClientRect(&box);
                   EXPECT_EQ(box.Width(), box.Height()) << "made square";
                   // A quarter of the way across gives 1 - 0.25 = 0.75. The tolerance absorbs the
                   // whole-pixel division of the box width.
                   dialog.m_FalloffBox.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.Width() / 4, 5));
                   EXPECT_NEAR(dialog.m_Brush.m_Falloff, 0.75f, 0.02f);

                   // SetPos moves the slider without notifying its parent, so the scroll message
                   // that a real drag would cause is sent by hand.
                   dialog.m_SmoothingSlider.SetPos(30);
                   dialog.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30),
                                      reinterpret_cast<LPARAM>(dialog.m_SmoothingSlider.GetSafeHwnd()));
                   dialog.m_NameEdit.SetWindowText(u"Wide");
                   Pump();
                   SaveScreen("editor-brush-options");

                   // A double click on the caption rolls the dialog up to its caption; a second one restores it.
                   CRect full;
                   dialog.GetWindowRect(&full);
                   dialog.SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
                   CRect rolled;
                   dialog.GetWindowRect(&rolled);
                   EXPECT_LT(rolled.Height(), full.Height() / 4);
                   EXPECT_EQ(rolled.Width(), full.Width());
                   dialog.SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
                   CRect restored;
                   dialog.GetWindowRect(&restored);
                   EXPECT_EQ(restored.Height(), full.Height());

                   dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
               });

    // Read after the dialog has closed, so these values show what OK handed over to the document,
    // not the dialog's own copy.
    const MedBrush& edited = pDoc->m_CurrentBrush;
    EXPECT_EQ(edited.m_ID, 3u);
    EXPECT_EQ(edited.m_Width, 20u);
    EXPECT_EQ(edited.m_Height, 20u);
    EXPECT_EQ(edited.m_SmoothingRate, 30);
    EXPECT_NEAR(edited.m_Falloff, 0.75f, 0.02f);
    EXPECT_EQ(edited.m_Name, V_String(u"Wide"));
    EXPECT_TRUE(edited.HasWeights());
    // Still twelve brushes, with IDs running from 1 to 12 in cell order: the edited brush replaced
    // its old entry and was neither appended nor moved.
    ASSERT_EQ(palette.m_Brushes.size(), 12u);
    EXPECT_EQ(palette.m_Brushes[2].m_ID, 3u) << "it keeps its cell";
    EXPECT_EQ(palette.m_Brushes[2].m_Width, 20u);
    for (size_t n = 0; n < palette.m_Brushes.size(); ++n)
        EXPECT_EQ(palette.m_Brushes[n].m_ID, n + 1);
}

// Cancel hands nothing back; outside the smoothing tools only rate and softness are enabled.
TEST_F(BrushOptionsTest, CancelLeavesTheBrushAsItWas)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CBrushWindow& palette = pDoc->m_pRasterView->m_BrushDialog.m_BrushWindow;
    pDoc->m_EditMode = EDITMODE_TERRAIN;
    pDoc->m_TerrainTool = TERRAINTOOL_RAISE;
    // A copy, not a reference: comparing the document's brush with itself would pass whatever the
    // dialog did.
    const MedBrush before = pDoc->m_CurrentBrush;
    RunOptions(palette,
               [&](CBrushOptionsDialog& dialog)
               {
                   EXPECT_FALSE(dialog.m_SmoothingSlider.IsWindowEnabled());
                   EXPECT_TRUE(dialog.m_RateSlider.IsWindowEnabled());
                   // The change must be a real one, or Cancel would have nothing to discard.
                   Type(dialog.m_WidthEdit, u"40");
                   dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
               });
    EXPECT_EQ(pDoc->m_CurrentBrush.m_ID, before.m_ID);
    EXPECT_EQ(pDoc->m_CurrentBrush.m_Width, before.m_Width);
    // The palette holds its own copy of each brush, so it is checked apart from the document's.
    EXPECT_EQ(palette.FindBrush(before.m_ID)->m_Width, before.m_Width);
}
