/*
 * Lends decals by moving them between a free list and a used list, and drives the used ones
 * through update and drawing. Init fills the free list from the pool, or leaves it empty for
 * AddFreeDecal when the caller owns the decals. CreateDecal and DuplicateDecal take from its head;
 * removal and expiry reset a decal and put it at the tail. A frame calls UpdateDecals before
 * DrawDecals, so that expired decals are gone before drawing.
 */
#include "v_decal/V_DecalManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

V_DecalManager::~V_DecalManager()
{
    // Shutdown comes first because it still walks the used list when the decals are the caller's.
    Shutdown();
    m_UsedDecals.FreeAll();
    m_FreeDecals.FreeAll();
}

V_DecalManager* V_DecalManager::Init(uint32_t maxDecals, DWORD fvfFlags, uint32_t vertexBufferSize,
                                     V_DecalIsOverWaterFunc pIsOverWaterFunction,
                                     V_DecalWaterDepthFunc pGetWaterDepthFunction, bool deferBuffers, bool ownsDecals)
{
    // A document opens one level after another with the same pool: emptied, it is as a fresh one, without giving
    // back and taking again the pool, its lists and the drawer's buffers.
    if (CanKeep(maxDecals, fvfFlags, vertexBufferSize, deferBuffers, ownsDecals))
    {
        Empty();
        V_Decal::SetWaterFunctions(pIsOverWaterFunction, pGetWaterDepthFunction);
        return this;
    }
    Shutdown();
    m_MaxDecals = maxDecals;
    // With no decals there is no drawer and m_IsInitialised stays false, so the next Init cannot
    // take the keeping path.
    if (maxDecals == 0)
        return this;
    m_OwnsDecals = ownsDecals;
    m_DeferBuffers = deferBuffers;
    // Each list is sized for the whole pool, since at one time or another all decals may be in
    // either.
    m_UsedDecals.Reset(maxDecals, maxDecals);
    m_FreeDecals.Reset(maxDecals, maxDecals);
    if (ownsDecals)
    {
        m_DecalPool.Allocate(maxDecals, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0; i < maxDecals; ++i)
            m_FreeDecals.AddTail(m_DecalPool.GetSlot(i));
    }
    m_pDecalDrawer = V_NewObject<V_DecalDrawer>(V_THIS_FILE, __LINE__);
    V_ASSERT(m_pDecalDrawer);
    // A batch never exceeds the pool: 16 decals give batches of up to 16, while 200 give
    // V_DECAL_MAX_BATCH, 64.
    m_pDecalDrawer->Init(std::min(maxDecals, V_DECAL_MAX_BATCH), fvfFlags, vertexBufferSize, deferBuffers);
    V_ASSERT(pIsOverWaterFunction);
    V_ASSERT(pGetWaterDepthFunction);
    V_Decal::SetWaterFunctions(pIsOverWaterFunction, pGetWaterDepthFunction);
    m_IsInitialised = true;
    return this;
}

// Only an owned pool qualifies, because Empty refills the free list from the pool's slots.
// Deferred buffers rule it out on both sides, but once CreateBuffers has cleared m_DeferBuffers, a
// later Init without deferral can keep the manager.
bool V_DecalManager::CanKeep(uint32_t maxDecals, DWORD fvfFlags, uint32_t vertexBufferSize, bool deferBuffers,
                             bool ownsDecals) const
{
    return m_IsInitialised && maxDecals != 0 && maxDecals == m_MaxDecals && ownsDecals && m_OwnsDecals &&
           !deferBuffers && !m_DeferBuffers && m_pDecalDrawer != nullptr &&
           m_pDecalDrawer->CanKeep(std::min(maxDecals, V_DECAL_MAX_BATCH), fvfFlags, vertexBufferSize);
}

void V_DecalManager::Empty()
{
    // The free decals go back in slot order, so that they are handed out as by a fresh pool; a pool that lent none
    // is in that order still.
    if (m_HasLent)
    {
        RemoveAllDecals();
        // RemoveAllDecals appended the returned decals in the order of use: with slots 0, 1, 2 and
        // only 0 lent, the list now reads 1, 2, 0. Hence it is cleared and filled again.
        m_FreeDecals.RemoveAll();
        for (uint32_t i = 0; i < m_MaxDecals; ++i)
            m_FreeDecals.AddTail(m_DecalPool.GetSlot(i));
        m_HasLent = false;
    }
    m_pDecalDrawer->Empty();
    m_MinimumPriority = 0;
    m_IsMatureAllowed = true;
    m_ClearDrawFlags = false;
}

void V_DecalManager::CreateBuffers()
{
    if (!m_DeferBuffers)
        return;
    V_ASSERT(m_pDecalDrawer);
    if (!m_pDecalDrawer)
        return;
    m_pDecalDrawer->CreateBuffers();
    // Clearing the flag makes a second call do nothing.
    m_DeferBuffers = false;
}

// Runs at the start of a full Init as well as at the end of life, so it leaves every setting at
// its initial value. A repeated call finds empty lists and no drawer.
void V_DecalManager::Shutdown()
{
    // Caller-given decals still let go of what they hold; the pool's go with it.
    if (!m_OwnsDecals)
    {
        V_PointerList<V_Decal>::Node* hNode = nullptr;
        for (V_Decal* pDecal = m_UsedDecals.GetHead(hNode); pDecal; pDecal = m_UsedDecals.GetNextNode(hNode, hNode))
            pDecal->Reset();
    }
    // m_OwnsDecals must still hold its old value up to here; it goes back to true only below.
    m_DecalPool.Free();
    if (m_pDecalDrawer)
        V_DeleteObject(m_pDecalDrawer);
    m_pDecalDrawer = nullptr;
    m_UsedDecals.RemoveAll();
    m_FreeDecals.RemoveAll();
    m_MaxDecals = 0;
    m_OwnsDecals = true;
    m_DeferBuffers = false;
    m_MinimumPriority = 0;
    m_IsMatureAllowed = true;
    m_IsInitialised = false;
    m_ClearDrawFlags = false;
    m_HasLent = false;
}

HVDECAL V_DecalManager::CreateDecal(uint32_t startTime)
{
    V_Decal* pDecal = m_DecalPool.Build(m_FreeDecals.RemoveHead());
    if (!pDecal)
        return nullptr;
    // Set only once a decal has really been taken, so a failed call does not force Empty to
    // rebuild the list.
    m_HasLent = true;
    pDecal->Reset();
    pDecal->m_StartTime = startTime;
    return m_UsedDecals.AddTail(pDecal);
}

HVDECAL V_DecalManager::DuplicateDecal(HVDECAL hDecal)
{
    // The free list is checked before RemoveHead, so a refused copy changes neither list.
    if (!hDecal || m_FreeDecals.IsEmpty() || !hDecal->element)
        return nullptr;
    V_Decal* pCopy = m_DecalPool.Build(m_FreeDecals.RemoveHead());
    m_HasLent = true;
    *pCopy = *hDecal->element;
    return m_UsedDecals.AddTail(pCopy);
}

bool V_DecalManager::AddFreeDecal(V_Decal* pDecal)
{
    if (m_OwnsDecals || !pDecal)
        return false;
    return m_FreeDecals.AddTail(pDecal) != nullptr;
}

// Ends the handle's life: its node leaves the used list, so the decal pointer is fetched first and
// the handle must not be used afterwards.
void V_DecalManager::Recycle(HVDECAL hDecal)
{
    V_Decal* pDecal = hDecal->element;
    pDecal->Reset();
    m_UsedDecals.RemoveAt(hDecal);
    m_FreeDecals.AddTail(pDecal);
}

void V_DecalManager::RemoveDecal(HVDECAL hDecal)
{
    if (!hDecal || !hDecal->element)
        return;
    Recycle(hDecal);
}

void V_DecalManager::RemoveAllDecals()
{
    while (V_Decal* pDecal = m_UsedDecals.RemoveHead())
    {
        pDecal->Reset();
        m_FreeDecals.AddTail(pDecal);
    }
}

V_Decal* V_DecalManager::GetDecal(HVDECAL hDecal) const
{
    if (!hDecal || m_UsedDecals.IsEmpty())
        return nullptr;
    return hDecal->element;
}

// Updates each used decal once and recycles it in the same pass if that update made it expire.
void V_DecalManager::UpdateDecals(uint32_t time)
{
    V_PointerList<V_Decal>::Node* hNode = m_UsedDecals.GetHeadNode();
    while (hNode)
    {
        // Read before Recycle, which takes the current node out of the list.
        V_PointerList<V_Decal>::Node* hNext = hNode->next;
        V_Decal* pDecal = hNode->element;
        pDecal->Update(time);
        if (pDecal->m_IsExpired)
            Recycle(hNode);
        hNode = hNext;
    }
}

void V_DecalManager::DrawDecals()
{
    if (!m_pDecalDrawer)
        return;
    V_Frustum frustum;
    V_Rasterizer::GetViewFrustum(frustum);
    for (V_PointerList<V_Decal>::Node* hNode = m_UsedDecals.GetHeadNode(); hNode; hNode = hNode->next)
    {
        V_Decal* pDecal = hNode->element;
        if (!pDecal->m_IsDrawnThisFrame)
            continue;
        // Cleared ahead of the tests below, so a decal that is hidden or out of view loses its
        // mark too and its owner must mark it again for the next frame. Without the setting, marks
        // stay.
        if (m_ClearDrawFlags)
            pDecal->m_IsDrawnThisFrame = false;
        // A priority equal to the minimum still draws: with a minimum of 3, a decal of 3 passes
        // and one of 2 is skipped.
        if (!pDecal->m_IsVisible || pDecal->m_Priority < m_MinimumPriority ||
            (pDecal->m_IsMature && !m_IsMatureAllowed))
            continue;
        // The box is not turned: the coverage already holds any turn of the decal.
        if (!pDecal->m_IsAlwaysDrawn && !frustum.IntersectsAABBox(pDecal->m_BoundingBox))
            continue;
        pDecal->Draw(m_pDecalDrawer);
    }
    // Draws what the drawer still holds from a batch that did not fill up.
    m_pDecalDrawer->Flush();
}
