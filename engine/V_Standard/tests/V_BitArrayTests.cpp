/*
 * Checks a bit array that keeps a running count of its set bits. Small arrays are built from lists
 * and read back as lists, so that edits such as insert, remove, swap and resize can be compared at
 * a glance, nearly always together with the count. The remaining tests pin the stored record,
 * which is the set count, the bit count and then the 32-bit words, both in memory and in files.
 * Reading takes the count from the bits rather than from the record, and a refused record leaves
 * the array empty.
 */
#include "V_Standard/containers/V_BitArray.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The first list entry becomes bit 0. Cleared bits are written too, so the result does not depend
// on what Create leaves in the words.
V_BitArray FromBits(std::initializer_list<int> bits)
{
    V_BitArray array;
    array.Create(static_cast<uint32_t>(bits.size()));
    uint32_t i = 0;
    for (int bit : bits)
        array.SetBit(i++, bit != 0);
    return array;
}

// Gives one int per bit, so that a failed comparison prints the whole array.
std::vector<int> Bits(const V_BitArray& array)
{
    std::vector<int> bits;
    for (uint32_t i = 0; i < array.GetNumBits(); ++i)
        bits.push_back(array.IsBitSet(i) ? 1 : 0);
    return bits;
}

// Sizes the buffer with GetRecordSize and checks that WriteToMemory reports exactly that many
// bytes, so each caller tests the two against each other.
std::vector<uint8_t> Record(const V_BitArray& array)
{
    std::vector<uint8_t> bytes(array.GetRecordSize());
    uint32_t written = 0;
    EXPECT_TRUE(array.WriteToMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), written));
    EXPECT_EQ(written, bytes.size());
    return bytes;
}

// Stores the low byte first: 0x01020304 becomes 04 03 02 01. The caller must leave four bytes of
// room from the given position, as nothing here checks it.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
} // namespace

TEST(V_BitArray, UpTo32BitsLiveInTheObjectAndMoreOnTheHeap)
{
    struct Case
    {
        uint32_t bits, memory, record;
    };
    // Memory stays at 12 bytes up to 32 bits, then adds 4 per word: 33 bits need two words, 12 + 8
    // = 20. A record is 8 bytes of header plus 4 per word, so 65 bits take 8 + 12 = 20.
    const Case cases[] = {{0, 12, 8}, {1, 12, 12}, {32, 12, 12}, {33, 20, 16}, {64, 20, 16}, {65, 24, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        V_BitArray array;
        array.Create(c.bits);
        EXPECT_EQ(array.GetMemoryUsage(), c.memory);
        EXPECT_EQ(array.GetRecordSize(), c.record);
    }
}

TEST(V_BitArray, SetCountFollowsEverySingleBitChange)
{
    V_BitArray array;
    array.Create(40);
    array.SetBit(35, true);
    // Setting a set bit again, like clearing a cleared one below, must not move the count.
    array.SetBit(35, true);
    EXPECT_EQ(array.GetNumSet(), 1u);
    array.SetBit(3, true);
    array.ClearBit(35);
    array.ClearBit(35);
    EXPECT_EQ(array.GetNumSet(), 1u);
    // Bit 3 is set and bit 39 is not, so the swap moves one set bit into the second word and
    // leaves the count at 1.
    array.SwapBits(3, 39);
    EXPECT_EQ(Bits(array)[39], 1);
    EXPECT_EQ(Bits(array)[3], 0);
    array.Invert();
    // One of 40 bits was set, so 39 are now; the 24 spare bits of the second word must not be
    // counted.
    EXPECT_EQ(array.GetNumSet(), 39u);
    array.ClearAll();
    EXPECT_EQ(array.GetNumSet(), 0u);

    // The expected assertion is announced before the call that raises it. Index 40 is the first
    // one past the end, and the call must change nothing.
    VorneTest::ExpectAssertion(u"bitIndex < m_NumBits");
    array.SetBit(40, true);
    EXPECT_EQ(array.GetNumSet(), 0u);
}

TEST(V_BitArray, ResizeAddsSetOrClearedBits)
{
    for (bool clear : {false, true})
    {
        SCOPED_TRACE(clear);
        V_BitArray array;
        array.Create(10);
        array.SetBit(2, true);
        array.Resize(40, clear);
        EXPECT_EQ(array.GetNumBits(), 40u);
        // Bit 2 stays set in both cases. Without clearing, the 30 new bits are set as well, which
        // makes 31. Growing from 10 to 40 bits also moves the words from the object to the heap.
        EXPECT_EQ(array.GetNumSet(), clear ? 1u : 31u);
        EXPECT_TRUE(array.IsBitSet(2));
        for (uint32_t i = 10; i < 40; ++i)
            ASSERT_EQ(array.IsBitSet(i), !clear) << i;
    }
    V_BitArray empty;
    empty.Resize(5, true);
    EXPECT_EQ(empty.GetNumBits(), 5u);
    EXPECT_EQ(empty.GetNumSet(), 0u);
}

TEST(V_BitArray, InsertAndRemoveShiftTheFollowingBits)
{
    V_BitArray array = FromBits({1, 0, 1});
    array.InsertBit(0, false);
    EXPECT_EQ(Bits(array), (std::vector<int>{0, 1, 0, 1}));
    // An index equal to the bit count is allowed and appends.
    array.InsertBit(4, true);
    EXPECT_EQ(Bits(array), (std::vector<int>{0, 1, 0, 1, 1}));
    // The removed bit was set, so the count drops from 3 to 2 while the later bits move down by
    // one.
    array.RemoveBit(1);
    EXPECT_EQ(Bits(array), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(array.GetNumSet(), 2u);

    V_BitArray one = FromBits({1});
    one.RemoveBit(0);
    EXPECT_EQ(one.GetNumBits(), 0u);
    EXPECT_EQ(one.GetNumSet(), 0u);
}

TEST(V_BitArray, SetAllFillsTheWholeWord)
{
    V_BitArray array;
    array.Create(5);
    array.SetAll();
    EXPECT_EQ(array.GetNumSet(), 5u);
    const std::vector<uint8_t> record = Record(array);
    // Set count 5, bit count 5, then the word. All 32 of its bits are ones, although the count
    // covers only the five in use.
    EXPECT_EQ(record, (std::vector<uint8_t>{5, 0, 0, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(V_BitArray, AssignmentBetweenHeapAndObjectStorage)
{
    V_BitArray big;
    big.Create(100);
    big.SetBit(99, true);
    V_BitArray small = FromBits({1, 1, 0});
    big = small;
    EXPECT_EQ(Bits(big), (std::vector<int>{1, 1, 0}));
    // Back to the size of an array without a heap block, although this one held 100 bits before.
    EXPECT_EQ(big.GetMemoryUsage(), 12u);
    small = V_BitArray(FromBits({0, 1}));
    EXPECT_EQ(Bits(small), (std::vector<int>{0, 1}));

    V_BitArray wide;
    wide.Create(70);
    wide.SetBit(69, true);
    // The opposite direction: a target that kept its bits in the object takes over 70 bits, which
    // need the heap.
    small = wide;
    EXPECT_EQ(small.GetNumBits(), 70u);
    EXPECT_TRUE(small.IsBitSet(69));
    EXPECT_EQ(small.GetNumSet(), 1u);
}

TEST(V_BitArray, AndKeepsBitsSetInBothEvenIntoAnOperand)
{
    V_BitArray a = FromBits({1, 1, 0, 1});
    const V_BitArray b = FromBits({1, 0, 0, 1});
    // The result is also the left operand, so the outcome must not depend on words already
    // overwritten.
    a.And(a, b);
    EXPECT_EQ(Bits(a), (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(a.GetNumSet(), 2u);

    V_BitArray c = FromBits({1, 1});
    VorneTest::ExpectAssertion(u"lValue.m_NumBits == rValue.m_NumBits");
    // Four bits against one: after the assertion the target has no bits set, though it held two
    // before.
    c.And(b, FromBits({1}));
    EXPECT_EQ(c.GetNumSet(), 0u);
}

TEST(V_BitArray, CopyBitsCopiesOnlyTheCommonPart)
{
    V_BitArray target;
    target.Create(3);
    target.CopyBits(FromBits({1, 0, 1, 1, 1}));
    // The target keeps its own length of 3, and the count covers only the bits that were copied.
    EXPECT_EQ(Bits(target), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(target.GetNumSet(), 2u);
}

// Whole words read and written at once: the set count follows, the bits past the array in its last word count for
// nothing, and a word past the array reads 0 and is not written.
TEST(V_BitArray, WholeWordsKeepTheSetCountAndEqualityIgnoresTheLastWordsSpareBits)
{
    V_BitArray bits;
    bits.Create(40);
    bits.SetWord(0, 0xF0F0F0F0u);
    // Four of the eight hex digits are F, with four bits each.
    EXPECT_EQ(bits.GetNumSet(), 16u);
    bits.SetWord(1, 0xFFFFFF01u); // bits 32 to 39: only 0x01 of them lie in the array
    EXPECT_EQ(bits.GetNumSet(), 17u);
    EXPECT_TRUE(bits.IsBitSet(32));
    EXPECT_FALSE(bits.IsBitSet(33));
    bits.SetWord(0, 0x0000000Fu);
    // Replacing word 0 takes its 16 old bits off the count and adds 4 new ones; bit 32 in word 1
    // makes 5.
    EXPECT_EQ(bits.GetNumSet(), 5u);
    EXPECT_EQ(bits.GetWord(0), 0x0000000Fu);
    bits.SetWord(2, 0xFFFFFFFFu);
    EXPECT_EQ(bits.GetWord(2), 0u);
    EXPECT_EQ(bits.GetNumSet(), 5u);

    V_BitArray same;
    same.Create(40);
    same.SetWord(0, 0x0000000Fu);
    same.SetWord(1, 0x00000001u);
    EXPECT_TRUE(bits == same) << "the spare bits of the last word differ";
    same.SetBit(39, true);
    EXPECT_FALSE(bits == same);
    same.SetBit(39, false);
    V_BitArray longer;
    longer.Create(41);
    // The same words in an array one bit longer: a different bit count alone makes arrays unequal.
    longer.SetWord(0, 0x0000000Fu);
    longer.SetWord(1, 0x00000001u);
    EXPECT_FALSE(bits == longer);
}

TEST(V_BitArray, RecordOf33BitsIs16BytesAndRoundTrips)
{
    V_BitArray array;
    array.Create(33);
    array.SetBit(0, true);
    array.SetBit(31, true);
    array.SetBit(32, true);
    const std::vector<uint8_t> record = Record(array);
    ASSERT_EQ(record.size(), 16u);
    // Bits 0 and 31 make the first word 0x80000001, stored low byte first, and bit 32 is the
    // lowest bit of the second word.
    EXPECT_EQ(record, (std::vector<uint8_t>{3, 0, 0, 0, 33, 0, 0, 0, 0x01, 0, 0, 0x80, 0x01, 0, 0, 0}));

    V_BitArray read;
    uint32_t used = 0;
    ASSERT_TRUE(read.ReadFromMemory(record.data(), static_cast<uint32_t>(record.size()), used));
    EXPECT_EQ(used, 16u);
    EXPECT_EQ(Bits(read), Bits(array));
    EXPECT_EQ(read.GetNumSet(), 3u);
}

TEST(V_BitArray, WritingNeedsRoomForTheWholeRecord)
{
    V_BitArray array;
    array.Create(33);
    std::vector<uint8_t> bytes(15);
    uint32_t written = 99;
    // A null buffer leaves the written count as it was, whereas a buffer one byte too small sets
    // it to 0.
    EXPECT_FALSE(array.WriteToMemory(nullptr, 16, written));
    EXPECT_EQ(written, 99u);
    EXPECT_FALSE(array.WriteToMemory(bytes.data(), 15, written));
    EXPECT_EQ(written, 0u);
}

TEST(V_BitArray, RecordsThatDoNotHoldTheirWordsAreRefused)
{
    struct Case
    {
        const char* name;
        uint32_t numBits;
        uint32_t size;
    };
    // The huge count guards the rounding up to words: 0xFFFFFFFF + 31 wraps to 30 in 32 bits,
    // which would come out as 0 words and seem to fit. The 8-byte case is refused here, although
    // reading from a file accepts an empty array's bare header.
    const Case cases[] = {
        {"33 bits cut to 15 bytes", 33, 15},
        {"33 bits cut to 12 bytes", 33, 12},
        {"a bit count far beyond the bytes", 0xFFFFFFFFu, 64},
        {"an empty record in fewer than 12 bytes", 0, 8},
        {"header cut", 1, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // At least 8 bytes exist, so both header fields can be written even when the reader is
        // told of only 7.
        std::vector<uint8_t> bytes(c.size < 8 ? 8 : c.size + 0u, 0xAB);
        PutU32(bytes, 0, 1);
        PutU32(bytes, 4, c.numBits);
        // Starts with two set bits, so that the zero counts below show that a refused record
        // empties the array.
        V_BitArray array = FromBits({1, 1});
        uint32_t used = 99;
        EXPECT_FALSE(array.ReadFromMemory(bytes.data(), c.size, used));
        EXPECT_EQ(used, 0u);
        EXPECT_EQ(array.GetNumBits(), 0u);
        EXPECT_EQ(array.GetNumSet(), 0u);
    }
}

TEST(V_BitArray, StoredSetCountIsRecomputedFromTheBits)
{
    // Claims 30 bits set; holds bits 0 and 4 in 5 bits, with garbage in the unused high bits.
    std::vector<uint8_t> bytes(12);
    PutU32(bytes, 0, 30);
    PutU32(bytes, 4, 5);
    PutU32(bytes, 8, 0xFFFFFF11u);
    V_BitArray array;
    uint32_t used = 0;
    ASSERT_TRUE(array.ReadFromMemory(bytes.data(), 12, used));
    EXPECT_EQ(array.GetNumSet(), 2u);
    // Clearing the two real bits brings the count to 0, which it could not do starting from the
    // claimed 30.
    array.ClearBit(0);
    array.ClearBit(4);
    EXPECT_EQ(array.GetNumSet(), 0u);

    // Every word all ones, claimed none set: the count is the bits in use, whole words counted alone or in pairs.
    for (const uint32_t numBits : {33u, 64u, 69u, 96u, 127u, 128u, 1000u})
    {
        // Rounds up to whole words: 33 bits take 2, 64 take 2 and 69 take 3.
        const uint32_t words = (numBits + 31) / 32;
        std::vector<uint8_t> ones(8 + 4 * words, 0xFF);
        PutU32(ones, 0, 0);
        PutU32(ones, 4, numBits);
        V_File input;
        ASSERT_TRUE(input.OpenMemoryBytes(ones.data(), static_cast<uint32_t>(ones.size()), u"ones.bin"));
        V_BitArray read;
        ASSERT_TRUE(read.ReadFromFile(input));
        EXPECT_EQ(read.GetNumSet(), numBits) << numBits;
    }
}

TEST(V_BitArray, FileRecordRoundTripsAndAFileThatEndsEarlyIsRefused)
{
    Win32TestFolder folder;
    V_BitArray array;
    array.Create(33);
    array.SetBit(32, true);
    V_BitArray empty;
    {
        V_File file;
        ASSERT_TRUE(file.OpenForWrite(folder.Path(u"bits.bin").c_str()));
        ASSERT_TRUE(array.WriteToFile(file));
        ASSERT_TRUE(empty.WriteToFile(file));
        ASSERT_TRUE(file.Close());
    }
    // The 33-bit record has an 8-byte header and two words; the empty array adds only a header.
    EXPECT_EQ(V_File::GetFileSize(folder.Path(u"bits.bin").c_str()), 16u + 8u);

    V_File file;
    ASSERT_TRUE(file.OpenForRead(folder.Path(u"bits.bin").c_str()));
    V_BitArray read = FromBits({1});
    ASSERT_TRUE(read.ReadFromFile(file));
    EXPECT_EQ(Bits(read), Bits(array));
    EXPECT_EQ(read.GetNumSet(), 1u);
    ASSERT_TRUE(read.ReadFromFile(file)) << "an empty array's record is its eight-byte header";
    EXPECT_EQ(read.GetNumBits(), 0u);
    // Both records have been consumed, so a third read meets the end of the file.
    EXPECT_FALSE(read.ReadFromFile(file));
    file.Close();

    struct Case
    {
        const char* name;
        uint32_t numBits;
        uint32_t wordBytes;
    };
    for (const Case& c : {Case{"33 bits with one word", 33, 4}, Case{"a count far beyond the file", 0xFFFFFFF0u, 8},
                          Case{"a header cut short", 0, 0}})
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(8 + c.wordBytes, 0xFF);
        PutU32(bytes, 4, c.numBits);
        // A bit count of 0 marks the case whose header itself is cut, to 6 of its 8 bytes.
        if (c.numBits == 0)
            bytes.resize(6);
        V_File cut;
        ASSERT_TRUE(cut.OpenForWrite(folder.Path(u"cut.bin").c_str()));
        ASSERT_TRUE(cut.Write(bytes.data(), 1, static_cast<uint32_t>(bytes.size())));
        ASSERT_TRUE(cut.Close());
        ASSERT_TRUE(cut.OpenForRead(folder.Path(u"cut.bin").c_str()));
        V_BitArray target = FromBits({1, 1});
        EXPECT_FALSE(target.ReadFromFile(cut));
        EXPECT_EQ(target.GetNumBits(), 0u);
        EXPECT_EQ(target.GetNumSet(), 0u);
        cut.Close();
    }
}

// A map's words go to a file in one block and come back in one: the bytes are the memory record's, and the set
// count is the bits', for a count that is not a whole number of words.
TEST(V_BitArray, LargeArraysWriteTheirMemoryRecordToFiles)
{
    V_BitArray array;
    array.Create(1000);
    uint32_t set = 0;
    // The multiplication wraps in 32 bits and scatters the set bits unevenly. Bits 991 to 999 are
    // always set, so the partly used last word, which starts at bit 992, is full up to the array's
    // end. The expected count is kept apart from the array's own.
    for (uint32_t i = 0; i < 1000; ++i)
        if ((i * 2654435761u) % 7 < 3 || i > 990)
        {
            array.SetBit(i, true);
            ++set;
        }
    std::vector<uint8_t> record(array.GetRecordSize());
    uint32_t written = 0;
    ASSERT_TRUE(array.WriteToMemory(record.data(), static_cast<uint32_t>(record.size()), written));

    V_File output;
    ASSERT_TRUE(output.OpenMemoryForWrite(u"bits.bin"));
    ASSERT_TRUE(array.WriteToFile(output));
    uint32_t size = 0;
    ASSERT_TRUE(output.GetSize(size));
    // Must stop the test on a mismatch, since the comparison below reads as many bytes from the
    // file as the record has.
    ASSERT_EQ(size, record.size());
    EXPECT_TRUE(std::equal(record.begin(), record.end(), output.GetMemoryData()));

    V_File input;
    ASSERT_TRUE(input.OpenMemoryBytes(record.data(), static_cast<uint32_t>(record.size()), u"bits.bin"));
    V_BitArray read;
    ASSERT_TRUE(read.ReadFromFile(input));
    EXPECT_EQ(Bits(read), Bits(array));
    EXPECT_EQ(read.GetNumSet(), set);
}
