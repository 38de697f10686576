#pragma once
// The Cameras mode's panel: the 3D view's camera as six numbers, the camera waypoints placed at the camera, the
// camera path tree of scenes, paths and nodes (CameraViewTree.cpp), scrolling through a path, the game camera's
// distance and angle, and the camera mesh tools the mode's input reads from the document.

#include "editor/paths/CameraPathPropsDlg.h"
#include "editor/shell/CamPathTreeCtrl.h"
#include "editor/terrain/SlopeNodeSetDialog.h"

#include "V_MFC/V_MFC_CircleSlider.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/text/V_String.h"

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;
class Editor_CameraPath;
class Editor_CameraPathNode;
class Editor_CameraPoint;

class CCameraView : public CFormView, public CCamPathTreeOwner
{
    DECLARE_DYNCREATE(CCameraView)
public:
    CCameraView();
    ~CCameraView() override;

    CMedDoc* GetMedDocument() const;
    CMedDoc* GetPathTreeDocument() override { return GetMedDocument(); }

    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The camera's eye and target into the six edits.
    void ShowCamera();
    // Guarded handlers act only while the document has its 3D view and no preview plays.
    bool IsGuarded() const;
    void RedrawView();

    // The camera.
    void OnUpdateCamera();
    void OnAdjustGameCamera();
    // Eye and target with up (0, 0, 1), then the camera-moved steps and a redraw.
    void MoveCamera(const V_Vector& eye, const V_Vector& target);

    // Camera waypoints.
    void OnPlaceCameraPoint();
    void OnUpdateCameraPoint();
    void OnSelchangeWaypoints();
    void OnDblclkWaypoints();
    int OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT nIndex);
    void RebuildWaypointList();
    void UpdateWaypointList();
    // The list's selection to the camera points, the tree's to the paths and nodes.
    void ApplySelection();

    // Camera planes (the list is hidden; its handlers are whole).
    void FillPlaneList();
    void OnSelchangePlanes();
    void DeleteSelectedPlanes();

    // Scrolling through a path and the camera mesh tools.
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void ScrollThroughPath(int position);
    void OnConstrain();
    void OnKillfocusConstrainHeight();
    void OnToolButton(UINT nID);
    void UpdateToolControls();
    void OnDefaultCameraMesh();
    static void OnSlopeDirectionChanged(V_MFC_CircleSlider* pSlider);
    // The slope dial's position of a direction in whole degrees, and the direction of a position.
    static int GetDialPosition(int degrees);
    static int GetDialDirection(int position);

    // The path tree (CameraViewTree.cpp).
    void RebuildPathTree();
    void RefreshTreeItem(HTREEITEM hItem);
    HTREEITEM InsertPathItem(Editor_CameraPath& path);
    const PathTreeItemData* GetItemRecord(HTREEITEM hItem) const;
    // The selected item when it is of the kind, else null.
    HTREEITEM GetSelectedItemOfKind(int32_t kind) const;
    Editor_CameraPath* GetSelectedPath() const;
    Editor_CameraPathNode* GetSelectedNode(Editor_CameraPath** ppPath = nullptr) const;
    void OnTreeClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnTreeKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    static void OnTreeActivate(HTREEITEM hItem, void* pParam);
    void ActivateTreeItem(HTREEITEM hItem);
    void OnNewCameraPath();
    void OnNewScene();
    void OnHideAll();
    void OnShowAll();
    void OnNewPathInScene();
    void OnPreviewScene();
    void OnInsertNodeAtEnd();
    void OnInsertNodeAtFront();
    void OnInsertNodeAfter();
    void OnPreviewPath();
    void OnDeletePath();
    void OnTogglePathVisibility();
    void OnHideAllOtherPaths();
    void OnPathProperties();
    void OnMoveNodeUp();
    void OnMoveNodeDown();
    // The selected node one place up or down its path; nothing at that end.
    template <typename Command> void MoveSelectedNode(bool up);
    void OnMoveNodeToCamera();
    void OnRenameNode();
    void OnDeleteNode();
    void OnNodeProperties();
    void OnNodeDropped();
    void DeleteSelectedScene();
    // A new node after the named one (empty: at the head) of the path, at the camera.
    void InsertNode(Editor_CameraPath& path, const V_String& insertAfter);
    // The "Name" dialog's text, or false when it was cancelled or the name is in use (after saying so).
    bool AskFreeName(const V_String& initial, V_String& name);
    // The next selection after the item goes: its previous sibling, else its next one, else (nodes) its path, else
    // (scenes) its first child; the name goes where the rebuild looks for it.
    void ChooseNextSelection(HTREEITEM hItem);

    CListBox m_WaypointList;
    CListBox m_PlaneList;
    CCamPathTreeCtrl m_PathTree;
    CSliderCtrl m_ScrollPathSlider;
    CSliderCtrl m_ConstrainSlider;
    CSliderCtrl m_SlopeAngleSlider;
    V_MFC_CircleSlider m_SlopeDirectionDial;
    CToolTipCtrl m_ToolTips;
    bool m_ToolTipsAdded = false;
    // The mesh tools' buttons by tool number; the slope's shows no picture.
    static constexpr size_t kToolCount = 5;
    CBitmap m_ToolPictures[kToolCount];
    CImageList m_TreeImages;

    V_CopyList<PathTreeItemData> m_ItemRecords;
    V_String m_SelectNodeName;
    V_String m_SelectPathName;
    V_String m_SelectSceneName;
    CCameraPathPropsDlg m_PathPropsDlg;
    CSlopeNodeSetDialog m_NameDlg;

    DECLARE_MESSAGE_MAP()
};
