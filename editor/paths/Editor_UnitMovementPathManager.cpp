/*
 * Registers unit movement paths and their nodes in two name-sorted lists, while each path's own
 * list gives the order of its nodes. A node must be put both into the manager and into its path,
 * as neither does the other. Picking and the view test walk the paths, so a node that is in no
 * path is not reached. BuildVisibleNodeList has to run before Update, which draws the nodes of the
 * list it left.
 */
#include "editor/paths/Editor_UnitMovementPathManager.h"

#include "editor/paths/Editor_ScriptNameList.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
constexpr uint32_t kUnitPathListBlock = 10;
} // namespace

Editor_UnitMovementPathManager::Editor_UnitMovementPathManager()
{
    Init();
}

Editor_UnitMovementPathManager::~Editor_UnitMovementPathManager()
{
    Free();
}

// Leaves m_pDoc alone; Reset sets it.
void Editor_UnitMovementPathManager::Init()
{
    m_PathList.Init(kUnitPathListBlock, kUnitPathListBlock);
    m_NodeList.Init(kUnitPathListBlock, kUnitPathListBlock);
    m_VisibleNodeList.Init(kUnitPathListBlock, kUnitPathListBlock);
    m_pNodeUnderCursor = nullptr;
    m_IsDragging = false;
    m_UnsetDistance = kUnsetDistance;
}

void Editor_UnitMovementPathManager::Free()
{
    DeleteAll();
    m_VisibleNodeList.FreeAll();
    m_NodeList.FreeAll();
    m_PathList.FreeAll();
}

void Editor_UnitMovementPathManager::DeleteAll()
{
    // Paths go first, so that no path is left holding pointers to deleted nodes.
    while (Editor_UnitMovementPath* pPath = m_PathList.RemoveHead())
        V_DeleteObject(pPath);
    while (Editor_UnitMovementPathNode* pNode = m_NodeList.RemoveHead())
        V_DeleteObject(pNode);
    // Neither may point at what was just deleted.
    m_VisibleNodeList.RemoveAll();
    m_pNodeUnderCursor = nullptr;
    m_IsDragging = false;
}

// The objects are only let go of, so DeleteAll must come first if the manager is to delete them.
void Editor_UnitMovementPathManager::Reset(CMedDoc* pDoc)
{
    m_PathList.RemoveAll();
    m_NodeList.RemoveAll();
    m_VisibleNodeList.RemoveAll();
    m_pNodeUnderCursor = nullptr;
    m_IsDragging = false;
    m_UnsetDistance = kUnsetDistance;
    V_ASSERT(pDoc);
    m_pDoc = pDoc;
}

// On false the caller still owns the path; on true the manager does. The path's nodes are not
// registered here and need their own AddNode or InsertNodeSorted.
bool Editor_UnitMovementPathManager::AddPath(Editor_UnitMovementPath* pPath)
{
    V_PointerList<Editor_UnitMovementPath>::Node* hFound = nullptr;
    if (!pPath || FindPathSorted(pPath->m_ScriptName, hFound))
        return false;
    InsertPathSorted(pPath);
    return true;
}

// The path's nodes stay registered in m_NodeList, so the caller has to remove them separately.
Editor_UnitMovementPath* Editor_UnitMovementPathManager::RemovePath(const V_String& scriptName)
{
    return Editor_ScriptNameList::Remove(m_PathList, scriptName);
}

Editor_UnitMovementPath* Editor_UnitMovementPathManager::FindPathByName(const V_String& scriptName) const
{
    return Editor_ScriptNameList::FindElement(m_PathList, scriptName);
}

// The list is ordered by name, not by ID, so this walks it from the head.
Editor_UnitMovementPath* Editor_UnitMovementPathManager::FindPathByID(int32_t id) const
{
    return Editor_ScriptNameList::FindByID(m_PathList, id);
}

Editor_UnitMovementPath* Editor_UnitMovementPathManager::GetSelectedPath() const
{
    return Editor_ScriptNameList::FindSelected(m_PathList);
}

Editor_UnitMovementPath* Editor_UnitMovementPathManager::FindPathOfNode(const Editor_UnitMovementPathNode* pNode) const
{
    return Editor_ScriptNameList::FindOwner(m_PathList, pNode);
}

// On false hFound is not a match but the first path of a later name, or null past the end: with
// paths a and c, looking for b yields c.
bool Editor_UnitMovementPathManager::FindPathSorted(const V_String& scriptName,
                                                    V_PointerList<Editor_UnitMovementPath>::Node*& hFound) const
{
    return Editor_ScriptNameList::Find(m_PathList, scriptName, hFound);
}

// Does not check for a duplicate: of two equal names, a lookup by name would find only the one
// inserted first.
void Editor_UnitMovementPathManager::InsertPathSorted(Editor_UnitMovementPath* pPath)
{
    Editor_ScriptNameList::Insert(m_PathList, pPath);
}

bool Editor_UnitMovementPathManager::AddNode(Editor_UnitMovementPathNode* pNode)
{
    V_PointerList<Editor_UnitMovementPathNode>::Node* hFound = nullptr;
    if (!pNode || FindNodeSorted(pNode->m_ScriptName, hFound))
        return false;
    InsertNodeSorted(pNode);
    return true;
}

// The path's own list is not touched; a caller that deletes the node must also unlink it there, or
// delete the path.
Editor_UnitMovementPathNode* Editor_UnitMovementPathManager::RemoveNode(const V_String& scriptName)
{
    return Editor_ScriptNameList::RemoveNode(m_NodeList, m_VisibleNodeList, m_pNodeUnderCursor, m_IsDragging,
                                             scriptName);
}

Editor_UnitMovementPathNode* Editor_UnitMovementPathManager::FindNodeByName(const V_String& scriptName) const
{
    return Editor_ScriptNameList::FindElement(m_NodeList, scriptName);
}

Editor_UnitMovementPathNode* Editor_UnitMovementPathManager::FindNodeByID(int32_t id) const
{
    return Editor_ScriptNameList::FindByID(m_NodeList, id);
}

bool Editor_UnitMovementPathManager::FindNodeSorted(const V_String& scriptName,
                                                    V_PointerList<Editor_UnitMovementPathNode>::Node*& hFound) const
{
    return Editor_ScriptNameList::Find(m_NodeList, scriptName, hFound);
}

void Editor_UnitMovementPathManager::InsertNodeSorted(Editor_UnitMovementPathNode* pNode)
{
    Editor_ScriptNameList::Insert(m_NodeList, pNode);
}

// A miss on every node sets the pointer to null; the drag flag is not changed.
void Editor_UnitMovementPathManager::PickNode(const V_Vector& origin, const V_Vector& direction)
{
    m_pNodeUnderCursor =
        Editor_ScriptNameList::PickFirstNode<Editor_UnitMovementPathNode>(m_PathList, origin, direction);
}

void Editor_UnitMovementPathManager::BuildVisibleNodeList()
{
    V_Frustum frustum;
    V_Rasterizer::GetViewFrustum(frustum);
    BuildVisibleNodeList(frustum);
}

void Editor_UnitMovementPathManager::BuildVisibleNodeList(const V_Frustum& frustum)
{
    m_VisibleNodeList.RemoveAll();
    // TestSphere needs somewhere to put this; only its return value is used.
    bool isFullyInside = false;
    for (auto* hPath = m_PathList.GetHeadNode(); hPath; hPath = hPath->next)
        for (auto* hNode = hPath->element->m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
        {
            Editor_UnitMovementPathNode& node = *hNode->element;
            node.m_IsInView = frustum.TestSphere(node.m_Position, Editor_UnitMovementPathNode::kRadius, isFullyInside);
            if (node.m_IsInView)
                m_VisibleNodeList.AddTail(&node);
        }
}

void Editor_UnitMovementPathManager::Update()
{
    // The owner is searched for through the paths' lists, since a node has no pointer to its path;
    // it supplies the colour and the hidden flag.
    for (auto* hNode = m_VisibleNodeList.GetHeadNode(); hNode; hNode = hNode->next)
        hNode->element->Update(FindPathOfNode(hNode->element));
    for (auto* hPath = m_PathList.GetHeadNode(); hPath; hPath = hPath->next)
        hPath->element->Draw();
}
