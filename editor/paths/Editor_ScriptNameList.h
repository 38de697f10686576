#pragma once
// The path managers' lists of paths and nodes, kept sorted by script name: case-sensitive, by character code, equal
// names in their arrival order. Every operation takes a V_PointerList of elements that carry m_ScriptName.

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

namespace Editor_ScriptNameList
{
inline bool NameBefore(const V_String& a, const V_String& b)
{
    return a.Compare(b, true) < 0;
}

// The first list node whose element's name is not before the name; null past the end.
template <typename T>
typename V_PointerList<T>::Node* FirstNotBefore(const V_PointerList<T>& list, const V_String& name)
{
    auto* hNode = list.GetHeadNode();
    while (hNode && NameBefore(hNode->element->m_ScriptName, name))
        hNode = hNode->next;
    return hNode;
}

template <typename T>
bool Find(const V_PointerList<T>& list, const V_String& name, typename V_PointerList<T>::Node*& hFound)
{
    hFound = FirstNotBefore(list, name);
    return hFound && hFound->element->m_ScriptName == name;
}

template <typename T> T* FindElement(const V_PointerList<T>& list, const V_String& name)
{
    typename V_PointerList<T>::Node* hFound = nullptr;
    return Find(list, name, hFound) ? hFound->element : nullptr;
}

// The element of the id (elements carry m_ID too); null when none has it.
template <typename T> T* FindByID(const V_PointerList<T>& list, int32_t id)
{
    for (auto* hNode = list.GetHeadNode(); hNode; hNode = hNode->next)
        if (hNode->element->m_ID == id)
            return hNode->element;
    return nullptr;
}

// Inserts before the first element whose name is greater, so equal names keep their arrival order.
template <typename T> void Insert(V_PointerList<T>& list, T* pElement)
{
    auto* hNode = list.GetHeadNode();
    while (hNode && !NameBefore(pElement->m_ScriptName, hNode->element->m_ScriptName))
        hNode = hNode->next;
    if (hNode)
        list.InsertBefore(pElement, hNode);
    else
        list.AddTail(pElement);
}

// Moves an element whose name changed to its place by the new name.
template <typename T> void Resort(V_PointerList<T>& list, T* pElement)
{
    if (auto* hNode = list.FindPtr(pElement))
    {
        list.RemoveAt(hNode);
        Insert(list, pElement);
    }
}

// Unlinks the element of that name and hands it to the caller; null when there is none.
template <typename T> T* Remove(V_PointerList<T>& list, const V_String& name)
{
    typename V_PointerList<T>::Node* hFound = nullptr;
    if (!Find(list, name, hFound))
        return nullptr;
    T* pFoundElement = hFound->element;
    V_ASSERT(pFoundElement);
    list.RemoveAt(hFound);
    return pFoundElement;
}

// Unlinks the node of that name from a manager's node list and from its visible list, and forgets it as the node
// under the cursor and the one being dragged: the caller owns it now.
template <typename Node>
Node* RemoveNode(V_PointerList<Node>& nodes, V_PointerList<Node>& visibleNodes, Node*& pNodeUnderCursor,
                 bool& isDragging, const V_String& name)
{
    Node* pNode = Remove(nodes, name);
    if (pNode == nullptr)
        return nullptr;
    if (auto* hVisible = visibleNodes.FindPtr(pNode))
        visibleNodes.RemoveAt(hVisible);
    if (pNodeUnderCursor == pNode)
    {
        pNodeUnderCursor = nullptr;
        isDragging = false;
    }
    return pNode;
}

// The path whose node list holds the node; null when none does.
template <typename Path, typename Node> Path* FindOwner(const V_PointerList<Path>& paths, const Node* pNode)
{
    for (auto* hPath = paths.GetHeadNode(); hPath; hPath = hPath->next)
        if (hPath->element->m_NodeList.FindPtr(pNode))
            return hPath->element;
    return nullptr;
}

// Asks every node, paths in list order and nodes in path order, whether the ray meets it; the first that says so is
// the node under the cursor, and the nodes after it keep their flags from earlier picks.
template <typename Node, typename Path>
Node* PickFirstNode(const V_PointerList<Path>& paths, const V_Vector& origin, const V_Vector& direction)
{
    for (auto* hPath = paths.GetHeadNode(); hPath; hPath = hPath->next)
        for (auto* hNode = hPath->element->m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
        {
            hNode->element->IntersectRay(origin, direction);
            if (hNode->element->m_IsUnderCursor)
                return hNode->element;
        }
    return nullptr;
}

template <typename Path> Path* FindSelected(const V_PointerList<Path>& paths)
{
    for (auto* hPath = paths.GetHeadNode(); hPath; hPath = hPath->next)
        if (hPath->element->m_IsSelected)
            return hPath->element;
    return nullptr;
}
} // namespace Editor_ScriptNameList
