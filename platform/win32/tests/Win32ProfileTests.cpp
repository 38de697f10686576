/*
 * Exercises the INI settings functions on real files in a temporary configuration folder. Writes
 * and reads go through the Win32-style calls on m_File, while Contents and WriteNative reach the
 * same file directly, so a test can compare what the functions answer with the bytes on disk. A
 * write saves at once unless a Win32ProfileBatch is open; then it stays in memory until the outer
 * batch commits or ends. The later tests prepare files by hand to check that unrelated lines
 * survive, outside changes are seen and unusable files are left alone.
 */
#include "win32/Win32Profile.h"

#include "win32/Win32Path.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// Gives each test its own temporary folder and settings file, since googletest builds a new
// fixture object for every test.
class ProfileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the next line, which derives the file's path from this variable.
        setenv("XDG_CONFIG_HOME", m_Folder.Native().c_str(), 1);
        m_File = Win32ProfileFileForRegistryKey(u"Vorne Entertainment\\Ashen Crown", u"ZYNEditor");
    }
    // m_Folder is destroyed after this runs, so the variable must stop naming it.
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    // Reads the file's bytes past the profile functions, so writes still held in memory do not
    // show. A file that cannot be opened gives an empty string.
    std::string Contents() const
    {
        std::ifstream in(Win32ToNativePath(m_File));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Win32TestFolder m_Folder;
    // In the backslash form the profile calls take; Win32ToNativePath turns it into a name the
    // standard library can open.
    std::u16string m_File;
};
} // namespace

TEST_F(ProfileTest, RegistryKeyBecomesAnIniFileUnderTheConfigurationFolder)
{
    EXPECT_EQ(Win32ToNativePath(m_File), m_Folder.Native() + "/Vorne Entertainment/Ashen Crown/ZYNEditor.ini");
    // Names that would leave the folder are refused.
    EXPECT_TRUE(Win32ProfileFileForRegistryKey(u"Vorne\\..\\..", u"App").empty());
    EXPECT_TRUE(Win32ProfileFileForRegistryKey(u"Vorne", u"../App").empty());
    EXPECT_TRUE(Win32ProfileFileForRegistryKey(u"Vorne", u"").empty());
}

TEST_F(ProfileTest, ValuesWrittenAreReadBackWithTheirSign)
{
    struct Case
    {
        const char16_t* entry;
        const char16_t* written;
        UINT read;
    };
    // Reading takes the leading number and stops at the first other character, so 12abc is 12. An
    // entry that exists but holds no number gives 0, not the default, and -1 wraps to 0xFFFFFFFF
    // in the unsigned result.
    const Case cases[] = {
        {u"WindowStatus", u"3", 3u},
        {u"WindowLeft", u"-1", static_cast<UINT>(-1)},
        {u"Big", u"4294967295", 0xFFFFFFFFu},
        {u"Garbage", u"12abc", 12u},
        {u"Text", u"abc", 0u},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(WritePrivateProfileStringW(u"MainFrameSettings", c.entry, c.written, m_File.c_str()));
    // A separate loop, so each value is read after all the writes; a result of 77 would show that
    // an entry was lost.
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileIntW(u"MainFrameSettings", c.entry, 77, m_File.c_str()), c.read)
            << std::string(c.entry, c.entry + std::u16string(c.entry).size());
    EXPECT_EQ(GetPrivateProfileIntW(u"MainFrameSettings", u"Missing", -1, m_File.c_str()), static_cast<UINT>(-1));
    EXPECT_EQ(GetPrivateProfileIntW(u"Other", u"WindowStatus", 5, m_File.c_str()), 5u);
}

TEST_F(ProfileTest, SectionsAndEntriesIgnoreCaseAndStringsRoundTrip)
{
    ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"Back Up Map", u"1", m_File.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"SETTINGS", u"back up map", u"0", m_File.c_str()));
    // 0 shows that the second write replaced the first; a separate entry could have left 1, and a
    // failed match would give 9.
    EXPECT_EQ(GetPrivateProfileIntW(u"settings", u"BACK UP MAP", 9, m_File.c_str()), 0u);
    ASSERT_TRUE(WritePrivateProfileStringW(u"Paths", u"Data", u"\\home\\ü\\data", m_File.c_str()));
    char16_t buffer[64];
    // The count leaves out the closing zero: \home is 5 units, \ü 2 and \data 5, which makes 12.
    EXPECT_EQ(GetPrivateProfileStringW(u"Paths", u"Data", u"", buffer, 64, m_File.c_str()), 12u);
    EXPECT_EQ(std::u16string(buffer), u"\\home\\ü\\data");
    // A short buffer gets what fits and a zero.
    EXPECT_EQ(GetPrivateProfileStringW(u"Paths", u"Data", u"", buffer, 5, m_File.c_str()), 4u);
    EXPECT_EQ(std::u16string(buffer), u"\\hom");
    // A line break would split the entry; it is stored as a blank.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Paths", u"Two", u"a\nb", m_File.c_str()));
    EXPECT_EQ(GetPrivateProfileStringW(u"Paths", u"Two", u"", buffer, 64, m_File.c_str()), 3u);
    EXPECT_EQ(std::u16string(buffer), u"a b");
}

TEST_F(ProfileTest, NullValueRemovesEntryAndNullEntryRemovesSection)
{
    WritePrivateProfileStringW(u"BrushFiles", u"File1", u"a", m_File.c_str());
    WritePrivateProfileStringW(u"BrushFiles", u"File2", u"b", m_File.c_str());
    WritePrivateProfileStringW(u"Settings", u"ViewOptions", u"7", m_File.c_str());
    ASSERT_TRUE(WritePrivateProfileStringW(u"BrushFiles", u"File1", nullptr, m_File.c_str()));
    char16_t buffer[8];
    GetPrivateProfileStringW(u"BrushFiles", u"File1", u"none", buffer, 8, m_File.c_str());
    EXPECT_EQ(std::u16string(buffer), u"none");
    // Removes File2 with its section; Settings must survive, as the read below checks.
    ASSERT_TRUE(WritePrivateProfileStringW(u"BrushFiles", nullptr, nullptr, m_File.c_str()));
    EXPECT_EQ(Contents().find("BrushFiles"), std::string::npos);
    EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"ViewOptions", 0, m_File.c_str()), 7u);
    // No temporary file stays behind.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Win32ToNativePath(m_File)).parent_path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST_F(ProfileTest, WritingKeepsALinkToTheFileAndItsMode)
{
    // Settings kept elsewhere (a dotfiles folder) and linked in, private to the user.
    using std::filesystem::perms;
    const std::string real = m_Folder.Native() + "/dotfiles/editor.ini";
    const std::string link = Win32ToNativePath(m_File);
    std::filesystem::create_directories(m_Folder.Native() + "/dotfiles");
    std::filesystem::create_directories(std::filesystem::path(link).parent_path());
    std::ofstream(real) << "[Settings]\nBack Up Map=1\n";
    std::filesystem::permissions(real, perms::owner_read | perms::owner_write);
    std::filesystem::create_symlink(real, link);

    // Putting a new file in the link's place would turn the link into a plain file, so the save
    // has to reach the target and keep its mode.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"Back Up Map", u"0", m_File.c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::status(real).permissions(), perms::owner_read | perms::owner_write);
    EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"Back Up Map", 9, m_File.c_str()), 0u);
    EXPECT_NE(Contents().find("Back Up Map=0"), std::string::npos);
}

// A batch keeps its writes in memory, where reads find them, and saves each file once at its end; a batch inside
// another saves nothing until the outer one ends.
TEST_F(ProfileTest, ABatchSavesItsWritesOnceAtItsEnd)
{
    ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"Back Up Map", u"1", m_File.c_str()));
    // The time is compared below to show that the file was not even rewritten with the same bytes.
    const auto modified = [this] { return std::filesystem::last_write_time(Win32ToNativePath(m_File)); };
    const auto before = modified();
    {
        Win32ProfileBatch outer;
        {
            Win32ProfileBatch inner;
            ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"Back Up Map", u"0", m_File.c_str()));
            ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"ViewOptions", u"7", m_File.c_str()));
            // There is no Paths section; removing what is absent still succeeds.
            ASSERT_TRUE(WritePrivateProfileStringW(u"Paths", nullptr, nullptr, m_File.c_str()));
            // Inside another batch a commit succeeds without saving: the writes wait for the outer
            // one.
            EXPECT_TRUE(inner.Commit());
            EXPECT_TRUE(inner.Commit()) << "a second commit does nothing";
        }
        // These reads must find the pending writes, while Contents still sees the old file.
        EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"Back Up Map", 9, m_File.c_str()), 0u);
        EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"ViewOptions", 9, m_File.c_str()), 7u);
        EXPECT_NE(Contents().find("Back Up Map=1"), std::string::npos) << "nothing saved yet";
        EXPECT_EQ(modified(), before);
    }
    // The outer batch was never committed by hand; leaving its scope saved the file.
    EXPECT_NE(Contents().find("Back Up Map=0"), std::string::npos);
    EXPECT_NE(Contents().find("ViewOptions=7"), std::string::npos);

    // After the batch, a write saves at once again.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"Back Up Map", u"1", m_File.c_str()));
    EXPECT_NE(Contents().find("Back Up Map=1"), std::string::npos);
}

// A batch whose file cannot be saved says so, and the file keeps the settings it had.
TEST_F(ProfileTest, ABatchThatCannotSaveReportsItAndKeepsTheFile)
{
    ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"Back Up Map", u"1", m_File.c_str()));
    const std::filesystem::path folder = std::filesystem::path(Win32ToNativePath(m_File)).parent_path();
    const std::filesystem::path aside = folder.string() + ".aside";
    {
        Win32ProfileBatch batch;
        // Succeeds although the save will fail, because in a batch the write only changes memory.
        ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"Back Up Map", u"0", m_File.c_str()));
        // The settings folder's name now holds a plain file: nothing can be saved under it, even by root.
        std::filesystem::rename(folder, aside);
        std::ofstream(folder) << "not a folder";
        EXPECT_FALSE(batch.Commit());
    }
    // The real folder returns only after the batch has ended, so what follows sees the file as the
    // failed save left it.
    std::filesystem::remove(folder);
    std::filesystem::rename(aside, folder);
    EXPECT_NE(Contents().find("Back Up Map=1"), std::string::npos);
    // A value still held from the failed batch would read as 0 here.
    EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"Back Up Map", 9, m_File.c_str()), 1u) << "nothing stays pending";
}

namespace
{
// Creates the folders on the way and replaces the file. Binary mode keeps the bytes as given, and
// the temporary stream closes at the end of the statement, so the next read finds them on disk.
void WriteNative(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
} // namespace

// The file is the user's: a save changes the entry it writes and gives back every other byte as it was read.
TEST_F(ProfileTest, ASaveWritesBackEveryLineItDidNotChange)
{
    struct Case
    {
        const char* what;
        std::string before;
        const char16_t* section;
        const char16_t* entry;
        const char16_t* value;
        std::string after;
    };
    // A changed line keeps the spacing around its value, and a value equal to the stored one
    // changes nothing. A line that is not UTF-8 is read as Windows-1252 and keeps its bytes until
    // its entry changes; then the whole line becomes UTF-8, so the key byte C9 turns into C3 89. A
    // new entry goes after the section's last entry, or right under the header when there is none,
    // ahead of blank lines and comments. Added lines use the file's own line break, and a missing
    // last one is supplied.
    const Case cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBF[Settings]\nBack Up Map=1\nViewOptions=7\n", u"Settings", u"Back Up Map",
         u"0", "\xEF\xBB\xBF[Settings]\nBack Up Map=0\nViewOptions=7\n"},
        {"comments", "; mine\n[Settings]\n; keep backups\nBack Up Map=1\n#other\n", u"Settings", u"Back Up Map", u"0",
         "; mine\n[Settings]\n; keep backups\nBack Up Map=0\n#other\n"},
        {"keys before the first section", "Orphan=1\n[Settings]\nBack Up Map=1\n", u"Settings", u"Back Up Map", u"0",
         "Orphan=1\n[Settings]\nBack Up Map=0\n"},
        {"spaces around values", "[Settings]\n Scroll Speed = 3 \t\nBack Up Map=1\n", u"Settings", u"Back Up Map", u"0",
         "[Settings]\n Scroll Speed = 3 \t\nBack Up Map=0\n"},
        {"the spacing around a changed value", "[Settings]\nScroll Speed = 3 \n", u"Settings", u"Scroll Speed", u"12",
         "[Settings]\nScroll Speed = 12 \n"},
        {"the value an entry holds", "[Settings]\nScroll Speed = 3 \n", u"settings", u"SCROLL SPEED", u"3",
         "[Settings]\nScroll Speed = 3 \n"},
        {"bytes that are not UTF-8", "[Paths]\nVDF=C:\\caf\xE9\n[Settings]\nBack Up Map=1\n", u"Settings",
         u"Back Up Map", u"0", "[Paths]\nVDF=C:\\caf\xE9\n[Settings]\nBack Up Map=0\n"},
        {"a value read as Windows-1252, written back", "[Paths]\nVDF=C:\\caf\xE9\n", u"Paths", u"VDF", u"C:\\café",
         "[Paths]\nVDF=C:\\caf\xE9\n"},
        {"a value read as Windows-1252, changed", "[Paths]\nVD\xC9=C:\\caf\xE9\n", u"Paths", u"VDÉ", u"D:\\é",
         "[Paths]\nVD\xC3\x89=D:\\\xC3\xA9\n"},
        {"Windows line breaks", "[Settings]\r\nBack Up Map=1\r\n", u"Settings", u"ViewOptions", u"7",
         "[Settings]\r\nBack Up Map=1\r\nViewOptions=7\r\n"},
        {"no line break at the end", "[Settings]\nBack Up Map=1", u"Settings", u"ViewOptions", u"7",
         "[Settings]\nBack Up Map=1\nViewOptions=7\n"},
        {"what ends a section", "[A]\nx=1\n\n; about B\n[B]\ny=2\n", u"A", u"z", u"3",
         "[A]\nx=1\nz=3\n\n; about B\n[B]\ny=2\n"},
        {"a section added", "[A]\nx=1", u"B", u"y", u"2", "[A]\nx=1\n\n[B]\ny=2\n"},
        {"a section added with Windows line breaks", "[A]\r\nx=1\r\n", u"B", u"y", u"2",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        {"a section with no entries", "[A]\n; nothing yet\n", u"A", u"x", u"1", "[A]\nx=1\n; nothing yet\n"},
    };
    const std::string native = Win32ToNativePath(m_File);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteNative(native, c.before);
        ASSERT_TRUE(WritePrivateProfileStringW(c.section, c.entry, c.value, m_File.c_str()));
        EXPECT_EQ(Contents(), c.after);
        char16_t buffer[64];
        // The rewritten bytes must also parse back to the value asked for.
        GetPrivateProfileStringW(c.section, c.entry, u"none", buffer, 64, m_File.c_str());
        EXPECT_EQ(std::u16string(buffer), c.value);
    }
}

TEST_F(ProfileTest, WhatTheUserWroteIsReadAsTheUserMeantIt)
{
    // One file mixes a byte that is not valid UTF-8, in VDF, with valid UTF-8 in Utf; the choice
    // of encoding is therefore not made once for the file.
    WriteNative(Win32ToNativePath(m_File),
                "\xEF\xBB\xBF[Settings]\r\n  Scroll Speed  =  7  \r\n"
                "; Back Up Map=1\r\n[Paths]\r\nVDF=C:\\caf\xE9\r\nUtf=\xC3\xA9t\xC3\xA9\r\n");
    // Keys before the first section belong to none.
    WriteNative(Win32ToNativePath(m_File) + ".other", "Orphan=3\n[Settings]\n");
    EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"Scroll Speed", 0, m_File.c_str()), 7u);
    // The only such entry is commented out, so the default 9 comes back.
    EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"Back Up Map", 9, m_File.c_str()), 9u);
    const std::u16string other = m_File + u".other";
    EXPECT_EQ(GetPrivateProfileIntW(u"", u"Orphan", 9, other.c_str()), 9u);
    EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"Orphan", 9, other.c_str()), 9u);
    std::u16string value;
    ASSERT_TRUE(Win32ReadProfileString(m_File, u"Paths", u"VDF", value));
    EXPECT_EQ(value, u"C:\\café");
    ASSERT_TRUE(Win32ReadProfileString(m_File, u"Paths", u"Utf", value));
    EXPECT_EQ(value, u"été");
}

// Reads parse the file once and again only when its bytes change, whoever changes them.
TEST_F(ProfileTest, AFileChangedByAnotherProgramIsReadAgain)
{
    ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"Scroll Speed", u"3", m_File.c_str()));
    // This read makes sure that the old contents have been parsed before the file changes.
    EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"Scroll Speed", 0, m_File.c_str()), 3u);
    // The same size, at once: nothing but the bytes tells the change.
    std::string text = Contents();
    // The value is the only 3 in the file, so this changes Scroll Speed from 3 to 4.
    text[text.find('3')] = '4';
    WriteNative(Win32ToNativePath(m_File), text);
    EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"Scroll Speed", 0, m_File.c_str()), 4u);
    // The write has to start from the new bytes; working from the old ones would bring back Scroll
    // Speed=3.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"Zoom Speed", u"5", m_File.c_str()));
    EXPECT_NE(Contents().find("Scroll Speed=4"), std::string::npos);
}

// A file past the largest size a settings file may have is refused: it reads as empty and is never written, so a
// damaged or hostile file costs neither time nor memory and stays for the user to look at.
TEST_F(ProfileTest, AFileLargerThanTheLargestIsRefusedAndLeftAsItIs)
{
    const std::string native = Win32ToNativePath(m_File);
    std::string largest = "[Settings]\nScroll Speed=3\nPadding=";
    // The text so far has 34 bytes and the closing line break takes one, so the filler is the
    // limit less 35 and the file lands exactly on the limit.
    largest += std::string(WIN32_PROFILE_LARGEST_FILE - largest.size() - 1, 'x') + "\n";
    ASSERT_EQ(largest.size(), WIN32_PROFILE_LARGEST_FILE);
    WriteNative(native, largest);
    EXPECT_EQ(Win32GetProfileState(m_File), Win32ProfileState::kUsable);
    EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"Scroll Speed", 0, m_File.c_str()), 3u);
    // A write that would take it past the size is refused too.
    EXPECT_FALSE(WritePrivateProfileStringW(u"Settings", u"Zoom Speed", u"5", m_File.c_str()));
    EXPECT_EQ(Contents(), largest);
    // The refused entry must not stay in memory either, where a read would give 5.
    EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"Zoom Speed", 0, m_File.c_str()), 0u);

    const std::string tooLarge = largest + "x";
    WriteNative(native, tooLarge);
    EXPECT_EQ(Win32GetProfileState(m_File), Win32ProfileState::kTooLarge);
    EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"Scroll Speed", 0, m_File.c_str()), 0u);
    EXPECT_FALSE(WritePrivateProfileStringW(u"Settings", u"Scroll Speed", u"4", m_File.c_str()));
    {
        // A batch refuses the write at once as well, and its commit then reports failure.
        Win32ProfileBatch batch;
        EXPECT_FALSE(WritePrivateProfileStringW(u"Settings", u"Scroll Speed", u"4", m_File.c_str()));
        EXPECT_FALSE(batch.Commit());
    }
    EXPECT_EQ(Contents(), tooLarge);

    // A folder of the file's name cannot be read: it is refused the same way.
    std::filesystem::remove(native);
    std::filesystem::create_directory(native);
    EXPECT_EQ(Win32GetProfileState(m_File), Win32ProfileState::kUnreadable);
    EXPECT_FALSE(WritePrivateProfileStringW(u"Settings", u"Scroll Speed", u"4", m_File.c_str()));
}
