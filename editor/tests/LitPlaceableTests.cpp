/*
 * Checks how a lit placeable gathers light IDs and turns them into a light combination, with a
 * fake standing in for the light source. The fake registers itself through the static SetLights
 * when built, so it has to exist before a placeable is used. AddLight fills the list up to the
 * device limit and from then on weighs lights against each other, and UpdateLightCombination turns
 * the list into a request that the fake records. The tests then compare the list, the recorded
 * request and the returned handle with fixed values.
 */
#include "editor/placeables/Editor_LitPlaceable.h"

#include "V_Rasterizer/scene/V_Light.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
// The light mode as the lit placeables see it: lights by ID with chosen types and sort keys, a device limit, and
// every combination asked for.
class FakeLights : public Editor_LitPlaceableLights
{
public:
    // The source is static in Editor_LitPlaceable, not held per placeable, so the destructor must
    // take it out again or later code would reach a dead object.
    FakeLights() { Editor_LitPlaceable::SetLights(this); }
    ~FakeLights() override
    {
        Editor_LitPlaceable::SetLights(nullptr);
        m_Combinations.FreeAll();
    }

    // Adding an ID a second time destroys the earlier light, so a pointer from GetLight for that
    // ID ends there.
    void Add(uint16_t id, uint32_t sortKey, V_LIGHT_TYPE type = V_LIGHT_TYPE_POINT)
    {
        auto light = std::make_unique<V_Light>();
        light->m_Type = type;
        light->m_SortKey = sortKey;
        m_Lights[id] = std::move(light);
    }

    // An unknown ID gives null, which is how the tests stage a light that does not exist or has
    // gone.
    V_Light* GetLight(uint16_t lightID) override
    {
        auto found = m_Lights.find(lightID);
        return found != m_Lights.end() ? found->second.get() : nullptr;
    }

    V_LightCombinationHandle AddLightCombination(const V_LightCombinationData& data) override
    {
        // Recorded before the refusal check, so a refused request is counted too.
        m_Requests.push_back(data);
        if (m_RefuseCombinations)
            return V_INVALID_HANDLE;
        V_LightCombination combination;
        combination.Init(data);
        return m_Combinations.AddTail(combination);
    }

    uint32_t GetMaxActiveLights() override { return m_Limit; }

    // The full-list cases rely on this default: they list exactly eight lights before offering a
    // ninth.
    uint32_t m_Limit = 8;
    bool m_RefuseCombinations = false;
    std::map<uint16_t, std::unique_ptr<V_Light>> m_Lights;
    std::vector<V_LightCombinationData> m_Requests;
    V_CopyList<V_LightCombination> m_Combinations;
};

// Copies the IDs from head to tail, so comparing the result checks the order as well as the
// content.
std::vector<uint16_t> IDs(const Editor_LitPlaceable& placeable)
{
    std::vector<uint16_t> ids;
    for (auto* node = placeable.GetLightIDs().GetHeadNode(); node; node = node->next)
        ids.push_back(node->element);
    return ids;
}
} // namespace

TEST(Editor_LitPlaceable, ListBelowTheLimitTakesEveryIDInAscendingOrder)
{
    FakeLights lights;
    Editor_LitPlaceable placeable;
    // The fake holds no lights here. Four IDs stay below the limit of 8 and are expected to be
    // listed all the same, with the repeated 2 kept twice.
    placeable.ClearLights();
    for (uint16_t id : {7, 2, 9, 2})
        placeable.AddLight(id);
    EXPECT_EQ(IDs(placeable), (std::vector<uint16_t>{2, 2, 7, 9}));
    EXPECT_TRUE(placeable.HasLight(9));
    EXPECT_FALSE(placeable.HasLight(3));
    placeable.ClearLights();
    EXPECT_TRUE(IDs(placeable).empty());
}

TEST(Editor_LitPlaceable, AFullListKeepsTheMostImportantLights)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<uint16_t, uint32_t>> listed; // ID and sort key, all point lights
        uint16_t offered;
        uint32_t offeredKey;
        V_LIGHT_TYPE offeredType;
        std::vector<uint16_t> expected;
    };
    const std::vector<std::pair<uint16_t, uint32_t>> eight = {{1, 50}, {2, 20}, {3, 70}, {4, 10},
                                                              {5, 40}, {6, 90}, {7, 30}, {8, 60}};
    // In the shared list ID 4 is weakest with key 10. Key 15 displaces it, while keys 5 and 10 do
    // not. The directional light displaces it even with key 0, and its ID 0 sorts to the front. In
    // the last case IDs 3 and 9 share key 5, and 3 leaves.
    const Case cases[] = {
        {"a stronger light replaces the weakest", eight, 12, 15, V_LIGHT_TYPE_POINT, {1, 2, 3, 5, 6, 7, 8, 12}},
        {"a light weaker than all is dropped", eight, 12, 5, V_LIGHT_TYPE_POINT, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"a light as weak as the weakest is dropped", eight, 12, 10, V_LIGHT_TYPE_POINT, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"a directional light always enters", eight, 0, 0, V_LIGHT_TYPE_DIRECTIONAL, {0, 1, 2, 3, 5, 6, 7, 8}},
        {"of two equally weak lights the lower ID goes",
         {{1, 50}, {3, 5}, {4, 60}, {5, 40}, {6, 90}, {7, 30}, {8, 80}, {9, 5}},
         2,
         100,
         V_LIGHT_TYPE_POINT,
         {1, 2, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeLights lights;
        for (const auto& [id, key] : c.listed)
            lights.Add(id, key);
        lights.Add(c.offered, c.offeredKey, c.offeredType);
        Editor_LitPlaceable placeable;
        placeable.ClearLights();
        for (const auto& listed : c.listed)
            placeable.AddLight(listed.first);
        // The list must be full here, or the next AddLight would simply append and prove nothing
        // about replacement.
        ASSERT_EQ(IDs(placeable).size(), 8u);
        placeable.AddLight(c.offered);
        EXPECT_EQ(IDs(placeable), c.expected);
    }
}

TEST(Editor_LitPlaceable, DirectionalLightsOutrankTheRestAndOthersCompareBySortKey)
{
    FakeLights lights;
    lights.Add(1, 5, V_LIGHT_TYPE_DIRECTIONAL);
    lights.Add(2, 90, V_LIGHT_TYPE_POINT);
    lights.Add(3, 90, V_LIGHT_TYPE_SPOT);
    // Read as a signed number this key would be negative, so ranking it above 90 needs an unsigned
    // comparison.
    lights.Add(4, 0xFFFFFFF0u, V_LIGHT_TYPE_POINT);
    lights.Add(5, 1, V_LIGHT_TYPE_DIRECTIONAL);
    // The result is 1 when the first light outranks the second, -1 for the reverse and 0 for a
    // tie. Light 5 beats light 4 despite key 1, because it is directional.
    const struct
    {
        uint16_t a, b;
        int32_t result;
    } cases[] = {{1, 2, 1}, {2, 1, -1}, {2, 3, 0}, {4, 2, 1}, {2, 4, -1}, {1, 5, 1}, {5, 4, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(Editor_LitPlaceable::CompareLights(lights.GetLight(c.a), lights.GetLight(c.b)), c.result)
            << c.a << " against " << c.b;
}

TEST(Editor_LitPlaceable, CombinationCarriesTheSortedIDsAndAnEmptyListHasNone)
{
    FakeLights lights;
    Editor_LitPlaceable placeable;
    placeable.ClearLights();
    // An empty list counts as success although the handle stays invalid, and no request is made.
    EXPECT_TRUE(placeable.UpdateLightCombination());
    EXPECT_EQ(placeable.GetLightCombination(), V_INVALID_HANDLE);
    EXPECT_TRUE(lights.m_Requests.empty());

    for (uint16_t id : {30, 4, 17})
        placeable.AddLight(id);
    EXPECT_TRUE(placeable.UpdateLightCombination());
    EXPECT_NE(placeable.GetLightCombination(), V_INVALID_HANDLE);
    ASSERT_EQ(lights.m_Requests.size(), 1u);
    // This refers into the vector, so it holds only until another combination is requested.
    const V_LightCombinationData& data = lights.m_Requests[0];
    EXPECT_EQ(data.m_NumberOfLights, 3u);
    EXPECT_EQ(data.m_LightIDs[0], 4);
    EXPECT_EQ(data.m_LightIDs[1], 17);
    EXPECT_EQ(data.m_LightIDs[2], 30);
    // Unused slots are zero, but 0 can also be a listed ID, so m_NumberOfLights tells how many
    // slots count.
    for (uint32_t i = 3; i < MAX_LIGHTS_PER_COMBINATION; ++i)
        EXPECT_EQ(data.m_LightIDs[i], 0);

    // The next frame starts from an empty list again.
    placeable.Reset();
    EXPECT_EQ(placeable.GetLightCombination(), V_INVALID_HANDLE);
    EXPECT_TRUE(IDs(placeable).empty());
}

TEST(Editor_LitPlaceable, ADeviceThatLightsMoreThanSixteenIsUsedForSixteen)
{
    FakeLights lights;
    lights.m_Limit = 20;
    // Key equals ID, so the four weakest of the twenty are IDs 1 to 4 and the list ends as 5 to
    // 20.
    for (uint16_t id = 1; id <= 20; ++id)
        lights.Add(id, id);
    Editor_LitPlaceable placeable;
    placeable.ClearLights();
    for (uint16_t id = 1; id <= 20; ++id)
        placeable.AddLight(id);
    // The sixteen most important stay.
    std::vector<uint16_t> expected;
    for (uint16_t id = 5; id <= 20; ++id)
        expected.push_back(id);
    EXPECT_EQ(IDs(placeable), expected);
    EXPECT_TRUE(placeable.UpdateLightCombination());
    ASSERT_EQ(lights.m_Requests.size(), 1u);
    EXPECT_EQ(lights.m_Requests[0].m_NumberOfLights, MAX_LIGHTS_PER_COMBINATION);
    // The last slot holds the highest ID because the slots follow ID order, not importance.
    EXPECT_EQ(lights.m_Requests[0].m_LightIDs[15], 20);
}

TEST(Editor_LitPlaceable, LightsThatDoNotExistAreReportedAndMakeNoRoomOrTakeNone)
{
    FakeLights lights;
    lights.m_Limit = 2;
    lights.Add(1, 10);
    lights.Add(2, 20);
    lights.Add(3, 30);
    Editor_LitPlaceable placeable;
    placeable.ClearLights();
    placeable.AddLight(1);
    placeable.AddLight(2);
    // The expectation has to be set before the call that raises the assertion.
    VorneTest::ExpectAssertion(u"pLightToAdd");
    placeable.AddLight(40);
    EXPECT_EQ(IDs(placeable), (std::vector<uint16_t>{1, 2}));
    // A listed light that has gone gives its place to the next light offered.
    lights.m_Lights.erase(2);
    VorneTest::ExpectAssertion(u"pLightToCheck");
    // Light 1 has the lower key, 10 against the 20 that light 2 had, yet it stays: a missing light
    // is replaced ahead of a weak one.
    placeable.AddLight(3);
    EXPECT_EQ(IDs(placeable), (std::vector<uint16_t>{1, 3}));
}

TEST(Editor_LitPlaceable, ACombinationThatCannotBeHadIsReported)
{
    FakeLights lights;
    lights.m_RefuseCombinations = true;
    lights.Add(1, 10);
    Editor_LitPlaceable placeable;
    placeable.ClearLights();
    placeable.AddLight(1);
    VorneTest::ExpectAssertion(u"m_hLightCombination != V_INVALID_HANDLE");
    // The handle is invalid here just as for an empty list, so only the return value tells failure
    // from having no lights.
    EXPECT_FALSE(placeable.UpdateLightCombination());
    EXPECT_EQ(placeable.GetLightCombination(), V_INVALID_HANDLE);
}
