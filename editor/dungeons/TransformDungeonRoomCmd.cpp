/*
 * Records a room and its caps at both ends of a drag and writes one end back on request. Each
 * piece supplies both ends itself, its current transform and its saved one, so recording has to
 * happen while the saved one is still that of the drag's start. A replay looks the room up by
 * GUID, sets it, then sets its caps.
 */
#include "editor/dungeons/TransformDungeonRoomCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/Editor_DungeonManager.h"

#include <algorithm>
#include <iterator>

void DungeonPieceTransform::Record(const Editor_Placeable& piece)
{
    m_Position = piece.GetPosition();
    piece.GetRotationAngles(m_RotationAngles[0], m_RotationAngles[1], m_RotationAngles[2]);
    piece.GetSavedPosition(m_OldPosition);
    piece.GetSavedRotationAngles(m_OldRotationAngles[0], m_OldRotationAngles[1], m_OldRotationAngles[2]);
}

bool DungeonPieceTransform::Moved() const
{
    // The angles are compared exactly, without a tolerance: a change from 90 to 90.5 in just one
    // of the three counts as moved.
    return !(m_Position == m_OldPosition) ||
           !std::equal(std::begin(m_RotationAngles), std::end(m_RotationAngles), std::begin(m_OldRotationAngles));
}

TransformDungeonRoomCmd::TransformDungeonRoomCmd() : DungeonCmd(u"Transform Dungeon Room") {}

bool TransformDungeonRoomCmd::Init(CMedDoc* pDoc, const Editor_DungeonRoom& room)
{
    if (!TakeDocument(pDoc))
        return false;
    m_DungeonRoomGUID = room.GetGUID();
    m_Transform.Record(room);
    m_CapTransforms.clear();
    for (auto* node = room.GetCaps().GetHeadNode(); node != nullptr; node = node->next)
    {
        const Editor_DungeonRoomCap& cap = *node->element;
        DungeonCapTransform record;
        // The joint index is the key by which Apply finds the cap again, so no cap pointer is kept
        // after Init.
        record.m_JointIndex = cap.m_JointIndex;
        record.m_Position = cap.GetPosition();
        record.m_Rotation = cap.GetRotation();
        cap.GetSavedPosition(record.m_OldPosition);
        cap.GetSavedRotation(record.m_OldRotation);
        m_CapTransforms.push_back(record);
    }
    return true;
}

bool TransformDungeonRoomCmd::Execute()
{
    return CheckDocument(false) && Apply(true) && ExecuteChildren();
}

bool TransformDungeonRoomCmd::UnExecute()
{
    // The reverse order of Execute: children are undone before the room goes back, and the first
    // step that fails stops the rest.
    return UnExecuteChildren() && CheckDocument(false) && Apply(false);
}

bool TransformDungeonRoomCmd::Moved() const
{
    return m_Transform.Moved() || std::any_of(m_CapTransforms.begin(), m_CapTransforms.end(),
                                              [](const DungeonCapTransform& record) {
                                                  return !(record.m_Position == record.m_OldPosition &&
                                                           record.m_Rotation == record.m_OldRotation);
                                              });
}

bool TransformDungeonRoomCmd::Apply(bool released)
{
    Editor_DungeonRoom* pDungeonRoom = Dungeons().FindRoom(m_DungeonRoomGUID);
    if (!Found(pDungeonRoom, u"pDungeonRoom"))
        return false;
    const float* angles = m_Transform.AnglesAt(released);
    pDungeonRoom->MoveTo(m_Transform.PositionAt(released));
    pDungeonRoom->TurnTo(angles[0], angles[1], angles[2]);
    // Caps get their recorded values after the room has been moved and turned. A missing cap ends
    // the loop at once: with the second of three gone, the first is placed and the third is not.
    for (const DungeonCapTransform& record : m_CapTransforms)
    {
        Editor_DungeonRoomCap* pCurrentDungeonRoomCap = pDungeonRoom->GetCapAtJoint(record.m_JointIndex);
        if (!Found(pCurrentDungeonRoomCap, u"pCurrentDungeonRoomCap"))
            return false;
        pCurrentDungeonRoomCap->MoveWithObject(released ? record.m_Position : record.m_OldPosition);
        pCurrentDungeonRoomCap->SetRotation(released ? record.m_Rotation : record.m_OldRotation);
    }
    return true;
}
