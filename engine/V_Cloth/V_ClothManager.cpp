/*
 * Owns a fixed pool of cloths, moves them through time and draws the queued ones together. All
 * functions share one state object, and Init must build the pool before a cloth can be created.
 * Update passes each pooled cloth not stepped by a model to StepCloth, which computes forces,
 * integrates into scratch nodes, then handles collisions and stretch. For drawing, QueueCloth
 * collects cloths and DrawCloths empties the queue into the shared mesh drawer and flushes it.
 * With deferred buffers, CreateDeferredBuffers has to follow Init before drawing.
 */
#include "V_Cloth/V_ClothManager.h"

#include "V_Rasterizer/buffers/V_VertexDeclarationManager.h"
#include "V_RigidBody/V_RigidBodyManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "win32/Win32Time.h"

#include <algorithm>

namespace
{
struct ClothManagerState
{
    V_ClothClass* m_pCloths = nullptr;
    uint32_t m_Capacity = 0;
    V_PoolList<V_ClothClass> m_Pool;
    V_ArkHandle m_hClothArchive = V_INVALID_HANDLE;
    V_ArkHandle m_hMaterialArchive = V_INVALID_HANDLE;
    V_Vector m_Wind;
    V_ClothWindDataCallback m_pWindDataCallback = nullptr;
    void* m_pWindDataCallbackContext = nullptr;
    // Work space shared by all cloths, one stepped at a time. It grows to the largest node count
    // met and is freed in Shutdown.
    V_ClothNodePhysics* m_pScratchNodes = nullptr;
    uint32_t m_NumScratchNodes = 0;
    uint32_t m_ScratchCapacity = 0;
    uint8_t m_IsDrawingOn = 1;
    uint8_t m_IsSimulationOn = 1;
    uint8_t m_AreBuffersDeferred = 0;
    // Both times add up milliseconds from GetTickCount; neither Init nor Shutdown sets them back.
    uint32_t m_SimulationTime = 0;
    uint32_t m_DrawingTime = 0;
    // Kept through Shutdown, since Init calls Shutdown first and reads this value afterwards.
    uint32_t m_NextCapacity = V_CLOTH_POOL_SIZE;
    V_MeshDrawer m_MeshDrawer;
    HVVERTEXDECLARATION m_hStreamDeclaration = V_INVALID_HANDLE;
    // Holds plain pointers into the cloth array, so DestroyCloth has to take a cloth out of it.
    V_PointerList<V_ClothClass> m_DrawQueue;
};

// The state is built at the first call, which makes it independent of the order in which other
// static objects are initialised.
ClothManagerState& ClothManager()
{
    static ClothManagerState state;
    return state;
}

void ClothManagerCreateStreamDeclaration()
{
    ClothManagerState& state = ClothManager();
    const V_VertexHelper& helper = state.m_MeshDrawer.GetVertexHelper();
    // One entry more than the loop can copy, so the list always ends in a zero.
    DWORD components[V_VERTEX_COMPONENT_TOTAL + 1] = {};
    for (uint32_t i = 0; i < helper.m_NumComponents && i < V_VERTEX_COMPONENT_TOTAL; ++i)
        components[i] = helper.m_Components[i];
    state.m_hStreamDeclaration = V_VertexDeclarationManager::CreateVertexDeclaration(components);
}

// The pooled cloth back in the pool after a build or load that failed.
V_ClothClass* ClothManagerKeep(V_ClothClass* pCloth, V_PoolList<V_ClothClass>::Node* hCloth, bool built)
{
    if (built)
        return pCloth;
    // Destroyed before it is released, so that whatever a failed build left behind is gone when
    // the pool hands the cloth out again.
    pCloth->Destroy();
    ClothManager().m_Pool.Release(hCloth);
    return nullptr;
}

// A pooled cloth that build(cloth, state) made; null when every pooled cloth is in use or the build fails.
template <typename Build> V_ClothClass* ClothManagerCreate(Build build)
{
    ClothManagerState& state = ClothManager();
    V_PoolList<V_ClothClass>::Node* hCloth = nullptr;
    // Without Init there is no array and the pool isn't touched; the caller gets null, the same as
    // when the pool is used up.
    V_ClothClass* pCloth = state.m_pCloths ? state.m_Pool.Acquire(hCloth) : nullptr;
    return pCloth ? ClothManagerKeep(pCloth, hCloth, build(*pCloth, state)) : nullptr;
}
} // namespace

// Takes effect at the next Init; a pool that already exists keeps its size.
void V_ClothManager::SetCapacity(uint32_t capacity)
{
    ClothManager().m_NextCapacity = capacity;
}

// Can be called again: it shuts down first, which destroys every cloth of the earlier pool and
// makes pointers to them invalid.
void V_ClothManager::Init(V_ArkHandle hClothArchive, V_ArkHandle hMaterialArchive, uint32_t meshDrawerCapacity,
                          bool deferredBuffers)
{
    Shutdown();
    ClothManagerState& state = ClothManager();
    const uint32_t capacity = state.m_NextCapacity;
    state.m_pCloths = V_NewArray<V_ClothClass>(capacity, V_THIS_FILE, __LINE__);
    state.m_Capacity = capacity;
    state.m_Pool.Init(capacity);
    // The pool hands out addresses inside this one array, so the array must stay where it is until
    // Shutdown.
    for (uint32_t i = 0; i < capacity; ++i)
        state.m_Pool.AddToPool(&state.m_pCloths[i]);
    state.m_Wind.Clear();
    state.m_hClothArchive = hClothArchive;
    state.m_hMaterialArchive = hMaterialArchive;
    V_RigidBodyManager::Init();
    state.m_AreBuffersDeferred = deferredBuffers ? 1 : 0;
    state.m_MeshDrawer.Init(V_CLOTH_VERTEX_FLAGS, meshDrawerCapacity, deferredBuffers);
    // With deferred buffers the declaration waits for CreateDeferredBuffers, which makes it
    // together with the drawer's buffers.
    if (!deferredBuffers)
        ClothManagerCreateStreamDeclaration();
    state.m_DrawQueue.Init(64, 64);
    state.m_IsDrawingOn = 1;
    state.m_IsSimulationOn = 1;
}

// Finishes an Init made with deferredBuffers. It clears the flag, so a second call does nothing.
void V_ClothManager::CreateDeferredBuffers()
{
    ClothManagerState& state = ClothManager();
    if (!state.m_AreBuffersDeferred)
        return;
    state.m_MeshDrawer.CreateBuffers();
    ClothManagerCreateStreamDeclaration();
    state.m_AreBuffersDeferred = 0;
}

void V_ClothManager::Shutdown()
{
    ClothManagerState& state = ClothManager();
    state.m_MeshDrawer.Kill();
    if (state.m_hStreamDeclaration != V_INVALID_HANDLE)
        V_VertexDeclarationManager::DestroyVertexDeclaration(state.m_hStreamDeclaration);
    state.m_hStreamDeclaration = V_INVALID_HANDLE;
    // Cloths are destroyed while pool and array still exist. V_RigidBodyManager is shut down only
    // in this branch, which pairs it with the Init that built the pool.
    if (state.m_pCloths)
    {
        for (V_ClothClass* pCloth = state.m_Pool.GetFirst(); pCloth; pCloth = state.m_Pool.GetNext())
            pCloth->Destroy();
        state.m_Pool.Destroy();
        V_FreeArray(state.m_pCloths);
        V_RigidBodyManager::Shutdown();
    }
    state.m_Capacity = 0;
    state.m_DrawQueue.FreeAll();
    state.m_AreBuffersDeferred = 0;
    V_FreeArray(state.m_pScratchNodes);
    state.m_NumScratchNodes = 0;
    // A capacity of 0 makes the next StepCloth allocate the scratch nodes again.
    state.m_ScratchCapacity = 0;
    state.m_Wind.Clear();
    state.m_IsDrawingOn = 1;
    state.m_IsSimulationOn = 1;
}

bool V_ClothManager::IsInitialized()
{
    return ClothManager().m_pCloths != nullptr;
}

// Advances every node by t milliseconds with velocity damping k, and returns false if any force
// had to be clamped. The new velocity is (v + h * force) / (1 + k * h * h), and the position moves
// by h times that new velocity. t must not be 0, because h is a divisor.
bool V_ClothManager::Integrate(V_ClothNodePhysics* pStates, V_ClothNodePhysics* pNewStates, uint32_t count,
                               uint32_t t, float k)
{
    // For t = 20 and k = 1: h = 0.02, limit = 0.2, a = 1 / (2500 + 1), about 0.0004, and b = 50 *
    // a, about 0.02. A force component of 0.5 is cut to 0.2.
    const float h = static_cast<float>(t) * 0.001f;
    const float limit = 10.0f * h;
    const float a = 1.0f / (1.0f / (h * h) + k);
    const float b = (1.0f / h) * a;
    bool stable = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        V_ClothNodePhysics& state = pStates[i];
        float* force[3] = {&state.m_Force.x, &state.m_Force.y, &state.m_Force.z};
        for (float* f : force)
        {
            if (*f > limit || *f < -limit)
            {
                *f = std::clamp(*f, -limit, limit);
                stable = false;
            }
        }
        const V_Vector v = state.m_Velocity;
        pNewStates[i].m_Velocity = v - v * (a * k) + state.m_Force * b;
        pNewStates[i].m_Position = state.m_Position + v * b + state.m_Force * a;
    }
    return stable;
}

// Moves one cloth by elapsed milliseconds and returns how many steps had clamped forces.
// largestCorrection is written only when the cloth has constraint iterations, and then holds the
// value of the last step.
uint16_t V_ClothManager::StepCloth(V_ClothClass* pCloth, uint32_t elapsed, float& largestCorrection, bool subStepping)
{
    V_ASSERT(pCloth);
    ClothManagerState& state = ClothManager();
    if (!pCloth || !state.m_IsSimulationOn || elapsed == 0 || !pCloth->IsCreated())
        return 0;
    const uint32_t started = GetTickCount();
    // At least 1, as it is a divisor below.
    const uint32_t maxStep = std::max<uint32_t>(pCloth->m_Properties.m_MaxStepTime, 1);
    uint32_t step = elapsed;
    if (subStepping)
    {
        // Rounds up twice to get nearly even steps no longer than maxStep. With elapsed 50 and
        // maxStep 20, n is 69 / 20 = 3 and step is 52 / 3 = 17, so the loop runs 17, 17 and 16.
        // Without sub-stepping the whole time is one step.
        const uint32_t n = (elapsed + maxStep - 1) / maxStep;
        step = std::clamp<uint32_t>((elapsed + n - 1) / n, 1, maxStep);
    }
    uint32_t nodeCount = 0;
    V_ClothNodePhysics* pNodes = pCloth->GetNodesPhysics(nodeCount);
    V_ASSERT(pNodes);
    if (!pNodes || nodeCount == 0)
        return 0;
    if (nodeCount > state.m_ScratchCapacity)
    {
        V_FreeArray(state.m_pScratchNodes);
        state.m_pScratchNodes = V_NewArray<V_ClothNodePhysics>(nodeCount, V_THIS_FILE, __LINE__);
        state.m_ScratchCapacity = nodeCount;
    }
    state.m_NumScratchNodes = nodeCount;
    uint16_t unstable = 0;
    for (uint32_t left = elapsed; left > 0;)
    {
        const uint32_t t = std::min(step, left);
        left -= t;
        // Built anew for each step, so nothing the callback does to it carries over into the next.
        V_Vector wind = state.m_Wind * -0.5f;
        if (state.m_pWindDataCallback)
        {
            V_ASSERT(state.m_pWindDataCallbackContext);
            state.m_pWindDataCallback(pCloth->GetBoundingBox().m_Centre, wind, state.m_pWindDataCallbackContext);
        }
        pCloth->ComputeForces(V_SPRING_LOD_LAST, wind);
        V_CopyList<V_ClothAttachmentPair>::Node* hAttachment = nullptr;
        // Has to follow ComputeForces, which would otherwise fill the forces again. With velocity
        // and force both zero, Integrate leaves an attached node where it is.
        for (V_ClothNode* pAttachment = pCloth->GetFirstAttachment(hAttachment); hAttachment;
             pAttachment = pCloth->GetNextAttachment(hAttachment))
        {
            V_ASSERT(pAttachment);
            if (pAttachment)
            {
                pAttachment->m_pPhysics->m_Velocity.Clear();
                pAttachment->m_pPhysics->m_Force.Clear();
            }
        }
        // Integrate writes only velocity and position, so the scratch nodes need the other fields
        // first; otherwise the copy back would put stale values into the cloth.
        std::copy_n(pNodes, nodeCount, state.m_pScratchNodes);
        // The clamp is made on the cloth's own states, so each node keeps its unclamped force until the next
        // force pass once the scratch states are copied back.
        if (!Integrate(pNodes, state.m_pScratchNodes, nodeCount, t, 1.0f))
            ++unstable;
        std::copy_n(state.m_pScratchNodes, nodeCount, pNodes);
        // Only the stepped cloth's clock moves: its UV animations run at the game's pace.
        pCloth->AddClothTime(t);
        // The candidates are chosen with the bounding box left by the previous step, before the
        // nodes moved.
        if (pCloth->m_Properties.m_RigidBodyCollision &&
            V_RigidBodyManager::CollectCandidates(pCloth->GetBoundingBox(), pCloth->GetRigidBodies()))
        {
            for (uint32_t i = 0; i < nodeCount; ++i)
            {
                V_Vector impulse;
                V_Vector velocity;
                if (V_RigidBodyManager::GetCollisionResultParticle(pNodes[i].m_Position, pNodes[i].m_Velocity, impulse,
                                                                   velocity))
                {
                    pNodes[i].m_Position += impulse;
                    pNodes[i].m_Velocity = velocity;
                }
            }
            // Cleared before the next step or cloth collects its own.
            V_RigidBodyManager::ClearCandidates();
        }
        // Runs after the collision, so stretch is corrected on the positions the bodies have
        // already pushed.
        if (pCloth->m_Properties.m_ConstraintIterations > 0)
            largestCorrection = pCloth->SatisfyStretchConstraints(pCloth->m_Properties.m_ConstraintIterations);
        // Box and normals are renewed last, from the final positions; the next step's wind
        // callback and collision test read this box.
        pCloth->UpdateBoundingBox(false);
        pCloth->ComputeNormals();
    }
    state.m_SimulationTime += GetTickCount() - started;
    return unstable;
}

// Steps the pooled cloths by gameTime milliseconds and returns the sum of their unstable steps.
// Cloths marked m_IsSteppedByModel are left out, so their owner has to call StepCloth.
uint16_t V_ClothManager::Update(uint32_t gameTime, bool subStepping)
{
    ClothManagerState& state = ClothManager();
    if (!state.m_IsSimulationOn || !state.m_pCloths)
        return 0;
    V_ASSERT(gameTime > 0);
    uint16_t unstable = 0;
    float largest = 0.0f;
    V_PoolList<V_ClothClass>::Node* hFirst = nullptr;
    // Walks the nodes itself instead of using GetFirstCloth and GetNextCloth, so a caller's own
    // walk through the pool isn't disturbed.
    state.m_Pool.GetHead(hFirst);
    for (auto* node = hFirst; node; node = node->next)
        if (!node->element->m_IsSteppedByModel)
            unstable = static_cast<uint16_t>(unstable + StepCloth(node->element, gameTime, largest, subStepping));
    return unstable;
}

V_ClothClass* V_ClothManager::CreateClothFromArchive(const char16_t* entryName)
{
    // The lambda captures by reference, which holds because ClothManagerCreate runs it before
    // returning.
    return ClothManagerCreate(
        [&](V_ClothClass& cloth, ClothManagerState& state) {
            return cloth.LoadFromArchive(entryName, state.m_hClothArchive, state.m_hMaterialArchive,
                                         &state.m_MeshDrawer);
        });
}

V_ClothClass* V_ClothManager::CreateClothFromArchive(uint32_t resourceID)
{
    return ClothManagerCreate(
        [&](V_ClothClass& cloth, ClothManagerState& state) {
            return cloth.LoadFromArchive(resourceID, state.m_hClothArchive, state.m_hMaterialArchive,
                                         &state.m_MeshDrawer);
        });
}

V_ClothClass* V_ClothManager::CreateClothFromFile(const char16_t* path)
{
    // The cloth comes from a file on its own, but its material is still looked up in the archive
    // given to Init.
    return ClothManagerCreate([&](V_ClothClass& cloth, ClothManagerState& state)
                              { return cloth.LoadFromFile(path, state.m_hMaterialArchive, &state.m_MeshDrawer); });
}

V_ClothClass* V_ClothManager::CreateCloth(const V_ClothCreationProperties& creationProperties)
{
    return ClothManagerCreate(
        [&](V_ClothClass& cloth, ClothManagerState& state)
        { return cloth.Create(creationProperties, &state.m_MeshDrawer, state.m_hMaterialArchive); });
}

// A pointer the pool doesn't hold, such as one destroyed before, ends at the null test and is not
// destroyed again.
void V_ClothManager::DestroyCloth(V_ClothClass* pCloth)
{
    V_ASSERT(pCloth);
    if (!pCloth)
        return;
    ClothManagerState& state = ClothManager();
    V_PoolList<V_ClothClass>::Node* hCloth = state.m_pCloths ? state.m_Pool.RemovePtr(pCloth) : nullptr;
    V_ASSERT_MSG(hCloth != V_INVALID_HANDLE, u"Cloth node doesn't exist, already deleted?");
    if (!hCloth)
        return;
    // A queued cloth must not be drawn after it is gone.
    while (auto* hQueued = state.m_DrawQueue.FindPtr(pCloth))
        state.m_DrawQueue.RemoveAt(hQueued);
    pCloth->Destroy();
}

// Must be called for every frame the cloth is to appear in. Duplicates aren't filtered: a cloth
// queued twice is drawn twice, which is why DestroyCloth removes it in a loop.
void V_ClothManager::QueueCloth(V_ClothClass* pCloth)
{
    ClothManagerState& state = ClothManager();
    if (!state.m_IsDrawingOn)
        return;
    V_ASSERT(pCloth);
    V_ASSERT(pCloth->IsCreated());
    if (pCloth && pCloth->IsCreated())
        state.m_DrawQueue.AddTail(pCloth);
}

// Empties the queue whether drawing is on or off, so old entries never pile up.
void V_ClothManager::DrawCloths()
{
    ClothManagerState& state = ClothManager();
    if (!state.m_IsDrawingOn)
    {
        state.m_DrawQueue.RemoveAll();
        return;
    }
    // With no cloth queued the mesh drawer isn't flushed either, so meshes added through
    // GetMeshDrawer stay unflushed by this call.
    if (state.m_DrawQueue.IsEmpty())
        return;
    const uint32_t started = GetTickCount();
    while (V_ClothClass* pCloth = state.m_DrawQueue.RemoveHead())
        pCloth->Draw();
    // One flush after all cloths have added their records, so the drawer sees them together.
    state.m_MeshDrawer.Flush();
    state.m_DrawingTime += GetTickCount() - started;
}

uint32_t V_ClothManager::GetQueuedCount()
{
    return ClothManager().m_DrawQueue.GetSize();
}

V_MeshDrawer& V_ClothManager::GetMeshDrawer()
{
    return ClothManager().m_MeshDrawer;
}

// Invalid before Init and, with deferred buffers, until CreateDeferredBuffers has run;
// V_ClothClass::Draw tests for that.
HVVERTEXDECLARATION V_ClothManager::GetStreamDeclaration()
{
    return ClothManager().m_hStreamDeclaration;
}

// Brings the current UV animation frames into the buffers of every pooled cloth. It uses the
// pool's own cursor, so it must not be called inside a GetFirstCloth and GetNextCloth loop.
void V_ClothManager::RefreshTextureCoordinates()
{
    for (V_ClothClass* pCloth = GetFirstCloth(); pCloth; pCloth = GetNextCloth())
    {
        pCloth->FillTextureCoordinates();
        pCloth->RefreshIndices();
    }
}

// The position of the walk is kept in the pool, not by the caller, so two nested walks would
// disturb each other.
V_ClothClass* V_ClothManager::GetFirstCloth()
{
    return ClothManager().m_pCloths ? ClothManager().m_Pool.GetFirst() : nullptr;
}

V_ClothClass* V_ClothManager::GetNextCloth()
{
    return ClothManager().m_pCloths ? ClothManager().m_Pool.GetNext() : nullptr;
}

// Read afresh in every step of StepCloth. Init and Shutdown clear it, so it has to be set after
// Init.
void V_ClothManager::SetWind(const V_Vector& wind)
{
    ClothManager().m_Wind = wind;
}

const V_Vector& V_ClothManager::GetWind()
{
    return ClothManager().m_Wind;
}

// The callback runs once per step with the centre of the cloth's box. StepCloth asserts that the
// context isn't null, and both values stay set through Shutdown.
void V_ClothManager::SetWindDataCallback(V_ClothWindDataCallback callback, void* pContext)
{
    ClothManager().m_pWindDataCallback = callback;
    ClothManager().m_pWindDataCallbackContext = pContext;
}

// Also stops direct StepCloth calls, which then return 0. Init turns simulation on again.
void V_ClothManager::EnableSimulation(bool enable)
{
    ClothManager().m_IsSimulationOn = enable ? 1 : 0;
}

// Turning drawing off drops the cloths already queued; they must be queued again once it is back
// on.
void V_ClothManager::EnableDrawing(bool enable)
{
    ClothManager().m_IsDrawingOn = enable ? 1 : 0;
    if (!enable)
        ClothManager().m_DrawQueue.RemoveAll();
}

// Total milliseconds spent in StepCloth. GetTickCount moves in jumps of about 10 to 16 ms, so a
// single short call often adds 0.
uint32_t V_ClothManager::GetSimulationTime()
{
    return ClothManager().m_SimulationTime;
}

uint32_t V_ClothManager::GetDrawingTime()
{
    return ClothManager().m_DrawingTime;
}
