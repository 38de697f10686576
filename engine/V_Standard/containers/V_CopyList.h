#pragma once
// The engine's list of values: each node holds a copy of its element. Nodes come from blocks and are reused; a
// removed value stays in its node until a later add overwrites it, and is destroyed only with its block.

#include "V_Standard/containers/V_ListCore.h"

template <typename T> class V_CopyList : public V_LinkedList<T, true>
{
    using Base = V_LinkedList<T, true>;
    using Base::m_GrowSize;
    using Base::m_InitialSize;
    using Base::m_NumElems;
    using Base::m_pImplicitNode;
    using Base::m_pUsedHead;
    using Base::Source;

public:
    using Node = typename Base::Node;

    V_CopyList() = default;
    V_CopyList(const V_CopyList& other) : Base() { CopyFrom(other); }
    V_CopyList& operator=(const V_CopyList& other)
    {
        CopyFrom(other);
        return *this;
    }
    ~V_CopyList() { Destroy(); }

    // Frees every block and clears every field, the block sizes included.
    void Destroy() { Base::ClearEverything(); }

    Node* AddTail(const T& value) { return Set(Base::LinkBefore(nullptr), value); }
    Node* AddHead(const T& value) { return Set(Base::LinkHead(), value); }
    Node* InsertBefore(const T& value, Node* hTarget)
    {
        V_LIST_ASSERT(Source(), hTarget);
        return hTarget ? Set(Base::LinkBefore(hTarget), value) : nullptr;
    }
    Node* InsertSorted(const T& value, bool isAscending)
    {
        Node* before = Base::Chain::FindInsertPosition(m_pUsedHead, &value, isAscending, Base::Order());
        return Set(Base::LinkBefore(before), value);
    }

    uint32_t Remove(Node* hTarget)
    {
        V_LIST_ASSERT(Source(), hTarget);
        if (hTarget)
            Base::RemoveNode(hTarget);
        return m_NumElems;
    }
    bool RemoveHead()
    {
        if (!m_pUsedHead)
            return false;
        Base::RemoveNode(m_pUsedHead);
        return true;
    }
    bool RemoveHead(T& removed)
    {
        if (!m_pUsedHead)
            return false;
        removed = m_pUsedHead->element;
        Base::RemoveNode(m_pUsedHead);
        return true;
    }
    void Clear() { Base::RemoveAllNodes(); }

    Node* Find(const T& value) const
    {
        for (Node* node = m_pUsedHead; node; node = node->next)
            if (node->element == value)
                return node;
        return nullptr;
    }
    // Also copies the element found and puts the cursor on its node.
    Node* Find(const T& value, T& found)
    {
        Node* node = Find(value);
        if (node)
        {
            found = node->element;
            m_pImplicitNode = node;
        }
        return node;
    }
    bool FindSorted(const T& key, bool isAscending, Node*& hFound) const
    {
        return Base::Chain::FindSorted(m_pUsedHead, m_NumElems, &key, isAscending, Base::Order(), hFound);
    }

    using Base::GetFirst;
    // Copies the head's element and returns the head node; the cursor goes to it.
    Node* GetFirst(T& first)
    {
        m_pImplicitNode = m_pUsedHead;
        if (m_pUsedHead)
            first = m_pUsedHead->element;
        return m_pUsedHead;
    }
    // The caller's node steps to its next node, and the cursor with it.
    T* GetNextNode(Node*& hNode)
    {
        m_pImplicitNode = hNode = hNode ? hNode->next : nullptr;
        return Base::Chain::Element(hNode);
    }
    T* GetNextFrom(Node*& hNode) { return GetNextNode(hNode); }

    void CopyFrom(const V_CopyList& source) { Base::CopyNodesFrom(source); }
    void Assign(const V_CopyList& source) { CopyFrom(source); }

private:
    static Node* Set(Node* node, const T& value)
    {
        if (node)
            node->element = value;
        return node;
    }
};
