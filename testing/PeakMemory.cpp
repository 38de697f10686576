#include "PeakMemory.h"

#include <fstream>
#include <string>

namespace VorneTest
{
namespace
{
// A "kB" line of /proc/self/status in bytes; 0 when it is missing.
uint64_t StatusBytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::stoull(line.substr(key.size() + 1)) * 1024;
    return 0;
}
} // namespace

PeakMemoryProbe::PeakMemoryProbe()
{
    // Writing 5 to clear_refs sets the peak back to the memory resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    m_StartBytes = StatusBytes("VmRSS");
}

uint64_t PeakMemoryProbe::GrowthBytes() const
{
    const uint64_t peak = StatusBytes("VmHWM");
    return peak > m_StartBytes ? peak - m_StartBytes : 0;
}
} // namespace VorneTest
