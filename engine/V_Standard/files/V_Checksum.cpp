/*
 * Seeds the CRC with all ones and inverts the result; empty input gives 0.
 */
#include "V_Standard/files/V_Checksum.h"

#include "pkware/PkWare.h"

uint32_t V_Checksum::ComputeCRC(const void* buffer, uint32_t size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    return crc32(static_cast<const char*>(buffer), size, 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
}
