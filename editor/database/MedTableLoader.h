#pragma once
// The one way a game database table becomes an array of records indexed by row ID: look the table and its columns
// up, size the array to the table's total, query every row as text and hand each one to the table's own fill.
// Problems are reported by assertions and the load goes on; how an empty table or a missing count ends the load
// differs between tables and is part of each table's description.

#include "V_Resource/V_ToolResource.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/text/V_String.h"
#include "V_Standard/text/V_WideChar.h"

#include <cstdint>
#include <iterator>
#include <new>
#include <vector>

// A column the loader binds, and the assertion raised when the table has none.
struct MedColumn
{
    const char16_t* m_Name;
    const char16_t* m_MissingAssertion; // null: a missing column is not reported
};

enum class MedEmptyTable
{
    Accept,     // no array, the load succeeds
    QueryAnyway, // no array, but the (empty) query is still run and closed
    Fail,       // no array, the load fails
    EmptyArray, // an array of no records, reported by the empty-table assertion
};

struct MedTableLoad
{
    const char16_t* m_Table;
    const char16_t* m_TableAssertion;
    const MedColumn* m_pColumns;
    uint32_t m_NumColumns;
    const char16_t* m_ArrayAssertion;
    const char16_t* m_EntryAssertion;
    const char16_t* m_SourceFile; // where assertions and the allocation registry place the loader
    int32_t m_Line;
    bool m_IsRegistered = false;   // the array is announced to the allocation registry
    bool m_NeedsDatabase = true;   // an uninitialised database fails the load before anything else
    MedEmptyTable m_WhenEmpty = MedEmptyTable::Accept;
    const char16_t* m_EmptyAssertion = nullptr;
    bool m_FailsWithoutCount = false; // a table or count that cannot be had fails the load
    bool m_NeedsEveryColumn = false;  // a missing column (reported by its assertion) fails the load
};

// No table sizes its array past this many rows: the database refuses a table of a larger row ID.
inline constexpr uint32_t MED_MAX_TABLE_ROWS = V_TOOLRESOURCE_ROW_ID_LIMIT;

// The conversions of a bound column's text: an empty text is 0, otherwise the C run time's parse of it.
inline uint32_t MedToUnsigned(const V_String& text)
{
    return text.IsEmpty() ? 0 : V_wcstoul(text.GetBuffer(), nullptr, 10);
}
inline int32_t MedToSigned(const V_String& text)
{
    return text.IsEmpty() ? 0 : V_wcstol(text.GetBuffer(), nullptr, 10);
}
inline float MedToFloat(const V_String& text)
{
    return text.IsEmpty() ? 0.0f : static_cast<float>(V_wcstod(text.GetBuffer(), nullptr));
}
inline bool MedToUnsignedFlag(const V_String& text)
{
    return MedToUnsigned(text) != 0;
}
inline bool MedToSignedFlag(const V_String& text)
{
    return MedToSigned(text) != 0;
}

class MedTableLoader
{
public:
    // The bound texts of one fetched row.
    struct Row
    {
        uint32_t m_ID;
        const V_String& m_EnumName;
        const V_String* m_pColumns; // in the order of the load's columns; an unbound column stays empty
        const uint32_t* m_pColumnIndices;

        // Whether the table has the load's column c; a missing one leaves its field at its default.
        bool HasColumn(uint32_t c) const { return m_pColumnIndices[c] != V_MAX_ULONG; }
    };

    template <typename T> static void Free(T*& pArray, uint32_t& count, bool isRegistered)
    {
        if (pArray && isRegistered)
            V_MemoryManager::UnregisterAllocation(pArray, true, false);
        delete[] pArray;
        pArray = nullptr;
        count = 0;
    }

    // Frees the old array, then loads the table into a new one. fill(T& record, const Row& row) copies one row.
    template <typename T, typename Fill>
    static bool Load(const MedTableLoad& load, T*& pArray, uint32_t& count, Fill fill)
    {
        Free(pArray, count, load.m_IsRegistered);
        if (load.m_NeedsDatabase && !V_ToolResource::IsInitialized())
            return false;

        Query query(load);
        uint32_t total = 0;
        bool hasEveryColumn = true;
        if (!query.Prepare(total, hasEveryColumn))
            return !load.m_FailsWithoutCount;
        if (load.m_NeedsEveryColumn && !hasEveryColumn)
            return false;
        if (total == 0)
        {
            switch (load.m_WhenEmpty)
            {
            case MedEmptyTable::Accept:
                return true;
            case MedEmptyTable::Fail:
                return false;
            case MedEmptyTable::QueryAnyway:
                query.Run(0, [](uint32_t) {});
                return true;
            case MedEmptyTable::EmptyArray:
                query.Raise(load.m_EmptyAssertion);
                break;
            }
        }

        // The count is set only once the array exists, so a failed allocation leaves an empty table behind.
        T* pNew = new (std::nothrow) T[total]();
        if (pNew && load.m_IsRegistered)
            V_MemoryManager::RegisterAllocation(pNew, sizeof(T), total, true, false, load.m_SourceFile, load.m_Line);
        if (!pNew)
        {
            query.Raise(load.m_ArrayAssertion);
            return load.m_WhenEmpty != MedEmptyTable::EmptyArray;
        }
        pArray = pNew;
        count = total;
        query.Run(total, [&](uint32_t id) { fill(pNew[id], query.CurrentRow(id)); });
        return true;
    }

    // The same load into a vector of records; the vector is emptied first.
    template <typename T, typename Fill>
    static bool Load(const MedTableLoad& load, std::vector<T>& records, Fill fill)
    {
        records.clear();
        T* pArray = nullptr;
        uint32_t count = 0;
        const bool loaded = Load(load, pArray, count, fill);
        if (pArray != nullptr)
            records.assign(std::make_move_iterator(pArray), std::make_move_iterator(pArray + count));
        Free(pArray, count, load.m_IsRegistered);
        return loaded;
    }

private:
    // The query of one load: table and column lookups, the bound texts, the walk over the rows.
    class Query
    {
    public:
        explicit Query(const MedTableLoad& load);
        ~Query();
        Query(const Query&) = delete;
        Query& operator=(const Query&) = delete;

        // Finds the table and its columns and reads the table's total (at most MED_MAX_TABLE_ROWS); false when the
        // table or its count is missing.
        bool Prepare(uint32_t& total, bool& hasEveryColumn);
        template <typename Visit> void Run(uint32_t total, Visit visit)
        {
            Begin();
            while (V_ToolResource::FetchRow())
            {
                uint32_t id = 0;
                if (!FindRowID(total, id))
                    continue;
                visit(id);
            }
            V_ToolResource::EndQuery();
        }
        Row CurrentRow(uint32_t id) const { return Row{id, m_EnumName, m_pValues, m_pColumnIndices}; }
        void Raise(const char16_t* expression) const;

    private:
        void Begin();
        bool FindRowID(uint32_t total, uint32_t& id);

        const MedTableLoad& m_Load;
        uint32_t m_TableIndex = V_MAX_ULONG;
        uint32_t* m_pColumnIndices = nullptr;
        V_String* m_pValues = nullptr;
        V_String m_EnumName;
    };
};
