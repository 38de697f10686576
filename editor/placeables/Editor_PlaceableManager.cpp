/*
 * Holds the placed items of one kind in four pointer lists: m_Items owns the objects, while the
 * selected, visible and copied lists point at the same ones. AddItem files an item by GUID, the
 * GUID lookups rely on that order, and removal must clear an item from every list before it is
 * deleted. Picking, drawing and box selection walk the visible list, which this code empties and
 * reads but does not fill. Selection passes through the helpers that keep each item's selected
 * flag in step with the list. Initialize supplies the document, whose current terrain layer
 * decides which items can be drawn, hovered or box-selected.
 */
#include "editor/placeables/Editor_PlaceableManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/PlaceableGUIDList.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/files/V_LogFile.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr uint32_t kPlaceableListBlockSize = 128;
// Radius of the sphere around an item's position that SelectInFrustum tests, so the item's real
// size plays no part there.
constexpr float kPlaceableSelectRadius = 1.0f;
} // namespace

Editor_PlaceableManager::Editor_PlaceableManager()
{
    for (V_PointerList<Editor_Placeable>* list : {&m_Items, &m_SelectedItems, &m_VisibleItems, &m_CopiedItems})
        list->Init(kPlaceableListBlockSize, kPlaceableListBlockSize);
}

Editor_PlaceableManager::~Editor_PlaceableManager()
{
    // Virtual calls no longer reach a derived class during destruction, so the qualified name
    // spells out which RemoveAll runs. After Shutdown the flag is already 0 and the items are
    // gone.
    if (m_IsInitialized)
        Editor_PlaceableManager::RemoveAll();
    for (V_PointerList<Editor_Placeable>* list : {&m_Items, &m_SelectedItems, &m_VisibleItems, &m_CopiedItems})
        list->FreeAll();
}

bool Editor_PlaceableManager::Initialize(CMedDoc* pDoc)
{
    if (m_IsInitialized)
        return true;
    m_pDoc = pDoc;
    m_IsInitialized = 1;
    for (V_PointerList<Editor_Placeable>* list : {&m_Items, &m_SelectedItems, &m_VisibleItems, &m_CopiedItems})
        list->RemoveAll();
    m_pHoveredItem = nullptr;
    m_pLastCreatedItem = nullptr;
    m_KindValue = 0xFFFFFFFFu;
    return true;
}

bool Editor_PlaceableManager::Shutdown()
{
    if (!m_IsInitialized)
        return false;
    m_IsInitialized = 0;
    // Called virtually, so a kind's own override runs here, unlike in the destructor.
    RemoveAll();
    m_pLastCreatedItem = nullptr;
    // RemoveAll leaves this value alone, so it is reset here.
    m_KindValue = 0xFFFFFFFFu;
    return true;
}

void Editor_PlaceableManager::RemoveAll()
{
    // The loop stops at the first null that RemoveHead returns, which works because AddItem never
    // files a null item.
    while (Editor_Placeable* pItem = m_Items.RemoveHead())
        V_DeleteObject(pItem);
    // These lists do not own their items; they are emptied because their pointers now refer to
    // deleted objects.
    m_VisibleItems.RemoveAll();
    m_SelectedItems.RemoveAll();
    m_CopiedItems.RemoveAll();
    m_pHoveredItem = nullptr;
    m_pLastCreatedItem = nullptr;
}

void Editor_PlaceableManager::DeleteAllOnLayer(uint32_t terrainLayer)
{
    Node* node = m_Items.GetHeadNode();
    while (node != nullptr)
    {
        // Read the successor first, because DeleteItem takes the item out of m_Items and its node
        // with it.
        Node* next = node->next;
        if (node->element->GetTerrainLayer() == terrainLayer)
            DeleteItem(node->element);
        node = next;
    }
}

void Editor_PlaceableManager::DrawItems()
{
    for (Node* node = m_VisibleItems.GetHeadNode(); node; node = node->next)
        if (IsOnCurrentLayer(node->element))
            node->element->Draw();
}

void Editor_PlaceableManager::AddItem(Editor_Placeable* pItem)
{
    V_ASSERT(pItem);
    if (pItem == nullptr)
        return;
    // Lookups by GUID depend on this order, so an item's GUID must not change while it is listed.
    m_Items.InsertSorted(pItem, true);
    // Without a level the document has no culler yet; the item joins when the level's culler is built.
    V_VisibilityCuller* pCuller = m_pDoc != nullptr ? &m_pDoc->m_VisibilityCuller : nullptr;
    // An item that already has a culler is not added a second time.
    if (pCuller != nullptr && pCuller->IsInitialised() && pItem->GetCuller() == nullptr)
        pItem->AddToCuller(pCuller);
}

// Ownership passes to the caller, who must delete the item or file it again. m_pLastCreatedItem is
// not touched here, and the item's selected flag stays as it was, since the node is unlinked
// directly rather than through DeselectItem.
Editor_Placeable* Editor_PlaceableManager::RemoveItem(uint32_t guid)
{
    Node* node = FindSortedNode(m_Items, guid);
    if (node == nullptr)
        return nullptr;
    Editor_Placeable* pItem = node->element;
    m_Items.RemoveAt(node);
    pItem->RemoveFromCuller();
    // By pointer: another item may share the GUID.
    for (V_PointerList<Editor_Placeable>* list : {&m_VisibleItems, &m_SelectedItems, &m_CopiedItems})
        if (Node* found = list->FindPtr(pItem))
            list->RemoveAt(found);
    if (m_pHoveredItem == pItem)
        m_pHoveredItem = nullptr;
    return pItem;
}

void Editor_PlaceableManager::DeleteNamedItem(Editor_Placeable* pItem)
{
    if (m_pDoc != nullptr)
    {
        // The name has to be read while the item still exists, and it is released so that the
        // document's pool no longer counts it as used.
        V_String name;
        pItem->GetName(name);
        m_pDoc->m_UsedNames.Remove(name);
    }
    RemoveItem(pItem->GetGUID());
    if (m_pLastCreatedItem == pItem)
        m_pLastCreatedItem = nullptr;
    V_DeleteObject(pItem);
}

void Editor_PlaceableManager::OffsetLayerHeight(uint32_t terrainLayer, float delta)
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        Editor_Placeable* pItem = node->element;
        if (pItem->GetTerrainLayer() != terrainLayer)
            continue;
        V_Vector position = pItem->GetPosition();
        // The delta is subtracted: with an old base of 10 and a new one of 4 the delta is 6, and
        // an item at z 12 moves to 6, still 2 above the base.
        position.z -= delta;
        pItem->SetPosition(position);
    }
}

Editor_Placeable* Editor_PlaceableManager::FindItem(uint32_t guid) const
{
    Node* node = FindSortedNode(m_Items, guid);
    return node != nullptr ? node->element : nullptr;
}

void Editor_PlaceableManager::SelectItem(Editor_Placeable* pItem)
{
    SelectPlaceable(m_SelectedItems, pItem);
}

void Editor_PlaceableManager::DeselectItem(Editor_Placeable* pItem)
{
    DeselectPlaceable(m_SelectedItems, pItem);
}

void Editor_PlaceableManager::ClearSelection()
{
    ClearPlaceableSelection(m_SelectedItems);
}

// Makes one pass over the visible list, keeping the best hit so far highlighted and clearing the
// highlight of whichever item loses. Items of another layer are skipped before any highlight
// change. With no hit the hovered item ends up null.
Editor_Placeable* Editor_PlaceableManager::PickClosest(const V_Vector& start, const V_Vector& end)
{
    m_pHoveredItem = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    // Kinds that test rays expect a direction in the second argument. From a start of (0, 0, 10)
    // to an end of (0, 0, -90) they receive (0, 0, -100); the others receive the end point itself.
    const V_Vector hitEnd = ItemsTestRays() ? end - start : end;
    for (Node* node = m_VisibleItems.GetHeadNode(); node; node = node->next)
    {
        Editor_Placeable* pItem = node->element;
        if (!IsOnCurrentLayer(pItem))
            continue;
        if (pItem->IsLocked() || !pItem->IntersectsSegment(start, hitEnd))
        {
            pItem->SetHighlighted(false);
            continue;
        }
        const float distance = (pItem->GetPosition() - start).Magnitude();
        // The strict comparison keeps the earlier item when two distances are equal.
        if (m_pHoveredItem == nullptr || distance < bestDistance)
        {
            if (m_pHoveredItem != nullptr)
                m_pHoveredItem->SetHighlighted(false);
            m_pHoveredItem = pItem;
            pItem->SetHighlighted(true);
            bestDistance = distance;
        }
        else
            pItem->SetHighlighted(false);
    }
    return m_pHoveredItem;
}

// Reads the hovered item left by the last PickClosest, so the hover pick should run before the
// click. A plain click that hits nothing still clears the selection, unless the hovered item is
// selected.
bool Editor_PlaceableManager::SelectAt(const V_Vector& start, const V_Vector& end, bool add, bool toggle)
{
    // A click on an already selected item keeps the selection, so that the selection can be dragged.
    if (!add && !toggle && !(m_pHoveredItem != nullptr && m_pHoveredItem->IsSelected()))
        ClearSelection();
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        Editor_Placeable* pItem = node->element;
        if (!pItem->IntersectsSegment(start, end))
            continue;
        // Toggling removes an item that is already selected; in every other case SelectItem runs,
        // which does nothing for an item already in the selection.
        if (toggle && pItem->IsSelected())
            DeselectItem(pItem);
        else
            SelectItem(pItem);
        return true;
    }
    return false;
}

void Editor_PlaceableManager::SelectInFrustum(const RECT& rect)
{
    V_Frustum frustum;
    V_Rasterizer::GetSelectionFrustum(rect, frustum);
    for (Node* node = m_VisibleItems.GetHeadNode(); node; node = node->next)
    {
        Editor_Placeable* pItem = node->element;
        // Deselecting first makes the rectangle replace the earlier state: a visible item outside
        // it, or on another layer, ends up unselected.
        DeselectItem(pItem);
        if (IsOnCurrentLayer(pItem) && frustum.IntersectsSphere(pItem->GetPosition(), kPlaceableSelectRadius))
            SelectItem(pItem);
    }
}

void Editor_PlaceableManager::SelectMeetingInRect(const RECT& rect, bool additive, ItemMeetsFrustum meets)
{
    if (m_pDoc == nullptr)
        return;
    V_Frustum frustum;
    V_Rasterizer::GetSelectionFrustum(rect, frustum);
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    for (Node* node = m_VisibleItems.GetHeadNode(); node; node = node->next)
    {
        Editor_Placeable* pItem = node->element;
        if (pItem->IsLocked() || !IsOnCurrentLayer(pItem))
            continue;
        // Changes go through the document's hub rather than this manager's own SelectItem. When
        // adding, an item that misses the rectangle is left as it is.
        if (meets(*pItem, frustum))
            hub.SelectItem(pItem);
        else if (!additive)
            hub.DeselectItem(pItem);
    }
}

void Editor_PlaceableManager::DropAllToTerrain()
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        Editor_Placeable* pItem = node->element;
        const V_Terrain* pTerrain = pItem->GetGroundTerrain();
        if (pTerrain == nullptr)
            continue;
        V_Vector position = pItem->GetPosition();
        const float seatHeight = pItem->GetSeatHeight(*pTerrain);
        // Skips the SetPosition call for an item that already stands at its seat height.
        if (Editor_Placeable::IsSeatedAt(position.z, seatHeight))
            continue;
        position.z = seatHeight;
        pItem->SetPosition(position);
    }
}

void Editor_PlaceableManager::CollectNames(V_Pool<V_String>& pool) const
{
    V_String name;
    for (const Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        node->element->GetName(name);
        pool.Add(name, false);
    }
}

void Editor_PlaceableManager::CopySelection()
{
    // The copied list holds pointers to the live items, not duplicates, which is why RemoveItem
    // also takes a removed item out of it.
    m_CopiedItems.RemoveAll();
    for (Node* node = m_SelectedItems.GetHeadNode(); node; node = node->next)
        if (m_CopiedItems.FindPtr(node->element) == nullptr)
            m_CopiedItems.AddTail(node->element);
}

void Editor_PlaceableManager::GetListCenter(V_Vector& center) const
{
    GetItemsCenter(m_CopiedItems, center);
}

void Editor_PlaceableManager::GetItemsCenter(const V_PointerList<Editor_Placeable>& items, V_Vector& center)
{
    const Node* node = items.GetHeadNode();
    if (node == nullptr)
        return;
    // The first item seeds both extremes, so coordinates of any sign work. The result is the
    // middle of the extent, not the average: x values of 10, 20 and 90 give 50, not 40.
    float minX = node->element->GetPosition().x, maxX = minX;
    float minY = node->element->GetPosition().y, maxY = minY;
    for (; node; node = node->next)
    {
        const V_Vector& position = node->element->GetPosition();
        minX = std::min(minX, position.x);
        maxX = std::max(maxX, position.x);
        minY = std::min(minY, position.y);
        maxY = std::max(maxY, position.y);
    }
    center.Set((minX + maxX) / 2.0f, (minY + maxY) / 2.0f, 0.0f);
}

void Editor_PlaceableManager::WriteStatsBlock(V_LogFile& log, const char16_t* title,
                                              const std::vector<PlaceableStatsRow>& rows,
                                              const char16_t* rangeText) const
{
    std::vector<uint32_t> counts(rows.size(), 0);
    // Without the type table there is nothing to count against.
    for (const Node* node = rows.empty() ? nullptr : m_Items.GetHeadNode(); node; node = node->next)
    {
        const uint32_t typeIndex = node->element->GetTypeIndex();
        // Guards the index into counts: with three rows, indices 0 to 2 are counted and 3 raises
        // the assertion instead.
        if (typeIndex >= rows.size())
            V_Assert::RaiseAndBreak(rangeText, V_THIS_FILE, __LINE__, u"");
        else
            ++counts[typeIndex];
    }
    WriteStatsLines(log, title, rows, counts);
}

// Counts are matched to rows by index, so counts needs at least as many entries as rows. Skipped
// rows still use up their index.
void Editor_PlaceableManager::WriteStatsLines(V_LogFile& log, const char16_t* title,
                                              const std::vector<PlaceableStatsRow>& rows,
                                              const std::vector<uint32_t>& counts)
{
    V_String line;
    line = title;
    log.WriteLine(line);
    line = u"----------------------------------------";
    log.WriteLine(line);
    for (uint32_t row = 0; row < rows.size(); ++row)
    {
        if (!rows[row].m_IsPresent || rows[row].m_pEnumName == nullptr)
            continue;
        line.SetUnsigned(counts[row]);
        line.AppendWide(u" ");
        line.Append(*rows[row].m_pEnumName);
        log.WriteLine(line);
    }
    log.WriteNewLine();
}

Editor_PlaceableManager::Node* Editor_PlaceableManager::FindSortedNode(const V_PointerList<Editor_Placeable>& list,
                                                                       uint32_t guid)
{
    // The list search compares whole placeables, so a temporary one carrying just the wanted GUID
    // serves as the key.
    Editor_Placeable key;
    key.SetGUID(guid);
    Node* found = nullptr;
    return list.FindSorted(&key, true, found) ? found : nullptr;
}

bool Editor_PlaceableManager::IsOnCurrentLayer(const Editor_Placeable* pItem) const
{
    // Without a document no item counts as being on the current layer, so drawing and picking find
    // nothing.
    return m_pDoc != nullptr && pItem->GetTerrainLayer() == m_pDoc->m_CurrentTerrainLayer;
}

const V_Terrain* Editor_PlaceableManager::GetPasteTerrain(CMedDoc& doc)
{
    const Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(doc.m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    const V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
        V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
    return pTerrain;
}

V_Vector Editor_PlaceableManager::GetPastePosition(const V_Terrain& terrain, const V_Vector& position,
                                                   const V_Vector& center, const V_Vector& pickPoint)
{
    // Holding the limit at 0 or more keeps the clamp range valid on ground less than one unit
    // wide; std::clamp needs its low bound not above its high one.
    const float maxX = std::max(terrain.GetWorldWidth() - 1.0f, 0.0f);
    const float maxY = std::max(terrain.GetWorldDepth() - 1.0f, 0.0f);
    V_Vector pasted = position;
    // Keeps the item's offset from the copied centre: position 110, centre 100 and pick point 5
    // give 15, while position 90 gives -5, which is clamped to 0.
    pasted.x = std::clamp(position.x - center.x + pickPoint.x, 0.0f, maxX);
    pasted.y = std::clamp(position.y - center.y + pickPoint.y, 0.0f, maxY);
    // Sampled after clamping, so the height belongs to the spot where the item really lands; the
    // original z is dropped.
    pasted.z = terrain.GetNearestVertexHeight(pasted.x, pasted.y);
    return pasted;
}

V_Vector Editor_PlaceableManager::GetEyePosition()
{
    V_Vector eye, target, up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    return eye;
}
