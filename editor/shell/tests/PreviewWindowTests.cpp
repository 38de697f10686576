// The object and effect preview window on the running editor: its trackbars, its background colour, its close box
// and View command, and its place.

#include "EditorShellFixture.h"

#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/resources/ControlDialogResources.h"
#include "editor/shell/PreviewWindow.h"
#include "editor/shell/RasterView.h"

#include "mfc/dialogs/AfxDialogAnswers.h"
#include "win32/Win32Time.h"

#include <chrono>
#include <vector>


using MfcTest::Pump;
using MfcTest::SaveScreen;

namespace
{
class PreviewWindowTest : public EditorNewLevelTest
{
protected:
    void TearDown() override
    {
        AfxSetColorDialogAnswer({});
        EditorNewLevelTest::TearDown();
    }

    static CPreviewWindow& Preview(CMedDoc* pDoc) { return pDoc->m_pRasterView->m_PreviewWindow; }

    // The trackbar moved to the position, and the scroll message the window acts on.
    static void Scroll(CPreviewWindow& preview, CSliderCtrl& slider, int position)
    {
        slider.SetPos(position);
        preview.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(slider.GetSafeHwnd()));
    }
};
} // namespace

// With the objects panel's ranges the zoom trackbar runs 0 to 250 for 0.0 to 25.0 and the tilt trackbar 0 to 850
// for +42.5 to -42.5 degrees.
TEST_F(PreviewWindowTest, TheTrackbarsMapToZoomAndTiltWithThePanelsRanges)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CPreviewWindow& preview = Preview(pDoc);
    ASSERT_NE(preview.GetSafeHwnd(), nullptr);
    EXPECT_EQ(preview.m_pDoc, pDoc);
    EXPECT_NE(preview.m_hSwapChain, V_INVALID_HANDLE);
    preview.SetZoomRange(25, 0);
    preview.SetTiltRange(85);
    EXPECT_EQ(preview.m_ZoomSlider.GetRangeMin(), 0);
    EXPECT_EQ(preview.m_ZoomSlider.GetRangeMax(), 250);
    EXPECT_EQ(preview.m_TiltSlider.GetRangeMin(), 0);
    EXPECT_EQ(preview.m_TiltSlider.GetRangeMax(), 850);

    struct Case
    {
        bool zoom;
        int position;
        float value;
    };
    const Case cases[] = {
        {true, 0, 0.0f}, {true, 250, 25.0f}, {true, 25, 2.5f},
        {false, 0, 42.5f}, {false, 850, -42.5f}, {false, 425, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.zoom ? "zoom " : "tilt ") << c.position);
        Scroll(preview, c.zoom ? preview.m_ZoomSlider : preview.m_TiltSlider, c.position);
        EXPECT_NEAR(c.zoom ? preview.m_Zoom : preview.m_Tilt, c.value, 1e-4f);
    }

    // SetZoom shows the whole part; SetTilt puts the trackbar at 420, which the next scroll reads as 0.5 degrees.
    preview.SetZoom(2.57f);
    EXPECT_FLOAT_EQ(preview.m_Zoom, 2.57f);
    EXPECT_EQ(preview.m_ZoomSlider.GetPos(), 20);
    preview.SetTilt(10.0f);
    EXPECT_FLOAT_EQ(preview.m_Tilt, 10.0f);
    EXPECT_EQ(preview.m_TiltSlider.GetPos(), 420);
    preview.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0),
                        reinterpret_cast<LPARAM>(preview.m_TiltSlider.GetSafeHwnd()));
    EXPECT_NEAR(preview.m_Tilt, 0.5f, 1e-4f);
}

// Equal zoom bounds and a tilt range above 90 are asserted; the range is set all the same. 90 passes.
TEST_F(PreviewWindowTest, RangeSettersAssertBadRangesAndSetThemAllTheSame)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CPreviewWindow& preview = Preview(pDoc);
    const size_t before = VorneTest::CountBoxes(VorneTest::kAssertionCaption);
    preview.SetTiltRange(90);
    EXPECT_EQ(VorneTest::CountBoxes(VorneTest::kAssertionCaption), before);
    EXPECT_EQ(preview.m_TiltSlider.GetRangeMax(), 900);

    VorneTest::ExpectAssertion(u"maxTiltRange <= 90.0f");
    preview.SetTiltRange(91);
    EXPECT_EQ(preview.m_MaxTilt, 91);
    EXPECT_EQ(preview.m_TiltSlider.GetRangeMax(), 910);

    VorneTest::ExpectAssertion(u"maxZoom > minZoom");
    preview.SetZoomRange(5, 5);
    EXPECT_EQ(preview.m_ZoomSlider.GetRangeMin(), 50);
    EXPECT_EQ(preview.m_ZoomSlider.GetRangeMax(), 50);
    EXPECT_EQ(VorneTest::CountBoxes(VorneTest::kAssertionCaption), before + 2);
}

// A colour picked in the swatch is the background; the document keeps it as the object or effect background only
// in the objects mode while a unit, building, object or effect is chosen.
TEST_F(PreviewWindowTest, APickedColourIsStoredOnlyForObjectsAndEffectsInTheObjectsMode)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CPreviewWindow& preview = Preview(pDoc);
    struct Case
    {
        const char* name;
        EditMode editMode;
        uint32_t placeableType;
        bool storesObject;
        bool storesEffect;
    };
    const Case cases[] = {
        {"unit", EDITMODE_OBJECTS, PLACEABLE_OBJECT_TYPE_UNIT, true, false},
        {"building", EDITMODE_OBJECTS, PLACEABLE_OBJECT_TYPE_BUILDING, true, false},
        {"object", EDITMODE_OBJECTS, PLACEABLE_OBJECT_TYPE_OBJECT, true, false},
        {"effect", EDITMODE_OBJECTS, PLACEABLE_OBJECT_TYPE_EFFECT, false, true},
        {"dungeon room", EDITMODE_OBJECTS, PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM, false, false},
        {"decal", EDITMODE_OBJECTS, PLACEABLE_OBJECT_TYPE_DECAL, false, false},
        {"object outside the objects mode", EDITMODE_TERRAIN, PLACEABLE_OBJECT_TYPE_OBJECT, false, false},
    };
    uint32_t colour = 0x10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pDoc->m_EditMode = c.editMode;
        pDoc->m_EditorObjectManager.m_CurrentType = c.placeableType;
        const uint32_t objectBefore = pDoc->m_PreviewObjectBackgroundColor;
        const uint32_t effectBefore = pDoc->m_PreviewEffectBackgroundColor;
        colour += 0x102030;
        const COLORREF picked = RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
        AfxSetColorDialogAnswer(
            [picked](CHOOSECOLOR& choice)
            {
                choice.rgbResult = picked;
                return TRUE;
            });
        preview.m_BackgroundSwatch.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        preview.m_BackgroundSwatch.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        const uint32_t argb = 0xFF000000u | (colour & 0xFFFFFFu);
        EXPECT_EQ(preview.m_BackgroundColor.GetPacked(), argb);
        EXPECT_EQ(pDoc->m_PreviewObjectBackgroundColor, c.storesObject ? argb : objectBefore);
        EXPECT_EQ(pDoc->m_PreviewEffectBackgroundColor, c.storesEffect ? argb : effectBefore);
    }
}

// The close box hides the window and clears its option and menu check; the View command shows the same window
// again where it was. Moving it makes the 3D view draw again.
TEST_F(PreviewWindowTest, CloseHidesAndTheViewCommandShowsItAgainInPlace)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CPreviewWindow& preview = Preview(pDoc);
    ASSERT_TRUE(pDoc->m_ShowPreviewWindow);
    EXPECT_TRUE(preview.IsWindowVisible());
    Pump();
    SaveScreen("editor-preview-window");

    preview.SetWindowPos(nullptr, 140, 110, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    CRect placed;
    preview.GetWindowRect(&placed);

    preview.SendMessage(WM_CLOSE);
    EXPECT_FALSE(preview.IsWindowVisible());
    EXPECT_FALSE(pDoc->m_ShowPreviewWindow);
    EXPECT_FALSE(IsChecked(ID_SHOW_PREVIEW_WINDOW));
    EXPECT_NE(preview.GetSafeHwnd(), nullptr) << "hidden, not destroyed";

    g_pMainFrame->SendMessage(WM_COMMAND, ID_SHOW_PREVIEW_WINDOW);
    Pump();
    EXPECT_TRUE(preview.IsWindowVisible());
    EXPECT_TRUE(pDoc->m_ShowPreviewWindow);
    EXPECT_TRUE(IsChecked(ID_SHOW_PREVIEW_WINDOW));
    CRect shown;
    preview.GetWindowRect(&shown);
    EXPECT_EQ(shown.TopLeft(), placed.TopLeft());

    CRasterView* pView = pDoc->m_pRasterView;
    pView->m_bRedraw = false;
    // The view's next paint draws the frame and clears the request again: it is looked at before.
    preview.SetWindowPos(nullptr, 160, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(pView->m_bRedraw);
}

// On the screen: the render area shows the preview's frame, drawn through its own swap chain while the 3D view
// keeps drawing; the window's face is painted around it.
TEST_F(PreviewWindowTest, TheRenderAreaShowsThePreviewsFrameOnTheScreen)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CPreviewWindow& preview = Preview(pDoc);
    ASSERT_TRUE(preview.IsWindowVisible());
    const COLORREF backgrounds[] = {RGB(0x20, 0x40, 0xA0), RGB(0xC0, 0x80, 0x10)};
    for (COLORREF background : backgrounds)
    {
        preview.m_BackgroundColor = V_Color(0xFF000000u | (static_cast<uint32_t>(GetRValue(background)) << 16) |
                                            (static_cast<uint32_t>(GetGValue(background)) << 8) | GetBValue(background));
        preview.Invalidate(FALSE);
        Pump(30);
        CRect area;
        preview.m_RenderArea.GetClientRect(&area);
        for (CPoint at : {area.CenterPoint(), CPoint(area.left + 1, area.top + 1), CPoint(area.right - 2, area.bottom - 2)})
        {
            preview.m_RenderArea.ClientToScreen(&at);
            EXPECT_EQ(MfcTest::ScreenPixel(at.x, at.y), background) << at.x << ", " << at.y;
        }
    }
    SaveScreen("editor-preview-background");
    CRect client;
    preview.GetClientRect(&client);
    CPoint face(client.right - 3, client.bottom - 3);
    preview.ClientToScreen(&face);
    EXPECT_NE(MfcTest::ScreenPixel(face.x, face.y), RGB(0, 0, 0));
}

// On the screen, the chosen type's model covers the middle of the render area and turns: a quarter of a second
// later the row across it differs.
TEST_F(PreviewWindowTest, TheChosenModelTurnsInTheRenderAreaOnTheScreen)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CPreviewWindow& preview = Preview(pDoc);
    constexpr COLORREF kBackground = RGB(0x20, 0x40, 0xA0);
    preview.m_BackgroundColor = V_Color(0xFF2040A0u);
    pDoc->m_EditMode = EDITMODE_OBJECTS;
    Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;
    hub.m_CurrentType = PLACEABLE_OBJECT_TYPE_OBJECT;
    hub.m_CurrentTypeIndex = 0;
    ASSERT_TRUE(hub.SetTempObject(PLACEABLE_OBJECT_TYPE_OBJECT, 0, 0));
    preview.SetZoom(2.5f);

    CRect area;
    preview.m_RenderArea.GetClientRect(&area);
    CPoint centre = area.CenterPoint();
    preview.m_RenderArea.ClientToScreen(&centre);
    auto rowAcross = [&]()
    {
        std::vector<COLORREF> row;
        for (int dx = -30; dx <= 30; ++dx)
            row.push_back(MfcTest::ScreenPixel(centre.x + dx, centre.y));
        return row;
    };
    Pump(30);
    int covered = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            covered += MfcTest::ScreenPixel(centre.x + dx, centre.y + dy) != kBackground ? 1 : 0;
    EXPECT_GT(covered, 40) << "of 81";
    const std::vector<COLORREF> first = rowAcross();
    SaveScreen("editor-preview-model");
    // The window's own timer turns the model; on a loaded machine its next frame may come late.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<COLORREF> later = first;
    while (later == first && std::chrono::steady_clock::now() < deadline)
    {
        ::Sleep(50);
        Pump(5);
        later = rowAcross();
    }
    EXPECT_NE(later, first);
}

// A saved position of -1 opens the window at its default place (beside the frame's bottom right, or over the 3D
// view's bottom-right corner where the screen has no room beside the frame); a saved one opens it there.
TEST_F(PreviewWindowTest, ASavedPositionPlacesTheWindow)
{
    struct Case
    {
        const char* name;
        int x, y;
        bool saved;
    };
    const Case cases[] = {{"none", -1, -1, false}, {"saved", 120, 90, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteSettings(u"Settings", u"PreviewWindowX", c.x);
        WriteSettings(u"Settings", u"PreviewWindowY", c.y);
        ASSERT_TRUE(StartEditor());
        CRasterView* pView = g_pMainFrame->m_pDoc->m_pRasterView;
        ASSERT_NE(pView, nullptr);
        CRect frame;
        g_pMainFrame->GetWindowRect(&frame);
        CRect rect;
        pView->m_PreviewWindow.GetWindowRect(&rect);
        if (c.saved)
            EXPECT_EQ(rect.TopLeft(), CPoint(c.x, c.y));
        else
            EXPECT_EQ(rect.TopLeft(),
                      pView->GetDefaultToolWindowPosition(CRasterView::ToolWindowCorner::Preview, rect.Size()));
        CloseEditor();
        EXPECT_EQ(ReadSettingInt(u"Settings", u"PreviewWindowX"), rect.left);
        EXPECT_EQ(ReadSettingInt(u"Settings", u"PreviewWindowY"), rect.top);
        m_App.reset();
    }
}
