/*
 * Adds a null check and typed handles to the node linking of the base class. An element pointer
 * passes the check before a node is linked, then is written into that node, whose address goes
 * back to the caller as the handle. Handles serve later inserts, removals and steps, while removal
 * and lookup by element first search from the head for the handle. The stepping methods also move
 * the cursor, so two walks over one list share it.
 */
#pragma once
// The engine's list of element pointers: nodes come from blocks and are reused, handles are node pointers, one
// implicit cursor serves simple iteration. The list never creates, copies or deletes the elements themselves.

#include "V_Standard/containers/V_ListCore.h"

template <typename T> class V_PointerList : public V_LinkedList<T, false>
{
    using Base = V_LinkedList<T, false>;
    using Base::m_GrowSize;
    using Base::m_InitialSize;
    using Base::m_NumBlocks;
    using Base::m_NumElems;
    using Base::m_pImplicitNode;
    using Base::m_pUsedHead;
    using Base::m_pUsedTail;
    using Base::Source;

public:
    using Node = typename Base::Node;

    V_PointerList() = default;
    V_PointerList(const V_PointerList& other) : Base() { CopyFrom(other); }
    V_PointerList& operator=(const V_PointerList& other)
    {
        CopyFrom(other);
        return *this;
    }
    ~V_PointerList() { Base::ClearEverything(); }

    Node* AddTail(T* pElem) { return Accepts(pElem) ? Set(Base::LinkBefore(nullptr), pElem) : nullptr; }
    Node* AddHead(T* pElem) { return Accepts(pElem) ? Set(Base::LinkHead(), pElem) : nullptr; }
    Node* InsertBefore(T* pElem, Node* hTarget)
    {
        // Checked before the target, so that a call with both arguments null reports both.
        const bool accepted = Accepts(pElem);
        V_LIST_ASSERT(Source(), hTarget);
        return accepted && hTarget ? Set(Base::LinkBefore(hTarget), pElem) : nullptr;
    }
    Node* InsertAfter(T* pElem, Node* hTarget)
    {
        const bool accepted = Accepts(pElem);
        V_LIST_ASSERT(Source(), hTarget);
        return accepted && hTarget ? Set(Base::LinkAfter(hTarget), pElem) : nullptr;
    }
    Node* InsertSorted(T* pElem, bool isAscending)
    {
        if (!Accepts(pElem))
            return nullptr;
        // The list must already be in the order isAscending names, by the same comparison. A null
        // position appends, as in AddTail.
        Node* before = Base::Chain::FindInsertPosition(m_pUsedHead, pElem, isAscending, Base::Order());
        return Set(Base::LinkBefore(before), pElem);
    }

    // hTarget must be a node linked in this list; only null and an empty list are turned away.
    void RemoveAt(Node* hTarget)
    {
        V_LIST_ASSERT(Source(), hTarget);
        V_LIST_ASSERT(Source(), m_NumElems != 0);
        if (hTarget && m_NumElems != 0)
            Base::RemoveNode(hTarget);
    }
    void RemovePtr(T* pTarget)
    {
        V_LIST_ASSERT(Source(), pTarget);
        // A pointer not in the list gives a null handle, which RemoveAt asserts on and then
        // ignores.
        if (pTarget)
            RemoveAt(FindPtr(pTarget));
    }
    T* RemoveHead()
    {
        Node* head = m_pUsedHead;
        if (!head)
            return nullptr;
        // Read before the node is given up, since nodes are reused.
        T* element = head->element;
        Base::RemoveNode(head);
        return element;
    }
    T* RemoveTail()
    {
        Node* tail = m_pUsedTail;
        if (!tail)
            return nullptr;
        T* element = tail->element;
        // A cursor on the tail steps back before the node goes, so a walk can carry on from the
        // element before it.
        if (tail == m_pImplicitNode)
            m_pImplicitNode = tail->prev;
        Base::RemoveNode(tail);
        return element;
    }
    void RemoveAll() { Base::RemoveAllNodes(); }

    Node* FindPtr(const T* pElem) const { return pElem ? Base::Chain::FindPointer(m_pUsedHead, pElem) : nullptr; }
    bool FindSorted(const T* pKey, bool isAscending, Node*& hFound) const
    {
        return Base::Chain::FindSorted(m_pUsedHead, m_NumElems, pKey, isAscending, Base::Order(), hFound);
    }

    T* GetNextNode(Node* hTarget, Node*& hNext)
    {
        V_LIST_ASSERT(Source(), hTarget);
        // hTarget is a copy, so a caller may pass one variable as both arguments.
        m_pImplicitNode = hNext = hTarget ? hTarget->next : nullptr;
        return Base::Chain::Element(hNext);
    }
    T* GetPrevNode(Node* hTarget, Node*& hPrev)
    {
        V_LIST_ASSERT(Source(), hTarget);
        m_pImplicitNode = hPrev = hTarget ? hTarget->prev : nullptr;
        return Base::Chain::Element(hPrev);
    }
    T* GetNextAfter(const T* pTarget)
    {
        V_LIST_ASSERT(Source(), pTarget);
        // Searches on each call, so stepping by handle is cheaper; an element not found clears the
        // cursor.
        Node* hTarget = FindPtr(pTarget);
        Node* hNext = nullptr;
        return GetNextNode(hTarget, hNext);
    }

    void CopyFrom(const V_PointerList& source) { Base::CopyNodesFrom(source); }

    // Bytes held, counted in the 32-bit layout the memory reports use.
    uint32_t GetMemoryUsage() const
    {
        return V_LIST_OBJECT_SIZE + m_NumBlocks * V_LIST_BLOCK_RECORD_SIZE +
               V_LIST_POINTER_NODE_SIZE * Base::GetNumNodes();
    }

private:
    bool Accepts(const T* pElem) const
    {
        V_LIST_ASSERT(Source(), pElem);
        return pElem != nullptr;
    }
    static Node* Set(Node* node, T* pElem)
    {
        // A null node passes through, so the caller sees a failed link as a null handle.
        if (node)
            node->element = pElem;
        return node;
    }
};
