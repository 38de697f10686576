/*
 * Owns the camera boundaries of a document and keeps three roles consistent: one selected boundary
 * overall, and one active and one default boundary for a layer. The boundaries sit in one list
 * sorted by id, which FindBoundary searches, while the roles are held as plain pointers and ids
 * beside it. OnOpen must supply the document before boundaries can be added, because ids and used
 * names come from there. Deletions go through Destroy, which clears the selected and active
 * pointers before the memory is freed.
 */
#include "editor/cameras/Editor_CameraBoundaryManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
constexpr uint32_t kCameraBoundaryListSize = 128;
}

void Editor_CameraBoundary::Clear()
{
    m_ID = -1;
    m_Name.Clear();
    m_TerrainLayer = V_TERRAIN_LAYER_INVALID;
    m_IsDefault = false;
    m_StoredMiniMapImage.clear();
}

void Editor_CameraBoundaryManager::Init()
{
    Free();
    m_pDoc = nullptr;
}

bool Editor_CameraBoundaryManager::OnOpen(CMedDoc* pDoc)
{
    // A repeated call reports success but keeps the document and the boundaries of the first one.
    if (m_IsInitialised)
        return true;
    m_pDoc = pDoc;
    m_Boundaries.Reset(kCameraBoundaryListSize, kCameraBoundaryListSize);
    m_IsInitialised = true;
    return true;
}

void Editor_CameraBoundaryManager::Clear()
{
    while (Editor_CameraBoundary* pBoundary = m_Boundaries.RemoveHead())
        Destroy(pBoundary);
    m_pSelectedBoundary = nullptr;
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        m_pActiveBoundary[layer] = nullptr;
        m_DefaultBoundaryID[layer] = -1;
    }
    m_pDoc = nullptr;
}

void Editor_CameraBoundaryManager::Free()
{
    // Boundaries can still be listed while the flag is off, for instance after SetUninitialised,
    // so the other branch deletes them too. Turning the flag off here lets the next OnOpen take a
    // document.
    if (m_IsInitialised)
    {
        m_IsInitialised = false;
        Clear();
    }
    else
        while (Editor_CameraBoundary* pBoundary = m_Boundaries.RemoveHead())
            Destroy(pBoundary);
    m_Boundaries.FreeAll();
}

void Editor_CameraBoundaryManager::CreateDefaults()
{
    if (!m_pDoc)
        return;
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        // A layer without editor terrain gets no boundary. With terrain on both layers, the
        // boundary of layer 1 ends up selected, because AddBoundary selects the one it has just
        // made.
        if (m_pDoc->m_TerrainManager.GetEditorTerrain(layer) == nullptr)
            continue;
        Editor_CameraBoundary* pNewBoundary = AddBoundary(DefaultName(layer), layer);
        if (!pNewBoundary)
        {
            V_Assert::RaiseAndBreak(u"pNewBoundary", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        SetActiveBoundary(pNewBoundary);
    }
}

Editor_CameraBoundary* Editor_CameraBoundaryManager::AddBoundary(const V_String& name, uint32_t terrainLayer)
{
    if (!CheckLayer(terrainLayer, u"terrainLayer != V_TERRAIN_LAYER_INVALID",
                    u"terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP", __LINE__) ||
        !m_pDoc)
        return nullptr;
    Editor_CameraBoundary* pBoundary = V_NewObject<Editor_CameraBoundary>(V_THIS_FILE, __LINE__);
    if (!pBoundary)
    {
        V_Assert::RaiseAndBreak(u"pBoundary", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    // The counter holds the last id handed out, so a value of 41 gives this boundary 42. The id
    // must be set before InsertSorted, which orders the list by it.
    pBoundary->SetID(static_cast<int32_t>(++m_pDoc->m_NextGUID));
    pBoundary->SetName(name);
    m_pDoc->m_UsedNames.Add(name, false);
    m_Boundaries.InsertSorted(pBoundary, true);
    m_pSelectedBoundary = pBoundary;
    pBoundary->m_TerrainLayer = terrainLayer;
    // SetDefaultBoundary looks the boundary up in the list and reads its layer, so both the
    // insertion and m_TerrainLayer have to come before this call.
    if (m_DefaultBoundaryID[terrainLayer] == -1)
        SetDefaultBoundary(pBoundary->GetID());
    SetActiveBoundary(pBoundary);
    return pBoundary;
}

void Editor_CameraBoundaryManager::DeleteBoundary(int32_t id)
{
    Editor_CameraBoundary* pDeleted = FindBoundary(id);
    if (!pDeleted)
        return;
    // Taken out of the list first, so that FindFirstInLayer below cannot pick the boundary being
    // deleted. Its name is released early too: when the last boundary of layer 0 was called
    // "Default 0", its replacement takes the same name.
    m_Boundaries.RemovePtr(pDeleted);
    if (m_pDoc)
        m_pDoc->m_UsedNames.Remove(pDeleted->GetName());
    const uint32_t layer = pDeleted->m_TerrainLayer;
    // Without a valid layer there is no array slot to hand a role over from, so the boundary is
    // just deleted.
    if (!CheckLayer(layer, u"itemToDeleteTerrainLayer != V_TERRAIN_LAYER_INVALID",
                    u"itemToDeleteTerrainLayer < MAX_TERRAIN_LEVELS_PER_MAP", __LINE__))
    {
        if (m_pSelectedBoundary == pDeleted)
            m_pSelectedBoundary = nullptr;
        Destroy(pDeleted);
        return;
    }
    const bool wasSelected = m_pSelectedBoundary == pDeleted;
    const bool wasActive = m_pActiveBoundary[layer] == pDeleted;
    const bool wasDefault = pDeleted->m_IsDefault;
    // Only the roles the boundary held are moved. If boundary 7 is selected and default on layer 0
    // while 9 is active there, and 9 is the first one left, then 9 becomes selected and default
    // and its active role is not touched.
    if (wasSelected || wasActive || wasDefault)
    {
        if (wasActive)
            m_pActiveBoundary[layer] = nullptr;
        // The value -1 is what makes AddBoundary turn a replacement boundary into the layer's
        // default.
        if (wasDefault)
            m_DefaultBoundaryID[layer] = -1;
        // A new boundary of an emptied layer becomes selected, active and default by being added.
        Editor_CameraBoundary* pFirstBoundaryInLayer = FindFirstInLayer(layer);
        if (!pFirstBoundaryInLayer)
        {
            pFirstBoundaryInLayer = AddBoundary(DefaultName(layer), layer);
            if (!pFirstBoundaryInLayer)
                V_Assert::RaiseAndBreak(u"pFirstBoundaryInLayer", V_THIS_FILE, __LINE__, u"");
        }
        if (pFirstBoundaryInLayer)
        {
            if (wasSelected)
                m_pSelectedBoundary = pFirstBoundaryInLayer;
            if (wasActive)
                m_pActiveBoundary[layer] = pFirstBoundaryInLayer;
            if (wasDefault)
            {
                pFirstBoundaryInLayer->m_IsDefault = true;
                m_DefaultBoundaryID[layer] = pFirstBoundaryInLayer->GetID();
            }
        }
        else if (wasSelected)
            m_pSelectedBoundary = nullptr;
    }
    // Destroyed last, when the roles already point to the successor, so Destroy does not clear
    // them again.
    Destroy(pDeleted);
}

void Editor_CameraBoundaryManager::DeleteLayer(uint32_t terrainLayer)
{
    if (!CheckLayer(terrainLayer, u"terrainLayer != V_TERRAIN_LAYER_INVALID",
                    u"terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP", __LINE__))
        return;
    V_PointerList<Editor_CameraBoundary>::Node* hNode = m_Boundaries.GetHeadNode();
    while (hNode)
    {
        // Read before RemoveAt takes the node out of the list.
        V_PointerList<Editor_CameraBoundary>::Node* hNext = hNode->next;
        Editor_CameraBoundary* pBoundary = hNode->element;
        if (pBoundary->m_TerrainLayer == terrainLayer)
        {
            m_Boundaries.RemoveAt(hNode);
            if (m_pDoc)
                m_pDoc->m_UsedNames.Remove(pBoundary->GetName());
            if (m_pSelectedBoundary == pBoundary)
                m_pSelectedBoundary = nullptr;
            Destroy(pBoundary);
        }
        hNode = hNext;
    }
    // Unlike DeleteBoundary, no replacement is made: the layer is left without an active or
    // default boundary until the next AddBoundary on it.
    m_pActiveBoundary[terrainLayer] = nullptr;
    m_DefaultBoundaryID[terrainLayer] = -1;
}

Editor_CameraBoundary* Editor_CameraBoundaryManager::FindBoundary(int32_t id) const
{
    // A temporary boundary serves as the search key; the comparison operators look at the id
    // alone, so no other field matters. The search relies on the list staying in id order, so the
    // id of a listed boundary must not be changed.
    Editor_CameraBoundary key;
    key.SetID(id);
    V_PointerList<Editor_CameraBoundary>::Node* hFound = nullptr;
    return m_Boundaries.FindSorted(&key, true, hFound) && hFound ? hFound->element : nullptr;
}

Editor_CameraBoundary* Editor_CameraBoundaryManager::FindFirstInLayer(uint32_t terrainLayer) const
{
    for (auto* hNode = m_Boundaries.GetHeadNode(); hNode; hNode = hNode->next)
        if (hNode->element->m_TerrainLayer == terrainLayer)
            return hNode->element;
    return nullptr;
}

Editor_CameraBoundary* Editor_CameraBoundaryManager::GetActiveBoundary(uint32_t terrainLayer) const
{
    // An out-of-range layer quietly gives null here, while the calls that change something raise
    // an assertion through CheckLayer.
    return terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP ? m_pActiveBoundary[terrainLayer] : nullptr;
}

void Editor_CameraBoundaryManager::SetActiveBoundary(Editor_CameraBoundary* pBoundary)
{
    if (!pBoundary || !CheckLayer(pBoundary->m_TerrainLayer, u"terrainLayer != V_TERRAIN_LAYER_INVALID",
                                  u"terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP", __LINE__))
        return;
    m_pActiveBoundary[pBoundary->m_TerrainLayer] = pBoundary;
}

Editor_CameraBoundary* Editor_CameraBoundaryManager::SetDefaultBoundary(int32_t id)
{
    Editor_CameraBoundary* pNewDefaultBoundary = FindBoundary(id);
    if (!pNewDefaultBoundary)
    {
        V_Assert::RaiseAndBreak(u"pNewDefaultBoundary", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    const uint32_t layer = pNewDefaultBoundary->m_TerrainLayer;
    if (!CheckLayer(layer, u"terrainLayer != V_TERRAIN_LAYER_INVALID", u"terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP",
                    __LINE__))
        return nullptr;
    Editor_CameraBoundary* pPrevious = FindBoundary(m_DefaultBoundaryID[layer]);
    // The old flag is cleared before the new one is set. When id is already the default, both
    // pointers are the same boundary, and the reverse order would leave it without its flag.
    if (pPrevious)
        pPrevious->m_IsDefault = false;
    pNewDefaultBoundary->m_IsDefault = true;
    m_DefaultBoundaryID[layer] = id;
    return pPrevious;
}

int32_t Editor_CameraBoundaryManager::GetDefaultBoundaryID(uint32_t terrainLayer) const
{
    return terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP ? m_DefaultBoundaryID[terrainLayer] : -1;
}

bool Editor_CameraBoundaryManager::CheckLayer(uint32_t terrainLayer, const char16_t* invalidText,
                                              const char16_t* rangeText, int32_t line)
{
    // Tested before the range, so that an unset layer is reported with its own text. The line is
    // passed in, so the assertion names the caller's line and not this one.
    if (terrainLayer == V_TERRAIN_LAYER_INVALID)
    {
        V_Assert::RaiseAndBreak(invalidText, V_THIS_FILE, line, u"");
        return false;
    }
    if (terrainLayer >= MAX_TERRAIN_LEVELS_PER_MAP)
    {
        V_Assert::RaiseAndBreak(rangeText, V_THIS_FILE, line, u"");
        return false;
    }
    return true;
}

V_String Editor_CameraBoundaryManager::DefaultName(uint32_t terrainLayer)
{
    V_String name;
    name.Format(u"Default %u", terrainLayer);
    return name;
}

void Editor_CameraBoundaryManager::Destroy(Editor_CameraBoundary* pBoundary)
{
    if (m_pSelectedBoundary == pBoundary)
        m_pSelectedBoundary = nullptr;
    // The slots are searched instead of indexed by the boundary's layer, which also works for a
    // boundary whose layer is out of range. Default ids are left alone here; DeleteBoundary,
    // DeleteLayer and Clear reset them.
    for (Editor_CameraBoundary*& pActive : m_pActiveBoundary)
        if (pActive == pBoundary)
            pActive = nullptr;
    V_DeleteObject(pBoundary);
}
