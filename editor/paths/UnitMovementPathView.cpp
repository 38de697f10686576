/*
 * Shows the document's unit movement paths as a tree and turns button, menu, click and drop events
 * into commands or direct edits. Tree items carry an id and a kind instead of object pointers, so
 * handlers go from the selected item through SelectedPath or SelectedNode to the live object.
 * Commands report back with code 77, on which OnUpdate throws the whole tree away and builds it
 * again; item handles and records must therefore not be kept across a command. Visibility,
 * selection and most path properties are written directly into the objects.
 */
#include "editor/paths/UnitMovementPathView.h"

#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"
#include "editor/paths/UnitMovementPathCommands.h"
#include "editor/paths/UnitMovementPathNodePropsDlg.h"
#include "editor/resources/ControlDialogResources.h"
#include "editor/resources/PathResources.h"
#include "editor/resources/SpawnPanelResources.h"
#include "editor/resources/UnitPathPanelResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <string>

namespace
{
// The unit path commands' notice that the paths changed.
constexpr uintptr_t kUnitPathsChangedCode = 77;
// The tree's images: a closed folder, an open one and a node's dot.
constexpr int32_t kUnitPathOpenImage = 0;
constexpr int32_t kUnitPathClosedImage = 1;
constexpr int32_t kUnitPathNodeImage = 8;

// The caller passes its own __LINE__, so the assertion names the place of the failure and not this
// helper.
void UnitPathViewAssert(const char16_t* expression, int32_t line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

// Returns a reference, so the fallback has to be static to outlive the call. The text is for
// display only: unnamed items are still found by their id.
const V_String& ShownName(const V_String& name)
{
    static const V_String kNoScriptName(u"No Script Name");
    return name.IsEmpty() ? kNoScriptName : name;
}
} // namespace

// Dynamic creation lets MFC make the view from its runtime class, which is why the constructor
// takes no arguments.
IMPLEMENT_DYNCREATE(CUnitMovementPathView, CFormView)

BEGIN_MESSAGE_MAP(CUnitMovementPathView, CFormView)
ON_BN_CLICKED(IDC_UNITPATH_NEW, OnNewPath)
ON_COMMAND(ID_CAMERAPATH_DELETEPATH, OnDeletePath)
ON_COMMAND(ID_CAMERAPATHNODE_DELETENODE, OnDeleteNode)
ON_COMMAND(ID_CAMERAPATH_TOGGLEVISIBILITY, OnTogglePathVisibility)
ON_COMMAND(ID_CAMERAPATHNODE_RENAMENODE, OnRenameNode)
ON_COMMAND(ID_CAMERAPATH_PROPERTIES, OnPathProperties)
ON_COMMAND(ID_CAMERAPATHNODE_PROPERTIES, OnNodeProperties)
ON_COMMAND(ID_PATHTREE_NODEDROPPED, OnNodeDropped)
ON_NOTIFY(NM_CLICK, IDC_UNITPATH_TREE, OnClickPathTree)
END_MESSAGE_MAP()

CUnitMovementPathView::CUnitMovementPathView() : CFormView(IDD_UNITMOVEMENTPATHVIEW) {}

void CUnitMovementPathView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_UNITPATH_NEW, m_NewButton);
    DDX_Control(pDX, IDC_UNITPATH_TREE, m_PathTreeControl);
}

CMedDoc* CUnitMovementPathView::GetPathTreeDocument()
{
    return dynamic_cast<CMedDoc*>(GetDocument());
}

CMedDoc* CUnitMovementPathView::DocumentWithView()
{
    // Handlers that go on to use m_pRasterView without a check of their own, such as
    // OnNodeProperties, rely on this test.
    CMedDoc* pDoc = GetPathTreeDocument();
    return pDoc != nullptr && pDoc->m_pRasterView != nullptr ? pDoc : nullptr;
}

void CUnitMovementPathView::OnInitialUpdate()
{
    // The base call runs DoDataExchange, which binds m_PathTreeControl to its window; the tree
    // can't be filled before that.
    CFormView::OnInitialUpdate();
    if (GetPathTreeDocument() == nullptr)
    {
        UnitPathViewAssert(u"pDoc", __LINE__);
        return;
    }
    // Filled explicitly, because the update MFC sends during the initial update has a null hint
    // and OnUpdate ignores it.
    FillPathTree();
    // Images are 17 pixels wide with white as the transparent colour. The list is a member because
    // the tree control only borrows it and needs it for as long as it draws.
    m_ImageList.Create(IDB_RESOURCEFOLDERS, 17, 1, RGB(255, 255, 255));
    m_PathTreeControl.SetImageList(&m_ImageList, TVSIL_NORMAL);
    m_PathTreeControl.m_TreeMode = CCamPathTreeCtrl::TREEMODE_UNIT;
}

void CUnitMovementPathView::OnUpdate(CView*, LPARAM, CObject* pHint)
{
    // The hint is a number carried in a pointer and is never dereferenced. Other codes, such as
    // that of a node move, leave the tree alone.
    if (GetPathTreeDocument() != nullptr && reinterpret_cast<uintptr_t>(pHint) == kUnitPathsChangedCode)
        FillPathTree();
}

HTREEITEM CUnitMovementPathView::InsertPathTreeItem(const V_String& name, int32_t image, HTREEITEM hParent,
                                                    HTREEITEM hAfter, int32_t id, PathTreeItemKind kind)
{
    const HTREEITEM hItem = m_PathTreeControl.InsertItem(ShownName(name).GetBuffer(), image, image, hParent, hAfter);
    // The item keeps the address of its record, so the container must not move elements as it
    // grows. A deque's push_back leaves existing elements in place; a vector could reallocate and
    // leave earlier items pointing at freed memory.
    m_ItemData.push_back(PathTreeItemData{id, kind});
    m_PathTreeControl.SetItemData(hItem, reinterpret_cast<DWORD_PTR>(&m_ItemData.back()));
    return hItem;
}

void CUnitMovementPathView::FillPathTree()
{
    CMedDoc* pDoc = GetPathTreeDocument();
    if (pDoc == nullptr)
    {
        UnitPathViewAssert(u"pDoc", __LINE__);
        return;
    }
    // Items go before their records, so no item is left pointing at a destroyed record.
    m_PathTreeControl.DeleteAllItems();
    m_ItemData.clear();
    const HTREEITEM rootItem = InsertPathTreeItem(V_String(u"Unit Movement Paths"), kUnitPathClosedImage, TVI_ROOT,
                                                  TVI_LAST, -1, PATHTREE_ROOT);
    if (rootItem == nullptr)
    {
        UnitPathViewAssert(u"rootItem", __LINE__);
        return;
    }
    for (auto* hPath = pDoc->m_UnitMovementPathManager.GetPathList().GetHeadNode(); hPath; hPath = hPath->next)
    {
        const Editor_UnitMovementPath& path = *hPath->element;
        const HTREEITEM hPathItem =
            InsertPathTreeItem(path.m_ScriptName, kUnitPathClosedImage, rootItem, TVI_LAST, path.m_ID, PATHTREE_PATH);
        // The first node goes in at the front and each later one after the item just inserted,
        // which keeps path order: for nodes A, B, C, B follows A's item and C follows B's.
        HTREEITEM hAfter = TVI_FIRST;
        for (auto* hNode = path.m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
            hAfter = InsertPathTreeItem(hNode->element->m_ScriptName, kUnitPathNodeImage, hPathItem, hAfter,
                                        hNode->element->m_ID, PATHTREE_NODE);
    }
    // Every path is shown open below the root; the folder image says whether its nodes showed before.
    m_PathTreeControl.Expand(rootItem, TVE_EXPAND);
    for (HTREEITEM hPathItem = m_PathTreeControl.GetChildItem(rootItem); hPathItem != nullptr;
         hPathItem = m_PathTreeControl.GetNextSiblingItem(hPathItem))
    {
        const HTREEITEM hChild = m_PathTreeControl.GetChildItem(hPathItem);
        const bool open = hChild != nullptr && m_PathTreeControl.GetNextVisibleItem(hPathItem) == hChild;
        const int32_t image = open ? kUnitPathOpenImage : kUnitPathClosedImage;
        m_PathTreeControl.SetItemImage(hPathItem, image, image);
        m_PathTreeControl.Expand(hPathItem, TVE_EXPAND);
    }
}

// Looks the path up by id on each call, so a record whose path has been deleted gives null and not
// a dangling pointer. The kind is checked first, which also keeps the root's id of -1 out of the
// search.
Editor_UnitMovementPath* CUnitMovementPathView::PathOfItem(HTREEITEM hItem) const
{
    const auto* pData =
        hItem != nullptr ? reinterpret_cast<const PathTreeItemData*>(m_PathTreeControl.GetItemData(hItem)) : nullptr;
    CMedDoc* pDoc = const_cast<CUnitMovementPathView*>(this)->GetPathTreeDocument();
    if (pData == nullptr || pData->m_Kind != PATHTREE_PATH || pDoc == nullptr)
        return nullptr;
    return pDoc->m_UnitMovementPathManager.FindPathByID(pData->m_ID);
}

// Counterpart of PathOfItem for node items; the id is searched among the manager's nodes, whatever
// path holds them.
Editor_UnitMovementPathNode* CUnitMovementPathView::NodeOfItem(HTREEITEM hItem) const
{
    const auto* pData =
        hItem != nullptr ? reinterpret_cast<const PathTreeItemData*>(m_PathTreeControl.GetItemData(hItem)) : nullptr;
    CMedDoc* pDoc = const_cast<CUnitMovementPathView*>(this)->GetPathTreeDocument();
    if (pData == nullptr || pData->m_Kind != PATHTREE_NODE || pDoc == nullptr)
        return nullptr;
    return pDoc->m_UnitMovementPathManager.FindNodeByID(pData->m_ID);
}

void CUnitMovementPathView::RequestRedraw()
{
    CMedDoc* pDoc = GetPathTreeDocument();
    if (pDoc != nullptr && pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->RequestRedraw();
}

// Needs no selection and no 3D view: the document comes from the main frame and RequestRedraw does
// nothing without a view.
void CUnitMovementPathView::OnNewPath()
{
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc == nullptr)
    {
        UnitPathViewAssert(u"pDoc", __LINE__);
        return;
    }
    auto* pCommand = V_NewObject<PlaceUnitMovementPathCommand>(V_THIS_FILE, __LINE__);
    pCommand->Init(pDoc);
    pDoc->ExecuteCommand(pCommand, false);
    RequestRedraw();
}

void CUnitMovementPathView::OnDeletePath()
{
    CMedDoc* pDoc = DocumentWithView();
    const Editor_UnitMovementPath* pPath = pDoc != nullptr ? SelectedPath() : nullptr;
    if (pPath == nullptr)
        return;
    auto* pCommand = V_NewObject<DeleteUnitMovementPathCommand>(V_THIS_FILE, __LINE__);
    pCommand->Init(pDoc, *pPath);
    // Neither pPath nor its tree item may be used after this: the command deletes the path and its
    // notice rebuilds the tree.
    pDoc->ExecuteCommand(pCommand, false);
    RequestRedraw();
}

void CUnitMovementPathView::OnDeleteNode()
{
    CMedDoc* pDoc = DocumentWithView();
    Editor_UnitMovementPath* pPath = nullptr;
    const Editor_UnitMovementPathNode* pPathNode = pDoc != nullptr ? SelectedNode(pPath) : nullptr;
    if (pPathNode == nullptr)
        return;
    auto* pCommand = V_NewObject<DeleteUnitMovementPathNodeCommand>(V_THIS_FILE, __LINE__);
    // The node is passed with its path's name; SelectedNode guarantees that pPath is set whenever
    // it returns a node.
    pCommand->Init(pDoc, *pPathNode, pPath->m_ScriptName);
    pDoc->ExecuteCommand(pCommand, false);
    RequestRedraw();
}

void CUnitMovementPathView::OnTogglePathVisibility()
{
    Editor_UnitMovementPath* pPath = DocumentWithView() != nullptr ? SelectedPath() : nullptr;
    if (pPath == nullptr)
        return;
    // Flipped in place without a command, so undo doesn't bring the old state back.
    pPath->m_IsHidden = !pPath->m_IsHidden;
    RequestRedraw();
}

void CUnitMovementPathView::OnRenameNode()
{
    CMedDoc* pDoc = GetPathTreeDocument();
    Editor_UnitMovementPath* pPath = nullptr;
    const Editor_UnitMovementPathNode* pPathNode = pDoc != nullptr ? SelectedNode(pPath) : nullptr;
    if (pPathNode == nullptr)
        return;
    // The dialog starts with the stored name, so an unnamed node shows an empty field and not the
    // tree's "No Script Name".
    m_NameDialog.SetName(pPathNode->m_ScriptName);
    if (m_NameDialog.DoModal() != IDOK)
        return;
    V_String name;
    name = m_NameDialog.m_Name.GetString();
    uint32_t used = 0;
    // The node's own name is in the pool too: renaming to it is refused like any name in use.
    if (pDoc->m_UsedNames.Find(name, used))
    {
        CString inUse;
        inUse.LoadString(IDS_NAME_IN_USE);
        AfxMessageBox((std::u16string(name.GetBuffer()) + inUse.GetString()).c_str(), MB_OK);
        return;
    }
    auto* pCommand = V_NewObject<RenameUnitMovementPathNodeCommand>(V_THIS_FILE, __LINE__);
    pCommand->Init(pDoc, *pPathNode, name);
    pDoc->ExecuteCommand(pCommand, false);
}

void CUnitMovementPathView::OnNodeDropped()
{
    CMedDoc* pDoc = GetPathTreeDocument();
    if (pDoc == nullptr)
        return;
    Editor_UnitMovementPathManager& manager = pDoc->m_UnitMovementPathManager;
    // The drop arrives as names, not pointers. A dragged name that matches no node ends the drop
    // without a change.
    const Editor_UnitMovementPathNode* pDragged = manager.FindNodeByName(m_DragNodeName);
    if (pDragged == nullptr)
        return;
    const Editor_UnitMovementPathNode* pTarget = manager.FindNodeByName(m_DropNodeName);
    Editor_UnitMovementPath* pOldPath = manager.FindPathOfNode(pDragged);
    if (pOldPath == nullptr)
        return;
    V_String newPathName = m_DropPathName;
    // A drop on a node takes that node's path as the destination and overrides m_DropPathName:
    // dropped on node B of path Q, the destination is Q. With no target node, m_DropPathName
    // stands.
    if (pTarget != nullptr)
    {
        const Editor_UnitMovementPath* pNewPath = manager.FindPathOfNode(pTarget);
        if (pNewPath == nullptr)
            return;
        newPathName = pNewPath->m_ScriptName;
    }
    auto* pCommand = V_NewObject<DragAndDropUnitMovementPathNodeCommand>(V_THIS_FILE, __LINE__);
    if (pCommand == nullptr)
    {
        UnitPathViewAssert(u"pCommand", __LINE__);
        return;
    }
    // The predecessor has to be read before the command runs, while the old path still holds the
    // node at its original place.
    pCommand->Init(pDoc, m_DragNodeName, pOldPath->m_ScriptName, newPathName,
                   PathCommands::PredecessorName(*pOldPath, m_DragNodeName), m_DropNodeName);
    pDoc->ExecuteCommand(pCommand, false);
}

void CUnitMovementPathView::OnClickPathTree(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CMedDoc* pDoc = DocumentWithView();
    if (pDoc == nullptr)
        return;
    Editor_UnitMovementPathManager& manager = pDoc->m_UnitMovementPathManager;
    // Flags are cleared on all paths and all nodes first, so at most one object ends up selected.
    // A selected root item matches neither branch below and leaves nothing selected.
    for (auto* hPath = manager.GetPathList().GetHeadNode(); hPath; hPath = hPath->next)
        hPath->element->m_IsSelected = false;
    for (auto* hNode = manager.GetNodeList().GetHeadNode(); hNode; hNode = hNode->next)
        hNode->element->m_IsSelected = false;
    const HTREEITEM hRoot = m_PathTreeControl.GetRootItem();
    for (HTREEITEM hPathItem = m_PathTreeControl.GetChildItem(hRoot); hPathItem != nullptr;
         hPathItem = m_PathTreeControl.GetNextSiblingItem(hPathItem))
        m_PathTreeControl.Expand(hPathItem, TVE_EXPAND);

    const HTREEITEM hItem = m_PathTreeControl.GetSelectedItem();
    Editor_UnitMovementPath* pPath = nullptr;
    if (hItem != nullptr && m_PathTreeControl.GetParentItem(hItem) == hRoot)
    {
        if ((pPath = PathOfItem(hItem)) != nullptr)
            pPath->m_IsSelected = true;
    }
    else if (Editor_UnitMovementPathNode* pPathNode = SelectedNode(pPath))
    {
        // The node dialog follows the pick without showing itself.
        pPathNode->m_IsSelected = true;
        pDoc->m_pRasterView->m_UnitMovementPathNodeDlg.Attach(pPath, pPathNode);
    }
    RequestRedraw();
}

Editor_UnitMovementPath* CUnitMovementPathView::SelectedPath()
{
    const HTREEITEM hItem = m_PathTreeControl.GetSelectedItem();
    // Path items are exactly the root's children. The root itself has no parent, so it fails this
    // test too.
    if (hItem == nullptr || m_PathTreeControl.GetParentItem(hItem) != m_PathTreeControl.GetRootItem())
        return nullptr;
    Editor_UnitMovementPath* pPath = PathOfItem(hItem);
    if (pPath == nullptr)
        UnitPathViewAssert(u"pPath", __LINE__);
    return pPath;
}

Editor_UnitMovementPathNode* CUnitMovementPathView::SelectedNode(Editor_UnitMovementPath*& pPath)
{
    // Cleared at once so that callers never see a path without a node: on each failure both
    // results are null.
    pPath = nullptr;
    const HTREEITEM hItem = m_PathTreeControl.GetSelectedItem();
    const HTREEITEM hParent = hItem != nullptr ? m_PathTreeControl.GetParentItem(hItem) : nullptr;
    // A node item sits two levels below the top. The root has no parent and a path's parent has
    // none, so both are turned away here without an assertion.
    if (hParent == nullptr || m_PathTreeControl.GetParentItem(hParent) == nullptr)
        return nullptr;
    Editor_UnitMovementPathNode* pPathNode = NodeOfItem(hItem);
    pPath = PathOfItem(hParent);
    if (pPathNode == nullptr || pPath == nullptr)
    {
        UnitPathViewAssert(pPathNode == nullptr ? u"pPathNode" : u"pPath", __LINE__);
        pPath = nullptr;
        return nullptr;
    }
    return pPathNode;
}

void CUnitMovementPathView::OnPathProperties()
{
    CMedDoc* pDoc = DocumentWithView();
    Editor_UnitMovementPath* pPath = pDoc != nullptr ? SelectedPath() : nullptr;
    if (pPath == nullptr)
        return;
    // The path's own name is no clash for the dialog.
    const V_String oldName = pPath->m_ScriptName;
    // The name leaves the pool only while the dialog is open. OK puts the accepted name in; the
    // cancel branch below has to restore the old one, or another item could take it.
    pDoc->m_UsedNames.Remove(oldName);
    m_PathPropsDialog.m_pCamPath = pPath;
    m_PathPropsDialog.m_ScriptName = oldName.GetBuffer();
    m_PathPropsDialog.m_TotalTime = static_cast<int32_t>(pPath->m_TotalTime);
    m_PathPropsDialog.m_EyeColor = pPath->m_Color;
    m_PathPropsDialog.m_VelocityCtrl.m_VelocitySpline = pPath->m_VelocitySpline;
    m_PathPropsDialog.m_pNamePool = &pDoc->m_UsedNames;
    if (m_PathPropsDialog.DoModal() == IDOK)
    {
        const V_String newName(m_PathPropsDialog.m_ScriptName.GetString());
        // An unchanged name makes no command, so changing just the colour adds no rename to the
        // command history.
        if (newName != oldName)
        {
            auto* pCommand = V_NewObject<ChangeUnitMovementPathScriptNameCommand>(V_THIS_FILE, __LINE__);
            pCommand->Init(pDoc, *pPath, newName);
            pDoc->ExecuteCommand(pCommand, false);
        }
        // The dialog ensures at least 1 ms on OK, so the cast to unsigned can't turn a negative
        // time into a huge one.
        pPath->SetTotalTime(static_cast<uint32_t>(m_PathPropsDialog.m_TotalTime));
        pPath->m_VelocitySpline = m_PathPropsDialog.m_VelocityCtrl.m_VelocitySpline;
        pPath->m_Color = m_PathPropsDialog.m_EyeColorSwatch.GetColor();
        // True also rebuilds the velocity table, needed because the total time and the velocity
        // curve may both have changed. It must come after those assignments.
        pPath->RebuildSplines(true);
        // Time, curve and colour bypass the commands, so the document has to be marked as modified
        // here.
        pDoc->SetModifiedFlag(TRUE);
    }
    else
        pDoc->m_UsedNames.Add(oldName, false);
    // The dialog is a member and outlives this call, so it must not keep pointers to a path that
    // may be deleted later.
    m_PathPropsDialog.m_pNamePool = nullptr;
    m_PathPropsDialog.m_pCamPath = nullptr;
    RequestRedraw();
}

void CUnitMovementPathView::OnNodeProperties()
{
    CMedDoc* pDoc = DocumentWithView();
    Editor_UnitMovementPath* pPath = nullptr;
    Editor_UnitMovementPathNode* pPathNode = pDoc != nullptr ? SelectedNode(pPath) : nullptr;
    if (pPathNode == nullptr)
        return;
    CUnitMovementPathNodePropsDlg& dialog = pDoc->m_pRasterView->m_UnitMovementPathNodeDlg;
    dialog.Attach(pPath, pPathNode);
    // The dialog is modeless and its window is not created here; without one the node is attached
    // but nothing is shown.
    if (dialog.GetSafeHwnd() != nullptr)
        dialog.ShowWindow(SW_SHOW);
    RequestRedraw();
}
