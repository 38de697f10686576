/*
 * Runs real models, loaded from files written by the fixture, against a shadow group, and checks
 * how the group's shadows follow them. The fixture starts the shadow system, makes a light and a
 * group, and wraps the group in the adapter that the model is given. The test then switches,
 * hides, scales, moves, copies and deletes models and reads the result from the group's own list
 * of shadows.
 */
#include "ShadowTestMeshes.h"

#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "sampledata/models/ModelDataFileWriter.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Rasterizer/tests/V_RUTTestBuffers.h"
#include "V_Shadow/V_ModelShadowAdapter.h"
#include "V_Shadow/V_ShadowSystem.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_Model.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Standard/files/V_PathName.h"
#include "V_Standard/math/V_Random.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Mesh file flag that makes a mesh cast; the plain cube is written without it and gets no shadow.
constexpr uint32_t kCastsShadows = 0x08;

// A model of two cubes, only the first made to cast shadows, and an attached model of one casting cube; built by
// file name in a test folder, with a shadow group of a directional light.
class V_ModelShadowTest : public V_RUTTestBuffers::ShapeFixture
{
protected:
    // The shadow system must be running before a group can be created, and the group must exist
    // before the adapter can refer to it. The files are written before any model is loaded.
    void SetUp() override
    {
        V_RUTTestBuffers::ShapeFixture::SetUp();
        ASSERT_TRUE(InitShadowSystem());
        m_hLight = V_LightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
        m_hGroup = CreateShadowGroup(m_hLight, 16);
        ASSERT_NE(m_hGroup, nullptr);
        m_pAdapter = std::make_unique<V_ModelShadowAdapter>(*GetShadowGroup(m_hGroup));
        m_PreviousFolder = std::filesystem::current_path();
        // The models name their meshes and attachment by bare file name, so the test folder has to
        // be the current one.
        std::filesystem::current_path(m_Folder.Native());
        MeshFileWriter casting = ShadowTest::SplitCube();
        casting.flags = kCastsShadows;
        Write("casting.vms", casting.Build());
        Write("plain.vms", ShadowTest::SplitCube().Build());
        ModelDataFileWriter leaf;
        leaf.meshes = {Mesh(u"casting.vms")};
        leaf.meshVisible = {1};
        Write("leaf.mdl", leaf.Build());
        ModelDataFileWriter model;
        model.meshes = {Mesh(u"casting.vms"), Mesh(u"plain.vms")};
        // Both meshes start visible, so a missing shadow can be put down to the casting flag and
        // not to visibility.
        model.meshVisible = {1, 1};
        V_ModelAttachment attachment;
        attachment.Init(1, false);
        attachment.SetFileName(V_PathName(u"leaf.mdl"));
        attachment.m_LODBits.SetBit(0, true);
        attachment.m_ParentLinkType = V_MODEL_LINK_TYPE_NONE;
        attachment.m_SelfLinkType = V_MODEL_LINK_TYPE_NONE;
        model.models = {attachment};
        Write("model.mdl", model.Build());
        m_Random.Seed(1);
        const V_ArkHandle archives[V_MODEL_ARCHIVE_TOTAL] = {};
        ASSERT_TRUE(m_Manager.Init(&m_Random, &m_Random, false, archives, 0x252, 6100, 16));
    }

    // The adapter refers to the group, so it goes before the shutdown that frees the group. The
    // current folder is restored first, while the test folder still exists, and the light is
    // destroyed after the group that used it.
    void TearDown() override
    {
        m_Manager.Reset();
        std::filesystem::current_path(m_PreviousFolder);
        m_pAdapter.reset();
        ShutdownShadowSystem();
        V_LightManager::DestroyLight(m_hLight);
        V_RUTTestBuffers::ShapeFixture::TearDown();
    }

    // Describes a mesh with a single file, used for LOD 0.
    static V_MeshResource Mesh(const char16_t* file)
    {
        V_MeshResource resource;
        resource.Init(false, 1);
        resource.AddAssetFileName(V_PathName(file), V_PathName(u""));
        resource.SetLODEntry(0, 0);
        return resource;
    }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(m_Folder.Native() + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    V_ShadowGroup& Group() { return *GetShadowGroup(m_hGroup); }
    // The group's shadows in the order they were added.
    const V_Shadow& ShadowOf(uint32_t index)
    {
        // Walks the group's linked list from the head. The index must be below the group's shadow
        // count, as the node reached is read without a check.
        auto* pNode = Group().GetShadows().GetHeadNode();
        for (uint32_t i = 0; i < index && pNode; ++i)
            pNode = pNode->next;
        return *pNode->element;
    }

    Win32TestFolder m_Folder;
    std::filesystem::path m_PreviousFolder;
    V_LightHandle m_hLight = V_INVALID_HANDLE;
    HVSHADOWGROUP m_hGroup = nullptr;
    std::unique_ptr<V_ModelShadowAdapter> m_pAdapter;
    V_Random m_Random;
    V_ModelManager m_Manager;
};
} // namespace

TEST_F(V_ModelShadowTest, AModelCastsAShadowPerCastingMeshThatFollowsItsSwitchesAndPlacement)
{
    V_Model* pModel = new V_Model;
    ASSERT_TRUE(pModel->Init(V_PathName(m_Folder.Path(u"model.mdl").c_str()), &m_Manager, 0, false, nullptr, 0, 0, 0));
    // The last argument takes the attached models along: the attachment gets its shadow from this
    // one call.
    pModel->SetShadowGroup(0, m_pAdapter.get(), true);
    EXPECT_EQ(pModel->GetShadowCount(), 1u) << "only the casting mesh";
    EXPECT_EQ(pModel->GetModelAttachment(0)->GetShadowCount(), 1u);
    // The attached model's shadow came first, and is hidden while no variant switches the attachment on.
    ASSERT_EQ(Group().GetShadowCount(), 2u);
    EXPECT_FALSE(ShadowOf(0).m_IsEnabled);
    EXPECT_TRUE(ShadowOf(1).m_IsEnabled);
    pModel->SetModelAttachmentEnabled(0, true, false, true);
    EXPECT_TRUE(ShadowOf(0).m_IsEnabled && ShadowOf(1).m_IsEnabled);

    // Cast by the caller, down the tree or only here.
    EXPECT_FALSE(pModel->IsShadowCast(-1, -1, true));
    // Set on the attachment alone, so asking the parent without its tree still gives false, while
    // asking with the tree gives true.
    pModel->GetModelAttachment(0)->SetShadowCast(-1, -1, true, false);
    EXPECT_FALSE(pModel->IsShadowCast(-1, -1, false));
    EXPECT_TRUE(pModel->IsShadowCast(-1, -1, true));
    // The length is set from the parent with the tree included, so both shadows must report 5.
    pModel->SetShadowLength(-1, -1, 5.0f, true);
    EXPECT_EQ(ShadowOf(0).m_ExtrusionLength, 5.0f);
    EXPECT_EQ(ShadowOf(1).m_ExtrusionLength, 5.0f);

    // A mesh switched off hides its shadow; hiding the model's shadows hides the tree's.
    pModel->SetMeshEnabled(0, false, true, true);
    // Each enabled flag adds 0 or 1. With two shadows and one mesh off the sum must be 1,
    // whichever place in the list the hidden one has.
    uint32_t shown = 0;
    for (uint32_t i = 0; i < 2; ++i)
        shown += ShadowOf(i).m_IsEnabled;
    EXPECT_EQ(shown, 1u);
    // Switched on again first, so that hiding and showing the whole tree starts from two enabled
    // shadows.
    pModel->SetMeshEnabled(0, true, true, true);
    pModel->SetShadowsVisible(false);
    EXPECT_FALSE(ShadowOf(0).m_IsEnabled || ShadowOf(1).m_IsEnabled);
    pModel->SetShadowsVisible(true);
    EXPECT_TRUE(ShadowOf(0).m_IsEnabled && ShadowOf(1).m_IsEnabled);

    // Placement and scale.
    pModel->SetScale(V_Vector(2.0f, 2.0f, 2.0f), false);
    V_Matrix world;
    world.SetTranslation(3.0f, 4.0f, 5.0f);
    // Meshes are placed first and shadows second, so that the shadows are checked against the new
    // placement. The three translation values differ, so a mixed-up axis would show: y must be 4.
    pModel->UpdateMeshTransforms(world);
    pModel->UpdateShadowTransforms();
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(ShadowOf(i).GetScale().x, 2.0f);
    EXPECT_EQ(ShadowOf(1).GetPosition().y, 4.0f) << "on its mesh";

    // A copy casts its own shadows from the same data; removing the group or the models empties the group.
    V_Model* pCopy = new V_Model(*pModel);
    // The copy adds one shadow for its casting mesh and one for its attachment, so the group goes
    // from 2 to 4. Its own mesh's shadow is last, at index 3, and shares its data with index 1,
    // the same mesh of the original.
    EXPECT_EQ(pCopy->GetShadowCount(), 1u);
    EXPECT_EQ(Group().GetShadowCount(), 4u);
    EXPECT_EQ(ShadowOf(3).GetShadowData(), ShadowOf(1).GetShadowData());
    // A null group takes the copy's two shadows out, attachment included, and leaves the
    // original's two.
    pCopy->SetShadowGroup(0, nullptr, true);
    EXPECT_EQ(pCopy->GetShadowCount(), 0u);
    EXPECT_EQ(Group().GetShadowCount(), 2u);
    // The copy has no shadows left by now, so it is deleting the original that brings the count
    // from 2 to 0.
    delete pCopy;
    delete pModel;
    EXPECT_EQ(Group().GetShadowCount(), 0u);
}
