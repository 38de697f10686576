#pragma once
// Deleting a whole dungeon with its rooms, caps and entrances. The dungeon is kept as the level file stores it,
// with its own table of the names the record refers to; undo rebuilds its rooms and caps from that record as a
// level load does.

#include "editor/dungeons/DungeonCmd.h"

#include "game/LevelDungeonRecords.h"

#include "V_Standard/system/V_Limits.h"
#include "V_Standard/text/V_String.h"
#include "V_Standard/files/V_StringTable.h"

class DeleteDungeonCmd : public DungeonCmd
{
public:
    DeleteDungeonCmd();

    bool Init(CMedDoc* pDoc, Editor_Dungeon& dungeon);
    // False when the dungeon is gone.
    bool Execute() override;
    // False, nothing built, when a dungeon of the GUID is there already.
    bool UnExecute() override;

private:
    uint32_t m_DungeonGUID = V_MAX_ULONG;
    V_String m_DungeonName;
    DungeonData m_DungeonData;
    V_StringTable m_StringTable;
};
