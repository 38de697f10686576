/*
 * Runs the editor's main window: it builds the splitter with the side panel and the 3D view, the
 * bars and the status panes, passes menu commands on to the document or to dialogs, and keeps the
 * window placement between runs. Two timers started in OnCreateClient drive OnTimer, which updates
 * sound, asks the view for frames and polls input. Code outside the class reaches the frame and
 * its document through g_pMainFrame and the free functions here; the pointer is set late in
 * OnCreate and cleared in OnDestroy, so it is null outside that span.
 */
#include "editor/shell/MainFrame.h"

#include "editor/cameras/CameraBoundaryDialog.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lights/ShadowPropertyDialog.h"
#include "editor/resources/EditorResources.h"
#include "editor/resources/LevelDialogResources.h"
#include "editor/resources/LightDialogResources.h"
#include "editor/resources/TileSetResources.h"
#include "editor/shell/ObjectViewPlace.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Input/V_Input.h"
#include "V_Sound/V_SoundEffectManager.h"
#include "V_Sound/V_SoundEventManager.h"
#include "V_Sound/V_SoundManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"
#include "win32/Win32Profile.h"
#include "win32/Win32Time.h"

#include <algorithm>

CMainFrame* g_pMainFrame = nullptr;

namespace
{
constexpr const char16_t* kSection = u"MainFrameSettings";
// The key-down message of an input method's composed key, filtered like WM_KEYDOWN.
constexpr UINT kImeKeyDown = 0x109;

// The tool bar, in order; ID_SEPARATOR is a gap. Images of bitmap 280 go to the buttons in order.
constexpr UINT kToolBarButtons[] = {ID_EDIT_TERRAIN,       ID_EDIT_LAKES,
                                    ID_EDIT_PASSABILITY,   ID_PLACE_OBJECTS,
                                    ID_EDIT_LIGHTING,      ID_PLACE_SOUNDS,
                                    ID_PLACE_MARKERS,      ID_PLACE_CAMERA_PLANES,
                                    ID_SEPARATOR,          ID_ANIMATE_WORLD,
                                    ID_SEPARATOR,          ID_SELECTION_TOGGLE,
                                    ID_EDIT_TRAPS,         ID_EDIT_UNIT_MOVEMENT_PATHS,
                                    ID_EDIT_MONSTER_SPAWNS};

// The leading separator makes pane 0 the message pane, so mode, depth and position are panes 1 to
// 3, the ones OnCreate fills with a placeholder.
constexpr UINT kIndicators[] = {ID_SEPARATOR, IDS_MODE_PANE, IDS_DEPTH_PANE, IDS_POSITION_PANE};

// Where the dock layout is kept between runs.
constexpr const char16_t* kBarsSection = u"MainFrameBars";

} // namespace

BEGIN_MESSAGE_MAP(CMainSplitterWnd, CSplitterWnd)
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CMainSplitterWnd::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // A double click on the splitter fits the left column to the panel's content: it measures the
    // scroll range and the child controls and takes the wider of the two.
    CWnd* panel = GetPane(0, 0);
    if (panel == nullptr)
    {
        CSplitterWnd::OnLButtonDblClk(nFlags, point);
        return;
    }
    // Narrow first, so the panel's scroll ranges tell its whole content.
    SetColumnInfo(0, 20, 0);
    RecalcLayout();
    int minimum = 0;
    int maximum = 0;
    panel->GetScrollRange(SB_HORZ, &minimum, &maximum);
    // The scroll range counts its last position, so a maximum of 219 means 220 pixels.
    int width = maximum + 1;
    if (CWnd* first = panel->GetWindow(GW_CHILD))
    {
        CWnd* control = first;
        // GetNextDlgGroupItem goes round the group in a circle, so the walk ends when it is back
        // at the first control; without that test it would not stop.
        do
        {
            CRect rect;
            control->GetClientRect(&rect);
            control->MapWindowPoints(panel, &rect);
            // The rectangle is in the panel's coordinates by now, so its right edge is the width
            // the control needs; 2 pixels are left as a margin.
            width = std::max(width, static_cast<int>(rect.right) + 2);
            control = panel->GetNextDlgGroupItem(control);
        } while (control != nullptr && control != first);
    }
    SCROLLINFO vertical = {};
    vertical.cbSize = sizeof(vertical);
    // A page smaller than the range means the vertical scroll bar is needed. Its width is added so
    // that it does not take room from the controls.
    if (panel->GetScrollInfo(SB_VERT, &vertical, SIF_ALL) && vertical.nMax != vertical.nMin && vertical.nPage != 0 &&
        static_cast<int>(vertical.nPage) < vertical.nMax - vertical.nMin)
        width += ::GetSystemMetrics(SM_CXVSCROLL);
    SetColumnInfo(0, width, 0);
    RecalcLayout();
    CSplitterWnd::OnLButtonDblClk(nFlags, point);
}

IMPLEMENT_DYNCREATE(CMainFrame, COXFrameWndSizeDock)

BEGIN_MESSAGE_MAP(CMainFrame, COXFrameWndSizeDock)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_ENDSESSION()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_ACTIVATEAPP()
ON_WM_SETFOCUS()
ON_WM_INITMENU()
ON_COMMAND(ID_GOTO_MAP_CENTER, OnGotoMapCenter)
ON_COMMAND(ID_EDIT_DUNGEON, OnEditDungeon)
ON_COMMAND(ID_SWITCH_TERRAIN_LAYER, OnEditDungeon)
ON_COMMAND(ID_GAME_CAMERA, OnGameCamera)
ON_COMMAND(ID_LOCK_IN_GAME_CAMERA, OnLockInGameCamera)
ON_COMMAND(ID_FORCE_ASPECT_RATIO, OnForceAspectRatio)
ON_COMMAND(ID_WIREFRAME, OnWireframe)
ON_COMMAND(ID_SHOW_HISTORY, OnShowHistory)
ON_COMMAND(ID_PROGRAM_OPTIONS, OnProgramOptions)
ON_COMMAND(ID_CALCULATE_SHADOWS, OnCalculateShadows)
ON_COMMAND(ID_CAMERA_BOUNDARIES, OnCameraBoundaries)
ON_COMMAND(ID_SHOW_HYPERTERRAIN, OnShowHyperTerrain)
ON_COMMAND_RANGE(ID_ANIMATE_WORLD, ID_ANIMATE_WORLD, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_CLOUDS, ID_SHOW_CLOUDS, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_GRASS, ID_SHOW_GRASS, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_WATER, ID_SHOW_WATER, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_LIGHT_RANGES, ID_SHOW_LIGHT_RANGES, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_LOCKED_ITEMS, ID_SHOW_LOCKED_ITEMS, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_SKY, ID_SHOW_SKY, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_WALKABLE_MESHES, ID_SHOW_WALKABLE_MESHES, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_TRAPS, ID_SHOW_TRAPS, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_SPAWNS, ID_SHOW_SPAWNS, OnViewToggle)
ON_COMMAND_RANGE(ID_DRAW_TERRAIN_WIREFRAME, ID_DRAW_TERRAIN_WIREFRAME, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_CAMERA_BOUNDARIES, ID_SHOW_CAMERA_BOUNDARIES, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_CAMERA_PATHS, ID_SHOW_CAMERA_PATHS, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_CAMERA_PATHS_KEY, ID_SHOW_CAMERA_PATHS_KEY, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_CAMERA_MESH, ID_SHOW_CAMERA_MESH, OnViewToggle)
ON_COMMAND_RANGE(ID_DRAW_CAMERA_MESH_WIREFRAME, ID_DRAW_CAMERA_MESH_WIREFRAME, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_EFFECTS, ID_SHOW_EFFECTS, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_EFFECT_HANDLES, ID_SHOW_EFFECT_HANDLES, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_MARKERS, ID_SHOW_MARKERS, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_MARKER_RADII, ID_SHOW_MARKER_RADII, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_TRANS_LEVEL_CYLINDERS, ID_SHOW_TRANS_LEVEL_CYLINDERS, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_OBJECT_DECALS, ID_SHOW_OBJECT_DECALS, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_OBJECT_MODELS, ID_SHOW_OBJECT_MODELS, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_STENCIL_SHADOWS, ID_SHOW_STENCIL_SHADOWS, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_CLOTH, ID_SHOW_CLOTH, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_SOUND_POINTS, ID_SHOW_SOUND_POINTS, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_SOUND_RANGES, ID_SHOW_SOUND_RANGES, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_BORDERS, ID_SHOW_BORDERS, OnViewToggle)
ON_COMMAND_RANGE(ID_RIPPLE_WATER, ID_RIPPLE_WATER, OnViewToggle)
ON_COMMAND_RANGE(ID_LETTERBOX_MODE, ID_LETTERBOX_MODE, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_GRID, ID_SHOW_GRID, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_NORMALS, ID_SHOW_NORMALS, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_QUADTREE, ID_SHOW_QUADTREE, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_PREVIEW_WINDOW, ID_SHOW_PREVIEW_WINDOW, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_MINIMAP_WINDOW, ID_SHOW_MINIMAP_WINDOW, OnViewToggle)
ON_COMMAND_RANGE(ID_SHOW_BRUSHES, ID_SHOW_BRUSHES, OnViewToggle)
ON_UPDATE_COMMAND_UI(ID_ANIMATE_WORLD, OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_SHOW_EFFECT_HANDLES, OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_SHOW_SOUND_RANGES, OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_SHOW_OBJECT_DECALS, OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_SHOW_STENCIL_SHADOWS, OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_FORCE_ASPECT_RATIO, OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_SHOW_MARKERS, OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_CAMERA_BOUNDARIES, OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_SHOW_CAMERA_BOUNDARIES, OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_SWITCH_TILESETS, OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_BATCH_MAP_CHECKER, OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_SHOW_STATS, OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_SHOW_TOOLBAR, OnUpdateViewCommand)
ON_UPDATE_COMMAND_UI(ID_SHOW_PROPERTIES, OnUpdateViewCommand)

ON_COMMAND(ID_SHOW_TOOLBAR, OnShowToolbar)
ON_COMMAND(ID_SHOW_PROPERTIES, OnShowProperties)
ON_COMMAND(ID_ENVIRONMENT_SETTINGS, OnEnvironmentSettings)
ON_COMMAND(ID_LEVEL_SETTINGS, OnLevelSettings)
ON_COMMAND(ID_PLAYER_SETTINGS, OnPlayerSettings)
ON_COMMAND(ID_IMPORT_MARKERS, OnImportMarkers)
ON_COMMAND(ID_EXPORT_MARKERS, OnExportMarkers)
ON_COMMAND(ID_IMPORT_CAMERA_PATHS, OnImportCameraPaths)
ON_COMMAND(ID_EXPORT_CAMERA_PATHS, OnExportCameraPaths)
ON_COMMAND(ID_IMPORT_SOUNDS, OnImportSounds)
ON_COMMAND(ID_EXPORT_SOUNDS, OnExportSounds)
ON_COMMAND(ID_IMPORT_CAMERA_BOUNDARIES, OnImportCameraBoundaries)
ON_COMMAND(ID_EXPORT_CAMERA_BOUNDARIES, OnExportCameraBoundaries)
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_COMMAND(ID_SAVE_OBJECT_STATS, OnSaveObjectStats)
ON_COMMAND(ID_CLEAR_SHADOWS, OnClearShadows)
ON_COMMAND(ID_HELP_CONTENTS, OnHelp)
ON_COMMAND(ID_SWITCH_TILESETS, OnSwitchTilesets)
ON_COMMAND(ID_SWITCH_TILESETS_DIALOG, OnSwitchTilesetsDialog)
ON_UPDATE_COMMAND_UI(ID_SWITCH_TILESETS_DIALOG, OnUpdateViewCommand)
ON_COMMAND(ID_EDIT_TERRAIN, OnEditTerrain)
ON_COMMAND(ID_EDIT_LAKES, OnEditLakes)
ON_COMMAND(ID_EDIT_PASSABILITY, OnEditPassability)
ON_COMMAND(ID_PLACE_OBJECTS, OnPlaceObjects)
ON_COMMAND(ID_EDIT_LIGHTING, OnEditLighting)
ON_COMMAND(ID_PLACE_SOUNDS, OnPlaceSounds)
ON_COMMAND(ID_PLACE_MARKERS, OnPlaceMarkers)
ON_COMMAND(ID_PLACE_CAMERA_PLANES, OnPlaceCameraPlanes)
ON_COMMAND(ID_EDIT_TRAPS, OnEditTraps)
ON_COMMAND(ID_EDIT_UNIT_MOVEMENT_PATHS, OnEditUnitMovementPaths)
ON_COMMAND(ID_EDIT_MONSTER_SPAWNS, OnEditMonsterSpawns)
ON_UPDATE_COMMAND_UI(ID_EDIT_TERRAIN, OnUpdateEditModeButton)
ON_UPDATE_COMMAND_UI(ID_EDIT_LAKES, OnUpdateEditModeButton)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASSABILITY, OnUpdateEditModeButton)
ON_UPDATE_COMMAND_UI(ID_PLACE_OBJECTS, OnUpdateEditModeButton)
ON_UPDATE_COMMAND_UI(ID_EDIT_LIGHTING, OnUpdateEditModeButton)
ON_UPDATE_COMMAND_UI(ID_PLACE_SOUNDS, OnUpdateEditModeButton)
ON_UPDATE_COMMAND_UI(ID_PLACE_MARKERS, OnUpdateEditModeButton)
ON_UPDATE_COMMAND_UI(ID_PLACE_CAMERA_PLANES, OnUpdateEditModeButton)
ON_UPDATE_COMMAND_UI(ID_EDIT_TRAPS, OnUpdateEditModeButton)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNIT_MOVEMENT_PATHS, OnUpdateEditModeButton)
ON_UPDATE_COMMAND_UI(ID_EDIT_MONSTER_SPAWNS, OnUpdateEditModeButton)
ON_COMMAND(ID_SELECTION_TOGGLE, OnSelectionToggle)
ON_UPDATE_COMMAND_UI(ID_SELECTION_TOGGLE, OnUpdateSelectionToggle)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame()
{
    // PreTranslateMessage relays messages to the tool tip only while this is set.
    m_ToolTipsAdded = false;
    // Nothing may reach a frame that is gone.
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

void CMainFrame::OnEnvironmentSettings()
{
    // This dialog is a member, as are the level and player dialogs below, so the object and its
    // fields outlive one showing. The shadow and camera boundary dialogs are built anew for each
    // command.
    m_EnvironmentDlg.DoModal();
}

void CMainFrame::OnLevelSettings()
{
    m_LevelPropsDlg.DoModal();
}

void CMainFrame::OnPlayerSettings()
{
    m_PlayerPropsDlg.DoModal();
}

void CMainFrame::OnCalculateShadows()
{
    CShadowPropertyDialog dialog(this);
    dialog.DoModal();
    // The mini map is refreshed however the dialog was closed, but only while it is shown.
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc != nullptr && pDoc->m_ShowMiniMapWindow && pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->RefreshMiniMap(*pDoc);
}

void CMainFrame::OnCameraBoundaries()
{
    CCameraBoundaryDialog dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnDestroy()
{
    // Cleared before the base class takes the window down, so that ReflectBarVisibility ignores
    // the bars hiding during the teardown and does not record them as switched off by the user.
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
    COXFrameWndSizeDock::OnDestroy();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // The stored values have to be read before the window exists, because size and position go
    // into the creation structure. Without a usable placement the structure is passed on as it
    // came.
    LoadWindowSettings();
    MainFramePlacement& saved = m_SavedPlacement;
    const int width = saved.right - saved.left;
    const int height = saved.bottom - saved.top;
    // A placement without a size is none at all.
    if (saved.showCmd != -1 && width > 0 && height > 0)
    {
        // The show state goes to the application, whose m_nCmdShow is used for the first showing
        // of the main window; the structure itself carries only the rectangle.
        CWinApp* pApp = AfxGetApp();
        V_ASSERT(pApp);
        if (pApp != nullptr)
            pApp->m_nCmdShow = saved.showCmd;
        cs.cx = width;
        cs.cy = height;
        RECT work = {};
        ::GetWorkArea(&work);
        // GetWindowPlacement gives the normal position relative to the work area, while the
        // creation structure takes screen coordinates. With a task bar 40 pixels wide on the left,
        // a saved left of 100 becomes 140. The offset is added to m_SavedPlacement itself, so
        // stored values must be loaded again, as above, before this runs a second time.
        saved.left += work.left;
        saved.top += work.top;
        // At least an icon's size of the window stays within the right and lower edges of the
        // primary screen: with a width of 1920 and icons of 32, x is at most 1888.
        cs.x = std::min(saved.left, ::GetSystemMetrics(SM_CXSCREEN) - ::GetSystemMetrics(SM_CXICON));
        cs.y = std::min(saved.top, ::GetSystemMetrics(SM_CYSCREEN) - ::GetSystemMetrics(SM_CYICON));
        // A window that would lie off every screen (a display since removed) comes back onto the work area.
        const bool offScreen =
            cs.x + cs.cx <= work.left || cs.y + cs.cy <= work.top || cs.x >= work.right || cs.y >= work.bottom;
        if (offScreen)
        {
            // std::clamp needs an upper bound that is not below the lower one, which the inner
            // maximum ensures. For a work area from 0 to 1920 and a window 2200 wide, the right
            // edge less the width is -280, so the bound becomes 0 and the window starts at the
            // left edge.
            cs.x = std::clamp(cs.x, static_cast<int>(work.left), std::max<int>(work.left, work.right - cs.cx));
            cs.y = std::clamp(cs.y, static_cast<int>(work.top), std::max<int>(work.top, work.bottom - cs.cy));
        }
    }
    return COXFrameWndSizeDock::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    // The base call reaches OnCreateClient, so the splitter and both views exist before any bar is
    // made.
    if (COXFrameWndSizeDock::OnCreate(lpcs) == -1)
        return -1;

    // Returning -1 from here makes the creation of the window fail.
    if (!m_StatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | SBARS_SIZEGRIP, AFX_IDW_STATUS_BAR) ||
        !m_StatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;

    const bool ret_val = m_ToolBar.CreateEx(this, TBSTYLE_FLAT,
                                            WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_SIZE_FIXED |
                                                CBRS_TOOLTIPS | CBRS_FLYBY,
                                            CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR);
    V_ASSERT(ret_val);

    if (!m_PropertiesBar.Create(this, u"Properties", IDW_PROPERTIESBAR,
                                WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_SIZE_DYNAMIC, CRect(0, 0, 220, 200)))
        return -1;

    m_ToolBar.LoadBitmap(IDB_MAINTOOLBAR);
    m_ToolBar.SetSizes(CSize(MAINTOOLBAR_BUTTON_WIDTH, MAINTOOLBAR_BUTTON_HEIGHT),
                       CSize(MAINTOOLBAR_IMAGE_SIZE, MAINTOOLBAR_IMAGE_SIZE));
    // Image and button sizes are set before this; the separators in the table take no image, so
    // the button after a gap uses the next one.
    m_ToolBar.SetButtons(kToolBarButtons, static_cast<int>(std::size(kToolBarButtons)));

    // Each bar and the frame must allow docking before DockControlBar can place a bar. The tool
    // bar may only go to the top, the properties bar to any side.
    m_ToolBar.EnableDocking(CBRS_ALIGN_TOP);
    m_PropertiesBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_ToolBar);
    DockControlBar(&m_PropertiesBar, AFX_IDW_DOCKBAR_RIGHT);
    TabDockControlBar(&m_PropertiesBar, AFX_IDW_DOCKBAR_RIGHT);

    for (int pane = 1; pane <= 3; ++pane)
        m_StatusBar.SetPaneText(pane, u"_");

    // Needs the finished tool bar, as the tips are placed over the buttons' rectangles.
    AddToolTips(this, MAINTOOLBAR_BUTTON_WIDTH, MAINTOOLBAR_BUTTON_HEIGHT);

    // Set only now that the bars are built and docked: ReflectBarVisibility does nothing while
    // this is null, so showing them for the first time does not change the document's flags.
    g_pMainFrame = this;
    // The bars where the last run left them.
    LoadBarState(kBarsSection);
    RecalcLayout();

    CRect client;
    GetClientRect(&client);
    // The parts are given by their right edges, not their widths. In a client area 1200 wide the
    // first three are 100 pixels each and the last takes the remaining 900.
    const int parts[] = {100, 200, 300, static_cast<int>(client.right)};
    m_StatusBar.GetStatusBarCtrl().SetParts(static_cast<int>(std::size(parts)), parts);
    return 0;
}

void CMainFrame::AddToolTips(CWnd* pFrame, int buttonWidth, int buttonHeight)
{
    // The tool tip control can be created only once, so a second call does nothing.
    if (m_ToolTipsAdded)
        return;
    m_ToolTipsAdded = true;
    m_ToolTip.Create(pFrame);
    m_ToolTip.Activate(TRUE);
    // Every button gets the tip of its command's string (the part after the line break), over the button itself.
    UINT tool = 1;
    for (int index = 0; index < m_ToolBar.GetCount(); ++index)
    {
        const UINT command = m_ToolBar.GetItemID(index);
        std::u16string text;
        // A button whose command has no string gets no tip.
        if (command == ID_SEPARATOR || !AfxLoadString(command, text))
            continue;
        CRect rect;
        m_ToolBar.GetItemRect(index, &rect);
        // An empty rectangle would never be hit by the cursor, so the size passed in is used
        // instead.
        if (rect.IsRectEmpty())
            rect = CRect(0, 0, buttonWidth, buttonHeight);
        // For "Edit lakes\nLakes" the tip is "Lakes". Without a line break find returns npos, and
        // npos + 1 wraps to 0, so the whole string is used. The numbers start at 1 because MFC
        // wants a tool with a rectangle to have an ID other than 0.
        m_ToolTip.AddTool(&m_ToolBar, text.substr(text.find(u'\n') + 1).c_str(), &rect, tool++);
    }
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // One row and two columns: the panel in column 0 and the 3D view in column 1. A static
    // splitter needs a view in every pane before it is shown.
    m_Splitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST);
    m_Splitter.CreateView(0, 1, RUNTIME_CLASS(CRasterView), CSize(0, 20), pContext);
    m_Splitter.CreateView(0, 0, RUNTIME_CLASS(CObjectViewPlace), CSize(MAINFRAME_PANEL_WIDTH, 0), pContext);
    m_Splitter.SetColumnInfo(0, MAINFRAME_PANEL_WIDTH, 0);
    // OnTimer tells the two timers apart by ID: one steps the world, the other polls input.
    // Windows raises an interval of 1 ms to its minimum of 10 ms.
    m_Timer5 = SetTimer(MAINFRAME_TIMER_WORLD, 1, nullptr);
    m_Timer6 = SetTimer(MAINFRAME_TIMER_INPUT, 1, nullptr);
    return TRUE;
}

void CMainFrame::ActivateFrame(int nCmdShow)
{
    // -1 is MFC's default show command. With no active document the frame is not shown for it; an
    // explicit command goes through.
    if (nCmdShow == -1 && GetActiveDocument() == nullptr)
        return;
    COXFrameWndSizeDock::ActivateFrame(nCmdShow);
}

void CMainFrame::LoadWindowSettings()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    // The member's present value serves as the default, so an entry that is not stored leaves the
    // member as it is.
    auto read = [app](const char16_t* name, int32_t value)
    { return static_cast<int32_t>(app->GetProfileInt(kSection, name, value)); };
    m_SavedPlacement.showCmd = read(u"WindowStatus", m_SavedPlacement.showCmd);
    m_SavedPlacement.left = read(u"WindowLeft", m_SavedPlacement.left);
    m_SavedPlacement.top = read(u"WindowTop", m_SavedPlacement.top);
    m_SavedPlacement.right = read(u"WindowRight", m_SavedPlacement.right);
    m_SavedPlacement.bottom = read(u"WindowBottom", m_SavedPlacement.bottom);
}

// Writes m_SavedPlacement as it stands, so SaveFrameAndDocumentSettings has to fill it from the
// window first.
void CMainFrame::SaveWindowSettings()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    app->WriteProfileInt(kSection, u"WindowStatus", m_SavedPlacement.showCmd);
    app->WriteProfileInt(kSection, u"WindowLeft", m_SavedPlacement.left);
    app->WriteProfileInt(kSection, u"WindowTop", m_SavedPlacement.top);
    app->WriteProfileInt(kSection, u"WindowRight", m_SavedPlacement.right);
    app->WriteProfileInt(kSection, u"WindowBottom", m_SavedPlacement.bottom);
}

void CMainFrame::OnClose()
{
    // Saved before the base handler, which may destroy the window and with it the placement and
    // the active document. The settings are therefore kept even when the user then cancels the
    // close.
    SaveFrameAndDocumentSettings();
    COXFrameWndSizeDock::OnClose();
}

void CMainFrame::OnEndSession(BOOL bEnding)
{
    // The session ends without a close: what a close keeps is kept now, and the level is let go unsaved.
    if (bEnding)
        SaveFrameAndDocumentSettings();
    COXFrameWndSizeDock::OnEndSession(bEnding);
}

void CMainFrame::SaveFrameAndDocumentSettings()
{
    auto* pDoc = static_cast<CMedDoc*>(GetActiveDocument());
    V_ASSERT(pDoc);
    // The hint object is a small number cast to a pointer, as in the other UpdateAllViews calls
    // here. A view must compare it or cast it back and must not follow it.
    if (pDoc != nullptr)
        pDoc->UpdateAllViews(nullptr, 9, reinterpret_cast<CObject*>(static_cast<uintptr_t>(7)));
    // GetWindowPlacement fails unless the length is set. It gives the normal rectangle even for a
    // maximized window, so the next run can open maximized and still return to the former size.
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    if (GetWindowPlacement(&placement))
    {
        m_SavedPlacement.showCmd = static_cast<int32_t>(placement.showCmd);
        m_SavedPlacement.left = placement.rcNormalPosition.left;
        m_SavedPlacement.top = placement.rcNormalPosition.top;
        m_SavedPlacement.right = placement.rcNormalPosition.right;
        m_SavedPlacement.bottom = placement.rcNormalPosition.bottom;
    }
    {
        // Some fifty settings: one safe save of the file, not one each.
        Win32ProfileBatch batch;
        // Frame values, bar layout and document settings are all written while the batch is open;
        // a write placed after Commit would not be part of it.
        SaveWindowSettings();
        SaveBarState(kBarsSection);
        if (pDoc != nullptr)
            pDoc->SaveSettings();
        if (!batch.Commit())
            CMedDoc::ReportSettingsNotSaved();
    }
}

void CMainFrame::OnShowToolbar()
{
    ToggleBar(m_ToolBar, &CMedDoc::m_ShowToolbar, ID_SHOW_TOOLBAR, 0);
}

void CMainFrame::OnShowProperties()
{
    ToggleBar(m_PropertiesBar, &CMedDoc::m_ShowProperties, ID_SHOW_PROPERTIES, AFX_IDW_DOCKBAR_RIGHT);
}

void CMainFrame::OnImportMarkers() { RunDocumentCommand(&CMedDoc::ImportMarkers); }
void CMainFrame::OnExportMarkers() { RunDocumentCommand(&CMedDoc::ExportMarkers); }
void CMainFrame::OnImportCameraPaths() { RunDocumentCommand(&CMedDoc::ImportCameraPaths); }
void CMainFrame::OnExportCameraPaths() { RunDocumentCommand(&CMedDoc::ExportCameraPaths); }
void CMainFrame::OnImportSounds() { RunDocumentCommand(&CMedDoc::ImportSounds); }
void CMainFrame::OnExportSounds() { RunDocumentCommand(&CMedDoc::ExportSounds); }
void CMainFrame::OnImportCameraBoundaries() { RunDocumentCommand(&CMedDoc::ImportCameraBoundaries); }
void CMainFrame::OnExportCameraBoundaries() { RunDocumentCommand(&CMedDoc::ExportCameraBoundaries); }

// The import and export commands share this one null check. It uses the frame's own m_pDoc, so
// they work without an active view.
void CMainFrame::RunDocumentCommand(void (CMedDoc::*operation)())
{
    if (m_pDoc != nullptr)
        (m_pDoc->*operation)();
}

// The flag is passed as a pointer to member, which lets one method serve both bars. Document and
// menu are looked up before anything changes, so if either is absent, flag, check mark and bar
// stay in step.
void CMainFrame::ToggleBar(CControlBar& bar, bool CMedDoc::*flag, UINT command, UINT dockBar)
{
    auto* pDoc = static_cast<CMedDoc*>(GetActiveDocument());
    V_ASSERT(pDoc);
    if (pDoc == nullptr)
        return;
    CMenu* pTempMenu = GetMenu();
    V_ASSERT(pTempMenu);
    if (pTempMenu == nullptr)
        return;
    const bool show = !(pDoc->*flag);
    pDoc->*flag = show;
    pTempMenu->CheckMenuItem(command, MF_BYCOMMAND | (show ? MF_CHECKED : MF_UNCHECKED));
    // A bar comes back docked, and is docked before it hides so that it comes back there.
    if (show || bar.IsFloating())
        DockControlBar(&bar, dockBar);
    // The bar is changed at once, not delayed, so the layout that follows already counts with its
    // new state.
    ShowControlBar(&bar, show ? TRUE : FALSE, FALSE);
    RecalcLayout();
    pDoc->UpdateAllViews(nullptr, 9, reinterpret_cast<CObject*>(static_cast<uintptr_t>(4)));
}

// Brings the document's flag and the menu's check mark in line when a bar's window is shown or
// hidden by other means than the menu. A position change that carries neither flag, such as a move
// or a resize, is ignored.
void ReflectBarVisibility(const WINDOWPOS& pos, bool CMedDoc::*flag, UINT menuItem)
{
    const bool hidden = (pos.flags & SWP_HIDEWINDOW) != 0;
    const bool shown = (pos.flags & SWP_SHOWWINDOW) != 0;
    // The bars also show and hide while the frame is being built and taken down; only the running frame counts.
    CMainFrame* frame = g_pMainFrame;
    if ((!hidden && !shown) || frame == nullptr)
        return;
    auto* pDoc = static_cast<CMedDoc*>(frame->GetActiveDocument());
    V_ASSERT(pDoc);
    CMenu* pTempMenu = frame->GetMenu();
    V_ASSERT(pTempMenu);
    if (pDoc == nullptr || pTempMenu == nullptr)
        return;
    // One of the two flags is set at this point, so not shown means hidden.
    pDoc->*flag = shown;
    pTempMenu->CheckMenuItem(menuItem, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
}

// For callers that require a frame: a missing one raises an assertion. The result is still null
// when there is no active document or it is of another class, so callers check it.
CMedDoc* GetMainFrameDocument()
{
    V_ASSERT_MSG(g_pMainFrame, u"Window Pointer is NULL!");
    if (g_pMainFrame == nullptr)
        return nullptr;
    return dynamic_cast<CMedDoc*>(g_pMainFrame->GetActiveDocument());
}

// The quiet counterpart of GetMainFrameDocument: no assertion without a frame, and a fallback to
// the frame's m_pDoc. MFC finds the active document through the active view, so there may be none
// while the level is still open.
CMedDoc* FindMainFrameDocument()
{
    if (g_pMainFrame == nullptr)
        return nullptr;
    auto* pDoc = dynamic_cast<CMedDoc*>(g_pMainFrame->GetActiveDocument());
    return pDoc != nullptr ? pDoc : g_pMainFrame->m_pDoc;
}

void FocusToolWindow(CWnd* pWindow)
{
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The focus is moved only while the application is active, so that a tool window does not take
    // it from another program, and only if the window does not have it already.
    if (pWindow != nullptr && ::GetFocus() != pWindow->GetSafeHwnd() && pDoc->m_IsAppActive)
        pWindow->SetFocus();
}

void RedrawMainFrameView()
{
    // Does nothing without a frame or an active document, so a dialog may call it from a move
    // message at any time.
    auto* pDoc = g_pMainFrame != nullptr ? dynamic_cast<CMedDoc*>(g_pMainFrame->GetActiveDocument()) : nullptr;
    if (pDoc != nullptr)
        pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_VIEW, reinterpret_cast<CObject*>(RASTERVIEW_CODE_REDRAW));
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Input handling sees each message before the frame acts on it. Its result is not used, so it
    // cannot hold a message back; note that lParam comes first in its argument list.
    V_Input::OnWindowMessage(lParam, message, wParam);
    return COXFrameWndSizeDock::WindowProc(message, wParam, lParam);
}

bool CMainFrame::FocusIsTextField()
{
    const HWND focus = ::GetFocus();
    // Edit controls answer this query with DLGC_HASSETSEL, including the edit inside a combo box,
    // while buttons and list boxes do not. Asking the window works for subclassed edits too, where
    // a test of the class might not.
    return focus != nullptr && (::SendMessage(focus, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0;
}

// The base class translates the accelerators. Returning FALSE before it sends the key on to the
// focused window as ordinary input, so Ctrl+Z in an edit does not undo a step of the level.
BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    // A text field keeps its keys: the letters it types and the Ctrl keys it edits with. Over a panel's buttons,
    // lists and bars the keys are the menus', as they are over the 3D view.
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == kImeKeyDown) && FocusIsTextField())
        return FALSE;
    // The tip control learns of mouse movement only through the messages relayed here.
    if (m_ToolTipsAdded)
        m_ToolTip.RelayEvent(pMsg);
    return COXFrameWndSizeDock::PreTranslateMessage(pMsg);
}

LRESULT CMainFrame::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The cases only note the state; each message still goes on to the base class below.
    if (auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument()))
    {
        switch (message)
        {
        case WM_ENTERSIZEMOVE:
            pDoc->m_InSizeMove = true;
            break;
        case WM_EXITSIZEMOVE:
            // Cleared before the resize, so ResizeSwapChain already runs outside the drag. The
            // swap chain is resized here once, when the drag ends.
            pDoc->m_InSizeMove = false;
            if (pDoc->m_pRasterView != nullptr)
                pDoc->m_pRasterView->ResizeSwapChain();
            break;
        case WM_ENTERMENULOOP:
            m_MenuLoopActive = true;
            break;
        case WM_EXITMENULOOP:
            m_MenuLoopActive = false;
            break;
        default:
            break;
        }
    }
    return COXFrameWndSizeDock::DefWindowProc(message, wParam, lParam);
}

// Both timers come through here. The sound managers are updated on either, then the world timer
// steps the display and the input timer reads keys and mouse, and last comes the check for the
// cursor over the view.
void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    CRasterView* pView = pDoc != nullptr ? pDoc->m_pRasterView : nullptr;
    // An open message box keeps delivering timer messages. While an assertion with this title is
    // up, the ticks do nothing, so the failing code is not entered again beneath it.
    if (pView == nullptr || ::FindWindow(nullptr, u"Vorne Assertion") != nullptr)
        return;

    V_SoundManager::Update();
    V_SoundEffectManager::Update();
    V_SoundEventManager::Update();
    if (pDoc->m_EditMode == EDITMODE_SOUNDS)
        pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_VIEW, reinterpret_cast<CObject*>(RASTERVIEW_CODE_SOUNDS_TICK));

    if (nIDEvent == MAINFRAME_TIMER_WORLD)
    {
        // Runs the update handlers of the buttons on each world tick, without waiting for idle
        // time. FALSE leaves buttons that have no command handler enabled.
        m_ToolBar.OnUpdateCmdUI(this, FALSE);
        pView->PlayCameraPath(pDoc);
        if (pDoc->m_ShowWater && pDoc->m_AnimateWorld)
            pDoc->m_WaterManager.Animate(pDoc, GetTickCount());
        // Cloth is stepped by the models that carry it, on their own clocks, as part of their update: a second
        // step here would run every cloth twice a tick.
        if (pView->NeedsNewFrame(*pDoc))
            pView->RequestRedraw();
        // Done on each world tick, whether or not a new frame was needed.
        pView->FollowFrameWithToolWindows();
    }
    // A modal dialog lies over the frame: its clicks and keys are its own, even where it covers the view.
    else if (nIDEvent == MAINFRAME_TIMER_INPUT && !InModalState())
    {
        pView->UpdateKeyboardCamera();
        pView->PollInput();
    }

    // The view becomes the active view as soon as the cursor is over it; the click that brought it there is no
    // edit.
    if (m_pDoc != nullptr && !pView->m_bActive && pView->GetSafeHwnd() != nullptr && !InModalState())
    {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        // GetCursorPos gives screen coordinates; after the conversion the client area starts at 0,
        // 0. In a view 800 wide, x from 0 to 799 is inside and 800 is not.
        pView->ScreenToClient(&cursor);
        CRect client;
        pView->GetClientRect(&client);
        if (cursor.x >= 0 && cursor.x < client.Width() && cursor.y >= 0 && cursor.y < client.Height())
        {
            SetActiveView(pView, TRUE);
            // Without this, a button already held when the view becomes active would be taken for
            // an edit at the cursor.
            pView->m_IgnoreButtonsOnce = true;
        }
    }
    Default();
}

void CMainFrame::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    COXFrameWndSizeDock::OnActivateApp(bActive, dwThreadID);
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    if (pDoc == nullptr)
        return;
    // FocusToolWindow reads this flag, so it is brought up to date on losing activation as well,
    // before the early return.
    pDoc->m_IsAppActive = bActive != FALSE;
    if (!bActive)
        return;
    // Activation can come before the renderer is up, so the object and the device are checked
    // before they are used.
    if (V_Rasterizer::IsInitialized() && V_Rasterizer::GetDirect3DObject() != nullptr &&
        V_Rasterizer::GetDirect3DDevice() != nullptr)
    {
        V_Rasterizer::RestoreRenderTarget();
        V_Rasterizer::RestoreRenderTarget();
    }
    pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_VIEW, reinterpret_cast<CObject*>(RASTERVIEW_CODE_REDRAW));
}

void CMainFrame::OnSetFocus(CWnd* pOldWnd)
{
    // Each time the frame gets the focus, the file's date and time on disk are compared with the
    // ones kept in the document. This is skipped when no level is loaded, when the level has no
    // file, or when the question was already asked.
    CMedDoc* pDoc = m_pDoc;
    if (pDoc != nullptr && pDoc->m_IsLevelLoaded && !pDoc->m_HasNoFile && !pDoc->m_FileChangedWarned)
    {
        V_String date;
        V_String time;
        V_File::GetModifiedDateString(pDoc->m_FilePath.GetBuffer(), 9, date);
        V_File::GetModifiedTimeString(pDoc->m_FilePath.GetBuffer(), 6, time);
        if (!date.IsEqual(pDoc->m_FileDate) || !time.IsEqual(pDoc->m_FileTime))
        {
            // Set before the message box opens: closing the box gives the focus back to the frame,
            // which runs this handler again and would repeat the question. Nothing here clears it,
            // so after a "No" the user is not asked on every return.
            pDoc->m_FileChangedWarned = true;
            const int answer = AfxMessageBox(u"Warning - The currently loaded map has been modified. \nIt is "
                                             u"recommended that you reload the file. \nAll changes will be lost.",
                                             MB_ICONERROR | MB_YESNO);
            if (answer == IDYES)
            {
                // A copy, because m_FilePath belongs to the document that is about to load, and
                // its buffer might change while the path is still being read.
                const V_String path = pDoc->m_FilePath;
                pDoc->OnOpenDocument(path.GetBuffer());
            }
        }
    }
    // The focus goes on to the active view, whatever the check found.
    COXFrameWndSizeDock::OnSetFocus(pOldWnd);
}

// Moves the camera over the middle of the current terrain layer and keeps its direction and
// distance. The offset from eye to target is taken first and subtracted from the new target: eye
// (0, 0, 10) and target (0, 10, 0) give (0, 10, -10), so a centre at (50, 50, 5) puts the eye at
// (50, 40, 15).
void CMainFrame::OnGotoMapCenter()
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    CRasterView* pView = pDoc != nullptr ? pDoc->m_pRasterView : nullptr;
    if (pView == nullptr)
        return;
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    pView->m_ViewCamera.GetLookAt(eye, target, up);
    const V_Vector offset = target - eye;

    const uint32_t layer = pDoc->m_CurrentTerrainLayer;
    Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(layer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Half the world size in each direction: a terrain of 256 by 128 gives (128, 64).
    const float x = pTerrain->GetWorldWidth() * 0.5f;
    const float y = pTerrain->GetWorldDepth() * 0.5f;
    // With the game camera locked, the target sits on the camera mesh. Otherwise it is the ground
    // plus the depth of the water there, so over a lake the camera aims at the surface and not at
    // the bed.
    const float height = pDoc->m_LockInGameCamera
                             ? pDoc->GetCameraMeshHeight(layer, x, y)
                             : pTerrain->GetHeightAt(x, y) + Editor_WaterManager::GetWaterDepthAt(pDoc, x, y);
    target.Set(x, y, height);
    eye = target - offset;
    // The view's camera and the rasterizer each hold the view, so both get the same three vectors.
    // OnCameraMoved follows once they agree, and the redraw is requested last.
    pView->m_ViewCamera.SetLookAt(eye, target, up);
    V_Rasterizer::SetViewMatrix(eye, target, up);
    pView->OnCameraMoved(pDoc);
    pView->m_bRedraw = true;
    pView->Invalidate(TRUE);
}
