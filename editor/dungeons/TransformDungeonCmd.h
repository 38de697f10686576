#pragma once
// A whole dungeon moved or turned by a drag, recorded at the release: each room (with its caps) and each entrance
// where the drag began and where it ended. Execute puts them at the release, undo back at the start; a redo replays
// the same records.

#include "editor/dungeons/DungeonCmd.h"
#include "editor/dungeons/TransformDungeonRoomCmd.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>
#include <vector>

class TransformDungeonCmd : public DungeonCmd
{
public:
    TransformDungeonCmd();
    ~TransformDungeonCmd() override;

    // False, after the assertion, without the document or the dungeon.
    bool Init(CMedDoc* pDoc, uint32_t dungeonGUID);
    // False, after the assertion, when a recorded room, cap or entrance is gone.
    bool Execute() override;
    bool UnExecute() override;

    uint32_t GetDungeonGUID() const { return m_DungeonGUID; }
    // Whether anything stands elsewhere at the release than where the drag began.
    bool Moved() const;

private:
    // The entrances go back too, so an undone move leaves no piece of the dungeon behind.
    struct EntranceTransform
    {
        uint32_t m_EntranceGUID = V_MAX_ULONG;
        DungeonPieceTransform m_Transform;
    };
    void AddRoomCommand(const Editor_DungeonRoom& room);
    bool ApplyEntrances(bool released);
    void DeleteRoomCommands();

    V_PointerList<TransformDungeonRoomCmd> m_RoomCommands;
    std::vector<EntranceTransform> m_EntranceTransforms;
    uint32_t m_DungeonGUID = V_MAX_ULONG;
};
