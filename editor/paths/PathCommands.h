#pragma once
// The undoable changes to camera paths and unit movement paths. Both kinds take the same commands, so each command
// is written once over a kind (CameraPathKind, UnitMovementPathKind) that names the kind's classes, manager, texts
// and view codes. A command keeps script names and copies, never pointers to live paths or nodes, and finds them
// again through the kind's manager each time it runs, so that undo and redo can repeat any number of times.

#include "editor/document/CMedDoc.h"
#include "editor/document/UndoableCmd.h"
#include "editor/paths/Editor_ScriptNameList.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_Trace.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>
#include <type_traits>

namespace PathCommands
{
// The history's icon of every named path command.
inline constexpr int32_t kIcon = 17;
// The views' hint of path changes; the code says what changed.
inline constexpr intptr_t kViewHint = 5;

template <typename Path> typename V_PointerList<typename Path::NodeType>::Node* FindInPath(Path& path,
                                                                                           const V_String& name)
{
    for (auto* hNode = path.m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
        if (hNode->element->m_ScriptName == name)
            return hNode;
    return nullptr;
}

// The name of the node before the named one in the path; empty when it is the first or not in the path.
template <typename Path> V_String PredecessorName(Path& path, const V_String& name)
{
    V_String previous;
    for (auto* hNode = path.m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
    {
        if (hNode->element->m_ScriptName == name)
            return previous;
        previous = hNode->element->m_ScriptName;
    }
    return V_String();
}

// At the front for an empty name, after the first node of that name, or, when the path no longer holds it, at the
// end with the trace line: a node is never lost for its place.
template <typename Path>
void InsertAfterName(Path& path, typename Path::NodeType* pNode, const V_String& after, const char16_t* trace,
                     const char16_t* function)
{
    if (after.IsEmpty())
    {
        path.m_NodeList.AddHead(pNode);
        return;
    }
    if (auto* hAfter = FindInPath(path, after))
    {
        path.m_NodeList.InsertAfter(pNode, hAfter);
        return;
    }
    V_Trace::Write(trace, function, V_THIS_FILE, __LINE__);
    path.m_NodeList.AddTail(pNode);
}

// A copy of the path whose node list holds fresh copies of its nodes, in order; the copy owns them.
template <typename Path> Path* CopyWithNodes(const Path& source)
{
    Path* pCopy = V_NewObject<Path>(V_THIS_FILE, __LINE__);
    *pCopy = source;
    pCopy->m_NodeList.RemoveAll();
    for (auto* hNode = source.m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
        pCopy->m_NodeList.AddTail(V_NewObject<typename Path::NodeType>(V_THIS_FILE, __LINE__, *hNode->element));
    return pCopy;
}

template <typename Path> void DeleteWithNodes(Path* pPath)
{
    if (pPath == nullptr)
        return;
    while (auto* pNode = pPath->m_NodeList.RemoveHead())
        V_DeleteObject(pNode);
    V_DeleteObject(pPath);
}

// What every path command shares: the kind's manager and the frame of Execute and UnExecute.
template <typename Kind> class PathCmd : public UndoableCmd
{
public:
    using Path = typename Kind::Path;
    using Node = typename Kind::Node;

protected:
    PathCmd(const char16_t* name, int32_t icon)
    {
        m_Name = name;
        m_IconIndex = icon;
    }

    bool InitDocument(CMedDoc* pDoc)
    {
        m_pDoc = pDoc;
        return CheckDocument(false);
    }
    typename Kind::Manager& Manager() const { return Kind::GetManager(*m_pDoc); }
    Path* FindPath(const V_String& name, const char16_t* assertion) const
    {
        Path* pPath = Manager().FindPathByName(name);
        Found(pPath, assertion);
        return pPath;
    }
    // Children are undone first; then the document must be whole.
    bool BeginUndo() { return UnExecuteChildren() && CheckDocument(true); }
};

// A new path under the kind's next free name.
template <typename Kind> class PlacePathCmd : public PathCmd<Kind>
{
public:
    using typename PathCmd<Kind>::Path;
    PlacePathCmd() : PathCmd<Kind>(Kind::kPlacePathLabel, kIcon) {}
    void Init(CMedDoc* pDoc) { this->InitDocument(pDoc); }

    bool Execute() override
    {
        if (!this->CheckDocument(true))
            return false;
        CMedDoc& doc = *this->m_pDoc;
        Path* pPath = V_NewObject<Path>(V_THIS_FILE, __LINE__);
        pPath->m_ID = static_cast<int32_t>(doc.TakeNextGUID());
        m_PathName = doc.MakeUniqueName(V_String(Kind::kPathBaseName));
        pPath->m_ScriptName = m_PathName;
        if (!this->Manager().AddPath(pPath))
        {
            // The name was taken for this path only.
            doc.m_UsedNames.Remove(m_PathName);
            V_DeleteObject(pPath);
            return false;
        }
        this->ExecuteChildren();
        Kind::SelectAfterRebuild(doc, &m_PathName, nullptr);
        this->NotifyViews(kViewHint, Kind::kPathAddedCode);
        return true;
    }

    bool UnExecute() override
    {
        if (!this->BeginUndo())
            return false;
        Path* pPath = this->Manager().RemovePath(m_PathName);
        if (pPath == nullptr)
            return false;
        this->m_pDoc->m_UsedNames.Remove(m_PathName);
        V_DeleteObject(pPath);
        this->NotifyViews(kViewHint, Kind::kPathRemovedCode);
        return true;
    }

    uint32_t GetMemorySize() const override { return UndoableCmd::GetMemorySize() + UndoableCmd::kStringObjectSize; }
    const V_String& GetPathName() const { return m_PathName; }

private:
    V_String m_PathName;
};

// A path or node renamed; its manager's list is sorted again. The caller checks that the new name is free.
template <typename Kind, bool isNode> class RenameCmd : public PathCmd<Kind>
{
public:
    using Element = std::conditional_t<isNode, typename Kind::Node, typename Kind::Path>;
    RenameCmd() : PathCmd<Kind>(isNode ? Kind::kRenameNodeLabel : Kind::kRenamePathLabel, kIcon) {}

    void Init(CMedDoc* pDoc, const Element& element, const V_String& newName)
    {
        this->InitDocument(pDoc);
        m_OldName = element.m_ScriptName;
        m_NewName = newName;
    }
    bool Execute() override { return this->CheckDocument(true) && Rename(m_OldName, m_NewName) && Finish(); }
    bool UnExecute() override { return this->BeginUndo() && Rename(m_NewName, m_OldName); }
    uint32_t GetMemorySize() const override
    {
        return UndoableCmd::GetMemorySize() + 2 * UndoableCmd::kStringObjectSize;
    }

private:
    V_PointerList<Element>& List() const
    {
        if constexpr (isNode)
            return this->Manager().GetNodeList();
        else
            return this->Manager().GetPathList();
    }

    bool Rename(const V_String& from, const V_String& to)
    {
        V_PointerList<Element>& list = List();
        Element* pElement = Editor_ScriptNameList::FindElement(list, from);
        if (!UndoableCmd::Found(pElement, isNode ? u"pCamPathNode" : u"pCamPath"))
            return false;
        V_Pool<V_String>& names = this->m_pDoc->m_UsedNames;
        names.Remove(pElement->m_ScriptName);
        pElement->m_ScriptName = to;
        names.Add(to, false);
        Editor_ScriptNameList::Resort(list, pElement);
        this->NotifyViews(kViewHint, isNode ? Kind::kNodeAddedCode : Kind::kPathAddedCode);
        return true;
    }

    bool Finish()
    {
        this->ExecuteChildren();
        return true;
    }

    V_String m_OldName;
    V_String m_NewName;
};

// A path and its nodes deleted; undo brings them back under their names, in their order.
template <typename Kind> class DeletePathCmd : public PathCmd<Kind>
{
public:
    using typename PathCmd<Kind>::Path;
    using typename PathCmd<Kind>::Node;
    DeletePathCmd() : PathCmd<Kind>(Kind::kDeletePathLabel, kIcon) {}
    ~DeletePathCmd() override { DeleteWithNodes(m_pPath); }

    void Init(CMedDoc* pDoc, const Path& path)
    {
        this->InitDocument(pDoc);
        DeleteWithNodes(m_pPath);
        m_pPath = CopyWithNodes(path);
    }

    bool Execute() override
    {
        if (!this->CheckDocument(true) || !UndoableCmd::Found(m_pPath, u"m_pCameraPath"))
            return false;
        // Looked up first, so that a path that is gone leaves its nodes alone.
        if (this->FindPath(m_pPath->m_ScriptName, u"pKillPath") == nullptr)
            return false;
        auto& manager = this->Manager();
        V_Pool<V_String>& names = this->m_pDoc->m_UsedNames;
        for (auto* hNode = m_pPath->m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
        {
            names.Remove(hNode->element->m_ScriptName);
            Node* pLive = manager.RemoveNode(hNode->element->m_ScriptName);
            if (UndoableCmd::Found(pLive, u"pRemoveNode"))
                V_DeleteObject(pLive);
        }
        names.Remove(m_pPath->m_ScriptName);
        V_DeleteObject(manager.RemovePath(m_pPath->m_ScriptName));
        this->NotifyViews(kViewHint, Kind::kPathRemovedCode);
        this->ExecuteChildren();
        return true;
    }

    bool UnExecute() override
    {
        if (!this->BeginUndo() || m_pPath == nullptr)
            return false;
        auto& manager = this->Manager();
        Path* pPath = CopyWithNodes(*m_pPath);
        if (!manager.AddPath(pPath))
        {
            DeleteWithNodes(pPath);
            return false;
        }
        V_Pool<V_String>& names = this->m_pDoc->m_UsedNames;
        names.Add(pPath->m_ScriptName, false);
        for (auto* hNode = pPath->m_NodeList.GetHeadNode(); hNode;)
        {
            auto* hNext = hNode->next;
            Node* pNode = hNode->element;
            typename V_PointerList<Node>::Node* hListed = nullptr;
            if (manager.FindNodeSorted(pNode->m_ScriptName, hListed))
            {
                // Another node took the name meanwhile; the manager must own every node a path holds.
                pPath->m_NodeList.RemoveAt(hNode);
                V_DeleteObject(pNode);
            }
            else
            {
                manager.InsertNodeSorted(pNode);
                names.Add(pNode->m_ScriptName, false);
            }
            hNode = hNext;
        }
        this->NotifyViews(kViewHint, Kind::kPathAddedCode);
        return true;
    }

    uint32_t GetMemorySize() const override { return UndoableCmd::GetMemorySize() + 4; }

private:
    Path* m_pPath = nullptr;
};

// A new node under the kind's next free name: at the end of its path, or after the named node (at the front for an
// empty name).
template <typename Kind> class PlaceNodeCmd : public PathCmd<Kind>
{
public:
    using typename PathCmd<Kind>::Path;
    using typename PathCmd<Kind>::Node;
    using Place = typename Kind::Place;
    PlaceNodeCmd() : PathCmd<Kind>(Kind::kPlaceNodeLabel, kIcon) {}

    void Init(CMedDoc* pDoc, const Place& place, const V_String& pathName)
    {
        this->InitDocument(pDoc);
        m_Place = place;
        m_PathName = pathName;
        m_AtEnd = true;
    }
    void Init(CMedDoc* pDoc, const Place& place, const V_String& pathName, const V_String& insertAfter)
    {
        Init(pDoc, place, pathName);
        m_InsertAfter = insertAfter;
        m_AtEnd = false;
    }

    bool Execute() override
    {
        if (!this->CheckDocument(true))
            return false;
        // Looked up first, so that a path that is gone leaves nothing behind.
        Path* pPath = this->FindPath(m_PathName, u"pCamPath");
        if (pPath == nullptr)
            return false;
        CMedDoc& doc = *this->m_pDoc;
        Node* pNode = V_NewObject<Node>(V_THIS_FILE, __LINE__);
        pNode->m_ID = static_cast<int32_t>(doc.TakeNextGUID());
        Kind::SetPlace(*pNode, m_Place);
        m_NodeName = doc.MakeUniqueName(V_String(Kind::kNodeBaseName));
        pNode->m_ScriptName = m_NodeName;
        if (!this->Manager().AddNode(pNode))
        {
            doc.m_UsedNames.Remove(m_NodeName);
            V_DeleteObject(pNode);
            return false;
        }
        if (m_AtEnd)
            pPath->m_NodeList.AddTail(pNode);
        else
            InsertAfterName(*pPath, pNode, m_InsertAfter, Kind::kPlaceNodeTrace, Kind::kPlaceNodeFunction);
        pPath->RebuildSplines(true);
        this->ExecuteChildren();
        Kind::SelectAfterRebuild(doc, nullptr, &m_NodeName);
        this->NotifyViews(kViewHint, Kind::kNodeAddedCode);
        return true;
    }

    bool UnExecute() override
    {
        if (!this->BeginUndo())
            return false;
        Path* pPath = this->FindPath(m_PathName, u"pCamPath");
        if (pPath == nullptr)
            return false;
        auto* hNode = FindInPath(*pPath, m_NodeName);
        if (!UndoableCmd::Found(hNode, u"pDeleteNode"))
            return false;
        pPath->m_NodeList.RemoveAt(hNode);
        pPath->RebuildSplines(true);
        Node* pNode = this->Manager().RemoveNode(m_NodeName);
        if (pNode == nullptr)
            return false;
        this->m_pDoc->m_UsedNames.Remove(m_NodeName);
        V_DeleteObject(pNode);
        this->NotifyViews(kViewHint, Kind::kNodeRemovedCode);
        return true;
    }

    uint32_t GetMemorySize() const override
    {
        return UndoableCmd::GetMemorySize() + Kind::kPlaceSize + 3 * UndoableCmd::kStringObjectSize;
    }
    const V_String& GetNodeName() const { return m_NodeName; }

private:
    Place m_Place{};
    V_String m_NodeName;
    V_String m_PathName;
    V_String m_InsertAfter;
    bool m_AtEnd = true;
};

// A node moved in space: the old and new place are given.
template <typename Kind> class MoveNodeCmd : public PathCmd<Kind>
{
public:
    using typename PathCmd<Kind>::Path;
    using typename PathCmd<Kind>::Node;
    using Place = typename Kind::Place;
    MoveNodeCmd() : PathCmd<Kind>(Kind::kMoveNodeLabel, kIcon) {}

    void Init(CMedDoc* pDoc, const Node& node, const V_String& pathName, const Place& oldPlace, const Place& newPlace)
    {
        this->InitDocument(pDoc);
        m_NodeName = node.m_ScriptName;
        m_PathName = pathName;
        m_OldPlace = oldPlace;
        m_NewPlace = newPlace;
    }
    bool Execute() override { return this->CheckDocument(true) && MoveTo(m_NewPlace, true); }
    bool UnExecute() override { return this->BeginUndo() && MoveTo(m_OldPlace, false); }
    uint32_t GetMemorySize() const override
    {
        return UndoableCmd::GetMemorySize() + 2 * UndoableCmd::kStringObjectSize + 2 * Kind::kPlaceSize;
    }

private:
    bool MoveTo(const Place& place, bool runChildren)
    {
        Path* pPath = this->FindPath(m_PathName, u"pCamPath");
        auto* hNode = pPath != nullptr ? FindInPath(*pPath, m_NodeName) : nullptr;
        if (pPath == nullptr || !UndoableCmd::Found(hNode, u"pCamPathNode"))
            return false;
        Kind::SetPlace(*hNode->element, place);
        if (runChildren)
            this->ExecuteChildren();
        pPath->RebuildSplines(true);
        return true;
    }

    V_String m_NodeName;
    V_String m_PathName;
    Place m_OldPlace{};
    Place m_NewPlace{};
};

// A node one place down (isUp false) or up in its path. Down on the last node and up on the first leave the order
// as it is, and so do their undos.
template <typename Kind, bool isUp> class MoveNodeStepCmd : public PathCmd<Kind>
{
public:
    using typename PathCmd<Kind>::Path;
    using typename PathCmd<Kind>::Node;
    using ListNode = typename V_PointerList<Node>::Node;
    MoveNodeStepCmd() : PathCmd<Kind>(isUp ? Kind::kMoveNodeUpLabel : Kind::kMoveNodeDownLabel, kIcon) {}

    void Init(CMedDoc* pDoc, const Node& node, const V_String& pathName)
    {
        this->InitDocument(pDoc);
        m_NodeName = node.m_ScriptName;
        m_PathName = pathName;
        if (pDoc != nullptr)
            if (Path* pPath = this->FindPath(pathName, u"pCamPath"))
                m_PredecessorName = PredecessorName(*pPath, m_NodeName);
    }

    bool Execute() override
    {
        if (!this->CheckDocument(true))
            return false;
        return Move(true);
    }
    bool UnExecute() override { return this->BeginUndo() && Move(false); }
    uint32_t GetMemorySize() const override
    {
        return UndoableCmd::GetMemorySize() + 3 * UndoableCmd::kStringObjectSize;
    }

private:
    bool Move(bool forward)
    {
        Path* pPath = this->FindPath(m_PathName, u"pCamPath");
        ListNode* hNode = pPath != nullptr ? FindInPath(*pPath, m_NodeName) : nullptr;
        if (pPath == nullptr || !UndoableCmd::Found(hNode, u"pCamPathNode"))
            return false;
        V_PointerList<Node>& list = pPath->m_NodeList;
        Node* pNode = hNode->element;
        ListNode* hAfter = nullptr;
        bool toEnd = false;
        if (!forward)
        {
            // Both undos put the node back after the node that preceded it, so that an end node which did not
            // move stays where it is.
            for (ListNode* hOther = list.GetHeadNode(); hOther && !m_PredecessorName.IsEmpty(); hOther = hOther->next)
                if (hOther != hNode && hOther->element->m_ScriptName == m_PredecessorName)
                {
                    hAfter = hOther;
                    break;
                }
        }
        else if (isUp)
            hAfter = hNode->prev != nullptr ? hNode->prev->prev : nullptr;
        else
        {
            hAfter = hNode->next;
            toEnd = hAfter == nullptr;
        }
        list.RemoveAt(hNode);
        if (hAfter != nullptr)
            list.InsertAfter(pNode, hAfter);
        else if (toEnd)
            list.AddTail(pNode);
        else
            list.AddHead(pNode);
        pPath->RebuildSplines(true);
        if (forward)
            this->ExecuteChildren();
        this->NotifyViews(kViewHint, Kind::kNodeRemovedCode);
        return true;
    }

    V_String m_NodeName;
    V_String m_PathName;
    V_String m_PredecessorName;
};

// A node dropped after another node (at the front for an empty name) of the same or another path. It is listed in
// the history without a label or icon.
template <typename Kind> class DragAndDropNodeCmd : public PathCmd<Kind>
{
public:
    using typename PathCmd<Kind>::Path;
    using typename PathCmd<Kind>::Node;
    DragAndDropNodeCmd() : PathCmd<Kind>(u"", 0) {}

    void Init(CMedDoc* pDoc, const V_String& nodeName, const V_String& oldPathName, const V_String& newPathName,
              const V_String& oldPredecessorName, const V_String& newPredecessorName)
    {
        this->InitDocument(pDoc);
        m_NodeName = nodeName;
        m_OldPathName = oldPathName;
        m_NewPathName = newPathName;
        m_OldPredecessorName = oldPredecessorName;
        m_NewPredecessorName = newPredecessorName;
    }

    bool Execute() override
    {
        if (!this->CheckDocument(true) ||
            !Move(m_OldPathName, m_NewPathName, m_NewPredecessorName, Kind::kDragExecuteFunction))
            return false;
        Kind::SelectAfterRebuild(*this->m_pDoc, nullptr, &m_NodeName);
        this->NotifyViews(kViewHint, Kind::kNodeRemovedCode);
        this->ExecuteChildren();
        return true;
    }

    bool UnExecute() override
    {
        if (!this->BeginUndo() ||
            !Move(m_NewPathName, m_OldPathName, m_OldPredecessorName, Kind::kDragUnExecuteFunction))
            return false;
        this->NotifyViews(kViewHint, Kind::kNodeRemovedCode);
        return true;
    }

    uint32_t GetMemorySize() const override
    {
        return UndoableCmd::GetMemorySize() + 5 * UndoableCmd::kStringObjectSize;
    }

private:
    bool Move(const V_String& fromPathName, const V_String& toPathName, const V_String& after,
              const char16_t* function)
    {
        Node* pNode = this->Manager().FindNodeByName(m_NodeName);
        if (!UndoableCmd::Found(pNode, u"pCameraPathNode"))
            return false;
        // Both paths are looked up before anything moves, so that a missing one changes nothing.
        Path* pFrom = this->FindPath(fromPathName, u"pOldCameraPath");
        Path* pTo = pFrom != nullptr ? this->FindPath(toPathName, u"pNewCameraPath") : nullptr;
        if (pTo == nullptr)
            return false;
        if (auto* hNode = pFrom->m_NodeList.FindPtr(pNode))
            pFrom->m_NodeList.RemoveAt(hNode);
        else
            UndoableCmd::Found(nullptr, u"pRemoveNode");
        pFrom->RebuildSplines(true);
        InsertAfterName(*pTo, pNode, after, Kind::kDragTrace, function);
        pTo->RebuildSplines(true);
        return true;
    }

    V_String m_NodeName;
    V_String m_OldPathName;
    V_String m_NewPathName;
    V_String m_OldPredecessorName;
    V_String m_NewPredecessorName;
};

// A node taken out of its path and deleted; undo makes it again after the node that preceded it.
template <typename Kind> class DeleteNodeCmd : public PathCmd<Kind>
{
public:
    using typename PathCmd<Kind>::Path;
    using typename PathCmd<Kind>::Node;
    DeleteNodeCmd() : PathCmd<Kind>(Kind::kDeleteNodeLabel, kIcon) {}
    ~DeleteNodeCmd() override
    {
        if (m_pNode != nullptr)
            V_DeleteObject(m_pNode);
    }

    void Init(CMedDoc* pDoc, const Node& node, const V_String& pathName)
    {
        this->InitDocument(pDoc);
        if (m_pNode != nullptr)
            V_DeleteObject(m_pNode);
        m_pNode = V_NewObject<Node>(V_THIS_FILE, __LINE__, node);
        m_PathName = pathName;
        m_PredecessorName.Clear();
        if (pDoc != nullptr)
            if (Path* pPath = this->FindPath(pathName, u"pCameraPath"))
                m_PredecessorName = PredecessorName(*pPath, node.m_ScriptName);
    }

    bool Execute() override
    {
        if (!this->CheckDocument(true) || !UndoableCmd::Found(m_pNode, u"m_pCameraPathNode"))
            return false;
        Path* pPath = this->FindPath(m_PathName, u"pCamPath");
        auto* hNode = pPath != nullptr ? FindInPath(*pPath, m_pNode->m_ScriptName) : nullptr;
        if (pPath == nullptr || !UndoableCmd::Found(hNode, u"pRemoveNode"))
            return false;
        pPath->m_NodeList.RemoveAt(hNode);
        pPath->RebuildSplines(true);
        this->m_pDoc->m_UsedNames.Remove(m_pNode->m_ScriptName);
        Node* pLive = this->Manager().RemoveNode(m_pNode->m_ScriptName);
        if (UndoableCmd::Found(pLive, u"pDeleteNode"))
            V_DeleteObject(pLive);
        this->ExecuteChildren();
        this->NotifyViews(kViewHint, Kind::kNodeRemovedCode);
        return true;
    }

    bool UnExecute() override
    {
        if (!this->BeginUndo() || m_pNode == nullptr)
            return false;
        // Looked up first, so that a path that is gone leaves no unplaced node in the manager.
        Path* pPath = this->FindPath(m_PathName, u"pCamPath");
        if (pPath == nullptr)
            return false;
        Node* pNode = V_NewObject<Node>(V_THIS_FILE, __LINE__, *m_pNode);
        if (!this->Manager().AddNode(pNode))
        {
            V_DeleteObject(pNode);
            return false;
        }
        this->m_pDoc->m_UsedNames.Add(pNode->m_ScriptName, false);
        InsertAfterName(*pPath, pNode, m_PredecessorName, Kind::kDeleteNodeUndoTrace, Kind::kDeleteNodeUndoFunction);
        pPath->RebuildSplines(true);
        this->NotifyViews(kViewHint, Kind::kNodeAddedCode);
        return true;
    }

    uint32_t GetMemorySize() const override
    {
        return UndoableCmd::GetMemorySize() + 4 + 2 * UndoableCmd::kStringObjectSize;
    }

private:
    Node* m_pNode = nullptr;
    V_String m_PathName;
    V_String m_PredecessorName;
};
} // namespace PathCommands
