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
// c = b·M + t, so a pair costs one transform of the point and one weighted sum, in the scalar form's order. Rows 0
// to 2 of the joint's transform and the offset c:
struct MeshFoldedJoint
{
    __m128 rows[4];
};

// Multiply-adds: separate where the processor has only SSE, fused where it has FMA.
struct MeshMulAddSSE
{
    static __m128 MulAdd(__m128 a, __m128 b, __m128 c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
};

#if defined(__x86_64__)
struct MeshMulAddFMA
{
    __attribute__((target("avx2,fma"))) static __m128 MulAdd(__m128 a, __m128 b, __m128 c)
    {
        return _mm_fmadd_ps(a, b, c);
    }
};

bool MeshHasFMA()
{
    static const bool s_HasFMA = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    }();
    return s_HasFMA;
}
#endif

template <class Ops>
__attribute__((always_inline)) inline __m128 MeshTransformLanes(__m128 v, const __m128 (&rows)[4], __m128 offset)
{
    __m128 r = Ops::MulAdd(_mm_shuffle_ps(v, v, 0x00), rows[0], offset);
    r = Ops::MulAdd(_mm_shuffle_ps(v, v, 0x55), rows[1], r);
    return Ops::MulAdd(_mm_shuffle_ps(v, v, 0xAA), rows[2], r);
}

template <class Ops>
__attribute__((always_inline)) inline __m128 MeshJointLanes(__m128 v, const MeshFoldedJoint& joint, bool point)
{
    return MeshTransformLanes<Ops>(v, joint.rows, point ? joint.rows[3] : _mm_setzero_ps());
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
        folded.rows[3] =
            MeshTransformLanes<MeshMulAddSSE>(_mm_load_ps(&skin.pBindPose[joint].x), folded.rows, _mm_load_ps(m + 12));
    }
    return s_Joints.data();
}

// One point or normal (no translation) deformed by its position's pairs; a joint beyond the skeleton is reported
// and its pair moves nothing.
template <class Ops>
__attribute__((always_inline)) inline __m128 MeshDeformLanes(const MeshSkin& skin, const MeshFoldedJoint* joints,
                                                             uint32_t position, __m128 v, bool point)
{
    const V_WeightVertexInfo info = skin.pInfo[position];
    const V_VertexWeight* pairs = skin.pWeights + info.weightOffsetIndex;
    if (info.weightCount == 1)
    {
        // One pair moves the value whole, whatever its weight.
        const uint32_t joint = pairs[0].jointIndex;
        return MeshSkinJoint(skin, joint) ? MeshJointLanes<Ops>(v, joints[joint], point) : v;
    }
    __m128 sum = _mm_setzero_ps();
    for (uint32_t k = 0; k < info.weightCount; ++k)
    {
        const uint32_t joint = pairs[k].jointIndex;
        if (__builtin_expect(joint >= skin.jointCount, 0) && !MeshSkinJoint(skin, joint))
            continue;
        sum = Ops::MulAdd(_mm_set1_ps(pairs[k].weightValue), MeshJointLanes<Ops>(v, joints[joint], point), sum);
    }
    return sum;
}

// Three floats of a packed array, which has no fourth to read or write.
inline __m128 MeshLoad3(const float* p)
{
    return _mm_movelh_ps(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p))), _mm_load_ss(p + 2));
}

inline void MeshStore3(float* p, __m128 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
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

// Each position deformed once, in the multiply-adds of Ops, and written to every vertex of its run.
template <class Ops>
__attribute__((always_inline)) inline void MeshSkinRunsLanes(const MeshSkin& skin, const MeshPositionRuns& runs,
                                                             float* pPositions)
{
    const MeshFoldedJoint* joints = MeshFoldJoints(skin);
    uint32_t cursor = 0;
    for (uint32_t position = 0; position < skin.positionCount; ++position)
    {
        const uint32_t count = runs.pCounts[position];
        if (count == 0)
            continue;
        const __m128 source = position < runs.animated
                                  ? MeshLoad3(runs.pIntermediate + 3 * static_cast<size_t>(runs.pIndices[cursor]))
                                  : _mm_load_ps(&runs.pPool[position].x);
        const __m128 r = MeshDeformLanes<Ops>(skin, joints, position, source, true);
        for (uint32_t n = 0; n < count; ++n)
            MeshStore3(pPositions + 3 * static_cast<size_t>(runs.pIndices[cursor++]), r);
    }
}

// The array holds this frame's animated entries first, so they are deformed as the drawn ones are; the pool
// supplies the rest.
template <class Ops>
__attribute__((always_inline)) inline void MeshSkinArrayLanes(const MeshSkin& skin, uint32_t animated,
                                                              const V_Vector* pPool, V_Vector* pPositions)
{
    const MeshFoldedJoint* joints = MeshFoldJoints(skin);
    for (uint32_t position = 0; position < skin.positionCount; ++position)
    {
        const V_Vector& source = position < animated ? pPositions[position] : pPool[position];
        MeshStore3(&pPositions[position].x, MeshDeformLanes<Ops>(skin, joints, position, _mm_load_ps(&source.x), true));
    }
}

void MeshSkinRunsSSE(const MeshSkin& skin, const MeshPositionRuns& runs, float* pPositions)
{
    MeshSkinRunsLanes<MeshMulAddSSE>(skin, runs, pPositions);
}

void MeshSkinArraySSE(const MeshSkin& skin, uint32_t animated, const V_Vector* pPool, V_Vector* pPositions)
{
    MeshSkinArrayLanes<MeshMulAddSSE>(skin, animated, pPool, pPositions);
}

#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) void MeshSkinRunsFMA(const MeshSkin& skin, const MeshPositionRuns& runs,
                                                         float* pPositions)
{
    MeshSkinRunsLanes<MeshMulAddFMA>(skin, runs, pPositions);
}

__attribute__((target("avx2,fma"))) void MeshSkinArrayFMA(const MeshSkin& skin, uint32_t animated,
                                                          const V_Vector* pPool, V_Vector* pPositions)
{
    MeshSkinArrayLanes<MeshMulAddFMA>(skin, animated, pPool, pPositions);
}
#endif

void MeshSkinPositionRunsSSE(const V_Mesh& mesh, float* pPositions)
{
    V_ASSERT(pPositions);
    const MeshSkin skin = MeshSkinOf(mesh);
    const MeshPositionRuns runs(mesh, skin);
    if (!runs.valid || !pPositions)
        return;
#if defined(__x86_64__)
    if (MeshHasFMA())
        return MeshSkinRunsFMA(skin, runs, pPositions);
#endif
    MeshSkinRunsSSE(skin, runs, pPositions);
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
    if (sse)
    {
#if defined(__x86_64__)
        if (MeshHasFMA())
            return MeshSkinArrayFMA(skin, animated, pPool, pPositions);
#endif
        return MeshSkinArraySSE(skin, animated, pPool, pPositions);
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
            MeshStore3(out, MeshDeformLanes<MeshMulAddSSE>(skin, joints, position, MeshLoad3(pSource), false));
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
