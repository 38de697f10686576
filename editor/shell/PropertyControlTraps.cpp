/*
 * Turns an edited Properties row into a command for the first selected trap or trap entity.
 * Neither method writes the new value into the item; both fill a parameter block and pass it on
 * with the item's GUID, leaving the change to the command. The two blocks are filled differently:
 * a trap's starts with default values and gets just the edited one, while an entity's is first
 * read from the entity, so the unedited values are its current ones. A name in use by another item
 * ends the edit before a command is created.
 */
#include "editor/shell/PropertyControl.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_Trap.h"
#include "editor/markup/Editor_TrapEntity.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/markup/ModifyTrapEntityParametersCommand.h"
#include "editor/markup/ModifyTrapParametersCommand.h"
#include "editor/shell/PropertyPlacement.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
// The one selected trap item; null after the assertion when there is none.
Editor_Placeable* SelectedTrapItem(CMedDoc& doc, const char16_t* assertion)
{
    // Only the head of the selection is looked at; further selected items are ignored.
    const auto* pFirst = doc.m_TrapManager.GetSelectedItems().GetHeadNode();
    if (pFirst == nullptr)
        V_Assert::RaiseAndBreak(assertion, V_THIS_FILE, __LINE__, u"");
    return pFirst != nullptr ? pFirst->element : nullptr;
}
} // namespace

void CPropertyControl::ApplyTrapProperty(PropertySlot slot, const V_String& text)
{
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    // SelectedTrapItem needs a document, so it is called only when there is one. A missing
    // document ends quietly, an empty selection after the assertion.
    Editor_Placeable* pItem = pDoc != nullptr ? SelectedTrapItem(*pDoc, u"pTrap") : nullptr;
    if (pItem == nullptr)
        return;
    // Just one member is set below. The others keep the values the TrapParameters constructor gave
    // them.
    TrapParameters parameters;
    switch (slot)
    {
    case PROPERTY_NAME:
        // Leaving here keeps the trap and the history untouched. The trap's own name does not
        // count as taken, so typing it again goes through.
        if (PropertyPlacement::IsNameTaken(*pDoc, *pItem, text))
            return;
        parameters.m_Name = text;
        break;
    case PROPERTY_SKILL:
        parameters.m_Skill = text.ToInt();
        break;
    case PROPERTY_INTRICACY:
        parameters.m_Intricacy = text.ToInt();
        break;
    case PROPERTY_CHARGES:
        parameters.m_Charges = text.ToInt();
        break;
    case PROPERTY_ATTACK_DELAY:
        parameters.m_AttackDelay = text.ToInt();
        break;
    case PROPERTY_PLAYER:
        parameters.m_PlayerID = text.ToInt();
        break;
    case PROPERTY_PHYSICAL_DAMAGE:
        parameters.m_PhysicalDamage = text.ToFloat();
        break;
    case PROPERTY_FIRE_DAMAGE_TRAP:
        parameters.m_FireDamage = text.ToFloat();
        break;
    case PROPERTY_MAGIC_DAMAGE:
        parameters.m_MagicDamage = text.ToFloat();
        break;
    case PROPERTY_POISON_DAMAGE:
        parameters.m_PoisonDamage = text.ToFloat();
        break;
    case PROPERTY_FREEZE_UNITS_DURATION:
        parameters.m_FreezeUnitsDuration = text.ToFloat();
        break;
    default:
        break;
    }
    auto* pCmd = V_NewObject<ModifyTrapParametersCommand>(V_THIS_FILE, __LINE__);
    pCmd->Init(pDoc, pItem->GetGUID(), parameters);
    bool grouped = false;
    Record(*pDoc, pCmd, grouped);
}

void CPropertyControl::ApplyTrapEntityProperty(PropertySlot slot, const V_String& text)
{
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    Editor_Placeable* pItem = pDoc != nullptr ? SelectedTrapItem(*pDoc, u"pItem") : nullptr;
    if (pItem == nullptr)
        return;
    // The cast is unchecked: this method may be called only while the first selected item is an
    // Editor_TrapEntity.
    auto& point = static_cast<Editor_TrapEntity&>(*pItem);
    // A point's name is one of the level's names: one in use by another item is refused.
    if (slot == PROPERTY_NAME && PropertyPlacement::IsNameTaken(*pDoc, point, text))
        return;
    TrapEntityParameters parameters;
    // All current values are read first, so the rows that are not edited go to the command
    // unchanged.
    point.GetParameters(parameters);
    // The command undoes to the point as it is now, whatever an earlier drag left in its snapshots.
    point.SaveState();
    const int32_t mode = point.GetFunctionMode();
    // Rotation has a meaning only in these three function modes; in the others the rotation rows
    // leave the angles as they are.
    const bool turns = mode == V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX || mode == V_TRAP_ENTITY_FUNCTION_MODE_OBJECT ||
                       mode == V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION;
    // The text is parsed for each row, but the name row does not use the number.
    const float value = text.ToFloat();
    switch (slot)
    {
    case PROPERTY_NAME:
        parameters.m_Name = text;
        break;
    case PROPERTY_POS_X:
        parameters.m_Position.x = value;
        break;
    case PROPERTY_POS_Y:
        parameters.m_Position.y = value;
        break;
    case PROPERTY_POS_Z:
        // The height is held between -60 and 60, so -80 becomes -60.
        parameters.m_Position.z = std::clamp(value, -60.0f, 60.0f);
        break;
    case PROPERTY_RADIUS:
        // A size row counts only in the mode that uses it: radius in the point radius mode, length
        // and width in the bounding box mode. Otherwise the command receives the current values.
        if (mode == V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS)
            parameters.m_Radius = value;
        break;
    case PROPERTY_LENGTH:
        if (mode == V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX)
            parameters.m_Length = value;
        break;
    case PROPERTY_WIDTH:
        if (mode == V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX)
            parameters.m_Width = value;
        break;
    case PROPERTY_ROT_X:
    case PROPERTY_ROT_Y:
    case PROPERTY_ROT_Z:
        if (turns)
            parameters.m_RotationAngles[slot - PROPERTY_ROT_X] = value;
        break;
    default:
        break;
    }
    auto* pCmd = V_NewObject<ModifyTrapEntityParametersCommand>(V_THIS_FILE, __LINE__);
    pCmd->Init(pDoc, point.GetGUID(), parameters);
    bool grouped = false;
    Record(*pDoc, pCmd, grouped);
}
