// The camera panel's path tree: the records behind its items, the rebuild from the camera path manager, and the
// handlers of its clicks, keys, double clicks, context menus and drops.

#include "editor/cameras/CameraView.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_GlobalLight.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/paths/CameraPathCommands.h"
#include "editor/paths/CameraPathNodePropsDlg.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/resources/SpawnPanelResources.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Mirrors the camera path manager in a tree whose items each point at a small record of ID and
// kind. A handler reads the selected item's record, looks the scene, path or node up by that ID,
// then either runs a document command or changes the data directly. Handles and records last only
// until the next rebuild, which throws the tree away and fills it again from the manager. To carry
// a selection across a rebuild, a handler stores a name in one of the m_Select...Name fields
// beforehand; the rebuild looks for it and clears it.
constexpr int kCameraTreeOpenFolder = 0;
constexpr int kCameraTreeClosedFolder = 1;
constexpr int kCameraTreeNodeImage = 8;
constexpr char16_t kCameraTreeNoName[] = u"No Script Name";

// The placeholder keeps an item without a name readable and clickable. It is display text and is
// not written back to the path or node.
const char16_t* CameraTreeText(const V_String& name)
{
    return name.GetSize() != 0 ? name.GetBuffer() : kCameraTreeNoName;
}

// Reads the view camera without a null check, so callers must have passed IsGuarded first. The up
// vector is fetched because GetLookAt fills all three, then dropped, since a place holds just eye
// and target.
CameraPathKind::Place CameraTreeCameraPlace(const CMedDoc& doc)
{
    V_Vector eye, target, up;
    doc.m_pRasterView->m_ViewCamera.GetLookAt(eye, target, up);
    return {eye, target};
}

} // namespace

// The item data is the address of an element in m_ItemRecords, so the result must not be kept
// across a rebuild. A null item gives a null record, which lets callers chain this with the
// selection lookups without a check in between.
const PathTreeItemData* CCameraView::GetItemRecord(HTREEITEM hItem) const
{
    return hItem != nullptr ? reinterpret_cast<const PathTreeItemData*>(m_PathTree.GetItemData(hItem)) : nullptr;
}

// Null means either that nothing is selected or that the selection is of another kind; callers
// treat both as nothing to do.
HTREEITEM CCameraView::GetSelectedItemOfKind(int32_t kind) const
{
    const HTREEITEM hItem = m_PathTree.GetSelectedItem();
    const PathTreeItemData* pItemData = GetItemRecord(hItem);
    return pItemData != nullptr && pItemData->m_Kind == kind ? hItem : nullptr;
}

Editor_CameraPath* CCameraView::GetSelectedPath() const
{
    CMedDoc* pDoc = GetMedDocument();
    const PathTreeItemData* pItemData = GetItemRecord(GetSelectedItemOfKind(PATHTREE_PATH));
    if (pDoc == nullptr || pItemData == nullptr)
        return nullptr;
    // The record holds an ID and not a pointer, so a path that has gone shows up here as a failed
    // lookup instead of a dangling pointer.
    Editor_CameraPath* pCamPath = pDoc->m_CameraPathManager.FindPathByID(pItemData->m_ID);
    V_ASSERT(pCamPath);
    return pCamPath;
}

// Finds the path through the parent item, which works because nodes are inserted directly under
// their path. ppPath is written only on success, so callers set their pointer to null first and
// may use it once the returned node is not null.
Editor_CameraPathNode* CCameraView::GetSelectedNode(Editor_CameraPath** ppPath) const
{
    CMedDoc* pDoc = GetMedDocument();
    const HTREEITEM hItem = GetSelectedItemOfKind(PATHTREE_NODE);
    if (pDoc == nullptr || hItem == nullptr)
        return nullptr;
    const PathTreeItemData* pParentItemData = GetItemRecord(m_PathTree.GetParentItem(hItem));
    V_ASSERT(pParentItemData);
    if (pParentItemData == nullptr)
        return nullptr;
    Editor_CameraPathManager& paths = pDoc->m_CameraPathManager;
    // The record needs no check here: GetSelectedItemOfKind returns only items that have one.
    Editor_CameraPathNode* pCamPathNode = paths.FindNodeByID(GetItemRecord(hItem)->m_ID);
    Editor_CameraPath* pCamPath = paths.FindPathByID(pParentItemData->m_ID);
    V_ASSERT(pCamPathNode);
    V_ASSERT(pCamPath);
    if (pCamPathNode == nullptr || pCamPath == nullptr)
        return nullptr;
    if (ppPath != nullptr)
        *ppPath = pCamPath;
    return pCamPathNode;
}

// Scene items must already be in the tree, because the parent is found by searching the root's
// children. The caller adds the path's nodes afterwards.
HTREEITEM CCameraView::InsertPathItem(Editor_CameraPath& path)
{
    const HTREEITEM rootItem = m_PathTree.GetRootItem();
    HTREEITEM hParentItem = rootItem;
    // A scene ID of -1 means the path belongs to no scene and hangs directly under the root.
    if (path.m_SceneID != -1)
    {
        hParentItem = nullptr;
        for (HTREEITEM hChild = m_PathTree.GetChildItem(rootItem); hChild != nullptr && hParentItem == nullptr;
             hChild = m_PathTree.GetNextSiblingItem(hChild))
        {
            const PathTreeItemData* pItemData = GetItemRecord(hChild);
            if (pItemData != nullptr && pItemData->m_Kind == PATHTREE_SCENE && pItemData->m_ID == path.m_SceneID)
                hParentItem = hChild;
        }
        // A scene that is gone leaves its paths at the root.
        V_ASSERT(hParentItem);
        if (hParentItem == nullptr)
            hParentItem = rootItem;
    }
    const HTREEITEM hItem = m_PathTree.InsertItem(CameraTreeText(path.m_ScriptName), kCameraTreeClosedFolder,
                                                  kCameraTreeClosedFolder, hParentItem, TVI_LAST);
    // The item keeps the address of the list element itself, so the list must not be cleared while
    // the item is in the tree.
    auto* hRecord = m_ItemRecords.AddTail({path.m_ID, PATHTREE_PATH});
    m_PathTree.SetItemData(hItem, reinterpret_cast<DWORD_PTR>(&hRecord->element));
    // Siblings are sorted by text after each insertion, so paths added as "b" then "a" show as
    // "a", "b". Under the root this sorts scenes and paths together. Nodes are not sorted, since
    // their order is the order along the path.
    m_PathTree.SortChildren(hParentItem);
    return hItem;
}

// Works in passes: note what is open, empty the tree, insert scenes, then paths with their nodes,
// reopen, refresh each item, and last select. Each pass relies on the one before it.
void CCameraView::RebuildPathTree()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || m_PathTree.GetSafeHwnd() == nullptr)
        return;
    Editor_CameraPathManager& paths = pDoc->m_CameraPathManager;
    // The tree is built anew after every command: what the designer had opened stays open.
    std::set<std::pair<int32_t, int32_t>> expanded;
    // An explicit stack walks the whole tree. On the first build there is no root yet; the null is
    // popped and skipped, and nothing is noted as open.
    std::vector<HTREEITEM> items = {m_PathTree.GetRootItem()};
    while (!items.empty())
    {
        const HTREEITEM hItem = items.back();
        items.pop_back();
        if (hItem == nullptr)
            continue;
        const PathTreeItemData* pItemData = GetItemRecord(hItem);
        // Handles do not survive the rebuild, so open items are remembered by kind and ID. The
        // kind keeps a scene and a path with the same ID number apart.
        if (pItemData != nullptr && (m_PathTree.GetItemState(hItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0)
            expanded.emplace(pItemData->m_Kind, pItemData->m_ID);
        for (HTREEITEM hChild = m_PathTree.GetChildItem(hItem); hChild != nullptr;
             hChild = m_PathTree.GetNextSiblingItem(hChild))
            items.push_back(hChild);
    }
    // The items go before the records, so that no item is left pointing at a freed record.
    m_PathTree.DeleteAllItems();
    m_ItemRecords.Clear();
    // Adds a record and returns its address in the form SetItemData takes.
    auto record = [this](int32_t id, int32_t kind) {
        return reinterpret_cast<DWORD_PTR>(&m_ItemRecords.AddTail({id, kind})->element);
    };

    const HTREEITEM rootItem =
        m_PathTree.InsertItem(u"Camera Paths", kCameraTreeClosedFolder, kCameraTreeClosedFolder, TVI_ROOT, TVI_LAST);
    V_ASSERT(rootItem);
    if (rootItem == nullptr)
        return;
    m_PathTree.SetItemData(rootItem, record(-1, PATHTREE_ROOT));
    HTREEITEM hSelect = nullptr;
    // Scenes come before paths because InsertPathItem looks for the scene's item when it places a
    // path.
    for (const Editor_CameraScene& scene : paths.GetScenes())
    {
        const HTREEITEM hScene = m_PathTree.InsertItem(scene.m_Name.GetBuffer(), kCameraTreeClosedFolder,
                                                       kCameraTreeClosedFolder, rootItem, TVI_LAST);
        m_PathTree.SetItemData(hScene, record(static_cast<int32_t>(scene.m_SceneID), PATHTREE_SCENE));
        if (m_SelectSceneName.GetSize() != 0 && m_SelectSceneName == scene.m_Name)
            hSelect = hScene;
    }
    for (auto* hPath = paths.GetPathList().GetHeadNode(); hPath != nullptr; hPath = hPath->next)
    {
        Editor_CameraPath& path = *hPath->element;
        const HTREEITEM hPathItem = InsertPathItem(path);
        // A later match replaces an earlier one, so if several names are set the last match in
        // insertion order is selected. The size test keeps an empty request from matching an
        // unnamed path.
        if (m_SelectPathName.GetSize() != 0 && m_SelectPathName == path.m_ScriptName)
            hSelect = hPathItem;
        // The first node goes in at the front and each further one after the item just inserted,
        // which keeps the order of the path's node list: nodes C, A, B stay C, A, B.
        HTREEITEM hAfter = TVI_FIRST;
        for (auto* hNode = path.m_NodeList.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        {
            Editor_CameraPathNode& node = *hNode->element;
            hAfter = m_PathTree.InsertItem(CameraTreeText(node.m_ScriptName), kCameraTreeNodeImage,
                                           kCameraTreeNodeImage, hPathItem, hAfter);
            m_PathTree.SetItemData(hAfter, record(node.m_ID, PATHTREE_NODE));
            if (m_SelectNodeName.GetSize() != 0 && m_SelectNodeName == node.m_ScriptName)
                hSelect = hAfter;
        }
    }
    // Expanding has to wait until the children exist, as an item without children cannot be
    // opened.
    items = {rootItem};
    while (!items.empty())
    {
        const HTREEITEM hItem = items.back();
        items.pop_back();
        const PathTreeItemData* pItemData = GetItemRecord(hItem);
        if (pItemData != nullptr && expanded.count({pItemData->m_Kind, pItemData->m_ID}) != 0)
            m_PathTree.Expand(hItem, TVE_EXPAND);
        for (HTREEITEM hChild = m_PathTree.GetChildItem(hItem); hChild != nullptr;
             hChild = m_PathTree.GetNextSiblingItem(hChild))
            items.push_back(hChild);
    }
    // Each item before its children; the next item is taken before an item may go.
    std::vector<HTREEITEM> pending = {rootItem};
    while (!pending.empty())
    {
        const HTREEITEM hItem = pending.back();
        pending.pop_back();
        std::vector<HTREEITEM> children;
        for (HTREEITEM hChild = m_PathTree.GetChildItem(hItem); hChild != nullptr;
             hChild = m_PathTree.GetNextSiblingItem(hChild))
            children.push_back(hChild);
        // Runs after the expanding pass because the folder picture depends on whether the item is
        // open.
        RefreshTreeItem(hItem);
        // Children are pushed in reverse so that the stack gives them back in tree order: A, B, C
        // go on as C, B, A, and A is popped first.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    // With no name requested, or none found, the rebuild selects nothing itself.
    if (hSelect != nullptr)
    {
        m_PathTree.SelectItem(hSelect);
        m_PathTree.EnsureVisible(hSelect);
    }
    // The names serve one rebuild only; left in place they would pull the selection back on the
    // next one.
    m_SelectNodeName = V_String();
    m_SelectPathName = V_String();
    m_SelectSceneName = V_String();
}

// Brings one item's text and picture in line with its path or node, or deletes the item when that
// is gone. The handle may therefore be invalid afterwards. Root and scene items are left as they
// are.
void CCameraView::RefreshTreeItem(HTREEITEM hItem)
{
    CMedDoc* pDoc = GetMedDocument();
    const PathTreeItemData* pItemData = GetItemRecord(hItem);
    V_ASSERT(pItemData);
    if (pDoc == nullptr || pItemData == nullptr)
        return;
    Editor_CameraPathManager& paths = pDoc->m_CameraPathManager;
    if (pItemData->m_Kind == PATHTREE_PATH)
    {
        Editor_CameraPath* pCamPath = paths.FindPathByID(pItemData->m_ID);
        // Being found by ID is not enough: the path must also be in the manager's path list, or
        // its item goes.
        if (pCamPath == nullptr || paths.GetPathList().FindPtr(pCamPath) == nullptr)
        {
            m_PathTree.DeleteItem(hItem);
            return;
        }
        // An unnamed path keeps the text it has, which after a rebuild is the placeholder.
        if (pCamPath->m_ScriptName.GetSize() != 0)
            m_PathTree.SetItemText(hItem, pCamPath->m_ScriptName.GetBuffer());
        const HTREEITEM hChild = m_PathTree.GetChildItem(hItem);
        // The path counts as open when the next visible row is its own first child. With nodes A
        // and B, an open path is followed by A; a closed one is followed by whatever comes after
        // the path.
        const bool expanded = hChild != nullptr && m_PathTree.GetNextVisibleItem(hItem) == hChild;
        const int image = expanded ? kCameraTreeOpenFolder : kCameraTreeClosedFolder;
        m_PathTree.SetItemImage(hItem, image, image);
    }
    else if (pItemData->m_Kind == PATHTREE_NODE)
    {
        Editor_CameraPathNode* pCamPathNode = paths.FindNodeByID(pItemData->m_ID);
        if (pCamPathNode == nullptr || paths.GetNodeList().FindPtr(pCamPathNode) == nullptr)
        {
            m_PathTree.DeleteItem(hItem);
            return;
        }
        if (pCamPathNode->m_ScriptName.GetSize() != 0)
            m_PathTree.SetItemText(hItem, pCamPathNode->m_ScriptName.GetBuffer());
        m_PathTree.SetItemImage(hItem, kCameraTreeNodeImage, kCameraTreeNodeImage);
    }
}

void CCameraView::OnTreeClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    ApplySelection();
}

void CCameraView::OnTreeKeyDown(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (!IsGuarded())
        return;
    if (reinterpret_cast<const NMTVKEYDOWN*>(pNMHDR)->wVKey == VK_DELETE)
    {
        const PathTreeItemData* pItemData = GetItemRecord(m_PathTree.GetSelectedItem());
        // A missing record is treated like the root, for which Delete removes nothing.
        const int32_t kind = pItemData != nullptr ? pItemData->m_Kind : PATHTREE_ROOT;
        if (kind == PATHTREE_SCENE)
            DeleteSelectedScene();
        else if (kind == PATHTREE_PATH)
            OnDeletePath();
        else if (kind == PATHTREE_NODE)
            OnDeleteNode();
    }
    RedrawView();
}

// The tree control calls back through a plain function with a void pointer. That pointer must have
// been made from a CCameraView pointer: the class has two bases, and one made from the second base
// would be cast back to a wrong address.
void CCameraView::OnTreeActivate(HTREEITEM hItem, void* pParam)
{
    V_ASSERT(pParam);
    if (pParam != nullptr)
        static_cast<CCameraView*>(pParam)->ActivateTreeItem(hItem);
}

void CCameraView::ActivateTreeItem(HTREEITEM hItem)
{
    CMedDoc* pDoc = GetMedDocument();
    const PathTreeItemData* pItemData = GetItemRecord(hItem);
    V_ASSERT(pItemData);
    if (!IsGuarded() || pItemData == nullptr)
        return;
    Editor_CameraPathManager& paths = pDoc->m_CameraPathManager;
    const Editor_CameraPathNode* pJumpTo = nullptr;
    // The previews work on the tree's selection and not on hItem, so the activated item has to be
    // the selected one.
    if (pItemData->m_Kind == PATHTREE_SCENE)
        OnPreviewScene();
    else if (pItemData->m_Kind == PATHTREE_PATH)
    {
        Editor_CameraPath* pCamPath = paths.FindPathByID(pItemData->m_ID);
        V_ASSERT(pCamPath);
        if (pCamPath == nullptr || pCamPath->m_NodeList.GetSize() == 0)
            return;
        // Playing takes at least two nodes and an animating world; otherwise the camera jumps to
        // the first node. A path of one node jumps, and so does a path of three while the world
        // stands still.
        if (pCamPath->m_NodeList.GetSize() >= 2 && pDoc->m_AnimateWorld)
            OnPreviewPath();
        else
            pJumpTo = pCamPath->m_NodeList.GetHeadNode()->element;
    }
    else if (pItemData->m_Kind == PATHTREE_NODE)
    {
        pJumpTo = paths.FindNodeByID(pItemData->m_ID);
        V_ASSERT(pJumpTo);
    }
    if (pJumpTo != nullptr)
        MoveCamera(pJumpTo->m_Eye, pJumpTo->m_Target);
    // Comes after the camera may have moved. The light is looked up for the current terrain layer.
    Editor_GlobalLight* pGlobalLight = pDoc->m_LightManager.GetGlobalLight(pDoc->m_CurrentTerrainLayer);
    V_ASSERT(pGlobalLight);
    if (pGlobalLight != nullptr)
        pGlobalLight->UpdateSunMarker();
}

void CCameraView::OnNewCameraPath()
{
    if (!IsGuarded())
        return;
    CMedDoc* pDoc = GetMedDocument();
    // As with the other commands here, the object is made with new and handed to ExecuteCommand,
    // and this code neither deletes nor uses it afterwards.
    auto* pCmd = new PlaceCameraPathCmd;
    pCmd->Init(pDoc);
    pDoc->ExecuteCommand(pCmd, false);
    RedrawView();
}

// The output name is written only when true is returned, so a cancel or a clash leaves the
// caller's string unchanged.
bool CCameraView::AskFreeName(const V_String& initial, V_String& name)
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return false;
    m_NameDlg.SetName(initial);
    if (m_NameDlg.DoModal() != IDOK)
        return false;
    const V_String typed(m_NameDlg.m_Name.GetString());
    uint32_t index = 0;
    if (pDoc->m_UsedNames.Find(typed, index))
    {
        std::u16string inUse;
        AfxLoadString(IDS_NAME_IN_USE, inUse);
        // The loaded text is joined directly behind the typed name, with no space added here.
        AfxMessageBox((std::u16string(typed.GetBuffer()) + inUse).c_str(), MB_OK);
        return false;
    }
    name = typed;
    return true;
}

void CCameraView::OnNewScene()
{
    CMedDoc* pDoc = GetMedDocument();
    V_String name;
    if (pDoc == nullptr || !AskFreeName(V_String(u"Scene "), name))
        return;
    Editor_CameraScene scene;
    scene.m_Name = name;
    // AddScene can refuse the scene, in which case the document is not marked modified and the
    // tree stays as it was.
    if (!pDoc->m_CameraPathManager.AddScene(scene))
        return;
    // Adding a scene is not a command, so the modified flag and the rebuild have to be done by
    // hand.
    pDoc->SetModifiedFlag(TRUE);
    m_SelectSceneName = name;
    RebuildPathTree();
}

// The flag is set directly on each path and not through a command, so hiding and showing leave no
// step in the history.
void CCameraView::OnHideAll()
{
    if (CMedDoc* pDoc = GetMedDocument())
        for (auto* hPath = pDoc->m_CameraPathManager.GetPathList().GetHeadNode(); hPath; hPath = hPath->next)
            hPath->element->m_IsHidden = true;
}

void CCameraView::OnShowAll()
{
    if (CMedDoc* pDoc = GetMedDocument())
        for (auto* hPath = pDoc->m_CameraPathManager.GetPathList().GetHeadNode(); hPath; hPath = hPath->next)
            hPath->element->m_IsHidden = false;
}

void CCameraView::OnNewPathInScene()
{
    const PathTreeItemData* pSceneData = GetItemRecord(GetSelectedItemOfKind(PATHTREE_SCENE));
    CMedDoc* pDoc = GetMedDocument();
    if (pSceneData == nullptr || pDoc == nullptr || !IsGuarded())
        return;
    // Copied before the new path is made: that command rebuilds the tree and clears the records,
    // after which pSceneData would dangle.
    const int32_t sceneID = pSceneData->m_ID;
    OnNewCameraPath();
    Editor_CameraPathManager& paths = pDoc->m_CameraPathManager;
    // The new path is picked up through m_CurrentPathID; -1 means there is none to put in the
    // scene.
    if (paths.m_CurrentPathID == -1)
        return;
    Editor_CameraPath* pCamPath = paths.FindPathByID(paths.m_CurrentPathID);
    V_ASSERT(pCamPath);
    if (pCamPath != nullptr)
    {
        pCamPath->m_SceneID = sceneID;
        m_SelectPathName = pCamPath->m_ScriptName;
        pDoc->SetModifiedFlag(TRUE);
    }
    // Set back to -1 so that this ID is not taken for a new path the next time.
    paths.m_CurrentPathID = -1;
    // The tree built by the command still showed the path outside the scene. This second rebuild
    // puts it under the scene's item and selects it by name.
    RebuildPathTree();
}

// Queues the scene's paths in the order of their tree items, which is sorted by name. Paths
// without nodes are left out, and if none remain no preview starts.
void CCameraView::OnPreviewScene()
{
    CMedDoc* pDoc = GetMedDocument();
    const HTREEITEM hScene = GetSelectedItemOfKind(PATHTREE_SCENE);
    if (pDoc == nullptr || pDoc->m_pRasterView == nullptr || hScene == nullptr)
        return;
    Editor_CameraPathManager& paths = pDoc->m_CameraPathManager;
    V_PointerList<Editor_CameraPath> queue;
    for (HTREEITEM hChild = m_PathTree.GetChildItem(hScene); hChild != nullptr;
         hChild = m_PathTree.GetNextSiblingItem(hChild))
    {
        const PathTreeItemData* pItemData = GetItemRecord(hChild);
        Editor_CameraPath* pCamPath = pItemData != nullptr ? paths.FindPathByID(pItemData->m_ID) : nullptr;
        if (pCamPath != nullptr && paths.GetPathList().FindPtr(pCamPath) != nullptr &&
            pCamPath->m_NodeList.GetSize() != 0)
            queue.AddTail(pCamPath);
    }
    if (queue.GetSize() != 0)
        pDoc->m_pRasterView->StartPathPreview(queue);
}

// The command gets the path and the preceding node by name and not by pointer. Callers must have
// passed IsGuarded, because the camera is read from the 3D view.
void CCameraView::InsertNode(Editor_CameraPath& path, const V_String& insertAfter)
{
    CMedDoc* pDoc = GetMedDocument();
    auto* pCmd = new PlaceCameraPathNodeCmd;
    pCmd->Init(pDoc, CameraTreeCameraPlace(*pDoc), path.m_ScriptName, insertAfter);
    pDoc->ExecuteCommand(pCmd, false);
    RedrawView();
}

void CCameraView::OnInsertNodeAtEnd()
{
    Editor_CameraPath* pCamPath = IsGuarded() ? GetSelectedPath() : nullptr;
    if (pCamPath == nullptr)
        return;
    // An empty path has no tail, so the empty name is passed and the node becomes its first. With
    // nodes A, B the new one goes after B.
    auto* hLast = pCamPath->m_NodeList.GetTailNode();
    InsertNode(*pCamPath, hLast != nullptr ? hLast->element->m_ScriptName : V_String());
}

void CCameraView::OnInsertNodeAtFront()
{
    if (Editor_CameraPath* pCamPath = IsGuarded() ? GetSelectedPath() : nullptr)
        InsertNode(*pCamPath, V_String());
}

void CCameraView::OnInsertNodeAfter()
{
    Editor_CameraPath* pCamPath = nullptr;
    // A non-null node also means pCamPath was filled in, so testing the node covers both.
    Editor_CameraPathNode* pCamPathNode = IsGuarded() ? GetSelectedNode(&pCamPath) : nullptr;
    if (pCamPathNode != nullptr)
        InsertNode(*pCamPath, pCamPathNode->m_ScriptName);
}

void CCameraView::OnPreviewPath()
{
    CMedDoc* pDoc = GetMedDocument();
    Editor_CameraPath* pCamPath = GetSelectedPath();
    if (pDoc == nullptr || pDoc->m_pRasterView == nullptr || pCamPath == nullptr)
        return;
    // A single path is previewed as a queue of one, through the same call a scene uses.
    V_PointerList<Editor_CameraPath> queue;
    queue.AddTail(pCamPath);
    pDoc->m_pRasterView->StartPathPreview(queue);
}

void CCameraView::OnDeletePath()
{
    const HTREEITEM hItem = GetSelectedItemOfKind(PATHTREE_PATH);
    Editor_CameraPath* pCamPath = IsGuarded() ? GetSelectedPath() : nullptr;
    // Only a path directly under the root can be deleted here; one inside a scene is left alone.
    if (pCamPath == nullptr || m_PathTree.GetParentItem(hItem) != m_PathTree.GetRootItem())
        return;
    CMedDoc* pDoc = GetMedDocument();
    auto* pCmd = new DeleteCameraPathCmd;
    pCmd->Init(pDoc, *pCamPath);
    pDoc->ExecuteCommand(pCmd, false);
    RedrawView();
}

void CCameraView::OnTogglePathVisibility()
{
    if (Editor_CameraPath* pCamPath = IsGuarded() ? GetSelectedPath() : nullptr)
        pCamPath->m_IsHidden = !pCamPath->m_IsHidden;
}

void CCameraView::OnHideAllOtherPaths()
{
    // Hiding everything first and then showing the selected path saves comparing each path. With
    // no path selected, all stay hidden.
    OnHideAll();
    if (Editor_CameraPath* pCamPath = GetSelectedPath())
        pCamPath->m_IsHidden = false;
}

void CCameraView::OnPathProperties()
{
    CMedDoc* pDoc = GetMedDocument();
    Editor_CameraPath* pCamPath = IsGuarded() ? GetSelectedPath() : nullptr;
    if (pCamPath == nullptr)
        return;
    // A copy, because the rename command may change the path's own string while the old name is
    // still needed.
    const V_String oldName = pCamPath->m_ScriptName;
    // The path's own name leaves the pool while the dialog is open, so that it does not count as
    // taken by another object. Cancelling puts it back.
    pDoc->m_UsedNames.Remove(oldName);
    m_PathPropsDlg.m_pCamPath = pCamPath;
    m_PathPropsDlg.m_ScriptName = oldName.GetBuffer();
    m_PathPropsDlg.m_TotalTime = static_cast<int32_t>(pCamPath->m_TotalTime);
    m_PathPropsDlg.m_EyeColor = pCamPath->m_EyeColor;
    m_PathPropsDlg.m_TargetColor = pCamPath->m_TargetColor;
    m_PathPropsDlg.m_VelocityBasedOnEye = pCamPath->m_VelocityBasedOnEye ? 1 : 0;
    m_PathPropsDlg.m_VelocityBasedOnTarget = pCamPath->m_VelocityBasedOnTarget ? 1 : 0;
    m_PathPropsDlg.m_VelocityCtrl.m_VelocitySpline = pCamPath->m_VelocitySpline;
    m_PathPropsDlg.m_pNamePool = &pDoc->m_UsedNames;
    if (m_PathPropsDlg.DoModal() == IDOK)
    {
        const V_String newName(m_PathPropsDlg.m_ScriptName.GetString());
        // An unchanged name runs no command, which keeps a step without effect out of the history.
        if (newName != oldName)
        {
            auto* pCmd = new ChangeCameraPathScriptNameCmd;
            pCmd->Init(pDoc, *pCamPath, newName);
            pDoc->ExecuteCommand(pCmd, false);
        }
        // The rest of the path's properties change without a command.
        pCamPath->SetTotalTime(static_cast<uint32_t>(m_PathPropsDlg.m_TotalTime));
        pCamPath->m_VelocitySpline = m_PathPropsDlg.m_VelocityCtrl.m_VelocitySpline;
        // The colours come back from the swatch controls and not from the dialog's colour fields
        // that were filled before it opened.
        pCamPath->m_EyeColor = m_PathPropsDlg.m_EyeColorSwatch.GetColor();
        pCamPath->m_TargetColor = m_PathPropsDlg.m_TargetColorSwatch.GetColor();
        pCamPath->m_VelocityBasedOnEye = m_PathPropsDlg.m_VelocityBasedOnEye != 0;
        pCamPath->m_VelocityBasedOnTarget = m_PathPropsDlg.m_VelocityBasedOnTarget != 0;
        // Follows the assignments so that the splines are rebuilt with the new time and velocity
        // settings.
        pCamPath->RebuildSplines(true);
        pDoc->SetModifiedFlag(TRUE);
    }
    else
        pDoc->m_UsedNames.Add(oldName, false);
    // The dialog is a member and outlives this call, so its pointer to the document's pool is
    // dropped.
    m_PathPropsDlg.m_pNamePool = nullptr;
    RedrawView();
}

void CCameraView::OnMoveNodeUp()
{
    MoveSelectedNode<MoveCameraPathNodeUpCmd>(true);
}

void CCameraView::OnMoveNodeDown()
{
    MoveSelectedNode<MoveCameraPathNodeDownCmd>(false);
}

// Command must offer Init with the document, the node and the path's name. The body is in this
// source file, so only code here can instantiate it.
template <typename Command> void CCameraView::MoveSelectedNode(bool up)
{
    const HTREEITEM hItem = GetSelectedItemOfKind(PATHTREE_NODE);
    Editor_CameraPath* pCamPath = nullptr;
    Editor_CameraPathNode* pCamPathNode = IsGuarded() ? GetSelectedNode(&pCamPath) : nullptr;
    // Sibling items follow the path's node order, so a missing neighbour means the node is already
    // at that end. With A, B, C, moving A up or C down does nothing.
    const HTREEITEM hNeighbour = up ? m_PathTree.GetPrevSiblingItem(hItem) : m_PathTree.GetNextSiblingItem(hItem);
    if (pCamPathNode == nullptr || hNeighbour == nullptr)
        return;
    CMedDoc* pDoc = GetMedDocument();
    auto* pCmd = new Command;
    pCmd->Init(pDoc, *pCamPathNode, pCamPath->m_ScriptName);
    pDoc->ExecuteCommand(pCmd, false);
    RedrawView();
}

void CCameraView::OnMoveNodeToCamera()
{
    Editor_CameraPath* pCamPath = nullptr;
    Editor_CameraPathNode* pCamPathNode = IsGuarded() ? GetSelectedNode(&pCamPath) : nullptr;
    if (pCamPathNode == nullptr)
        return;
    CMedDoc* pDoc = GetMedDocument();
    auto* pCmd = new MoveCameraPathNodeCmd;
    // The command gets both places, the node's present one and then the camera's.
    pCmd->Init(pDoc, *pCamPathNode, pCamPath->m_ScriptName, {pCamPathNode->m_Eye, pCamPathNode->m_Target},
               CameraTreeCameraPlace(*pDoc));
    pDoc->ExecuteCommand(pCmd, false);
    RedrawView();
}

void CCameraView::OnRenameNode()
{
    Editor_CameraPathNode* pCamPathNode = GetSelectedNode();
    V_String name;
    // The node is tested first, so the name dialog does not open without one.
    if (pCamPathNode == nullptr || !AskFreeName(pCamPathNode->m_ScriptName, name))
        return;
    CMedDoc* pDoc = GetMedDocument();
    auto* pCmd = new ChangeCameraPathNodeScriptNameCmd;
    pCmd->Init(pDoc, *pCamPathNode, name);
    pDoc->ExecuteCommand(pCmd, false);
    RedrawView();
}

// Must run before the deletion, while the item still has its siblings. With nodes A, B, C,
// deleting B picks A, deleting A picks B, and deleting a lone A picks its path.
void CCameraView::ChooseNextSelection(HTREEITEM hItem)
{
    HTREEITEM hNext = m_PathTree.GetPrevSiblingItem(hItem);
    if (hNext == nullptr)
        hNext = m_PathTree.GetNextSiblingItem(hItem);
    const PathTreeItemData* pItemData = GetItemRecord(hItem);
    // A scene's first child is a path, and it is still there after the scene goes, because
    // deleting a scene moves its paths to the root.
    if (hNext == nullptr && pItemData != nullptr)
        hNext = pItemData->m_Kind == PATHTREE_NODE ? m_PathTree.GetParentItem(hItem) : m_PathTree.GetChildItem(hItem);
    const PathTreeItemData* pItemToSelectData = GetItemRecord(hNext);
    if (pItemToSelectData == nullptr)
        return;
    const V_String name(m_PathTree.GetItemText(hNext).GetString());
    // The field is chosen by the kind of the next item, not of the one being deleted: a lone node
    // hands over to its path, and a scene's neighbour under the root may be a path.
    if (pItemToSelectData->m_Kind == PATHTREE_SCENE)
        m_SelectSceneName = name;
    else if (pItemToSelectData->m_Kind == PATHTREE_PATH)
        m_SelectPathName = name;
    else if (pItemToSelectData->m_Kind == PATHTREE_NODE)
        m_SelectNodeName = name;
}

void CCameraView::OnDeleteNode()
{
    const HTREEITEM hItem = GetSelectedItemOfKind(PATHTREE_NODE);
    Editor_CameraPath* pCamPath = nullptr;
    Editor_CameraPathNode* pCamPathNode = IsGuarded() ? GetSelectedNode(&pCamPath) : nullptr;
    if (pCamPathNode == nullptr)
        return;
    // Before the command, since the rebuild it brings about is what reads the stored name.
    ChooseNextSelection(hItem);
    CMedDoc* pDoc = GetMedDocument();
    auto* pCmd = new DeleteCameraPathNodeCmd;
    pCmd->Init(pDoc, *pCamPathNode, pCamPath->m_ScriptName);
    pDoc->ExecuteCommand(pCmd, false);
    RedrawView();
}

void CCameraView::OnNodeProperties()
{
    CMedDoc* pDoc = GetMedDocument();
    Editor_CameraPath* pCamPath = nullptr;
    Editor_CameraPathNode* pCamPathNode = IsGuarded() ? GetSelectedNode(&pCamPath) : nullptr;
    if (pCamPathNode == nullptr)
        return;
    // The dialog belongs to the 3D view and stays open beside it, so it is pointed at the new node
    // and shown, not run to completion. Without a window it is only attached.
    CCameraPathNodePropsDlg& dialog = pDoc->m_pRasterView->m_CameraPathNodeDlg;
    dialog.Attach(pCamPath, pCamPathNode);
    if (dialog.GetSafeHwnd() != nullptr)
        dialog.ShowWindow(SW_SHOW);
}

void CCameraView::OnNodeDropped()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    Editor_CameraPathManager& paths = pDoc->m_CameraPathManager;
    // A drop is described by names, which are turned back into objects here. A drop on a node
    // gives that node and so its path; a drop on a path leaves the node name empty and uses
    // m_DropPathName.
    Editor_CameraPathNode* pDragged = paths.FindNodeByName(m_DragNodeName);
    Editor_CameraPathNode* pDropNode = m_DropNodeName.GetSize() != 0 ? paths.FindNodeByName(m_DropNodeName) : nullptr;
    Editor_CameraPath* pSourcePath = pDragged != nullptr ? paths.FindPathOfNode(pDragged) : nullptr;
    V_String targetPathName = m_DropPathName;
    if (pDropNode != nullptr)
    {
        Editor_CameraPath* pTargetPath = paths.FindPathOfNode(pDropNode);
        // A drop node that belongs to no path cancels the drop: clearing the source path skips the
        // command below.
        pSourcePath = pTargetPath != nullptr ? pSourcePath : nullptr;
        if (pTargetPath != nullptr)
            targetPathName = pTargetPath->m_ScriptName;
    }
    // A source path is only ever found through a dragged node, so pDragged is not null inside this
    // block.
    if (pSourcePath != nullptr)
    {
        V_String previousName;
        auto* hDragged = pSourcePath->m_NodeList.FindPtr(pDragged);
        // Records where the node was, by the name of the one before it. In A, B, C, dragging C
        // stores B, while dragging A stores an empty name for the head.
        if (hDragged != nullptr && hDragged->prev != nullptr)
            previousName = hDragged->prev->element->m_ScriptName;
        auto* pCommand = new DragAndDropCameraPathNodeCommand;
        pCommand->Init(pDoc, pDragged->m_ScriptName, pSourcePath->m_ScriptName, targetPathName, previousName,
                       pDropNode != nullptr ? pDropNode->m_ScriptName : V_String());
        pDoc->ExecuteCommand(pCommand, false);
        RedrawView();
    }
    // Cleared even when nothing was moved, so that the next drop does not find this one's nodes.
    m_DragNodeName = V_String();
    m_DropNodeName = V_String();
}

void CCameraView::DeleteSelectedScene()
{
    CMedDoc* pDoc = GetMedDocument();
    const HTREEITEM hScene = GetSelectedItemOfKind(PATHTREE_SCENE);
    const PathTreeItemData* pItemData = GetItemRecord(hScene);
    if (pDoc == nullptr || pItemData == nullptr)
        return;
    // ID and name are copied while the record and item exist; both are needed after the scene has
    // been deleted.
    const int32_t sceneID = pItemData->m_ID;
    const V_String name(m_PathTree.GetItemText(hScene).GetString());
    ChooseNextSelection(hScene);
    Editor_CameraPathManager& paths = pDoc->m_CameraPathManager;
    paths.DeleteScene(name);
    // The paths outlive their scene. Resetting their scene ID to -1 puts them under the root at
    // the rebuild; with the old ID, InsertPathItem would search for a scene that is gone and
    // assert.
    for (auto* hPath = paths.GetPathList().GetHeadNode(); hPath != nullptr; hPath = hPath->next)
        if (hPath->element->m_SceneID == sceneID)
            hPath->element->m_SceneID = -1;
    // No command can bring the scene back, and the history's steps may have counted on it.
    pDoc->ResetHistory(false);
    pDoc->SetModifiedFlag(TRUE);
    // Last, so that it sees the scene gone and its paths released, and can use the name
    // ChooseNextSelection stored.
    RebuildPathTree();
}
