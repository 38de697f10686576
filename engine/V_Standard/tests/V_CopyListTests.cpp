/*
 * Checks a list that keeps copies of its values inside nodes, which it takes from blocks and
 * reuses. Counted tallies its constructions and destructions, which shows that a value lives as
 * long as its block and not as long as its place in the list. Tags reads a list from head to tail,
 * so order is compared by tag while ByKey sorts by key alone; that makes the order of equal keys
 * visible. Later tests cover copying, a reported misuse, and refills from emptied nodes.
 */
#include "V_Standard/containers/V_CopyList.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>
#include <vector>

using VorneTest::ExpectAssertion;

namespace
{
// Counts its constructions and destructions to show when a copy list builds and destroys values.
struct Counted
{
    // Shared by all Counted objects of the program, so a test that reads the tallies resets them
    // first. Temporaries passed to the list count as well.
    static inline int constructed = 0;
    static inline int destroyed = 0;
    int32_t key = 0;
    int32_t tag = 0;
    Counted() { ++constructed; }
    Counted(int32_t k, int32_t t) : key(k), tag(t) { ++constructed; }
    Counted(const Counted& o) : key(o.key), tag(o.tag) { ++constructed; }
    // Assignment begins and ends no object, so neither tally moves when a value is assigned over
    // an older one.
    Counted& operator=(const Counted&) = default;
    ~Counted() { ++destroyed; }
    bool operator==(const Counted& o) const { return key == o.key && tag == o.tag; }
};

// Ignores the tag, so values with the same key count as equal. The plain subtraction needs keys
// whose difference fits in int32_t, as the small ones here do.
int32_t ByKey(const Counted* a, const Counted* b)
{
    return a->key - b->key;
}

// GetHead sets the cursor node and GetNextNode moves it on. A null value ends the loop, so an
// empty list gives an empty vector.
std::vector<int32_t> Tags(V_CopyList<Counted>& list)
{
    std::vector<int32_t> tags;
    V_CopyList<Counted>::Node* node = nullptr;
    for (Counted* value = list.GetHead(node); value; value = list.GetNextNode(node))
        tags.push_back(value->tag);
    return tags;
}
} // namespace

TEST(V_CopyList, ValuesAreBuiltPerNodeAndDestroyedOnlyWithTheirBlock)
{
    Counted::constructed = Counted::destroyed = 0;
    {
        V_CopyList<Counted> list;
        list.Init(4, 4);
        auto* h = list.AddTail(Counted{1, 1});
        list.AddTail(Counted{2, 2});
        // Read after both adds, because the Counted arguments are temporaries whose own
        // destruction has already been tallied.
        const int destroyedBefore = Counted::destroyed;
        EXPECT_EQ(list.Remove(h), 1u);
        list.Clear();
        EXPECT_EQ(Counted::destroyed, destroyedBefore) << "removing destroys nothing";
        // The removed value stays in its free node until the block goes.
        EXPECT_EQ(h->element.key, 1);
        list.FreeAll();
        // The block has four nodes and the list used two of them, yet four values are destroyed:
        // the unused nodes held values too.
        EXPECT_EQ(Counted::destroyed, destroyedBefore + 4);
        list.AddTail(Counted{3, 3});
    }
    // Compared outside the scope, once the list's destructor has released the block that the last
    // AddTail made after FreeAll.
    EXPECT_EQ(Counted::constructed, Counted::destroyed);
}

TEST(V_CopyList, FindCopiesTheValueAndPlacesTheCursor)
{
    V_CopyList<Counted> list;
    list.AddTail(Counted{1, 1});
    list.AddTail(Counted{2, 2});
    Counted found;
    auto* node = list.Find(Counted{2, 2}, found);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(found.key, 2);
    EXPECT_EQ(list.GetIterator(), node);
    // The key is present but the tag differs, so this miss shows that Find compares whole values
    // with operator== and not just keys.
    EXPECT_EQ(list.Find(Counted{2, 9}), nullptr);
}

TEST(V_CopyList, RemoveHeadHandsOutTheValueUntilEmpty)
{
    V_CopyList<Counted> list;
    list.AddTail(Counted{1, 1});
    list.AddHead(Counted{0, 0});
    Counted out;
    ASSERT_TRUE(list.RemoveHead(out));
    EXPECT_EQ(out.tag, 0);
    EXPECT_TRUE(list.RemoveHead());
    EXPECT_FALSE(list.RemoveHead(out));
    EXPECT_EQ(list.GetFirst(), nullptr);
}

TEST(V_CopyList, SortedInsertionSearchAndSortKeepEqualValuesInOrder)
{
    V_CopyList<Counted> list;
    list.SetCompareFunc(ByKey);
    // The tag is the position in this array: key 1 has tags 1 and 4, key 3 has tag 3, key 5 has
    // tags 0, 2 and 5. Sorting upwards must therefore give 1 4 3 0 2 5.
    const int32_t keys[] = {5, 1, 5, 3, 1, 5};
    for (int32_t i = 0; i < 6; ++i)
        list.AddTail(Counted{keys[i], i});
    list.Sort(true);
    EXPECT_EQ(Tags(list), (std::vector<int32_t>{1, 4, 3, 0, 2, 5}));
    list.InsertSorted(Counted{3, 9}, true);
    EXPECT_EQ(Tags(list), (std::vector<int32_t>{1, 4, 3, 9, 0, 2, 5}));
    // Sorting downwards is not a reversal: the keys turn round, but equal ones keep their order,
    // so 3 still stands before 9 and 0 before 2 and 5.
    list.Sort(false);
    EXPECT_EQ(Tags(list), (std::vector<int32_t>{0, 2, 5, 3, 9, 1, 4}));

    V_CopyList<Counted>::Node* node = nullptr;
    // The direction passed must be the one the list is sorted in, downwards since the last Sort.
    // Tags 3 and 9 share key 3, so the key alone is checked.
    EXPECT_TRUE(list.FindSorted(Counted{3, -1}, false, node));
    EXPECT_EQ(list.GetElement(node)->key, 3);
    EXPECT_FALSE(list.FindSorted(Counted{4, -1}, false, node));
    EXPECT_EQ(node, nullptr);
}

TEST(V_CopyList, CopyAndAssignmentDuplicateTheValues)
{
    V_CopyList<Counted> source;
    source.Init(2, 2);
    for (int32_t i = 0; i < 5; ++i)
        source.AddTail(Counted{i, i});
    V_CopyList<Counted> copy(source);
    // Changed after the copy was made, so the copy must still show tag 0, while the list assigned
    // further down must show 42.
    source.GetFirst()->tag = 42;
    EXPECT_EQ(Tags(copy), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // The source grew in blocks of two, but the copy takes its five values into a single block.
    // The initial size of 2 is carried over all the same.
    EXPECT_EQ(copy.GetNumBlocks(), 1u);
    EXPECT_EQ(copy.GetInitialSize(), 2u);
    V_CopyList<Counted> assigned;
    assigned.Assign(source);
    EXPECT_EQ(assigned.GetFirst()->tag, 42);
}

TEST(V_CopyList, InsertBeforeWithoutATargetIsReported)
{
    V_CopyList<Counted> list;
    // The report has to be announced before the call that raises it.
    ExpectAssertion(u"hTarget");
    EXPECT_EQ(list.InsertBefore(Counted{1, 1}, nullptr), V_INVALID_HANDLE);
    EXPECT_TRUE(list.IsEmpty());
}

// Emptying hands every node back at once; refills and removals must find the chains whole, whether the free nodes
// were used up, partly left or never made.
TEST(V_CopyList, EmptiedNodesServeRefillsWithoutGrowing)
{
    struct Case
    {
        uint32_t filled;
        uint32_t blockSize;
    };
    // Nothing filled, a block partly used, one exactly full, three blocks with a single node used
    // in the last (4 + 4 + 1), and blocks of one node.
    for (const Case c : {Case{0, 4}, Case{3, 4}, Case{4, 4}, Case{9, 4}, Case{1, 1}})
    {
        V_CopyList<Counted> list;
        list.Init(c.blockSize, c.blockSize);
        // The first round makes the blocks; the later ones must manage with the nodes that Clear
        // and the removals gave back.
        for (int round = 0; round < 3; ++round)
        {
            std::vector<int32_t> expected;
            for (uint32_t i = 0; i < c.filled; ++i)
            {
                // The tag carries the round, for example 201 for index 1 in round 2, so a value
                // left over in a reused node cannot pass for the new one.
                list.AddTail(Counted{static_cast<int32_t>(i), round * 100 + static_cast<int32_t>(i)});
                expected.push_back(round * 100 + static_cast<int32_t>(i));
            }
            const uint32_t blocks = list.GetNumBlocks();
            EXPECT_EQ(Tags(list), expected) << c.filled << " in blocks of " << c.blockSize << ", round " << round;
            // Rounds up to whole blocks: 9 values in blocks of 4 give (9 + 3) / 4 = 3. A list that
            // was never filled must not have made a block.
            if (round > 0)
                EXPECT_EQ(blocks, c.filled == 0 ? 0u : (c.filled + c.blockSize - 1) / c.blockSize)
                    << c.filled << " in blocks of " << c.blockSize << ": refills take the emptied nodes";
            if (c.filled > 2)
            {
                // A removal inside and at both ends walks the links both ways.
                list.Remove(list.GetHeadNode()->next);
                list.RemoveHead();
                list.Remove(list.GetTailNode());
                // Repeats the three removals in the same order: second, first, last. Nine values
                // keep tags 2 to 7 of the round, and three values leave nothing.
                expected.erase(expected.begin() + 1);
                expected.erase(expected.begin());
                expected.pop_back();
                EXPECT_EQ(Tags(list), expected) << c.filled << " in blocks of " << c.blockSize;
            }
            list.Clear();
            EXPECT_TRUE(list.IsEmpty());
            EXPECT_EQ(list.GetSize(), 0u);
            EXPECT_EQ(list.GetHeadNode(), nullptr);
        }
    }
}
