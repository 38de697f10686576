// The four dungeon tables of Editor_DungeonManager, each row at its enumeration value.
#include "editor/database/MedTableLoader.h"
#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/placeables/Editor_Placeable.h"

#include <iterator>

namespace
{
// The order is a contract with the callback in LoadDungeonEntrances, which reads the cells by
// position: Name is m_pColumns[0] and ObjectBelowGround is m_pColumns[2]. A column put in the
// middle shifts the indices after it.
constexpr MedColumn kEntranceColumns[] = {
    {u"Name", u"resourceNameColumnIndex != V_MAX_ULONG"},
    {u"ObjectAboveGround", u"objectAboveGroundColumnIndex != V_MAX_ULONG"},
    {u"ObjectBelowGround", u"objectBelowGroundColumnIndex != V_MAX_ULONG"},
};
constexpr MedColumn kRoomObjectColumns[] = {
    {u"Name", u"resourceNameColumnIndex != V_MAX_ULONG"},
    {u"Object", u"objectColumnIndex != V_MAX_ULONG"},
    {u"IsEntrance", u"isEntranceColumnIndex != V_MAX_ULONG"},
};
// This table has no Name column, so index 0 is already a data cell and a variant is known only by
// its enumeration name.
constexpr MedColumn kVariantColumns[] = {
    {u"DungeonRoomObject", u"dungeonRoomObjectColumnIndex != V_MAX_ULONG"},
    {u"DungeonStyleVariant", u"dungeonStyleVariantColumnIndex != V_MAX_ULONG"},
    {u"FloorTexture", u"floorTextureColumnIndex != V_MAX_ULONG"},
    {u"WallTexture", u"wallTextureColumnIndex != V_MAX_ULONG"},
};
// The three flags sit at indices 3, 4 and 5, in the order wall, arch, door; the cap callback
// depends on it.
constexpr MedColumn kCapColumns[] = {
    {u"Name", u"resourceNameColumnIndex != V_MAX_ULONG"},
    {u"Object", u"objectColumnIndex != V_MAX_ULONG"},
    {u"DungeonStyleVariant", u"dungeonStyleVariantColumnIndex != V_MAX_ULONG"},
    {u"IsWall", u"isWallColumnIndex != V_MAX_ULONG"},
    {u"IsArch", u"isArchColumnIndex != V_MAX_ULONG"},
    {u"IsDoor", u"isDoorColumnIndex != V_MAX_ULONG"},
};

// Gathers what the four loads have in common. __LINE__ is taken here and not at the caller, so the
// loads share one line number, and only the table name and the assertion texts tell them apart.
MedTableLoad DungeonTableLoad(const char16_t* table, const MedColumn* pColumns, uint32_t numColumns,
                              const char16_t* arrayAssertion, const char16_t* entryAssertion)
{
    return MedTableLoad{table, u"tableIndex != V_MAX_ULONG", pColumns, numColumns, arrayAssertion, entryAssertion,
                        u"Editor_DungeonManager", __LINE__};
}

// The objects panel's item data of a row table: item i names row i.
void MakeTreeItems(EditorObjectKey*& pItems, uint32_t count, uint32_t placeableType, const char16_t* assertion)
{
    // Frees the items of an earlier load, so a table can be loaded again; deleting null does
    // nothing.
    delete[] pItems;
    // Cleared before the early returns below, so an empty table or a failed allocation leaves null
    // and not a dangling pointer.
    pItems = nullptr;
    if (count == 0)
        return;
    // The nothrow form returns null on failure, which the next test needs. In that case the row
    // count stays above zero while the items are null, which is why the tree item getters test
    // both.
    pItems = new (std::nothrow) EditorObjectKey[count];
    if (pItems == nullptr)
    {
        V_Assert::RaiseAndBreak(assertion, u"Editor_DungeonManager", __LINE__, u"");
        return;
    }
    for (uint32_t row = 0; row < count; ++row)
        pItems[row] = {placeableType, row};
}
} // namespace

// Fills the table first, because the item array takes its length from the row count the load
// leaves behind. The result speaks for the table alone: failing to allocate the items is raised
// but does not turn it false.
bool Editor_DungeonManager::LoadDungeonEntrances()
{
    const bool loaded = MedTableLoader::Load(
        DungeonTableLoad(u"DungeonEntrances", kEntranceColumns, std::size(kEntranceColumns),
                         u"m_pEditorDungeonEntrancesData", u"entryID < m_NumEditorDungeonEntrancesDatas"),
        m_pEditorDungeonEntrancesData, m_NumEditorDungeonEntrancesDatas,
        [](Editor_DungeonEntranceData& row, const MedTableLoader::Row& text)
        {
            // Marks a row the callback has filled; IsEntranceOffered turns down rows without the
            // mark.
            row.m_IsLoaded = true;
            row.m_EnumName = text.m_EnumName;
            row.m_Name = text.m_pColumns[0];
            row.m_AboveGroundObjectResourceID = MedToUnsigned(text.m_pColumns[1]);
            row.m_BelowGroundObjectResourceID = MedToUnsigned(text.m_pColumns[2]);
        });
    // Runs whatever the load returned, so the items match the current row count even after a
    // failed load.
    MakeTreeItems(m_pDungeonEntrancesTreeItemData, m_NumEditorDungeonEntrancesDatas,
                  PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE, u"m_pDungeonEntrancesTreeItemData");
    return loaded;
}

bool Editor_DungeonManager::LoadDungeonRoomObjects()
{
    const bool loaded = MedTableLoader::Load(
        DungeonTableLoad(u"DungeonRoomObjects", kRoomObjectColumns, std::size(kRoomObjectColumns),
                         u"m_pEditorDungeonRoomObjectsData", u"entryID < m_NumEditorDungeonRoomObjectsDatas"),
        m_pEditorDungeonRoomObjectsData, m_NumEditorDungeonRoomObjectsDatas,
        [](Editor_DungeonRoomObjectData& row, const MedTableLoader::Row& text)
        {
            row.m_IsLoaded = true;
            row.m_EnumName = text.m_EnumName;
            row.m_Name = text.m_pColumns[0];
            row.m_ObjectResourceID = MedToUnsigned(text.m_pColumns[1]);
            // Keeps the room out of the offered ones: IsRoomOffered refuses a row with this flag.
            row.m_IsEntrance = MedToUnsignedFlag(text.m_pColumns[2]);
        });
    MakeTreeItems(m_pDungeonRoomsTreeItemData, m_NumEditorDungeonRoomObjectsDatas, PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM,
                  u"m_pDungeonRoomsTreeItemData");
    return loaded;
}

// Unlike entrances and rooms, variants get no tree items here, so the load's result is returned
// directly.
bool Editor_DungeonManager::LoadDungeonRoomVariants()
{
    return MedTableLoader::Load(
        DungeonTableLoad(u"DungeonRoomVariants", kVariantColumns, std::size(kVariantColumns),
                         u"m_pEditorDungeonRoomVariantsData", u"entryID < m_NumEditorDungeonRoomVariantsDatas"),
        m_pEditorDungeonRoomVariantsData, m_NumEditorDungeonRoomVariantsDatas,
        [](Editor_DungeonRoomVariantData& row, const MedTableLoader::Row& text)
        {
            row.m_IsLoaded = true;
            row.m_EnumName = text.m_EnumName;
            // A row of DungeonRoomObjects, not of Objects. Editor_DungeonRoom::Init takes two
            // steps: this row first, then that row's m_ObjectResourceID.
            row.m_DungeonRoomObject = MedToUnsigned(text.m_pColumns[0]);
            row.m_DungeonStyleVariant = MedToUnsigned(text.m_pColumns[1]);
            // V_MAX_ULONG is accepted for either texture: Init leaves that value out of its range
            // check.
            row.m_FloorTexture = MedToUnsigned(text.m_pColumns[2]);
            row.m_WallTexture = MedToUnsigned(text.m_pColumns[3]);
        });
}

bool Editor_DungeonManager::LoadDungeonCapObjects()
{
    return MedTableLoader::Load(
        DungeonTableLoad(u"DungeonCapObjects", kCapColumns, std::size(kCapColumns), u"m_pEditorDungeonCapObjectsData",
                         u"entryID < m_NumEditorDungeonCapObjectsDatas"),
        m_pEditorDungeonCapObjectsData, m_NumEditorDungeonCapObjectsDatas,
        [](Editor_DungeonCapObjectData& row, const MedTableLoader::Row& text)
        {
            row.m_IsLoaded = true;
            row.m_EnumName = text.m_EnumName;
            row.m_Name = text.m_pColumns[0];
            row.m_ObjectResourceID = MedToUnsigned(text.m_pColumns[1]);
            row.m_DungeonStyleVariant = MedToUnsigned(text.m_pColumns[2]);
            // The three flags are read independently, so one row can serve as more than one kind
            // of piece.
            row.m_IsWall = MedToUnsignedFlag(text.m_pColumns[3]);
            row.m_IsArch = MedToUnsignedFlag(text.m_pColumns[4]);
            row.m_IsDoor = MedToUnsignedFlag(text.m_pColumns[5]);
        });
}

// Null for a row past the end. V_MAX_ULONG, used for no row, fails the same test, so callers can
// pass it without checking first.
const Editor_DungeonEntranceData* Editor_DungeonManager::GetEntranceRow(uint32_t row) const
{
    return row < m_NumEditorDungeonEntrancesDatas ? &m_pEditorDungeonEntrancesData[row] : nullptr;
}

const Editor_DungeonRoomObjectData* Editor_DungeonManager::GetRoomObjectRow(uint32_t row) const
{
    return row < m_NumEditorDungeonRoomObjectsDatas ? &m_pEditorDungeonRoomObjectsData[row] : nullptr;
}

const Editor_DungeonRoomVariantData* Editor_DungeonManager::GetVariantRow(uint32_t row) const
{
    return row < m_NumEditorDungeonRoomVariantsDatas ? &m_pEditorDungeonRoomVariantsData[row] : nullptr;
}

const Editor_DungeonCapObjectData* Editor_DungeonManager::GetCapRow(uint32_t row) const
{
    return row < m_NumEditorDungeonCapObjectsDatas ? &m_pEditorDungeonCapObjectsData[row] : nullptr;
}

// The count alone is not enough: rows may be loaded while the item array is null after a failed
// allocation.
const EditorObjectKey* Editor_DungeonManager::GetEntranceTreeItem(uint32_t row) const
{
    return m_pDungeonEntrancesTreeItemData != nullptr && row < m_NumEditorDungeonEntrancesDatas
               ? &m_pDungeonEntrancesTreeItemData[row]
               : nullptr;
}

const EditorObjectKey* Editor_DungeonManager::GetRoomTreeItem(uint32_t row) const
{
    return m_pDungeonRoomsTreeItemData != nullptr && row < m_NumEditorDungeonRoomObjectsDatas
               ? &m_pDungeonRoomsTreeItemData[row]
               : nullptr;
}

bool Editor_DungeonManager::IsEntranceOffered(uint32_t row) const
{
    const Editor_DungeonEntranceData* pRow = GetEntranceRow(row);
    return pRow != nullptr && pRow->m_IsLoaded;
}

// Needs a row that exists, is filled and is not an entrance.
bool Editor_DungeonManager::IsRoomOffered(uint32_t row) const
{
    const Editor_DungeonRoomObjectData* pRow = GetRoomObjectRow(row);
    return pRow != nullptr && pRow->m_IsLoaded && !pRow->m_IsEntrance;
}

// Returns the first row in table order with this style and at least one of the requested kinds;
// the flags are alternatives, not joint demands. With style 2 rows 0 (arch), 1 (wall) and 2
// (door), asking for wall or door gives 1. With no kind requested nothing matches and the result
// is V_MAX_ULONG.
uint32_t Editor_DungeonManager::FindCapObjectRow(uint32_t style, bool wall, bool arch, bool door) const
{
    if (m_pEditorDungeonCapObjectsData == nullptr && m_NumEditorDungeonCapObjectsDatas != 0)
        V_Assert::RaiseAndBreak(u"pDungeonCapDatas", u"Editor_DungeonManager", __LINE__, u"");
    for (uint32_t row = 0; row < m_NumEditorDungeonCapObjectsDatas; ++row)
    {
        const Editor_DungeonCapObjectData& cap = m_pEditorDungeonCapObjectsData[row];
        if (cap.m_DungeonStyleVariant == style && ((wall && cap.m_IsWall) || (arch && cap.m_IsArch) ||
                                                   (door && cap.m_IsDoor)))
            return row;
    }
    return V_MAX_ULONG;
}

// Steps to the next piece of the same style, going round the table's end. Only the candidates must
// be walls under wallsOnly; the starting row need not be one.
uint32_t Editor_DungeonManager::GetNextCapRow(uint32_t row, bool wallsOnly) const
{
    const Editor_DungeonCapObjectData* pRow = GetCapRow(row);
    if (pRow == nullptr)
        return V_MAX_ULONG;
    // Starting at 1 and stopping below the count visits each other row once and never the starting
    // row. With 5 rows and row 3 the order is 4, 0, 1, 2; a style with a single piece gives
    // V_MAX_ULONG.
    for (uint32_t step = 1; step < m_NumEditorDungeonCapObjectsDatas; ++step)
    {
        const uint32_t next = (row + step) % m_NumEditorDungeonCapObjectsDatas;
        const Editor_DungeonCapObjectData& candidate = m_pEditorDungeonCapObjectsData[next];
        if (candidate.m_DungeonStyleVariant == pRow->m_DungeonStyleVariant && (!wallsOnly || candidate.m_IsWall))
            return next;
    }
    return V_MAX_ULONG;
}
