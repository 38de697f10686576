/*
 * Builds one room from values fixed in Init, so Execute can be repeated after an undo with the
 * same outcome. Init settles which dungeon the room goes to: a new one when no attach room is
 * given, otherwise the one holding that room. Execute creates the dungeon if needed, adds the room
 * and then runs the child commands; UnExecute takes the children back first and then deletes the
 * room.
 */
#include "editor/dungeons/PlaceDungeonRoomCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

#include "V_Standard/system/V_Assert.h"

PlaceDungeonRoomCmd::PlaceDungeonRoomCmd() : DungeonCmd(u"Place Dungeon Room")
{
}

bool PlaceDungeonRoomCmd::Init(CMedDoc* pDoc, const V_Vector& position, float angleX, float angleY, float angleZ,
                               uint32_t attachRoomGUID, uint32_t attachJoint, uint32_t newJoint, uint32_t variant,
                               int32_t player)
{
    if (!TakeDocument(pDoc))
        return false;
    m_Position = position;
    m_RotationAngles[0] = angleX;
    m_RotationAngles[1] = angleY;
    m_RotationAngles[2] = angleZ;
    m_AttachRoomGUID = attachRoomGUID;
    m_AttachRoomJoint = attachJoint;
    m_NewRoomJoint = newJoint;
    m_DungeonRoomVariantResourceID = variant;
    m_PlayerID = player;
    // Recorded here so that a redo uses this layer even if another one is current by then.
    m_TerrainLayer = pDoc->m_CurrentTerrainLayer;
    m_DungeonRoomGUID = pDoc->TakeNextGUID();
    // V_MAX_ULONG as the attach room means the room stands alone. The dungeon's GUID is drawn
    // before its name, which is made from it.
    if (attachRoomGUID == V_MAX_ULONG)
    {
        m_DungeonGUID = pDoc->TakeNextGUID();
        m_DungeonName = NewDungeonName(m_DungeonGUID);
        return true;
    }
    const Editor_DungeonManager& dungeons = Dungeons();
    const Editor_Dungeon* pDungeon = dungeons.FindDungeon(dungeons.GetDungeonOfRoom(attachRoomGUID));
    if (!Found(pDungeon, u"pDungeon"))
        return false;
    m_DungeonGUID = pDungeon->m_DungeonGUID;
    return true;
}

bool PlaceDungeonRoomCmd::Execute()
{
    if (!CheckDocument(false))
        return false;
    // On a redo the founded dungeon is still there, because undo deletes only the room; the lookup
    // then keeps it from being created twice.
    if (m_AttachRoomGUID == V_MAX_ULONG && Dungeons().FindDungeon(m_DungeonGUID) == nullptr &&
        !Hub().CreateDungeon(m_DungeonGUID, m_DungeonName))
        return false;
    Editor_DungeonRoom* pNewDungeonRoom =
        Dungeons().AddRoom(m_DungeonRoomVariantResourceID, m_Position, m_RotationAngles[0], m_RotationAngles[1],
                           m_RotationAngles[2], m_AttachRoomGUID, m_AttachRoomJoint, m_NewRoomJoint, m_PlayerID,
                           m_DungeonRoomGUID, m_DungeonGUID, m_TerrainLayer);
    // The room is tested first, so its object is asked for only when there is a room.
    if (!Found(pNewDungeonRoom, u"pNewDungeonRoom") || !Found(pNewDungeonRoom->GetRoomObject(), u"pNewDungeonRoomObject"))
        return false;
    pNewDungeonRoom->UpdateBounds();
    Refresh(PLACEABLE_CODE_OBJECT_ADDED);
    return ExecuteChildren();
}

bool PlaceDungeonRoomCmd::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    if (!Found(Dungeons().FindRoom(m_DungeonRoomGUID), u"pDungeonRoomToDelete"))
        return false;
    Dungeons().DeleteRoom(m_DungeonRoomGUID);
    Refresh(PLACEABLE_CODE_OBJECT_REMOVED);
    return true;
}
