/*
 * Turns the plain containers of a MeshFileWriter into the bytes of a mesh file, in one forward
 * pass whose layout depends on the version number. The caller fills the pools and the
 * vertex-to-pool tables, runs DeriveRuns for the channels whose reverse tables it wants computed,
 * and then calls Build, which writes the stored tables as they stand. PoolSize supplies the
 * header's entry counts and also decides which channels have tables, so both follow the base
 * pools.
 */
#include "sampledata/models/MeshFileWriter.h"

#include "sampledata/common/LittleEndianBuffer.h"

namespace
{
// Puts no length in front of the values; Build writes the counts separately, ahead of the data.
void AppendFloats(LittleEndianBuffer& out, const std::vector<float>& values)
{
    for (float value : values)
        out.AppendF32(value);
}

void AppendU32s(LittleEndianBuffer& out, const std::vector<uint32_t>& values)
{
    for (uint32_t value : values)
        out.AppendU32(value);
}

// Pools in channel order; a channel is written when the predicate says so and the pool has values.
template <typename Wanted> void AppendPools(LittleEndianBuffer& out, const MeshFilePools& pools, Wanted wanted)
{
    if (wanted(0))
        AppendFloats(out, pools.positions);
    if (wanted(1))
        AppendFloats(out, pools.normals);
    if (wanted(2))
        AppendU32s(out, pools.diffuse);
    if (wanted(3))
        AppendU32s(out, pools.specular);
    // All eight sets are put to the predicate, so it is the predicate that must hold back those
    // beyond the declared set total.
    for (uint32_t set = 0; set < 8; ++set)
        if (wanted(4 + set))
            AppendFloats(out, pools.sets[set]);
}

// Bit 0x08 is left out because it stands for the texture sets together, which ChannelFlagged takes
// from a mask instead.
constexpr uint32_t kChannelBits[4] = {0x01, 0x02, 0x04, 0x10};

// A shift of 0 tests the flags for per-frame pools and 16 those for the animation's own pools: own
// specular data is 0x10 << 16, or 0x100000. Channels from 4 up ignore the shift and use bit
// channel - 4 of setMask.
bool ChannelFlagged(const MeshFileAnimation& animation, uint32_t channel, uint32_t shift, uint32_t setMask)
{
    if (channel < 4)
        return (animation.flags >> shift & kChannelBits[channel]) != 0;
    return (setMask >> (channel - 4) & 1) != 0;
}
} // namespace

// Counts entries, not floats: 12 position floats give 3. The division drops an incomplete entry,
// yet AppendPools still writes its floats, so pools must hold whole entries.
uint32_t MeshFileWriter::PoolSize(uint32_t channel) const
{
    switch (channel)
    {
    case 0:
        return static_cast<uint32_t>(pools.positions.size() / 4);
    case 1:
        return static_cast<uint32_t>(pools.normals.size() / 4);
    case 2:
        return static_cast<uint32_t>(pools.diffuse.size());
    case 3:
        return static_cast<uint32_t>(pools.specular.size());
    default:
    {
        const uint32_t set = channel - 4;
        // An undeclared set counts as empty, and a zero dimension must not reach the division
        // below.
        if (set >= dimensions.size() || dimensions[set] == 0)
            return 0;
        return static_cast<uint32_t>(pools.sets[set].size() / dimensions[set]);
    }
    }
}

// Needs the channel's pool and vtp filled first, and replaces earlier runs. With two entries and
// vtp {1, 0, 1}, the counts become {1, 2} and the indices {1, 0, 2}. An unused entry keeps a count
// of 0.
void MeshFileWriter::DeriveRuns(uint32_t channel)
{
    const uint32_t size = PoolSize(channel);
    ptvCounts[channel].assign(size, 0);
    ptvIndices[channel].clear();
    for (uint32_t entry = 0; entry < size; ++entry)
        for (uint32_t vertex = 0; vertex < vtp[channel].size(); ++vertex)
            if (vtp[channel][vertex] == entry)
            {
                ++ptvCounts[channel][entry];
                ptvIndices[channel].push_back(vertex);
            }
}

std::vector<uint8_t> MeshFileWriter::Build() const
{
    LittleEndianBuffer out;
    out.AppendBytes("VORN0VMS", 8);
    out.AppendF32(version);

    const uint32_t setTotal = static_cast<uint32_t>(dimensions.size());
    out.AppendU32(static_cast<uint32_t>(animations.size()));
    // Counted in triangles, while every index is written later, so faces must hold a multiple of
    // three.
    out.AppendU32(static_cast<uint32_t>(faces.size() / 3));
    out.AppendU32(vertexTotal);
    if (version >= 3.1f)
        out.AppendU32(static_cast<uint32_t>(primitives.size()));
    out.AppendU32(flags);
    out.AppendU32(setTotal);
    AppendU32s(out, dimensions);
    out.AppendString(name);

    if (version >= 3.1f)
        for (const MeshFilePrimitive& primitive : primitives)
        {
            out.AppendU32(primitive.type);
            out.AppendU32(primitive.count);
            out.AppendU32(static_cast<uint32_t>(primitive.indices.size()));
            for (uint16_t index : primitive.indices)
                out.AppendU16(index);
        }

    for (uint32_t channel = 0; channel < 4; ++channel)
        out.AppendU32(PoolSize(channel));
    if (version < 2.0f)
        for (uint32_t channel = 0; channel < 4; ++channel)
            out.AppendU32(legacyAnimatedSizes[channel]);
    // Before 2.0 each set's size is followed directly by its animated size, unlike the first four
    // channels, whose two groups of sizes stand apart.
    for (uint32_t set = 0; set < setTotal; ++set)
    {
        out.AppendU32(PoolSize(4 + set));
        if (version < 2.0f)
            out.AppendU32(legacyAnimatedSizes[4 + set]);
    }
    AppendPools(out, pools, [&](uint32_t channel) { return channel < 4 + setTotal; });

    for (uint16_t index : faces)
        out.AppendU16(index);
    for (uint32_t channel = 0; channel < 4 + setTotal; ++channel)
        if (PoolSize(channel) > 0)
            AppendU32s(out, vtp[channel]);
    // A second pass, because the vertex tables of all channels precede the first run table.
    for (uint32_t channel = 0; channel < 4 + setTotal; ++channel)
        if (PoolSize(channel) > 0)
        {
            AppendU32s(out, ptvCounts[channel]);
            AppendU32s(out, ptvIndices[channel]);
        }

    for (const MeshFileAnimation& animation : animations)
    {
        if (version < 3.0f)
            out.AppendString(animation.name);
        out.AppendU32(static_cast<uint32_t>(animation.alphas.size()));
        out.AppendU32(animation.flags);
        out.AppendF32(animation.length);
        AppendFloats(out, animation.alphas);
        if (version >= 3.1f)
        {
            out.AppendU32(animation.animatedSets);
            out.AppendU32(animation.interpolatedSets);
            out.AppendU32(animation.ownSets);
        }
        // Before 3.1 no set masks are written, so flag 0x08 switches all eight sets at once; the
        // same bit shifted by 16 does so for the own pools.
        const uint32_t oldMask = (animation.flags & 0x08) ? 0xFF : 0;
        const uint32_t animatedSets = version >= 3.1f ? animation.animatedSets : oldMask;
        const uint32_t ownSets = version >= 3.1f ? animation.ownSets : ((animation.flags >> 16 & 0x08) ? 0xFF : 0);
        const std::array<uint32_t, kMeshFileChannels>& sizes = version >= 2.0f ? animation.poolSizes : legacyAnimatedSizes;
        if (version >= 2.0f)
            for (uint32_t channel = 0; channel < 4 + setTotal; ++channel)
                out.AppendU32(animation.poolSizes[channel]);
        auto present = [&](uint32_t shift, uint32_t setMask)
        {
            // The shift and mask are copied because they are parameters of the outer lambda and
            // end when it returns.
            return [&, shift, setMask](uint32_t channel)
            { return channel < 4 + setTotal && sizes[channel] > 0 && ChannelFlagged(animation, channel, shift, setMask); };
        };
        AppendPools(out, animation.ownPools, present(16, ownSets));
        for (const MeshFilePools& frame : animation.frames)
            AppendPools(out, frame, present(0, animatedSets));
        if (version >= 3.0f)
        {
            out.AppendU64(static_cast<uint64_t>(animation.toolBlockSize));
            // A zero or negative size is written alone, with no bytes after it.
            if (animation.toolBlockSize > 0)
                out.AppendZeros(static_cast<uint32_t>(animation.toolBlockSize));
        }
    }
    if (version >= 1.1f)
    {
        out.AppendU8(hasFaceData ? 1 : 0);
        if (hasFaceData)
        {
            // Missing face values are written as 0 and surplus ones are ignored, so there is one
            // per triangle.
            for (size_t face = 0; face < faces.size() / 3; ++face)
                out.AppendU32(face < faceValues.size() ? faceValues[face] : 0);
        }
    }
    return out.TakeBytes();
}
