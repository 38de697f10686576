#include "pkware/PkWare.h"
#include "pkware/PkWareFormat.h"

#include <cstring>

#include <emmintrin.h>

using namespace PkWareFormat;

namespace
{
// For every value of the next kPeekBits stream bits, the length they start: its code's size, its base and how many
// extra bits follow, so one lookup yields the whole length; and, for a pair read whole, where the length ends
// (after the pair's flag) and whether it is a length-2 pair, whose distance has fewer low bits.
// In a power of two of bytes, so that finding an entry takes no multiply; pairEnd first, which a shift by it reads
// in place.
struct alignas(8) LengthEntry
{
    uint8_t pairEnd;
    uint8_t bits; // of the code
    uint8_t extraBits;
    bool two;
    uint16_t base;
};
using LengthTable = std::array<LengthEntry, 1u << kPeekBits>;

constexpr LengthTable BuildLengthTable()
{
    const std::array<DecodeEntry, 1u << kPeekBits> codes = BuildDecodeTable(kLengthCodes);
    LengthTable table{};
    for (size_t peek = 0; peek < table.size(); ++peek)
    {
        const uint8_t symbol = codes[peek].symbol;
        table[peek] = {static_cast<uint8_t>(1 + codes[peek].bits + kLengthExtra[symbol]), codes[peek].bits,
                       kLengthExtra[symbol], kLengthBase[symbol] == 2 && kLengthExtra[symbol] == 0,
                       kLengthBase[symbol]};
    }
    return table;
}

// For every value of the next kPeekBits stream bits and one count of low bits, the distance code they start: the
// distance of its low bits all zero, the code's size, and the sizes of code and low bits together.
struct DistanceEntry
{
    uint8_t withLow; // first, as pairEnd above
    uint8_t bits;
    uint16_t base;
};
using DistanceTable = std::array<DistanceEntry, 1u << kPeekBits>;

constexpr DistanceTable BuildDistanceTable(unsigned lowBits)
{
    const std::array<DecodeEntry, 1u << kPeekBits> codes = BuildDecodeTable(kDistanceCodes);
    DistanceTable table{};
    for (size_t peek = 0; peek < table.size(); ++peek)
        table[peek] = {static_cast<uint8_t>(codes[peek].bits + lowBits), codes[peek].bits,
                       static_cast<uint16_t>((codes[peek].symbol << lowBits) + 1)};
    return table;
}

constexpr LengthTable kLengthTable = BuildLengthTable();
// The same by the pair's flag and the kPeekBits after it, so that a pair read whole takes no shift before its
// first lookup, and in the form the pair's steps use: where the code ends (after the flag) and the extra bits'
// mask.
struct alignas(8) PairEntry
{
    uint8_t pairEnd;
    uint8_t codeEnd;
    bool two;
    uint16_t base;
    uint16_t extraMask;
};
constexpr std::array<PairEntry, 2u << kPeekBits> BuildPairTable()
{
    std::array<PairEntry, 2u << kPeekBits> table{};
    for (size_t bits = 0; bits < table.size(); ++bits)
    {
        const LengthEntry length = kLengthTable[bits >> 1];
        table[bits] = {length.pairEnd, static_cast<uint8_t>(1 + length.bits), length.two, length.base,
                       static_cast<uint16_t>((1u << length.extraBits) - 1)};
    }
    return table;
}
constexpr std::array<PairEntry, 2u << kPeekBits> kPairTable = BuildPairTable();
constexpr std::array<DecodeEntry, 1u << kPeekBits> kDistanceTable = BuildDecodeTable(kDistanceCodes);
// By low bits: a length-2 pair's, then each dictionary's.
constexpr DistanceTable kPairDistances = BuildDistanceTable(kPairLowBits);
constexpr DistanceTable kDictDistances[] = {BuildDistanceTable(4), BuildDistanceTable(5), BuildDistanceTable(6)};
static_assert(kMinDictBits == 4 && kMaxDictBits == 6);

constexpr unsigned kInputSize = 2048;
constexpr unsigned kHistory = kMaxDistance;
constexpr unsigned kChunk = 8192;
constexpr unsigned kPiece = 8; // matches are copied in pieces of one or two of these
constexpr unsigned kCopySlack = 2 * kPiece;
constexpr unsigned kItemRoom = kMaxLength + kCopySlack; // what a match or six literals may write past a limit
static_assert(kMaxLength >= 4 * kPiece);                // the first 32 bytes of any match stay in that room
constexpr unsigned kWindowSize = kHistory + kChunk + kItemRoom;
constexpr unsigned kLongestItem = 1 + 7 + 8 + kMaxCodeBits + kMaxDictBits; // flag, length code and bits, distance
// The flag bits of six literals in a row, nine bits apart.
constexpr uint64_t kSixLiteralFlags = 1 | 1u << 9 | 1u << 18 | 1u << 27 | uint64_t(1) << 36 | uint64_t(1) << 45;

struct ExplodeState
{
    PkReadCallback read; // one of read and view is set
    PkViewCallback view;
    PkWriteCallback write;
    void* param;
    const uint8_t* in; // the input piece at hand: in the work buffer, or where the view callback left it
    unsigned inPos;
    unsigned inEnd;
    bool inputDone;
    unsigned outPos;     // also the number of bytes produced, until the first slide
    unsigned outFlushed; // bytes below it went to the write callback
    // A caller's buffer the first bytes are expanded straight into, up to its last item's room, before the window
    // takes over; null when everything goes through the window.
    uint8_t* direct;
    unsigned directLimit;
    uint8_t input[kInputSize];
    uint8_t window[kWindowSize];
};
static_assert(sizeof(ExplodeState) + alignof(ExplodeState) - 1 <= EXP_BUFFER_SIZE);

bool ReadInput(ExplodeState& s)
{
    if (s.inputDone)
        return false;
    unsigned int size = kInputSize;
    unsigned int given = 0;
    if (s.view != nullptr)
    {
        const char* piece = s.view(&size, s.param);
        given = piece != nullptr ? size : 0;
        s.in = reinterpret_cast<const uint8_t*>(piece);
    }
    else
    {
        given = s.read(reinterpret_cast<char*>(s.input), &size, s.param);
        given = given < kInputSize ? given : kInputSize; // a callback that claims more than asked is not believed
        s.in = s.input;
    }
    if (given == 0)
    {
        s.inputDone = true;
        return false;
    }
    s.inPos = 0;
    s.inEnd = given;
    return true;
}

void Flush(ExplodeState& s)
{
    unsigned int size = s.outPos - s.outFlushed;
    if (size != 0)
        s.write(reinterpret_cast<char*>(s.window + s.outFlushed), &size, s.param);
    s.outFlushed = s.outPos;
}

// Keeps the largest dictionary's worth of output so every later distance still reaches its bytes.
void FlushAndSlide(ExplodeState& s)
{
    Flush(s);
    std::memmove(s.window, s.window + s.outPos - kHistory, kHistory);
    s.outPos = kHistory;
    s.outFlushed = kHistory;
}

// For a distance below two pieces, the smallest whole number of its patterns that spans one piece and two pieces.
struct PatternSpan
{
    uint8_t one;
    uint8_t two;
};
constexpr std::array<PatternSpan, 2 * kPiece> BuildPatternSpans()
{
    std::array<PatternSpan, 2 * kPiece> spans{};
    for (unsigned d = 1; d < spans.size(); ++d)
        spans[d] = {static_cast<uint8_t>(d * ((kPiece + d - 1) / d)),
                    static_cast<uint8_t>(d * ((2 * kPiece + d - 1) / d))};
    return spans;
}
constexpr std::array<PatternSpan, 2 * kPiece> kPatternSpans = BuildPatternSpans();

// For a distance d below a piece, how its pattern of d bytes is repeated across two pieces: the bits to drop from
// the piece before the match to leave the pattern, the multiplier that repeats it across the first piece, the
// shifts that make the second (the pattern begun kPiece mod d bytes in), and the largest whole number of patterns
// two pieces hold, which is how far apart the two pieces are stored.
struct NearPattern
{
    uint8_t dropBits;
    uint8_t phaseBits;
    uint8_t backBits;
    uint8_t stride;
    uint64_t repeat;
};
constexpr std::array<NearPattern, kPiece> BuildNearPatterns()
{
    std::array<NearPattern, kPiece> patterns{};
    for (unsigned d = 1; d < patterns.size(); ++d)
    {
        const unsigned phase = kPiece % d;
        patterns[d] = {static_cast<uint8_t>(8 * (kPiece - d)), static_cast<uint8_t>(8 * phase),
                       static_cast<uint8_t>(8 * (d - phase)), static_cast<uint8_t>(d * (2 * kPiece / d)), 0};
        for (unsigned shift = 0; shift < 64; shift += 8 * d)
            patterns[d].repeat |= uint64_t(1) << shift;
    }
    return patterns;
}
constexpr std::array<NearPattern, kPiece> kNearPatterns = BuildNearPatterns();

// Copies a match in pieces of sixteen bytes, or eight while its distance is short; every piece reads only bytes
// already in place, and the last may run into the window's slack. The first two pieces are copied whatever the
// length, so that the commonest, short matches take no branch on it. A distance d below a piece repeats a pattern of
// d bytes: once the first n bytes are in place, the bytes a whole number of patterns further back, at least a piece
// and below n + d, are the same and are all written. With a piece of history before dst, such a pattern is built in
// registers instead and stored over and over: reading back bytes just stored waits for the stores.
__attribute__((always_inline)) inline void CopyMatch(uint8_t* dst, unsigned distance, unsigned length, size_t history)
{
    unsigned i = 0;
    if (distance >= 2 * kPiece)
    {
        const uint8_t* const src = dst - distance;
        std::memcpy(dst, src, 2 * kPiece);
        std::memcpy(dst + 2 * kPiece, src + 2 * kPiece, 2 * kPiece);
        for (i = 4 * kPiece; i < length; i += 2 * kPiece)
            std::memcpy(dst + i, src + i, 2 * kPiece);
        return;
    }
    if (distance < kPiece && history >= kPiece)
    {
        const NearPattern near = kNearPatterns[distance];
        uint64_t before;
        std::memcpy(&before, dst - kPiece, kPiece);
        const uint64_t low = (before >> near.dropBits) * near.repeat;
        const uint64_t high = (low >> near.phaseBits) | (low << near.backBits);
        for (; i < length; i += near.stride)
        {
            std::memcpy(dst + i, &low, kPiece);
            std::memcpy(dst + i + kPiece, &high, kPiece);
        }
        return;
    }
    if (distance < kPiece)
    {
        const uint8_t* const pattern = dst - distance;
        for (; i < kPiece; ++i)
            dst[i] = pattern[i];
    }
    const PatternSpan span = kPatternSpans[distance];
    for (; i < 2 * kPiece; i += kPiece)
        std::memcpy(dst + i, dst + i - span.one, kPiece);
    for (; i < length; i += 2 * kPiece)
        std::memcpy(dst + i, dst + i - span.two, 2 * kPiece);
}

// Six literals whose flags are 0 (every ninth bit from the first) are closed up into six bytes in two steps:
// pairs first, by these masks, and then the three pairs, by the next ones each shifted down twice as far.
constexpr uint64_t kPairedLow = 0x0FF0'03FC'00FF;
constexpr uint64_t kPairedHigh = 0xF'F003'FC00'FF00;
constexpr uint64_t kSixBytes[] = {0xFFFF, 0xFFFF'0000, 0xFFFF'0000'0000};

// The store writes two more bytes, which the next item overwrites.
__attribute__((always_inline)) inline void StoreSixLiterals(uint8_t* out, uint64_t bits)
{
    const uint64_t bytes = bits >> 1;
    const uint64_t pairs = (bytes & kPairedLow) | ((bytes >> 1) & kPairedHigh);
    const uint64_t six = (pairs & kSixBytes[0]) | ((pairs >> 2) & kSixBytes[1]) | ((pairs >> 4) & kSixBytes[2]);
    std::memcpy(out, &six, 8);
}

// Two sixes side by side in one register take the steps of one.
__attribute__((always_inline)) inline void StoreTwelveLiterals(uint8_t* out, uint64_t first, uint64_t second)
{
    const __m128i bytes = _mm_srli_epi64(_mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(first)),
                                                            _mm_cvtsi64_si128(static_cast<long long>(second))),
                                         1);
    const __m128i pairs = _mm_or_si128(_mm_and_si128(bytes, _mm_set1_epi64x(kPairedLow)),
                                       _mm_and_si128(_mm_srli_epi64(bytes, 1), _mm_set1_epi64x(kPairedHigh)));
    const __m128i six =
        _mm_or_si128(_mm_or_si128(_mm_and_si128(pairs, _mm_set1_epi64x(kSixBytes[0])),
                                  _mm_and_si128(_mm_srli_epi64(pairs, 2), _mm_set1_epi64x(kSixBytes[1]))),
                     _mm_and_si128(_mm_srli_epi64(pairs, 4), _mm_set1_epi64x(kSixBytes[2])));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), six);
    _mm_storeh_pd(reinterpret_cast<double*>(out + 6), _mm_castsi128_pd(six));
}

// The 57 or more stream bits from a bit position on.
__attribute__((always_inline)) inline uint64_t WordAt(const uint8_t* data, size_t position)
{
    uint64_t word;
    std::memcpy(&word, data + (position >> 3), 8);
    return word >> (position & 7);
}

// Input bytes a run of literals read straight from the input keeps ahead of its position: the four words of a step
// and, after the last step, the top-up of the buffer.
constexpr unsigned kRunReach = 40;

// The bit buffer, the input and output positions live in locals for the whole run and go back to the state only
// around the callbacks: written back on every bit read, they cost more than the decoding itself.
class BitStream
{
public:
    explicit BitStream(ExplodeState& s) : m_State(s), m_In(s.in), m_InPos(s.inPos), m_InEnd(s.inEnd) {}
    ~BitStream() { Store(); }
    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;

    unsigned Count() const { return m_Count; }
    uint64_t Peek() const { return m_Bits; }
    // Takes the bits left once `count` were used, shifted down already.
    void Keep(uint64_t rest, unsigned count)
    {
        m_Bits = rest;
        m_Count -= count;
    }
    void Drop(unsigned count)
    {
        m_Bits >>= count;
        m_Count -= count;
    }
    unsigned Take(unsigned count)
    {
        const unsigned value = static_cast<unsigned>(m_Bits & ((uint64_t(1) << count) - 1));
        Drop(count);
        return value;
    }

    // With eight input bytes at hand, tops the buffer up to 56 bits or more in one step and answers true. Bits
    // above the count are zero or those of the input bytes that follow, which every later top-up writes again with
    // the same values.
    bool Refill()
    {
        if (m_InEnd - m_InPos < 8)
            return false;
        uint64_t word;
        std::memcpy(&word, m_In + m_InPos, 8);
        m_Bits |= word << m_Count;
        m_InPos += (63 - m_Count) >> 3;
        m_Count |= 56;
        return true;
    }
    // The input piece at hand and the position of the buffer's first bit in it, when that bit lies in the piece
    // and the piece holds `bytes` more past the buffer.
    const uint8_t* Data() const { return m_In; }
    unsigned End() const { return m_InEnd; }
    size_t Position() const { return size_t(m_InPos) * 8 - m_Count; }
    bool Ahead(unsigned bytes) const { return m_InEnd - m_InPos >= bytes && m_Count <= size_t(m_InPos) * 8; }
    // Starts the buffer afresh at a position with eight input bytes at hand, as a top-up there leaves it (the
    // same count), so that what follows takes the same steps as after six literals at a time.
    void Seek(size_t position)
    {
        const unsigned skip = static_cast<unsigned>(position & 7);
        std::memcpy(&m_Bits, m_In + (position >> 3), 8);
        m_Bits >>= skip;
        m_Count = 56 + ((8 - skip) & 7);
        m_InPos = static_cast<unsigned>((position + m_Count) >> 3);
    }
    // Tops the buffer up with whole bytes, reading more input when it runs out; true when at least `want` bits are
    // then present.
    bool Fill(unsigned want)
    {
        if (Refill())
            return true;
        while (m_Count <= 56)
        {
            if (m_InPos == m_InEnd && !Read())
                break;
            m_Bits |= uint64_t(m_In[m_InPos++]) << m_Count;
            m_Count += 8;
        }
        return m_Count >= want;
    }
    bool Bits(unsigned count, unsigned& value)
    {
        if (m_Count < count && !Fill(count))
            return false;
        value = Take(count);
        return true;
    }
    // Near the end fewer bits than the longest code may remain; the code found must fit in them.
    template <class Entry> bool Decode(const std::array<Entry, 1u << kPeekBits>& table, Entry& entry)
    {
        if (m_Count < kPeekBits)
            Fill(kPeekBits);
        entry = table[m_Bits & ((1u << kPeekBits) - 1)];
        if (entry.bits > m_Count)
            return false;
        Drop(entry.bits);
        return true;
    }
    // After the end code: a whole byte left unread means the input is not used up.
    void Finish()
    {
        if (m_InPos == m_InEnd && m_Count < 8)
            Read();
    }

private:
    bool Read()
    {
        Store();
        const bool read = ReadInput(m_State);
        m_In = m_State.in;
        m_InPos = m_State.inPos;
        m_InEnd = m_State.inEnd;
        return read;
    }
    void Store()
    {
        m_State.inPos = m_InPos;
        m_State.inEnd = m_InEnd;
    }

    ExplodeState& m_State;
    uint64_t m_Bits = 0;
    unsigned m_Count = 0;
    const uint8_t* m_In;
    unsigned m_InPos;
    unsigned m_InEnd;
};

// Leaves the caller's buffer for the window: its last bytes become the history every later distance reaches, and
// the bytes already in place go to the write callback where they lie.
uint8_t* LeaveDirect(ExplodeState& s, uint8_t* out)
{
    unsigned int produced = static_cast<unsigned>(out - s.direct);
    const unsigned kept = produced < kHistory ? produced : kHistory;
    std::memcpy(s.window, out - kept, kept);
    if (produced != 0)
        s.write(reinterpret_cast<char*>(s.direct), &produced, s.param);
    s.direct = nullptr;
    s.outPos = kept;
    s.outFlushed = kept;
    return s.window + kept;
}

unsigned Run(ExplodeState& s)
{
    BitStream in(s);
    unsigned mode = 0;
    unsigned dictBits = 0;
    if (!in.Bits(8, mode) || !in.Bits(8, dictBits))
        return CMP_BAD_DATA;
    if (mode != CMP_BINARY)
        return CMP_INVALID_MODE;
    if (dictBits < kMinDictBits || dictBits > kMaxDictBits)
        return CMP_INVALID_DICTSIZE;

    const DistanceTable& dictDistances = kDictDistances[dictBits - kMinDictBits];
    const unsigned dictLowMask = (1u << dictBits) - 1;
    uint8_t* const window = s.window;
    uint8_t* const chunkEnd = window + kHistory + kChunk;
    uint8_t* base = s.direct != nullptr ? s.direct : window;
    uint8_t* limit = s.direct != nullptr ? s.direct + s.directLimit : chunkEnd;
    uint8_t* out = base + s.outPos;
    // Before the first slide what was produced is all there is; after it, kHistory bytes.
    const auto reaches = [&](unsigned distance) { return distance <= static_cast<size_t>(out - base); };
    for (;;)
    {
        if (out >= limit)
        {
            if (base != window)
                out = LeaveDirect(s, out);
            else
            {
                s.outPos = static_cast<unsigned>(out - window);
                FlushAndSlide(s);
                out = window + s.outPos;
            }
            base = window;
            limit = chunkEnd;
        }
        // A pair's codes are found in the bits left before this top-up: every item read from a topped-up buffer
        // leaves at least 64 - 30 of them in place (six literals top it up again), enough for the length and
        // distance codes, so the next item need not wait for the top-up. Bits put in byte by byte are fewer.
        uint64_t codes = in.Peek();
        if (!in.Refill() && in.Count() < kLongestItem)
        {
            if (!in.Fill(kLongestItem))
            {
                // The end of the input is near: every read is checked.
                unsigned isPair = 0;
                if (!in.Bits(1, isPair))
                    return CMP_BAD_DATA;
                if (!isPair)
                {
                    unsigned literal = 0;
                    if (!in.Bits(8, literal))
                        return CMP_BAD_DATA;
                    *out++ = static_cast<uint8_t>(literal);
                    continue;
                }
                LengthEntry lengthEntry{};
                unsigned extra = 0;
                if (!in.Decode(kLengthTable, lengthEntry) || !in.Bits(lengthEntry.extraBits, extra))
                    return CMP_BAD_DATA;
                const unsigned length = lengthEntry.base + extra;
                if (length == kEndLength)
                    break;
                DecodeEntry distanceEntry{};
                unsigned low = 0;
                const unsigned lowBits = length == 2 ? kPairLowBits : dictBits;
                if (!in.Decode(kDistanceTable, distanceEntry) || !in.Bits(lowBits, low))
                    return CMP_BAD_DATA;
                const unsigned distance = (unsigned(distanceEntry.symbol) << lowBits) + low + 1;
                if (!reaches(distance))
                    return CMP_BAD_DATA;
                CopyMatch(out, distance, length, static_cast<size_t>(out - base));
                out += length;
                continue;
            }
            codes = in.Peek();
        }

        // A whole item is in the buffer: nothing below needs to check for bits.
        const uint64_t bits = in.Peek();
        // Literals, the commonest item: six at once when the buffer holds six flags of 0 (a topped-up buffer holds
        // at least 56 bits), each byte taken apart from the others; the window has room past its limit for them.
        if ((bits & kSixLiteralFlags) == 0 && in.Count() >= 6 * 9)
        {
            // Runs of literals stay here. While the input holds well past them they are read straight from it,
            // twenty-four at a time from four words found by the position alone, so no step waits on the one before;
            // then six at a time from the buffer, which is left topped up whenever the input allows.
            StoreSixLiterals(out, bits);
            out += 6;
            in.Drop(6 * 9);
            bool toppedUp = false;
            if (in.Ahead(kRunReach))
            {
                const uint8_t* const data = in.Data();
                const size_t last = (size_t(in.End()) - kRunReach) * 8;
                size_t position = in.Position();
                // Each six as the loop below would take it: the last only below the limit as well.
                while (position <= last && out + 18 < limit)
                {
                    const uint64_t first = WordAt(data, position);
                    const uint64_t second = WordAt(data, position + 6 * 9);
                    const uint64_t third = WordAt(data, position + 12 * 9);
                    const uint64_t fourth = WordAt(data, position + 18 * 9);
                    if (((first | second | third | fourth) & kSixLiteralFlags) != 0)
                        break;
                    StoreTwelveLiterals(out, first, second);
                    StoreTwelveLiterals(out + 12, third, fourth);
                    out += 24;
                    position += 24 * 9;
                }
                in.Seek(position);
                toppedUp = true;
            }
            uint64_t six = 0;
            while ((toppedUp || in.Refill()) && out < limit && ((six = in.Peek()) & kSixLiteralFlags) == 0)
            {
                StoreSixLiterals(out, six);
                out += 6;
                in.Drop(6 * 9);
                toppedUp = false;
            }
            continue;
        }

        if ((bits & 1) == 0)
        {
            *out++ = static_cast<uint8_t>(bits >> 1);
            in.Drop(9);
            continue;
        }
        // The whole pair is read from the one look at the buffer above. The next item waits on the two lookups
        // alone: each shift that finds the next bits starts from the one before.
        constexpr unsigned kPeekMask = (1u << kPeekBits) - 1;
        // Fields are read where they lie in the tables: taken apart from one register they cost more steps.
        const PairEntry& pair = kPairTable[codes & (2 * kPeekMask + 1)];
        const unsigned length = pair.base + (static_cast<unsigned>(bits >> pair.codeEnd) & pair.extraMask);
        const DistanceTable& distances = pair.two ? kPairDistances : dictDistances;
        const unsigned lowMask = pair.two ? (1u << kPairLowBits) - 1 : dictLowMask;
        const uint64_t afterLength = bits >> pair.pairEnd;
        const DistanceEntry& distanceEntry = distances[(codes >> pair.pairEnd) & kPeekMask];
        const unsigned distance =
            distanceEntry.base + (static_cast<unsigned>(afterLength >> distanceEntry.bits) & lowMask);
        if (length == kEndLength)
        {
            in.Drop(pair.pairEnd);
            break;
        }
        in.Keep(afterLength >> distanceEntry.withLow, pair.pairEnd + distanceEntry.withLow);
        if (!reaches(distance))
            return CMP_BAD_DATA;
        CopyMatch(out, distance, length, static_cast<size_t>(out - base));
        out += length;
    }

    if (base != window)
        LeaveDirect(s, out);
    else
    {
        s.outPos = static_cast<unsigned>(out - window);
        Flush(s);
    }
    in.Finish();
    return CMP_NO_ERROR;
}

// Starts a run with exactly one of read and view.
unsigned int StartExplode(PkReadCallback read, PkViewCallback view, PkWriteCallback write, char* work_buf, void* param,
                          void* output, uint32_t outputCapacity)
{
    if ((read == nullptr && view == nullptr) || write == nullptr || work_buf == nullptr)
        return CMP_ABORT;
    ExplodeState* state = PlaceState<ExplodeState>(work_buf, EXP_BUFFER_SIZE);
    state->read = read;
    state->view = view;
    state->write = write;
    state->param = param;
    state->in = state->input;
    state->inPos = 0;
    state->inEnd = 0;
    state->inputDone = false;
    state->outPos = 0;
    state->outFlushed = 0;
    // A buffer without room for one item past its start is filled through the window alone.
    const bool direct = output != nullptr && outputCapacity > kItemRoom;
    state->direct = direct ? static_cast<uint8_t*>(output) : nullptr;
    state->directLimit = direct ? outputCapacity - kItemRoom : 0;
    return Run(*state);
}
} // namespace

unsigned int PkExplodeInto(PkReadCallback read, PkWriteCallback write, char* work_buf, void* param, void* output,
                           uint32_t outputCapacity)
{
    if (read == nullptr)
        return CMP_ABORT;
    return StartExplode(read, nullptr, write, work_buf, param, output, outputCapacity);
}

unsigned int PkExplodeInPlace(PkViewCallback view, PkWriteCallback write, char* work_buf, void* param, void* output,
                              uint32_t outputCapacity)
{
    if (view == nullptr)
        return CMP_ABORT;
    return StartExplode(nullptr, view, write, work_buf, param, output, outputCapacity);
}

unsigned int explode(PkReadCallback read, PkWriteCallback write, char* work_buf, void* param)
{
    return PkExplodeInto(read, write, work_buf, param, nullptr, 0);
}
