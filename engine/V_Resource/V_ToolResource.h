#pragma once
// The game database: named tables of named, typed columns and named rows, whose row IDs are the enumeration values
// used across the system. Read once from the resource pack and the table files beside it; row values stay in the
// table files and are read by a query, one row at a time, into the caller's strings. One database per process.

#include "V_Standard/containers/V_OwnedPtr.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

// A table whose largest row ID is above spread × its row count + slack, or reaches the limit, is refused: every row
// ID gets a slot in what is sized from the table, and nothing sized from a table has more than the limit's slots.
inline constexpr uint32_t V_TOOLRESOURCE_ROW_ID_SPREAD = 16;
inline constexpr uint32_t V_TOOLRESOURCE_ROW_ID_SLACK = 4096;
inline constexpr uint32_t V_TOOLRESOURCE_ROW_ID_LIMIT = 1u << 18;

// Column type codes of the table files.
enum : uint32_t
{
    V_TOOLRESOURCE_COLUMN_INTEGER = 0,
    V_TOOLRESOURCE_COLUMN_REAL = 1,
    V_TOOLRESOURCE_COLUMN_TEXT = 2,
    V_TOOLRESOURCE_COLUMN_FLAG = 3,
    V_TOOLRESOURCE_COLUMN_TEXT2 = 4,
    V_TOOLRESOURCE_NUM_COLUMN_TYPES = 5,
};

struct V_ToolResourceExpansion
{
    uint32_t m_FirstNumber = 0;
    bool m_Flag = false;
    uint32_t m_SecondNumber = 0;
    V_String m_Name;
    V_String m_Text;
    V_String m_ArkSuffix;
};

struct V_ToolResourceEnumValue
{
    uint32_t m_ID = 0;
    V_String m_Name;
};

struct V_ToolResourceColumn
{
    V_String m_Name;
    uint32_t m_Type = 0;
};

struct V_ToolResourceConversion
{
    uint32_t m_Index = 0;
    V_PathName m_Path;
    V_String m_Text1;
    V_String m_Text2;
    V_String m_Text3;
};

class V_ToolResource
{
public:
    // Start-up and shutdown.
    static bool Initialize(const V_PathName& packPath);
    static void Shutdown();
    static bool IsInitialized() { return m_IsInitialized; }

    // Lookups by name; V_MAX_ULONG when there is no such table or column.
    static uint32_t GetTableIndex(const V_String& name);
    static uint32_t GetColumnIndex(uint32_t tableIndex, const V_String& columnName);
    static bool GetEnumCount(uint32_t tableIndex, uint32_t& count);
    static bool GetEnumValue(uint32_t tableIndex, const V_String& rowName, uint32_t& value);

    // The query: begin, bind, (rewind,) fetch until false, end. One query at a time.
    static bool BeginQuery(uint32_t tableIndex);
    static bool BindEnumName(V_String* pTarget);
    static bool BindColumn(uint32_t columnIndex, V_String* pTarget);
    static bool BindVersionArk(uint32_t version, V_String* pTarget);
    static bool BindLatestArk(V_String* pTarget);
    static bool RewindQuery();
    static bool FetchRow();
    static void EndQuery();

    // Facts the loaders stored.
    static uint32_t GetNumTables();
    static uint32_t GetNumLanguages();
    static bool GetLanguage(uint32_t index, uint32_t& language);
    static uint32_t GetNumExpansions();
    static bool GetExpansionName(uint32_t expansionIndex, V_String& name);
    static bool GetExpansionText(uint32_t expansionIndex, V_String& text);
    static bool GetExpansionArkSuffix(uint32_t expansionIndex, V_String& suffix);
    static bool GetTableName(uint32_t tableIndex, V_String& name);
    static bool GetEnumPrefix(uint32_t tableIndex, V_String& prefix);
    static bool GetEnumTotalName(uint32_t tableIndex, V_String& name);
    static bool GetEnumInvalidName(uint32_t tableIndex, V_String& name);
    static uint32_t GetNumRows(uint32_t tableIndex);
    static uint32_t GetNumColumns(uint32_t tableIndex);
    static uint32_t GetNumConversions(uint32_t tableIndex);
    static uint32_t GetNumFilesPerSubArchive(uint32_t tableIndex);
    static bool GetUseSubArchives(uint32_t tableIndex);
    static bool GetCompressArk(uint32_t tableIndex);
    static bool IsMultiLingual(uint32_t tableIndex);
    static bool HasResource(uint32_t tableIndex);
    static bool GetRowEnumValue(uint32_t tableIndex, uint32_t rowPosition, uint32_t& value);
    static bool GetRowEnumName(uint32_t tableIndex, uint32_t rowPosition, V_String& name);
    static bool GetEnumName(uint32_t tableIndex, uint32_t rowID, V_String& name);
    static bool GetColumnName(uint32_t tableIndex, uint32_t columnIndex, V_String& name);
    static bool GetColumnType(uint32_t tableIndex, uint32_t columnIndex, uint32_t& type);
    static bool GetConversionPath(uint32_t tableIndex, uint32_t entry, V_PathName& path);
    static bool GetConversionText1(uint32_t tableIndex, uint32_t entry, V_String& text);
    static bool GetConversionText2(uint32_t tableIndex, uint32_t entry, V_String& text);
    static bool GetConversionText3(uint32_t tableIndex, uint32_t entry, V_String& text);

private:
    template <typename T> using Array = V_OwnedPtr<T[]>;

    // Resource pack.
    static bool ReadResourcePack(const V_PathName& path);
    static bool ReadResourcePackV100(V_File& file);
    static bool ReadResourcePackV101(V_File& file);
    static bool ReadResourcePackV102(V_File& file);
    static bool ReadResourcePackBody(V_File& file, uint32_t numHeaderStrings, uint32_t headerFieldSize);
    static bool ReadExpansion(V_File& file, V_ToolResourceExpansion& expansion);
    static bool ReadTableList(V_File& file);
    static bool NamesFitTheirStrings();
    static void FreeTables();

    // Table files.
    static bool LoadTable(const V_PathName& path, uint32_t tableIndex);
    static bool LoadTableV100(V_File& file, uint32_t tableIndex);
    static bool LoadTableV101(V_File& file, uint32_t tableIndex);
    static bool LoadTableV102(V_File& file, uint32_t tableIndex);
    static bool LoadTableV103(V_File& file, uint32_t tableIndex);
    static bool LoadTableV104(V_File& file, uint32_t tableIndex);
    static bool LoadTableV106(V_File& file, uint32_t tableIndex);
    static bool LoadTableV107(V_File& file, uint32_t tableIndex);
    static bool LoadTableV108(V_File& file, uint32_t tableIndex);
    static bool LoadTableSections(V_File& file, uint32_t tableIndex, uint32_t version);
    static bool RowIDsFitTheRows(uint32_t tableIndex);
    static void IndexRowNames(uint32_t tableIndex);
    static bool ReadStringPool(V_File& file);
    static bool ReadRows(V_File& file, uint32_t tableIndex);
    static bool ReadRowsV100(V_File& file, uint32_t tableIndex);
    static bool ReadRowSection(V_File& file, uint32_t tableIndex, bool hasPresentFlags);
    static bool ReadTableDescriptionV100(V_File& file, uint32_t tableIndex);
    static bool ReadTableDescriptionV101(V_File& file, uint32_t tableIndex);
    static bool ReadTableDescriptionV102(V_File& file, uint32_t tableIndex);
    static bool ReadTableDescriptionV107(V_File& file, uint32_t tableIndex);
    static bool ReadTableDescriptionV108(V_File& file, uint32_t tableIndex);
    static bool ReadTableDescription(V_File& file, uint32_t tableIndex, uint32_t version);
    static bool ReadConversionData(V_File& file, uint32_t tableIndex);
    static bool GetPoolString(uint32_t poolNumber, V_String& text);

    // Queries.
    static bool IsQueryOpen();
    static bool HasPresentFlags(uint32_t tableIndex);
    static void ResetVersionAvailability();
    static void UpdateVersionAvailability(uint32_t columnIndex, int32_t value);
    static void FillArkBinds();
    static void GetArkName(uint32_t version, V_String& name);
    static bool IsValidTable(uint32_t tableIndex);
    // Null for an index out of range or before initialisation.
    static const V_ToolResourceExpansion* FindExpansion(uint32_t expansionIndex);
    static const V_ToolResourceEnumValue* FindRow(uint32_t tableIndex, uint32_t rowPosition);
    static const V_ToolResourceColumn* FindColumn(uint32_t tableIndex, uint32_t columnIndex);
    static const V_ToolResourceConversion* FindConversion(uint32_t tableIndex, uint32_t entry);
    static bool GetPrefixedName(uint32_t tableIndex, const char16_t* suffix, V_String& name);

    // Field readers over outside input: every count and size is checked against the bytes left in the file.
    static bool ReadFlag(V_File& file, uint32_t width, bool& value);
    static bool ReadString(V_File& file, V_String& text);
    static bool SkipString(V_File& file);
    static bool SkipValue(V_File& file, uint32_t type);
    static bool ReadStringHeader(V_File& file, uint8_t (&header)[5], uint64_t& characterBytes);
    static bool HasBytesLeft(V_File& file, uint64_t count);

    static bool m_IsInitialized;
    static uint32_t m_NumTables;
    static uint32_t m_NumLanguages;
    static Array<uint32_t> m_pLanguages;
    static uint32_t m_NumExpansions;
    static Array<V_ToolResourceExpansion> m_pExpansions;
    static Array<V_String> m_pTableNames;
    static Array<V_PathName> m_pTableFileNames;
    static Array<V_String> m_pEnumPrefixes;
    static Array<uint32_t> m_pTableVersions;
    static Array<uint32_t> m_pNumColumns;
    static Array<uint32_t> m_pNumRows;
    static Array<uint64_t> m_pRowOffsets;
    static Array<bool> m_pHasResource;
    static Array<bool> m_pIsMultiLingual;
    static Array<bool> m_pCompressArks;
    static Array<bool> m_pUseSubArchives;
    static Array<uint32_t> m_pNumFilesPerSubArchive;
    static Array<uint32_t> m_pNumConversions;
    static Array<Array<V_ToolResourceEnumValue>> m_ppEnumValues;
    static Array<Array<V_ToolResourceColumn>> m_ppColumnData;
    static Array<Array<V_ToolResourceConversion>> m_ppConversionData;
    // Per table, each row name's first row position, over the names' own text: loaders look a name up for every row.
    static std::vector<std::unordered_map<std::u16string_view, uint32_t>> m_RowsByName;

    static Array<V_String*> m_pBoundColumns;
    static Array<V_String*> m_pVersionArkBinds;
    static Array<bool> m_pIsVersionAvailable;
    static uint32_t m_QueryTable;
    static uint32_t m_CurrentRow;
    static V_String* m_pBoundEnumName;
    static V_String* m_pBoundLatestArk;

    static V_PathName m_PackPath;
    static V_String m_PackTitle;
    static V_File m_PackFile;
    static V_File m_TableFile;
    static std::vector<V_String> m_StringPool;
    static uint8_t m_TableHeader[40];
};
