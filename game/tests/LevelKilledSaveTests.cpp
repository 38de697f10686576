// Saves of a level killed at random moments, over a plain file, over a file with a second hard link and in a folder
// the user may not write: after every kill the level file holds the old level or the new one, or, where the new
// one was being written over it in place, the save is reported at the next start with a copy of the old level.
#include "game/Level.h"

#include "ScopedEnvironment.h"
#include "Win32TestFolder.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Terrain/V_TerrainManager.h"
#include "sampledata/level/SampleLevel.h"
#include "win32/Win32FileSave.h"
#include "win32/Win32Path.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using std::filesystem::perms;

constexpr int kTrialsPerMode = 20;
constexpr uid_t kNobody = 65534;

enum class Mode
{
    kPlain,
    kSecondHardLink,
    kFolderNotWritable,
};

Bytes ReadNative(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Over the file's own contents (its other names see them too), as the old level of every trial.
void WriteInPlace(const std::string& path, const Bytes& bytes)
{
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class LevelKilledSave : public V_RasterizerTest::RasterizerFixture, public testing::WithParamInterface<Mode>
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        ASSERT_TRUE(V_TerrainManager::Init(4, V_TerrainArchives()));
        SampleLevel::Fill(m_Old);
        ASSERT_TRUE(SampleLevel::AddTerrainLayers(m_Old, 1, 32.0f, 32.0f));
        m_OldBytes = SampleLevel::SaveToBytes(m_Old);
        // Large enough that packing and writing it take a while.
        SampleLevel::Fill(m_New);
        ASSERT_TRUE(SampleLevel::AddTerrainLayers(m_New, 2, 128.0f, 128.0f));
        SampleLevel::AddPathData(m_New);
        m_NewBytes = SampleLevel::SaveToBytes(m_New);
        ASSERT_FALSE(m_OldBytes.empty());
        ASSERT_FALSE(m_NewBytes.empty());
        ASSERT_NE(m_OldBytes, m_NewBytes);
    }
    void TearDown() override
    {
        m_Old.Shutdown();
        m_New.Shutdown();
        V_TerrainManager::Shutdown();
        RasterizerFixture::TearDown();
    }

    // Starts a save of the new level in a child process (as the user nobody for a folder the user may not write)
    // and kills it after the delay, or lets it finish without one. The child's exit status, or -1 when killed.
    int SaveInChild(Mode mode, const std::u16string& path, std::chrono::microseconds delay, bool kill)
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            if (mode == Mode::kFolderNotWritable &&
                (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                ::_exit(3);
            V_String name;
            name = path.c_str();
            ::_exit(m_New.Save(name) ? 0 : 1);
        }
        if (child < 0)
            return -2;
        if (kill)
        {
            std::this_thread::sleep_for(delay);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Level m_Old;
    Level m_New;
    Bytes m_OldBytes;
    Bytes m_NewBytes;
};
} // namespace

TEST_P(LevelKilledSave, AKilledSaveLeavesTheOldOrTheNewLevel)
{
    const Mode mode = GetParam();
    Win32TestFolder folder;
    const std::string native = folder.Native();
    const std::string levels = native + "/levels";
    std::filesystem::create_directories(levels);
    // The user's cache folder, which the user nobody must be able to write.
    std::filesystem::create_directories(native + "/cache");
    std::filesystem::permissions(native + "/cache", perms::all);
    std::filesystem::permissions(native, perms::others_exec, std::filesystem::perm_options::add);
    const VorneTest::ScopedEnvironment cache("XDG_CACHE_HOME", native + "/cache");
    const std::string level = levels + "/level.hvm";
    const std::u16string path = Win32FromNativePath(level);

    std::ofstream(level).close();
    WriteInPlace(level, m_OldBytes);
    std::filesystem::permissions(level, perms::owner_read | perms::owner_write | perms::group_read |
                                            perms::group_write | perms::others_read | perms::others_write);
    if (mode == Mode::kSecondHardLink)
        std::filesystem::create_hard_link(level, levels + "/second name.hvm");
    if (mode == Mode::kFolderNotWritable)
        std::filesystem::permissions(levels, perms::owner_read | perms::owner_exec | perms::group_read |
                                                 perms::group_exec | perms::others_read | perms::others_exec);

    // One save left to finish: how long a save takes, and that a child can make one.
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(SaveInChild(mode, path, {}, false), 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    ASSERT_EQ(ReadNative(level), m_NewBytes);

    // Half the kills anywhere in the save, half in its last third, where the file is written and put in place.
    std::mt19937 random(20240611 + static_cast<uint32_t>(mode));
    std::uniform_int_distribution<int64_t> anywhere(0, whole.count() * 11 / 10);
    std::uniform_int_distribution<int64_t> late(whole.count() * 2 / 3, whole.count() * 21 / 20);
    int oldLeft = 0, newLeft = 0, reported = 0;
    for (int trial = 0; trial < kTrialsPerMode; ++trial)
    {
        SCOPED_TRACE(trial);
        WriteInPlace(level, m_OldBytes);
        SaveInChild(mode, path, std::chrono::microseconds(trial % 2 == 0 ? anywhere(random) : late(random)), true);
        const Bytes left = ReadNative(level);
        const std::vector<Win32UnfinishedSave> unfinished = Win32TakeUnfinishedSaves();
        // A whole level, old or new, is no reason to alarm the user.
        if (left == m_OldBytes || left == m_NewBytes)
            EXPECT_TRUE(unfinished.empty());
        if (left == m_OldBytes)
            ++oldLeft;
        else if (left == m_NewBytes)
            ++newLeft;
        else
        {
            // Cut short while the new level was copied over it in place: the old level is kept and reported.
            EXPECT_NE(mode, Mode::kPlain);
            ASSERT_EQ(unfinished.size(), 1u);
            EXPECT_EQ(unfinished[0].m_File, path);
            EXPECT_EQ(ReadNative(Win32ToNativePath(unfinished[0].m_Copy)), m_OldBytes);
            ++reported;
        }
        for (const Win32UnfinishedSave& save : unfinished)
            std::filesystem::remove(Win32ToNativePath(save.m_Copy));
        // A save in place has its temporary files on record before it writes into them, and the start after the
        // kill removes them; only empty ones, of a save killed before its record was made, may wait beside the level
        // for the next save into its folder.
        if (mode != Mode::kPlain)
        {
            for (const auto& entry : std::filesystem::directory_iterator(levels))
                if (Win32IsTemporaryFileName(entry.path().filename().string()))
                    EXPECT_EQ(std::filesystem::file_size(entry.path()), 0u) << entry.path();
            for (const auto& entry : std::filesystem::recursive_directory_iterator(native + "/cache"))
                EXPECT_FALSE(Win32IsTemporaryFileName(entry.path().filename().string())) << entry.path();
        }
        if (mode == Mode::kSecondHardLink)
            EXPECT_EQ(std::filesystem::hard_link_count(level), 2u);
    }
    std::cout << "A save takes " << whole.count() / 1000 << " ms; after " << kTrialsPerMode << " kills " << oldLeft
              << " left the old level, " << newLeft << " the new one, " << reported
              << " a level cut short and reported with the old one\n";

    // A save that finishes clears what the killed ones left in the folder.
    ASSERT_EQ(SaveInChild(mode, path, {}, false), 0);
    EXPECT_EQ(ReadNative(level), m_NewBytes);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(levels))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names.size(), mode == Mode::kSecondHardLink ? 2u : 1u);
    EXPECT_TRUE(Win32TakeUnfinishedSaves().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, LevelKilledSave,
                         testing::Values(Mode::kPlain, Mode::kSecondHardLink, Mode::kFolderNotWritable),
                         [](const testing::TestParamInfo<Mode>& info)
                         {
                             return info.param == Mode::kPlain            ? std::string("PlainFile")
                                    : info.param == Mode::kSecondHardLink ? std::string("SecondHardLink")
                                                                          : std::string("FolderNotWritable");
                         });
