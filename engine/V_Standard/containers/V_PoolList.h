#pragma once
// A fixed set of objects lent out by node: the owner allocates the objects once and enters each into a node, then
// acquires and releases them through the list. A node is the public handle of its object. The pool never grows:
// with every object in use, acquiring fails.

#include "V_Standard/containers/V_ListCore.h"

// Sizes of the 32-bit layouts the memory reports are kept in.
inline constexpr uint32_t V_POOL_LIST_OBJECT_SIZE = 40;
inline constexpr uint32_t V_POOL_LIST_NODE_SIZE = 12;

template <typename T> class V_PoolList
{
    using Chain = V_NodeChain<T, false>;
    static constexpr const char16_t* kSource = u"V_PoolList.h";
    static constexpr
        typename Chain::CountChecks kCountChecks{u"m_UsedSize == 0", u"m_UsedSize == 1", u"count == m_UsedSize"};

public:
    using Node = typename Chain::Node;
    using CompareFunc = V_CompareFunc<T>;

    V_PoolList() = default;
    V_PoolList(const V_PoolList&) = delete;
    V_PoolList& operator=(const V_PoolList&) = delete;
    ~V_PoolList() { Destroy(); }

    // A fresh node array of poolSize nodes, none of them on a chain yet.
    void Init(uint32_t poolSize)
    {
        FreeNodes();
        m_PoolSize = poolSize;
        m_NextPoolIndex = 0;
        m_pPoolNodes = V_NewArray<Node>(poolSize, kSource, __LINE__);
    }

    bool AddToPool(T* pElem)
    {
        if (m_NextPoolIndex >= m_PoolSize)
            return false;
        Node* node = &m_pPoolNodes[m_NextPoolIndex++];
        node->element = pElem;
        Chain::LinkHead(m_pFreeHead, m_pFreeTail, node);
        return true;
    }

    // The managers take from the head of the free chain and link at the head of the used chain, so the object
    // released last is handed out first and the used chain lists the newest first.
    T* Acquire(Node*& hNode, bool atTail = false, bool fromTail = false)
    {
        V_LIST_ASSERT(kSource, m_NextPoolIndex == m_PoolSize);
        hNode = nullptr;
        Node* node = fromTail ? m_pFreeTail : m_pFreeHead;
        if (m_UsedSize == m_NextPoolIndex || !node)
            return nullptr;
        Chain::Unlink(m_pFreeHead, m_pFreeTail, node);
        if (atTail)
            Chain::LinkTail(m_pUsedHead, m_pUsedTail, node);
        else
            Chain::LinkHead(m_pUsedHead, m_pUsedTail, node);
        ++m_UsedSize;
        hNode = node;
        return node->element;
    }

    void Release(Node* hNode, bool toTail = false)
    {
        if (!hNode)
            return;
        if (hNode == m_pImplicitNode)
            m_pImplicitNode = hNode->next;
        Chain::Unlink(m_pUsedHead, m_pUsedTail, hNode);
        if (toTail)
            Chain::LinkTail(m_pFreeHead, m_pFreeTail, hNode);
        else
            Chain::LinkHead(m_pFreeHead, m_pFreeTail, hNode);
        --m_UsedSize;
    }

    Node* RemovePtr(const T* pElem, bool toTail = false)
    {
        Node* node = Chain::FindPointer(m_pUsedHead, pElem);
        Release(node, toTail);
        return node;
    }

    // Every object free again, nothing called on the objects; the node handed out first is the array's last.
    void RemoveAll()
    {
        const uint32_t filled = m_NextPoolIndex;
        m_NextPoolIndex = 0;
        m_pFreeHead = m_pFreeTail = nullptr;
        for (uint32_t i = 0; i < filled; ++i)
            AddToPool(m_pPoolNodes[i].element);
        m_pImplicitNode = nullptr;
        m_pUsedHead = m_pUsedTail = nullptr;
        m_UsedSize = 0;
    }

    void Destroy()
    {
        FreeNodes();
        m_PoolSize = 0;
        m_NextPoolIndex = 0;
        m_pCompareFunc = nullptr;
    }

    void SetCompareFunc(CompareFunc pCompareFunc) { m_pCompareFunc = pCompareFunc; }

    T* GetFirst()
    {
        m_pImplicitNode = m_pUsedHead;
        return Chain::Element(m_pImplicitNode);
    }
    T* GetHead(Node*& hNode)
    {
        m_pImplicitNode = hNode = m_pUsedHead;
        return Chain::Element(hNode);
    }
    T* GetNext()
    {
        V_LIST_ASSERT(kSource, m_pImplicitNode);
        m_pImplicitNode = m_pImplicitNode ? m_pImplicitNode->next : nullptr;
        return Chain::Element(m_pImplicitNode);
    }
    T* GetNextNode(Node* hTarget, Node*& hNext)
    {
        V_LIST_ASSERT(kSource, hTarget);
        m_pImplicitNode = hNext = hTarget ? hTarget->next : nullptr;
        return Chain::Element(hNext);
    }
    static T* GetElement(Node* hNode) { return Chain::Element(hNode); }

    void Sort(bool isAscending)
    {
        Chain::SortChecked(m_pUsedHead, m_pUsedTail, m_UsedSize, isAscending, Order(), kSource, kCountChecks);
    }

    bool IsSorted(bool isAscending) const
    {
        return Chain::IsSortedChecked(m_pUsedHead, m_UsedSize, isAscending, Order(), kSource, kCountChecks);
    }

    bool FindSorted(const T* pKey, Node*& hFound, bool isAscending) const
    {
        return Chain::FindSorted(m_pUsedHead, m_UsedSize, pKey, isAscending, Order(), hFound);
    }

    uint32_t GetUsedSize() const { return m_UsedSize; }
    uint32_t GetPoolSize() const { return m_PoolSize; }
    Node* GetIterator() const { return m_pImplicitNode; }

private:
    V_ListOrder<T> Order() const { return V_ListOrder<T>{m_pCompareFunc}; }

    void FreeNodes()
    {
        V_DeleteArray(m_pPoolNodes);
        m_pPoolNodes = nullptr;
        m_pUsedHead = m_pUsedTail = m_pFreeHead = m_pFreeTail = nullptr;
        m_pImplicitNode = nullptr;
        m_UsedSize = 0;
    }

    Node* m_pUsedHead = nullptr;
    Node* m_pUsedTail = nullptr;
    Node* m_pFreeHead = nullptr;
    Node* m_pFreeTail = nullptr;
    Node* m_pPoolNodes = nullptr;
    uint32_t m_UsedSize = 0;
    uint32_t m_PoolSize = 0;
    uint32_t m_NextPoolIndex = 0;
    Node* m_pImplicitNode = nullptr;
    CompareFunc m_pCompareFunc = nullptr;
};
