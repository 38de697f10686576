// Reads arbitrary bytes as a "SNEV" sound event file. What reads must write back to the same settings and sounds,
// and no input may crash, read out of range or raise an assertion.

#include "V_Sound/V_SoundEventData.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    V_SoundEventData event;
    if (!event.ReadFromMemory(data, static_cast<uint32_t>(size)))
        return 0;
    std::vector<uint8_t> written(event.GetFileSize());
    event.WriteToMemory(written.data());
    V_SoundEventData again;
    if (!again.ReadFromMemory(written.data(), static_cast<uint32_t>(written.size())) ||
        again.GetSoundTotal() != event.GetSoundTotal())
        std::abort();
    std::vector<uint8_t> rewritten(again.GetFileSize());
    again.WriteToMemory(rewritten.data());
    if (rewritten != written)
        std::abort();
    return 0;
}
