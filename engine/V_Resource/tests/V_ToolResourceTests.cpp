/*
 * Builds resource packs and table files in memory, writes them to a temporary folder and checks
 * what V_ToolResource makes of them. A test takes bytes from the writers, may patch or cut them,
 * and opens them through Open or OpenOne; it then reads the result through the getters or through
 * a query that fills bound strings row by row. The database is process-wide state, so tests that
 * load repeatedly call Shutdown after a successful load, and the fixture closes whatever is left.
 * Tests of refused files mostly finish with ExpectEmptyDatabase, which checks that nothing of the
 * failed load remains visible.
 */
#include "V_Resource/V_ToolResource.h"

#include "ScriptedMessageBoxes.h"
#include "sampledata/ResourcePackWriter.h"
#include "sampledata/TableFileWriter.h"
#include "win32/Win32Path.h"
#include "StringText.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using VorneTest::Text;

namespace
{
using Bytes = std::vector<uint8_t>;

V_PathName MakePath(const std::u16string& text)
{
    V_PathName path;
    path = text.c_str();
    return path;
}

V_String MakeString(const std::u16string& text)
{
    V_String s;
    s = text.c_str();
    return s;
}

// Overwrites four bytes in place, lowest byte first, so 0x40000000 is stored as 00 00 00 40. The
// file keeps its length and all other offsets stay valid.
void PatchU32(Bytes& bytes, uint64_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

// Starts at the highest address because the value is stored lowest byte first. The tests use it to
// fetch the pool's offset from byte 32 of a table file.
uint64_t ReadU64(const Bytes& bytes, uint64_t offset)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[offset + i];
    return value;
}

// Columns of every type and three rows whose IDs leave gaps; from version 103 absent records stand between them.
TableFileWriter UnitsTable(uint32_t version)
{
    TableFileWriter table;
    table.m_Version = version;
    // Each column's type code equals its index, which lets a test compare the type with the loop
    // counter.
    table.m_Columns = {{u"Speed", 0}, {u"Scale", 1}, {u"Filename", 2}, {u"Flying", 3}, {u"Label", 4}};
    // The IDs run 0, 7, 3, 4, so file order differs from ID order and a mix-up of row number and
    // ID shows. The records marked false carry 99 and 98: if either were counted, the enumeration
    // would grow from 8 to 99 or more.
    table.m_Rows = {
        {0,
         u"UNIT_ARCHER",
         {TableCell::Integer(-12), TableCell::Real(2.5f), TableCell::Text(u"archer.mdl"), TableCell::Integer(0),
          TableCell::Text(u"Archer")}},
        {99, u"", {}, false},
        {7,
         u"UNIT_DRAGON",
         {TableCell::Integer(40), TableCell::Real(3.0f), TableCell::Text(u"dragon.mdl"), TableCell::Integer(1),
          TableCell::Text(u"")}},
        {3,
         u"UNIT_SCOUT",
         {TableCell::Integer(2147483647), TableCell::Real(0.125f), TableCell::Text(u""), TableCell::Integer(0),
          TableCell::Text(u"Scout")}},
        {98, u"", {}, false},
        {4,
         u"UNIT_GHOST",
         {TableCell::Integer(0), TableCell::Real(-1.0f), TableCell::Text(u"ghost.mdl"), TableCell::Integer(1),
          TableCell::Text(u"Ghost")}},
    };
    table.m_HasResource = true;
    table.m_CompressArk = true;
    table.m_IsMultiLingual = false;
    // The tests expect the two sub-archive settings back only from version 108; older tables must
    // report false and 0.
    table.m_UseSubArchives = true;
    table.m_NumFilesPerSubArchive = 16;
    table.m_EnumPrefix = u"Unit_";
    // Expected back from version 106 on; earlier tables must report no conversions.
    table.m_Conversions = {{u"Art\\Units", u"first", u"second", u"third"}};
    return table;
}

class V_ToolResourceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vorne_database_XXXXXX";
        // mkdtemp replaces the X characters in the buffer itself, so the pattern has to be a
        // writable array and not a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_NativeFolder = pattern;
        // The same folder is kept in two forms: the native one for writing files, the Windows one
        // for opening them. The trailing backslash lets tests append a file name directly.
        m_Folder = Win32FromNativePath(m_NativeFolder) + u"\\";
    }
    void TearDown() override
    {
        // This also runs after an ASSERT has ended a test early, so an open database never carries
        // over into the next test.
        V_ToolResource::Shutdown();
        std::filesystem::remove_all(m_NativeFolder);
    }

    void WriteFile(const std::string& name, const Bytes& bytes)
    {
        // Truncation matters because loops write the same names again: without it the tail of a
        // longer earlier file could survive behind a shorter one.
        std::ofstream out(m_NativeFolder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Writes the pack and its tables and opens the database on them.
    bool Open(const ResourcePackWriter& pack, const std::map<std::string, Bytes>& tables)
    {
        WriteFile("ZYN.vrp", pack.Build());
        // The map's keys must match the pack's table names, since the database looks for each
        // table under its own name beside the pack.
        for (const auto& [name, bytes] : tables)
            WriteFile(name + ".vqr", bytes);
        return V_ToolResource::Initialize(MakePath(m_Folder + u"ZYN.vrp"));
    }

    // Opens a pack that lists a single table, so a successful load puts "Units" at index 0.
    bool OpenOne(const Bytes& table, uint32_t packVersion = 102)
    {
        ResourcePackWriter pack;
        pack.m_Version = packVersion;
        pack.m_TableNames = {u"Units"};
        return Open(pack, {{"Units", table}});
    }

    // Checks the state after a refused load: counts of languages and expansions are 0, while
    // lookups by name or table index give V_MAX_ULONG.
    static void ExpectEmptyDatabase()
    {
        EXPECT_FALSE(V_ToolResource::IsInitialized());
        EXPECT_EQ(V_ToolResource::GetTableIndex(MakeString(u"Units")), V_MAX_ULONG);
        EXPECT_EQ(V_ToolResource::GetNumLanguages(), 0u);
        EXPECT_EQ(V_ToolResource::GetNumExpansions(), 0u);
        EXPECT_EQ(V_ToolResource::GetNumRows(0), V_MAX_ULONG);
        // The expected assertion is announced before the call that raises it. GetNumTables is the
        // one getter here that asserts on a closed database, and it still returns 0.
        VorneTest::ExpectAssertion(u"m_IsInitialized");
        EXPECT_EQ(V_ToolResource::GetNumTables(), 0u);
    }

    // Every row of the open table in file order: name, then each column's text.
    static std::vector<std::vector<std::u16string>> FetchAll(uint32_t table)
    {
        std::vector<std::vector<std::u16string>> rows;
        const uint32_t numColumns = V_ToolResource::GetNumColumns(table);
        // Sized before binding, because the query keeps the addresses of these elements; growing
        // the vector afterwards would move them.
        std::vector<V_String> values(numColumns);
        V_String name;
        EXPECT_TRUE(V_ToolResource::BeginQuery(table));
        EXPECT_TRUE(V_ToolResource::BindEnumName(&name));
        for (uint32_t c = 0; c < numColumns; ++c)
            EXPECT_TRUE(V_ToolResource::BindColumn(c, &values[c]));
        while (V_ToolResource::FetchRow())
        {
            // The text is copied out for each row, as the next FetchRow writes into the same bound
            // strings.
            rows.push_back({Text(name)});
            for (const V_String& value : values)
                rows.back().push_back(Text(value));
        }
        V_ToolResource::EndQuery();
        return rows;
    }

    std::string m_NativeFolder;
    std::u16string m_Folder;
};

TEST_F(V_ToolResourceTest, TablesOfEveryVersionLoadFromPacksOfEveryVersion)
{
    // Values come back as text: whole reals keep one decimal, so 3.0f reads "3.0", and flags read
    // "0" or "1". The absent records must not appear.
    const std::vector<std::vector<std::u16string>> expectedRows = {
        {u"UNIT_ARCHER", u"-12", u"2.5", u"archer.mdl", u"0", u"Archer"},
        {u"UNIT_DRAGON", u"40", u"3.0", u"dragon.mdl", u"1", u""},
        {u"UNIT_SCOUT", u"2147483647", u"0.125", u"", u"0", u"Scout"},
        {u"UNIT_GHOST", u"0", u"-1.0", u"ghost.mdl", u"1", u"Ghost"},
    };
    // Three pack versions times nine table versions give 27 loads, all of which must yield the
    // same rows.
    for (uint32_t packVersion = 100; packVersion <= 102; ++packVersion)
    {
        for (uint32_t version = 100; version <= 108; ++version)
        {
            SCOPED_TRACE(testing::Message() << "pack " << packVersion << ", table " << version);
            ASSERT_TRUE(OpenOne(UnitsTable(version).Build(), packVersion));
            const uint32_t t = V_ToolResource::GetTableIndex(MakeString(u"Units"));
            ASSERT_EQ(t, 0u);
            EXPECT_EQ(V_ToolResource::GetNumTables(), 1u);
            EXPECT_EQ(V_ToolResource::GetNumRows(t), 4u);
            EXPECT_EQ(V_ToolResource::GetNumColumns(t), 5u);

            // GetRowEnumValue takes a row number, counted over the present records in file order,
            // and gives that row's ID.
            const uint32_t ids[] = {0, 7, 3, 4};
            for (uint32_t k = 0; k < 4; ++k)
            {
                uint32_t id = 0;
                EXPECT_TRUE(V_ToolResource::GetRowEnumValue(t, k, id));
                EXPECT_EQ(id, ids[k]);
            }
            uint32_t count = 0;
            EXPECT_TRUE(V_ToolResource::GetEnumCount(t, count));
            // The count is the largest ID plus one, 7 + 1 = 8, and not the number of rows, which
            // is 4.
            EXPECT_EQ(count, 8u);

            const char16_t* names[] = {u"Speed", u"Scale", u"Filename", u"Flying", u"Label"};
            for (uint32_t c = 0; c < 5; ++c)
            {
                V_String name;
                // Starts at a value no column has, so a getter that leaves it untouched fails the
                // comparison.
                uint32_t type = 99;
                EXPECT_TRUE(V_ToolResource::GetColumnName(t, c, name));
                EXPECT_TRUE(V_ToolResource::GetColumnType(t, c, type));
                EXPECT_EQ(Text(name), names[c]);
                EXPECT_EQ(type, c);
            }

            V_String text;
            EXPECT_TRUE(V_ToolResource::GetEnumPrefix(t, text));
            EXPECT_EQ(Text(text), u"Unit_");
            EXPECT_TRUE(V_ToolResource::HasResource(t));
            EXPECT_TRUE(V_ToolResource::GetCompressArk(t));
            EXPECT_FALSE(V_ToolResource::IsMultiLingual(t));
            EXPECT_EQ(V_ToolResource::GetUseSubArchives(t), version == 108);
            EXPECT_EQ(V_ToolResource::GetNumFilesPerSubArchive(t), version == 108 ? 16u : 0u);
            EXPECT_EQ(V_ToolResource::GetNumConversions(t), version >= 106 ? 1u : 0u);
            if (version >= 106)
            {
                V_PathName path;
                EXPECT_TRUE(V_ToolResource::GetConversionPath(t, 0, path));
                EXPECT_EQ(Text(path), u"Art\\Units");
                EXPECT_TRUE(V_ToolResource::GetConversionText1(t, 0, text));
                EXPECT_EQ(Text(text), u"first");
                EXPECT_TRUE(V_ToolResource::GetConversionText2(t, 0, text));
                EXPECT_EQ(Text(text), u"second");
                EXPECT_TRUE(V_ToolResource::GetConversionText3(t, 0, text));
                EXPECT_EQ(Text(text), u"third");
            }

            EXPECT_EQ(FetchAll(t), expectedRows);
            // Needed before the next turn, since Initialize asserts while a database is open.
            V_ToolResource::Shutdown();
        }
    }
}

TEST_F(V_ToolResourceTest, BadFilesLeaveEveryCountAtZero)
{
    struct Case
    {
        const char* what;
        uint32_t packVersion;
        // Left null where the pack's version is the only thing wrong; the table then goes in
        // undamaged.
        std::function<void(Bytes&)> damageTable;
    };
    // The pool starts with its string count, followed at byte 4 by the size of its text. A delta
    // of -2 takes the terminating zero off the last string; +2 makes the text run past the end of
    // the file.
    const auto patchPoolTextSize = [](Bytes& bytes, int32_t delta)
    {
        const uint64_t pool = ReadU64(bytes, 32);
        // The cast keeps the top byte's shift unsigned; as a plain int, a byte of 0x80 or more
        // would be shifted into the sign bit.
        uint32_t size =
            bytes[pool + 4] | bytes[pool + 5] << 8 | bytes[pool + 6] << 16 | uint32_t(bytes[pool + 7]) << 24;
        PatchU32(bytes, pool + 4, uint32_t(int32_t(size) + delta));
    };
    // The versions lie just outside the accepted ranges, 100 to 102 for packs and 100 to 108 for
    // tables. The column count is at byte 48, after 40 bytes of header and the 8-byte row offset.
    const Case cases[] = {
        {"pack version 99", 99, nullptr},
        {"pack version 103", 103, nullptr},
        {"table version 99", 102, [](Bytes& b) { PatchU32(b, 0, 99); }},
        {"table version 109", 102, [](Bytes& b) { PatchU32(b, 0, 109); }},
        {"pool string without its zero", 102, [&](Bytes& b) { patchPoolTextSize(b, -2); }},
        {"pool text beyond the file", 102, [&](Bytes& b) { patchPoolTextSize(b, 2); }},
        {"column count beyond the file", 102, [](Bytes& b) { PatchU32(b, 40 + 8, 0x40000000); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes table = UnitsTable(108).Build();
        if (c.damageTable)
            c.damageTable(table);
        EXPECT_FALSE(OpenOne(table, c.packVersion));
        ExpectEmptyDatabase();
    }
}

TEST_F(V_ToolResourceTest, PoolNumbersBeyondThePoolFailTheLoad)
{
    // Version 102 has no conversions: the last word before the pool is the last column name's pool number.
    Bytes table = UnitsTable(102).Build();
    const uint64_t pool = ReadU64(table, 32);
    // Only the low two bytes of the count are read, which is enough for a table with this few
    // strings.
    const uint32_t poolCount = table[pool] | table[pool + 1] << 8;
    // Pool numbers run from 0 to count - 1. The highest one must still load and read as "Label",
    // which shows that the patched word really is that column's name.
    PatchU32(table, pool - 4, poolCount - 1);
    ASSERT_TRUE(OpenOne(table));
    V_String name;
    EXPECT_TRUE(V_ToolResource::GetColumnName(0, 4, name));
    EXPECT_EQ(Text(name), u"Label");
    V_ToolResource::Shutdown();

    // The count itself is the first number past the pool, so this one step decides between loading
    // and failing.
    PatchU32(table, pool - 4, poolCount);
    EXPECT_FALSE(OpenOne(table));
    ExpectEmptyDatabase();
}

TEST_F(V_ToolResourceTest, TruncatedFilesFailCleanlyAtEveryLength)
{
    const Bytes table = UnitsTable(108).Build();
    // Tries every proper prefix, from the empty file to one byte short of the whole.
    for (size_t length = 0; length < table.size(); ++length)
    {
        SCOPED_TRACE(length);
        EXPECT_FALSE(OpenOne(Bytes(table.begin(), table.begin() + length)));
        EXPECT_FALSE(V_ToolResource::IsInitialized());
    }

    ResourcePackWriter pack;
    pack.m_Languages = {9, 7};
    pack.m_Expansions = {{101, 1, true, 2, u"X1", u"Expansion", u"_X1"}};
    pack.m_TableNames = {u"Units"};
    const Bytes packBytes = pack.Build();
    // The table is written once and stays complete, so each failure below comes from the shortened
    // pack alone.
    WriteFile("Units.vqr", table);
    for (size_t length = 0; length < packBytes.size(); ++length)
    {
        SCOPED_TRACE(length);
        WriteFile("ZYN.vrp", Bytes(packBytes.begin(), packBytes.begin() + length));
        EXPECT_FALSE(V_ToolResource::Initialize(MakePath(m_Folder + u"ZYN.vrp")));
        // Longer prefixes still contain the whole language list, so this checks that entries read
        // before the failure are dropped again.
        EXPECT_EQ(V_ToolResource::GetNumLanguages(), 0u);
    }
}

TEST_F(V_ToolResourceTest, ColumnOfAnUnknownTypeFailsTheLoad)
{
    // Written consistently (such a column has no values), so the type code alone must reject it.
    for (uint32_t type : {5u, 0xFFFFFFFFu})
    {
        TableFileWriter table = UnitsTable(108);
        // Codes 0 to 4 are known. 5 is the first beyond them, and 0xFFFFFFFF would pass a signed
        // comparison as -1.
        table.m_Columns.push_back({u"Odd", type});
        EXPECT_FALSE(OpenOne(table.Build())) << type;
        ExpectEmptyDatabase();
    }
}

TEST_F(V_ToolResourceTest, PresentRecordsMustMatchTheRowCount)
{
    for (int32_t delta : {-1, +1})
    {
        Bytes table = UnitsTable(108).Build();
        // The row count follows the row offset, the column count and five type codes.
        const uint64_t rowCount = 40 + 8 + 4 + 5 * 4;
        // This is byte 72. The stored count becomes 3 or 5 while the file still holds four present
        // records, so both too few and too many are tried.
        PatchU32(table, rowCount, uint32_t(4 + delta));
        EXPECT_FALSE(OpenOne(table)) << delta;
        ExpectEmptyDatabase();
    }
}

TEST_F(V_ToolResourceTest, PackHeadersOfEveryVersionAndExpansionRecordsOfBothLayouts)
{
    for (uint32_t packVersion = 100; packVersion <= 102; ++packVersion)
    {
        SCOPED_TRACE(packVersion);
        ResourcePackWriter pack;
        pack.m_Version = packVersion;
        pack.m_Languages = {1033, 1031};
        // Every field except the flag differs between the two records, so values read from the
        // wrong record or the wrong field show up below.
        pack.m_Expansions = {{100, 5, true, 9, u"X1", u"First", u"_X1"}, {101, 6, true, 8, u"X2", u"Second", u"_X2"}};
        pack.m_TableNames = {u"Units", u"Models"};
        // The tables of one pack may have different versions; each file is read by its own.
        ASSERT_TRUE(Open(pack, {{"Units", UnitsTable(108).Build()}, {"Models", UnitsTable(104).Build()}}));

        EXPECT_EQ(V_ToolResource::GetNumTables(), 2u);
        EXPECT_EQ(V_ToolResource::GetTableIndex(MakeString(u"Models")), 1u);
        // Table names are matched with case.
        EXPECT_EQ(V_ToolResource::GetTableIndex(MakeString(u"models")), V_MAX_ULONG);
        EXPECT_EQ(V_ToolResource::GetNumLanguages(), 2u);
        uint32_t language = 0;
        EXPECT_TRUE(V_ToolResource::GetLanguage(1, language));
        EXPECT_EQ(language, 1031u);
        // A failed getter overwrites its output: 1031 from the call above must give way to
        // V_MAX_ULONG.
        EXPECT_FALSE(V_ToolResource::GetLanguage(2, language));
        EXPECT_EQ(language, V_MAX_ULONG);

        EXPECT_EQ(V_ToolResource::GetNumExpansions(), 2u);
        V_String text;
        EXPECT_TRUE(V_ToolResource::GetExpansionName(1, text));
        EXPECT_EQ(Text(text), u"X2");
        EXPECT_TRUE(V_ToolResource::GetExpansionText(0, text));
        EXPECT_EQ(Text(text), u"First");
        EXPECT_TRUE(V_ToolResource::GetExpansionArkSuffix(1, text));
        EXPECT_EQ(Text(text), u"_X2");
        // Index 2 is one past the end. The string still holds "_X2" from the call before, and the
        // failure must empty it.
        EXPECT_FALSE(V_ToolResource::GetExpansionName(2, text));
        EXPECT_TRUE(text.IsEmpty());
        V_ToolResource::Shutdown();
    }
}

TEST_F(V_ToolResourceTest, PackWithoutExpansionsHasOnlyTheBaseGameVersion)
{
    ASSERT_TRUE(OpenOne(UnitsTable(108).Build()));
    V_String ark;
    ASSERT_TRUE(V_ToolResource::BeginQuery(0));
    // Version 0 is the base game and expansions count from 1, so without any expansion 1 is
    // already out of range.
    EXPECT_TRUE(V_ToolResource::BindVersionArk(0, &ark));
    EXPECT_FALSE(V_ToolResource::BindVersionArk(1, &ark));
    ASSERT_TRUE(V_ToolResource::FetchRow());
    // With resources but no version flag columns, the archive simply takes the table's name.
    EXPECT_EQ(Text(ark), u"Units");
    V_ToolResource::EndQuery();
}

TEST_F(V_ToolResourceTest, InitializingTwiceAssertsAndAPackWithoutTablesOpensEmpty)
{
    ASSERT_TRUE(OpenOne(UnitsTable(108).Build()));
    // The second Initialize asserts but still returns true, and the Shutdown after it is enough to
    // close the database.
    VorneTest::ExpectAssertion(u"!m_IsInitialized");
    EXPECT_TRUE(V_ToolResource::Initialize(MakePath(m_Folder + u"ZYN.vrp")));
    V_ToolResource::Shutdown();
    EXPECT_FALSE(V_ToolResource::IsInitialized());
    EXPECT_FALSE(V_ToolResource::BeginQuery(0));

    ResourcePackWriter empty;
    // A pack without tables is a success and not a failed load, so GetNumTables returns 0 here
    // with no assertion announced.
    EXPECT_TRUE(Open(empty, {}));
    EXPECT_EQ(V_ToolResource::GetNumTables(), 0u);
    EXPECT_EQ(V_ToolResource::GetTableIndex(MakeString(u"Units")), V_MAX_ULONG);
}

TEST_F(V_ToolResourceTest, EnumerationCountsAndNameLookups)
{
    TableFileWriter none;
    none.m_Columns = {{u"Speed", 0}};
    TableFileWriter twins = UnitsTable(108);
    // Index 2 is the row with ID 7, as the absent record occupies index 1. IDs 0 and 7 now share a
    // name, and the lookup below must give 0.
    twins.m_Rows[2].m_Name = u"UNIT_ARCHER";
    ResourcePackWriter pack;
    pack.m_TableNames = {u"Empty", u"Units"};
    ASSERT_TRUE(Open(pack, {{"Empty", none.Build()}, {"Units", twins.Build()}}));

    uint32_t count = 5;
    // An empty table succeeds with a count of 0, whereas a table index out of range fails and
    // gives V_MAX_ULONG.
    EXPECT_TRUE(V_ToolResource::GetEnumCount(0, count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(V_ToolResource::GetEnumCount(2, count));
    EXPECT_EQ(count, V_MAX_ULONG);

    uint32_t value = 0;
    EXPECT_TRUE(V_ToolResource::GetEnumValue(1, MakeString(u"UNIT_ARCHER"), value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(V_ToolResource::GetEnumValue(1, MakeString(u"UNIT_SCOUT"), value));
    EXPECT_EQ(value, 3u);
    EXPECT_FALSE(V_ToolResource::GetEnumValue(1, MakeString(u"unit_scout"), value));
    EXPECT_EQ(value, V_MAX_ULONG);

    V_String name;
    // The second argument is an ID, not a row number: row number 3 would be UNIT_GHOST.
    EXPECT_TRUE(V_ToolResource::GetEnumName(1, 3, name));
    EXPECT_EQ(Text(name), u"UNIT_SCOUT");
    // ID 5 lies in the gap between 4 and 7. It is below the count of 8, yet no row has it, so the
    // lookup fails.
    EXPECT_FALSE(V_ToolResource::GetEnumName(1, 5, name));
    EXPECT_TRUE(name.IsEmpty());
    // Both special names are built from the table's prefix in capitals, so "Unit_" gives
    // UNIT_TOTAL and UNIT_INVALID.
    EXPECT_TRUE(V_ToolResource::GetEnumTotalName(1, name));
    EXPECT_EQ(Text(name), u"UNIT_TOTAL");
    EXPECT_TRUE(V_ToolResource::GetEnumInvalidName(1, name));
    EXPECT_EQ(Text(name), u"UNIT_INVALID");
    EXPECT_EQ(V_ToolResource::GetColumnIndex(1, MakeString(u"Label")), 4u);
    EXPECT_EQ(V_ToolResource::GetColumnIndex(1, MakeString(u"label")), V_MAX_ULONG);
    EXPECT_EQ(V_ToolResource::GetColumnIndex(0, MakeString(u"Label")), V_MAX_ULONG);

    uint32_t id = 0;
    EXPECT_FALSE(V_ToolResource::GetRowEnumValue(0, 0, id));
    EXPECT_EQ(id, V_MAX_ULONG);
}

TEST_F(V_ToolResourceTest, ATableWhoseRowIDsOutrunItsRowsIsRefused)
{
    // Callers size an array slot for every ID up to the largest: a few bytes of table must not ask for gigabytes.
    // Four rows allow IDs up to 16 x 4 + 4,096.
    struct Case
    {
        uint32_t largestID;
        bool opens;
    };
    // 16 x 4 + 4,096 = 4,160 is the last ID accepted and 4,161 the first refused. V_MAX_ULONG
    // matters on its own because the count, ID plus one, would wrap to 0.
    const Case cases[] = {{4160, true}, {4161, false}, {20000000, false}, {V_MAX_ULONG, false}};
    for (const uint32_t version : {100u, 108u})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "version " << version << ", ID " << c.largestID);
            TableFileWriter table = UnitsTable(version);
            // Index 3 is UNIT_SCOUT, a present row; changing an absent record would not test the
            // limit.
            table.m_Rows[3].m_ID = c.largestID;
            EXPECT_EQ(OpenOne(table.Build()), c.opens);
            if (!c.opens)
            {
                ExpectEmptyDatabase();
                // A refused load leaves nothing open, so the Shutdown at the end of the loop is
                // skipped.
                continue;
            }
            uint32_t count = 0;
            EXPECT_TRUE(V_ToolResource::GetEnumCount(0, count));
            // At the limit the count is 4,161, one slot for every ID from 0 to 4,160.
            EXPECT_EQ(count, c.largestID + 1);
            V_ToolResource::Shutdown();
        }
}

TEST_F(V_ToolResourceTest, EmptyPoolTextLoadsWhateverItsCountSays)
{
    TableFileWriter empty;
    empty.m_Version = 107; // the prefix is a string here, so nothing names the pool
    Bytes table = empty.Build();
    const uint64_t pool = ReadU64(table, 32);
    // The pool's count now claims three strings although its text is empty. The load must still
    // succeed, as nothing refers to a pool number.
    PatchU32(table, pool, 3);
    ASSERT_TRUE(OpenOne(table));
    EXPECT_EQ(V_ToolResource::GetNumRows(0), 0u);
    EXPECT_EQ(V_ToolResource::GetNumColumns(0), 0u);
    uint32_t count = 9;
    EXPECT_TRUE(V_ToolResource::GetEnumCount(0, count));
    EXPECT_EQ(count, 0u);
    // A query on a table without rows opens normally and ends at its first fetch.
    EXPECT_TRUE(V_ToolResource::BeginQuery(0));
    EXPECT_FALSE(V_ToolResource::FetchRow());
}

TEST_F(V_ToolResourceTest, QueriesRewindSkipUnboundColumnsAndRejectBadBinds)
{
    ASSERT_TRUE(OpenOne(UnitsTable(108).Build()));
    V_String name, label;
    // Binding needs an open query, while EndQuery without one must simply do nothing.
    EXPECT_FALSE(V_ToolResource::BindEnumName(&name));
    V_ToolResource::EndQuery();
    ASSERT_TRUE(V_ToolResource::BeginQuery(0));
    EXPECT_FALSE(V_ToolResource::BindColumn(5, &label));
    // Only the last of five columns is bound, so FetchRow has to step over the four before it,
    // text included, to reach the right value.
    EXPECT_TRUE(V_ToolResource::BindColumn(4, &label));
    EXPECT_TRUE(V_ToolResource::BindEnumName(&name));

    std::vector<std::u16string> seen;
    while (V_ToolResource::FetchRow())
        seen.push_back(Text(name) + u"/" + Text(label));
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"UNIT_ARCHER/Archer", u"UNIT_DRAGON/", u"UNIT_SCOUT/Scout",
                                                 u"UNIT_GHOST/Ghost"}));
    // Fetching again past the last row keeps returning false and does not start over.
    EXPECT_FALSE(V_ToolResource::FetchRow());

    // The bindings survive the rewind: the first row arrives in the same strings without binding
    // them again.
    ASSERT_TRUE(V_ToolResource::RewindQuery());
    ASSERT_TRUE(V_ToolResource::FetchRow());
    EXPECT_EQ(Text(name) + u"/" + Text(label), u"UNIT_ARCHER/Archer");

    V_ToolResource::EndQuery();
    // Ending the query closes it for fetching and binding alike, although the database stays open.
    EXPECT_FALSE(V_ToolResource::FetchRow());
    EXPECT_FALSE(V_ToolResource::BindColumn(0, &label));
}

TEST_F(V_ToolResourceTest, VersionArchivesFollowTheFlagColumns)
{
    struct Case
    {
        const char* what;
        bool hasResource;
        int32_t inX1, additional;
        std::u16string base, x1, latest;
    };
    // The base archive is empty when the additional flag is 1. The expansion's is "Models" plus
    // "_X1" when its own flag is 1, and otherwise the same as the base. With flags 1 and 0 that
    // gives "Models" and "Models_X1"; with 0 and 1 both are empty. A table without resources
    // ignores the flags.
    const Case cases[] = {
        {"only in the expansion", true, 1, 1, u"", u"Models_X1", u"Models_X1"},
        {"in both", true, 1, 0, u"Models", u"Models_X1", u"Models_X1"},
        {"only in the base game", true, 0, 0, u"Models", u"Models", u"Models"},
        {"in neither", true, 0, 1, u"", u"", u""},
        {"no resources", false, 0, 1, u"Models", u"Models", u"Models"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TableFileWriter models;
        models.m_HasResource = c.hasResource;
        // The expansion's flag column is found by its name, "Version_" followed by the expansion's
        // name, here X1.
        models.m_Columns = {{u"Version_X1", 3}, {u"Filename", 2}, {u"AdditionalResource", 3}};
        models.m_Rows = {{1,
                          u"MODEL_TREE",
                          {TableCell::Integer(c.inX1), TableCell::Text(u"tree"), TableCell::Integer(c.additional)}}};
        ResourcePackWriter pack;
        pack.m_Expansions = {{101, 1, false, 1, u"X1", u"", u"_X1"}};
        pack.m_TableNames = {u"Models"};
        ASSERT_TRUE(Open(pack, {{"Models", models.Build()}}));

        // The old text shows whether a fetch really writes an empty result or merely leaves the
        // string alone.
        V_String base(u"stale"), x1(u"stale"), latest(u"stale");
        ASSERT_TRUE(V_ToolResource::BeginQuery(0));
        EXPECT_TRUE(V_ToolResource::BindVersionArk(0, &base));
        EXPECT_TRUE(V_ToolResource::BindVersionArk(1, &x1));
        EXPECT_TRUE(V_ToolResource::BindLatestArk(&latest));
        ASSERT_TRUE(V_ToolResource::FetchRow());
        EXPECT_EQ(Text(base), c.base);
        EXPECT_EQ(Text(x1), c.x1);
        EXPECT_EQ(Text(latest), c.latest);
        V_ToolResource::Shutdown();
    }
}

TEST_F(V_ToolResourceTest, PackPathWithoutFolderLooksForTablesInTheCurrentFolder)
{
    ResourcePackWriter pack;
    pack.m_TableNames = {u"Units"};
    WriteFile("ZYN.vrp", pack.Build());
    WriteFile("Units.vqr", UnitsTable(108).Build());
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_NativeFolder);
    const bool opened = V_ToolResource::Initialize(MakePath(u"ZYN.vrp"));
    // Restored before anything is checked, so neither the cleanup, which deletes that folder, nor
    // a later test runs inside it.
    std::filesystem::current_path(previous);
    EXPECT_TRUE(opened);
    EXPECT_EQ(V_ToolResource::GetNumRows(0), 4u);
}

TEST_F(V_ToolResourceTest, MissingTableFileFailsTheWholeDatabase)
{
    ResourcePackWriter pack;
    pack.m_TableNames = {u"Units", u"Missing"};
    // "Units" is valid and comes first, so the check below also proves that a table already loaded
    // is discarded when a later one fails.
    EXPECT_FALSE(Open(pack, {{"Units", UnitsTable(108).Build()}}));
    ExpectEmptyDatabase();
}
} // namespace

TEST_F(V_ToolResourceTest, PacksWhoseNamesWouldOverflowAStringAreRefusedWhenTheyLoad)
{
    struct Case
    {
        const char* what;
        std::u16string name, suffix;
    };
    // Each text is stored in the pack on its own, and only joining makes it too long. "Version_"
    // and 4,090 letters make 4,098 characters, as do "Models" and 4,092.
    const Case cases[] = {
        {"an expansion name that makes its flag column's name too long", std::u16string(4090, u'n'), u"_X1"},
        {"an archive suffix too long for a table's name in front of it", u"X1", std::u16string(4092, u's')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TableFileWriter models;
        models.m_HasResource = true;
        models.m_Columns = {{u"Version_X1", 3}, {u"Filename", 2}};
        models.m_Rows = {{1, u"MODEL_TREE", {TableCell::Integer(1), TableCell::Text(u"tree")}}};
        ResourcePackWriter pack;
        pack.m_Expansions = {{101, 1, false, 1, c.name, u"", c.suffix}};
        pack.m_TableNames = {u"Models"};
        const bool opened = Open(pack, {{"Models", models.Build()}});
        EXPECT_FALSE(opened);
        // Runs only if the pack was accepted, when the test has already failed; fetching a row
        // then exercises the joined names as well.
        if (opened && V_ToolResource::BeginQuery(0))
        {
            V_String latest, x1;
            V_ToolResource::BindLatestArk(&latest);
            V_ToolResource::BindVersionArk(1, &x1);
            V_ToolResource::FetchRow();
        }
        // Closes the database if it did open, so the check that follows and the next case start
        // from the same state.
        V_ToolResource::Shutdown();
        ExpectEmptyDatabase();
    }
}
