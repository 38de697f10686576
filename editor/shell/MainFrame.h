#pragma once
// The editor's one top-level window: menu, tool bar, status bar, the docking Properties bar, and a splitter with
// the current edit mode's panel on the left and the 3D view on the right. g_pMainFrame reaches it from anywhere
// while it exists.

#include "editor/document/CMedDoc.h"
#include "editor/shell/EnvironmentSettingsDialog.h"
#include "editor/shell/LevelPropsInHouse.h"
#include "editor/shell/PlayerPropsDlg.h"
#include "editor/shell/PropertySheet.h"
#include "editor/shell/ToolBar.h"

#include "mfc/Mfc.h"

#include <cstdint>

// The splitter of panel and view; a double click on its bar fits the panel's column to the panel's controls.
class CRasterView;

class CMainSplitterWnd : public CSplitterWnd
{
public:
    void OnLButtonDblClk(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()
};

// The frame's placement as the settings keep it: the show command (-1: none saved) and the normal rectangle in
// work-area coordinates.
struct MainFramePlacement
{
    int32_t showCmd = -1;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class CMainFrame : public COXFrameWndSizeDock
{
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void ActivateFrame(int nCmdShow = -1) override;
    // Every message reaches the engine's input first.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The accelerators act wherever the focus is but in a text field, which keeps its keys.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    static bool FocusIsTextField();
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The frame loop: timer 5 advances the world and asks the 3D view for a frame, timer 6 moves the camera and
    // polls the mouse. Nothing runs while an assertion box is up.
    void OnTimer(UINT_PTR nIDEvent);
    void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    // Offers to reload a level that another program rewrote on disk.
    void OnSetFocus(CWnd* pOldWnd);
    void OnGotoMapCenter();

    int OnCreate(LPCREATESTRUCT lpcs);
    void OnClose();
    // The desktop's session ends (a termination signal): the settings are kept as a close keeps them.
    void OnEndSession(BOOL bEnding);
    // The frame's placement and bars and the document's settings, written in one go.
    void SaveFrameAndDocumentSettings();
    void OnDestroy();
    // The tool bar's tips: one per button, with the tip text of its command's string.
    void AddToolTips(CWnd* pFrame, int buttonWidth, int buttonHeight);
    // Window > Show Toolbar and Show Properties: the bar hides, or comes back docked at its place (the top, the
    // right-hand tabs), with the document's flag and the menu check following.
    void OnShowToolbar();
    void OnShowProperties();
    // The Map menu's dialogs, kept between uses.
    void OnEnvironmentSettings();
    void OnLevelSettings();
    void OnPlayerSettings();
    // Map > Calculate shadows: the modal shadow dialog, then the mini map shows the new shading.
    void OnCalculateShadows();
    void OnCameraBoundaries();
    // File > Import/Export: the document's side-file operations; nothing without a document.
    void OnImportMarkers();
    void OnExportMarkers();
    void OnImportCameraPaths();
    void OnExportCameraPaths();
    void OnImportSounds();
    void OnExportSounds();
    void OnImportCameraBoundaries();
    void OnExportCameraBoundaries();
    void OnEditUndo();
    void OnEditRedo();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    void OnEditCopy();
    void OnEditPaste();
    void OnSaveObjectStats();
    // Clears the baked shadow of every vertex of both layers; not a step of the history.
    void OnClearShadows();
    // Opens the help file beside the program with the desktop's opener.
    void OnHelp();
    // The switch wizard, and on Finish the current layer's tiles remapped onto the chosen set.
    void OnSwitchTilesets();
    // The tile-set chooser, shown and nothing taken from it.
    void OnSwitchTilesetsDialog();
    // View and window switches (MainFrameView.cpp): one table of the document's display options and their items.
    void OnViewToggle(UINT command);
    void OnWireframe();
    // Window > Show History: hides a shown history window, else lists the history again and shows it.
    void OnShowHistory();
    // Map > Program Options: the modal sheet on the active document.
    void OnProgramOptions();
    void OnShowHyperTerrain();
    // The menu bar's checks again from the document's options, each time the bar is entered.
    void OnInitMenu(CMenu* pMenu);
    void OnUpdateViewCommand(CCmdUI* pCmdUI);
    // The document of a switch's group: the active one (asserted "pDoc" for group 1) or the frame's own (group 2).
    CMedDoc* GetToggleDocument(int group);
    void ApplyClouds(CMedDoc& doc, bool on);
    void ApplyTerrainQuadTree(CMedDoc& doc, bool on);
    void ApplyBrushesWindow(CMedDoc& doc, bool on);
    void ApplyPreviewWindow(CMedDoc& doc, bool on);
    void ApplyMiniMapWindow(CMedDoc& doc, bool on);
    void ApplyAnimateWorld(CMedDoc& doc, bool on);
    void ApplyObjectModels(CMedDoc& doc, bool on);

    // Camera and terrain-layer commands (MainFrameCamera.cpp).
    // The switch between the surface and the underground layer: the camera keeps its height above the ground,
    // and the new layer's lakes, effects, decals, sounds, lights, grass and wind take over.
    void OnEditDungeon();
    // The edited layer becomes newLayer (which must have ground), with the camera, menu, lights, lakes, sounds,
    // grass and mini map following it.
    void SwitchTerrainLayer(uint32_t oldLayer, uint32_t newLayer);
    void MoveCameraToLayer(uint32_t oldLayer, uint32_t newLayer);
    void OnGameCamera();
    void OnLockInGameCamera();
    void OnForceAspectRatio();
    // The game camera's eye at a distance and an angle above the horizon, south of the kept target.
    void AdjustGameCamera(float distance, float angle);
    // The 4:3 area of a frame buffer: full width and centred rows, or for a wider buffer full height and centred
    // columns.
    static CRect GetForcedAspectViewport(int width, int height);
    // The active document's 3D view; null without either.
    CRasterView* GetDocumentView(CMedDoc*& pDoc);

    void LoadWindowSettings();
    void SaveWindowSettings();

    // The edit modes (MainFrameModes.cpp): one command per mode, from its tool-bar button or its function key.
    void OnEditTerrain();
    void OnEditLakes();
    void OnEditPassability();
    void OnPlaceObjects();
    void OnEditLighting();
    void OnPlaceSounds();
    void OnPlaceMarkers();
    void OnPlaceCameraPlanes();
    void OnEditTraps();
    void OnEditUnitMovementPaths();
    void OnEditMonsterSpawns();
    // The mode's button shows pressed while it is the chosen mode.
    void OnUpdateEditModeButton(CCmdUI* pCmdUI);
    // Chooses the mode of the command: without a level a new one is asked for first (a cancelled New keeps the
    // mode); the footprint follows the mode, then the menu check, the pressed button and the left panel.
    void ChooseEditMode(UINT command);
    void SetEditModeMenuCheck(UINT command, EditMode mode);
    // The left pane becomes the panel of the mode's command, as wide as the pane was; the current panel stays.
    void SwitchPanel(UINT command);
    // The tool bar's place/select switch.
    void OnSelectionToggle();
    void OnUpdateSelectionToggle(CCmdUI* pCmdUI);

    // The document the frame works on; set by the 3D view's first update (and by start-up until that view exists).
    CMedDoc* m_pDoc = nullptr;
    CMainSplitterWnd m_Splitter;
    CToolTipCtrl m_ToolTip;
    MainFramePlacement m_SavedPlacement;
    UINT_PTR m_Timer5 = 0;
    UINT_PTR m_Timer6 = 0;
    uint32_t m_CurrentPanel = 1042;
    // The pressed look of the eleven mode buttons, in the order of the mode table; objects at start.
    static constexpr uint32_t kNumEditModes = 11;
    bool m_ModeButtonDown[kNumEditModes] = {false, false, false, true};
    bool m_MenuLoopActive = false;
    bool m_ToolTipsAdded = false;
    CPlayerPropsDlg m_PlayerPropsDlg;
    CLevelPropsInHouse m_LevelPropsDlg;
    CEnvironmentSettingsDialog m_EnvironmentDlg;
    CStatusBar m_StatusBar;
    CMainToolBar m_ToolBar;
    CPropertiesSheet m_PropertiesBar;
    int32_t m_FrameFillMode = 3;

    DECLARE_MESSAGE_MAP()

private:
    void ToggleBar(CControlBar& bar, bool CMedDoc::*flag, UINT command, UINT dockBar);
    void RunDocumentCommand(void (CMedDoc::*operation)());
};

// The main frame while it exists; null before it is created and after it is destroyed.
extern CMainFrame* g_pMainFrame;

// The frame's document for the Map dialogs: null without one, and after the assertion "Window Pointer is NULL!"
// without a frame.
CMedDoc* GetMainFrameDocument();
// The frame's active document, else the document the frame works on; null without a frame or either.
CMedDoc* FindMainFrameDocument();
// A tool window under the pointer takes the focus while the application is active (the assertion "pDoc" without
// a document).
void FocusToolWindow(CWnd* pWindow);
// Asks the 3D view for a new frame, as after a dialog moved over it.
void RedrawMainFrameView();

// Keeps a view flag of the document and the check of its menu item in step with a bar being hidden or shown.
void ReflectBarVisibility(const WINDOWPOS& pos, bool CMedDoc::*flag, UINT menuItem);

// The frame loop's two timers.
inline constexpr UINT_PTR MAINFRAME_TIMER_WORLD = 5;
inline constexpr UINT_PTR MAINFRAME_TIMER_INPUT = 6;

// The splitter's left column and its width at start-up.
inline constexpr int MAINFRAME_PANEL_WIDTH = 192;
// The tool bar's buttons and images.
inline constexpr int MAINTOOLBAR_BUTTON_WIDTH = 43;
inline constexpr int MAINTOOLBAR_BUTTON_HEIGHT = 42;
inline constexpr int MAINTOOLBAR_IMAGE_SIZE = 36;
