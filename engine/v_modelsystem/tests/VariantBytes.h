/*
 * Variant holds the fields with sample defaults, and Build turns them into a little-endian image
 * with the help of the Append functions. Counts, indices and alphas are laid out by hand here, so
 * they check the reading code independently. The payload behind each key's alpha is a
 * default-constructed record that writes itself, so those bytes follow any change to its
 * WriteToFile.
 */
#pragma once
// Animation variant records as the files hold them, built field by field, for the tests of the variants, the
// states and the model definitions that carry them.

#include "RecordFile.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "v_modelsystem/data/V_AnimationData.h"

#include "V_Standard/system/V_Limits.h"

#include <bit>
#include <vector>

namespace ModelTest
{
inline constexpr uint32_t kNone = V_MAX_ULONG;
using Track = std::vector<float>;

template <typename Record> void AppendRecord(LittleEndianBuffer& out, const Record& record)
{
    const std::vector<uint8_t> bytes = VorneTest::Record([&](V_File& f) { return record.WriteToFile(f); });
    out.AppendBytes(bytes.data(), bytes.size());
}

inline void AppendBits(LittleEndianBuffer& out, uint32_t count, uint32_t setMask)
{
    // Drops bits beyond count first, so that the number of set bits written next agrees with the
    // mask. Shifting a 32-bit value by 32 is undefined, hence the separate case for 32 and above.
    setMask &= count >= 32 ? ~0u : (1u << count) - 1;
    out.AppendU32(static_cast<uint32_t>(std::popcount(setMask)));
    out.AppendU32(count);
    // An empty set is two words with no mask behind them. For count 3 and mask 0x2 the words are
    // 1, 3, 2.
    if (count > 0)
        out.AppendU32(setMask);
}

template <typename Record> void AppendTracks(LittleEndianBuffer& out, const std::vector<Track>& tracks)
{
    // A list counts as absent when it has no tracks or a single empty one, and then takes one
    // byte. Two or more tracks are written even if all are empty: the default modelTracks give 1
    // and then tracks of 0, 2 and 0 keys.
    const bool present = tracks.size() >= 2 || (tracks.size() == 1 && !tracks[0].empty());
    out.AppendU8(present ? 1 : 0);
    if (!present)
        return;
    // The number of tracks is not written here. Build stores it ahead of the tracks in the bit
    // sets for models, effects, cloths and decals.
    for (const Track& track : tracks)
    {
        out.AppendU32(static_cast<uint32_t>(track.size()));
        for (float alpha : track)
        {
            out.AppendF32(alpha);
            AppendRecord(out, Record());
        }
    }
}

// A single track has no presence byte: an empty one is still written, as a count of 0.
template <typename Record> void AppendTrack(LittleEndianBuffer& out, const Track& track)
{
    out.AppendU32(static_cast<uint32_t>(track.size()));
    for (float alpha : track)
    {
        out.AppendF32(alpha);
        AppendRecord(out, Record());
    }
}

// A variant record as the files hold it; the fields below the version's scope are left out.
struct Variant
{
    uint32_t version = 3;
    std::vector<uint32_t> meshAnimations = {kNone, 2};
    std::vector<uint32_t> toolScripts = {4};
    std::vector<uint32_t> markers = {};
    uint32_t skeleton = 1;
    // Build does not write this list's length. The defaults keep it at 2, equal to the number of
    // mesh animations, so change both together.
    std::vector<Track> meshTracks = {{0.0f, 0.5f, 1.0f}, {}};
    std::vector<Track> decalTracks = {{0.0f}};
    std::vector<Track> modelTracks = {{}, {0.25f, 0.75f}, {}};
    std::vector<Track> effectTracks = {};
    std::vector<Track> clothTracks = {{}};
    Track material = {0.0f, 1.0f};
    Track texture = {0.5f};
    uint64_t toolBlockSize = 0;

    std::vector<uint8_t> Build() const
    {
        LittleEndianBuffer out;
        out.AppendU32(version);
        out.AppendU32(5);
        out.AppendU32(static_cast<uint32_t>(meshAnimations.size()));
        out.AppendU32(static_cast<uint32_t>(toolScripts.size()));
        out.AppendU32(static_cast<uint32_t>(markers.size()));
        out.AppendU32(skeleton);
        // The entries follow in the same order as their three counts above. With the defaults they
        // are kNone, 2 and 4, and no markers.
        for (const auto* list : {&meshAnimations, &toolScripts, &markers})
            for (uint32_t value : *list)
                out.AppendU32(value);
        AppendBits(out, static_cast<uint32_t>(modelTracks.size()), 0x2);
        AppendBits(out, static_cast<uint32_t>(effectTracks.size()), 0);
        AppendBits(out, static_cast<uint32_t>(clothTracks.size()), 0x1);
        // A version 1 record ends after the three bit sets. The decal set comes with version 2, so
        // it stands apart from the others, just ahead of the tracks.
        if (version >= 2)
        {
            AppendBits(out, static_cast<uint32_t>(decalTracks.size()), 0);
            AppendTracks<V_MeshKeyFrameData>(out, meshTracks);
            AppendTracks<V_DecalKeyFrameData>(out, decalTracks);
            AppendTracks<V_ModelKeyFrameData>(out, modelTracks);
            AppendTracks<V_EffectKeyFrameData>(out, effectTracks);
            AppendTracks<V_ClothKeyFrameData>(out, clothTracks);
            AppendTrack<V_SetResourceDataBlock>(out, material);
            AppendTrack<V_SetTextureDataBlock>(out, texture);
        }
        if (version >= 3)
        {
            // Version 3 adds a 64-bit size and a block of that many zero bytes; with the default
            // of 0 the size stands alone.
            out.AppendU64(toolBlockSize);
            out.AppendZeros(static_cast<uint32_t>(toolBlockSize));
        }
        return out.TakeBytes();
    }
};

} // namespace ModelTest
