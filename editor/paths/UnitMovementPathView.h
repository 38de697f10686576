#pragma once
// The unit movement paths mode's panel, a form view of dialog 426: every unit movement path of the level as a tree,
// paths under one root and nodes under their path, with a button for a new path and the path tree's menus. Changes
// to the paths go through their commands; the panel itself sets only the selection and visibility flags.

#include "editor/paths/UnitMovementPathPropsDlg.h"
#include "editor/shell/CamPathTreeCtrl.h"
#include "editor/terrain/SlopeNodeSetDialog.h"

#include "mfc/Mfc.h"

#include <cstdint>
#include <deque>

class CMedDoc;
class Editor_UnitMovementPath;
class Editor_UnitMovementPathNode;

class CUnitMovementPathView : public CFormView, public CCamPathTreeOwner
{
    DECLARE_DYNCREATE(CUnitMovementPathView)
public:
    CUnitMovementPathView();

    void OnInitialUpdate() override;
    // Every unit path command but the move reports code 77: the tree is built again.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    CMedDoc* GetPathTreeDocument() override;

    // The root "Unit Movement Paths", the paths in name order and their nodes in path order.
    void FillPathTree();

    void OnNewPath();
    void OnDeletePath();
    void OnDeleteNode();
    void OnTogglePathVisibility();
    void OnRenameNode();
    // The path dialog: a new name is a command, the time, colour and velocity curve change at once.
    void OnPathProperties();
    // The 3D view's node dialog on the selected node.
    void OnNodeProperties();
    // Command 16: a node dragged in the tree was dropped on a path or a node.
    void OnNodeDropped();
    // The clicked item is the selection: a path to add nodes to, or a node (and no path).
    void OnClickPathTree(NMHDR* pNMHDR, LRESULT* pResult);

    // The path or node of an item, found by the id its record carries; null for another kind or one that is gone.
    Editor_UnitMovementPath* PathOfItem(HTREEITEM hItem) const;
    Editor_UnitMovementPathNode* NodeOfItem(HTREEITEM hItem) const;

    CButton m_NewButton;
    CCamPathTreeCtrl m_PathTreeControl;
    CImageList m_ImageList;
    CUnitMovementPathPropsDlg m_PathPropsDialog;
    CSlopeNodeSetDialog m_NameDialog;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    // The document with its 3D view, which every menu command needs; null otherwise.
    CMedDoc* DocumentWithView();
    HTREEITEM InsertPathTreeItem(const V_String& name, int32_t image, HTREEITEM hParent, HTREEITEM hAfter, int32_t id,
                                 PathTreeItemKind kind);
    void RequestRedraw();
    // The selected path item's path; null unless a path item is selected (asserted when the path is gone).
    Editor_UnitMovementPath* SelectedPath();
    // The selected node item's node and its path; null unless a node item is selected (asserted when either is gone).
    Editor_UnitMovementPathNode* SelectedNode(Editor_UnitMovementPath*& pPath);

    // The records the items point at; rebuilt with the tree.
    std::deque<PathTreeItemData> m_ItemData;
};
