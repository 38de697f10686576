// Explodes arbitrary bytes into a bounded output: every outcome must be a clean result code.
#include "pkware/PkWare.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static char output[1u << 16];
    uint32_t produced = 0;
    if (size > 1u << 20)
        return 0;
    const bool ok = PkExplodeBuffer(data, static_cast<uint32_t>(size), output, sizeof(output), &produced);
    if (ok && produced > sizeof(output))
        std::abort();

    // A stream that expands must expand the same way with its bytes fed through an exact-size output.
    if (ok)
    {
        static char again[1u << 16];
        uint32_t second = 0;
        if (!PkExplodeBuffer(data, static_cast<uint32_t>(size), again, produced, &second) || second != produced ||
            std::memcmp(output, again, produced) != 0)
            std::abort();
    }
    return 0;
}
