#pragma once
// The 3D view: the right-hand pane in which the engine draws the level. Its first update starts the engine's
// managers in their dependency order and its destruction stops them in the reverse order; it keeps the camera and
// the redraw request that the frame loop turns into frames, and draws one frame of the document at a time.

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Rasterizer/scene/V_Camera.h"
#include "V_Standard/math/V_Vector.h"

#include "mfc/Mfc.h"

#include "V_Standard/containers/V_CopyList.h"

#include <cstdint>

class CMedDoc;
struct TextureCellRecord;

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
    void ApplyGameCameraSettings(CMedDoc* pDoc, bool keepTarget);
    void ResetToGameCamera();
    void OnCameraMoved(CMedDoc* pDoc);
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
    void OnMButtonUp(UINT nFlags, CPoint point);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void RequestRedraw();

    // Drawing (RasterViewDraw.cpp).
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
    // The ground position under the cursor, shown in the status bar.
    V_Vector m_LastGroundPosition;
    // The box selection's rectangle and the modes that box-select.
    static constexpr uint32_t kNumBoxSelectModes = 7;
    int32_t m_DragRect[4] = {};
    bool m_IsBoxSelecting[kNumBoxSelectModes] = {};
    uint32_t m_AnimationTime = 0;
    bool m_bFirstUpdate = true;
    bool m_bRendering = false;
    bool m_bRedraw = true;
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
    // The current layer's wind: its direction at the length of its speed times the scale.
    static V_Vector GetLayerWind(CMedDoc& doc, float scale);

    CMedDoc* m_pEngineDoc = nullptr;
    uint32_t m_NumStartedSteps = 0;
    bool m_StartedSteps[RASTERVIEW_STEP_TOTAL] = {};
    HVSHADEREFFECT m_hHyperTerrainEffect = V_INVALID_HANDLE;
};
