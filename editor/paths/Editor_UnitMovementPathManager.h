#pragma once
// The document's registry of unit movement paths: it owns every path and every node, keeps both sorted by script
// name (case-sensitive, character codes ascending), and holds the pick and drag state of the unit paths mode.

#include "editor/paths/Editor_UnitMovementPath.h"
#include "editor/paths/Editor_UnitMovementPathNode.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

class CMedDoc;
class V_Frustum;

class Editor_UnitMovementPathManager
{
public:
    // The value of the distance nothing reads while it is unset.
    static constexpr float kUnsetDistance = 3.4028235e38f;

    Editor_UnitMovementPathManager();
    ~Editor_UnitMovementPathManager();
    Editor_UnitMovementPathManager(const Editor_UnitMovementPathManager&) = delete;
    Editor_UnitMovementPathManager& operator=(const Editor_UnitMovementPathManager&) = delete;

    void Init();
    // Deletes every path and node and gives back the lists' blocks.
    void Free();
    // Deletes every path and every node.
    void DeleteAll();
    // Empties every list without deleting anything and forgets the pick and the drag, then remembers the document.
    void Reset(CMedDoc* pDoc);

    // Paths. AddPath refuses a name already taken.
    bool AddPath(Editor_UnitMovementPath* pPath);
    // Unlinks the path of that name and hands it to the caller; null when there is none.
    Editor_UnitMovementPath* RemovePath(const V_String& scriptName);
    Editor_UnitMovementPath* FindPathByName(const V_String& scriptName) const;
    Editor_UnitMovementPath* FindPathByID(int32_t id) const;
    Editor_UnitMovementPath* GetSelectedPath() const;
    Editor_UnitMovementPath* FindPathOfNode(const Editor_UnitMovementPathNode* pNode) const;
    bool FindPathSorted(const V_String& scriptName, V_PointerList<Editor_UnitMovementPath>::Node*& hFound) const;
    void InsertPathSorted(Editor_UnitMovementPath* pPath);

    // Nodes, the same way; the node list owns every node of every path.
    bool AddNode(Editor_UnitMovementPathNode* pNode);
    // Also drops the node from the visible list and, when it is under the cursor, ends the pick and the drag.
    Editor_UnitMovementPathNode* RemoveNode(const V_String& scriptName);
    Editor_UnitMovementPathNode* FindNodeByName(const V_String& scriptName) const;
    Editor_UnitMovementPathNode* FindNodeByID(int32_t id) const;
    bool FindNodeSorted(const V_String& scriptName, V_PointerList<Editor_UnitMovementPathNode>::Node*& hFound) const;
    void InsertNodeSorted(Editor_UnitMovementPathNode* pNode);

    // The first node, paths in list order and nodes in path order, whose sphere the ray meets.
    void PickNode(const V_Vector& origin, const V_Vector& direction);
    // The nodes whose sphere the rasterizer's view frustum (or the one given) sees, each marked in view; hidden
    // paths' nodes too (they are skipped when drawn).
    void BuildVisibleNodeList();
    void BuildVisibleNodeList(const V_Frustum& frustum);
    // Draws the nodes of the visible list, then every path.
    void Update();

    V_PointerList<Editor_UnitMovementPath>& GetPathList() { return m_PathList; }
    V_PointerList<Editor_UnitMovementPathNode>& GetNodeList() { return m_NodeList; }
    V_PointerList<Editor_UnitMovementPathNode>& GetVisibleNodeList() { return m_VisibleNodeList; }

    CMedDoc* m_pDoc = nullptr;
    Editor_UnitMovementPathNode* m_pNodeUnderCursor = nullptr;
    bool m_IsDragging = false;

private:
    V_PointerList<Editor_UnitMovementPath> m_PathList;
    V_PointerList<Editor_UnitMovementPathNode> m_NodeList;
    V_PointerList<Editor_UnitMovementPathNode> m_VisibleNodeList;
    float m_UnsetDistance = kUnsetDistance;
};
