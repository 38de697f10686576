/*
 * Loads sample model data from archives and class tables written to a temporary folder, and checks
 * that the parts agree with each other. The fixture writes the data before each test, and Open
 * gives the archive handles that each test closes itself. Data objects and managers live in inner
 * blocks, so they are gone before their archive is closed. The lookup-table test works on static
 * state in V_ModelManager and V_ToolResource instead and has to clear both at its end.
 */
#include "SampleDataCache.h"
#include "SampleModelArchives.h"
#include "Win32TestFolder.h"
#include "v_modelsystem/V_ModelSystem.h"
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/data/V_ModelDataManagers.h"
#include "v_modelsystem/data/V_SkeletonData.h"
#include "v_modelsystem/data/V_WeightData.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Resource/V_ToolResource.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_PathName.h"

#include <gtest/gtest.h>

namespace
{
class V_ModelSampleDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on
        // half-written data.
        ASSERT_TRUE(SampleDataCache::Write(m_Folder.Path(u"Data")));
    }

    // Gives null when the archive does not open, which the tests check before use. The caller owns
    // the handle and closes it.
    V_ArkHandle Open(const char16_t* name)
    {
        return V_File::OpenArchive(m_Folder.Path(u"Data\\Archives\\" + std::u16string(name) + u".Ark").c_str(), false,
                                   false);
    }

    Win32TestFolder m_Folder;
};
} // namespace

TEST_F(V_ModelSampleDataTest, TheColumnsSkeletonMeshAndWeightsLoadFromTheArchivesAndFitTogether)
{
    V_ArkHandle meshes = Open(u"Meshes");
    V_ArkHandle skeletons = Open(u"Skeletons");
    V_ArkHandle weightsArchive = Open(u"Weights");
    ASSERT_NE(meshes, nullptr);
    ASSERT_NE(skeletons, nullptr);
    ASSERT_NE(weightsArchive, nullptr);
    {
        V_MeshData box;
        EXPECT_TRUE(box.LoadFromArchive(SampleModelArchives::kBoxMeshID, meshes, nullptr, false));
        EXPECT_TRUE(box.IsStatic());
        V_MeshData column;
        ASSERT_TRUE(column.LoadFromArchive(SampleModelArchives::kColumnMeshID, meshes, nullptr, true));
        V_SkeletonData skeleton;
        ASSERT_TRUE(skeleton.LoadFromArchive(SampleModelArchives::kColumnSkeletonID, skeletons));
        V_WeightData weights;
        ASSERT_TRUE(weights.LoadFromArchive(SampleModelArchives::kColumnWeightsID, weightsArchive));
        EXPECT_TRUE(column.IsSkinned());
        // The weights are stored apart from the mesh and the skeleton, so the counts must match:
        // one entry for each position in the column's pool and one bind-pose vector for each
        // joint.
        EXPECT_EQ(weights.GetVertexCount(), column.GetPositionPoolSize());
        EXPECT_EQ(weights.GetBindPoseVectorCount(), skeleton.GetJointCount());
        EXPECT_EQ(skeleton.GetAnimationCount(), 1u);
        EXPECT_EQ(skeleton.GetAnimation(0).GetLength(), 2.0f);

        // An entry that is not there loads nothing.
        V_WeightData missing;
        EXPECT_FALSE(missing.LoadFromArchive(7, weightsArchive));
        EXPECT_EQ(missing.GetVertexCount(), 0u);
    }
    V_File::CloseArchive(meshes);
    V_File::CloseArchive(skeletons);
    V_File::CloseArchive(weightsArchive);
}

TEST_F(V_ModelSampleDataTest, TheAnimationLookupTableComesFromTheClassTables)
{
    // The table is read through the tool resource, so loading fails until that is initialised.
    EXPECT_FALSE(V_ModelManager::LoadAnimationLookupTable());
    ASSERT_TRUE(V_ToolResource::Initialize(V_PathName(m_Folder.Path(u"Data\\Database\\ZYN.vrp").c_str())));
    ASSERT_TRUE(V_ModelManager::LoadAnimationLookupTable());
    EXPECT_EQ(V_ModelManager::GetAnimationLookupClassCount(), 2u);
    EXPECT_EQ(V_ModelManager::GetAnimationLookupStateCount(), 14u);
    // The arguments are class and state. Class 0 has no entry for state 12 while class 1 has entry
    // 2, so the same state can lead to different entries. State 13 is the last of the 14.
    EXPECT_EQ(V_ModelManager::GetAnimationLookup(0, 0), 0u);
    EXPECT_EQ(V_ModelManager::GetAnimationLookup(0, 12), V_ANIMATION_LOOKUP_NONE);
    EXPECT_EQ(V_ModelManager::GetAnimationLookup(1, 12), 2u);
    EXPECT_EQ(V_ModelManager::GetAnimationLookup(1, 13), V_ANIMATION_LOOKUP_NONE);

    // A swaying model's states 0 and 12 take lookup entries 0 and 2; state 13 has no row in its class.
    V_ModelData data;
    data.Init(0, true);
    data.SetModelClassIndex(1);
    data.SetAnimationStateCount(2);
    // The getter returns a const reference; the cast is valid because data itself is not const.
    const_cast<V_AnimationState&>(data.GetAnimationStateAt(0)).SetAnimationStateID(0);
    const_cast<V_AnimationState&>(data.GetAnimationStateAt(1)).SetAnimationStateID(12);
    ASSERT_TRUE(data.BuildAnimationLookupTable(3));
    EXPECT_EQ(data.GetAnimationStateIndex(12), 1u);
    const_cast<V_AnimationState&>(data.GetAnimationStateAt(1)).SetAnimationStateID(13);
    // Set to another code first, so that the code found afterwards comes from the failed build.
    g_ModelErrorCode = V_MODEL_ERROR_UNKNOWN;
    EXPECT_FALSE(data.BuildAnimationLookupTable(3));
    EXPECT_EQ(g_ModelErrorCode, V_MODEL_ERROR_ANIMATION_LOOKUP_TABLE);
    // Only state 13 lacks a row in class 1, so one of the two states remains.
    EXPECT_TRUE(data.RemoveAnimationStatesNotInClass(1));
    EXPECT_EQ(data.GetAnimationStatesCount(), 1u);

    // Both are static and outlive the test; a table left behind would let a later load check start
    // from the wrong state.
    V_ModelManager::FreeAnimationLookupTable();
    V_ToolResource::Shutdown();
}

TEST_F(V_ModelSampleDataTest, DataRequestedByIdentifierStaysLoadedWithoutAutoDelete)
{
    V_ArkHandle skeletons = Open(u"Skeletons");
    ASSERT_NE(skeletons, nullptr);
    {
        V_SkeletonDataManager manager;
        manager.SetAutoDelete(false);
        V_SkeletonData* pSkeleton = manager.GetSkeletonData(SampleModelArchives::kColumnSkeletonID, skeletons);
        ASSERT_NE(pSkeleton, nullptr);
        // The last reference is gone but the object stays, so the next request returns the same
        // pointer and counts from 0 to 1 again.
        manager.ReleaseSkeletonData(pSkeleton);
        EXPECT_EQ(manager.GetObjectCount(), 1u);
        EXPECT_EQ(manager.GetReferenceCount(pSkeleton), 0u);
        EXPECT_EQ(manager.GetSkeletonData(SampleModelArchives::kColumnSkeletonID, skeletons), pSkeleton);
        EXPECT_EQ(manager.GetReferenceCount(pSkeleton), 1u);
        EXPECT_EQ(manager.GetSkeletonData(7, skeletons), nullptr);
        // Switched on while one reference is held, so the release that follows is the one that
        // deletes.
        manager.SetAutoDelete(true);
        manager.ReleaseSkeletonData(pSkeleton);
        EXPECT_EQ(manager.GetObjectCount(), 0u);
    }
    V_File::CloseArchive(skeletons);
}
