/*
 * Carries out the steps of a table load that do not depend on the record type: finding indices,
 * binding texts and turning a row's enum name into an array index. Prepare must come first,
 * because Begin and FindRowID use the table index it stores. Failures are raised as assertions,
 * and only a missing table or count makes Prepare return false.
 */
#include "editor/database/MedTableLoader.h"

#include <algorithm>

MedTableLoader::Query::Query(const MedTableLoad& load) : m_Load(load)
{
    // Both pointers stay null here, which delete[] in the destructor accepts.
    if (load.m_NumColumns == 0)
        return;
    m_pColumnIndices = new uint32_t[load.m_NumColumns];
    m_pValues = new V_String[load.m_NumColumns];
}

MedTableLoader::Query::~Query()
{
    delete[] m_pColumnIndices;
    delete[] m_pValues;
}

void MedTableLoader::Query::Raise(const char16_t* expression) const
{
    if (expression)
        V_Assert::RaiseAndBreak(expression, m_Load.m_SourceFile, m_Load.m_Line, u"");
}

bool MedTableLoader::Query::Prepare(uint32_t& total, bool& hasEveryColumn)
{
    total = 0;
    hasEveryColumn = true;
    m_TableIndex = V_ToolResource::GetTableIndex(V_String(m_Load.m_Table));
    if (m_TableIndex == V_MAX_ULONG)
        Raise(m_Load.m_TableAssertion);
    for (uint32_t c = 0; c < m_Load.m_NumColumns; ++c)
    {
        const MedColumn& column = m_Load.m_pColumns[c];
        m_pColumnIndices[c] = V_MAX_ULONG;
        if (m_TableIndex != V_MAX_ULONG)
            m_pColumnIndices[c] = V_ToolResource::GetColumnIndex(m_TableIndex, V_String(column.m_Name));
        // A missing table has already been reported, so its columns are not reported one by one as
        // well.
        if (m_pColumnIndices[c] == V_MAX_ULONG && m_TableIndex != V_MAX_ULONG)
        {
            Raise(column.m_MissingAssertion);
            hasEveryColumn = false;
        }
    }
    if (m_TableIndex == V_MAX_ULONG)
        return false;
    if (!V_ToolResource::GetEnumCount(m_TableIndex, total))
    {
        Raise(u"success");
        total = 0;
        return false;
    }
    // Rows with IDs past this cap are later turned away by FindRowID.
    total = std::min(total, MED_MAX_TABLE_ROWS);
    return true;
}

void MedTableLoader::Query::Begin()
{
    if (!V_ToolResource::BeginQuery(m_TableIndex))
        Raise(u"success");
    if (!V_ToolResource::BindEnumName(&m_EnumName))
        Raise(u"success");
    // Missing columns are skipped, leaving their text empty for every row.
    for (uint32_t c = 0; c < m_Load.m_NumColumns; ++c)
        if (m_pColumnIndices[c] != V_MAX_ULONG && !V_ToolResource::BindColumn(m_pColumnIndices[c], &m_pValues[c]))
            Raise(u"success");
    if (!V_ToolResource::RewindQuery())
        Raise(u"success");
}

// A row's ID comes from its enum name; a row whose ID is outside the array is reported and not stored.
bool MedTableLoader::Query::FindRowID(uint32_t total, uint32_t& id)
{
    if (!V_ToolResource::GetEnumValue(m_TableIndex, m_EnumName, id))
    {
        Raise(u"success");
        return false;
    }
    // With a total of 5, IDs 0 to 4 pass; with 0, no row does.
    if (id >= total)
    {
        Raise(m_Load.m_EntryAssertion);
        return false;
    }
    return true;
}
