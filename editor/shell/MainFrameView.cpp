// The View and Window menus' switches: each inverts one display option of the document, with the menu's check,
// and tells the 3D view what to draw again. One table drives them all; the check marks are set again every time
// the menu bar is entered.

#include "editor/shell/MainFrame.h"

#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/resources/EditorResources.h"
#include "editor/resources/TileSetResources.h"
#include "editor/shell/BrushDialog.h"
#include "editor/shell/HistoryDlg.h"
#include "editor/shell/MiniMapWindow.h"
#include "editor/shell/PreviewWindow.h"
#include "editor/shell/ProgramOptionSheet.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/TerrainPanel.h"

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include "win32/Win32Time.h"

#include <iterator>

namespace
{
// A marker within the table: OnViewToggle sends no notification for a row with this code.
constexpr uintptr_t kCodeNone = 0;
constexpr uintptr_t kCodeClouds = 6;
constexpr uintptr_t kCodeLockedItems = 20;
// These two values are handed unchanged to V_Rasterizer::SetFillMode and are also what
// m_FrameFillMode holds.
constexpr DWORD kFillSolid = 3;
constexpr DWORD kFillWireframe = 2;

// Groups: A does nothing without an active document, B raises "pDoc", C works on the frame's own document.
enum class ToggleGroup : uint8_t
{
    A,
    B,
    C,
};

// One switch as data. OnViewToggle and OnInitMenu read these rows, so a plain on/off option needs
// a row and its command routed to OnViewToggle, but no handler of its own.
struct ViewToggle
{
    UINT m_Command;
    // A pointer to member, applied to whichever document the group selects. Two rows may share a
    // flag: ID_SHOW_CAMERA_PATHS and ID_SHOW_CAMERA_PATHS_KEY both invert m_ShowCameraPaths.
    bool CMedDoc::*m_pFlag;
    ToggleGroup m_Group;
    // The click that chose the command is no edit.
    bool m_Ignore;
    // Whether the command itself sets the menu's check. The two rows with false, ID_SHOW_CLOTH and
    // ID_SHOW_GRID, are in kCheckedOnOpening, so their check is brought up to date when the menu
    // is next entered.
    bool m_Check;
    // The view notification (hint 9) after the toggle; kCodeNone for none.
    uintptr_t m_Code;
    // Work beyond the flag, or null. It runs after the flag is stored and before the views are
    // notified, and receives the new value.
    void (CMainFrame::*m_Extra)(CMedDoc& doc, bool on);
};

using G = ToggleGroup;
// Lookup goes by command and takes the first match, so the order of rows is free but a command
// must not appear twice.
const ViewToggle kViewToggles[] = {
    {ID_ANIMATE_WORLD, &CMedDoc::m_AnimateWorld, G::B, false, true, RASTERVIEW_CODE_REDRAW,
     &CMainFrame::ApplyAnimateWorld},
    {ID_SHOW_CLOUDS, &CMedDoc::m_ShowClouds, G::B, true, true, kCodeClouds, &CMainFrame::ApplyClouds},
    {ID_SHOW_GRASS, &CMedDoc::m_ShowGrass, G::B, true, true, RASTERVIEW_CODE_REFRESH, nullptr},
    {ID_SHOW_WATER, &CMedDoc::m_ShowWater, G::B, true, true, RASTERVIEW_CODE_REFRESH, nullptr},
    {ID_SHOW_LIGHT_RANGES, &CMedDoc::m_ShowLightRanges, G::A, true, true, RASTERVIEW_CODE_REDRAW, nullptr},
    {ID_SHOW_LOCKED_ITEMS, &CMedDoc::m_ShowLockedItems, G::A, true, true, kCodeLockedItems, nullptr},
    {ID_SHOW_SKY, &CMedDoc::m_ShowSky, G::A, true, true, kCodeNone, nullptr},
    {ID_SHOW_WALKABLE_MESHES, &CMedDoc::m_ShowWalkableMeshes, G::B, true, true, RASTERVIEW_CODE_REFRESH, nullptr},
    {ID_SHOW_TRAPS, &CMedDoc::m_ShowTraps, G::B, false, true, kCodeNone, nullptr},
    {ID_SHOW_SPAWNS, &CMedDoc::m_ShowSpawns, G::B, false, true, kCodeNone, nullptr},
    {ID_DRAW_TERRAIN_WIREFRAME, &CMedDoc::m_DrawTerrainWireframe, G::B, false, true, kCodeNone, nullptr},
    {ID_SHOW_CAMERA_BOUNDARIES, &CMedDoc::m_ShowCameraBoundaries, G::B, true, true, kCodeNone, nullptr},
    {ID_SHOW_CAMERA_PATHS, &CMedDoc::m_ShowCameraPaths, G::B, true, true, RASTERVIEW_CODE_REFRESH, nullptr},
    {ID_SHOW_CAMERA_PATHS_KEY, &CMedDoc::m_ShowCameraPaths, G::B, true, true, RASTERVIEW_CODE_REFRESH, nullptr},
    {ID_SHOW_CAMERA_MESH, &CMedDoc::m_ShowCameraMesh, G::B, true, true, RASTERVIEW_CODE_REFRESH, nullptr},
    {ID_DRAW_CAMERA_MESH_WIREFRAME, &CMedDoc::m_DrawCameraMeshWireframe, G::B, false, true, kCodeNone, nullptr},
    {ID_SHOW_EFFECTS, &CMedDoc::m_ShowEffects, G::B, true, true, RASTERVIEW_CODE_REFRESH, nullptr},
    {ID_SHOW_EFFECT_HANDLES, &CMedDoc::m_ShowEffectHandles, G::B, true, true, RASTERVIEW_CODE_REFRESH, nullptr},
    {ID_SHOW_MARKERS, &CMedDoc::m_ShowMarkers, G::B, true, true, kCodeNone, nullptr},
    {ID_SHOW_MARKER_RADII, &CMedDoc::m_ShowMarkerRadii, G::A, true, true, kCodeNone, nullptr},
    {ID_SHOW_TRANS_LEVEL_CYLINDERS, &CMedDoc::m_ShowTransLevelCylinders, G::A, false, true, kCodeNone, nullptr},
    {ID_SHOW_OBJECT_DECALS, &CMedDoc::m_ShowObjectDecals, G::B, true, true, RASTERVIEW_CODE_REFRESH, nullptr},
    {ID_SHOW_OBJECT_MODELS, &CMedDoc::m_ShowObjectModels, G::B, true, true, RASTERVIEW_CODE_REFRESH,
     &CMainFrame::ApplyObjectModels},
    {ID_SHOW_STENCIL_SHADOWS, &CMedDoc::m_ShowStencilShadows, G::B, true, true, RASTERVIEW_CODE_REFRESH, nullptr},
    {ID_SHOW_CLOTH, &CMedDoc::m_ShowCloth, G::B, false, false, kCodeNone, nullptr},
    {ID_SHOW_SOUND_POINTS, &CMedDoc::m_ShowSoundPoints, G::A, true, true, RASTERVIEW_CODE_REFRESH, nullptr},
    {ID_SHOW_SOUND_RANGES, &CMedDoc::m_ShowSoundRanges, G::A, true, true, RASTERVIEW_CODE_REDRAW, nullptr},
    {ID_SHOW_BORDERS, &CMedDoc::m_ShowHyperTerrainBorders, G::C, false, true, kCodeNone, nullptr},
    {ID_RIPPLE_WATER, &CMedDoc::m_RippleWaterWithMouse, G::B, false, true, kCodeNone, nullptr},
    {ID_LETTERBOX_MODE, &CMedDoc::m_LetterboxMode, G::B, true, true, RASTERVIEW_CODE_REFRESH, nullptr},
    {ID_SHOW_GRID, &CMedDoc::m_ShowGrid, G::B, true, false, RASTERVIEW_CODE_REDRAW, nullptr},
    {ID_SHOW_NORMALS, &CMedDoc::m_ShowNormals, G::A, true, true, RASTERVIEW_CODE_REDRAW, nullptr},
    {ID_SHOW_QUADTREE, &CMedDoc::m_ShowTerrainQuadTree, G::C, false, true, kCodeNone,
     &CMainFrame::ApplyTerrainQuadTree},
    {ID_SHOW_PREVIEW_WINDOW, &CMedDoc::m_ShowPreviewWindow, G::B, true, true, RASTERVIEW_CODE_REFRESH,
     &CMainFrame::ApplyPreviewWindow},
    {ID_SHOW_MINIMAP_WINDOW, &CMedDoc::m_ShowMiniMapWindow, G::B, true, true, RASTERVIEW_CODE_REFRESH,
     &CMainFrame::ApplyMiniMapWindow},
    {ID_SHOW_BRUSHES, &CMedDoc::m_ShowBrushesWindow, G::B, true, true, RASTERVIEW_CODE_REFRESH,
     &CMainFrame::ApplyBrushesWindow},
};

// The items the menu bar's opening checks from their flags; the rest keep what their commands last set.
const UINT kCheckedOnOpening[] = {
    ID_ANIMATE_WORLD,          ID_SHOW_CLOUDS,        ID_SHOW_SKY,           ID_SHOW_GRASS,
    ID_SHOW_MARKERS,           ID_SHOW_MARKER_RADII,  ID_SHOW_WALKABLE_MESHES, ID_SHOW_WATER,
    ID_SHOW_LIGHT_RANGES,      ID_SHOW_LOCKED_ITEMS,  ID_SHOW_CAMERA_BOUNDARIES, ID_SHOW_CAMERA_PATHS,
    ID_SHOW_CAMERA_MESH,       ID_SHOW_EFFECTS,       ID_SHOW_EFFECT_HANDLES, ID_SHOW_OBJECT_DECALS,
    ID_SHOW_OBJECT_MODELS,     ID_SHOW_STENCIL_SHADOWS, ID_SHOW_CLOTH,       ID_SHOW_SOUND_POINTS,
    ID_SHOW_SOUND_RANGES,      ID_SHOW_BRUSHES,       ID_SHOW_MINIMAP_WINDOW, ID_SHOW_PREVIEW_WINDOW,
    ID_SHOW_NORMALS,           ID_SHOW_GRID,
};

// A linear search. Null means that the command is not driven by the table, and both callers then
// pass over it.
const ViewToggle* FindViewToggle(UINT command)
{
    for (const ViewToggle& toggle : kViewToggles)
        if (toggle.m_Command == command)
            return &toggle;
    return nullptr;
}

// The line is a parameter so that the report names the place of the failed check; __LINE__ written
// here would give this helper's line every time.
void MainFrameViewAssert(const char16_t* expression, int32_t line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

// A tool window of the 3D view shown or hidden where it stands.
void ShowViewToolWindow(CMedDoc& doc, CWnd& (*window)(CRasterView&), bool on)
{
    // The tool windows are members of the view, so the view is tested before the accessor forms a
    // reference into it. A window not created yet has no handle and is left alone.
    CWnd* pWindow = doc.m_pRasterView != nullptr ? &window(*doc.m_pRasterView) : nullptr;
    if (pWindow != nullptr && pWindow->GetSafeHwnd() != nullptr)
        pWindow->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

void CheckItem(CMenu& menu, UINT command, bool on)
{
    // Searching by command also reaches items inside submenus, which is why callers can pass the
    // menu bar itself.
    menu.CheckMenuItem(command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}
} // namespace

// Chooses the document by the row's group. The group arrives as an int because ToggleGroup is
// local to this source file. The result can be null in every group, so the caller has to test it.
CMedDoc* CMainFrame::GetToggleDocument(int group)
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    switch (static_cast<ToggleGroup>(group))
    {
    case ToggleGroup::A:
        return pDoc;
    case ToggleGroup::B:
        // The report does not replace the null test: the null is still returned, and OnViewToggle
        // stops on it.
        if (pDoc == nullptr)
            MainFrameViewAssert(u"pDoc", __LINE__);
        return pDoc;
    case ToggleGroup::C:
        // Leaves the switch for the frame's own m_pDoc, without looking at the active document
        // found above.
        break;
    }
    return m_pDoc;
}

// Runs one row of the table: find the document, make sure there is a menu, invert the flag, set
// the check, do the extra work, notify the views, ask for a redraw. Everything that can stop the
// command comes before the flag changes.
void CMainFrame::OnViewToggle(UINT command)
{
    const ViewToggle* pToggle = FindViewToggle(command);
    if (pToggle == nullptr)
        return;
    CMedDoc* pDoc = GetToggleDocument(static_cast<int>(pToggle->m_Group));
    if (pDoc == nullptr)
        return;
    if (pToggle->m_Ignore && pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->m_IgnoreButtonsOnce = true;
    CMenu* pTempMenu = GetMenu();
    // Tested before the flag is inverted, so without a menu the option keeps its value and cannot
    // drift away from its check mark. This holds even for rows that set no check.
    if (pTempMenu == nullptr)
    {
        MainFrameViewAssert(u"pTempMenu", __LINE__);
        return;
    }
    // The new value is kept in a local, so the flag, the check and the extra work all use the same
    // one: a hidden grid has false here, and true is stored.
    const bool on = !(pDoc->*pToggle->m_pFlag);
    pDoc->*pToggle->m_pFlag = on;
    // Ctrl+P is an accelerator of its own; the check is the menu item's.
    if (pToggle->m_Check)
        CheckItem(*pTempMenu, command == ID_SHOW_CAMERA_PATHS_KEY ? ID_SHOW_CAMERA_PATHS : command, on);
    // The extra work goes first, so that views reacting to the notification find the managers and
    // windows already switched.
    if (pToggle->m_Extra != nullptr)
        (this->*pToggle->m_Extra)(*pDoc, on);
    // The null sender means that no view is left out. The code is a number in the pointer's place,
    // as in the mode changes.
    if (pToggle->m_Code != kCodeNone)
        pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_VIEW, reinterpret_cast<CObject*>(pToggle->m_Code));
    // The view draws only when something changed: every switch changes what it shows.
    if (pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->RequestRedraw();
}

void CMainFrame::ApplyClouds(CMedDoc& doc, bool on)
{
    // Setting the document's flag is not enough here: the terrain manager has to be told as well.
    doc.m_TerrainManager.SetCloudsVisible(on);
}

void CMainFrame::ApplyTerrainQuadTree(CMedDoc& doc, bool on)
{
    // Without terrain only the document's flag has changed, and there is nothing to pass it on to.
    if (!doc.m_LevelSystem.DoesTerrainExist())
        return;
    // All layers are switched, not just the current one. A layer without an editor terrain is
    // normal and skipped; an editor terrain without its V_Terrain is reported, and the loop goes
    // on to the next layer.
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        if (Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(layer))
        {
            if (V_Terrain* pActualTerrain = pEditorTerrain->GetTerrain())
                pActualTerrain->SetShowQuadTree(on);
            else
                MainFrameViewAssert(u"pActualTerrain", __LINE__);
        }
}

void CMainFrame::ApplyAnimateWorld(CMedDoc& doc, bool on)
{
    // Resuming is given the present tick count, while pausing needs no time.
    if (on)
        doc.m_EditorObjectManager.ResumeAnimations(GetTickCount());
    else
        doc.m_EditorObjectManager.PauseAnimations();
}

void CMainFrame::ApplyObjectModels(CMedDoc& doc, bool on)
{
    doc.m_EditorObjectManager.ShowObjectModels(on);
}

void CMainFrame::ApplyBrushesWindow(CMedDoc& doc, bool on)
{
    // The lambda captures nothing, so it converts to the plain function pointer the helper takes.
    // It is called only once the view is known to exist.
    ShowViewToolWindow(doc, [](CRasterView& view) -> CWnd& { return view.m_BrushDialog; }, on);
}

void CMainFrame::ApplyPreviewWindow(CMedDoc& doc, bool on)
{
    ShowViewToolWindow(doc, [](CRasterView& view) -> CWnd& { return view.m_PreviewWindow; }, on);
}

void CMainFrame::ApplyMiniMapWindow(CMedDoc& doc, bool on)
{
    // The picture is drawn again before it shows: the level may have changed while it was hidden.
    if (on && doc.m_pRasterView != nullptr)
        doc.m_pRasterView->RefreshMiniMap(doc);
    ShowViewToolWindow(doc, [](CRasterView& view) -> CWnd& { return view.m_MiniMapWindow; }, on);
}

// Stands outside the table because its state is one of two numbers held by the frame, not a bool
// of the document. The frame's value leads, and the document gets a copy.
void CMainFrame::OnWireframe()
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    if (pDoc == nullptr)
        return;
    CMenu* pTempMenu = GetMenu();
    if (pTempMenu == nullptr)
    {
        MainFrameViewAssert(u"pTempMenu", __LINE__);
        return;
    }
    // Only solid turns into wireframe; every other value turns into solid. So 3 becomes 2, 2
    // becomes 3, and a value that is neither, such as 0, becomes 3.
    m_FrameFillMode = m_FrameFillMode == static_cast<int32_t>(kFillSolid) ? kFillWireframe : kFillSolid;
    pDoc->m_FillMode = static_cast<uint32_t>(m_FrameFillMode);
    CheckItem(*pTempMenu, ID_WIREFRAME, m_FrameFillMode == static_cast<int32_t>(kFillWireframe));
    // Before the rasterizer is running, the choice is still kept in the frame and the document,
    // and the menu shows it.
    if (V_Rasterizer::IsInitialized())
        V_Rasterizer::SetFillMode(static_cast<DWORD>(m_FrameFillMode));
    pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_VIEW, reinterpret_cast<CObject*>(RASTERVIEW_CODE_REDRAW));
}

// Brings the check marks in line with the document before the menu is seen. Listed switches are
// set from their flags; in the second pass over the table, a command the menu lacks is passed
// over, since GetMenuState returns all bits set for it and so appears checked.
void CMainFrame::OnInitMenu(CMenu* pMenu)
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    // Called before any early return, so the base class handles the message even when there is no
    // document or menu.
    COXFrameWndSizeDock::OnInitMenu(pMenu);
    CMenu* pBar = GetMenu();
    if (pDoc == nullptr || pBar == nullptr)
        return;
    if (pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->m_IgnoreButtonsOnce = true;
    pBar->EnableMenuItem(ID_BATCH_MAP_CHECKER, MF_BYCOMMAND | MF_GRAYED);
    // This counts the bar's top-level entries. With fewer than four, neither the check marks nor
    // the refresh at the end are carried out.
    if (pBar->GetMenuItemCount() < 4)
        return;
    // Works from the flags whatever m_Check says, which is how the cloth and grid items get their
    // marks.
    for (const UINT command : kCheckedOnOpening)
        if (const ViewToggle* pToggle = FindViewToggle(command))
            CheckItem(*pBar, command, pDoc->*pToggle->m_pFlag);
    // The other switches keep what their commands last set; one never set yet shows its empty box.
    for (const ViewToggle& toggle : kViewToggles)
        if (toggle.m_Check && (pBar->GetMenuState(toggle.m_Command, MF_BYCOMMAND) & MF_CHECKED) == 0)
            CheckItem(*pBar, toggle.m_Command, false);
    // From here on come items set one by one. Apart from ID_LETTERBOX_MODE, which has a row but is
    // not in kCheckedOnOpening, those up to the history item have no row in the table.
    CheckItem(*pBar, ID_WIREFRAME, m_FrameFillMode == static_cast<int32_t>(kFillWireframe));
    CheckItem(*pBar, ID_SHOW_HYPERTERRAIN, pDoc->m_ShowHyperTerrain);
    CheckItem(*pBar, ID_FORCE_ASPECT_RATIO, pDoc->m_Force4To3AspectRatio);
    CheckItem(*pBar, ID_LETTERBOX_MODE, pDoc->m_LetterboxMode);
    CheckItem(*pBar, ID_SHOW_TOOLBAR, pDoc->m_ShowToolbar);
    CheckItem(*pBar, ID_SHOW_PROPERTIES, pDoc->m_ShowProperties);
    CheckItem(*pBar, ID_SHOW_HISTORY, false);
    // This test and the two after it can only clear a check. When the flag is true, the item keeps
    // the mark its command gave it.
    if (!pDoc->m_LockInGameCamera)
        CheckItem(*pBar, ID_LOCK_IN_GAME_CAMERA, false);
    if (!pDoc->m_DrawCameraMeshWireframe)
        CheckItem(*pBar, ID_DRAW_CAMERA_MESH_WIREFRAME, false);
    if (!pDoc->m_DrawTerrainWireframe)
        CheckItem(*pBar, ID_DRAW_TERRAIN_WIREFRAME, false);
    pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_VIEW, reinterpret_cast<CObject*>(RASTERVIEW_CODE_REFRESH));
}

// Serves many commands and mostly decides what is greyed. Greying an item does not change its
// flag, so an option that depends on another comes back with its old value once the other is on
// again.
void CMainFrame::OnUpdateViewCommand(CCmdUI* pCmdUI)
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    switch (pCmdUI->m_nID)
    {
    case ID_ANIMATE_WORLD:
        // Only the check is set for this item; whether it is enabled is not decided here.
        pCmdUI->SetCheck(pDoc != nullptr && pDoc->m_AnimateWorld);
        break;
    case ID_SHOW_EFFECT_HANDLES:
        // Handles belong to effects, so with effects hidden the switch would have nothing to show.
        pCmdUI->Enable(pDoc != nullptr && pDoc->m_ShowEffects);
        break;
    case ID_SHOW_SOUND_RANGES:
        pCmdUI->Enable(pDoc != nullptr && pDoc->m_ShowSoundPoints);
        break;
    case ID_SHOW_OBJECT_DECALS:
    case ID_SHOW_STENCIL_SHADOWS:
        // Decals and stencil shadows both depend on the object models being shown.
        pCmdUI->Enable(pDoc != nullptr && pDoc->m_ShowObjectModels);
        break;
    case ID_FORCE_ASPECT_RATIO:
        // Letterboxing rules out the forced aspect ratio, so the item is available only while
        // letterboxing is off.
        pCmdUI->Enable(pDoc != nullptr && !pDoc->m_LetterboxMode);
        break;
    case ID_CAMERA_BOUNDARIES:
    case ID_SHOW_CAMERA_BOUNDARIES:
        // Execution carries on after the report, which is why the next statement tests the
        // document again before using it.
        if (pDoc == nullptr)
            MainFrameViewAssert(u"pDoc", __LINE__);
        pCmdUI->Enable(pDoc != nullptr && pDoc->m_LevelSystem.DoesTerrainExist());
        break;
    case ID_SWITCH_TILESETS:
    case ID_SWITCH_TILESETS_DIALOG:
        pCmdUI->Enable(pDoc != nullptr && pDoc->m_LevelSystem.DoesTerrainExist());
        break;
    case ID_BATCH_MAP_CHECKER:
    case ID_SHOW_STATS:
        // Disabled whatever the document's state.
        pCmdUI->Enable(FALSE);
        break;
    default:
        // Show Markers and the bars' items stay enabled: a bar closed by its own box comes back through them.
        pCmdUI->Enable(TRUE);
        break;
    }
}

// Not a row of the table, because the switch also has to bring the brush footprint, the terrain
// tool, the left panel's controls and the current layer's patches into line with the new value.
void CMainFrame::OnShowHyperTerrain()
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    if (pDoc == nullptr)
    {
        MainFrameViewAssert(u"pDoc", __LINE__);
        return;
    }
    CRasterView* pView = pDoc->m_pRasterView;
    if (pView != nullptr)
        pView->m_IgnoreButtonsOnce = true;
    const bool on = !pDoc->m_ShowHyperTerrain;
    pDoc->m_ShowHyperTerrain = on;
    // Unlike in OnViewToggle, a missing menu does not stop the command; only the check mark is
    // left out.
    if (CMenu* pTempMenu = GetMenu())
        CheckItem(*pTempMenu, ID_SHOW_HYPERTERRAIN, on);
    const bool terrainMode = pDoc->m_EditMode == EDITMODE_TERRAIN;
    // The left pane may hold any mode's panel, or none. The splitter is asked only when its window
    // exists.
    CWnd* pPanel = m_Splitter.GetSafeHwnd() != nullptr ? m_Splitter.GetPane(0, 0) : nullptr;
    // Matters only when the patches come back: these four tools then need footprint 1. With an
    // ordinary tool such as TERRAINTOOL_RAISE, the footprint is left as it was.
    const bool hyperTool = pDoc->m_TerrainTool == TERRAINTOOL_HYPER_RAISE ||
                           pDoc->m_TerrainTool == TERRAINTOOL_HYPER_LOWER ||
                           pDoc->m_TerrainTool == TERRAINTOOL_HYPER_SMOOTH ||
                           pDoc->m_TerrainTool == TERRAINTOOL_HYPER_ROUGHEN;
    // The terrain panel's "Toggle HyperTerrain" box and raise button follow, when the panel has them.
    const auto setPanelCheck = [pPanel](int id, bool checked)
    {
        if (pPanel != nullptr && pPanel->GetDlgItem(id) != nullptr)
            pPanel->CheckDlgButton(id, checked ? BST_CHECKED : BST_UNCHECKED);
    };
    if (!on)
    {
        // Footprint 1 lies on the hyper-terrain's grid, which is now hidden, so the brush goes
        // back to 0, the terrain vertices. The view redraws it at the last picked point.
        pDoc->m_BrushFootprintMode = 0;
        if (pView != nullptr)
            pView->UpdateBrushFootprint(pDoc, pView->m_LastPickPoint);
        if (terrainMode)
        {
            // Whatever terrain tool was in use gives way to raising, so no hyper-terrain tool
            // stays active on hidden patches. The panel's controls are then set to agree.
            pDoc->m_TerrainTool = TERRAINTOOL_RAISE;
            setPanelCheck(1815, false);
            setPanelCheck(1012, true);
        }
    }
    else if (terrainMode)
    {
        // Showing the patches does not change the tool. The box is ticked, and only a
        // hyper-terrain tool moves the footprint to the other grid.
        setPanelCheck(1815, true);
        if (hyperTool)
        {
            pDoc->m_BrushFootprintMode = 1;
            if (pView != nullptr)
                pView->UpdateBrushFootprint(pDoc, pView->m_LastPickPoint);
        }
    }
    // Only the current layer's patches are shown or hidden, although the flag belongs to the whole
    // document.
    Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer);
    V_HyperTerrain2Layer* pLayer = pEditorTerrain != nullptr ? pEditorTerrain->GetHyperTerrainLayer() : nullptr;
    // Tested from the outside in, so the report names the first link that is missing. Either
    // failure leaves the flag and the check switched, and the panel and views are still updated
    // below.
    if (pEditorTerrain == nullptr)
        MainFrameViewAssert(u"pEditorTerrain", __LINE__);
    else if (pLayer == nullptr)
        MainFrameViewAssert(u"pHyperTerrainLayer", __LINE__);
    else if (on)
    {
        // Heights edited while the patches were hidden were not fitted to: the patches take the ground again.
        pDoc->m_TerrainManager.RefitHyperTerrainPatches();
        pLayer->ShowPatches();
    }
    else
        pLayer->HidePatches();
    // The cast succeeds only when the terrain panel is in the left pane. It comes after the tool,
    // footprint and patches have been settled, so the panel refreshes from their final state.
    if (auto* pTerrainPanel = dynamic_cast<CTerrainPanel*>(pPanel))
        pTerrainPanel->RefreshHyperTerrainControls();
    pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_VIEW, reinterpret_cast<CObject*>(RASTERVIEW_CODE_REFRESH));
}

// Whether the history is open is read from the window itself, not from a document flag or a check
// mark, so it stays right however the window was hidden.
void CMainFrame::OnShowHistory()
{
    CMedDoc* pDoc = nullptr;
    // pDoc starts as null and gets its value through the parameter, along with the returned view.
    CRasterView* pView = GetDocumentView(pDoc);
    if (pView == nullptr || pView->m_HistoryDlg.GetSafeHwnd() == nullptr)
        return;
    CHistoryDlg& history = pView->m_HistoryDlg;
    if (history.IsWindowVisible())
    {
        history.ShowWindow(SW_HIDE);
        return;
    }
    // The list is filled at each showing and before the window appears, so it includes what was
    // added while the window was hidden.
    history.FillList(pDoc);
    history.ShowWindow(SW_SHOW);
    history.ShowLimit(pDoc->m_MaxHistorySize);
}

void CMainFrame::OnProgramOptions()
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetActiveDocument());
    // The document is passed on untested, so the sheet receives null when no document is active.
    // The sheet lives on the stack, which suffices because DoModal returns only after it is
    // closed.
    CProgramOptionSheet sheet(u"Program Options", nullptr, pDoc, 0);
    sheet.DoModal();
}
