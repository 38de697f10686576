/*
 * Checks a table of strings kept sorted without regard to case, through its whole life: filled
 * from a list or pool, searched, written to memory and read back. The stored form is a four-byte
 * count, a four-byte total size that includes this head, then the strings as two-byte characters,
 * each closed by a zero. StringList and StringPool stand in for the engine's containers, while
 * Serialise and ExpectEveryNameFound carry the checks shared between tests. Damaged forms must be
 * refused and leave the table empty.
 */
#include "V_Standard/files/V_StringTable.h"

#include "V_Standard/files/V_File.h"

#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A null pointer becomes a readable text, so a missing entry shows up as a failed comparison and
// is not dereferenced.
std::u16string Text(const V_String* s)
{
    return s ? std::u16string(s->GetBuffer(), s->GetSize()) : u"(null)";
}

// The iteration and append calls the table uses of the engine's lists.
class StringList
{
public:
    explicit StringList(std::vector<std::u16string> texts = {})
    {
        for (const std::u16string& t : texts)
        {
            m_Strings.emplace_back();
            m_Strings.back() = t.c_str();
        }
    }
    V_String* GetFirst()
    {
        // Iteration state lives in the list itself, so a second walk started inside the first
        // would move the first one's position too.
        m_Cursor = 0;
        return Current();
    }
    V_String* GetNext()
    {
        ++m_Cursor;
        return Current();
    }
    // Adding may move the stored strings, so pointers returned by GetFirst and GetNext must not be
    // kept across this call.
    void AddTail(const V_String& s) { m_Strings.push_back(s); }
    std::vector<std::u16string> Texts() const
    {
        std::vector<std::u16string> out;
        for (const V_String& s : m_Strings)
            out.push_back(Text(&s));
        return out;
    }

private:
    // Past the last string, or at once for an empty list, the result is null, which is what ends a
    // GetFirst and GetNext loop.
    V_String* Current() { return m_Cursor < m_Strings.size() ? &m_Strings[m_Cursor] : nullptr; }
    std::vector<V_String> m_Strings;
    size_t m_Cursor = 0;
};

std::vector<uint8_t> Serialise(const V_StringTable& table)
{
    // The buffer has exactly the size the table reports, so a reported size too small for the
    // write makes the expectation fail.
    std::vector<uint8_t> bytes(table.GetSerializedSize());
    EXPECT_TRUE(table.WriteToMemory(bytes.data(), static_cast<uint32_t>(bytes.size())));
    return bytes;
}

// Checks that every name is found, in any case, at its index, and that a name not in the table is not.
void ExpectEveryNameFound(const V_StringTable& table, const std::vector<std::u16string>& names)
{
    for (const std::u16string& name : names)
    {
        std::u16string upper = name;
        // Folds just the letters a to z, so the helper does not depend on a locale.
        for (char16_t& c : upper)
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - u'a' + u'A');
        for (const std::u16string& spelling : {name, upper})
        {
            V_String key;
            key = spelling.c_str();
            // Starts beyond the indexes of the tables checked here, so an index that Find failed
            // to set cannot pass for a match at 0.
            uint32_t index = 0xFFFF;
            // A failed ASSERT leaves this helper but not the test that called it.
            ASSERT_TRUE(table.Find(key, index)) << VorneTest::ToUtf8(spelling);
            V_String found(*table.GetString(index));
            // The key may be the upper-case spelling while the table holds the original, so case
            // is ignored.
            EXPECT_EQ(found.Compare(key, false), 0);
        }
    }
    uint32_t index = 0;
    // With the names used here, this key sorts after all entries and the next one before all but
    // the empty string, so the search is tried at both ends.
    EXPECT_FALSE(table.Find(V_String(u"zz-not-there"), index));
    EXPECT_FALSE(table.Find(V_String(u"!"), index));
}
} // namespace

TEST(V_StringTable, BuiltFromAListItIsSortedWithoutRegardToCase)
{
    StringList list({u"b", u"A", u"c"});
    V_StringTable table;
    EXPECT_TRUE(table.SetFromList(list));
    ASSERT_EQ(table.GetCount(), 3u);
    EXPECT_EQ(Text(table.GetString(0)), u"A");
    EXPECT_EQ(Text(table.GetString(1)), u"b");
    EXPECT_EQ(Text(table.GetString(2)), u"c");
    // The count itself is the first index out of range and answers null.
    EXPECT_EQ(table.GetString(3), nullptr);
    uint32_t index = 0;
    EXPECT_TRUE(table.Find(V_String(u"B"), index));
    EXPECT_EQ(index, 1u);

    StringList copy;
    EXPECT_TRUE(table.CopyToList(copy));
    EXPECT_EQ(copy.Texts(), (std::vector<std::u16string>{u"A", u"b", u"c"}));
}

TEST(V_StringTable, AssignedFromAPoolItIsSortedLikewise)
{
    // The index-based calls the table uses of the engine's pools.
    struct StringPool
    {
        std::vector<V_String> strings;
        uint32_t GetSize() const { return static_cast<uint32_t>(strings.size()); }
        V_String& GetAt(uint32_t index) { return strings[index]; }
    } pool;
    for (const char16_t* text : {u"delta", u"Alpha", u"charlie", u"BRAVO"})
    {
        pool.strings.emplace_back();
        pool.strings.back() = text;
    }
    V_StringTable table;
    table = pool;
    ASSERT_EQ(table.GetCount(), 4u);
    EXPECT_EQ(Text(table.GetString(0)), u"Alpha");
    EXPECT_EQ(Text(table.GetString(1)), u"BRAVO");
    EXPECT_EQ(Text(table.GetString(2)), u"charlie");
    EXPECT_EQ(Text(table.GetString(3)), u"delta");
    // Assigning an empty pool must drop the four strings already held.
    pool.strings.clear();
    table = pool;
    EXPECT_EQ(table.GetCount(), 0u);
}

TEST(V_StringTable, UnderscoreSortsBeforeLetters)
{
    // The underscore lies between the upper-case and lower-case letters in character order. It
    // sorts before letters when these are folded to lower case and would sort after them if folded
    // to upper case, so this order fixes the direction of the folding.
    StringList list({u"a_b", u"aab", u"A_A", u"ab"});
    V_StringTable table;
    table.SetFromList(list);
    EXPECT_EQ(Text(table.GetString(0)), u"A_A");
    EXPECT_EQ(Text(table.GetString(1)), u"a_b");
    EXPECT_EQ(Text(table.GetString(2)), u"aab");
    EXPECT_EQ(Text(table.GetString(3)), u"ab");
}

TEST(V_StringTable, EmptyTableIsEightBytesAndReadsBackEmpty)
{
    V_StringTable table;
    EXPECT_EQ(table.GetSerializedSize(), 8u);
    EXPECT_EQ(Serialise(table), (std::vector<uint8_t>{0, 0, 0, 0, 8, 0, 0, 0}));
    uint32_t index = 0;
    EXPECT_FALSE(table.Find(V_String(u"a"), index));
    const std::vector<uint8_t> bytes = {0, 0, 0, 0, 8, 0, 0, 0};
    // Gives the table an entry, so that reading the empty form has something to clear.
    StringList one({u"x"});
    table.SetFromList(one);
    EXPECT_TRUE(table.ReadFromMemory(bytes.data(), 8));
    EXPECT_EQ(table.GetCount(), 0u);
}

TEST(V_StringTable, WrittenToAFileAndReadBackFromFileAndMemoryFindsEveryName)
{
    std::vector<std::u16string> names;
    for (int i = 0; i < 200; ++i)
    {
        std::u16string name = u"Name";
        // Appends the base-7 digits of i as letters, lowest first, which keeps the names distinct.
        // For i = 10 the digits are 3 and 1, giving Namedb.dat; for i = 0 there are none, giving
        // Name_x.
        for (int n = i; n > 0; n /= 7)
            name += static_cast<char16_t>(u'a' + n % 7);
        name += (i % 3 == 0) ? u"_x" : u".dat";
        names.push_back(name);
    }
    // The empty string is a valid entry and must be found like the others.
    names.push_back(u"");
    StringList list(names);
    V_StringTable table;
    table.SetFromList(list);
    ASSERT_EQ(table.GetCount(), names.size());
    for (uint32_t i = 1; i < table.GetCount(); ++i)
        EXPECT_LE(table.GetString(i - 1)->Compare(*table.GetString(i), false), 0);
    ExpectEveryNameFound(table, names);

    const std::vector<uint8_t> bytes = Serialise(table);
    uint32_t expectedSize = 8;
    // Two bytes for each character and two for the closing zero, on top of the 8-byte head.
    for (const std::u16string& n : names)
        expectedSize += 2 * (static_cast<uint32_t>(n.size()) + 1);
    EXPECT_EQ(bytes.size(), expectedSize);

    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"table.bin");
    ASSERT_EQ(V_File::WriteFileFromBuffer(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())),
              bytes.size());

    // From a file: the head first, then the rest of the stored size.
    V_File file;
    ASSERT_TRUE(file.OpenForRead(path.c_str()));
    uint8_t head[8];
    ASSERT_TRUE(file.Read(head, 1, 8));
    // Puts the size together byte by byte, lowest first, so the result does not depend on the
    // machine's byte order.
    const uint32_t storedSize = head[4] | (head[5] << 8) | (head[6] << 16) | (head[7] << 24);
    ASSERT_EQ(storedSize, bytes.size());
    std::vector<uint8_t> fromFile(head, head + 8);
    fromFile.resize(storedSize);
    // The head is already consumed, so the rest goes in behind its copy: ReadFromMemory wants the
    // form from its first byte.
    ASSERT_TRUE(file.Read(fromFile.data() + 8, 1, storedSize - 8));
    V_StringTable readFromFile;
    ASSERT_TRUE(readFromFile.ReadFromMemory(fromFile.data(), storedSize));
    ExpectEveryNameFound(readFromFile, names);

    // From a memory file holding the whole form.
    V_File memory;
    ASSERT_TRUE(memory.OpenMemory(nullptr, 0, path.c_str()));
    std::vector<uint8_t> fromMemory(storedSize);
    ASSERT_TRUE(memory.Read(fromMemory.data(), 1, storedSize));
    V_StringTable readFromMemory;
    ASSERT_TRUE(readFromMemory.ReadFromMemory(fromMemory.data(), storedSize));
    ASSERT_EQ(readFromMemory.GetCount(), table.GetCount());
    for (uint32_t i = 0; i < table.GetCount(); ++i)
        EXPECT_EQ(Text(readFromMemory.GetString(i)), Text(table.GetString(i)));
}

TEST(V_StringTable, DamagedFormsFailAndLeaveTheTableEmpty)
{
    // The head takes 8 bytes, a and its zero 4, bc and its zero 6, so the form is 18 bytes long
    // although it stores 16.
    const std::vector<uint8_t> good = {2, 0, 0, 0, 16, 0, 0, 0, 'a', 0, 0, 0, 'b', 0, 'c', 0, 0, 0};
    // Size field 16 would omit the last zero; with 18 the form is whole.
    std::vector<uint8_t> whole = good;
    whole[4] = 18;
    V_StringTable table;
    ASSERT_TRUE(table.ReadFromMemory(whole.data(), static_cast<uint32_t>(whole.size())));
    ASSERT_EQ(table.GetCount(), 2u);
    EXPECT_EQ(Text(table.GetString(1)), u"bc");

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t size;
    };
    // The stored size decides where the strings end, even if the buffer goes on: good is passed
    // with all 18 bytes and still fails. In the last case a count of 0x7FFFFFFF meets two bytes of
    // text, which can close one string at most.
    std::vector<Case> cases = {
        {"null-sized head", {0, 0, 0, 0, 8, 0, 0}, 7},
        {"last string lacks its zero", good, static_cast<uint32_t>(good.size())},
        {"buffer shorter than the stored size", whole, 17},
        {"stored size below the head", {0, 0, 0, 0, 4, 0, 0, 0}, 8},
        {"count larger than the characters present", {0xFF, 0xFF, 0xFF, 0x7F, 10, 0, 0, 0, 0, 0}, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        V_StringTable t;
        EXPECT_FALSE(t.ReadFromMemory(c.bytes.data(), c.size));
        EXPECT_EQ(t.GetCount(), 0u);
    }
    // The table still holds a and bc from the successful read above, so this shows that a failed
    // read clears old content.
    EXPECT_FALSE(table.ReadFromMemory(nullptr, 100));
    EXPECT_EQ(table.GetCount(), 0u);

    // A stored string longer than any string can hold.
    std::vector<uint8_t> tooLong = {1, 0, 0, 0, 0, 0, 0, 0};
    // The filler makes 5000 nonzero characters in a row, above the limit of 4096. The size is 8 +
    // 10000 + 2 = 10010, or 0x271A, so patching the two low bytes of the size field is enough.
    tooLong.resize(8 + 2 * 5000, 'x');
    tooLong.push_back(0);
    tooLong.push_back(0);
    const uint32_t size = static_cast<uint32_t>(tooLong.size());
    tooLong[4] = static_cast<uint8_t>(size);
    tooLong[5] = static_cast<uint8_t>(size >> 8);
    EXPECT_FALSE(table.ReadFromMemory(tooLong.data(), size));
}

TEST(V_StringTable, WriteNeedsTheWholeSize)
{
    StringList list({u"ab"});
    V_StringTable table;
    table.SetFromList(list);
    // The filler value differs from all bytes of the expected form, so a byte left unwritten would
    // show in the final comparison. The size is 8 + 2 * 3 = 14.
    std::vector<uint8_t> bytes(14, 0xEE);
    EXPECT_EQ(table.GetSerializedSize(), 14u);
    EXPECT_FALSE(table.WriteToMemory(bytes.data(), 13));
    EXPECT_FALSE(table.WriteToMemory(nullptr, 14));
    EXPECT_TRUE(table.WriteToMemory(bytes.data(), 14));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0, 14, 0, 0, 0, 'a', 0, 'b', 0, 0, 0}));
}
