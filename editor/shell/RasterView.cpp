// The 3D view's camera, its answers to the document's notifications and its window messages.

#include "editor/shell/RasterView.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/paths/CameraPathCommands.h"
#include "editor/paths/CameraPathNodePropsDlg.h"
#include "editor/paths/UnitMovementPathCommands.h"
#include "editor/paths/UnitMovementPathNodePropsDlg.h"
#include "editor/shell/BrushDialog.h"
#include "editor/shell/HistoryDlg.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/MiniMapWindow.h"
#include "editor/shell/PreviewWindow.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Trace.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/water/V_WaterManager.h"
#include "win32/Win32Time.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(CRasterView, CView)

BEGIN_MESSAGE_MAP(CRasterView, CView)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_MBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEWHEEL()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_SYSKEYDOWN()
END_MESSAGE_MAP()

namespace
{
// The game camera's eye lies on the -y side of its target.
constexpr float kGameCameraAzimuth = -1.5707964f;
// Pi / 180: a tilt of 45 degrees becomes about 0.785 radians.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kForcedAspectRatio = 4.0f / 3.0f;
// Smaller client areas are left alone: the swap chain keeps its size.
constexpr int kMinimumSwapChainSide = 100;

// The line is a parameter because __LINE__ must be expanded where the check fails; used in here it
// would name this function. Callers still return after the call, as execution can go on.
void RasterViewCameraAssert(const char16_t* expression, int32_t line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

// UpdateAllViews passes its hint as a CObject pointer, so a plain number travels in that pointer
// and OnUpdate turns it back. The result points to no object and must not be dereferenced.
CObject* RasterViewCode(uintptr_t code)
{
    return reinterpret_cast<CObject*>(code);
}
} // namespace

// Owns the windows that the view reaches through its reference members; those references are good
// only while this object lives.
struct CRasterView::ToolWindows
{
    CPreviewWindow m_PreviewWindow;
    CHistoryDlg m_HistoryDlg;
    CBrushDialog m_BrushDialog;
    CMiniMapWindow m_MiniMapWindow;
    CCameraPathNodePropsDlg m_CameraPathNodeDlg;
    CUnitMovementPathNodePropsDlg m_UnitMovementPathNodeDlg;
};

// The references are bound to members of the new ToolWindows, so m_pToolWindows must be declared
// before them in the class: members are initialised in declaration order, not in the order written
// here.
CRasterView::CRasterView()
    : m_pToolWindows(new ToolWindows()),
      m_PreviewWindow(m_pToolWindows->m_PreviewWindow),
      m_HistoryDlg(m_pToolWindows->m_HistoryDlg),
      m_BrushDialog(m_pToolWindows->m_BrushDialog),
      m_MiniMapWindow(m_pToolWindows->m_MiniMapWindow),
      m_CameraPathNodeDlg(m_pToolWindows->m_CameraPathNodeDlg),
      m_UnitMovementPathNodeDlg(m_pToolWindows->m_UnitMovementPathNodeDlg)
{
    // These are only settings; no device is created here. The formats ask for 16-bit colour and a
    // 24-bit depth buffer with 8 bits of stencil.
    m_RasterizerInit.m_Resolution = 1;
    m_RasterizerInit.m_FrameBufferFormat = D3DFMT_R5G6B5;
    m_RasterizerInit.m_ZBufferFormat = D3DFMT_D24S8;
    m_RasterizerInit.m_IsWindowed = true;
    m_RasterizerInit.m_UseMultisampling = false;
    m_RasterizerInit.m_UseReferenceDevice = false;
    m_RasterizerInit.m_WaitForVerticalSync = true;
    m_RasterizerInit.m_IsMultithreaded = false;
    m_RasterizerInit.m_HasLockableBackBuffer = false;
    m_RasterizerInit.m_UseDialogBoxMode = false;
    m_RasterizerInit.m_UsePerfHUDAdapter = false;
    m_AnimationTime = GetTickCount();
    m_TouchedLakeIDs.Init(128, 128);
}

CRasterView::~CRasterView()
{
    // The destructor's body runs before the members are destroyed, so the engine stops while the
    // view's members still exist.
    StopEngine();
}

CMedDoc* CRasterView::GetMedDoc() const
{
    // Gives null when the view has no document or one of another class, which is why callers test
    // the result.
    return dynamic_cast<CMedDoc*>(GetDocument());
}

BOOL CRasterView::PreCreateWindow(CREATESTRUCT& cs)
{
    // The window the device draws into carries a GL surface.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_OWNDC);
    // The class is set before this call because the base fills in its default class only when
    // lpszClass is null.
    return CView::PreCreateWindow(cs);
}

void CRasterView::SetViewMatrixFromCamera()
{
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    m_ViewCamera.GetLookAt(eye, target, up);
    V_Rasterizer::SetViewMatrix(eye, target, up);
}

// The callers here set the engine's view matrix first, so that visibility and the sound listener
// are brought up to date for the new camera and not the old one.
void CRasterView::OnCameraMoved(CMedDoc* pDoc)
{
    V_TerrainManager::UpdateVisibility();
    V_WaterManager::UpdateVisibility();
    Editor_SoundManager::UpdateListener();
    // The null sender means this view is notified too. The code must therefore not be one whose
    // case in OnUpdate calls OnCameraMoved, or the two would call each other without end.
    if (pDoc != nullptr)
        pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_CAMERA, RasterViewCode(RASTERVIEW_CODE_CAMERA_MOVED));
}

// With keepTarget the camera stays where it is and gets a fresh projection and an upright up
// vector, as after a resize. Without it the camera also goes to the centre of the current layer's
// map and back to the default distance and tilt.
void CRasterView::ApplyGameCameraSettings(CMedDoc* pDoc, bool keepTarget)
{
    if (pDoc == nullptr)
        return;
    // The fixed ratio holds when 4:3 is forced or letterboxing is on. Otherwise the view's size
    // decides: 1280 by 720 gives about 1.78, and a height of 0 gives 0, which the test below turns
    // into 1.
    float aspect = kForcedAspectRatio;
    if (!pDoc->m_Force4To3AspectRatio && !pDoc->m_LetterboxMode)
    {
        const CSize size = GetViewSize();
        aspect = size.cy > 0 ? static_cast<float>(size.cx) / static_cast<float>(size.cy) : 0.0f;
    }
    // Written as a negation so that a NaN, which fails every ordering comparison, is also
    // replaced.
    if (!(aspect > 0.0f))
        aspect = 1.0f;

    // The row indexes the camera data array, so it is checked against the array's count before
    // use.
    const uint32_t row = pDoc->GetGameCameraSettingForLayer(pDoc->m_CurrentTerrainLayer);
    if (row >= pDoc->m_NumEditorGameCameraDatas)
    {
        RasterViewCameraAssert(u"Error with game camera settings", __LINE__);
        return;
    }
    const EditorGameCameraData& setting = pDoc->m_pEditorGameCameraData[row];
    V_ProjectionParameters projection;
    projection.m_FieldOfView = setting.m_DefaultFieldOfView;
    projection.m_AspectRatio = aspect;
    projection.m_Near = pDoc->m_NearClipPlane;
    projection.m_Far = pDoc->m_BackClipPlane;
    m_ViewCamera.SetProjection(projection);
    V_Rasterizer::SetProjectionMatrix(projection);

    V_Vector eye;
    V_Vector target;
    V_Vector up;
    // Eye and target are read from the engine's current view matrix, not from m_ViewCamera; the
    // camera is then set from them, which brings the two into step.
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    up.Set(0.0f, 0.0f, 1.0f);
    if (!keepTarget)
        pDoc->m_TerrainManager.GetMapCenter(pDoc->m_CurrentTerrainLayer, target);
    m_ViewCamera.SetLookAt(eye, target, up);
    V_Rasterizer::SetViewMatrix(eye, target, up);
    OnCameraMoved(pDoc);

    // ResetToGameCamera starts from the target held in m_ViewCamera, so it must follow the
    // SetLookAt above. It replaces the eye and also the projection, whose aspect ratio it takes
    // from the frame buffer.
    if (!keepTarget)
        ResetToGameCamera();
    pDoc->m_pRasterView = this;
    m_bRedraw = true;
    // Naming this view as the sender leaves it out of the notification.
    pDoc->UpdateAllViews(this, RASTERVIEW_HINT_EDIT, RasterViewCode(RASTERVIEW_CODE_GAME_CAMERA));
}

void CRasterView::ResetToGameCamera()
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
    {
        RasterViewCameraAssert(u"pDoc", __LINE__);
        return;
    }
    const uint32_t layer = pDoc->m_CurrentTerrainLayer;
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    m_ViewCamera.GetLookAt(eye, target, up);
    // The target is put on the ground first, so the default distance is measured from the terrain
    // under it.
    target.z = pDoc->m_TerrainManager.GetHeight(layer, target.x, target.y);

    const uint32_t currentGameCameraSetting = pDoc->GetGameCameraSettingForLayer(layer);
    if (currentGameCameraSetting >= pDoc->m_NumEditorGameCameraDatas)
    {
        RasterViewCameraAssert(u"currentGameCameraSetting < pDoc->m_NumEditorGameCameraDatas", __LINE__);
        return;
    }
    const EditorGameCameraData& setting = pDoc->m_pEditorGameCameraData[currentGameCameraSetting];
    uint32_t width = 0;
    uint32_t height = 0;
    V_Rasterizer::GetFrameBufferSize(width, height);
    V_ProjectionParameters projection;
    projection.m_FieldOfView = setting.m_DefaultFieldOfView;
    projection.m_AspectRatio = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    projection.m_Near = pDoc->m_NearClipPlane;
    projection.m_Far = pDoc->m_BackClipPlane;
    m_ViewCamera.SetProjection(projection);
    V_Rasterizer::SetProjectionMatrix(projection);

    V_Vector offset;
    // The azimuth of minus a quarter turn leaves the horizontal part of the offset pointing along
    // -y; distance and tilt come from the layer's camera setting.
    offset.SetFromSphereCoord(
        V_SphereCoord(setting.m_DefaultDistance, kGameCameraAzimuth, setting.m_DefaultTilt * kDegreesToRadians));
    eye = target + offset;
    up.Set(0.0f, 0.0f, 1.0f);
    m_ViewCamera.SetLookAt(eye, target, up);
    V_Rasterizer::SetViewMatrix(eye, target, up);
    OnCameraMoved(pDoc);
    // A layer may have no global light.
    if (Editor_GlobalLight* pGlobalLight = pDoc->m_LightManager.GetGlobalLight(layer))
        pGlobalLight->UpdateSunMarker();
}

// The result can be 0 by 0, when there is no window, swap chain or initialised device or when the
// client area is empty, so callers must guard a division by it.
CSize CRasterView::GetViewSize() const
{
    if (GetSafeHwnd() != nullptr)
    {
        CRect client;
        GetClientRect(&client);
        return CSize(client.Width(), client.Height());
    }
    // Without a window the view draws at its swap chain's size, and without that at the device's frame buffer's.
    if (const V_SwapChain* pSwapChain = V_SwapChainManager::GetSwapChain(m_hSwapChain))
        return CSize(static_cast<int>(pSwapChain->GetWidth()), static_cast<int>(pSwapChain->GetHeight()));
    uint32_t width = 0;
    uint32_t height = 0;
    if (V_Rasterizer::IsInitialized())
        V_Rasterizer::GetFrameBufferSize(width, height);
    return CSize(static_cast<int>(width), static_cast<int>(height));
}

// Nothing is drawn here: the flag makes NeedsNewFrame answer true, and the invalidation queues a
// paint message. Without a window the flag alone keeps the request.
void CRasterView::RequestRedraw()
{
    m_bRedraw = true;
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

bool CRasterView::NeedsNewFrame(CMedDoc& doc) const
{
    if (m_bRedraw || doc.m_AnimateWorld || m_PlayingCameraPath)
        return true;
    const DrawnFrame& drawn = m_DrawnFrame;
    // The matrices are compared byte by byte with those of the last drawn frame, so the slightest
    // camera change counts. The history and the modified flag are compared as well, so an edit
    // that asked for no redraw still brings a new frame.
    return std::memcmp(&drawn.m_View, &V_Rasterizer::GetViewMatrix(), sizeof(V_Matrix)) != 0 ||
           std::memcmp(&drawn.m_Projection, &V_Rasterizer::GetProjectionMatrix(), sizeof(V_Matrix)) != 0 ||
           drawn.m_pHistoryNode != doc.GetCurrentHistoryNode() || drawn.m_HistoryCount != doc.m_History.GetSize() ||
           drawn.m_Modified != (doc.IsModified() != FALSE);
}

// The sender is ignored and the code in pHint selects the action; lHint matters only for clearing
// the selection.
void CRasterView::OnUpdate(CView*, LPARAM lHint, CObject* pHint)
{
    const uintptr_t code = reinterpret_cast<uintptr_t>(pHint);
    CMedDoc* pDoc = GetMedDoc();
    // A view without its device shows nothing: there is no camera or picture to bring up to date.
    if (pDoc == nullptr || pDoc->m_HasNoDevice)
        return;
    switch (code)
    {
    // Like code 4, but without invalidating the window: the new picture waits for the next time a
    // frame is considered.
    case 1:
        m_bRedraw = true;
        SetViewMatrixFromCamera();
        OnCameraMoved(pDoc);
        break;
    case 2:
    case 3:
    case 5:
    case 59:
    case 64:
        RequestRedraw();
        break;
    case 4:
        SetViewMatrixFromCamera();
        OnCameraMoved(pDoc);
        RequestRedraw();
        break;
    // These two refresh the clouds and then share the steps of code 8.
    case 6:
    case 54:
        m_bRefreshClouds = true;
        [[fallthrough]];
    case 8:
        // The selection is dropped only when the notification also carries hint 4; with another
        // hint these codes just redraw.
        if (lHint == 4 && pDoc != nullptr)
            pDoc->m_EditorObjectManager.ClearSelection();
        RequestRedraw();
        break;
    case CameraPathKind::kPathRemovedCode:
    case CameraPathKind::kNodeRemovedCode:
    case UnitMovementPathKind::kPathRemovedCode:
        if (pDoc != nullptr)
            ForgetDeletedPathNodes(*pDoc);
        break;
    case RASTERVIEW_CODE_DEFAULT_PROJECTION:
    {
        // The engine's own projection, with the document's planes.
        V_ProjectionParameters projection;
        // Half of pi, a field of view of 90 degrees.
        projection.m_FieldOfView = 1.5707964f;
        projection.m_AspectRatio = kForcedAspectRatio;
        if (pDoc != nullptr)
        {
            projection.m_Near = pDoc->m_NearClipPlane;
            projection.m_Far = pDoc->m_BackClipPlane;
        }
        m_ViewCamera.SetProjection(projection);
        // Both matrices reach the engine before OnCameraMoved, so visibility is not worked out
        // with the old projection.
        SetViewMatrixFromCamera();
        V_Rasterizer::SetProjectionMatrix(projection);
        OnCameraMoved(pDoc);
        RequestRedraw();
        break;
    }
    default:
        break;
    }
}

void CRasterView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    m_bActive = bActivate != FALSE;
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

BOOL CRasterView::OnEraseBkgnd(CDC*)
{
    // The device draws every pixel.
    return TRUE;
}

void CRasterView::OnSize(UINT nType, int cx, int cy)
{
    V_Trace::Write(u"RasterView::OnSize\n", u"CRasterView::OnSize", V_THIS_FILE, __LINE__);
    CMedDoc* pDoc = GetMedDoc();
    // While the frame is being dragged or sized the message is dropped whole, so the swap chain is
    // not resized at every step.
    if (pDoc == nullptr || pDoc->m_InSizeMove)
        return;
    // This must precede ResizeSwapChain, which leaves the swap chain alone while the application
    // counts as inactive, as it does when minimised.
    pDoc->m_IsAppActive = nType != SIZE_MINIMIZED && nType != SIZE_MAXHIDE;
    ResizeSwapChain();
    CView::OnSize(nType, cx, cy);
}

void CRasterView::ResizeSwapChain()
{
    CMedDoc* pDoc = GetMedDoc();
    const CSize size = GetViewSize();
    // One short side is enough to stop: 99 by 600 keeps the old swap chain and does not invalidate
    // the window either.
    if (pDoc == nullptr || size.cx < kMinimumSwapChainSide || size.cy < kMinimumSwapChainSide)
        return;
    V_SwapChain* pSwapChain = V_SwapChainManager::GetSwapChain(m_hSwapChain);
    if (pSwapChain != nullptr && V_Rasterizer::IsInitialized() && pDoc->m_IsAppActive &&
        pDoc->m_AllowSwapChainResize && V_Rasterizer::IsWindowed())
    {
        // The flag is down during the resize, so a size message that arrives from within it cannot
        // start a second one.
        pDoc->m_AllowSwapChainResize = false;
        pSwapChain->Resize();
        pDoc->m_AllowSwapChainResize = true;
        // The new size can change the aspect ratio, so the projection is rebuilt; true keeps the
        // user's camera target.
        ApplyGameCameraSettings(pDoc, true);
    }
    if (GetSafeHwnd() != nullptr)
        Invalidate(TRUE);
}

void CRasterView::OnMouseMove(UINT, CPoint)
{
    const CMedDoc* pDoc = GetMedDoc();
    // The view takes the focus when the cursor passes over it, since the input polling ignores a
    // view without focus. The cursor's position is not read here but by that polling.
    if (GetSafeHwnd() != nullptr && ::GetFocus() != GetSafeHwnd() && pDoc != nullptr && pDoc->m_IsAppActive)
        SetFocus();
}

// The message ends here without reaching CView; the middle button's state comes from the polling.
void CRasterView::OnMButtonUp(UINT, CPoint)
{
}

void CRasterView::OnSetFocus(CWnd*)
{
    V_Trace::Write(u"FOCUS: Rasterview GAINED focus.", u"CRasterView::OnSetFocus", V_THIS_FILE, __LINE__);
}

void CRasterView::OnKillFocus(CWnd*)
{
    V_Trace::Write(u"FOCUS: Rasterview LOST focus.", u"CRasterView::OnKillFocus", V_THIS_FILE, __LINE__);
}
