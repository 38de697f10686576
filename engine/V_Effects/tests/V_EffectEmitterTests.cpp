/*
 * Builds effect data in code, hands it to an effect manager and steps time by hand to see how many
 * objects an emitter makes, where it places them and when an effect counts as live. The data is
 * filled in before AddEffect and Start, so the started effect sees the finished settings. Times
 * are milliseconds on a clock that begins at 0 and moves forward through Start, Stop and Update.
 * Where data is released, the effect built from it has been removed first.
 */
#include "V_Effects/V_EffectEmitter.h"

#include "EffectRunFixtures.h"
#include "V_Effects/V_EffectObjectManager.h"

namespace
{
// One effect started at 0 and updated once at updateAt, so expected is what a single late update
// has to make up for.
struct ScheduleCase
{
    const char* name;
    int32_t mode;
    uint32_t interval;
    // In the first case 50 lies well above the 10 due times, so the interval decides the count. In
    // the burst and keep-full cases this number is itself the count.
    int32_t maxObjects;
    uint32_t updateAt;
    uint32_t expected;
    bool stillRunning;
};
} // namespace

TEST_F(EffectSystemTest, EmissionScheduleCatchesUpBurstsAndRefills)
{
    const ScheduleCase cases[] = {
        // Due at 0, 100, ... 900: the objects of the whole life, then the emitter stops.
        {"over life, 1050 ms late", V_EMISSION_OVER_LIFE, 100, 50, 1050, 10, false},
        {"single burst", V_EMISSION_SINGLE_BURST, 100, 7, 30, 7, false},
        {"keep full", V_EMISSION_KEEP_FULL, 100, 5, 30, 5, true},
        // An interval of 0 steps by 1 ms: due at 0 to 49.
        {"interval 0", V_EMISSION_OVER_LIFE, 0, 1000, 50, 50, true},
        // After a pause of many lives a continuous emitter makes one life's worth: 99,100 to 99,900.
        {"continuous after a pause", V_EMISSION_CONTINUOUS, 100, 1000, 100000, 9, true},
    };
    for (const ScheduleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        V_EffectDataHandle hData = MakeEffect(1000, false, V_EFFECT_OBJECT_PARTICLE, c.mode);
        V_EffectData& data = *hData->element;
        V_ParticleData particle;
        // Far longer than the latest update at 100,000 ms, so no particle has died of age when the
        // objects are counted.
        particle.SetLife(1000000);
        particle.AddKeyFrame(0.0f);
        data.AddParticleData(particle);
        V_EffectKeyFramedEmitterData* pEmitterData = data.GetKeyFramedEmitterData(0);
        pEmitterData->m_MaxObjects = c.maxObjects;
        pEmitterData->GetKeyFrames().GetAt(0)->m_Interval = c.interval;
        V_EffectManager manager;
        V_EffectManager::EffectNode hNode = manager.AddEffect(hData, false);
        V_Effect& effect = *hNode->element;
        effect.Start(0);
        V_EffectEmitter* pEmitter = effect.GetEmitters().GetHeadNode()->element;
        effect.Update(c.updateAt);
        EXPECT_EQ(pEmitter->GetObjects().GetSize(), c.expected);
        EXPECT_EQ(pEmitter->IsRunning(), c.stillRunning);
        manager.GetDrawObjects().RemoveAll();
        if (c.mode == V_EMISSION_KEEP_FULL)
        {
            // With 2 of 5 left, the next update refills the other 3.
            uint32_t stopped = 0;
            V_PointerList<V_EffectObject>::Node* hObject = nullptr;
            // GetNextNode takes hObject as input and output, so the handle carries the walk. The
            // step follows Stop, so a stopped object must still be linked at that point.
            for (V_EffectObject* pObject = pEmitter->GetObjects().GetHead(hObject); pObject && stopped < 3;
                 pObject = pEmitter->GetObjects().GetNextNode(hObject, hObject), ++stopped)
                pObject->Stop(40, 40, -1, 0);
            // Taken after the stops but before the update, in which three particles go back to the
            // pool and three are drawn from it, a net change of 0. The update at 60 comes before
            // the next interval step at 100, so the refill does not wait for that step.
            const uint32_t freeBefore = V_EffectObjectManager::GetNumFreeParticles();
            effect.Update(60);
            EXPECT_EQ(pEmitter->GetObjects().GetSize(), 5u);
            EXPECT_EQ(V_EffectObjectManager::GetNumFreeParticles(), freeBefore);
            manager.GetDrawObjects().RemoveAll();
        }
        manager.RemoveEffect(hNode);
        V_EffectDataManager::Release(hData);
    }
}

TEST_F(EffectSystemTest, EvenLinePlacementSpacesFromEndToEnd)
{
    // Five objects leave four gaps to share the length. One object leaves none, so a division by
    // the number of gaps is impossible there.
    for (int32_t maxObjects : {5, 1})
    {
        V_EffectDataHandle hData = MakeEffect(1000, false, V_EFFECT_OBJECT_PARTICLE, V_EMISSION_OVER_LIFE);
        V_EffectKeyFramedEmitterData* pEmitterData = hData->element->GetKeyFramedEmitterData(0);
        pEmitterData->m_MaxObjects = maxObjects;
        V_EffectEmitterKeyFrame* pKeyFrame = pEmitterData->GetKeyFrames().GetAt(0);
        pKeyFrame->SetShape(V_EMITTER_SHAPE_LINE);
        pKeyFrame->SetLineLength(4.0f);
        pKeyFrame->m_Even = true;
        V_EffectManager manager;
        V_EffectManager::EffectNode hNode = manager.AddEffect(hData, false);
        hNode->element->Start(0);
        V_EffectEmitter* pEmitter = hNode->element->GetEmitters().GetHeadNode()->element;
        // Four gaps over a length of 4 are 4 / (5 - 1) = 1 apart, beginning at -2. The sixth call
        // starts over.
        const float expected5[] = {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f, -2.0f};
        for (int i = 0; i < 6; ++i)
        {
            // The position moves on with the call, not with the clock: the time stays 10 for the
            // six calls.
            const V_Vector offset = pEmitter->GetEmissionOffset(10);
            // With one object there is nothing to space: a spread of the length, 0 with randomness off.
            EXPECT_FLOAT_EQ(offset.x, maxObjects == 5 ? expected5[i] : 0.0f) << maxObjects << " " << i;
            EXPECT_EQ(offset.y, 0.0f);
            EXPECT_EQ(offset.z, 0.0f);
        }
        manager.RemoveEffect(hNode);
        V_EffectDataManager::Release(hData);
    }
}

TEST_F(EffectSystemTest, RemovedEffectLeavesTheLiveListAtOnce)
{
    V_EffectDataHandle hData = MakeEffect(1000, true, V_EFFECT_OBJECT_PARTICLE, V_EMISSION_OVER_LIFE);
    V_EffectManager manager;
    V_EffectManager::EffectNode hFirst = manager.AddEffect(hData, false);
    V_Effect* pEffect = hFirst->element;
    pEffect->Start(0);
    ASSERT_EQ(manager.GetLiveEffects().GetSize(), 1u);
    // No update follows before the next check, so RemoveEffect itself has to take the effect off
    // the live list. Neither hFirst nor pEffect is used after this.
    manager.RemoveEffect(hFirst);
    EXPECT_EQ(manager.GetLiveEffects().GetSize(), 0u);
    // Taken again and started before any update, it is listed once.
    V_EffectManager::EffectNode hAgain = manager.AddEffect(hData, false);
    hAgain->element->Start(10);
    EXPECT_EQ(manager.GetLiveEffects().GetSize(), 1u);
    manager.Update(20);
    EXPECT_EQ(manager.GetLiveEffects().GetSize(), 1u);
    // The counter covers the latest update alone: 1 here, back to 0 after the update at 30.
    EXPECT_EQ(manager.GetNumEffectsUpdated(), 1u);
    // A disabled effect is not updated; once stopped it leaves the live list.
    hAgain->element->m_IsEnabled = false;
    hAgain->element->Stop();
    manager.Update(30);
    EXPECT_EQ(manager.GetNumEffectsUpdated(), 0u);
    EXPECT_EQ(manager.GetLiveEffects().GetSize(), 0u);
    // Leaving the live list does not hand the effect back. That still takes RemoveEffect, after
    // which the list of all effects is empty too.
    manager.RemoveEffect(hAgain);
    EXPECT_TRUE(manager.GetAllEffects().IsEmpty());
}
