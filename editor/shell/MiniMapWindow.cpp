#include "editor/shell/MiniMapWindow.h"

#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/resources/EditorResources.h"
#include "editor/resources/ToolWindowResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"
#include "editor/shell/ToolWindowSupport.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/rut/V_RUT2DRect.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

BEGIN_MESSAGE_MAP(CMiniMapWindow, CDialog)
ON_WM_CLOSE()
ON_WM_MOVE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace
{
constexpr UINT_PTR kMiniMapTimer = 0;
constexpr UINT kMiniMapPeriod = 10;

// A camera boundary's picture of the whole layer, drawn at the document's present ground.
const Editor_MiniMap* FindWholeMapPicture(CMedDoc& doc, int32_t layer)
{
    const float wholeMap[MINIMAP_MARGINS] = {};
    V_PointerList<Editor_CameraBoundary>& boundaries = doc.m_CameraBoundaryManager.GetBoundaries();
    for (auto* hNode = boundaries.GetHeadNode(); hNode; hNode = hNode->next)
    {
        const Editor_MiniMap& picture = hNode->element->m_MiniMap;
        if (picture.m_hBaseImage != V_INVALID_HANDLE && picture.IsBuiltFor(layer, wholeMap, doc.m_GroundEdits))
            return &picture;
    }
    return nullptr;
}
} // namespace

CMiniMapWindow::CMiniMapWindow() : CDialog(IDD_MINIMAP) {}

CMiniMapWindow::~CMiniMapWindow()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    V_MaterialManager::DestroyMaterial(m_hMaterial);
    m_hMaterial = nullptr;
}

BOOL CMiniMapWindow::CreateToolWindow()
{
    return Create(IDD_MINIMAP, nullptr);
}

bool CMiniMapWindow::IsReady() const
{
    return m_pDoc != nullptr && m_hSwapChain != V_INVALID_HANDLE && m_IsInitialized;
}

bool CMiniMapWindow::Initialize(CMedDoc* pDoc)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return true;
    }
    m_pDoc = pDoc;
    m_MiniMap.m_pDoc = pDoc;
    if (m_hSwapChain == V_INVALID_HANDLE)
    {
        m_hSwapChain = V_SwapChainManager::CreateSwapChain(GetSafeHwnd());
        if (GetSafeHwnd() != nullptr)
            SetTimer(kMiniMapTimer, kMiniMapPeriod, nullptr);
        m_hMaterial = V_MaterialManager::CreateMaterial();
    }
    else
        m_MiniMap.Release();
    // The material must not keep a texture the release gave back.
    m_hShownTexture = nullptr;
    if (V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial))
        pMaterial->SetTextureOnly(nullptr);
    // New and Open draw the whole-map picture of each layer's default boundary just before: the same picture.
    const int32_t layer = static_cast<int32_t>(pDoc->m_CurrentTerrainLayer);
    const Editor_MiniMap* pDrawn = FindWholeMapPicture(*pDoc, layer);
    if (pDrawn == nullptr || !m_MiniMap.CopyFrom(*pDrawn))
        m_MiniMap.Build(layer);
    m_IsInitialized = true;
    return true;
}

void CMiniMapWindow::Refresh()
{
    // A level without ground has no picture to draw again.
    if (!IsReady() || m_MiniMap.m_hBaseImage == V_INVALID_HANDLE)
        return;
    m_MiniMap.m_TerrainLayer = static_cast<int32_t>(m_pDoc->m_CurrentTerrainLayer);
    m_MiniMap.RenderBaseImage(true);
    ShowBuiltPicture();
}

void CMiniMapWindow::ShowBuiltPicture()
{
    if (!IsReady() || m_MiniMap.m_hBaseImage == V_INVALID_HANDLE)
        return;
    m_hShownTexture = m_MiniMap.m_hBaseImage;
    if (V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial))
        pMaterial->SetTextureOnly(m_hShownTexture);
    Invalidate(FALSE);
}

void CMiniMapWindow::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (!IsReady() || !V_Rasterizer::IsInitialized())
    {
        dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
        return;
    }
    // The 128 x 128 picture is stretched over the client area, the camera's marker over it.
    m_DrawnCamera = GetCameraMarker();
    const CameraMarker marker = m_DrawnCamera;
    DrawToolWindowFrame(*m_pDoc, m_hSwapChain, V_Color(0.5f, 0.5f, 0.5f, 1.0f),
                        [this, &client, &marker]
                        {
                            if (m_hShownTexture == nullptr)
                                return;
                            const float width = static_cast<float>(client.Width());
                            const float height = static_cast<float>(client.Height());
                            V_RUT2DRect::Draw(static_cast<float>(client.left), static_cast<float>(client.top), width,
                                              height, V_COLOR_WHITE, m_hMaterial, 0.0f, 1.0f, 0.0f, 1.0f);
                            if (marker.m_Shown)
                                DrawCameraMarker(marker, width, height);
                        });
}

CMiniMapWindow::CameraMarker CMiniMapWindow::GetCameraMarker() const
{
    CameraMarker marker;
    const CRasterView* pView = m_pDoc != nullptr ? m_pDoc->m_pRasterView : nullptr;
    if (pView == nullptr || m_MiniMap.m_ShownWidth <= 0.0f || m_MiniMap.m_ShownDepth <= 0.0f)
        return marker;
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    pView->m_ViewCamera.GetLookAt(eye, target, up);
    marker.m_Shown = m_MiniMap.MapToImageUV(target.x, target.y, marker.m_TargetU, marker.m_TargetV);
    // The direction the camera looks in, in the picture: x to the right, y upwards.
    const float(&corners)[MINIMAP_CORNERS][2] = m_MiniMap.m_ImageCorners;
    marker.m_LookU = (target.x - eye.x) * (corners[MINIMAP_CORNER_TOP_RIGHT][0] - corners[MINIMAP_CORNER_TOP_LEFT][0]) /
                     m_MiniMap.m_ShownWidth;
    marker.m_LookV = -(target.y - eye.y) *
                     (corners[MINIMAP_CORNER_BOTTOM_LEFT][1] - corners[MINIMAP_CORNER_TOP_LEFT][1]) /
                     m_MiniMap.m_ShownDepth;
    return marker;
}

void CMiniMapWindow::DrawCameraMarker(const CameraMarker& marker, float width, float height)
{
    // A square at the point the camera looks at, and a trail of dots from the eye's side towards it.
    constexpr float kSide = 7.0f;
    constexpr float kDot = 3.0f;
    const float x = marker.m_TargetU * width;
    const float y = marker.m_TargetV * height;
    const float length = std::sqrt(marker.m_LookU * width * marker.m_LookU * width +
                                   marker.m_LookV * height * marker.m_LookV * height);
    if (length > 0.0f)
    {
        const float stepX = marker.m_LookU * width / length;
        const float stepY = marker.m_LookV * height / length;
        for (int dot = 2; dot <= 5; ++dot)
            V_RUT2DRect::Draw(x - stepX * kDot * static_cast<float>(dot) - kDot * 0.5f,
                              y - stepY * kDot * static_cast<float>(dot) - kDot * 0.5f, kDot, kDot, V_COLOR_WHITE,
                              nullptr, 0.0f, 1.0f, 0.0f, 1.0f);
    }
    V_RUT2DRect::Draw(x - kSide * 0.5f - 1.0f, y - kSide * 0.5f - 1.0f, kSide + 2.0f, kSide + 2.0f, V_COLOR_BLACK,
                      nullptr, 0.0f, 1.0f, 0.0f, 1.0f);
    V_RUT2DRect::Draw(x - kSide * 0.5f, y - kSide * 0.5f, kSide, kSide, V_COLOR_RED, nullptr, 0.0f, 1.0f, 0.0f,
                      1.0f);
}

void CMiniMapWindow::OnTimer(UINT_PTR nIDEvent)
{
    // Drawing from an assertion box's message loop would reach the engine in the middle of what asserted.
    if (m_pDoc == nullptr || ::FindWindow(nullptr, u"Vorne Assertion") != nullptr)
        return;
    // The picture changes only when it is built or refreshed, which repaint it themselves; the timer follows the
    // camera's marker, and an idle editor draws nothing.
    if (IsReady() && GetCameraMarker() != m_DrawnCamera)
        Invalidate(FALSE);
    CDialog::OnTimer(nIDEvent);
}

void CMiniMapWindow::MoveCameraTo(CPoint point)
{
    CRasterView* pView = m_pDoc->m_pRasterView;
    CRect client;
    GetClientRect(&client);
    if (pView == nullptr || client.Width() <= 0 || client.Height() <= 0)
        return;
    // A drag held past the window's edge still moves along the map's edge.
    const float u = std::clamp(static_cast<float>(point.x) / static_cast<float>(client.Width()), 0.0f, 1.0f);
    const float v = std::clamp(static_cast<float>(point.y) / static_cast<float>(client.Height()), 0.0f, 1.0f);
    float x = 0.0f;
    float y = 0.0f;
    m_MiniMap.ClickToMapUV(u, v, x, y);
    const float height = m_pDoc->m_TerrainManager.GetHeight(m_pDoc->m_CurrentTerrainLayer, x, y);
    pView->m_IgnoreButtonsOnce = true;
    pView->MoveCameraTarget(m_pDoc, V_Vector(x, y, height));
}

void CMiniMapWindow::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (IsReady())
        MoveCameraTo(point);
    CDialog::OnLButtonDown(nFlags, point);
}

void CMiniMapWindow::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!IsReady())
        return;
    if ((nFlags & MK_LBUTTON) != 0)
        MoveCameraTo(point);
    if (m_pDoc->m_IsAppActive && GetFocus() != this)
        SetFocus();
}

void CMiniMapWindow::OnMove(int x, int y)
{
    CDialog::OnMove(x, y);
    RedrawViewWhole(m_pDoc);
}

void CMiniMapWindow::OnClose()
{
    // Shown at start, before any level has given it a document: the frame's document takes the option then.
    CMedDoc* pDoc = m_pDoc != nullptr ? m_pDoc : FindMainFrameDocument();
    if (pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
    CloseToolWindow(*this, pDoc, &CMedDoc::m_ShowMiniMapWindow, ID_SHOW_MINIMAP_WINDOW);
}

void CMiniMapWindow::OnDestroy()
{
    KillTimer(kMiniMapTimer);
    CDialog::OnDestroy();
    if (m_hSwapChain != V_INVALID_HANDLE && V_Rasterizer::IsInitialized())
        V_SwapChainManager::DestroySwapChain(m_hSwapChain);
    m_hSwapChain = V_INVALID_HANDLE;
    m_IsInitialized = false;
}
