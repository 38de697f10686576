/*
 * Builds archives with ArkWriter, writes them into a test folder and checks what V_Ark and the
 * archive side of V_File read back. SampleEntries fixes the contents and their index order,
 * SampleWriter adds forty textures and an empty folder, and the fixture's Write puts the result on
 * disk. The tests then cover lookup by name and index, the sources that can replace an entry
 * (loose files, an override archive, a name callback), browsing, expanding and shared handles.
 * Others change single bytes or fields of a built archive, using the offsets in ArkLayout, and
 * expect a refusal. Handles from V_File::OpenArchive are counted, so each successful open is
 * matched by one CloseArchive or ended by a library shut-down.
 */
#include "V_Standard/files/V_Ark.h"

#include "V_Standard/files/V_Checksum.h"
#include "V_Standard/files/V_Compress.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/V_Standard.h"
#include "PeakMemory.h"
#include "Win32TestFolder.h"
#include "win32/Win32Time.h"
#include "sampledata/ark/ArkWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Cuts each unit down to one char, so only ASCII names come through unchanged; that is enough for
// the names used here and lets them appear in test messages.
std::string NarrowText(const char16_t* text)
{
    std::string s;
    for (; *text; ++text)
        s += static_cast<char>(*text);
    return s;
}

std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// The same arguments give the same bytes, so tests call this again to get the expected data
// instead of keeping it. Repetitive content cycles through a 21-character text and ignores the
// seed, which makes it compress well; otherwise the low byte of each random number is used, which
// leaves almost nothing to compress.
std::string Content(uint32_t seed, uint32_t size, bool repetitive)
{
    std::mt19937 random(seed);
    std::string s(size, ' ');
    for (uint32_t i = 0; i < size; ++i)
        s[i] = repetitive ? "model effect texture "[i % 21] : static_cast<char>(random());
    return s;
}

// Creates missing parent folders and replaces a file that is already there. Tests also use it to
// put damaged archive bytes on disk without going through ArkWriter.
void WriteLooseFile(const std::u16string& path, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path native = Win32ToNativePath(path);
    std::filesystem::create_directories(native.parent_path());
    std::ofstream out(native, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void SetWriteTime(const std::u16string& path, std::filesystem::file_time_type time)
{
    std::filesystem::last_write_time(Win32ToNativePath(path), time);
}

// Takes over the opened record and closes it after the read, whether or not the read worked, so
// callers can expect GetNumOpenFiles to be 0 afterwards. Failures come back as marker texts, which
// then show up in the failed comparison. A null record is accepted, so the result of an open can
// be passed straight in.
std::string ReadRecord(V_Ark& ark, V_ArkFile* pFile)
{
    uint64_t size = 0;
    if (pFile == nullptr || !ark.FileGetSize(pFile, size))
        return "<no file>";
    std::string data(size, '\0');
    uint32_t got = 0;
    if (!ark.FileRead(pFile, data.data(), 1, static_cast<uint32_t>(size), got))
        data = "<read failed>";
    ark.FileClose(pFile);
    return data;
}

std::string ReadByName(V_Ark& ark, const char16_t* name)
{
    return ReadRecord(ark, ark.OpenFile(name));
}

std::string ReadByIndex(V_Ark& ark, uint32_t index)
{
    return ReadRecord(ark, ark.OpenFileByIndex(index));
}

// A small asset archive: the same file name in two folders, nested folders, a folder without files, raw and
// compressed entries, an empty slot and a top-level entry.
struct SampleEntry
{
    std::u16string name; // empty: an empty slot
    std::string data;
    bool compress;
};

// The position in this list is the entry's index in the archive, and tests use those numbers
// directly: 0 and 1 are the two a.dds files, 2 is the large compressed model, 3 the empty slot, 4
// the top-level file, 6 an entry without data and 7 a large raw one. Inserting or reordering
// entries breaks them.
std::vector<SampleEntry> SampleEntries()
{
    return {
        {u"Units\\a.dds", Content(1, 3000, true), true},
        {u"Props\\a.dds", Content(2, 500, false), false},
        {u"Units\\Tanks\\tank.mdl", Content(3, 70000, true), true},
        {u"", "", false},
        {u"readme.txt", "top level", false},
        {u"Props\\Trees\\oak.mdl", Content(4, 1000, false), true}, // does not shrink: a raw block
        {u"Units\\Tanks\\tank.mtl", "", false},
        {u"Effects\\fire.fx", Content(5, 20000, true), false},
    };
}

// Gives 48 table entries: the eight of SampleEntries, the empty slot included, and forty textures
// at indices 8 to 47. With filesPerSub at 17 they spread over three sub-archives of 17, 17 and 14;
// with 0 everything stays in the main archive.
ArkWriter SampleWriter(uint32_t filesPerSub)
{
    ArkWriter writer;
    for (const auto& e : SampleEntries())
    {
        if (e.name.empty())
            writer.AddEmptySlot();
        else
            writer.AddFile(e.name, e.data, e.compress);
    }
    // Enough names for the name tables to shrink when imploded.
    for (int i = 0; i < 40; ++i)
        writer.AddFile(u"Textures\\Terrain\\grass_texture_" + Wide(std::to_string(i)) + u".dds", Content(i, 64, true),
                       i % 2 == 0);
    // No entry lies in this folder, so it can only be found through the folder table.
    writer.AddFolder(u"Sounds\\Empty");
    writer.SetFilesPerSubArchive(filesPerSub);
    return writer;
}

class V_ArkFixture : public testing::Test
{
protected:
    // Returns the full path for V_Ark::Open. A failed write is recorded but does not stop the
    // test, and a second call with the same name writes to the same path.
    std::u16string Write(const ArkWriter& writer, const std::u16string& name = u"Textures.ark")
    {
        const std::u16string path = m_Folder.Path(name);
        EXPECT_TRUE(writer.Write(path.c_str()));
        return path;
    }

    Win32TestFolder m_Folder;
};
} // namespace

// The index counts from 0 while the number in the name counts from 1 and has four digits. The
// number goes before the extension, whose case is kept; the dot in the folder name a.b does not
// count as an extension, so there the number goes at the end.
TEST(ArkWriter, NamesSubArchivesFromTheArchivePath)
{
    EXPECT_EQ(ArkWriter::SubArchivePath(u"Archives\\Textures.Ark", 1), u"Archives\\Textures_Sub0002.Ark");
    EXPECT_EQ(ArkWriter::SubArchivePath(u"a.b\\Textures", 0), u"a.b\\Textures_Sub0001");
}

TEST_F(V_ArkFixture, ReadsEveryEntryBackByNameAndIndexWithAndWithoutSubArchives)
{
    for (uint32_t perSub : {0u, 17u})
    {
        SCOPED_TRACE(perSub);
        ArkWriter writer = SampleWriter(perSub);
        std::vector<uint8_t> bytes;
        std::vector<std::vector<uint8_t>> subs;
        ArkLayout layout;
        // Built once in memory to inspect the layout; Write below builds the same archive again on
        // disk.
        ASSERT_TRUE(writer.Build(bytes, subs, &layout));
        ASSERT_EQ(subs.size(), perSub ? 3u : 0u);
        V_CompressHeader names;
        names.ReadFromMemory(bytes.data() + layout.m_FileNamesOffset);
        // Guards the test itself: without a name table that really shrank, reading it back would
        // not exercise the expansion of names.
        EXPECT_LT(names.m_StoredSize, names.m_OriginalSize) << "the file-name table is imploded";

        const std::u16string path = Write(writer, u"Set" + Wide(std::to_string(perSub)) + u".ark");
        V_Ark ark;
        ASSERT_TRUE(ark.Open(path.c_str(), false, false));
        ASSERT_EQ(ark.GetNumFiles(), writer.GetNumFiles());
        uint64_t total = 0;
        const auto entries = SampleEntries();
        for (uint32_t i = 0; i < entries.size(); ++i)
        {
            const SampleEntry& e = entries[i];
            // Counted before the empty slot is skipped, which adds 0, so the sum covers the whole
            // table. GetTotalSize is expected to report original sizes, not compressed ones.
            total += e.data.size();
            if (e.name.empty())
                continue;
            SCOPED_TRACE(NarrowText(e.name.c_str()));
            // The same entry is read by index, by name and in one call, and its name and index
            // must lead to each other. The entry without data goes through here too, so reading
            // zero bytes has to succeed.
            EXPECT_EQ(ReadByIndex(ark, i), e.data);
            EXPECT_EQ(ReadByName(ark, e.name.c_str()), e.data);
            std::string whole(e.data.size(), '\0');
            EXPECT_TRUE(ark.ReadEntry(i, whole.data(), static_cast<uint32_t>(whole.size())));
            EXPECT_EQ(whole, e.data);
            uint32_t index = 0;
            EXPECT_TRUE(ark.Lookup(e.name.c_str(), index));
            EXPECT_EQ(index, i);
            V_PathName name;
            EXPECT_TRUE(ark.GetEntryName(i, name));
            EXPECT_EQ(std::u16string(name.GetBuffer()), e.name);
        }
        for (uint32_t i = uint32_t(entries.size()); i < ark.GetNumFiles(); ++i)
        {
            // Texture i was made with its own number as the seed, so the eight sample entries are
            // subtracted: index 8 is grass_texture_0.
            const std::string expected = Content(i - uint32_t(entries.size()), 64, true);
            EXPECT_EQ(ReadByIndex(ark, i), expected);
            total += expected.size();
        }
        EXPECT_EQ(ark.GetTotalSize(), total);
        EXPECT_EQ(ark.GetNumOpenFiles(), 0u);
    }
}

// Five entries at two each fill sub-archives with 2, 2 and 1, so f4 is alone in the third and
// reading it proves that the last, partly filled one is used.
TEST_F(V_ArkFixture, FiveEntriesTwoPerSubArchiveUseThreeSubArchives)
{
    ArkWriter writer;
    for (int i = 0; i < 5; ++i)
        writer.AddFile(u"f" + Wide(std::to_string(i)), "entry " + std::to_string(i), i % 2 == 0);
    writer.SetFilesPerSubArchive(2);
    const std::u16string path = Write(writer, u"Five.ark");
    for (const char16_t* sub : {u"Five_Sub0001.ark", u"Five_Sub0002.ark", u"Five_Sub0003.ark"})
        EXPECT_TRUE(V_File::FileExists(m_Folder.Path(sub).c_str())) << NarrowText(sub);
    EXPECT_FALSE(V_File::FileExists(m_Folder.Path(u"Five_Sub0004.ark").c_str()));

    V_Ark ark;
    ASSERT_TRUE(ark.Open(path.c_str(), false, false));
    EXPECT_EQ(ReadByName(ark, u"f4"), "entry 4");
    ark.Close();
    // Opening needs the sub-archives to be present, so the loss of the third refuses the whole
    // archive even though f0 to f3 do not need it.
    ASSERT_TRUE(V_File::DeleteFile(m_Folder.Path(u"Five_Sub0003.ark").c_str()));
    EXPECT_FALSE(ark.Open(path.c_str(), false, false)) << "a missing sub-archive";
}

TEST_F(V_ArkFixture, FlatLookupFindsTheFirstEntryOfAFileNameInTableOrder)
{
    const std::u16string path = Write(SampleWriter(0));
    V_Ark ark;
    // The second argument turns on flat lookup, which drops the folder part and ignores case. Both
    // a.dds entries then answer as index 0, even for a folder that the archive does not have.
    ASSERT_TRUE(ark.Open(path.c_str(), true, false));
    const std::string first = SampleEntries()[0].data;
    // No expected index is 99, so a Lookup that succeeds without setting the index is noticed.
    uint32_t index = 99;
    for (const char16_t* name : {u"Units\\a.dds", u"Props\\a.dds", u"a.dds", u"Nowhere\\A.DDS"})
    {
        EXPECT_TRUE(ark.Lookup(name, index)) << NarrowText(name);
        EXPECT_EQ(index, 0u) << NarrowText(name);
        EXPECT_EQ(ReadByName(ark, name), first) << NarrowText(name);
    }

    // Takes effect on the open archive without reopening it. From here the folder part must match,
    // still without regard to case, and a bare name means the top level: a.dds is not found while
    // readme.txt is. The index given for names that are not found is unused.
    ark.SetFlatLookup(false);
    struct Case
    {
        const char16_t* name;
        bool found;
        uint32_t index;
    };
    const Case cases[] = {
        {u"Units\\a.dds", true, 0},
        {u"props\\A.DDS", true, 1},
        {u"a.dds", false, 0},
        {u"readme.txt", true, 4},
        {u"Units\\readme.txt", false, 0},
        {u"Nowhere\\a.dds", false, 0},
        {u"Units\\Tanks\\tank.mtl", true, 6},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ark.Lookup(c.name, index), c.found) << NarrowText(c.name);
        if (c.found)
        {
            EXPECT_EQ(index, c.index) << NarrowText(c.name);
        }
    }
}

// Index 3 is an empty slot and 1000 lies past the 48 entries. Both are treated alike: they cannot
// be opened until a name callback supplies a file on disk for them.
TEST_F(V_ArkFixture, EmptySlotIsAbsentAndFallsToTheNameCallback)
{
    const std::u16string path = Write(SampleWriter(0));
    const std::u16string named = m_Folder.Path(u"named.bin");
    WriteLooseFile(named, {'n', 'a', 'm', 'e', 'd'});
    V_Ark ark;
    ASSERT_TRUE(ark.Open(path.c_str(), false, false));
    EXPECT_FALSE(ark.EntryExists(3));
    EXPECT_EQ(ark.OpenFileByIndex(3), nullptr);
    EXPECT_EQ(ark.OpenFileByIndex(1000), nullptr);

    // Handed to the callback through its data pointer. The list of indices shows which reads had
    // to ask, and in what order.
    struct Names
    {
        std::u16string path;
        std::vector<uint32_t> asked;
    } names{named, {}};
    ark.SetNameCallback(
        [](uint32_t index, V_PathName& out, void* data)
        {
            auto* n = static_cast<Names*>(data);
            n->asked.push_back(index);
            out = n->path.c_str();
            return true;
        },
        &names);
    EXPECT_EQ(ReadByIndex(ark, 3), "named");
    EXPECT_EQ(ReadByIndex(ark, 1000), "named");
    EXPECT_EQ(ReadByIndex(ark, 4), "top level") << "the table's own entries do not ask";
    // Two reads asked once each and the read of entry 4 did not ask. The list is compared before
    // GetEntrySize is called for 1000, so that call cannot add to it.
    EXPECT_EQ(names.asked, (std::vector<uint32_t>{3, 1000}));
    uint32_t size = 0;
    // The size is that of the named file, five bytes, although the table has no such entry.
    EXPECT_TRUE(ark.GetEntrySize(1000, size));
    EXPECT_EQ(size, 5u);
}

TEST_F(V_ArkFixture, LooseFileReplacesAnEntryOnlyWhenNewerUnderNewerOnly)
{
    const std::u16string path = Write(SampleWriter(0));
    const std::u16string loose = m_Folder.Path(u"Textures\\readme.txt");
    WriteLooseFile(loose, {'l', 'o', 'o', 's', 'e'});
    // Both times are set by hand, so the result does not depend on how quickly the files were
    // written. Starting an hour back keeps even the newer loose file in the past.
    const auto archiveTime = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    SetWriteTime(path, archiveTime);

    struct Case
    {
        const char* what;
        bool newerOnly;
        // Added to the archive's time, so a positive value makes the loose file newer and a
        // negative one older.
        std::chrono::seconds looseAge;
        bool replaced;
    };
    const Case cases[] = {
        {"same time, newer only", true, std::chrono::seconds(0), false},
        {"a second newer, newer only", true, std::chrono::seconds(1), true},
        {"older, newer only", true, std::chrono::seconds(-5), false},
        {"older, always", false, std::chrono::seconds(-5), true},
    };
    // Under newer only the loose file must be strictly newer: equal times keep the entry. Without
    // it even an older loose file wins. Each case opens a new archive, because the rule is passed
    // to Open.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetWriteTime(loose, archiveTime + c.looseAge);
        V_Ark ark;
        ASSERT_TRUE(ark.Open(path.c_str(), false, c.newerOnly));
        ASSERT_TRUE(ark.SetOverrideFolder(m_Folder.Path(u"Textures").c_str()));
        const std::string expected = c.replaced ? "loose" : "top level";
        EXPECT_EQ(ReadByName(ark, u"readme.txt"), expected);
        EXPECT_EQ(ReadByIndex(ark, 4), expected);
        uint64_t offset = 0;
        // An offset exists only while the archive's own data is used; once a loose file stands in
        // for the entry, the call fails.
        EXPECT_EQ(ark.GetEntryOffset(4, offset), !c.replaced);
    }
}

TEST_F(V_ArkFixture, FlatLookupFindsLooseFilesBelowTheFolderForIndexOpens)
{
    const std::u16string path = Write(SampleWriter(0));
    WriteLooseFile(m_Folder.Path(u"Loose\\Deep\\Er\\tank.mdl"), {'d', 'e', 'e', 'p'});
    V_Ark ark;
    ASSERT_TRUE(ark.Open(path.c_str(), true, false));
    ASSERT_TRUE(ark.SetOverrideFolder(m_Folder.Path(u"Loose").c_str()));
    // Under flat lookup an index open searches the override folder and the folders below it for
    // the bare name tank.mdl, and finds it two levels down although the entry itself belongs to
    // Units\Tanks.
    EXPECT_EQ(ReadByIndex(ark, 2), "deep");
    EXPECT_EQ(ReadByName(ark, u"Units\\Tanks\\tank.mdl"), SampleEntries()[2].data)
        << "by name the folder part is kept, and Loose\\Units does not exist";
}

TEST_F(V_ArkFixture, LooseNamesThatLeaveTheOverrideFolderAreNotFollowed)
{
    const std::u16string path = Write(SampleWriter(0));
    // Lies beside the override folder, so the names below lead to a real file if they are
    // followed. A file that did not exist would make the test pass for the wrong reason.
    WriteLooseFile(m_Folder.Path(u"secret.txt"), {'s'});
    WriteLooseFile(m_Folder.Path(u"Loose\\Sub\\inside.txt"), {'i'});
    V_Ark ark;
    ASSERT_TRUE(ark.Open(path.c_str(), false, false));
    ASSERT_TRUE(ark.SetOverrideFolder(m_Folder.Path(u"Loose").c_str()));
    // Shows that the override folder works for a plain name, so the refusals that follow come from
    // the form of the names.
    EXPECT_EQ(ReadByName(ark, u"Sub\\inside.txt"), "i");
    // Kept in a variable because the list below stores only the pointer from c_str.
    const std::u16string rooted = m_Folder.Path(u"secret.txt");
    for (const char16_t* name :
         {u"..\\secret.txt", u"Sub\\..\\..\\secret.txt", u"Sub/../../secret.txt", u"C:secret.txt", rooted.c_str()})
    {
        // The names climb out directly, climb out after entering a folder, do so with forward
        // slashes, use a drive without a root, and give a full path. FileExists must agree with
        // OpenFile, or callers could learn of files outside the folder.
        EXPECT_EQ(ark.OpenFile(name), nullptr) << NarrowText(name);
        EXPECT_FALSE(ark.FileExists(name)) << NarrowText(name);
    }
    EXPECT_EQ(ark.GetNumOpenFiles(), 0u);
}

// Each name with a wildcard would match one of the two loose files if it reached a file search as
// a pattern. Both lookup modes are tried, because flat lookup is the one that searches folders for
// a name.
TEST_F(V_ArkFixture, LooseNamesAreMatchedLiterallyNeverAsPatterns)
{
    const std::u16string path = Write(SampleWriter(0));
    WriteLooseFile(m_Folder.Path(u"Loose\\Textures\\notes.txt"), {'n'});
    WriteLooseFile(m_Folder.Path(u"Loose\\Other\\diary.txt"), {'d'});
    for (bool flat : {false, true})
    {
        V_Ark ark;
        ASSERT_TRUE(ark.Open(path.c_str(), flat, false));
        ASSERT_TRUE(ark.SetOverrideFolder(m_Folder.Path(u"Loose").c_str()));
        EXPECT_EQ(ReadByName(ark, u"Textures\\notes.txt"), "n");
        for (const char16_t* name : {u"*", u"Textures\\*.txt", u"Other\\?iary.txt", u"*\\diary.txt"})
        {
            EXPECT_EQ(ark.OpenFile(name), nullptr) << NarrowText(name) << (flat ? " flat" : "");
            EXPECT_FALSE(ark.FileExists(name)) << NarrowText(name);
        }
        EXPECT_EQ(ark.GetNumOpenFiles(), 0u);
    }
}

TEST_F(V_ArkFixture, EngineShutDownDestroysEveryArchiveStillOpen)
{
    // One Shutdown ends the library only while it has been started once, so the test stops here if
    // the count differs.
    ASSERT_EQ(V_Standard::GetStartCount(), 1) << "the test main starts the library once";
    const std::u16string path = Write(SampleWriter(0));
    const std::u16string other = Write(SampleWriter(0), u"Other.ark");
    V_ArkHandle hArchive = V_File::OpenArchive(path.c_str(), false, false);
    ASSERT_NE(hArchive, nullptr);
    // The archive now has two references and the other has one, and none is closed before the
    // shut-down, which has to destroy them whatever their counts.
    ASSERT_EQ(V_File::OpenArchive(path.c_str(), false, false), hArchive); // held twice
    ASSERT_NE(V_File::OpenArchive(other.c_str(), false, false), nullptr);

    V_Standard::Shutdown();
    V_ArkHandle hNode = nullptr;
    EXPECT_EQ(V_File::GetFirstArchive(hNode), nullptr);
    // A handle kept past the shut-down no longer names an archive: closing it changes nothing.
    V_File::CloseArchive(hArchive);
    // The test main starts the library only once, so it must be started again here or the later
    // tests would run without it.
    V_Standard::Init();

    V_ArkHandle hAgain = V_File::OpenArchive(path.c_str(), false, false);
    ASSERT_NE(hAgain, nullptr);
    EXPECT_EQ(ReadByName(*V_File::GetArchive(hAgain), u"Units\\a.dds"), Content(1, 3000, true));
    // One close is enough, which shows that the references from before the shut-down were not
    // carried over.
    V_File::CloseArchive(hAgain);
    EXPECT_EQ(V_File::GetFirstArchive(hNode), nullptr);
}

TEST_F(V_ArkFixture, OverrideArchiveIsConsultedBeforeTheOwnTable)
{
    const std::u16string path = Write(SampleWriter(0));
    ArkWriter patch;
    patch.AddFile(u"Props\\a.dds", "patched", true);
    const std::u16string patchPath = Write(patch, u"Patch.ark");
    V_Ark ark;
    ASSERT_TRUE(ark.Open(path.c_str(), false, false));
    // A failed attempt leaves the archive usable, and the valid override is set right after it.
    EXPECT_FALSE(ark.SetOverrideArchive(m_Folder.Path(u"missing.ark").c_str()));
    ASSERT_TRUE(ark.SetOverrideArchive(patchPath.c_str()));
    EXPECT_EQ(ReadByName(ark, u"Props\\a.dds"), "patched");
    EXPECT_EQ(ReadByName(ark, u"Units\\a.dds"), SampleEntries()[0].data);
    // An index is looked up in the override archive by that archive's own numbering. Its only
    // entry is Props\a.dds at 0, which hides Units\a.dds here, while index 1 is past its table and
    // falls back to the own Props\a.dds. By name the two archives match as expected.
    EXPECT_EQ(ReadByIndex(ark, 0), "patched") << "the override archive answers for its own index 0";
    EXPECT_EQ(ReadByIndex(ark, 1), SampleEntries()[1].data);
    ark.RemoveOverrideArchive();
    EXPECT_EQ(ReadByName(ark, u"Props\\a.dds"), SampleEntries()[1].data);
}

TEST_F(V_ArkFixture, RecordsReadWithinTheirEntryOnly)
{
    const std::u16string path = Write(SampleWriter(0));
    V_Ark ark;
    ASSERT_TRUE(ark.Open(path.c_str(), false, false));
    // Entry 1 is stored as it is and entry 0 must be expanded first, so the same limits are
    // checked on both ways of serving a record.
    for (uint32_t index : {1u, 0u}) // raw, read in place; compressed, expanded
    {
        const std::string data = SampleEntries()[index].data;
        V_ArkFile* pFile = ark.OpenFileByIndex(index);
        ASSERT_NE(pFile, nullptr);
        char buffer[16];
        uint32_t got = 0;
        // Four bytes before the end, a read of five must fail as a whole and not return the four
        // that are there. For entry 1, with 500 bytes, the position stays 496.
        ASSERT_TRUE(ark.FileSeek(pFile, static_cast<uint32_t>(data.size()) - 4));
        EXPECT_FALSE(ark.FileRead(pFile, buffer, 1, 5, got)) << "past the end";
        int64_t position = 0;
        ASSERT_TRUE(ark.FileGetPosition(pFile, position));
        EXPECT_EQ(position, int64_t(data.size()) - 4) << "a failed read does not move";
        // Two items of two bytes end exactly at the end of the entry, which is allowed. Seeking
        // one byte past the end is not.
        EXPECT_TRUE(ark.FileRead(pFile, buffer, 2, 2, got));
        EXPECT_EQ(std::string(buffer, 4), data.substr(data.size() - 4));
        EXPECT_FALSE(ark.FileSeek(pFile, static_cast<uint32_t>(data.size()) + 1));
        EXPECT_TRUE(ark.FileClose(pFile));
        EXPECT_FALSE(ark.FileClose(pFile)) << "a record closes once";
    }
}

TEST_F(V_ArkFixture, ArchiveOpensWithAnEmptyTextAndAllEmptySlots)
{
    ArkWriter writer;
    writer.SetText("");
    writer.AddEmptySlot();
    writer.AddEmptySlot();
    std::vector<uint8_t> bytes;
    std::vector<std::vector<uint8_t>> subs;
    ASSERT_TRUE(writer.Build(bytes, subs));
    // With an empty text the 0x1A that comes just before the archive header moves up to offset 12,
    // right behind the file's head.
    EXPECT_EQ(bytes[12], 0x1A);
    const std::u16string path = Write(writer, u"Empty.ark");
    V_Ark ark;
    ASSERT_TRUE(ark.Open(path.c_str(), false, false));
    EXPECT_EQ(ark.GetNumFiles(), 2u);
    EXPECT_EQ(ark.OpenFileByIndex(0), nullptr);

    // Records the phase of each progress call, so the exact sequence for an archive without any
    // files can be compared.
    std::vector<uint32_t> phases;
    const std::u16string target = m_Folder.Path(u"Out");
    EXPECT_TRUE(V_Ark::ExpandArchive(
        path.c_str(), target.c_str(),
        [](const V_ArkProgress& p, void* data)
        {
            static_cast<std::vector<uint32_t>*>(data)->push_back(p.m_Phase);
            return true;
        },
        &phases));
    EXPECT_EQ(phases, (std::vector<uint32_t>{0, 2, 2, 3, 4}));
    // Nothing had to be written, so the target folder is not created even though the expansion
    // succeeded.
    EXPECT_FALSE(V_File::IsFolder(target.c_str()));
}

TEST_F(V_ArkFixture, DamagedArchivesAreRefusedWhole)
{
    ArkWriter writer = SampleWriter(0);
    std::vector<uint8_t> good;
    std::vector<std::vector<uint8_t>> subs;
    ArkLayout at;
    ASSERT_TRUE(writer.Build(good, subs, &at));
    // The start of the third table record, the compressed tank.mdl. The cases below reach its
    // fields by offset: folder index at 4, file-name index at 8, original size at 16, stored size
    // at 20 and the 64-bit data offset at 24.
    const uint32_t entry2 = at.m_FileTableOffset + 2 * ArkWriter::ENTRY_SIZE;
    // Returns the damage as a function to run later on a copy of the good bytes. Offset and value
    // are captured by copy, because the parameters are gone by the time it runs.
    auto put32 = [](uint32_t offset, uint32_t value)
    { return [=](std::vector<uint8_t>& b) { V_WriteU32(b.data() + offset, value); }; };
    auto put64 = [](uint32_t offset, uint64_t value)
    { return [=](std::vector<uint8_t>& b) { V_WriteU64(b.data() + offset, value); }; };
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each case breaks one rule that Open checks before it accepts anything. A raw entry must have
    // equal sizes, so for the 500 bytes of entry 1 both 100 and 501 are refused. The huge data
    // offset lies so close to the 64-bit limit that adding a size to it wraps round to a small
    // number.
    const Case cases[] = {
        {"type tag", [](std::vector<uint8_t>& b) { b[7] = 'X'; }},
        {"no 0x1A", [&](std::vector<uint8_t>& b) { b.resize(at.m_ArchiveHeaderOffset - 1); }},
        {"format number", put32(at.m_ArchiveHeaderOffset, 7)},
        {"more files than bytes", put32(at.m_ArchiveHeaderOffset + 4, 0x10000000)},
        {"folder index", put32(entry2 + 4, 1000)},
        {"file-name index", put32(entry2 + 8, 1000)},
        {"data offset past the end", put64(entry2 + 24, good.size())},
        {"huge data offset", put64(entry2 + 24, ~0ull - 4)},
        {"stored size past the end", put32(entry2 + 20, 0x7FFFFFFF)},
        {"raw size past the end", put32(at.m_FileTableOffset + ArkWriter::ENTRY_SIZE + 16, 0x7FFFFFFF)},
        {"expansion beyond any stream", put32(entry2 + 16, 0xFFFFFFFF)},
        {"folder table CRC", [&](std::vector<uint8_t>& b) { b[at.m_FolderNamesOffset + 8] ^= 1; }},
        {"file-name table stored size", put32(at.m_FileNamesOffset, 0x7FFFFFFF)},
        {"folder parent", put32(at.m_FolderParentsOffset + 4, 500)},
        {"parent count", put32(at.m_FolderParentsOffset, 0x40000000)},
        {"cut in the data", [&](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
        {"raw stored size below the original", put32(at.m_FileTableOffset + ArkWriter::ENTRY_SIZE + 20, 100)},
        {"raw stored size above the original", put32(at.m_FileTableOffset + ArkWriter::ENTRY_SIZE + 20, 501)},
        {"a folder without a file name", put32(entry2 + 8, 0xFFFFFFFF)},
        {"sub-archives with none per sub", [&](std::vector<uint8_t>& b) { b[at.m_ArchiveHeaderOffset + 32] = 1; }},
    };
    const std::u16string path = m_Folder.Path(u"Damaged.ark");
    V_Ark ark;
    WriteLooseFile(path, good);
    // Proves that the undamaged bytes open, and leaves the archive open, so the first failing Open
    // must also close what was open before.
    ASSERT_TRUE(ark.Open(path.c_str(), false, false));
    for (const Case& c : cases)
    {
        // A new copy for each case, so that one damage is tested at a time.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        WriteLooseFile(path, bytes);
        EXPECT_FALSE(ark.Open(path.c_str(), false, false)) << c.what;
        EXPECT_FALSE(ark.IsOpen()) << c.what;
    }
}

// One bad name refuses the whole archive, although fine.txt beside it is in order. The last name
// would end up inside the target folder after its two dots are resolved, and it is refused all the
// same: no folder part may be two dots, wherever it stands.
TEST_F(V_ArkFixture, NamesThatWouldLeaveAFolderRefuseTheArchive)
{
    for (const char16_t* name :
         {u"..\\up.txt", u"Units\\..", u"\\Root\\rooted.txt", u"C:\\drive.txt", u"a\\..\\b\\c.txt"})
    {
        ArkWriter writer;
        writer.AddFile(u"fine.txt", "x", false);
        writer.AddFile(name, "y", false);
        const std::u16string path = Write(writer, u"Names.ark");
        V_Ark ark;
        EXPECT_FALSE(ark.Open(path.c_str(), false, false)) << NarrowText(name);
    }
}

TEST_F(V_ArkFixture, CompressedEntryWithAWrongCrcIsNotOpened)
{
    ArkWriter writer;
    writer.AddFile(u"good.bin", Content(7, 4000, true), true);
    writer.AddFile(u"bad.bin", Content(8, 4000, true), true);
    std::vector<uint8_t> bytes;
    std::vector<std::vector<uint8_t>> subs;
    ArkLayout at;
    ASSERT_TRUE(writer.Build(bytes, subs, &at));
    // Reads the data offset from the second table record, which leads to the head of bad.bin's
    // compressed block.
    const uint64_t offset = V_ReadU64(bytes.data() + at.m_FileTableOffset + ArkWriter::ENTRY_SIZE + 24);
    bytes[offset + 8] ^= 0x10; // the CRC in the block head
    const std::u16string path = m_Folder.Path(u"Crc.ark");
    WriteLooseFile(path, bytes);
    V_Ark ark;
    // The archive still opens, because an entry's CRC is compared only when that entry is
    // expanded. So good.bin stays readable and bad.bin fails both as a record and in ReadEntry.
    ASSERT_TRUE(ark.Open(path.c_str(), false, false));
    EXPECT_EQ(ReadByIndex(ark, 0), Content(7, 4000, true));
    EXPECT_EQ(ark.OpenFileByIndex(1), nullptr);
    std::string buffer(4000, '\0');
    EXPECT_FALSE(ark.ReadEntry(1, buffer.data(), 4000));
    // The entry is good, so only the buffer, one byte under the 4000 needed, causes the failure.
    EXPECT_FALSE(ark.ReadEntry(0, buffer.data(), 3999)) << "a buffer below the original size";
}

TEST_F(V_ArkFixture, ExpandArchiveWritesEveryEntryInsideTheTargetFolder)
{
    // Uses sub-archives, so the expansion has to collect its data from several files.
    const std::u16string path = Write(SampleWriter(17));
    const std::u16string target = m_Folder.Path(u"Expanded");
    uint32_t lastFiles = 0;
    // The callback overwrites the count on each call, which leaves the last reported value. It
    // ends at 48, so the empty slot is counted as done too.
    ASSERT_TRUE(V_Ark::ExpandArchive(
        path.c_str(), target.c_str(),
        [](const V_ArkProgress& p, void* data)
        {
            *static_cast<uint32_t*>(data) = p.m_FilesDone;
            return true;
        },
        &lastFiles));
    const auto entries = SampleEntries();
    EXPECT_EQ(lastFiles, entries.size() + 40);
    for (const auto& e : entries)
    {
        // An empty slot writes no file, and for an entry without data the returned size 0 would
        // prove nothing, so tank.mtl is checked by its existence below.
        if (e.name.empty() || e.data.empty())
            continue;
        std::string data(e.data.size(), '\0');
        EXPECT_EQ(V_File::ReadWholeFile((target + u"\\" + e.name).c_str(), data.data(), uint32_t(data.size())),
                  e.data.size())
            << NarrowText(e.name.c_str());
        EXPECT_EQ(data, e.data);
    }
    EXPECT_TRUE(V_File::FileExists((target + u"\\Units\\Tanks\\tank.mtl").c_str())) << "an empty entry";

    const std::u16string refused = m_Folder.Path(u"Refused");
    // A callback that returns false stops the expansion, the call reports failure, and no target
    // folder is left.
    EXPECT_FALSE(V_Ark::ExpandArchive(
        path.c_str(), refused.c_str(), [](const V_ArkProgress&, void*) { return false; }, nullptr));
    EXPECT_FALSE(V_File::IsFolder(refused.c_str()));
}

TEST_F(V_ArkFixture, BrowsesFoldersLikeAFileSystem)
{
    const std::u16string path = Write(SampleWriter(0));
    V_Ark ark;
    ASSERT_TRUE(ark.Open(path.c_str(), false, false));
    // Captures nothing so that it can be passed as a plain function pointer; the list to fill
    // travels through the data pointer.
    auto collect = [](const V_PathName& name, void* data)
    { static_cast<std::vector<std::string>*>(data)->push_back(NarrowText(name.GetBuffer())); };
    std::vector<std::string> seen;
    // With the last argument false only direct subfolders are listed, in alphabetical order.
    // Sounds appears although it holds nothing but an empty folder, and Units\Tanks does not
    // appear.
    ark.ForEachFolder(collect, &seen, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"Effects", "Props", "Sounds", "Textures", "Units"}));

    EXPECT_FALSE(ark.ChangeFolder(u"..")) << "already at the top";
    EXPECT_TRUE(ark.ChangeFolder(u"Units\\Tanks"));
    V_String current;
    ark.GetCurrentFolderName(current);
    EXPECT_EQ(NarrowText(current.GetBuffer()), "Units\\Tanks");
    seen.clear();
    ark.ForEachFile(collect, &seen, false);
    // Names are given from the top of the archive, not from the current folder, so they can be
    // passed to OpenFile as they are.
    EXPECT_EQ(seen, (std::vector<std::string>{"Units\\Tanks\\tank.mdl", "Units\\Tanks\\tank.mtl"}));
    EXPECT_TRUE(ark.ChangeFolder(u".."));
    ark.GetCurrentFolderName(current);
    EXPECT_EQ(NarrowText(current.GetBuffer()), "Units");
    seen.clear();
    ark.ForEachFolder(collect, &seen, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"Units\\Tanks"}));
    // A failed change is followed by one with an empty name, which leads back to the top from any
    // depth.
    EXPECT_FALSE(ark.ChangeFolder(u"Nowhere"));
    EXPECT_TRUE(ark.ChangeFolder(u""));
    ark.GetCurrentFolderName(current);
    EXPECT_TRUE(current.IsEmpty());
    seen.clear();
    ark.ForEachFile(collect, &seen, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"readme.txt"}));

    seen.clear();
    ark.FindFiles(u"*.DDS", collect, &seen);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "Units\\a.dds");
    EXPECT_EQ(seen[1], "Props\\a.dds");
    // The pattern ignores case and reaches into subfolders: two a.dds files and forty textures.
    // Results come in table order, which is why Units stands before Props above.
    EXPECT_EQ(seen.size(), 42u);
}

TEST_F(V_ArkFixture, FilesReadArchiveEntriesThroughSharedArchiveHandles)
{
    const std::u16string path = Write(SampleWriter(17), u"Shared.ark");
    std::u16string otherCase = path;
    // Replaces the ten characters of Shared.ark at the end of the path, so only the case of the
    // file name differs.
    otherCase.replace(otherCase.size() - 10, 10, u"SHARED.ARK");
    const V_ArkHandle hArchive = V_File::OpenArchive(path.c_str(), false, false);
    ASSERT_NE(hArchive, nullptr);
    // The same file gives the same handle and a second reference. The archive is already open, so
    // the flags of this call change nothing.
    EXPECT_EQ(V_File::OpenArchive(otherCase.c_str(), true, true), hArchive);
    EXPECT_EQ(hArchive->element->m_RefCount, 2u);
    EXPECT_FALSE(V_File::GetArchive(hArchive)->GetFlatLookup()) << "later flags are ignored";
    EXPECT_EQ(V_File::OpenArchive(m_Folder.Path(u"missing.ark").c_str(), false, false), nullptr);

    const auto entries = SampleEntries();
    V_File file;
    ASSERT_TRUE(file.OpenInArchive(2, hArchive));
    EXPECT_EQ(file.GetArchiveHandle(), hArchive);
    V_String name;
    EXPECT_TRUE(file.GetFileName(name));
    // The name is the one inside the archive, with its folder, not the path of the archive file.
    EXPECT_EQ(NarrowText(name.GetBuffer()), "Units\\Tanks\\tank.mdl");
    uint32_t size = 0;
    ASSERT_TRUE(file.GetSize(size));
    EXPECT_EQ(size, entries[2].data.size());
    // Reading the last three bytes works, and one more byte fails at the end of the entry although
    // the archive's data may go on behind it.
    ASSERT_TRUE(file.Seek(size - 3));
    char tail[3];
    EXPECT_TRUE(file.Read(tail, 3, 1));
    EXPECT_EQ(std::string(tail, 3), entries[2].data.substr(size - 3));
    EXPECT_FALSE(file.Read(tail, 1, 1));
    EXPECT_TRUE(file.Close());

    ASSERT_TRUE(file.OpenForReadFrom(u"Props\\a.dds", hArchive));
    std::string data(entries[1].data.size(), '\0');
    EXPECT_TRUE(file.Read(data.data(), uint32_t(data.size()), 1));
    EXPECT_EQ(data, entries[1].data);
    file.Close();
    EXPECT_FALSE(file.OpenForReadFrom(u"Props\\none.dds", hArchive));
    // The failed open just before must not leave a record open either.
    EXPECT_EQ(V_File::GetArchive(hArchive)->GetNumOpenFiles(), 0u);

    std::string whole(70000, '\0');
    EXPECT_EQ(V_File::ReadWholeFileFrom(u"Units\\Tanks\\tank.mdl", whole.data(), 70000, hArchive), 70000u);
    EXPECT_EQ(whole, entries[2].data);
    EXPECT_TRUE(V_File::FileExistsInArchive(7, hArchive));
    EXPECT_FALSE(V_File::FileExistsInArchive(3, hArchive));
    EXPECT_TRUE(V_File::FileExistsFrom(u"Effects\\fire.fx", hArchive));
    uint32_t crc = 0;
    // The CRC is taken over the expanded content: entry 0 is stored compressed, yet the value
    // equals the one computed from the original bytes.
    EXPECT_TRUE(V_File::ComputeFileCRCInArchive(crc, 0, hArchive));
    EXPECT_EQ(crc, V_Checksum::ComputeCRC(entries[0].data.data(), uint32_t(entries[0].data.size())));
    // No buffer is given, so the file has to find its own memory for the 20000 bytes of entry 7.
    ASSERT_TRUE(file.OpenMemoryInArchive(nullptr, 0, 7, hArchive));
    ASSERT_TRUE(file.GetSize(size));
    EXPECT_EQ(size, entries[7].data.size());
    file.Close();

    V_ArkHandle hNode = nullptr;
    EXPECT_EQ(V_File::GetFirstArchive(hNode), V_File::GetArchive(hArchive));
    EXPECT_EQ(V_File::GetNextArchive(hNode), nullptr);
    // Two opens succeeded, so the first close only drops a reference and the second takes the
    // archive off the list.
    V_File::CloseArchive(hArchive);
    EXPECT_EQ(V_File::GetFirstArchive(hNode), V_File::GetArchive(hArchive)) << "one reference is left";
    V_File::CloseArchive(hArchive);
    EXPECT_EQ(V_File::GetFirstArchive(hNode), nullptr);
}

TEST_F(V_ArkFixture, AccessReportListsTheEntriesReadFromTrackedArchives)
{
    const std::u16string path = Write(SampleWriter(0), u"Units.ark");
    const std::u16string quiet = Write(SampleWriter(0), u"Quiet.ark");
    const V_ArkHandle hArchive = V_File::OpenArchive(path.c_str(), false, false);
    const V_ArkHandle hQuiet = V_File::OpenArchive(quiet.c_str(), false, false);
    ASSERT_NE(hArchive, nullptr);
    ASSERT_NE(hQuiet, nullptr);
    V_Ark& ark = *V_File::GetArchive(hArchive);
    // Only this archive is tracked. The other is read as well, to show that an archive without
    // tracking stays out of the report.
    ark.SetAccessTracking(true);
    EXPECT_EQ(ReadByIndex(ark, 1), SampleEntries()[1].data); // raw: marked on opening
    EXPECT_EQ(ReadByName(ark, u"Effects\\fire.fx"), SampleEntries()[7].data);
    std::string data(3000, '\0');
    EXPECT_TRUE(ark.ReadEntry(0, data.data(), 3000)); // compressed: marked once expanded
    EXPECT_TRUE(ark.WasAccessed(0));
    EXPECT_FALSE(ark.WasAccessed(2));
    ReadByIndex(*V_File::GetArchive(hQuiet), 0);

    SYSTEMTIME now{2026, 3, 0, 14, 15, 9, 26, 0};
    // The clock is fixed just while the report is written and handed back right after, so later
    // tests see the real time.
    Win32SetTestClock(&now, 0);
    ASSERT_TRUE(V_Ark::WriteAccessReport(m_Folder.Path(u"Reports\\access.log").c_str()));
    Win32SetTestClock(nullptr);

    // The report was asked for as access.log, but its extension is replaced: the text goes to
    // access.txt and the binary form to access.bar.
    std::ifstream textFile(m_Folder.Native() + "/Reports/access.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(textFile)), std::istreambuf_iterator<char>());
    const std::string separator = "//" + std::string(97, '-') + "\r\n";
    EXPECT_EQ(text.substr(0, 2 * separator.size()), separator + separator);
    EXPECT_NE(text.find("//\r\n// Confidential\r\n//\r\n// Vorne Archive Report\r\n//\r\n// Generated on "),
              std::string::npos);
    // Expected at the very end of the text. Entries appear in index order, not in the order 1, 7,
    // 0 in which they were read, and without their folders, so both a.dds files look alike except
    // for the index.
    const std::string section = separator + "// Archive: Units.ark\r\n" + separator +
                                "\r\n0    : a.dds\r\n1    : a.dds\r\n7    : fire.fx\r\n\r\n";
    ASSERT_GE(text.size(), section.size());
    EXPECT_EQ(text.substr(text.size() - section.size()), section);
    EXPECT_EQ(text.find("Quiet.ark"), std::string::npos);

    std::ifstream binaryFile(m_Folder.Native() + "/Reports/access.bar", std::ios::binary);
    const std::string binary((std::istreambuf_iterator<char>(binaryFile)), std::istreambuf_iterator<char>());
    ASSERT_GE(binary.size(), 12u);
    // The literal is split because a hex escape takes every hex digit that follows, and the B and
    // A of BAR would be read as part of it. The length is given because the text contains zero
    // bytes.
    EXPECT_EQ(binary.substr(0, 12), std::string("VORN\x9E"
                                                "BAR\x00\x00\x80\x3F",
                                                12));
    const uint32_t numBits = ark.GetNumFiles();
    // Five bytes and then Units.ark as nine 16-bit characters with a terminator, 25 in all.
    const size_t nameRecord = 5 + 2 * (9 + 1);
    // Behind the name come two 32-bit counts and one bit per entry, rounded up to whole 32-bit
    // words. For 48 entries that is two words, so the file has 12 + 25 + 8 + 8 = 53 bytes.
    ASSERT_EQ(binary.size(), 12 + nameRecord + 8 + 4 * ((numBits + 31) / 32));
    const auto* bits = reinterpret_cast<const uint8_t*>(binary.data()) + 12 + nameRecord;
    EXPECT_EQ(V_ReadU32(bits), 3u) << "bits set";
    EXPECT_EQ(V_ReadU32(bits + 4), numBits);
    // Bit n stands for entry n, counted from the lowest bit: entries 0, 1 and 7 give 1 + 2 + 128 =
    // 0x83.
    EXPECT_EQ(V_ReadU32(bits + 8), 0x83u);

    V_File::CloseArchive(hArchive);
    V_File::CloseArchive(hQuiet);
}

TEST_F(V_ArkFixture, LooseFileOfFourGibibytesMakesTheOpenFail)
{
    const std::u16string path = Write(SampleWriter(0));
    const std::u16string loose = m_Folder.Path(u"Loose\\readme.txt");
    WriteLooseFile(loose, {'x'});
    // One byte more than a 32-bit size can express.
    std::filesystem::resize_file(Win32ToNativePath(loose), 0x100000000ull); // sparse
    V_Ark ark;
    ASSERT_TRUE(ark.Open(path.c_str(), false, false));
    ASSERT_TRUE(ark.SetOverrideFolder(m_Folder.Path(u"Loose").c_str()));
    // The archive has its own readme.txt, but the loose file still takes precedence, so the open
    // fails instead of quietly returning the archive's version. Clearing the folder brings that
    // version back.
    EXPECT_EQ(ark.OpenFile(u"readme.txt"), nullptr);
    EXPECT_EQ(ark.OpenFileByIndex(4), nullptr);
    uint32_t size = 0;
    EXPECT_FALSE(ark.GetFileSize(u"readme.txt", size));
    ark.ClearOverrideFolder();
    EXPECT_EQ(ReadByName(ark, u"readme.txt"), "top level");
}

TEST_F(V_ArkFixture, ExtractsAndReadsWholeFilesFromEachSource)
{
    const std::u16string path = Write(SampleWriter(0));
    ArkWriter patch;
    patch.AddFile(u"Props\\a.dds", "from the override archive", true);
    const std::u16string patchPath = Write(patch, u"Patch.ark");
    WriteLooseFile(m_Folder.Path(u"Loose\\readme.txt"), {'l', 'o', 'o', 's', 'e'});
    WriteLooseFile(m_Folder.Path(u"named.bin"), {'n', 'a', 'm', 'e', 'd'});
    V_Ark ark;
    ASSERT_TRUE(ark.Open(path.c_str(), false, false));
    ASSERT_TRUE(ark.SetOverrideFolder(m_Folder.Path(u"Loose").c_str()));
    ASSERT_TRUE(ark.SetOverrideArchive(patchPath.c_str()));
    const std::u16string named = m_Folder.Path(u"named.bin");
    // The pointer loses its const only to fit the void pointer of the callback, which just reads
    // the path.
    ark.SetNameCallback(
        [](uint32_t, V_PathName& out, void* data)
        {
            out = static_cast<const std::u16string*>(data)->c_str();
            return true;
        },
        const_cast<std::u16string*>(&named));

    struct Case
    {
        const char* source;
        const char16_t* name; // null: by index
        uint32_t index;
        std::string expected;
    };
    // All the sources are active at once, so each case also shows which one wins. Index 1 is
    // Props\a.dds, which the override archive has by name, but it has no index 1, so the own data
    // comes back. Index 3 is the empty slot and ends at the callback.
    const Case cases[] = {
        {"loose by name", u"readme.txt", 0, "loose"},
        {"loose by index", nullptr, 4, "loose"},
        {"override archive by name", u"Props\\a.dds", 0, "from the override archive"},
        {"override archive by index", nullptr, 0, "from the override archive"},
        {"own compressed by name", u"Units\\Tanks\\tank.mdl", 0, SampleEntries()[2].data},
        {"own raw by index", nullptr, 1, SampleEntries()[1].data},
        {"name callback", nullptr, 3, "named"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        // A new target for each case, so a file extracted earlier cannot pass for the current
        // result.
        const std::u16string target = m_Folder.Path(u"Out\\" + Wide(std::to_string(n++)) + u".bin");
        EXPECT_TRUE(c.name ? ark.ExtractFile(c.name, target.c_str()) : ark.ExtractFileByIndex(c.index, target.c_str()));
        std::string extracted(c.expected.size(), '\0'), read(c.expected.size(), '\0');
        EXPECT_EQ(V_File::ReadWholeFile(target.c_str(), extracted.data(), uint32_t(extracted.size())),
                  c.expected.size());
        EXPECT_EQ(extracted, c.expected);
        EXPECT_EQ(c.name ? ark.ReadWholeFile(c.name, read.data(), uint32_t(read.size()))
                         : ark.ReadWholeFileByIndex(c.index, read.data(), uint32_t(read.size())),
                  c.expected.size());
        EXPECT_EQ(read, c.expected);
    }
    V_PathName name;
    // The empty slot has no name of its own, so the full path from the callback is returned.
    EXPECT_TRUE(ark.GetEntryName(3, name));
    EXPECT_EQ(std::u16string(name.GetBuffer()), named);
    EXPECT_FALSE(ark.ExtractFile(u"Props\\none.dds", m_Folder.Path(u"Out\\none.bin").c_str()));
    // A source that does not exist must not leave an empty target behind.
    EXPECT_FALSE(V_File::FileExists(m_Folder.Path(u"Out\\none.bin").c_str()));
}

namespace
{
// Every way an entry can be read, through the archive and through V_File; the names of those that succeeded.
std::vector<std::string> ReadPathsThatSucceed(V_ArkHandle hArchive, uint32_t index, const std::u16string& outFolder)
{
    V_Ark& ark = *V_File::GetArchive(hArchive);
    V_PathName entryName;
    EXPECT_TRUE(ark.GetEntryName(index, entryName));
    const char16_t* name = entryName.GetBuffer();
    uint32_t size = 0;
    EXPECT_TRUE(ark.GetEntrySize(index, size));
    // One byte larger than the entry, so that a failure below cannot come from a buffer that is
    // too small.
    std::vector<uint8_t> buffer(size + 1);
    const std::u16string target = outFolder + u"\\extracted.bin";
    // The same target is used on each call. A file left from before would be counted as left
    // behind by this one.
    V_File::DeleteFile(target.c_str());
    std::vector<std::string> succeeded;
    auto check = [&](const char* what, bool ok)
    {
        if (ok)
            succeeded.push_back(what);
    };
    // Counts as a success only if opening, reading the whole entry and closing all work.
    auto readFile = [&](V_File& file, bool opened)
    { return opened && file.Read(buffer.data(), size, 1) && file.Close(); };

    V_File file;
    check("V_File::OpenForReadFrom", readFile(file, file.OpenForReadFrom(name, hArchive)));
    check("V_File::OpenInArchive", readFile(file, file.OpenInArchive(index, hArchive)));
    check("V_File::OpenMemoryFrom", file.OpenMemoryFrom(nullptr, 0, name, hArchive));
    file.Close();
    check("V_File::OpenMemoryInArchive", file.OpenMemoryInArchive(buffer.data(), size + 1, index, hArchive));
    file.Close();
    check("V_File::ReadWholeFileFrom", V_File::ReadWholeFileFrom(name, buffer.data(), size + 1, hArchive) != 0);
    check("V_File::ReadWholeFileInArchive", V_File::ReadWholeFileInArchive(index, buffer.data(), size + 1, hArchive));
    uint32_t crc = 0;
    check("V_File::ComputeFileCRCInArchive", V_File::ComputeFileCRCInArchive(crc, index, hArchive));
    // A failure returns a marker text of 9 or 13 characters, so comparing lengths tells success
    // from failure only for entries of other sizes. The entries passed in have 300 bytes or more.
    check("V_Ark::OpenFile", ReadRecord(ark, ark.OpenFile(name)).size() == size);
    check("V_Ark::OpenFileByIndex", ReadRecord(ark, ark.OpenFileByIndex(index)).size() == size);
    check("V_Ark::ReadEntry", ark.ReadEntry(index, buffer.data(), size + 1));
    check("V_Ark::ReadWholeFile", ark.ReadWholeFile(name, buffer.data(), size + 1) != 0);
    check("V_Ark::ReadWholeFileByIndex", ark.ReadWholeFileByIndex(index, buffer.data(), size + 1) != 0);
    check("V_Ark::ExtractFile", ark.ExtractFile(name, target.c_str()));
    check("V_Ark::ExtractFileByIndex", ark.ExtractFileByIndex(index, target.c_str()));
    // Not a way of reading, but listed like one: a failed extraction must also remove its partly
    // written file, or the caller's comparison with an empty list fails.
    check("extracted file left behind", V_File::FileExists(target.c_str()));
    EXPECT_EQ(ark.GetNumOpenFiles(), 0u);
    return succeeded;
}

// The entries of a damaged archive other than the damaged one still read whole, by name and by index.
void ExpectOtherEntriesRead(V_ArkHandle hArchive, const std::vector<SampleEntry>& entries, uint32_t damaged)
{
    V_Ark& ark = *V_File::GetArchive(hArchive);
    for (uint32_t i = 0; i < entries.size(); ++i)
    {
        if (i == damaged || entries[i].name.empty())
            continue;
        EXPECT_EQ(ReadByIndex(ark, i), entries[i].data) << "entry " << i;
        EXPECT_EQ(ReadByName(ark, entries[i].name.c_str()), entries[i].data) << "entry " << i;
        // The extra byte gives even the entry without data a buffer that is not empty; its
        // expected result is 0 bytes.
        std::string whole(entries[i].data.size() + 1, '\0');
        EXPECT_EQ(V_File::ReadWholeFileInArchive(i, whole.data(), uint32_t(whole.size()), hArchive),
                  entries[i].data.size())
            << "entry " << i;
    }
}
} // namespace

TEST_F(V_ArkFixture, DamagedEntryDataFailsEveryReadPathAndTheOtherEntriesStillRead)
{
    std::vector<SampleEntry> entries = SampleEntries();
    // Added last so that its data ends the archive file, and cutting one byte from the file
    // damages this entry alone.
    entries.push_back({u"Props\\last.raw", Content(6, 300, false), false});
    ArkWriter writer;
    for (const SampleEntry& e : entries)
    {
        if (e.name.empty())
            writer.AddEmptySlot();
        else
            writer.AddFile(e.name, e.data, e.compress);
    }
    std::vector<uint8_t> good;
    std::vector<std::vector<uint8_t>> subs;
    ArkLayout at;
    ASSERT_TRUE(writer.Build(good, subs, &at));
    const std::u16string outFolder = m_Folder.Path(u"Out");

    // Each compressed entry in turn, with one byte of its stored stream flipped at its start, middle or end.
    uint32_t damagedArchives = 0;
    for (uint32_t i = 0; i < entries.size(); ++i)
    {
        const uint8_t* entry = good.data() + at.m_FileTableOffset + i * ArkWriter::ENTRY_SIZE;
        // The first byte of a record is 0 unless the entry is compressed, so raw entries and the
        // empty slot are skipped. Entries 0, 2 and 5 remain, and three positions in each make the
        // nine archives counted below.
        if (entry[0] == 0)
            continue;
        const uint64_t offset = V_ReadU64(entry + 24);
        const uint32_t stored = V_ReadU32(entry + 20);
        // The last byte is left out: its high bits may follow the stream's end, where a flip changes nothing.
        for (uint32_t at : {0u, stored / 3, stored * 2 / 3})
        {
            SCOPED_TRACE("entry " + std::to_string(i) + ", stored byte " + std::to_string(at));
            std::vector<uint8_t> bytes = good;
            // Skips the block head, so the sizes and the CRC stay as they were and only the stream
            // is wrong. In this loop the name at means a position in the stream and hides the
            // layout declared above.
            bytes[offset + V_COMPRESS_HEADER_SIZE + at] ^= 0x5A;
            const std::u16string path = m_Folder.Path(u"Damaged" + Wide(std::to_string(damagedArchives++)) + u".ark");
            WriteLooseFile(path, bytes);
            const V_ArkHandle hArchive = V_File::OpenArchive(path.c_str(), false, false);
            // The archive opens, because a changed stream is noticed only when its entry is
            // expanded.
            ASSERT_NE(hArchive, nullptr);
            EXPECT_EQ(ReadPathsThatSucceed(hArchive, i, outFolder), std::vector<std::string>{});
            ExpectOtherEntriesRead(hArchive, entries, i);
            V_File::CloseArchive(hArchive);
            // Unlike single reads, expanding the archive fails as a whole for one bad entry.
            EXPECT_FALSE(V_Ark::ExpandArchive(path.c_str(), m_Folder.Path(u"Expanded").c_str(), nullptr, nullptr));
        }
    }
    EXPECT_EQ(damagedArchives, 9u);

    // A raw entry whose bytes are cut off the end of the file after the archive was opened.
    const std::u16string path = Write(writer, u"Cut.ark");
    const V_ArkHandle hArchive = V_File::OpenArchive(path.c_str(), false, false);
    ASSERT_NE(hArchive, nullptr);
    // Must follow the open: an archive whose data is already cut short is refused by Open, and the
    // read paths would not be reached.
    std::filesystem::resize_file(Win32ToNativePath(path), good.size() - 1);
    const uint32_t last = uint32_t(entries.size() - 1);
    EXPECT_EQ(ReadPathsThatSucceed(hArchive, last, outFolder), std::vector<std::string>{});
    ExpectOtherEntriesRead(hArchive, entries, last);
    V_File::CloseArchive(hArchive);
}

TEST_F(V_ArkFixture, HostileArchivesAreRefusedBeforeTheyReserveMuchMemory)
{
    // A name table whose head claims 250 times its stored size, its stored bytes running to the end of the file.
    ArkWriter names;
    names.AddFile(u"Units\\big.bin", Content(9, 256 * 1024, false), false);
    std::vector<uint8_t> claimsNames;
    std::vector<std::vector<uint8_t>> subs;
    ArkLayout at;
    ASSERT_TRUE(names.Build(claimsNames, subs, &at));
    // Everything from behind the head to the end of the file, so the stored size alone looks
    // possible and only the claimed original size is excessive. About 256 KiB times 250 claims
    // over 62 MiB, while the bound below comes to about 17 MiB.
    const uint32_t stored = uint32_t(claimsNames.size()) - at.m_FolderNamesOffset - V_COMPRESS_HEADER_SIZE;
    V_WriteU32(claimsNames.data() + at.m_FolderNamesOffset, stored);
    V_WriteU32(claimsNames.data() + at.m_FolderNamesOffset + 4, stored * 250);

    // Fifty thousand empty slots, one per sub-archive, and no sub-archive beside the archive.
    ArkWriter slots;
    for (int i = 0; i < 50000; ++i)
        slots.AddEmptySlot();
    // Only the main archive is written below, so Open meets a table that calls for fifty thousand
    // sub-archives and finds none.
    slots.SetFilesPerSubArchive(1);
    std::vector<uint8_t> manySubs;
    ASSERT_TRUE(slots.Build(manySubs, subs));

    struct Case
    {
        const char* what;
        const std::vector<uint8_t>& bytes;
    };
    const Case cases[] = {{"a name table claiming more than its entries can name", claimsNames},
                          {"sub-archives that do not exist", manySubs}};
    for (const Case& c : cases)
    {
        const std::u16string path = m_Folder.Path(u"Hostile.ark");
        WriteLooseFile(path, c.bytes);
        // Allows a multiple of the file's size plus a fixed 16 MiB, so a refusal may use memory
        // for what is in the file but not for what it merely claims.
        const uint64_t bound = 4 * c.bytes.size() + 16 * 1024 * 1024;
        V_MemoryManager::Init(true);
        VorneTest::PeakMemoryProbe probe;
        V_Ark ark;
        EXPECT_FALSE(ark.Open(path.c_str(), false, false)) << c.what;
        // Measured in two ways, by the probe and by the memory manager's own counters, and both
        // must stay within the bound.
        EXPECT_LE(probe.GrowthBytes(), bound) << c.what;
        EXPECT_LE(V_MemoryManager::GetCounters().peakBytes, bound) << c.what;
        V_MemoryManager::Shutdown();
    }
}

TEST_F(V_ArkFixture, TwoArchivesAreReadOnTwoThreadsAtOnce)
{
    std::vector<std::u16string> paths;
    std::vector<std::vector<std::string>> contents(2);
    for (uint32_t a = 0; a < 2; ++a)
    {
        ArkWriter writer;
        for (uint32_t i = 0; i < 6; ++i)
        {
            contents[a].push_back(Content(a * 10 + i, 20000 + i * 777, true));
            writer.AddFile(u"entry" + Wide(std::to_string(i)) + u".bin", contents[a].back(), true);
        }
        paths.push_back(Write(writer, u"Thread" + Wide(std::to_string(a)) + u".ark"));
    }
    // One slot for each thread, so no lock is needed; they are read only after both joins. A slot
    // holds -1 if the archive did not open, otherwise the number of bad reads.
    std::vector<int> failures(2, 0);
    auto reader = [&](uint32_t a)
    {
        const V_ArkHandle hArchive = V_File::OpenArchive(paths[a].c_str(), false, false);
        if (hArchive == nullptr)
        {
            failures[a] = -1;
            return;
        }
        // Larger than the biggest entry, 20000 + 5 * 777 = 23885 bytes, so only the first part is
        // compared.
        std::string buffer(40000, '\0');
        for (int round = 0; round < 40; ++round)
            for (uint32_t i = 0; i < contents[a].size(); ++i)
            {
                const uint32_t size = uint32_t(contents[a][i].size());
                if (V_File::ReadWholeFileInArchive(i, buffer.data(), uint32_t(buffer.size()), hArchive) != size ||
                    buffer.compare(0, size, contents[a][i]) != 0)
                    ++failures[a];
            }
        V_File::CloseArchive(hArchive);
    };
    std::thread first(reader, 0), second(reader, 1);
    first.join();
    second.join();
    EXPECT_EQ(failures, (std::vector<int>{0, 0}));
}

TEST_F(V_ArkFixture, ArchivesAreSharedByTheFileTheirPathsName)
{
    const std::u16string lower = Write(SampleWriter(0), u"pack.ark");
    // Written under its own Linux name: a system path would find pack.ark under any case.
    ArkWriter other;
    other.AddFile(u"other.txt", "another archive", false);
    std::vector<uint8_t> otherBytes;
    std::vector<std::vector<uint8_t>> subs;
    ASSERT_TRUE(other.Build(otherBytes, subs));
    std::ofstream(m_Folder.Native() + "/PACK.ark", std::ios::binary)
        .write(reinterpret_cast<const char*>(otherBytes.data()), std::streamsize(otherBytes.size()));
    const std::u16string upper = m_Folder.Path(u"PACK.ark");
    // A second directory entry for the file behind pack.ark, so a different path leads to the same
    // file.
    std::filesystem::create_hard_link(Win32ToNativePath(lower), m_Folder.Native() + "/linked.ark");

    const V_ArkHandle hLower = V_File::OpenArchive(lower.c_str(), false, false);
    const V_ArkHandle hUpper = V_File::OpenArchive(upper.c_str(), false, false);
    const V_ArkHandle hLinked = V_File::OpenArchive(m_Folder.Path(u"linked.ark").c_str(), false, false);
    ASSERT_NE(hLower, nullptr);
    ASSERT_NE(hUpper, nullptr);
    // The names differ only in case but belong to two files, so they must not share a handle. This
    // needs a file system that tells upper and lower case apart.
    EXPECT_NE(hLower, hUpper);
    EXPECT_EQ(hLinked, hLower) << "two names of one file are one archive";
    EXPECT_EQ(ReadByName(*V_File::GetArchive(hUpper), u"other.txt"), "another archive");
    // One reference from pack.ark and one from the link.
    EXPECT_EQ(hLower->element->m_RefCount, 2u);
    // hLower and hLinked are the same handle and are closed twice for its two references, after
    // which no archive is left open.
    for (V_ArkHandle h : {hLower, hUpper, hLinked})
        V_File::CloseArchive(h);
    V_ArkHandle hNode = nullptr;
    EXPECT_EQ(V_File::GetFirstArchive(hNode), nullptr);
}
