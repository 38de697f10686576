// Implodes arbitrary bytes with the dictionary the first byte picks and explodes them back unchanged.
#include "pkware/PkWare.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The upper limit still lets an input exceed 128 KiB, so the joining of two segments is
    // covered too.
    if (size == 0 || size > 1u << 18)
        return 0;
    const unsigned int dictSize = 1024u << (data[0] % 3);
    ++data;
    --size;
    // The worst case is all literals at 9 bits a byte, hence the eighth; the 16 covers the two
    // head bytes, the 16-bit end code and rounding.
    std::vector<char> packed(size + size / 8 + 16);
    uint32_t packedSize = 0;
    if (!PkImplodeBuffer(data, static_cast<uint32_t>(size), packed.data(), static_cast<uint32_t>(packed.size()),
                         &packedSize, dictSize))
        std::abort();
    std::vector<char> back(size);
    uint32_t backSize = 0;
    // A one-byte input leaves size at 0; back.data() may then be null, so memcmp is skipped.
    if (!PkExplodeBuffer(packed.data(), packedSize, back.data(), static_cast<uint32_t>(back.size()), &backSize) ||
        backSize != size || (size != 0 && std::memcmp(back.data(), data, size) != 0))
        std::abort();
    return 0;
}
