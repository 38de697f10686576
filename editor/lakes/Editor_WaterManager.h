#pragma once
// The document's lakes: a pool of a hundred lakes with the fixed IDs 1 to 100, handed out and taken back through a
// used and a free list, snapshots of the used lakes for undo, the lake lists rebuilt from the terrain's vertex
// flags, and the water depth the passability builders and the engine's water ask for.

#include "editor/lakes/Editor_Water.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

class CMedDoc;
class V_Water;

class Editor_WaterManager
{
public:
    static constexpr uint32_t kNumLakes = 100;
    // The view hint of lakes created or restored.
    static constexpr uintptr_t kLakesChangedHint = 66;

    Editor_WaterManager();
    ~Editor_WaterManager();
    Editor_WaterManager(const Editor_WaterManager&) = delete;
    Editor_WaterManager& operator=(const Editor_WaterManager&) = delete;

    // The pool of lakes 1 to 100, all free, and the defaults of new lakes from the document's tables. False when
    // the pool cannot be had.
    bool Init(CMedDoc* pDoc);
    // Every lake back to the free list and the pool deleted.
    void Free();

    // The next free lake prepared as a new one; null when all are in use.
    Editor_Water* CreateLake();
    // The lake of that ID when it is free; null when it is in use or there is no such lake.
    Editor_Water* CreateLakeWithID(uint32_t lakeID);
    // The used lake of that ID, or null.
    Editor_Water* FindLake(uint32_t lakeID) const;
    // Back to the head of the free list, so it is the next one handed out.
    void FreeLake(Editor_Water* pLake);
    void FreeAllLakes();
    void FreeLakesOfLayer(uint32_t terrainLayer);
    // Lakes do not follow a layer's height change.
    void AdjustLayerHeight(uint32_t terrainLayer, float heightChange);
    // Reset, named "Lake <ID>", with the default animations.
    void InitNewLake(Editor_Water* pLake);

    // A copy of every used lake, in used-list order.
    void SaveLakeStates(V_CopyList<Editor_Water>& snapshot) const;
    // Makes the used lakes the snapshot's: lakes not in it are freed, missing ones restored from it, and a surviving
    // lake takes only the snapshot's water level.
    void RestoreLakeStates(CMedDoc* pDoc, V_CopyList<Editor_Water>& snapshot);
    // Every used lake's vertex lists again from the lake IDs and states in the terrain vertices' flags.
    void RebuildLakesFromTerrain(CMedDoc* pDoc);
    // Every used lake rebuilt (after undo, redo and terrain edits).
    void RebuildAllLakes();
    // Each lake's water shows only on the document's current layer.
    void UpdateLakeVisibility();

    // The water detail level given to new lakes; -1 until a level was opened or saved.
    int32_t GetWaterQualityLevel() const { return m_WaterDetail; }
    void SetWaterQualityLevel(int32_t level) { m_WaterDetail = level; }

    // The water depth at a world point on the active document's current layer: 0 outside every lake. The level's
    // passability maps and regions take it as their water-depth callback.
    static float GetWaterDepthAt(float x, float y);
    // The same on the document's current layer.
    static float GetWaterDepthAt(CMedDoc* pDoc, float x, float y);
    // The engine water's callbacks: the depth under its lake's water, and the wind on the current layer.
    static float WaterDepthCallback(V_Water* pWater, float x, float y);
    static float WindCallback(V_Water* pWater);

    const V_PointerList<Editor_Water>& GetUsedList() const { return m_UsedList; }
    const V_PointerList<Editor_Water>& GetFreeList() const { return m_FreeList; }
    const V_CopyList<uint32_t>& GetUsedIDList() const { return m_UsedIDList; }

    int32_t m_CurrentLakeID = -1;
    CMedDoc* m_pDoc = nullptr;
    int32_t m_DefaultTextureAnimation = -1;
    int32_t m_DefaultBumpAnimation = -1;
    int32_t m_CubemapTexture = -1;
    bool m_DynamicEnvmap = false;

private:
    // Takes the lake out of the free list, prepares it and files it as used.
    Editor_Water* TakeLake(Editor_Water* pLake);
    // Lakes coming, going or changing change where the ground is under water.
    void NoteWaterEdit();
    void ForgetLakeID(uint32_t lakeID);
    static float DepthOfLakeAt(CMedDoc* pDoc, uint32_t lakeID, float terrainHeight);

    V_PointerList<Editor_Water> m_UsedList;
    Editor_Water* m_pWaters = nullptr;
    V_PointerList<Editor_Water> m_FreeList;
    V_CopyList<uint32_t> m_UsedIDList;
    int32_t m_WaterDetail = -1;
};
