// Any bytes as a stored string table: the reader must refuse or accept them without reading beyond them, and a
// table it accepts must write back to the same bytes up to its stored size.
#include "V_Standard/files/V_StringTable.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    // A copy of exactly the given size, so that any read beyond it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    V_StringTable table;
    if (!table.ReadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())))
    {
        if (table.GetCount() != 0)
            std::abort();
        return 0;
    }
    const uint32_t serialized = table.GetSerializedSize();
    std::vector<uint8_t> written(serialized);
    if (!table.WriteToMemory(written.data(), serialized) || serialized > bytes.size())
        std::abort();
    // The strings end at their first zero, so only the count and the strings are compared, not the stored size.
    if (std::memcmp(written.data(), bytes.data(), 4) != 0 ||
        std::memcmp(written.data() + 8, bytes.data() + 8, serialized - 8) != 0)
        std::abort();
    for (uint32_t i = 0; i < table.GetCount(); ++i)
    {
        uint32_t index = 0;
        table.Find(*table.GetString(i), index);
    }
    return 0;
}
