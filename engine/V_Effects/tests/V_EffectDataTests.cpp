/*
 * Checks the effect file format from both sides: effects saved by the current code must load back
 * equal, and hand-built byte records of older versions must load with the right defaults. The
 * Append helpers write those records field by field, and their version argument decides which
 * trailing fields exist. They nest as the format does, with object blocks, compositions and flight
 * paths inside particle, beam and emitter records. Most reads also report the bytes consumed,
 * which exposes a field that was skipped or read twice even when the values look right.
 */
#include "V_Effects/data/V_EffectData.h"

#include "EffectTestFiles.h"
#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "sampledata/effects/SampleEffects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using Builder = void (*)(V_EffectData&);

// Passes consumed on when a test wants to know how far the read got; with the default null only
// success or failure is reported.
bool ReadEffect(const std::vector<uint8_t>& bytes, V_EffectData& effect, int64_t* consumed = nullptr)
{
    return EffectTest::Read(
        bytes, [&](V_File& file) { return effect.ReadFromFile(file); }, consumed);
}

// Looks at the six counts and also asks for entry 0 of two kinds, so that a zero count with an
// entry still reachable does not pass as empty.
bool IsEmpty(const V_EffectData& effect)
{
    return effect.GetNumKeyFramedEmitterDatas() == 0 && effect.GetNumLaunchedEmitterDatas() == 0 &&
           effect.GetNumParticleDatas() == 0 && effect.GetNumBeamNodeDatas() == 0 && effect.GetNumBeamDatas() == 0 &&
           effect.GetNumLightDatas() == 0 && !effect.GetParticleData(0) && !effect.GetKeyFramedEmitterData(0);
}
} // namespace

TEST(V_EffectData, EveryKindSavesLoadsBackEqualAndResavesByteIdentical)
{
    for (Builder build :
         {&SampleEffects::BuildCampfire, &SampleEffects::BuildLightning, &SampleEffects::BuildFireworks})
    {
        V_EffectData built;
        build(built);
        const std::vector<uint8_t> bytes = SampleEffects::EffectFile(built);
        // An effect without entries takes exactly 52 bytes, so anything longer shows that the
        // sample really wrote some.
        ASSERT_GT(bytes.size(), 52u);
        V_EffectData read;
        int64_t consumed = 0;
        ASSERT_TRUE(ReadEffect(bytes, read, &consumed));
        EXPECT_EQ(consumed, static_cast<int64_t>(bytes.size()));
        EXPECT_TRUE(read == built);
        // Saving again and comparing bytes goes further than the equality test: it also catches a
        // stored field that operator== might not look at.
        EXPECT_EQ(SampleEffects::EffectFile(read), bytes);
    }
    // Between them the samples hold every kind.
    V_EffectData campfire;
    V_EffectData lightning;
    V_EffectData fireworks;
    SampleEffects::BuildCampfire(campfire);
    SampleEffects::BuildLightning(lightning);
    SampleEffects::BuildFireworks(fireworks);
    // A product is above zero only if each factor is, so one check covers three kinds.
    EXPECT_GT(campfire.GetNumKeyFramedEmitterDatas() * campfire.GetNumParticleDatas() * campfire.GetNumLightDatas(),
              0u);
    EXPECT_GT(lightning.GetNumBeamDatas() * lightning.GetNumBeamNodeDatas() * lightning.GetNumLaunchedEmitterDatas(),
              0u);
    EXPECT_EQ(fireworks.GetParticleData(0)->GetNumCompositions(), 2u);
}

// Compares single fields with the values the campfire sample is built from. A round trip alone
// would not notice two fields swapped in both writing and reading.
TEST(V_EffectData, ReadDefinitionKeepsWhatTheBuilderMade)
{
    V_EffectData read;
    ASSERT_TRUE(ReadEffect(SampleEffects::CampfireFile(), read));
    EXPECT_TRUE(read.IsLooping());
    EXPECT_EQ(read.GetLife(), 2000u);
    // The loop flag is stored as read: the movements do not loop until it is set again.
    EXPECT_FALSE(read.GetKeyFramedEmitterData(0)->GetMovement().GetKeyFrames().IsLooping());
    const V_ParticleData* flame = read.GetParticleData(0);
    EXPECT_EQ(flame->m_Name.Compare(V_String32(u"Flame")), 0);
    EXPECT_EQ(flame->GetKeyFrames().GetCount(), 3u);
    const V_UVAnimationData& uva = flame->GetKeyFrames().GetAt(0)->m_UVAnimationData;
    EXPECT_EQ(uva.GetTotalFrames(), 8u);
    EXPECT_EQ(uva.GetNumFramesAcross(), 4u);
    const V_ParticleDataKeyFrame* ember = read.GetParticleData(2)->GetKeyFrames().GetAt(0);
    EXPECT_EQ(ember->m_RenderKind, V_PARTICLE_RENDER_MODEL);
    EXPECT_EQ(ember->m_EffectModelID, 8);
    EXPECT_EQ(read.GetKeyFramedEmitterData(0)->GetSpinMode(), 2);
    EXPECT_EQ(read.GetKeyFramedEmitterData(0)->m_SecondObjectType, V_EFFECT_OBJECT_LIGHT);
    EXPECT_EQ(read.CountKeyFramedEmittersBySecondType(V_EFFECT_OBJECT_LIGHT), 1u);
    EXPECT_EQ(read.CountKeyFramedEmitters(V_EFFECT_OBJECT_LIGHT), 1u);
    EXPECT_EQ(read.CountKeyFramedEmitters(V_EFFECT_OBJECT_PARTICLE), 1u);
}

TEST(V_EffectData, HeaderVersionsAndTheEmptyFile)
{
    V_EffectData empty;
    const std::vector<uint8_t> bytes = SampleEffects::EffectFile(empty);
    EXPECT_EQ(bytes.size(), 52u);
    V_EffectData read;
    EXPECT_TRUE(ReadEffect(bytes, read));
    std::vector<uint8_t> later = SampleEffects::FireworksFile();
    // The float at offset 8 is the file version. A later version such as 2.0 is still read, while
    // 0.5 below is refused.
    EffectTest::PatchF32(later, 8, 2.0f);
    EXPECT_TRUE(ReadEffect(later, read));
    EXPECT_EQ(read.GetNumLaunchedEmitterDatas(), 2u);
    std::vector<uint8_t> older = later;
    EffectTest::PatchF32(older, 8, 0.5f);
    EXPECT_FALSE(ReadEffect(older, read));
    // The same object held two launched emitters from the read before, so this shows that a failed
    // read also clears earlier contents.
    EXPECT_TRUE(IsEmpty(read));
}

// Cuts each sample at every length from 0 up to one byte short of the whole, so the data runs out
// inside every field once. The assertions stop at the first bad length and print it.
TEST(V_EffectData, EveryTruncationFailsAndLeavesNothing)
{
    for (const std::vector<uint8_t>& whole :
         {SampleEffects::CampfireFile(), SampleEffects::LightningFile(), SampleEffects::FireworksFile()})
    {
        for (size_t size = 0; size < whole.size(); ++size)
        {
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + size);
            V_EffectData read;
            ASSERT_FALSE(ReadEffect(cut, read)) << size;
            ASSERT_TRUE(IsEmpty(read)) << size;
        }
    }
}

namespace
{
// Writes a fixed field of 32 UTF-16 units, 64 bytes. Shorter names are filled up with zeros; a
// name of 32 or more units is cut and gets no closing zero.
void AppendName(LittleEndianBuffer& b, const std::u16string& name)
{
    for (size_t i = 0; i < 32; ++i)
        b.AppendU16(i < name.size() ? name[i] : 0);
}

// A flight-path key frame of a version, its fields numbered so that each read value shows where it came from.
void AppendFlightPathKeyFrame(LittleEndianBuffer& b, float version, float time)
{
    // The part up to the version check below takes 144 bytes: 12 to the end of the time, 56 for
    // fourteen floats, 4 for a flag with padding, 64 for sixteen floats and 8 for two integers.
    b.AppendF32(version);
    b.AppendU8(1);
    b.AppendZeros(3);
    b.AppendF32(time);
    for (int i = 0; i < 14; ++i)
        b.AppendF32(static_cast<float>(i));
    b.AppendU8(0);
    b.AppendZeros(3);
    for (int i = 0; i < 16; ++i)
        b.AppendF32(100.0f + static_cast<float>(i));
    b.AppendI32(-1);
    b.AppendI32(2);
    // Later versions only append fields, so each check adds to the one before. The totals are 144
    // bytes for 1.0, 152 for 1.01, 155 for 2.0, 156 for 3.0, 161 for 4.0 and 165 for 5.0.
    if (version == 1.0f)
        return;
    b.AppendF32(2.5f);
    b.AppendU32(333);
    if (version < 2.0f)
        return;
    // Only the middle one of the three flags is set. A record too old to have them reads as true
    // for m_JitterX, so the 0 here tells a stored value from the default.
    b.AppendU8(0);
    b.AppendU8(1);
    b.AppendU8(0);
    if (version >= 3.0f)
        b.AppendU8(1);
    if (version >= 4.0f)
    {
        b.AppendU8(1);
        b.AppendF32(3.0f);
    }
    if (version >= 5.0f)
        b.AppendF32(0.25f);
}

// The fixed part takes 56 bytes and ends with the key-frame count. The key frames follow, each
// with its own version, and after them one byte from 2.0 and another from 3.0. The own argument
// has no effect below 2.0, which has no place for it.
void AppendFlightPath(LittleEndianBuffer& b, float version, int32_t collisionMode, bool own,
                      const std::vector<float>& keyFrameVersions)
{
    b.AppendF32(version);
    b.AppendI32(1);
    b.AppendI32(2);
    b.AppendI32(3);
    b.AppendI32(collisionMode);
    for (float value : {0.5f, 0.25f, 0.125f, 0.0625f, 0.75f, 0.375f})
        b.AppendF32(value);
    b.AppendI32(9);
    b.AppendU8(1);
    b.AppendU8(0);
    b.AppendZeros(2);
    b.AppendU32(static_cast<uint32_t>(keyFrameVersions.size()));
    float time = 0.0f;
    // The times rise by 0.25, because two key frames at one time would make the record unreadable.
    for (float keyFrameVersion : keyFrameVersions)
    {
        AppendFlightPathKeyFrame(b, keyFrameVersion, time);
        time += 0.25f;
    }
    if (version >= 2.0f)
        b.AppendU8(own ? 1 : 0);
    if (version >= 3.0f)
        b.AppendU8(1);
}

// Writes the 148 bytes that object versions share. What follows differs by version, so the caller
// appends it: a hook and a flag for 2.0, full compositions from 3.0. Target slots not given are
// filled with -1, none.
void AppendObjectBlock(LittleEndianBuffer& b, float version, int32_t eventAction, const std::vector<int32_t>& targets)
{
    b.AppendF32(version);
    AppendName(b, u"Old");
    b.AppendU32(500);
    b.AppendU32(100);
    b.AppendI32(eventAction);
    b.AppendU8(1);
    b.AppendU8(0);
    b.AppendZeros(2);
    for (size_t i = 0; i < 16; ++i)
        b.AppendI32(i < targets.size() ? targets[i] : -1);
}

// Writes one composition of 40 bytes. The index comes first and the target after four bytes of
// padding; the tests pass index -1 for the default composition.
void AppendComposition(LittleEndianBuffer& b, int32_t index, int32_t target)
{
    b.AppendI32(index);
    b.AppendI32(3);
    b.AppendI32(-1);
    b.AppendZeros(4);
    b.AppendI32(target);
    b.AppendI32(2);
    b.AppendF32(0.5f);
    b.AppendF32(0.0f);
    b.AppendI32(4);
    b.AppendI32(-1);
}

// A particle record of version 1.0 (no flags) without key frames around an object record.
std::vector<uint8_t> OldParticle(const std::function<void(LittleEndianBuffer&)>& objectRecord)
{
    LittleEndianBuffer b;
    b.AppendF32(1.0f);
    // A key-frame count of zero, so the object record comes next and ends the data.
    b.AppendU32(0);
    objectRecord(b);
    return b.GetBytes();
}

bool ReadParticle(const std::vector<uint8_t>& bytes, V_ParticleData& particle, int64_t* consumed = nullptr)
{
    return EffectTest::Read(
        bytes, [&](V_File& file) { return particle.Read(file); }, consumed);
}

// Lists the compositions in chain order as "index>target/hook ", without the default one. "2>8/-1
// " is composition 2 with target 8 and no hook.
std::string Compositions(V_ParticleData& particle)
{
    std::string text;
    for (V_CompositionData* p = particle.GetFirstComposition(); p; p = particle.GetNextComposition(p))
        text += std::to_string(p->m_CompositionIndex) + ">" + std::to_string(p->m_TargetIndex) + "/" +
                std::to_string(p->m_HostHookID) + " ";
    return text;
}
} // namespace

// Object versions 1.0 and 2.0 kept bare target slots where later ones keep compositions. Slot 0
// becomes the default composition's target, and each other slot in use becomes the composition
// numbered one lower.
TEST(V_EffectData, OlderObjectRecordsBecomeCompositions)
{
    V_ParticleData v1;
    ASSERT_TRUE(ReadParticle(OldParticle(
                                 [](LittleEndianBuffer& b)
                                 {
                                     AppendObjectBlock(b, 1.0f, 0, {5, -1, -1, 8, -1, -1, -1, 9});
                                     AppendFlightPath(b, 1.0f, 2, false, {});
                                 }),
                             v1));
    // Slots 3 and 7 held 8 and 9 and became compositions 2 and 6. The slots holding -1 made none.
    EXPECT_EQ(Compositions(v1), "2>8/-1 6>9/-1 ");
    EXPECT_EQ(v1.m_DefaultComposition.m_TargetIndex, 5);
    // The mode 2 and the 9 bounces stood in the flight path record, which is where 1.0 kept the
    // collision settings; reading moves them into the default composition.
    EXPECT_EQ(v1.m_DefaultComposition.m_CollisionMode, 2);
    EXPECT_EQ(v1.m_DefaultComposition.m_MaxBounces, 9);
    EXPECT_TRUE(v1.m_DefaultComposition.m_ZeroVelocity);
    // Version 1.0 collides when its flight path does.
    EXPECT_TRUE(v1.m_GroundCollision);
    EXPECT_EQ(v1.GetLife(), 500u);

    V_ParticleData v2;
    ASSERT_TRUE(ReadParticle(OldParticle(
                                 [](LittleEndianBuffer& b)
                                 {
                                     AppendObjectBlock(b, 2.0f, 0, {-1, 4});
                                     b.AppendI32(77);
                                     b.AppendU8(1);
                                     AppendFlightPath(b, 1.0f, 2, false, {});
                                 }),
                             v2));
    // Version 2.0 has one hook for the whole object. Its 77 goes to the composition made from slot
    // 1 and to the default composition alike.
    EXPECT_EQ(Compositions(v2), "0>4/77 ");
    EXPECT_EQ(v2.m_DefaultComposition.m_HostHookID, 77);
    EXPECT_TRUE(v2.m_DefaultComposition.m_HookNormal);
    // Version 2.0 collides only for an event.
    EXPECT_FALSE(v2.m_GroundCollision);

    V_ParticleData v3;
    ASSERT_TRUE(ReadParticle(OldParticle(
                                 [](LittleEndianBuffer& b)
                                 {
                                     AppendObjectBlock(b, 3.0f, 4, {});
                                     b.AppendU8(1);
                                     AppendComposition(b, -1, 0);
                                     b.AppendU32(2);
                                     AppendComposition(b, 5, 1);
                                     AppendComposition(b, 2, 3);
                                     AppendFlightPath(b, 3.0f, 0, false, {});
                                 }),
                             v3));
    // Compositions stored as such keep their file order: 5 stays in front of 2 and they are not
    // sorted by index.
    EXPECT_EQ(Compositions(v3), "5>1/-1 2>3/-1 ");
    EXPECT_EQ(v3.m_EventAction, 4);
    // A record of 3.0 ends with the flight path and has no detail factor, so the value stays at
    // its default of 1.0.
    EXPECT_EQ(v3.m_LifeDetailFactor, 1.0f);

    // A version whose size is not known, and two compositions of one index, refuse the record.
    V_ParticleData refused;
    EXPECT_FALSE(ReadParticle(OldParticle(
                                  [](LittleEndianBuffer& b)
                                  {
                                      AppendObjectBlock(b, 5.0f, 0, {});
                                      AppendFlightPath(b, 1.0f, 0, false, {});
                                  }),
                              refused));
    EXPECT_FALSE(ReadParticle(OldParticle(
                                  [](LittleEndianBuffer& b)
                                  {
                                      AppendObjectBlock(b, 3.0f, 4, {});
                                      b.AppendU8(1);
                                      AppendComposition(b, -1, 0);
                                      b.AppendU32(2);
                                      AppendComposition(b, 5, 1);
                                      AppendComposition(b, 5, 3);
                                      AppendFlightPath(b, 3.0f, 0, false, {});
                                  }),
                              refused));
}

// Each key-frame version has its own size, and the reader must take exactly that many bytes or
// everything after it shifts. Fields a version lacks must come out as defaults, which differ from
// the values the helper writes for later versions.
TEST(V_EffectData, OlderFlightPathRecordsAndTheirKeyFrameSizes)
{
    struct SizeCase
    {
        float version;
        int64_t size;
    };
    for (const SizeCase& c : {SizeCase{1.0f, 144}, SizeCase{1.01f, 152}, SizeCase{2.0f, 155}, SizeCase{5.0f, 165}})
    {
        LittleEndianBuffer b;
        // The enclosing record stays at 3.0, so the key-frame version is the only thing that
        // changes between cases.
        AppendFlightPath(b, 3.0f, 0, false, {c.version});
        V_EffectFlightPathData flightPath;
        int64_t consumed = 0;
        ASSERT_TRUE(EffectTest::Read(
            b.GetBytes(), [&](V_File& file) { return flightPath.Read(file); }, &consumed))
            << c.version;
        // 56 bytes stand before the key frame and 2 flag bytes after it. For key-frame version 2.0
        // that makes 56 + 155 + 2 = 213.
        EXPECT_EQ(consumed, 56 + c.size + 2) << c.version;
        const V_EffectFlightPathKeyFrame* k = flightPath.GetKeyFrames().GetAt(0);
        EXPECT_EQ(k->m_HomingEmitterIndex, -1);
        EXPECT_EQ(k->m_OrientationMode, 2);
        // 1.0 ends before the jitter period and gets 250; from 1.01 on the stored 333 is used.
        EXPECT_EQ(k->m_JitterPeriod, c.version == 1.0f ? 250u : 333u) << c.version;
        // True for every version, by default below 2.0 and from the stored 1 above it.
        EXPECT_EQ(k->m_JitterY, true);
        EXPECT_EQ(k->m_JitterX, c.version < 2.0f) << c.version;
        EXPECT_EQ(k->m_LocalWind, c.version >= 3.0f) << c.version;
        EXPECT_EQ(k->m_DragCoefficient, c.version >= 4.0f ? 3.0f : 1.0f) << c.version;
        EXPECT_EQ(k->m_FlutterFollowRate, c.version >= 5.0f ? 0.25f : 0.5f) << c.version;
    }
    // A key-frame version below 2.0 other than 1.0 and 1.01 has no known size.
    LittleEndianBuffer unknown;
    AppendFlightPath(unknown, 3.0f, 0, false, {1.5f});
    V_EffectFlightPathData flightPath;
    EXPECT_FALSE(EffectTest::Read(unknown.GetBytes(), [&](V_File& file) { return flightPath.Read(file); }));

    // 2.0 without its own collision settings keeps the definition's; 1.0 with mode 6 follows the surface at once.
    LittleEndianBuffer v2;
    AppendFlightPath(v2, 2.0f, 4, false, {});
    V_EffectFlightPathData second;
    ASSERT_TRUE(EffectTest::Read(v2.GetBytes(), [&](V_File& file) { return second.Read(file); }));
    // The record does hold mode 4 and 9 bounces, but its own-settings byte is 0, so they are
    // passed over and the defaults 0 and 5 remain.
    EXPECT_EQ(second.m_CollisionMode, 0);
    EXPECT_EQ(second.m_MaxBounces, 5);
    EXPECT_EQ(second.m_AttachMode, 1);
    EXPECT_FALSE(second.m_CollisionSwitch);
    LittleEndianBuffer v1;
    AppendFlightPath(v1, 1.0f, 6, false, {});
    V_EffectFlightPathData first;
    ASSERT_TRUE(EffectTest::Read(v1.GetBytes(), [&](V_File& file) { return first.Read(file); }));
    EXPECT_EQ(first.m_CollisionMode, 6);
    EXPECT_EQ(first.m_MaxBounces, 9);
    EXPECT_TRUE(first.m_CollisionSwitch);
    // Marked as its own, so that a save keeps the values a later read would otherwise pass over.
    EXPECT_TRUE(first.m_OwnCollisionSettings);
    // The saved bytes have to bring mode 6 and 9 bounces back, which works only if the mark is
    // written along with them.
    const std::vector<uint8_t> saved = EffectTest::Write([&](V_File& file) { return first.Write(file); });
    V_EffectFlightPathData again;
    ASSERT_TRUE(EffectTest::Read(saved, [&](V_File& file) { return again.Read(file); }));
    EXPECT_EQ(again.m_CollisionMode, 6);
    EXPECT_EQ(again.m_MaxBounces, 9);
}

namespace
{
// An emitter record of a version with key frames of the current layout.
void AppendEmitter(LittleEndianBuffer& b, float version, int32_t objectType, uint32_t keyFrames)
{
    // The fixed part takes 96 bytes and ends with the key-frame count. The second type and the
    // five detail values stand between that count and the key frames, so their presence moves
    // everything behind them.
    b.AppendF32(version);
    AppendName(b, u"Emitter");
    b.AppendI32(objectType);
    b.AppendI32(2);
    b.AppendU32(700);
    b.AppendU32(50);
    b.AppendI32(12);
    b.AppendU8(1);
    b.AppendZeros(3);
    b.AppendU32(keyFrames);
    if (version > 1.0f)
        b.AppendI32(5);
    if (version > 2.0f)
        for (float value : {4.0f, 3.0f, 2.0f, 0.5f, 0.125f})
            b.AppendF32(value);
    for (uint32_t i = 0; i < keyFrames; ++i)
    {
        b.AppendF32(2.0f);
        b.AppendU8(1);
        b.AppendU8(1);
        b.AppendZeros(2);
        b.AppendF32(static_cast<float>(i) * 0.5f);
        b.AppendU8(1);
        b.AppendZeros(3);
        b.AppendU32(100);
        // Fills the key frame so that its index list ends at byte 140: 20 bytes are written
        // before, and the list takes 36, a count and eight slots. With the closing emitter index a
        // key frame is 144 bytes.
        b.AppendZeros(140 - 20 - 36);
        b.AppendU32(1);
        b.AppendI32(0);
        for (int s = 0; s < 7; ++s)
            b.AppendI32(-1);
        b.AppendI32(-1);
    }
}

bool ReadLaunched(const std::vector<uint8_t>& bytes, V_EffectLaunchedEmitterData& emitter, int64_t* consumed = nullptr)
{
    return EffectTest::Read(
        bytes, [&](V_File& file) { return emitter.Read(file); }, consumed);
}
} // namespace

// Three old layouts in turn, each checked for values and for bytes consumed. A reader that
// expected a newer field would take too many bytes or run out of data.
TEST(V_EffectData, OlderEmitterBeamAndUVRecords)
{
    // Launched 1.0 has no child list; an emitter record of 2.0 its second type but no detail values.
    LittleEndianBuffer launched;
    launched.AppendF32(1.0f);
    AppendEmitter(launched, 2.0f, V_EFFECT_OBJECT_PARTICLE, 1);
    AppendFlightPath(launched, 3.0f, 0, false, {});
    V_EffectLaunchedEmitterData emitter;
    int64_t consumed = 0;
    ASSERT_TRUE(ReadLaunched(launched.GetBytes(), emitter, &consumed));
    // The record was built without a child list, so reading exactly to its end shows that none was
    // looked for.
    EXPECT_EQ(consumed, static_cast<int64_t>(launched.GetSize()));
    EXPECT_EQ(emitter.GetChildren().m_Count, 0u);
    EXPECT_EQ(emitter.m_SecondObjectType, 5);
    // The stored second type 5 is read, but the detail factors came later than 2.0, so this 5.0 is
    // the default and not a value from the record.
    EXPECT_EQ(emitter.m_IntervalDetailFactor, 5.0f);
    EXPECT_EQ(emitter.GetLife(), 700u);
    EXPECT_EQ(emitter.m_EmissionMode, 2);
    EXPECT_EQ(emitter.GetKeyFrames().GetAt(0)->m_Indices.m_Count, 1u);

    // Beams 0.01 and 0.02: the node-orientation flag only from 0.02, the interpolated end not before 0.03.
    for (float version : {0.01f, 0.02f})
    {
        LittleEndianBuffer b;
        b.AppendF32(version);
        b.AppendU32(0);
        b.AppendI32(3);
        b.AppendI32(2);
        b.AppendU8(1);
        b.AppendZeros(3);
        b.AppendI32(2);
        b.AppendU8(1);
        b.AppendZeros(3);
        // The exact comparison of floats holds because the loop takes its values from the same
        // literals. The added byte is the node-orientation flag.
        if (version == 0.02f)
            b.AppendU8(1);
        AppendObjectBlock(b, 4.0f, 0, {});
        b.AppendU8(0);
        AppendComposition(b, -1, -1);
        b.AppendU32(0);
        AppendFlightPath(b, 3.0f, 0, false, {});
        // Object version 4.0 has two more floats behind the flight path, which the 3.0 record in
        // the composition test does without.
        b.AppendF32(1.0f);
        b.AppendF32(1.0f);
        V_BeamData beam;
        ASSERT_TRUE(EffectTest::Read(
            b.GetBytes(), [&](V_File& file) { return beam.Read(file); }, &consumed))
            << version;
        EXPECT_EQ(consumed, static_cast<int64_t>(b.GetSize())) << version;
        EXPECT_EQ(beam.GetNodeOrientation(), version == 0.02f);
        // Neither record has this field, so true is the default a beam keeps.
        EXPECT_TRUE(beam.m_InterpolatedEnd);
        EXPECT_EQ(beam.m_BeamMode, 3);
        EXPECT_EQ(beam.m_NoisePeriod, 200);
        EXPECT_TRUE(beam.m_TextureStretch);
    }

    // A particle key frame carrying a "UVAD" image of 1.0: 80 bytes, data flag on.
    LittleEndianBuffer particle;
    particle.AppendF32(3.01f);
    particle.AppendU32(1);
    particle.AppendZeros(23);
    AppendObjectBlock(particle, 4.0f, 0, {});
    particle.AppendU8(0);
    AppendComposition(particle, -1, -1);
    particle.AppendU32(0);
    AppendFlightPath(particle, 3.0f, 0, false, {});
    particle.AppendF32(1.0f);
    particle.AppendF32(1.0f);
    particle.AppendF32(1.0f);
    particle.AppendU8(1);
    particle.AppendU8(1);
    particle.AppendZeros(2);
    particle.AppendF32(0.0f);
    particle.AppendI32(V_PARTICLE_RENDER_SPRITE);
    particle.AppendI32(-1);
    particle.AppendZeros(24);
    particle.AppendU32(0xFFFFFFFFu);
    particle.AppendZeros(4);
    V_UVAnimationData uva;
    uva.SetTotalFrames(6);
    // Switched off before writing, so that finding it on after the read can only come from the
    // handling of version 1.0.
    uva.SetDataFlag(false);
    std::vector<uint8_t> image = EffectTest::Write([&](V_File& file) { return uva.WriteImage(file); });
    // Turns a current image into an old one: the version at offset 8 is set to 1.0, and the length
    // becomes 92 bytes, 12 up to the end of the version and 80 after it.
    EffectTest::PatchF32(image, 8, 1.0f);
    image.resize(92);
    std::vector<uint8_t> bytes = particle.GetBytes();
    // The image belongs to the key frame written last, so it must follow that frame's fields
    // without a gap.
    bytes.insert(bytes.end(), image.begin(), image.end());
    V_ParticleData read;
    ASSERT_TRUE(EffectTest::Read(
        bytes, [&](V_File& file) { return read.Read(file); }, &consumed));
    EXPECT_EQ(consumed, static_cast<int64_t>(bytes.size()));
    const V_UVAnimationData& readUVA = read.GetKeyFrames().GetAt(0)->m_UVAnimationData;
    EXPECT_EQ(readUVA.GetTotalFrames(), 6u);
    EXPECT_TRUE(readUVA.GetDataFlag());
    EXPECT_EQ(read.GetKeyFrames().GetAt(0)->m_ModelAnimationState, -1);
}
