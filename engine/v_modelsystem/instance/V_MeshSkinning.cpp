// Skinning of a mesh instance on the processor: every position of the position pool moved by the joints it is
// weighted to, once, and written to each vertex that shares it; normals likewise behind the class-wide switch.
// Each operation has a four-lane SSE form and a scalar form that agree up to rounding; the processor's SSE switch
// picks.
#include "v_modelsystem/instance/V_Mesh.h"

#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_ModelDataManagers.h"
#include "v_modelsystem/data/V_SkeletonData.h"
#include "v_modelsystem/data/V_WeightData.h"
#include "v_modelsystem/instance/V_Skeleton.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <vector>
#include <immintrin.h>

namespace
{
// What the skinning reads of the weights, the skeleton and the mesh data; valid only when every part is there.
struct MeshSkin
{
    const V_WeightVertexInfo* pInfo = nullptr;
    const V_VertexWeight* pWeights = nullptr;
    const V_Vector* pBindPose = nullptr;
    // Joints below this have both a bind position and a transform.
    uint32_t jointCount = 0;
    const V_Matrix* pTransforms = nullptr;
    uint32_t positionCount = 0;
    bool valid = false;
};

MeshSkin MeshSkinOf(const V_Mesh& mesh)
{
    MeshSkin skin;
    V_ASSERT(mesh.m_AllowDeformation);
    V_ASSERT(mesh.m_IsInitialized);
    V_ASSERT(mesh.m_pDeformationSkeleton);
    V_ASSERT(mesh.m_pWeightData);
    if (!mesh.m_AllowDeformation || !mesh.m_IsInitialized || !mesh.m_pDeformationSkeleton || !mesh.m_pWeightData ||
        !mesh.m_pMeshData)
        return skin;
    const V_WeightData& weights = *mesh.m_pWeightData;
    const uint32_t vertexTotal = weights.m_VertexCount;
    V_ASSERT(vertexTotal == mesh.m_pMeshData->GetPositionPoolSize());
    V_ASSERT(weights.m_pBindPoseVectors);
    V_ASSERT(weights.m_pVertexInfo);
    V_ASSERT(weights.m_pVertexWeights);
    const V_SkeletonData* pSkeletonData = mesh.m_pDeformationSkeleton->m_pSkeletonData;
    V_ASSERT(pSkeletonData);
    const V_Matrix* pJointTransforms = mesh.m_pDeformationSkeleton->m_pTransforms;
    V_ASSERT(pJointTransforms);
    if (vertexTotal != mesh.m_pMeshData->GetPositionPoolSize() || !weights.m_pBindPoseVectors ||
        !weights.m_pVertexInfo || (!weights.m_pVertexWeights && weights.m_WeightCount > 0) || !pSkeletonData ||
        !pJointTransforms)
        return skin;
    skin.pInfo = weights.m_pVertexInfo;
    skin.pWeights = weights.m_pVertexWeights;
    skin.pBindPose = weights.m_pBindPoseVectors;
    // A joint beyond the skeleton is only reported: its pair moves nothing.
    skin.jointCount = std::min(pSkeletonData->GetJointCount(), weights.m_BindPoseVectorCount);
    skin.pTransforms = pJointTransforms;
    skin.positionCount = vertexTotal;
    skin.valid = true;
    return skin;
}

bool MeshSkinJoint(const MeshSkin& skin, uint32_t joint)
{
    V_ASSERT(joint < skin.jointCount);
    return joint < skin.jointCount;
}

// Scalar forms: three components. A point takes the bind-pose vector and the translation, a normal neither.
void MeshDeformScalar(const MeshSkin& skin, uint32_t position, const float* v, float* out, bool point)
{
    const V_WeightVertexInfo& info = skin.pInfo[position];
    auto transform = [&](uint32_t joint, float* r)
    {
        const float* m = skin.pTransforms[joint].m;
        float x = v[0], y = v[1], z = v[2];
        if (point)
        {
            const V_Vector& b = skin.pBindPose[joint];
            x += b.x;
            y += b.y;
            z += b.z;
        }
        r[0] = x * m[0] + y * m[4] + z * m[8] + (point ? m[12] : 0.0f);
        r[1] = x * m[1] + y * m[5] + z * m[9] + (point ? m[13] : 0.0f);
        r[2] = x * m[2] + y * m[6] + z * m[10] + (point ? m[14] : 0.0f);
    };
    if (info.weightCount == 1)
    {
        // One pair moves the value whole, whatever its weight.
        const uint32_t joint = skin.pWeights[info.weightOffsetIndex].jointIndex;
        if (MeshSkinJoint(skin, joint))
            transform(joint, out);
        else
            std::copy(v, v + 3, out);
        return;
    }
    out[0] = out[1] = out[2] = 0.0f;
    for (uint32_t k = 0; k < info.weightCount; ++k)
    {
        const V_VertexWeight& pair = skin.pWeights[info.weightOffsetIndex + k];
        if (!MeshSkinJoint(skin, pair.jointIndex))
            continue;
        float r[3];
        transform(pair.jointIndex, r);
        out[0] += pair.weightValue * r[0];
        out[1] += pair.weightValue * r[1];
        out[2] += pair.weightValue * r[2];
    }
}

// Four-lane forms. The bind pose is folded into each joint once per call: (p + b)·M + t = p·M + c with
// c = b·M + t, so a pair costs its weight times four rows, the pairs of a point blend one matrix, and the point is
// transformed once by it. Rows 0 to 2 of the joint's transform and the offset c:
struct MeshFoldedJoint
{
    __m128 rows[4];
};

inline __m128 MeshTransformSSE(__m128 v, __m128 row0, __m128 row1, __m128 row2, __m128 offset)
{
    __m128 r = _mm_mul_ps(_mm_shuffle_ps(v, v, 0x00), row0);
    r = _mm_add_ps(r, _mm_mul_ps(_mm_shuffle_ps(v, v, 0x55), row1));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_shuffle_ps(v, v, 0xAA), row2));
    return _mm_add_ps(r, offset);
}

// The skin's joints folded, in an array grown once per thread and kept, so that a frame's skinning allocates
// nothing; valid until the next call on the thread.
const MeshFoldedJoint* MeshFoldJoints(const MeshSkin& skin)
{
    thread_local std::vector<MeshFoldedJoint> s_Joints;
    if (s_Joints.size() < skin.jointCount)
        s_Joints.resize(skin.jointCount);
    for (uint32_t joint = 0; joint < skin.jointCount; ++joint)
    {
        const float* m = skin.pTransforms[joint].m;
        MeshFoldedJoint& folded = s_Joints[joint];
        folded.rows[0] = _mm_load_ps(m);
        folded.rows[1] = _mm_load_ps(m + 4);
        folded.rows[2] = _mm_load_ps(m + 8);
        folded.rows[3] = MeshTransformSSE(_mm_load_ps(&skin.pBindPose[joint].x), folded.rows[0], folded.rows[1],
                                          folded.rows[2], _mm_load_ps(m + 12));
    }
    return s_Joints.data();
}

inline void MeshBlendPairSSE(__m128 (&blend)[4], const MeshFoldedJoint* joints, const V_VertexWeight& pair)
{
    const __m128 w = _mm_set1_ps(pair.weightValue);
    const __m128* rows = joints[pair.jointIndex].rows;
    for (int row = 0; row < 4; ++row)
        blend[row] = _mm_add_ps(blend[row], _mm_mul_ps(w, rows[row]));
}

inline bool MeshAllJoints(const MeshSkin& skin, const V_VertexWeight* pairs, uint32_t count)
{
    bool all = true;
    for (uint32_t k = 0; k < count; ++k)
        all &= pairs[k].jointIndex < skin.jointCount;
    return all;
}

// One point or normal (no translation) deformed by its position's pairs; a joint beyond the skeleton is reported
// and its pair moves nothing.
__m128 MeshDeformSSE(const MeshSkin& skin, const MeshFoldedJoint* joints, uint32_t position, __m128 v, bool point)
{
    const V_WeightVertexInfo& info = skin.pInfo[position];
    const V_VertexWeight* pairs = skin.pWeights + info.weightOffsetIndex;
    if (info.weightCount == 1)
    {
        // One pair moves the value whole, whatever its weight.
        const uint32_t joint = pairs[0].jointIndex;
        if (!MeshSkinJoint(skin, joint))
            return v;
        const __m128* rows = joints[joint].rows;
        return MeshTransformSSE(v, rows[0], rows[1], rows[2], point ? rows[3] : _mm_setzero_ps());
    }
    __m128 blend[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    if (MeshAllJoints(skin, pairs, info.weightCount))
    {
        // The common case without a check per pair, so that the pairs' loads run ahead of their sums.
        for (uint32_t k = 0; k < info.weightCount; ++k)
            MeshBlendPairSSE(blend, joints, pairs[k]);
    }
    else
    {
        for (uint32_t k = 0; k < info.weightCount; ++k)
            if (MeshSkinJoint(skin, pairs[k].jointIndex))
                MeshBlendPairSSE(blend, joints, pairs[k]);
    }
    return MeshTransformSSE(v, blend[0], blend[1], blend[2], point ? blend[3] : _mm_setzero_ps());
}

// Points deformed in batches: point i of the batch is position positions[i] (first + i without a list), read from
// src[i] and written to dst[i], which may be src.
using MeshDeformPoints = void (*)(const MeshSkin& skin, const MeshFoldedJoint* joints, const uint32_t* positions,
                                  uint32_t first, uint32_t count, const V_Vector* src, V_Vector* dst);

void MeshDeformPointsSSE(const MeshSkin& skin, const MeshFoldedJoint* joints, const uint32_t* positions,
                         uint32_t first, uint32_t count, const V_Vector* src, V_Vector* dst)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t position = positions != nullptr ? positions[i] : first + i;
        _mm_store_ps(&dst[i].x, MeshDeformSSE(skin, joints, position, _mm_load_ps(&src[i].x), true));
    }
}

#if defined(__x86_64__)
// The same sums in the same order, two rows to a register: the results equal the four-lane form's bit for bit.
__attribute__((target("avx"))) void MeshDeformPointsAVX(const MeshSkin& skin, const MeshFoldedJoint* joints,
                                                        const uint32_t* positions, uint32_t first, uint32_t count,
                                                        const V_Vector* src, V_Vector* dst)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t position = positions != nullptr ? positions[i] : first + i;
        const V_WeightVertexInfo& info = skin.pInfo[position];
        const V_VertexWeight* pairs = skin.pWeights + info.weightOffsetIndex;
        const __m128 v = _mm_load_ps(&src[i].x);
        if (info.weightCount < 2 || !MeshAllJoints(skin, pairs, info.weightCount))
        {
            _mm_store_ps(&dst[i].x, MeshDeformSSE(skin, joints, position, v, true));
            continue;
        }
        __m256 rows01 = _mm256_setzero_ps(), rows23 = _mm256_setzero_ps();
        for (uint32_t k = 0; k < info.weightCount; ++k)
        {
            const __m256 w = _mm256_broadcast_ss(&pairs[k].weightValue);
            const float* joint = reinterpret_cast<const float*>(joints[pairs[k].jointIndex].rows);
            rows01 = _mm256_add_ps(rows01, _mm256_mul_ps(w, _mm256_loadu_ps(joint)));
            rows23 = _mm256_add_ps(rows23, _mm256_mul_ps(w, _mm256_loadu_ps(joint + 8)));
        }
        _mm_store_ps(&dst[i].x, MeshTransformSSE(v, _mm256_castps256_ps128(rows01), _mm256_extractf128_ps(rows01, 1),
                                                 _mm256_castps256_ps128(rows23), _mm256_extractf128_ps(rows23, 1)));
    }
}
#endif

// The widest form the processor runs.
MeshDeformPoints MeshPointDeformer()
{
#if defined(__x86_64__)
    static const bool s_HasAVX = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    if (s_HasAVX)
        return MeshDeformPointsAVX;
#endif
    return MeshDeformPointsSSE;
}

// Deforms each position once and writes it to every vertex of its run. Leading entries come from the working
// array when vertex animation left them there; without them the whole static pool is the source. Positions no
// vertex uses are left alone.
struct MeshPositionRuns
{
    const uint32_t* pCounts = nullptr;
    const uint32_t* pIndices = nullptr;
    const V_Vector* pPool = nullptr;
    const float* pIntermediate = nullptr;
    uint32_t animated = 0;
    bool valid = false;

    MeshPositionRuns(const V_Mesh& mesh, const MeshSkin& skin)
    {
        if (!skin.valid)
            return;
        const V_MeshData& data = *mesh.m_pMeshData;
        pCounts = data.GetPositionPTVCounts();
        pIndices = data.GetPositionPTVIndices();
        pPool = data.GetStaticPositionPool();
        V_ASSERT(pCounts && pIndices);
        V_ASSERT(pPool);
        if (!pCounts || !pIndices || !pPool)
            return;
        if (mesh.m_HasIntermediatePositions && mesh.m_pManager && mesh.m_CurrentAnimation >= 0 &&
            static_cast<uint32_t>(mesh.m_CurrentAnimation) < data.GetAnimationTotal())
        {
            pIntermediate = mesh.m_pManager->GetPositions();
            V_ASSERT(pIntermediate);
            animated =
                pIntermediate ? data.GetAnimatedPositionCount(static_cast<uint32_t>(mesh.m_CurrentAnimation)) : 0;
            V_ASSERT(animated <= skin.positionCount);
            animated = std::min(animated, skin.positionCount);
        }
        valid = true;
    }
};

void MeshSkinPositionRunsScalar(const V_Mesh& mesh, float* pPositions)
{
    V_ASSERT(pPositions);
    const MeshSkin skin = MeshSkinOf(mesh);
    const MeshPositionRuns runs(mesh, skin);
    if (!runs.valid || !pPositions)
        return;
    uint32_t cursor = 0;
    for (uint32_t position = 0; position < skin.positionCount; ++position)
    {
        const uint32_t count = runs.pCounts[position];
        if (count == 0)
            continue;
        const float* pSource = position < runs.animated
                                   ? runs.pIntermediate + 3 * static_cast<size_t>(runs.pIndices[cursor])
                                   : &runs.pPool[position].x;
        float result[3];
        MeshDeformScalar(skin, position, pSource, result, true);
        for (uint32_t n = 0; n < count; ++n)
            std::copy(result, result + 3, pPositions + 3 * static_cast<size_t>(runs.pIndices[cursor++]));
    }
}

// The four-lane form in batches of the positions that have vertices: sources gathered, deformed together, results
// written to every vertex of each run.
void MeshSkinPositionRunsSSE(const V_Mesh& mesh, float* pPositions)
{
    V_ASSERT(pPositions);
    const MeshSkin skin = MeshSkinOf(mesh);
    const MeshPositionRuns runs(mesh, skin);
    if (!runs.valid || !pPositions)
        return;
    const MeshFoldedJoint* joints = MeshFoldJoints(skin);
    const MeshDeformPoints deform = MeshPointDeformer();
    constexpr uint32_t kBatch = 128;
    V_Vector batch[kBatch];
    uint32_t positions[kBatch];
    uint32_t cursors[kBatch];
    uint32_t cursor = 0;
    uint32_t position = 0;
    while (position < skin.positionCount)
    {
        // A batch of pool entries that follow each other is read from the pool where it lies.
        const uint32_t first = position;
        bool inPool = position >= runs.animated;
        uint32_t n = 0;
        for (; position < skin.positionCount && n < kBatch; ++position)
        {
            const uint32_t count = runs.pCounts[position];
            if (count == 0)
            {
                inPool = false;
                continue;
            }
            if (position < runs.animated)
            {
                const float* p = runs.pIntermediate + 3 * static_cast<size_t>(runs.pIndices[cursor]);
                batch[n].Set(p[0], p[1], p[2]);
            }
            positions[n] = position;
            cursors[n++] = cursor;
            cursor += count;
        }
        if (inPool)
            deform(skin, joints, nullptr, first, n, runs.pPool + first, batch);
        else
        {
            for (uint32_t i = 0; i < n; ++i)
                if (positions[i] >= runs.animated)
                    batch[i] = runs.pPool[positions[i]];
            deform(skin, joints, positions, 0, n, batch, batch);
        }
        for (uint32_t i = 0; i < n; ++i)
        {
            const __m128 r = _mm_load_ps(&batch[i].x);
            const uint32_t* vertices = runs.pIndices + cursors[i];
            for (uint32_t k = 0; k < runs.pCounts[positions[i]]; ++k)
            {
                float* out = pPositions + 3 * static_cast<size_t>(vertices[k]);
                _mm_storel_pi(reinterpret_cast<__m64*>(out), r);
                _mm_store_ss(out + 2, _mm_movehl_ps(r, r));
            }
        }
    }
}

void MeshSkinPositionArray(const V_Mesh& mesh, V_Vector* pPositions, bool sse)
{
    V_ASSERT(pPositions);
    const MeshSkin skin = MeshSkinOf(mesh);
    if (!skin.valid || !pPositions)
        return;
    const V_MeshData& data = *mesh.m_pMeshData;
    const V_Vector* pPool = data.GetStaticPositionPool();
    V_ASSERT(pPool);
    if (!pPool)
        return;
    uint32_t animated = 0;
    if (mesh.m_CurrentAnimation >= 0 && static_cast<uint32_t>(mesh.m_CurrentAnimation) < data.GetAnimationTotal() &&
        data.GetFrameTotal(static_cast<uint32_t>(mesh.m_CurrentAnimation)) > 0)
        animated =
            std::min(data.GetAnimatedPositionCount(static_cast<uint32_t>(mesh.m_CurrentAnimation)), skin.positionCount);
    // The array itself holds this frame's animated entries, so they are deformed as the drawn ones are.
    if (sse)
    {
        const MeshFoldedJoint* joints = MeshFoldJoints(skin);
        const MeshDeformPoints deform = MeshPointDeformer();
        deform(skin, joints, nullptr, 0, animated, pPositions, pPositions);
        deform(skin, joints, nullptr, animated, skin.positionCount - animated, pPool + animated, pPositions + animated);
        return;
    }
    for (uint32_t position = 0; position < skin.positionCount; ++position)
    {
        const V_Vector& source = position < animated ? pPositions[position] : pPool[position];
        float result[3];
        MeshDeformScalar(skin, position, &source.x, result, true);
        pPositions[position].Set(result[0], result[1], result[2]);
    }
}

void MeshSkinNormalRuns(const V_Mesh& mesh, float* pNormals, bool sse)
{
    V_ASSERT(pNormals);
    V_ASSERT(V_Mesh::IsNormalSkinningSystemEnabled());
    const MeshSkin skin = MeshSkinOf(mesh);
    if (!skin.valid || !pNormals)
        return;
    const V_MeshData& data = *mesh.m_pMeshData;
    const uint32_t* pCounts = data.GetPositionPTVCounts();
    const uint32_t* pIndices = data.GetPositionPTVIndices();
    const uint32_t* pNormalVTP = data.GetVTP(V_MESH_CHANNEL_NORMAL);
    const V_Vector* pNormalPool = data.GetStaticNormalPool();
    V_ASSERT(pCounts && pIndices);
    V_ASSERT(pNormalVTP);
    V_ASSERT(pNormalPool);
    if (!pCounts || !pIndices || !pNormalVTP || !pNormalPool)
        return;
    uint32_t animated = 0;
    const float* pIntermediate = nullptr;
    if (mesh.m_HasIntermediateNormals && mesh.m_pManager && mesh.m_CurrentAnimation >= 0 &&
        static_cast<uint32_t>(mesh.m_CurrentAnimation) < data.GetAnimationTotal())
    {
        pIntermediate = mesh.m_pManager->GetNormals();
        V_ASSERT(pIntermediate);
        animated = pIntermediate ? data.GetAnimatedNormalCount(static_cast<uint32_t>(mesh.m_CurrentAnimation)) : 0;
    }
    const MeshFoldedJoint* joints = sse ? MeshFoldJoints(skin) : nullptr;
    uint32_t cursor = 0;
    for (uint32_t position = 0; position < skin.positionCount; ++position)
    {
        for (uint32_t n = 0; n < pCounts[position]; ++n)
        {
            const uint32_t vertex = pIndices[cursor++];
            const uint32_t entry = pNormalVTP[vertex];
            const float* pSource =
                entry < animated ? pIntermediate + 3 * static_cast<size_t>(vertex) : &pNormalPool[entry].x;
            float* out = pNormals + 3 * static_cast<size_t>(vertex);
            if (!sse)
            {
                MeshDeformScalar(skin, position, pSource, out, false);
                continue;
            }
            alignas(16) float r[4];
            _mm_store_ps(r, MeshDeformSSE(skin, joints, position, _mm_set_ps(0.0f, pSource[2], pSource[1], pSource[0]),
                                          false));
            std::copy(r, r + 3, out);
        }
    }
}
} // namespace

void V_Mesh::SkinPositions(float* pPositions)
{
    if (V_Vector::IsSSEEnabled())
        SkinPositionsSSE(pPositions);
    else
        SkinPositionsScalar(pPositions);
}

void V_Mesh::SkinPositionArray(V_Vector* pPositions)
{
    if (V_Vector::IsSSEEnabled())
        SkinPositionArraySSE(pPositions);
    else
        SkinPositionArrayScalar(pPositions);
}

void V_Mesh::SkinNormals(float* pNormals)
{
    if (V_Vector::IsSSEEnabled())
        SkinNormalsSSE(pNormals);
    else
        SkinNormalsScalar(pNormals);
}

void V_Mesh::SkinPositionsSSE(float* pPositions)
{
    MeshSkinPositionRunsSSE(*this, pPositions);
}

void V_Mesh::SkinPositionsScalar(float* pPositions)
{
    MeshSkinPositionRunsScalar(*this, pPositions);
}

void V_Mesh::SkinPositionArraySSE(V_Vector* pPositions)
{
    MeshSkinPositionArray(*this, pPositions, true);
}

void V_Mesh::SkinPositionArrayScalar(V_Vector* pPositions)
{
    MeshSkinPositionArray(*this, pPositions, false);
}

void V_Mesh::SkinNormalsSSE(float* pNormals)
{
    MeshSkinNormalRuns(*this, pNormals, true);
}

void V_Mesh::SkinNormalsScalar(float* pNormals)
{
    MeshSkinNormalRuns(*this, pNormals, false);
}
