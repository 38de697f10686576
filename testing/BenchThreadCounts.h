#pragma once
// Benchmarks of drawing run once per thread count of the software GL rasterizer, which fixes its count when its
// driver starts: a benchmark program without LP_NUM_THREADS runs itself again for 8 and for 2 threads.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace VorneBench
{
// True when this process is itself one of the runs and should measure; otherwise the runs were made and exitCode
// says whether any failed.
inline bool IsThreadCountRun(int argc, char** argv, int& exitCode)
{
    exitCode = 0;
    if (std::getenv("LP_NUM_THREADS") != nullptr)
        return true;
    // The program by its own path: /proc/self/exe would name the shell that runs the command.
    std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "'";
    for (int i = 1; i < argc; ++i)
        command += " '" + std::string(argv[i]) + "'";
    for (const char* threads : {"8", "2"})
        exitCode |= std::system(("LP_NUM_THREADS=" + std::string(threads) + " " + command).c_str());
    exitCode = exitCode != 0 ? 1 : 0;
    return false;
}
} // namespace VorneBench
