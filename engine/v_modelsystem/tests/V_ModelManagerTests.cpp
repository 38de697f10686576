/*
 * Tests the tables that belong to the model manager class, which are the animation lookup by class
 * and state and the texture and mesh order lists, and then Init of a manager object. The tables
 * are static and outlive a test, so each test releases what it filled. Init needs two random
 * generators, and a repeated Init starts over: loaded model data and the vertex arrays of the
 * previous layout are gone afterwards.
 */
#include "Win32TestFolder.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Standard/files/V_PathName.h"

#include "V_Standard/math/V_Random.h"
#include "V_Standard/system/V_Limits.h"

#include <gtest/gtest.h>
#include <vector>

TEST(V_ModelManager, AnimationLookupAnswersNoneOutsideTheTable)
{
    // The table is static, so one left by earlier code in the same process has to go before the
    // empty state can be checked.
    V_ModelManager::FreeAnimationLookupTable();
    EXPECT_EQ(V_ModelManager::GetAnimationLookup(0, 0), V_ANIMATION_LOOKUP_NONE);
    EXPECT_EQ(V_ModelManager::GetAnimationLookupRow(0), nullptr);

    // With 3 classes of 5 states the last valid pair is (2, 4). Its unset entry answers none, just
    // as a pair outside the table does; only the row pointer tells the two apart.
    ASSERT_TRUE(V_ModelManager::CreateAnimationLookupTable(3, 5));
    EXPECT_EQ(V_ModelManager::GetAnimationLookupClassCount(), 3u);
    EXPECT_EQ(V_ModelManager::GetAnimationLookup(2, 4), V_ANIMATION_LOOKUP_NONE);
    EXPECT_EQ(V_ModelManager::GetAnimationLookup(3, 0), V_ANIMATION_LOOKUP_NONE);
    EXPECT_EQ(V_ModelManager::GetAnimationLookup(0, 5), V_ANIMATION_LOOKUP_NONE);
    EXPECT_NE(V_ModelManager::GetAnimationLookupRow(2), nullptr);
    EXPECT_EQ(V_ModelManager::GetAnimationLookupRow(3), nullptr);
    // Clearing keeps the dimensions, so there are still 5 states.
    V_ModelManager::ClearAnimationLookupTable();
    EXPECT_EQ(V_ModelManager::GetAnimationLookupStateCount(), 5u);

    // Dimensions no game has are refused rather than allocated.
    EXPECT_FALSE(V_ModelManager::CreateAnimationLookupTable(0xFFFFFFFF, 0xFFFFFFFF));
    // The refused request has also dropped the 3 by 5 table that was there before.
    EXPECT_EQ(V_ModelManager::GetAnimationLookupClassCount(), 0u);
    EXPECT_TRUE(V_ModelManager::CreateAnimationLookupTable(0, 5));
    EXPECT_EQ(V_ModelManager::GetAnimationLookup(0, 0), V_ANIMATION_LOOKUP_NONE);
    V_ModelManager::FreeAnimationLookupTable();
}

TEST(V_ModelManager, OrderListsKeepTheirOwnCopies)
{
    std::vector<uint32_t> levels = {0, 0, 1};
    V_ModelManager::SetTextureOrderList(levels.data(), 3);
    // Changing the caller's array after the call leaves the manager's list at 1, which shows that
    // the values were copied.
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

TEST(V_ModelManager, InitNeedsBothRandomGeneratorsAndResetsFirst)
{
    V_ModelManager manager;
    V_Random random;
    random.Seed(7);
    const V_ArkHandle archives[V_MODEL_ARCHIVE_TOTAL] = {};
    uint32_t index = 0;
    EXPECT_FALSE(manager.GetRandomIndex(4, index));
    // Before Init no index can be drawn; the failing call overwrites the 0 with V_MAX_ULONG.
    EXPECT_EQ(index, V_MAX_ULONG);

    EXPECT_FALSE(manager.Init(&random, nullptr, true, archives, 0x252, 6100, 1));
    EXPECT_FALSE(manager.GetSecondaryRandomIndex(4, index));
    EXPECT_EQ(manager.GetMeshDataManager().GetPositions(), nullptr);

    // The editor's layout: normals, diffuse colours and two coordinate sets.
    ASSERT_TRUE(manager.Init(&random, &random, true, archives, 0x252, 6100, 1));
    EXPECT_TRUE(manager.GetSecondaryRandomIndex(4, index));
    EXPECT_LT(index, 4u);
    const V_MeshDataManager& meshes = manager.GetMeshDataManager();
    EXPECT_EQ(meshes.GetVerticesPerMeshMax(), 6100u);
    EXPECT_NE(meshes.GetNormals(), nullptr);
    EXPECT_NE(meshes.GetDiffuse(), nullptr);
    EXPECT_EQ(meshes.GetSpecular(), nullptr);
    EXPECT_NE(meshes.GetTextureCoordinates(1), nullptr);
    EXPECT_EQ(meshes.GetTextureCoordinates(2), nullptr);

    // A second Init destroys what the first one loaded.
    Win32TestFolder folder;
    V_ModelData definition;
    definition.Init(1, true);
    ASSERT_TRUE(definition.SaveToFile(folder.Path(u"tree.mdl").c_str()));
    ASSERT_NE(manager.GetModelDataManager().GetModelData(V_PathName(folder.Path(u"tree.mdl").c_str())), nullptr);
    // Set to false so that the true read below can only come from the second Init.
    manager.SetAutoDelete(false);
    // This layout has neither diffuse colours nor a second coordinate set, so the arrays made for
    // the first layout must be null afterwards.
    ASSERT_TRUE(manager.Init(&random, &random, true, archives, 0x112, 2000, 50));
    EXPECT_EQ(manager.GetModelDataManager().GetObjectCount(), 0u);
    EXPECT_TRUE(manager.GetModelDataManager().GetAutoDelete());
    EXPECT_EQ(manager.GetMeshDataManager().GetDiffuse(), nullptr);
    EXPECT_EQ(manager.GetMeshDataManager().GetTextureCoordinates(1), nullptr);
}
