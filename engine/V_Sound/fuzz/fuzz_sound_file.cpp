// Reads arbitrary bytes as a sound file the way a sound node does: format detection, opening with the channel's
// format as the decode target, reading block after block, seeking, rewinding and the time queries. No input may
// crash, read out of range or raise a report: a channel count, rate or sample width the mixer has no channels for
// leaves the type incomplete, and such a file goes no further.

#include "V_Sound/V_SoundChannel.h"
#include "V_Sound/V_SoundFile.h"
#include "V_Standard/fuzz/FuzzEngine.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
void ReadThrough(V_SoundFile& file, std::vector<uint8_t>& block, int mostReads)
{
    for (int reads = 0; reads < mostReads; ++reads)
    {
        uint32_t bytes = static_cast<uint32_t>(block.size());
        const bool end = file.Read(bytes, block.data());
        if (bytes > block.size())
            std::abort();
        if (end)
            break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStartEngine();
    static std::vector<uint8_t> block(4096);
    if (size == 0 || size > 0xFFFFFFFFu)
        return 0;
    const uint32_t bytes = static_cast<uint32_t>(size);

    uint32_t type = 0;
    int32_t format = V_SOUND_FORMAT_INVALID;
    if (!V_SoundFile::DetectFormat(type, format, data, bytes) || !V_IsSoundTypeComplete(type))
        return 0;
    const WAVEFORMATEX target = V_SoundChannel::GetFormatOfType(type);
    V_SoundFile file;
    if (!file.Open(data, bytes, format, &target, false))
        return 0;
    ReadThrough(file, block, 16);
    const float duration = file.GetDuration();
    file.GetTime(123456, true);
    file.GetTime(0xFFFFFFFFu, false);
    file.Rewind();
    ReadThrough(file, block, 1);
    if (duration > 0.0f)
    {
        file.SeekToTime(duration * 0.5f);
        ReadThrough(file, block, 1);
    }
    file.Close();
    return 0;
}
