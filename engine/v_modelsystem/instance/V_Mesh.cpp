/*
 * Runs one instance of an animated mesh: it references mesh data held by a manager, keeps its own
 * timers and blend state, and owns vertex buffers for the streams that the mesh data doesn't
 * share. Init or assignment attaches the mesh data and creates those buffers; the timer methods
 * then choose the moment of the animation to show. Draw queues one record per primitive with the
 * chosen buffers, then locks the instance buffers, fills them, blends, applies overrides, skins
 * and unlocks. UpdateBuffers does the same buffer work ahead of drawing and sets
 * m_AreBuffersUpdated so that Draw skips it. Colours and texture coordinates can be replaced per
 * instance through arrays that are copied into the instance's buffers.
 */
#include "v_modelsystem/instance/V_Mesh.h"

#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_ModelDataManagers.h"
#include "v_modelsystem/data/V_WeightData.h"
#include "v_modelsystem/instance/V_Skeleton.h"

#include "V_Rasterizer/scene/V_MeshDrawer.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTLine.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cmath>
#include <cstring>

// SetDefaults writes over pointers and handles without releasing them, which is right here because
// a new object owns nothing yet. m_IsInitialized is set separately, since SetDefaults leaves it
// alone.
V_Mesh::V_Mesh()
{
    for (float*& pCoordinates : m_pTextureCoordinates)
        pCoordinates = nullptr;
    m_Timer.Clear();
    m_VisualTimer.Clear();
    m_BlendTimer.Clear();
    m_Transform.SetIdentity();
    SetDefaults();
    m_IsInitialized = 0;
}

// Delegates to the default constructor first, because the assignment begins with Reset, which
// frees whatever the members refer to. Without that step it would work on uninitialised pointers
// and handles.
V_Mesh::V_Mesh(const V_Mesh& other) : V_Mesh()
{
    *this = other;
}

// Puts the members into the state of a mesh with no data, but frees nothing. Call it only when the
// arrays, the buffers and the mesh data reference are already released or were never acquired,
// otherwise they leak. The blend factor starts at 1, which is also the value UpdateVisualTimer
// uses for a blend without duration.
void V_Mesh::SetDefaults()
{
    m_Timer.Clear();
    m_Timer.SetSpeed(1.0f);
    m_VisualTimer.Clear();
    m_VisualTimer.SetSpeed(1.0f);
    m_BlendTimer.Clear();
    m_BlendTimer.SetSpeed(1.0f);
    m_CurrentAnimation = 0;
    m_pManager = nullptr;
    m_pMeshData = nullptr;
    m_pWeightData = nullptr;
    m_IsBlending = 0;
    m_BlendAnimation = 0;
    m_BlendTime = 0.0f;
    m_BlendTimeLeft = 0.0f;
    m_BlendDuration = 0.0f;
    m_BlendFactor = 1.0f;
    m_pDiffuseColors = nullptr;
    m_pSpecularColors = nullptr;
    for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
    {
        m_pTextureCoordinates[set] = nullptr;
        m_IsTextureCoordinateSetOverridden[set] = 0;
        m_IsTextureCoordinateSetDirty[set] = 0;
        m_hTextureMappingBuffer[set] = V_INVALID_HANDLE;
        m_pLockedTextureCoordinates[set] = nullptr;
        m_HasIntermediateTextureCoordinates[set] = 0;
    }
    m_IsDiffuseOverridden = 0;
    m_IsSpecularOverridden = 0;
    m_AreBuffersUpdated = 0;
    m_AllowDeformation = 1;
    m_SkinNormals = 0;
    // -1 stands for no joint, as 0 would be a valid index.
    m_JointIndex = -1;
    m_Transform.SetIdentity();
    m_pDeformationSkeleton = nullptr;
    m_hPositionBuffer = V_INVALID_HANDLE;
    m_hNormalBuffer = V_INVALID_HANDLE;
    m_hDiffuseBuffer = V_INVALID_HANDLE;
    m_hSpecularBuffer = V_INVALID_HANDLE;
    m_pLockedPositions = nullptr;
    m_pLockedNormals = nullptr;
    m_pLockedDiffuse = nullptr;
    m_pLockedSpecular = nullptr;
    m_HasIntermediatePositions = 0;
    m_HasIntermediateNormals = 0;
    m_HasIntermediateDiffuse = 0;
    m_HasIntermediateSpecular = 0;
}

// Releases what this instance owns: the override arrays, its vertex buffers and one reference to
// the mesh data, which goes back through the manager that handed it out. The weight data and the
// skeleton are only pointed to, so they are left alone. No member is assigned a fresh value here,
// which is why Reset calls SetDefaults straight afterwards.
void V_Mesh::Destroy()
{
    V_FreeArray(m_pDiffuseColors);
    V_FreeArray(m_pSpecularColors);
    for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
    {
        V_FreeArray(m_pTextureCoordinates[set]);
        V_VertexBufferManager::DestroyVertexBuffer(m_hTextureMappingBuffer[set]);
    }
    if (m_pMeshData)
    {
        V_ASSERT(m_pManager);
        if (m_pManager)
            m_pManager->ReleaseMeshData(m_pMeshData);
    }
    V_VertexBufferManager::DestroyVertexBuffer(m_hPositionBuffer);
    V_VertexBufferManager::DestroyVertexBuffer(m_hNormalBuffer);
    V_VertexBufferManager::DestroyVertexBuffer(m_hDiffuseBuffer);
    V_VertexBufferManager::DestroyVertexBuffer(m_hSpecularBuffer);
}

// The order matters: SetDefaults clears the pointers and handles that Destroy needs in order to
// release them.
void V_Mesh::Reset()
{
    Destroy();
    SetDefaults();
    m_IsInitialized = 0;
}

// The lookup is passed as a lambda so that InitWith can run it after it has reset an already
// initialised mesh. Fetching the data here would put it before that reset. A null manager gives
// false and leaves the mesh as it was.
bool V_Mesh::Init(const V_PathName& path, V_MeshDataManager* pManager, V_WeightData* pWeightData, bool requestSkinning)
{
    V_ASSERT(pManager);
    return pManager && InitWith(pManager, pWeightData, [&] { return pManager->GetMeshData(path, requestSkinning); });
}

// Works like the path version, but finds the data by resource ID within an archive. Both the
// manager and the archive handle are checked before InitWith is entered, so a null one leaves the
// current state untouched.
bool V_Mesh::Init(uint32_t resourceID, V_MeshDataManager* pManager, V_WeightData* pWeightData,
                  V_ListNode<V_ArkNode*>* hArchive, bool requestSkinning)
{
    V_ASSERT(pManager);
    V_ASSERT(hArchive);
    return pManager && hArchive &&
           InitWith(pManager, pWeightData,
                    [&] { return pManager->GetMeshData(resourceID, hArchive, requestSkinning); });
}

// Shared part of both Init versions. The mesh can be initialised again: the old data and buffers
// are released before get() runs. m_pManager must be set before CreateBuffers, which reaches the
// vertex format through it.
template <typename Get> bool V_Mesh::InitWith(V_MeshDataManager* pManager, V_WeightData* pWeightData, Get get)
{
    if (m_IsInitialized)
        Reset();
    m_pManager = pManager;
    m_pMeshData = get();
    // A failed lookup clears the manager again, so the mesh ends up empty and m_IsInitialized
    // stays 0. If the mesh held data before the call, that data is already gone.
    if (!m_pMeshData)
    {
        SetDefaults();
        return false;
    }
    // Weights written for another mesh would be read past this mesh's positions: the mesh keeps its bind pose.
    m_pWeightData = pWeightData && pWeightData->FitsMesh(*m_pMeshData) ? pWeightData : nullptr;
    // Both calls read m_pMeshData, and CreateBuffers also looks at m_pWeightData to decide whether
    // a position buffer is needed, so they come after those assignments.
    InitTimers();
    CreateBuffers();
    m_IsInitialized = 1;
    return true;
}

// Makes an independent copy: the mesh data is shared by taking another reference, the override
// arrays are duplicated, and the vertex buffers are created anew rather than sharing handles,
// since each instance destroys its own. Reset leaves m_AreBuffersUpdated at 0, so the new buffers
// count as not yet filled.
V_Mesh& V_Mesh::operator=(const V_Mesh& other)
{
    // Self-assignment has to leave early, because Reset would destroy the very data that is about
    // to be copied.
    if (&other == this)
        return *this;
    Reset();
    m_IsInitialized = other.m_IsInitialized;
    m_pManager = other.m_pManager;
    m_pWeightData = other.m_pWeightData;
    // The reference is taken through the manager so that the release in Destroy has a matching
    // count.
    if (other.m_pMeshData)
    {
        V_ASSERT(m_pManager);
        if (m_pManager)
            m_pMeshData = m_pManager->AddReference(other.m_pMeshData);
    }
    // Without mesh data the copy can't be drawn, so it isn't marked as initialised even if the
    // source was.
    if (!m_pMeshData)
        m_IsInitialized = 0;
    m_CurrentAnimation = other.m_CurrentAnimation;
    m_Timer = other.m_Timer;
    m_VisualTimer = other.m_VisualTimer;
    m_IsBlending = other.m_IsBlending;
    m_BlendAnimation = other.m_BlendAnimation;
    m_BlendTime = other.m_BlendTime;
    m_BlendTimeLeft = other.m_BlendTimeLeft;
    m_BlendDuration = other.m_BlendDuration;
    m_BlendFactor = other.m_BlendFactor;
    m_BlendTimer = other.m_BlendTimer;
    m_IsDiffuseOverridden = other.m_IsDiffuseOverridden;
    m_IsSpecularOverridden = other.m_IsSpecularOverridden;
    if (m_pMeshData)
    {
        const uint32_t vertexTotal = m_pMeshData->GetVertexTotal();
        if (other.m_pDiffuseColors)
        {
            m_pDiffuseColors = V_NewArray<uint32_t>(vertexTotal, V_THIS_FILE, __LINE__);
            std::memcpy(m_pDiffuseColors, other.m_pDiffuseColors, sizeof(uint32_t) * vertexTotal);
        }
        if (other.m_pSpecularColors)
        {
            m_pSpecularColors = V_NewArray<uint32_t>(vertexTotal, V_THIS_FILE, __LINE__);
            std::memcpy(m_pSpecularColors, other.m_pSpecularColors, sizeof(uint32_t) * vertexTotal);
        }
        // The size of a coordinate set comes from the vertex format, so without a helper no
        // coordinate array is copied, and the loop further down switches off the override for sets
        // that have no array.
        const V_VertexHelper* pVertexHelper = GetVertexHelper();
        for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL && pVertexHelper; ++set)
        {
            if (!other.m_pTextureCoordinates[set])
                continue;
            // GetTextureCoordinateSize gives bytes per vertex, and dividing by 4 turns that into
            // floats. A set of 8 bytes on a mesh of 100 vertices gives 8 / 4 * 100 = 200 floats.
            const uint32_t count = pVertexHelper->GetTextureCoordinateSize(set) / 4 * vertexTotal;
            m_pTextureCoordinates[set] = V_NewArray<float>(count, V_THIS_FILE, __LINE__);
            std::memcpy(m_pTextureCoordinates[set], other.m_pTextureCoordinates[set], sizeof(float) * count);
        }
    }
    for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
    {
        // An override needs an array behind it, so the flag is carried over only for sets whose
        // array was really copied.
        m_IsTextureCoordinateSetOverridden[set] =
            m_pTextureCoordinates[set] ? other.m_IsTextureCoordinateSetOverridden[set] : 0;
        // The copy's buffers are new: its overrides have yet to reach them.
        m_IsTextureCoordinateSetDirty[set] = m_IsTextureCoordinateSetOverridden[set];
        m_HasIntermediateTextureCoordinates[set] = other.m_HasIntermediateTextureCoordinates[set];
    }
    m_AllowDeformation = other.m_AllowDeformation;
    m_SkinNormals = other.m_SkinNormals;
    m_pDeformationSkeleton = other.m_pDeformationSkeleton;
    m_HasIntermediatePositions = other.m_HasIntermediatePositions;
    m_HasIntermediateNormals = other.m_HasIntermediateNormals;
    m_HasIntermediateDiffuse = other.m_HasIntermediateDiffuse;
    m_HasIntermediateSpecular = other.m_HasIntermediateSpecular;
    // CreateBuffers comes after the weight data was copied because it depends on it. It covers
    // only streams that the mesh data doesn't share, and the checks below add buffers for
    // overridden streams that it passed over.
    if (m_pMeshData)
    {
        CreateBuffers();
        // Override arrays of streams the mesh data shares need their own buffers too.
        if (m_pDiffuseColors && m_hDiffuseBuffer == V_INVALID_HANDLE)
            m_hDiffuseBuffer = CreateStreamBuffer(V_FVF_DIFFUSE, 4, u"m_hDiffuseBuffer != V_INVALID_HANDLE");
        if (m_pSpecularColors && m_hSpecularBuffer == V_INVALID_HANDLE)
            m_hSpecularBuffer = CreateStreamBuffer(V_FVF_SPECULAR, 4, u"m_hSpecularBuffer != V_INVALID_HANDLE");
        const V_VertexHelper* pVertexHelper = GetVertexHelper();
        for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL && pVertexHelper; ++set)
            if (m_pTextureCoordinates[set] && m_hTextureMappingBuffer[set] == V_INVALID_HANDLE)
                m_hTextureMappingBuffer[set] = CreateStreamBuffer(pVertexHelper->GetTextureCoordinateFVF(set),
                                                                  pVertexHelper->GetTextureCoordinateSize(set),
                                                                  u"m_hTextureMappingBuffer[set] != V_INVALID_HANDLE");
    }
    return *this;
}

// Animation control.

bool V_Mesh::HasCurrentAnimation() const
{
    // Answers false for -1, which ResetAnimation sets, and also for index 0 on a mesh without
    // animations. Callers rely on this check before they cast the signed index to unsigned.
    return m_pMeshData && m_CurrentAnimation >= 0 &&
           static_cast<uint32_t>(m_CurrentAnimation) < m_pMeshData->GetAnimationTotal();
}

// Gives both timers the frame count, length and frame alphas of the current animation. With no
// valid animation they get zero frames and zero length. Call it whenever m_CurrentAnimation
// changes, or the timers go on describing the old animation.
void V_Mesh::InitTimers()
{
    V_ASSERT(m_pMeshData);
    if (!HasCurrentAnimation())
    {
        m_Timer.Init(0, 0.0f, nullptr);
        m_VisualTimer.Init(0, 0.0f, nullptr);
        return;
    }
    const uint32_t animation = static_cast<uint32_t>(m_CurrentAnimation);
    const uint32_t frames = m_pMeshData->GetFrameTotal(animation);
    const float length = m_pMeshData->GetAnimationLength(animation);
    const float* pAlphas = m_pMeshData->GetFrameAlphas(animation);
    m_Timer.Init(frames, length, pAlphas);
    m_VisualTimer.Init(frames, length, pAlphas);
}

// Switches to another animation and places both timers at a starting alpha. Asking for the
// animation that is already current does nothing, so it can't be used to restart one. To blend,
// call StartBlend first, because it records the current animation as the one to blend from.
void V_Mesh::SetAnimation(uint32_t animation, uint32_t time, float alpha, bool resetAlpha)
{
    V_ASSERT(m_pMeshData);
    if (!m_pMeshData)
        return;
    V_ASSERT(animation < m_pMeshData->GetAnimationTotal());
    if (animation >= m_pMeshData->GetAnimationTotal() || static_cast<int32_t>(animation) == m_CurrentAnimation)
        return;
    // A synchronised animation takes over the position of the running one, whatever alpha and
    // resetAlpha say. The value must be read now, as InitTimers below sets m_Timer up for the new
    // animation.
    float useAlpha = resetAlpha ? 0.0f : alpha;
    if (m_pMeshData->IsAnimationSynchronized(animation))
        useAlpha = m_Timer.GetAlphaAt(time, nullptr);
    // Starting partway into the animation shortens the blend by the time that alpha represents,
    // measured with the length of the old animation. With a duration of 0.5, an old length of 1.0
    // and an alpha of 0.2, 0.3 is left; an alpha of 0.7 would give -0.2, which is clamped to 0 and
    // so ends the blend.
    if (m_BlendTime > 0.0f && useAlpha != 0.0f)
    {
        // Read before m_CurrentAnimation is overwritten, since the length of the outgoing
        // animation is wanted.
        const float oldLength =
            HasCurrentAnimation() ? m_pMeshData->GetAnimationLength(static_cast<uint32_t>(m_CurrentAnimation)) : 0.0f;
        m_BlendTimeLeft = V_Clamp(m_BlendDuration - oldLength * useAlpha, 0.0f, m_BlendDuration);
    }
    m_CurrentAnimation = static_cast<int32_t>(animation);
    InitTimers();
    // The clamp also covers an alpha passed in by the caller, so the timers receive a value from 0
    // to 1.
    useAlpha = V_Clamp(useAlpha, 0.0f, 1.0f);
    if (m_Timer.m_Alpha != useAlpha)
        m_Timer.SetAlpha(useAlpha);
    if (m_VisualTimer.m_Alpha != useAlpha)
        m_VisualTimer.SetAlpha(useAlpha);
}

// Leaves the mesh with no current animation, marked by -1, and cancels the remaining blend time.
// UpdateTimers and UpdateVisualTimer return at once in this state until SetAnimation chooses an
// animation again.
void V_Mesh::ResetAnimation()
{
    if (m_CurrentAnimation == -1)
        return;
    m_CurrentAnimation = -1;
    m_BlendTime = 0.0f;
    m_BlendTimeLeft = 0.0f;
    m_Timer.Init(0, 0.0f, nullptr);
    m_VisualTimer.Init(0, 0.0f, nullptr);
}

// The two timers are driven together here and in the methods below. They drift apart only when
// UpdateVisualTimer advances the visual one alone.
void V_Mesh::StartTimers(uint32_t time, bool looping)
{
    m_Timer.Start(looping, time);
    m_VisualTimer.Start(looping, time);
}

void V_Mesh::PauseTimers()
{
    m_Timer.Pause();
    m_VisualTimer.Pause();
}

void V_Mesh::PlayTimersToAlpha(uint32_t time, float alpha)
{
    m_Timer.PlayToAlpha(time, alpha);
    m_VisualTimer.PlayToAlpha(time, alpha);
}

void V_Mesh::SetTimersAlpha(float alpha)
{
    m_Timer.SetAlpha(alpha);
    m_VisualTimer.SetAlpha(alpha);
}

void V_Mesh::SetTimersAlphaAndTime(uint32_t time, float alpha)
{
    m_Timer.SetAlphaAndTime(time, alpha, true);
    m_VisualTimer.SetAlphaAndTime(time, alpha, true);
}

// Advances both timers but not the blend; the countdown of a blend happens in UpdateVisualTimer
// only.
void V_Mesh::UpdateTimers(uint32_t time)
{
    if (m_CurrentAnimation == -1)
        return;
    m_Timer.Update(time, true);
    m_VisualTimer.Update(time, true);
}

// Advances the visual timer without touching m_Timer and works out how far a running blend has
// come. m_BlendFactor runs from 0, the previous animation, towards 1, the current one.
void V_Mesh::UpdateVisualTimer(uint32_t time)
{
    if (m_CurrentAnimation == -1)
        return;
    m_VisualTimer.Update(time, true);
    if (m_BlendTimeLeft > 0.0f)
    {
        m_BlendTimer.Update(time, true);
        // With a duration of 0.5 and steps of 0.1, the first update gives 1 - 0.5 / 0.5 = 0, the
        // second 1 - 0.4 / 0.5 = 0.2. The test for a positive duration avoids a division by zero.
        m_IsBlending = 1;
        // Taken before the countdown: the first update of a blend shows the previous animation alone.
        m_BlendFactor = m_BlendDuration > 0.0f ? 1.0f - m_BlendTimeLeft / m_BlendDuration : 1.0f;
        // The absolute value makes a negative timer step use up blend time too. The result may
        // fall slightly below zero; the next update then sees no time left and clears
        // m_IsBlending.
        m_BlendTimeLeft -= std::fabs(m_BlendTimer.m_DeltaTime);
    }
    else
        m_IsBlending = 0;
}

// Freezes the outgoing side of a blend: the current animation and a copy of the visual timer,
// which from then on runs separately as m_BlendTimer. It must run before SetAnimation replaces
// both. m_BlendTime must be above zero.
void V_Mesh::StartBlend()
{
    V_ASSERT(m_BlendTime > 0.0f);
    m_BlendAnimation = static_cast<uint32_t>(m_CurrentAnimation);
    m_BlendTimeLeft = m_BlendTime;
    m_BlendDuration = m_BlendTime;
    m_BlendTimer = m_VisualTimer;
}

// Buffers.

const V_VertexHelper* V_Mesh::GetVertexHelper() const
{
    // The vertex format is only handed out when the manager has a mesh drawer as well, so a
    // non-null result tells the caller that both exist.
    V_ASSERT(m_pManager);
    const V_MeshDrawer* pMeshDrawer = m_pManager ? m_pManager->GetMeshDrawer() : nullptr;
    V_ASSERT(pMeshDrawer);
    const V_VertexHelper* pVertexHelper = m_pManager ? m_pManager->GetVertexHelper() : nullptr;
    V_ASSERT(pVertexHelper);
    return pMeshDrawer ? pVertexHelper : nullptr;
}

// Creates a buffer for a single stream with one element per vertex of the mesh, so m_pMeshData
// must be set. On failure it raises an assert with the caller's expression as text and still
// returns the invalid handle; callers store it, and later steps skip that stream.
HVVERTEXBUFFER V_Mesh::CreateStreamBuffer(DWORD fvf, uint32_t stride, const char16_t* expression)
{
    const HVVERTEXBUFFER hBuffer =
        V_VertexBufferManager::CreateDynamicVertexBuffer(fvf, stride, m_pMeshData->GetVertexTotal(), true);
    if (hBuffer == V_INVALID_HANDLE)
        V_Assert::RaiseAndBreak(expression, V_MESH_SOURCE_FILE, __LINE__, u"");
    return hBuffer;
}

// Creates instance buffers only for streams that the vertex format contains and the mesh data has
// no shared buffer for. Handles that are already valid are kept, so nothing is replaced. The
// strides are bytes per vertex: 12 for three floats, 4 for a 32-bit colour.
void V_Mesh::CreateBuffers()
{
    V_ASSERT(m_pMeshData);
    const V_VertexHelper* pVertexHelper = GetVertexHelper();
    if (!m_pMeshData || !pVertexHelper)
        return;
    const DWORD flags = pVertexHelper->m_FVFFlags;
    // Weight data can bring a position buffer of its own, which Draw then uses, so no instance
    // buffer is needed in that case.
    const bool hasBlendBuffer = m_pWeightData && m_pWeightData->GetPositionBuffer() != V_INVALID_HANDLE;
    if (m_pMeshData->GetPositionBuffer() == V_INVALID_HANDLE && !hasBlendBuffer)
    {
        V_ASSERT(m_hPositionBuffer == V_INVALID_HANDLE);
        if (m_hPositionBuffer == V_INVALID_HANDLE)
            m_hPositionBuffer = CreateStreamBuffer(V_FVF_XYZ, 12, u"m_hPositionBuffer != V_INVALID_HANDLE");
    }
    if ((flags & V_FVF_NORMAL) != 0 && m_pMeshData->GetNormalBuffer() == V_INVALID_HANDLE)
    {
        V_ASSERT(m_hNormalBuffer == V_INVALID_HANDLE);
        if (m_hNormalBuffer == V_INVALID_HANDLE)
            m_hNormalBuffer = CreateStreamBuffer(V_FVF_NORMAL, 12, u"m_hNormalBuffer != V_INVALID_HANDLE");
        // Normals can be skinned only in a buffer that belongs to this instance, since shared ones
        // are used by other meshes too.
        if (m_pMeshData->IsSkinned())
            m_SkinNormals = 1;
    }
    if ((flags & V_FVF_DIFFUSE) != 0 && m_pMeshData->GetDiffuseBuffer() == V_INVALID_HANDLE)
    {
        V_ASSERT(m_hDiffuseBuffer == V_INVALID_HANDLE);
        if (m_hDiffuseBuffer == V_INVALID_HANDLE)
            m_hDiffuseBuffer = CreateStreamBuffer(V_FVF_DIFFUSE, 4, u"m_hDiffuseBuffer != V_INVALID_HANDLE");
    }
    if ((flags & V_FVF_SPECULAR) != 0 && m_pMeshData->GetSpecularBuffer() == V_INVALID_HANDLE)
    {
        V_ASSERT(m_hSpecularBuffer == V_INVALID_HANDLE);
        if (m_hSpecularBuffer == V_INVALID_HANDLE)
            m_hSpecularBuffer = CreateStreamBuffer(V_FVF_SPECULAR, 4, u"m_hSpecularBuffer != V_INVALID_HANDLE");
    }
    for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
    {
        if (!pVertexHelper->HasTextureCoordinates(set) ||
            m_pMeshData->GetBuffer(V_MESH_CHANNEL_TEXTURE_0 + set) != V_INVALID_HANDLE ||
            m_hTextureMappingBuffer[set] != V_INVALID_HANDLE)
            continue;
        m_hTextureMappingBuffer[set] = CreateStreamBuffer(pVertexHelper->GetTextureCoordinateFVF(set),
                                                          pVertexHelper->GetTextureCoordinateSize(set),
                                                          u"m_hTextureMappingBuffer[set] != V_INVALID_HANDLE");
    }
}

// Brings the normal buffer in line with the mesh data before drawing. If the mesh data has a
// shared normal buffer, the instance's own is dropped and normal skinning is turned off; otherwise
// one is created if needed. m_SkinNormals is worked out again here, so a value set elsewhere lasts
// only until the next call.
void V_Mesh::EnsureNormalBuffer()
{
    if (!m_pMeshData)
        return;
    if (m_pMeshData->GetNormalBuffer() != V_INVALID_HANDLE)
    {
        V_VertexBufferManager::DestroyVertexBuffer(m_hNormalBuffer);
        m_hNormalBuffer = V_INVALID_HANDLE;
        m_SkinNormals = 0;
        return;
    }
    if (m_hNormalBuffer == V_INVALID_HANDLE)
        m_hNormalBuffer = CreateStreamBuffer(V_FVF_NORMAL, 12, u"m_hNormalBuffer != V_INVALID_HANDLE");
    m_SkinNormals = m_pMeshData->IsSkinned() ? 1 : 0;
}

// Locks the whole buffer with discard, which throws away the old contents: the caller has to write
// all vertices, not just the changed ones. Returns null if the buffer isn't found or can't be
// locked, and callers then skip the stream.
void* V_Mesh::Lock(HVVERTEXBUFFER hBuffer, const char16_t* expression)
{
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(hBuffer);
    V_ASSERT(pVertexBuffer);
    if (!pVertexBuffer)
        return nullptr;
    void* pLocked = pVertexBuffer->LockAll(D3DLOCK_DISCARD);
    if (!pLocked)
        V_Assert::RaiseAndBreak(expression, V_MESH_SOURCE_FILE, __LINE__, u"");
    return pLocked;
}

// A null pointer means that the stream isn't locked, so streams skipped by the fill step can be
// passed in as well. The pointer is cleared even if the buffer is no longer found, which keeps
// later code from writing through it.
void V_Mesh::Unlock(HVVERTEXBUFFER hBuffer, void*& pLocked)
{
    if (!pLocked)
        return;
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(hBuffer);
    V_ASSERT(pVertexBuffer);
    if (pVertexBuffer)
        pVertexBuffer->Unlock();
    pLocked = nullptr;
}

// Locks the instance buffers, writes the current animation into them and leaves them locked, so
// that DeformBuffers can work on the same memory. UnlockBuffers has to follow. The intermediate
// flags are cleared before the early return, so none survive from a previous pass.
void V_Mesh::LockAndFillBuffers(const V_VertexHelper* pVertexHelper)
{
    V_ASSERT(pVertexHelper);
    m_HasIntermediatePositions = 0;
    m_HasIntermediateNormals = 0;
    m_HasIntermediateDiffuse = 0;
    m_HasIntermediateSpecular = 0;
    for (uint8_t& flag : m_HasIntermediateTextureCoordinates)
        flag = 0;
    if (!pVertexHelper || !m_pMeshData)
        return;
    // Static meshes and buffers that UpdateBuffers has already filled skip the animation part, but
    // still reach WriteOverrides below.
    if (!m_pMeshData->IsStatic() && !m_AreBuffersUpdated)
    {
        if (m_hPositionBuffer != V_INVALID_HANDLE)
        {
            m_pLockedPositions = static_cast<float*>(Lock(m_hPositionBuffer, u"m_pLockedPositions"));
            if (m_pLockedPositions)
                FillPositions(m_pLockedPositions);
        }
        if (m_hNormalBuffer != V_INVALID_HANDLE)
        {
            m_pLockedNormals = static_cast<float*>(Lock(m_hNormalBuffer, u"m_pLockedNormals"));
            if (m_pLockedNormals)
                FillNormals(m_pLockedNormals);
        }
        // An overridden colour stream isn't filled from the animation, as WriteOverrides replaces
        // its whole contents anyway. The same holds for specular colours and texture coordinates
        // below.
        if (m_hDiffuseBuffer != V_INVALID_HANDLE && (pVertexHelper->m_FVFFlags & V_FVF_DIFFUSE) != 0 &&
            m_pMeshData->GetDiffuseBuffer() == V_INVALID_HANDLE && !m_IsDiffuseOverridden)
        {
            m_pLockedDiffuse = static_cast<uint32_t*>(Lock(m_hDiffuseBuffer, u"m_pLockedDiffuse"));
            if (m_pLockedDiffuse)
                FillDiffuse(m_pLockedDiffuse);
        }
        if (m_hSpecularBuffer != V_INVALID_HANDLE && (pVertexHelper->m_FVFFlags & V_FVF_SPECULAR) != 0 &&
            m_pMeshData->GetSpecularBuffer() == V_INVALID_HANDLE && !m_IsSpecularOverridden)
        {
            m_pLockedSpecular = static_cast<uint32_t*>(Lock(m_hSpecularBuffer, u"m_pLockedSpecular"));
            if (m_pLockedSpecular)
                FillSpecular(m_pLockedSpecular);
        }
        for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
        {
            // A set counts as present if it has static coordinates or if the current animation
            // animates it. The animation index is used only after HasCurrentAnimation has
            // confirmed it.
            const bool hasCoordinates =
                m_pMeshData->GetTextureCoordinateCount(set) != 0 ||
                (HasCurrentAnimation() &&
                 m_pMeshData->GetAnimatedTextureCoordinateCount(static_cast<uint32_t>(m_CurrentAnimation), set) != 0);
            if (!hasCoordinates || !pVertexHelper->HasTextureCoordinates(set) ||
                m_pMeshData->GetBuffer(V_MESH_CHANNEL_TEXTURE_0 + set) != V_INVALID_HANDLE ||
                m_IsTextureCoordinateSetOverridden[set] || m_hTextureMappingBuffer[set] == V_INVALID_HANDLE)
                continue;
            m_pLockedTextureCoordinates[set] =
                static_cast<float*>(Lock(m_hTextureMappingBuffer[set], u"m_pLockedTextureCoordinates[set]"));
            if (m_pLockedTextureCoordinates[set])
                FillTextureCoordinates(set, pVertexHelper, m_pLockedTextureCoordinates[set]);
        }
        // Blending works on the filled, still locked buffers. It comes before WriteOverrides so
        // that override values are not mixed with the previous animation.
        if (m_IsBlending)
            BlendBuffers(pVertexHelper);
    }
    WriteOverrides();
}

// Copies the override arrays into their buffers. A lock that is already held is reused, otherwise
// one is taken, and the buffers stay locked for UnlockBuffers. Each copy spans the full vertex
// count, which the discarding lock requires.
void V_Mesh::WriteOverrides()
{
    if (!m_pMeshData)
        return;
    const uint32_t vertexTotal = m_pMeshData->GetVertexTotal();
    if (m_IsDiffuseOverridden && m_pDiffuseColors && m_hDiffuseBuffer != V_INVALID_HANDLE)
    {
        if (!m_pLockedDiffuse)
            m_pLockedDiffuse = static_cast<uint32_t*>(Lock(m_hDiffuseBuffer, u"m_pLockedDiffuse"));
        if (m_pLockedDiffuse)
            std::memcpy(m_pLockedDiffuse, m_pDiffuseColors, sizeof(uint32_t) * vertexTotal);
    }
    if (m_IsSpecularOverridden && m_pSpecularColors && m_hSpecularBuffer != V_INVALID_HANDLE)
    {
        if (!m_pLockedSpecular)
            m_pLockedSpecular = static_cast<uint32_t*>(Lock(m_hSpecularBuffer, u"m_pLockedSpecular"));
        if (m_pLockedSpecular)
            std::memcpy(m_pLockedSpecular, m_pSpecularColors, sizeof(uint32_t) * vertexTotal);
    }
    for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
    {
        if (!m_IsTextureCoordinateSetOverridden[set] || !m_pTextureCoordinates[set] ||
            m_hTextureMappingBuffer[set] == V_INVALID_HANDLE)
            continue;
        const V_VertexHelper* pVertexHelper = GetVertexHelper();
        if (!pVertexHelper)
            return;
        if (!m_pLockedTextureCoordinates[set])
            m_pLockedTextureCoordinates[set] =
                static_cast<float*>(Lock(m_hTextureMappingBuffer[set], u"m_pLockedTextureCoordinates[set]"));
        if (m_pLockedTextureCoordinates[set])
        {
            std::memcpy(m_pLockedTextureCoordinates[set], m_pTextureCoordinates[set],
                        static_cast<size_t>(pVertexHelper->GetTextureCoordinateSize(set)) * vertexTotal);
            // The buffer now matches the array, so UploadDirtyTextureCoordinates has nothing left
            // to do for this set.
            m_IsTextureCoordinateSetDirty[set] = 0;
        }
    }
}

// Used by Draw when the buffers are not being updated: it sends only those overridden coordinate
// sets that have changed. Unlike WriteOverrides it unlocks each buffer itself. If a lock fails the
// set stays dirty, and the next such draw tries again.
void V_Mesh::UploadDirtyTextureCoordinates()
{
    for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
    {
        if (!m_IsTextureCoordinateSetDirty[set] || !m_IsTextureCoordinateSetOverridden[set] ||
            !m_pTextureCoordinates[set] || m_hTextureMappingBuffer[set] == V_INVALID_HANDLE)
            continue;
        const V_VertexHelper* pVertexHelper = GetVertexHelper();
        if (!pVertexHelper)
            return;
        void* pLocked = Lock(m_hTextureMappingBuffer[set], u"m_pLockedTextureCoordinates[set]");
        if (!pLocked)
            continue;
        std::memcpy(pLocked, m_pTextureCoordinates[set],
                    static_cast<size_t>(pVertexHelper->GetTextureCoordinateSize(set)) * m_pMeshData->GetVertexTotal());
        Unlock(m_hTextureMappingBuffer[set], pLocked);
        m_IsTextureCoordinateSetDirty[set] = 0;
    }
}

// Ends what LockAndFillBuffers began. The casts hand over the typed pointers by reference so that
// Unlock can null them; streams that were never locked are passed over.
void V_Mesh::UnlockBuffers()
{
    Unlock(m_hPositionBuffer, reinterpret_cast<void*&>(m_pLockedPositions));
    Unlock(m_hNormalBuffer, reinterpret_cast<void*&>(m_pLockedNormals));
    Unlock(m_hDiffuseBuffer, reinterpret_cast<void*&>(m_pLockedDiffuse));
    Unlock(m_hSpecularBuffer, reinterpret_cast<void*&>(m_pLockedSpecular));
    for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
        Unlock(m_hTextureMappingBuffer[set], reinterpret_cast<void*&>(m_pLockedTextureCoordinates[set]));
}

bool V_Mesh::IsDeformed() const
{
    // Skinning needs weights, a skeleton, permission and mesh data made for skinning. If one is
    // missing, the mesh is shown with its animated but undeformed positions.
    return m_pWeightData && m_pDeformationSkeleton && m_AllowDeformation && m_pMeshData && m_pMeshData->IsSkinned();
}

bool V_Mesh::AreNormalsDeformed() const
{
    // Besides the conditions for positions, a locked normal array must exist and the global switch
    // must be on. Because of m_pLockedNormals the answer is meaningful only between locking and
    // unlocking.
    return IsDeformed() && m_SkinNormals && m_pLockedNormals && IsNormalSkinningSystemEnabled();
}

// Skins in place, so it must run after the fill and blend steps and before UnlockBuffers.
// Positions are skipped when the instance has no locked position buffer, for example when the
// weight data supplies one.
void V_Mesh::DeformBuffers()
{
    if (!IsDeformed())
        return;
    if (m_pLockedPositions)
        SkinPositions(m_pLockedPositions);
    if (AreNormalsDeformed())
        SkinNormals(m_pLockedNormals);
}

// Prepares the buffers outside of Draw. Once m_AreBuffersUpdated is set, further calls return at
// once, and Draw neither refills nor deforms, though it still writes overrides.
void V_Mesh::UpdateBuffers()
{
    if (m_AreBuffersUpdated || !m_pMeshData || m_pMeshData->IsStatic())
        return;
    const V_VertexHelper* pVertexHelper = GetVertexHelper();
    if (!pVertexHelper)
        return;
    LockAndFillBuffers(pVertexHelper);
    DeformBuffers();
    UnlockBuffers();
    m_AreBuffersUpdated = 1;
}

// The records are queued before the vertex data is written. That relies on the drawer reading the
// stream sets and buffers later: the sets are filled in after AddMesh has returned, and the
// buffers after the loop.
void V_Mesh::Draw(const V_MeshDrawParams& params)
{
    V_ASSERT(m_IsInitialized);
    if (!m_IsInitialized || !m_pMeshData)
        return;
    // Has to come before the handles are picked, since it can create or destroy the instance's
    // normal buffer.
    EnsureNormalBuffer();
    V_MeshDrawer* pMeshDrawer = m_pManager ? m_pManager->GetMeshDrawer() : nullptr;
    const V_VertexHelper* pVertexHelper = GetVertexHelper();
    if (!pMeshDrawer || !pVertexHelper)
        return;
    // Positions are looked for in the instance, then in the shared mesh data, and last in the
    // weight data.
    HVVERTEXBUFFER hPositions = m_hPositionBuffer;
    if (hPositions == V_INVALID_HANDLE)
        hPositions = m_pMeshData->GetPositionBuffer();
    if (hPositions == V_INVALID_HANDLE)
    {
        V_ASSERT(m_pWeightData);
        if (m_pWeightData)
            hPositions = m_pWeightData->GetPositionBuffer();
    }
    // Nothing can be drawn without positions.
    if (hPositions == V_INVALID_HANDLE)
        return;
    const HVVERTEXBUFFER hNormals =
        m_hNormalBuffer != V_INVALID_HANDLE ? m_hNormalBuffer : m_pMeshData->GetNormalBuffer();
    // Chooses between the instance's buffer and the shared one. The instance's buffer wins if the
    // stream is overridden or nothing is shared; with a shared buffer and the override off, the
    // shared one is used even though an instance buffer exists. If neither exists, the result is
    // the invalid handle.
    auto pick = [&](HVVERTEXBUFFER hInstance, bool overridden, uint32_t channel)
    {
        const HVVERTEXBUFFER hShared = m_pMeshData->GetBuffer(channel);
        return hInstance != V_INVALID_HANDLE && (overridden || hShared == V_INVALID_HANDLE) ? hInstance : hShared;
    };
    const HVVERTEXBUFFER hDiffuse = pick(m_hDiffuseBuffer, m_IsDiffuseOverridden, V_MESH_CHANNEL_DIFFUSE);
    const HVVERTEXBUFFER hSpecular = pick(m_hSpecularBuffer, m_IsSpecularOverridden, V_MESH_CHANNEL_SPECULAR);

    uint32_t startIndex = 0;
    for (uint32_t primitive = 0; primitive < m_pMeshData->GetPrimitiveTotal(); ++primitive)
    {
        const V_MeshDataPrimitive& data = m_pMeshData->GetPrimitive(primitive);
        V_MeshDrawingData record;
        record.m_PrimitiveType = data.m_Type;
        record.m_PrimitiveCount = data.m_PrimitiveCount;
        record.m_DrawFlags = params.drawFlags;
        record.m_UserValue = params.userValue;
        record.m_pMaterial = params.pMaterial;
        record.m_pWorldMatrix = params.pDrawMatrix;
        record.m_Color = params.color;
        record.m_Depth = params.drawFactor;
        record.m_hShaderEffect = params.hShaderEffect;
        record.m_hIndexBuffer = m_pMeshData->GetIndexBuffer();
        record.m_StartIndex = startIndex;
        record.m_Deformation = 0;
        // The primitives lie one after another in a single index buffer, so each starts where the
        // previous one ended. Index counts of 300 and 120 give starts of 0 and 300. Adding the
        // count before the possible continue keeps later primitives right when one gets no stream
        // set.
        startIndex += data.m_IndexCount;
        V_StreamSet* pStreamSet = nullptr;
        pMeshDrawer->AddMesh(record, pStreamSet);
        V_ASSERT(pStreamSet);
        if (!pStreamSet)
            continue;
        // A slot number outside the stream range is ignored, which protects the fixed-size handle
        // array in the stream set.
        auto place = [&](uint32_t slot, HVVERTEXBUFFER hBuffer)
        {
            if (slot < V_MAX_DATA_STREAMS)
                pStreamSet->m_hVertexBufferStreams[slot] = hBuffer;
        };
        place(pVertexHelper->m_ComponentSlots[V_VERTEX_COMPONENT_POSITION], hPositions);
        place(pVertexHelper->m_ComponentSlots[V_VERTEX_COMPONENT_NORMAL], hNormals);
        place(pVertexHelper->m_ComponentSlots[V_VERTEX_COMPONENT_DIFFUSE], hDiffuse);
        place(pVertexHelper->m_ComponentSlots[V_VERTEX_COMPONENT_SPECULAR], hSpecular);
        for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
            place(pVertexHelper->m_TextureSetSlots[set],
                  pick(m_hTextureMappingBuffer[set], m_IsTextureCoordinateSetOverridden[set],
                       V_MESH_CHANNEL_TEXTURE_0 + set));
        // Puts an invalid handle in the slot after the last component. If the components fill all
        // the slots, place drops this write.
        place(pVertexHelper->m_NumComponents, V_INVALID_HANDLE);
    }

    if (params.updateBuffers)
    {
        LockAndFillBuffers(pVertexHelper);
        // Buffers already prepared by UpdateBuffers were deformed there. Draw itself never sets
        // the flag, so without UpdateBuffers the work is repeated for each draw that asks for it.
        if (!m_AreBuffersUpdated)
            DeformBuffers();
        UnlockBuffers();
    }
    else
        UploadDirtyTextureCoordinates();
}

// Computes the current positions into the caller's array instead of a vertex buffer, in the same
// order as drawing: fill, blend, skin. The array is indexed by position, not by vertex, and
// bufferSize counts vectors. If it is smaller than the position pool, nothing is written.
void V_Mesh::GetAnimatedPositions(uint32_t bufferSize, V_Vector* pPositions)
{
    V_ASSERT(m_pMeshData);
    if (!m_pMeshData || !pPositions)
        return;
    V_ASSERT(bufferSize >= m_pMeshData->GetPositionPoolSize());
    if (bufferSize < m_pMeshData->GetPositionPoolSize())
        return;
    m_HasIntermediatePositions = 0;
    FillPositionArray(pPositions);
    if (m_IsBlending)
        BlendPositionArray(pPositions);
    if (IsDeformed())
        SkinPositionArray(pPositions);
}

// Draws the normals of the static pose as lines, without animation or skinning. A position shared
// by several vertices gets one line for each of them, since their normals can differ.
void V_Mesh::DrawNormals(const V_Matrix* pDrawMatrix, float scale) const
{
    if (!m_pMeshData || !pDrawMatrix || !m_pMeshData->GetStaticPositionPool() || !m_pMeshData->GetStaticNormalPool())
        return;
    const uint32_t* pCounts = m_pMeshData->GetPositionPTVCounts();
    const uint32_t* pIndices = m_pMeshData->GetPositionPTVIndices();
    const uint32_t* pNormalVTP = m_pMeshData->GetVTP(V_MESH_CHANNEL_NORMAL);
    V_ASSERT(pCounts && pIndices && pNormalVTP);
    if (!pCounts || !pIndices || !pNormalVTP)
        return;
    V_Rasterizer::SetWorldMatrix(*pDrawMatrix);
    V_Rasterizer::SetDefaultMaterial();
    const bool wasLit = V_Rasterizer::EnableLighting(false);
    const V_Vector* pPositionPool = m_pMeshData->GetStaticPositionPool();
    const V_Vector* pNormalPool = m_pMeshData->GetStaticNormalPool();
    // The vertex lists of all positions are stored end to end, so the cursor runs on across
    // positions and is never reset. With counts of 2 and 3, position 0 reads entries 0 and 1,
    // position 1 reads entries 2 to 4. Each entry is a vertex, which the normal table maps to an
    // entry in the normal pool.
    uint32_t cursor = 0;
    for (uint32_t position = 0; position < m_pMeshData->GetPositionPoolSize(); ++position)
    {
        for (uint32_t n = 0; n < pCounts[position]; ++n)
        {
            const V_Vector& p = pPositionPool[position];
            const V_Vector& normal = pNormalPool[pNormalVTP[pIndices[cursor++]]];
            V_RUTLine::Draw(p, V_Vector(p.x + normal.x * scale, p.y + normal.y * scale, p.z + normal.z * scale),
                            V_COLOR_BLUE);
        }
    }
    V_Rasterizer::EnableLighting(wasLit);
}

// Draws the normals of the animated mesh by running fill, blend and skin on temporary arrays with
// three floats per vertex, so no vertex buffer is locked. The intermediate flags are cleared first
// so that the fill starts afresh.
void V_Mesh::DrawAnimatedNormals(const V_Matrix* pDrawMatrix, float scale)
{
    if (!m_pMeshData || !pDrawMatrix || m_pMeshData->GetVertexTotal() == 0)
        return;
    const uint32_t vertexTotal = m_pMeshData->GetVertexTotal();
    float* pPositions = V_NewArray<float>(3 * vertexTotal, V_THIS_FILE, __LINE__);
    float* pNormals = V_NewArray<float>(3 * vertexTotal, V_THIS_FILE, __LINE__);
    m_HasIntermediatePositions = 0;
    m_HasIntermediateNormals = 0;
    // The normal skinning asks for a locked normal buffer; the temporary array stands in for it.
    float* const pWasLockedNormals = m_pLockedNormals;
    m_pLockedNormals = pNormals;
    FillPositions(pPositions);
    FillNormals(pNormals);
    if (NeedsPositionsBlend())
        BlendPositions(pPositions);
    if (NeedsNormalsBlend())
        BlendNormals(pNormals);
    if (IsDeformed() && !m_AreBuffersUpdated)
    {
        SkinPositions(pPositions);
        if (AreNormalsDeformed())
            SkinNormals(pNormals);
    }
    // Restored before the temporary array is deleted, otherwise the member would point to freed
    // memory and Unlock would treat the buffer as locked.
    m_pLockedNormals = pWasLockedNormals;
    V_Rasterizer::SetWorldMatrix(*pDrawMatrix);
    V_Rasterizer::SetDefaultMaterial();
    const bool wasLit = V_Rasterizer::EnableLighting(false);
    for (uint32_t vertex = 0; vertex < vertexTotal; ++vertex)
    {
        const float* q = pPositions + 3 * vertex;
        const float* n = pNormals + 3 * vertex;
        V_RUTLine::Draw(V_Vector(q[0], q[1], q[2]),
                        V_Vector(q[0] + n[0] * scale, q[1] + n[1] * scale, q[2] + n[2] * scale), V_COLOR_BLUE);
    }
    // Puts the lighting state back to what it was before the lines, rather than simply turning it
    // on.
    V_Rasterizer::EnableLighting(wasLit);
    V_DeleteArray(pPositions);
    V_DeleteArray(pNormals);
}

// Colour and coordinate overrides.

bool V_Mesh::HasColorStream(bool specular) const
{
    // Colour overrides make sense only if the vertex format has a stream for them; the create
    // methods below do nothing otherwise.
    const V_VertexHelper* pVertexHelper = GetVertexHelper();
    return pVertexHelper && (pVertexHelper->m_FVFFlags & (specular ? V_FVF_SPECULAR : V_FVF_DIFFUSE)) != 0;
}

// Allocates the override array, one 32-bit colour per vertex, and an instance buffer if there is
// none yet. Calling it again keeps the existing array. It doesn't switch the override on: until
// m_IsDiffuseOverridden is set, the array isn't written to the buffer.
void V_Mesh::CreateDiffuseColors()
{
    if (m_pDiffuseColors || !m_pMeshData || !HasColorStream(false))
        return;
    m_pDiffuseColors = V_NewArray<uint32_t>(m_pMeshData->GetVertexTotal(), V_THIS_FILE, __LINE__);
    if (m_hDiffuseBuffer == V_INVALID_HANDLE)
        m_hDiffuseBuffer = CreateStreamBuffer(V_FVF_DIFFUSE, 4, u"m_hDiffuseBuffer != V_INVALID_HANDLE");
}

void V_Mesh::CreateSpecularColors()
{
    if (m_pSpecularColors || !m_pMeshData || !HasColorStream(true))
        return;
    m_pSpecularColors = V_NewArray<uint32_t>(m_pMeshData->GetVertexTotal(), V_THIS_FILE, __LINE__);
    if (m_hSpecularBuffer == V_INVALID_HANDLE)
        m_hSpecularBuffer = CreateStreamBuffer(V_FVF_SPECULAR, 4, u"m_hSpecularBuffer != V_INVALID_HANDLE");
}

// Same scheme as the colours, for one coordinate set. The array holds as many floats per vertex as
// the format gives that set, and the override stays off until it is switched on or the set is
// marked dirty.
void V_Mesh::CreateTextureCoordinates(uint32_t set)
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    if (set >= V_TEXTURE_COORDINATE_SET_TOTAL || m_pTextureCoordinates[set] || !m_pMeshData)
        return;
    const V_VertexHelper* pVertexHelper = GetVertexHelper();
    if (!pVertexHelper || !pVertexHelper->HasTextureCoordinates(set))
        return;
    m_pTextureCoordinates[set] = V_NewArray<float>(
        pVertexHelper->GetTextureCoordinateSize(set) / 4 * m_pMeshData->GetVertexTotal(), V_THIS_FILE, __LINE__);
    if (m_hTextureMappingBuffer[set] == V_INVALID_HANDLE)
        m_hTextureMappingBuffer[set] = CreateStreamBuffer(pVertexHelper->GetTextureCoordinateFVF(set),
                                                          pVertexHelper->GetTextureCoordinateSize(set),
                                                          u"m_hTextureMappingBuffer[set] != V_INVALID_HANDLE");
}

void V_Mesh::DestroyDiffuseColors()
{
    V_FreeArray(m_pDiffuseColors);
    // The instance buffer stays while it carries the animated colours the mesh data does not share.
    if (m_pMeshData && m_pMeshData->GetDiffuseBuffer() != V_INVALID_HANDLE)
    {
        V_VertexBufferManager::DestroyVertexBuffer(m_hDiffuseBuffer);
        m_hDiffuseBuffer = V_INVALID_HANDLE;
    }
    // With the flag cleared, the next fill writes the mesh's own colours into a buffer that was
    // kept.
    m_IsDiffuseOverridden = 0;
}

// Follows the same rule as the diffuse colours: the instance buffer goes only if the mesh data has
// a shared one to fall back on.
void V_Mesh::DestroySpecularColors()
{
    V_FreeArray(m_pSpecularColors);
    if (m_pMeshData && m_pMeshData->GetSpecularBuffer() != V_INVALID_HANDLE)
    {
        V_VertexBufferManager::DestroyVertexBuffer(m_hSpecularBuffer);
        m_hSpecularBuffer = V_INVALID_HANDLE;
    }
    m_IsSpecularOverridden = 0;
}

// Drops the override of one set and keeps the instance buffer if nothing is shared. A dirty flag
// left behind has no effect, because uploading also requires the override flag.
void V_Mesh::DestroyTextureCoordinates(uint32_t set)
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    if (set >= V_TEXTURE_COORDINATE_SET_TOTAL)
        return;
    V_FreeArray(m_pTextureCoordinates[set]);
    if (m_pMeshData && m_pMeshData->GetBuffer(V_MESH_CHANNEL_TEXTURE_0 + set) != V_INVALID_HANDLE)
    {
        V_VertexBufferManager::DestroyVertexBuffer(m_hTextureMappingBuffer[set]);
        m_hTextureMappingBuffer[set] = V_INVALID_HANDLE;
    }
    m_IsTextureCoordinateSetOverridden[set] = 0;
}

// Switches an existing override on or off and returns the previous state, so that a caller can
// restore it. False is also returned for a bad set or one without an array. It doesn't mark the
// set dirty; MarkTextureCoordinatesDirty does that.
bool V_Mesh::SetTextureCoordinateOverride(uint32_t set, bool on)
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    if (set >= V_TEXTURE_COORDINATE_SET_TOTAL || !m_pTextureCoordinates[set])
        return false;
    const bool was = m_IsTextureCoordinateSetOverridden[set] != 0;
    m_IsTextureCoordinateSetOverridden[set] = on ? 1 : 0;
    return was;
}

// Changes one vertex in the override array only. After a batch of changes, call
// MarkTextureCoordinatesDirty so that the next draw sends them to the buffer.
bool V_Mesh::SetTextureCoordinates(uint32_t set, uint32_t vertex, float u, float v)
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    if (set >= V_TEXTURE_COORDINATE_SET_TOTAL || !m_pTextureCoordinates[set] || !m_pMeshData ||
        vertex >= m_pMeshData->GetVertexTotal())
        return false;
    const V_VertexHelper* pVertexHelper = GetVertexHelper();
    if (!pVertexHelper)
        return false;
    // The stride is in floats. A set of 8 bytes gives 2, so vertex 5 starts at float 10. Larger
    // sets keep their remaining components unchanged, and a set with a single float is refused
    // because v would land in the next vertex.
    const uint32_t stride = pVertexHelper->GetTextureCoordinateSize(set) / 4;
    if (stride < 2)
        return false;
    float* pCoordinates = m_pTextureCoordinates[set] + static_cast<size_t>(vertex) * stride;
    pCoordinates[0] = u;
    pCoordinates[1] = v;
    return true;
}

// Also switches the override on, since the upload skips sets that are dirty but not overridden.
void V_Mesh::MarkTextureCoordinatesDirty(uint32_t set)
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    if (set >= V_TEXTURE_COORDINATE_SET_TOTAL || !m_pTextureCoordinates[set])
        return;
    m_IsTextureCoordinateSetOverridden[set] = 1;
    m_IsTextureCoordinateSetDirty[set] = 1;
}

// The switch is a static member of V_MeshData, so it affects all meshes at once and not a single
// instance.
void V_Mesh::SetNormalSkinningSystemEnabled(bool enabled)
{
    V_MeshData::sm_IsNormalSkinningSystemEnabled = enabled;
}

bool V_Mesh::IsNormalSkinningSystemEnabled()
{
    return V_MeshData::sm_IsNormalSkinningSystemEnabled;
}
