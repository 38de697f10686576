#pragma once
// What the pointer, copy and pool lists share: the node, the element ordering (a compare function or the element
// type's own operators), the stable merge sort and the binary search over a node chain, and the block-carved node
// store of the pointer and copy lists.

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Debug.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

// The empty handle of every list, pool and manager.
inline constexpr std::nullptr_t V_INVALID_HANDLE = nullptr;

// Negative when the first element orders before the second, 0 when equal, positive when after.
template <typename T> using V_CompareFunc = int32_t (*)(const T* first, const T* second);

// Sizes of the 32-bit layouts the memory reports are kept in.
inline constexpr uint32_t V_LIST_OBJECT_SIZE = 172;
inline constexpr uint32_t V_LIST_BLOCK_RECORD_SIZE = 12;
inline constexpr uint32_t V_LIST_POINTER_NODE_SIZE = 12;

template <typename E> struct V_ListNode
{
    V_ListNode* next = nullptr;
    V_ListNode* prev = nullptr;
    E element{};
};

// An assertion reported under the source file of the template that raised it.
#define V_LIST_ASSERT(source, expression)                                                                              \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(expression))                                                                                             \
            V_Assert::RaiseAndBreak(u"" #expression, (source), __LINE__, u"");                                         \
    } while (0)

// Orders stored elements by the compare function, or by the element type's own <, > and == without one.
template <typename T> struct V_ListOrder
{
    V_CompareFunc<T> compare = nullptr;

    bool Less(const T* a, const T* b) const
    {
        if (compare)
            return compare(a, b) < 0;
        if constexpr (requires { *a < *b; })
            return *a < *b;
        else
            return Missing();
    }
    bool Greater(const T* a, const T* b) const
    {
        if (compare)
            return compare(a, b) > 0;
        if constexpr (requires { *a > *b; })
            return *a > *b;
        else if constexpr (requires { *b < *a; })
            return *b < *a;
        else
            return Missing();
    }
    bool Equal(const T* a, const T* b) const
    {
        if (compare)
            return compare(a, b) == 0;
        if constexpr (requires { *a == *b; })
            return *a == *b;
        else
            return Missing();
    }

private:
    // An element type without its own ordering must be given a compare function before it is ordered.
    static bool Missing()
    {
        V_Assert::RaiseAndBreak(u"m_pCompareFunc", u"" __FILE__, __LINE__, u"");
        return false;
    }
};

// Algorithms over a doubly linked chain of V_ListNodes. IsCopy: the node holds the element itself, not a pointer.
template <typename T, bool IsCopy> struct V_NodeChain
{
    using Node = V_ListNode<std::conditional_t<IsCopy, T, T*>>;

    static T* Element(Node* node)
    {
        if (!node)
            return nullptr;
        if constexpr (IsCopy)
            return &node->element;
        else
            return node->element;
    }

    static void LinkHead(Node*& head, Node*& tail, Node* node)
    {
        node->prev = nullptr;
        LinkChainHead(head, tail, node, node);
    }

    // Puts the chain first..last, whose first has no prev, in front of the list.
    static void LinkChainHead(Node*& head, Node*& tail, Node* first, Node* last)
    {
        last->next = head;
        if (head)
            head->prev = last;
        else
            tail = last;
        head = first;
    }

    static void LinkTail(Node*& head, Node*& tail, Node* node)
    {
        node->next = nullptr;
        node->prev = tail;
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = node;
    }

    static void Unlink(Node*& head, Node*& tail, Node* node)
    {
        if (node->prev)
            node->prev->next = node->next;
        else
            head = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            tail = node->prev;
        node->next = node->prev = nullptr;
    }

    // The first node of a pointer chain that holds the element pointer.
    static Node* FindPointer(Node* head, const T* pElem) requires(!IsCopy)
    {
        for (Node* node = head; node; node = node->next)
            if (node->element == pElem)
                return node;
        return nullptr;
    }

    static Node* Walk(Node* from, uint32_t steps)
    {
        while (steps-- > 0 && from)
            from = from->next;
        return from;
    }

    // Stable bottom-up merge of the chain; nodes keep their elements, only the links change. Ties take the node of
    // the earlier run, so equal elements keep their order.
    static void Sort(Node*& head, Node*& tail, bool isAscending, const V_ListOrder<T>& order)
    {
        Node* list = head;
        for (uint32_t k = 1;; k *= 2)
        {
            Node* p = list;
            Node* newTail = nullptr;
            list = nullptr;
            uint32_t merges = 0;
            while (p)
            {
                ++merges;
                Node* q = p;
                uint32_t pSize = 0;
                for (uint32_t i = 0; i < k && q; ++i, q = q->next)
                    ++pSize;
                uint32_t qSize = k;
                while (pSize > 0 || (qSize > 0 && q))
                {
                    Node* taken;
                    if (pSize == 0)
                        taken = q, q = q->next, --qSize;
                    else if (qSize == 0 || !q)
                        taken = p, p = p->next, --pSize;
                    else if (TakesSecond(Element(p), Element(q), isAscending, order))
                        taken = q, q = q->next, --qSize;
                    else
                        taken = p, p = p->next, --pSize;
                    if (newTail)
                        newTail->next = taken;
                    else
                        list = taken;
                    taken->prev = newTail;
                    newTail = taken;
                }
                p = q;
            }
            if (newTail)
                newTail->next = nullptr;
            if (merges <= 1)
            {
                head = list;
                tail = newTail;
                return;
            }
        }
    }

    // Every element against its predecessor. The count of nodes walked is returned for the caller's check.
    static bool IsSorted(Node* head, bool isAscending, const V_ListOrder<T>& order, uint32_t& count)
    {
        count = 0;
        for (Node* node = head; node; node = node->next)
        {
            ++count;
            if (node->prev && node != head && OrdersBefore(Element(node), Element(node->prev), isAscending, order))
                return false;
        }
        return true;
    }

    // The node before which a new element goes: the first it orders before; null means after the tail, so a new
    // element follows every element equal to it.
    static Node* FindInsertPosition(Node* head, const T* value, bool isAscending, const V_ListOrder<T>& order)
    {
        for (Node* node = head; node; node = node->next)
            if (OrdersBefore(value, Element(node), isAscending, order))
                return node;
        return nullptr;
    }

    // Binary search of a sorted chain of count nodes; every probe walks the chain.
    static bool FindSorted(Node* head, uint32_t count, const T* key, bool isAscending, const V_ListOrder<T>& order,
                           Node*& found)
    {
        found = nullptr;
        if (count == 0 || !head)
            return false;
        uint32_t lo = 0;
        uint32_t hi = count - 1;
        Node* loNode = head;
        while (hi - lo > 1)
        {
            const uint32_t mid = (lo + hi) / 2;
            Node* node = Walk(loNode, mid - lo);
            if (!node)
                return false;
            if (order.Equal(Element(node), key))
            {
                found = node;
                return true;
            }
            const bool keyBefore = order.Less(key, Element(node));
            if (keyBefore == isAscending)
                hi = mid;
            else
                lo = mid, loNode = node;
        }
        for (uint32_t index : {lo, hi})
        {
            Node* node = Walk(head, index);
            if (node && order.Equal(Element(node), key))
            {
                found = node;
                return true;
            }
            if (lo == hi)
                break;
        }
        return false;
    }

    // The names of the owner's count in the three count checks, e.g. "m_NumElems".
    struct CountChecks
    {
        const char16_t* none;
        const char16_t* one;
        const char16_t* many;
    };

    // The lists' sorted test: false at the first element out of order, else the walked count is checked.
    static bool IsSortedChecked(Node* head, uint32_t expected, bool isAscending, const V_ListOrder<T>& order,
                                const char16_t* source, const CountChecks& checks)
    {
        uint32_t count = 0;
        if (!IsSorted(head, isAscending, order, count))
            return false;
        if (count == 0)
            Check(expected == 0, source, checks.none);
        else if (count == 1)
            Check(expected == 1, source, checks.one);
        else
            Check(count == expected, source, checks.many);
        return true;
    }

    // The lists' Sort: nothing below two elements, else the merge and the check of its result.
    static void SortChecked(Node*& head, Node*& tail, uint32_t count, bool isAscending, const V_ListOrder<T>& order,
                            const char16_t* source, const CountChecks& checks)
    {
        if (count < 2)
            return;
        Check(head != nullptr, source, u"m_pUsedHead");
        Sort(head, tail, isAscending, order);
        Check(IsSortedChecked(head, count, isAscending, order, source, checks), source, u"IsSorted( isAscending )");
    }

private:
    static bool TakesSecond(const T* p, const T* q, bool isAscending, const V_ListOrder<T>& order)
    {
        if (order.compare)
            return isAscending ? order.compare(p, q) > 0 : order.compare(p, q) < 0;
        return isAscending ? order.Less(q, p) : order.Greater(q, p);
    }

    static bool OrdersBefore(const T* a, const T* b, bool isAscending, const V_ListOrder<T>& order)
    {
        return isAscending ? order.Less(a, b) : order.Greater(a, b);
    }

    static void Check(bool ok, const char16_t* source, const char16_t* expression)
    {
        if (!ok)
            V_Assert::RaiseAndBreak(expression, source, __LINE__, u"");
    }
};

// The doubly linked list whose nodes are carved from blocks and recycled through a free chain, with its implicit
// cursor. Blocks go only when the whole list is freed.
template <typename T, bool IsCopy> class V_LinkedList
{
protected:
    using Chain = V_NodeChain<T, IsCopy>;

public:
    using Node = typename Chain::Node;
    using CompareFunc = V_CompareFunc<T>;

    V_LinkedList() = default;
    V_LinkedList(const V_LinkedList&) = delete;
    V_LinkedList& operator=(const V_LinkedList&) = delete;

    // Empties the list and sets its block sizes (an initial size of 0 becomes 1).
    void Init(uint32_t initialSize, uint32_t growSize)
    {
        Reset(initialSize, growSize);
        m_Name[0] = 0;
    }

    void Reset(uint32_t initialSize, uint32_t growSize)
    {
        FreeAll();
        m_InitialSize = initialSize ? initialSize : 1;
        m_GrowSize = growSize;
    }

    void FreeAll()
    {
        FreeBlocks();
        m_pUsedHead = m_pUsedTail = m_pFreeHead = m_pFreeTail = nullptr;
        m_pImplicitNode = nullptr;
        m_NumElems = 0;
        m_pCompareFunc = nullptr;
    }

    void SetCompareFunc(CompareFunc pCompareFunc)
    {
        V_LIST_ASSERT(Source(), pCompareFunc);
        m_pCompareFunc = pCompareFunc;
    }
    // Back to the element type's own ordering.
    void ClearCompareFunc() { m_pCompareFunc = nullptr; }
    CompareFunc GetCompareFunc() const { return m_pCompareFunc; }

    void SetName(const char16_t* name) { V_SafeStringCopy(64, m_Name, name ? name : u""); }
    const char16_t* GetName() const { return m_Name; }

    uint32_t GetSize() const { return m_NumElems; }
    bool IsEmpty() const { return m_NumElems == 0; }
    uint32_t GetNumBlocks() const { return m_NumBlocks; }
    // Nodes in all blocks. Counted block by block: a copied list's one block holds the source's element count,
    // not its initial size.
    uint32_t GetNumNodes() const
    {
        uint32_t nodes = 0;
        for (const BlockRecord* record = m_pBlocks; record; record = record->next)
            nodes += record->numNodes;
        return nodes;
    }
    // Makes the blocks for count elements now, on this thread: the list then takes that many without allocating,
    // as lists filled side by side on other threads must (the memory manager serves one thread).
    void Reserve(uint32_t count)
    {
        for (uint32_t nodes = GetNumNodes(); nodes < count && Grow();)
            nodes += m_pBlocks->numNodes;
    }
    uint32_t GetInitialSize() const { return m_InitialSize; }
    uint32_t GetGrowSize() const { return m_GrowSize; }
    Node* GetIterator() const { return m_pImplicitNode; }
    // The ends of the list without moving the implicit cursor, for walks over a const list (node->next, ->prev).
    Node* GetHeadNode() const { return m_pUsedHead; }
    Node* GetTailNode() const { return m_pUsedTail; }

    // Iteration through the implicit cursor; each returns the element (a pointer list's element pointer, the
    // address of a copy list's stored copy), null past either end.
    T* GetElement(Node* hTarget) const { return Chain::Element(hTarget); }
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
    T* GetTail(Node*& hNode)
    {
        m_pImplicitNode = hNode = m_pUsedTail;
        return Chain::Element(hNode);
    }
    T* GetNext()
    {
        V_LIST_ASSERT(Source(), m_pImplicitNode);
        if (!m_pImplicitNode)
            return nullptr;
        m_pImplicitNode = m_pImplicitNode->next;
        return Chain::Element(m_pImplicitNode);
    }
    T* GetPrev()
    {
        V_LIST_ASSERT(Source(), m_pImplicitNode);
        if (!m_pImplicitNode)
            return nullptr;
        m_pImplicitNode = m_pImplicitNode->prev;
        return Chain::Element(m_pImplicitNode);
    }

    void RemoveAtIterator()
    {
        V_LIST_ASSERT(Source(), m_pImplicitNode);
        if (m_pImplicitNode)
            RemoveNode(m_pImplicitNode);
    }

    void Sort(bool isAscending)
    {
        Chain::SortChecked(m_pUsedHead, m_pUsedTail, m_NumElems, isAscending, Order(), Source(), kCountChecks);
    }

    bool IsSorted(bool isAscending) const
    {
        return Chain::IsSortedChecked(m_pUsedHead, m_NumElems, isAscending, Order(), Source(), kCountChecks);
    }

protected:
    struct BlockRecord
    {
        BlockRecord* next = nullptr;
        BlockRecord* prev = nullptr;
        Node* pNodes = nullptr;
        uint32_t numNodes = 0;
    };

    ~V_LinkedList() { FreeBlocks(); }

    static constexpr const char16_t* Source() { return IsCopy ? u"V_CopyList.h" : u"V_PointerList.h"; }
    static constexpr
        typename Chain::CountChecks kCountChecks{u"m_NumElems == 0", u"m_NumElems == 1", u"count == m_NumElems"};
    V_ListOrder<T> Order() const { return V_ListOrder<T>{m_pCompareFunc}; }

    // Frees every block; the chains still point into them, so callers clear those too.
    void FreeBlocks()
    {
        while (m_pBlocks)
        {
            BlockRecord* record = m_pBlocks;
            m_pBlocks = record->next;
            V_DeleteArray(record->pNodes);
            V_DeleteObject(record);
        }
        m_NumBlocks = 0;
    }

    // The source's elements in order, in one block of their number; the compare function is not copied.
    void CopyNodesFrom(const V_LinkedList& source)
    {
        if (&source == this)
            return;
        FreeAll();
        m_InitialSize = source.m_NumElems ? source.m_NumElems : 1;
        m_GrowSize = source.m_GrowSize;
        for (Node* node = source.m_pUsedHead; node; node = node->next)
            if (Node* copy = LinkBefore(nullptr))
                copy->element = node->element;
        m_InitialSize = source.m_InitialSize;
    }

    void ClearEverything()
    {
        FreeAll();
        m_InitialSize = m_GrowSize = 0;
        m_Name[0] = 0;
    }

    bool Grow()
    {
        const uint32_t size = m_NumBlocks == 0 ? m_InitialSize : m_GrowSize;
        if (m_NumBlocks == 0)
            V_LIST_ASSERT(Source(), m_InitialSize);
        else
            V_LIST_ASSERT(Source(), m_GrowSize);
        if (size == 0)
            return false;
        auto* record = V_NewObject<BlockRecord>(Source(), __LINE__);
        record->pNodes = V_NewArray<Node>(size, Source(), __LINE__, IsCopy ? nullptr : m_Name);
        record->numNodes = size;
        record->next = m_pBlocks;
        if (m_pBlocks)
            m_pBlocks->prev = record;
        m_pBlocks = record;
        ++m_NumBlocks;
        // The last node of a fresh block is the first handed out.
        for (uint32_t i = 0; i < size; ++i)
            PushFree(&record->pNodes[i]);
        return true;
    }

    void PushFree(Node* node)
    {
        if constexpr (!IsCopy)
            node->element = nullptr;
        Chain::LinkHead(m_pFreeHead, m_pFreeTail, node);
    }

    Node* TakeNode()
    {
        if (!m_pFreeHead && !Grow())
            return nullptr;
        Node* node = m_pFreeHead;
        Chain::Unlink(m_pFreeHead, m_pFreeTail, node);
        return node;
    }

    // Links a fresh node before target (null: after the tail).
    Node* LinkBefore(Node* target)
    {
        Node* node = TakeNode();
        if (!node)
            return nullptr;
        if (!target)
            Chain::LinkTail(m_pUsedHead, m_pUsedTail, node);
        else if (target == m_pUsedHead)
            Chain::LinkHead(m_pUsedHead, m_pUsedTail, node);
        else
        {
            node->next = target;
            node->prev = target->prev;
            target->prev->next = node;
            target->prev = node;
        }
        ++m_NumElems;
        return node;
    }

    Node* LinkAfter(Node* target) { return LinkBefore(target->next); }

    Node* LinkHead() { return LinkBefore(m_pUsedHead); }

    // The cursor on the removed node moves to its next node.
    void RemoveNode(Node* node)
    {
        if (node == m_pImplicitNode)
            m_pImplicitNode = node->next;
        Chain::Unlink(m_pUsedHead, m_pUsedTail, node);
        PushFree(node);
        --m_NumElems;
    }

    void RemoveAllNodes()
    {
        if constexpr (IsCopy)
        {
            // Copied elements need no reset: the whole chain joins the free nodes at once, as edit bookkeeping
            // empties lists of thousands once per input tick.
            if (m_pUsedHead)
                Chain::LinkChainHead(m_pFreeHead, m_pFreeTail, m_pUsedHead, m_pUsedTail);
        }
        else
        {
            for (Node* node = m_pUsedHead; node;)
            {
                Node* next = node->next;
                PushFree(node);
                node = next;
            }
        }
        m_pUsedHead = m_pUsedTail = nullptr;
        m_pImplicitNode = nullptr;
        m_NumElems = 0;
    }

    Node* m_pUsedHead = nullptr;
    Node* m_pUsedTail = nullptr;
    Node* m_pFreeHead = nullptr;
    Node* m_pFreeTail = nullptr;
    BlockRecord* m_pBlocks = nullptr;
    Node* m_pImplicitNode = nullptr;
    uint32_t m_NumElems = 0;
    uint32_t m_NumBlocks = 0;
    uint32_t m_InitialSize = 128;
    uint32_t m_GrowSize = 128;
    CompareFunc m_pCompareFunc = nullptr;
    char16_t m_Name[64] = {};
};
