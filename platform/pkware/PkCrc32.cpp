#include "pkware/PkWare.h"

#include <cstring>

namespace
{
constexpr uint32_t kPolynomial = 0xEDB88320u;

// Table k gives the effect of a byte followed by k zero bytes, so eight bytes can be folded in at once. Plain arrays:
// unoptimised builds (the fuzzed ones among them) would otherwise call an indexing function for every lookup.
struct CrcTables
{
    uint32_t t[8][256];
};

constexpr CrcTables BuildTables()
{
    CrcTables tables{};
    for (uint32_t byte = 0; byte < 256; ++byte)
    {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1u) ? kPolynomial : 0u);
        tables.t[0][byte] = crc;
    }
    for (size_t k = 1; k < 8; ++k)
        for (uint32_t byte = 0; byte < 256; ++byte)
            tables.t[k][byte] = (tables.t[k - 1][byte] >> 8) ^ tables.t[0][tables.t[k - 1][byte] & 0xFFu];
    return tables;
}
constexpr CrcTables kCrcTables = BuildTables();
} // namespace

uint32_t crc32(const char* buffer, unsigned int size, uint32_t old_crc)
{
    const auto* p = reinterpret_cast<const uint8_t*>(buffer);
    const uint32_t(&tables)[8][256] = kCrcTables.t;
    uint32_t crc = old_crc;
    if (p == nullptr)
        return crc;
    for (; size >= 8; size -= 8, p += 8)
    {
        uint32_t low;
        uint32_t high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + 4, 4);
        low ^= crc; // little-endian: the first four bytes meet the low end of the register
        crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
              tables[4][low >> 24] ^ tables[3][high & 0xFF] ^ tables[2][(high >> 8) & 0xFF] ^
              tables[1][(high >> 16) & 0xFF] ^ tables[0][high >> 24];
    }
    for (; size > 0; --size, ++p)
        crc = (crc >> 8) ^ tables[0][(crc ^ *p) & 0xFF];
    return crc;
}
