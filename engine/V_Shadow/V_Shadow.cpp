/*
 * Builds the shadow volume of one caster as vertex and index arrays in the caster's own space.
 * Create sizes the buffers from the shadow data, which is either a closed mesh, whose silhouette
 * is found anew for the light, or stencil data with a fixed silhouette and caps. Update then reads
 * the pose, brings the light into local space, writes a near and a far copy of the vertices, and
 * joins them with sides and caps. m_IsVolumeCurrent lets Update skip that work until a changed
 * pose, placement or scale calls Invalidate.
 */
#include "V_Shadow/V_Shadow.h"

#include "V_Shadow/V_ShadowCaster.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
// A face counts as lit a hair before it turns to face the light.
constexpr float kShadowLitThreshold = 0.001f;
// The near cap sits this far off the surface, along the light.
constexpr float kShadowNearOffset = 0.1f;
// Worst case for a face: three silhouette edges of 6 indices each, plus 3 for its cap, so 3 * 6 +
// 3 = 21.
constexpr uint32_t kShadowClosedIndicesPerFace = 21;
// Up to three edges of two indices each.
constexpr uint32_t kShadowSilhouetteIndicesPerFace = 6;
} // namespace

// Sets values only and frees nothing, so Release frees the arrays before calling it.
void V_Shadow::ResetDefaults()
{
    m_hShadowData = nullptr;
    m_IsVolumeCurrent = false;
    m_AreFacesCurrent = false;
    m_pModel = nullptr;
    m_pMesh = nullptr;
    m_Position = V_Vector();
    m_Orientation.SetIdentity();
    m_Scale = V_Vector(1.0f, 1.0f, 1.0f);
    m_ExtrusionLength = 10.0f;
    // A clock at time 0 or state 0 differs from these, so the first ReadPose takes the pose.
    m_LastAnimationTime = -1.0f;
    m_LastAnimationKey = -1;
    m_VolumeVertexCount = 0;
    m_VolumeIndexCount = 0;
    m_SilhouetteEdgeCount = 0;
    m_SourceVertexCount = 0;
}

// The data handle is just forgotten: Create takes no reference, so none is given back here.
// Whoever holds the reference must keep it while this shadow uses the data.
void V_Shadow::Release()
{
    V_FreeArray(m_pShadowVolumeVertices);
    V_FreeArray(m_pAnimatedVertices);
    V_FreeArray(m_pShadowVolumeIndices);
    V_FreeArray(m_pSilhouetteIndices);
    V_FreeArray(m_pShadowMeshFaces);
    ResetDefaults();
}

// Can be called again on a shadow in use, since the old buffers go first. If the handle gives no
// data, the shadow stays empty and false is returned. The caster pointers are borrowed.
bool V_Shadow::Create(HVSHADOWDATA hShadowData, V_ShadowCasterModel* pModel, V_ShadowCasterMesh* pMesh)
{
    Release();
    V_ShadowData* pShadowData = V_ShadowDataManager::GetShadowData(hShadowData);
    V_ASSERT(pShadowData);
    if (!pShadowData)
        return false;
    m_hShadowData = hShadowData;
    m_pModel = pModel;
    m_pMesh = pMesh;
    if (pShadowData->IsMeshData())
    {
        const auto* pData = static_cast<const V_ShadowMeshData*>(pShadowData);
        const uint32_t faces = pData->GetFaceCount();
        m_SourceVertexCount = pData->GetVertexTotal();
        m_pShadowVolumeIndices = V_NewArray<uint16_t>(faces * kShadowClosedIndicesPerFace, V_THIS_FILE, __LINE__);
        m_pSilhouetteIndices = V_NewArray<uint16_t>(faces * kShadowSilhouetteIndicesPerFace, V_THIS_FILE, __LINE__);
        m_pShadowMeshFaces = V_NewArray<V_ShadowFace>(faces, V_THIS_FILE, __LINE__);
        m_pAnimatedVertices = V_NewArray<V_Vector>(m_SourceVertexCount, V_THIS_FILE, __LINE__);
    }
    else
    {
        const auto* pData = static_cast<const V_ShadowStencilData*>(pShadowData);
        m_SourceVertexCount = pData->GetVertexTotal();
        // Each silhouette edge takes 6 indices for its side, and each cap triangle takes 3 near
        // and 3 far. With 8 edges and 10 triangles that is 6 * 18 = 108.
        m_pShadowVolumeIndices = V_NewArray<uint16_t>(
            6 * (pData->GetSilhouetteEdgeCount() + pData->GetCapTriangleCount()), V_THIS_FILE, __LINE__);
        if (!pData->IsStatic())
            m_pAnimatedVertices = V_NewArray<V_Vector>(m_SourceVertexCount, V_THIS_FILE, __LINE__);
    }
    // Six floats per source vertex: x, y, z of the near copy and of the far copy.
    m_pShadowVolumeVertices = V_NewArray<float>(m_SourceVertexCount * 6, V_THIS_FILE, __LINE__);
    return true;
}

// The volume is built against the light in local space, so moving or turning the caster can make
// it stale. The exact comparison keeps repeated calls with the same value from forcing a rebuild.
void V_Shadow::SetPosition(const V_Vector& position)
{
    if (position == m_Position)
        return;
    m_Position = position;
    Invalidate();
}

void V_Shadow::SetOrientation(const V_Quat& orientation)
{
    if (orientation == m_Orientation)
        return;
    m_Orientation = orientation;
    Invalidate();
}

void V_Shadow::SetScale(const V_Vector& scale)
{
    if (scale == m_Scale)
        return;
    m_Scale = scale;
    Invalidate();
}

void V_Shadow::ReadPose()
{
    if (!m_pModel || !m_pMesh)
        return;
    const float time = m_pModel->GetCurrentAnimationTime();
    const int32_t key = m_pModel->GetCurrentAnimationState();
    // The clock is compared exactly because any step counts as a new pose; IsPoseChanged forces a
    // read even if time and state stand still.
    if (!m_pModel->IsPoseChanged() && time == m_LastAnimationTime && key == m_LastAnimationKey)
        return;
    // Static open data draws from its own copy of the positions and keeps none of the pose.
    if (m_pAnimatedVertices)
        m_pMesh->GetAnimatedPositions(m_SourceVertexCount, m_pAnimatedVertices);
    Invalidate();
    m_LastAnimationTime = time;
    m_LastAnimationKey = key;
}

// Works out normals and centres from the posed vertices, for closed mesh data only, as Create
// allocates the face array just for that kind. The light plays no part, so the result can serve
// several light positions.
void V_Shadow::UpdateFaces()
{
    const auto* pData = static_cast<const V_ShadowMeshData*>(V_ShadowDataManager::GetShadowData(m_hShadowData));
    const V_ShadowMeshFaceData* pFaces = pData->GetFaces();
    for (uint32_t i = 0; i < pData->GetFaceCount(); ++i)
    {
        const V_Vector& a = m_pAnimatedVertices[pFaces[i].m_Indices[0]];
        const V_Vector& b = m_pAnimatedVertices[pFaces[i].m_Indices[1]];
        const V_Vector& c = m_pAnimatedVertices[pFaces[i].m_Indices[2]];
        V_ShadowFace& face = m_pShadowMeshFaces[i];
        // The winding decides which side is outside: (0,0,0), (1,0,0), (0,1,0) gives the normal
        // (0,0,1).
        face.m_Normal.Cross(b - a, c - a);
        face.m_Normal.Normalize();
        face.m_Centre = (a + b + c) * 0.3333f;
    }
    m_AreFacesCurrent = true;
}

// A directional lightVector is the direction the light travels, otherwise it is the light's
// position. The direction is not normalized here, so its length scales both the near offset and
// the extrusion. The light is not compared with the last one: it takes effect only when the volume
// is stale.
void V_Shadow::Update(const V_Vector& lightVector, bool isDirectional)
{
    V_ASSERT(m_pShadowVolumeVertices);
    V_ASSERT(m_pShadowVolumeIndices);
    V_ShadowData* pShadowData = V_ShadowDataManager::GetShadowData(m_hShadowData);
    if (!m_pShadowVolumeVertices || !m_pShadowVolumeIndices || !pShadowData)
        return;
    // Has to run before the check below, since a new pose is one of the things that make the
    // volume stale.
    ReadPose();
    if (m_IsVolumeCurrent)
        return;

    // Undoes the caster's placement: a light at (10,0,5) and a caster at (10,0,0) without rotation
    // give (0,0,5). A direction is only rotated, as it has no position.
    V_Vector light = isDirectional ? lightVector : lightVector - m_Position;
    m_Orientation.Conjugate().RotateVector(light);

    const V_Vector* pSourceVertices = nullptr;
    const uint16_t* pSilhouetteIndices = nullptr;
    uint32_t totalSourceVertices = m_SourceVertexCount;
    uint32_t edges = 0;
    uint16_t* pIndex = m_pShadowVolumeIndices;
    // Caps are written after the sides; the closed mesh's depend on which faces are lit.
    const V_ShadowMeshData* pMeshData = nullptr;
    const V_ShadowStencilData* pStencilData = nullptr;
    if (pShadowData->IsMeshData())
    {
        pMeshData = static_cast<const V_ShadowMeshData*>(pShadowData);
        if (!m_AreFacesCurrent)
            UpdateFaces();
        const V_ShadowMeshFaceData* pFaces = pMeshData->GetFaces();
        for (uint32_t i = 0; i < pMeshData->GetFaceCount(); ++i)
        {
            V_ShadowFace& face = m_pShadowMeshFaces[i];
            // Negative means the face looks towards the light. For a light at (0,0,5), a face
            // centred at the origin with normal (0,0,1) gives -5 and is lit.
            const float facing = isDirectional ? face.m_Normal.Dot(light) : (face.m_Centre - light).Dot(face.m_Normal);
            face.m_IsLit = facing < kShadowLitThreshold;
        }
        // Needs its own pass, because it reads the neighbours' flags and all of them must be set
        // first. An edge is taken only from its lit side, so it isn't added twice.
        for (uint32_t i = 0; i < pMeshData->GetFaceCount(); ++i)
        {
            if (!m_pShadowMeshFaces[i].m_IsLit)
                continue;
            for (int j = 0; j < 3; ++j)
            {
                if (m_pShadowMeshFaces[pFaces[i].m_Neighbours[j]].m_IsLit)
                    continue;
                // Stored against the face's own direction, so side and near cap run along their
                // shared edge in opposite ways and the volume keeps one winding. For j = 2 this
                // writes corner 0, then corner 2.
                m_pSilhouetteIndices[2 * edges] = pFaces[i].m_Indices[(j + 1) % 3];
                m_pSilhouetteIndices[2 * edges + 1] = pFaces[i].m_Indices[j];
                ++edges;
            }
        }
        pSourceVertices = m_pAnimatedVertices;
        pSilhouetteIndices = m_pSilhouetteIndices;
    }
    else
    {
        pStencilData = static_cast<const V_ShadowStencilData*>(pShadowData);
        pSourceVertices = pStencilData->IsStatic() ? pStencilData->GetShadowVolumeVertices() : m_pAnimatedVertices;
        pSilhouetteIndices = pStencilData->GetSilhouetteIndices();
        edges = pStencilData->GetSilhouetteEdgeCount();
        const uint16_t* pCapIndices = pStencilData->GetCapIndices();
        const uint32_t totalCapTriangles = pStencilData->GetCapTriangleCount();
        V_ASSERT(pCapIndices);
        V_ASSERT(totalCapTriangles);
    }
    // Counts only edges found here; stencil data brings its own, so it leaves 0.
    m_SilhouetteEdgeCount = pMeshData ? edges : 0;
    // Without a silhouette there is no volume: nothing of an older one may be drawn.
    if (edges == 0)
    {
        m_VolumeIndexCount = 0;
        // An empty result counts as current too, so the search isn't repeated until something
        // changes.
        m_IsVolumeCurrent = true;
        return;
    }
    V_ASSERT(pSourceVertices);
    V_ASSERT(pSilhouetteIndices);
    V_ASSERT(totalSourceVertices);
    if (!pSourceVertices || !pSilhouetteIndices || !totalSourceVertices)
        return;

    const uint32_t n = totalSourceVertices;
    float* pNear = m_pShadowVolumeVertices;
    float* pFar = m_pShadowVolumeVertices + size_t{n} * 3;
    for (uint32_t i = 0; i < n; ++i)
    {
        // For p at the origin, a point light at (0,0,5) and a length of 10, d is (0,0,-1), the
        // near point (0,0,-0.1) and the far point (0,0,-10.1).
        const V_Vector& p = pSourceVertices[i];
        V_Vector d = light;
        if (!isDirectional)
        {
            d = p - light;
            d.NormalizeFast();
        }
        const V_Vector nearPoint = p + d * kShadowNearOffset;
        const V_Vector farPoint = nearPoint + d * m_ExtrusionLength;
        pNear[3 * i] = nearPoint.x;
        pNear[3 * i + 1] = nearPoint.y;
        pNear[3 * i + 2] = nearPoint.z;
        pFar[3 * i] = farPoint.x;
        pFar[3 * i + 1] = farPoint.y;
        pFar[3 * i + 2] = farPoint.z;
    }

    // The far copy of a vertex sits n places after the near one: with n = 8, index 3 becomes 11.
    // Indices are 16 bits wide, so n may be at most 32768.
    const auto far = [n](uint16_t index) { return static_cast<uint16_t>(n + index); };
    for (uint32_t e = 0; e < edges; ++e)
    {
        const uint16_t a = pSilhouetteIndices[2 * e];
        const uint16_t b = pSilhouetteIndices[2 * e + 1];
        // Two triangles make the side between the near edge a-b and its far copy.
        pIndex = std::copy_n(std::initializer_list<uint16_t>{a, b, far(a), b, far(b), far(a)}.begin(), 6, pIndex);
    }
    if (pMeshData)
    {
        const V_ShadowMeshFaceData* pFaces = pMeshData->GetFaces();
        for (uint32_t i = 0; i < pMeshData->GetFaceCount(); ++i)
        {
            const uint16_t* p = pFaces[i].m_Indices;
            // Each face is used once: lit ones close the near end, and the rest, which already
            // face away from the light, close the far end with their winding unchanged.
            if (m_pShadowMeshFaces[i].m_IsLit)
                pIndex = std::copy_n(p, 3, pIndex);
            else
                pIndex = std::copy_n(std::initializer_list<uint16_t>{far(p[0]), far(p[1]), far(p[2])}.begin(), 3,
                                     pIndex);
        }
    }
    else
    {
        const uint16_t* pCaps = pStencilData->GetCapIndices();
        const uint32_t capIndices = pStencilData->GetCapTriangleCount() * 3;
        // The cap list is written twice, near and then far, which fills the index buffer exactly
        // to the size Create gave it.
        pIndex = std::copy_n(pCaps, capIndices, pIndex);
        for (uint32_t i = 0; i < capIndices; ++i)
            *pIndex++ = far(pCaps[i]);
    }
    // For a 12-face cube under the direction (0,0,-1), 4 edges give 24 indices and the caps 36, so
    // 60 in all.
    m_VolumeIndexCount = static_cast<uint32_t>(pIndex - m_pShadowVolumeIndices);
    m_VolumeVertexCount = 2 * n;
    m_IsVolumeCurrent = true;
}
