/*
 * Checks that the expansion calls turn compressed streams back into known bytes and refuse
 * damaged, incomplete or oversized ones. Streams come from StreamBuilder where the exact codes
 * matter, from PkImplodeBuffer where realistic data matters, and in two tests from a fixed byte
 * string. For the callback forms a ChunkedInput travels as the user parameter: ReadChunk or
 * ViewChunk hands out its bytes in limited pieces and WriteAll gathers the output in the same
 * object. Its read position only moves forward, so each run needs a fresh one. The one-shot form
 * goes through Explode or straight to PkExplodeBuffer.
 */
#include "pkware/PkWare.h"
#include "pkware/PkWareFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Streams written by hand: fixed bits in stream order ("101"), and n-bit values least significant bit first.
class StreamBuilder
{
public:
    // The two header bytes are stored whole and unchecked, so tests can also build headers that
    // must be refused. The bit stream starts in a new byte after them.
    StreamBuilder(uint8_t mode, uint8_t dictCode) : m_Bytes{mode, dictCode} {}

    // Characters other than 0 and 1 are skipped, so spaces can separate the fields of a code: "1
    // 101 11" writes six bits.
    StreamBuilder& Bits(const char* inStreamOrder)
    {
        for (const char* p = inStreamOrder; *p != 0; ++p)
            if (*p == '0' || *p == '1')
                Put(*p == '1');
        return *this;
    }
    // Bits of value above count are dropped, which lets Pair pass a whole distance and have just
    // its low part written. A count of zero writes nothing.
    StreamBuilder& Value(unsigned value, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            Put((value >> i) & 1u);
        return *this;
    }
    // A literal takes nine bits: a 0 flag, then the byte.
    StreamBuilder& Literal(char c) { return Bits("0").Value(static_cast<uint8_t>(c), 8); }
    // A pair in the format's own codes; distance 1 is the byte just written.
    StreamBuilder& Pair(unsigned length, unsigned distance, unsigned dictBits)
    {
        using namespace PkWareFormat;
        // Finds the symbol whose range holds the length. The base is tested first because length 2
        // lies below the base of symbol 0, and the unsigned subtraction would wrap. The search has
        // no end test of its own, so the length must be one the tables cover. Length 519 would
        // write the same bits as End, so 518 is the longest usable pair.
        unsigned symbol = 0;
        while (!(length >= kLengthBase[symbol] && length - kLengthBase[symbol] < (1u << kLengthExtra[symbol])))
            ++symbol;
        Bits("1").Value(kLengthCodes[symbol].sent, kLengthCodes[symbol].bits);
        Value(length - kLengthBase[symbol], kLengthExtra[symbol]);
        // The distance less one is split into a coded high part and plain low bits. Distance 1024
        // with four low bits gives 1023 = 63 * 16 + 15, the last of the 64 distance symbols. A
        // length-2 pair has just two low bits, so it reaches back no farther than 64 * 4 = 256.
        const unsigned lowBits = length == 2 ? kPairLowBits : dictBits;
        const unsigned high = (distance - 1) >> lowBits;
        return Value(kDistanceCodes[high].sent, kDistanceCodes[high].bits).Value(distance - 1, lowBits);
    }
    // Length symbol 15 (code 1111111, sent inverted) with all eight extra bits set.
    StreamBuilder& End() { return Bits("1 0000000").Value(255, 8); }
    // Unused high bits of the last byte are zero, since Put opens each byte as zero.
    std::string Data() const { return std::string(m_Bytes.begin(), m_Bytes.end()); }

private:
    // Fills each byte from its lowest bit up: 1, 0, 1 into a new byte gives 0x05.
    void Put(bool bit)
    {
        if (m_Used == 0)
            m_Bytes.push_back(0);
        if (bit)
            m_Bytes.back() |= static_cast<uint8_t>(1u << m_Used);
        // Wrapping to 0 after the eighth bit makes the next call append a byte.
        m_Used = (m_Used + 1) & 7;
    }

    std::vector<uint8_t> m_Bytes;
    // Bits taken in the last byte; 0 means the next bit opens a new one.
    unsigned m_Used = 0;
};

// Outcome of a one-shot expansion, in the codes the callback forms use.
struct Exploded
{
    unsigned int result;
    std::string output;
};

// Expands from memory to memory. PkExplodeBuffer reports just success or failure, so any refusal,
// a bad header included, appears here as CMP_BAD_DATA.
Exploded Explode(const std::string& stream)
{
    // The 65536 bytes must hold the largest output a test expands this way; a longer one would
    // look like bad data.
    std::vector<char> out(1 << 16);
    uint32_t size = 0;
    Exploded e;
    e.result = PkExplodeBuffer(stream.data(), static_cast<uint32_t>(stream.size()), out.data(),
                               static_cast<uint32_t>(out.size()), &size)
                   ? CMP_NO_ERROR
                   : CMP_BAD_DATA;
    // The size is used after success alone, so a refused stream yields an empty string. Comparing
    // the output with a non-empty expectation therefore checks the result as well.
    e.output.assign(out.data(), e.result == CMP_NO_ERROR ? size : 0);
    return e;
}

// Source, sink and progress of one run, reached by the callbacks through their param pointer. It
// must outlive the call it is passed to.
struct ChunkedInput
{
    ChunkedInput(std::string stream, unsigned int readChunk) : bytes(std::move(stream)), chunk(readChunk) {}

    std::string bytes;
    // Offset of the first byte not yet handed out.
    size_t pos = 0;
    // Most bytes one callback gives, however many are asked for. It must not be 0, because a
    // return of 0 means the end of input.
    unsigned int chunk;
    bool sawEnd = false; // the callback was asked after the last byte
    std::string output;
    std::vector<char> piece; // the piece ViewChunk shows, in a block of its own size so overreads are caught
};

// Copying reader: it fills the caller's buffer and returns the count, 0 once the input is used up.
unsigned int ReadChunk(char* buf, unsigned int* size, void* param)
{
    auto& in = *static_cast<ChunkedInput*>(param);
    if (in.pos == in.bytes.size())
    {
        in.sawEnd = true;
        return 0;
    }
    // The smallest of three limits wins: the room offered, the chunk size, and what is left.
    const size_t given = std::min<size_t>({*size, in.chunk, in.bytes.size() - in.pos});
    in.bytes.copy(buf, given, in.pos);
    in.pos += given;
    return static_cast<unsigned int>(given);
}

// Reader that lends a pointer instead of copying. The next call reassigns piece, so a view is good
// only until then.
const char* ViewChunk(unsigned int* size, void* param)
{
    auto& in = *static_cast<ChunkedInput*>(param);
    if (in.pos == in.bytes.size())
    {
        in.sawEnd = true;
        *size = 0;
        return nullptr;
    }
    const size_t given = std::min<size_t>(in.chunk, in.bytes.size() - in.pos);
    in.piece.assign(in.bytes.begin() + static_cast<std::ptrdiff_t>(in.pos),
                    in.bytes.begin() + static_cast<std::ptrdiff_t>(in.pos + given));
    // A shorter piece would otherwise stay in the larger block of the one before it, where reading
    // past its end goes unnoticed by a memory checker.
    in.piece.shrink_to_fit();
    in.pos += given;
    *size = static_cast<unsigned int>(given);
    return in.piece.data();
}

// Appends each block as it arrives, so output keeps stream order across any number of calls.
void WriteAll(char* buf, unsigned int* size, void* param)
{
    static_cast<ChunkedInput*>(param)->output.append(buf, *size);
}

// Runs the copying form. Its signature matches ExplodeInPlace so that tests can loop over both.
unsigned int ExplodeDirect(ChunkedInput& in)
{
    // The extra byte leaves a full EXP_BUFFER_SIZE after the start is moved on by one.
    std::vector<char> work(EXP_BUFFER_SIZE + 1);
    // An odd address: the work buffer needs no alignment.
    return explode(ReadChunk, WriteAll, work.data() + 1, &in);
}

unsigned int ExplodeInPlace(ChunkedInput& in)
{
    std::vector<char> work(EXP_BUFFER_SIZE + 1);
    return PkExplodeInPlace(ViewChunk, WriteAll, work.data() + 1, &in, nullptr, 0);
}
} // namespace

TEST(PkExplode, ForeignVectorExpands)
{
    // After the header 00 04 the bits read: literal 'A', literal 'I', a pair of length 11 at
    // distance 2, then the end code and one bit of padding. The pair overlaps its own output,
    // which gives 2 + 11 = 13 bytes.
    const std::string stream("\x00\x04\x82\x24\x25\x8f\x80\x7f", 8);
    ChunkedInput in(stream, 4096);
    EXPECT_EQ(ExplodeDirect(in), CMP_NO_ERROR);
    EXPECT_EQ(in.output, "AIAIAIAIAIAIA");
}

TEST(PkExplode, HandBuiltStreams)
{
    // Value gives the low distance bits, which hold the distance less one. In the length-2 pair 1
    // means distance 2, so "ab" becomes "abab". The two distance cases ask for 2 and 4 bytes back
    // when just one has been written.
    const struct
    {
        const char* name;
        std::string stream;
        unsigned int result;
        std::string output;
    } cases[] = {
        {"literals only", StreamBuilder(0, 4).Literal('h').Literal('i').End().Data(), CMP_NO_ERROR, "hi"},
        {"empty stream", StreamBuilder(0, 5).End().Data(), CMP_NO_ERROR, ""},
        // Length 2 (symbol 1, code 010 sent as 101) takes two low distance bits whatever the dictionary.
        {"length-2 pair", StreamBuilder(0, 6).Literal('a').Literal('b').Bits("1 101 11").Value(1, 2).End().Data(),
         CMP_NO_ERROR, "abab"},
        // Length 3 (symbol 0, code 00 sent as 11); distance 1 overlaps what it writes.
        {"overlapping copy", StreamBuilder(0, 4).Literal('a').Bits("1 11 11").Value(0, 4).End().Data(), CMP_NO_ERROR,
         "aaaa"},
        {"distance beyond output", StreamBuilder(0, 4).Literal('a').Bits("1 11 11").Value(1, 4).End().Data(),
         CMP_BAD_DATA, ""},
        {"length-2 distance beyond output", StreamBuilder(0, 4).Literal('a').Bits("1 101 11").Value(3, 2).Data(),
         CMP_BAD_DATA, ""},
        {"no end code", StreamBuilder(0, 4).Literal('a').Literal('b').Data(), CMP_BAD_DATA, ""},
        {"cut inside the end code", StreamBuilder(0, 4).Literal('a').Bits("1 0000000").Data(), CMP_BAD_DATA, ""},
        {"ASCII mode", StreamBuilder(1, 4).End().Data(), CMP_INVALID_MODE, ""},
        {"unknown mode", StreamBuilder(2, 4).End().Data(), CMP_INVALID_MODE, ""},
        {"dictionary code 3", StreamBuilder(0, 3).End().Data(), CMP_INVALID_DICTSIZE, ""},
        {"dictionary code 7", StreamBuilder(0, 7).End().Data(), CMP_INVALID_DICTSIZE, ""},
        {"no bytes", std::string(), CMP_BAD_DATA, ""},
        {"head cut short", std::string(1, '\0'), CMP_BAD_DATA, ""},
    };
    for (const auto& c : cases)
    {
        ChunkedInput in(c.stream, 4096);
        EXPECT_EQ(ExplodeDirect(in), c.result) << c.name;
        // For refused streams only the code is checked; bytes delivered before the error was met
        // are not part of the test.
        if (c.result == CMP_NO_ERROR)
        {
            EXPECT_EQ(in.output, c.output) << c.name;
        }
    }
}

TEST(PkExplode, PairsOfEveryLengthCodeAndDistanceRangeInLongStreams)
{
    // Long enough that the pairs are read with the input well ahead, as in real data; each dictionary reads its
    // own count of low distance bits, a length-2 pair two.
    const struct
    {
        unsigned length;
        unsigned distance;
    } pairs[] = {{2, 1},   {2, 4},    {2, 200},    {2, 256},  {3, 1},   {4, 3},      {5, 7},    {6, 8},
                 {7, 15},  {8, 16},   {9, 17},     {10, 31},  {11, 32}, {13, 33},    {16, 64},  {23, 100},
                 {24, 2},  {31, 900}, {32, 16},    {33, 17},  {39, 40}, {40, 1},     {71, 9},   {72, 500},
                 {135, 5}, {136, 63}, {263, 1000}, {264, 20}, {300, 3}, {517, 1024}, {518, 128}};
    // The header's dictionary code is also the number of low distance bits, so one variable drives
    // both.
    for (unsigned dictBits = 4; dictBits <= 6; ++dictBits)
    {
        StreamBuilder stream(0, static_cast<uint8_t>(dictBits));
        std::string expected;
        // The largest distance below is 1024, so 1100 literals put real bytes behind the first
        // pair whatever its distance.
        for (unsigned i = 0; i < 1100; ++i)
        {
            // Since 37 is odd, 256 successive values of i give 256 different bytes, and i / 256
            // shifts the next round by one. Bytes 0 and 256 are thus 0 and 1, and a distance wrong
            // by 256 shows up.
            expected += static_cast<char>(i * 37 + i / 256);
            stream.Literal(expected.back());
        }
        for (const auto& p : pairs)
        {
            stream.Pair(p.length, p.distance, dictBits);
            // Copies one byte at a time from the growing string, because a pair longer than its
            // distance must read bytes it has just produced.
            for (unsigned i = 0; i < p.length; ++i)
                expected += expected[expected.size() - p.distance];
            // Literals between the pairs make the decoder switch between the two kinds of item.
            for (char c : {'x', 'y'})
            {
                stream.Literal(c);
                expected += c;
            }
        }
        // The same pairs back to back, without literals between them.
        for (const auto& p : pairs)
        {
            stream.Pair(p.length, p.distance, dictBits);
            for (unsigned i = 0; i < p.length; ++i)
                expected += expected[expected.size() - p.distance];
        }
        const std::string data = stream.End().Data();
        EXPECT_EQ(Explode(data).output, expected) << dictBits;
        // Five-byte pieces make items lie across piece ends. The total of 6358 output bytes also
        // stays well inside the buffer Explode uses.
        ChunkedInput in(data, 5);
        EXPECT_EQ(ExplodeInPlace(in), CMP_NO_ERROR) << dictBits;
        EXPECT_EQ(in.output, expected) << dictBits;
    }
}

TEST(PkExplode, FarDistanceNeedsTheLargerDictionary)
{
    // 1100 literals, then length 3 from distance 1100 under code 6: distance symbol 17 and six low bits (11).
    // Distance codes: 00 for symbol 0, 0100-0101, 01100-01111, then six bits from 100000 for symbols 7-21,
    // so symbol 17 is 101010, sent inverted as 010101.
    StreamBuilder stream(0, 6);
    // Distance 1100 is out of reach of dictionary code 4, which ends at 64 * 16 = 1024.
    std::string expected;
    for (int i = 0; i < 1100; ++i)
    {
        const char c = static_cast<char>('a' + i % 23);
        stream.Literal(c);
        expected += c;
    }
    stream.Bits("1 11 010101").Value(1099 & 63, 6).End();
    // The copy starts at the very first byte and gives "abc". The letters repeat every 23, so
    // simply carrying on the pattern would give "tuv", and a slightly wrong distance cannot pass.
    expected += expected.substr(0, 3);
    ChunkedInput in(stream.Data(), 4096);
    EXPECT_EQ(ExplodeDirect(in), CMP_NO_ERROR);
    EXPECT_EQ(in.output, expected);
}

TEST(PkExplode, ShortReadsGiveTheSameOutputAndDrainTheInput)
{
    // Text with runs of 96 bytes that repeat nothing: runs of literals, read six at a time, meet the ends of short
    // reads and are followed by pairs.
    std::string data;
    uint32_t noise = 1;
    for (int i = 0; i < 30000; ++i)
    {
        // Positions 904 to 999 of each thousand take noise. The generator steps for the other
        // positions too, so its state depends on i alone.
        const bool literal = i % 1000 >= 904;
        noise = noise * 1103515245u + 12345u;
        // The comparison adds 1 to the first character of each thousand, turning the opening 'l'
        // into 'm', so the text is not perfectly periodic.
        data += literal ? static_cast<char>(noise >> 16) : "lorem ipsum dolor sit amet "[i % 27] + (i % 1000 == 0);
    }
    std::vector<char> packed(data.size() + 64);
    uint32_t packedSize = 0;
    ASSERT_TRUE(PkImplodeBuffer(data.data(), static_cast<uint32_t>(data.size()), packed.data(),
                                static_cast<uint32_t>(packed.size()), &packedSize));
    const std::string stream(packed.data(), packedSize);
    for (auto run : {ExplodeDirect, ExplodeInPlace})
        for (unsigned int chunk : {1u, 3u, 7u, 8u, 9u, 2048u, packedSize})
        {
            ChunkedInput in(stream, chunk);
            EXPECT_EQ(run(in), CMP_NO_ERROR) << chunk;
            EXPECT_EQ(in.output, data) << chunk;
            // Finding the end code is not enough: the decoder must go on asking until the reader
            // reports the end.
            EXPECT_TRUE(in.sawEnd) << chunk;
        }
}

TEST(PkExplode, RunsOfLiteralsEndAtEveryCountBeforeAPair)
{
    // Runs of literals are read many at a time: a pair may follow any count of them, and the run may meet the end
    // of any piece of input.
    StreamBuilder stream(0, 4);
    std::string expected;
    uint32_t noise = 7;
    // Three rounds repeat the run lengths at other places in the stream. The longest run, 60
    // literals, takes 540 bits, more than a whole 64-byte piece.
    for (int round = 0; round < 3; ++round)
        for (unsigned run = 0; run <= 60; ++run)
        {
            for (unsigned i = 0; i < run; ++i)
            {
                noise = noise * 1103515245u + 12345u;
                const char c = static_cast<char>(noise >> 16);
                stream.Literal(c);
                expected += c;
            }
            const unsigned distance = 1 + run % 4;
            // Happens once, at the very start, where the run is empty and distance 1 has nothing
            // to point at. From then on at least four bytes exist, the largest distance used.
            if (expected.size() < distance)
            {
                stream.Literal('x');
                expected += 'x';
            }
            stream.Pair(3, distance, 4);
            for (int i = 0; i < 3; ++i)
                expected += expected[expected.size() - distance];
        }
    const std::string data = stream.End().Data();
    for (auto run : {ExplodeDirect, ExplodeInPlace})
        for (unsigned int chunk : {5u, 24u, 31u, 64u, 2048u, static_cast<unsigned int>(data.size())})
        {
            ChunkedInput in(data, chunk);
            EXPECT_EQ(run(in), CMP_NO_ERROR) << chunk;
            EXPECT_EQ(in.output, expected) << chunk;
        }
}

TEST(PkExplode, InputDrainedWhateverTheStreamLength)
{
    // The end code may fall at any byte count, including whole multiples of any internal buffer.
    for (size_t literals = 0; literals < 5000; literals += 37)
    {
        // The stream takes 2 bytes plus 9 bits a literal and 16 for the end code, rounded up: 4
        // bytes for no literals, 5624 for 4995, which needs several reads of 2048.
        StreamBuilder stream(0, 4);
        for (size_t i = 0; i < literals; ++i)
            stream.Literal(static_cast<char>(i));
        ChunkedInput in(stream.End().Data(), 2048);
        ASSERT_EQ(ExplodeDirect(in), CMP_NO_ERROR) << literals;
        EXPECT_EQ(in.output.size(), literals);
        EXPECT_TRUE(in.sawEnd) << literals;
    }
}

TEST(PkExplode, EveryTruncationIsRefused)
{
    // The squares repeat every 251 positions and the letters every 7, giving the packer both
    // repeats and irregular spots.
    std::string data;
    for (int i = 0; i < 6000; ++i)
        data += static_cast<char>((i * i) % 251 < 120 ? 'x' : 'a' + i % 7);
    std::vector<char> packed(data.size() + 64);
    uint32_t packedSize = 0;
    ASSERT_TRUE(PkImplodeBuffer(data.data(), static_cast<uint32_t>(data.size()), packed.data(),
                                static_cast<uint32_t>(packed.size()), &packedSize));
    // The last byte always holds bits of the end code, so every shorter prefix lacks it.
    for (uint32_t cut = 0; cut < packedSize; ++cut)
        EXPECT_NE(Explode(std::string(packed.data(), cut)).result, CMP_NO_ERROR) << cut;
}

TEST(PkExplode, FlippedBitsAreRefusedOrChangeTheOutput)
{
    // Mostly literals: no bit of the stream before the last byte can change without changing the output.
    std::string data(3000, '\0');
    uint32_t seed = 12345;
    for (char& c : data)
    {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    // Noise grows when packed: 3000 literals of nine bits take 3375 bytes, so the room is sized
    // above the input.
    std::vector<char> packed(data.size() * 2 + 64);
    uint32_t packedSize = 0;
    ASSERT_TRUE(PkImplodeBuffer(data.data(), static_cast<uint32_t>(data.size()), packed.data(),
                                static_cast<uint32_t>(packed.size()), &packedSize));
    const std::string stream(packed.data(), packedSize);
    // The intact stream has to expand first, or the refusals below would prove nothing.
    ASSERT_EQ(Explode(stream).output, data);
    // Starts after the header and stops before the last byte, whose padding bits may change
    // without effect.
    for (uint32_t byte = 2; byte + 1 < packedSize; byte += 3)
    {
        std::string bad = stream;
        // The flipped bit varies with the byte, so different positions within a byte are tried.
        bad[byte] = static_cast<char>(bad[byte] ^ (1 << (byte % 8)));
        const Exploded e = Explode(bad);
        EXPECT_TRUE(e.result != CMP_NO_ERROR || e.output != data) << byte;
    }
}

TEST(PkExplode, OutputBeyondCapacityIsRefused)
{
    const std::string stream("\x00\x04\x82\x24\x25\x8f\x80\x7f", 8);
    char out[13];
    uint32_t size = 0;
    // One byte short of the 13 needed must fail; the next call shows that an exact fit is enough.
    EXPECT_FALSE(PkExplodeBuffer(stream.data(), 8, out, 12, &size));
    ASSERT_TRUE(PkExplodeBuffer(stream.data(), 8, out, 13, &size));
    EXPECT_EQ(std::string(out, size), "AIAIAIAIAIAIA");
}

TEST(PkExplode, BufferOfAnySizeGetsTheStreamedBytesOrIsRefused)
{
    // Long matches from all distances, so that items straddle the point where expansion leaves the caller's
    // buffer for the work buffer, whatever that buffer's size.
    std::string data;
    uint32_t seed = 99;
    while (data.size() < 20000)
    {
        seed = seed * 1103515245u + 12345u;
        const size_t length = 3 + (seed >> 8) % 500;
        // Copies start 1 to 600 bytes back, hence the wait for more than 600 bytes. substr stops
        // at the end of the data, so a copy is never longer than its distance. One draw in four
        // adds up to 39 new letters instead.
        if (data.size() > 600 && (seed >> 20) % 4 != 0)
            data += data.substr(data.size() - 1 - (seed >> 4) % 600, length);
        else
            for (size_t i = 0; i < length % 40; ++i)
                data += static_cast<char>('a' + (seed >> (i % 24)) % 26);
    }
    std::vector<char> packed(data.size() + 64);
    uint32_t packedSize = 0;
    ASSERT_TRUE(PkImplodeBuffer(data.data(), static_cast<uint32_t>(data.size()), packed.data(),
                                static_cast<uint32_t>(packed.size()), &packedSize, 4096));
    // The streamed result is checked against the data first, so the buffer cases are held to bytes
    // known to be right.
    ChunkedInput streamed(std::string(packed.data(), packedSize), 2048);
    ASSERT_EQ(ExplodeDirect(streamed), CMP_NO_ERROR);
    ASSERT_EQ(streamed.output, data);
    const uint32_t size = static_cast<uint32_t>(data.size());
    // Expansion fits exactly when the capacity is at least the output size; no slack beyond it is
    // required.
    const struct
    {
        uint32_t capacity;
        bool fits;
    } cases[] = {
        {0, false},         {100, false},       {533, false},        {534, false},     {535, false},
        {4096, false},      {size - 1, false},  {size, true},        {size + 1, true}, {size + 533, true},
        {size + 534, true}, {size + 535, true}, {size + 9000, true},
    };
    for (const auto& c : cases)
    {
        // One guard byte follows the stated capacity. The data holds lowercase letters only, so
        // '#' cannot be put back by a stray write of output.
        std::vector<char> out(c.capacity + 1, '#');
        uint32_t written = 0;
        const bool fitted =
            PkExplodeBuffer(packed.data(), packedSize, c.capacity != 0 ? out.data() : nullptr, c.capacity, &written);
        EXPECT_EQ(fitted, c.fits) << c.capacity;
        if (fitted)
            EXPECT_EQ(std::string(out.data(), written), data) << c.capacity;
        // Checked after refusals too, since a failed call must not overrun either.
        EXPECT_EQ(out[c.capacity], '#') << c.capacity << ": written past the capacity";
    }
}

TEST(PkExplode, MissingCallbackOrWorkBufferAborts)
{
    char work[EXP_BUFFER_SIZE];
    ChunkedInput in("", 1);
    // Each call leaves out one argument and keeps the others valid, so the abort can come from
    // that one alone.
    EXPECT_EQ(explode(nullptr, WriteAll, work, &in), CMP_ABORT);
    EXPECT_EQ(explode(ReadChunk, nullptr, work, &in), CMP_ABORT);
    EXPECT_EQ(explode(ReadChunk, WriteAll, nullptr, &in), CMP_ABORT);
    EXPECT_EQ(PkExplodeInPlace(nullptr, WriteAll, work, &in, nullptr, 0), CMP_ABORT);
    EXPECT_EQ(PkExplodeInPlace(ViewChunk, nullptr, work, &in, nullptr, 0), CMP_ABORT);
    EXPECT_EQ(PkExplodeInPlace(ViewChunk, WriteAll, nullptr, &in, nullptr, 0), CMP_ABORT);
}
