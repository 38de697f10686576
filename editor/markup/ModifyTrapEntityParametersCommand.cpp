/*
 * Changes a trap entity's name, place, angles and sizes from a record in which FLT_MAX marks a
 * value to leave alone. Init fills the old record, mostly from the entity's saved state, because
 * the live one may already have been changed. Execute and UnExecute both go through one routine,
 * which differs only in how it writes sizes and ends by saving the state for the next change.
 */
#include "editor/markup/ModifyTrapEntityParametersCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_TrapManager.h"

#include <cfloat>

namespace
{
// All three angles must be given; a single FLT_MAX leaves the whole rotation as it is.
bool AnglesGiven(const TrapEntityParameters& parameters)
{
    const float* angles = parameters.m_RotationAngles;
    return angles[0] != FLT_MAX && angles[1] != FLT_MAX && angles[2] != FLT_MAX;
}

// A size of the record, unless it leaves the point's alone; a size equal to the point's is left as stored (a size
// the mode does not use may be 0, below the setters' least).
bool SizeChanges(float size, float current)
{
    return size != FLT_MAX && size != current;
}
} // namespace

ModifyTrapEntityParametersCommand::ModifyTrapEntityParametersCommand() : TrapCmd(u"Modify Trap Entity Parameters") {}

void ModifyTrapEntityParametersCommand::Init(CMedDoc* pDoc, uint32_t entityGUID, const TrapEntityParameters& parameters)
{
    if (!StoreDocument(pDoc))
        return;
    m_EntityGUID = entityGUID;
    m_NewParameters = parameters;
    const Editor_TrapEntity* pEntity = FindEntity(entityGUID);
    if (!Found(pEntity, u"pTrapEntity"))
        return;
    TrapEntityParameters& old = m_OldParameters;
    pEntity->GetName(old.m_Name);
    pEntity->GetSavedPosition(old.m_Position);
    // The radius is read live, unlike the other values here except the name, which are the saved
    // ones.
    old.m_Radius = pEntity->GetRadius();
    old.m_Length = pEntity->GetSavedLength();
    old.m_Width = pEntity->GetSavedWidth();
    pEntity->GetSavedRotationAngles(old.m_RotationAngles[0], old.m_RotationAngles[1], old.m_RotationAngles[2]);
}

bool ModifyTrapEntityParametersCommand::ChangesAnything() const
{
    const TrapEntityParameters& to = m_NewParameters;
    const TrapEntityParameters& from = m_OldParameters;
    const bool turned = AnglesGiven(to) && (to.m_RotationAngles[0] != from.m_RotationAngles[0] ||
                                            to.m_RotationAngles[1] != from.m_RotationAngles[1] ||
                                            to.m_RotationAngles[2] != from.m_RotationAngles[2]);
    // The position has no "leave alone" value, so any difference from the saved one counts as a
    // change.
    return !(to.m_Position == from.m_Position) || turned || SizeChanges(to.m_Radius, from.m_Radius) ||
           SizeChanges(to.m_Length, from.m_Length) || SizeChanges(to.m_Width, from.m_Width);
}

bool ModifyTrapEntityParametersCommand::Apply(const TrapEntityParameters& parameters, bool restore) const
{
    Editor_TrapEntity* pEntity = FindEntity(m_EntityGUID);
    if (!Found(pEntity, u"pTrapEntity"))
        return false;
    // Name and position are written unconditionally, so a record meant to keep them must carry the
    // present ones.
    pEntity->SetName(parameters.m_Name);
    pEntity->SetPosition(parameters.m_Position);
    if (AnglesGiven(parameters))
        pEntity->SetRotationAngles(parameters.m_RotationAngles[0], parameters.m_RotationAngles[1],
                                   parameters.m_RotationAngles[2]);
    // The undo writes the sizes together instead of through the single setters, whose least value
    // would replace an old width of 0.
    if (restore)
        pEntity->RestoreSizes(parameters.m_Radius != FLT_MAX ? parameters.m_Radius : pEntity->GetRadius(),
                              parameters.m_Length, parameters.m_Width);
    else
    {
        // Tested against the live size, not the saved one: with a live radius of 5, a record of 5
        // or FLT_MAX skips the setter, while 6 calls it.
        if (SizeChanges(parameters.m_Radius, pEntity->GetRadius()))
            pEntity->SetRadius(parameters.m_Radius);
        if (SizeChanges(parameters.m_Length, pEntity->GetLength()))
            pEntity->SetLength(parameters.m_Length);
        if (SizeChanges(parameters.m_Width, pEntity->GetWidth()))
            pEntity->SetWidth(parameters.m_Width);
    }
    // The next change of the point is undone to this state.
    pEntity->SaveState();
    ShowSelectionProperties();
    return true;
}

bool ModifyTrapEntityParametersCommand::Execute()
{
    if (!CheckDocument(false) || !Apply(m_NewParameters, false))
        return false;
    return ExecuteChildren();
}

bool ModifyTrapEntityParametersCommand::UnExecute()
{
    // Children are undone first, the reverse of Execute, and if one fails the entity is left
    // untouched.
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    return Apply(m_OldParameters, true);
}

uint32_t ModifyTrapEntityParametersCommand::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 164;
}
