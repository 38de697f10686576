// Skinning of a mesh instance on the processor: every position of the position pool moved by the joints it is
// weighted to, once, and written to each vertex that shares it; normals likewise behind the class-wide switch.
// Each operation has a four-lane SSE form and a scalar form with one arithmetic; the processor's SSE switch picks.
#include "v_modelsystem/instance/V_Mesh.h"

#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_ModelDataManagers.h"
#include "v_modelsystem/data/V_SkeletonData.h"
#include "v_modelsystem/data/V_WeightData.h"
#include "v_modelsystem/instance/V_Skeleton.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <xmmintrin.h>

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

void MeshDeformPointScalar(const MeshSkin& skin, uint32_t position, const float* p, float* out)
{
    MeshDeformScalar(skin, position, p, out, true);
}

void MeshDeformNormalScalar(const MeshSkin& skin, uint32_t position, const float* n, float* out)
{
    MeshDeformScalar(skin, position, n, out, false);
}

// Four-lane forms: the point and the running sum each in one register.
__m128 MeshTransformSSE(__m128 v, const V_Matrix& matrix, bool point)
{
    const float* m = matrix.m;
    __m128 r = _mm_mul_ps(_mm_shuffle_ps(v, v, 0x00), _mm_load_ps(m));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_shuffle_ps(v, v, 0x55), _mm_load_ps(m + 4)));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_shuffle_ps(v, v, 0xAA), _mm_load_ps(m + 8)));
    return point ? _mm_add_ps(r, _mm_load_ps(m + 12)) : r;
}

__m128 MeshDeformSSE(const MeshSkin& skin, uint32_t position, __m128 v, bool point)
{
    const V_WeightVertexInfo& info = skin.pInfo[position];
    auto transform = [&](uint32_t joint)
    {
        const __m128 q = point ? _mm_add_ps(v, _mm_load_ps(&skin.pBindPose[joint].x)) : v;
        return MeshTransformSSE(q, skin.pTransforms[joint], point);
    };
    if (info.weightCount == 1)
    {
        const uint32_t joint = skin.pWeights[info.weightOffsetIndex].jointIndex;
        return MeshSkinJoint(skin, joint) ? transform(joint) : v;
    }
    __m128 sum = _mm_setzero_ps();
    for (uint32_t k = 0; k < info.weightCount; ++k)
    {
        const V_VertexWeight& pair = skin.pWeights[info.weightOffsetIndex + k];
        if (MeshSkinJoint(skin, pair.jointIndex))
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(pair.weightValue), transform(pair.jointIndex)));
    }
    return sum;
}

void MeshDeformPointSSE(const MeshSkin& skin, uint32_t position, const float* p, float* out)
{
    alignas(16) float r[4];
    _mm_store_ps(r, MeshDeformSSE(skin, position, _mm_set_ps(0.0f, p[2], p[1], p[0]), true));
    std::copy(r, r + 3, out);
}

void MeshDeformNormalSSE(const MeshSkin& skin, uint32_t position, const float* n, float* out)
{
    alignas(16) float r[4];
    _mm_store_ps(r, MeshDeformSSE(skin, position, _mm_set_ps(0.0f, n[2], n[1], n[0]), false));
    std::copy(r, r + 3, out);
}

using MeshDeformFunction = void (*)(const MeshSkin&, uint32_t, const float*, float*);

// Deforms each position once and writes it to every vertex of its run. Leading entries come from the working
// array when vertex animation left them there; without them the whole static pool is the source.
void MeshSkinPositionRuns(const V_Mesh& mesh, float* pPositions, MeshDeformFunction deform)
{
    V_ASSERT(pPositions);
    const MeshSkin skin = MeshSkinOf(mesh);
    if (!skin.valid || !pPositions)
        return;
    const V_MeshData& data = *mesh.m_pMeshData;
    const uint32_t* pCounts = data.GetPositionPTVCounts();
    const uint32_t* pIndices = data.GetPositionPTVIndices();
    const V_Vector* pPool = data.GetStaticPositionPool();
    V_ASSERT(pCounts && pIndices);
    V_ASSERT(pPool);
    if (!pCounts || !pIndices || !pPool)
        return;
    uint32_t animated = 0;
    const float* pIntermediate = nullptr;
    if (mesh.m_HasIntermediatePositions && mesh.m_pManager && mesh.m_CurrentAnimation >= 0 &&
        static_cast<uint32_t>(mesh.m_CurrentAnimation) < data.GetAnimationTotal())
    {
        pIntermediate = mesh.m_pManager->GetPositions();
        V_ASSERT(pIntermediate);
        animated = pIntermediate ? data.GetAnimatedPositionCount(static_cast<uint32_t>(mesh.m_CurrentAnimation)) : 0;
        V_ASSERT(animated <= skin.positionCount);
        animated = std::min(animated, skin.positionCount);
    }
    uint32_t cursor = 0;
    for (uint32_t position = 0; position < skin.positionCount; ++position)
    {
        const uint32_t count = pCounts[position];
        if (count == 0)
            continue;
        const float* pSource =
            position < animated ? pIntermediate + 3 * static_cast<size_t>(pIndices[cursor]) : &pPool[position].x;
        float result[3];
        deform(skin, position, pSource, result);
        for (uint32_t n = 0; n < count; ++n)
            std::copy(result, result + 3, pPositions + 3 * static_cast<size_t>(pIndices[cursor++]));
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
    for (uint32_t position = 0; position < skin.positionCount; ++position)
    {
        const V_Vector& source = position < animated ? pPositions[position] : pPool[position];
        if (sse)
        {
            const __m128 v = _mm_load_ps(&source.x);
            _mm_store_ps(&pPositions[position].x, MeshDeformSSE(skin, position, v, true));
        }
        else
        {
            float result[3];
            MeshDeformPointScalar(skin, position, &source.x, result);
            pPositions[position].Set(result[0], result[1], result[2]);
        }
    }
}

void MeshSkinNormalRuns(const V_Mesh& mesh, float* pNormals, MeshDeformFunction deform)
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
    uint32_t cursor = 0;
    for (uint32_t position = 0; position < skin.positionCount; ++position)
    {
        for (uint32_t n = 0; n < pCounts[position]; ++n)
        {
            const uint32_t vertex = pIndices[cursor++];
            const uint32_t entry = pNormalVTP[vertex];
            const float* pSource =
                entry < animated ? pIntermediate + 3 * static_cast<size_t>(vertex) : &pNormalPool[entry].x;
            deform(skin, position, pSource, pNormals + 3 * static_cast<size_t>(vertex));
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
    MeshSkinPositionRuns(*this, pPositions, MeshDeformPointSSE);
}

void V_Mesh::SkinPositionsScalar(float* pPositions)
{
    MeshSkinPositionRuns(*this, pPositions, MeshDeformPointScalar);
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
    MeshSkinNormalRuns(*this, pNormals, MeshDeformNormalSSE);
}

void V_Mesh::SkinNormalsScalar(float* pNormals)
{
    MeshSkinNormalRuns(*this, pNormals, MeshDeformNormalScalar);
}
