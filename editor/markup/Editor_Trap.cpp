/*
 * Holds a trap's overrides and the lists of its points. A setter goes through SetOverride, which
 * finds the trap type's row in a manager's table and stores either the given value or a sentinel;
 * the getters and GetParameters hand out what is stored, so their callers must resolve the
 * sentinel themselves. The point lists are searched, filled and emptied by GUID through shared
 * helpers, one list for each kind of point.
 */
#include "editor/markup/Editor_Trap.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_TrapDisarmPoint.h"
#include "editor/markup/Editor_TrapEffectPoint.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/markup/Editor_TrapTriggerPoint.h"
#include "editor/placeables/PlaceableGUIDList.h"

#include "V_Standard/system/V_Assert.h"

#include <type_traits>

namespace
{
constexpr uint32_t kTrapPointListBlock = 10;

// The override of one value: the sentinel when it equals the type's value, else the value itself.
template <typename T> T TrapOverride(T value, T typeValue, T sentinel)
{
    // With a type value of 50, setting 50 stores the sentinel and setting 60 stores 60. The
    // comparison is exact for floats too, so 50.5 is kept as an override. Passing the sentinel
    // itself returns it in either case, which makes -1 or FLT_MAX the way to clear an override.
    return value == typeValue ? sentinel : value;
}

// Picks the sentinel at compile time from the field's type, FLT_MAX for float and -1 otherwise, so
// that SetOverride needs a single body.
template <typename T> constexpr T UseType()
{
    if constexpr (std::is_same_v<T, float>)
        return Editor_Trap::kUseTypeFloat;
    else
        return Editor_Trap::kUseTypeInt;
}
} // namespace

Editor_Trap::Editor_Trap()
{
    // The lists are initialised before Reset, which already empties them.
    m_DisarmPoints.Init(kTrapPointListBlock, kTrapPointListBlock);
    m_TriggerPoints.Init(kTrapPointListBlock, kTrapPointListBlock);
    m_EffectPoints.Init(kTrapPointListBlock, kTrapPointListBlock);
    // Qualified, because a constructor does not reach the overrides of derived classes.
    Editor_Trap::Reset();
}

Editor_Trap::~Editor_Trap() = default;

void Editor_Trap::Reset()
{
    Editor_Placeable::Reset();
    m_PlaceableType = PLACEABLE_OBJECT_TYPE_TRAP;
    m_DisarmPoints.RemoveAll();
    m_TriggerPoints.RemoveAll();
    m_EffectPoints.RemoveAll();
    // Assigned directly: the setters need a type table to compare with, while the sentinels suit
    // whatever type the trap has.
    m_Skill = m_Intricacy = m_Charges = m_AttackDelay = kUseTypeInt;
    m_PhysicalDamage = m_FireDamage = m_MagicDamage = m_PoisonDamage = m_FreezeUnitsDuration = kUseTypeFloat;
    m_PlayerID = kNewTrapPlayer;
}

V_PointerList<Editor_TrapDisarmPoint>::Node* Editor_Trap::FindDisarmPoint(uint32_t guid) const
{
    // The three finders share one search; a null node means that the list lacks the GUID, which is
    // how OwnsEntity reads it.
    return FindPlaceableNode(m_DisarmPoints, guid);
}

V_PointerList<Editor_TrapTriggerPoint>::Node* Editor_Trap::FindTriggerPoint(uint32_t guid) const
{
    return FindPlaceableNode(m_TriggerPoints, guid);
}

V_PointerList<Editor_TrapEffectPoint>::Node* Editor_Trap::FindEffectPoint(uint32_t guid) const
{
    return FindPlaceableNode(m_EffectPoints, guid);
}

void Editor_Trap::AddDisarmPoint(Editor_TrapDisarmPoint* pPoint)
{
    InsertPlaceableByGUID(m_DisarmPoints, pPoint);
}

void Editor_Trap::AddTriggerPoint(Editor_TrapTriggerPoint* pPoint)
{
    InsertPlaceableByGUID(m_TriggerPoints, pPoint);
}

void Editor_Trap::AddEffectPoint(Editor_TrapEffectPoint* pPoint)
{
    InsertPlaceableByGUID(m_EffectPoints, pPoint);
}

void Editor_Trap::RemoveDisarmPoint(uint32_t guid)
{
    RemovePlaceableByGUID(m_DisarmPoints, guid);
}

void Editor_Trap::RemoveTriggerPoint(uint32_t guid)
{
    RemovePlaceableByGUID(m_TriggerPoints, guid);
}

void Editor_Trap::RemoveEffectPoint(uint32_t guid)
{
    RemovePlaceableByGUID(m_EffectPoints, guid);
}

bool Editor_Trap::OwnsEntity(const Editor_TrapEntity& entity) const
{
    const uint32_t guid = entity.GetGUID();
    // The entity's kind picks the list, so its GUID is looked up only among points of that kind.
    // An entity of another type is not owned, whatever its GUID.
    switch (entity.GetPlaceableType())
    {
    case PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT:
        return FindDisarmPoint(guid) != nullptr;
    case PLACEABLE_OBJECT_TYPE_TRAP_TRIGGER_POINT:
        return FindTriggerPoint(guid) != nullptr;
    case PLACEABLE_OBJECT_TYPE_TRAP_EFFECT_POINT:
        return FindEffectPoint(guid) != nullptr;
    default:
        return false;
    }
}

const Editor_TrapManager* Editor_Trap::ActiveTypes()
{
    CMedDoc* pDoc = GetActiveDocument();
    // Points at a member of the document, so the result must not be kept longer than the document
    // lives.
    return pDoc != nullptr ? &pDoc->m_TrapManager : nullptr;
}

const EditorTrapData* Editor_Trap::TypeRow(const Editor_TrapManager& types) const
{
    // Tested before the index so that an empty table raises its own assertion; with 0 rows the
    // range test below would fail for index 0 as well.
    if (types.GetNumTrapTypes() == 0)
    {
        V_Assert::RaiseAndBreak(u"pTrapData", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    // With 12 types, index 11 is the last one accepted.
    if (m_TypeIndex >= types.GetNumTrapTypes())
    {
        V_Assert::RaiseAndBreak(u"m_ItemIndex < totalTrapDatas", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    return types.GetTrapData(m_TypeIndex);
}

template <typename T>
void Editor_Trap::SetOverride(T Editor_Trap::*field, T EditorTrapData::*typeField, T value,
                              const Editor_TrapManager* pTypes)
{
    // Without a manager the stored value stays untouched, unlike the case of a missing row.
    if (pTypes == nullptr)
        return;
    // Without a type row to compare with, the value is stored as given.
    const EditorTrapData* pRow = TypeRow(*pTypes);
    // The two member pointers choose the trap's field and the row's column, which lets one body
    // serve all nine values.
    this->*field = pRow != nullptr ? TrapOverride<T>(value, pRow->*typeField, UseType<T>()) : value;
}

void Editor_Trap::SetSkill(int32_t value)
{
    // Both pointers must name the same value: two different fields of one type would compile, and
    // the override would then be compared with the wrong column.
    SetOverride(&Editor_Trap::m_Skill, &EditorTrapData::m_Skill, value, ActiveTypes());
}

void Editor_Trap::SetSkill(int32_t value, const Editor_TrapManager& types)
{
    // Compares with the given manager's table, whichever document is active.
    SetOverride(&Editor_Trap::m_Skill, &EditorTrapData::m_Skill, value, &types);
}

void Editor_Trap::SetIntricacy(int32_t value)
{
    SetOverride(&Editor_Trap::m_Intricacy, &EditorTrapData::m_Intricacy, value, ActiveTypes());
}

void Editor_Trap::SetIntricacy(int32_t value, const Editor_TrapManager& types)
{
    SetOverride(&Editor_Trap::m_Intricacy, &EditorTrapData::m_Intricacy, value, &types);
}

void Editor_Trap::SetCharges(int32_t value)
{
    SetOverride(&Editor_Trap::m_Charges, &EditorTrapData::m_Charges, value, ActiveTypes());
}

void Editor_Trap::SetCharges(int32_t value, const Editor_TrapManager& types)
{
    SetOverride(&Editor_Trap::m_Charges, &EditorTrapData::m_Charges, value, &types);
}

void Editor_Trap::SetAttackDelay(int32_t value)
{
    SetOverride(&Editor_Trap::m_AttackDelay, &EditorTrapData::m_AttackDelay, value, ActiveTypes());
}

void Editor_Trap::SetAttackDelay(int32_t value, const Editor_TrapManager& types)
{
    SetOverride(&Editor_Trap::m_AttackDelay, &EditorTrapData::m_AttackDelay, value, &types);
}

void Editor_Trap::SetPhysicalDamage(float value)
{
    // From here on the fields are floats, so T is float and the sentinel is FLT_MAX instead of -1.
    SetOverride(&Editor_Trap::m_PhysicalDamage, &EditorTrapData::m_PhysicalDamage, value, ActiveTypes());
}

void Editor_Trap::SetPhysicalDamage(float value, const Editor_TrapManager& types)
{
    SetOverride(&Editor_Trap::m_PhysicalDamage, &EditorTrapData::m_PhysicalDamage, value, &types);
}

void Editor_Trap::SetFireDamage(float value)
{
    SetOverride(&Editor_Trap::m_FireDamage, &EditorTrapData::m_FireDamage, value, ActiveTypes());
}

void Editor_Trap::SetFireDamage(float value, const Editor_TrapManager& types)
{
    SetOverride(&Editor_Trap::m_FireDamage, &EditorTrapData::m_FireDamage, value, &types);
}

void Editor_Trap::SetMagicDamage(float value)
{
    SetOverride(&Editor_Trap::m_MagicDamage, &EditorTrapData::m_MagicDamage, value, ActiveTypes());
}

void Editor_Trap::SetMagicDamage(float value, const Editor_TrapManager& types)
{
    SetOverride(&Editor_Trap::m_MagicDamage, &EditorTrapData::m_MagicDamage, value, &types);
}

void Editor_Trap::SetPoisonDamage(float value)
{
    SetOverride(&Editor_Trap::m_PoisonDamage, &EditorTrapData::m_PoisonDamage, value, ActiveTypes());
}

void Editor_Trap::SetPoisonDamage(float value, const Editor_TrapManager& types)
{
    SetOverride(&Editor_Trap::m_PoisonDamage, &EditorTrapData::m_PoisonDamage, value, &types);
}

void Editor_Trap::SetFreezeUnitsDuration(float value)
{
    SetOverride(&Editor_Trap::m_FreezeUnitsDuration, &EditorTrapData::m_FreezeUnitsDuration, value, ActiveTypes());
}

void Editor_Trap::SetFreezeUnitsDuration(float value, const Editor_TrapManager& types)
{
    SetOverride(&Editor_Trap::m_FreezeUnitsDuration, &EditorTrapData::m_FreezeUnitsDuration, value, &types);
}

void Editor_Trap::GetParameters(TrapParameters& parameters) const
{
    // The caller's record is cleared first, so a player left in it from an earlier use cannot
    // survive: no line below writes m_PlayerID.
    parameters = TrapParameters();
    GetName(parameters.m_Name);
    parameters.m_Skill = m_Skill;
    parameters.m_Intricacy = m_Intricacy;
    parameters.m_Charges = m_Charges;
    parameters.m_AttackDelay = m_AttackDelay;
    parameters.m_PhysicalDamage = m_PhysicalDamage;
    parameters.m_FireDamage = m_FireDamage;
    parameters.m_MagicDamage = m_MagicDamage;
    parameters.m_PoisonDamage = m_PoisonDamage;
    parameters.m_FreezeUnitsDuration = m_FreezeUnitsDuration;
}
