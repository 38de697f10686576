/*
 * Builds effects in memory and checks what editing, saving and loading do to the cross-references
 * between their parts. Emitters, particles, beams and flight paths refer to one another by plain
 * list positions, so removing an entry must shift the positions stored elsewhere, and the first
 * tests follow such numbers through one removal after another. Later tests cover the emitter
 * limit, the looping flag and the life spread, then write deliberately damaged effects to bytes
 * and read them into fresh objects. The last test goes through a real archive on disk and the
 * shared effect manager.
 */
#include "V_Effects/data/V_EffectData.h"

#include "EffectTestFiles.h"
#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/effects/SampleEffects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Joins the first m_Count entries with commas, so {0, 3, 4} gives "0,3,4" and an empty list gives
// an empty string. One string comparison then checks count, order and values together.
std::string Indices(const V_EffectIndexList& list)
{
    std::string text;
    for (uint32_t i = 0; i < list.m_Count; ++i)
        text += (i ? "," : "") + std::to_string(list.m_Indices[i]);
    return text;
}

// The index must be below the number of key-framed emitters, because the pointer is dereferenced
// without a test and the lookup gives null on an empty effect. Positions shift on removal, so the
// tests look the emitter up again instead of keeping the reference.
V_EffectKeyFramedEmitterData& EmitterOf(V_EffectData& effect, uint32_t index)
{
    return *effect.GetKeyFramedEmitterData(index);
}

// An emitter of the object type whose one key frame lists the indices.
void AddEmitter(V_EffectData& effect, int32_t objectType, std::initializer_list<int32_t> indices,
                int32_t emitterIndex = -1, bool launched = false)
{
    // Takes the common emitter type, so key-framed and launched emitters get exactly the same
    // contents and a test can compare how each kind is renumbered.
    auto fill = [&](V_EffectEmitterData& emitter)
    {
        emitter.m_ObjectType = objectType;
        emitter.AddKeyFrame(0.0f);
        V_EffectEmitterKeyFrame* k = emitter.GetKeyFrames().GetAt(0);
        // Cleared first so that the list holds exactly the given indices, whatever a newly added
        // key frame starts with.
        k->m_Indices.Clear();
        for (int32_t index : indices)
            k->m_Indices.Add(index);
        k->m_EmitterIndex = emitterIndex;
    };
    if (launched)
    {
        V_EffectLaunchedEmitterData emitter;
        fill(emitter);
        effect.AddLaunchedEmitterData(emitter);
    }
    else
    {
        V_EffectKeyFramedEmitterData emitter;
        fill(emitter);
        effect.AddKeyFramedEmitterData(emitter);
    }
}
} // namespace

// Particle 2 of five is removed, and each reference to a particle above it has to drop by one.
// References held by emitters of another object type must stay, since their numbers count a
// different list.
TEST(V_EffectData, RemovingAParticleRenumbersEmittersAndEventTargets)
{
    V_EffectData effect;
    for (int i = 0; i < 5; ++i)
    {
        V_ParticleData particle;
        particle.AddKeyFrame(0.0f);
        // Only particle 0 carries references, and it sits below the removed one, so it can still
        // be found at position 0 afterwards.
        if (i == 0)
        {
            particle.m_EventAction = V_EVENT_BECOME_ON_IMPACT;
            particle.SetEventIndex(2);
            particle.m_DefaultComposition.m_TargetIndex = 3;
            particle.AddComposition(1)->m_TargetIndex = 1;
        }
        effect.AddParticleData(particle);
    }
    AddEmitter(effect, V_EFFECT_OBJECT_PARTICLE, {0, 1, 2, 3, 4});
    AddEmitter(effect, V_EFFECT_OBJECT_BEAM, {0, 3, 4});
    AddEmitter(effect, V_EFFECT_OBJECT_PARTICLE, {4, 2}, -1, true);
    // An emitter whose first key frame is not at time 0 is renumbered as well.
    EmitterOf(effect, 0).GetKeyFrames().SetTime(EmitterOf(effect, 0).GetKeyFrames().GetAt(0), 0.5f);

    effect.RemoveParticleData(2);
    EXPECT_EQ(effect.GetNumParticleDatas(), 4u);
    // 3 and 4 drop to 2 and 3. The 2 that named the removed particle stays 2 and now names the
    // particle that moved into its place, which is why 2 appears twice.
    EXPECT_EQ(Indices(EmitterOf(effect, 0).GetKeyFrames().GetAt(0)->m_Indices), "0,1,2,2,3");
    // The same numbers 3 and 4 are left alone here, because this emitter's indices count beams.
    EXPECT_EQ(Indices(EmitterOf(effect, 1).GetKeyFrames().GetAt(0)->m_Indices), "0,3,4");
    EXPECT_EQ(Indices(effect.GetLaunchedEmitterData(0)->GetKeyFrames().GetAt(0)->m_Indices), "3,2");
    const V_ParticleData* first = effect.GetParticleData(0);
    // The event index is treated differently from an emitter's list: it was 2, equal to the
    // removed position, and is expected to drop to 1.
    EXPECT_EQ(first->GetEventIndex(), 1);
    // The default target 3 lies above the removed position and drops to 2, while the composition's
    // target 1 lies below it and stays.
    EXPECT_EQ(first->m_DefaultComposition.m_TargetIndex, 2);
    EXPECT_EQ(const_cast<V_ParticleData*>(first)->FindComposition(1)->m_TargetIndex, 1);

    // An index at or above the kind's own count changes nothing.
    effect.RemoveParticleData(4);
    EXPECT_EQ(effect.GetNumParticleDatas(), 4u);
    effect.RemoveKeyFramedEmitterData(2);
    EXPECT_EQ(effect.GetNumKeyFramedEmitterDatas(), 2u);
}

// The removals run in sequence on one effect, so each block of checks starts from the numbers the
// previous one left. Most references start at 1 or 2 while entry 0 is removed, so a missed update
// shows as a number one too high.
TEST(V_EffectData, RemovingEmittersLightsAndNodesRenumbersTheirReferences)
{
    V_EffectData effect;
    V_EffectLightData light;
    effect.AddLightData(light);
    effect.AddLightData(light);
    V_BeamNodeData node;
    effect.AddBeamNodeData(node);
    effect.AddBeamNodeData(node);
    V_BeamData beam;
    beam.AddKeyFrame(0.0f);
    beam.GetKeyFrames().GetAt(0)->m_NodeIndices.Clear();
    beam.GetKeyFrames().GetAt(0)->m_NodeIndices.Add(1);
    beam.GetKeyFrames().GetAt(0)->m_BranchEmitterIndices.Add(1);
    effect.AddBeamData(beam);
    V_ParticleData homing;
    homing.GetFlightPathData().AddKeyFrame(0.0f);
    // The second key frame is given no homing emitter. Its -1 must survive the removals as "none"
    // and not be counted down.
    homing.GetFlightPathData().AddKeyFrame(0.5f);
    homing.GetFlightPathData().GetKeyFrames().GetAt(0)->m_HomingEmitterIndex = 1;
    effect.AddParticleData(homing);
    AddEmitter(effect, V_EFFECT_OBJECT_LIGHT, {1}, 1);
    AddEmitter(effect, V_EFFECT_OBJECT_LIGHT, {0, 1}, 0);
    // More launched than key-framed: only the launched ones whose own type is a light follow.
    AddEmitter(effect, V_EFFECT_OBJECT_LIGHT, {1}, -1, true);
    AddEmitter(effect, V_EFFECT_OBJECT_PARTICLE, {1}, 1, true);
    AddEmitter(effect, V_EFFECT_OBJECT_LAUNCHED_EMITTER, {2}, -1, true);
    // Launched emitter 2 names itself twice, in its key frame's indices and in its child list.
    // Both must follow when a launched emitter before it goes.
    effect.GetLaunchedEmitterData(2)->GetChildren().Add(2);

    effect.RemoveLightData(0);
    EXPECT_EQ(Indices(EmitterOf(effect, 0).GetKeyFrames().GetAt(0)->m_Indices), "0");
    EXPECT_EQ(Indices(effect.GetLaunchedEmitterData(0)->GetKeyFrames().GetAt(0)->m_Indices), "0");
    // This launched emitter emits particles, so its 1 is not a light index and keeps its value.
    EXPECT_EQ(Indices(effect.GetLaunchedEmitterData(1)->GetKeyFrames().GetAt(0)->m_Indices), "1");

    effect.RemoveKeyFramedEmitterData(0);
    // The former emitter 1 now stands at position 0. Its own emitter index was 0, equal to the
    // removed position, and stays 0.
    EXPECT_EQ(EmitterOf(effect, 0).GetKeyFrames().GetAt(0)->m_EmitterIndex, 0);
    // The index 1 drops to 0 in a launched emitter too: m_EmitterIndex follows key-framed removals
    // whichever kind of emitter holds it.
    EXPECT_EQ(effect.GetLaunchedEmitterData(1)->GetKeyFrames().GetAt(0)->m_EmitterIndex, 0);
    EXPECT_EQ(effect.GetLaunchedEmitterData(0)->GetKeyFrames().GetAt(0)->m_EmitterIndex, -1);
    EXPECT_EQ(effect.GetParticleData(0)->GetFlightPathData().GetKeyFrames().GetAt(0)->m_HomingEmitterIndex, 0);
    EXPECT_EQ(effect.GetParticleData(0)->GetFlightPathData().GetKeyFrames().GetAt(1)->m_HomingEmitterIndex, -1);

    effect.RemoveLaunchedEmitterData(0);
    // Launched emitter 2 has moved to position 1, so it is looked up there, and its references to
    // itself have gone from 2 to 1 with it.
    EXPECT_EQ(Indices(effect.GetLaunchedEmitterData(1)->GetKeyFrames().GetAt(0)->m_Indices), "1");
    EXPECT_EQ(Indices(effect.GetLaunchedEmitterData(1)->GetChildren()), "1");
    EXPECT_EQ(Indices(effect.GetBeamData(0)->GetKeyFrames().GetAt(0)->m_BranchEmitterIndices), "0");

    effect.RemoveBeamNodeData(0);
    EXPECT_EQ(Indices(effect.GetBeamData(0)->GetKeyFrames().GetAt(0)->m_NodeIndices), "0");

    // One light was left, so this empties the list. After that even position 0 is out of range and
    // gives null.
    effect.RemoveLightData(0);
    EXPECT_EQ(effect.GetNumLightDatas(), 0u);
    EXPECT_EQ(effect.GetLightData(0), nullptr);
}

TEST(V_EffectData, EmitterLimitLoopingAndLife)
{
    V_EffectData effect;
    V_EffectKeyFramedEmitterData keyFramed;
    V_EffectLaunchedEmitterData launched;
    // 40 key-framed and 24 launched emitters make 64, the most an effect holds of both kinds
    // together. The extra one of each kind is then dropped and both counts stay as they were.
    for (int i = 0; i < 40; ++i)
        effect.AddKeyFramedEmitterData(keyFramed);
    for (int i = 0; i < 24; ++i)
        effect.AddLaunchedEmitterData(launched);
    effect.AddKeyFramedEmitterData(keyFramed);
    effect.AddLaunchedEmitterData(launched);
    EXPECT_EQ(effect.GetNumKeyFramedEmitterDatas(), 40u);
    EXPECT_EQ(effect.GetNumLaunchedEmitterDatas(), 24u);

    V_EffectData looping;
    looping.AddKeyFramedEmitterData(keyFramed);
    looping.AddKeyFramedEmitterData(keyFramed);
    // Set after the emitters were added, so the flag has to be passed on to the movements already
    // present.
    looping.SetLooping(true);
    EXPECT_TRUE(EmitterOf(looping, 0).GetMovement().GetKeyFrames().IsLooping());
    EXPECT_TRUE(EmitterOf(looping, 1).GetMovement().GetKeyFrames().IsLooping());
    // Editing keeps the movements looping with the effect.
    looping.RemoveKeyFramedEmitterData(0);
    EXPECT_TRUE(EmitterOf(looping, 0).GetMovement().GetKeyFrames().IsLooping());

    // The spread is held to twice the life. A spread of 1000 with a life of 300 ends as 600, so
    // lowering the life also cuts a spread set earlier.
    looping.SetLifeSpread(1000);
    looping.SetLife(300);
    EXPECT_EQ(looping.GetLifeSpread(), 600u);

    V_EffectData copy;
    copy.CopyFrom(looping);
    EXPECT_TRUE(copy == looping);
    EXPECT_GT(copy.GetMemorySize(), 0u);
}

namespace
{
// One damaged or borderline value: change is applied to a valid effect before it is saved, and
// reads tells whether the file must then load. check may be null; it is used to look at what a
// successful read made of the value.
struct BadCase
{
    const char* name;
    std::function<void(V_EffectData&)> change;
    bool reads;
    std::function<bool(const V_EffectData&)> check;
};

// Passes the effect through its file form, so the bounds are tested on the reading side. The
// changed values therefore have to reach the bytes as they are.
bool Reads(V_EffectData& built, V_EffectData& read)
{
    const std::vector<uint8_t> bytes = SampleEffects::EffectFile(built);
    return EffectTest::Read(bytes, [&](V_File& file) { return read.ReadFromFile(file); });
}
} // namespace

TEST(V_EffectData, FileValuesOutsideTheirBoundsAreRefusedOrDropped)
{
    // The changes write counts and fields directly instead of going through calls such as Add, so
    // that values out of range get into the file. An index list has eight slots, which makes a
    // count of 9 the first bad one; the side count is tried on both edges of its upper bound.
    const BadCase cases[] = {
        {"nine children", [](V_EffectData& e) { e.GetLaunchedEmitterData(0)->GetChildren().m_Count = 9; }, false,
         nullptr},
        {"nine emitted indices",
         [](V_EffectData& e) { e.GetLaunchedEmitterData(0)->GetKeyFrames().GetAt(0)->m_Indices.m_Count = 9; }, false,
         nullptr},
        {"beam of one side", [](V_EffectData& e) { e.GetBeamData(0)->SetFacingAsRead(1, false, false, false); }, false,
         nullptr},
        {"beam of too many sides",
         [](V_EffectData& e) { e.GetBeamData(0)->SetFacingAsRead(V_BEAM_MAX_SIDES + 1, false, false, false); }, false,
         nullptr},
        {"beam of the most sides",
         [](V_EffectData& e) { e.GetBeamData(0)->SetFacingAsRead(V_BEAM_MAX_SIDES, false, false, false); }, true,
         [](const V_EffectData& e) { return e.GetBeamData(0)->GetNumSides() == V_BEAM_MAX_SIDES; }},
        {"two key frames at one time",
         [](V_EffectData& e) { e.GetBeamNodeData(0)->GetKeyFrames().GetAt(0)->m_Time = 1.0f; }, false, nullptr},
        {"homing on an emitter that is not there",
         [](V_EffectData& e)
         { e.GetLaunchedEmitterData(0)->GetFlightPathData().GetKeyFrames().GetAt(0)->m_HomingEmitterIndex = 7; },
         true,
         [](const V_EffectData& e) {
             // Emitter 7 does not exist in the sample, but a dangling reference does not cost the
             // whole effect: the file loads and the reference becomes -1, none.
             return e.GetLaunchedEmitterData(0)->GetFlightPathData().GetKeyFrames().GetAt(0)->m_HomingEmitterIndex ==
                    -1;
         }},
        {"aiming at an emitter that is not there",
         [](V_EffectData& e) { e.GetLaunchedEmitterData(0)->GetKeyFrames().GetAt(0)->m_EmitterIndex = -5; }, true,
         [](const V_EffectData& e)
         { return e.GetLaunchedEmitterData(0)->GetKeyFrames().GetAt(0)->m_EmitterIndex == -1; }},
    };
    for (const BadCase& c : cases)
    {
        V_EffectData built;
        // Built anew for each case, so one case's damage cannot carry over into the next.
        SampleEffects::BuildLightning(built);
        c.change(built);
        V_EffectData read;
        EXPECT_EQ(Reads(built, read), c.reads) << c.name;
        if (c.check)
            EXPECT_TRUE(c.check(read)) << c.name;
        // A refused file must not leave a half-filled effect behind, so the particles and beams
        // are counted after the failure.
        if (!c.reads)
            EXPECT_EQ(read.GetNumParticleDatas() + read.GetNumBeamDatas(), 0u) << c.name;
    }

    // Counts the bytes cannot hold, and more emitters than an effect may keep, refuse the file before anything
    // is allocated.
    std::vector<uint8_t> bytes = SampleEffects::LightningFile();
    // Six 32-bit counts lie at offsets 24 to 44, one for each kind of entry. Each is made huge in
    // its own copy of the file, so a refusal can only come from that one count.
    for (size_t countOffset = 24; countOffset < 48; countOffset += 4)
    {
        std::vector<uint8_t> huge = bytes;
        EffectTest::PatchU32(huge, countOffset, 0x10000000u);
        V_EffectData read;
        EXPECT_FALSE(EffectTest::Read(huge, [&](V_File& file) { return read.ReadFromFile(file); })) << countOffset;
    }
    V_EffectData none;
    std::vector<uint8_t> tooMany = SampleEffects::EffectFile(none);
    EffectTest::PatchU32(tooMany, 24, 65);
    // Adds 65 * 112 = 7280 bytes behind the header so that the count of 65 is not refused merely
    // for want of data. What remains is that 65 is one above the limit of 64 emitters.
    tooMany.resize(tooMany.size() + 65 * 112, 0);
    V_EffectData read;
    EXPECT_FALSE(EffectTest::Read(tooMany, [&](V_File& file) { return read.ReadFromFile(file); }));
}

TEST(V_EffectData, ManagerLoadsEffectsFromTheArchiveByIdentifier)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"Effects.Ark");
    ArkWriter writer;
    // All three entries get the same file name, so the name cannot tell them apart and the lookup
    // has to go by the identifier inside each effect.
    for (const std::vector<uint8_t>& file :
         {SampleEffects::CampfireFile(), SampleEffects::LightningFile(), SampleEffects::FireworksFile()})
        writer.AddFile(u"Effect.eft", file.data(), static_cast<uint32_t>(file.size()), true);
    ASSERT_TRUE(writer.Write(path.c_str()));
    const V_ArkHandle hArchive = V_File::OpenArchive(path.c_str(), false, false);
    ASSERT_NE(hArchive, nullptr);

    V_EffectDataManager::Initialize(3, 3, V_File::GetArchive(hArchive));
    const V_EffectDataHandle hLightning = V_EffectDataManager::Acquire(SampleEffects::kLightningID);
    ASSERT_NE(hLightning, nullptr);
    const V_EffectData* pLightning = V_EffectDataManager::GetElement(hLightning);
    EXPECT_EQ(pLightning->GetResourceID(), SampleEffects::kLightningID);
    EXPECT_EQ(pLightning->GetNumBeamDatas(), 1u);
    // A second request for a loaded effect gives the same handle and counts as another use, hence
    // the two releases below before the number in use is back to zero.
    EXPECT_EQ(V_EffectDataManager::Acquire(SampleEffects::kLightningID), hLightning);
    V_EffectDataManager::Release(hLightning);
    V_EffectDataManager::Release(hLightning);
    EXPECT_EQ(V_EffectDataManager::GetNumUsed(), 0u);
    // The manager was given the archive at start, so it is shut down before the archive is closed.
    V_EffectDataManager::Kill();
    V_File::CloseArchive(hArchive);

    // Announced before the call that raises it. Loading without an archive asserts and then
    // returns false instead of going on with the null handle.
    VorneTest::ExpectAssertion(u"hEffectDataArchive");
    V_EffectData effect;
    EXPECT_FALSE(effect.LoadFromArchive(0, nullptr));
}
