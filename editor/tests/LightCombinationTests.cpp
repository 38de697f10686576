// The lit objects' light combinations and their batches, on the headless device of eight lights.

#include "ScriptedMessageBoxes.h"

#include "editor/lights/Editor_LitObjectDrawer.h"

#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <vector>

namespace
{
// Appends the ids in the order given, without sorting. The count is both the next free index and
// the length, so it has to start at zero in a fresh Editor_LightCombinationData.
Editor_LightCombinationData CombinationData(std::initializer_list<uint16_t> lights)
{
    Editor_LightCombinationData data;
    for (uint16_t light : lights)
        data.m_LightIDs[data.m_NumberOfLights++] = light;
    return data;
}

// A combination of the lights, made in place (combinations are not copied).
struct Combination : Editor_LightCombination
{
    Combination(std::initializer_list<uint16_t> lights) { Init(CombinationData(lights)); }
};

// Copies the ids out in list order, so that an expectation compares plain values and also pins the
// order in which the lists were filled.
std::vector<std::vector<uint16_t>> CombinationLights(V_PointerList<Editor_LightCombination>& list)
{
    std::vector<std::vector<uint16_t>> sets;
    for (auto* hNode = list.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        std::vector<uint16_t> lights;
        for (uint32_t i = 0; i < hNode->element->GetNumLights(); ++i)
            lights.push_back(hNode->element->GetLightID(i));
        sets.push_back(lights);
    }
    return sets;
}

class LitObjectBatches : public V_RasterizerTest::RasterizerFixture
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        // The combinations and the batches without a document: nothing here draws.
        ASSERT_TRUE(m_Drawer.Editor_LightCombinationManager::Init());
        ASSERT_TRUE(m_Drawer.GetBatchManager().Init(&m_Switches));
        // The device sets the number of slots here; the batch tests then write
        // m_MaxLightsPerLeafNode themselves to force smaller batches.
        ASSERT_EQ(m_Drawer.GetMaxActiveLights(), 8u);
    }
    // Undoes SetUp in reverse: the drawer goes first, while the rasterizer of the base fixture is
    // still up.
    void TearDown() override
    {
        m_Drawer.Shutdown();
        RasterizerFixture::TearDown();
    }

    // Lights that are already known give back the existing handle and add a reference, so a
    // repeated call does not make a second combination.
    V_LightCombinationHandle Add(std::initializer_list<uint16_t> lights)
    {
        return m_Drawer.AddLightCombination(CombinationData(lights));
    }

    // Each batch as its lights and its combinations' handles.
    struct Batch
    {
        // The lights are a vector because their order is part of the expectation. The handles are
        // a set, so the order in which a batch took its combinations does not matter.
        std::vector<uint16_t> lights;
        std::set<V_LightCombinationHandle> handles;
        bool operator==(const Batch&) const = default;
    };
    std::vector<Batch> Batches()
    {
        std::vector<Batch> batches;
        auto& list = m_Drawer.GetBatchManager().m_Batches;
        for (auto* hBatch = list.GetHeadNode(); hBatch != nullptr; hBatch = hBatch->next)
        {
            Batch batch;
            for (auto* hNode = hBatch->element.m_LightIDs.GetHeadNode(); hNode; hNode = hNode->next)
                batch.lights.push_back(hNode->element);
            for (auto* hNode = hBatch->element.m_LightCombinations.GetHeadNode(); hNode; hNode = hNode->next)
                batch.handles.insert(hNode->element);
            batches.push_back(batch);
        }
        return batches;
    }

    // Declared before the drawer, whose batch manager is given its address, so that it is
    // destroyed after the drawer.
    V_LitLeafNodeDrawer m_Switches;
    Editor_LitObjectDrawer m_Drawer;
};
} // namespace

TEST(Editor_LightCombination, ChildrenOrderEqualityAndOverlaps)
{
    const struct
    {
        std::initializer_list<uint16_t> child;
        std::initializer_list<uint16_t> parent;
        bool isChild;
    } children[] = {
        {{3, 7}, {1, 3, 7, 9}, true},
        {{3, 8}, {1, 3, 7, 9}, false},
        {{}, {1, 3, 7, 9}, true},
        {{3, 7}, {3, 7}, true},
        {{7, 3}, {3, 7, 9}, true},
    };
    // Both directions of the same question must agree. {3, 8} fails because 8 is missing from the
    // parent, {7, 3} passes because order does not count, and the empty set and an equal set both
    // count as children.
    for (const auto& c : children)
    {
        const Combination child(c.child);
        const Combination parent(c.parent);
        EXPECT_EQ(child.IsParentCombination(&parent), c.isChild);
        EXPECT_EQ(parent.IsChildCombination(&child), c.isChild);
    }

    // The number of lights decides first and the ids break ties: {5} comes before {1, 2} although
    // 5 is the larger id, and {1, 2} comes before {1, 3}.
    const struct
    {
        std::initializer_list<uint16_t> a;
        std::initializer_list<uint16_t> b;
        bool less;
        bool equal;
    } orders[] = {
        {{5}, {1, 2}, true, false},
        {{1, 2}, {1, 3}, true, false},
        {{1, 3}, {1, 2}, false, false},
        {{1, 2}, {1, 2}, false, true},
        {{1, 2}, {1, 2, 3}, true, false},
    };
    for (const auto& o : orders)
    {
        EXPECT_EQ(Combination(o.a) < Combination(o.b), o.less);
        EXPECT_EQ(Combination(o.a) == Combination(o.b), o.equal);
    }
    // The slots past the count are not compared.
    Editor_LightCombinationData stale = CombinationData({1, 2});
    // With a count of 2, index 5 lies beyond the lights in use, so the 77 must not make the two
    // combinations differ.
    stale.m_LightIDs[5] = 77;
    Editor_LightCombination withStale;
    withStale.Init(stale);
    EXPECT_TRUE(withStale == Combination({1, 2}));

    Combination candidates[] = {Combination({1}), Combination({2}), Combination({1, 2}), Combination({1, 2, 3})};
    V_PointerList<Editor_LightCombination> unbatched;
    unbatched.Init(8, 8);
    for (Combination& candidate : candidates)
        unbatched.AddTail(&candidate);
    Editor_LightCombination& pair = candidates[2];
    // The children are built before the overlaps, because the overlap list depends on them: a
    // combination with no children gets no overlaps.
    pair.BuildChildList(&unbatched);
    pair.BuildOverlapList(&unbatched);
    using Sets = std::vector<std::vector<uint16_t>>;
    // {1, 2} does not list itself, although an equal set passes the child test above. {1, 2, 3} is
    // left out because light 3 is not in the pair.
    EXPECT_EQ(CombinationLights(pair.m_ChildCombinations), (Sets{{1}, {2}}));
    EXPECT_EQ(CombinationLights(pair.m_OverlappingCombinations), (Sets{{1}, {2}, {1, 2, 3}}));
    // Without children nothing overlaps.
    candidates[0].BuildChildList(&unbatched);
    // {1} shares its light with {1, 2} and {1, 2, 3}, yet its overlap list stays empty because it
    // has no children.
    candidates[0].BuildOverlapList(&unbatched);
    EXPECT_EQ(candidates[0].m_ChildCombinations.GetSize(), 0u);
    EXPECT_EQ(candidates[0].m_OverlappingCombinations.GetSize(), 0u);

    // New data empties both lists and the use count.
    pair.m_NumReferences = 3;
    pair.m_DoesNotFit = 1;
    pair.Init(CombinationData({4}));
    EXPECT_EQ(pair.m_ChildCombinations.GetSize(), 0u);
    EXPECT_EQ(pair.m_OverlappingCombinations.GetSize(), 0u);
    EXPECT_EQ(pair.m_NumReferences, 0);
    EXPECT_EQ(pair.m_DoesNotFit, 0);
    EXPECT_EQ(pair.GetLightID(0), 4u);
    // The expected assertion is announced before the call that raises it. Index 1 equals the count
    // of the new data, so it is already out of range and the call answers 0xFFFF.
    VorneTest::ExpectAssertion(u"lightIndex < m_LightCombinationData.m_NumberOfLights");
    EXPECT_EQ(pair.GetLightID(1), 0xFFFFu);
}

TEST_F(LitObjectBatches, ObjectsWithTheSameLightsShareOneCombination)
{
    const V_LightCombinationHandle hFirst = Add({2, 5});
    EXPECT_EQ(Add({2, 5}), hFirst);
    EXPECT_EQ(m_Drawer.GetLightCombination(hFirst)->m_NumReferences, 2);
    // Being a subset of {2, 5} is not enough to share: {2} becomes a combination of its own, which
    // makes two after three calls.
    EXPECT_NE(Add({2}), hFirst);
    EXPECT_EQ(m_Drawer.GetNumCombinations(), 2u);
    VorneTest::ExpectAssertion(u"hLightCombination != V_INVALID_HANDLE");
    EXPECT_EQ(m_Drawer.GetLightCombination(V_INVALID_HANDLE), nullptr);
}

TEST_F(LitObjectBatches, BatchesTakeTheMostLightsWithTheFewestOverlapsFirst)
{
    const V_LightCombinationHandle hOne = Add({1});
    const V_LightCombinationHandle hTwo = Add({2});
    const V_LightCombinationHandle hPair = Add({1, 2});
    const V_LightCombinationHandle hOther = Add({3, 4});
    std::vector<V_LightCombinationHandle> order;
    // A handle is the list node itself, so walking the list yields the handles directly.
    for (auto* hNode = m_Drawer.m_LightCombinations.GetHeadNode(); hNode; hNode = hNode->next)
        order.push_back(hNode);
    EXPECT_EQ(order, (std::vector<V_LightCombinationHandle>{hOne, hTwo, hPair, hOther}));

    const struct
    {
        uint32_t slots;
        std::vector<Batch> batches;
    } cases[] = {
        {8, {{{1, 2, 3, 4}, {hOne, hTwo, hPair, hOther}}}},
        // {3, 4} has no overlaps and goes first; {1, 2} then takes its children along.
        {2, {{{3, 4}, {hOther}}, {{1, 2}, {hPair, hOne, hTwo}}}},
    };
    for (const auto& c : cases)
    {
        // The same four combinations are batched again for each slot count. BuildBatches has to
        // replace the earlier result, since the second case expects its own two batches and
        // nothing left from the first.
        m_Drawer.m_MaxLightsPerLeafNode = c.slots;
        m_Drawer.BuildBatches(&m_Drawer.GetBatchManager());
        EXPECT_EQ(Batches(), c.batches) << c.slots << " slots";
    }
}

TEST_F(LitObjectBatches, ACombinationThatDoesNotFitWaitsForALaterBatch)
{
    // {1, 2, 3} uses three of the four slots. Adding {4, 5} would need five, while adding {6}
    // needs exactly four. The combination passed over must still come out, in the second batch.
    m_Drawer.m_MaxLightsPerLeafNode = 4;
    const V_LightCombinationHandle hWide = Add({1, 2, 3});
    const V_LightCombinationHandle hPair = Add({4, 5});
    const V_LightCombinationHandle hSingle = Add({6});
    m_Drawer.BuildBatches(&m_Drawer.GetBatchManager());
    // After {1, 2, 3} one slot is left: {4, 5} cannot have it, {6} can.
    EXPECT_EQ(Batches(), (std::vector<Batch>{{{1, 2, 3, 6}, {hWide, hSingle}}, {{4, 5}, {hPair}}}));
}
