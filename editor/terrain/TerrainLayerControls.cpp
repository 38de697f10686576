/*
 * Carries out the terrain layer operations on the document passed in: adding or deleting the
 * bottom layer, emptying the current layer of hyper-terrain patches, and lowering the selected
 * patch under the ground. Adding is the long path, and its order matters: the level's terrain
 * comes first, because the editor terrain is set up from it, and the lights, camera boundary and
 * camera mesh follow once both exist. An operation that stops early returns before it sets the
 * document's modified flag.
 */
#include "editor/terrain/TerrainLayerControls.h"

#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// Just under the ground, so the terrain hides the patch until it is raised.
constexpr float kBelowTerrain = -0.001f;
} // namespace

// The new layer takes its width and depth from the top layer, so that layer's size must already be
// set. The height becomes the z of the layer's origin: -20 gives (0, 0, -20).
bool TerrainLayerControls::NewBottomLayer(CMedDoc& doc, uint32_t terrainSetID, uint32_t defaultCell, int32_t height)
{
    Level& level = doc.m_LevelSystem;
    // A second bottom layer is refused before anything in the document changes.
    if (level.GetTerrain(V_TERRAIN_LAYER_BOTTOM) != nullptr)
    {
        V_Assert::RaiseAndBreak(
            u"pDoc->m_LevelSystem.m_TerrainObjects[ V_TERRAIN_LAYER_BOTTOM ].m_hTerrainObject == V_INVALID_HANDLE",
            V_THIS_FILE, __LINE__, u"");
        return false;
    }
    doc.CreateTerrainLayer(V_Vector(0.0f, 0.0f, static_cast<float>(height)), V_TERRAIN_LAYER_BOTTOM, terrainSetID,
                           level.GetTopLayerWidth(), level.GetTopLayerDepth());
    // Success is judged by looking the terrain up again, and the pointer found is what the editor
    // terrain is built on.
    V_Terrain* pBottomTerrain = level.GetTerrain(V_TERRAIN_LAYER_BOTTOM);
    if (pBottomTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pBottomTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    doc.CreateLayerPassability(V_TERRAIN_LAYER_BOTTOM);
    Editor_TerrainManager::TerrainNode* hNewEditorTerrainBottom =
        doc.m_TerrainManager.SetUpLayer(V_TERRAIN_LAYER_BOTTOM, pBottomTerrain, defaultCell);
    // The node is tested before its element is read; the assert text then tells which of the two
    // was missing.
    if (hNewEditorTerrainBottom == nullptr || hNewEditorTerrainBottom->element == nullptr)
    {
        V_Assert::RaiseAndBreak(hNewEditorTerrainBottom == nullptr ? u"hNewEditorTerrainBottom"
                                                                   : u"pBottomEditorTerrain",
                                V_THIS_FILE, __LINE__, u"");
        return false;
    }
    level.InitTerrainLookupData();
    doc.CreateLayerPassability(V_TERRAIN_LAYER_BOTTOM);
    doc.m_AreRegionsStale = true;
    doc.m_LightManager.CreateGlobalLight(V_TERRAIN_LAYER_BOTTOM);
    doc.m_LightManager.ApplyGlobalLights();
    V_String boundaryName;
    // The layer number in the name keeps boundaries named this way apart from layer to layer.
    boundaryName.Format(u"Default %u", V_TERRAIN_LAYER_BOTTOM);
    doc.m_CameraBoundaryManager.AddBoundary(boundaryName, V_TERRAIN_LAYER_BOTTOM);
    doc.InitCameraMesh(V_TERRAIN_LAYER_BOTTOM);
    doc.BuildCameraMesh(V_TERRAIN_LAYER_BOTTOM);
    doc.NoteGroundEdit();
    doc.SetModifiedFlag(TRUE);
    return true;
}

void TerrainLayerControls::DeleteBottomLayer(CMedDoc& doc)
{
    doc.DeleteTerrainLayer(V_TERRAIN_LAYER_BOTTOM);
    doc.SetModifiedFlag(TRUE);
}

// Works on the document's current layer only, not on every layer.
void TerrainLayerControls::DeleteAllHyperTerrain(CMedDoc& doc)
{
    Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(doc.m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The bound is the fixed number of slots, so it does not shift as patches are deleted on the
    // way.
    for (uint32_t slot = 0; slot < V_HYPER_TERRAIN_MAX_PATCHES; ++slot)
        pEditorTerrain->DeleteHyperTerrainPatch(pEditorTerrain->GetPatchInSlot(slot));
    doc.SetModifiedFlag(TRUE);
}

bool TerrainLayerControls::ConformSelectedPatchBelowTerrain(CMedDoc& doc)
{
    V_HyperTerrain2* pPatch = doc.m_pSelectedPatch;
    if (pPatch == nullptr)
        return false;
    // Refreshed before the constraint, so that the patch is held under the ground as it is now and
    // not as it was before later height edits.
    pPatch->RefreshTerrainHeights();
    pPatch->ConstrainHeights(kBelowTerrain);
    // A missing editor terrain is no failure here: the patch has already changed, so the document
    // is still marked modified and the result is true.
    if (Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(doc.m_CurrentTerrainLayer))
        pEditorTerrain->InvalidateHyperTerrainMesh();
    doc.SetModifiedFlag(TRUE);
    return true;
}
