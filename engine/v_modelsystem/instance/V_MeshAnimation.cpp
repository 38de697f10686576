// Vertex animation of a mesh instance: the values of the current frame per stream (positions, normals, colours,
// texture-coordinate sets), from the two key frames round the visual timer's alpha, written to every vertex that
// shares a pool entry; and the blend of the previous animation into them while an animation change is blended.
// Every stream is handled by one piece of code over 32-bit words, told apart by the Stream record.
#include "v_modelsystem/instance/V_Mesh.h"

#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_ModelDataManagers.h"

#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
// One value of a stream as it reaches a vertex: up to four words.
struct MeshStreamValue
{
    // Words start at zero because a pool entry can supply fewer words than a vertex takes. With
    // two floats in the pool and three per vertex, the third word reaches the vertex as 0.0f.
    uint32_t words[4] = {};
    // Words keep raw bits so that one copy path serves floats and packed colours; bit_cast
    // reinterprets them without converting the number.
    float Float(uint32_t k) const { return std::bit_cast<float>(words[k]); }
    void SetFloat(uint32_t k, float value) { words[k] = std::bit_cast<uint32_t>(value); }
};

// Strides are in 32-bit words, hence the factor 4: entry 5 of a pool with stride 4 starts at byte
// 80. The cast comes first so that the product is formed in size_t.
const uint8_t* MeshPoolEntry(const void* pPool, uint32_t poolStride, uint32_t entry)
{
    return static_cast<const uint8_t*>(pPool) + static_cast<size_t>(entry) * poolStride * 4;
}

// Same arithmetic for the vertex side, where strides differ from the pool's: vertex 5 with stride
// 3 starts at byte 60.
uint8_t* MeshVertexEntry(void* pArray, uint32_t vertexStride, uint32_t vertex)
{
    return static_cast<uint8_t*>(pArray) + static_cast<size_t>(vertex) * vertexStride * 4;
}

// Walks the pool-to-vertex runs of a stream entry after entry with one cursor.
class MeshRunCursor
{
public:
    // The index table holds the runs end to end without offsets, so the position of a run is known
    // only by having walked the ones before it. Entries must be run from 0 upwards, once each.
    // With counts {2, 0, 1} and indices {4, 7, 9}, entry 0 goes to vertices 4 and 7, entry 1 to
    // none and entry 2 to vertex 9.
    MeshRunCursor(const uint32_t* pCounts, const uint32_t* pIndices) : m_pCounts(pCounts), m_pIndices(pIndices) {}
    uint32_t Count(uint32_t entry) const { return m_pCounts[entry]; }
    // Valid just before Run of an entry whose count is not zero. For an empty entry it would give
    // a vertex of a later entry, or read past the table.
    uint32_t First() const { return m_pIndices[m_Cursor]; }
    template <typename Write> void Run(uint32_t entry, Write write)
    {
        for (uint32_t n = 0; n < m_pCounts[entry]; ++n)
            write(m_pIndices[m_Cursor++]);
    }

private:
    const uint32_t* m_pCounts;
    const uint32_t* m_pIndices;
    uint32_t m_Cursor = 0;
};
} // namespace

// Gives the strides that FillStream and BlendStream work with. Channels other than the four named
// ones are taken as texture-coordinate sets, so the channel must be in range.
V_Mesh::Stream V_Mesh::GetStream(uint32_t channel) const
{
    switch (channel)
    {
    case V_MESH_CHANNEL_POSITION:
    case V_MESH_CHANNEL_NORMAL:
        // A pool vector takes four words but a vertex holds three, so the fourth word is never
        // copied.
        return Stream{channel, STREAM_VECTOR, 4, 3, 3};
    case V_MESH_CHANNEL_DIFFUSE:
    case V_MESH_CHANNEL_SPECULAR:
        return Stream{channel, STREAM_COLOR, 1, 1, 1};
    default:
    {
        // Pools keep the mesh's dimension per entry, buffers the layout's coordinate count per vertex.
        const uint32_t set = channel - V_MESH_CHANNEL_TEXTURE_0;
        const V_VertexHelper* pVertexHelper = m_pManager ? m_pManager->GetVertexHelper() : nullptr;
        // The layout gives the size in bytes: 8 bytes make 2 floats. Without a vertex helper the
        // count is 0 and the stream copies nothing.
        const uint32_t count = pVertexHelper ? pVertexHelper->GetTextureCoordinateSize(set) / 4 : 0;
        const uint32_t dimension = m_pMeshData ? m_pMeshData->GetTextureCoordinateDimension(set) : 0;
        // Copying the smaller of the two keeps reads inside the pool entry and writes inside the
        // vertex: a pool of 3 in a layout of 2 copies 2, and a pool of 2 in a layout of 3 also
        // copies 2 and leaves a zero.
        return Stream{channel, STREAM_COORDINATES, dimension, count, std::min(count, dimension)};
    }
    }
}

void* V_Mesh::WorkingArray(const Stream& stream) const
{
    // The manager's arrays have room for a fixed number of vertices per mesh. Null tells
    // FillStream to write straight to its target instead.
    if (!m_pManager || !m_pMeshData || m_pMeshData->GetVertexTotal() > m_pManager->GetVerticesPerMeshMax())
        return nullptr;
    switch (stream.channel)
    {
    case V_MESH_CHANNEL_POSITION:
        return m_pManager->GetPositions();
    case V_MESH_CHANNEL_NORMAL:
        return m_pManager->GetNormals();
    case V_MESH_CHANNEL_DIFFUSE:
        return m_pManager->GetDiffuse();
    case V_MESH_CHANNEL_SPECULAR:
        return m_pManager->GetSpecular();
    default:
        return m_pManager->GetTextureCoordinates(stream.channel - V_MESH_CHANNEL_TEXTURE_0);
    }
}

// The flag records that a stream's current values are in the working array. FillStream sets it,
// and BlendStream reads it to find its source. It is returned by reference so that both can change
// it through the channel number.
uint8_t& V_Mesh::IntermediateFlag(uint32_t channel)
{
    switch (channel)
    {
    case V_MESH_CHANNEL_POSITION:
        return m_HasIntermediatePositions;
    case V_MESH_CHANNEL_NORMAL:
        return m_HasIntermediateNormals;
    case V_MESH_CHANNEL_DIFFUSE:
        return m_HasIntermediateDiffuse;
    case V_MESH_CHANNEL_SPECULAR:
        return m_HasIntermediateSpecular;
    default:
        return m_HasIntermediateTextureCoordinates[channel - V_MESH_CHANNEL_TEXTURE_0];
    }
}

bool V_Mesh::IsAnimating(uint32_t channel, uint32_t animation) const
{
    return m_pMeshData && animation < m_pMeshData->GetAnimationTotal() &&
           m_pMeshData->GetAnimation(animation).IsPerFrame(channel);
}

// The pool an animation begins with, or the static pool if the animation is out of range or has no
// frames. NeedsBlend compares these pointers, so the same pool must come back as the same address.
// The mesh data must exist.
const void* V_Mesh::FirstPool(uint32_t channel, uint32_t animation) const
{
    if (animation >= m_pMeshData->GetAnimationTotal() || m_pMeshData->GetFrameTotal(animation) == 0)
        return m_pMeshData->GetStaticPool(channel);
    return m_pMeshData->GetPool(channel, animation, 0);
}

// The leading pool entries the current animation animates; never more than the static pool holds.
uint32_t V_Mesh::AnimatedCount(uint32_t channel) const
{
    if (!HasCurrentAnimation())
        return 0;
    const uint32_t animation = static_cast<uint32_t>(m_CurrentAnimation);
    // A non-zero result therefore guarantees at least one frame, which lets the fill methods
    // compute the last frame as total - 1 without wrapping.
    if (m_pMeshData->GetFrameTotal(animation) == 0)
        return 0;
    return std::min(m_pMeshData->GetAnimation(animation).GetPoolSize(channel), m_pMeshData->GetPoolSize(channel));
}

bool V_Mesh::NeedsBlend(uint32_t channel) const
{
    if (!m_IsBlending || !HasCurrentAnimation() || m_BlendAnimation >= m_pMeshData->GetAnimationTotal())
        return false;
    const uint32_t current = static_cast<uint32_t>(m_CurrentAnimation);
    // A blend is needed if either animation changes the stream over time, or if both hold it
    // constant but from different pools. Two animations resting on the same pool would blend equal
    // values, so the work is skipped.
    return IsAnimating(channel, current) || IsAnimating(channel, m_BlendAnimation) ||
           FirstPool(channel, current) != FirstPool(channel, m_BlendAnimation);
}

bool V_Mesh::NeedsPositionsBlend() const
{
    return NeedsBlend(V_MESH_CHANNEL_POSITION);
}

bool V_Mesh::NeedsNormalsBlend() const
{
    return NeedsBlend(V_MESH_CHANNEL_NORMAL);
}

bool V_Mesh::NeedsDiffuseBlend() const
{
    return NeedsBlend(V_MESH_CHANNEL_DIFFUSE);
}

bool V_Mesh::NeedsSpecularBlend() const
{
    return NeedsBlend(V_MESH_CHANNEL_SPECULAR);
}

bool V_Mesh::NeedsTextureCoordinatesBlend(uint32_t set) const
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    // The range test comes first so that a bad set never becomes a channel number.
    return set < V_TEXTURE_COORDINATE_SET_TOTAL && NeedsBlend(V_MESH_CHANNEL_TEXTURE_0 + set);
}

namespace
{
MeshStreamValue MeshReadEntry(uint32_t copyCount, const void* pPool, uint32_t poolStride, uint32_t entry)
{
    MeshStreamValue value;
    std::memcpy(value.words, MeshPoolEntry(pPool, poolStride, entry), 4 * static_cast<size_t>(copyCount));
    return value;
}

// Vectors and colours clamp t to [0, 1]; texture coordinates do not.
MeshStreamValue MeshInterpolate(uint32_t kind, uint32_t count, const MeshStreamValue& a, const MeshStreamValue& b,
                                float t)
{
    MeshStreamValue out;
    // The kinds are plain numbers because the enum is private to V_Mesh: 1 is STREAM_COLOR and 0
    // is STREAM_VECTOR. Reordering the enum would break these tests.
    if (kind == 1)
    {
        // A packed colour has to be mixed through V_Color, since its word is not a float.
        V_Color color;
        color.Lerp(V_Color(a.words[0]), V_Color(b.words[0]), t);
        out.words[0] = color.GetPacked();
        return out;
    }
    // With t = 1.2 between 10 and 20, a vector stops at 20 while a texture coordinate runs on to
    // 22.
    if (kind == 0)
        t = V_Clamp(t, 0.0f, 1.0f);
    for (uint32_t k = 0; k < count; ++k)
        out.SetFloat(k, a.Float(k) + (b.Float(k) - a.Float(k)) * t);
    return out;
}
} // namespace

// Writes the current frame of one stream, either to the target or to the manager's working array
// if a later step must still change it. The animated entries come first, then the rest from the
// static pool unless a later step takes care of them.
void V_Mesh::FillStream(const Stream& stream, void* pTarget)
{
    V_ASSERT(m_IsInitialized);
    if (!m_pMeshData)
        return;
    const uint32_t channel = stream.channel;
    const uint32_t poolSize = m_pMeshData->GetPoolSize(channel);
    const uint32_t A = AnimatedCount(channel);
    // A coordinate set without entries is normal and leaves here, before the run tables are
    // asserted.
    if (stream.kind == STREAM_COORDINATES && poolSize == 0 && A == 0)
        return;
    const bool animates = HasCurrentAnimation() && IsAnimating(channel, static_cast<uint32_t>(m_CurrentAnimation));
    // Values to be blended go to the working array, from which BlendStream reads them back.
    bool toWorking = NeedsBlend(channel);
    if (channel == V_MESH_CHANNEL_POSITION)
        toWorking = toWorking || (animates && IsDeformed());
    else if (channel == V_MESH_CHANNEL_NORMAL)
        toWorking = toWorking || (animates && AreNormalsDeformed());
    // A mesh beyond the working arrays is built in its buffer alone: no blend, no animated skinning.
    void* pWorking = toWorking ? WorkingArray(stream) : nullptr;
    // From here on the variable means that the working array is really in use, not just wanted.
    toWorking = pWorking != nullptr;
    // Just the chosen destination has to exist; the target may be null if the values go to the
    // working array.
    void* pOut = toWorking ? pWorking : pTarget;
    V_ASSERT(pOut);
    const uint32_t* pCounts = m_pMeshData->GetPTVCounts(channel);
    const uint32_t* pIndices = m_pMeshData->GetPTVIndices(channel);
    V_ASSERT(pCounts && pIndices);
    if (!pOut || !pCounts || !pIndices)
        return;
    if (toWorking)
        IntermediateFlag(channel) = 1;

    // One cursor serves both the animated and the static loop, so the static loop continues at the
    // right run.
    MeshRunCursor runs(pCounts, pIndices);
    const uint32_t stride = stream.vertexStride;
    // Copies the full vertex stride, so any zero padding in the value is written as well.
    auto write = [&](uint32_t entry, const MeshStreamValue& value)
    {
        runs.Run(entry,
                 [&](uint32_t vertex) { std::memcpy(MeshVertexEntry(pOut, stride, vertex), value.words, 4 * stride); });
    };
    uint32_t entry = 0;
    if (A > 0)
    {
        const uint32_t animation = static_cast<uint32_t>(m_CurrentAnimation);
        const uint32_t last = m_pMeshData->GetFrameTotal(animation) - 1;
        // Key-frame indices are held to the animation's last frame: index 12 in a ten-frame
        // animation reads frame 9.
        const void* pPool1 =
            m_pMeshData->GetPool(channel, animation, std::min(m_VisualTimer.m_PrecedingKeyFrame, last));
        const void* pPool2 =
            m_pMeshData->GetPool(channel, animation, std::min(m_VisualTimer.m_FollowingKeyFrame, last));
        V_ASSERT(pPool1 && pPool2);
        if (pPool1 && pPool2)
        {
            const bool interpolates = animates && m_pMeshData->GetAnimation(animation).IsInterpolated(channel);
            // A channel that does not change per frame must give one pool for both key frames. A
            // per-frame channel without interpolation may give two, and holds the preceding one
            // until the next key.
            if (!interpolates)
                V_ASSERT(animates || pPool1 == pPool2);
            const float t = m_VisualTimer.m_KeyFrameAlpha;
            for (; entry < A; ++entry)
            {
                const MeshStreamValue a = MeshReadEntry(stream.copyCount, pPool1, stream.poolStride, entry);
                // With an alpha of 0.25 between 2 and 6, an interpolated stream writes 3 and a
                // stepped one writes 2.
                write(entry, interpolates
                                 ? MeshInterpolate(stream.kind, stride, a,
                                                   MeshReadEntry(stream.copyCount, pPool2, stream.poolStride, entry), t)
                                 : a);
            }
        }
    }
    const bool skinned = (channel == V_MESH_CHANNEL_POSITION && IsDeformed()) ||
                         (channel == V_MESH_CHANNEL_NORMAL && AreNormalsDeformed());
    const void* pStatic = m_pMeshData->GetStaticPool(channel);
    // The static entries are left out when a blend follows, because BlendStream writes them to the
    // target itself, and when the skeleton deforms the stream.
    if (toWorking || skinned || !pStatic)
        return;
    // Continues where the animated entries stopped: with 40 animated of 100, entries 40 to 99 come
    // from the static pool. If the animation's pools were missing, entry is still 0 and the static
    // pool supplies them all.
    for (; entry < poolSize; ++entry)
        write(entry, MeshReadEntry(stream.copyCount, pStatic, stream.poolStride, entry));
}

// Finds where the previous animation stands, using the blend timer rather than the visual one. The
// blend animation must be a valid index, which both callers check first.
uint32_t V_Mesh::GetBlendSource(uint32_t channel, uint32_t count, const void*& pPool1, const void*& pPool2,
                                float& t) const
{
    const uint32_t B = m_BlendAnimation;
    const uint32_t frames = m_pMeshData->GetFrameTotal(B);
    t = 0.0f;
    pPool1 = FirstPool(channel, B);
    // Equal pointers tell the callers that there is nothing to interpolate. This holds for
    // constant and for stepped channels, with t left at 0.
    pPool2 = pPool1;
    if (frames > 0 && IsAnimating(channel, B))
    {
        pPool1 = m_pMeshData->GetPool(channel, B, std::min(m_BlendTimer.m_PrecedingKeyFrame, frames - 1));
        pPool2 = pPool1;
        if (m_pMeshData->GetAnimation(B).IsInterpolated(channel))
        {
            pPool2 = m_pMeshData->GetPool(channel, B, std::min(m_BlendTimer.m_FollowingKeyFrame, frames - 1));
            t = m_BlendTimer.m_KeyFrameAlpha;
        }
    }
    // A pool of the previous animation's own holds only the entries that animation animates.
    auto entries = [&](const void* pPool)
    {
        // Pointer identity tells the static pool, which has every entry, from the animation's own
        // shorter one.
        return pPool == m_pMeshData->GetStaticPool(channel) ? m_pMeshData->GetPoolSize(channel)
                                                            : m_pMeshData->GetAnimation(B).GetPoolSize(channel);
    };
    // A count of 0 makes the callers keep the current values unblended.
    if (!pPool1 || !pPool2)
        return 0;
    // If 60 entries are animated now and the previous pool has 45, entries 0 to 44 are blended and
    // 45 to 59 keep their current value.
    return std::min(count, std::min(entries(pPool1), entries(pPool2)));
}

// Mixes the previous animation into the values that FillStream left in the working array, so it
// must follow the fill of the same stream and frame. The result goes to the target, or back into
// the working array if the skeleton deforms the stream.
void V_Mesh::BlendStream(const Stream& stream, void* pTarget)
{
    V_ASSERT(m_IsBlending);
    if (!m_IsBlending || !HasCurrentAnimation() || m_BlendAnimation >= m_pMeshData->GetAnimationTotal())
        return;
    const uint32_t channel = stream.channel;
    const bool isVector = channel == V_MESH_CHANNEL_POSITION || channel == V_MESH_CHANNEL_NORMAL;
    const bool skinned = (channel == V_MESH_CHANNEL_POSITION && IsDeformed()) ||
                         (channel == V_MESH_CHANNEL_NORMAL && AreNormalsDeformed());
    // The current values are in the working array, where this frame's fill put them.
    void* pSource = IntermediateFlag(channel) ? WorkingArray(stream) : nullptr;
    V_ASSERT(pSource);
    if (!pSource)
        return;
    void* pOut = pTarget;
    // A deformed stream is blended in place and keeps its flag. Any other vector stream is
    // finished once it reaches the target, so its flag is dropped.
    if (skinned)
        pOut = pSource;
    else if (isVector)
        IntermediateFlag(channel) = 0;
    if (!pOut)
        return;
    const uint32_t* pCounts = m_pMeshData->GetPTVCounts(channel);
    const uint32_t* pIndices = m_pMeshData->GetPTVIndices(channel);
    if (!pCounts || !pIndices)
        return;
    const uint32_t A = AnimatedCount(channel);
    const void* pPool1 = nullptr;
    const void* pPool2 = nullptr;
    float t = 0.0f;
    const uint32_t previousCount = GetBlendSource(channel, A, pPool1, pPool2, t);
    const uint32_t stride = stream.vertexStride;
    MeshRunCursor runs(pCounts, pIndices);
    uint32_t entry = 0;
    for (; entry < A; ++entry)
    {
        // An entry without vertices has no stored value to read back. Skipping it leaves the
        // cursor right, since its run is empty.
        if (runs.Count(entry) == 0)
            continue;
        MeshStreamValue value;
        // The fill gave every vertex of the run the same value, so the first one stands for the
        // entry. It must be read before Run moves the cursor on and, when blending in place,
        // overwrites it.
        std::memcpy(value.words, MeshVertexEntry(pSource, stride, runs.First()), 4 * stride);
        // Entries the previous animation lacks skip the mix but are still written below, as the
        // target has not received them yet.
        if (entry < previousCount)
        {
            MeshStreamValue old = MeshReadEntry(stream.copyCount, pPool1, stream.poolStride, entry);
            if (pPool2 != pPool1)
                old = MeshInterpolate(stream.kind, stride, old,
                                      MeshReadEntry(stream.copyCount, pPool2, stream.poolStride, entry), t);
            // A blend factor of 0 gives the previous animation and 1 the current one: old 10 and
            // current 20 at 0.3 give 13.
            value = MeshInterpolate(stream.kind, stride, old, value, m_BlendFactor);
        }
        runs.Run(entry,
                 [&](uint32_t vertex) { std::memcpy(MeshVertexEntry(pOut, stride, vertex), value.words, 4 * stride); });
    }
    const void* pStatic = m_pMeshData->GetStaticPool(channel);
    // Entries beyond the animated ones were held back by the fill, so they are copied here
    // unblended, with the cursor already at their first run.
    if (skinned || !pStatic)
        return;
    for (; entry < m_pMeshData->GetPoolSize(channel); ++entry)
    {
        const MeshStreamValue value = MeshReadEntry(stream.copyCount, pStatic, stream.poolStride, entry);
        runs.Run(entry,
                 [&](uint32_t vertex) { std::memcpy(MeshVertexEntry(pOut, stride, vertex), value.words, 4 * stride); });
    }
}

void V_Mesh::FillPositions(float* pPositions)
{
    FillStream(GetStream(V_MESH_CHANNEL_POSITION), pPositions);
}

void V_Mesh::FillNormals(float* pNormals)
{
    FillStream(GetStream(V_MESH_CHANNEL_NORMAL), pNormals);
}

void V_Mesh::FillDiffuse(uint32_t* pDiffuse)
{
    FillStream(GetStream(V_MESH_CHANNEL_DIFFUSE), pDiffuse);
}

void V_Mesh::FillSpecular(uint32_t* pSpecular)
{
    FillStream(GetStream(V_MESH_CHANNEL_SPECULAR), pSpecular);
}

// The helper passed in just decides whether the set is present. The stride comes from the
// manager's helper through GetStream, so both must describe the same layout.
void V_Mesh::FillTextureCoordinates(uint32_t set, const V_VertexHelper* pVertexHelper, float* pCoordinates)
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    V_ASSERT(pVertexHelper);
    if (set >= V_TEXTURE_COORDINATE_SET_TOTAL || !pVertexHelper || !pVertexHelper->HasTextureCoordinates(set))
        return;
    FillStream(GetStream(V_MESH_CHANNEL_TEXTURE_0 + set), pCoordinates);
}

void V_Mesh::BlendPositions(float* pPositions)
{
    BlendStream(GetStream(V_MESH_CHANNEL_POSITION), pPositions);
}

void V_Mesh::BlendNormals(float* pNormals)
{
    BlendStream(GetStream(V_MESH_CHANNEL_NORMAL), pNormals);
}

void V_Mesh::BlendDiffuse(uint32_t* pDiffuse)
{
    BlendStream(GetStream(V_MESH_CHANNEL_DIFFUSE), pDiffuse);
}

void V_Mesh::BlendSpecular(uint32_t* pSpecular)
{
    BlendStream(GetStream(V_MESH_CHANNEL_SPECULAR), pSpecular);
}

void V_Mesh::BlendTextureCoordinates(uint32_t set, const V_VertexHelper* pVertexHelper, float* pCoordinates)
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    V_ASSERT(pVertexHelper);
    if (set >= V_TEXTURE_COORDINATE_SET_TOTAL || !pVertexHelper || !pVertexHelper->HasTextureCoordinates(set))
        return;
    BlendStream(GetStream(V_MESH_CHANNEL_TEXTURE_0 + set), pCoordinates);
}

// Finishes the streams whose fill went to the working array, writing them through the locked
// buffer pointers. The buffers must therefore still be locked and already filled for this frame.
void V_Mesh::BlendBuffers(const V_VertexHelper* pVertexHelper)
{
    V_ASSERT(pVertexHelper);
    if (!pVertexHelper)
        return;
    // Positions and normals are tested by need, not by flag, because their flag is also set for
    // animated skinning without a blend.
    if (NeedsPositionsBlend())
        BlendPositions(m_pLockedPositions);
    if (NeedsNormalsBlend())
        BlendNormals(m_pLockedNormals);
    // For colours and coordinates the fill sets the flag for a blend alone, so the flag is test
    // enough. Overridden streams are passed over so that the model's own values are not replaced.
    if (m_HasIntermediateDiffuse && !m_IsDiffuseOverridden)
        BlendDiffuse(m_pLockedDiffuse);
    if (m_HasIntermediateSpecular && !m_IsSpecularOverridden)
        BlendSpecular(m_pLockedSpecular);
    for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
        if (m_HasIntermediateTextureCoordinates[set] && !m_IsTextureCoordinateSetOverridden[set] &&
            pVertexHelper->HasTextureCoordinates(set))
            BlendTextureCoordinates(set, pVertexHelper, m_pLockedTextureCoordinates[set]);
}

// The counterpart of FillStream for one vector per pool entry instead of per vertex, so it needs
// no run tables or working array. The caller's array must have room for the whole position pool.
void V_Mesh::FillPositionArray(V_Vector* pPositions)
{
    V_ASSERT(pPositions);
    if (!pPositions || !m_pMeshData)
        return;
    const uint32_t A = AnimatedCount(V_MESH_CHANNEL_POSITION);
    if (A > 0)
    {
        const uint32_t animation = static_cast<uint32_t>(m_CurrentAnimation);
        const uint32_t last = m_pMeshData->GetFrameTotal(animation) - 1;
        const V_Vector* pPool1 =
            m_pMeshData->GetPositionPool(animation, std::min(m_VisualTimer.m_PrecedingKeyFrame, last));
        const V_Vector* pPool2 =
            m_pMeshData->GetPositionPool(animation, std::min(m_VisualTimer.m_FollowingKeyFrame, last));
        V_ASSERT(pPool1 && pPool2);
        if (pPool1 && pPool2)
        {
            const bool animates = m_pMeshData->HasAnimatingPositions(animation);
            const bool interpolates = animates && m_pMeshData->IsPositionInterpolated(animation);
            for (uint32_t i = 0; i < A; ++i)
                if (interpolates)
                    V_Vector::Lerp(pPool1[i], pPool2[i], m_VisualTimer.m_KeyFrameAlpha, pPositions[i]);
                else
                    pPositions[i] = pPool1[i];
        }
    }
    const V_Vector* pStatic = m_pMeshData->GetStaticPositionPool();
    // As in FillStream, the static rest is left to BlendPositionArray when a blend follows, and is
    // not written for a deformed mesh.
    if (NeedsPositionsBlend() || IsDeformed() || !pStatic)
        return;
    for (uint32_t i = A; i < m_pMeshData->GetPositionPoolSize(); ++i)
        pPositions[i] = pStatic[i];
}

// Blends in place, so the array must already hold the result of FillPositionArray for this frame.
void V_Mesh::BlendPositionArray(V_Vector* pPositions)
{
    V_ASSERT(m_IsBlending);
    if (!pPositions || !m_IsBlending || !HasCurrentAnimation() || m_BlendAnimation >= m_pMeshData->GetAnimationTotal())
        return;
    const uint32_t A = AnimatedCount(V_MESH_CHANNEL_POSITION);
    const void* pPool1 = nullptr;
    const void* pPool2 = nullptr;
    float t = 0.0f;
    const uint32_t previousCount = GetBlendSource(V_MESH_CHANNEL_POSITION, A, pPool1, pPool2, t);
    const auto* pOld1 = static_cast<const V_Vector*>(pPool1);
    const auto* pOld2 = static_cast<const V_Vector*>(pPool2);
    // Entries from previousCount onwards need no step here: their current value is already in the
    // array.
    for (uint32_t i = 0; i < previousCount; ++i)
    {
        V_Vector old = pOld1[i];
        if (pOld2 != pOld1)
            V_Vector::Lerp(pOld1[i], pOld2[i], t, old);
        // The current value is copied first because the result is written over it.
        const V_Vector current = pPositions[i];
        V_Vector::Lerp(old, current, m_BlendFactor, pPositions[i]);
    }
    const V_Vector* pStatic = m_pMeshData->GetStaticPositionPool();
    if (IsDeformed() || !pStatic)
        return;
    // Adds the static entries that FillPositionArray left out because a blend was due.
    for (uint32_t i = A; i < m_pMeshData->GetPositionPoolSize(); ++i)
        pPositions[i] = pStatic[i];
}
