#include "SampleDataGenerator.h"
#include "SampleModelArchives.h"
#include "Win32TestFolder.h"
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_SkeletonData.h"
#include "v_modelsystem/data/V_WeightData.h"

#include "V_Standard/V_File.h"

#include <gtest/gtest.h>

namespace
{
class V_ModelSampleDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SampleDataGenerator::Write(m_Folder.Path(u"Data")));
    }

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
