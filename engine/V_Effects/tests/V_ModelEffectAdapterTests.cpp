#include "V_Effects/V_ModelEffectAdapters.h"

#include "EffectRunFixtures.h"
#include "Win32TestFolder.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Standard/V_PathName.h"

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

    models.AddEffect(hData);
    models.AddEffect(hData);
    models.RemoveAllEffects();
    EXPECT_EQ(effects.GetAllEffects().GetSize(), 0u);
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
