#pragma once
// Camera paths, scenes and waypoints. The cameras edit mode fills them in; the document resets and clears them
// with the level.

#include "editor/paths/Editor_CameraPath.h"
#include "editor/paths/Editor_CameraPathNode.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>
#include <vector>

class CMedDoc;
class V_Frustum;

// A camera scene: the group that camera paths name by its ID (V_MAX_ULONG until the manager gives it one).
struct Editor_CameraScene
{
    uint32_t m_SceneID = V_MAX_ULONG;
    V_String m_Name;
};

// The document's registry of camera paths: it owns every path and every node, keeps both sorted by script name
// (case-sensitive, character codes ascending) and the scenes by name, and holds the pick and scroll state of the
// camera mode.
class Editor_CameraPathManager
{
public:
    // The scroll parameter while no line along the selected path is shown.
    static constexpr float kScrollUnset = 3.4028235e38f;

    Editor_CameraPathManager();
    ~Editor_CameraPathManager();
    Editor_CameraPathManager(const Editor_CameraPathManager&) = delete;
    Editor_CameraPathManager& operator=(const Editor_CameraPathManager&) = delete;

    // Clear, then remember the document (which gives new scenes their IDs).
    void Reset(CMedDoc* pDoc);
    // Deletes every path and every node; the scenes stay.
    void DeleteAll();
    // Empties every list without deleting anything.
    void Clear();
    // DeleteAll without touching the scenes, also freeing the paths' and nodes' names and forgetting the visible
    // nodes, the node under the cursor and the document's history, whose commands name the paths.
    void RemoveAllPaths();

    // Paths. AddPath refuses a name already taken; the added path's ID becomes the current path ID.
    bool AddPath(Editor_CameraPath* pPath);
    // Unlinks the path of that name and hands it to the caller; null when there is none.
    Editor_CameraPath* RemovePath(const V_String& scriptName);
    Editor_CameraPath* FindPathByName(const V_String& scriptName) const;
    Editor_CameraPath* FindPathByID(int32_t id) const;
    Editor_CameraPath* FindPathOfNode(const Editor_CameraPathNode* pNode) const;
    Editor_CameraPath* GetSelectedPath() const;
    bool FindPathSorted(const V_String& scriptName, V_PointerList<Editor_CameraPath>::Node*& hFound) const;
    void InsertPathSorted(Editor_CameraPath* pPath);

    // Nodes, the same way; the node list owns every node of every path.
    bool AddNode(Editor_CameraPathNode* pNode);
    // Also drops the node from the visible list and, when it is under the cursor, ends the pick and the drag.
    Editor_CameraPathNode* RemoveNode(const V_String& scriptName);
    Editor_CameraPathNode* FindNodeByName(const V_String& scriptName) const;
    Editor_CameraPathNode* FindNodeByID(int32_t id) const;
    bool FindNodeSorted(const V_String& scriptName, V_PointerList<Editor_CameraPathNode>::Node*& hFound) const;
    void InsertNodeSorted(Editor_CameraPathNode* pNode);

    // Scenes. AddScene refuses a name already taken and gives a scene without an ID the next GUID.
    bool AddScene(const Editor_CameraScene& scene);
    void DeleteScene(const V_String& name);
    const Editor_CameraScene* FindSceneByID(uint32_t id) const;
    // The scene of that name, or null.
    const Editor_CameraScene* FindScene(const V_String& name) const;
    // Inserts the scene at its place by name.
    void InsertScene(const Editor_CameraScene& scene);
    const std::vector<Editor_CameraScene>& GetScenes() const { return m_Scenes; }

    // The first node, paths in list order and nodes in path order, whose eye or target sphere the ray meets.
    void PickNode(const V_Vector& origin, const V_Vector& direction);
    // The nodes whose eye or target sphere the rasterizer's view frustum (or the one given) sees, each marked in
    // view; hidden paths' nodes too (they are skipped when drawn).
    void BuildVisibleNodeList();
    void BuildVisibleNodeList(const V_Frustum& frustum);
    // Draws the nodes of the visible list, then every path.
    void Update();

    V_PointerList<Editor_CameraPath>& GetPathList() { return m_PathList; }
    V_PointerList<Editor_CameraPathNode>& GetNodeList() { return m_NodeList; }
    V_PointerList<Editor_CameraPathNode>& GetVisibleNodeList() { return m_VisibleNodeList; }

    CMedDoc* m_pDoc = nullptr;
    Editor_CameraPathNode* m_pNodeUnderCursor = nullptr;
    bool m_IsDragging = false;
    int32_t m_CurrentPathID = -1;
    float m_ScrollParameter = kScrollUnset;

private:
    V_PointerList<Editor_CameraPath> m_PathList;
    V_PointerList<Editor_CameraPathNode> m_NodeList;
    V_PointerList<Editor_CameraPathNode> m_VisibleNodeList;
    std::vector<Editor_CameraScene> m_Scenes;
};
