/*
 * Checks how a tile set's .ter file is loaded into a type list that the caller owns. In most tests
 * a TileSetFileWriter builds the bytes, TileSetFileInMemory puts them under the path the load
 * opens, and the list is then flattened into plain values to compare. The memory file has to be in
 * place before Load and stay there until it returns. A load that succeeds replaces the list's
 * content with the file's types, sorted by number; one that fails must leave the list as it was.
 * The last tests use no memory file and cover a missing file and an archive.
 */
#include "editor/terrain/TSTileSet.h"

#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "sampledata/TileSetFileWriter.h"
#include "sampledata/ark/ArkWriter.h"
#include "StringText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

using VorneTest::Text;

namespace
{
// The file a set name's load opens, served from memory for as long as the object lives.
class TileSetFileInMemory
{
public:
    TileSetFileInMemory(const std::u16string& fileName, std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes))
    {
        // This has to be the very path Load makes from a set's name, so the file name here carries
        // the .ter extension that the callers of Load leave out.
        m_Path = std::u16string(V_PathName::GetStartFolder()) + u"\\Terrain\\" + fileName;
        // A non-null pointer even for no bytes, so that an empty file still exists.
        static const uint8_t none = 0;
        V_File::SetMemoryFile(m_Path.c_str(), m_Bytes.empty() ? &none : m_Bytes.data(),
                              static_cast<uint32_t>(m_Bytes.size()));
    }
    // A null pointer takes the file away again, so that the next test or loop pass does not find
    // it. This is why an empty file needs a pointer that is not null.
    ~TileSetFileInMemory() { V_File::SetMemoryFile(m_Path.c_str(), nullptr, 0); }

private:
    std::u16string m_Path;
    std::vector<uint8_t> m_Bytes;
};

// A tile type as plain values, with its texts copied out of the list. The number is signed, as in
// TSTileType: a file byte of 0xFF reads as -1.
struct LoadedType
{
    std::u16string m_Name;
    int8_t m_Type;
    std::u16string m_ResourceName;
    int32_t m_ResourceID;
    int32_t m_Value;
};

std::vector<LoadedType> Types(V_CopyList<TSTileType>& list)
{
    std::vector<LoadedType> types;
    for (auto* node = list.GetHeadNode(); node != nullptr; node = node->next)
        types.push_back({Text(node->element.m_Name), node->element.m_Type, Text(node->element.m_Resource.m_Name),
                         node->element.m_Resource.m_ID, node->element.m_Value});
    return types;
}

std::vector<std::u16string> TypeNames(V_CopyList<TSTileType>& list)
{
    std::vector<std::u16string> names;
    for (const LoadedType& type : Types(list))
        names.push_back(type.m_Name);
    return names;
}

// Grass (1), Dirt (0) and a type whose number byte is 0xFF, with a resource and a value each.
TileSetFileWriter ThreeTypes(uint32_t version)
{
    // The file order Grass, Dirt, Edge is the reverse of the sorted order -1, 0, 1, so a load that
    // did not sort would show. The fields are set whatever the version is.
    TileSetFileWriter writer;
    writer.m_Version = version;
    writer.m_ReferenceID = 77;
    writer.m_ReferenceName = u"SetRef";
    writer.m_Types = {
        {u"Grass", 1, u"GrassTex", 11, 101}, {u"Dirt", 0, u"DirtTex", 10, 100}, {u"Edge", 0xFF, u"EdgeTex", 9, 99}};
    writer.m_Files = {u"Grassland.tst", u"Extra.tst"};
    return writer;
}

// A list with one type in it before the load. Whether that type is still there afterwards tells if
// Load replaced the list or left it alone.
V_CopyList<TSTileType> ListHolding(const char16_t* name)
{
    V_CopyList<TSTileType> list;
    list.Init(4, 4);
    TSTileType type;
    type.m_Name = name;
    list.AddTail(type);
    return list;
}
} // namespace

TEST(TSTileSet, EveryVersionReadsItsFieldsAndSortsTypesBySignedNumber)
{
    for (uint32_t version = 1; version <= 4; ++version)
    {
        SCOPED_TRACE(version);
        const TileSetFileInMemory file(u"Set.ter", ThreeTypes(version).Build());
        TSTileSet set;
        V_CopyList<TSTileType> list = ListHolding(u"Old");
        ASSERT_TRUE(set.Load(V_PathName(u"Set"), list, nullptr));

        const std::vector<LoadedType> types = Types(list);
        ASSERT_EQ(types.size(), 3u);
        // Resources come with version 2, values with version 3 and the set's own reference with
        // version 4. What a version lacks must read as an empty name, an ID of -1 and a value of
        // 0.
        const bool hasResource = version >= 2;
        const bool hasValue = version >= 3;
        const struct
        {
            const char16_t* m_Name;
            int8_t m_Type;
            const char16_t* m_ResourceName;
            int32_t m_ResourceID;
            int32_t m_Value;
        } expected[] = {
            {u"Edge", -1, u"EdgeTex", 9, 99}, {u"Dirt", 0, u"DirtTex", 10, 100}, {u"Grass", 1, u"GrassTex", 11, 101}};
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(types[i].m_Name, expected[i].m_Name);
            EXPECT_EQ(types[i].m_Type, expected[i].m_Type);
            EXPECT_EQ(types[i].m_ResourceName, hasResource ? expected[i].m_ResourceName : u"");
            EXPECT_EQ(types[i].m_ResourceID, hasResource ? expected[i].m_ResourceID : -1);
            EXPECT_EQ(types[i].m_Value, hasValue ? expected[i].m_Value : 0);
        }
        EXPECT_EQ(set.m_Reference.m_ID, version == 4 ? 77 : -1);
        EXPECT_EQ(Text(set.m_Reference.m_Name), version == 4 ? u"SetRef" : u"");
        // The file names are read in every version and keep their file order; unlike the types,
        // they are not sorted.
        ASSERT_EQ(set.m_Files.GetSize(), 2u);
        EXPECT_EQ(Text(set.m_Files.GetHeadNode()->element), u"Grassland.tst");
        EXPECT_EQ(Text(set.m_Files.GetTailNode()->element), u"Extra.tst");
    }
}

TEST(TSTileSet, AVersion1FileOfKnownBytesYieldsDirtBeforeGrass)
{
    // Version 1, two types "Grass" (1) and "Dirt" (0) as narrow string records, no names.
    const std::vector<uint8_t> bytes = {1, 0, 0, 0, 2, 0,   0,   0,                   //
                                        1, 6, 0, 0, 0, 'G', 'r', 'a', 's', 's', 0, 1, //
                                        1, 5, 0, 0, 0, 'D', 'i', 'r', 't', 0,   0,    //
                                        0, 0, 0, 0};
    // These bytes do not pass through TileSetFileWriter, so a mistake that the writer and the
    // loader share would still show here.
    const TileSetFileInMemory file(u"Known.ter", bytes);
    TSTileSet set;
    // This list goes in without Init, and the load has to fill it all the same.
    V_CopyList<TSTileType> list;
    ASSERT_TRUE(set.Load(V_PathName(u"Known"), list, nullptr));
    EXPECT_EQ(TypeNames(list), (std::vector<std::u16string>{u"Dirt", u"Grass"}));
}

TEST(TSTileSet, TypesOfOneNumberKeepTheirFileOrder)
{
    TileSetFileWriter writer;
    writer.m_Version = 3;
    writer.m_Types = {{u"B", 5, u"", -1, 0},
                      {u"A", 2, u"", -1, 0},
                      {u"C", 5, u"", -1, 0},
                      {u"D", 2, u"", -1, 0},
                      {u"E", 5, u"", -1, 0}};
    const TileSetFileInMemory file(u"Ties.ter", writer.Build());
    TSTileSet set;
    V_CopyList<TSTileType> list;
    ASSERT_TRUE(set.Load(V_PathName(u"Ties"), list, nullptr));
    // The sort must be stable: the numbers 5, 2, 5, 2, 5 put A and D first, then B, C and E, each
    // group as it stood in the file.
    EXPECT_EQ(TypeNames(list), (std::vector<std::u16string>{u"A", u"D", u"B", u"C", u"E"}));
}

TEST(TSTileSet, ACountOfZeroGivesAnEmptyList)
{
    TileSetFileWriter writer;
    writer.m_Version = 2;
    const TileSetFileInMemory file(u"Empty.ter", writer.Build());
    TSTileSet set;
    V_CopyList<TSTileType> list = ListHolding(u"Old");
    ASSERT_TRUE(set.Load(V_PathName(u"Empty"), list, nullptr));
    // No types is a valid result and not a failure, so the old entry has to go.
    EXPECT_TRUE(list.IsEmpty());
}

TEST(TSTileSet, UnknownVersionsAndDamagedFilesAnswerFalseAndKeepTheCallersList)
{
    const std::vector<uint8_t> whole = ThreeTypes(4).Build();
    std::vector<std::vector<uint8_t>> bad;
    // The values next to the valid range 1 to 4 on either side, and the largest one.
    for (uint32_t version : {0u, 5u, 0xFFFFFFFFu})
    {
        TileSetFileWriter writer = ThreeTypes(4);
        writer.m_Version = version;
        bad.push_back(writer.Build());
    }
    // Every truncation of a good file, down to no bytes at all.
    for (size_t size = 0; size < whole.size(); ++size)
        bad.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    // Counts far beyond the bytes present: the type count, then the name count.
    TileSetFileWriter empty;
    empty.m_Version = 1;
    std::vector<uint8_t> hugeTypes = empty.Build();
    // With no types and no names the file is three 32-bit words: the version at byte 0, the type
    // count at 4 and the name count at 8. Here the type count becomes 0xFFFFFFFF; below, the two
    // low bytes make the name count 65535.
    hugeTypes[4] = hugeTypes[5] = hugeTypes[6] = hugeTypes[7] = 0xFF;
    bad.push_back(hugeTypes);
    std::vector<uint8_t> hugeNames = empty.Build();
    hugeNames[8] = hugeNames[9] = 0xFF;
    bad.push_back(hugeNames);

    for (size_t i = 0; i < bad.size(); ++i)
    {
        SCOPED_TRACE(i);
        const TileSetFileInMemory file(u"Bad.ter", bad[i]);
        TSTileSet set;
        V_CopyList<TSTileType> list = ListHolding(u"Old");
        EXPECT_FALSE(set.Load(V_PathName(u"Bad"), list, nullptr));
        // Some of the files break off among the names, after every type has been read. The
        // caller's list may therefore change only once the whole file has proved good.
        EXPECT_EQ(TypeNames(list), std::vector<std::u16string>{u"Old"});
    }
}

TEST(TSTileSet, TheExtensionGivenIsReplacedByTer)
{
    const TileSetFileInMemory file(u"Name.ter", ThreeTypes(1).Build());
    TSTileSet set;
    V_CopyList<TSTileType> list;
    ASSERT_TRUE(set.Load(V_PathName(u"Name.xyz"), list, nullptr));
    // The set keeps the bare name, without the extension given and without .ter.
    EXPECT_EQ(Text(set.m_Path), u"Name");
    EXPECT_EQ(list.GetSize(), 3u);
}

TEST(TSTileSet, NamesThatLeaveTheTerrainFolderAreRefused)
{
    // Either kind of slash is refused, and so are two dots in a row, even in "Set..ter", which
    // names no other folder.
    for (const char16_t* name : {u"..\\Set", u"Sub\\Set", u"Sub/Set", u"..", u"Set..ter"})
    {
        SCOPED_TRACE(VorneTest::ToUtf8(name));
        TSTileSet set;
        V_CopyList<TSTileType> list = ListHolding(u"Old");
        EXPECT_FALSE(set.Load(V_PathName(name), list, nullptr));
        EXPECT_EQ(TypeNames(list), std::vector<std::u16string>{u"Old"});
    }
    // A refused name brings up no message box.
    EXPECT_TRUE(VorneTest::Boxes().empty());
}

TEST(TSTileSet, AMissingFileIsReportedWithThePathAndTheFolder)
{
    const std::u16string folder = V_PathName::GetStartFolder();
    // The expected report is set up before the load that raises it. It gives the path relative to
    // the start folder, with the extension added.
    VorneTest::ExpectAssertion(u"Error: Tried to open a file: Terrain\\Missing.ter in this folder " + folder);
    TSTileSet set;
    V_CopyList<TSTileType> list = ListHolding(u"Old");
    EXPECT_FALSE(set.Load(V_PathName(u"Missing"), list, nullptr));
    // The name is stored even though the load fails.
    EXPECT_EQ(Text(set.m_Path), u"Missing");
    EXPECT_EQ(TypeNames(list), std::vector<std::u16string>{u"Old"});
}

TEST(TSTileSet, AnArchiveHandleReadsTheFileFromTheArchive)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"Sets.Ark");
    ArkWriter writer;
    const std::vector<uint8_t> bytes = ThreeTypes(3).Build();
    // Inside an archive the file goes by its bare name, without the Terrain folder.
    writer.AddFile(u"Set.ter", bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    ASSERT_TRUE(writer.Write(path.c_str()));
    const V_ArkHandle hArchive = V_File::OpenArchive(path.c_str(), false, false);
    ASSERT_NE(hArchive, nullptr);

    TSTileSet set;
    V_CopyList<TSTileType> list;
    // No memory file exists here, so the types can only come from the archive.
    EXPECT_TRUE(set.Load(V_PathName(u"Set"), list, hArchive));
    EXPECT_EQ(TypeNames(list), (std::vector<std::u16string>{u"Edge", u"Dirt", u"Grass"}));

    VorneTest::ExpectAssertion(u"Error: Tried to open a file: Other.ter in the terrainset archive");
    // The same handle serves a second load, and a file the archive lacks is reported with the
    // archive's own message, which names no folder.
    EXPECT_FALSE(set.Load(V_PathName(u"Other"), list, hArchive));
    V_File::CloseArchive(hArchive);
}
