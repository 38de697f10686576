/*
 * Follows the reference that a V_Weight instance holds on weight data kept by a manager. Loading,
 * copying and assigning take a reference; resetting, destroying, assigning an empty instance and a
 * failed load give one back. The tests read the manager's counts after each step, where the object
 * count falls to 0 once the last reference is gone.
 */
#include "ModelInstanceFiles.h"
#include "sampledata/models/SampleModels.h"
#include "v_modelsystem/data/V_ModelDataManagers.h"
#include "v_modelsystem/instance/V_Weight.h"

#include <gtest/gtest.h>

namespace
{
// Members are initialised in order, so the folder must come before the two paths built from it.
// Tests declare this struct ahead of their instances, which are then destroyed while the manager
// still exists.
struct WeightFiles
{
    Win32TestFolder folder;
    V_PathName column = ModelTest::WriteDataFile(folder, "column.vwt", SampleModels::SkinnedColumnWeights());
    // No file is written under this path, so loading it has to fail.
    V_PathName missing = V_PathName(folder.Path(u"missing.vwt").c_str());
    V_WeightDataManager manager;
};
} // namespace

TEST(V_Weight, InstancesOfOneFileShareTheDataAndCountTheirReferences)
{
    WeightFiles files;
    V_Weight first;
    V_Weight second;
    ASSERT_TRUE(first.LoadFromFile(files.column, &files.manager));
    // The second load of the same path finds the data already held and raises its count to 2
    // instead of making another object.
    ASSERT_TRUE(second.LoadFromFile(files.column, &files.manager));
    EXPECT_TRUE(first.IsLoaded());
    EXPECT_EQ(first.m_pWeightData, second.m_pWeightData);
    EXPECT_EQ(files.manager.GetReferenceCount(first.m_pWeightData), 2u);
    EXPECT_EQ(first.m_pWeightData->GetVertexCount(), 8u);

    // One reference is left, so the data stays for the first instance. The object count falls with
    // the last Reset, not with this one.
    second.Reset();
    EXPECT_EQ(second.m_pWeightData, nullptr);
    EXPECT_FALSE(second.IsLoaded());
    EXPECT_EQ(files.manager.GetReferenceCount(first.m_pWeightData), 1u);
    EXPECT_EQ(files.manager.GetObjectCount(), 1u);
    first.Reset();
    EXPECT_EQ(files.manager.GetObjectCount(), 0u);
}

TEST(V_Weight, AssignmentTakesOrGivesBackOneReference)
{
    WeightFiles files;
    V_Weight loaded;
    ASSERT_TRUE(loaded.LoadFromFile(files.column, &files.manager));
    V_WeightData* pData = loaded.m_pWeightData;
    {
        V_Weight copy;
        copy = loaded;
        EXPECT_EQ(copy.m_pWeightData, pData);
        EXPECT_TRUE(copy.IsLoaded());
        EXPECT_EQ(files.manager.GetReferenceCount(pData), 2u);
        V_Weight constructed(copy);
        EXPECT_EQ(files.manager.GetReferenceCount(pData), 3u);
        // The alias makes source and target the same object. Self-assignment must leave the count
        // at 3 and keep the data alive.
        const V_Weight& alias = copy;
        copy = alias;
        EXPECT_EQ(files.manager.GetReferenceCount(pData), 3u);
    }
    // Destroyed without a reset, the copies still gave their references back.
    EXPECT_EQ(files.manager.GetReferenceCount(pData), 1u);

    V_Weight empty;
    // Assigning an empty instance gives back the last reference, which also removes the data from
    // the manager.
    loaded = empty;
    EXPECT_EQ(loaded.m_pWeightData, nullptr);
    EXPECT_EQ(files.manager.GetObjectCount(), 0u);
}

TEST(V_Weight, AFailedLoadLeavesTheInstanceEmpty)
{
    WeightFiles files;
    V_Weight weight;
    ASSERT_TRUE(weight.LoadFromFile(files.column, &files.manager));
    // Loads into an instance that already holds data. The failure leaves it empty and does not
    // bring back the earlier data.
    EXPECT_FALSE(weight.LoadFromFile(files.missing, &files.manager));
    EXPECT_FALSE(weight.IsLoaded());
    EXPECT_EQ(weight.m_pWeightData, nullptr);
    EXPECT_EQ(weight.m_pManager, nullptr);
    // The old reference went back before the new load was tried.
    EXPECT_EQ(files.manager.GetObjectCount(), 0u);
}
