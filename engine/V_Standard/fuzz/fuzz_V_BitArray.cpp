// Bit-array records from outside: whatever the bytes, reading either refuses them and leaves an empty array, or
// gives an array whose set count matches its bits and that writes the same bit count and words back.

#include "V_Standard/containers/V_BitArray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    V_BitArray array;
    uint32_t used = 0;
    if (!array.ReadFromMemory(data, static_cast<uint32_t>(size), used))
    {
        if (used != 0 || array.GetNumBits() != 0 || array.GetNumSet() != 0)
            std::abort();
        return 0;
    }
    uint32_t set = 0;
    for (uint32_t i = 0; i < array.GetNumBits(); ++i)
        set += array.IsBitSet(i) ? 1 : 0;
    if (set != array.GetNumSet() || used != array.GetRecordSize() || used > size)
        std::abort();
    std::vector<uint8_t> written(used);
    uint32_t bytesWritten = 0;
    if (!array.WriteToMemory(written.data(), used, bytesWritten) || bytesWritten != used ||
        std::memcmp(written.data() + 4, data + 4, used - 4) != 0)
        std::abort();
    return 0;
}
