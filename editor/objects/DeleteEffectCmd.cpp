#include "editor/objects/DeleteEffectCmd.h"

#include "V_Effects/V_EffectManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "game/Level.h"

#include "V_Effects/V_Effect.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
constexpr int32_t kDeleteEffectIcon = 10;
// The 32-bit layout the history's limit counts, with the copy of the effect.
constexpr uint32_t kDeleteEffectFixedSize = 408;
} // namespace

DeleteEffectCmd::DeleteEffectCmd()
{
    m_Name = u"Delete Effect";
    m_IconIndex = kDeleteEffectIcon;
}

DeleteEffectCmd::~DeleteEffectCmd()
{
    if (m_pEffect != nullptr)
        V_DeleteObject(m_pEffect);
}

void DeleteEffectCmd::Init(CMedDoc* pDoc, Editor_Effect* pEffect)
{
    if (!Found(pDoc, u"pDoc") || !Found(pDoc->m_pRasterView, u"pDoc->m_pRasterView") || !Found(pEffect, u"pEffect"))
        return;
    m_pDoc = pDoc;
    if (m_pEffect != nullptr)
        V_DeleteObject(m_pEffect);
    m_pEffect = V_NewObject<Editor_Effect>(V_THIS_FILE, __LINE__);
    m_pEffect->CopyFrom(*pEffect);
    // The copy never shows: it must not hold the live effect's engine effect, which goes when the effect goes.
    m_pEffect->SetEngineEffect(nullptr);
}

bool DeleteEffectCmd::Execute()
{
    // Without a level there is nothing to delete: no report.
    if (m_pDoc == nullptr || m_pDoc->m_pRasterView == nullptr || !m_pDoc->m_LevelSystem.DoesTerrainExist() ||
        m_pEffect == nullptr)
        return false;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    Editor_Placeable* pEffect = hub.m_EffectManager.FindItem(m_pEffect->GetGUID());
    if (pEffect == nullptr)
        return false;
    hub.m_LastRemovedKind = PLACEABLE_OBJECT_TYPE_EFFECT;
    hub.DeleteItem(pEffect);
    NotifyViews(PLACEABLE_HINT_DELETED, PLACEABLE_CODE_ITEM_REMOVED);
    return ExecuteChildren();
}

bool DeleteEffectCmd::UnExecute()
{
    if (!UnExecuteChildren())
        return false;
    if (!CheckDocument(true) || !Found(m_pEffect, u"m_pEffect"))
        return false;
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    // An effect stored without effect data comes back as it was read, without an engine effect.
    V_EffectManager::EffectNode hEffect = nullptr;
    if (m_pEffect->m_EffectIndex != -1)
    {
        hEffect = hub.m_EffectManager.CreateEngineEffect(static_cast<uint32_t>(m_pEffect->m_EffectIndex));
        if (!Found(hEffect, u"hEffect") || !Found(hEffect->element, u"pEffectObject"))
        {
            if (hEffect != nullptr)
                m_pDoc->m_EffectManager.RemoveEffect(hEffect);
            // The deletions undone with this one are done again.
            ExecuteChildren();
            return false;
        }
    }
    auto* pNewEffect = V_NewObject<Editor_Effect>(V_THIS_FILE, __LINE__);
    pNewEffect->CopyFrom(*m_pEffect);
    pNewEffect->SetEngineEffect(hEffect);
    V_String name;
    pNewEffect->GetName(name);
    m_pDoc->m_UsedNames.Add(name, false);
    if (hEffect != nullptr)
    {
        // The engine effect is new: it takes the effect's turn, size, opacity and layer, and setting the position
        // starts it at this moment.
        float x = 0.0f, y = 0.0f, z = 0.0f;
        pNewEffect->GetRotationAngles(x, y, z);
        pNewEffect->SetRotationAngles(x, y, z);
        pNewEffect->SetEffectScale(pNewEffect->GetEffectScale());
        pNewEffect->SetOpacity(pNewEffect->GetOpacity());
        hEffect->element->m_HostGroup = pNewEffect->GetTerrainLayer();
        pNewEffect->SetPosition(pNewEffect->GetPosition());
    }
    hub.AddObject(pNewEffect);
    hub.SelectItem(pNewEffect);
    NotifyViews(PLACEABLE_HINT_DELETED, PLACEABLE_CODE_ITEM_REMOVED);
    return true;
}

uint32_t DeleteEffectCmd::GetMemorySize() const
{
    return kDeleteEffectFixedSize + 4 * m_ChildCmds.GetSize();
}
