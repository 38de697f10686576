#pragma once
// The release of a dragged dungeon whose free cap met a free cap of another dungeon: the move is recorded, the
// moving dungeon's rooms and entrances join the stationary dungeon, the moving dungeon goes and the two touching caps
// link into one passage. Undo brings the moving dungeon back under its GUID and name with exactly its pieces, closes
// both caps with walls of their own and moves the rooms back to where the drag began.

#include "editor/dungeons/DungeonCmd.h"
#include "editor/dungeons/DungeonEditRecords.h"
#include "editor/dungeons/TransformDungeonCmd.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class MergeDungeonsCommand : public DungeonCmd
{
public:
    MergeDungeonsCommand();

    // Takes the document's pending merge; false, after the assertion, without the document or the moving dungeon.
    bool Init(CMedDoc* pDoc);
    // False, after the assertion, when a dungeon or room of the merge is gone or the caps do not link.
    bool Execute() override;
    bool UnExecute() override;
    uint32_t GetMemorySize() const override;

private:
    V_String m_MovingDungeonName;
    DungeonMergeContact m_Merge;
    V_CopyList<uint32_t> m_MovingRooms;
    V_CopyList<uint32_t> m_MovingEntrances;
    TransformDungeonCmd m_Transform;
    bool m_TransformRecorded = false;
};
