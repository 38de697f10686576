/*
 * Exercises a pool that lends out objects owned by the caller. Init sets the size, AddToPool
 * enters that many objects, and only then may Acquire hand out an object together with its node.
 * Release or RemovePtr gives one back, and RemoveAll gives back those in use. The objects in use
 * form a chain with a cursor, which can be walked, sorted and searched.
 */
#include "V_Standard/containers/V_PoolList.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>
#include <vector>

using VorneTest::ExpectAssertion;

namespace
{
struct Object
{
    int32_t id = 0;
    bool operator<(const Object& o) const { return id < o.id; }
    bool operator==(const Object& o) const { return id == o.id; }
};

class PoolOfThree : public testing::Test
{
protected:
    // The pool has to be filled to the size given to Init before anything is acquired, so the
    // fixture enters all three objects here.
    void SetUp() override
    {
        m_Pool.Init(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            m_Objects[i].id = i;
            ASSERT_TRUE(m_Pool.AddToPool(&m_Objects[i]));
        }
    }
    // Declared before the pool, and so destroyed after it, because the pool holds pointers to
    // these objects.
    Object m_Objects[3];
    V_PoolList<Object> m_Pool;
};
} // namespace

TEST_F(PoolOfThree, HandsOutItsObjectsAndRefusesTheOneTooMany)
{
    V_PoolList<Object>::Node* nodes[4] = {};
    std::vector<Object*> got;
    for (auto*& node : nodes)
        got.push_back(m_Pool.Acquire(node));
    // The last object entered is the first handed out.
    EXPECT_EQ(got[0], &m_Objects[2]);
    EXPECT_EQ(got[1], &m_Objects[1]);
    EXPECT_EQ(got[2], &m_Objects[0]);
    EXPECT_EQ(got[3], nullptr);
    EXPECT_EQ(nodes[3], V_INVALID_HANDLE);
    EXPECT_EQ(m_Pool.GetUsedSize(), 3u);

    // Releasing the middle object makes it the only free one, so the next Acquire must return the
    // same object with the same node.
    m_Pool.Release(nodes[1]);
    V_PoolList<Object>::Node* again = nullptr;
    EXPECT_EQ(m_Pool.Acquire(again), got[1]);
    EXPECT_EQ(again, nodes[1]);
    EXPECT_EQ(m_Pool.GetElement(again), got[1]);
}

TEST_F(PoolOfThree, AddingBeyondThePoolSizeChangesNothing)
{
    Object extra;
    EXPECT_FALSE(m_Pool.AddToPool(&extra));
    EXPECT_EQ(m_Pool.GetPoolSize(), 3u);
}

TEST(V_PoolList, AcquiringFromAPartlyFilledPoolIsReported)
{
    V_PoolList<Object> pool;
    Object one;
    pool.Init(2);
    pool.AddToPool(&one);
    V_PoolList<Object>::Node* node = nullptr;
    // One object in a pool of two leaves the fill index at 1, short of the pool size.
    ExpectAssertion(u"m_NextPoolIndex == m_PoolSize");
    pool.Acquire(node);
}

TEST_F(PoolOfThree, UsedChainListsNewestFirstOrInActivationOrderAtTheTail)
{
    struct Case
    {
        bool atTail;
        std::vector<int32_t> order;
    };
    // Objects are acquired in the order 2, 1, 0. Linking each at the head lists them as 0, 1, 2;
    // linking at the tail keeps the order of acquisition.
    for (const Case& c : {Case{false, {0, 1, 2}}, Case{true, {2, 1, 0}}})
    {
        m_Pool.RemoveAll();
        V_PoolList<Object>::Node* node = nullptr;
        for (int i = 0; i < 3; ++i)
            m_Pool.Acquire(node, c.atTail);
        std::vector<int32_t> ids;
        for (Object* o = m_Pool.GetFirst(); o; o = m_Pool.GetNext())
            ids.push_back(o->id);
        EXPECT_EQ(ids, c.order);
    }
}

TEST_F(PoolOfThree, ReleasingTheCursorsNodeMovesTheCursorOn)
{
    V_PoolList<Object>::Node* nodes[3] = {};
    for (auto*& node : nodes)
        m_Pool.Acquire(node);
    V_PoolList<Object>::Node* head = nullptr;
    m_Pool.GetHead(head);
    // Without the tail argument a new node goes to the head, so the last one acquired leads the
    // chain.
    EXPECT_EQ(head, nodes[2]);
    m_Pool.Release(head);
    EXPECT_EQ(m_Pool.GetIterator(), nodes[1]);
    // The first acquired holds the last object entered; the released head held the first.
    EXPECT_EQ(m_Pool.RemovePtr(&m_Objects[2]), nodes[0]);
    // This object went back with the released head, so it is no longer in the used chain and null
    // is returned.
    EXPECT_EQ(m_Pool.RemovePtr(&m_Objects[0]), nullptr);
    EXPECT_EQ(m_Pool.GetUsedSize(), 1u);
}

TEST_F(PoolOfThree, RemoveAllFreesEveryObjectAndStartsAgainFromTheLastNode)
{
    V_PoolList<Object>::Node* node = nullptr;
    m_Pool.Acquire(node);
    m_Pool.Acquire(node);
    m_Pool.RemoveAll();
    EXPECT_EQ(m_Pool.GetUsedSize(), 0u);
    EXPECT_EQ(m_Pool.GetFirst(), nullptr);
    for (int32_t expected : {2, 1, 0})
        EXPECT_EQ(m_Pool.Acquire(node)->id, expected);
}

TEST_F(PoolOfThree, SortAndBinarySearchWorkOnTheUsedChain)
{
    V_PoolList<Object>::Node* node = nullptr;
    for (int i = 0; i < 3; ++i)
        m_Pool.Acquire(node);
    m_Pool.Sort(true);
    std::vector<int32_t> ids;
    for (Object* o = m_Pool.GetFirst(); o; o = m_Pool.GetNext())
        ids.push_back(o->id);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2}));
    const Object key{1};
    // The search must be given the same direction as the sort. The key matches by id alone, so
    // what comes back is the node of the pool's own object.
    ASSERT_TRUE(m_Pool.FindSorted(&key, node, true));
    EXPECT_EQ(m_Pool.GetElement(node), &m_Objects[1]);
}
