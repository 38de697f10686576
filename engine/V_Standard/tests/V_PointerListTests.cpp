/*
 * Exercises a doubly linked list that stores pointers to elements owned by the caller, in nodes
 * taken from blocks. The handles returned by the add calls are node pointers, and a cursor inside
 * the list is set by GetFirst, moved by GetNext and read through GetIterator. The helpers build
 * tagged items, enter their addresses and read the list back by handle, so tests can compare tags
 * where keys are equal. Where a call is meant to assert, the text of the expected expression is
 * announced just before that call.
 */
#include "V_Standard/containers/V_PointerList.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/math/V_Random.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

using VorneTest::ExpectAssertion;

namespace
{
// A key that sorts and a tag that tells equal keys apart.
struct Item
{
    int32_t key;
    int32_t tag;
    bool operator<(const Item& o) const { return key < o.key; }
    bool operator>(const Item& o) const { return key > o.key; }
    bool operator==(const Item& o) const { return key == o.key; }
};

// Negative, zero or positive as a sorts before, equal to or after b. Plain subtraction cannot
// overflow here, because the keys used with it are small.
int32_t CompareKeys(const Item* a, const Item* b)
{
    return a->key - b->key;
}

// Tags count up from 0 in the order of the keys, so a tag is also the item's index in the returned
// vector.
std::vector<Item> MakeItems(std::initializer_list<int32_t> keys)
{
    std::vector<Item> items;
    int32_t tag = 0;
    for (int32_t key : keys)
        items.push_back({key, tag++});
    return items;
}

// The list receives addresses into the vector, so the vector must not grow or go away while the
// list is in use.
void Fill(V_PointerList<Item>& list, std::vector<Item>& items)
{
    for (Item& item : items)
        list.AddTail(&item);
}

// Copies the elements from head to tail. The same node variable goes in as the position to step
// from and comes back as the new position; a null element ends the walk.
std::vector<Item> Contents(V_PointerList<Item>& list)
{
    std::vector<Item> out;
    V_PointerList<Item>::Node* node = nullptr;
    for (Item* item = list.GetHead(node); item; item = list.GetNextNode(node, node))
        out.push_back(*item);
    return out;
}

std::vector<int32_t> Tags(const std::vector<Item>& items)
{
    std::vector<int32_t> tags;
    for (const Item& item : items)
        tags.push_back(item.tag);
    return tags;
}
} // namespace

// Expected memory is 172 for the list with no blocks, plus 12 per block and 12 per node in the
// blocks, used or not. With sizes 2 and 3, six adds need blocks of 2, 3 and 3 nodes: 172 + 36 + 96
// = 304.
TEST(V_PointerList, GrowsByBlocksOfItsSizesAndCountsThemInMemoryUsage)
{
    struct Case
    {
        uint32_t initial, grow, adds, blocks, memory;
    };
    // The cases sit on both sides of a block boundary: 128 adds still fit the first block and the
    // 129th opens a second one.
    const Case cases[] = {
        {128, 128, 0, 0, 172},
        {128, 128, 1, 1, 172 + 12 + 12 * 128},
        {128, 128, 128, 1, 172 + 12 + 12 * 128},
        {128, 128, 129, 2, 172 + 2 * 12 + 12 * 256},
        {2, 3, 2, 1, 172 + 12 + 12 * 2},
        {2, 3, 3, 2, 172 + 2 * 12 + 12 * 5},
        {2, 3, 6, 3, 172 + 3 * 12 + 12 * 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.initial << "/" << c.grow << " adds " << c.adds);
        V_PointerList<Item> list;
        list.Init(c.initial, c.grow);
        std::vector<Item> items(c.adds, Item{1, 0});
        Fill(list, items);
        EXPECT_EQ(list.GetSize(), c.adds);
        EXPECT_EQ(list.GetNumBlocks(), c.blocks);
        EXPECT_EQ(list.GetMemoryUsage(), c.memory);
    }
}

TEST(V_PointerList, FreshBlockIsHandedOutFromItsLastNodeAndRemovedNodesAreReused)
{
    V_PointerList<Item> list;
    list.Init(4, 4);
    Item a{1, 0}, b{2, 0}, c{3, 0};
    auto* ha = list.AddTail(&a);
    auto* hb = list.AddTail(&b);
    // The first add took the last node of the block and the second add the node just before it, so
    // the later handle is one node lower in memory.
    EXPECT_EQ(hb + 1, ha);
    list.RemoveAt(ha);
    // The node just given back goes out again before the two nodes of the block that were never
    // used.
    EXPECT_EQ(list.AddTail(&c), ha);

    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetFirst(), nullptr);
    // The same address is entered four times: the list accepts duplicates, and each entry takes a
    // node of its own.
    for (int i = 0; i < 4; ++i)
        list.AddTail(&a);
    EXPECT_EQ(list.GetNumBlocks(), 1u) << "re-adding as many elements as before needs no new block";
}

TEST(V_PointerList, ZeroInitialSizeBecomesOneAndZeroGrowSizeRefusesTheSecondBlock)
{
    V_PointerList<Item> list;
    list.Init(0, 0);
    EXPECT_EQ(list.GetInitialSize(), 1u);
    Item a{1, 0}, b{2, 0};
    EXPECT_NE(list.AddTail(&a), nullptr);
    // With an initial size of one, the first add uses up the only block. The second needs a new
    // block, which a grow size of zero cannot provide, so it asserts, returns the invalid handle
    // and leaves the size at 1.
    ExpectAssertion(u"m_GrowSize");
    EXPECT_EQ(list.AddTail(&b), V_INVALID_HANDLE);
    EXPECT_EQ(list.GetSize(), 1u);
}

TEST(V_PointerList, RemovingTheCursorsNodeMovesTheCursor)
{
    enum Op
    {
        RemoveAtCursor,
        RemoveHead,
        RemoveTail,
        RemoveAtIterator,
    };
    struct Case
    {
        const char* name;
        Op op;
        int cursorAt;
        // The keys start at 1, which leaves 0 free to stand for a null cursor.
        int expectedCursorKey; // 0: null
    };
    // With keys 1, 2, 3 and the cursor at index 1, removal takes key 2 and the cursor lands on 3.
    // RemoveTail at index 2 has no next node and steps back to key 2, whereas RemoveAtIterator at
    // the same place ends with no cursor.
    const Case cases[] = {
        {"RemoveAt moves to the next node", RemoveAtCursor, 1, 3},
        {"RemoveHead of the cursor moves to the next node", RemoveHead, 0, 2},
        {"RemoveTail of the cursor moves to the previous node", RemoveTail, 2, 2},
        {"RemoveAtIterator on the last node leaves the cursor null", RemoveAtIterator, 2, 0},
        {"RemoveAtIterator in the middle moves to the next node", RemoveAtIterator, 1, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        V_PointerList<Item> list;
        std::vector<Item> items = MakeItems({1, 2, 3});
        Fill(list, items);
        // GetFirst puts the cursor on the head, and each GetNext moves it one node on and returns
        // the element there.
        Item* current = list.GetFirst();
        for (int i = 0; i < c.cursorAt; ++i)
            current = list.GetNext();
        switch (c.op)
        {
        case RemoveAtCursor:
            list.RemoveAt(list.GetIterator());
            break;
        case RemoveHead:
            EXPECT_EQ(list.RemoveHead(), current);
            break;
        case RemoveTail:
            EXPECT_EQ(list.RemoveTail(), current);
            break;
        case RemoveAtIterator:
            list.RemoveAtIterator();
            break;
        }
        EXPECT_EQ(list.GetSize(), 2u);
        Item* cursor = list.GetElement(list.GetIterator());
        EXPECT_EQ(cursor ? cursor->key : 0, c.expectedCursorKey);
    }
}

TEST(V_PointerList, IterationOffAnEmptyListReportsTheMissingCursor)
{
    V_PointerList<Item> list;
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.GetIterator(), nullptr);
    // An empty list has no cursor to advance, so GetNext asserts but still returns null.
    ExpectAssertion(u"m_pImplicitNode");
    EXPECT_EQ(list.GetNext(), nullptr);
}

TEST(V_PointerList, RemovingAnElementNotInTheListReportsTheMissingNode)
{
    V_PointerList<Item> list;
    Item in{1, 0}, out{2, 0};
    list.AddTail(&in);
    // The address is what counts: the item exists but was never added, so no node is found for it
    // and the list keeps its one element.
    ExpectAssertion(u"hTarget");
    list.RemovePtr(&out);
    EXPECT_EQ(list.GetSize(), 1u);
}

TEST(V_PointerList, InsertionLinksAroundTheTargetAndSortedInsertionGoesAfterEqualElements)
{
    V_PointerList<Item> list;
    std::vector<Item> items = MakeItems({10, 20, 30});
    // Keys grow as 10 30, then 5 10 30, 5 10 15 30 and 5 10 15 25 30. The list is therefore
    // already ascending when the sorted insertions begin, which they need to find the right place.
    auto* h10 = list.AddTail(&items[0]);
    list.AddTail(&items[2]);
    Item head{5, 9}, after{15, 9}, before{25, 9};
    list.AddHead(&head);
    list.InsertAfter(&after, h10);
    list.InsertBefore(&before, list.FindPtr(&items[2]));
    list.InsertSorted(&items[1], true);
    Item equal{20, 7};
    list.InsertSorted(&equal, true);

    const std::vector<Item> got = Contents(list);
    std::vector<int32_t> keys;
    for (const Item& item : got)
        keys.push_back(item.key);
    EXPECT_EQ(keys, (std::vector<int32_t>{5, 10, 15, 20, 20, 25, 30}));
    // Both items with key 20 compare equal, so only the tags show that the later insertion went
    // behind the earlier one.
    EXPECT_EQ(got[3].tag, 1);
    EXPECT_EQ(got[4].tag, 7);
}

TEST(V_PointerList, SortIsStableInBothDirectionsWithAndWithoutACompareFunction)
{
    for (bool withCompare : {false, true})
        for (bool ascending : {true, false})
        {
            SCOPED_TRACE(testing::Message() << "compare " << withCompare << " ascending " << ascending);
            // Ascending, the tags must come out as 8 1 3 6 2 5 0 4 7. Descending, they are 0 4 7 2
            // 5 1 3 6 8, which is not the reverse: equal keys keep their entry order in both
            // directions.
            std::vector<Item> items = MakeItems({3, 1, 2, 1, 3, 2, 1, 3, 0});
            V_PointerList<Item> list;
            if (withCompare)
                list.SetCompareFunc(CompareKeys);
            Fill(list, items);
            list.Sort(ascending);

            std::vector<Item> expected = items;
            std::stable_sort(expected.begin(), expected.end(),
                             [&](const Item& a, const Item& b) { return ascending ? a.key < b.key : a.key > b.key; });
            EXPECT_EQ(Tags(Contents(list)), Tags(expected));
            EXPECT_EQ(list.GetSize(), items.size());
        }
}

TEST(V_PointerList, SortKeepsHandlesAndCursorOnTheirElements)
{
    V_Random random;
    // The vector is filled completely before any address is taken, since a later reallocation
    // would leave the list pointing at freed memory.
    std::vector<Item> items;
    for (int32_t i = 0; i < 1000; ++i)
        items.push_back({static_cast<int32_t>(random.GetInteger(50)), i});
    V_PointerList<Item> list;
    // A thousand elements need 16 blocks of 64, so the sort has to work across block borders.
    list.Init(64, 64);
    std::vector<V_PointerList<Item>::Node*> handles;
    for (Item& item : items)
        handles.push_back(list.AddTail(&item));
    // This places the cursor on the second element, which it must still refer to once sorting has
    // moved that element elsewhere in the order.
    list.GetFirst();
    list.GetNext();
    list.Sort(true);
    EXPECT_EQ(list.GetElement(list.GetIterator()), &items[1]);

    std::vector<Item> expected = items;
    std::stable_sort(expected.begin(), expected.end());
    EXPECT_EQ(Tags(Contents(list)), Tags(expected));
    // A handle taken before the sort must still give the same element, so sorting may change the
    // links between nodes but not which element a node holds.
    for (size_t i = 0; i < items.size(); ++i)
        ASSERT_EQ(list.GetElement(handles[i]), &items[i]);
    // The chain is consistent backwards too.
    V_PointerList<Item>::Node* node = nullptr;
    size_t count = 0;
    for (Item* item = list.GetTail(node); item; item = list.GetPrevNode(node, node))
        ++count;
    EXPECT_EQ(count, items.size());
}

TEST(V_PointerList, SortOfNoneOrOneElementDoesNothing)
{
    V_PointerList<Item> list;
    list.Sort(true);
    Item a{1, 0};
    list.AddTail(&a);
    list.Sort(false);
    EXPECT_EQ(list.GetFirst(), &a);
}

TEST(V_PointerList, IsSortedChecksEveryNeighbourNotOnlyTheHead)
{
    // The first pair, 1 and 3, is in ascending order and only the second pair breaks it, so a
    // check that stopped at the head would wrongly accept the list.
    std::vector<Item> items = MakeItems({1, 3, 2});
    V_PointerList<Item> list;
    Fill(list, items);
    EXPECT_FALSE(list.IsSorted(true));
    EXPECT_FALSE(list.IsSorted(false));
    list.Sort(false);
    EXPECT_TRUE(list.IsSorted(false));
}

TEST(V_PointerList, BinarySearchFindsEveryElementAndNothingElse)
{
    for (bool ascending : {true, false})
        for (int32_t size : {0, 1, 2, 3, 5, 8, 17})
        {
            SCOPED_TRACE(testing::Message() << "size " << size << " ascending " << ascending);
            std::vector<Item> items;
            // Keys are the even numbers from 0 to 2 * (size - 1), in the direction under test. For
            // size 3 they are 0, 2, 4, and the probes from -1 to 6 cover each gap and both ends.
            for (int32_t i = 0; i < size; ++i)
                items.push_back({ascending ? 2 * i : 2 * (size - 1 - i), i});
            for (bool withCompare : {false, true})
            {
                V_PointerList<Item> list;
                if (withCompare)
                    list.SetCompareFunc(CompareKeys);
                Fill(list, items);
                for (int32_t key = -1; key <= 2 * size; ++key)
                {
                    const Item probe{key, -1};
                    // This node belongs to no list. Starting from it shows that a failed search
                    // overwrites the handle with the invalid one instead of leaving the old value.
                    V_PointerList<Item>::Node stale;
                    V_PointerList<Item>::Node* found = &stale;
                    const bool present = key >= 0 && key % 2 == 0 && key < 2 * size;
                    ASSERT_EQ(list.FindSorted(&probe, ascending, found), present) << "key " << key;
                    if (present)
                        EXPECT_EQ(list.GetElement(found)->key, key);
                    else
                        EXPECT_EQ(found, V_INVALID_HANDLE);
                }
            }
        }
}

TEST(V_PointerList, CopyTakesOneBlockOfTheSourcesSizeAndNoCompareFunction)
{
    std::vector<Item> items(300, Item{1, 0});
    V_PointerList<Item> source;
    // With these sizes 300 elements take ten blocks in the source, 16 + 9 * 32 = 304 nodes, while
    // the copy gets a single block of exactly 300.
    source.Init(16, 32);
    source.SetCompareFunc(CompareKeys);
    Fill(source, items);

    V_PointerList<Item> copy;
    Item other{2, 0};
    // An element already in the destination must be gone afterwards: the size is 300, not 301, and
    // the head is the source's first item.
    copy.AddTail(&other);
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetSize(), 300u);
    EXPECT_EQ(copy.GetNumBlocks(), 1u);
    // The block really holds 300 nodes, whatever the initial size says afterwards.
    EXPECT_EQ(copy.GetMemoryUsage(), 172u + 12 + 12 * 300);
    EXPECT_EQ(copy.GetInitialSize(), 16u);
    EXPECT_EQ(copy.GetGrowSize(), 32u);
    EXPECT_EQ(copy.GetCompareFunc(), nullptr);
    EXPECT_EQ(copy.GetFirst(), &items[0]);

    V_PointerList<Item> assigned;
    assigned = source;
    EXPECT_EQ(assigned.GetSize(), 300u);
}

TEST(V_PointerList, NextAfterAnElementMovesTheCursorThere)
{
    std::vector<Item> items = MakeItems({1, 2, 3});
    V_PointerList<Item> list;
    Fill(list, items);
    // The cursor starts out unset; GetNextAfter looks up the given element and leaves the cursor
    // on its successor, so the following GetNext yields the third item.
    EXPECT_EQ(list.GetNextAfter(&items[0]), &items[1]);
    EXPECT_EQ(list.GetNext(), &items[2]);
    EXPECT_EQ(list.GetNextAfter(&items[2]), nullptr);
}

TEST(V_PointerList, FreeAllKeepsSizesAndNameButDropsBlocksAndCompareFunction)
{
    V_PointerList<Item> list;
    list.Init(8, 4);
    list.SetName(u"Selection");
    list.SetCompareFunc(CompareKeys);
    Item a{1, 0};
    list.AddTail(&a);
    list.FreeAll();
    EXPECT_EQ(list.GetNumBlocks(), 0u);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetCompareFunc(), nullptr);
    EXPECT_EQ(list.GetInitialSize(), 8u);
    EXPECT_EQ(std::u16string(list.GetName()), u"Selection");
    // Reset raises an initial size of zero to one, just as Init does.
    list.Reset(0, 2);
    EXPECT_EQ(list.GetInitialSize(), 1u);
    EXPECT_EQ(list.GetGrowSize(), 2u);
}

TEST(V_PointerList, ElementsWithoutTheirOwnOrderNeedACompareFunction)
{
    // A type without comparison operators can still be held in the list; only ordering it calls
    // for a compare function.
    struct Plain
    {
        int32_t key;
    };
    Plain a{2}, b{1};
    V_PointerList<Plain> list;
    list.AddTail(&a);
    VorneTest::ExpectAssertion(u"m_pCompareFunc");
    list.InsertSorted(&b, true);
    list.SetCompareFunc([](const Plain* x, const Plain* y) { return x->key - y->key; });
    // Emptying the list keeps the compare function and makes the final check independent of what
    // the failed insertion left behind.
    list.RemoveAll();
    list.InsertSorted(&a, true);
    list.InsertSorted(&b, true);
    EXPECT_EQ(list.GetFirst(), &b);
}
