/*
 * Serves the edit modes with work that spans several managers: passability maps, creating,
 * shifting and deleting terrain layers, copy and paste, random model variants and object
 * statistics. Passability settings flow from the editor's category table through
 * CreateLevelPathData into the level's pathing records, which must exist before maps can be built.
 * RebuildPassability then skips a map whose recorded inputs still match. Deleting a layer,
 * shifting its height or making its path data notes a ground edit, so that maps built earlier do
 * not pass for current.
 */
#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "editor/shell/RasterView.h"

#include "game/TerrainSet.h"
#include "game/pathing/PathingData.h"
#include "mfc/app/CWinApp.h"
#include "mfc/dialogs/CFileDialog.h"

#include "V_Standard/files/V_LogFile.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainInitParams.h"
#include "win32/Win32Path.h"

#include <algorithm>
#include <iterator>
#include <vector>

// The document's services that belong to the edit modes and the 3D view. Each is completed where its subsystem
// lands: until then it has nothing of that subsystem to work on.

void CMedDoc::RebuildAllPassability()
{
    // A layer without terrain needs no check here, as RebuildPassability returns before it builds
    // anything for it. Unlike RebuildLevelPassability, this covers the editor's categories only
    // and opens no batch around the whole run.
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
        RebuildLayerPassability(layer);
}

void CMedDoc::RebuildLayerPassability(uint32_t terrainLayer)
{
    for (uint32_t category = 0; category < m_NumEditorPathingCategoryDatas; ++category)
        RebuildPassability(terrainLayer, category);
}

// Brings two maps of one layer and category up to date: the strict map of the editor terrain, from
// slope and water alone, and the level's map, which also has the painted areas. If the inputs
// recorded at the last build still match, neither is built again.
void CMedDoc::RebuildPassability(uint32_t terrainLayer, uint32_t pathingCategory)
{
    if (m_pEditorPathingCategoryData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pEditorPathingCategoryData", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (pathingCategory >= m_NumEditorPathingCategoryDatas)
    {
        V_Assert::RaiseAndBreak(u"pathingCategoryIndex < m_NumEditorPathingCategoryDatas", V_THIS_FILE, __LINE__,
                                u"");
        return;
    }
    // A category has a map exactly when its row is a valid entry: that is what made the level create its pathing
    // record (CreateLevelPathData), so no other column may decide it here.
    if (!m_pEditorPathingCategoryData[pathingCategory].m_IsValidEntry)
        return;
    Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
    {
        m_DisplayPassability = true;
        return;
    }
    V_BitArray* pLevelUserMap = m_LevelSystem.GetUserImpassabilityMap(terrainLayer, pathingCategory);
    V_BitArray* pLevelUserPassabilityMap = m_LevelSystem.GetUserPassabilityMap(terrainLayer, pathingCategory);
    const V_Terrain* pActualTerrain = pEditorTerrain->GetTerrain();
    V_BitArray* pStrictPassabilityMap = pEditorTerrain->GetStrictPassabilityMap(pathingCategory);
    if (pLevelUserMap == nullptr)
        V_Assert::RaiseAndBreak(u"pLevelUserMap", V_THIS_FILE, __LINE__, u"");
    if (pLevelUserPassabilityMap == nullptr)
        V_Assert::RaiseAndBreak(u"pLevelUserPassabilityMap", V_THIS_FILE, __LINE__, u"");
    if (pActualTerrain == nullptr)
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
    if (pStrictPassabilityMap == nullptr)
        V_Assert::RaiseAndBreak(u"pStrictPassabilityMap", V_THIS_FILE, __LINE__, u"");
    if (!pLevelUserMap || !pLevelUserPassabilityMap || !pActualTerrain || !pStrictPassabilityMap)
        return;

    const PathingData* pData = m_LevelSystem.GetPathingData(terrainLayer, pathingCategory);
    if (pData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pData", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const MedPassabilityInputs::Margins margins = PassabilityMargins(terrainLayer);
    // When the table no longer fits the number of categories, it is refilled with empty entries,
    // and what was recorded for the other layers goes too.
    if (m_PassabilityInputs.size() != static_cast<size_t>(V_TERRAIN_LAYER_TOTAL) * m_NumEditorPathingCategoryDatas)
        m_PassabilityInputs.assign(static_cast<size_t>(V_TERRAIN_LAYER_TOTAL) * m_NumEditorPathingCategoryDatas, {});
    // Entries lie layer by layer: with 3 categories, category 2 of layer 1 is entry 1 * 3 + 2 = 5.
    MedPassabilityInputs& inputs =
        m_PassabilityInputs[static_cast<size_t>(terrainLayer) * m_NumEditorPathingCategoryDatas + pathingCategory];
    if (inputs.Matches(m_GroundEdits, *pData, margins, pStrictPassabilityMap))
    {
        // The maps stand; only roadblocks painted since onto closed tiles go, as a build would take them.
        m_LevelSystem.RemoveBlockedRoadBlocks(terrainLayer);
        m_DisplayPassability = true;
        return;
    }

    // First the map of slope and water alone, which the passability panel shows, then the level's own with the
    // designer's painted areas, which the save stores: both from one reading of the ground and the water.
    const Level::PassabilityBatch batch(m_LevelSystem);
    // With true as the last argument the level's map is built without the painted areas. It has to
    // be copied into the strict map before LayUserMapsOnPassabilityMap adds those areas to the
    // level's map, or the strict map would show paint as if it were slope or water.
    m_LevelSystem.BuildPassabilityMap(terrainLayer, pathingCategory, Editor_WaterManager::GetWaterDepthAt, true);
    const PassabilityMap* pLevelMap = m_LevelSystem.GetPassMap(terrainLayer, pathingCategory);
    if (pLevelMap == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pLevelMap", V_THIS_FILE, __LINE__, u"");
        return;
    }
    *pStrictPassabilityMap = pLevelMap->GetMap();
    m_LevelSystem.LayUserMapsOnPassabilityMap(terrainLayer, pathingCategory);
    if (m_LevelSystem.GetPassMap(terrainLayer, pathingCategory) != nullptr)
        m_DisplayPassability = true;
    else
        V_Assert::RaiseAndBreak(u"pLevelMap", V_THIS_FILE, __LINE__, u"");
    // Recorded only at the end: the returns above skip it, so a build that broke off is not taken
    // for current next time.
    inputs.Record(m_GroundEdits, *pData, margins, pStrictPassabilityMap);
}

MedPassabilityInputs::Margins CMedDoc::PassabilityMargins(uint32_t terrainLayer) const
{
    return {{m_LevelSystem.GetPassabilityMarginMinX(terrainLayer), m_LevelSystem.GetPassabilityMarginMaxX(terrainLayer),
             m_LevelSystem.GetPassabilityMarginMinY(terrainLayer),
             m_LevelSystem.GetPassabilityMarginMaxY(terrainLayer)}};
}

// Tells whether the last recorded build still holds, without building or raising assertions. The
// category needs its own check besides the index: with 3 categories, category 4 of layer 0 would
// give index 4, which is the entry for category 1 of layer 1.
bool CMedDoc::IsPassabilityCurrent(uint32_t terrainLayer, uint32_t pathingCategory) const
{
    const size_t index = static_cast<size_t>(terrainLayer) * m_NumEditorPathingCategoryDatas + pathingCategory;
    Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(terrainLayer);
    const PathingData* pData = m_LevelSystem.GetPathingData(terrainLayer, pathingCategory);
    return pathingCategory < m_NumEditorPathingCategoryDatas && index < m_PassabilityInputs.size() &&
           pEditorTerrain != nullptr && pData != nullptr &&
           m_PassabilityInputs[index].Matches(m_GroundEdits, *pData, PassabilityMargins(terrainLayer),
                                              pEditorTerrain->GetStrictPassabilityMap(pathingCategory));
}

void CMedDoc::RebuildPassabilityAndRegions()
{
    RebuildLevelPassability();
    m_LevelSystem.BuildRegionsOfMaps(0);
}

void CMedDoc::RebuildLevelPassability()
{
    // This batch lives to the end of the function and so spans both loops, while
    // RebuildPassability opens one of its own inside it. The variable needs its name: an unnamed
    // temporary would end on this line.
    const Level::PassabilityBatch batch(m_LevelSystem);
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
    {
        for (uint32_t category = 0; category < m_NumEditorPathingCategoryDatas; ++category)
            RebuildPassability(layer, category);
        // A record of the level that the editor's categories do not cover is built as the level builds it.
        const TerrainObjectStruct& record = m_LevelSystem.m_TerrainObjects[layer];
        if (m_LevelSystem.GetTerrain(layer) == nullptr || record.m_pPathData == nullptr)
            continue;
        // Records that RebuildPassability has just brought up to date are skipped. The others are
        // built with false, so the painted areas are in at once and no strict map is filled.
        for (uint32_t category = 0; category < record.m_NumPathDatas; ++category)
            if (record.m_pPathData[category].m_IsEnabled && !IsPassabilityCurrent(layer, category))
                m_LevelSystem.BuildPassabilityMap(layer, category, Editor_WaterManager::GetWaterDepthAt, false);
    }
}

// Adds up the weights in order and returns the first model whose running sum reaches r. With
// weights 2, 0 and 3, an r of 1 or 2 takes the first, 3 to 5 the third, and the middle one is
// never chosen. r has to start at 1, since 0 would match the first entry even at weight 0. An r
// above the total gives -1.
int32_t CMedDoc::ChooseModelVariant(const EditorModelEventData& modelEvent, uint32_t r)
{
    const uint32_t numVariants = std::min(modelEvent.m_NumModelResources, EditorModelEventData::kMaxModelResources);
    uint64_t cumulative = 0;
    for (uint32_t k = 0; k < numVariants; ++k)
    {
        // A negative weight from the table counts as none.
        cumulative += static_cast<uint32_t>(std::max(modelEvent.m_ModelResourceWeights[k], 0));
        if (cumulative >= r)
            return modelEvent.m_ModelResourceIDs[k];
    }
    return -1;
}

// Draws a random model in proportion to the weights and returns its resource ID, not its variant
// number. The result is -1 for a null event, no variants or no positive weight.
int32_t CMedDoc::PickModelVariant(const EditorModelEventData* pModelEventData)
{
    if (pModelEventData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pModelEventData", V_THIS_FILE, __LINE__, u"");
        return -1;
    }
    const uint32_t numVariants =
        std::min(pModelEventData->m_NumModelResources, EditorModelEventData::kMaxModelResources);
    if (numVariants == 0)
    {
        V_Assert::RaiseAndBreak(u"numVariants > 0", V_THIS_FILE, __LINE__, u"");
        return -1;
    }
    uint64_t total = 0;
    for (uint32_t k = 0; k < numVariants; ++k)
        total += static_cast<uint32_t>(std::max(pModelEventData->m_ModelResourceWeights[k], 0));
    if (total == 0)
        return -1;
    const uint32_t r = m_Random.GetIntegerInRange(1, static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX)));
    const int32_t modelResourceID = ChooseModelVariant(*pModelEventData, r);
    // r is at most the total, so an entry is always found; -1 here can only mean that the stored
    // ID itself is -1.
    V_ASSERT(modelResourceID != -1);
    return modelResourceID;
}

void CMedDoc::CreateLevelPathData(uint32_t terrainLayer)
{
    NoteGroundEdit();
    std::vector<PathingCategory> categories(m_pEditorPathingCategoryData ? m_NumEditorPathingCategoryDatas : 0);
    for (uint32_t i = 0; i < categories.size(); ++i)
    {
        const EditorPathingCategoryData& row = m_pEditorPathingCategoryData[i];
        PathingCategory& category = categories[i];
        // An invalid row is still copied, as a disabled category, so that row i of the editor's
        // table stays category i of the level. RebuildPassability uses one index for both.
        category.m_IsEnabled = row.m_IsValidEntry;
        category.m_Name = row.m_EnumName;
        category.m_CategoryID = row.m_RowID;
        category.m_MaxSlope = row.m_MaxSlope;
        category.m_MaxWaterDepth = row.m_MaxWaterDepth;
        category.m_HasRegions = row.m_HasRegions;
        category.m_MaxRegionSize = static_cast<uint32_t>(row.m_MaxRegionSize);
    }
    if (!categories.empty())
        m_LevelSystem.CreatePathData(terrainLayer, categories.data(), static_cast<uint32_t>(categories.size()));
}

void CMedDoc::CreateLayerPassability(uint32_t terrainLayer)
{
    // The pathing records have to exist before their maps can be built. The strict maps of the
    // editor terrain are not filled here; that is left to RebuildPassability.
    CreateLevelPathData(terrainLayer);
    m_LevelSystem.BuildPassabilityMaps(terrainLayer, Editor_WaterManager::GetWaterDepthAt, false);
}

void CMedDoc::DropAllPlaceablesToTerrain()
{
    m_EditorObjectManager.DropAllToTerrain();
    m_SoundManager.DropAllToTerrain();
    m_LightManager.DropAllToTerrain();
    m_MarkerManager.DropAllToTerrain();
}

void CMedDoc::DeleteTerrainLayer(uint32_t terrainLayer)
{
    if (terrainLayer >= V_TERRAIN_LAYER_TOTAL)
    {
        V_Assert::RaiseAndBreak(u"terrainLayer < V_TERRAIN_LAYER_TOTAL", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The edited layer moves to the one that stays before its own goes.
    const uint32_t otherLayer = terrainLayer == V_TERRAIN_LAYER_TOP ? V_TERRAIN_LAYER_BOTTOM : V_TERRAIN_LAYER_TOP;
    if (terrainLayer == m_CurrentTerrainLayer && m_TerrainManager.GetEditorTerrain(otherLayer) != nullptr)
    {
        m_CurrentTerrainLayer = otherLayer;
        m_WaterManager.UpdateLakeVisibility();
        m_SoundManager.ActivateCurrentLayerSounds();
    }
    m_TerrainManager.RemoveLayer(terrainLayer);
    // The selected or dragged patch may have been one of the layer's.
    m_pSelectedPatch = nullptr;
    m_pDraggedPatch = nullptr;
    // The layer's camera mesh and planes go with its ground: a new layer starts from its own.
    FreeCameraMesh(terrainLayer);
    for (V_CopyList<CameraPlane>::Node* hNode = m_CameraPlanes.GetHeadNode(); hNode != nullptr;)
    {
        // The next node is read before this one may be removed, because a removed node can no
        // longer be asked for it.
        V_CopyList<CameraPlane>::Node* hNext = hNode->next;
        if (hNode->element.m_TerrainLayer == terrainLayer)
            m_CameraPlanes.Remove(hNode);
        hNode = hNext;
    }
    m_CameraBoundaryManager.DeleteLayer(terrainLayer);
    m_EditorObjectManager.DeleteAllOnLayer(terrainLayer);
    m_MarkerManager.DeleteLayer(terrainLayer);
    m_SoundManager.DeleteSoundsOnLayer(terrainLayer);
    m_LightManager.DeleteLayerLights(terrainLayer);
    m_WaterManager.FreeLakesOfLayer(terrainLayer);
    // Noted after the layer is gone, so that passability recorded before the deletion does not
    // count as current.
    NoteGroundEdit();
}

// Shifts what stands on a layer by the difference between the terrain's present origin and
// newHeight. With the origin at 100, a newHeight of 97.5 gives a delta of 2 and lowers the
// objects; with 10 and 12.7 it gives -2. The origin must still be the old one, since an origin
// already at newHeight gives 0.
void CMedDoc::OffsetLayerHeight(uint32_t terrainLayer, float newHeight)
{
    const Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(terrainLayer);
    const V_Terrain* pActualTerrain = pEditorTerrain != nullptr ? pEditorTerrain->GetTerrain() : nullptr;
    if (pActualTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Whole units only, toward zero.
    const float delta = static_cast<float>(static_cast<int32_t>(pActualTerrain->GetOrigin().z - newHeight));
    m_TerrainManager.CheckLayer(terrainLayer);
    m_EditorObjectManager.LowerAllOnLayer(terrainLayer, delta);
    m_MarkerManager.ShiftLayerHeight(terrainLayer, delta);
    m_SoundManager.ShiftLayerHeight(terrainLayer, delta);
    m_LightManager.OffsetLayerHeight(terrainLayer, delta);
    m_WaterManager.AdjustLayerHeight(terrainLayer, delta);
    m_WaterManager.RebuildAllLakes();
    NoteGroundEdit();
}

void CMedDoc::SaveObjectStats()
{
    const V_String proposedName = WithoutExtension(m_FilePath);
    CFileDialog dialog(FALSE, u"txt", proposedName.GetBuffer(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       u"Text Files(*.txt)|*.txt|All Files (*.*)|*.*||", AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return;
    V_String path;
    path = dialog.GetPathName().GetString();
    WriteObjectStats(path);
}

bool CMedDoc::WriteObjectStats(const V_String& path)
{
    V_LogFile log;
    if (!log.Open(path.GetBuffer(), true, false))
    {
        // Saying nothing would leave the user looking for a file that was never written.
        V_String message;
        message = u"The object statistics could not be written to ";
        message.AppendWide(Win32ToDisplayPath(path.GetBuffer()).c_str());
        message.AppendWide(u".");
        AfxMessageBox(message.GetBuffer(), MB_OK | MB_ICONSTOP);
        return false;
    }
    m_EditorObjectManager.WriteStats(log);
    log.Close();
    return true;
}

// Copies in the edit modes listed here and does nothing in others. PasteSelection has to list the
// same modes, or a copy made here could not be pasted.
void CMedDoc::CopySelection()
{
    switch (m_EditMode)
    {
    case EDITMODE_SOUNDS:
        m_SoundManager.CopySelection();
        break;
    case EDITMODE_OBJECTS:
        m_EditorObjectManager.Copy();
        break;
    case EDITMODE_TERRAIN:
        m_TerrainManager.CopyPatch(m_pSelectedPatch);
        break;
    case EDITMODE_LIGHTS:
        m_LightManager.CopySelection();
        break;
    case EDITMODE_TRAPS:
        // The trap the panel works on is the one Paste copies.
        m_TrapManager.m_CopiedTrapGUID = m_TrapManager.m_CurrentTrapGUID;
        break;
    default:
        break;
    }
}

void CMedDoc::PasteSelection()
{
    // Without the view there is no pick point to paste at.
    if (m_pRasterView == nullptr)
        return;
    // Only objects and terrain use the pick point, but the check above stops pasting in the other
    // modes as well when there is no view.
    switch (m_EditMode)
    {
    case EDITMODE_SOUNDS:
        m_SoundManager.Paste();
        break;
    case EDITMODE_OBJECTS:
        m_EditorObjectManager.Paste(m_pRasterView->m_LastPickPoint);
        break;
    case EDITMODE_TERRAIN:
        m_TerrainManager.PasteHyperTerrainPatch(m_pRasterView->m_LastPickPoint);
        break;
    case EDITMODE_LIGHTS:
        m_LightManager.PasteLights();
        break;
    case EDITMODE_TRAPS:
        m_TrapManager.PasteTraps();
        break;
    default:
        break;
    }
}

bool CMedDoc::SwitchTerrainSet(V_TerrainInitParams& initParams, uint32_t terrainSetID)
{
    V_ASSERT(terrainSetID < m_NumEditorTerrainSetDatas);
    if (terrainSetID == static_cast<uint32_t>(V_INVALID_RESOURCE_ID))
        V_Assert::RaiseAndBreak(u"terrainSetID != V_INVALID_RESOURCE_ID", u"" __FILE__, __LINE__, u"");
    // Cleared before anything can fail, so after a false return the description holds no tiles of
    // an earlier set.
    initParams.m_CompositionTypes.Clear();
    const V_String* pFileName = GetTerrainSetFileName(terrainSetID);
    TerrainSet terrainSet;
    // The tests run left to right, so Load is reached only with an ID inside the table and a name
    // that is not null.
    const bool success = terrainSetID < m_NumEditorTerrainSetDatas && pFileName != nullptr &&
                         terrainSet.Load(pFileName->GetBuffer(), g_hTerrainSetsArchive);
    if (!success)
    {
        V_ASSERT(success);
        return false;
    }
    terrainSet.DescribeTiles(initParams, terrainSetID);
    return true;
}

bool CMedDoc::CreateTerrainLayer(const V_Vector& position, uint32_t terrainLayer, uint32_t terrainSetID, float width,
                                 float depth)
{
    V_TerrainInitParams initParams;
    TerrainSet::DescribeNewLayer(initParams, width, depth, position);
    // A layer without the tiles of its set could be neither painted nor saved: none is made.
    if (!SwitchTerrainSet(initParams, terrainSetID))
        return false;
    // Only the terrain is made here. Path data and passability maps come from
    // CreateLayerPassability.
    const bool success = m_LevelSystem.CreateTerrainFromDescription(terrainLayer, initParams);
    V_ASSERT(success);
    return success;
}

