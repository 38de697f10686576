#pragma once
// The Delete key's step for a dungeon entrance. Nothing can build an entrance again yet, so the command records the
// entrance but does not delete it, and its Execute says so: the caller keeps no step that would change nothing.

#include "editor/dungeons/DungeonCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

class Editor_DungeonEntrance;

class DeleteDungeonEntranceCmd : public DungeonCmd
{
public:
    DeleteDungeonEntranceCmd();

    // False, after the assertion, without the document or when no dungeon lists the entrance.
    bool Init(CMedDoc* pDoc, const Editor_DungeonEntrance& entrance);
    // False: the entrance stays.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    uint32_t m_EntranceGUID = V_MAX_ULONG;
    uint32_t m_TypeIndex = V_MAX_ULONG;
    V_Vector m_Position;
    float m_RotationAngles[3] = {};
    V_Vector m_Scale;
    uint32_t m_DungeonGUID = V_MAX_ULONG;
    uint32_t m_BelowGroundRoomGUID = V_MAX_ULONG;
};
