#include "V_Effects/V_ModelEffectAdapters.h"

#include "EffectRunFixtures.h"
#include "Win32TestFolder.h"
#include "sampledata/models/ModelDataFileWriter.h"
#include "sampledata/models/SampleModels.h"
#include "v_modelsystem/data/V_AnimationData.h"
#include "v_modelsystem/data/V_AnimationState.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_Model.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include "TestFrame.h"
#include "TestPng.h"
#include "V_Effects/V_EffectUpdater.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/math/V_Random.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A model manager whose effects play in a real effect manager, as the 3D view sets it up.
TEST_F(EffectSystemTest, ModelEffectsPlayInTheEffectManagerAndDetachedOnesGoWhenTheyDie)
{
    V_EffectManager effects;
    V_ModelEffectManagerAdapter adapter(effects);
    V_ModelManager models;
    models.SetEffectManager(&adapter);

    const V_EffectDataHandle hData = MakeEffect(1000, false, V_EFFECT_OBJECT_PARTICLE, V_EMISSION_OVER_LIFE);
    const V_ModelEffectHandle hEffect = models.AddEffect(hData);
    ASSERT_NE(hEffect, nullptr);
    V_Effect* pEffect = models.GetEffect(hEffect);
    ASSERT_NE(pEffect, nullptr);
    EXPECT_TRUE(pEffect->m_IsAttached);
    EXPECT_EQ(pEffect->GetDataHandle(), hData);
    EXPECT_EQ(effects.GetAllEffects().GetSize(), 1u);

    // Handed over running, it stays until its life has ended and its emitter has died.
    pEffect->Start(100);
    models.AddDetachedEffect(hEffect);
    effects.Update(600);
    models.UpdateDetachedEffects();
    EXPECT_EQ(models.GetDetachedEffectCount(), 1u);
    effects.Update(1100);
    effects.Update(1200);
    ASSERT_TRUE(pEffect->IsDead());
    models.UpdateDetachedEffects();
    EXPECT_EQ(models.GetDetachedEffectCount(), 0u);
    EXPECT_EQ(effects.GetAllEffects().GetSize(), 0u);

    // Removing all takes the detached effects; an attached one is its model's to give back, and a placed effect of
    // the shared manager runs on.
    const V_EffectManager::EffectNode hPlaced = effects.AddEffect(hData, false);
    const V_ModelEffectHandle hAttached = models.AddEffect(hData);
    models.AddDetachedEffect(models.AddEffect(hData));
    models.RemoveAllEffects();
    EXPECT_EQ(effects.GetAllEffects().GetSize(), 2u);
    models.RemoveEffect(hAttached);
    EXPECT_EQ(effects.GetAllEffects().GetSize(), 1u);
    effects.RemoveEffect(hPlaced);
}

// Model definitions take their effects' data from the effect data manager and give it back when destroyed.
TEST_F(EffectSystemTest, ModelDefinitionsHoldEffectDataOfTheEffectDataManager)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"fire.eff");
    const V_EffectDataHandle hSource = MakeEffect(750, false, V_EFFECT_OBJECT_PARTICLE, V_EMISSION_OVER_LIFE);
    ASSERT_TRUE(hSource->element->SaveToFile(V_PathName(path.c_str())));

    V_ModelData::SetEffectDataSource(&V_ModelEffectDataAdapter::Get());
    {
        V_ModelData definition;
        V_EffectAttachment byName;
        byName.SetFileName(V_PathName(path.c_str()));
        V_EffectAttachment unknown;
        unknown.SetResourceID(1000);
        V_EffectAttachment noName;
        noName.SetFileName(V_PathName());
        definition.AddEffectAttachment(byName);
        definition.AddEffectAttachment(unknown);
        definition.AddEffectAttachment(noName);
        definition.CreateEffectDataHandles();

        const V_EffectDataHandle hLoaded = definition.GetEffectDataHandle(0);
        ASSERT_NE(hLoaded, nullptr);
        EXPECT_NE(hLoaded, hSource);
        EXPECT_EQ(hLoaded->element->GetLife(), 750u);
        EXPECT_EQ(hLoaded->element->GetNumKeyFramedEmitterDatas(), 1u);
        EXPECT_EQ(hLoaded->element->GetRefCount(), 1u);
        EXPECT_EQ(definition.GetEffectDataHandle(1), nullptr);
        EXPECT_EQ(definition.GetEffectDataHandle(2), nullptr);

        definition.Reset();
        // The last reference gone, the definition is unloaded and its object free again.
        EXPECT_EQ(hLoaded->element->GetRefCount(), 0u);
        EXPECT_EQ(hLoaded->element->GetNumKeyFramedEmitterDatas(), 0u);
    }
    V_ModelData::SetEffectDataSource(nullptr);
}

namespace
{
constexpr int32_t kBendState = 0;
constexpr uint32_t kBendStart = 10000;
// "bend" lasts two seconds.
uint32_t BendTimeAt(float alpha)
{
    return kBendStart + static_cast<uint32_t>(alpha * 2000.0f);
}

V_EffectAttachment OnTopJoint(const std::u16string& effectFile)
{
    V_EffectAttachment effect;
    effect.Init(1, false);
    effect.SetFileName(V_PathName(effectFile.c_str()));
    effect.m_LODBits.SetBit(0, true);
    effect.m_ParentLinkType = V_MODEL_LINK_TYPE_JOINT;
    effect.m_ParentLinkIndex = 1;
    return effect;
}

// A model of the sample column's skeleton playing "bend", with two effect attachments on the top joint, in a model
// manager whose effects play in a real effect manager.
class ModelEffectAttachmentTest : public V_RasterizerTest::RasterizerFixture
{
protected:
    void SetUp() override
    {
        V_RasterizerTest::RasterizerFixture::SetUp();
        V_EffectRandom::SetRandomnessEnabled(false);
        V_EffectHost::ClearAll();
        V_EffectManager::Init();
        V_EffectDataManager::Initialize(8, 8, nullptr);
        m_PreviousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_Folder.Native());

        // One white sprite, two units wide, that stays where it comes out.
        const V_EffectDataHandle hSource = MakeStillSprite(2.0f);
        ASSERT_TRUE(hSource->element->SaveToFile(V_PathName(u"fire.eff")));

        ModelDataFileWriter writer;
        writer.skeletonNames = {u"column.vsk"};
        writer.effects = {OnTopJoint(u"fire.eff"), OnTopJoint(u"fire.eff")};
        V_AnimationData bend;
        bend.SetSkeletonAnimation(0, V_MAX_ULONG, V_MAX_ULONG);
        bend.SetEffectCount(2);
        bend.SetAllEffectEnabled(true);
        V_AnimationState state;
        state.SetAnimationStateID(kBendState);
        state.SetFlags(V_ANIMATION_STATE_FLAG_LOOPING);
        ASSERT_TRUE(state.AddAnimationData(bend));
        writer.states = {state};
        writer.lookupTable = {0};
        Write("column.vsk", SampleModels::ColumnSkeleton());
        Write("column.mdl", writer.Build());

        V_ModelData::SetEffectDataSource(&V_ModelEffectDataAdapter::Get());
        m_Random.Seed(5);
        const V_ArkHandle archives[V_MODEL_ARCHIVE_TOTAL] = {};
        ASSERT_TRUE(m_Models.Init(&m_Random, &m_Random, false, archives, 0x252, 6100, 64));
        m_Models.SetEffectManager(&m_Adapter);
    }

    void TearDown() override
    {
        m_Models.Reset();
        V_ModelData::SetEffectDataSource(nullptr);
        m_Effects.RemoveAll();
        std::filesystem::current_path(m_PreviousFolder);
        V_EffectManager::Kill();
        V_EffectDataManager::Kill();
        V_EffectRandom::SetRandomnessEnabled(true);
        V_EffectHost::ClearAll();
        V_RasterizerTest::RasterizerFixture::TearDown();
    }

    void Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream file(std::filesystem::path(m_Folder.Native()) / name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    V_Effect& EffectOf(const V_Model& model, uint32_t index)
    {
        static V_Effect none;
        const V_ModelEffectHandle hEffect = model.GetEffectAttachment(index);
        EXPECT_TRUE(hEffect && hEffect->element) << "effect " << index;
        return hEffect && hEffect->element ? *hEffect->element : none;
    }

    static void ExpectAt(const V_Vector& v, float x, float y, float z, const char* what)
    {
        EXPECT_NEAR(v.x, x, 1e-4f) << what;
        EXPECT_NEAR(v.y, y, 1e-4f) << what;
        EXPECT_NEAR(v.z, z, 1e-4f) << what;
    }

    Win32TestFolder m_Folder;
    std::filesystem::path m_PreviousFolder;
    V_Random m_Random;
    V_EffectManager m_Effects;
    V_ModelEffectManagerAdapter m_Adapter{m_Effects};
    V_ModelManager m_Models;
};

V_Matrix Placed(float x)
{
    V_Matrix world;
    world.SetTranslation(x, 0.0f, 0.0f);
    return world;
}
} // namespace

TEST_F(ModelEffectAttachmentTest, AnAttachedEffectFollowsItsJointAndADetachedOneStays)
{
    V_Model model;
    ASSERT_TRUE(model.Init(V_PathName(u"column.mdl"), &m_Models, 0, true, nullptr, 0, 0, 0));
    ASSERT_EQ(model.GetEffectAttachmentCount(), 2u);
    model.SetAnimationState(kBendState, 0, kBendStart, false, false, true, false);

    model.Update(BendTimeAt(0.25f), Placed(0.0f));
    ASSERT_EQ(m_Effects.GetAllEffects().GetSize(), 2u);
    V_Effect& following = EffectOf(model, 0);
    V_Effect& staying = EffectOf(model, 1);
    EXPECT_TRUE(following.IsRunning());
    EXPECT_TRUE(following.m_IsAttached);
    EXPECT_EQ(following.m_StartTime, BendTimeAt(0.25f) - 100);
    ExpectAt(following.m_Position, 0.0f, 0.0f, 1.0f, "on the top joint");
    ExpectAt(staying.m_Position, 0.0f, 0.0f, 1.0f, "on the top joint too");

    // Effect 1 detaches where the animation stands; the model moves on.
    model.SetEffectAttachmentDetached(1, true, 0.25f);
    model.Update(BendTimeAt(0.5f), Placed(10.0f));
    ExpectAt(following.m_Position, 10.0f, 0.0f, 1.0f, "follows the model");
    EXPECT_NEAR(std::fabs(following.m_Orientation.x), std::sqrt(0.5f), 1e-3f) << "turned with the joint";
    ExpectAt(staying.m_Position, 0.0f, 0.0f, 1.0f, "stays where it was left");
    model.Update(BendTimeAt(0.75f), Placed(20.0f));
    ExpectAt(following.m_Position, 20.0f, 0.0f, 1.0f, "follows the model");
    ExpectAt(staying.m_Position, 0.0f, 0.0f, 1.0f, "still there");

    // The model's scale reaches the effects' life and size factors; a mean of 0 leaves them.
    model.SetScale(V_Vector(1.0f, 2.0f, 3.0f), false);
    EXPECT_EQ(following.m_LifeScale, 2.0f);
    EXPECT_EQ(following.m_SizeScale, 2.0f);
    model.SetScale(V_Vector(-1.0f, 0.0f, 1.0f), false);
    EXPECT_EQ(staying.m_SizeScale, 2.0f);

    // Started again where they stand, the two sprites come out 20 units apart: drawn for a person to look at from
    // 30 units in front, the following one right of the centre, the one left behind left of it.
    model.SetScale(V_Vector(1.0f, 1.0f, 1.0f), false);
    model.RemoveEffectAttachments(false);
    model.Update(BendTimeAt(0.8f), Placed(20.0f));
    ExpectAt(EffectOf(model, 0).m_Position, 20.0f, 0.0f, 1.0f, "started again on the joint");
    ExpectAt(EffectOf(model, 1).m_Position, 0.0f, 0.0f, 1.0f, "started again where it was left");
    m_Effects.Update(BendTimeAt(0.8f));
    ASSERT_EQ(m_Effects.GetDrawObjects().GetSize(), 2u);
    V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
    V_Rasterizer::SetViewMatrix(V_Vector(10.0f, -30.0f, 1.0f), V_Vector(10.0f, 0.0f, 1.0f), V_Vector(0.0f, 0.0f, 1.0f));
    V_Rasterizer::SetClearColor(V_COLOR_BLACK);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    V_EffectUpdater::Update(m_Effects, BendTimeAt(0.8f));
    V_Rasterizer::EndScene();
    UINT width = 0;
    UINT height = 0;
    const std::vector<DWORD> frame = VorneTest::FrameBufferPixels(m_pDevice, width, height);
    VorneTest::SaveFramePng("model-effect-attachments", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);
    auto lit = [&](float fraction)
    {
        const UINT x = static_cast<UINT>((0.5f + fraction / 2.0f) * static_cast<float>(width));
        return (frame[static_cast<size_t>(height / 2) * width + x] & 0x00FFFFFFu) != 0;
    };
    // A 90 degree view: 10 units aside at a distance of 30 is a third of the half width.
    EXPECT_TRUE(lit(1.0f / 3.0f)) << "the following sprite";
    EXPECT_TRUE(lit(-1.0f / 3.0f)) << "the sprite left behind";
    EXPECT_FALSE(lit(0.0f));

    // Switched off, it stops emitting and finishes in the model manager's care; destroyed, the model removes the
    // other.
    model.SetEffectAttachmentEnabled(true, 0, false);
    const V_Effect& stopped = EffectOf(model, 0);
    model.Update(BendTimeAt(0.9f), Placed(20.0f));
    EXPECT_FALSE(stopped.IsRunning());
    EXPECT_EQ(m_Models.GetDetachedEffectCount(), 1u);
    model.Destroy();
    EXPECT_EQ(m_Effects.GetAllEffects().GetSize(), 1u);
    // The definition, which held the effect data, went with its last model; the effect left to finish holds the
    // data itself until it is removed.
    EXPECT_EQ(m_Models.GetModelDataManager().GetObjectCount(), 0u);
    ASSERT_NE(stopped.GetData(), nullptr);
    EXPECT_EQ(stopped.GetData()->GetNumKeyFramedEmitterDatas(), 1u);
    m_Effects.Update(BendTimeAt(1.0f));
    m_Models.RemoveAllEffects();
    EXPECT_EQ(m_Effects.GetAllEffects().GetSize(), 0u);
}
