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
class ProfileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", m_Folder.Native().c_str(), 1);
        m_File = Win32ProfileFileForRegistryKey(u"Vorne Entertainment\\Ashen Crown", u"ZYNEditor");
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    std::string Contents() const
    {
        std::ifstream in(Win32ToNativePath(m_File));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Win32TestFolder m_Folder;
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
    const Case cases[] = {
        {u"WindowStatus", u"3", 3u},
        {u"WindowLeft", u"-1", static_cast<UINT>(-1)},
        {u"Big", u"4294967295", 0xFFFFFFFFu},
        {u"Garbage", u"12abc", 12u},
        {u"Text", u"abc", 0u},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(WritePrivateProfileStringW(u"MainFrameSettings", c.entry, c.written, m_File.c_str()));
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
    EXPECT_EQ(GetPrivateProfileIntW(u"settings", u"BACK UP MAP", 9, m_File.c_str()), 0u);
    ASSERT_TRUE(WritePrivateProfileStringW(u"Paths", u"Data", u"\\home\\ü\\data", m_File.c_str()));
    char16_t buffer[64];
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
    const auto modified = [this] { return std::filesystem::last_write_time(Win32ToNativePath(m_File)); };
    const auto before = modified();
    {
        Win32ProfileBatch outer;
        {
            Win32ProfileBatch inner;
            ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"Back Up Map", u"0", m_File.c_str()));
            ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"ViewOptions", u"7", m_File.c_str()));
            ASSERT_TRUE(WritePrivateProfileStringW(u"Paths", nullptr, nullptr, m_File.c_str()));
            EXPECT_TRUE(inner.Commit());
            EXPECT_TRUE(inner.Commit()) << "a second commit does nothing";
        }
        EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"Back Up Map", 9, m_File.c_str()), 0u);
        EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"ViewOptions", 9, m_File.c_str()), 7u);
        EXPECT_NE(Contents().find("Back Up Map=1"), std::string::npos) << "nothing saved yet";
        EXPECT_EQ(modified(), before);
    }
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
        ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"Back Up Map", u"0", m_File.c_str()));
        // The settings folder's name now holds a plain file: nothing can be saved under it, even by root.
        std::filesystem::rename(folder, aside);
        std::ofstream(folder) << "not a folder";
        EXPECT_FALSE(batch.Commit());
    }
    std::filesystem::remove(folder);
    std::filesystem::rename(aside, folder);
    EXPECT_NE(Contents().find("Back Up Map=1"), std::string::npos);
    EXPECT_EQ(GetPrivateProfileIntW(u"Settings", u"Back Up Map", 9, m_File.c_str()), 1u) << "nothing stays pending";
}
