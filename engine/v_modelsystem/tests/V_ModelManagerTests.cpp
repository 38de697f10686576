#include "v_modelsystem/instance/V_ModelManager.h"

#include <gtest/gtest.h>
#include <vector>

TEST(V_ModelManager, AnimationLookupAnswersNoneOutsideTheTable)
{
    V_ModelManager::FreeAnimationLookupTable();
    EXPECT_EQ(V_ModelManager::GetAnimationLookup(0, 0), V_ANIMATION_LOOKUP_NONE);
    EXPECT_EQ(V_ModelManager::GetAnimationLookupRow(0), nullptr);

    ASSERT_TRUE(V_ModelManager::CreateAnimationLookupTable(3, 5));
    EXPECT_EQ(V_ModelManager::GetAnimationLookupClassCount(), 3u);
    EXPECT_EQ(V_ModelManager::GetAnimationLookup(2, 4), V_ANIMATION_LOOKUP_NONE);
    EXPECT_EQ(V_ModelManager::GetAnimationLookup(3, 0), V_ANIMATION_LOOKUP_NONE);
    EXPECT_EQ(V_ModelManager::GetAnimationLookup(0, 5), V_ANIMATION_LOOKUP_NONE);
    EXPECT_NE(V_ModelManager::GetAnimationLookupRow(2), nullptr);
    EXPECT_EQ(V_ModelManager::GetAnimationLookupRow(3), nullptr);
    V_ModelManager::ClearAnimationLookupTable();
    EXPECT_EQ(V_ModelManager::GetAnimationLookupStateCount(), 5u);

    // Dimensions no game has are refused rather than allocated.
    EXPECT_FALSE(V_ModelManager::CreateAnimationLookupTable(0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_EQ(V_ModelManager::GetAnimationLookupClassCount(), 0u);
    EXPECT_TRUE(V_ModelManager::CreateAnimationLookupTable(0, 5));
    EXPECT_EQ(V_ModelManager::GetAnimationLookup(0, 0), V_ANIMATION_LOOKUP_NONE);
    V_ModelManager::FreeAnimationLookupTable();
}

TEST(V_ModelManager, OrderListsKeepTheirOwnCopies)
{
    std::vector<uint32_t> levels = {0, 0, 1};
    V_ModelManager::SetTextureOrderList(levels.data(), 3);
    levels[2] = 9;
    uint32_t count = 0;
    const uint32_t* pList = V_ModelManager::GetTextureOrderList(count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(pList[2], 1u);
    V_ModelManager::SetTextureOrderList(nullptr, 0);
    EXPECT_EQ(V_ModelManager::GetTextureOrderList(count), nullptr);
    EXPECT_EQ(count, 0u);
    V_ModelManager::SetMeshOrderList(levels.data(), 1);
    EXPECT_EQ(V_ModelManager::GetMeshOrderList(count)[0], 0u);
    V_ModelManager::SetMeshOrderList(nullptr, 0);
}
