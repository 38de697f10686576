/*
 * Feeds hand-built records to V_AnimationData and V_AnimationState, checks what the getters return
 * and compares the bytes written back. Variant describes a record and builds its bytes; tests of
 * good input need the whole record consumed, while tests of bad input only need the read to fail.
 * The state tests reuse the same records, with chosen weights, as variants of a state. Several
 * tests patch bytes at fixed offsets, so a change of record layout must be followed here: a
 * variant has its version at 0 and its weight at 4, a state its version at 0 and its total weight
 * at 8.
 */
#include "ModelTestFiles.h"
#include "RecordFile.h"
#include "ScriptedMessageBoxes.h"
#include "VariantBytes.h"
#include "v_modelsystem/data/V_AnimationData.h"
#include "v_modelsystem/data/V_AnimationState.h"

#include "V_Standard/system/V_Limits.h"

#include <gtest/gtest.h>
#include <vector>

using ModelTest::Bytes;

namespace
{
using ModelTest::kNone;
using ModelTest::Track;
using ModelTest::Variant;

// Succeeds only when the reader stops exactly at the end of the bytes, so leftover data counts as
// a failure.
bool Read(V_AnimationData& data, const std::vector<uint8_t>& bytes)
{
    return ModelTest::ReadAll(bytes, [&](V_File& f) { return data.ReadFromFile(f); });
}
} // namespace

TEST(V_AnimationData, FullVariantRoundTripsByteExact)
{
    const std::vector<uint8_t> bytes = Variant().Build();
    V_AnimationData data;
    ASSERT_TRUE(Read(data, bytes));
    EXPECT_EQ(Bytes(data), bytes);

    EXPECT_EQ(data.GetWeight(), 5u);
    EXPECT_EQ(data.GetMeshAnimationIndex(0), kNone);
    EXPECT_EQ(data.GetMeshAnimationIndex(1), 2u);
    EXPECT_EQ(data.GetToolScriptIndex(0), 4u);
    // The Find calls return the position in the list, not the stored index, and -1 when the value
    // is absent.
    EXPECT_EQ(data.FindToolScript(4), 0);
    EXPECT_EQ(data.FindEventMarker(4), -1);
    EXPECT_EQ(data.GetMeshFrameCount(0), 3u);
    EXPECT_EQ(data.GetMeshFrameCount(1), 0u);
    // A track without key frames has a null alpha pointer as well as a count of 0, so the count
    // must be checked before reading.
    EXPECT_EQ(data.GetMeshFrameAlphas(1), nullptr);
    EXPECT_EQ(data.GetDecalFrameCount(0), 1u);
    EXPECT_EQ(data.GetModelFrameCount(1), 2u);
    EXPECT_EQ(data.GetModelFrameAlphas(1)[1], 0.75f);
    EXPECT_TRUE(data.IsModelEnabled(1));
    EXPECT_FALSE(data.IsModelEnabled(0));
    EXPECT_TRUE(data.IsClothEnabled(0));
    EXPECT_EQ(data.GetClothFrameCount(0), 0u);
    EXPECT_EQ(data.GetMaterialFrameCount(), 2u);
    EXPECT_EQ(data.GetTextureFrameCount(), 1u);
    EXPECT_EQ(data.GetTextureKeyFrameData()[0].GetResourceIndex(0), kNone);

    V_AnimationData copy(data);
    EXPECT_EQ(Bytes(copy), bytes);
    // Assigning through the reference makes this a self-assignment. An operator that freed its own
    // storage before copying would lose the data here.
    const V_AnimationData& self = copy;
    copy = self;
    EXPECT_EQ(Bytes(copy), bytes);
}

TEST(V_AnimationData, SingleEntriesStayInPlaceThroughTheRecord)
{
    // The lists set here hold one entry or none, the sizes at which an entry is kept in place. The
    // bytes written back must not depend on that.
    Variant variant;
    variant.meshAnimations = {7};
    variant.meshTracks = {{0.0f, 1.0f}};
    variant.modelTracks = {{}};
    variant.clothTracks = {};
    variant.decalTracks = {};
    variant.toolScripts = {};
    variant.markers = {9};
    const std::vector<uint8_t> bytes = variant.Build();
    V_AnimationData data;
    ASSERT_TRUE(Read(data, bytes));
    EXPECT_EQ(data.GetMeshAnimationIndex(0), 7u);
    EXPECT_EQ(data.GetMeshFrameCount(0), 2u);
    EXPECT_EQ(data.GetEventMarkerIndex(0), 9u);
    EXPECT_EQ(data.GetModelFrameCount(0), 0u);
    EXPECT_EQ(Bytes(data), bytes);
    // The setter must reach the entry kept in place, and the search must then see the new value.
    EXPECT_TRUE(data.SetEventMarkerIndex(0, 3));
    EXPECT_EQ(data.FindEventMarker(3), 0);
}

TEST(V_AnimationData, OlderVersionsReadWithDefaultsAndOthersAreRefused)
{
    // A version 1 record gives no decals and no key frames, but its three models are still
    // counted.
    Variant v1;
    v1.version = 1;
    V_AnimationData data;
    ASSERT_TRUE(Read(data, v1.Build()));
    EXPECT_EQ(data.GetDecalCount(), 0u);
    EXPECT_EQ(data.GetModelCount(), 3u);
    for (uint32_t model = 0; model < 3; ++model)
        EXPECT_EQ(data.GetModelFrameCount(model), 0u);
    EXPECT_EQ(data.GetMeshFrameCount(0), 0u);
    EXPECT_EQ(data.GetMaterialFrameCount(), 0u);
    EXPECT_EQ(data.GetTextureFrameCount(), 0u);

    Variant v2;
    v2.version = 2;
    // The same object is read into again, so old content must be replaced, not added to.
    ASSERT_TRUE(Read(data, v2.Build()));
    EXPECT_EQ(data.GetMeshFrameCount(0), 3u);
    EXPECT_EQ(data.GetDecalCount(), 1u);

    // Versions 1 and 2 were read above; 0 and 4 must be refused, although the rest of the record
    // is valid.
    for (uint32_t version : {0u, 4u})
    {
        std::vector<uint8_t> bytes = Variant().Build();
        bytes[0] = static_cast<uint8_t>(version);
        EXPECT_FALSE(ModelTest::ReadSome(bytes, [&](V_File& f) { return data.ReadFromFile(f); })) << version;
    }
    const std::vector<uint8_t> full = Variant().Build();
    // Cuts the record at each length short of the full one, so a read that runs out of data at any
    // field must report failure.
    for (size_t size = 0; size < full.size(); ++size)
        EXPECT_FALSE(ModelTest::ReadSome(ModelTest::Prefix(full, size), [&](V_File& f) { return data.ReadFromFile(f); }))
            << size;
}

TEST(V_AnimationData, ToolBlockIsSkippedAndTheNextVariantReads)
{
    Variant first;
    // The reader must step over exactly these 23 bytes, or the second variant would start at the
    // wrong place.
    first.toolBlockSize = 23;
    Variant second;
    second.meshAnimations = {kNone, 6};
    std::vector<uint8_t> bytes = first.Build();
    const std::vector<uint8_t> next = second.Build();
    bytes.insert(bytes.end(), next.begin(), next.end());
    V_AnimationData a;
    V_AnimationData b;
    // Two reads from one file: the first must stop where the second begins, and the second must
    // end with the file.
    ASSERT_TRUE(ModelTest::ReadAll(bytes, [&](V_File& f) { return a.ReadFromFile(f) && b.ReadFromFile(f); }));
    EXPECT_EQ(b.GetMeshAnimationIndex(1), 6u);
    EXPECT_FALSE(a.HasToolData());
    EXPECT_EQ(a.GetSkeletonToolValue1(), kNone);

    // Eight bytes of 0xFF are -1 as a signed 64-bit number, and a negative size must be refused.
    std::vector<uint8_t> negative = Variant().Build();
    for (size_t i = negative.size() - 8; i < negative.size(); ++i)
        negative[i] = 0xFF;
    EXPECT_FALSE(ModelTest::ReadSome(negative, [&](V_File& f) { return a.ReadFromFile(f); }));
}

TEST(V_AnimationData, BadTracksAreRefused)
{
    struct Case
    {
        const char* what;
        Variant variant;
    };
    Variant falling;
    // Alphas must rise strictly, so the repeated 0.5 is enough to refuse the record.
    falling.meshTracks = {{0.0f, 0.5f, 0.5f}, {}};
    Variant fallingMaterial;
    fallingMaterial.material = {1.0f, 0.0f};
    const Case cases[] = {{"equal mesh alphas", falling}, {"falling material alphas", fallingMaterial}};
    for (const Case& c : cases)
    {
        V_AnimationData data;
        EXPECT_FALSE(ModelTest::ReadSome(c.variant.Build(), [&](V_File& f) { return data.ReadFromFile(f); }))
            << c.what;
    }

    // The four bytes from offset 8 become 0x0FFFFFFF, or 268435455, far more than the record has
    // data for. The read must fail instead of going on with it.
    std::vector<uint8_t> huge = Variant().Build();
    huge[8] = 0xFF;
    huge[9] = 0xFF;
    huge[10] = 0xFF;
    huge[11] = 0x0F;
    V_AnimationData data;
    EXPECT_FALSE(ModelTest::ReadSome(huge, [&](V_File& f) { return data.ReadFromFile(f); }));
}

TEST(V_AnimationData, KeyFrameLookups)
{
    Variant variant;
    V_AnimationData data;
    ASSERT_TRUE(Read(data, variant.Build()));
    struct Case
    {
        float alpha;
        int32_t preceding;
        int32_t following;
        int32_t exact;
    };
    // The track has key frames at 0, 0.5 and 1. For 0.25 the preceding one is 0, the following one
    // is 1 and none is exact; on a key frame all three agree. Before the first key frame only a
    // following one exists. Past the last one all three give -1, including the preceding search,
    // so callers must handle that case themselves.
    const Case cases[] = {
        {-0.1f, -1, 0, -1}, {0.0f, 0, 0, 0}, {0.25f, 0, 1, -1}, {0.5f, 1, 1, 1}, {1.0f, 2, 2, 2}, {1.1f, -1, -1, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(data.FindMeshPrecedingKeyFrame(0, c.alpha), c.preceding) << c.alpha;
        EXPECT_EQ(data.FindMeshFollowingKeyFrame(0, c.alpha), c.following) << c.alpha;
        EXPECT_EQ(data.FindMeshKeyFrame(0, c.alpha), c.exact) << c.alpha;
    }
    // A track without key frames has nothing to find in either direction.
    EXPECT_EQ(data.FindMeshFollowingKeyFrame(1, 0.0f), -1);
    EXPECT_EQ(data.FindModelPrecedingKeyFrame(1, 0.5f), 0);
    EXPECT_EQ(data.FindModelKeyFrame(1, 0.75f), 1);
    EXPECT_EQ(data.FindDecalKeyFrame(0, 0.0f), 0);
    EXPECT_EQ(data.FindClothFollowingKeyFrame(0, 0.0f), -1);
    EXPECT_EQ(data.FindMaterialFollowingKeyFrame(0.5f), 1);
    EXPECT_EQ(data.FindTexturePrecedingKeyFrame(0.5f), 0);
    // The same rule as for meshes: past the last key frame there is no preceding one.
    EXPECT_EQ(data.FindTexturePrecedingKeyFrame(0.6f), -1);
    EXPECT_EQ(data.FindTextureKeyFrame(0.6f), -1);
}

TEST(V_AnimationData, AnimatedStateAndSetters)
{
    V_AnimationData data;
    EXPECT_FALSE(data.IsAnimated());
    EXPECT_FALSE(data.IsAnyMeshAnimated());
    data.SetSkeletonAnimation(3, 1, 2);
    EXPECT_TRUE(data.IsAnimated());
    data.ClearSkeletonAnimation();
    EXPECT_FALSE(data.HasSkeletonAnimation());

    Variant variant;
    // With no skeleton animation and no mesh animation the variant is not animated, even though
    // its mesh track still holds key frames.
    variant.skeleton = kNone;
    variant.meshAnimations = {kNone, kNone};
    ASSERT_TRUE(Read(data, variant.Build()));
    EXPECT_FALSE(data.IsAnimated());
    // One animated mesh is enough to make the whole variant animated.
    data.SetMeshAnimationIndex(1, 4, 0, 0, 1);
    EXPECT_TRUE(data.IsMeshAnimated(1));
    EXPECT_TRUE(data.IsAnimated());
    data.SetAllModelEnabled(true);
    EXPECT_TRUE(data.IsModelEnabled(0));
    data.SetAllModelEnabled(false);
    EXPECT_FALSE(data.IsModelEnabled(1));
    EXPECT_TRUE(data.AreAllMeshToolFlagsSet());
    EXPECT_FALSE(data.HasMeshToolValues(kNone, kNone));
    EXPECT_EQ(data.GetMeshToolValue1(0), kNone);
    data.Reset();
    EXPECT_EQ(data.GetMeshCount(), 0u);
    EXPECT_EQ(data.GetModelCount(), 0u);
}

namespace
{
// Builds a variant with the weight patched into byte 4, the low byte of that field, so weights
// must stay below 256. With kNone as the skeleton animation, only the mesh animation remains.
V_AnimationData Weighted(uint32_t weight, uint32_t skeletonAnimation)
{
    Variant variant;
    variant.skeleton = skeletonAnimation;
    std::vector<uint8_t> bytes = variant.Build();
    bytes[4] = static_cast<uint8_t>(weight);
    V_AnimationData data;
    EXPECT_TRUE(Read(data, bytes));
    return data;
}

// The weights in list order. Tests give each variant a different weight, so this also shows the
// order of the variants.
std::vector<uint32_t> Weights(const V_AnimationState& state)
{
    std::vector<uint32_t> weights;
    for (uint32_t i = 0; i < state.GetAnimationCount(); ++i)
        weights.push_back(state.GetAnimation(i)->GetWeight());
    return weights;
}
} // namespace

TEST(V_AnimationState, VariantsAreAddedRemovedAndSwappedKeepingTheTotalWeight)
{
    V_AnimationState state;
    state.SetAnimationStateID(12);
    state.SetFlags(V_ANIMATION_STATE_FLAG_LOOPING);
    // The total follows each addition: 1 + 2 + 5 = 8.
    for (uint32_t weight : {1u, 2u, 5u})
        ASSERT_TRUE(state.AddAnimationData(Weighted(weight, 0)));
    EXPECT_EQ(state.GetTotalWeight(), 8u);

    // A variant that animates nothing is refused, and the count stays at 3.
    V_AnimationData still;
    EXPECT_FALSE(state.AddAnimationData(still));
    EXPECT_EQ(state.GetAnimationCount(), 3u);
    V_AnimationData meshOnly = Weighted(1, kNone);
    EXPECT_TRUE(meshOnly.IsAnyMeshAnimated());

    const std::vector<uint8_t> bytes = VorneTest::Record([&](V_File& f) { return state.WriteToFile(f); });
    V_AnimationState read;
    ASSERT_TRUE(ModelTest::ReadAll(bytes, [&](V_File& f) { return read.ReadFromFile(f); }));
    EXPECT_EQ(VorneTest::Record([&](V_File& f) { return read.WriteToFile(f); }), bytes);
    EXPECT_EQ(Weights(read), (std::vector<uint32_t>{1, 2, 5}));
    EXPECT_EQ(read.GetAnimationStateID(), 12u);

    V_AnimationState copy(state);
    // Swapping a variant with itself must change nothing.
    copy.SwapAnimationData(0, 0);
    EXPECT_EQ(Weights(copy), (std::vector<uint32_t>{1, 2, 5}));
    copy.SwapAnimationData(0, 2);
    EXPECT_EQ(Weights(copy), (std::vector<uint32_t>{5, 2, 1}));
    // The copy owns its variants, so editing it leaves the order in the source alone.
    EXPECT_EQ(Weights(state), (std::vector<uint32_t>{1, 2, 5}));
    // Takes out the weight 2 from 5, 2, 1, so the total drops from 8 to 6.
    copy.RemoveAnimationData(1);
    EXPECT_EQ(Weights(copy), (std::vector<uint32_t>{5, 1}));
    EXPECT_EQ(copy.GetTotalWeight(), 6u);
    // The remaining variants move down after a removal, so index 0 is removed twice.
    copy.RemoveAnimationData(0);
    copy.RemoveAnimationData(0);
    EXPECT_EQ(copy.GetAnimationCount(), 0u);
    EXPECT_EQ(copy.GetTotalWeight(), 0u);
    // An index past the end raises this assertion and then gives null. The expectation must be set
    // before the call that triggers it.
    VorneTest::ExpectAssertion(u"animationIndex < m_AnimationCount");
    EXPECT_EQ(copy.GetAnimation(0), nullptr);
}

TEST(V_AnimationState, WrongVersionsFailAndStatedTotalWeightsAreKept)
{
    V_AnimationState state;
    ASSERT_TRUE(state.AddAnimationData(Weighted(3, 0)));
    const std::vector<uint8_t> bytes = VorneTest::Record([&](V_File& f) { return state.WriteToFile(f); });
    // Byte 0 holds the version of the state, and both of these values must be refused.
    for (uint8_t version : {99, 101})
    {
        std::vector<uint8_t> patched = bytes;
        patched[0] = version;
        V_AnimationState read;
        EXPECT_FALSE(ModelTest::ReadSome(patched, [&](V_File& f) { return read.ReadFromFile(f); })) << int(version);
    }
    // A stored total that is not the variants' sum is kept as read and written back unchanged.
    for (uint8_t total : {200, 1})
    {
        std::vector<uint8_t> stated = bytes;
        stated[8] = total;
        V_AnimationState read;
        ASSERT_TRUE(ModelTest::ReadAll(stated, [&](V_File& f) { return read.ReadFromFile(f); }));
        EXPECT_EQ(read.GetTotalWeight(), total);
        EXPECT_EQ(VorneTest::Record([&](V_File& f) { return read.WriteToFile(f); }), stated);
    }
    V_AnimationState read;
    std::vector<uint8_t> manyVariants = bytes;
    // With this byte set the record claims more variants than its bytes hold, so the read must
    // fail.
    manyVariants[14] = 0x10;
    EXPECT_FALSE(ModelTest::ReadSome(manyVariants, [&](V_File& f) { return read.ReadFromFile(f); }));
}
