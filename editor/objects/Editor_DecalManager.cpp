/*
 * Keeps the editor's decals in step with the engine decals they borrow from the document's pool.
 * Placed decals and the preview share one path: MakeDecal takes an engine decal, FillFromRow fills
 * it from the table row, and CreateDecal then adds GUID, layer and name and files the result,
 * while the preview stays outside the list. Whoever deletes an editor decal has to hand its engine
 * decal back first. Initialize must run before any creation, since the document and the rows are
 * taken there. BuildVisibleList must run before DrawItems and IsPlacementFree, which read the list
 * it fills.
 */
#include "editor/objects/Editor_DecalManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"
#include "v_decal/V_DecalManager.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Resource/V_ToolResource.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/files/V_LogFile.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>

// ReleaseTempDecal nulls the pointer, so after Shutdown there is normally nothing left to delete.
// A preview that is still here loses only its editor object; its engine handle is not touched.
Editor_DecalManager::~Editor_DecalManager()
{
    // Shutdown gave the preview's engine decal back; by now the document's decal pool may be gone.
    if (m_pTempDecal != nullptr)
        V_DeleteObject(m_pTempDecal);
}

bool Editor_DecalManager::Initialize(CMedDoc* pDoc)
{
    if (m_IsInitialized)
        return true;
    // The base class comes first because LoadDecalTable reads the document it keeps. A false
    // result therefore means that the rows are missing, although the base call has already been
    // made.
    Editor_PlaceableManager::Initialize(pDoc);
    m_pTempDecal = nullptr;
    ClearTypes();
    return LoadDecalTable();
}

bool Editor_DecalManager::Shutdown()
{
    if (!m_IsInitialized)
        return false;
    ClearTypes();
    // The preview's engine decal goes back with it: the pool is left as full as it was found.
    ReleaseTempDecal();
    // ReleaseEngineDecal does nothing without m_pDoc, so the preview has to be released before the
    // base class shuts down.
    return Editor_PlaceableManager::Shutdown();
}

// The rows belong to the document, so they are forgotten here and not freed. Pointer and count
// must change together: the lookups test the count alone before they use the pointer.
void Editor_DecalManager::ClearTypes()
{
    m_pEditorDecalData = nullptr;
    m_NumEditorDecalDatas = 0;
    m_TreeItems.clear();
}

bool Editor_DecalManager::LoadDecalTable()
{
    ClearTypes();
    if (m_pDoc == nullptr || !V_ToolResource::IsInitialized())
        return false;
    m_pEditorDecalData = m_pDoc->m_pEditorDecalData;
    // A missing table forces the count to 0, which lets every later "row < count" test stand in
    // for a null test as well.
    m_NumEditorDecalDatas = m_pEditorDecalData != nullptr ? m_pDoc->m_NumEditorDecalDatas : 0;
    // There is one item for every row, valid or not, so that an item's index is its row number.
    // GetTreeItem hands out pointers into this vector, and they do not survive a reload.
    m_TreeItems.resize(m_NumEditorDecalDatas);
    for (uint32_t row = 0; row < m_NumEditorDecalDatas; ++row)
        m_TreeItems[row] = {PLACEABLE_OBJECT_TYPE_DECAL, row};
    return true;
}

// Tests the range only: a row inside the table is returned even when its m_IsValidEntry is false.
// With 3 rows, row 2 gives its record and row 3 raises the assertion.
const EditorDecalData* Editor_DecalManager::GetDecalData(uint32_t row) const
{
    if (row >= m_NumEditorDecalDatas)
    {
        V_Assert::RaiseAndBreak(u"decalIndex < m_NumEditorDecalDatas", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    return &m_pEditorDecalData[row];
}

// The quiet lookup used for checking arguments. V_MAX_ULONG, the "no row" value, is unsigned and
// so falls past the end of any table.
const EditorDecalData* Editor_DecalManager::FindDecalData(uint32_t row) const
{
    if (row >= m_NumEditorDecalDatas || !m_pEditorDecalData[row].m_IsValidEntry)
        return nullptr;
    return &m_pEditorDecalData[row];
}

const EditorObjectKey* Editor_DecalManager::GetTreeItem(uint32_t row) const
{
    return row < m_TreeItems.size() ? &m_TreeItems[row] : nullptr;
}

void Editor_DecalManager::RemoveAll()
{
    // This pass only takes the handles away and unlinks no node, so the walk stays valid; the base
    // class empties the list afterwards.
    for (auto* node = m_Items.GetHeadNode(); node; node = node->next)
        ReleaseEngineDecal(*static_cast<Editor_Decal*>(node->element));
    Editor_PlaceableManager::RemoveAll();
}

Editor_Placeable* Editor_DecalManager::CreateItem(uint32_t, uint32_t)
{
    return nullptr;
}

void Editor_DecalManager::DeleteItem(Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItemToDelete", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The lookup by GUID must return this very object. A placeable that is not filed here, such as
    // the preview or a copy with the same GUID, is left alone, and the cast below relies on that.
    if (FindItem(pItem->GetGUID()) != pItem)
        return;
    auto* pDecal = static_cast<Editor_Decal*>(pItem);
    // A missing handle is reported but does not stop the deletion, because ReleaseEngineDecal
    // accepts a null handle.
    if (pDecal->GetEngineDecal() == nullptr)
        V_Assert::RaiseAndBreak(u"hDecal", V_THIS_FILE, __LINE__, u"");
    ReleaseEngineDecal(*pDecal);
    DeleteNamedItem(pItem);
}

// Uses m_pDoc without testing it, so callers check the document first. CanCreateDecal repeats the
// two lookups itself because it has to answer without an assertion.
V_Terrain* Editor_DecalManager::FindLayerGround(uint32_t terrainLayer) const
{
    Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    V_Terrain* pActualTerrain = pEditorTerrain->GetTerrain();
    if (pActualTerrain == nullptr)
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
    return pActualTerrain;
}

Editor_Decal* Editor_DecalManager::MakeDecal(uint32_t row, const EditorDecalData& type, uint32_t terrainLayer,
                                             V_Terrain& terrain, bool isPreview)
{
    // The engine decal is taken before the editor decal is allocated, so when none is free there
    // is nothing to undo.
    const HVDECAL hDecal = m_pDoc->m_DecalManager.CreateDecal(0);
    if (hDecal == nullptr || hDecal->element == nullptr)
    {
        V_Assert::RaiseAndBreak(u"hDecal", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    auto* pDecal = V_NewObject<Editor_Decal>(V_THIS_FILE, __LINE__);
    pDecal->SetTypeIndex(row);
    pDecal->SetPlaceableType(PLACEABLE_OBJECT_TYPE_DECAL);
    pDecal->SetEngineDecal(hDecal);
    // FillFromRow passes on no alpha. That is left to SetOpacity, which reaches the engine decal
    // through the handle stored just above, so the handle must be set first. A row alpha of 1.5
    // stays 1.5 in the editor decal and becomes 1 in the engine decal.
    FillFromRow(*m_pDoc, *hDecal->element, type, terrainLayer, terrain, isPreview);
    // The editor decal's opacity is the row's alpha as it stands; the engine decal's is that clamped to 0..1.
    pDecal->SetOpacity(type.m_Alpha);
    return pDecal;
}

// Layer, ground and row are all checked before MakeDecal, so a refused call takes nothing from the
// pool.
Editor_Decal* Editor_DecalManager::CreateDecal(uint32_t typeIndex, uint32_t guid, uint32_t terrainLayer)
{
    if (m_pDoc == nullptr)
        return nullptr;
    if (terrainLayer >= V_TERRAIN_LAYER_TOTAL)
    {
        V_Assert::RaiseAndBreak(u"terrainLayer != V_TERRAIN_LAYER_INVALID", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    V_Terrain* pActualTerrain = FindLayerGround(terrainLayer);
    if (pActualTerrain == nullptr)
        return nullptr;
    const EditorDecalData* pType = FindDecalData(typeIndex);
    if (pType == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDecalData", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    Editor_Decal* pDecal = MakeDecal(typeIndex, *pType, terrainLayer, *pActualTerrain, false);
    if (pDecal == nullptr)
        return nullptr;
    // The GUID has to be set before AddItem, because the list is kept in GUID order.
    pDecal->SetGUID(guid);
    pDecal->SetTerrainLayer(terrainLayer);
    pDecal->SetName(m_pDoc->MakeUniqueName(pType->m_Name));
    AddItem(pDecal);
    m_pLastCreatedItem = pDecal;
    return pDecal;
}

// Does not ask whether the pool still has a free engine decal, so CreateDecal can return null even
// after a true answer here.
bool Editor_DecalManager::CanCreateDecal(uint32_t typeIndex, uint32_t terrainLayer) const
{
    if (m_pDoc == nullptr || terrainLayer >= V_TERRAIN_LAYER_TOTAL || FindDecalData(typeIndex) == nullptr)
        return false;
    const Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(terrainLayer);
    return pEditorTerrain != nullptr && pEditorTerrain->GetTerrain() != nullptr;
}

bool Editor_DecalManager::CreateTempDecal(uint32_t row)
{
    if (m_pDoc == nullptr)
        return false;
    const uint32_t terrainLayer = m_pDoc->m_CurrentTerrainLayer;
    // A layer without an editor terrain ends quietly here; FindLayerGround would raise its
    // assertion for it.
    if (m_pDoc->m_TerrainManager.GetEditorTerrain(terrainLayer) == nullptr)
        return false;
    V_Terrain* pActualTerrain = FindLayerGround(terrainLayer);
    if (pActualTerrain == nullptr)
        return false;
    // The old preview goes first, so its engine decal is back in the pool before the new one asks
    // for one. A row of V_MAX_ULONG stops after this step and so serves to remove the preview.
    ReleaseTempDecal();
    if (row == V_MAX_ULONG)
        return false;
    const EditorDecalData* pType = FindDecalData(row);
    if (pType == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDecalData", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    m_pTempDecal = MakeDecal(row, *pType, terrainLayer, *pActualTerrain, true);
    return m_pTempDecal != nullptr;
}

void Editor_DecalManager::ReleaseTempDecal()
{
    if (m_pTempDecal == nullptr)
        return;
    ReleaseEngineDecal(*m_pTempDecal);
    V_DeleteObject(m_pTempDecal);
    m_pTempDecal = nullptr;
}

void Editor_DecalManager::BuildVisibleList()
{
    m_VisibleItems.RemoveAll();
    // The decals come in GUID order, so the list stays sorted as it is appended to.
    for (auto* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        auto* pDecal = static_cast<Editor_Decal*>(node->element);
        pDecal->UpdateVisibility();
        if (pDecal->IsInView())
            m_VisibleItems.AddTail(pDecal);
    }
}

void Editor_DecalManager::DrawItems()
{
    // The visible list spans all layers, so the layer is tested here.
    for (auto* node = m_VisibleItems.GetHeadNode(); node; node = node->next)
        if (IsOnCurrentLayer(node->element))
            static_cast<Editor_Decal*>(node->element)->DrawInEditor();
}

// Walks all placed decals, not just the visible ones, and writes the flag both ways, so that
// decals of the layer just left are switched off. The preview is not in m_Items and keeps its own
// flag.
void Editor_DecalManager::ShowCurrentLayer()
{
    if (m_pDoc == nullptr || m_pDoc->m_DecalManager.GetNumUsedDecals() == 0)
        return;
    for (auto* node = m_Items.GetHeadNode(); node; node = node->next)
        if (V_Decal* pEngineDecal = static_cast<Editor_Decal*>(node->element)->GetActualDecal())
            pEngineDecal->m_IsDrawnThisFrame = IsOnCurrentLayer(node->element);
}

void Editor_DecalManager::SelectInRect(const RECT& rect, bool additive)
{
    // A decal whose box cannot be worked out counts as missed by the rectangle.
    SelectMeetingInRect(rect, additive,
                        [](const Editor_Placeable& item, const V_Frustum& frustum)
                        {
                            V_BBox box;
                            return static_cast<const Editor_Decal&>(item).GetBoundingBox(box) &&
                                   frustum.IntersectsBBox(box);
                        });
}

bool Editor_DecalManager::IsPlacementFree(const Editor_Placeable* pItem) const
{
    if (pItem == nullptr || pItem->GetPlaceableType() != PLACEABLE_OBJECT_TYPE_DECAL)
        return true;
    const auto& decal = *static_cast<const Editor_Decal*>(pItem);
    V_BBox box;
    // Without a box there is nothing to compare, so the placement is allowed.
    if (!decal.GetBoundingBox(box))
        return true;
    for (const auto* node = m_VisibleItems.GetHeadNode(); node; node = node->next)
    {
        const auto* pOther = static_cast<const Editor_Decal*>(node->element);
        // Skipping the same GUID keeps a decal, or a copy of it, from colliding with itself. The
        // test below ignores height: boxes spanning 0..4 and 3..7 in x and both 0..4 in y block
        // each other whatever their z.
        if (pOther->GetTerrainLayer() != decal.GetTerrainLayer() || pOther->GetGUID() == decal.GetGUID())
            continue;
        V_BBox otherBox;
        if (pOther->GetBoundingBox(otherBox) && box.IntersectsBBox2D(otherBox))
            return false;
    }
    return true;
}

void Editor_DecalManager::WriteStats(V_LogFile& log) const
{
    // Rows that are not valid keep their place, so that an index here is still the decal's type
    // index.
    std::vector<PlaceableStatsRow> rows(m_NumEditorDecalDatas);
    for (uint32_t row = 0; row < m_NumEditorDecalDatas; ++row)
        rows[row] = {m_pEditorDecalData[row].m_IsValidEntry, &m_pEditorDecalData[row].m_EnumName};
    WriteStatsBlock(log, u"Decals", rows, u"itemIndex < m_NumEditorDecalDatas");
}

void Editor_DecalManager::ReleaseEngineDecal(Editor_Decal& decal)
{
    const HVDECAL hDecal = decal.GetEngineDecal();
    if (hDecal == nullptr || m_pDoc == nullptr)
        return;
    // The handle is cleared before the engine decal goes back, so the editor decal never refers to
    // one that has been removed.
    decal.SetEngineDecal(nullptr);
    ReturnEngineDecal(m_pDoc->m_DecalManager, hDecal);
}

void Editor_DecalManager::FillFromRow(CMedDoc& doc, V_Decal& engineDecal, const EditorDecalData& row,
                                      uint32_t terrainLayer, V_Terrain& terrain, bool isPreview)
{
    engineDecal.m_pTerrain = &terrain;
    engineDecal.m_IsAlwaysDrawn = !isPreview;
    // A row without a material gets a fresh one. Clamped addressing stretches the edge texels
    // outwards where coordinates leave 0..1, instead of repeating the picture across the ground.
    if (row.m_MaterialResourceID == V_MAX_ULONG)
    {
        const HVMATERIAL hMaterial = V_MaterialManager::CreateMaterial();
        if (V_Material* pMaterial = V_MaterialManager::GetMaterial(hMaterial))
        {
            pMaterial->SetAddressU(0, D3DTADDRESS_CLAMP);
            pMaterial->SetAddressV(0, D3DTADDRESS_CLAMP);
            pMaterial->SetAddressW(0, D3DTADDRESS_CLAMP);
        }
        engineDecal.SetMaterialHandle(hMaterial);
    }
    else
        engineDecal.SetMaterial(row.m_MaterialResourceID);
    engineDecal.SetStageTexture(row.m_FirstStageTextureResourceID, 0);
    engineDecal.m_pTexCoordGenerators[0] = V_Decal::ProjectTextureCoordinates;
    // On the bottom layer a blending row gets its clouds when placed but not as a preview. The
    // terrain's address travels as the callback's user value and is cast back in
    // SetCloudTexturePan, so the terrain must outlive the engine decal's use of it.
    if (row.m_BlendsWithClouds && !(isPreview && terrainLayer == V_TERRAIN_LAYER_BOTTOM))
    {
        engineDecal.m_pTexCoordGenerators[1] = V_Decal::TerrainChannelTextureCoordinates;
        engineDecal.m_pPreBuildCallback = SetCloudTexturePan;
        engineDecal.m_CallbackUserValues[V_DECAL_CALLBACK_PRE_BUILD] = reinterpret_cast<uintptr_t>(&terrain);
        engineDecal.SetStageTextureHandle(doc.m_LevelSystem.GetCloudTexture(terrainLayer), 1);
    }
    engineDecal.m_StartTime = 0;
    engineDecal.m_FadeInDelay = 0;
    engineDecal.m_FadeInDuration = 0;
    engineDecal.m_FadeOutStart = V_DECAL_NEVER;
    engineDecal.m_SizeChangeDelay = 0;
    engineDecal.m_SizeChangeDuration = 0;
    // Negative sizes in the row become 0: a width of -2 gives 0, while 3 stays 3.
    engineDecal.SetStartHeight(std::max(row.m_StartHeight, 0.0f), 0.0f);
    engineDecal.SetStartWidth(std::max(row.m_StartWidth, 0.0f), 0.0f);
    engineDecal.SetEndHeight(std::max(row.m_EndHeight, 0.0f), 0.0f);
    engineDecal.SetEndWidth(std::max(row.m_EndWidth, 0.0f), 0.0f);
    engineDecal.m_Priority = static_cast<int32_t>(row.m_Priority);
    engineDecal.m_BlendsWithTerrainDiffuse = row.m_BlendsWithTerrainDiffuse;
    engineDecal.m_MayLieOverWater = row.m_CanPlacementBeOnWater;
    engineDecal.m_IsMature = row.m_IsMature;
}

// A handle the manager no longer knows is ignored. The material has to be destroyed before
// RemoveDecal, since its handle is read from the engine decal; one loaded from a resource is
// recognised by m_hLoadedMaterial and left alone.
void Editor_DecalManager::ReturnEngineDecal(V_DecalManager& manager, HVDECAL hDecal)
{
    V_Decal* pEngineDecal = manager.GetDecal(hDecal);
    if (pEngineDecal == nullptr)
        return;
    // A material of the decal's own is not released with the decal.
    if (pEngineDecal->m_hLoadedMaterial == nullptr && pEngineDecal->m_hMaterial != nullptr)
        V_MaterialManager::DestroyMaterial(pEngineDecal->m_hMaterial);
    manager.RemoveDecal(hDecal);
}

void Editor_DecalManager::SetCloudTexturePan(V_Decal* pDecal, uintptr_t terrain)
{
    const auto* pTerrain = reinterpret_cast<const V_Terrain*>(terrain);
    if (pDecal == nullptr || pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The pan is read from the terrain's first draw pass; a terrain without passes ends in the
    // assertion below.
    const V_Material* pTerrainMaterial =
        pTerrain->GetNumDrawPasses() != 0 ? V_MaterialManager::GetMaterial(pTerrain->GetDrawPass(0)) : nullptr;
    if (pTerrainMaterial == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTerrainMaterial", V_THIS_FILE, __LINE__, u"");
        return;
    }
    float u = 0.0f;
    float v = 0.0f;
    pTerrainMaterial->GetTexturePan(1, u, v);
    // The pan goes to the working material that V_Decal hands out, not to pDecal, which is only
    // tested for null. Stages 0 and 1 take coordinate sets 0 and 1, matching the two generators
    // set in FillFromRow.
    V_Material& working = V_Decal::GetWorkingMaterial();
    working.SetTexCoordIndex(0, 0);
    working.SetTexCoordIndex(1, 1);
    working.SetTexturePan(1, u, v);
}
