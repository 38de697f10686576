/*
 * Fills and serves the process-wide tables of the model system. The lookup table is one flat array
 * of 16-bit row identifiers with a block of state entries for each model class. Loading reads the
 * class rows, sizes the array, then queries each class's own table to fill that class's block. The
 * order lists are owned copies, replaced whole. Everything here is static and takes no lock, so a
 * load or a set must not overlap a read, and pointers handed out last until the next load, free or
 * set.
 */
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Resource/V_ToolResource.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/text/V_String.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

// The table's dimensions come from the largest row identifiers of the database files; beyond this many entries
// (64 MB) they are not a real game's and the table is refused rather than allocated.
constexpr uint64_t kMostLookupEntries = uint64_t{1} << 25;

// Runs fetch over every row of the table, the column bound to text; false when the query cannot be run.
template <typename Fetch> bool QueryColumn(uint32_t table, uint32_t column, V_String& text, Fetch fetch)
{
    if (!V_ToolResource::BeginQuery(table))
        return false;
    // Each fetched row overwrites text, so fetch has to copy what it wants to keep.
    bool success = V_ToolResource::BindColumn(column, &text);
    for (uint32_t row = 0; success && V_ToolResource::FetchRow(); ++row)
    {
        uint32_t rowID = V_MAX_ULONG;
        // The identifier is asked for by position, so row must advance in step with FetchRow. A
        // failed read, or a fetch that answers false, ends the query early with false.
        success = V_ToolResource::GetRowEnumValue(table, row, rowID) && fetch(rowID);
    }
    // Reached after a failed bind or row too, so a query that was begun is closed before the next
    // one begins.
    V_ToolResource::EndQuery();
    return success;
}
} // namespace

uint16_t* V_ModelManager::s_pAnimationLookupTable = nullptr;
uint32_t V_ModelManager::s_AnimationLookupClassCount = 0;
uint32_t V_ModelManager::s_AnimationLookupStateCount = 0;
V_ModelManager::OrderList V_ModelManager::s_OrderList;
V_ModelManager::OrderList V_ModelManager::s_TextureOrderList;
V_ModelManager::OrderList V_ModelManager::s_MaterialOrderList;
V_ModelManager::OrderList V_ModelManager::s_MeshOrderList;

bool V_ModelManager::LoadAnimationLookupTable()
{
    if (!V_ToolResource::IsInitialized())
        return false;
    const uint32_t classTable = V_ToolResource::GetTableIndex(V_String(u"ModelClasses"));
    const uint32_t lookupColumn = V_ToolResource::GetColumnIndex(classTable, V_String(u"AnimationLookupTable"));
    uint32_t classCount = 0;
    // The class count comes from the identifiers, not from the number of rows: identifiers index
    // the table and may have gaps.
    if (classTable == V_MAX_ULONG || lookupColumn == V_MAX_ULONG || V_ToolResource::GetNumRows(classTable) == 0 ||
        !V_ToolResource::GetEnumCount(classTable, classCount))
        return false;

    // The names are gathered first, so the class query is closed before the query of each class's
    // own table begins.
    std::vector<std::pair<uint32_t, V_String>> classes;
    V_String text;
    if (!QueryColumn(classTable, lookupColumn, text,
                     [&](uint32_t classID)
                     {
                         // A row without an identifier has no place in the table; it is passed
                         // over and does not fail the load.
                         if (classID != V_MAX_ULONG)
                             classes.emplace_back(classID, text);
                         return true;
                     }))
        return false;

    const uint32_t stateTable = V_ToolResource::GetTableIndex(V_String(u"AnimationStates"));
    uint32_t stateCount = 0;
    if (stateTable == V_MAX_ULONG || !V_ToolResource::GetEnumCount(stateTable, stateCount) || stateCount == 0 ||
        !CreateAnimationLookupTable(classCount, stateCount))
        return false;

    for (const auto& [classID, tableName] : classes)
    {
        const uint32_t table = V_ToolResource::GetTableIndex(tableName);
        const uint32_t stateColumn = V_ToolResource::GetColumnIndex(table, V_String(u"AnimationState"));
        // A missing table or column stops the load. Classes filled before it keep their entries,
        // and those after it still read V_ANIMATION_LOOKUP_NONE.
        if (table == V_MAX_ULONG || stateColumn == V_MAX_ULONG || classID >= s_AnimationLookupClassCount)
            return false;
        // With 300 states, class 2 starts at entry 600 and its state 5 is entry 605.
        uint16_t* pRow = s_pAnimationLookupTable + static_cast<uint64_t>(classID) * s_AnimationLookupStateCount;
        const bool loaded = QueryColumn(table, stateColumn, text,
                                        [&](uint32_t rowID)
                                        {
                                            if (rowID == V_MAX_ULONG)
                                                return true;
                                            // A state the table has no entry for names nothing.
                                            const int32_t state = text.ToInt();
                                            // When several rows name the same state, the last one
                                            // read wins.
                                            if (state >= 0 && static_cast<uint32_t>(state) < stateCount)
                                                pRow[state] = static_cast<uint16_t>(rowID);
                                            return true;
                                        });
        if (!loaded)
            return false;
    }
    return true;
}

bool V_ModelManager::CreateAnimationLookupTable(uint32_t classCount, uint32_t stateCount)
{
    FreeAnimationLookupTable();
    // Widened before multiplying: 65536 classes of 65537 states would wrap to 65536 entries in 32
    // bits and pass the limit below.
    const uint64_t entries = uint64_t{classCount} * stateCount;
    // Zero classes or states counts as success without a table. Both counts are zero after the
    // free above, so every lookup then answers none.
    if (entries == 0 || entries > kMostLookupEntries)
        return entries == 0;
    s_pAnimationLookupTable = V_NewArray<uint16_t>(static_cast<uint32_t>(entries), V_THIS_FILE, __LINE__);
    std::fill_n(s_pAnimationLookupTable, entries, V_ANIMATION_LOOKUP_NONE);
    s_AnimationLookupClassCount = classCount;
    s_AnimationLookupStateCount = stateCount;
    return true;
}

const uint16_t* V_ModelManager::GetAnimationLookupRow(uint32_t modelClass)
{
    // Covers a missing table as well, since the class count is zero then.
    if (modelClass >= s_AnimationLookupClassCount)
        return nullptr;
    return s_pAnimationLookupTable + static_cast<uint64_t>(modelClass) * s_AnimationLookupStateCount;
}

// Keeps the storage and the dimensions, so row pointers handed out earlier stay valid and read as
// none.
void V_ModelManager::ClearAnimationLookupTable()
{
    if (s_pAnimationLookupTable)
        std::fill_n(s_pAnimationLookupTable, uint64_t{s_AnimationLookupClassCount} * s_AnimationLookupStateCount,
                    V_ANIMATION_LOOKUP_NONE);
}

void V_ModelManager::FreeAnimationLookupTable()
{
    V_FreeArray(s_pAnimationLookupTable);
    s_AnimationLookupClassCount = 0;
    s_AnimationLookupStateCount = 0;
}

void V_ModelManager::SetList(OrderList& list, const uint32_t* pLevels, uint32_t count)
{
    // The old storage goes before the copy is made, so pLevels must not point into this same list.
    // A null pointer or a zero count just empties the list.
    V_FreeArray(list.m_pLevels);
    list.m_Count = 0;
    if (!pLevels || count == 0)
        return;
    list.m_pLevels = V_NewArray<uint32_t>(count, V_THIS_FILE, __LINE__);
    std::copy_n(pLevels, count, list.m_pLevels);
    list.m_Count = count;
}

void V_ModelManager::SetOrderList(const uint32_t* pLevels, uint32_t count)
{
    SetList(s_OrderList, pLevels, count);
}

void V_ModelManager::SetTextureOrderList(const uint32_t* pLevels, uint32_t count)
{
    SetList(s_TextureOrderList, pLevels, count);
}

void V_ModelManager::SetMaterialOrderList(const uint32_t* pLevels, uint32_t count)
{
    SetList(s_MaterialOrderList, pLevels, count);
}

void V_ModelManager::SetMeshOrderList(const uint32_t* pLevels, uint32_t count)
{
    SetList(s_MeshOrderList, pLevels, count);
}

const uint32_t* V_ModelManager::GetTextureOrderList(uint32_t& count)
{
    count = s_TextureOrderList.m_Count;
    return s_TextureOrderList.m_pLevels;
}

const uint32_t* V_ModelManager::GetMaterialOrderList(uint32_t& count)
{
    count = s_MaterialOrderList.m_Count;
    return s_MaterialOrderList.m_pLevels;
}

const uint32_t* V_ModelManager::GetMeshOrderList(uint32_t& count)
{
    count = s_MeshOrderList.m_Count;
    return s_MeshOrderList.m_pLevels;
}
