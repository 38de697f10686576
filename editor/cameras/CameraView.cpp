/*
 * Runs the camera panel: camera position fields, camera points, camera planes, path scrolling and
 * the camera mesh tools. OnInitialUpdate fills the controls from the document; after that the
 * control handlers write to the document or to its 3D view, and OnUpdate refreshes the panel from
 * the hints and codes that views and commands send. Selection runs from the panel to the document:
 * ApplySelection copies the list box and tree selection into the points, paths and nodes. The
 * point list keeps raw pointers to the document's points, so its rows must be refreshed after a
 * point is deleted and before they are used again.
 */
#include "editor/cameras/CameraView.h"

#include "editor/cameras/MoveCameraWaypointCommand.h"
#include "editor/cameras/PlaceCameraPointsCmd.h"
#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/RV_Markers.h"
#include "editor/paths/CameraPathCommands.h"
#include "editor/paths/CameraPathNodePropsDlg.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/resources/CameraPanelResources.h"
#include "editor/resources/ControlDialogResources.h"
#include "editor/resources/HeightToolPictures.h"
#include "editor/resources/PathResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
constexpr LPARAM kCameraViewPlanesHint = 49;
// These codes travel in the pHint argument of OnUpdate as plain numbers cast to a pointer. The
// values 36 and 37 equal CameraPointCmd's kPointAddedCode and kPointRemovedCode and have to stay
// equal, or the list misses the commands' changes.
constexpr uintptr_t kCameraViewRebuildPointsCode = 39;
constexpr uintptr_t kCameraViewEmptyPointsCode = 37;
constexpr uintptr_t kCameraViewUpdatePointsCode = 36;
constexpr uintptr_t kCameraViewDeleteCode = 45;
constexpr int kCameraViewScrollRange = 1000;
// Pi / 180: the document keeps the slope angles in radians, while the panel shows whole degrees.
constexpr float kCameraViewDegreesToRadians = 0.017453292f;

struct CameraViewTool
{
    UINT m_Button;
    // Null leaves the button without a tool tip.
    const char16_t* m_Tip;
    // 0: the button shows its caption.
    UINT m_Picture;
};
// By tool number: raise, lower, smooth, flatten, slope.
const CameraViewTool kCameraViewTools[] = {
    {IDC_CAMERA_RAISE, u"Raise Camera Mesh Height", IDB_RAISEHEIGHTU},
    {IDC_CAMERA_LOWER, u"Lower Camera Mesh Height", IDB_LOWERHEIGHTU},
    {IDC_CAMERA_SMOOTH, u"Smooth Camera Mesh Height", IDB_SMOOTHHEIGHTU},
    {IDC_CAMERA_FLATTEN, u"Flatten Camera Mesh Height", IDB_FLATTENHEIGHTU},
    {IDC_CAMERA_SLOPE, nullptr, 0},
};
// A row's index is the tool number stored in the document's m_CameraTool and compared with 3 and 4
// in UpdateToolControls, so the rows can't be reordered on their own.
static_assert(std::size(kCameraViewTools) == CCameraView::kToolCount);

const UINT kCameraViewEyeEdits[] = {IDC_CAMERA_EYEX, IDC_CAMERA_EYEY, IDC_CAMERA_EYEZ};
const UINT kCameraViewTargetEdits[] = {IDC_CAMERA_TARGETX, IDC_CAMERA_TARGETY, IDC_CAMERA_TARGETZ};

// Empty or unparsable text reads as 0.
float CameraViewReadNumber(const CWnd& panel, UINT id)
{
    CString text;
    panel.GetDlgItemText(static_cast<int>(id), text);
    return V_String(text.GetString()).ToFloat();
}

void CameraViewShowNumber(CWnd& panel, UINT id, double value)
{
    V_String text;
    text.SetDouble(value, 5);
    panel.SetDlgItemText(static_cast<int>(id), text.GetBuffer());
}
} // namespace

IMPLEMENT_DYNCREATE(CCameraView, CFormView)

BEGIN_MESSAGE_MAP(CCameraView, CFormView)
ON_BN_CLICKED(IDC_CAMERA_UPDATECAMERA, OnUpdateCamera)
ON_EN_KILLFOCUS(IDC_CAMERA_EYEX, OnUpdateCamera)
ON_EN_KILLFOCUS(IDC_CAMERA_EYEY, OnUpdateCamera)
ON_EN_KILLFOCUS(IDC_CAMERA_EYEZ, OnUpdateCamera)
ON_EN_KILLFOCUS(IDC_CAMERA_TARGETX, OnUpdateCamera)
ON_EN_KILLFOCUS(IDC_CAMERA_TARGETY, OnUpdateCamera)
ON_EN_KILLFOCUS(IDC_CAMERA_TARGETZ, OnUpdateCamera)
ON_BN_CLICKED(IDC_CAMERA_PLACEPOINT, OnPlaceCameraPoint)
ON_BN_CLICKED(IDC_CAMERA_UPDATEPOINT, OnUpdateCameraPoint)
ON_LBN_SELCHANGE(IDC_CAMERA_WAYPOINTS, OnSelchangeWaypoints)
ON_LBN_DBLCLK(IDC_CAMERA_WAYPOINTS, OnDblclkWaypoints)
ON_LBN_SELCHANGE(IDC_CAMERA_PLANELIST, OnSelchangePlanes)
ON_WM_VKEYTOITEM()
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_CAMERA_CONSTRAIN, OnConstrain)
ON_EN_KILLFOCUS(IDC_CAMERA_CONSTRAINHEIGHT, OnKillfocusConstrainHeight)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CAMERA_RAISE, IDC_CAMERA_RAISE, OnToolButton)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CAMERA_LOWER, IDC_CAMERA_SLOPE, OnToolButton)
ON_BN_CLICKED(IDC_CAMERA_DEFAULTMESH, OnDefaultCameraMesh)
ON_BN_CLICKED(IDC_CAMERA_ADJUSTGAMECAMERA, OnAdjustGameCamera)
ON_NOTIFY(NM_CLICK, IDC_CAMERA_PATHTREE, OnTreeClick)
ON_NOTIFY(NM_RCLICK, IDC_CAMERA_PATHTREE, OnTreeClick)
ON_NOTIFY(TVN_KEYDOWN, IDC_CAMERA_PATHTREE, OnTreeKeyDown)
ON_BN_CLICKED(IDC_CAMERA_NEWPATH, OnNewCameraPath)
ON_COMMAND(ID_CAMERAROOT_NEWPATH, OnNewCameraPath)
ON_COMMAND(ID_CAMERAROOT_NEWSCENE, OnNewScene)
ON_COMMAND(ID_CAMERAROOT_HIDEALL, OnHideAll)
ON_COMMAND(ID_CAMERAROOT_SHOWALL, OnShowAll)
ON_COMMAND(ID_CAMERASCENE_NEWPATH, OnNewPathInScene)
ON_COMMAND(ID_CAMERASCENE_PREVIEWSCENE, OnPreviewScene)
ON_COMMAND(ID_CAMERAPATH_INSERTNODEATEND, OnInsertNodeAtEnd)
ON_COMMAND(ID_CAMERAPATH_INSERTNODEATFRONT, OnInsertNodeAtFront)
ON_COMMAND(ID_CAMERAPATH_PREVIEWPATH, OnPreviewPath)
ON_COMMAND(ID_CAMERAPATH_DELETEPATH, OnDeletePath)
ON_COMMAND(ID_CAMERAPATH_TOGGLEVISIBILITY, OnTogglePathVisibility)
ON_COMMAND(ID_CAMERAPATH_HIDEALLOTHERS, OnHideAllOtherPaths)
ON_COMMAND(ID_CAMERAPATH_PROPERTIES, OnPathProperties)
ON_COMMAND(ID_CAMERAPATHNODE_INSERTNODEAFTER, OnInsertNodeAfter)
ON_COMMAND(ID_CAMERAPATHNODE_MOVEUP, OnMoveNodeUp)
ON_COMMAND(ID_CAMERAPATHNODE_MOVEDOWN, OnMoveNodeDown)
ON_COMMAND(ID_CAMERAPATHNODE_MOVENODETOCAMERA, OnMoveNodeToCamera)
ON_COMMAND(ID_CAMERAPATHNODE_RENAMENODE, OnRenameNode)
ON_COMMAND(ID_CAMERAPATHNODE_DELETENODE, OnDeleteNode)
ON_COMMAND(ID_CAMERAPATHNODE_PROPERTIES, OnNodeProperties)
ON_COMMAND(ID_PATHTREE_NODEDROPPED, OnNodeDropped)
END_MESSAGE_MAP()

CCameraView::CCameraView() : CFormView(IDD_CAMERAVIEW)
{
    // The tree calls back through a plain function pointer, so the view itself has to go along as
    // the callback's data.
    m_PathTree.m_pfnDblClk = &CCameraView::OnTreeActivate;
    m_PathTree.m_pDblClkData = this;
}

CCameraView::~CCameraView()
{
    // The base class detaches the view from its document only after this body has run, so the
    // document can still be reached here.
    if (CMedDoc* pDoc = GetMedDocument())
        pDoc->m_MarkerManager.ClearSelection();
    m_ItemRecords.Clear();
}

// Null when the view has no document or one of another class; the callers test for it.
CMedDoc* CCameraView::GetMedDocument() const
{
    return dynamic_cast<CMedDoc*>(GetDocument());
}

void CCameraView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CAMERA_WAYPOINTS, m_WaypointList);
    DDX_Control(pDX, IDC_CAMERA_PLANELIST, m_PlaneList);
    DDX_Control(pDX, IDC_CAMERA_PATHTREE, m_PathTree);
    DDX_Control(pDX, IDC_CAMERA_SCROLLPATH, m_ScrollPathSlider);
    DDX_Control(pDX, IDC_CAMERA_CONSTRAINSLIDER, m_ConstrainSlider);
    DDX_Control(pDX, IDC_CAMERA_SLOPEANGLESLIDER, m_SlopeAngleSlider);
    DDX_Control(pDX, IDC_CAMERA_SLOPEDIRECTION, m_SlopeDirectionDial);
}

// Can run more than once for the same view, so it empties the lists and the tree before filling
// them, and creates the image list and loads the pictures in a way that allows a repeat. The base
// call comes first because it runs DoDataExchange, which attaches the control members used below.
void CCameraView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    RV_Markers::ClearMarkerSelections(*pDoc, this);

    m_TreeImages.DeleteImageList();
    // Images 17 pixels wide, with white as the transparent colour.
    m_TreeImages.Create(IDB_RESOURCEFOLDERS, 17, 1, RGB(255, 255, 255));
    ShowCamera();
    m_ItemRecords.Clear();
    m_PathTree.DeleteAllItems();
    m_PathTree.SetImageList(&m_TreeImages, TVSIL_NORMAL);
    RebuildWaypointList();
    RebuildPathTree();
    FillPlaneList();

    const uint32_t layer = pDoc->m_CurrentTerrainLayer;
    const uint32_t row = pDoc->GetGameCameraSettingForLayer(layer);
    // A layer without a row in the game camera table leaves the distance and angle fields as they
    // are.
    if (row < pDoc->m_NumEditorGameCameraDatas)
    {
        CameraViewShowNumber(*this, IDC_CAMERA_DISTANCE, pDoc->m_pEditorGameCameraData[row].m_DefaultDistance);
        CameraViewShowNumber(*this, IDC_CAMERA_ANGLE, pDoc->m_pEditorGameCameraData[row].m_DefaultTilt);
    }
    m_ScrollPathSlider.SetRange(0, kCameraViewScrollRange);
    m_ScrollPathSlider.SetPos(0);
    // Rounded rather than cut off, because the trip through radians can turn 30 degrees into
    // 29.999998, which a plain cast would show as 29.
    const int slopeDegrees = static_cast<int>(std::lround(pDoc->m_CameraSlopeAngle / kCameraViewDegreesToRadians));
    m_SlopeAngleSlider.SetRange(-75, 75);
    m_SlopeAngleSlider.SetPos(slopeDegrees);
    CameraViewShowNumber(*this, IDC_CAMERA_SLOPEANGLE, slopeDegrees);
    m_SlopeDirectionDial.SetRange(0, 360);
    m_SlopeDirectionDial.SetPos(
        GetDialPosition(static_cast<int>(std::lround(pDoc->m_CameraSlopeDirection / kCameraViewDegreesToRadians))));
    m_SlopeDirectionDial.m_pfnOnChange = &CCameraView::OnSlopeDirectionChanged;
    CheckDlgButton(IDC_CAMERA_CONSTRAIN, pDoc->m_bCameraMeshConstrain ? BST_CHECKED : BST_UNCHECKED);
    m_ConstrainSlider.SetRange(-100, 100);
    m_ConstrainSlider.SetPos(static_cast<int>(pDoc->m_CameraMeshConstrainHeight));
    CameraViewShowNumber(*this, IDC_CAMERA_CONSTRAINHEIGHT, pDoc->m_CameraMeshConstrainHeight);

    for (size_t tool = 0; tool < std::size(kCameraViewTools); ++tool)
    {
        const UINT picture = kCameraViewTools[tool].m_Picture;
        CBitmap& bitmap = m_ToolPictures[tool];
        // A picture loaded by an earlier run is used again. A tool with no picture, or one that
        // fails to load, keeps its caption.
        if (picture == 0 || (bitmap.GetSafeHandle() == nullptr && !bitmap.LoadBitmap(picture)))
            continue;
        // The button only borrows the bitmap handle; m_ToolPictures owns it and has to outlive the
        // button's use of it.
        if (CWnd* pButton = GetDlgItem(static_cast<int>(kCameraViewTools[tool].m_Button)))
            pButton->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap.GetSafeHandle()));
    }
    // The tool tip window may be created only once, however often the view is initialised.
    if (!m_ToolTipsAdded)
    {
        m_ToolTipsAdded = true;
        m_ToolTips.Create(this);
        m_ToolTips.Activate(TRUE);
        for (const CameraViewTool& tool : kCameraViewTools)
            if (CWnd* pButton = GetDlgItem(static_cast<int>(tool.m_Button)); pButton != nullptr && tool.m_Tip)
                m_ToolTips.AddTool(pButton, tool.m_Tip);
    }
    UpdateToolControls();
}

// The tool tip control sees the mouse only through the messages relayed here. Messages can arrive
// before OnInitialUpdate has created it, hence the window test.
BOOL CCameraView::PreTranslateMessage(MSG* pMsg)
{
    if (m_ToolTips.GetSafeHwnd() != nullptr)
        m_ToolTips.RelayEvent(pMsg);
    return CFormView::PreTranslateMessage(pMsg);
}

// The pHint pointer is really a small number and must not be dereferenced. Some codes count under
// any lHint, while the point and path codes count only together with the edit hint.
void CCameraView::OnUpdate(CView*, LPARAM lHint, CObject* pHint)
{
    // An update can come before the first DoDataExchange has attached the controls; there is
    // nothing to refresh then.
    if (m_PathTree.GetSafeHwnd() == nullptr)
        return;
    ShowCamera();
    const auto code = reinterpret_cast<uintptr_t>(pHint);
    if (code == RASTERVIEW_CODE_CAMERA_MOVED)
        Invalidate(FALSE);
    if (code == kCameraViewRebuildPointsCode)
        RebuildWaypointList();
    // After a removal the list is emptied here and filled again by the next test, which accepts
    // the same code. No row with a deleted point's address survives.
    if (lHint == RASTERVIEW_HINT_EDIT && code == kCameraViewEmptyPointsCode)
        m_WaypointList.ResetContent();
    if (lHint == RASTERVIEW_HINT_EDIT && (code == kCameraViewEmptyPointsCode || code == kCameraViewUpdatePointsCode))
        UpdateWaypointList();
    if (lHint == RASTERVIEW_HINT_EDIT &&
        (code == CameraPathKind::kPathAddedCode || code == CameraPathKind::kNodeAddedCode ||
         code == CameraPathKind::kPathRemovedCode || code == CameraPathKind::kNodeRemovedCode))
    {
        // The 3D view sent it and so does not hear it: its node dialog and preview may hold what went.
        if (CMedDoc* pDoc = GetMedDocument(); pDoc != nullptr && pDoc->m_pRasterView != nullptr)
            pDoc->m_pRasterView->ForgetDeletedPathNodes(*pDoc);
        RebuildPathTree();
    }
    if (code == kCameraViewDeleteCode)
    {
        if (CMedDoc* pDoc = GetMedDocument())
            RV_Markers::DeleteSelectedMarkers(*pDoc);
        RedrawView();
    }
    else if (lHint == kCameraViewPlanesHint)
        FillPlaneList();
}

// Copies the 3D view's camera into the six position fields. It runs on updates as well, so text
// typed there but not yet applied is replaced by the real camera.
void CCameraView::ShowCamera()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || pDoc->m_pRasterView == nullptr)
        return;
    V_Vector eye, target, up;
    pDoc->m_pRasterView->m_ViewCamera.GetLookAt(eye, target, up);
    const float eyes[] = {eye.x, eye.y, eye.z};
    const float targets[] = {target.x, target.y, target.z};
    for (int i = 0; i < 3; ++i)
    {
        V_String text;
        text.Format(u"%G", static_cast<double>(eyes[i]));
        SetDlgItemText(static_cast<int>(kCameraViewEyeEdits[i]), text.GetBuffer());
        text.Format(u"%G", static_cast<double>(targets[i]));
        SetDlgItemText(static_cast<int>(kCameraViewTargetEdits[i]), text.GetBuffer());
    }
}

// True when there is a 3D view and it isn't playing a camera path. OnUpdateCamera asks this so
// that a field losing focus during playback doesn't pull the camera off the path.
bool CCameraView::IsGuarded() const
{
    CMedDoc* pDoc = GetMedDocument();
    return pDoc != nullptr && pDoc->m_pRasterView != nullptr && !pDoc->m_pRasterView->m_PlayingCameraPath;
}

void CCameraView::RedrawView()
{
    if (CMedDoc* pDoc = GetMedDocument(); pDoc != nullptr && pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->RequestRedraw();
}

// Puts the camera at the eye, looking at the target, with Z always up. The view's camera and the
// rasterizer's matrix are set together because they are read separately: ShowCamera reads the
// former, CameraPointCmd::GetEditorCamera the latter.
void CCameraView::MoveCamera(const V_Vector& eye, const V_Vector& target)
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || pDoc->m_pRasterView == nullptr)
        return;
    CRasterView& view = *pDoc->m_pRasterView;
    const V_Vector up(0.0f, 0.0f, 1.0f);
    view.m_ViewCamera.SetLookAt(eye, target, up);
    V_Rasterizer::SetViewMatrix(eye, target, up);
    view.OnCameraMoved(pDoc);
    view.RequestRedraw();
}

// Serves the button and all six fields, so leaving any one of them applies the whole set. A field
// that is empty or not a number counts as 0.
void CCameraView::OnUpdateCamera()
{
    if (!IsGuarded())
        return;
    const V_Vector eye(CameraViewReadNumber(*this, IDC_CAMERA_EYEX), CameraViewReadNumber(*this, IDC_CAMERA_EYEY),
                       CameraViewReadNumber(*this, IDC_CAMERA_EYEZ));
    const V_Vector target(CameraViewReadNumber(*this, IDC_CAMERA_TARGETX),
                          CameraViewReadNumber(*this, IDC_CAMERA_TARGETY),
                          CameraViewReadNumber(*this, IDC_CAMERA_TARGETZ));
    MoveCamera(eye, target);
}

void CCameraView::OnAdjustGameCamera()
{
    // An empty distance reads as 0 and becomes 1, and an angle of 90 becomes 85. The limited
    // values are written back below so that the fields show what was applied.
    const float distance = std::clamp(CameraViewReadNumber(*this, IDC_CAMERA_DISTANCE), 1.0f, 100.0f);
    const float angle = std::clamp(CameraViewReadNumber(*this, IDC_CAMERA_ANGLE), 1.0f, 85.0f);
    if (g_pMainFrame != nullptr)
        g_pMainFrame->AdjustGameCamera(distance, angle);
    CameraViewShowNumber(*this, IDC_CAMERA_DISTANCE, distance);
    CameraViewShowNumber(*this, IDC_CAMERA_ANGLE, angle);
    RedrawView();
}

void CCameraView::OnPlaceCameraPoint()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    auto* pCmd = new PlaceCameraPointsCmd;
    pCmd->Init(pDoc);
    pDoc->ExecuteCommand(pCmd, false);
    // The null sender means this view is told too, and its own OnUpdate then adds the new point to
    // the list. Being told twice does no harm, since UpdateWaypointList skips names it already
    // has.
    pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_EDIT, reinterpret_cast<CObject*>(kCameraViewUpdatePointsCode));
}

// Moves only the first selected point in the document's order, even when several are selected; the
// loop ends right after the command.
void CCameraView::OnUpdateCameraPoint()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || pDoc->m_pRasterView == nullptr)
        return;
    for (auto* hNode = pDoc->m_CameraWaypoints.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        if (!hNode->element->IsSelected())
            continue;
        auto* pCmd = new MoveCameraWaypointCommand;
        pCmd->Init(pDoc, *hNode->element);
        pDoc->ExecuteCommand(pCmd, false);
        break;
    }
    RedrawView();
}

void CCameraView::OnSelchangeWaypoints()
{
    // An edit still open in the properties grid is ended before ApplySelection can show another
    // point there.
    if (g_pMainFrame != nullptr && g_pMainFrame->m_PropertiesBar.GetSafeHwnd() != nullptr)
        g_pMainFrame->m_PropertiesBar.GetGrid().EndEdit();
    ApplySelection();
}

void CCameraView::RebuildWaypointList()
{
    CMedDoc* pDoc = GetMedDocument();
    m_WaypointList.ResetContent();
    if (pDoc == nullptr)
        return;
    for (auto* hNode = pDoc->m_CameraWaypoints.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        Editor_CameraPoint* pPoint = hNode->element;
        V_String name;
        pPoint->GetName(name);
        // The returned index is used for the data and the selection because a sorting list box may
        // not put the new row last.
        const int index = m_WaypointList.AddString(name.GetBuffer());
        m_WaypointList.SetItemDataPtr(index, pPoint);
        m_WaypointList.SetSel(index, pPoint->IsSelected() ? TRUE : FALSE);
    }
}

// Brings the list up to date without emptying it, so that the remaining rows keep their selection.
// Rows whose point has left the document go first, then points whose name isn't listed yet are
// appended.
void CCameraView::UpdateWaypointList()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    // Backwards, so that deleting a row doesn't shift the ones still to be visited.
    for (int i = m_WaypointList.GetCount() - 1; i >= 0; --i)
    {
        // The point may already be deleted; its address is only looked up in the document's list
        // and must not be dereferenced before it is found there.
        const auto* pPoint = static_cast<const Editor_CameraPoint*>(m_WaypointList.GetItemDataPtr(i));
        if (pDoc->m_CameraWaypoints.FindPtr(pPoint) == nullptr)
            m_WaypointList.DeleteString(static_cast<UINT>(i));
    }
    for (auto* hNode = pDoc->m_CameraWaypoints.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        Editor_CameraPoint* pPoint = hNode->element;
        V_String name;
        pPoint->GetName(name);
        bool listed = false;
        for (int i = 0; i < m_WaypointList.GetCount() && !listed; ++i)
        {
            CString text;
            m_WaypointList.GetText(i, text);
            // Case counts: "cam" is another point than "Cam".
            listed = name == V_String(text.GetString());
        }
        if (listed)
            continue;
        const int index = m_WaypointList.InsertString(-1, name.GetBuffer());
        m_WaypointList.SetItemDataPtr(index, pPoint);
        m_WaypointList.SetSel(index, pPoint->IsSelected() ? TRUE : FALSE);
    }
}

// Moves the editor camera to the first selected point: the point's vector is the eye and its
// position the target. That row alone stays selected afterwards.
void CCameraView::OnDblclkWaypoints()
{
    CMedDoc* pDoc = GetMedDocument();
    V_ASSERT(pDoc);
    if (pDoc == nullptr)
        return;
    for (int i = 0; i < m_WaypointList.GetCount(); ++i)
    {
        // GetSel gives 0 for an unselected row and a negative number for an error; both are passed
        // over.
        if (m_WaypointList.GetSel(i) <= 0)
            continue;
        const auto* pPoint = static_cast<const Editor_CameraPoint*>(m_WaypointList.GetItemDataPtr(i));
        if (pPoint == nullptr)
            return;
        MoveCamera(pPoint->GetVector(), pPoint->GetPosition());
        // Index -1 addresses all rows at once.
        m_WaypointList.SetSel(-1, FALSE);
        m_WaypointList.SetSel(i, TRUE);
        return;
    }
}

// Handles Delete in the point and plane lists. The result -2 tells the list box that the key has
// been dealt with, and -1 leaves it to the default handling.
int CCameraView::OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT)
{
    if (nKey != VK_DELETE || pListBox == nullptr)
        return -1;
    CMedDoc* pDoc = GetMedDocument();
    V_ASSERT(pDoc);
    if (pDoc == nullptr)
        return -1;
    if (pListBox->GetDlgCtrlID() == static_cast<int>(IDC_CAMERA_WAYPOINTS))
    {
        RV_Markers::DeleteSelectedMarkers(*pDoc);
        RedrawView();
        pDoc->UpdateAllViews(this, kCameraViewPlanesHint, nullptr);
        return -2;
    }
    if (pListBox->GetDlgCtrlID() == static_cast<int>(IDC_CAMERA_PLANELIST))
    {
        DeleteSelectedPlanes();
        return -2;
    }
    return -1;
}

// Copies the panel's selection into the document. Points take theirs from the list box, where
// several may be selected; paths and nodes take theirs from the tree, where at most one item is.
void CCameraView::ApplySelection()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || pDoc->m_pRasterView == nullptr)
        return;
    // Running from the bottom up leaves the topmost selected point in the properties bar: with
    // rows 1 and 3 selected, 3 is shown first and then replaced by 1.
    for (int i = m_WaypointList.GetCount() - 1; i >= 0; --i)
    {
        auto* pPoint = static_cast<Editor_CameraPoint*>(m_WaypointList.GetItemDataPtr(i));
        if (pPoint == nullptr)
            continue;
        const bool selected = m_WaypointList.GetSel(i) > 0;
        pPoint->SetSelected(selected);
        if (selected && g_pMainFrame != nullptr && g_pMainFrame->m_PropertiesBar.GetSafeHwnd() != nullptr)
        {
            g_pMainFrame->m_PropertiesBar.ShowCameraProperties(*pPoint);
            g_pMainFrame->m_PropertiesBar.UpdateWindow();
        }
    }

    Editor_CameraPathManager& paths = pDoc->m_CameraPathManager;
    // All flags are cleared before the tree's item is looked at, so a path or node selected
    // earlier doesn't stay selected beside the new one.
    for (auto* hNode = paths.GetPathList().GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        hNode->element->m_IsSelected = false;
    for (auto* hNode = paths.GetNodeList().GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        hNode->element->m_IsSelected = false;

    const PathTreeItemData* pItemData = GetItemRecord(m_PathTree.GetSelectedItem());
    if (pItemData != nullptr && pItemData->m_Kind == PATHTREE_PATH)
    {
        Editor_CameraPath* pCamPath = paths.FindPathByID(pItemData->m_ID);
        V_ASSERT(pCamPath);
        if (pCamPath != nullptr)
            pCamPath->m_IsSelected = true;
    }
    else if (pItemData != nullptr && pItemData->m_Kind == PATHTREE_NODE)
    {
        Editor_CameraPath* pCamPath = nullptr;
        Editor_CameraPathNode* pCamPathNode = GetSelectedNode(&pCamPath);
        V_ASSERT(pCamPathNode);
        if (pCamPathNode != nullptr)
        {
            pCamPathNode->m_IsSelected = true;
            // The node dialog belongs to the 3D view and needs the path as well as the node, which
            // is why GetSelectedNode hands back both.
            pDoc->m_pRasterView->m_CameraPathNodeDlg.Attach(pCamPath, pCamPathNode);
        }
    }
    RedrawView();
}

void CCameraView::FillPlaneList()
{
    CMedDoc* pDoc = GetMedDocument();
    m_PlaneList.ResetContent();
    if (pDoc == nullptr)
        return;
    // Position -1 appends without sorting, which keeps the rows in the document's order.
    for (auto* hNode = pDoc->m_CameraPlanes.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        m_PlaneList.InsertString(-1, hNode->element.m_Name.GetBuffer());
}

void CCameraView::OnSelchangePlanes()
{
    CMedDoc* pDoc = GetMedDocument();
    V_ASSERT(pDoc);
    if (pDoc == nullptr)
        return;
    CString current;
    if (m_PlaneList.GetCurSel() >= 0)
        m_PlaneList.GetText(m_PlaneList.GetCurSel(), current);
    // The rows carry no pointer to their plane, so planes are matched by name, and planes sharing
    // the name are highlighted together.
    for (auto* hNode = pDoc->m_CameraPlanes.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        hNode->element.m_IsHighlighted = hNode->element.m_Name == V_String(current.GetString());
    RedrawView();
    // This view is left out as the sender: its own OnUpdate would refill the plane list and lose
    // the selection just made.
    pDoc->UpdateAllViews(this, kCameraViewPlanesHint, nullptr);
}

// Removes the planes directly and not through a command, so the document has to be marked as
// modified here.
void CCameraView::DeleteSelectedPlanes()
{
    CMedDoc* pDoc = GetMedDocument();
    V_ASSERT(pDoc);
    if (pDoc == nullptr)
        return;
    for (int i = m_PlaneList.GetCount() - 1; i >= 0; --i)
    {
        if (m_PlaneList.GetSel(i) <= 0)
            continue;
        CString text;
        // The name has to be read before the row is deleted, as it is the only link to the plane.
        m_PlaneList.GetText(i, text);
        const V_String name(text.GetString());
        for (auto* hNode = pDoc->m_CameraPlanes.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
            if (hNode->element.m_Name == name)
            {
                pDoc->m_CameraPlanes.Remove(hNode);
                pDoc->SetModifiedFlag(TRUE);
                // The node has just been removed, so the loop must not step on from it. One row
                // removes one plane, even if another has the same name.
                break;
            }
        m_PlaneList.DeleteString(static_cast<UINT>(i));
    }
    // Refreshes the highlights for what is left and passes the change on to the other views.
    OnSelchangePlanes();
}

// The sliders report here as the scroll bar argument; the form's own scroll bar arrives as null,
// gets ID 0 and goes straight to the base class. Positions are asked from the slider because nPos
// holds one only for thumb movements.
void CCameraView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CMedDoc* pDoc = GetMedDocument();
    const int id = pScrollBar != nullptr ? pScrollBar->GetDlgCtrlID() : 0;
    if (id == static_cast<int>(IDC_CAMERA_SCROLLPATH))
    {
        ScrollThroughPath(m_ScrollPathSlider.GetPos());
        return;
    }
    if (pDoc != nullptr && id == static_cast<int>(IDC_CAMERA_CONSTRAINSLIDER))
    {
        pDoc->m_CameraMeshConstrainHeight = static_cast<float>(m_ConstrainSlider.GetPos());
        CameraViewShowNumber(*this, IDC_CAMERA_CONSTRAINHEIGHT, pDoc->m_CameraMeshConstrainHeight);
    }
    else if (pDoc != nullptr && id == static_cast<int>(IDC_CAMERA_SLOPEANGLESLIDER))
    {
        // The slider and its field show degrees, the document takes radians: 30 is stored as about
        // 0.5236.
        pDoc->m_CameraSlopeAngle = static_cast<float>(m_SlopeAngleSlider.GetPos()) * kCameraViewDegreesToRadians;
        CameraViewShowNumber(*this, IDC_CAMERA_SLOPEANGLE, m_SlopeAngleSlider.GetPos());
    }
    CFormView::OnHScroll(nSBCode, nPos, pScrollBar);
}

// Shows the selected path at a slider position. In third person only the parameter is stored and
// the view redrawn; otherwise the 3D view is put on the path itself.
void CCameraView::ScrollThroughPath(int position)
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    Editor_CameraPath* pPath = pDoc->m_CameraPathManager.GetSelectedPath();
    if (pPath == nullptr)
        return;
    // Stale splines are rebuilt before the path is sampled, or the camera would follow its earlier
    // shape.
    if (pPath->m_IsDirty)
        pPath->RebuildSplines(true);
    int low = 0, high = kCameraViewScrollRange;
    m_ScrollPathSlider.GetRange(low, high);
    // Position 250 of 1000 gives 0.25. The fallback keeps an empty range from dividing by zero.
    const float t = static_cast<float>(position) / static_cast<float>(high > 0 ? high : kCameraViewScrollRange);
    if (IsDlgButtonChecked(IDC_CAMERA_THIRDPERSON) == BST_CHECKED)
    {
        pDoc->m_CameraPathManager.m_ScrollParameter = t;
        RedrawView();
        return;
    }
    if (CRasterView* pView = pDoc->m_pRasterView)
    {
        // The preview list is cut down to this one path before ApplyPathAt uses it, so paths from
        // an earlier preview don't take part.
        pView->m_PreviewPaths.RemoveAll();
        pView->m_PreviewPaths.AddTail(pPath);
        pView->ApplyPathAt(pDoc, t);
    }
}

// Turns a direction in degrees into a dial position from 1 to 360: 0 gives 90, 90 gives 360 and
// 180 gives 270. The second remainder is for negative input, where % gives a negative result: -30
// goes through -120 and 240 to position 120.
int CCameraView::GetDialPosition(int degrees)
{
    const int remainder = ((degrees - 90) % 360 + 360) % 360;
    return 360 - remainder;
}

// The inverse of GetDialPosition: 90 gives 0, 270 gives 180, and both 0 and 360, the same spot on
// the dial, give 90. Results stay within 0 to 359 for positions from 0 to 360.
int CCameraView::GetDialDirection(int position)
{
    const int degrees = 450 - position;
    return degrees >= 360 ? degrees - 360 : degrees;
}

// A static callback without a view of its own, so it finds the panel as the slider's parent and
// does nothing when that is another kind of window.
void CCameraView::OnSlopeDirectionChanged(V_MFC_CircleSlider* pSlider)
{
    auto* pView = pSlider != nullptr ? dynamic_cast<CCameraView*>(pSlider->GetParent()) : nullptr;
    CMedDoc* pDoc = pView != nullptr ? pView->GetMedDocument() : nullptr;
    if (pDoc == nullptr)
        return;
    pDoc->m_CameraSlopeDirection =
        static_cast<float>(GetDialDirection(pSlider->GetPos())) * kCameraViewDegreesToRadians;
}

void CCameraView::OnConstrain()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    const bool on = IsDlgButtonChecked(IDC_CAMERA_CONSTRAIN) == BST_CHECKED;
    m_ConstrainSlider.EnableWindow(on ? TRUE : FALSE);
    GetDlgItem(IDC_CAMERA_CONSTRAINHEIGHT)->EnableWindow(on ? TRUE : FALSE);
    // Switching the constraint on takes over the height in the field; switching it off keeps the
    // last height for later.
    if (on)
        pDoc->m_CameraMeshConstrainHeight = CameraViewReadNumber(*this, IDC_CAMERA_CONSTRAINHEIGHT);
    pDoc->m_bCameraMeshConstrain = on;
}

// Limits the typed height to the slider's range, so 250 becomes 100. The document keeps fractions
// that the slider can't show: 12.75 is stored as typed while the slider stands at 12.
void CCameraView::OnKillfocusConstrainHeight()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    int low = -100, high = 100;
    m_ConstrainSlider.GetRange(low, high);
    const float height = std::clamp(CameraViewReadNumber(*this, IDC_CAMERA_CONSTRAINHEIGHT), static_cast<float>(low),
                                    static_cast<float>(high));
    pDoc->m_CameraMeshConstrainHeight = height;
    CameraViewShowNumber(*this, IDC_CAMERA_CONSTRAINHEIGHT, height);
    m_ConstrainSlider.SetPos(static_cast<int>(height));
}

// The clicked button's row in kCameraViewTools becomes the document's tool number; an ID outside
// the table would leave the tool unchanged.
void CCameraView::OnToolButton(UINT nID)
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    for (uint32_t tool = 0; tool < std::size(kCameraViewTools); ++tool)
        if (kCameraViewTools[tool].m_Button == nID)
            pDoc->m_CameraTool = tool;
    UpdateToolControls();
}

// Makes the tool buttons and their settings match the document's tool. The settings are all
// disabled first and then enabled for the current tool only, so nothing stays enabled from the
// tool used before.
void CCameraView::UpdateToolControls()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    const UINT toolControls[] = {IDC_CAMERA_CONSTRAIN, IDC_CAMERA_CONSTRAINSLIDER, IDC_CAMERA_CONSTRAINHEIGHT,
                                 IDC_CAMERA_SLOPEDIRECTION, IDC_CAMERA_SLOPEANGLESLIDER};
    for (UINT id : toolControls)
        if (CWnd* pControl = GetDlgItem(static_cast<int>(id)))
            pControl->EnableWindow(FALSE);
    auto enable = [this](UINT id)
    {
        if (CWnd* pControl = GetDlgItem(static_cast<int>(id)))
            pControl->EnableWindow(TRUE);
    };
    const uint32_t tool = pDoc->m_CameraTool;
    for (uint32_t i = 0; i < std::size(kCameraViewTools); ++i)
        CheckDlgButton(static_cast<int>(kCameraViewTools[i].m_Button), i == tool ? BST_CHECKED : BST_UNCHECKED);
    // Tool 3, flatten, uses the height constraint, whose slider and field are enabled only while
    // the constraint is on.
    if (tool == 3)
    {
        enable(IDC_CAMERA_CONSTRAIN);
        if (pDoc->m_bCameraMeshConstrain)
        {
            enable(IDC_CAMERA_CONSTRAINSLIDER);
            enable(IDC_CAMERA_CONSTRAINHEIGHT);
        }
    }
    else if (tool == 4)
    {
        enable(IDC_CAMERA_SLOPEDIRECTION);
        enable(IDC_CAMERA_SLOPEANGLESLIDER);
    }
}

// Resets the mesh of the current terrain layer only. It works on the document directly and makes
// no command, hence the question beforehand.
void CCameraView::OnDefaultCameraMesh()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || AfxMessageBox(u"This cannot be undone.  Are you sure?", MB_YESNO) != IDYES)
        return;
    pDoc->InitCameraMesh(pDoc->m_CurrentTerrainLayer);
    pDoc->BuildCameraMesh(pDoc->m_CurrentTerrainLayer);
    RedrawView();
}
