/*
 * Loads a database of tables for lookups and reads their rows on demand. Initialize reads the
 * pack, which lists languages, expansions and tables, then loads each table's file into static
 * arrays that share the table index. Only row IDs, row names, columns and conversions stay in
 * memory; the cell values are skipped and remain in the files. A query reopens one table's file:
 * BeginQuery, then the binds, then FetchRow until it returns false, then EndQuery. Loading and
 * querying share one file object and one set of bindings, so just one query can be open at a time.
 */
#include "V_Resource/V_ToolResource.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_Trace.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// The header ends with the 8-byte pool offset at 32, which gives 40 bytes. The row offset at 8 is
// also 8 bytes wide.
constexpr uint32_t kTableHeaderSize = 40;
constexpr uint32_t kHeaderRowOffset = 8;
constexpr uint32_t kHeaderPoolOffset = 32;
constexpr uint32_t kPathCapacity = 260;
// A string record is at least its narrow flag and its count.
constexpr uint64_t kMinStringRecord = 5;
// An expansion record of the oldest layout with three empty strings.
constexpr uint32_t kMinExpansionRecord = 8 + 3 * kMinStringRecord;
// A row record of the flagged layouts: row ID and present flag.
constexpr uint32_t kMinRowRecord = 5;

// The accessors' shape: the out value is emptied, then receives the record's field when the record exists.
template <typename Record, typename Field, typename Out>
bool CopyField(const Record* pRecord, Field Record::*field, Out& out)
{
    out.Clear();
    if (pRecord)
        out = pRecord->*field;
    return pRecord != nullptr;
}

// Text columns are stored as string records of varying length, the word columns below as four
// bytes. This split decides how far a reader moves in the file for each cell.
bool IsTextColumn(uint32_t type)
{
    return type == V_TOOLRESOURCE_COLUMN_TEXT || type == V_TOOLRESOURCE_COLUMN_TEXT2;
}
bool IsWordColumn(uint32_t type)
{
    return type == V_TOOLRESOURCE_COLUMN_INTEGER || type == V_TOOLRESOURCE_COLUMN_REAL ||
           type == V_TOOLRESOURCE_COLUMN_FLAG;
}
} // namespace

bool V_ToolResource::m_IsInitialized = false;
uint32_t V_ToolResource::m_NumTables = 0;
uint32_t V_ToolResource::m_NumLanguages = 0;
V_ToolResource::Array<uint32_t> V_ToolResource::m_pLanguages;
uint32_t V_ToolResource::m_NumExpansions = 0;
V_ToolResource::Array<V_ToolResourceExpansion> V_ToolResource::m_pExpansions;
// From here to m_ppConversionData the arrays run in parallel: each has m_NumTables entries, is
// allocated in ReadTableList and is released in FreeTables. A new array of this kind has to be
// added in both places.
V_ToolResource::Array<V_String> V_ToolResource::m_pTableNames;
V_ToolResource::Array<V_PathName> V_ToolResource::m_pTableFileNames;
V_ToolResource::Array<V_String> V_ToolResource::m_pEnumPrefixes;
V_ToolResource::Array<uint32_t> V_ToolResource::m_pTableVersions;
V_ToolResource::Array<uint32_t> V_ToolResource::m_pNumColumns;
V_ToolResource::Array<uint32_t> V_ToolResource::m_pNumRows;
V_ToolResource::Array<uint64_t> V_ToolResource::m_pRowOffsets;
V_ToolResource::Array<bool> V_ToolResource::m_pHasResource;
V_ToolResource::Array<bool> V_ToolResource::m_pIsMultiLingual;
V_ToolResource::Array<bool> V_ToolResource::m_pCompressArks;
V_ToolResource::Array<bool> V_ToolResource::m_pUseSubArchives;
V_ToolResource::Array<uint32_t> V_ToolResource::m_pNumFilesPerSubArchive;
V_ToolResource::Array<uint32_t> V_ToolResource::m_pNumConversions;
V_ToolResource::Array<V_ToolResource::Array<V_ToolResourceEnumValue>> V_ToolResource::m_ppEnumValues;
V_ToolResource::Array<V_ToolResource::Array<V_ToolResourceColumn>> V_ToolResource::m_ppColumnData;
V_ToolResource::Array<V_ToolResource::Array<V_ToolResourceConversion>> V_ToolResource::m_ppConversionData;
// The keys are views into the names held by m_ppEnumValues and own no text, so those names must
// not be changed or released while the index is in use.
std::vector<std::unordered_map<std::u16string_view, uint32_t>> V_ToolResource::m_RowsByName;
// One pointer for each column of the query's table, null where nothing is bound. The strings
// belong to the caller and are written at each FetchRow, so they must live until they are unbound
// or the query ends.
V_ToolResource::Array<V_String*> V_ToolResource::m_pBoundColumns;
// Indexed by version: entry 0 is the base game and entry i + 1 is expansion i.
// m_pIsVersionAvailable uses the same numbering.
V_ToolResource::Array<V_String*> V_ToolResource::m_pVersionArkBinds;
V_ToolResource::Array<bool> V_ToolResource::m_pIsVersionAvailable;
// 0 is both the resting value and a real table, so this field alone does not tell whether a query
// runs; IsQueryOpen also asks for the open file.
uint32_t V_ToolResource::m_QueryTable = 0;
uint32_t V_ToolResource::m_CurrentRow = 0;
V_String* V_ToolResource::m_pBoundEnumName = nullptr;
V_String* V_ToolResource::m_pBoundLatestArk = nullptr;
V_PathName V_ToolResource::m_PackPath;
V_String V_ToolResource::m_PackTitle;
V_File V_ToolResource::m_PackFile;
V_File V_ToolResource::m_TableFile;
// The pool of the table loaded last. It is refilled for each table, so pool numbers mean something
// only while that table is being read.
std::vector<V_String> V_ToolResource::m_StringPool;
uint8_t V_ToolResource::m_TableHeader[40];

// ---------------------------------------------------------------------------------------------------------------
// Start-up and shutdown

bool V_ToolResource::Initialize(const V_PathName& packPath)
{
    V_ASSERT(!m_IsInitialized);
    // The readers assert that the arrays they fill are still empty, so leftovers of an earlier
    // start are cleared first.
    Shutdown();
    if (ReadResourcePack(packPath))
    {
        // A pack without tables has no file names to load; it is an empty database, not a broken one.
        V_ASSERT(m_NumTables == 0 || m_pTableFileNames);
        // One table that fails to load refuses the whole database; the tables after it are not
        // tried.
        bool loaded = true;
        for (uint32_t t = 0; t < m_NumTables && loaded; ++t)
            loaded = LoadTable(m_pTableFileNames[t], t);
        if (loaded)
        {
            // Set last, so that lookups and queries find nothing until every table has been loaded
            // and checked.
            m_IsInitialized = true;
            return true;
        }
    }
    Shutdown();
    return false;
}

// Works from any state, including a start that stopped halfway. Bound strings are just forgotten
// here; they are neither written nor freed, because the callers own them.
void V_ToolResource::Shutdown()
{
    m_PackPath.Clear();
    FreeTables();
    m_pBoundColumns.Reset();
    m_pVersionArkBinds.Reset();
    m_pIsVersionAvailable.Reset();
    m_pBoundEnumName = nullptr;
    m_pBoundLatestArk = nullptr;
    m_PackFile.Close();
    m_TableFile.Close();
    m_StringPool.clear();
    m_QueryTable = 0;
    m_CurrentRow = 0;
    m_NumLanguages = 0;
    m_NumExpansions = 0;
    m_NumTables = 0;
    m_IsInitialized = false;
}

// Releases everything the pack and table readers built, so a failed read leaves no half-filled table behind.
void V_ToolResource::FreeTables()
{
    m_pLanguages.Reset();
    m_pExpansions.Reset();
    m_pTableNames.Reset();
    m_pTableFileNames.Reset();
    m_pEnumPrefixes.Reset();
    m_pTableVersions.Reset();
    m_pNumColumns.Reset();
    m_pNumRows.Reset();
    m_pRowOffsets.Reset();
    m_pHasResource.Reset();
    m_pIsMultiLingual.Reset();
    m_pCompressArks.Reset();
    m_pUseSubArchives.Reset();
    m_pNumFilesPerSubArchive.Reset();
    m_pNumConversions.Reset();
    m_ppEnumValues.Reset();
    m_ppColumnData.Reset();
    m_ppConversionData.Reset();
    m_RowsByName.clear();
    m_PackTitle.Clear();
}

// ---------------------------------------------------------------------------------------------------------------
// Resource pack

bool V_ToolResource::ReadResourcePack(const V_PathName& path)
{
    // Stored before reading, because ReadTableList derives the folder of the table files from
    // m_PackPath.
    m_PackPath = path;
    if (!m_PackFile.OpenForRead(path.GetBuffer()))
        return false;
    uint32_t version = 0;
    bool result = false;
    // The first word selects the layout. An unknown version falls through the switch with the
    // result still false, so the pack is refused.
    if (V_ReadU32(m_PackFile, version))
    {
        switch (version)
        {
        case 100:
            result = ReadResourcePackV100(m_PackFile);
            break;
        case 101:
            result = ReadResourcePackV101(m_PackFile);
            break;
        case 102:
            result = ReadResourcePackV102(m_PackFile);
            break;
        default:
            break;
        }
    }
    m_PackFile.Close();
    return result;
}

bool V_ToolResource::ReadResourcePackV100(V_File& file)
{
    return ReadResourcePackBody(file, 3, 4);
}
bool V_ToolResource::ReadResourcePackV101(V_File& file)
{
    return ReadResourcePackBody(file, 3, 1);
}
bool V_ToolResource::ReadResourcePackV102(V_File& file)
{
    return ReadResourcePackBody(file, 4, 1);
}

// Reads the layout shared by the three pack versions. They differ in the number of header strings,
// 3 or 4, and in the width of the two fields after them: 4 bytes each in version 100, so 8 are
// skipped, and 1 byte each later, so 2 are skipped. Every step runs only if the ones before it
// succeeded, since each starts where the last one stopped.
bool V_ToolResource::ReadResourcePackBody(V_File& file, uint32_t numHeaderStrings, uint32_t headerFieldSize)
{
    if (!file.IsOpen())
        return false;

    bool ok = file.Skip(8);
    // The first string is the title and is kept; the others are passed over just to reach the
    // fields behind them.
    for (uint32_t i = 0; ok && i < numHeaderStrings; ++i)
        ok = i == 0 ? ReadString(file, m_PackTitle) : SkipString(file);
    ok = ok && file.Skip(2 * headerFieldSize);

    ok = ok && V_ReadCount(file, 4, m_NumLanguages);
    if (ok && m_NumLanguages != 0)
    {
        V_ASSERT(!m_pLanguages);
        m_pLanguages.Reset(new uint32_t[m_NumLanguages]);
        for (uint32_t i = 0; ok && i < m_NumLanguages; ++i)
            ok = V_ReadU32(file, m_pLanguages[i]);
    }

    ok = ok && V_ReadCount(file, kMinExpansionRecord, m_NumExpansions);
    if (ok && m_NumExpansions != 0)
    {
        V_ASSERT(!m_pExpansions);
        m_pExpansions.Reset(new V_ToolResourceExpansion[m_NumExpansions]);
        for (uint32_t i = 0; ok && i < m_NumExpansions; ++i)
            ok = ReadExpansion(file, m_pExpansions[i]);
    }
    if (ok)
    {
        // One entry per game version: the base game and each expansion.
        V_ASSERT(!m_pVersionArkBinds);
        V_ASSERT(!m_pIsVersionAvailable);
        // The sum is made in 64 bits so that the largest 32-bit count cannot wrap to 0. The
        // closing parentheses set every pointer to null, which means not bound.
        m_pVersionArkBinds.Reset(new V_String*[m_NumExpansions + uint64_t(1)]());
        m_pBoundLatestArk = nullptr;
        m_pIsVersionAvailable.Reset(new bool[m_NumExpansions + uint64_t(1)]());
        ResetVersionAvailability();
    }

    // The length check comes last because it combines expansion names and suffixes with table
    // names, and so needs both lists complete.
    ok = ok && ReadTableList(file) && NamesFitTheirStrings();
    // This releases the lists but not the two version arrays or the counts; Initialize clears
    // those through Shutdown when it sees the failure.
    if (!ok)
        FreeTables();
    return ok;
}

// Reads one expansion by its own record version, which is independent of the pack's. From 101 on,
// a flag byte and a second number, 5 bytes together, stand between the first number and the
// strings.
bool V_ToolResource::ReadExpansion(V_File& file, V_ToolResourceExpansion& expansion)
{
    uint32_t recordVersion = 0;
    if (!V_ReadU32(file, recordVersion) || !V_ReadU32(file, expansion.m_FirstNumber))
        return false;
    expansion.m_Flag = false;
    // The older record has one number, which then serves as both. A first number of 7 gives 7 and
    // 7, with the flag false.
    expansion.m_SecondNumber = expansion.m_FirstNumber;
    if (recordVersion >= 101)
    {
        uint8_t flag = 0;
        if (!V_ReadU8(file, flag) || !V_ReadU32(file, expansion.m_SecondNumber))
            return false;
        expansion.m_Flag = flag != 0;
    }
    return ReadString(file, expansion.m_Name) && ReadString(file, expansion.m_Text) &&
           ReadString(file, expansion.m_ArkSuffix);
}

// The names queries build from the pack's texts, "Version_" and an expansion's name and a table's name and an
// expansion's archive suffix, must fit a string; a pack whose texts make them too long is refused here rather
// than raising string-capacity assertions when its rows are fetched.
bool V_ToolResource::NamesFitTheirStrings()
{
    const uint32_t flagPrefix = V_String(u"Version_").GetSize();
    uint32_t longestSuffix = 0;
    for (uint32_t i = 0; i < m_NumExpansions; ++i)
    {
        if (flagPrefix + m_pExpansions[i].m_Name.GetSize() > V_STRING_ABSOLUTE_LARGEST_STRING_SIZE)
            return false;
        // Testing every table name with the longest suffix covers all pairs: if suffixes of 2 and
        // 5 characters exist, a name that has room for 5 also has room for 2.
        longestSuffix = std::max(longestSuffix, m_pExpansions[i].m_ArkSuffix.GetSize());
    }
    for (uint32_t t = 0; t < m_NumTables; ++t)
        if (m_pTableNames[t].GetSize() + longestSuffix > V_STRING_ABSOLUTE_LARGEST_STRING_SIZE)
            return false;
    return true;
}

bool V_ToolResource::ReadTableList(V_File& file)
{
    if (!V_ReadU32(file, m_NumTables))
        return false;
    // An empty list is valid and leaves the arrays unallocated, which is why the accessors test an
    // array before they index it.
    if (m_NumTables == 0)
        return true;
    // Each table has its word and at least an empty name.
    if (!HasBytesLeft(file, m_NumTables * (4 + kMinStringRecord)))
        return false;

    const uint32_t n = m_NumTables;
    V_ASSERT(!m_pTableNames);
    m_pTableNames.Reset(new V_String[n]);
    m_pTableFileNames.Reset(new V_PathName[n]);
    m_pEnumPrefixes.Reset(new V_String[n]);
    // The parentheses zero the values, so a table that has not been loaded yet shows no rows and
    // no columns.
    m_pTableVersions.Reset(new uint32_t[n]());
    m_pNumColumns.Reset(new uint32_t[n]());
    m_pNumRows.Reset(new uint32_t[n]());
    m_pRowOffsets.Reset(new uint64_t[n]());
    m_pHasResource.Reset(new bool[n]());
    m_pIsMultiLingual.Reset(new bool[n]());
    m_pCompressArks.Reset(new bool[n]());
    m_pUseSubArchives.Reset(new bool[n]());
    m_pNumFilesPerSubArchive.Reset(new uint32_t[n]());
    m_pNumConversions.Reset(new uint32_t[n]());
    m_ppEnumValues.Reset(new Array<V_ToolResourceEnumValue>[n]);
    m_ppColumnData.Reset(new Array<V_ToolResourceColumn>[n]);
    m_ppConversionData.Reset(new Array<V_ToolResourceConversion>[n]);

    // The words of all tables come first as one block, and the names follow it. The size is
    // computed in 64 bits.
    if (!file.Skip(uint64_t(n) * 4))
        return false;

    // The table files lie beside the pack, named after their tables.
    V_PathName folder(m_PackPath);
    folder.RemoveTrailingBackslash();
    folder.TruncateAfter(folder.FindFromRight(u'\\'));
    const V_String extension(u".vqr");

    for (uint32_t t = 0; t < n; ++t)
    {
        if (!ReadString(file, m_pTableNames[t]))
            return false;
        // A path the path type cannot hold would be cut into the name of some other file.
        if (folder.GetSize() + m_pTableNames[t].GetSize() + extension.GetSize() > kPathCapacity)
            return false;
        V_String fileName(folder);
        fileName.Append(m_pTableNames[t]);
        fileName.Append(extension);
        m_pTableFileNames[t] = fileName;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Table files

bool V_ToolResource::LoadTable(const V_PathName& path, uint32_t tableIndex)
{
    if (!m_TableFile.OpenForRead(path.GetBuffer()))
        return false;
    // Cleared so that no offset from the table before can remain if the read falls short.
    std::memset(m_TableHeader, 0, sizeof(m_TableHeader));
    if (!m_TableFile.Read(m_TableHeader, 1, kTableHeaderSize))
    {
        m_TableFile.Close();
        return false;
    }

    bool result = false;
    // The version is the first word of the header. Each case passes on the layout number that the
    // section readers then branch on.
    switch (V_ReadU32(m_TableHeader))
    {
    case 100:
        result = LoadTableV100(m_TableFile, tableIndex);
        break;
    case 101:
        result = LoadTableV101(m_TableFile, tableIndex);
        break;
    case 102:
        result = LoadTableV102(m_TableFile, tableIndex);
        break;
    case 103:
        result = LoadTableV103(m_TableFile, tableIndex);
        break;
    // 104 and 105 have the same layout. A 105 table is therefore recorded as 104 in
    // m_pTableVersions.
    case 104:
    case 105:
        result = LoadTableV104(m_TableFile, tableIndex);
        break;
    case 106:
        result = LoadTableV106(m_TableFile, tableIndex);
        break;
    case 107:
        result = LoadTableV107(m_TableFile, tableIndex);
        break;
    case 108:
        result = LoadTableV108(m_TableFile, tableIndex);
        break;
    default:
        break;
    }
    m_TableFile.Close();
    // The ID check needs the rows, so it can run only after loading; a table that fails it is
    // refused like one that cannot be read.
    if (!result || !RowIDsFitTheRows(tableIndex))
        return false;
    // Comes last because the row names arrive with the description, after the row IDs.
    IndexRowNames(tableIndex);
    return true;
}

void V_ToolResource::IndexRowNames(uint32_t tableIndex)
{
    // The outer list gets its full size with the first table, so the later calls find their slot
    // ready.
    if (m_RowsByName.size() < m_NumTables)
        m_RowsByName.resize(m_NumTables);
    std::unordered_map<std::u16string_view, uint32_t>& index = m_RowsByName[tableIndex];
    index.clear();
    index.reserve(m_pNumRows[tableIndex]);
    // A name given twice stands for its first row, as a search from the top finds it.
    for (uint32_t row = 0; row < m_pNumRows[tableIndex]; ++row)
    {
        const V_String& name = m_ppEnumValues[tableIndex][row].m_Name;
        // emplace leaves an entry that is already there untouched, which makes the first row win.
        // Assigning through the index operator would let the last row win.
        index.emplace(std::u16string_view(name.GetBuffer(), name.GetSize()), row);
    }
}

// Everything sized from a table (the editor's arrays, the resource managers) has a slot for every ID up to the
// largest, so an ID far beyond the rows would make a few bytes of file ask for gigabytes.
bool V_ToolResource::RowIDsFitTheRows(uint32_t tableIndex)
{
    // A table without rows has 0 as its largest ID and goes through the same test as the others.
    const uint32_t numRows = m_pNumRows[tableIndex];
    uint32_t largest = 0;
    for (uint32_t row = 0; row < numRows; ++row)
        largest = std::max(largest, m_ppEnumValues[tableIndex][row].m_ID);
    // Both bounds must hold. With 10 rows the second one allows IDs up to 10 times the spread plus
    // the slack. The product is formed in 64 bits, so a large row count cannot wrap it to a small
    // bound.
    if (largest < V_TOOLRESOURCE_ROW_ID_LIMIT &&
        uint64_t{largest} <= uint64_t{numRows} * V_TOOLRESOURCE_ROW_ID_SPREAD + V_TOOLRESOURCE_ROW_ID_SLACK)
        return true;
    // Names may be as long as a string gets; the report shows enough of one to find it.
    V_String name = m_pTableNames[tableIndex];
    if (name.GetSize() > 64)
        name.TruncateAfter(63);
    V_String message;
    // The absolute limit is reported first; the other message is used when the ID is under the
    // limit but too far beyond the number of rows.
    if (largest >= V_TOOLRESOURCE_ROW_ID_LIMIT)
        message.Format(u"Database table \"%s\" refused: its row ID %u is beyond the largest a table may have, %u.\n",
                       name.GetBuffer(), largest, V_TOOLRESOURCE_ROW_ID_LIMIT - 1);
    else
        message.Format(u"Database table \"%s\" refused: its row ID %u is beyond what its %u rows allow.\n",
                       name.GetBuffer(), largest, numRows);
    V_Trace::WriteString(message, u"V_ToolResource::LoadTable", V_THIS_FILE, __LINE__);
    return false;
}

// This and the wrappers below only name their layout. The differences lie in LoadTableSections:
// present flags from 103, the form of the description, and conversions from 106.
bool V_ToolResource::LoadTableV100(V_File& file, uint32_t tableIndex)
{
    return LoadTableSections(file, tableIndex, 100);
}
bool V_ToolResource::LoadTableV101(V_File& file, uint32_t tableIndex)
{
    return LoadTableSections(file, tableIndex, 101);
}
bool V_ToolResource::LoadTableV102(V_File& file, uint32_t tableIndex)
{
    return LoadTableSections(file, tableIndex, 102);
}
bool V_ToolResource::LoadTableV103(V_File& file, uint32_t tableIndex)
{
    return LoadTableSections(file, tableIndex, 103);
}
bool V_ToolResource::LoadTableV104(V_File& file, uint32_t tableIndex)
{
    return LoadTableSections(file, tableIndex, 104);
}
bool V_ToolResource::LoadTableV106(V_File& file, uint32_t tableIndex)
{
    return LoadTableSections(file, tableIndex, 106);
}
bool V_ToolResource::LoadTableV107(V_File& file, uint32_t tableIndex)
{
    return LoadTableSections(file, tableIndex, 107);
}
bool V_ToolResource::LoadTableV108(V_File& file, uint32_t tableIndex)
{
    return LoadTableSections(file, tableIndex, 108);
}

// The string pool, then the row section, then the description and, from version 106, the conversions.
bool V_ToolResource::LoadTableSections(V_File& file, uint32_t tableIndex, uint32_t version)
{
    if (!file.IsOpen() || tableIndex >= m_NumTables)
        return false;
    // Stored here because queries later ask HasPresentFlags, which decides from this number how
    // rows are laid out in the file.
    m_pTableVersions[tableIndex] = version;

    // The pool has its own offset and is read before the rows, because the description and the
    // conversions name their texts by pool number.
    if (!file.Seek(int64_t(V_ReadU64(m_TableHeader + kHeaderPoolOffset))) || !ReadStringPool(file))
        return false;

    if (!file.Seek(int64_t(V_ReadU64(m_TableHeader + kHeaderRowOffset))))
        return false;
    if (!(version >= 103 ? ReadRows(file, tableIndex) : ReadRowsV100(file, tableIndex)))
        return false;

    // No seek happens here: the description starts where the row section ended. The row reader
    // must therefore consume every record exactly, or all that follows is misread.
    bool described = false;
    switch (version)
    {
    case 100:
        described = ReadTableDescriptionV100(file, tableIndex);
        break;
    case 101:
        described = ReadTableDescriptionV101(file, tableIndex);
        break;
    case 107:
        described = ReadTableDescriptionV107(file, tableIndex);
        break;
    case 108:
        described = ReadTableDescriptionV108(file, tableIndex);
        break;
    // Covers 102, 103, 104 and 106, whose descriptions are alike.
    default:
        described = ReadTableDescriptionV102(file, tableIndex);
        break;
    }
    if (!described)
        return false;

    // The conversions follow the description directly, again without a seek.
    if (version >= 106)
        return ReadConversionData(file, tableIndex);
    m_pNumConversions[tableIndex] = 0;
    return true;
}

bool V_ToolResource::ReadStringPool(V_File& file)
{
    uint32_t count = 0;
    uint32_t textSize = 0;
    if (!V_ReadU32(file, count) || !V_ReadU32(file, textSize))
        return false;

    m_StringPool.clear();
    // A pool without text is accepted whatever its count says. It stays empty, so any pool number
    // used later fails in GetPoolString.
    if (textSize == 0)
        return true;
    // Checked before the buffer is allocated, so a size larger than the file asks for no memory.
    if (!HasBytesLeft(file, textSize))
        return false;
    std::vector<uint8_t> buffer(textSize);
    if (!file.Read(buffer.data(), 1, textSize))
        return false;

    // Every string takes at least its zero unit, so the count cannot exceed the units present.
    const uint32_t numUnits = textSize / 2;
    // The reservation is bounded by the units present, so a huge count in a small file reserves
    // little.
    m_StringPool.reserve(std::min(count, numUnits));
    std::u16string text;
    uint32_t unit = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        text.clear();
        // Units are two bytes, low byte first, and a unit with both bytes 0 ends the string. Bytes
        // 41 00 42 00 00 00 43 00 00 00 are 5 units: the first string takes units 0 and 1, the
        // second unit 3. A count of 3 would start at unit 5, the end, and fail.
        while (unit < numUnits && (buffer[unit * 2] | buffer[unit * 2 + 1]))
        {
            text.push_back(static_cast<char16_t>(buffer[unit * 2] | buffer[unit * 2 + 1] << 8));
            ++unit;
        }
        // No zero before the end of the text, or more than a string can hold.
        if (unit == numUnits || text.size() > V_STRING_ABSOLUTE_LARGEST_STRING_SIZE)
        {
            m_StringPool.clear();
            return false;
        }
        // Steps over the closing zero, so the next string starts at the unit after it.
        ++unit;
        m_StringPool.emplace_back();
        m_StringPool.back() = text.c_str();
    }
    return true;
}

bool V_ToolResource::GetPoolString(uint32_t poolNumber, V_String& text)
{
    // A pool number from the file is outside input: one beyond the pool fails the table instead of being read.
    if (poolNumber >= m_StringPool.size())
        return false;
    text = m_StringPool[poolNumber];
    return true;
}

bool V_ToolResource::ReadRows(V_File& file, uint32_t tableIndex)
{
    return ReadRowSection(file, tableIndex, true);
}
bool V_ToolResource::ReadRowsV100(V_File& file, uint32_t tableIndex)
{
    return ReadRowSection(file, tableIndex, false);
}

// Reads the row section: the offset for queries, the column count and types, the row count, the
// record count if there are flags, then the records. IDs and column types are kept, while cell
// values are only passed over. Row count and stored rows must agree in the end, or everything set
// here is undone.
bool V_ToolResource::ReadRowSection(V_File& file, uint32_t tableIndex, bool hasPresentFlags)
{
    if (!file.IsOpen())
        return false;
    V_ASSERT(m_pRowOffsets);
    V_ASSERT(m_pNumColumns);
    V_ASSERT(m_pNumRows);
    // This offset leads to the row count in front of the records. RewindQuery seeks to it and
    // steps over the count words.
    if (!V_ReadU64(file, m_pRowOffsets[tableIndex]))
        return false;

    uint32_t& numColumns = m_pNumColumns[tableIndex];
    uint32_t& numRows = m_pNumRows[tableIndex];
    // The counts are references into the shared arrays and are written while reading. Every
    // failure goes through here, so that no count remains without its array.
    auto fail = [&]
    {
        m_ppColumnData[tableIndex].Reset();
        m_ppEnumValues[tableIndex].Reset();
        numColumns = 0;
        numRows = 0;
        return false;
    };

    if (!V_ReadCount(file, 4, numColumns))
        return fail();
    if (numColumns != 0)
    {
        V_ASSERT(m_ppColumnData);
        V_ASSERT(!m_ppColumnData[tableIndex]);
        m_ppColumnData[tableIndex].Reset(new V_ToolResourceColumn[numColumns]);
        for (uint32_t c = 0; c < numColumns; ++c)
        {
            uint32_t& type = m_ppColumnData[tableIndex][c].m_Type;
            // A column without a known layout would leave every later value misread.
            if (!V_ReadU32(file, type) || type >= V_TOOLRESOURCE_NUM_COLUMN_TYPES)
                return fail();
        }
    }

    uint32_t numRecords = 0;
    if (!V_ReadU32(file, numRows))
        return fail();
    if (hasPresentFlags)
    {
        if (!V_ReadCount(file, kMinRowRecord, numRecords))
            return fail();
    }
    else
    {
        // Without flags every record is a row, so the row count serves for both. Each record has
        // at least its 4-byte ID.
        numRecords = numRows;
        if (!HasBytesLeft(file, uint64_t(numRecords) * 4))
            return fail();
    }
    // Exactly the row count of records must be present; the row array is sized by it.
    if (numRows > numRecords)
        return fail();

    // A table with no rows gets no array, so lookups must allow for a null entry.
    if (numRows != 0)
    {
        V_ASSERT(m_ppEnumValues);
        V_ASSERT(!m_ppEnumValues[tableIndex]);
        m_ppEnumValues[tableIndex].Reset(new V_ToolResourceEnumValue[numRows]);
    }

    uint32_t row = 0;
    for (uint32_t r = 0; r < numRecords; ++r)
    {
        uint32_t id = 0;
        // Starts as present, so that layouts without the flag byte keep every record.
        uint8_t present = 1;
        if (!V_ReadU32(file, id) || (hasPresentFlags && !V_ReadU8(file, present)))
            return fail();
        // An absent record ends after its ID and flag, with no values behind it. With flags 1, 0,
        // 1, 1 and a row count of 3, records 0, 2 and 3 become rows 0, 1 and 2.
        if (present == 0)
            continue;
        // A present record beyond the row count would be written past the end of the array.
        if (row == numRows)
            return fail();
        m_ppEnumValues[tableIndex][row++].m_ID = id;
        // The values have to be stepped over by column type, since the next record starts only
        // after the last of them.
        for (uint32_t c = 0; c < numColumns; ++c)
        {
            if (!SkipValue(file, m_ppColumnData[tableIndex][c].m_Type))
                return fail();
        }
    }
    // Fewer present records than announced would leave rows at the end without an ID.
    if (row != numRows)
        return fail();
    return true;
}

bool V_ToolResource::ReadTableDescriptionV100(V_File& file, uint32_t tableIndex)
{
    return ReadTableDescription(file, tableIndex, 100);
}
bool V_ToolResource::ReadTableDescriptionV101(V_File& file, uint32_t tableIndex)
{
    return ReadTableDescription(file, tableIndex, 101);
}
bool V_ToolResource::ReadTableDescriptionV102(V_File& file, uint32_t tableIndex)
{
    return ReadTableDescription(file, tableIndex, 102);
}
bool V_ToolResource::ReadTableDescriptionV107(V_File& file, uint32_t tableIndex)
{
    return ReadTableDescription(file, tableIndex, 107);
}
bool V_ToolResource::ReadTableDescriptionV108(V_File& file, uint32_t tableIndex)
{
    return ReadTableDescription(file, tableIndex, 108);
}

// The description's fields by layout: 100 has words for flags; 101 to 106 bytes with the prefix as a pool number
// (102 to 106 followed by one more word); 107 and 108 carry the prefix as a string, 108 adds the sub-archive fields.
bool V_ToolResource::ReadTableDescription(V_File& file, uint32_t tableIndex, uint32_t version)
{
    if (!file.IsOpen())
        return false;

    const uint32_t flagWidth = version == 100 ? 4 : 1;
    bool unused = false;
    // The order is that of the file. The two flags read into the unused variable are there only to
    // move past them.
    if (!ReadFlag(file, flagWidth, m_pHasResource[tableIndex]) || !ReadFlag(file, flagWidth, unused) ||
        !ReadFlag(file, flagWidth, m_pCompressArks[tableIndex]) ||
        !ReadFlag(file, flagWidth, m_pIsMultiLingual[tableIndex]) || !ReadFlag(file, flagWidth, unused))
        return false;

    // Defaults for the layouts that do not carry these fields; 108 overwrites them just below.
    m_pUseSubArchives[tableIndex] = false;
    m_pNumFilesPerSubArchive[tableIndex] = 0;
    if (version == 108 &&
        (!ReadFlag(file, 1, m_pUseSubArchives[tableIndex]) || !V_ReadU32(file, m_pNumFilesPerSubArchive[tableIndex])))
        return false;

    if (version >= 107)
    {
        // Three strings stand in a row and the middle one is the prefix. The outer two are
        // skipped.
        if (!SkipString(file) || !ReadString(file, m_pEnumPrefixes[tableIndex]) || !SkipString(file))
            return false;
    }
    else
    {
        uint32_t prefix = 0;
        // One word is skipped, then the prefix is looked up by pool number. A number outside the
        // pool fails the whole table.
        if (!file.Skip(4) || !V_ReadU32(file, prefix) || !GetPoolString(prefix, m_pEnumPrefixes[tableIndex]))
            return false;
        if (version >= 102 && !file.Skip(4))
            return false;
    }

    // The counts repeat the row section's; names are written into arrays of that size, so they must agree.
    uint32_t numRows = 0;
    uint32_t numColumns = 0;
    if (!V_ReadU32(file, numRows) || numRows != m_pNumRows[tableIndex] || !V_ReadU32(file, numColumns) ||
        numColumns != m_pNumColumns[tableIndex])
        return false;
    // Each name is a 4-byte pool number. The sum is widened to 64 bits first, so two large counts
    // cannot wrap to a small need.
    if (!HasBytesLeft(file, (uint64_t(numRows) + numColumns) * 4))
        return false;

    // The k-th name belongs to the k-th present row, the order in which ReadRowSection stored the
    // IDs. Absent records have no name here.
    for (uint32_t k = 0; k < numRows; ++k)
    {
        uint32_t poolNumber = 0;
        if (!V_ReadU32(file, poolNumber) || !GetPoolString(poolNumber, m_ppEnumValues[tableIndex][k].m_Name))
            return false;
    }
    for (uint32_t c = 0; c < numColumns; ++c)
    {
        uint32_t poolNumber = 0;
        if (!V_ReadU32(file, poolNumber) || !GetPoolString(poolNumber, m_ppColumnData[tableIndex][c].m_Name))
            return false;
    }
    return true;
}

// Reads the conversion list that closes a table from version 106 on. The count is a reference into
// m_pNumConversions, so each failure after it was read sets it back to 0 to match the array.
bool V_ToolResource::ReadConversionData(V_File& file, uint32_t tableIndex)
{
    if (!file.IsOpen() || !file.Skip(1))
        return false;
    uint32_t& count = m_pNumConversions[tableIndex];
    if (!V_ReadU32(file, count))
        return false;
    if (count == 0)
        return true;
    // An entry is four words, 16 bytes; 10 entries need 160 bytes to be left in the file.
    if (!HasBytesLeft(file, uint64_t(count) * 16))
    {
        count = 0;
        return false;
    }

    Array<V_ToolResourceConversion>& entries = m_ppConversionData[tableIndex];
    entries.Reset(new V_ToolResourceConversion[count]);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t numbers[4] = {};
        V_ToolResourceConversion& entry = entries[i];
        entry.m_Index = i;
        V_String path;
        // The words are all pool numbers, in the file's order: second text, path, first text,
        // third text. The path is first fetched as a plain string, so its length can be tested
        // before it goes into the entry.
        bool ok = V_ReadU32(file, numbers[0]) && V_ReadU32(file, numbers[1]) && V_ReadU32(file, numbers[2]) &&
                  V_ReadU32(file, numbers[3]) && GetPoolString(numbers[0], entry.m_Text2) &&
                  GetPoolString(numbers[1], path) && path.GetSize() <= kPathCapacity &&
                  GetPoolString(numbers[2], entry.m_Text1) && GetPoolString(numbers[3], entry.m_Text3);
        if (!ok)
        {
            entries.Reset();
            count = 0;
            return false;
        }
        entry.m_Path = path;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Lookups

bool V_ToolResource::IsValidTable(uint32_t tableIndex)
{
    // The gate for the accessors. It also fails while Initialize is still loading, because the
    // flag is set at the very end.
    return m_IsInitialized && tableIndex < m_NumTables;
}

// Searches from the first table on, so of two tables with the same name the first is found.
// V_MAX_ULONG means not found.
uint32_t V_ToolResource::GetTableIndex(const V_String& name)
{
    if (!m_IsInitialized || !m_pTableNames)
        return V_MAX_ULONG;
    for (uint32_t t = 0; t < m_NumTables; ++t)
        if (m_pTableNames[t].IsEqual(name))
            return t;
    return V_MAX_ULONG;
}

uint32_t V_ToolResource::GetColumnIndex(uint32_t tableIndex, const V_String& columnName)
{
    if (!IsValidTable(tableIndex) || !m_pNumColumns || !m_ppColumnData || !m_ppColumnData[tableIndex])
        return V_MAX_ULONG;
    for (uint32_t c = 0; c < m_pNumColumns[tableIndex]; ++c)
        if (m_ppColumnData[tableIndex][c].m_Name.IsEqual(columnName))
            return c;
    return V_MAX_ULONG;
}

// Gives the number of slots an array indexed by row ID needs, not the number of rows: IDs 0, 3 and
// 7 give 8. On failure the count is V_MAX_ULONG.
bool V_ToolResource::GetEnumCount(uint32_t tableIndex, uint32_t& count)
{
    count = V_MAX_ULONG;
    if (!IsValidTable(tableIndex) || !m_pNumRows)
        return false;
    // Answered before the array is tested, because a table without rows has none and would
    // otherwise look like a failure.
    if (m_pNumRows[tableIndex] == 0)
    {
        count = 0;
        return true;
    }
    if (!m_ppEnumValues || !m_ppEnumValues[tableIndex])
        return false;
    uint32_t largest = 0;
    for (uint32_t k = 0; k < m_pNumRows[tableIndex]; ++k)
        largest = std::max(largest, m_ppEnumValues[tableIndex][k].m_ID);
    // The largest ID leaves no count to report: one more would wrap to 0.
    if (largest == V_MAX_ULONG)
        return false;
    count = largest + 1;
    return true;
}

// Looks the name up in the hash index built at load time. The match is exact, unit by unit, so
// upper and lower case differ.
bool V_ToolResource::GetEnumValue(uint32_t tableIndex, const V_String& rowName, uint32_t& value)
{
    value = V_MAX_ULONG;
    if (!IsValidTable(tableIndex) || !m_pNumRows || !m_ppEnumValues || !m_ppEnumValues[tableIndex] ||
        tableIndex >= m_RowsByName.size())
        return false;
    const auto& index = m_RowsByName[tableIndex];
    const auto found = index.find(std::u16string_view(rowName.GetBuffer(), rowName.GetSize()));
    if (found == index.end())
        return false;
    // The index holds the row's position; the ID is taken from the row at that position and can be
    // a different number.
    value = m_ppEnumValues[tableIndex][found->second].m_ID;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Queries

bool V_ToolResource::IsQueryOpen()
{
    return m_IsInitialized && m_TableFile.IsOpen() && m_QueryTable < m_NumTables;
}

// Tables before version 103 have no record count and no present flags; their rows follow the row count directly.
bool V_ToolResource::HasPresentFlags(uint32_t tableIndex)
{
    return m_pTableVersions && m_pTableVersions[tableIndex] >= 103;
}

// Opens a query on one table. A query still open is ended even if this call then fails, so
// bindings made earlier are gone either way.
bool V_ToolResource::BeginQuery(uint32_t tableIndex)
{
    EndQuery();
    if (!IsValidTable(tableIndex) || !m_pNumColumns || !m_pTableFileNames)
        return false;
    V_ASSERT(!m_pBoundColumns);
    // All pointers start as null. A column nobody binds is still read, but its value is dropped.
    m_pBoundColumns.Reset(new V_String*[m_pNumColumns[tableIndex] + uint64_t(1)]());
    // Set before RewindQuery, which uses it to find the offset of the rows.
    m_QueryTable = tableIndex;
    m_TableFile.Close();
    // The offset comes from the load, so the table's file must still be the one read then.
    if (m_TableFile.OpenForRead(m_pTableFileNames[tableIndex].GetBuffer()) && RewindQuery())
        return true;
    EndQuery();
    return false;
}

// Binding works only between BeginQuery and EndQuery, since both ends drop all bindings. Passing
// null removes the binding.
bool V_ToolResource::BindEnumName(V_String* pTarget)
{
    if (!IsQueryOpen())
        return false;
    m_pBoundEnumName = pTarget;
    return true;
}

// The index is the column's position in the table, which GetColumnIndex finds by name. Binding a
// column again replaces its target.
bool V_ToolResource::BindColumn(uint32_t columnIndex, V_String* pTarget)
{
    if (!IsQueryOpen() || !m_pBoundColumns || !m_pNumColumns || columnIndex >= m_pNumColumns[m_QueryTable])
        return false;
    m_pBoundColumns[columnIndex] = pTarget;
    return true;
}

// Version 0 is the base game, so the number of expansions is itself a valid version: with 2
// expansions, 0, 1 and 2 are accepted.
bool V_ToolResource::BindVersionArk(uint32_t version, V_String* pTarget)
{
    if (!IsQueryOpen() || !m_pVersionArkBinds || version > m_NumExpansions)
        return false;
    m_pVersionArkBinds[version] = pTarget;
    return true;
}

bool V_ToolResource::BindLatestArk(V_String* pTarget)
{
    if (!IsQueryOpen())
        return false;
    m_pBoundLatestArk = pTarget;
    return true;
}

// Returns to the first row and keeps the bindings, so the rows can be fetched again without a new
// query.
bool V_ToolResource::RewindQuery()
{
    if (!m_IsInitialized || !m_TableFile.IsOpen() || !m_pRowOffsets || m_QueryTable >= m_NumTables)
        return false;
    // Passes over the row count; with present flags the record count follows and takes the second
    // skip.
    if (!m_TableFile.Seek(int64_t(m_pRowOffsets[m_QueryTable])) || !m_TableFile.Skip(4))
        return false;
    if (HasPresentFlags(m_QueryTable) && !m_TableFile.Skip(4))
        return false;
    m_CurrentRow = 0;
    return true;
}

// Reads the next present row into the bound strings. Records are read strictly in file order, so
// every cell is consumed whether it is bound or not. False comes at the end of the rows and also
// when reading fails; after a failure inside a row, earlier targets already hold its values.
bool V_ToolResource::FetchRow()
{
    if (!IsQueryOpen() || !m_pNumRows || !m_pNumColumns || m_CurrentRow >= m_pNumRows[m_QueryTable] ||
        !m_pBoundColumns || !m_ppEnumValues || !m_ppEnumValues[m_QueryTable])
        return false;
    // The flag columns of each row set this anew, so nothing may carry over from the row before.
    ResetVersionAvailability();

    if (HasPresentFlags(m_QueryTable))
    {
        uint8_t present = 0;
        // Absent records hold only an ID and a flag, so the loop moves 5 bytes at a time until it
        // meets a present one.
        while (present == 0)
            if (!m_TableFile.Skip(4) || !V_ReadU8(m_TableFile, present))
                return false;
    }
    else if (!m_TableFile.Skip(4))
        return false;

    // The name comes from memory, not from the file. m_CurrentRow counts present rows only, which
    // matches how the loaded rows are numbered.
    if (m_pBoundEnumName)
        *m_pBoundEnumName = m_ppEnumValues[m_QueryTable][m_CurrentRow].m_Name;

    const V_ToolResourceColumn* columns = m_ppColumnData[m_QueryTable].Get();
    for (uint32_t c = 0; c < m_pNumColumns[m_QueryTable]; ++c)
    {
        V_String* pTarget = m_pBoundColumns[c];
        const uint32_t type = columns[c].m_Type;
        if (IsTextColumn(type))
        {
            // Read into a local string first, so that a failed read leaves the target as it was.
            V_String text;
            if (!ReadString(m_TableFile, text))
                return false;
            if (pTarget)
                *pTarget = text;
            continue;
        }
        uint32_t word = 0;
        if (type >= V_TOOLRESOURCE_NUM_COLUMN_TYPES || !V_ReadU32(m_TableFile, word))
            return false;
        if (type == V_TOOLRESOURCE_COLUMN_REAL)
        {
            float real = 0;
            // The word's bits are taken as a float, not converted: 0x3F800000 becomes 1.0.
            std::memcpy(&real, &word, 4);
            if (pTarget)
                pTarget->SetDouble(real, 5);
            continue;
        }
        // Integers and flags are shown as signed numbers, so the word 0xFFFFFFFF appears as -1.
        if (pTarget)
            pTarget->SetLong(static_cast<int32_t>(word));
        if (type == V_TOOLRESOURCE_COLUMN_FLAG)
            UpdateVersionAvailability(c, static_cast<int32_t>(word));
    }

    // Has to wait until all columns are read, because a flag column in any position can change
    // which versions are available.
    FillArkBinds();
    // Counted only after a complete row, so the position still names the row that failed.
    ++m_CurrentRow;
    return true;
}

// Also serves BeginQuery as its clean-up, and can run when nothing is open or loaded.
void V_ToolResource::EndQuery()
{
    m_pBoundEnumName = nullptr;
    m_pBoundColumns.Reset();
    // Unlike the column bindings, this array is sized by the pack and lives as long as it does, so
    // its entries are set to null and the array is kept.
    if (m_pVersionArkBinds)
        std::fill_n(m_pVersionArkBinds.Get(), m_NumExpansions + uint64_t(1), nullptr);
    m_pBoundLatestArk = nullptr;
    ResetVersionAvailability();
    m_TableFile.Close();
    m_StringPool.clear();
    m_QueryTable = 0;
    m_CurrentRow = 0;
}

void V_ToolResource::ResetVersionAvailability()
{
    if (!m_pIsVersionAvailable)
        return;
    std::fill_n(m_pIsVersionAvailable.Get(), m_NumExpansions + uint64_t(1), false);
    // A row belongs to the base game unless its flags say otherwise, and to no expansion until a
    // flag says so.
    m_pIsVersionAvailable[0] = true;
}

// Applies one flag cell of the current row to the version table. Tables without resources are left
// out, so their rows keep just the base game.
void V_ToolResource::UpdateVersionAvailability(uint32_t columnIndex, int32_t value)
{
    if (!m_IsInitialized || !m_pHasResource || !m_pIsVersionAvailable || !IsQueryOpen() ||
        !m_pHasResource[m_QueryTable] || !m_ppColumnData[m_QueryTable] || columnIndex >= m_pNumColumns[m_QueryTable])
        return;
    const V_ToolResourceColumn& column = m_ppColumnData[m_QueryTable][columnIndex];
    if (column.m_Type != V_TOOLRESOURCE_COLUMN_FLAG)
        return;

    // A value of 1 here takes the resource away from the base game, leaving it to the expansions
    // whose flags are set.
    if (value == 1 && column.m_Name.IsEqual(V_String(u"AdditionalResource")))
        m_pIsVersionAvailable[0] = false;
    for (uint32_t i = 0; i < m_NumExpansions; ++i)
    {
        V_String flagName(u"Version_");
        // A flag column is tied to its expansion by name alone. For expansion 0 named "Two", the
        // column "Version_Two" sets entry 1: true for the value 1, false for any other.
        flagName.Append(m_pExpansions[i].m_Name);
        if (column.m_Name.IsEqual(flagName))
            m_pIsVersionAvailable[i + 1] = value == 1;
    }
}

// The archive of a version: the table's name, followed for an expansion by its archive suffix.
void V_ToolResource::GetArkName(uint32_t version, V_String& name)
{
    name = m_pTableNames[m_QueryTable];
    // The base game uses the bare table name. With table "Item" and the suffix "_b" on expansion
    // 0, version 0 gives "Item" and version 1 gives "Item_b".
    if (version == 0)
        return;
    V_ASSERT(m_pExpansions);
    V_ASSERT(version - 1 < m_NumExpansions);
    if (m_pExpansions && version - 1 < m_NumExpansions)
        name.Append(m_pExpansions[version - 1].m_ArkSuffix);
}

void V_ToolResource::FillArkBinds()
{
    if (!m_IsInitialized || !m_pIsVersionAvailable || !m_pTableNames || m_QueryTable >= m_NumTables)
        return;

    // Each bind names the archive of the newest version, not newer than its own, that holds the row's resource.
    auto newestAtOrBelow = [](uint32_t version) -> uint32_t
    {
        // Counts down in unsigned numbers: the test comes before the decrement, so version 0 is
        // still checked and the loop then ends. With entries true, false, true, versions 0 and 1
        // give 0, and version 2 gives 2.
        for (uint32_t v = version + 1; v-- > 0;)
            if (m_pIsVersionAvailable[v])
                return v;
        return V_MAX_ULONG;
    };
    // If no version up to the asked one holds the resource, the target is emptied, so it does not
    // keep the name from the row before.
    auto fill = [](V_String& target, uint32_t version)
    {
        if (version == V_MAX_ULONG)
            target.Clear();
        else
            GetArkName(version, target);
    };

    if (m_pBoundLatestArk)
        fill(*m_pBoundLatestArk, newestAtOrBelow(m_NumExpansions));
    V_ASSERT(m_pVersionArkBinds);
    if (!m_pVersionArkBinds)
        return;
    // The last version is included, since the array has one entry more than there are expansions.
    for (uint32_t i = 0; i <= m_NumExpansions; ++i)
        if (m_pVersionArkBinds[i])
            fill(*m_pVersionArkBinds[i], newestAtOrBelow(i));
}

// ---------------------------------------------------------------------------------------------------------------
// Accessors

uint32_t V_ToolResource::GetNumTables()
{
    V_ASSERT(m_IsInitialized);
    return m_NumTables;
}

uint32_t V_ToolResource::GetNumLanguages()
{
    return m_IsInitialized ? m_NumLanguages : 0;
}

// The output is V_MAX_ULONG whenever false is returned, including for an index beyond the list.
bool V_ToolResource::GetLanguage(uint32_t index, uint32_t& language)
{
    language = V_MAX_ULONG;
    if (!m_IsInitialized || !m_pLanguages || index >= m_NumLanguages)
        return false;
    language = m_pLanguages[index];
    return true;
}

uint32_t V_ToolResource::GetNumExpansions()
{
    return m_IsInitialized ? m_NumExpansions : 0;
}

// Counts from 0 for the first expansion, where the version numbers of the queries have the base
// game at 0. The pointer leads into the loaded array and is good only until Shutdown.
const V_ToolResourceExpansion* V_ToolResource::FindExpansion(uint32_t expansionIndex)
{
    if (!m_IsInitialized || !m_pExpansions || expansionIndex >= m_NumExpansions)
        return nullptr;
    return &m_pExpansions[expansionIndex];
}

bool V_ToolResource::GetExpansionName(uint32_t expansionIndex, V_String& name)
{
    return CopyField(FindExpansion(expansionIndex), &V_ToolResourceExpansion::m_Name, name);
}

bool V_ToolResource::GetExpansionText(uint32_t expansionIndex, V_String& text)
{
    return CopyField(FindExpansion(expansionIndex), &V_ToolResourceExpansion::m_Text, text);
}

bool V_ToolResource::GetExpansionArkSuffix(uint32_t expansionIndex, V_String& suffix)
{
    return CopyField(FindExpansion(expansionIndex), &V_ToolResourceExpansion::m_ArkSuffix, suffix);
}

// On failure the name is left as it was, unlike the accessors built on CopyField, which empty it.
bool V_ToolResource::GetTableName(uint32_t tableIndex, V_String& name)
{
    if (!IsValidTable(tableIndex) || !m_pTableNames)
        return false;
    name = m_pTableNames[tableIndex];
    return true;
}

bool V_ToolResource::GetEnumPrefix(uint32_t tableIndex, V_String& prefix)
{
    if (!IsValidTable(tableIndex) || !m_pEnumPrefixes)
        return false;
    prefix = m_pEnumPrefixes[tableIndex];
    return true;
}

// The prefix followed by a suffix, upper-cased: the names of the enumeration's total and invalid values.
bool V_ToolResource::GetPrefixedName(uint32_t tableIndex, const char16_t* suffix, V_String& name)
{
    if (!GetEnumPrefix(tableIndex, name))
        return false;
    // The prefix is used as stored, with nothing put in between: "item_" gives "ITEM_TOTAL" and
    // "ITEM_INVALID".
    name.Append(V_String(suffix));
    name.MakeUpper();
    return true;
}

bool V_ToolResource::GetEnumTotalName(uint32_t tableIndex, V_String& name)
{
    return GetPrefixedName(tableIndex, u"TOTAL", name);
}

bool V_ToolResource::GetEnumInvalidName(uint32_t tableIndex, V_String& name)
{
    return GetPrefixedName(tableIndex, u"INVALID", name);
}

// An invalid table gives V_MAX_ULONG, not 0, so it can be told from an empty one; a loop up to
// this value needs the check first.
uint32_t V_ToolResource::GetNumRows(uint32_t tableIndex)
{
    return IsValidTable(tableIndex) && m_pNumRows ? m_pNumRows[tableIndex] : V_MAX_ULONG;
}

uint32_t V_ToolResource::GetNumColumns(uint32_t tableIndex)
{
    return IsValidTable(tableIndex) && m_pNumColumns ? m_pNumColumns[tableIndex] : V_MAX_ULONG;
}

// Here an invalid table gives 0, so it looks the same as a table without conversions.
uint32_t V_ToolResource::GetNumConversions(uint32_t tableIndex)
{
    return IsValidTable(tableIndex) && m_pNumConversions ? m_pNumConversions[tableIndex] : 0;
}

uint32_t V_ToolResource::GetNumFilesPerSubArchive(uint32_t tableIndex)
{
    return IsValidTable(tableIndex) && m_pNumFilesPerSubArchive ? m_pNumFilesPerSubArchive[tableIndex] : 0;
}

bool V_ToolResource::GetUseSubArchives(uint32_t tableIndex)
{
    return IsValidTable(tableIndex) && m_pUseSubArchives && m_pUseSubArchives[tableIndex];
}

bool V_ToolResource::GetCompressArk(uint32_t tableIndex)
{
    return IsValidTable(tableIndex) && m_pCompressArks && m_pCompressArks[tableIndex];
}

bool V_ToolResource::IsMultiLingual(uint32_t tableIndex)
{
    return IsValidTable(tableIndex) && m_pIsMultiLingual && m_pIsMultiLingual[tableIndex];
}

bool V_ToolResource::HasResource(uint32_t tableIndex)
{
    return IsValidTable(tableIndex) && m_pHasResource && m_pHasResource[tableIndex];
}

// Takes a position from 0 to the row count less one, not a row ID. GetEnumName is the one that
// searches by ID.
const V_ToolResourceEnumValue* V_ToolResource::FindRow(uint32_t tableIndex, uint32_t rowPosition)
{
    if (!IsValidTable(tableIndex) || !m_pNumRows || rowPosition >= m_pNumRows[tableIndex] || !m_ppEnumValues ||
        !m_ppEnumValues[tableIndex])
        return nullptr;
    return &m_ppEnumValues[tableIndex][rowPosition];
}

bool V_ToolResource::GetRowEnumValue(uint32_t tableIndex, uint32_t rowPosition, uint32_t& value)
{
    const V_ToolResourceEnumValue* pRow = FindRow(tableIndex, rowPosition);
    value = pRow ? pRow->m_ID : V_MAX_ULONG;
    return pRow != nullptr;
}

bool V_ToolResource::GetRowEnumName(uint32_t tableIndex, uint32_t rowPosition, V_String& name)
{
    return CopyField(FindRow(tableIndex, rowPosition), &V_ToolResourceEnumValue::m_Name, name);
}

// Walks the rows until the ID matches or FindRow returns null past the last one. There is no index
// by ID, so the cost grows with the table, and of two rows with one ID the first is found.
bool V_ToolResource::GetEnumName(uint32_t tableIndex, uint32_t rowID, V_String& name)
{
    name.Clear();
    for (uint32_t k = 0; const V_ToolResourceEnumValue* pRow = FindRow(tableIndex, k); ++k)
    {
        if (pRow->m_ID == rowID)
        {
            name = pRow->m_Name;
            return true;
        }
    }
    return false;
}

const V_ToolResourceColumn* V_ToolResource::FindColumn(uint32_t tableIndex, uint32_t columnIndex)
{
    if (!IsValidTable(tableIndex) || !m_pNumColumns || columnIndex >= m_pNumColumns[tableIndex] || !m_ppColumnData ||
        !m_ppColumnData[tableIndex])
        return nullptr;
    return &m_ppColumnData[tableIndex][columnIndex];
}

bool V_ToolResource::GetColumnName(uint32_t tableIndex, uint32_t columnIndex, V_String& name)
{
    return CopyField(FindColumn(tableIndex, columnIndex), &V_ToolResourceColumn::m_Name, name);
}

// V_MAX_ULONG stands for no such column; loaded types are always below
// V_TOOLRESOURCE_NUM_COLUMN_TYPES.
bool V_ToolResource::GetColumnType(uint32_t tableIndex, uint32_t columnIndex, uint32_t& type)
{
    const V_ToolResourceColumn* pColumn = FindColumn(tableIndex, columnIndex);
    type = pColumn ? pColumn->m_Type : V_MAX_ULONG;
    return pColumn != nullptr;
}

// The count and the array are both tested, since a table without conversions has no array. Null
// makes the accessors below empty their output and return false.
const V_ToolResourceConversion* V_ToolResource::FindConversion(uint32_t tableIndex, uint32_t entry)
{
    if (!IsValidTable(tableIndex) || !m_pNumConversions || entry >= m_pNumConversions[tableIndex] ||
        !m_ppConversionData || !m_ppConversionData[tableIndex])
        return nullptr;
    return &m_ppConversionData[tableIndex][entry];
}

bool V_ToolResource::GetConversionPath(uint32_t tableIndex, uint32_t entry, V_PathName& path)
{
    return CopyField(FindConversion(tableIndex, entry), &V_ToolResourceConversion::m_Path, path);
}

bool V_ToolResource::GetConversionText1(uint32_t tableIndex, uint32_t entry, V_String& text)
{
    return CopyField(FindConversion(tableIndex, entry), &V_ToolResourceConversion::m_Text1, text);
}

bool V_ToolResource::GetConversionText2(uint32_t tableIndex, uint32_t entry, V_String& text)
{
    return CopyField(FindConversion(tableIndex, entry), &V_ToolResourceConversion::m_Text2, text);
}

bool V_ToolResource::GetConversionText3(uint32_t tableIndex, uint32_t entry, V_String& text)
{
    return CopyField(FindConversion(tableIndex, entry), &V_ToolResourceConversion::m_Text3, text);
}

// ---------------------------------------------------------------------------------------------------------------
// Field readers

bool V_ToolResource::HasBytesLeft(V_File& file, uint64_t count)
{
    // A file whose remaining size cannot be found counts as too short, so callers refuse it before
    // they allocate or read.
    uint64_t remaining = 0;
    return V_GetRemainingBytes(file, remaining) && remaining >= count;
}

// Reads a flag stored as a word or as a byte; any value other than 0 is true. The output is set
// only if the read succeeds.
bool V_ToolResource::ReadFlag(V_File& file, uint32_t width, bool& value)
{
    if (width == 4)
    {
        uint32_t word = 0;
        if (!V_ReadU32(file, word))
            return false;
        value = word != 0;
        return true;
    }
    uint8_t byte = 0;
    if (!V_ReadU8(file, byte))
        return false;
    value = byte != 0;
    return true;
}

// The string record's narrow flag and count, checked against the bytes present and the longest string, so that
// neither a short file nor an oversized count reaches the string's own reader (which would warn).
bool V_ToolResource::ReadStringHeader(V_File& file, uint8_t (&header)[5], uint64_t& characterBytes)
{
    // Byte 0 is the narrow flag and bytes 1 to 4 are the count, so even an empty string takes 5
    // bytes.
    if (!file.Read(header, 1, 5))
        return false;
    const uint32_t count = V_ReadU32(header + 1);
    if (count > V_STRING_ABSOLUTE_LARGEST_STRING_SIZE + 1)
        return false;
    // Narrow strings take one byte for each character and wide ones two: a count of 10 gives 10 or
    // 20 bytes.
    characterBytes = uint64_t(count) * (header[0] ? 1 : 2);
    return HasBytesLeft(file, characterBytes);
}

bool V_ToolResource::ReadString(V_File& file, V_String& text)
{
    uint8_t header[5];
    uint64_t characterBytes = 0;
    if (!ReadStringHeader(file, header, characterBytes))
        return false;
    // The header has already been taken from the file, and the string's reader wants the whole
    // record, so flag, count and characters are put together again in memory.
    std::vector<uint8_t> record(header, header + 5);
    record.resize(5 + characterBytes);
    if (characterBytes && !file.Read(record.data() + 5, 1, uint32_t(characterBytes)))
        return false;
    uint32_t bytesRead = 0;
    return text.ReadFromMemory(record.data(), uint32_t(record.size()), bytesRead);
}

// Codes without a layout have no value in the records.
bool V_ToolResource::SkipValue(V_File& file, uint32_t type)
{
    // The distance moved here must equal what FetchRow reads for the same type, since both walk
    // the same records.
    if (IsTextColumn(type))
        return SkipString(file);
    return !IsWordColumn(type) || file.Skip(4);
}

bool V_ToolResource::SkipString(V_File& file)
{
    uint8_t header[5];
    uint64_t characterBytes = 0;
    // Makes the same header checks as ReadString, so a record that could not be read cannot be
    // skipped either.
    return ReadStringHeader(file, header, characterBytes) && file.Skip(int64_t(characterBytes));
}
