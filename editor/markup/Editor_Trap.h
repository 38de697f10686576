#pragma once
// A trap of one type of the Traps table (the placeable's type index is the row): optional overrides of the type's
// nine values, the player who owns it and its disarm, trigger and effect points. The trap is never drawn; its
// points are, and the trap manager owns both the trap and its points.

#include "editor/markup/Editor_TrapEntity.h"
#include "editor/placeables/Editor_Placeable.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/text/V_String.h"

#include <cfloat>
#include <cstdint>

struct EditorTrapData;
class Editor_TrapDisarmPoint;
class Editor_TrapEffectPoint;
class Editor_TrapManager;
class Editor_TrapTriggerPoint;

// What the commands and the Properties bar exchange about a trap: an empty name, -1 and FLT_MAX mean not given.
struct TrapParameters
{
    V_String m_Name;
    int32_t m_Skill = -1;
    int32_t m_Intricacy = -1;
    int32_t m_Charges = -1;
    int32_t m_AttackDelay = -1;
    float m_PhysicalDamage = FLT_MAX;
    float m_FireDamage = FLT_MAX;
    float m_MagicDamage = FLT_MAX;
    float m_PoisonDamage = FLT_MAX;
    float m_FreezeUnitsDuration = FLT_MAX;
    int32_t m_PlayerID = -1;
};

class Editor_Trap : public Editor_Placeable
{
public:
    static constexpr int32_t kNewTrapPlayer = 8;
    // An override that defers to the trap type.
    static constexpr int32_t kUseTypeInt = -1;
    static constexpr float kUseTypeFloat = FLT_MAX;

    Editor_Trap();
    ~Editor_Trap() override;

    // Empty point lists (the points live on), every override deferring to the type, player 8.
    void Reset() override;

    V_PointerList<Editor_TrapDisarmPoint>::Node* FindDisarmPoint(uint32_t guid) const;
    V_PointerList<Editor_TrapTriggerPoint>::Node* FindTriggerPoint(uint32_t guid) const;
    V_PointerList<Editor_TrapEffectPoint>::Node* FindEffectPoint(uint32_t guid) const;
    // In GUID order, unless the list holds the GUID already.
    void AddDisarmPoint(Editor_TrapDisarmPoint* pPoint);
    void AddTriggerPoint(Editor_TrapTriggerPoint* pPoint);
    void AddEffectPoint(Editor_TrapEffectPoint* pPoint);
    // Unlinks the point (not deleted); a GUID the list lacks does nothing.
    void RemoveDisarmPoint(uint32_t guid);
    void RemoveTriggerPoint(uint32_t guid);
    void RemoveEffectPoint(uint32_t guid);
    // Whether the list of the point's kind holds it.
    bool OwnsEntity(const Editor_TrapEntity& entity) const;

    // Each override is compared with the trap type's value in the manager's table: an equal value stores the
    // sentinel, so a later change of the table reaches the trap. The one-argument forms use the active document's
    // manager.
    void SetSkill(int32_t value);
    void SetIntricacy(int32_t value);
    void SetCharges(int32_t value);
    void SetAttackDelay(int32_t value);
    void SetPhysicalDamage(float value);
    void SetFireDamage(float value);
    void SetMagicDamage(float value);
    void SetPoisonDamage(float value);
    void SetFreezeUnitsDuration(float value);
    void SetSkill(int32_t value, const Editor_TrapManager& types);
    void SetIntricacy(int32_t value, const Editor_TrapManager& types);
    void SetCharges(int32_t value, const Editor_TrapManager& types);
    void SetAttackDelay(int32_t value, const Editor_TrapManager& types);
    void SetPhysicalDamage(float value, const Editor_TrapManager& types);
    void SetFireDamage(float value, const Editor_TrapManager& types);
    void SetMagicDamage(float value, const Editor_TrapManager& types);
    void SetPoisonDamage(float value, const Editor_TrapManager& types);
    void SetFreezeUnitsDuration(float value, const Editor_TrapManager& types);

    // The name and the nine stored values, sentinels as they are; the record's player stays not given.
    void GetParameters(TrapParameters& parameters) const;

    int32_t GetSkill() const { return m_Skill; }
    int32_t GetIntricacy() const { return m_Intricacy; }
    int32_t GetCharges() const { return m_Charges; }
    int32_t GetAttackDelay() const { return m_AttackDelay; }
    float GetPhysicalDamage() const { return m_PhysicalDamage; }
    float GetFireDamage() const { return m_FireDamage; }
    float GetMagicDamage() const { return m_MagicDamage; }
    float GetPoisonDamage() const { return m_PoisonDamage; }
    float GetFreezeUnitsDuration() const { return m_FreezeUnitsDuration; }
    const V_PointerList<Editor_TrapDisarmPoint>& GetDisarmPoints() const { return m_DisarmPoints; }
    const V_PointerList<Editor_TrapTriggerPoint>& GetTriggerPoints() const { return m_TriggerPoints; }
    const V_PointerList<Editor_TrapEffectPoint>& GetEffectPoints() const { return m_EffectPoints; }

    // Written directly by the trap commands and the level import.
    int32_t m_PlayerID = kNewTrapPlayer;

private:
    // The active document's trap manager; null (after the assertion) without a document.
    static const Editor_TrapManager* ActiveTypes();
    // The trap type's row in the manager's table; null (after its assertion) when there is none.
    const EditorTrapData* TypeRow(const Editor_TrapManager& types) const;
    // Stores the override of one value against the type's column; nothing without a manager.
    template <typename T>
    void SetOverride(T Editor_Trap::*field, T EditorTrapData::*typeField, T value, const Editor_TrapManager* pTypes);

    V_PointerList<Editor_TrapDisarmPoint> m_DisarmPoints;
    V_PointerList<Editor_TrapTriggerPoint> m_TriggerPoints;
    V_PointerList<Editor_TrapEffectPoint> m_EffectPoints;
    int32_t m_Skill = kUseTypeInt;
    int32_t m_Intricacy = kUseTypeInt;
    int32_t m_Charges = kUseTypeInt;
    int32_t m_AttackDelay = kUseTypeInt; // milliseconds per attack
    float m_PhysicalDamage = kUseTypeFloat;
    float m_FireDamage = kUseTypeFloat;
    float m_MagicDamage = kUseTypeFloat;
    float m_PoisonDamage = kUseTypeFloat;
    float m_FreezeUnitsDuration = kUseTypeFloat;
};
