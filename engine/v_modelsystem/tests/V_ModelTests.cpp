/*
 * Builds models from small definition files written to a temporary folder and checks loading,
 * copying, attachments, variants, textures, materials and colours. A test describes a V_ModelData,
 * saves it, and lets V_Model::Init read it back through the manager, which shares one definition
 * among all models of the same file. LoadedDefinitions and the reference counts then show whether
 * failures, copies and resets release what they took. Many of the named asset files are not on
 * disk, so a scripted message box marks the moment a load is tried. Such a box is announced before
 * the call that raises it.
 */
#include "ModelInstanceFiles.h"
#include "ModelTestFiles.h"
#include "ScriptedMessageBoxes.h"
#include "VariantBytes.h"
#include "Win32TestFolder.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/models/ModelDataFileWriter.h"
#include "v_modelsystem/V_ModelSystem.h"
#include "v_modelsystem/data/V_AnimationData.h"
#include "v_modelsystem/data/V_AnimationState.h"
#include "v_modelsystem/data/V_ModelAssetAttachment.h"
#include "v_modelsystem/data/V_ModelAssetResource.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_Model.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Standard/files/V_PathName.h"
#include "V_Standard/math/V_Random.h"
#include "V_Standard/text/V_String.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// A model manager ready for models read by file name, and a folder to write their definitions to.
class V_ModelTest : public ::testing::Test
{
protected:
    // Attached models name their files relative to the current folder.
    void SetUp() override
    {
        // The current folder belongs to the whole process, so the old one is kept for TearDown.
        m_PreviousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_Folder.Native());
        // A fixed seed makes the random draws the same on every run.
        m_Random.Seed(11);
        // All handles are null: models here come from files, not from archives.
        const V_ArkHandle archives[V_MODEL_ARCHIVE_TOTAL] = {};
        ASSERT_TRUE(m_Manager.Init(&m_Random, &m_Random, true, archives, 0x252, 6100, 1));
    }
    // Runs before the members are destroyed. Windows does not remove a folder while it is a
    // process's current one, so it has to be left first.
    void TearDown() override { std::filesystem::current_path(m_PreviousFolder); }

    // A definition attaching the named files, with its mesh count of visibility bits.
    void Write(const std::u16string& name, std::initializer_list<std::u16string> attached = {})
    {
        V_ModelData data;
        data.Init(1, false);
        for (const std::u16string& file : attached)
        {
            // Attachments keep the order of the list, so the first name becomes attachment 0.
            V_ModelAttachment attachment;
            attachment.Init(1, false);
            attachment.SetFileName(V_PathName(file.c_str()));
            data.AddModelAttachment(attachment);
        }
        // A fatal failure in a helper ends only the helper; the test itself goes on and then fails
        // in Init.
        ASSERT_TRUE(data.SaveToFile(m_Folder.Path(name).c_str()));
    }

    bool Init(V_Model& model, const std::u16string& name)
    {
        // The model is named by its full path, only its attachments by relative ones. Null options
        // leave nothing out.
        return model.Init(V_PathName(m_Folder.Path(name).c_str()), &m_Manager, 0, false, nullptr, 0, 0, 0);
    }

    // Counts definitions, not models: a tree that uses one file twice counts it once.
    uint32_t LoadedDefinitions() { return m_Manager.GetModelDataManager().GetObjectCount(); }

    Win32TestFolder m_Folder;
    std::filesystem::path m_PreviousFolder;
    V_Random m_Random;
    V_ModelManager m_Manager;
};

V_AnimationData Weighted(uint32_t weight)
{
    std::vector<uint8_t> bytes = ModelTest::Variant().Build();
    // The weight sits at byte 4 of the record, and only its low byte is set, so weights up to 255
    // can be given.
    bytes[4] = static_cast<uint8_t>(weight);
    V_AnimationData data;
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_TRUE(ModelTest::ReadAll(bytes, [&](V_File& f) { return data.ReadFromFile(f); }));
    return data;
}
} // namespace

TEST_F(V_ModelTest, ADefinitionThatDoesNotLoadLeavesTheModelAtItsDefaultsAndTheCodeUnknown)
{
    V_Model model;
    // Cleared first, so that the unknown code seen after Init was set by it.
    g_ModelErrorCode = V_MODEL_ERROR_NONE;
    EXPECT_FALSE(Init(model, u"missing.mdl"));
    EXPECT_EQ(V_Model::s_ErrorCode, V_MODEL_ERROR_UNKNOWN);
    EXPECT_FALSE(model.IsInitialized());
    EXPECT_EQ(model.GetModelData(), nullptr);
    EXPECT_EQ(model.GetManager(), nullptr);
    // The level of a model that is not built is V_MAX_ULONG and not 0, since 0 is a real level.
    EXPECT_EQ(model.GetLOD(), V_MAX_ULONG);
    EXPECT_EQ(LoadedDefinitions(), 0u);

    VorneTest::ExpectAssertion(u"Model system error: Unknown error: missing.mdl");
    V_String detail;
    detail = u"missing.mdl";
    // The message is put together from the current code and the detail text. Reporting also uses
    // the code up, setting it back to none.
    V_Model::ProcessError(detail);
    EXPECT_EQ(V_Model::s_ErrorCode, V_MODEL_ERROR_NONE);
}

TEST_F(V_ModelTest, AnEmptyDefinitionInitialisesAndTheLastModelReleasesIt)
{
    Write(u"empty.mdl");
    {
        V_Model model;
        ASSERT_TRUE(Init(model, u"empty.mdl"));
        EXPECT_TRUE(model.IsInitialized());
        EXPECT_EQ(V_Model::s_ErrorCode, V_MODEL_ERROR_NONE);
        EXPECT_EQ(model.GetMeshCount(), 0u);
        EXPECT_EQ(model.GetModelAttachmentCount(), 0u);
        EXPECT_EQ(model.GetModelAttachment(0), nullptr);
        EXPECT_EQ(model.GetSkeleton(), nullptr);
        EXPECT_EQ(model.GetSkeletonBlendFactor(), 1.0f);
        // The largest index must simply not be found, even though the definition has no states at
        // all.
        EXPECT_FALSE(model.HasAnimationState(V_MAX_ULONG));

        // A copy shares the definition and adds a reference, which makes two. Assigning it to
        // itself must leave the count at two: one more would never be released, one less would
        // free the definition early.
        V_Model copy(model);
        EXPECT_EQ(copy.GetModelData(), model.GetModelData());
        EXPECT_EQ(m_Manager.GetModelDataManager().GetReferenceCount(model.GetModelData()), 2u);
        V_Model& self = copy;
        copy = self;
        EXPECT_EQ(m_Manager.GetModelDataManager().GetReferenceCount(model.GetModelData()), 2u);
        copy.Reset();
        EXPECT_FALSE(copy.IsInitialized());
        // The second Reset has nothing left to give back. If it released again, the definition
        // would be unloaded under the first model.
        copy.Reset();
        EXPECT_EQ(LoadedDefinitions(), 1u);
    }
    EXPECT_EQ(LoadedDefinitions(), 0u);
}

TEST_F(V_ModelTest, AttachedModelsAreBuiltOnInMeOnlyInTheCallersLayerAndCopiedWithTheirDrawOrder)
{
    Write(u"leaf.mdl");
    Write(u"branch.mdl", {u"leaf.mdl"});
    Write(u"tree.mdl", {u"branch.mdl", u"leaf.mdl"});
    // Held by pointer so that the source can go before its copy.
    V_Model* pTree = new V_Model;
    ASSERT_TRUE(Init(*pTree, u"tree.mdl"));
    ASSERT_EQ(pTree->GetModelAttachmentCount(), 2u);
    // The tree has four models, the root, a branch and two leaves, but the leaves share a file,
    // which leaves three definitions.
    EXPECT_EQ(LoadedDefinitions(), 3u);
    EXPECT_EQ(pTree->GetModelAttachment(0)->GetModelAttachmentCount(), 1u);
    EXPECT_EQ(pTree->GetModelAttachmentDrawOrder(1), 1u);
    EXPECT_EQ(pTree->GetModelAttachment(1)->GetModelData(),
              pTree->GetModelAttachment(0)->GetModelAttachment(0)->GetModelData());
    // Switched on by the caller, off until a variant enables it.
    EXPECT_FALSE(pTree->IsModelAttachmentEnabled(0));
    // An attachment is enabled only while both layers are on. The third argument picks the layer:
    // false is the variant's, switched on here, and true the caller's, switched off in the next
    // call.
    pTree->SetModelAttachmentEnabled(0, true, false, true);
    EXPECT_TRUE(pTree->IsModelAttachmentEnabled(0));
    pTree->SetModelAttachmentEnabled(0, false, true, true);
    EXPECT_FALSE(pTree->IsModelAttachmentEnabled(0));

    V_Model* pCopy = new V_Model(*pTree);
    EXPECT_EQ(pCopy->GetModelAttachmentCount(), 2u);
    // Attached models are built anew for the copy; only definitions are shared. That is why the
    // two trees can be deleted in either order.
    EXPECT_NE(pCopy->GetModelAttachment(0), pTree->GetModelAttachment(0));
    EXPECT_EQ(pCopy->GetModelAttachmentDrawOrder(1), 1u);
    EXPECT_EQ(m_Manager.GetModelDataManager().GetReferenceCount(pTree->GetModelData()), 2u);
    delete pTree;
    delete pCopy;
    EXPECT_EQ(LoadedDefinitions(), 0u);
}

TEST_F(V_ModelTest, AnAttachmentThatFailsFailsTheModelWithCodeThreeAndLeavesNothingLoaded)
{
    Write(u"leaf.mdl");
    // The good attachment comes first, so one attached model is already built when the second
    // fails and has to be taken down again.
    Write(u"tree.mdl", {u"leaf.mdl", u"missing.mdl"});
    V_Model model;
    VorneTest::ExpectAssertion(u"Model system error: Model attachments initialization failed: ");
    g_ModelErrorCode = V_MODEL_ERROR_UNKNOWN;
    EXPECT_FALSE(Init(model, u"tree.mdl"));
    EXPECT_FALSE(model.IsInitialized());
    EXPECT_EQ(model.GetModelAttachmentCount(), 0u);
    EXPECT_EQ(LoadedDefinitions(), 0u);
    // Reported and cleared by the attachment step, the model's own failure is unknown to its caller.
    EXPECT_EQ(V_Model::s_ErrorCode, V_MODEL_ERROR_NONE);

    // Without attachments asked for, the same definition builds.
    V_ModelInitOptions options;
    options.m_SkipModelAttachments = 1;
    // The same object can be initialised again after a failure. The missing file does not matter
    // now, because no attachment is looked for.
    EXPECT_TRUE(model.Init(V_PathName(m_Folder.Path(u"tree.mdl").c_str()), &m_Manager, 0, false, &options, 0, 0, 0));
    EXPECT_EQ(model.GetModelAttachmentCount(), 0u);
}

TEST_F(V_ModelTest, ADefinitionThatAttachesItselfStopsAtTheDepthLimit)
{
    Write(u"loop.mdl", {u"loop.mdl"});
    // The depth limit ends the recursion, and the failure then passes back up through the nested
    // models. Each attachment step on the way reports it, so a single Init raises 17 boxes.
    for (int box = 0; box < 17; ++box)
        VorneTest::ExpectAssertion(u"Model attachments initialization failed: ");
    V_Model model;
    EXPECT_FALSE(Init(model, u"loop.mdl"));
    // All levels share one definition, and each must have released its own reference for this to
    // be 0.
    EXPECT_EQ(LoadedDefinitions(), 0u);
}

TEST_F(V_ModelTest, ATreeOfMoreModelsThanOneModelMayHoldIsRefusedForItsCallerToReport)
{
    // Eight attachments a level: three levels build 1 + 8 + 64 + 512 models, four would build 4,681.
    const std::u16string levels[] = {u"level0.mdl", u"level1.mdl", u"level2.mdl", u"level3.mdl", u"level4.mdl"};
    Write(levels[4]);
    // Each file lists the one below it eight times. With level4 empty, level2 makes 1 + 8 + 64 =
    // 73 models, level1 585 and level0 4,681.
    for (int level = 3; level >= 0; --level)
    {
        const std::u16string& below = levels[level + 1];
        Write(levels[level], {below, below, below, below, below, below, below, below});
    }
    {
        // In a block of its own, so that its definitions are released before the count below is
        // taken.
        V_Model within;
        ASSERT_TRUE(Init(within, u"level1.mdl"));
        // From level1, attachment 7 is a level2 model and its attachment 7 a level3 model, which
        // holds eight of level4. The last branch is built to its full depth.
        EXPECT_EQ(within.GetModelAttachment(7)->GetModelAttachment(7)->GetModelAttachmentCount(), 8u);
    }
    // Refused without a report of its own, as a skeleton or a mesh that does not load: the caller reports it.
    V_Model model;
    g_ModelErrorCode = V_MODEL_ERROR_UNKNOWN;
    EXPECT_FALSE(Init(model, u"level0.mdl"));
    EXPECT_EQ(V_Model::s_ErrorCode, V_MODEL_ERROR_MODEL_ATTACHMENTS);
    EXPECT_FALSE(model.IsInitialized());
    EXPECT_EQ(LoadedDefinitions(), 0u);
    // The next tree starts its own count.
    V_Model again;
    // 73 models fit easily, but not if those counted for the refused tree were still included.
    EXPECT_TRUE(Init(again, u"level2.mdl"));
}

TEST_F(V_ModelTest, RandomVariantsAreDrawnInProportionToTheirWeight)
{
    Write(u"empty.mdl");
    V_Model model;
    ASSERT_TRUE(Init(model, u"empty.mdl"));
    V_AnimationState state;
    // A state without variants has nothing to pick, and -1 says so.
    EXPECT_EQ(model.PickRandomVariant(state), -1);
    state.AddAnimationData(Weighted(0));
    EXPECT_EQ(model.PickRandomVariant(state), -1); // nothing to draw from, no division by zero
    state.AddAnimationData(Weighted(1));
    state.AddAnimationData(Weighted(3));
    int picks[3] = {};
    // Weights 0, 1 and 3 add up to 4, so 400 draws should give about 100 of variant 1 and 300 of
    // variant 2. The limits below leave room for chance, while variant 0 with its weight of 0 must
    // not come up once.
    for (int draw = 0; draw < 400; ++draw)
    {
        const int32_t variant = model.PickRandomVariant(state);
        ASSERT_GE(variant, 1);
        ASSERT_LE(variant, 2);
        ++picks[variant];
    }
    EXPECT_GT(picks[1], 50);
    EXPECT_GT(picks[2], 2 * picks[1]);
    // The fixture passes the same generator as both random sources, so only a valid pick is asked
    // for, not a different series.
    model.SetUseSecondRandom(true);
    EXPECT_GE(model.PickRandomVariant(state), 1);
    model.SetUseSecondRandom(false);

    // A file may state a total above the variants' sum (4 here): draws past the variants pick none.
    std::vector<uint8_t> bytes = VorneTest::Record([&](V_File& f) { return state.WriteToFile(f); });
    // Byte 8 is the low byte of the stated total. With 40 stated and 4 covered by variants, about
    // nine draws in ten pick none, some 180 of 200, well above the 100 asked for.
    bytes[8] = 40;
    V_AnimationState overstated;
    ASSERT_TRUE(ModelTest::ReadAll(bytes, [&](V_File& f) { return overstated.ReadFromFile(f); }));
    int none = 0;
    for (int draw = 0; draw < 200; ++draw)
    {
        const int32_t variant = model.PickRandomVariant(overstated);
        ASSERT_LE(variant, 2);
        none += variant == -1 ? 1 : 0;
    }
    EXPECT_GT(none, 100);

    // A model that was never initialised has no manager to draw from; this is reported and
    // answered with -1, not with a crash.
    V_Model unbuilt;
    VorneTest::ExpectAssertion(u"m_pManager");
    EXPECT_EQ(unbuilt.PickRandomVariant(state), -1);
}

TEST_F(V_ModelTest, StageTexturesAreBoundAgainOnlyWhenForcedAndALevelWithoutEntryUsesTheFirstThatHasOne)
{
    {
        V_ModelData data;
        data.Init(1, false);
        for (const char16_t* file : {u"bark.tga", u"leaf.tga"})
        {
            V_TextureResource texture;
            // Two levels, but only level 0 is given a file below.
            texture.Init(false, 2);
            texture.AddAssetFileName(V_PathName(file));
            texture.SetLODEntry(0, 0);
            data.AddTextureResource(texture);
        }
        // The arguments are stage and texture: stage 0 takes bark and stage 3 takes leaf, while
        // the other stages stay without one.
        data.SetSamplerTextureIndex(0, 0);
        data.SetSamplerTextureIndex(3, 1);
        ASSERT_TRUE(data.SaveToFile(m_Folder.Path(u"tree.mdl").c_str()));
    }
    // No texture file exists here: each load is reported and leaves its stage empty.
    VorneTest::ExpectAssertion(u"bark.tga");
    VorneTest::ExpectAssertion(u"leaf.tga");
    V_Model model;
    // Level 1 has no entry; level 0's texture stands in.
    ASSERT_TRUE(model.Init(V_PathName(m_Folder.Path(u"tree.mdl").c_str()), &m_Manager, 0, false, nullptr, 1, 0, 0));
    EXPECT_EQ(model.GetTotalTextureLODs(), 2u);
    // The index tells which texture a stage has chosen, not whether it loaded: stage 0 keeps index
    // 0 although its texture is null.
    EXPECT_EQ(model.GetStageTextureResource(0), 0u);
    EXPECT_EQ(model.GetStageTextureResource(3), 1u);
    EXPECT_EQ(model.GetStageTextureResource(1), V_MAX_ULONG);
    EXPECT_EQ(model.GetStageTexture(0), nullptr);

    // Neither call may try a load: the first names the texture already bound, the second an index
    // that does not exist, which even force does not change. The count stays at the two boxes from
    // Init.
    model.SetStageTextureResource(0, 0, false, false);
    model.SetStageTextureResource(7, 0, true, false);
    EXPECT_EQ(VorneTest::CountBoxes(VorneTest::kAssertionCaption), 2u);
    VorneTest::ExpectAssertion(u"bark.tga");
    // With force the bound texture is loaded again, which raises the third box.
    model.SetStageTextureResource(0, 0, true, false);
    EXPECT_EQ(VorneTest::CountBoxes(VorneTest::kAssertionCaption), 3u);
    // Index -1 empties the stage, which then reads V_MAX_ULONG like a stage that never had a
    // texture.
    model.SetStageTextureResource(-1, 0, false, false);
    EXPECT_EQ(model.GetStageTextureResource(0), V_MAX_ULONG);
    EXPECT_EQ(model.GetTotalMaterialLODs(), 1u);
    EXPECT_EQ(model.GetLoadedMaterial(), nullptr);
    EXPECT_EQ(model.GetShaderEffect(), nullptr);
}

// Each stage takes the first texture resource made for it whose selection words hold the group's bits; a stage
// that none matches keeps its texture, and one already bound is loaded again only when forced.
TEST_F(V_ModelTest, TexturesAreSelectedByIndexGroupStageByStage)
{
    {
        V_ModelData data;
        data.Init(1, false);
        struct Texture
        {
            const char16_t* file;
            uint32_t stage;
            uint32_t word1, word2;
        };
        // Three of the four are for stage 0, and snow also holds the bits of bark and moss. It is
        // listed last, so it is reached only when neither of the others fits.
        for (const Texture& t : {Texture{u"bark.tga", 0, 1, 0}, Texture{u"moss.tga", 0, 2, 4},
                                 Texture{u"leaf.tga", 3, 2, 4}, Texture{u"snow.tga", 0, 3, 4}})
        {
            V_TextureResource texture;
            texture.Init(false, 1);
            texture.AddAssetFileName(V_PathName(t.file));
            texture.SetLODEntry(0, 0);
            texture.SetTextureStageUsed(t.stage, true);
            texture.SetFlags(V_ModelSelectionMask(t.word1, t.word2), true);
            data.AddTextureResource(texture);
        }
        // The definition binds stage 0 alone; stage 3 starts empty and gets its first texture from
        // the first case.
        data.SetSamplerTextureIndex(0, 0);
        ASSERT_TRUE(data.SaveToFile(m_Folder.Path(u"tree.mdl").c_str()));
    }
    // No texture file exists here: each load is reported (that is how the test sees it) and leaves its stage empty.
    VorneTest::ExpectAssertion(u"bark.tga");
    V_Model model;
    ASSERT_TRUE(Init(model, u"tree.mdl"));
    // The cases build on each other: each starts with the textures the one before it left bound,
    // so their order matters. In the fourth, for example, stage 3 also matches, but the leaf is
    // bound already and only bark is loaded.
    const struct
    {
        uint32_t a, b;
        bool force;
        uint32_t stage0, stage3;
        std::vector<std::u16string> loads;
    } cases[] = {
        {2, 4, false, 1, 2, {u"moss.tga", u"leaf.tga"}},
        {1, 0, false, 0, 2, {u"bark.tga"}},    // no stage-3 texture has bit 1: stage 3 keeps the leaf
        {3, 0, false, 3, 2, {u"snow.tga"}},    // every bit of the group: only snow has both 1 and 2
        {0, 0, false, 0, 2, {u"bark.tga"}},    // (0, 0) matches all: the first of each stage
        {0, 0, false, 0, 2, {}},               // bound already
        {0, 0, true, 0, 2, {u"bark.tga", u"leaf.tga"}},
        {8, 0, true, 0, 2, {}},                // no match anywhere: nothing changes
    };
    for (const auto& c : cases)
    {
        // The boxes are announced in stage order, stage 0 before stage 3.
        for (const std::u16string& load : c.loads)
            VorneTest::ExpectAssertion(load);
        model.SelectTexturesByIndexGroup(c.a, c.b, c.force, false);
        EXPECT_EQ(model.GetStageTextureResource(0), c.stage0) << c.a << " " << c.b;
        EXPECT_EQ(model.GetStageTextureResource(3), c.stage3) << c.a << " " << c.b;
    }
}

TEST_F(V_ModelTest, ColourSettersReachEveryMeshOfTheTreeAndClampWhatTheyStore)
{
    {
        V_ModelData data;
        data.Init(1, false);
        for (const char16_t* file : {u"trunk.msh", u"crown.msh"})
        {
            // No mesh file is written. The colour records checked below exist for each mesh
            // resource of the definition all the same.
            V_MeshResource mesh;
            mesh.Init(false, 1);
            mesh.AddAssetFileName(V_PathName(file), V_PathName());
            mesh.SetLODEntry(0, 0);
            data.AddMeshResource(mesh);
        }
        data.SetMeshVisibility(0, true);
        data.SetMeshVisibility(1, false);
        ASSERT_TRUE(data.SaveToFile(m_Folder.Path(u"tree.mdl").c_str()));
    }
    // The meshes sit one level below the model the setters are called on, so a value that arrives
    // has passed down the tree.
    Write(u"forest.mdl", {u"tree.mdl"});
    V_Model model;
    ASSERT_TRUE(Init(model, u"forest.mdl"));
    V_Model& tree = *model.GetModelAttachment(0);
    ASSERT_EQ(tree.GetMeshCount(), 2u);
    // The caller's layer starts from the definition's visibility; the variant's layer shows every mesh.
    EXPECT_TRUE(tree.IsMeshEnabled(0));
    EXPECT_FALSE(tree.IsMeshEnabled(1));

    struct OpacityCase
    {
        float opacity;
        uint32_t alpha;
    };
    // Opacity is clamped to 0 to 1 and then becomes an alpha of 0 to 255 with the fraction cut
    // off: 1.5 gives 255, -0.2 gives 0, and 0.5 gives 127.5, stored as 127.
    for (const OpacityCase& c : {OpacityCase{1.5f, 255}, OpacityCase{-0.2f, 0}, OpacityCase{0.5f, 127}})
    {
        model.SetOpacity(c.opacity, true);
        EXPECT_EQ(tree.GetColorData(0)->m_TintColor.GetAlpha(), c.alpha) << c.opacity;
        EXPECT_EQ(tree.GetColorData(1)->m_TintColor.GetAlpha(), c.alpha) << c.opacity;
    }
    // With false the call stays at the model itself, so the attached tree keeps the 127 of the
    // last case.
    model.SetOpacity(1.0f, false);
    EXPECT_EQ(tree.GetColorData(0)->m_TintColor.GetAlpha(), 127u);

    // Clamped to 1 like the opacity, and passed on to the attached model without being asked.
    model.SetDrawFactor(2.0f);
    EXPECT_EQ(model.GetDrawFactor(), 1.0f);
    EXPECT_EQ(tree.GetDrawFactor(), 1.0f);
    model.SetEmissiveSource(2, true);
    model.SetPower(8.0f, true);
    // Sets one mesh of one model, the alpha together with the source it is taken from.
    tree.SetMeshSpecularAlpha(1, 1, 0.25f);
    EXPECT_EQ(tree.GetColorData(1)->m_EmissiveSource, 2u);
    EXPECT_EQ(tree.GetColorData(0)->m_Power, 8.0f);
    EXPECT_EQ(tree.GetColorData(1)->m_Specular.a, 0.25f);
    EXPECT_EQ(tree.GetColorData(1)->m_SpecularSource, 1u);

    // A copy has its own colour records.
    V_Model copy(tree);
    copy.SetMeshPower(0, 2.0f);
    EXPECT_EQ(tree.GetColorData(0)->m_Power, 8.0f);
    EXPECT_EQ(copy.GetColorData(0)->m_Power, 2.0f);
    VorneTest::ExpectAssertion(u"meshIndex < m_MeshCount");
    // Two meshes make 0 and 1 the valid indices, so 2 is the first one out of range.
    copy.SetMeshPower(2, 1.0f);
}

TEST_F(V_ModelTest, AMaterialCopiesItsColoursIntoEveryMeshAndMinusOneReleasesIt)
{
    // The material manager is static and must be running before a model loads a material. Kill at
    // the end comes after the block that holds the models, since they still own handles until
    // then.
    V_MaterialResourceManager::Initialize(4, 8, nullptr);
    {
        V_Material red;
        red.SetDefaults();
        red.m_Diffuse = V_ColorFloat(1.0f, 0.0f, 0.0f, 1.0f);
        red.m_Power = 12.0f;
        ASSERT_TRUE(red.SaveToFile(m_Folder.Path(u"red.mat").c_str()));
        V_ModelData data;
        data.Init(1, false);
        V_MeshResource mesh;
        mesh.Init(false, 1);
        mesh.AddAssetFileName(V_PathName(u"trunk.msh"), V_PathName());
        mesh.SetLODEntry(0, 0);
        data.AddMeshResource(mesh);
        // Only red.mat is on disk; the second resource is valid in the definition but fails when
        // it is loaded.
        for (const char16_t* file : {u"red.mat", u"missing.mat"})
        {
            V_MaterialResource material;
            material.Init(false, 1);
            material.AddAssetFileName(V_PathName(file));
            material.SetLODEntry(0, 0);
            data.AddMaterialResource(material);
        }
        data.SetMaterialIndex(0);
        ASSERT_TRUE(data.SaveToFile(m_Folder.Path(u"tree.mdl").c_str()));
    }
    {
        V_Model model;
        ASSERT_TRUE(Init(model, u"tree.mdl"));
        EXPECT_EQ(model.GetMaterialIndex(), 0);
        ASSERT_NE(model.GetLoadedMaterial(), nullptr);
        // The values are copied into the colour record of the mesh, so they can outlive the
        // material.
        EXPECT_EQ(model.GetColorData(0)->m_Diffuse.g, 0.0f);
        EXPECT_EQ(model.GetColorData(0)->m_Power, 12.0f);
        EXPECT_EQ(V_MaterialResourceManager::GetNumUsed(), 1u);

        V_Model copy(model);
        EXPECT_EQ(copy.GetLoadedMaterial(), model.GetLoadedMaterial());
        // The copy holds the same material, and its Reset gives up only its own share: the
        // material stays in use for the first model.
        copy.Reset();
        EXPECT_EQ(V_MaterialResourceManager::GetNumUsed(), 1u);

        // The same index again changes nothing; -1 releases the material and keeps the colours.
        model.SetMaterial(0, false, true);
        model.SetMaterial(-1, false, true);
        EXPECT_EQ(model.GetLoadedMaterial(), nullptr);
        EXPECT_EQ(V_MaterialResourceManager::GetNumUsed(), 0u);
        EXPECT_EQ(model.GetColorData(0)->m_Power, 12.0f);
        VorneTest::ExpectAssertion(u"hMaterial");
        // The chosen index is stored even though the load fails, so index 1 goes together with a
        // null material.
        model.SetMaterial(1, false, false);
        EXPECT_EQ(model.GetMaterialIndex(), 1);
        EXPECT_EQ(model.GetLoadedMaterial(), nullptr);
        // The definition has two materials. An index past them is ignored and the earlier choice
        // stays.
        model.SetMaterial(5, false, false);
        EXPECT_EQ(model.GetMaterialIndex(), 1);
    }
    V_MaterialResourceManager::Kill();
}

TEST_F(V_ModelTest, AttachmentsAreSwitchedAndFoundByTheirSelectionWords)
{
    Write(u"leaf.mdl");
    {
        V_ModelData data;
        data.Init(1, false);
        // Selection words (low, high) of the three attachments: (1, 0), (3, 4), (2, 4).
        for (uint64_t flags : {uint64_t{1}, uint64_t{4} << 32 | 3, uint64_t{4} << 32 | 2})
        {
            V_ModelAttachment attachment;
            attachment.Init(1, false);
            attachment.SetFileName(V_PathName(u"leaf.mdl"));
            attachment.SetFlags(flags, true);
            data.AddModelAttachment(attachment);
        }
        ASSERT_TRUE(data.SaveToFile(m_Folder.Path(u"tree.mdl").c_str()));
    }
    V_Model model;
    ASSERT_TRUE(Init(model, u"tree.mdl"));
    struct FindCase
    {
        uint32_t flags1, flags2;
        int32_t found;
    };
    // The first attachment that holds every asked bit in both words is found. (1, 4) skips
    // attachment 0, which has the 1 but not the 4, and finds attachment 1 with (3, 4). (0, 0) asks
    // for nothing and so finds the first.
    for (const FindCase& c : {FindCase{0, 0, 0}, FindCase{2, 0, 1}, FindCase{2, 4, 1}, FindCase{0, 4, 1},
                              FindCase{8, 0, -1}, FindCase{1, 4, 1}, FindCase{0, 8, -1}})
        EXPECT_EQ(model.FindModelAttachmentByFlags(c.flags1, c.flags2), c.found) << c.flags1 << ", " << c.flags2;
    // Even a group that matches everything finds nothing in an empty list.
    EXPECT_EQ(model.FindEffectAttachmentByFlags(0, 0), -1);

    // The first argument picks the layer here, false for the variant's. With that layer on
    // everywhere, the caller's layer alone decides below: it goes off for the attachments holding
    // both 2 and 4, which are 1 and 2.
    model.SetAllModelAttachmentsEnabled(false, true, true);
    model.SetModelAttachmentsEnabledByFlags(true, 2, 4, false, false);
    EXPECT_TRUE(model.IsModelAttachmentEnabled(0));
    EXPECT_FALSE(model.IsModelAttachmentEnabled(1));
    EXPECT_FALSE(model.IsModelAttachmentEnabled(2));
    model.SetModelAttachmentEnabledInTree(true, 2, true, true);
    EXPECT_TRUE(model.IsModelAttachmentEnabled(2));

    // Attachments 0 and 2 trade places in the draw order. Their own indices do not change, and the
    // copy below takes over both the order and the switches.
    model.SetModelAttachmentDrawOrder(2, 0);
    model.SetModelAttachmentDrawOrder(0, 2);
    EXPECT_EQ(model.GetModelAttachmentDrawOrder(0), 2u);
    EXPECT_EQ(model.GetModelAttachmentDrawOrder(2), 0u);
    V_Model copy(model);
    EXPECT_EQ(copy.GetModelAttachmentDrawOrder(0), 2u);
    EXPECT_FALSE(copy.IsModelAttachmentEnabled(1));
    VorneTest::ExpectAssertion(u"drawOrderIndex < m_ModelAttachmentCount");
    // The order index has the same range as the attachments, 0 to 2 here.
    model.SetModelAttachmentDrawOrder(1, 3);
}

TEST_F(V_ModelTest, EffectSlotsStartSwitchedOnByTheCallerAndOffByTheVariant)
{
    {
        V_ModelData data;
        data.Init(1, false);
        // The first effect has bit 1 and the second bit 2, so a group can reach one without the
        // other. No effect file is on disk; the slots and their switches exist without it.
        for (uint64_t flags : {uint64_t{1}, uint64_t{2}})
        {
            V_EffectAttachment effect;
            effect.Init(1, false);
            effect.SetFileName(V_PathName(u"spark.eff"));
            effect.SetFlags(flags, true);
            data.AddEffectAttachment(effect);
        }
        ASSERT_TRUE(data.SaveToFile(m_Folder.Path(u"torch.mdl").c_str()));
    }
    Write(u"wall.mdl", {u"torch.mdl"});
    V_Model wall;
    ASSERT_TRUE(Init(wall, u"wall.mdl"));
    // The effects belong to the attached model, while the switching below is done on the wall that
    // carries it.
    V_Model& torch = *wall.GetModelAttachment(0);
    ASSERT_EQ(torch.GetEffectAttachmentCount(), 2u);
    EXPECT_FALSE(torch.IsEffectAttachmentEnabled(0));
    // Through the whole tree: the variant layer on, then the caller's layer off for the second effect only.
    wall.SetEffectAttachmentsEnabled(false, true);
    EXPECT_TRUE(torch.IsEffectAttachmentEnabled(0));
    // The first argument is the layer, true for the caller's, and the last the new state. Only the
    // second effect has bit 2, so the first stays on.
    wall.SetEffectAttachmentsEnabledByFlags(true, 2, 0, false);
    EXPECT_TRUE(torch.IsEffectAttachmentEnabled(0));
    EXPECT_FALSE(torch.IsEffectAttachmentEnabled(1));
    EXPECT_EQ(torch.FindEffectAttachmentByFlags(2, 0), 1);
    VorneTest::ExpectAssertion(u"attachmentIndex < m_EffectAttachmentCount");
    // Two effects make 1 the last valid index.
    torch.SetEffectAttachmentEnabled(true, 2, true);
}

TEST_F(V_ModelTest, ADetachRecordsTheAlphaItBeganAtOnlyOnce)
{
    Write(u"leaf.mdl");
    Write(u"tree.mdl", {u"leaf.mdl", u"leaf.mdl"});
    V_Model model;
    ASSERT_TRUE(Init(model, u"tree.mdl"));
    EXPECT_TRUE(model.IsModelAttachmentAttached(0));
    // -1 lies outside the range of an alpha and so stands for a detach that has not happened yet.
    EXPECT_EQ(model.GetModelAttachmentDetachAlpha(0), -1.0f);
    model.SetModelAttachmentDetached(0, true, 0.25f);
    // Already detached, so the 0.5 is dropped and the 0.25 from the start of the detach stays.
    model.SetModelAttachmentDetached(0, true, 0.5f);
    EXPECT_FALSE(model.IsModelAttachmentAttached(0));
    EXPECT_EQ(model.GetModelAttachmentDetachAlpha(0), 0.25f);
    // Re-attaching records nothing; the by-flags form reaches every matching attachment.
    model.SetModelAttachmentDetached(0, false, 0.75f);
    EXPECT_TRUE(model.IsModelAttachmentAttached(0));
    EXPECT_EQ(model.GetModelAttachmentDetachAlpha(0), 0.25f);
    // The group (0, 0) matches every attachment, so the second one, never detached before, records
    // its 0.5.
    model.SetModelAttachmentsDetachedByFlags(0, 0, true, 0.5f);
    EXPECT_FALSE(model.IsModelAttachmentAttached(1));
    EXPECT_EQ(model.GetModelAttachmentDetachAlpha(1), 0.5f);
    // Attaches everything again and also forgets the recorded alphas, which re-attaching one by
    // one does not.
    model.ResetDetachStates();
    EXPECT_TRUE(model.IsModelAttachmentAttached(1));
    EXPECT_EQ(model.GetModelAttachmentDetachAlpha(0), -1.0f);
    EXPECT_EQ(model.GetModelAttachmentDetachAlpha(1), -1.0f);
}

TEST_F(V_ModelTest, AModelUsesFileNamesWhenAnythingOfItsTreeIsNamedByFileName)
{
    // The models archive: entry 0 names nothing by file name, entry 1 a mesh.
    ModelDataFileWriter plain;
    plain.usesIDs = true;
    ModelDataFileWriter namedMesh = plain;
    V_MeshResource mesh;
    mesh.Init(false, 1);
    mesh.AddAssetFileName(V_PathName(u"missing.vms"), V_PathName(u""));
    mesh.SetLODEntry(0, 0);
    namedMesh.meshes = {mesh};
    namedMesh.meshVisible = {1};
    ArkWriter archive;
    for (const ModelDataFileWriter* pWriter : {&plain, &namedMesh})
    {
        const std::vector<uint8_t> bytes = pWriter->Build();
        // Files take their entry numbers in the order they are added, and the attachments below
        // refer to them by number.
        archive.AddFile(pWriter == &plain ? u"plain.mdl" : u"named.mdl", std::string(bytes.begin(), bytes.end()),
                        false);
    }
    const std::u16string archivePath = m_Folder.Path(u"Models.Ark");
    ASSERT_TRUE(archive.Write(archivePath.c_str()));
    V_ArkHandle archives[V_MODEL_ARCHIVE_TOTAL] = {};
    archives[V_MODEL_ARCHIVE_MODELS] = V_File::OpenArchive(archivePath.c_str(), false, false);
    ASSERT_NE(archives[V_MODEL_ARCHIVE_MODELS], nullptr);
    // A second manager, because the fixture's has no archive to look up entries in.
    V_ModelManager manager;
    ASSERT_TRUE(manager.Init(&m_Random, &m_Random, true, archives, 0x252, 6100, 1));

    // The outer definition names nothing by file name, so a true answer can come only from the
    // entry it attaches.
    const auto attaching = [](uint32_t entry)
    {
        ModelDataFileWriter w;
        w.usesIDs = true;
        V_ModelAttachment attachment;
        attachment.Init(1, true);
        attachment.SetResourceID(entry);
        w.models = {attachment};
        return w;
    };
    ModelDataFileWriter namedEffect;
    namedEffect.usesIDs = true;
    V_EffectAttachment effect;
    effect.Init(1, false);
    effect.SetFileName(V_PathName(u"spark.eff"));
    namedEffect.effects = {effect};
    ModelDataFileWriter named;
    named.usesIDs = false;
    struct Case
    {
        const char16_t* file;
        ModelDataFileWriter writer;
        bool usesFileNames;
    };
    // The answer is true for a definition that uses file names itself, for one with a single
    // effect named by file, and for one whose attached entry 1 names a mesh. Entry 0 names nothing
    // by file, and entry 7 is not in the archive, so both give false.
    const Case cases[] = {
        {u"named.mdl", named, true},
        {u"plain.mdl", plain, false},
        {u"effect.mdl", namedEffect, true},
        {u"attach-plain.mdl", attaching(0), false},
        {u"attach-named.mdl", attaching(1), true},
        {u"attach-missing.mdl", attaching(7), false},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = c.writer.Build();
        // Copying char16_t to char keeps the names intact because they are plain ASCII.
        ModelTest::WriteDataFile(m_Folder, std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file)),
                                 bytes);
        V_Model model;
        // Only the definition attaching entry 7 is expected to fail, and its report names the
        // entry by number, since there is no file name to show.
        if (c.writer.models.size() == 1 && c.writer.models[0].GetResourceID() == 7)
            VorneTest::ExpectAssertion(u"Model system error: Model attachments initialization failed: 7");
        const bool built =
            model.Init(V_PathName(m_Folder.Path(c.file).c_str()), &manager, 0, false, nullptr, 0, 0, 0);
        if (!built)
        {
            // The missing attachment fails the model itself; its definition is asked directly.
            V_ModelData data;
            ASSERT_TRUE(ModelTest::ReadAll(bytes, [&](V_File& f) { return data.Read(f); }));
            // The manager is passed along so that attached entries can be looked up. One that
            // cannot be found counts as using no file name.
            EXPECT_EQ(data.IsUsingFileNames(&manager), c.usesFileNames) << VorneTest::ToUtf8(c.file);
            continue;
        }
        EXPECT_EQ(model.UsesFileNames(), c.usesFileNames) << VorneTest::ToUtf8(c.file);
    }
    EXPECT_FALSE(V_Model().UsesFileNames()) << "no definition";
    // The manager was given the archive handle, so it is reset before the archive is closed.
    manager.Reset();
    V_File::CloseArchive(archives[V_MODEL_ARCHIVE_MODELS]);
}
