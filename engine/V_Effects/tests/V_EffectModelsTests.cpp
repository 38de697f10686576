/*
 * Packs a sample box mesh and four model entries into two archives, opens them through
 * V_EffectModels and checks the model pool working on top of that host. A model ID given to
 * V_EffectModelPool::AcquireModel is an entry of the models archive; the node that comes back
 * carries a slot, and the host's calls and GetModel take that slot. The host has to be initialised
 * and installed before the pool can build anything, and it has to outlive the pool's Kill.
 */
#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/models/ModelDataFileWriter.h"
#include "sampledata/models/SampleModels.h"
#include "V_Effects/V_EffectModelPool.h"
#include "V_Effects/V_EffectModels.h"
#include "v_modelsystem/data/V_AnimationData.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_Model.h"

#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/system/V_Limits.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Model IDs are entry numbers in Models.Ark, so they follow the order of the AddFile calls in
// SetUp: box 0, holed 1, junk 2, unlooked 3. Adding an entry in between shifts the ones after it.
constexpr uint32_t kBoxModelID = 0;
constexpr uint32_t kBrokenModelID = 1;
constexpr uint32_t kUnlookedModelID = 3;
// Also the position in SetUp's lookup table that leads to the state, so a change here means moving
// the 0 in that table as well.
constexpr int32_t kState = 3;

// The pool's models from archives on the headless device: model 0 is the sample box with one bounding box and one
// looping state; model 1 names a mesh the archive does not hold... and still builds, its slot left empty; entry 2
// is not a model; model 3 is the box without its animation lookup table.
class V_EffectModelsTest : public V_RasterizerTest::RasterizerFixture
{
protected:
    void SetUp() override
    {
        V_RasterizerTest::RasterizerFixture::SetUp();
        ArkWriter meshes;
        const std::vector<uint8_t> box = SampleModels::StaticBoxMesh();
        meshes.AddFile(u"box.vms", std::string(box.begin(), box.end()), false);

        // One writer builds the three valid models in turn. Each Build takes the fields as they
        // are at that moment, so a change made for one model stays in the next unless it is put
        // back.
        ModelDataFileWriter model;
        model.usesIDs = true;
        V_MeshResource resource;
        resource.Init(true, 1);
        resource.AddResourceID(0, V_MAX_ULONG);
        resource.SetLODEntry(0, 0);
        model.meshes = {resource};
        model.meshVisible = {1};
        V_LayerBox bounds;
        // The second vector holds half sizes, not a far corner: the first test reads 1.5 back for
        // y, where corners at 0 and 1.5 would give 0.75.
        bounds.m_Box.Set(V_Vector(0.0f, 0.0f, 0.5f), V_Vector(0.5f, 1.5f, 2.5f));
        model.boxes.SetLayerCount(1);
        model.boxes.AddBox(0, bounds);
        V_AnimationData still;
        still.SetMeshCount(1);
        still.SetMeshAnimationIndex(0, 0, V_MAX_ULONG, V_MAX_ULONG, 0);
        V_AnimationState state;
        state.SetAnimationStateID(kState);
        state.SetFlags(V_ANIMATION_STATE_FLAG_LOOPING);
        EXPECT_TRUE(state.AddAnimationData(still));
        model.states = {state};
        // Indexed by state ID, each entry giving a position in the states list: ID 3 finds 0, the
        // one state there is, while IDs 0 to 2 find V_MAX_ULONG, meaning no state.
        model.lookupTable = {V_MAX_ULONG, V_MAX_ULONG, V_MAX_ULONG, 0};
        ArkWriter models;
        const std::vector<uint8_t> bytes = model.Build();
        models.AddFile(u"box.mdl", std::string(bytes.begin(), bytes.end()), false);
        // Meshes.Ark has one entry, number 0, so resource ID 7 leads to no mesh.
        model.meshes[0].SetResourceID(0, 7, V_MAX_ULONG);
        const std::vector<uint8_t> holed = model.Build();
        models.AddFile(u"holed.mdl", std::string(holed.begin(), holed.end()), false);
        models.AddFile(u"junk.mdl", std::string("not a model"), false);
        // A model whose file holds an animation state but no lookup table for it.
        model.meshes[0].SetResourceID(0, 0, V_MAX_ULONG);
        model.lookupTable.clear();
        const std::vector<uint8_t> unlooked = model.Build();
        models.AddFile(u"unlooked.mdl", std::string(unlooked.begin(), unlooked.end()), false);

        m_Archives[V_MODEL_ARCHIVE_MODELS] = Open(models, u"Models.Ark");
        m_Archives[V_MODEL_ARCHIVE_MESHES] = Open(meshes, u"Meshes.Ark");
        m_pModels = std::make_unique<V_EffectModels>();
        ASSERT_TRUE(m_pModels->InitModelManager(m_Archives, 0x252, 6100, 64));
        m_pModels->Install();
        ASSERT_TRUE(V_EffectModelPool::Init());
    }

    void TearDown() override
    {
        // The pool calls its host while it stops, so the models may go after it but not before.
        // The archives are closed last, once the object that was given their handles is gone.
        V_EffectModelPool::Kill();
        m_pModels.reset();
        // Handles start as null, and TearDown also runs when an assertion in SetUp fails, so an
        // archive that was never opened is skipped.
        for (V_ArkHandle archive : m_Archives)
            if (archive)
                V_File::CloseArchive(archive);
        V_RasterizerTest::RasterizerFixture::TearDown();
    }

    V_ArkHandle Open(const ArkWriter& writer, const char16_t* name)
    {
        const std::u16string path = m_Folder.Path(name);
        EXPECT_TRUE(writer.Write(path.c_str()));
        return V_File::OpenArchive(path.c_str(), false, false);
    }

    Win32TestFolder m_Folder;
    V_ArkHandle m_Archives[V_MODEL_ARCHIVE_TOTAL] = {};
    std::unique_ptr<V_EffectModels> m_pModels;
};
} // namespace

TEST_F(V_EffectModelsTest, ThePoolBuildsAnimatesAndDrawsItsModelsThroughTheInstalledHost)
{
    ASSERT_EQ(V_EffectModelPool::GetHost(), m_pModels.get());
    V_EffectModelNode* hBox = V_EffectModelPool::AcquireModel(kBoxModelID);
    ASSERT_NE(hBox, nullptr);
    EXPECT_EQ(V_EffectModelPool::GetModelID(hBox), kBoxModelID);
    // The reference is kept for the whole test and read again after ReleaseAll, which resets the
    // model but leaves the slot's V_Model in place.
    V_Model& model = *m_pModels->GetModel(hBox->m_Slot);
    ASSERT_TRUE(model.IsInitialized());
    EXPECT_TRUE(model.IsMeshEnabled(0)) << "the caller's layer is switched on";

    V_EffectModelHost& host = *m_pModels;
    EXPECT_EQ(host.GetFirstAnimationState(hBox->m_Slot), kState);
    const V_Vector half = host.GetBoxHalfSizes(hBox->m_Slot);
    EXPECT_EQ(half.y, 1.5f);
    host.SetAnimationState(hBox->m_Slot, kState, 1000);
    EXPECT_EQ(model.GetCurrentAnimationState(), kState);
    host.SetColor(hBox->m_Slot, V_ColorFloat(1.0f, 0.0f, 0.0f, 1.0f));
    // The colour set is pure red, so the green of the first layer has to come out as 0.
    EXPECT_FLOAT_EQ(model.GetColorData(0)->m_Diffuse.g, 0.0f);
    V_Matrix place;
    place.SetTranslation(4.0f, 5.0f, 6.0f);
    host.Update(hBox->m_Slot, 1100, place);
    // Elements 12 to 14 of the matrix hold the translation, so the x of 4 from the placement is
    // found at 12.
    EXPECT_EQ(model.GetMesh(0)->m_Transform.m[12], 4.0f) << "the mesh is placed";

    V_Rasterizer::BeginScene();
    host.Draw(hBox->m_Slot);
    // Draw puts the mesh in the drawer's queue, and the queue stays filled until FlushDrawer
    // empties it.
    EXPECT_GT(m_pModels->GetModelManager().GetMeshDrawer().GetNumDrawings(), 0u);
    host.FlushDrawer();
    EXPECT_EQ(m_pModels->GetModelManager().GetMeshDrawer().GetNumDrawings(), 0u);
    V_Rasterizer::EndScene();

    // Giving every model back resets them and releases the shared data.
    V_EffectModelPool::ReleaseAll();
    EXPECT_FALSE(model.IsInitialized());
    EXPECT_EQ(m_pModels->GetModelManager().GetModelDataManager().GetObjectCount(), 0u);
    EXPECT_EQ(m_pModels->GetModelManager().GetMeshDataManager().GetObjectCount(), 0u);
}

TEST_F(V_EffectModelsTest, AModelThatCannotBeBuiltLeavesTheSlotFreeAndAMissingMeshOnlyItsMeshSlot)
{
    EXPECT_EQ(V_EffectModelPool::AcquireModel(2), nullptr) << "not a model";
    EXPECT_EQ(V_EffectModelPool::AcquireModel(9), nullptr) << "no such entry";
    // Both failed builds gave their node back, so neither counts as used.
    EXPECT_EQ(V_EffectModelPool::GetNumUsed(), 0u);
    V_EffectModelNode* hHoled = V_EffectModelPool::AcquireModel(kBrokenModelID);
    ASSERT_NE(hHoled, nullptr);
    EXPECT_EQ(m_pModels->GetModel(hHoled->m_Slot)->GetMesh(0), nullptr);
    // Slots run from 0 to kNumModels - 1, which makes kNumModels the first number out of range.
    EXPECT_EQ(m_pModels->GetModel(V_EffectModelPool::kNumModels), nullptr);

    // Without the host nothing is built.
    m_pModels->Uninstall();
    EXPECT_EQ(V_EffectModelPool::GetHost(), nullptr);
    // Model 0 is a valid entry that builds while the host is installed, so the null here comes
    // from the missing host and not from the data.
    EXPECT_EQ(V_EffectModelPool::AcquireModel(kBoxModelID), nullptr);
}

TEST_F(V_EffectModelsTest, AStateAskedOfAModelWithoutALookupTableIsNotSet)
{
    V_EffectModelNode* hModel = V_EffectModelPool::AcquireModel(kUnlookedModelID);
    ASSERT_NE(hModel, nullptr);
    V_Model& model = *m_pModels->GetModel(hModel->m_Slot);
    ASSERT_TRUE(model.IsInitialized());
    // Compared with whatever the model starts with, so the test does not depend on what that value
    // is.
    const int32_t before = model.GetCurrentAnimationState();
    m_pModels->SetAnimationState(hModel->m_Slot, kState, 0);
    EXPECT_EQ(model.GetCurrentAnimationState(), before);
}
