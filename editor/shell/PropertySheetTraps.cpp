/*
 * Fills the property grid in the traps mode, with either a trap's parameters or the place and
 * shape of one of its points. ShowTrapProperties chooses by placeable type; both branches clear
 * the grid, add their own rows and then set the texts from the object. Each step starts from
 * TrapModeDocument and leaves the grid alone when the document is in another edit mode. The
 * document's trap manager supplies the values a trap takes from its type and the trap that owns a
 * point.
 */
#include "editor/shell/PropertySheet.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_Trap.h"
#include "editor/markup/Editor_TrapEntity.h"
#include "editor/markup/Editor_TrapManager.h"

#include "V_Standard/system/V_Assert.h"

#include <cfloat>

namespace
{
// The arguments of one EnsureRow call, except the third, which is an empty string for the trap
// rows.
struct TrapGridRow
{
    PropertySlot slot;
    const char16_t* label;
    const char16_t* description;
    const char16_t* category;
};

// Rows are added in this order. ShowTrapParameters sets a text for each slot listed here, so a new
// entry needs its own SetRowText call there.
const TrapGridRow kTrapParameterRows[] = {
    {PROPERTY_NAME, u"Name", u"The name of the trap.", u""},
    {PROPERTY_SKILL, u"Skill", u"The skill level required for disarming this trap.", u"Disarming"},
    {PROPERTY_INTRICACY, u"Intricacy", u"The intricacy level required for disarming this trap.", u"Disarming"},
    {PROPERTY_CHARGES, u"Charges", u"The number of charges for this trap.", u"Limitations"},
    {PROPERTY_ATTACK_DELAY, u"Attack Delay", u"The delay per attack for this trap in milliseconds.", u"Limitations"},
    {PROPERTY_PHYSICAL_DAMAGE, u"Physical Damage", u"The physical damage inflicted by this trap.", u"Damage"},
    {PROPERTY_FIRE_DAMAGE_TRAP, u"Fire Damage", u"The fire damage inflicted by this trap.", u"Damage"},
    {PROPERTY_MAGIC_DAMAGE, u"Magic Damage", u"The magic damage inflicted by this trap.", u"Damage"},
    {PROPERTY_POISON_DAMAGE, u"Poison Damage", u"The poison damage inflicted by this trap.", u"Damage"},
    {PROPERTY_FREEZE_UNITS_DURATION, u"Freeze Units Duration", u"The time units are frozen by this trap.", u"Damage"},
    {PROPERTY_PLAYER, u"Player ID", u"Player who currently owns this trap", u"Player"},
};

// A trap's own value, or its type's where the trap defers to it.
V_String TrapValueText(int32_t value, int32_t typeValue)
{
    // The marker is compared while the value is still signed, and the cast follows the choice.
    // With 3 on the trap and 7 on the type the text is that of 3; with the marker on the trap it
    // is that of 7.
    return CPropertyControl::UnsignedText(static_cast<uint32_t>(value == Editor_Trap::kUseTypeInt ? typeValue : value));
}

V_String TrapValueText(float value, float typeValue)
{
    // The exact comparison works because the marker is a stored constant, not the result of a
    // calculation.
    return CPropertyControl::FloatText(value == Editor_Trap::kUseTypeFloat ? typeValue : value);
}

// The document in the traps mode; null (after the assertion when there is no document) otherwise.
CMedDoc* TrapModeDocument()
{
    CMedDoc* pDoc = Editor_Placeable::FindActiveDocument();
    if (pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
    // The pointer is tested again because execution can continue after the assertion. Another edit
    // mode gives null without an assertion.
    return pDoc != nullptr && pDoc->m_EditMode == EDITMODE_TRAPS ? pDoc : nullptr;
}
} // namespace

void CPropertiesSheet::ShowTrapProperties(Editor_Placeable& item)
{
    if (TrapModeDocument() == nullptr)
        return;
    // The type tag is what makes the static_casts below valid, so a new case must name the class
    // that really carries that tag. Other types leave the grid as it is.
    switch (item.GetPlaceableType())
    {
    case PLACEABLE_OBJECT_TYPE_TRAP:
        ShowTrapParameters(static_cast<Editor_Trap&>(item));
        break;
    case PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT:
    case PLACEABLE_OBJECT_TYPE_TRAP_TRIGGER_POINT:
    case PLACEABLE_OBJECT_TYPE_TRAP_EFFECT_POINT:
        ShowTrapEntityProperties(static_cast<Editor_TrapEntity&>(item));
        break;
    default:
        break;
    }
}

void CPropertiesSheet::ShowTrapParameters(Editor_Trap& trap)
{
    CMedDoc* pDoc = TrapModeDocument();
    // The mode is tested again here, and the grid's window too, so the method can also be called
    // directly.
    if (pDoc == nullptr || m_Grid.GetSafeHwnd() == nullptr)
        return;
    m_Grid.ClearRows();
    // The cleared grid no longer holds the rows of an edit mode's template, so the remembered mode
    // is reset with it.
    m_TemplateMode = -1;
    for (const TrapGridRow& row : kTrapParameterRows)
        EnsureRow(row.slot, row.label, u"", row.description, row.category);
    const Editor_TrapManager& types = pDoc->m_TrapManager;
    // One index selects the type's fallback for each of the numbers below.
    const uint32_t type = trap.GetTypeIndex();
    V_String name;
    trap.GetName(name);
    m_Grid.SetRowText(PROPERTY_NAME, name);
    m_Grid.SetRowText(PROPERTY_SKILL, TrapValueText(trap.GetSkill(), types.GetSkill(type)));
    m_Grid.SetRowText(PROPERTY_INTRICACY, TrapValueText(trap.GetIntricacy(), types.GetIntricacy(type)));
    m_Grid.SetRowText(PROPERTY_CHARGES, TrapValueText(trap.GetCharges(), types.GetCharges(type)));
    m_Grid.SetRowText(PROPERTY_ATTACK_DELAY, TrapValueText(trap.GetAttackDelay(), types.GetAttackDelay(type)));
    m_Grid.SetRowText(PROPERTY_PHYSICAL_DAMAGE, TrapValueText(trap.GetPhysicalDamage(), types.GetPhysicalDamage(type)));
    m_Grid.SetRowText(PROPERTY_FIRE_DAMAGE_TRAP, TrapValueText(trap.GetFireDamage(), types.GetFireDamage(type)));
    m_Grid.SetRowText(PROPERTY_MAGIC_DAMAGE, TrapValueText(trap.GetMagicDamage(), types.GetMagicDamage(type)));
    m_Grid.SetRowText(PROPERTY_POISON_DAMAGE, TrapValueText(trap.GetPoisonDamage(), types.GetPoisonDamage(type)));
    m_Grid.SetRowText(PROPERTY_FREEZE_UNITS_DURATION,
                      TrapValueText(trap.GetFreezeUnitsDuration(), types.GetFreezeUnitsDuration(type)));
    // The player belongs to the trap alone: there is no type value to fall back on.
    m_Grid.SetRowText(PROPERTY_PLAYER, CPropertyControl::UnsignedText(static_cast<uint32_t>(trap.m_PlayerID)));
}

void CPropertiesSheet::ShowTrapEntityProperties(Editor_TrapEntity& point)
{
    CMedDoc* pDoc = TrapModeDocument();
    if (pDoc == nullptr || m_Grid.GetSafeHwnd() == nullptr)
        return;
    m_Grid.ClearRows();
    m_TemplateMode = -1;
    EnsureRow(PROPERTY_NAME, u"Name", u"", u"The name of the trap entity.", u"");
    EnsureRow(PROPERTY_TRAP_OWNER, u"Trap Owner", u"", u"The trap to which this is a disarm point.", u"");
    EnsureTemplateRows(PROPERTY_POS_X, PROPERTY_POS_Z);
    V_String name;
    point.GetName(name);
    m_Grid.SetRowText(PROPERTY_NAME, name);
    // The name variable is reused for the owner, so the point's own name has to be in its row
    // before this. A point without an owner raises the assertion, and the rows after it are still
    // filled.
    if (const Editor_Trap* pTrapOwner = pDoc->m_TrapManager.FindOwnerTrap(point))
    {
        pTrapOwner->GetName(name);
        m_Grid.SetRowText(PROPERTY_TRAP_OWNER, name);
    }
    else
        V_Assert::RaiseAndBreak(u"pTrapOwner", V_THIS_FILE, __LINE__, u"");
    SetPosition(point);
    // The function mode decides the rows after the position: a point with radius gets the radius,
    // a bounding box gets length, width and rotation, and an object or an oriented point gets
    // rotation only. Other modes stop at the position.
    const int32_t mode = point.GetFunctionMode();
    if (mode == V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS)
    {
        // The 5.0 is only the text the row is created with; the next call replaces it with the
        // point's radius.
        EnsureRow(PROPERTY_RADIUS, u"Radius", CPropertyControl::FloatText(5.0).GetBuffer(),
                  u"The radius around the position.", u"Position");
        m_Grid.SetRowText(PROPERTY_RADIUS, CPropertyControl::FloatText(point.GetRadius()));
    }
    else if (mode == V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX)
    {
        EnsureRow(PROPERTY_LENGTH, u"Length", u"0.0", u"The length of the bounding box", u"Position");
        EnsureRow(PROPERTY_WIDTH, u"Width", u"0.0", u"The width of the bounding box", u"Position");
        m_Grid.SetRowText(PROPERTY_LENGTH, CPropertyControl::FloatText(point.GetLength()));
        m_Grid.SetRowText(PROPERTY_WIDTH, CPropertyControl::FloatText(point.GetWidth()));
    }
    if (mode == V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX || mode == V_TRAP_ENTITY_FUNCTION_MODE_OBJECT ||
        mode == V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION)
    {
        EnsureRotationRows();
        SetRotation(point);
    }
}
