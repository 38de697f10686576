/*
 * Holds both ends of a dungeon drag and can put the whole dungeon at either one. Init reads the
 * live pieces once, into one room command per room plus a transform per entrance; Execute and
 * UnExecute then replay those records, picking the end with a flag. Entrances are found again by
 * GUID on each replay, so no pointer to one is kept between calls.
 */
#include "editor/dungeons/TransformDungeonCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/Editor_DungeonManager.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
constexpr uint32_t kRoomCommandBlockSize = 128;
} // namespace

TransformDungeonCmd::TransformDungeonCmd() : DungeonCmd(u"Transform Dungeon")
{
    m_RoomCommands.Init(kRoomCommandBlockSize, kRoomCommandBlockSize);
}

TransformDungeonCmd::~TransformDungeonCmd()
{
    DeleteRoomCommands();
}

// The list owns its room commands. RemoveHead gives null once the list is empty, which ends the
// loop, so a call with nothing recorded does nothing.
void TransformDungeonCmd::DeleteRoomCommands()
{
    while (TransformDungeonRoomCmd* pRoomCmd = m_RoomCommands.RemoveHead())
        V_DeleteObject(pRoomCmd);
}

bool TransformDungeonCmd::Init(CMedDoc* pDoc, uint32_t dungeonGUID)
{
    if (!TakeDocument(pDoc))
        return false;
    m_DungeonGUID = dungeonGUID;
    const Editor_Dungeon* pDungeon = Dungeons().FindDungeon(dungeonGUID);
    if (!Found(pDungeon, u"pDungeon"))
        return false;
    // A repeated Init starts from nothing, or each room would be recorded twice.
    DeleteRoomCommands();
    for (auto* node = pDungeon->m_Rooms.GetHeadNode(); node != nullptr; node = node->next)
        AddRoomCommand(*node->element);
    m_EntranceTransforms.clear();
    for (auto* node = pDungeon->m_Entrances.GetHeadNode(); node != nullptr; node = node->next)
    {
        const Editor_DungeonEntrance& entrance = *node->element;
        EntranceTransform record;
        record.m_EntranceGUID = entrance.GetGUID();
        record.m_Transform.Record(entrance);
        m_EntranceTransforms.push_back(record);
        // The caps of the entrance's underground room go back with it.
        AddRoomCommand(entrance.GetBelowGroundRoom());
    }
    return true;
}

void TransformDungeonCmd::AddRoomCommand(const Editor_DungeonRoom& room)
{
    auto* pRoomCmd = V_NewObject<TransformDungeonRoomCmd>(V_THIS_FILE, __LINE__);
    pRoomCmd->Init(m_pDoc, room);
    m_RoomCommands.AddTail(pRoomCmd);
}

bool TransformDungeonCmd::Execute()
{
    if (!CheckDocument(false) || !ExecuteChildren())
        return false;
    // Entrances first: placing one puts its underground room without its caps, which the room's record then moves.
    bool done = ApplyEntrances(true);
    // Execute stands left of the && so that it runs even after a failure: if the second of three
    // rooms is gone, the third is still placed and the result stays false.
    for (auto* node = m_RoomCommands.GetHeadNode(); node != nullptr; node = node->next)
        done = node->element->Execute() && done;
    return done;
}

bool TransformDungeonCmd::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    bool done = ApplyEntrances(false);
    for (auto* node = m_RoomCommands.GetHeadNode(); node != nullptr; node = node->next)
        done = node->element->UnExecute() && done;
    return done;
}

bool TransformDungeonCmd::Moved() const
{
    for (auto* node = m_RoomCommands.GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->Moved())
            return true;
    // Reached only when no room command moved; without recorded entrances the answer is false.
    return std::any_of(m_EntranceTransforms.begin(), m_EntranceTransforms.end(),
                       [](const EntranceTransform& record) { return record.m_Transform.Moved(); });
}

bool TransformDungeonCmd::ApplyEntrances(bool released)
{
    bool done = true;
    for (const EntranceTransform& record : m_EntranceTransforms)
    {
        // An item of another type under this GUID becomes null in the cast and counts as missing;
        // the remaining entrances are still placed.
        auto* pEntrance = dynamic_cast<Editor_DungeonEntrance*>(Dungeons().FindItem(record.m_EntranceGUID));
        if (!Found(pEntrance, u"pDungeonEntrance"))
        {
            done = false;
            continue;
        }
        const float* angles = record.m_Transform.AnglesAt(released);
        pEntrance->MovePieces(record.m_Transform.PositionAt(released));
        pEntrance->TurnPieces(angles[0], angles[1], angles[2]);
    }
    return done;
}
