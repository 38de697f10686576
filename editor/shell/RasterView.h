#pragma once
// The 3D view: the right-hand pane in which the engine draws the level. Its first update starts the engine's
// managers in their dependency order and its destruction stops them in the reverse order; it keeps the camera and
// the redraw request that the frame loop turns into frames, and draws one frame of the document at a time.

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Rasterizer/scene/V_Camera.h"
#include "V_Standard/math/V_Vector.h"
#include "editor/shell/RV_InputState.h"

#include "mfc/Mfc.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_OwnedPtr.h"
#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>
#include <vector>

class CMedDoc;
class Editor_CameraPath;
class Editor_CameraPoint;
struct BrushFootprintEntry;
class CBrushDialog;
class CCameraPathNodePropsDlg;
class CHistoryDlg;
class CMiniMapWindow;
class CPreviewWindow;
class CUnitMovementPathNodePropsDlg;
struct TextureCellRecord;
class Editor_Dungeon;
class Editor_DungeonRoomCap;
class Editor_Placeable;
class UndoableCmd;
class Editor_Terrain;
class Editor_Water;
class Regions;
class V_BitArray;
class V_TerrainVertex;
template <typename T> struct TerrainVertexUndoLists;

// The document's notifications that the view acts on: the hint travels in lHint, the code in the hint object.
inline constexpr LPARAM RASTERVIEW_HINT_CAMERA = 1;
inline constexpr LPARAM RASTERVIEW_HINT_EDIT = 5;
inline constexpr LPARAM RASTERVIEW_HINT_VIEW = 9;
inline constexpr uintptr_t RASTERVIEW_CODE_REDRAW = 3;
inline constexpr uintptr_t RASTERVIEW_CODE_REFRESH = 4;
inline constexpr uintptr_t RASTERVIEW_CODE_SOUNDS_TICK = 31;
inline constexpr uintptr_t RASTERVIEW_CODE_GAME_CAMERA = 55;
inline constexpr uintptr_t RASTERVIEW_CODE_DEFAULT_PROJECTION = 57;
inline constexpr uintptr_t RASTERVIEW_CODE_CAMERA_MOVED = 63;

// The engine's start-up steps, in the order they run; the shut-down runs them backwards, so every module stops
// before the modules it was started after.
enum RasterViewEngineStep : uint32_t
{
    RASTERVIEW_STEP_RASTERIZER,
    RASTERVIEW_STEP_SHADER_EFFECTS,
    RASTERVIEW_STEP_LIGHTS,
    RASTERVIEW_STEP_RENDER_UTILITIES,
    RASTERVIEW_STEP_EFFECTS,
    RASTERVIEW_STEP_CLOTH,
    RASTERVIEW_STEP_SHADOWS,
    RASTERVIEW_STEP_INPUT,
    RASTERVIEW_STEP_SOUND,
    RASTERVIEW_STEP_MODELS,
    RASTERVIEW_STEP_TERRAIN,
    RASTERVIEW_STEP_WATER,
    RASTERVIEW_STEP_HYPER_TERRAIN,
    RASTERVIEW_STEP_LEVEL,
    RASTERVIEW_STEP_SWAP_CHAIN,
    RASTERVIEW_STEP_TOTAL
};

// One key of the 3D view: the message it comes with, the modifier it needs, the edit modes it acts in and its action.
// The key-down, key-up and system-key handlers and the per-tick held keys all read the one table.
enum class RasterViewKeyEvent : uint8_t
{
    Down,
    Up,
    SysDown,
    // Polled on every tick of the input timer while the key is down.
    Held,
};
enum class RasterViewKeyModifier : uint8_t
{
    Any,
    Ctrl,
    Alt,
};
class CRasterView;
struct RasterViewKey
{
    RasterViewKeyEvent m_Event;
    UINT m_Key;
    RasterViewKeyModifier m_Modifier;
    // The edit modes (EditMode bits) the key acts in; 0: every mode, ahead of the mode's own keys.
    uint32_t m_Modes;
    // False ends the key's handling (no mode keys, no default handling). Null: the mode's command is not built yet
    // and the key does nothing.
    bool (CRasterView::*m_Action)(CMedDoc& doc);
    const char* m_Name;
};

// Hears every key entry the view matches, before its action runs (tests and diagnostics).
using RasterViewKeyObserver = void (*)(const RasterViewKey& key);

// Hears every engine step as it starts and stops (tests and diagnostics).
using RasterViewEngineObserver = void (*)(RasterViewEngineStep step, bool starting);

class CRasterView : public CView
{
    DECLARE_DYNCREATE(CRasterView)
public:
    CRasterView();
    ~CRasterView() override;

    CMedDoc* GetMedDoc() const;

    // Life cycle and engine start-up (RasterViewEngine.cpp).
    void OnInitialUpdate() override;
    // Starts every engine step on the document; the view's window (or, without one, the window given) is where
    // the device draws. Steps that fail are asserted and left out; the rest go on.
    void StartEngine(CMedDoc& doc, HWND window);
    // Stops the steps that started, backwards. Runs once; the destructor calls it.
    void StopEngine();
    bool IsEngineStarted() const { return m_NumStartedSteps != 0; }
    static void SetEngineObserver(RasterViewEngineObserver observer);
    static const char16_t* GetEngineStepName(RasterViewEngineStep step);

    // Camera.
    // The camera panel's rename of a camera waypoint; other points are left alone.
    void OnCameraPointRenameRequest(Editor_CameraPoint& point);
    // Asks for a new script name and records the rename; a name another item holds is refused.
    void RenameCameraPoint(Editor_CameraPoint& point);
    // The double click of the Markers mode: every camera point of the group of the point nearest the eye on the
    // ray is selected; a ray that meets no point selects nothing.
    void SelectCameraPointGroup(CMedDoc& doc, const V_Vector& eye, const V_Vector& direction);
    void ApplyGameCameraSettings(CMedDoc* pDoc, bool keepTarget);
    void ResetToGameCamera();
    void OnCameraMoved(CMedDoc* pDoc);
    // The panels' visit of an item: the target goes to the point and the eye follows, keeping its offset (and the
    // up vector unless one is given); then the camera-moved steps and a redraw.
    void MoveCameraTarget(CMedDoc* pDoc, const V_Vector& target, const V_Vector* pUp = nullptr);
    // The camera's matrices sent to the rasterizer again from m_ViewCamera.
    void SetViewMatrixFromCamera();
    // The client area, or the swap chain's size for a view without a window.
    CSize GetViewSize() const;

    // Document notifications and window messages.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void ResizeSwapChain();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnMButtonUp(UINT nFlags, CPoint point);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void RequestRedraw();
    // Whether the frame timer's tick must draw: a redraw was asked for, the world animates, a camera path plays, or
    // the camera or the document's history moved since the last frame. An idle editor draws nothing.
    bool NeedsNewFrame(CMedDoc& doc) const;

    // Drawing (RasterViewDraw.cpp).
    void OnPaint();
    void OnDraw(CDC* pDC) override;
    void RenderScene();
    // One frame of the document through the view's swap chain, whatever the window: the empty grey frame while
    // there is nothing to show, else the level.
    void RenderFrame(CMedDoc& doc);
    // The grey frame of a view with nothing to show.
    void DrawEmptyFrame();
    void DrawLetterbox();
    void DrawAspectBars(bool letterbox);

    // The largest 4:3 area centred in a client area: rows kept above and below a taller area, columns beside a
    // wider one.
    static CRect GetAspectArea(int width, int height);

    // The record handed to V_Rasterizer::Init: a windowed device with vertical sync.
    V_RasterizerInitParams m_RasterizerInit;
    HVSWAPCHAIN m_hSwapChain = V_INVALID_HANDLE;
    V_Camera m_ViewCamera;
    // The most recent pick point: shown in the status bar, the centre of the brush footprint and of the key
    // commands.
    V_Vector m_LastPickPoint;
    // Whether the last terrain pick hit.
    bool m_TerrainPicked = false;
    // The box selection's rectangle and the modes that box-select.
    static constexpr uint32_t kNumBoxSelectModes = 7;
    int32_t m_DragRect[4] = {};
    bool m_IsBoxSelecting[kNumBoxSelectModes] = {};
    uint32_t m_AnimationTime = 0;
    bool m_bFirstUpdate = true;
    bool m_bRendering = false;
    bool m_bRedraw = true;
    // What the last frame showed (NeedsNewFrame).
    struct DrawnFrame
    {
        V_Matrix m_View;
        V_Matrix m_Projection;
        const void* m_pHistoryNode = nullptr;
        uint32_t m_HistoryCount = 0;
        bool m_Modified = false;
    };
    DrawnFrame m_DrawnFrame;
    bool m_bRefreshClouds = false;
    bool m_bActive = false;
    // The next input poll takes every mouse button as up: the click that made the view active is no edit.
    bool m_IgnoreButtonsOnce = false;
    // A camera-path preview is playing.
    bool m_PlayingCameraPath = false;

    // The terrain mode's texture recomposition (editor/terrain/RV_Textures.cpp): the texture layers of every tile
    // that has one of the listed vertices at a corner, built again from the slots of its four corners. False (after
    // the assertion "success") when a tile could not be.
    static bool RecomposeTextureCells(CMedDoc* pDoc, uint32_t terrainLayer,
                                      const V_CopyList<TextureCellRecord>& records);
    // The lower-left vertex of each tile round the listed vertices, each once, in the order first met.
    static bool CollectTextureCells(CMedDoc* pDoc, uint32_t terrainLayer, const V_CopyList<TextureCellRecord>& records,
                                    V_CopyList<uint32_t>& cells);
    // The tile whose lower-left corner is vertex (x, y): one layer per distinct corner slot, lower order values
    // first, the first covering the whole tile and each later one its own corners, with a random alpha variant.
    static bool RecomposeTextureCell(CMedDoc* pDoc, uint32_t terrainLayer, uint32_t x, uint32_t y);

    // The IDs of the lakes the lake tools act on, the first being the one painted into; the height tools keep a copy
    // for the lake re-fit of each step.
    V_CopyList<uint32_t> m_TouchedLakeIDs;

    // Input (RV_Input.cpp): once per tick of the frame's input timer, the mouse and keys are read, the ground under
    // the cursor picked and the record handed to the current edit mode's handler.
    void PollInput();
    // One tick from what was read of the system: a test or a script gives the sample itself.
    void PollInput(const RV_InputSample& sample);
    // The buttons, keys and cursor as the system reports them now.
    RV_InputSample SampleInput() const;
    // The mouse and the held keys act on the view: it has the focus, no other window holds the mouse and no menu is
    // open.
    bool TakesInput() const;
    // The water (only when preferWater) or else the terrain along the ray from the eye; false when nothing lies ahead.
    bool PickAlongRay(const V_Vector& eye, const V_Vector& direction, bool preferWater, V_Vector& hit);
    // Hands the record to the handler of the document's edit mode.
    void DispatchInput(CMedDoc& doc, const RV_InputState& input);
    // The Properties bar shows the current mode's selection (when the frame has the bar).
    static void ShowSelectionProperties(CMedDoc& doc);

    // Keys (RasterViewKeys.cpp).
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    // The view's whole key table.
    static const RasterViewKey* GetKeyTable(uint32_t& count);
    static void SetKeyObserver(RasterViewKeyObserver observer);
    // Runs the table's entries for a key of the event, as the message handlers do: first the entry for every mode,
    // then the current mode's. False when an action ended the handling.
    bool RunKeys(CMedDoc& doc, RasterViewKeyEvent event, UINT key);
    // ',' and '.': the slope tools' direction or the placement preview's turn about z.
    void DecreaseRotation();
    void IncreaseRotation();
    void StepRotation(int direction);
    // Ctrl+Plus and Ctrl+Minus in the objects mode's select sub-mode: the selection's scale by the scroll speed.
    void ScaleSelection(CMedDoc& doc, float step);
    // The key actions of the table.
    bool KeyToggleSubMode(CMedDoc& doc);
    bool KeyDecreaseRotation(CMedDoc& doc);
    bool KeyIncreaseRotation(CMedDoc& doc);
    bool KeySmoothTool(CMedDoc& doc);
    bool KeyVertexColorTool(CMedDoc& doc);
    bool KeyImpassabilityTool(CMedDoc& doc);
    bool KeyRoadblocksTool(CMedDoc& doc);
    bool KeyUserPassability(CMedDoc& doc);
    bool KeyPaintWater(CMedDoc& doc);
    bool KeyPaintSurfaceAlpha(CMedDoc& doc);
    bool KeyFirstMarkerType(CMedDoc& doc);
    bool KeyFourthMarkerType(CMedDoc& doc);
    bool KeySoundShiftDown(CMedDoc& doc);
    bool KeySoundShiftUp(CMedDoc& doc);
    bool KeyNextVariant(CMedDoc& doc);
    bool KeyPreviousVariant(CMedDoc& doc);
    bool KeyNextBrush(CMedDoc& doc);
    bool KeyPreviousBrush(CMedDoc& doc);
    bool KeyLockSelection(CMedDoc& doc);
    bool KeyDeleteSounds(CMedDoc& doc);
    bool KeyDeleteSpawns(CMedDoc& doc);
    bool KeyDeleteTraps(CMedDoc& doc);
    bool KeyDeleteHyperTerrainPatch(CMedDoc& doc);
    bool KeyDeleteLights(CMedDoc& doc);
    bool KeyDeleteCameraPoints(CMedDoc& doc);
    // The placement preview's model one variant up or down; false at either end.
    bool StepModelVariant(CMedDoc& doc, int direction);
    // The palette's brush one id up or down; false at either end.
    bool StepBrush(CMedDoc& doc, int direction);

    // The tool windows (RasterViewToolWindows.cpp): made once, at the first update, and then only shown and hidden.
    void CreateToolWindows(CMedDoc& doc);
    // The tool windows' screen positions into the document's settings.
    void CaptureToolWindowPositions(CMedDoc& doc) const;
    // Where a tool window goes without a saved position. The brushes, mini-map and preview windows stand beside the
    // main frame, one under the other, where the screen has room on its right, and otherwise over the corners of this
    // view (brushes top right, mini-map top left, preview bottom right): never over the menu, the tool bar, the
    // Properties bar's caption or the status bar. The others go to a right corner of the frame.
    enum class ToolWindowCorner : uint8_t
    {
        FrameTopRight,
        FrameBottomRight,
        Brushes,
        MiniMap,
        Preview,
    };
    // At a saved position (either value non-zero, neither -1), else at the corner; a window at its corner follows the
    // frame (FollowFrameWithToolWindows) until the user moves it.
    void PlaceToolWindow(CWnd& window, int32_t savedX, int32_t savedY,
                         ToolWindowCorner corner = ToolWindowCorner::FrameTopRight);
    // The top-left corner of a window of the size at its default place.
    CPoint GetDefaultToolWindowPosition(ToolWindowCorner corner, const CSize& size) const;
    // The window system places the frame only once it shows it (a window manager chooses where): the tool windows
    // still at their default places go to those of the frame's present place. Called by the frame loop.
    void FollowFrameWithToolWindows();

    // The tool windows at their default places, and where they were put, for as long as nobody moved them.
    struct DefaultPlacedToolWindow
    {
        CWnd* m_pWindow;
        ToolWindowCorner m_Corner;
        CPoint m_PlacedAt;
    };
    std::vector<DefaultPlacedToolWindow> m_DefaultPlacedToolWindows;
    // The frame's window rectangle the default places were last worked out for.
    CRect m_ToolWindowsFrameRect;

    // The history window's icons, by a command's icon index; they outlive the window.
    CImageList m_HistoryImages;

    // The tool windows live apart from the view, so that a file reading this header reads none of theirs; each is
    // used through its reference.
    struct ToolWindows;
    V_OwnedPtr<ToolWindows> m_pToolWindows;
    // The object and effect preview, made at the first update and handed the document.
    CPreviewWindow& m_PreviewWindow;

    // The undo history's window, made hidden.
    CHistoryDlg& m_HistoryDlg;

    // The brush palette the brush tools take their brush from; the '[' and ']' keys step it.
    CBrushDialog& m_BrushDialog;

    // The picture of the current layer from above; a click there moves the camera.
    CMiniMapWindow& m_MiniMapWindow;
    // The node dialogs of camera and unit movement paths; the path panels attach the node picked. They let go of
    // it when it is deleted or the level goes (ForgetDeletedPathNodes).
    CCameraPathNodePropsDlg& m_CameraPathNodeDlg;
    CUnitMovementPathNodePropsDlg& m_UnitMovementPathNodeDlg;
    // The path trees send their commands to the frame, which routes them here while the 3D view is the active view:
    // in the path modes they go on to the mode's panel.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // After paths or nodes were deleted: the node dialogs let go of nodes that are gone, and a preview whose paths
    // are gone stops.
    void ForgetDeletedPathNodes(CMedDoc& doc);

    // The camera (RasterViewCamera.cpp).
    // Right-drag pans over the ground; middle-drag orbits about the target, or with Shift looks around from the eye.
    void MouseCameraControl(const RV_InputState& input);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    // The wheel's action for a delta and the modifier keys: zoom, tilt or lift.
    void WheelCamera(short zDelta, bool shift, bool ctrl);
    // The held arrows, Plus and Minus; called every tick of the input timer before PollInput.
    void UpdateKeyboardCamera();
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    // How a slide of the target ends: at the height it had, seated on the ground, or on the camera mesh while the
    // game camera's lock is on.
    enum class CameraSeat
    {
        KeepHeight,
        Ground,
        GroundOrLock,
    };
    // Moves the target along the camera's right and forward directions on the ground, the eye following.
    void SlideCamera(CMedDoc& doc, float alongRight, float alongForward, bool normaliseAxes, CameraSeat seat);
    // The eye moves along the view line by the change, with keepMinimum no closer to the target than the minimum.
    void ZoomCamera(float change, bool keepMinimum);
    // The current layer's sun marker in front of the moved camera.
    void MoveSunMarker(CMedDoc& doc);
    // Turns the view line about the eye, which stays.
    void LookAround(float horizontalDegrees, float verticalDegrees);
    // The scroll bars' move: across and ahead in the units of the pan's degrees per pixel, seated on the ground.
    void ScrollCamera(float across, float ahead);
    // Keeps the target inside the map (or, with the game camera's lock, inside the active camera boundary).
    void ClampCameraTarget(uint32_t terrainLayer, V_Vector& target);
    // After a horizontal move of the target: clamped, seated on the ground at the height it kept above it, and the
    // eye at the offset it had. useLock follows the game camera's lock; the scroll bars always use the ground.
    void SeatCameraTarget(CMedDoc& doc, V_Vector& target, const V_Vector& offset, bool useLock);
    // The eye never comes closer than this to the target by the wheel or Plus.
    static constexpr float kMinimumZoomDistance = 5.0f;

    // The brush footprint (RasterViewFootprint.cpp): the grid points under the current brush round a ground position,
    // laid out into the document for every brush tool to copy, in the grid of the document's footprint mode.
    void UpdateBrushFootprint(CMedDoc* pDoc, const V_Vector& position);
    void BuildBrushFootprint(CMedDoc* pDoc, const V_Vector& position, uint32_t columns, uint32_t rows, float spacing);
    void DrawBrushFootprint(CMedDoc* pDoc);
    // Adds the footprint's vertices to the terrain vertex selection, or takes them out; the footprint's weights
    // become 1.
    static void SelectFootprintVertices(CMedDoc* pDoc, bool add);
    static void DrawSelectedVertices(CMedDoc* pDoc);
    // Whether one of the first count entries is of the vertex.
    static bool FootprintContainsVertex(uint32_t count, const BrushFootprintEntry* pEntries, uint32_t vertexIndex);

    // The camera-path preview (RasterViewPathPreview.cpp): the paths play one after another from now, each over its
    // total time, advanced by the frame loop; input, the wheel and the double click wait while it plays.
    void StartPathPreview(const V_PointerList<Editor_CameraPath>& paths);
    void StopPathPreview();
    void PlayCameraPath(CMedDoc* pDoc);
    // The camera on the first queued path at time fraction t.
    void ApplyPathAt(CMedDoc* pDoc, float t);
    V_PointerList<Editor_CameraPath> m_PreviewPaths;
    uint32_t m_PreviewStartTime = 0;

    // Edit-mode input handlers (one RV_* file per mode).
    void OnTerrainInput(const RV_InputState& input);
    void OnSoundsInput(const RV_InputState& input);
    // The Sounds mode: Shift held makes a click add nodes; where the band began, in client pixels.
    bool m_SoundShiftHeld = false;
    CPoint m_SoundBandAnchor;
    void OnLightsInput(const RV_InputState& input);
    // Where the Lights mode's band began, in client pixels.
    CPoint m_LightBandAnchor;
    V_Vector GetCameraEye() const;
    // Whether the cursor ray meets the walkable surface of a placed object (other than the one excluded) or, on the
    // underground layer, of a dungeon room's deck: the point is the pick point at the surface's height there.
    bool FindWalkablePoint(CMedDoc& doc, const RV_InputState& input, const class Editor_Placeable* pExcluded,
                           V_Vector& point) const;
    // Where a click places a marker-like item: on the walkable surface of a placed object of the current layer over
    // or under the picked ground, where the cursor ray meets it, else on the pick point.
    V_Vector GetWalkablePlacePoint(CMedDoc& doc, const RV_InputState& input) const;
    // The selection rectangle between the band's anchor and the cursor, kept for drawing.
    RECT SpanDragRect(const CPoint& anchor);
    // How far a drag with Z raises: the mouse up the view's whole height raises by kRaisePerViewHeight.
    float GetMouseRaise(const RV_InputState& input) const;
    // How far a drag with Ctrl turns, in degrees: the mouse across the view's whole width or height turns by the
    // Rotate Speed, the larger of the two movements deciding.
    float GetMouseTurn(const RV_InputState& input, float rotateSpeed) const;
    static constexpr float kRaisePerViewHeight = 60.0f;
    void OnTerrainToolInput(CMedDoc& doc, const RV_InputState& input);
    // The terrain mode's select sub-mode: a press takes the patch under the cursor, each held tick moves it in whole
    // vertex steps (never off the top layer, never over another patch) and the release records the move. Without a
    // patch the press picks slope nodes, which the held ticks drag and the release records as one entry, or starts a
    // band that selects the nodes inside it.
    void OnTerrainSelectPress(const RV_InputState& input);
    void OnTerrainSelectDrag(const RV_InputState& input);
    void OnTerrainSelectRelease(const RV_InputState& input);
    void SelectSlopeNodesAtCursor(CMedDoc& doc, Editor_Terrain& terrain, const RV_InputState& input);
    void RecordSlopeNodeMoves(CMedDoc& doc, Editor_Terrain& terrain);
    // Where the slope node band began; whether the press is still a click (the band no more than 5 pixels wide
    // and tall); whether picked nodes are being dragged, and whether their positions before the drag are kept.
    CPoint m_SlopeNodeBandAnchor;
    bool m_SlopeNodeClick = false;
    bool m_DraggingSlopeNodes = false;
    bool m_SlopeNodePositionsSaved = false;
    // Asks first; the deletion cannot be undone.
    void DeleteSelectedHyperTerrainPatch();
    // One tick's step of a brush stroke: the command made, set up, run and kept as the stroke's entry or a child of
    // it. False when the step changed nothing and was not kept.
    template <typename Command, typename Setup>
    bool TerrainStrokeStep(CMedDoc& doc, const RV_InputState& input, Setup setup);
    // The history part of a step: the command run and kept as the stroke's entry or a child of it.
    bool KeepStrokeStep(CMedDoc& doc, const RV_InputState& input, UndoableCmd* pCmd);
    // The colour dropper: the paint colour of a shown patch at the point, else of the vertex nearest it.
    void TakeTerrainColor(CMedDoc& doc, const V_Vector& at);
    // After a stroke that moved the ground: the lakes, the layer's passability and everything placed follow it.
    void RebuildAfterHeightStroke(CMedDoc& doc);
    // The mini-map window draws the current layer again, only while it is shown.
    void RefreshMiniMap(CMedDoc& doc);
    // The mini-map window's picture built for the document's level, shown or not.
    void StartMiniMap(CMedDoc& doc);

    // The Objects mode (editor/objects/RV_Objects.cpp) and its Delete key; where its band began, whether the cursor
    // is over a walkable surface and where, and the point on the horizontal plane an X-Y drag moves from.
    void OnObjectsInput(const RV_InputState& input);
    bool KeyDeleteObjects(CMedDoc& doc);
    CPoint m_ObjectBandAnchor;
    bool m_OnWalkableSurface = false;
    V_Vector m_WalkablePoint;
    V_Vector m_ObjectDragAnchor;

    // The Spawns mode (editor/markup/RV_Spawns.cpp): the place sub-mode's click, the select sub-mode's press, drag and
    // release, and the Delete key; where the rubber band began, in client pixels.
    void OnSpawnsInput(const RV_InputState& input);
    void OnSpawnsPlace(const RV_InputState* pInput);
    void OnSpawnsSelect(const RV_InputState* pInput);
    void OnSpawnsDrag(const RV_InputState* pInput);
    void OnSpawnsRelease();
    void DeleteSelectedSpawnEntities();
    CPoint m_SpawnBandAnchor;

    // The Traps mode (editor/markup/RV_Traps.cpp): the place sub-mode's press, the select sub-mode's press, held
    // button and release, then the hover of the tick; and the Delete key of the view and of the trap panel.
    void OnTrapsInput(const RV_InputState& input);
    void OnTrapsPlace(const RV_InputState* pInput);
    void OnTrapsSelect(const RV_InputState* pInput);
    void OnTrapsDrag(const RV_InputState* pInput);
    void OnTrapsRelease();
    void DeleteSelectedTraps();
    // The Markers mode (editor/markup/RV_Markers.cpp) and its Delete key; where its band began, and whether the
    // press is still a click (its band no more than 5 pixels wide and tall).
    void OnMarkersInput(const RV_InputState& input);
    bool KeyDeleteMarkers(CMedDoc& doc);
    CPoint m_MarkerBandAnchor;
    bool m_MarkerClick = false;

    // The Passability mode (editor/markup/RV_Pathing.cpp), in the place sub-mode: the press and every tick the mouse
    // moves with the left button down paint with the document's passability tool (Ctrl erases), one stroke one
    // history step; the release rebuilds what the stroke changed (the category's passability, or after roadblocks
    // the regions) and has the panel rebuild its tree.
    void OnPassabilityInput(const RV_InputState& input);
    void OnPathingButtonDown(const RV_InputState& input);
    void OnPathingButtonUp(const RV_InputState& input);
    void OnPathingDrag(const RV_InputState& input);
    void PaintImpassabilityStroke(CMedDoc& doc, const RV_InputState& input, bool paint);
    void PaintPassabilityStroke(CMedDoc& doc, const RV_InputState& input, bool paint);
    void PaintRoadblocksStroke(CMedDoc& doc, const RV_InputState& input, bool paint);
    // The Unit Movement Paths mode (editor/paths/RV_UnitMovementPaths.cpp): the place sub-mode's click, and the
    // select sub-mode's press, hover or drag, and release.
    void OnUnitPathsInput(const RV_InputState& input);
    void OnUnitPathPlaceNode(const RV_InputState& input);
    void OnUnitPathDragStart();
    void OnUnitPathHover(const RV_InputState& input);
    void OnUnitPathDragEnd();
    // The Cameras mode (editor/cameras/RV_Cameras.cpp): in the place sub-mode each tick of a held button paints the
    // camera mesh with the panel's tool, a stroke being one history entry; in the select sub-mode a press on a path
    // node's eye or target sphere drags it and the release records the move.
    void OnCamerasInput(const RV_InputState& input);
    void OnCameraMeshInput(CMedDoc& doc, const RV_InputState& input);
    void OnCameraNodeDragStart(CMedDoc& doc);
    void OnCameraNodeMove(CMedDoc& doc, const RV_InputState& input);
    void OnCameraNodeDragEnd(CMedDoc& doc);

    // The Lakes mode (editor/lakes/RV_Lakes.cpp): while the button is down each tick makes one step of the lake
    // tool's command, a stroke being one history entry; the release builds the lakes' water again; with no button
    // the mouse may ripple the water under the brush.
    void OnLakesInput(const RV_InputState& input);
    void OnLakePaintWater(CMedDoc& doc, const RV_InputState& input);
    void OnLakePaintAlpha(CMedDoc& doc, const RV_InputState& input);
    void OnLakeSmoothAlpha(CMedDoc& doc, const RV_InputState& input);
    void OnLakeRoughenAlpha(CMedDoc& doc, const RV_InputState& input);
    void RippleLakesUnderBrush(CMedDoc& doc);
    // The lake re-fit after the ground under or beside lakes moved (editor/lakes/RV_LakeRefit.cpp): vertices that
    // came out of the water leave their lake, shore that went under joins it and the water spreads over what lies
    // below its level (or, past twice the footprint, the level drops instead); lakes that now touch become one and
    // a lake cut in two becomes two. Every vertex changed is kept whole in the undo lists first.
    static bool SmoothLakes(uint32_t terrainLayer, CMedDoc* pDoc, CRasterView* pView, bool useSelection,
                            bool useSelectionUnderBrush, TerrainVertexUndoLists<V_TerrainVertex>* pUndo,
                            const BrushFootprintEntry* pEntries, uint32_t numEntries);
    static bool SmoothLakesOnTerrain(Editor_Terrain* pEditorTerrain, CMedDoc* pDoc, CRasterView* pView,
                                     bool useSelection, bool useSelectionUnderBrush,
                                     TerrainVertexUndoLists<V_TerrainVertex>* pUndo,
                                     const BrushFootprintEntry* pEntries, uint32_t numEntries);
    // The up to eight grid neighbours of the vertex: the row before, the same row, the row after.
    static void GetNeighbourVertices(CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, V_TerrainVertex* pVertex,
                                     V_PointerList<V_TerrainVertex>& neighbours);
    static void CombineLakes(CRasterView* pView, CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, Editor_Water* pLake,
                             TerrainVertexUndoLists<V_TerrainVertex>* pUndo);
    static void SplitLake(CRasterView* pView, CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, Editor_Water* pLake,
                          TerrainVertexUndoLists<V_TerrainVertex>* pUndo);
    // Marks the interior vertices reached from (column, row) across the grid's four directions.
    static void FloodFillLakeInterior(CMedDoc* pDoc, Editor_Terrain* pEditorTerrain, uint32_t column, uint32_t row,
                                      V_TerrainVertex* pFirstVertex, uint32_t numVertsAcross, uint32_t numVertsDeep);

    // The dungeon editing of the Objects mode (editor/dungeons/RV_Dungeons.cpp). The mode's handler calls
    // OnDungeonsInput every tick after its press has selected, and its hover pick after: in the place sub-mode with
    // rooms chosen a click places the room under the cursor, which snaps to a free cap near one of its joints; in the
    // select sub-mode a selected room or entrance drags its whole dungeon (Ctrl turns it, Z lifts it), snapping onto
    // another dungeon it touches, and the release records the move or the merge; a click on a cap shows its style's
    // next piece.
    void OnDungeonsInput(const RV_InputState& input);
    void OnDungeonsPlaceRoom();
    void OnDungeonsMoveTempRoom(const RV_InputState& input);
    void BeginDungeonDrag(const Editor_Placeable& piece);
    void DragDungeon(Editor_Dungeon& dungeon, const RV_InputState& input, const Editor_Placeable& piece);
    void EndDungeonDrag(const Editor_Placeable& piece);
    void CycleDungeonCap(const Editor_DungeonRoomCap& cap);
    // The dungeon whose drag the press began; -1 when none is under way.
    uint32_t m_DraggedDungeonGUID = 0xFFFFFFFFu;

    RV_InputState m_InputState;
    CPoint m_CursorPos;
    CPoint m_LastCursorPos;
    bool m_LeftButtonWasDown = false;
    // Where the stroke under way began, and the texture tool's last painted point.
    V_Vector m_StrokeStart;
    V_Vector m_LastTexturePaintPoint{-1.0f, -1.0f, -1.0f};
    // The height every step of a flatten stroke keeps to: its first tick's, or the panel's constraint.
    float m_FlattenStrokeHeight = 0.0f;
    // The stroke under way has its history entry, which its later steps join.
    bool m_StrokeHasEntry = false;
    // The ground height under the target after the last move: the camera keeps its height above the ground.
    float m_LastGroundHeight = 0.0f;

    DECLARE_MESSAGE_MAP()

private:
    bool StartStep(RasterViewEngineStep step, CMedDoc& doc, HWND window);
    void StopStep(RasterViewEngineStep step, CMedDoc& doc);
    // The frame's parts (RasterViewDraw.cpp).
    void UpdateWorld(CMedDoc& doc, uint32_t now);
    void DrawSky(CMedDoc& doc);
    void DrawGround(CMedDoc& doc);
    void DrawObjects(CMedDoc& doc);
    void DrawOverlays(CMedDoc& doc);
    void DrawWaterAndEffects(CMedDoc& doc);
    void WriteStatusPanes(CMedDoc& doc);
    // The passability overlays (editor/markup/RV_PathingOverlay.cpp): tinted quads a little above the visible
    // tiles of the current layer for the current pathing category, and the highlighted regions outlined.
    void DrawPassabilityOverlay(CMedDoc& doc);
    void DrawPassabilityTiles(Editor_Terrain& editorTerrain, const V_BitArray& strictPassMap,
                              const V_BitArray& userImpassabilityMap, const V_BitArray& userPassabilityMap);
    void DrawRoadblockOverlay(CMedDoc& doc);
    void DrawSelectedRegions(CMedDoc& doc);
    void DrawRegionOutline(CMedDoc& doc, const Regions& regions, uint32_t regionID);
    // The current layer's wind: its direction at the length of its speed times the scale.
    static V_Vector GetLayerWind(CMedDoc& doc, float scale);

    CMedDoc* m_pEngineDoc = nullptr;
    uint32_t m_NumStartedSteps = 0;
    bool m_StartedSteps[RASTERVIEW_STEP_TOTAL] = {};
    HVSHADEREFFECT m_hHyperTerrainEffect = V_INVALID_HANDLE;
};
