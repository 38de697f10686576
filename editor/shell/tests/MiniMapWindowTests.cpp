// The mini-map window on the running editor: clicks and drags that move the camera, its close box and menu item,
// the picture of the edited layer, and the refresh after Undo and Redo.

#include "CountingCmd.h"
#include "EditorShellFixture.h"

#include "editor/shell/MiniMapWindow.h"
#include "editor/shell/RasterView.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using MfcTest::Pump;

namespace
{
// A map twice as deep as it is wide, its ground at 7.5, with a bottom layer of another tile: its picture has black
// strips at the left and the right.
class DeepLevelAnswer : public NewLevelAnswer
{
public:
    DeepLevelAnswer() : NewLevelAnswer(true) {}
    bool AskNewLevel(MedNewLevelSettings& settings) override
    {
        NewLevelAnswer::AskNewLevel(settings);
        settings.m_MapDepth = 128;
        settings.m_Height[V_TERRAIN_LAYER_TOP] = 7.5f;
        // Another tile below, so that the layers' pictures differ.
        settings.m_DefaultTile[V_TERRAIN_LAYER_BOTTOM] = 2;
        return true;
    }
};

class MiniMapWindowTest : public EditorShellTest
{
protected:
    void TearDown() override
    {
        if (g_pMainFrame != nullptr && g_pMainFrame->m_pDoc != nullptr)
            g_pMainFrame->m_pDoc->SetModifiedFlag(FALSE);
        EditorShellTest::TearDown();
    }

    CMedDoc* StartOnDeepLevel()
    {
        if (!StartEditor())
            return nullptr;
        StopFrameLoop();
        CMedDoc* pDoc = MakeNewLevel(m_Answer);
        return pDoc->m_IsLevelLoaded && pDoc->m_pRasterView != nullptr ? pDoc : nullptr;
    }

    static CMiniMapWindow& MiniMap(CMedDoc* pDoc) { return pDoc->m_pRasterView->m_MiniMapWindow; }

    // The window shown through its menu item, as the designer opens it, once its picture is on the screen (neither
    // the cleared frame nor the dialog's face).
    static void ShowMiniMap(CMedDoc* pDoc)
    {
        if (!pDoc->m_ShowMiniMapWindow)
            g_pMainFrame->SendMessage(WM_COMMAND, ID_SHOW_MINIMAP_WINDOW);
        CMiniMapWindow& window = MiniMap(pDoc);
        MfcTest::PumpUntil(
            [&window]
            {
                if (!window.IsWindowVisible())
                    return false;
                const COLORREF centre = PictureCentre(window);
                return centre != RGB(128, 128, 128) && centre != ::GetSysColor(COLOR_BTNFACE);
            });
    }

    // The colour on the screen at the middle of the window's picture.
    static COLORREF PictureCentre(CMiniMapWindow& window)
    {
        CRect client;
        window.GetClientRect(&client);
        CPoint centre = client.CenterPoint();
        window.ClientToScreen(&centre);
        return MfcTest::ScreenPixel(centre.x, centre.y);
    }

    DeepLevelAnswer m_Answer;
};

// How green an R5G6B5 picture is, whatever its brightness: cloud shadows darken one picture more than the next,
// the ground's colour stays.
float Greenness(const std::vector<uint16_t>& image)
{
    float green = 0.0f;
    float all = 0.0f;
    for (uint16_t pixel : image)
    {
        const float r = static_cast<float>(pixel >> 11) / 31.0f;
        const float g = static_cast<float>((pixel >> 5) & 0x3F) / 63.0f;
        const float b = static_cast<float>(pixel & 0x1F) / 31.0f;
        green += g - (r + b) * 0.5f;
        all += r + g + b;
    }
    return all > 0.0f ? green / all : 0.0f;
}

float PictureDistance(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b)
{
    return std::abs(Greenness(a) - Greenness(b));
}

// The picture is the layer's: much nearer a fresh build of it than one of the other layer.
void ExpectPictureOfLayer(const std::vector<uint16_t>& shown, const std::vector<uint16_t>& layer,
                          const std::vector<uint16_t>& other)
{
    EXPECT_LT(PictureDistance(shown, layer) * 3.0f, PictureDistance(shown, other));
}
} // namespace

// A click sets the target on the map at the clicked point, at the ground's height there; a point in a black strip
// goes to the nearest point of the map's edge. The eye moves by the same vector, so distance and direction stay; a
// drag moves on with the button held, and a move without it does not.
TEST_F(MiniMapWindowTest, AClickMovesEyeAndTargetByOneVectorToTheClickedPointOfTheMap)
{
    CMedDoc* pDoc = StartOnDeepLevel();
    ASSERT_NE(pDoc, nullptr);
    CMiniMapWindow& window = MiniMap(pDoc);
    ASSERT_NE(window.GetSafeHwnd(), nullptr);
    ASSERT_TRUE(window.m_IsInitialized);
    ASSERT_NE(window.m_hSwapChain, V_INVALID_HANDLE);
    CRasterView* pView = pDoc->m_pRasterView;
    const float width = pDoc->m_LevelSystem.GetTopLayerWidth();
    const float depth = pDoc->m_LevelSystem.GetTopLayerDepth();
    ASSERT_FLOAT_EQ(depth, 2.0f * width);
    CRect client;
    window.GetClientRect(&client);
    ASSERT_GT(client.Width(), 0);

    struct Case
    {
        const char* name;
        float u, v;
        // The map point the camera goes to, in parts of the map's width and depth.
        float x, y;
        UINT message;
        WPARAM buttons;
        bool moves;
    };
    // The map fills the middle half of the picture's width.
    const Case cases[] = {
        {"centre", 0.5f, 0.5f, 0.5f, 0.5f, WM_LBUTTONDOWN, MK_LBUTTON, true},
        {"on the map", 0.375f, 0.25f, 0.25f, 0.75f, WM_LBUTTONDOWN, MK_LBUTTON, true},
        {"left strip", 0.05f, 0.25f, 0.0f, 0.75f, WM_LBUTTONDOWN, MK_LBUTTON, true},
        {"right strip, bottom", 0.95f, 0.99f, 1.0f, 0.01f, WM_LBUTTONDOWN, MK_LBUTTON, true},
        {"drag", 0.625f, 0.75f, 0.75f, 0.25f, WM_MOUSEMOVE, MK_LBUTTON, true},
        {"move without the button", 0.5f, 0.1f, 0.75f, 0.25f, WM_MOUSEMOVE, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        V_Vector eye;
        V_Vector target;
        V_Vector up;
        pView->m_ViewCamera.GetLookAt(eye, target, up);
        pView->m_IgnoreButtonsOnce = false;
        const int px = static_cast<int>(c.u * static_cast<float>(client.Width()));
        const int py = static_cast<int>(c.v * static_cast<float>(client.Height()));
        window.SendMessage(c.message, c.buttons, MAKELPARAM(px, py));

        V_Vector newEye;
        V_Vector newTarget;
        V_Vector newUp;
        pView->m_ViewCamera.GetLookAt(newEye, newTarget, newUp);
        const float tolerance = depth / static_cast<float>(client.Height()) + 0.01f;
        EXPECT_NEAR(newTarget.x, c.x * width, tolerance);
        EXPECT_NEAR(newTarget.y, c.y * depth, tolerance);
        EXPECT_NEAR(newTarget.z, 7.5f, 1e-3f);
        const V_Vector offset = eye - target;
        const V_Vector newOffset = newEye - newTarget;
        EXPECT_NEAR(newOffset.x, offset.x, 1e-3f);
        EXPECT_NEAR(newOffset.y, offset.y, 1e-3f);
        EXPECT_NEAR(newOffset.z, offset.z, 1e-3f);
        EXPECT_NEAR(newUp.z, up.z, 1e-6f);
        // The press that reached the window is not the 3D view's.
        EXPECT_EQ(pView->m_IgnoreButtonsOnce, c.moves);
    }
}

// The close box hides the window, clears its menu check and its option, and the saved view options keep it hidden;
// the menu item shows it again.
TEST_F(MiniMapWindowTest, ClosingClearsTheMenuCheckAndTheOptionThatIsSaved)
{
    CMedDoc* pDoc = StartOnDeepLevel();
    ASSERT_NE(pDoc, nullptr);
    CMiniMapWindow& window = MiniMap(pDoc);
    ShowMiniMap(pDoc);
    ASSERT_TRUE(window.IsWindowVisible());
    g_pMainFrame->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(g_pMainFrame->GetMenu()->m_hMenu));
    EXPECT_TRUE(IsChecked(ID_SHOW_MINIMAP_WINDOW));

    window.SendMessage(WM_CLOSE);
    Pump();
    EXPECT_FALSE(window.IsWindowVisible());
    EXPECT_FALSE(pDoc->m_ShowMiniMapWindow);
    EXPECT_FALSE(IsChecked(ID_SHOW_MINIMAP_WINDOW));
    pDoc->SaveSettings();
    EXPECT_EQ(static_cast<uint32_t>(ReadSettingInt(u"Settings", u"ViewOptions")) & 0x1000000u, 0u);

    g_pMainFrame->SendMessage(WM_COMMAND, ID_SHOW_MINIMAP_WINDOW);
    Pump();
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_TRUE(pDoc->m_ShowMiniMapWindow);
    EXPECT_TRUE(IsChecked(ID_SHOW_MINIMAP_WINDOW));
}

// Before any level the window has no document: its close box still takes the option off, without an assertion.
TEST_F(MiniMapWindowTest, ClosingBeforeAnyLevelTakesTheFramesDocument)
{
    ASSERT_TRUE(StartEditor());
    CMedDoc* pDoc = g_pMainFrame->m_pDoc;
    CMiniMapWindow& window = MiniMap(pDoc);
    ASSERT_EQ(window.m_pDoc, nullptr);
    pDoc->m_ShowMiniMapWindow = true;
    window.SendMessage(WM_CLOSE);
    EXPECT_FALSE(pDoc->m_ShowMiniMapWindow);
    EXPECT_FALSE(window.IsWindowVisible());
}

// Under the virtual display the window shows the ground; after the edited layer is switched it shows that layer,
// the picture a fresh build of that layer makes.
TEST_F(MiniMapWindowTest, TheWindowShowsTheTerrainOfTheEditedLayer)
{
    CMedDoc* pDoc = StartOnDeepLevel();
    ASSERT_NE(pDoc, nullptr);
    CMiniMapWindow& window = MiniMap(pDoc);
    const auto picture = [](Editor_MiniMap& map)
    {
        std::vector<uint16_t> image(Editor_MiniMap::kImagePixels);
        EXPECT_TRUE(map.ComposeFinalImage());
        EXPECT_TRUE(map.CopyFinalImage(image.data()));
        return image;
    };
    std::vector<uint16_t> layers[V_TERRAIN_LAYER_TOTAL];
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
    {
        Editor_MiniMap fresh;
        fresh.m_pDoc = pDoc;
        ASSERT_TRUE(fresh.Build(static_cast<int32_t>(layer)));
        layers[layer] = picture(fresh);
    }
    ASSERT_GT(PictureDistance(layers[V_TERRAIN_LAYER_TOP], layers[V_TERRAIN_LAYER_BOTTOM]), 0.05f);

    ShowMiniMap(pDoc);
    ExpectPictureOfLayer(picture(window.m_MiniMap), layers[V_TERRAIN_LAYER_TOP], layers[V_TERRAIN_LAYER_BOTTOM]);
    const COLORREF shown = PictureCentre(window);
    EXPECT_NE(shown, RGB(128, 128, 128)) << "the picture, not the cleared frame";
    EXPECT_NE(shown, ::GetSysColor(COLOR_BTNFACE)) << "the picture, not the dialog's face";
    EXPECT_GT(GetGValue(shown), GetRValue(shown)) << "the sample ground is green";
    MfcTest::SaveScreen("editor-minimap-top");

    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_DUNGEON);
    ASSERT_EQ(pDoc->m_CurrentTerrainLayer, V_TERRAIN_LAYER_BOTTOM);
    ExpectPictureOfLayer(picture(window.m_MiniMap), layers[V_TERRAIN_LAYER_BOTTOM], layers[V_TERRAIN_LAYER_TOP]);
    Pump(20);
    MfcTest::SaveScreen("editor-minimap-bottom");
}

// Undo and Redo draw the picture again only while the window is shown.
TEST_F(MiniMapWindowTest, UndoAndRedoRefreshThePictureOnlyWhileTheWindowIsShown)
{
    CMedDoc* pDoc = StartOnDeepLevel();
    ASSERT_NE(pDoc, nullptr);
    CMiniMapWindow& window = MiniMap(pDoc);
    int applied = 0;
    auto* pCmd = new CountingCmd(applied, u"Raise", 100);
    pCmd->Execute();
    pDoc->AddCommand(pCmd, false);
    struct Case
    {
        bool shown;
        UINT command;
    };
    for (const Case& c :
         {Case{false, ID_EDIT_UNDO}, Case{false, ID_EDIT_REDO}, Case{true, ID_EDIT_UNDO}, Case{true, ID_EDIT_REDO}})
    {
        SCOPED_TRACE(testing::Message() << (c.shown ? "shown " : "hidden ") << c.command);
        pDoc->m_ShowMiniMapWindow = c.shown;
        // Built again, not yet drawn: nothing shows until a refresh.
        window.Initialize(pDoc);
        ASSERT_EQ(window.m_hShownTexture, nullptr);
        g_pMainFrame->SendMessage(WM_COMMAND, c.command);
        EXPECT_EQ(window.m_hShownTexture != nullptr, c.shown);
    }
    EXPECT_EQ(applied, 1);
}

// A saved position of -1 opens the window at its default place, the top-left corner of the 3D view; a saved one
// opens it there.
TEST_F(MiniMapWindowTest, ASavedPositionOfMinusOneOpensTheWindowAtTheDefaultPlace)
{
    struct Case
    {
        const char* name;
        int x, y;
        bool saved;
    };
    for (const Case& c : {Case{"none", -1, -1, false}, Case{"saved", 140, 110, true}})
    {
        SCOPED_TRACE(c.name);
        WriteSettings(u"Settings", u"MiniMapDialogX", c.x);
        WriteSettings(u"Settings", u"MiniMapDialogY", c.y);
        ASSERT_TRUE(StartEditor());
        CRasterView* pView = g_pMainFrame->m_pDoc->m_pRasterView;
        ASSERT_NE(pView, nullptr);
        CRect rect;
        pView->m_MiniMapWindow.GetWindowRect(&rect);
        CRect view;
        pView->GetWindowRect(&view);
        EXPECT_EQ(rect.TopLeft(), c.saved ? CPoint(c.x, c.y) : view.TopLeft());
        CloseEditor();
        m_App.reset();
    }
}
