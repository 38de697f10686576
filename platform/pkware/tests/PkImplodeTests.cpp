/*
 * Checks compression by expanding its output again, by bounding its size, and by comparing the
 * ways of producing a stream. MakeData supplies repeatable input, Implode and Explode wrap the
 * one-shot calls, and Collected with ReadSome and WriteSome drives the callback form. The plain
 * buffer result serves as the reference: short reads and segments packed on separate threads must
 * give the same bytes. The join step is also tested alone, with segments of random bits.
 */
#include "pkware/PkWare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The numeric value appears in failure messages, so reordering changes what they show.
enum class Kind
{
    Random,
    Repetitive,
    Text,
    Run, // one byte throughout: every match could run on across a segment bound
};

// The same kind, size and seed give the same bytes on any platform, because the sequence of
// std::mt19937 is fixed by the standard.
std::string MakeData(Kind kind, size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::string data(size, '\0');
    switch (kind)
    {
    case Kind::Random:
        for (char& c : data)
            c = static_cast<char>(rng());
        break;
    case Kind::Repetitive:
        // Runs and short repeated records with an occasional changed byte.
        for (size_t i = 0; i < size; ++i)
            data[i] = (i / 4096) % 2 ? static_cast<char>(0x55) : static_cast<char>("RECORD\x01\x02"[i % 8]);
        // About one byte in 500 is overwritten. Below 500 bytes the loop does not run, so the
        // remainder by size is never taken with size 0.
        for (size_t i = 0; i < size / 500; ++i)
            data[rng() % size] = static_cast<char>(rng());
        break;
    case Kind::Text:
    {
        // The 12 in the draw below must match the number of words here.
        static const char* const words[] = {"terrain ", "water ", "the ", "of ", "archive ", "block ", "level ",
                                            "editor\n", "and ", "texture ", "model ", "a "};
        std::string text;
        while (text.size() < size)
            text += words[rng() % 12];
        // Cuts the last word wherever the size falls; size 0 gives an empty string.
        data = text.substr(0, size);
        break;
    }
    case Kind::Run:
        data.assign(size, 'r');
        break;
    }
    return data;
}

// Packs in one call. The check is an EXPECT because gtest's fatal assertions cannot be used in a
// function that returns a value.
std::string Implode(const std::string& data, unsigned int dictSize)
{
    // Input as literals costs nine bits a byte, hence the added eighth; the 64 covers header, end
    // code and rounding. For 1000 bytes that is 1189.
    std::vector<char> packed(data.size() + data.size() / 8 + 64);
    uint32_t size = 0;
    EXPECT_TRUE(PkImplodeBuffer(data.data(), static_cast<uint32_t>(data.size()), packed.data(),
                                static_cast<uint32_t>(packed.size()), &size, dictSize));
    return std::string(packed.data(), size);
}

// The callers pass the original size as capacity, so success also shows that expansion needs no
// spare room. On failure data is left empty.
bool Explode(const std::string& packed, std::string& data, size_t capacity)
{
    data.assign(capacity, '\0');
    uint32_t size = 0;
    const bool ok = PkExplodeBuffer(packed.data(), static_cast<uint32_t>(packed.size()), data.data(),
                                    static_cast<uint32_t>(capacity), &size);
    data.resize(ok ? size : 0);
    return ok;
}

// Input, position and output of one callback run; a second run needs a new object.
struct Collected
{
    Collected(std::string data, size_t readChunk) : input(std::move(data)), chunk(readChunk) {}

    std::string input;
    size_t pos = 0;
    // Upper limit on what one read returns. It has to be above 0, or the first read would look
    // like the end of input.
    size_t chunk;
    std::string output;
};

unsigned int ReadSome(char* buf, unsigned int* size, void* param)
{
    auto& c = *static_cast<Collected*>(param);
    // Once the input is used up the last term is 0, and so is the returned count, which signals
    // the end.
    const size_t given = std::min({size_t(*size), c.chunk, c.input.size() - c.pos});
    c.input.copy(buf, given, c.pos);
    c.pos += given;
    return static_cast<unsigned int>(given);
}

void WriteSome(char* buf, unsigned int* size, void* param)
{
    static_cast<Collected*>(param)->output.append(buf, *size);
}
} // namespace

TEST(PkImplode, RoundTripsEveryKindSizeAndDictionary)
{
    const size_t sizes[] = {0, 1, 2, 3, 17, 1000, 4097, 70001, 1u << 20};
    for (Kind kind : {Kind::Random, Kind::Repetitive, Kind::Text})
        for (size_t size : sizes)
            for (unsigned int dict : {1024u, 2048u, 4096u})
            {
                const std::string data = MakeData(kind, size, static_cast<uint32_t>(size));
                const std::string packed = Implode(data, dict);
                // Even empty input has two header bytes and a 16-bit end code.
                ASSERT_GE(packed.size(), 4u);
                EXPECT_EQ(packed[0], 0);
                // The header stores the dictionary size as a power of two less 6: 1024 = 2^10
                // gives 4 and 4096 = 2^12 gives 6.
                EXPECT_EQ(packed[1], dict == 1024 ? 4 : dict == 2048 ? 5 : 6);
                std::string back;
                ASSERT_TRUE(Explode(packed, back, size)) << int(kind) << " " << size << " " << dict;
                EXPECT_TRUE(back == data) << int(kind) << " " << size << " " << dict;
            }
}

TEST(PkImplode, CompressesRepetitiveDataWell)
{
    const struct
    {
        Kind kind;
        // Packed size divided by input size must stay below this.
        double maxRatio;
    } cases[] = {
        {Kind::Repetitive, 0.02},
        {Kind::Text, 0.25},
        {Kind::Random, 1.13}, // nine bits a byte at worst
    };
    for (const auto& c : cases)
    {
        const std::string data = MakeData(c.kind, 1u << 20, 7);
        const double ratio = double(Implode(data, 1024).size()) / data.size();
        EXPECT_LT(ratio, c.maxRatio) << int(c.kind);
    }
    // Pairs of up to 518 bytes at distance 1 cost 22 bits each. About 2025 of them cover the
    // 1048576 bytes in some 5570 bytes, so the bound holds only if nearly every match is close to
    // full length.
    EXPECT_LT(Implode(std::string(1u << 20, 'z'), 1024).size(), 6000u);
}

TEST(PkImplode, LargerDictionaryReachesFartherRepeats)
{
    // A random block repeated 3000 bytes later: only the 4096-byte dictionary can point back that far.
    const std::string block = MakeData(Kind::Random, 3000, 99);
    const std::string data = block + block;
    const size_t small = Implode(data, 1024).size();
    const size_t large = Implode(data, 4096).size();
    // Without a usable repeat, 6000 random bytes cost about 6750 as literals.
    EXPECT_GT(small, 6000u);
    // The first block costs about 3375 bytes as literals; the second shrinks to a handful of long
    // pairs.
    EXPECT_LT(large, 3500u);
    std::string back;
    ASSERT_TRUE(Explode(Implode(data, 4096), back, data.size()));
    EXPECT_EQ(back, data);
}

TEST(PkImplode, ShortReadsGiveTheSameStream)
{
    const std::string data = MakeData(Kind::Text, 50000, 3);
    const std::string whole = Implode(data, 2048);
    // The last size exceeds the input, so a single read delivers it whole; the first feeds one
    // byte per call.
    for (size_t chunk : {size_t(1), size_t(5), size_t(4096), size_t(100000)})
    {
        Collected c(data, chunk);
        std::vector<char> work(CMP_BUFFER_SIZE + 3);
        // implode takes type and dictionary size by pointer, so each run gets its own variables.
        unsigned int type = CMP_BINARY;
        unsigned int dict = 2048;
        // An odd address: the work buffer needs no alignment.
        ASSERT_EQ(implode(ReadSome, WriteSome, work.data() + 3, &c, &type, &dict), CMP_NO_ERROR);
        EXPECT_TRUE(c.output == whole) << chunk;
    }
}

TEST(PkImplode, RefusesWhatItCannotWrite)
{
    const struct
    {
        unsigned int type;
        unsigned int dict;
        unsigned int result;
    } cases[] = {
        {CMP_ASCII, 1024, CMP_INVALID_MODE},   {7, 1024, CMP_INVALID_MODE},
        {CMP_BINARY, 0, CMP_INVALID_DICTSIZE}, {CMP_BINARY, 512, CMP_INVALID_DICTSIZE},
        {CMP_BINARY, 1000, CMP_INVALID_DICTSIZE}, {CMP_BINARY, 8192, CMP_INVALID_DICTSIZE},
    };
    std::vector<char> work(CMP_BUFFER_SIZE);
    for (const auto& c : cases)
    {
        Collected io("abc", 16);
        unsigned int type = c.type;
        unsigned int dict = c.dict;
        EXPECT_EQ(implode(ReadSome, WriteSome, work.data(), &io, &type, &dict), c.result) << c.type << " " << c.dict;
        // Refusal has to come before anything is written, the header included.
        EXPECT_TRUE(io.output.empty());
    }
    Collected io("abc", 16);
    // Valid settings here, so the abort is due to the missing callback or work buffer.
    unsigned int type = CMP_BINARY;
    unsigned int dict = 1024;
    EXPECT_EQ(implode(nullptr, WriteSome, work.data(), &io, &type, &dict), CMP_ABORT);
    EXPECT_EQ(implode(ReadSome, WriteSome, nullptr, &io, &type, &dict), CMP_ABORT);
}

TEST(PkImplode, BufferFormRefusesTooSmallOutput)
{
    const std::string data = MakeData(Kind::Random, 1000, 5);
    const std::string packed = Implode(data, 1024);
    std::vector<char> out(packed.size());
    uint32_t size = 0;
    // One byte less than the stream needs must fail, while the exact size succeeds and gives the
    // same bytes.
    EXPECT_FALSE(PkImplodeBuffer(data.data(), 1000, out.data(), static_cast<uint32_t>(packed.size() - 1), &size));
    ASSERT_TRUE(PkImplodeBuffer(data.data(), 1000, out.data(), static_cast<uint32_t>(packed.size()), &size));
    EXPECT_EQ(std::string(out.data(), size), packed);
}

namespace
{
// The segments of an input imploded on threads of their own, the last started first, and joined.
std::string ImplodeSegmentsOnThreads(const std::string& data, unsigned int dict)
{
    const uint32_t size = static_cast<uint32_t>(data.size());
    const uint32_t count = PkImplodeSegmentCount(size);
    // Sized before any thread starts and not resized while they run. Each thread writes just its
    // own elements, so no lock is needed.
    std::vector<PkImplodedSegment> segments(count);
    // Starts as a failure code, so a segment that was never processed is noticed.
    std::vector<unsigned int> results(count, CMP_ABORT);
    std::vector<std::thread> threads;
    // Counts down from count - 1 to 0 without an unsigned wrap inside the body. The lambda takes i
    // by value because the loop changes it while threads run; the rest is shared by reference.
    for (uint32_t i = count; i-- > 0;)
        threads.emplace_back([&, i] { results[i] = PkImplodeSegment(data.data(), size, i, dict, segments[i]); });
    // Results and segments may be read only after every thread has been joined.
    for (std::thread& thread : threads)
        thread.join();
    for (unsigned int result : results)
        EXPECT_EQ(result, CMP_NO_ERROR);
    std::vector<char> joined(data.size() + data.size() / 8 + 64);
    uint32_t joinedSize = 0;
    EXPECT_TRUE(PkJoinImplodedSegments(segments.data(), count, joined.data(), static_cast<uint32_t>(joined.size()),
                                       &joinedSize));
    return std::string(joined.data(), joinedSize);
}
} // namespace

TEST(PkImplodeSegments, InputsAroundSegmentBoundsExplodeBackAndJoinToTheSameBytesOnAnyThreads)
{
    constexpr uint32_t S = PK_IMPLODE_SEGMENT_SIZE;
    // Sizes just below, at and just above a bound, where an off-by-one in splitting would show.
    const uint32_t sizes[] = {0, 1, S - 1, S, S + 1, S + 2, 2 * S, 3 * S + 5};
    for (Kind kind : {Kind::Random, Kind::Repetitive, Kind::Text, Kind::Run})
        for (uint32_t size : sizes)
            for (unsigned int dict : {1024u, 4096u})
            {
                SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " size " << size << " dict " << dict);
                const std::string data = MakeData(kind, size, size + 11);
                const std::string packed = Implode(data, dict);
                std::string back;
                ASSERT_TRUE(Explode(packed, back, size));
                EXPECT_TRUE(back == data);
                EXPECT_TRUE(ImplodeSegmentsOnThreads(data, dict) == packed);
                // Rounds up, except that empty input still counts as one segment: S + 1 gives 2S /
                // S = 2, and 2 * S gives 2.
                EXPECT_EQ(PkImplodeSegmentCount(size), size <= S ? 1u : (size + S - 1) / S);
                if (size <= S)
                {
                    // One segment is the plain stream.
                    Collected c(data, size + 1);
                    std::vector<char> work(CMP_BUFFER_SIZE);
                    unsigned int type = CMP_BINARY;
                    ASSERT_EQ(implode(ReadSome, WriteSome, work.data(), &c, &type, &dict), CMP_NO_ERROR);
                    EXPECT_TRUE(c.output == packed);
                }
            }
    // A segment past the last, or a dictionary the format lacks, is refused.
    PkImplodedSegment segment;
    // Three bytes form one segment, so index 1 is already past the end.
    EXPECT_EQ(PkImplodeSegment("abc", 3, 1, 1024, segment), CMP_ABORT);
    EXPECT_EQ(PkImplodeSegment("abc", 3, 0, 1000, segment), CMP_INVALID_DICTSIZE);
}

TEST(PkImplodeSegments, JoinSplicesBitsAtEveryOffsetAndRefusesWhatDoesNotFit)
{
    // Segments of bit counts that start the next one at every offset within a byte, whole and partial words.
    const uint64_t bitCounts[] = {1, 7, 0, 8, 9, 13, 63, 64, 65, 130, 3, 200, 6}; // 569 bits: the last byte is part padding
    std::mt19937 rng(26);
    std::vector<PkImplodedSegment> segments;
    std::vector<bool> expected;
    for (uint64_t bits : bitCounts)
    {
        PkImplodedSegment segment;
        segment.bits = bits;
        // Rounded up to whole bytes: 9 bits take two, and an empty segment takes none.
        segment.bytes.assign((bits + 7) / 8, 0);
        for (uint64_t b = 0; b < bits; ++b)
        {
            const bool bit = rng() % 2 != 0;
            // Bits go in from the lowest up, so bit 8 of a segment is the lowest bit of its second
            // byte. expected keeps the same bits as one continuous sequence.
            segment.bytes[b / 8] |= static_cast<uint8_t>(bit << (b % 8));
            expected.push_back(bit);
        }
        segments.push_back(segment);
    }
    // 569 bits need (569 + 7) / 8 = 72 bytes, the last holding a single used bit.
    const uint32_t joinedBytes = static_cast<uint32_t>((expected.size() + 7) / 8);
    // The non-zero filler exposes both missing padding and writes beyond the stated capacity.
    std::vector<uint8_t> joined(joinedBytes + 16, 0xAA);
    uint32_t size = 0;
    ASSERT_TRUE(PkJoinImplodedSegments(segments.data(), static_cast<uint32_t>(segments.size()), joined.data(),
                                       joinedBytes, &size));
    ASSERT_EQ(size, joinedBytes);
    for (size_t b = 0; b < expected.size(); ++b)
        ASSERT_EQ(((joined[b / 8] >> (b % 8)) & 1) != 0, expected[b]) << "bit " << b;
    // The shift by 569 % 8 = 1 drops the one used bit, leaving just the padding.
    EXPECT_EQ(joined[joinedBytes - 1] >> (expected.size() % 8), 0) << "the last byte is padded with zeros";
    EXPECT_EQ(joined[joinedBytes], 0xAA) << "nothing written past the stream";

    EXPECT_FALSE(PkJoinImplodedSegments(segments.data(), static_cast<uint32_t>(segments.size()), joined.data(),
                                        joinedBytes - 1, &size));
    // This segment has 8 bits and one byte; a second byte contradicts its bit count. The next call
    // offers ample room, so only that mismatch can cause the refusal.
    segments[3].bytes.push_back(0); // more bytes than its bits take
    EXPECT_FALSE(PkJoinImplodedSegments(segments.data(), static_cast<uint32_t>(segments.size()), joined.data(),
                                        joinedBytes + 16, &size));
}
