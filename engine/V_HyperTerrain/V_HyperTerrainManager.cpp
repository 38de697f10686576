/*
 * Lends hyper-terrains from a fixed array by pool handle, passes settings and draw calls to each
 * one in use, and keeps the strip records they share. Init must run before a grid can be created:
 * while the pool size is zero, creation returns the invalid handle and the loops do nothing. Both
 * creation paths go through AcquireBuilt. Strips are separate from the pool: Init does not fill
 * their free list, so RefillStrips must run before TakeStrip can supply any.
 */
#include "V_HyperTerrain/V_HyperTerrainManager.h"

V_HyperTerrainStrip V_HyperTerrainManager::m_Strips[V_HYPER_TERRAIN_NUM_STRIPS];
V_PointerList<V_HyperTerrainStrip> V_HyperTerrainManager::m_FreeStrips;
uint32_t V_HyperTerrainManager::m_NumStripsOut = 0;
V_HyperTerrain V_HyperTerrainManager::m_Grids[V_HYPER_TERRAIN_NUM_GRIDS];
V_PoolList<V_HyperTerrain> V_HyperTerrainManager::m_GridPool;

bool V_HyperTerrainManager::Init()
{
    Shutdown();
    m_GridPool.Init(V_HYPER_TERRAIN_NUM_GRIDS);
    for (V_HyperTerrain& grid : m_Grids)
        m_GridPool.AddToPool(&grid);
    return true;
}

void V_HyperTerrainManager::Shutdown()
{
    // The reset has to come before the pool is destroyed, because the loop finds the grids through
    // the pool. The grids are static and would otherwise keep their contents.
    ForEachGrid([](V_HyperTerrain& grid) { grid.Reset(); });
    m_GridPool.Destroy();
}

template <typename Action> void V_HyperTerrainManager::ForEachGrid(Action action)
{
    if (m_GridPool.GetPoolSize() == 0)
        return;
    HVHYPERTERRAINGRID hNode = nullptr;
    // The walk continues from the node just visited, so an action must not release its grid or
    // otherwise change the pool.
    for (V_HyperTerrain* pGrid = m_GridPool.GetHead(hNode); pGrid; pGrid = m_GridPool.GetNextNode(hNode, hNode))
        action(*pGrid);
}

// An object from the pool, built by the given step; given back when the step fails.
template <typename Build> HVHYPERTERRAINGRID V_HyperTerrainManager::AcquireBuilt(Build build)
{
    if (m_GridPool.GetPoolSize() == 0)
        return V_INVALID_HANDLE;
    HVHYPERTERRAINGRID hGrid = V_INVALID_HANDLE;
    V_HyperTerrain* pGrid = m_GridPool.Acquire(hGrid);
    if (!pGrid)
        return V_INVALID_HANDLE;
    if (build(*pGrid))
        return hGrid;
    // A failed build can leave a grid half filled, so it is emptied before the slot can be handed
    // out again.
    pGrid->Reset();
    m_GridPool.Release(hGrid);
    return V_INVALID_HANDLE;
}

HVHYPERTERRAINGRID V_HyperTerrainManager::CreateFromFile(V_File& file, V_Terrain* pTerrain)
{
    // Capturing by reference is enough here, since AcquireBuilt runs the step before it returns.
    return AcquireBuilt([&](V_HyperTerrain& grid) { return grid.CreateFromFile(pTerrain, file); });
}

HVHYPERTERRAINGRID V_HyperTerrainManager::Create(V_Terrain* pTerrain, uint32_t vertsPerTileEdge, float maxHeight,
                                                 float minHeight, uint8_t initialLevel, uint8_t storedLevel,
                                                 uint32_t animationStepTime, uint32_t userValue, uint32_t textureID)
{
    return AcquireBuilt(
        [&](V_HyperTerrain& grid)
        {
            return grid.Create(pTerrain, vertsPerTileEdge, maxHeight, minHeight, initialLevel, storedLevel,
                               animationStepTime, userValue, textureID);
        });
}

void V_HyperTerrainManager::Destroy(HVHYPERTERRAINGRID hGrid)
{
    if (!hGrid || m_GridPool.GetPoolSize() == 0)
        return;
    HVHYPERTERRAINGRID hNode = nullptr;
    // Handles are only compared during this search, so one that is not in use is never followed;
    // the walk then ends with a null node.
    for (m_GridPool.GetHead(hNode); hNode && hNode != hGrid; m_GridPool.GetNextNode(hNode, hNode))
    {
    }
    V_HyperTerrain* pGrid = hNode ? GetGrid(hGrid) : nullptr;
    if (!pGrid)
        return;
    pGrid->Reset();
    m_GridPool.Release(hGrid);
}

V_HyperTerrain* V_HyperTerrainManager::GetGrid(HVHYPERTERRAINGRID hGrid)
{
    return V_PoolList<V_HyperTerrain>::GetElement(hGrid);
}

uint32_t V_HyperTerrainManager::GetNumGridsInUse()
{
    return m_GridPool.GetUsedSize();
}

void V_HyperTerrainManager::SetTexturePan0(float u, float v)
{
    ForEachGrid([=](V_HyperTerrain& grid) { grid.SetTexturePan0(u, v); });
}

void V_HyperTerrainManager::SetTexturePan1(float u, float v)
{
    ForEachGrid([=](V_HyperTerrain& grid) { grid.SetTexturePan1(u, v); });
}

void V_HyperTerrainManager::SetDetailTexture(HVTEXTURE hTexture)
{
    ForEachGrid([=](V_HyperTerrain& grid) { grid.SetDetailTexture(hTexture); });
}

void V_HyperTerrainManager::SetMaterial(HVMATERIAL hMaterial)
{
    ForEachGrid([=](V_HyperTerrain& grid) { grid.SetMaterial(hMaterial); });
}

void V_HyperTerrainManager::SetAllDirty()
{
    ForEachGrid([](V_HyperTerrain& grid) { grid.SetDirty(); });
}

void V_HyperTerrainManager::SetFirstLODLevel(uint32_t level)
{
    ForEachGrid([=](V_HyperTerrain& grid) { grid.SetFirstLODLevel(level); });
}

void V_HyperTerrainManager::HideAll()
{
    ForEachGrid([](V_HyperTerrain& grid) { grid.Show(false); });
}

void V_HyperTerrainManager::ShowAll()
{
    ForEachGrid([](V_HyperTerrain& grid) { grid.Show(true); });
}

void V_HyperTerrainManager::RebuildLODBuffers()
{
    ForEachGrid([](V_HyperTerrain& grid) { grid.BuildLODBuffers(); });
}

void V_HyperTerrainManager::DrawAll()
{
    ForEachGrid([](V_HyperTerrain& grid) { grid.Draw(); });
}

void V_HyperTerrainManager::DrawAllBase()
{
    ForEachGrid([](V_HyperTerrain& grid) { grid.DrawBase(); });
}

void V_HyperTerrainManager::DrawAllAnimated(uint32_t time)
{
    ForEachGrid([=](V_HyperTerrain& grid) { grid.DrawAnimated(time); });
}

void V_HyperTerrainManager::RefillStrips()
{
    // With 3 strips out and 47997 free this returns at once; with none out and an empty list, as
    // at the start, it goes on to fill.
    if (m_NumStripsOut > 0 || m_FreeStrips.GetSize() == V_HYPER_TERRAIN_NUM_STRIPS)
        return;
    m_FreeStrips.FreeAll();
    m_FreeStrips.Init(V_HYPER_TERRAIN_NUM_STRIPS, 16);
    for (V_HyperTerrainStrip& strip : m_Strips)
        m_FreeStrips.AddTail(&strip);
}

V_HyperTerrainStrip* V_HyperTerrainManager::TakeStrip()
{
    // An empty list gives null and leaves the count alone, so callers must check the result.
    V_HyperTerrainStrip* pStrip = m_FreeStrips.RemoveHead();
    if (pStrip)
        ++m_NumStripsOut;
    return pStrip;
}

void V_HyperTerrainManager::ReturnStrip(V_HyperTerrainStrip* pStrip)
{
    if (!pStrip)
        return;
    // Strips go back to the end they are taken from, so the last one returned is the next one out.
    // Each may be returned only once per take, or the list would hold it twice.
    m_FreeStrips.AddHead(pStrip);
    // The count is unsigned: going below zero would wrap to 4294967295 and block later refills.
    if (m_NumStripsOut > 0)
        --m_NumStripsOut;
}
