/*
 * Loads the table of effect types and creates, previews, selects, shows and deletes the effects
 * placed from it. The row number is the common key: it indexes the type records and the tree items
 * and is also the ID under which effect data is acquired. Placed effects run in the document's
 * effect manager, while the single preview may run in another one and is not filed among the
 * items. In both cases the reference to the effect data is released here only if no engine effect
 * could be made, and otherwise goes with the engine effect.
 */
#include "editor/objects/Editor_EffectManager.h"

#include "V_Effects/V_EffectManager.h"
#include "editor/database/MedTableLoader.h"
#include "editor/document/CMedDoc.h"

#include "V_Effects/V_Effect.h"
#include "V_Effects/data/V_EffectData.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "win32/Win32Time.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <iterator>

// The world callbacks are installed only once the table has loaded; a failed load returns before
// that step.
bool Editor_EffectManager::Initialize(CMedDoc* pDoc)
{
    Editor_PlaceableManager::Initialize(pDoc);
    if (!LoadEffectTable())
        return false;
    InstallWorldCallbacks();
    return true;
}

// RemoveAll has to run before the base class shuts down, since it still needs the document and the
// item list. It reads handles and not type records, so the tables can be cleared ahead of it. A
// manager that is not initialized returns false and is left untouched.
bool Editor_EffectManager::Shutdown()
{
    if (!m_IsInitialized)
        return false;
    m_EffectData.clear();
    m_TreeItems.clear();
    RemoveAll();
    return Editor_PlaceableManager::Shutdown();
}

bool Editor_EffectManager::LoadEffectTable()
{
    // The order of these entries is a contract with the row function below, which reads the values
    // by position: value[0] is the name and value[5] the largest scale. A column added or moved
    // here must be changed there too.
    static const MedColumn columns[] = {{u"Name", u"nameColumnIndex != V_MAX_ULONG"},
                                        {u"Filename", u"fileNameColumnIndex != V_MAX_ULONG"},
                                        {u"EditorPlaceable", u"editorPlaceableColumnIndex != V_MAX_ULONG"},
                                        {u"IsMature", u"matureColumnIndex != V_MAX_ULONG"},
                                        {u"Editor_ScaleMin", u"minScaleColumnIndex != V_MAX_ULONG"},
                                        {u"Editor_ScaleMax", u"maxScaleColumnIndex != V_MAX_ULONG"}};
    static const MedTableLoad load{.m_Table = u"Effects",
                                   .m_TableAssertion = u"effectsTableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorEffectData",
                                   .m_EntryAssertion = u"entryID < m_NumEditorEffectDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__,
                                   .m_FailsWithoutCount = true,
                                   .m_NeedsEveryColumn = true};
    m_TreeItems.clear();
    const bool loaded = MedTableLoader::Load(load, m_EffectData,
                                             [](EditorEffectData& record, const MedTableLoader::Row& row)
                                             {
                                                 const V_String* value = row.m_pColumns;
                                                 // Marks the record as filled from a table row;
                                                 // WriteStats passes the flag on for each row.
                                                 record.m_IsPresent = true;
                                                 record.m_Name = value[0];
                                                 record.m_EnumName = row.m_EnumName;
                                                 record.m_FileName = value[1];
                                                 record.m_IsEditorPlaceable = MedToSignedFlag(value[2]);
                                                 record.m_IsMature = MedToSignedFlag(value[3]);
                                                 record.m_ScaleMin = MedToFloat(value[4]);
                                                 record.m_ScaleMax = MedToFloat(value[5]);
                                             });
    // Sized from the records whatever the load returned, so both arrays always have the same
    // length and a row number fits either. Rows that are not present get a key as well, which
    // keeps the numbering unbroken.
    m_TreeItems.resize(m_EffectData.size());
    for (uint32_t row = 0; row < m_TreeItems.size(); ++row)
        m_TreeItems[row] = {PLACEABLE_OBJECT_TYPE_EFFECT, row};
    return loaded;
}

// Only the range is checked, so a row inside the table that is not present still yields its
// record. The pointer leads into the vector and must not be kept across a reload or Shutdown.
const EditorEffectData* Editor_EffectManager::GetEffectData(uint32_t effectIndex) const
{
    if (effectIndex >= m_EffectData.size())
    {
        V_Assert::RaiseAndBreak(u"effectIndex < m_NumEditorEffectDatas", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    return &m_EffectData[effectIndex];
}

// Unlike GetEffectData, a row past the end is answered with null and no assertion.
const EditorObjectKey* Editor_EffectManager::GetTreeItem(uint32_t row) const
{
    return row < m_TreeItems.size() ? &m_TreeItems[row] : nullptr;
}

void Editor_EffectManager::WriteStats(V_LogFile& log) const
{
    std::vector<PlaceableStatsRow> rows(m_EffectData.size());
    // Rows that are not present are passed along with their flag instead of being left out, so
    // that the position in this list remains the row number. The name pointers refer to
    // m_EffectData and are needed only during this call.
    for (uint32_t row = 0; row < m_EffectData.size(); ++row)
        rows[row] = {m_EffectData[row].m_IsPresent, &m_EffectData[row].m_EnumName};
    WriteStatsBlock(log, u"Effects", rows, u"itemIndex < m_NumEditorEffectDatas");
}

void Editor_EffectManager::RemoveAll()
{
    for (auto* node = m_Items.GetHeadNode(); node; node = node->next)
        ReleaseEngineEffect(*static_cast<Editor_Effect*>(node->element));
    // The preview is not in m_Items, so the loop above does not reach it.
    ReleaseTempEffect();
    Editor_PlaceableManager::RemoveAll();
}

// CreateEffect files the new effect itself, so the caller must not add it a second time.
Editor_Placeable* Editor_EffectManager::CreateItem(uint32_t typeIndex, uint32_t guid)
{
    return CreateEffect(typeIndex, guid);
}

namespace
{
// A new editor effect of the row, not yet with an engine effect.
Editor_Effect* MakeEffect(uint32_t typeIndex, uint32_t guid)
{
    auto* pEffect = V_NewObject<Editor_Effect>(V_THIS_FILE, __LINE__);
    pEffect->SetGUID(guid);
    pEffect->SetPlaceableType(PLACEABLE_OBJECT_TYPE_EFFECT);
    pEffect->SetTypeIndex(typeIndex);
    pEffect->m_EffectIndex = static_cast<int32_t>(typeIndex);
    pEffect->m_SecondEffectIndex = static_cast<int32_t>(typeIndex);
    return pEffect;
}

// Effects closer than this to one another on a layer would be one blur.
constexpr float kMinEffectSpacing = 2.0f;
// Matches the radius of the wire sphere that the effect's handle is drawn with.
constexpr float kEffectSelectRadius = 1.0f;
// The preview is no placed item.
constexpr uint32_t kTempEffectGUID = 0xFFFFFFFEu;
} // namespace

// Only a row outside the table prevents creation. If the engine effect cannot be made, the effect
// is still named and filed, with a null handle.
Editor_Effect* Editor_EffectManager::CreateEffect(uint32_t typeIndex, uint32_t guid)
{
    const EditorEffectData* pEffectData = GetEffectData(typeIndex);
    if (pEffectData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEffectData", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    Editor_Effect* pEffect = MakeEffect(typeIndex, guid);
    pEffect->SetEngineEffect(CreateEngineEffect(typeIndex));
    if (m_pDoc != nullptr)
        pEffect->SetName(m_pDoc->MakeUniqueName(pEffectData->m_Name));
    // Comes after MakeEffect has set the GUID, because the list is sorted by it.
    AddItem(pEffect);
    m_pLastCreatedItem = pEffect;
    return pEffect;
}

// ReleaseTempEffect asks here again for the manager that owns the preview's engine effect. The
// preview must therefore be released before a different preview manager is set.
V_EffectManager* Editor_EffectManager::GetPreviewEffectManager() const
{
    if (m_pPreviewEffectManager != nullptr)
        return m_pPreviewEffectManager;
    return m_pDoc != nullptr ? &m_pDoc->m_EffectManager : nullptr;
}

// The preview's handle is kept twice, in the manager and in the editor effect, and the assertion
// checks that the two agree. Both members end up null, so calling this without a preview does
// nothing.
void Editor_EffectManager::ReleaseTempEffect()
{
    if (m_pTempEffect != nullptr && m_pTempEffect->GetEngineEffect() != m_hTempEffect)
        V_Assert::RaiseAndBreak(u"hEffect == m_hTempEffect", V_THIS_FILE, __LINE__, u"");
    if (m_hTempEffect != nullptr)
        if (V_EffectManager* pManager = GetPreviewEffectManager())
            pManager->RemoveEffect(m_hTempEffect);
    if (m_pTempEffect != nullptr)
        V_DeleteObject(m_pTempEffect);
    m_pTempEffect = nullptr;
    m_hTempEffect = nullptr;
}

bool Editor_EffectManager::CreateTempEffect(uint32_t typeIndex)
{
    ReleaseTempEffect();
    // Row -1 arrives here as V_MAX_ULONG and is the quiet way to drop the preview: the old one is
    // already gone, and no assertion is raised.
    if (typeIndex == V_MAX_ULONG)
        return false;
    const EditorEffectData* pEffectData = GetEffectData(typeIndex);
    V_EffectManager* pManager = GetPreviewEffectManager();
    if (pEffectData == nullptr || pManager == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEffectData", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const V_EffectDataHandle hEffectData = V_EffectDataManager::Acquire(typeIndex);
    if (hEffectData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"hEffectData", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    m_hTempEffect = pManager->AddEffect(hEffectData, false);
    // On failure the acquired data is released and the handle reset, so that the next
    // ReleaseTempEffect does not try to remove it.
    if (m_hTempEffect == nullptr || m_hTempEffect->element == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_hTempEffect", V_THIS_FILE, __LINE__, u"");
        V_EffectDataManager::Release(hEffectData);
        m_hTempEffect = nullptr;
        return false;
    }
    V_Effect* pEffectObject = m_hTempEffect->element;
    pEffectObject->m_LoadedDataID = static_cast<int32_t>(typeIndex);
    pEffectObject->SetPosition(V_Vector());
    // Placed effects wait for ShowCurrentLayer to start them, but the preview is not part of that
    // walk and has to be started here.
    pEffectObject->Start(GetTickCount());
    // MakeEffect is used instead of CreateEffect, so the preview gets no unique name, is not filed
    // and does not become the last created item.
    m_pTempEffect = MakeEffect(typeIndex, kTempEffectGUID);
    m_pTempEffect->SetEngineEffect(m_hTempEffect);
    m_pTempEffect->SetHighlighted(true);
    return true;
}

bool Editor_EffectManager::IsPlacementFree(const Editor_Placeable* pItem) const
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItemToCheck", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (pItem->GetPlaceableType() != PLACEABLE_OBJECT_TYPE_EFFECT)
        return true;
    // Only visible items are compared, so an effect out of view does not block a placement.
    for (const Node* node = m_VisibleItems.GetHeadNode(); node; node = node->next)
    {
        const Editor_Placeable* pOther = node->element;
        // The item's own GUID is skipped, or an effect already placed would block itself. Squares
        // are compared to avoid a root: the limit is 2.0 * 2.0 = 4.0, so an effect 1.5 away (2.25)
        // blocks the spot, while one exactly 2.0 away (4.0) does not.
        if (pOther->GetTerrainLayer() == pItem->GetTerrainLayer() && pOther->GetGUID() != pItem->GetGUID() &&
            pOther->GetPosition().GetDistanceSquared(pItem->GetPosition()) < kMinEffectSpacing * kMinEffectSpacing)
            return false;
    }
    return true;
}

void Editor_EffectManager::SelectInRect(const RECT& rect, bool additive)
{
    // The test uses a sphere and not the centre point, so an effect whose centre lies just outside
    // the box is still selected if its sphere reaches in.
    SelectMeetingInRect(rect, additive, [](const Editor_Placeable& item, const V_Frustum& frustum)
                        { return frustum.IntersectsSphere(item.GetPosition(), kEffectSelectRadius); });
}

void Editor_EffectManager::DeleteItem(Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItemToDelete", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Nothing happens unless this very item is filed under its GUID. The preview is not filed and
    // goes through ReleaseTempEffect instead.
    if (FindItem(pItem->GetGUID()) != pItem)
        return;
    // An effect stored without effect data has no engine effect to give back.
    ReleaseEngineEffect(*static_cast<Editor_Effect*>(pItem));
    DeleteNamedItem(pItem);
}

// The report flag silences only the assertions; the result and the handling of the data reference
// are the same either way. A missing document gives null without an assertion in both cases.
V_EffectManager::EffectNode Editor_EffectManager::CreateEngineEffect(uint32_t effectDataID, bool report)
{
    if (m_pDoc == nullptr)
        return nullptr;
    const V_EffectDataHandle hEffectData = V_EffectDataManager::Acquire(effectDataID);
    if (hEffectData == nullptr)
    {
        if (report)
            V_Assert::RaiseAndBreak(u"hEffectData != V_INVALID_HANDLE", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    const V_EffectManager::EffectNode hEffect = m_pDoc->m_EffectManager.AddEffect(hEffectData, false);
    if (hEffect == nullptr)
    {
        if (report)
            V_Assert::RaiseAndBreak(u"hNewEffect != V_INVALID_HANDLE", V_THIS_FILE, __LINE__, u"");
        V_EffectDataManager::Release(hEffectData);
        return nullptr;
    }
    // The effect holds the reference taken here; its removal gives it back.
    hEffect->element->m_LoadedDataID = static_cast<int32_t>(effectDataID);
    return hEffect;
}

void Editor_EffectManager::ReleaseEngineEffect(Editor_Effect& effect)
{
    const V_EffectManager::EffectNode hEffect = effect.GetEngineEffect();
    // Effects without an engine effect are passed over, and clearing the handle at the end makes a
    // repeated call harmless.
    if (hEffect == nullptr || m_pDoc == nullptr)
        return;
    m_pDoc->m_EffectManager.RemoveEffect(hEffect);
    effect.SetEngineEffect(nullptr);
}

void Editor_EffectManager::ShowCurrentLayer(uint32_t terrainLayer, uint32_t time)
{
    // The whole item list is walked, so effects on the layer being left are stopped even when they
    // are out of view.
    for (auto* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        const V_EffectManager::EffectNode hEffect = static_cast<Editor_Effect*>(node->element)->GetEngineEffect();
        V_Effect* pEffect = hEffect != nullptr ? hEffect->element : nullptr;
        if (pEffect == nullptr)
            continue;
        if (node->element->GetTerrainLayer() != terrainLayer)
        {
            pEffect->Stop();
            pEffect->m_IsEnabled = false;
        }
        else
        {
            // Called again for the same layer, this passes the new time to effects that are
            // already running.
            pEffect->Start(time);
            pEffect->m_IsEnabled = true;
        }
    }
}
