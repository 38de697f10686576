#include "editor/shell/PreviewWindow.h"

#include "V_Effects/V_EffectManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/Editor_ModelMgr.h"
#include "editor/resources/ControlDialogResources.h"
#include "editor/resources/EditorResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"
#include "editor/shell/ToolWindowSupport.h"

#include "V_Effects/V_EffectDrawer.h"
#include "V_Effects/V_EffectUpdater.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "v_modelsystem/instance/V_Model.h"
#include "win32/Win32Time.h"

IMPLEMENT_DYNAMIC(CPreviewWindow, CDialog)

BEGIN_MESSAGE_MAP(CPreviewWindow, CDialog)
ON_WM_MOVE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_STN_CLICKED(IDC_PREVIEWBACKGROUND, OnBackgroundColor)
ON_WM_PAINT()
ON_WM_HSCROLL()
ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace
{
constexpr UINT_PTR kFrameTimer = 0;
constexpr UINT kFramePeriod = 10;
// The camera looks at the centre of the model's box of this layer.
constexpr uint32_t kPreviewBoxLayer = 2;
// One turn of the model every 4 seconds.
constexpr uint32_t kTurnPeriod = 4000;
constexpr float kTurnsPerTick = 0.00025f;
// The trackbars count tenths.
constexpr int kTrackbarSteps = 10;
constexpr float kTrackbarStep = 0.1f;

void PreviewAssert(const char16_t* expression, int32_t line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

// The camera on the y axis at the zoom's distance behind and above the point looked at, tilted about x.
void SetPreviewCamera(float zoom, float tiltDegrees, float targetHeight)
{
    V_Matrix tilt;
    tilt.SetRotationDegrees(V_Vector(1.0f, 0.0f, 0.0f), tiltDegrees);
    V_Vector eye(0.0f, -zoom, targetHeight + zoom);
    eye.TransformCoord(tilt);
    V_Rasterizer::SetViewMatrix(eye, V_Vector(0.0f, 0.0f, targetHeight), V_Vector(0.0f, 0.0f, 1.0f));
}
} // namespace

CPreviewWindow::CPreviewWindow() : CDialog(IDD_PREVIEW) {}

CPreviewWindow::~CPreviewWindow()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CPreviewWindow::CreateToolWindow()
{
    return Create(IDD_PREVIEW, nullptr);
}

void CPreviewWindow::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREVIEWAREA, m_RenderArea);
    DDX_Control(pDX, IDC_PREVIEWBACKGROUND, m_BackgroundSwatch);
    DDX_Control(pDX, IDC_PREVIEWZOOM, m_ZoomSlider);
    DDX_Control(pDX, IDC_PREVIEWTILT, m_TiltSlider);
}

bool CPreviewWindow::Init(CMedDoc* pDoc, HWND renderWindow)
{
    if (pDoc == nullptr)
        PreviewAssert(u"pDoc", __LINE__);
    m_pDoc = pDoc;
    if (renderWindow == nullptr)
        renderWindow = m_RenderArea.GetSafeHwnd();
    m_hSwapChain = V_SwapChainManager::CreateSwapChain(renderWindow);
    m_Tilt = 0.0f;
    if (GetSafeHwnd() != nullptr)
        SetTimer(kFrameTimer, kFramePeriod, nullptr);
    // The effect system's start-up has made the drawer where there is a device.
    if (!V_EffectDrawer::Get().IsReady() && V_Rasterizer::GetDirect3DDevice() != nullptr)
        V_EffectDrawer::Get().Init();
    if (pDoc != nullptr)
        pDoc->m_EditorObjectManager.m_EffectManager.SetPreviewEffectManager(&m_EffectManager);
    return true;
}

void CPreviewWindow::SetZoom(float zoom)
{
    m_Zoom = zoom;
    if (m_ZoomSlider.GetSafeHwnd() != nullptr)
        m_ZoomSlider.SendMessage(TBM_SETPOS, TRUE, static_cast<LPARAM>(static_cast<int32_t>(zoom) * kTrackbarSteps));
}

void CPreviewWindow::SetTilt(float tilt)
{
    m_Tilt = tilt;
    if (m_TiltSlider.GetSafeHwnd() != nullptr)
        m_TiltSlider.SendMessage(TBM_SETPOS, TRUE, static_cast<LPARAM>(m_MaxTilt / 2 * kTrackbarSteps));
}

void CPreviewWindow::SetZoomRange(int32_t maxZoom, int32_t minZoom)
{
    if (maxZoom <= minZoom)
        PreviewAssert(u"maxZoom > minZoom", __LINE__);
    if (m_ZoomSlider.GetSafeHwnd() != nullptr)
        m_ZoomSlider.SetRange(minZoom * kTrackbarSteps, maxZoom * kTrackbarSteps, FALSE);
}

void CPreviewWindow::SetTiltRange(int32_t maxTiltRange)
{
    if (static_cast<float>(maxTiltRange) > 90.0f)
        PreviewAssert(u"maxTiltRange <= 90.0f", __LINE__);
    m_MaxTilt = maxTiltRange;
    if (m_TiltSlider.GetSafeHwnd() != nullptr)
        m_TiltSlider.SetRange(0, maxTiltRange * kTrackbarSteps, FALSE);
}

float CPreviewWindow::GetModelCentreHeight(const V_Model& model)
{
    V_BBox box;
    Editor_Object::GetModelLayerBox(model, kPreviewBoxLayer, box);
    return box.m_Centre.z;
}

void CPreviewWindow::OnPaint()
{
    CPaintDC dc(this);
    if (m_pDoc == nullptr || m_hSwapChain == V_INVALID_HANDLE || !V_Rasterizer::IsInitialized())
        return;
    // The frame shows on the canvas laid over the render area. The area is not invalidated again here: it has no
    // window of its own on this desktop, so its repaint is a repaint of this window, which would draw without end.
    RenderPreview();
}

void CPreviewWindow::RenderPreview()
{
    if (m_pDoc == nullptr || m_hSwapChain == V_INVALID_HANDLE)
        return;
    // The 3D view's projection is used as it stands.
    DrawToolWindowFrame(*m_pDoc, m_hSwapChain, m_BackgroundColor, [this] { DrawPreview(); });
}

void CPreviewWindow::DrawPreview()
{
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    Editor_Placeable* pTempObject = hub.GetTempObject();
    if (pTempObject == nullptr)
        return;
    const uint32_t now = GetTickCount();
    switch (hub.m_CurrentType)
    {
    case PLACEABLE_OBJECT_TYPE_UNIT:
    case PLACEABLE_OBJECT_TYPE_BUILDING:
    case PLACEABLE_OBJECT_TYPE_OBJECT:
    case PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM:
    {
        V_Rasterizer::EnableZBuffer(true);
        V_Rasterizer::EnableZWrites(true);
        // The placement ghost's opacity and the view's blending are not the preview's: the model shows whole.
        V_Rasterizer::EnableAlphaBlend(false);
        V_Rasterizer::EnableAlphaTest(false);
        V_Model* pModel = pTempObject->GetModel();
        if (pModel == nullptr)
        {
            PreviewAssert(u"pModel", __LINE__);
            return;
        }
        SetPreviewCamera(m_Zoom, m_Tilt, GetModelCentreHeight(*pModel));
        V_Matrix world;
        world.SetRotation(V_Vector(0.0f, 0.0f, 1.0f),
                          static_cast<float>(now % kTurnPeriod) * kTurnsPerTick * 360.0f * V_DEGREES_TO_RADIANS);
        pModel->UpdateEx(now, world, false);
        pModel->Draw();
        m_pDoc->m_ModelMgr.FlushDrawer();
        break;
    }
    case PLACEABLE_OBJECT_TYPE_EFFECT:
    {
        SetPreviewCamera(m_Zoom, m_Tilt, 0.0f);
        V_Rasterizer::SetWorldMatrix(V_Matrix());
        const bool lighting = V_Rasterizer::EnableLighting(false);
        const bool zWrites = V_Rasterizer::EnableZWrites(false);
        m_EffectManager.Update(now);
        V_EffectUpdater::Update(m_EffectManager, now);
        V_Rasterizer::EnableLighting(lighting);
        V_Rasterizer::EnableZWrites(zWrites);
        break;
    }
    default:
        // Decals and the rest show the background only.
        break;
    }
}

void CPreviewWindow::OnTimer(UINT_PTR nIDEvent)
{
    if (m_pDoc == nullptr || ::FindWindow(nullptr, u"Vorne Assertion") != nullptr)
        return;
    // Only a chosen type moves (a model turns, an effect plays); the plain background needs no frames.
    if (m_pDoc->m_EditorObjectManager.m_CurrentTypeIndex != V_MAX_ULONG &&
        m_pDoc->m_EditorObjectManager.GetTempObject() != nullptr)
    {
        // The whole window: its corner lies under the render area's canvas here, and a repaint of it alone would not
        // reach the window.
        Invalidate(FALSE);
    }
    CDialog::OnTimer(nIDEvent);
}

void CPreviewWindow::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (m_pDoc == nullptr)
        return;
    if (nSBCode <= SB_ENDSCROLL && pScrollBar != nullptr)
    {
        const HWND bar = pScrollBar->GetSafeHwnd();
        if (bar == m_ZoomSlider.GetSafeHwnd())
            m_Zoom = static_cast<float>(m_ZoomSlider.GetPos()) * kTrackbarStep;
        else if (bar == m_TiltSlider.GetSafeHwnd())
            m_Tilt = static_cast<float>(m_MaxTilt) * 0.5f - static_cast<float>(m_TiltSlider.GetPos()) * kTrackbarStep;
    }
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CPreviewWindow::OnBackgroundColor()
{
    m_BackgroundColor = m_BackgroundSwatch.GetColor();
    if (m_pDoc == nullptr || m_pDoc->m_EditMode != EDITMODE_OBJECTS)
        return;
    switch (m_pDoc->m_EditorObjectManager.m_CurrentType)
    {
    case PLACEABLE_OBJECT_TYPE_UNIT:
    case PLACEABLE_OBJECT_TYPE_BUILDING:
    case PLACEABLE_OBJECT_TYPE_OBJECT:
        m_pDoc->m_PreviewObjectBackgroundColor = m_BackgroundColor.GetPacked();
        break;
    case PLACEABLE_OBJECT_TYPE_EFFECT:
        m_pDoc->m_PreviewEffectBackgroundColor = m_BackgroundColor.GetPacked();
        break;
    default:
        break;
    }
}

void CPreviewWindow::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    RedrawViewWhole(m_pDoc);
}

void CPreviewWindow::OnClose()
{
    if (m_pDoc == nullptr)
        PreviewAssert(u"m_pDoc", __LINE__);
    CloseToolWindow(*this, m_pDoc, &CMedDoc::m_ShowPreviewWindow, ID_SHOW_PREVIEW_WINDOW);
}

void CPreviewWindow::OnDestroy()
{
    CDialog::OnDestroy();
    if (m_hSwapChain != V_INVALID_HANDLE && V_Rasterizer::IsInitialized())
        V_SwapChainManager::DestroySwapChain(m_hSwapChain);
    m_hSwapChain = V_INVALID_HANDLE;
}
