#pragma once
// One room of a dungeon move: where the room and each of its caps stood when the drag began (their first saved
// transforms) and where they stand at the release. It runs only inside a TransformDungeonCmd, never as a history
// step of its own. A cap that shares its neighbour's piece leaves that piece to the owning cap.

#include "editor/dungeons/DungeonCmd.h"

#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>
#include <vector>

class Editor_Placeable;
class Editor_DungeonRoom;

// Where a room or an entrance stood when the drag began (its first saved transform) and where it stands now.
struct DungeonPieceTransform
{
    V_Vector m_Position;
    float m_RotationAngles[3] = {};
    V_Vector m_OldPosition;
    float m_OldRotationAngles[3] = {};

    void Record(const Editor_Placeable& piece);
    bool Moved() const;
    const V_Vector& PositionAt(bool released) const { return released ? m_Position : m_OldPosition; }
    const float* AnglesAt(bool released) const { return released ? m_RotationAngles : m_OldRotationAngles; }
};

class TransformDungeonRoomCmd : public DungeonCmd
{
public:
    TransformDungeonRoomCmd();

    bool Init(CMedDoc* pDoc, const Editor_DungeonRoom& room);
    // False, after the assertion, when the room or one of its recorded caps is gone.
    bool Execute() override;
    bool UnExecute() override;

    uint32_t GetRoomGUID() const { return m_DungeonRoomGUID; }
    // Whether the release put the room or a cap anywhere else than where the drag began.
    bool Moved() const;

private:
    struct DungeonCapTransform
    {
        uint32_t m_JointIndex = V_MAX_ULONG;
        V_Vector m_Position;
        V_Quat m_Rotation;
        V_Vector m_OldPosition;
        V_Quat m_OldRotation;
    };
    bool Apply(bool released);

    uint32_t m_DungeonRoomGUID = V_MAX_ULONG;
    DungeonPieceTransform m_Transform;
    std::vector<DungeonCapTransform> m_CapTransforms;
};
