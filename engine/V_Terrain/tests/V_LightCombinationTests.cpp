#include "ScriptedMessageBoxes.h"

#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Terrain/lit/V_LightCombinationManager.h"
#include "V_Terrain/lit/V_LitLeafNodeBatch.h"
#include "V_Terrain/lit/V_LitLeafNodeDrawer.h"

#include <gtest/gtest.h>

#include <initializer_list>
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
