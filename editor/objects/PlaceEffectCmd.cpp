/*
 * Places one effect as an undoable command. Init or InitWithType stores the row, and Execute makes
 * both the editor's item and its engine effect under the GUID drawn at set-up. UnExecute deletes
 * the item by that GUID, and a redo runs Execute again from the stored values.
 */
#include "editor/objects/PlaceEffectCmd.h"

#include "V_Effects/V_EffectManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

#include "V_Effects/V_Effect.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
constexpr int32_t kPlaceEffectIcon = 10;
// The 32-bit layout the history's limit counts.
constexpr uint32_t kPlaceEffectFixedSize = 56;
} // namespace

PlaceEffectCmd::PlaceEffectCmd() : PlaceItemCmd(u"Place Effect", kPlaceEffectIcon) {}

void PlaceEffectCmd::Init(CMedDoc* pDoc, const V_Vector& position)
{
    // Without a document there is no current row to read; the null goes on to InitPlacement, which
    // asserts.
    InitWithType(pDoc, position, pDoc != nullptr ? pDoc->m_EditorObjectManager.m_CurrentTypeIndex : V_MAX_ULONG);
}

void PlaceEffectCmd::InitWithType(CMedDoc* pDoc, const V_Vector& position, uint32_t effectType)
{
    if (!InitPlacement(pDoc, position))
        return;
    if (effectType == V_MAX_ULONG)
        V_Assert::RaiseAndBreak(u"effectTypeIndex != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
    m_EffectType = effectType;
}

bool PlaceEffectCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    // Row -1 is turned into a null effect here instead of being passed to the manager.
    Editor_Effect* pEffect =
        m_EffectType != V_MAX_ULONG ? hub.m_EffectManager.CreateEffect(m_EffectType, m_GUID) : nullptr;
    // The item can exist without an engine effect, so both are checked through this one pointer.
    V_Effect* pEffectObject = pEffect != nullptr ? pEffect->GetActualEffect() : nullptr;
    if (!Found(pEffectObject, u"pEffectObject"))
    {
        // An effect that shows nothing is no placement.
        if (pEffect != nullptr)
            hub.DeleteItem(pEffect);
        return false;
    }
    // Setting the position starts the engine effect afresh at this moment.
    pEffect->SetPosition(m_Position);
    // The layer goes to the item and, as its host group, to the engine effect; the two are kept
    // equal.
    pEffect->SetTerrainLayer(m_TerrainLayer);
    pEffectObject->m_HostGroup = m_TerrainLayer;
    NotifyViews(PLACEABLE_HINT_PLACED, PLACEABLE_CODE_ITEM_ADDED);
    return ExecuteChildren();
}

bool PlaceEffectCmd::UnExecute()
{
    return UndoPlacement(PLACEABLE_OBJECT_TYPE_EFFECT, u"pEffectToDelete", PLACEABLE_CODE_ITEM_REMOVED);
}

uint32_t PlaceEffectCmd::GetMemorySize() const
{
    return kPlaceEffectFixedSize + 4 * m_ChildCmds.GetSize();
}
