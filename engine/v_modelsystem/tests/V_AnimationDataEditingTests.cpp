/*
 * Edits variants in memory and checks that key frames, enable bits and resource indices stay
 * consistent with each other. The tests build a V_AnimationData through its setters, change it by
 * inserting, replacing, swapping, removing or clearing, and compare the getters with values worked
 * out by hand. ExpectRoundTrip follows many of the edits, because an edit can leave the getters
 * right and still break the written record. Cloth tracks stand in for the track rules in several
 * tests; mesh, decal, model, material and texture tracks have cases of their own.
 */
#include "ModelTestFiles.h"
#include "RecordFile.h"
#include "VariantBytes.h"
#include "v_modelsystem/data/V_AnimationData.h"

#include "V_Standard/system/V_Limits.h"

#include <gtest/gtest.h>
#include <vector>

using ModelTest::Bytes;
using ModelTest::kNone;

namespace
{
// An edited variant keeps the storage rules of its record: it writes, reads back and writes the same bytes.
void ExpectRoundTrip(const V_AnimationData& data)
{
    const std::vector<uint8_t> bytes = Bytes(data);
    V_AnimationData copy;
    // ReadAll also fails when bytes are left over, so a count that is too small is caught here as
    // well.
    ASSERT_TRUE(ModelTest::ReadAll(bytes, [&](V_File& f) { return copy.ReadFromFile(f); }));
    EXPECT_EQ(Bytes(copy), bytes);
}

std::vector<float> Alphas(const float* pAlphas, uint32_t count)
{
    // A track without key frames gives a null pointer, which becomes an empty list.
    return pAlphas ? std::vector<float>(pAlphas, pAlphas + count) : std::vector<float>{};
}

std::vector<float> ClothAlphas(const V_AnimationData& data, uint32_t track)
{
    return Alphas(data.GetClothFrameAlphas(track), data.GetClothFrameCount(track));
}

// A record with one change flag and one value set, so that it can be told from a default record
// when it turns up in other key frames.
V_ClothKeyFrameData ColourChange()
{
    V_ClothKeyFrameData record;
    record.m_DataChanged = 1;
    record.m_ColorData.m_ColorSwitch2 = 1;
    return record;
}
} // namespace

TEST(V_AnimationDataEditing, KeyFramesInsertIntoATrackThatKeepsBothEnds)
{
    struct Case
    {
        float alpha;
        std::vector<float> alphas;
    };
    // The first insert into an empty track also creates key frames at 0 and 1. An alpha of 0.5
    // therefore gives three, while 0 or 1 falls on an end and gives two. Alphas outside the range
    // are accepted and sorted in, with both ends still present.
    const Case cases[] = {
        {0.5f, {0.0f, 0.5f, 1.0f}}, {0.0f, {0.0f, 1.0f}},         {1.0f, {0.0f, 1.0f}},
        {1.5f, {0.0f, 1.0f, 1.5f}}, {-0.5f, {-0.5f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        V_AnimationData data;
        // Track 0 stays empty, to show that an insert touches only the track it names.
        data.SetClothCount(2);
        data.SetClothEnabled(1, true);
        ASSERT_TRUE(data.InsertClothKeyFrame(1, c.alpha, ColourChange())) << c.alpha;
        EXPECT_EQ(ClothAlphas(data, 1), c.alphas) << c.alpha;
        EXPECT_EQ(data.GetClothFrameCount(0), 0u);
        // The first key frame starts from the track's enable bit; all share the inserted change flags.
        const V_ClothKeyFrameData* pRecords = data.GetClothKeyFrameData(1);
        // At alpha 0 the inserted record itself is the first one, so the enable bit does not
        // apply. With -0.5 the created key frame at 0 has moved to index 1.
        if (c.alpha != 0.0f)
            EXPECT_EQ(pRecords[c.alpha < 0.0f ? 1 : 0].m_Enable.m_Enabled, 1u) << c.alpha;
        for (uint32_t frame = 0; frame < data.GetClothFrameCount(1); ++frame)
        {
            EXPECT_EQ(pRecords[frame].m_DataChanged, 1u) << c.alpha;
            EXPECT_EQ(pRecords[frame].m_ColorData.m_ColorSwitch2, 1u) << c.alpha;
        }
        ExpectRoundTrip(data);
    }

    V_AnimationData data;
    data.SetClothCount(1);
    ASSERT_TRUE(data.InsertClothKeyFrame(0, 0.5f, ColourChange()));
    // An alpha that already has a key frame is refused, and so is 1.0, which the first insert
    // created by itself.
    EXPECT_FALSE(data.InsertClothKeyFrame(0, 0.5f, V_ClothKeyFrameData()));
    EXPECT_FALSE(data.InsertClothKeyFrame(0, 1.0f, V_ClothKeyFrameData()));
    EXPECT_EQ(ClothAlphas(data, 0), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    // This track was never enabled, so its created first key frame is disabled.
    EXPECT_EQ(data.GetClothKeyFrameData(0)[0].m_Enable.m_Enabled, 0u);
}

TEST(V_AnimationDataEditing, KeyFramesAreReplacedAndRemoved)
{
    V_AnimationData data;
    data.SetClothCount(1);
    ASSERT_TRUE(data.InsertClothKeyFrame(0, 0.5f, V_ClothKeyFrameData()));

    V_ClothKeyFrameData replacement = ColourChange();
    replacement.m_EnableChanged = 1;
    // Replacing needs a key frame at exactly this alpha; 0.3 has none, and none is added.
    EXPECT_FALSE(data.SetClothKeyFrameData(0, 0.3f, replacement));
    ASSERT_TRUE(data.SetClothKeyFrameData(0, 0.5f, replacement));
    // Only the middle key frame was replaced, yet all three carry the flag: change flags belong to
    // the whole track.
    for (uint32_t frame = 0; frame < 3; ++frame)
        EXPECT_EQ(data.GetClothKeyFrameData(0)[frame].m_EnableChanged, 1u) << frame;

    V_AnimationData middle(data);
    middle.RemoveClothKeyFrameAt(0, 1);
    EXPECT_EQ(ClothAlphas(middle, 0), (std::vector<float>{0.0f, 1.0f}));
    // Removing either end by index drops the whole track, while removing the middle one above left
    // both ends in place.
    for (uint32_t end : {0u, 2u})
    {
        V_AnimationData copy(data);
        copy.RemoveClothKeyFrameAt(0, end);
        EXPECT_EQ(copy.GetClothFrameCount(0), 0u) << end;
        EXPECT_EQ(copy.GetClothFrameAlphas(0), nullptr) << end;
        ExpectRoundTrip(copy);
    }

    EXPECT_FALSE(data.RemoveClothKeyFrame(0, 0.7f));
    // Removing by alpha takes just the one key frame, even at an end: the track goes from 0, 0.5,
    // 1 to 0, 0.5, then to 0.5 alone, then to nothing.
    ASSERT_TRUE(data.RemoveClothKeyFrame(0, 1.0f));
    EXPECT_EQ(ClothAlphas(data, 0), (std::vector<float>{0.0f, 0.5f}));
    ASSERT_TRUE(data.RemoveClothKeyFrame(0, 0.0f));
    EXPECT_FALSE(data.RemoveClothKeyFrame(0, 0.0f));
    ASSERT_TRUE(data.RemoveClothKeyFrame(0, 0.5f));
    EXPECT_EQ(data.GetClothFrameCount(0), 0u);
    EXPECT_FALSE(data.RemoveClothKeyFrame(0, 0.5f));
    ExpectRoundTrip(data);
}

TEST(V_AnimationDataEditing, ClearingAFunctionRemovesKeyFramesLeftWithoutChanges)
{
    V_AnimationData data;
    data.SetDecalCount(1);
    data.SetModelCount(1);
    V_DecalKeyFrameData decal;
    decal.m_EnableChanged = 1;
    ASSERT_TRUE(data.InsertDecalKeyFrame(0, 0.5f, decal));
    // All three key frames carried the enable change only, so clearing it leaves them without any
    // change and the track empties.
    data.ClearDecalFunction(V_MODEL_IS_FUNCTION_TYPE_ENABLE, 0);
    EXPECT_EQ(data.GetDecalFrameCount(0), 0u);

    V_ModelKeyFrameData model;
    model.m_EnableChanged = 1;
    model.m_DataChanged = 1;
    ASSERT_TRUE(data.InsertModelKeyFrame(0, 0.25f, model));
    ASSERT_TRUE(data.InsertModelKeyFrame(0, 0.75f, model));
    // The two inserts and the two created ends make four key frames. They still hold the enable
    // change after the colour change is cleared, so all four stay.
    data.ClearModelFunction(V_MODEL_IS_FUNCTION_TYPE_COLOR, 0);
    ASSERT_EQ(data.GetModelFrameCount(0), 4u);
    for (uint32_t frame = 0; frame < 4; ++frame)
    {
        EXPECT_EQ(data.GetModelKeyFrameData(0)[frame].m_DataChanged, 0u);
        EXPECT_EQ(data.GetModelKeyFrameData(0)[frame].m_EnableChanged, 1u);
    }
    // The detach flag is not the effect type's: nothing is cleared, nothing goes.
    data.ClearModelFunction(V_MODEL_IS_FUNCTION_TYPE_EFFECT, 0);
    EXPECT_EQ(data.GetModelFrameCount(0), 4u);
    // This was the last change left, so now the key frames go.
    data.ClearModelFunction(V_MODEL_IS_FUNCTION_TYPE_ENABLE, 0);
    EXPECT_EQ(data.GetModelFrameCount(0), 0u);
    ExpectRoundTrip(data);
}

TEST(V_AnimationDataEditing, TracksMoveWithTheirEnableBits)
{
    V_AnimationData data;
    data.AppendClothTrack(true);
    data.AppendClothTrack(false);
    data.AppendClothTrack(true);
    ASSERT_TRUE(data.InsertClothKeyFrame(1, 0.5f, ColourChange()));
    ASSERT_EQ(data.GetClothCount(), 3u);

    // Key frames and enable bit travel together: track 0 becomes the disabled one with three key
    // frames, track 1 the enabled, empty one.
    data.SwapClothTracks(0, 1);
    EXPECT_FALSE(data.IsClothEnabled(0));
    EXPECT_TRUE(data.IsClothEnabled(1));
    EXPECT_EQ(data.GetClothFrameCount(0), 3u);
    EXPECT_EQ(data.GetClothFrameCount(1), 0u);
    ExpectRoundTrip(data);

    // The new track pushes the later ones up by one; the track with key frames stays at 0.
    data.InsertClothTrack(1, true);
    EXPECT_EQ(data.GetClothCount(), 4u);
    EXPECT_EQ(data.GetClothFrameCount(0), 3u);
    EXPECT_EQ(data.GetClothFrameCount(1), 0u);
    EXPECT_TRUE(data.IsClothEnabled(1));

    // The first call removes the track with key frames, the second the one just inserted, since
    // the rest move down each time. Two enabled tracks remain.
    data.RemoveClothTrack(0);
    data.RemoveClothTrack(0);
    ASSERT_EQ(data.GetClothCount(), 2u);
    EXPECT_TRUE(data.IsClothEnabled(0));
    EXPECT_TRUE(data.IsClothEnabled(1));
    // From here the edits work on a single track and then on none, and both cases must still write
    // and read back.
    data.RemoveClothTrack(1);
    ASSERT_TRUE(data.InsertClothKeyFrame(0, 0.5f, ColourChange()));
    EXPECT_EQ(data.GetClothFrameCount(0), 3u);
    ExpectRoundTrip(data);
    data.RemoveClothTrack(0);
    EXPECT_EQ(data.GetClothCount(), 0u);
    ExpectRoundTrip(data);
}

TEST(V_AnimationDataEditing, MeshTracksCarryTheirAnimationIndices)
{
    V_AnimationData data;
    data.SetMeshCount(2);
    EXPECT_EQ(data.GetMeshAnimationIndex(1), kNone);
    data.SetMeshAnimationIndex(0, 4, kNone, kNone, 1);
    data.AddMesh(7, kNone, kNone, 1);
    ASSERT_EQ(data.GetMeshCount(), 3u);
    ASSERT_TRUE(data.InsertMeshKeyFrame(2, 0.5f, V_MeshKeyFrameData()));
    // A mesh track starts enabled when the mesh plays a vertex animation.
    EXPECT_EQ(data.GetMeshKeyFrameData(2)[0].m_Enable.m_Enabled, 1u);

    // The indices 4, none, 7 become 7, none, 4, and the key frames move from mesh 2 to mesh 0.
    data.SwapMeshes(0, 2);
    EXPECT_EQ(data.GetMeshAnimationIndex(0), 7u);
    EXPECT_EQ(data.GetMeshAnimationIndex(2), 4u);
    EXPECT_EQ(data.GetMeshFrameCount(0), 3u);
    ExpectRoundTrip(data);

    // Removing the higher index first leaves index 0 in place. What remains is the last mesh, with
    // animation 4.
    data.RemoveMesh(1);
    data.RemoveMesh(0);
    ASSERT_EQ(data.GetMeshCount(), 1u);
    EXPECT_EQ(data.GetMeshAnimationIndex(0), 4u);
    ExpectRoundTrip(data);
    data.RemoveMesh(0);
    EXPECT_EQ(data.GetMeshCount(), 0u);
    EXPECT_FALSE(data.IsAnyMeshAnimated());
    ExpectRoundTrip(data);
}

TEST(V_AnimationDataEditing, ResourceReferencesFollowTheTables)
{
    V_AnimationData data;
    const float alphas[] = {0.0f, 0.25f, 0.5f, 1.0f};
    const uint32_t resources[] = {1, 2, 3, kNone};
    for (uint32_t i = 0; i < 4; ++i)
    {
        V_SetResourceDataBlock material;
        material.m_ResourceIndex = resources[i];
        // The insert at 0 also creates the key frame at 1, so the later insert at 1 returns false.
        // The Set call below then writes that key frame's record.
        ASSERT_TRUE(data.InsertMaterialKeyFrame(alphas[i], material) || alphas[i] == 0.0f || alphas[i] == 1.0f);
        ASSERT_TRUE(data.SetMaterialKeyFrameData(alphas[i], material));
        V_SetTextureDataBlock texture;
        texture.SetResourceIndex(0, resources[i]);
        // Stage 15 gets the same indices in reverse, so a change that reaches only one stage
        // shows.
        texture.SetResourceIndex(15, resources[3 - i]);
        ASSERT_TRUE(data.InsertTextureKeyFrame(alphas[i], texture) || alphas[i] == 0.0f || alphas[i] == 1.0f);
        ASSERT_TRUE(data.SetTextureKeyFrameData(alphas[i], texture));
    }
    ASSERT_EQ(data.GetMaterialFrameCount(), 4u);

    auto materials = [&]()
    {
        std::vector<uint32_t> indices;
        for (uint32_t frame = 0; frame < data.GetMaterialFrameCount(); ++frame)
            indices.push_back(data.GetMaterialKeyFrameData()[frame].m_ResourceIndex);
        return indices;
    };
    auto textures = [&](uint32_t stage)
    {
        std::vector<uint32_t> indices;
        for (uint32_t frame = 0; frame < data.GetTextureFrameCount(); ++frame)
            indices.push_back(data.GetTextureKeyFrameData()[frame].GetResourceIndex(stage));
        return indices;
    };
    // Users of the removed resource 2 lose their reference, and higher indices move down: 1, 2, 3,
    // none becomes 1, none, 2, none.
    data.RemoveMaterialResource(2);
    EXPECT_EQ(materials(), (std::vector<uint32_t>{1, kNone, 2, kNone}));
    // Makes room at 1: indices from 1 up grow by one, and an empty reference stays empty.
    data.InsertMaterialResource(1);
    EXPECT_EQ(materials(), (std::vector<uint32_t>{2, kNone, 3, kNone}));
    data.SwapMaterialResources(3, 2);
    EXPECT_EQ(materials(), (std::vector<uint32_t>{3, kNone, 2, kNone}));

    // Stage 0 goes from 1, 2, 3, none to 3, 2, 1, none, and stage 15 from none, 3, 2, 1 to none,
    // 1, 2, 3.
    data.SwapTextureResources(1, 3);
    EXPECT_EQ(textures(0), (std::vector<uint32_t>{3, 2, 1, kNone}));
    EXPECT_EQ(textures(15), (std::vector<uint32_t>{kNone, 1, 2, 3}));
    data.RemoveTextureResource(1);
    EXPECT_EQ(textures(0), (std::vector<uint32_t>{2, 1, kNone, kNone}));
    ExpectRoundTrip(data);

    data.RemoveMaterialKeyFrameAt(1);
    EXPECT_EQ(data.GetMaterialFrameCount(), 3u);
    data.ClearMaterialFunction(V_MODEL_IS_FUNCTION_TYPE_SET_RESOURCE);
    EXPECT_EQ(data.GetMaterialFrameCount(), 0u);
    // Leaves 0, 0.5 and 1, so index 2 below is the last key frame, and removing an end by index
    // drops the whole track.
    EXPECT_TRUE(data.RemoveTextureKeyFrame(0.25f));
    data.RemoveTextureKeyFrameAt(2);
    EXPECT_EQ(data.GetTextureFrameCount(), 0u);
    ExpectRoundTrip(data);
}

TEST(V_AnimationDataEditing, MarkerAndScriptListsKeepTheInPlaceRule)
{
    V_AnimationData data;
    EXPECT_FALSE(data.RemoveEventMarker(0));
    ASSERT_TRUE(data.AddEventMarker(4));
    ASSERT_TRUE(data.AddEventMarker(6));
    ExpectRoundTrip(data);
    // The list shrinks from two entries to one, and the remaining marker must still read back.
    ASSERT_TRUE(data.RemoveEventMarker(1));
    EXPECT_EQ(data.GetEventMarkerCount(), 1u);
    EXPECT_EQ(data.GetEventMarkerIndex(0), 4u);
    ExpectRoundTrip(data);
    ASSERT_TRUE(data.RemoveEventMarker(0));
    EXPECT_EQ(data.GetEventMarkerCount(), 0u);

    for (uint32_t script : {2u, 5u, 9u})
        ASSERT_TRUE(data.AddToolScript(script));
    ASSERT_TRUE(data.RemoveToolScript(0));
    // The result is a position in the list: with script 2 gone, 5 and 9 remain and 9 is at
    // position 1.
    EXPECT_EQ(data.FindToolScript(9), 1);
    data.ClearToolScripts();
    EXPECT_EQ(data.GetToolScriptCount(), 0u);
    ExpectRoundTrip(data);
}
