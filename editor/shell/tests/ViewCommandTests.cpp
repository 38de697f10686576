// The 3D view's key table, the View and Window menus' switches, and the frame's camera and terrain-layer commands,
// on the running editor.

#include "CountingCmd.h"
#include "EditorShellFixture.h"

#include "ScriptedMessageBoxes.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/paths/Editor_CameraPoint.h"
#include "editor/resources/ControlDialogResources.h"
#include "editor/resources/TerrainResources.h"
#include "editor/lakes/Editor_Water.h"
#include "editor/objects/Editor_Decal.h"
#include "editor/objects/Editor_Effect.h"
#include "editor/shell/BrushDialog.h"
#include "editor/shell/RasterView.h"
#include "editor/sounds/Editor_Sound.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "editor/terrain/Editor_Terrain.h"

#include "V_Effects/V_Effect.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/water/V_Water.h"

#include "mfc/dialogs/AfxDialogAnswers.h"
#include "v_decal/V_Decal.h"
#include "win32/Win32Keyboard.h"

#include <cmath>
#include <functional>
#include <vector>

using MfcTest::Pump;
using MfcTest::PressKey;

namespace
{
std::vector<const RasterViewKey*> g_HeardKeys;

void HearKey(const RasterViewKey& key)
{
    g_HeardKeys.push_back(&key);
}

V_Vector Eye(const CRasterView& view)
{
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    view.m_ViewCamera.GetLookAt(eye, target, up);
    return eye;
}

V_Vector Target(const CRasterView& view)
{
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    view.m_ViewCamera.GetLookAt(eye, target, up);
    return target;
}

// The lowest edit mode of a key's modes; the objects mode for a key of every mode.
EditMode FirstMode(uint32_t modes)
{
    return modes == 0 ? EDITMODE_OBJECTS : static_cast<EditMode>(modes & (~modes + 1));
}
} // namespace

class ViewCommandTest : public EditorNewLevelTest
{
protected:
    void TearDown() override
    {
        CRasterView::SetKeyObserver(nullptr);
        EditorNewLevelTest::TearDown();
    }
};

// An idle editor draws nothing: with the world's animation off, the frame timer draws the view only after
// something changed what it shows, once per change.
TEST_F(ViewCommandTest, TheFrameTimerDrawsOnlyAfterAChange)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CRasterView* pView = pDoc->m_pRasterView;
    ASSERT_NE(pView->m_hSwapChain, V_INVALID_HANDLE);
    pDoc->m_AnimateWorld = false;
    const auto drawNow = [pView]
    {
        pView->RequestRedraw();
        pView->RenderScene();
        ASSERT_FALSE(pView->m_bRedraw) << "a frame was drawn";
    };
    drawNow();
    for (int tick = 0; tick < 3; ++tick)
    {
        g_pMainFrame->SendMessage(WM_TIMER, MAINFRAME_TIMER_WORLD);
        EXPECT_FALSE(pView->m_bRedraw) << "idle tick " << tick;
    }

    int applied = 0;
    struct Case
    {
        const char* name;
        std::function<void()> change;
        // The tick itself must see the change: a redraw the change asked for is taken back first.
        bool seenByTheTick;
    };
    const Case cases[] = {
        {"the world animates", [pDoc] { pDoc->m_AnimateWorld = true; }, true},
        {"the camera moves",
         [pView, pDoc] { pView->MoveCameraTarget(pDoc, Target(*pView) + V_Vector(2.0f, 0.0f, 0.0f)); }, true},
        {"an edit", [pDoc, &applied] { pDoc->ExecuteCommand(new CountingCmd(applied, u"Step", 16), false); }, true},
        {"an undo", [] { g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_UNDO); }, true},
        {"a switch of the View menu", [] { g_pMainFrame->SendMessage(WM_COMMAND, ID_SHOW_SKY); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        drawNow();
        c.change();
        if (c.seenByTheTick)
            pView->m_bRedraw = false;
        g_pMainFrame->SendMessage(WM_TIMER, MAINFRAME_TIMER_WORLD);
        EXPECT_TRUE(pView->m_bRedraw);
        pDoc->m_AnimateWorld = false;
        drawNow();
        g_pMainFrame->SendMessage(WM_TIMER, MAINFRAME_TIMER_WORLD);
        EXPECT_FALSE(pView->m_bRedraw) << "once drawn, the change asks no more frames";
    }
}

// Show Terrain QuadTree reaches the engine terrain of every layer, whose quad tree then draws; Show HyperTerrain
// turned on fits the patches to ground edited while they were hidden.
TEST_F(ViewCommandTest, TheQuadTreeSwitchReachesEveryTerrainAndHyperTerrainRefitsWhenShown)
{
    CMedDoc* pDoc = StartOnLevel(true);
    ASSERT_NE(pDoc, nullptr);
    for (bool on : {true, false})
    {
        g_pMainFrame->SendMessage(WM_COMMAND, ID_SHOW_QUADTREE);
        EXPECT_EQ(pDoc->m_ShowTerrainQuadTree, on);
        for (uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
        {
            Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(layer);
            ASSERT_NE(pEditorTerrain, nullptr);
            EXPECT_EQ(pEditorTerrain->GetTerrain()->GetShowQuadTree(), on) << "layer " << layer;
        }
    }

    Editor_Terrain* pTop = pDoc->m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP);
    ASSERT_TRUE(pTop->PlaceHyperTerrainPatch(pDoc, 0.0f, 0.0f, 8, -0.001f, 0));
    V_HyperTerrain2Layer& patches = *pTop->GetHyperTerrainLayer();
    if (pDoc->m_ShowHyperTerrain)
        g_pMainFrame->SendMessage(WM_COMMAND, ID_SHOW_HYPERTERRAIN);
    ASSERT_FALSE(pDoc->m_ShowHyperTerrain);
    const float before = patches.GetTargetHeight(4.0f, 4.0f);
    V_Terrain& ground = *pTop->GetTerrain();
    const float groundBefore = ground.GetHeightAt(4.0f, 4.0f);
    // The vertex under the point raised as a height tool raises it while the patches are hidden.
    const uint32_t vertex = static_cast<uint32_t>(4.0f / ground.GetGridResolution());
    V_Vector position;
    ground.GetVertexPosition(vertex, vertex, position);
    ground.SetVertexHeight(vertex, vertex, position.z - ground.GetOrigin().z + 5.0f);
    pTop->MarkVertexChanged(vertex, vertex);
    pDoc->m_TerrainManager.RefreshAfterHeightEdits(false);
    const float raised = ground.GetHeightAt(4.0f, 4.0f) - groundBefore;
    ASSERT_GT(raised, 1.0f);
    EXPECT_FLOAT_EQ(patches.GetTargetHeight(4.0f, 4.0f), before) << "hidden patches are not fitted";
    g_pMainFrame->SendMessage(WM_COMMAND, ID_SHOW_HYPERTERRAIN);
    EXPECT_TRUE(pDoc->m_ShowHyperTerrain);
    EXPECT_NEAR(patches.GetTargetHeight(4.0f, 4.0f), before + raised, 1e-3f);
}

// Every entry of the view's one key table is reached by its own message (or, for a held key, by the tick's
// polling), in a mode it acts in, with its modifier held.
TEST_F(ViewCommandTest, EveryKeyOfTheTableReachesItsEntry)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CRasterView* pView = pDoc->m_pRasterView;
    pView->SetFocus();
    Pump();
    CRasterView::SetKeyObserver(HearKey);
    uint32_t count = 0;
    const RasterViewKey* table = CRasterView::GetKeyTable(count);
    ASSERT_GT(count, 0u);
    for (uint32_t i = 0; i < count; ++i)
    {
        const RasterViewKey& key = table[i];
        SCOPED_TRACE(key.m_Name);
        pDoc->m_EditMode = FirstMode(key.m_Modes);
        // A mode key before this one may have put a panel in the left pane, and the new panel took the focus.
        pView->SetFocus();
        Win32ResetKeyStates();
        if (key.m_Modifier == RasterViewKeyModifier::Ctrl)
            Win32SetKeyState(VK_CONTROL, true);
        if (key.m_Modifier == RasterViewKeyModifier::Alt)
            Win32SetKeyState(VK_MENU, true);
        g_HeardKeys.clear();
        switch (key.m_Event)
        {
        case RasterViewKeyEvent::Down:
            pView->SendMessage(WM_KEYDOWN, key.m_Key);
            break;
        case RasterViewKeyEvent::Up:
            pView->SendMessage(WM_KEYUP, key.m_Key);
            break;
        case RasterViewKeyEvent::SysDown:
            pView->SendMessage(WM_SYSKEYDOWN, key.m_Key);
            break;
        case RasterViewKeyEvent::Held:
            Win32SetKeyState(static_cast<int>(key.m_Key), true);
            pView->UpdateKeyboardCamera();
            break;
        }
        Win32ResetKeyStates();
        ASSERT_FALSE(g_HeardKeys.empty());
        EXPECT_NE(std::find(g_HeardKeys.begin(), g_HeardKeys.end(), &key), g_HeardKeys.end());
    }
    // Without their modifier the Ctrl keys are not the view's: W and A alone are the frame's switches. A Ctrl let
    // go before the key is no modifier either.
    for (bool pressedBefore : {false, true})
    {
        Win32ResetKeyStates();
        if (pressedBefore)
        {
            Win32SetKeyState(VK_CONTROL, true);
            Win32SetKeyState(VK_CONTROL, false);
        }
        g_HeardKeys.clear();
        pView->SendMessage(WM_KEYDOWN, 'W');
        EXPECT_TRUE(g_HeardKeys.empty()) << (pressedBefore ? "Ctrl let go before" : "no Ctrl");
    }
    Win32ResetKeyStates();
}

// What some keys do, each from the objects mode.
TEST_F(ViewCommandTest, KeysSwitchModesToolsAndSubModes)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CRasterView* pView = pDoc->m_pRasterView;
    struct Case
    {
        const char* name;
        UINT key;
        bool ctrl;
        EditMode mode;
    };
    const Case cases[] = {
        {"slash: smoothing", 0xBF, false, EDITMODE_TERRAIN},  {"V: vertex colour", 'V', false, EDITMODE_TERRAIN},
        {"I: impassability", 'I', false, EDITMODE_PASSABILITY}, {"R: roadblocks", 'R', false, EDITMODE_PASSABILITY},
        {"Ctrl+W: paint water", 'W', true, EDITMODE_LAKES},   {"Ctrl+A: surface alpha", 'A', true, EDITMODE_LAKES},
        {"0: markers", '0', false, EDITMODE_MARKERS},         {"backquote: markers", 0xC0, false, EDITMODE_MARKERS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_pMainFrame->SendMessage(WM_COMMAND, ID_PLACE_OBJECTS);
        Win32SetKeyState(VK_CONTROL, c.ctrl);
        pView->SendMessage(WM_KEYDOWN, c.key);
        Win32ResetKeyStates();
        EXPECT_EQ(pDoc->m_EditMode, c.mode);
    }
    EXPECT_EQ(pDoc->m_LakeTool, 1u) << "Ctrl+A came last of the lake keys";

    // A tool key lets go of the terrain panel's button of the tool chosen before: one button stays pressed.
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_TERRAIN);
    CWnd* pPanel = g_pMainFrame->m_Splitter.GetPane(0, 0);
    ASSERT_NE(pPanel->GetDlgItem(IDC_RAISEHEIGHT), nullptr);
    pPanel->CheckDlgButton(IDC_RAISEHEIGHT, BST_CHECKED);
    pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RAISEHEIGHT, BN_CLICKED),
                        reinterpret_cast<LPARAM>(pPanel->GetDlgItem(IDC_RAISEHEIGHT)->GetSafeHwnd()));
    struct ToolKey
    {
        UINT key;
        UINT pressed;
        UINT released;
    };
    for (const ToolKey& k : {ToolKey{0xBF, IDC_SMOOTHHEIGHT, IDC_RAISEHEIGHT}, ToolKey{'V', IDC_PAINTCOLOR, IDC_SMOOTHHEIGHT}})
    {
        pView->SendMessage(WM_KEYDOWN, k.key);
        pPanel = g_pMainFrame->m_Splitter.GetPane(0, 0);
        EXPECT_EQ(pPanel->IsDlgButtonChecked(static_cast<int>(k.pressed)), BST_CHECKED) << k.key;
        EXPECT_EQ(pPanel->IsDlgButtonChecked(static_cast<int>(k.released)), BST_UNCHECKED) << k.key;
    }

    // Space flips place and select in any mode; P flips the user passability display.
    pDoc->m_PlaceSelectMode = 1;
    pView->SendMessage(WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(pDoc->m_PlaceSelectMode, 2u);
    pView->SendMessage(WM_KEYDOWN, VK_SPACE);
    EXPECT_EQ(pDoc->m_PlaceSelectMode, 1u);
    const bool shown = pDoc->m_DisplayUserPassability;
    pView->SendMessage(WM_KEYDOWN, 'P');
    EXPECT_NE(pDoc->m_DisplayUserPassability, shown);

    // Shift in the sounds mode is held until its release there.
    pDoc->m_EditMode = EDITMODE_SOUNDS;
    pView->SendMessage(WM_KEYDOWN, VK_SHIFT);
    EXPECT_TRUE(pView->m_SoundShiftHeld);
    pView->SendMessage(WM_KEYUP, VK_SHIFT);
    EXPECT_FALSE(pView->m_SoundShiftHeld);
}

// ']' and '[' step through the twelve brushes of the palette in the brush modes and stop at either end; the
// document's brush is the palette's.
TEST_F(ViewCommandTest, BracketsStepTheBrushAndStopAtTheLimits)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CRasterView* pView = pDoc->m_pRasterView;
    const CBrushWindow& palette = pView->m_BrushDialog.m_BrushWindow;
    ASSERT_EQ(palette.m_Brushes.size(), 12u);
    EXPECT_EQ(pDoc->m_CurrentBrush.m_ID, 1u);

    pDoc->m_EditMode = EDITMODE_OBJECTS;
    pView->SendMessage(WM_KEYDOWN, 0xDD);
    EXPECT_EQ(pDoc->m_CurrentBrush.m_ID, 1u) << "the objects mode's ']' is the model variant";

    for (const EditMode mode : {EDITMODE_TERRAIN, EDITMODE_LAKES, EDITMODE_PASSABILITY, EDITMODE_CAMERAS})
    {
        pDoc->m_EditMode = mode;
        for (int i = 0; i < 15; ++i)
            pView->SendMessage(WM_KEYDOWN, 0xDD);
        EXPECT_EQ(palette.m_CurrentBrushID, 12u);
        EXPECT_EQ(palette.m_PreviousBrushID, 11u);
        EXPECT_EQ(pDoc->m_CurrentBrush.m_ID, 12u);
        EXPECT_EQ(pDoc->m_CurrentBrush.m_Width, 28u);
        EXPECT_EQ(pDoc->m_CurrentBrush.m_Height, 3u);
        EXPECT_TRUE(pDoc->m_CurrentBrush.HasWeights());
        for (int i = 0; i < 15; ++i)
            pView->SendMessage(WM_KEYDOWN, 0xDB);
        EXPECT_EQ(palette.m_CurrentBrushID, 1u);
        EXPECT_EQ(pDoc->m_CurrentBrush.m_Width, 2u);
    }
}

// Keys typed while a panel's edit has the focus are the edit's; over the view the same key steps the brush.
TEST_F(ViewCommandTest, AKeyTypedIntoAPanelDoesNotReachTheView)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CRasterView* pView = pDoc->m_pRasterView;
    pDoc->m_EditMode = EDITMODE_TERRAIN;
    CWnd* panel = g_pMainFrame->m_Splitter.GetPane(0, 0);
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(8, 40, 180, 64), panel, 4000));
    edit.SetFocus();
    Pump();
    PressKey(0xDD);
    PressKey('P');
    CString typed;
    edit.GetWindowText(typed);
    EXPECT_EQ(typed, CString(u"]p"));
    EXPECT_EQ(pDoc->m_CurrentBrush.m_ID, 1u);
    EXPECT_FALSE(pDoc->m_DisplayUserPassability);

    pView->SetFocus();
    Pump();
    PressKey(0xDD);
    EXPECT_EQ(pDoc->m_CurrentBrush.m_ID, 2u);
    edit.DestroyWindow();
}

// Adjust Game Camera puts the eye at the distance and the angle above the horizon, south of the kept target.
TEST_F(ViewCommandTest, AdjustGameCameraPutsTheEyeAtDistanceAndAngle)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CRasterView* pView = pDoc->m_pRasterView;
    const V_Vector target(20.0f, 30.0f, 4.0f);
    pView->m_ViewCamera.SetLookAt(V_Vector(0.0f, 0.0f, 50.0f), target, V_Vector(0.0f, 0.0f, 1.0f));
    g_pMainFrame->AdjustGameCamera(50.0f, 45.0f);
    const V_Vector offset = Eye(*pView) - Target(*pView);
    EXPECT_NEAR(offset.x, 0.0f, 1e-3f);
    EXPECT_NEAR(offset.y, -35.36f, 1e-2f);
    EXPECT_NEAR(offset.z, 35.36f, 1e-2f);
    EXPECT_EQ(Target(*pView).x, target.x);
    EXPECT_EQ(Target(*pView).y, target.y);
}

// The 4:3 area of a frame buffer: rows above and below for a tall one, and columns beside a wide one, which no
// viewport may leave.
TEST(MainFrameForcedAspect, KeepsFourToThreeInsideTheFrameBuffer)
{
    struct Case
    {
        int width, height;
        CRect area;
    };
    const Case cases[] = {
        {800, 800, CRect(0, 100, 800, 700)},
        {800, 600, CRect(0, 0, 800, 600)},
        {1200, 600, CRect(200, 0, 1000, 600)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(CMainFrame::GetForcedAspectViewport(c.width, c.height), c.area);
    }
}

// The layer switch keeps the camera's clearance over the ground, moves the document, the level and the menu to
// the other layer, and comes back.
TEST_F(ViewCommandTest, TheLayerSwitchKeepsTheClearanceAndComesBack)
{
    CMedDoc* pDoc = StartOnLevel(true);
    ASSERT_NE(pDoc, nullptr);
    ASSERT_NE(pDoc->m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_BOTTOM), nullptr);
    CRasterView* pView = pDoc->m_pRasterView;
    const auto ground = [pDoc](uint32_t layer, float x, float y)
    { return pDoc->m_TerrainManager.GetHeight(layer, x, y); };
    const V_Vector eye(20.0f, 10.0f, ground(V_TERRAIN_LAYER_TOP, 20.0f, 10.0f) + 30.0f);
    pView->m_ViewCamera.SetLookAt(eye, V_Vector(20.0f, 30.0f, 0.0f), V_Vector(0.0f, 0.0f, 1.0f));
    pDoc->m_CurrentSlopeNodeSetName = u"Set 1";

    // The backquote over the view is the frame's switch.
    pView->SetFocus();
    Pump();
    PressKey(0xC0);
    EXPECT_EQ(pDoc->m_CurrentTerrainLayer, V_TERRAIN_LAYER_BOTTOM);
    EXPECT_EQ(pDoc->m_LevelSystem.m_ActiveTerrainLayer, V_TERRAIN_LAYER_BOTTOM);
    EXPECT_TRUE(IsChecked(ID_EDIT_DUNGEON));
    EXPECT_TRUE(pDoc->m_CurrentSlopeNodeSetName.IsEmpty());
    EXPECT_NEAR(Eye(*pView).z, ground(V_TERRAIN_LAYER_BOTTOM, 20.0f, 10.0f) + 30.0f, 1e-3f);
    EXPECT_NEAR(Target(*pView).z, ground(V_TERRAIN_LAYER_BOTTOM, 20.0f, 30.0f), 1e-3f);

    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_DUNGEON);
    EXPECT_EQ(pDoc->m_CurrentTerrainLayer, V_TERRAIN_LAYER_TOP);
    EXPECT_FALSE(IsChecked(ID_EDIT_DUNGEON));
    EXPECT_NEAR(Eye(*pView).z, eye.z, 1e-3f);
}

// The sample level has an effect, a decal and a sound on each layer and a pond on the top one. A layer switch shows
// only the new layer's; switching back shows the first layer's again.
TEST_F(ViewCommandTest, TheLayerSwitchShowsOnlyTheNewLayersEffectsDecalsSoundsAndLakes)
{
    WriteSampleLevel();
    ASSERT_TRUE(StartEditor({}, m_Data.Path(u"Sample.hvm")));
    StopFrameLoop();
    CMedDoc* pDoc = g_pMainFrame->m_pDoc;
    ASSERT_TRUE(pDoc->m_IsLevelLoaded);
    Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;

    // Per kind, how many items each layer has; every item shows exactly when it is on the current layer.
    const auto expectOnlyLayer = [&](uint32_t current)
    {
        SCOPED_TRACE(testing::Message() << "current layer " << current);
        ASSERT_EQ(pDoc->m_CurrentTerrainLayer, current);
        struct Kind
        {
            const char* name;
            uint32_t count[2] = {};
        } kinds[4] = {{"effect"}, {"decal"}, {"sound"}, {"lake"}};
        const auto check = [&](Kind& kind, uint32_t layer, bool shown)
        {
            ASSERT_LT(layer, 2u) << kind.name;
            ++kind.count[layer];
            EXPECT_EQ(shown, layer == current) << kind.name << " of layer " << layer;
        };
        for (auto* node = hub.m_EffectManager.GetItems().GetHeadNode(); node; node = node->next)
        {
            const V_EffectManager::EffectNode hEffect = static_cast<Editor_Effect*>(node->element)->GetEngineEffect();
            ASSERT_TRUE(hEffect != nullptr && hEffect->element != nullptr);
            check(kinds[0], node->element->GetTerrainLayer(), hEffect->element->m_IsEnabled);
        }
        for (auto* node = hub.m_DecalManager.GetItems().GetHeadNode(); node; node = node->next)
        {
            const V_Decal* pDecal = static_cast<Editor_Decal*>(node->element)->GetActualDecal();
            ASSERT_NE(pDecal, nullptr);
            check(kinds[1], node->element->GetTerrainLayer(), pDecal->m_IsDrawnThisFrame);
        }
        for (auto* node = pDoc->m_SoundManager.GetItems().GetHeadNode(); node; node = node->next)
            check(kinds[2], node->element->GetTerrainLayer(), static_cast<Editor_Sound*>(node->element)->IsPlaying());
        for (auto* node = pDoc->m_WaterManager.GetUsedList().GetHeadNode(); node; node = node->next)
            if (const V_Water* pWater = node->element->GetWaterObject())
                check(kinds[3], node->element->GetTerrainLayer(), pWater->IsVisible());
        for (const Kind& kind : kinds)
            EXPECT_GE(kind.count[V_TERRAIN_LAYER_TOP], 1u) << kind.name;
        for (const Kind& kind : {kinds[0], kinds[1], kinds[2]})
            EXPECT_GE(kind.count[V_TERRAIN_LAYER_BOTTOM], 1u) << kind.name;
    };

    // (A decal's flag is also the frame's culling: the frame loop is stopped, so only the switch sets it.)
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_DUNGEON);
    expectOnlyLayer(V_TERRAIN_LAYER_BOTTOM);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_DUNGEON);
    expectOnlyLayer(V_TERRAIN_LAYER_TOP);
}

TEST_F(ViewCommandTest, WithoutABottomLayerTheSwitchDoesNothing)
{
    CMedDoc* pDoc = StartOnLevel(false);
    ASSERT_NE(pDoc, nullptr);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_DUNGEON);
    EXPECT_EQ(pDoc->m_CurrentTerrainLayer, V_TERRAIN_LAYER_TOP);
    EXPECT_FALSE(IsChecked(ID_EDIT_DUNGEON));
}

// Each switch inverts its option; the items with a check follow, and opening the menu bar checks them again
// from the options however they were changed.
TEST_F(ViewCommandTest, SwitchesInvertTheirOptionAndTheMenuChecksFollow)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    struct Case
    {
        const char* name;
        UINT command;
        bool CMedDoc::*flag;
        bool checks;
    };
    const Case cases[] = {
        {"water", ID_SHOW_WATER, &CMedDoc::m_ShowWater, true},
        {"animate", ID_ANIMATE_WORLD, &CMedDoc::m_AnimateWorld, true},
        {"locked items", ID_SHOW_LOCKED_ITEMS, &CMedDoc::m_ShowLockedItems, true},
        {"cylinders", ID_SHOW_TRANS_LEVEL_CYLINDERS, &CMedDoc::m_ShowTransLevelCylinders, true},
        {"camera paths by Ctrl+P", ID_SHOW_CAMERA_PATHS_KEY, &CMedDoc::m_ShowCameraPaths, true},
        {"cloth", ID_SHOW_CLOTH, &CMedDoc::m_ShowCloth, false},
        {"grid", ID_SHOW_GRID, &CMedDoc::m_ShowGrid, false},
        {"brushes window", ID_SHOW_BRUSHES, &CMedDoc::m_ShowBrushesWindow, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool before = pDoc->*c.flag;
        const UINT item = c.command == ID_SHOW_CAMERA_PATHS_KEY ? ID_SHOW_CAMERA_PATHS : c.command;
        const bool checkedBefore = IsChecked(item);
        g_pMainFrame->SendMessage(WM_COMMAND, c.command);
        EXPECT_EQ(pDoc->*c.flag, !before);
        if (c.checks)
            EXPECT_EQ(IsChecked(item), !before);
        else
            EXPECT_EQ(IsChecked(item), checkedBefore);
    }
    // Cloth's check shows its option only when the bar is entered again.
    pDoc->m_ShowCloth = true;
    pDoc->m_ShowWater = false;
    g_pMainFrame->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(g_pMainFrame->GetMenu()->GetSafeHmenu()));
    EXPECT_TRUE(IsChecked(ID_SHOW_CLOTH));
    EXPECT_FALSE(IsChecked(ID_SHOW_WATER));

    g_pMainFrame->SendMessage(WM_COMMAND, ID_WIREFRAME);
    EXPECT_EQ(pDoc->m_FillMode, 2u);
    EXPECT_TRUE(IsChecked(ID_WIREFRAME));
    g_pMainFrame->SendMessage(WM_COMMAND, ID_WIREFRAME);
    EXPECT_EQ(pDoc->m_FillMode, 3u);
}

// The enabling rules of the menu's items; the bars' items stay enabled whether their bars show or not, so a bar
// closed by its own box comes back through its item.
TEST_F(ViewCommandTest, ItemsAreEnabledByTheirRules)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    struct Case
    {
        const char* name;
        UINT command;
        bool CMedDoc::*flag;
        bool flagValue;
        bool enabled;
    };
    const Case cases[] = {
        {"effect handles without effects", ID_SHOW_EFFECT_HANDLES, &CMedDoc::m_ShowEffects, false, false},
        {"effect handles with effects", ID_SHOW_EFFECT_HANDLES, &CMedDoc::m_ShowEffects, true, true},
        {"sound ranges without points", ID_SHOW_SOUND_RANGES, &CMedDoc::m_ShowSoundPoints, false, false},
        {"decals without models", ID_SHOW_OBJECT_DECALS, &CMedDoc::m_ShowObjectModels, false, false},
        {"shadows without models", ID_SHOW_STENCIL_SHADOWS, &CMedDoc::m_ShowObjectModels, false, false},
        {"4:3 in letterbox", ID_FORCE_ASPECT_RATIO, &CMedDoc::m_LetterboxMode, true, false},
        {"4:3 without letterbox", ID_FORCE_ASPECT_RATIO, &CMedDoc::m_LetterboxMode, false, true},
        {"tool bar hidden", ID_SHOW_TOOLBAR, &CMedDoc::m_ShowToolbar, false, true},
        {"Properties hidden", ID_SHOW_PROPERTIES, &CMedDoc::m_ShowProperties, false, true},
        {"markers hidden", ID_SHOW_MARKERS, &CMedDoc::m_ShowMarkers, false, true},
        {"batch checker", ID_BATCH_MAP_CHECKER, &CMedDoc::m_ShowGrid, false, false},
        {"camera boundaries on terrain", ID_SHOW_CAMERA_BOUNDARIES, &CMedDoc::m_ShowGrid, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pDoc->*c.flag = c.flagValue;
        EXPECT_EQ(IsEnabled(c.command), c.enabled);
    }
}

TEST_F(ViewCommandTest, ACameraWaypointTakesOnlyAFreeNameAndTheRenameIsOneUndoableStep)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CRasterView& view = *pDoc->m_pRasterView;
    auto* pPoint = V_NewObject<Editor_CameraPoint>(V_THIS_FILE, __LINE__);
    pPoint->m_Group = Editor_CameraPoint::kGroup;
    pPoint->SetGUID(pDoc->TakeNextGUID());
    pPoint->SetName(V_String(u"Camerapoint 3"));
    pDoc->m_CameraWaypoints.AddTail(pPoint);
    pDoc->m_UsedNames.Add(V_String(u"Camerapoint 3"), false);
    pDoc->m_UsedNames.Add(V_String(u"Gate"), false);
    const auto inUse = [pDoc](const char16_t* name)
    {
        uint32_t index = 0;
        return pDoc->m_UsedNames.Find(V_String(name), index);
    };
    const auto name = [pPoint]
    {
        V_String text;
        pPoint->GetName(text);
        return std::u16string(text.GetBuffer());
    };

    struct Case
    {
        const char* what;
        const char16_t* typed; // null: cancelled
        bool refused;
        const char16_t* result;
    };
    const Case cases[] = {
        {"cancelled", nullptr, false, u"Camerapoint 3"},
        {"the same name, padded", u"  Camerapoint 3 ", false, u"Camerapoint 3"},
        {"another item's name", u"Gate", true, u"Camerapoint 3"},
        {"a free name", u"North Gate", false, u"North Gate"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const uint32_t steps = pDoc->m_History.GetSize();
        AfxRunWhenModal(
            [&c](CWnd* dialog)
            {
                if (c.typed == nullptr)
                {
                    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                    return;
                }
                dialog->SetDlgItemText(IDC_EDITTEXT_TEXT, c.typed);
                dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
        if (c.refused)
            VorneTest::ExpectBox(u"Error", u"That name is already in use.", IDOK, MB_OK);
        view.OnCameraPointRenameRequest(*pPoint);
        EXPECT_EQ(name(), std::u16string(c.result));
        EXPECT_TRUE(inUse(c.result));
        EXPECT_TRUE(inUse(u"Gate"));
        EXPECT_EQ(pDoc->m_History.GetSize(), steps + (std::u16string(c.result) == u"North Gate" ? 1u : 0u));
    }
    EXPECT_FALSE(inUse(u"Camerapoint 3")) << "a rename frees the old name";

    pDoc->Undo();
    EXPECT_EQ(name(), u"Camerapoint 3");
    EXPECT_TRUE(inUse(u"Camerapoint 3"));
    EXPECT_FALSE(inUse(u"North Gate"));

    // Only camera waypoints are renamed this way: another point opens no dialog.
    pPoint->m_Group = -1;
    view.OnCameraPointRenameRequest(*pPoint);
    EXPECT_EQ(name(), u"Camerapoint 3");
}
