// The settings file as the editor uses it, near the largest size the layer takes (1 MiB, some 60,000 entries): the
// seventy-odd reads of a start, and the seventy-odd writes of a close saved as one batch. Each round changes the
// file first, so the reads parse it once.
#include "win32/Win32Path.h"
#include "win32/Win32Profile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
constexpr int kSettingsRead = 72;

class LargeSettingsFile
{
public:
    LargeSettingsFile()
    {
        char pattern[] = "/tmp/profilebench-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_Folder = made != nullptr ? made : "/tmp";
        m_Native = m_Folder + "/settings.ini";
        m_Path = Win32FromNativePath(m_Native);
        std::string text = "[Settings]\n";
        for (int i = 0; i < kSettingsRead; ++i)
            text += "Setting " + std::to_string(i) + "=" + std::to_string(i * 7) + "\n";
        for (int i = 0; text.size() < WIN32_PROFILE_LARGEST_FILE - 16 * 1024; ++i)
            text += (i % 500 == 0 ? "[Section " + std::to_string(i) + "]\n" : "") + "Key " + std::to_string(i) + "=v\n";
        m_Text = text;
    }
    ~LargeSettingsFile() { std::filesystem::remove_all(m_Folder); }

    // The file with one byte changed each round.
    void Rewrite(int round)
    {
        std::string text = m_Text;
        text[text.size() - 2] = static_cast<char>('a' + round % 26);
        std::ofstream(m_Native, std::ios::binary | std::ios::trunc) << text;
    }
    const std::u16string& Path() const { return m_Path; }

private:
    std::string m_Folder;
    std::string m_Native;
    std::u16string m_Path;
    std::string m_Text;
};

std::u16string SettingName(int i)
{
    const std::string name = "Setting " + std::to_string(i);
    return std::u16string(name.begin(), name.end());
}

void BM_ProfileStartReadsOfALargeFile(benchmark::State& state)
{
    LargeSettingsFile file;
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        file.Rewrite(round++);
        state.ResumeTiming();
        // In one batch, as the document reads its settings.
        Win32ProfileBatch batch;
        UINT sum = 0;
        for (int i = 0; i < kSettingsRead; ++i)
            sum += GetPrivateProfileIntW(u"Settings", SettingName(i).c_str(), 0, file.Path().c_str());
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ProfileStartReadsOfALargeFile)->Unit(benchmark::kMillisecond);

void BM_ProfileCloseWritesOfALargeFile(benchmark::State& state)
{
    LargeSettingsFile file;
    file.Rewrite(0);
    int round = 0;
    for (auto _ : state)
    {
        ++round;
        Win32ProfileBatch batch;
        for (int i = 0; i < kSettingsRead; ++i)
            WritePrivateProfileStringW(u"Settings", SettingName(i).c_str(), SettingName(round + i).c_str(),
                                       file.Path().c_str());
        if (!batch.Commit())
            state.SkipWithError("the settings were not saved");
    }
}
BENCHMARK(BM_ProfileCloseWritesOfALargeFile)->Unit(benchmark::kMillisecond);
} // namespace
