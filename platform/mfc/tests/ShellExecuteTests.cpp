// ShellExecute and the processes it starts.

#include "MfcTestSupport.h"

#include "win32/Win32CodePage.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// This process's children that have ended and not been waited for.
std::vector<pid_t> ZombieChildren()
{
    std::vector<pid_t> zombies;
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        // After the command's name: the state, then the parent.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        char state = 0;
        pid_t parent = 0;
        if (fields >> state >> parent && parent == getpid() && state == 'Z')
            zombies.push_back(static_cast<pid_t>(std::stoi(entry.path().filename().string())));
    }
    return zombies;
}
} // namespace

// ShellExecute hands a file to the desktop's opener, which ends at once: once it has, it is gone, not left a zombie.
TEST(ShellExecute, TheOpenerIsWaitedForOnceItEnds)
{
    MFC_REQUIRE_DISPLAY();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("shell-execute-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path opener = folder / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const std::filesystem::path document = folder / "notes.txt";
    std::ofstream(document) << "notes\n";
    const std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", (folder.string() + ":" + path).c_str(), 1);
    const std::u16string name = Win32Utf8ToUtf16(document.string());
    const auto result =
        reinterpret_cast<uintptr_t>(ShellExecute(nullptr, u"open", name.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    setenv("PATH", path.c_str(), 1);
    EXPECT_GT(result, 32u);
    // Long enough for the opener to end and the loop to hear of it.
    for (int round = 0; round < 50; ++round)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MfcTest::Pump(1);
    }
    EXPECT_TRUE(ZombieChildren().empty());
    std::filesystem::remove_all(folder);
}
