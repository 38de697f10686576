/*
 * Gives trap commands their shared steps for making, filing, finding and deleting points. A
 * command first calls StoreDocument, since the lookups go through m_pDoc without testing it. A
 * point then goes from NewEntity to FileEntity, which puts it in the manager's list and the trap's
 * list or deletes it; DeleteEntity takes it out of both again. Refresh and ShowSelectionProperties
 * bring the panels up to date afterwards.
 */
#include "editor/markup/TrapCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/markup/MarkupHints.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/shell/MainFrame.h"

#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// The text of each kind in a point's name.
constexpr const char16_t* kTrapEntityKindTexts[] = {u"Disarm Point ", u"Trigger Point ", u"Effect Point "};

// Into the manager's list of the kind, then the trap's; false when the manager holds the GUID already.
template <typename Point>
bool FileTrapPoint(Point* pPoint, Editor_TrapManager& traps, bool (Editor_TrapManager::*add)(Point*), Editor_Trap& trap,
                   void (Editor_Trap::*join)(Point*))
{
    // The manager goes first because it is the one that can refuse; the trap's list is then still
    // untouched and nothing has to be undone.
    if (!(traps.*add)(pPoint))
        return false;
    (trap.*join)(pPoint);
    return true;
}
} // namespace

TrapCmd::TrapCmd(const char16_t* name)
{
    m_Name = name;
    m_IconIndex = MARKUP_COMMAND_ICON;
}

// The caller owns the new point until it hands it to FileEntity. Only the GUID is set here.
Editor_TrapEntity* TrapCmd::NewEntity(int32_t kind, uint32_t guid)
{
    Editor_TrapEntity* pEntity = nullptr;
    switch (kind)
    {
    case TRAP_ENTITY_KIND_DISARM:
        pEntity = V_NewObject<Editor_TrapDisarmPoint>(V_THIS_FILE, __LINE__);
        break;
    case TRAP_ENTITY_KIND_TRIGGER:
        pEntity = V_NewObject<Editor_TrapTriggerPoint>(V_THIS_FILE, __LINE__);
        break;
    case TRAP_ENTITY_KIND_EFFECT:
        pEntity = V_NewObject<Editor_TrapEffectPoint>(V_THIS_FILE, __LINE__);
        break;
    default:
        return nullptr;
    }
    pEntity->SetGUID(guid);
    return pEntity;
}

// The result also serves as an array index, so a caller must test for -1 first.
int32_t TrapCmd::KindOfPlaceableType(uint32_t placeableType)
{
    switch (placeableType)
    {
    case PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT:
        return TRAP_ENTITY_KIND_DISARM;
    case PLACEABLE_OBJECT_TYPE_TRAP_TRIGGER_POINT:
        return TRAP_ENTITY_KIND_TRIGGER;
    case PLACEABLE_OBJECT_TYPE_TRAP_EFFECT_POINT:
        return TRAP_ENTITY_KIND_EFFECT;
    default:
        return -1;
    }
}

V_String TrapCmd::EntityName(const Editor_Trap* pTrap, int32_t kind, uint32_t guid)
{
    V_String name;
    if (pTrap != nullptr)
    {
        pTrap->GetName(name);
        name.AppendWide(u" ");
    }
    else
        name = u"Object ";
    // A kind outside the table adds no text, so kind 7 with GUID 42 and no trap gives "Object 42".
    if (kind >= TRAP_ENTITY_KIND_DISARM && kind <= TRAP_ENTITY_KIND_EFFECT)
        name.AppendWide(kTrapEntityKindTexts[kind]);
    name.AppendUnsigned(guid);
    return name;
}

bool TrapCmd::StoreDocument(CMedDoc* pDoc)
{
    // The document is tested before its view is read through it, and m_pDoc changes only when both
    // exist.
    if (!Found(pDoc, u"pDoc") || !Found(pDoc->m_pRasterView, u"pDoc->m_pRasterView"))
        return false;
    m_pDoc = pDoc;
    return true;
}

Editor_TrapManager& TrapCmd::Traps() const
{
    return m_pDoc->m_TrapManager;
}

Editor_Trap* TrapCmd::RequireTrap(uint32_t guid, const char16_t* assertion) const
{
    // The lookup yields a list node, not the trap, so the node is tested before its element is
    // read.
    auto* node = Traps().FindTrap(guid);
    Editor_Trap* pTrap = node != nullptr ? node->element : nullptr;
    Found(pTrap, assertion);
    return pTrap;
}

Editor_Object* TrapCmd::FindObject(uint32_t guid) const
{
    // V_MAX_ULONG marks the absence of an object, so it is not looked up.
    return guid != V_MAX_ULONG ? m_pDoc->m_EditorObjectManager.m_ObjectManager.FindObject(guid) : nullptr;
}

Editor_TrapEntity* TrapCmd::FindEntity(uint32_t guid) const
{
    return Traps().FindEntityForObject(guid);
}

bool TrapCmd::FileEntity(Editor_TrapEntity* pEntity, Editor_Trap& trap) const
{
    Editor_TrapManager& traps = Traps();
    bool filed = false;
    // The placeable type tells the point's real class, which makes each cast below valid and picks
    // the matching pair of add methods.
    switch (pEntity->GetPlaceableType())
    {
    case PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT:
        filed = FileTrapPoint(static_cast<Editor_TrapDisarmPoint*>(pEntity), traps, &Editor_TrapManager::AddDisarmPoint,
                              trap, &Editor_Trap::AddDisarmPoint);
        break;
    case PLACEABLE_OBJECT_TYPE_TRAP_TRIGGER_POINT:
        filed = FileTrapPoint(static_cast<Editor_TrapTriggerPoint*>(pEntity), traps,
                              &Editor_TrapManager::AddTriggerPoint, trap, &Editor_Trap::AddTriggerPoint);
        break;
    case PLACEABLE_OBJECT_TYPE_TRAP_EFFECT_POINT:
        filed = FileTrapPoint(static_cast<Editor_TrapEffectPoint*>(pEntity), traps, &Editor_TrapManager::AddEffectPoint,
                              trap, &Editor_Trap::AddEffectPoint);
        break;
    default:
        break;
    }
    // An unknown type ends here too. After false the caller's pointer is dead and must not be
    // used.
    if (!filed)
        V_DeleteObject(pEntity);
    return filed;
}

void TrapCmd::DeleteEntity(Editor_TrapEntity* pEntity, Editor_Trap& trap) const
{
    Editor_TrapManager& traps = Traps();
    // Read while the point is alive; both lists are searched by this GUID.
    const uint32_t guid = pEntity->GetGUID();
    // Both lists let go of the point before it is deleted, so neither keeps a dangling pointer. An
    // unknown type returns early and leaves the point alive.
    switch (pEntity->GetPlaceableType())
    {
    case PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT:
        traps.RemoveDisarmPoint(guid);
        trap.RemoveDisarmPoint(guid);
        break;
    case PLACEABLE_OBJECT_TYPE_TRAP_TRIGGER_POINT:
        traps.RemoveTriggerPoint(guid);
        trap.RemoveTriggerPoint(guid);
        break;
    case PLACEABLE_OBJECT_TYPE_TRAP_EFFECT_POINT:
        traps.RemoveEffectPoint(guid);
        trap.RemoveEffectPoint(guid);
        break;
    default:
        return;
    }
    V_DeleteObject(pEntity);
}

void TrapCmd::ApplyTrapValues(Editor_Trap& trap, const TrapParameters& values, bool all) const
{
    const Editor_TrapManager& types = Traps();
    // Generic so that one test serves integers and floats, each with its own sentinel. With all
    // false, a record that gives only 3 charges leads to a single SetCharges call and leaves the
    // other eight values alone.
    const auto given = [all](auto value, auto sentinel) { return all || value != sentinel; };
    if (given(values.m_Skill, Editor_Trap::kUseTypeInt))
        trap.SetSkill(values.m_Skill, types);
    if (given(values.m_Intricacy, Editor_Trap::kUseTypeInt))
        trap.SetIntricacy(values.m_Intricacy, types);
    if (given(values.m_Charges, Editor_Trap::kUseTypeInt))
        trap.SetCharges(values.m_Charges, types);
    if (given(values.m_AttackDelay, Editor_Trap::kUseTypeInt))
        trap.SetAttackDelay(values.m_AttackDelay, types);
    if (given(values.m_PhysicalDamage, Editor_Trap::kUseTypeFloat))
        trap.SetPhysicalDamage(values.m_PhysicalDamage, types);
    if (given(values.m_FireDamage, Editor_Trap::kUseTypeFloat))
        trap.SetFireDamage(values.m_FireDamage, types);
    if (given(values.m_MagicDamage, Editor_Trap::kUseTypeFloat))
        trap.SetMagicDamage(values.m_MagicDamage, types);
    if (given(values.m_PoisonDamage, Editor_Trap::kUseTypeFloat))
        trap.SetPoisonDamage(values.m_PoisonDamage, types);
    if (given(values.m_FreezeUnitsDuration, Editor_Trap::kUseTypeFloat))
        trap.SetFreezeUnitsDuration(values.m_FreezeUnitsDuration, types);
}

void TrapCmd::Refresh() const
{
    // CTrapView::OnUpdate compares its hint pointer with this number, so the two must stay the
    // same.
    NotifyViews(MARKUP_HINT_EDIT, TRAP_HINT_TREE);
}

void TrapCmd::ShowSelectionProperties() const
{
    // Does nothing before a document is stored, or while the main frame or the bar's window does
    // not exist.
    if (m_pDoc != nullptr && g_pMainFrame != nullptr && g_pMainFrame->m_PropertiesBar.GetSafeHwnd() != nullptr)
        g_pMainFrame->m_PropertiesBar.ShowCurrentSelection(*m_pDoc);
}
