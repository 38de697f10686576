/*
 * Owns a fixed number of terrains and passes calls from the rest of the engine on to them. Init
 * allocates the terrains as one array and puts them in a pool; after that, creating and destroying
 * a terrain acquires and releases a slot, and callers hold handles. Updates and drawing go through
 * ForEachTerrain, and intersection queries look at visible terrains only. All state is static, so
 * there is one set of terrains per program, and Init must come before the first CreateTerrain.
 */
#include "V_Terrain/V_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
}

uint32_t V_TerrainManager::m_NumTerrains = 0;
V_Terrain* V_TerrainManager::m_pTerrains = nullptr;
V_PoolList<V_Terrain> V_TerrainManager::m_TerrainPool;
V_TerrainArchives V_TerrainManager::m_Archives;

// Calls a member function without arguments on the terrains in the pool. With force set, hidden
// terrains are included. The operation must not release the terrain it is called on, because the
// walk goes on from that node.
template <typename Operation> void V_TerrainManager::ForEachTerrain(bool force, Operation operation)
{
    V_PoolList<V_Terrain>::Node* hNode = nullptr;
    for (V_Terrain* pTerrain = m_TerrainPool.GetHead(hNode); pTerrain;
         pTerrain = m_TerrainPool.GetNextNode(hNode, hNode))
        if (force || pTerrain->IsVisible())
            (pTerrain->*operation)();
}

bool V_TerrainManager::Init(uint32_t numTerrains, const V_TerrainArchives& archives)
{
    // Starting with a shutdown makes a second Init legal, but it ends all existing terrains, and
    // handles from before must not be used again.
    Shutdown();
    m_NumTerrains = numTerrains;
    // Zero terrains is a valid setting: Init succeeds without an array, and NewTerrain then
    // returns the invalid handle.
    if (numTerrains > 0)
    {
        m_pTerrains = V_NewArray<V_Terrain>(numTerrains, V_THIS_FILE, __LINE__);
        V_ASSERT(m_pTerrains);
        if (!m_pTerrains)
            return false;
        m_TerrainPool.Init(numTerrains);
        // The pool is given pointers into the array and not objects of its own, so the array has
        // to outlive it.
        for (uint32_t i = 0; i < numTerrains; ++i)
            m_TerrainPool.AddToPool(&m_pTerrains[i]);
    }
    m_Archives = archives;
    return true;
}

// Kills the terrains first, then destroys the pool, then deletes the array the pool points into.
// The fields return to their start values, so calling it twice or before Init finds no array to
// delete.
void V_TerrainManager::Shutdown()
{
    V_PoolList<V_Terrain>::Node* hNode = nullptr;
    for (V_Terrain* pTerrain = m_TerrainPool.GetHead(hNode); pTerrain;
         pTerrain = m_TerrainPool.GetNextNode(hNode, hNode))
        pTerrain->Kill();
    m_TerrainPool.Destroy();
    if (m_pTerrains)
        V_DeleteArray(m_pTerrains);
    m_pTerrains = nullptr;
    m_NumTerrains = 0;
    m_Archives = V_TerrainArchives();
}

HVTERRAIN V_TerrainManager::NewTerrain()
{
    if (!m_pTerrains)
        return V_INVALID_HANDLE;
    // Starts out invalid, so the handle is not left uninitialised should Acquire not set one.
    HVTERRAIN hTerrain = V_INVALID_HANDLE;
    m_TerrainPool.Acquire(hTerrain);
    return hTerrain;
}

HVTERRAIN V_TerrainManager::CreateTerrain(const V_TerrainInitParams& initParams)
{
    const HVTERRAIN hTerrain = NewTerrain();
    V_Terrain* pTerrain = GetTerrainObject(hTerrain);
    if (!pTerrain)
        return V_INVALID_HANDLE;
    if (pTerrain->Init(initParams))
        return hTerrain;
    // Returns the slot to the pool, so a failed creation does not use up one of the fixed number
    // of terrains.
    m_TerrainPool.Release(hTerrain);
    return V_INVALID_HANDLE;
}

void V_TerrainManager::DestroyTerrain(HVTERRAIN hTerrain)
{
    V_Terrain* pTerrain = GetTerrainObject(hTerrain);
    if (!pTerrain)
        return;
    // The terrain is torn down before its slot is released, since the slot may then be given to a
    // new terrain.
    pTerrain->Kill();
    m_TerrainPool.Release(hTerrain);
}

V_Terrain* V_TerrainManager::GetTerrainObject(HVTERRAIN hTerrain)
{
    return V_PoolList<V_Terrain>::GetElement(hTerrain);
}

uint32_t V_TerrainManager::GetNumTerrains()
{
    return m_TerrainPool.GetUsedSize();
}

void V_TerrainManager::SetVisible(HVTERRAIN hTerrain, bool visible)
{
    // A null handle is ignored quietly, while a non-null handle without a terrain trips the assert
    // below.
    if (!hTerrain)
        return;
    V_Terrain* pTerrainObject = GetTerrainObject(hTerrain);
    V_ASSERT(pTerrainObject);
    if (pTerrainObject)
        pTerrainObject->SetVisible(visible);
}

void V_TerrainManager::UpdateVisibility()
{
    // The cast names the version without arguments, which template deduction could not choose by
    // itself from an overloaded name.
    ForEachTerrain(false, static_cast<void (V_Terrain::*)()>(&V_Terrain::UpdateVisibility));
}

// Here and in the two diffuse updates, force decides only whether hidden terrains are included; it
// is not passed on to the terrain.
void V_TerrainManager::UpdateStaticBuffers(bool force)
{
    ForEachTerrain(force, static_cast<void (V_Terrain::*)()>(&V_Terrain::FillStaticBuffers));
}

void V_TerrainManager::UpdateStaticDiffuseBuffers(bool force)
{
    ForEachTerrain(force, static_cast<void (V_Terrain::*)()>(&V_Terrain::UpdateStaticDiffuseBuffers));
}

void V_TerrainManager::UpdateVisibleStaticDiffuseBuffers(bool force)
{
    ForEachTerrain(force, &V_Terrain::UpdateVisibleStaticDiffuseBuffers);
}

void V_TerrainManager::DrawAll()
{
    ForEachTerrain(false, &V_Terrain::Draw);
}

void V_TerrainManager::DrawLeafNodeSpheres()
{
    // Passes true, so the spheres of hidden terrains are drawn as well.
    ForEachTerrain(true, &V_Terrain::DrawLeafNodeSpheres);
}

// Has its own loop because ForEachTerrain can only call functions without arguments.
void V_TerrainManager::DrawDebugLines(bool grid, bool normals)
{
    V_PoolList<V_Terrain>::Node* hNode = nullptr;
    for (V_Terrain* pTerrain = m_TerrainPool.GetHead(hNode); pTerrain; pTerrain = m_TerrainPool.GetNextNode(hNode, hNode))
        if (pTerrain->IsVisible())
            pTerrain->DrawDebugLines(grid, normals);
}

// Stops at the first visible terrain for which the test succeeds. Where terrains overlap, pool
// order decides and not distance.
template <typename Test> bool V_TerrainManager::FirstHit(Test test)
{
    V_PoolList<V_Terrain>::Node* hNode = nullptr;
    for (V_Terrain* pTerrain = m_TerrainPool.GetHead(hNode); pTerrain;
         pTerrain = m_TerrainPool.GetNextNode(hNode, hNode))
        if (pTerrain->IsVisible() && test(*pTerrain))
            return true;
    return false;
}

bool V_TerrainManager::IntersectVerticalLine(const V_Segment& segment, V_Vector& hit, V_Vector* pNormal)
{
    return FirstHit([&](const V_Terrain& terrain) { return terrain.IntersectVerticalLine(segment, hit, pNormal); });
}

bool V_TerrainManager::IntersectLineSegment(const V_Segment& segment, V_Vector& hit, V_Vector* pNormal)
{
    return FirstHit([&](const V_Terrain& terrain) { return terrain.IntersectLine(segment, hit, pNormal); });
}

bool V_TerrainManager::IntersectSphere(const V_Vector& centre, float radius, V_Vector& hit, V_Vector* pNormal)
{
    return FirstHit([&](const V_Terrain& terrain) { return terrain.IntersectSphere(centre, radius, hit, pNormal); });
}

// Unlike the other queries this one asks every visible terrain and keeps the hit nearest the
// origin. On a tie the earlier terrain wins, because the comparison is strict.
bool V_TerrainManager::IntersectRay(const V_Vector& origin, const V_Vector& direction, V_Vector& hit, V_Vector* pNormal)
{
    float best = V_MAX_FLOAT;
    V_PoolList<V_Terrain>::Node* hNode = nullptr;
    for (V_Terrain* pTerrain = m_TerrainPool.GetHead(hNode); pTerrain;
         pTerrain = m_TerrainPool.GetNextNode(hNode, hNode))
    {
        // Local results keep a farther hit from overwriting the best one; the caller's hit and
        // normal are written only when a nearer hit is found.
        V_Vector terrainHit, terrainNormal;
        if (!pTerrain->IsVisible() || !pTerrain->IntersectRay(origin, direction, terrainHit, &terrainNormal))
            continue;
        // Squared distances sort the same way without a square root: hits 30 and 20 units away
        // compare as 900 and 400, so the second wins.
        const float distance = terrainHit.GetDistanceSquared(origin);
        if (distance < best)
        {
            best = distance;
            hit = terrainHit;
            if (pNormal)
                *pNormal = terrainNormal;
        }
    }
    // The start value is replaced only by a hit, so it also tells whether there was one.
    return best < V_MAX_FLOAT;
}
