#include "ScriptedMessageBoxes.h"

#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Terrain/lit/V_LightCombinationManager.h"
#include "V_Terrain/lit/V_LitLeafNodeBatch.h"
#include "V_Terrain/lit/V_LitLeafNodeDrawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <vector>

namespace
{
using V_RasterizerTest::RasterizerFixture;

V_LightCombinationData Data(std::initializer_list<uint16_t> lights)
{
    V_LightCombinationData data;
    for (uint16_t light : lights)
        data.m_LightIDs[data.m_NumberOfLights++] = light;
    return data;
}

template <typename T> std::vector<T> Elements(V_CopyList<T>& list)
{
    std::vector<T> values;
    typename V_CopyList<T>::Node* hNode = nullptr;
    for (T* pValue = list.GetHead(hNode); pValue; pValue = list.GetNextNode(hNode))
        values.push_back(*pValue);
    return values;
}

// A combination manager and a batch manager of one drawer, on a device of eight lights.
class V_LightCombinationTest : public RasterizerFixture
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        ASSERT_EQ(V_Rasterizer::GetMaxActiveLightsSupported(), 8u);
        ASSERT_TRUE(m_Manager.Init(16));
        ASSERT_TRUE(m_Batches.Init(&m_Drawer));
    }
    void TearDown() override
    {
        m_Batches.Shutdown();
        m_Manager.Shutdown();
        RasterizerFixture::TearDown();
    }

    V_LightCombinationHandle Add(std::initializer_list<uint16_t> lights)
    {
        return m_Manager.FindOrCreateCombination(Data(lights));
    }
    std::vector<uint16_t> BatchLights(uint32_t batch)
    {
        V_LitLeafNodeBatchHandle hBatch = nullptr;
        m_Batches.m_Batches.GetHead(hBatch);
        for (uint32_t i = 0; i < batch; ++i)
            m_Batches.m_Batches.GetNextNode(hBatch);
        return Elements(m_Batches.GetBatch(hBatch)->m_LightIDs);
    }

    V_LitLeafNodeDrawer m_Drawer;
    V_LightCombinationManager m_Manager;
    V_LitLeafNodeBatchManager m_Batches;
};
} // namespace

// The list stays sorted: fewer lights first, then the first differing identifier; equal sets share one combination.
TEST_F(V_LightCombinationTest, CombinationsAreSharedAndOrdered)
{
    const V_LightCombinationHandle hOneTwo = Add({1, 2});
    const V_LightCombinationHandle hThree = Add({3});
    const V_LightCombinationHandle hTwoThree = Add({2, 3});
    const V_LightCombinationHandle hOneThree = Add({1, 3});
    EXPECT_EQ(Add({1, 2}), hOneTwo);
    EXPECT_EQ(m_Manager.GetCombination(hOneTwo)->m_NumReferences, 2);
    EXPECT_EQ(m_Manager.GetCombination(hThree)->m_NumReferences, 1);
    ASSERT_EQ(m_Manager.GetNumCombinations(), 4u);
    std::vector<V_LightCombinationHandle> order;
    V_LightCombinationHandle hNode = nullptr;
    for (V_LightCombination* pCombination = m_Manager.m_LightCombinations.GetHead(hNode); pCombination;
         pCombination = m_Manager.m_LightCombinations.GetNextNode(hNode))
        order.push_back(hNode);
    EXPECT_EQ(order, (std::vector<V_LightCombinationHandle>{hThree, hOneTwo, hOneThree, hTwoThree}));

    // Subsets, the empty set included.
    V_LightCombination* pOneTwo = m_Manager.GetCombination(hOneTwo);
    EXPECT_TRUE(pOneTwo->IsChildCombination(m_Manager.GetCombination(hOneTwo)));
    EXPECT_FALSE(pOneTwo->IsChildCombination(m_Manager.GetCombination(hOneThree)));
    V_LightCombination empty;
    EXPECT_TRUE(pOneTwo->IsChildCombination(&empty));
    EXPECT_TRUE(empty.IsParentCombination(pOneTwo));

    VorneTest::ExpectAssertion(u"lightIndex < m_LightCombinationData.m_NumberOfLights");
    EXPECT_EQ(pOneTwo->GetLightID(2), 0xFFFF);

    // A new frame starts empty.
    m_Manager.Clear();
    EXPECT_EQ(m_Manager.GetNumCombinations(), 0u);
}

// Eight device lights: the largest set with its child, the child picked again from the candidates to no effect,
// then the set of three that fills the batch exactly; the last light goes into a second batch.
TEST_F(V_LightCombinationTest, EightLightsMakeTwoBatches)
{
    const V_LightCombinationHandle hFive = Add({1, 2, 3, 4, 5});
    const V_LightCombinationHandle hTwo = Add({1, 2});
    const V_LightCombinationHandle hThree = Add({6, 7, 8});
    const V_LightCombinationHandle hNine = Add({9});
    m_Manager.BuildBatches(&m_Batches);
    ASSERT_EQ(m_Batches.GetNumBatches(), 2u);
    EXPECT_EQ(BatchLights(0), (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(BatchLights(1), (std::vector<uint16_t>{9}));
    V_LitLeafNodeBatchHandle hFirst = nullptr;
    V_LitLeafNodeBatch* pFirst = m_Batches.m_Batches.GetHead(hFirst);
    for (V_LightCombinationHandle h : {hFive, hTwo, hThree})
        EXPECT_TRUE(pFirst->HasLightCombination(h));
    EXPECT_FALSE(pFirst->HasLightCombination(hNine));
    EXPECT_EQ(pFirst->m_LightCombinations.GetSize(), 3u);
    EXPECT_TRUE(m_Manager.m_UnassignedCombinations.IsEmpty());

    // The next frame's batches replace these.
    m_Manager.BuildBatches(&m_Batches);
    EXPECT_EQ(m_Batches.GetNumBatches(), 2u);
}

// Of the sets with most lights, the one overlapping the fewest unassigned sets goes first: {1, 2, 3, 4} shares its
// child {1} with {1, 13}, so {5, 6, 7, 8} and then {9, 10, 11, 12} fill the first batch.
TEST_F(V_LightCombinationTest, FewestOverlapsWinATie)
{
    for (auto lights : {std::initializer_list<uint16_t>{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {1}, {1, 13}})
        Add(lights);
    m_Manager.BuildBatches(&m_Batches);
    ASSERT_EQ(m_Batches.GetNumBatches(), 2u);
    EXPECT_EQ(BatchLights(0), (std::vector<uint16_t>{5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(BatchLights(1), (std::vector<uint16_t>{1, 2, 3, 4, 13}));
}

// A set the device cannot light at once never fits a batch: the search stops instead of adding empty batches for
// ever, and the set stays unassigned.
TEST_F(V_LightCombinationTest, ASetLargerThanTheDeviceEndsTheSearch)
{
    Add({1});
    Add({1, 2, 3, 4, 5, 6, 7, 8, 9});
    m_Manager.BuildBatches(&m_Batches);
    EXPECT_EQ(m_Manager.m_UnassignedCombinations.GetSize(), 1u);
    EXPECT_LE(m_Batches.GetNumBatches(), 2u);
}

TEST_F(V_LightCombinationTest, NoLightsFailsInit)
{
    V_LightCombinationManager manager;
    VorneTest::ExpectAssertion(u"maxLights > 0");
    EXPECT_FALSE(manager.Init(0));
}

namespace
{
using LightSet = std::vector<uint16_t>;
struct GroupedBatch
{
    std::set<uint16_t> lights;
    std::set<size_t> combinations;
    bool operator==(const GroupedBatch& other) const
    {
        return lights == other.lights && combinations == other.combinations;
    }
};

// The batching rules followed literally, every child and overlap list rebuilt from the unassigned sets at each
// look: what the indexed and cached search of the manager must reproduce. Sets are sorted, in the manager's order.
std::vector<GroupedBatch> BatchLiterally(const std::vector<LightSet>& sets, uint32_t slots)
{
    const auto isSubset = [&](size_t a, size_t b)
    { return std::includes(sets[b].begin(), sets[b].end(), sets[a].begin(), sets[a].end()); };
    std::vector<size_t> unassigned(sets.size());
    for (size_t i = 0; i < sets.size(); ++i)
        unassigned[i] = i;
    const auto children = [&](size_t c)
    {
        std::vector<size_t> found;
        for (size_t u : unassigned)
            if (u != c && isSubset(u, c))
                found.push_back(u);
        return found;
    };
    const auto overlaps = [&](size_t c)
    {
        const std::vector<size_t> kids = children(c);
        std::vector<size_t> found;
        for (size_t u : unassigned)
            if (u != c && std::any_of(kids.begin(), kids.end(), [&](size_t k) { return isSubset(k, u); }))
                found.push_back(u);
        return found;
    };
    std::vector<GroupedBatch> batches;
    while (!unassigned.empty())
    {
        const size_t before = unassigned.size();
        GroupedBatch batch;
        std::vector<size_t> candidates;
        uint32_t capacity = slots;
        const auto fits = [&](size_t i)
        {
            return std::count_if(sets[i].begin(), sets[i].end(), [&](uint16_t l) { return !batch.lights.count(l); }) <=
                   static_cast<std::ptrdiff_t>(capacity);
        };
        const auto best = [&](const std::vector<size_t>& list, size_t& found)
        {
            size_t most = 0;
            for (size_t i : list)
                if (fits(i))
                    most = std::max(most, sets[i].size());
            size_t fewest = SIZE_MAX;
            for (size_t i : list)
                if (most != 0 && fits(i) && sets[i].size() == most && overlaps(i).size() < fewest)
                {
                    fewest = overlaps(i).size();
                    found = i;
                }
            return fewest != SIZE_MAX;
        };
        const auto assign = [&](size_t i)
        {
            batch.combinations.insert(i);
            unassigned.erase(std::remove(unassigned.begin(), unassigned.end(), i), unassigned.end());
            if (auto at = std::find(candidates.begin(), candidates.end(), i); at != candidates.end())
                candidates.erase(at);
        };
        for (;;)
        {
            size_t found = 0;
            if (!(!candidates.empty() && best(candidates, found)) && !best(unassigned, found))
                break;
            const std::vector<size_t> kids = children(found);
            const std::vector<size_t> over = overlaps(found);
            batch.lights.insert(sets[found].begin(), sets[found].end());
            assign(found);
            for (size_t k : kids)
                assign(k);
            candidates.insert(candidates.end(), over.begin(), over.end());
            capacity = batch.lights.size() < slots ? slots - static_cast<uint32_t>(batch.lights.size()) : 0;
            if (capacity == 0)
                break;
        }
        batches.push_back(batch);
        if (unassigned.size() == before)
            break;
    }
    return batches;
}

// Each device limit's batches against the rules followed literally, as sets of lights and of combinations.
void ExpectBatchesFollowTheRules(V_LightCombinationManager& manager, V_LitLeafNodeBatchManager& batches,
                                 std::initializer_list<uint32_t> limits)
{
    std::vector<LightSet> sets;
    std::vector<V_LightCombinationHandle> handles;
    V_LightCombinationHandle hNode = nullptr;
    for (V_LightCombination* pCombination = manager.m_LightCombinations.GetHead(hNode); pCombination;
         pCombination = manager.m_LightCombinations.GetNextNode(hNode))
    {
        const V_LightCombinationData& data = pCombination->m_LightCombinationData;
        sets.emplace_back(data.m_LightIDs, data.m_LightIDs + data.m_NumberOfLights);
        handles.push_back(hNode);
    }
    for (uint32_t slots : limits)
    {
        manager.m_MaxLightsPerLeafNode = slots;
        manager.BuildBatches(&batches);
        std::vector<GroupedBatch> built;
        V_LitLeafNodeBatchHandle hBatch = nullptr;
        for (V_LitLeafNodeBatch* pBatch = batches.m_Batches.GetHead(hBatch); pBatch;
             pBatch = batches.m_Batches.GetNextNode(hBatch))
        {
            GroupedBatch batch;
            for (uint16_t light : Elements(pBatch->m_LightIDs))
                batch.lights.insert(light);
            for (V_LightCombinationHandle h : Elements(pBatch->m_LightCombinations))
                batch.combinations.insert(
                    static_cast<size_t>(std::find(handles.begin(), handles.end(), h) - handles.begin()));
            built.push_back(batch);
        }
        const std::vector<GroupedBatch> expected = BatchLiterally(sets, slots);
        EXPECT_GT(expected.size(), 5u);
        EXPECT_TRUE(built == expected) << slots << " slots: " << built.size() << " batches, expected "
                                       << expected.size();
    }
}
} // namespace

// Crowded views: distinct sets of lights, batched for several device limits. The search keeps counts from one pick
// to the next and drops what it has assigned, so these cases cover long runs of picks, sets larger than a batch's
// free slots and ties between sets of equal size.
TEST_F(V_LightCombinationTest, BatchesFollowTheRulesOnACrowdedView)
{
    struct View
    {
        uint32_t seed;
        uint16_t lights;
        uint32_t combinations;
        uint32_t mostPerSet;
    };
    for (const View& view : {View{777, 20, 120, 4}, View{4242, 48, 150, 4}, View{99, 12, 90, 6}})
    {
        SCOPED_TRACE(view.seed);
        m_Manager.Clear();
        uint32_t seed = view.seed;
        const auto next = [&seed]() { return (seed = seed * 1664525u + 1013904223u) >> 8; };
        while (m_Manager.GetNumCombinations() < view.combinations)
        {
            std::set<uint16_t> lights;
            const uint32_t count = 1 + next() % view.mostPerSet;
            while (lights.size() < count)
                lights.insert(static_cast<uint16_t>(next() % view.lights));
            V_LightCombinationData data;
            for (uint16_t light : lights)
                data.m_LightIDs[data.m_NumberOfLights++] = light;
            m_Manager.FindOrCreateCombination(data);
        }
        ExpectBatchesFollowTheRules(m_Manager, m_Batches, {8u, 3u, 6u});
    }
}
