/*
 * Round trips the block compressor through two helpers: CompressAll packs an input into a Block of
 * head and stored bytes, and Expand unpacks it into a buffer of the size the head records. The
 * inputs come from seeded generators, so a failure repeats with the same bytes. Around the round
 * trips, the tests settle when a block is kept imploded or raw, and that damaged bytes, a wrong
 * head or bad arguments are answered with 0. The raw forms come last: they work on a bare stream
 * without a head.
 */
#include "V_Standard/files/V_Compress.h"

#include "V_Standard/files/V_Checksum.h"
#include "pkware/PkWare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// The standard fixes the sequence mt19937 gives for a seed, so size and seed are enough to rebuild
// a failing input. The cast keeps the low 8 bits of a draw.
std::vector<uint8_t> RandomBytes(uint32_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// Text-like data with long repeats and some noise, the kind asset files hold.
std::vector<uint8_t> RepetitiveBytes(uint32_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    static const char words[] = "terrain water model effect texture material ";
    std::vector<uint8_t> bytes(size);
    // About one byte in 16 is noise; the others follow the phrase by position. The period of 45
    // counts the literal's terminating zero: 44 characters and one 0 byte, so index 44 gives 0 and
    // index 45 starts again with 't'.
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = (random() % 16 == 0) ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(words[i % 45]);
    return bytes;
}

// A packed block as a caller would keep it. Decompress needs both parts, because the sizes and the
// CRC are in the head and not among the stored bytes.
struct Block
{
    V_CompressHeader head;
    std::vector<uint8_t> stored;
};

// Offers Compress just as much room as the input takes, enough for a raw copy and no more, then
// trims the buffer to the returned size. A returned 0 leaves the block without stored bytes.
Block CompressAll(const std::vector<uint8_t>& input)
{
    Block block;
    block.stored.resize(input.size());
    const uint32_t size = V_Compress::Compress(input.data(), static_cast<uint32_t>(input.size()), block.stored.data(),
                                               static_cast<uint32_t>(block.stored.size()), block.head);
    block.stored.resize(size);
    return block;
}

// Refills the whole output before unpacking, so bytes left from an earlier call cannot make a
// comparison pass when Decompress writes too little. Returns Decompress's answer: the original
// size, or 0 when the block is refused.
uint32_t Expand(const Block& block, std::vector<uint8_t>& output)
{
    output.assign(block.head.m_OriginalSize, 0xCD);
    return V_Compress::Decompress(block.stored.data(), static_cast<uint32_t>(block.stored.size()), output.data(),
                                  static_cast<uint32_t>(output.size()), block.head);
}
} // namespace

TEST(V_Checksum, MatchesTheCommonCrc32)
{
    EXPECT_EQ(V_Checksum::ComputeCRC("abc", 3), 0x352441C2u);
    // 0xCBF43926 is the usual check value of CRC-32 over these nine digits, so a match confirms
    // the polynomial, the bit order and both inversions at once.
    EXPECT_EQ(V_Checksum::ComputeCRC("123456789", 9), 0xCBF43926u);
    // Without bytes the first and last inversions cancel to 0. A null pointer is accepted here
    // because the length is 0.
    EXPECT_EQ(V_Checksum::ComputeCRC("", 0), 0u);
    EXPECT_EQ(V_Checksum::ComputeCRC(nullptr, 0), 0u);
}

TEST(V_Compress, RoundTripsRandomAndRepetitiveDataUpToOneMebibyte)
{
    // Besides tiny inputs, the sizes stand on both sides of 1024 and just past 65536, where a
    // mistake at a boundary would show.
    const uint32_t sizes[] = {1, 2, 3, 100, 1023, 1024, 1025, 4096, 65537, 300000, 1u << 20};
    for (uint32_t size : sizes)
    {
        for (bool repetitive : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "size " << size << (repetitive ? " repetitive" : " random"));
            const auto input = repetitive ? RepetitiveBytes(size, size) : RandomBytes(size, size);
            const Block block = CompressAll(input);
            ASSERT_EQ(block.stored.size(), block.head.m_StoredSize);
            EXPECT_EQ(block.head.m_OriginalSize, size);
            EXPECT_EQ(block.head.m_CRC, V_Checksum::ComputeCRC(input.data(), size));
            // The halving is asked for from 4096 bytes up. A one-byte input could not meet it:
            // size / 2 is 0 there.
            if (repetitive && size >= 4096)
            {
                EXPECT_LT(block.head.m_StoredSize, size / 2);
            }
            std::vector<uint8_t> output;
            ASSERT_EQ(Expand(block, output), size);
            EXPECT_EQ(output, input);
            // A raw block has a stored size equal to the input's and holds no stream to compare,
            // so this check is for blocks that shrank.
            if (block.head.m_StoredSize < size)
            {
                // Imploded on several threads when it has several segments, to the one-thread stream's bytes.
                std::vector<uint8_t> oneThread(size);
                uint32_t oneThreadSize = 0;
                ASSERT_TRUE(PkImplodeBuffer(input.data(), size, oneThread.data(), size, &oneThreadSize));
                oneThread.resize(oneThreadSize);
                EXPECT_EQ(block.stored, oneThread);
            }
        }
    }
}

TEST(V_Compress, EmptyInputStoresNothing)
{
    uint8_t in = 0, out = 0;
    V_CompressHeader head{7, 7, 7};
    // An empty input gives the same 0 as a refusal, so a caller that must tell them apart has to
    // look at the size it passed in.
    EXPECT_EQ(V_Compress::Compress(&in, 0, &out, 1, head), 0u);
    EXPECT_EQ(V_Compress::Decompress(&in, 1, &out, 1, V_CompressHeader{}), 0u);
}

TEST(V_Compress, HundredEqualBytesAreStoredImploded)
{
    const std::vector<uint8_t> input(100, 'x');
    const Block block = CompressAll(input);
    // A raw copy would take exactly 100 bytes, so anything below proves that the imploded form was
    // kept.
    EXPECT_LT(block.head.m_StoredSize, 100u);
    EXPECT_EQ(block.head.m_OriginalSize, 100u);
    std::vector<uint8_t> output;
    ASSERT_EQ(Expand(block, output), 100u);
    EXPECT_EQ(output, input);
}

TEST(V_Compress, BlockThatDoesNotShrinkIsStoredRawAndChecked)
{
    for (uint32_t size : {1u, 5u, 64u, 4096u})
    {
        const auto input = RandomBytes(size, 99 + size);
        const Block block = CompressAll(input);
        // Noise has no repeats to shorten, so the stored bytes are the input itself and both sizes
        // in the head are equal.
        EXPECT_EQ(block.head.m_StoredSize, size);
        EXPECT_EQ(block.stored, input);
        std::vector<uint8_t> output;
        ASSERT_EQ(Expand(block, output), size);

        // Even with room to spare, a larger imploded form is not kept.
        std::vector<uint8_t> roomy(size * 2 + 64);
        V_CompressHeader head;
        EXPECT_EQ(V_Compress::Compress(input.data(), size, roomy.data(), static_cast<uint32_t>(roomy.size()), head),
                  size);
        EXPECT_EQ(head.m_StoredSize, size);

        Block flipped = block;
        // Flips a single bit in the middle; for the one-byte block, size / 2 is 0 and still a
        // valid index. A raw copy has no codes that could break, so the CRC has to catch this.
        flipped.stored[size / 2] ^= 0x01;
        EXPECT_EQ(Expand(flipped, output), 0u) << "raw copy with a wrong CRC";
    }
}

TEST(V_Compress, AnyFlippedStoredByteIsRefused)
{
    const auto input = RepetitiveBytes(5000, 3);
    const Block block = CompressAll(input);
    // Makes sure that the block is imploded; with a raw one the loop would merely repeat the
    // raw-copy check above.
    ASSERT_LT(block.head.m_StoredSize, 5000u);
    std::vector<uint8_t> output;
    // Inverts one byte at a time on a fresh copy, so the flips do not add up and the start, the
    // codes and the end of the stream are each tried alone.
    for (uint32_t i = 0; i < block.stored.size(); ++i)
    {
        Block flipped = block;
        flipped.stored[i] ^= 0xFF;
        ASSERT_EQ(Expand(flipped, output), 0u) << "byte " << i;
    }
}

TEST(V_Compress, HeadsThatDoNotMatchTheBytesAreRefused)
{
    const auto input = RepetitiveBytes(2000, 5);
    const Block block = CompressAll(input);
    std::vector<uint8_t> output(4000);
    // One Decompress call: the head it is given, how many stored bytes it may read and how much
    // room the output has.
    struct Case
    {
        const char* what;
        V_CompressHeader head;
        uint32_t available;
        uint32_t capacity;
    };
    const V_CompressHeader good = block.head;
    const uint32_t n = good.m_StoredSize;
    // Each row spoils one value and keeps the others right, so the refusal can be put down to that
    // value. n - 1 occurs twice: once as the bytes available under a good head, once as the head's
    // stored size while all n bytes are there.
    const Case cases[] = {
        {"original size beyond the output", good, n, 1999},
        {"fewer bytes than stored", good, n - 1, 4000},
        {"zero stored size", {0, 2000, good.m_CRC}, n, 4000},
        {"zero original size", {n, 0, good.m_CRC}, n, 4000},
        {"original size too large", {n, 2001, good.m_CRC}, n, 4000},
        {"original size too small", {n, 1999, good.m_CRC}, n, 4000},
        {"stored size cuts the stream", {n - 1, 2000, good.m_CRC}, n, 4000},
        {"wrong CRC", {n, 2000, good.m_CRC ^ 1}, n, 4000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(V_Compress::Decompress(block.stored.data(), c.available, output.data(), c.capacity, c.head), 0u)
            << c.what;

    // Bytes after the block do not disturb it.
    std::vector<uint8_t> followed = block.stored;
    // Here n + 100 bytes are available, so the stored size in the head must decide where the block
    // ends, not the length passed in.
    followed.insert(followed.end(), 100, 0xEE);
    EXPECT_EQ(
        V_Compress::Decompress(followed.data(), static_cast<uint32_t>(followed.size()), output.data(), 4000, good),
        2000u);
}

TEST(V_Compress, BadArgumentsAnswerZero)
{
    std::vector<uint8_t> buffer(64, 'a');
    std::vector<uint8_t> out(64);
    V_CompressHeader head;
    EXPECT_EQ(V_Compress::Compress(nullptr, 64, out.data(), 64, head), 0u);
    EXPECT_EQ(V_Compress::Compress(buffer.data(), 64, nullptr, 64, head), 0u);
    // One byte short of the input is refused, although 64 equal letters are easy to shorten: the
    // room must be enough for a raw copy whatever the data.
    EXPECT_EQ(V_Compress::Compress(buffer.data(), 64, out.data(), 63, head), 0u);
    // The input covers bytes 0 to 31 and the output bytes 16 to 63, so they share 16 to 31. The
    // room itself would do, which leaves the overlap as the reason for the 0.
    EXPECT_EQ(V_Compress::Compress(buffer.data(), 32, buffer.data() + 16, 48, head), 0u) << "overlapping";
    EXPECT_EQ(V_Compress::CompressRaw(buffer.data(), 64, buffer.data(), 64), 0u);
}

TEST(V_Compress, RawFormsExpandTheLibraryStream)
{
    // "AIAIAIAIAIAIA" in binary mode with a 1024-byte dictionary.
    const uint8_t stream[] = {0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f};
    char out[32] = {};
    // No head goes with a raw stream, so its own end code must stop the expansion. The answer
    // counts the bytes written, 13 of the 32 on offer.
    EXPECT_EQ(V_Compress::DecompressRaw(stream, sizeof(stream), out, sizeof(out)), 13u);
    EXPECT_EQ(std::memcmp(out, "AIAIAIAIAIAIA", 13), 0);
    EXPECT_EQ(V_Compress::DecompressRaw(stream, sizeof(stream), out, 12), 0u) << "output too small";

    const auto input = RepetitiveBytes(10000, 8);
    std::vector<uint8_t> packed(20000), unpacked(10000);
    const uint32_t size = V_Compress::CompressRaw(input.data(), 10000, packed.data(), 20000);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(V_Compress::DecompressRaw(packed.data(), size, unpacked.data(), 10000), 10000u);
    EXPECT_EQ(unpacked, input);
    EXPECT_EQ(V_Compress::CompressRaw(input.data(), 10000, packed.data(), 10), 0u) << "no raw fallback";
    EXPECT_EQ(V_Compress::GetWorkBufferSize(), 36320u);
}
