/*
 * Checks crc32 against known block checksums, and checks that its raw running value can be carried
 * from one call to the next and is unchanged by empty input.
 */
#include "pkware/PkWare.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
uint32_t BlockCrc(const std::string& bytes)
{
    return crc32(bytes.data(), static_cast<unsigned int>(bytes.size()), 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
}
} // namespace

TEST(PkCrc32, BlockCrcMatchesKnownAnswers)
{
    const struct
    {
        std::string bytes;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlockCrc(c.bytes), c.crc) << c.bytes;
}

TEST(PkCrc32, RunningCrcOverPiecesEqualsOneCall)
{
    std::string bytes(300, '\0');
    // The shifted term keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 256 is
    // 32.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 + (i >> 3));
    const uint32_t whole = crc32(bytes.data(), static_cast<unsigned int>(bytes.size()), 0xFFFFFFFFu);
    for (unsigned split = 0; split <= 40; ++split)
    {
        // Passed on without the final inversion, which belongs only after the last piece. Split 0
        // makes this first piece empty.
        const uint32_t first = crc32(bytes.data(), split, 0xFFFFFFFFu);
        const uint32_t both =
            crc32(bytes.data() + split, static_cast<unsigned int>(bytes.size() - split), first);
        EXPECT_EQ(both, whole) << "split at " << split;
    }
}

TEST(PkCrc32, NoBytesLeaveTheRunningCrcAlone)
{
    EXPECT_EQ(crc32(nullptr, 0, 0x12345678u), 0x12345678u);
    EXPECT_EQ(crc32("x", 0, 0xFFFFFFFFu), 0xFFFFFFFFu);
}
