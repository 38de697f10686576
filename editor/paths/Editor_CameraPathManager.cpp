/*
 * Keeps the camera paths, nodes and scenes findable by name and drives their picking and drawing.
 * Paths and nodes sit in pointer lists that Editor_ScriptNameList searches and edits, while scenes
 * are values in a vector ordered by the same NameBefore comparison. Drawing takes two steps:
 * BuildVisibleNodeList collects nodes by walking the paths, then Update draws from that list, so
 * it has to be rebuilt once nodes or the view have moved. DeleteAll frees the objects, whereas
 * Clear merely forgets the pointers.
 */
#include "editor/paths/Editor_CameraPathManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_ScriptNameList.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
constexpr uint32_t kCameraPathListBlock = 10;
} // namespace

Editor_CameraPathManager::Editor_CameraPathManager()
{
    m_PathList.Init(kCameraPathListBlock, kCameraPathListBlock);
    m_NodeList.Init(kCameraPathListBlock, kCameraPathListBlock);
    m_VisibleNodeList.Init(kCameraPathListBlock, kCameraPathListBlock);
    Clear();
}

Editor_CameraPathManager::~Editor_CameraPathManager()
{
    // Must come before the lists are freed, since the objects to delete are reached through them.
    DeleteAll();
    m_Scenes.clear();
    m_VisibleNodeList.FreeAll();
    m_NodeList.FreeAll();
    m_PathList.FreeAll();
}

void Editor_CameraPathManager::Reset(CMedDoc* pDoc)
{
    // Entries still listed here are dropped, not deleted, so objects that should be freed have to
    // go through DeleteAll first.
    Clear();
    V_ASSERT(pDoc);
    m_pDoc = pDoc;
}

void Editor_CameraPathManager::DeleteAll()
{
    // Paths and nodes are deleted from separate lists: a path only refers to its nodes, so a node
    // that was never put in m_NodeList is not freed here. Each loop ends when RemoveHead returns
    // null.
    while (Editor_CameraPath* pPath = m_PathList.RemoveHead())
        V_DeleteObject(pPath);
    while (Editor_CameraPathNode* pNode = m_NodeList.RemoveHead())
        V_DeleteObject(pNode);
    // Neither list may point at what was just deleted.
    m_VisibleNodeList.RemoveAll();
    m_pNodeUnderCursor = nullptr;
}

void Editor_CameraPathManager::Clear()
{
    m_PathList.RemoveAll();
    m_NodeList.RemoveAll();
    m_VisibleNodeList.RemoveAll();
    m_Scenes.clear();
    m_pNodeUnderCursor = nullptr;
    m_IsDragging = false;
    m_CurrentPathID = -1;
    m_ScrollParameter = kScrollUnset;
}

void Editor_CameraPathManager::RemoveAllPaths()
{
    // The names go with the paths and nodes, so what comes in next may take them again.
    if (m_pDoc)
    {
        // The names are read from the objects themselves, so this has to run before DeleteAll.
        for (auto* hPath = m_PathList.GetHeadNode(); hPath; hPath = hPath->next)
            m_pDoc->m_UsedNames.Remove(hPath->element->m_ScriptName);
        for (auto* hNode = m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
            m_pDoc->m_UsedNames.Remove(hNode->element->m_ScriptName);
    }
    DeleteAll();
    m_IsDragging = false;
    // The history's commands name paths and nodes that are gone.
    if (m_pDoc)
        m_pDoc->ResetHistory(false);
}

bool Editor_CameraPathManager::AddPath(Editor_CameraPath* pPath)
{
    V_PointerList<Editor_CameraPath>::Node* hFound = nullptr;
    // On false the manager has not taken the path and the caller still owns it. The found position
    // is not used, because InsertPathSorted works out the place again.
    if (!pPath || FindPathSorted(pPath->m_ScriptName, hFound))
        return false;
    InsertPathSorted(pPath);
    m_CurrentPathID = pPath->m_ID;
    return true;
}

Editor_CameraPath* Editor_CameraPathManager::RemovePath(const V_String& scriptName)
{
    // Only the path list is passed, so the path's nodes stay registered in m_NodeList and need
    // their own RemoveNode calls if they are to go too.
    return Editor_ScriptNameList::Remove(m_PathList, scriptName);
}

Editor_CameraPath* Editor_CameraPathManager::FindPathByName(const V_String& scriptName) const
{
    return Editor_ScriptNameList::FindElement(m_PathList, scriptName);
}

Editor_CameraPath* Editor_CameraPathManager::FindPathByID(int32_t id) const
{
    return Editor_ScriptNameList::FindByID(m_PathList, id);
}

Editor_CameraPath* Editor_CameraPathManager::FindPathOfNode(const Editor_CameraPathNode* pNode) const
{
    return Editor_ScriptNameList::FindOwner(m_PathList, pNode);
}

Editor_CameraPath* Editor_CameraPathManager::GetSelectedPath() const
{
    return Editor_ScriptNameList::FindSelected(m_PathList);
}

bool Editor_CameraPathManager::FindPathSorted(const V_String& scriptName,
                                              V_PointerList<Editor_CameraPath>::Node*& hFound) const
{
    return Editor_ScriptNameList::Find(m_PathList, scriptName, hFound);
}

void Editor_CameraPathManager::InsertPathSorted(Editor_CameraPath* pPath)
{
    Editor_ScriptNameList::Insert(m_PathList, pPath);
}

bool Editor_CameraPathManager::AddNode(Editor_CameraPathNode* pNode)
{
    V_PointerList<Editor_CameraPathNode>::Node* hFound = nullptr;
    if (!pNode || FindNodeSorted(pNode->m_ScriptName, hFound))
        return false;
    InsertNodeSorted(pNode);
    return true;
}

Editor_CameraPathNode* Editor_CameraPathManager::RemoveNode(const V_String& scriptName)
{
    // The path's own m_NodeList is not among the arguments, so a caller that goes on to delete the
    // node must also unlink it from its path.
    return Editor_ScriptNameList::RemoveNode(m_NodeList, m_VisibleNodeList, m_pNodeUnderCursor, m_IsDragging,
                                             scriptName);
}

Editor_CameraPathNode* Editor_CameraPathManager::FindNodeByName(const V_String& scriptName) const
{
    return Editor_ScriptNameList::FindElement(m_NodeList, scriptName);
}

Editor_CameraPathNode* Editor_CameraPathManager::FindNodeByID(int32_t id) const
{
    return Editor_ScriptNameList::FindByID(m_NodeList, id);
}

bool Editor_CameraPathManager::FindNodeSorted(const V_String& scriptName,
                                              V_PointerList<Editor_CameraPathNode>::Node*& hFound) const
{
    return Editor_ScriptNameList::Find(m_NodeList, scriptName, hFound);
}

void Editor_CameraPathManager::InsertNodeSorted(Editor_CameraPathNode* pNode)
{
    Editor_ScriptNameList::Insert(m_NodeList, pNode);
}

bool Editor_CameraPathManager::AddScene(const Editor_CameraScene& scene)
{
    // Checked before an ID is drawn, so a refused scene uses up no GUID.
    if (FindScene(scene.m_Name))
        return false;
    Editor_CameraScene added = scene;
    // Without a document the scene is still added, but keeps V_MAX_ULONG as its ID.
    if (added.m_SceneID == V_MAX_ULONG && m_pDoc)
        added.m_SceneID = m_pDoc->TakeNextGUID();
    InsertScene(added);
    return true;
}

void Editor_CameraPathManager::DeleteScene(const V_String& name)
{
    const auto at = std::find_if(m_Scenes.begin(), m_Scenes.end(),
                                 [&](const Editor_CameraScene& scene) { return scene.m_Name == name; });
    if (at != m_Scenes.end())
        m_Scenes.erase(at);
}

const Editor_CameraScene* Editor_CameraPathManager::FindSceneByID(uint32_t id) const
{
    // Scenes are ordered by name, not by ID, so this is a linear search. The returned pointer goes
    // into the vector and stops being valid when scenes are inserted or erased.
    for (const Editor_CameraScene& scene : m_Scenes)
        if (scene.m_SceneID == id)
            return &scene;
    return nullptr;
}

const Editor_CameraScene* Editor_CameraPathManager::FindScene(const V_String& name) const
{
    // Binary search for the first scene whose name does not sort before the key, so an exact match
    // must still be confirmed. With "Dock" and "Gate" stored, looking up "Fog" lands on "Gate",
    // the names differ and the result is null.
    const auto at = std::lower_bound(m_Scenes.begin(), m_Scenes.end(), name,
                                     [](const Editor_CameraScene& scene, const V_String& key)
                                     { return Editor_ScriptNameList::NameBefore(scene.m_Name, key); });
    return at != m_Scenes.end() && at->m_Name == name ? &*at : nullptr;
}

void Editor_CameraPathManager::InsertScene(const Editor_CameraScene& scene)
{
    // Keeps the order FindScene's binary search depends on: "Fog" goes in just before "Gate". No
    // duplicate check is made here; an equal name would land after the existing one, and AddScene
    // is what refuses it.
    m_Scenes.insert(std::upper_bound(m_Scenes.begin(), m_Scenes.end(), scene.m_Name,
                                     [](const V_String& key, const Editor_CameraScene& other)
                                     { return Editor_ScriptNameList::NameBefore(key, other.m_Name); }),
                    scene);
}

void Editor_CameraPathManager::PickNode(const V_Vector& origin, const V_Vector& direction)
{
    // The search goes through the paths, so a node that no path lists cannot be picked. Path and
    // node order decide between overlapping spheres, not distance along the ray.
    m_pNodeUnderCursor = Editor_ScriptNameList::PickFirstNode<Editor_CameraPathNode>(m_PathList, origin, direction);
}

void Editor_CameraPathManager::BuildVisibleNodeList()
{
    V_Frustum frustum;
    V_Rasterizer::GetViewFrustum(frustum);
    BuildVisibleNodeList(frustum);
}

void Editor_CameraPathManager::BuildVisibleNodeList(const V_Frustum& frustum)
{
    m_VisibleNodeList.RemoveAll();
    bool isFullyInside = false;
    for (auto* hPath = m_PathList.GetHeadNode(); hPath; hPath = hPath->next)
        for (auto* hNode = hPath->element->m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
        {
            Editor_CameraPathNode& node = *hNode->element;
            // Written for seen and unseen nodes alike, which clears the flag on those that left
            // the view. The target is tested only when the eye's sphere fails, and isFullyInside
            // is required by the call but not used.
            node.m_IsInView = frustum.TestSphere(node.m_Eye, node.m_Radius, isFullyInside) ||
                              frustum.TestSphere(node.m_Target, node.m_Radius, isFullyInside);
            if (node.m_IsInView)
                m_VisibleNodeList.AddTail(&node);
        }
}

void Editor_CameraPathManager::Update()
{
    // The owning path is looked up for its colours and hidden flag; a node without one gets null
    // and draws nothing.
    for (auto* hNode = m_VisibleNodeList.GetHeadNode(); hNode; hNode = hNode->next)
        hNode->element->Update(FindPathOfNode(hNode->element));
    // Paths are not filtered by the visible list, since a curve can cross the view while its nodes
    // lie outside it. kScrollUnset is far above 1, so it shows no eye-to-target line.
    for (auto* hPath = m_PathList.GetHeadNode(); hPath; hPath = hPath->next)
        hPath->element->Update(m_ScrollParameter);
}
