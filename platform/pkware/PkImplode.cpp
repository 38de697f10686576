#include "pkware/PkWare.h"
#include "pkware/PkWareFormat.h"

#include <cstring>
#include <vector>

using namespace PkWareFormat;

namespace
{
// Matches are found through hash chains over three-byte prefixes. Pairs of length 2 are never written: they
// would need an index of their own and save at most a few bits over two literals.
constexpr unsigned kMinMatch = 3;
constexpr unsigned kHashBits = 12;
constexpr unsigned kHashSize = 1u << kHashBits;
constexpr unsigned kChainSlots = kMaxDistance; // chain links are only followed within the dictionary
// Candidates tried per position. Past a dozen, each one more shrinks the output by next to nothing (32 gave terrain
// vertex blocks 0.1 % smaller) while the search slows with every one (32 took 1.6 times as long).
constexpr unsigned kMaxChain = 12;
constexpr unsigned kGoodMatch = 64; // a match this long ends the search
constexpr unsigned kLazyLimit = 32; // a match this long is taken without looking one byte further

constexpr unsigned kImplodeHistory = kMaxDistance;
constexpr unsigned kLookahead = kMaxLength + 2; // a full match at the next position, for the lazy step
constexpr unsigned kImplodeChunk = 8192;
constexpr unsigned kImplodeWindowSize = kImplodeHistory + kImplodeChunk + kLookahead;
constexpr unsigned kOutputSize = 2048;

// Window positions go into the tables plus one, so that 0 means "none".
struct ImplodeState
{
    PkReadCallback read;
    PkWriteCallback write;
    void* param;
    unsigned dictBits;
    unsigned dictSize;
    unsigned pos;
    unsigned end;
    bool inputDone;
    unsigned slotOffset; // keeps a position's chain slot fixed when the window slides
    unsigned primeBytes; // leading input only entered in the chains, a segment's view of the bytes before it
    bool writeHead;
    bool writeEnd;
    uint64_t bitsWritten;
    uint64_t bitBuf;
    unsigned bitCount;
    unsigned outLen;
    uint16_t head[kHashSize];
    uint16_t prev[kChainSlots];
    uint8_t window[kImplodeWindowSize];
    uint8_t out[kOutputSize];
};
static_assert(sizeof(ImplodeState) + alignof(ImplodeState) - 1 <= CMP_BUFFER_SIZE);
static_assert(kImplodeWindowSize < 0xFFFF, "window positions plus one must fit the 16-bit tables");

struct Match
{
    unsigned length;
    unsigned distance;
};

// Length symbol of every length up to the end code.
constexpr std::array<uint8_t, kEndLength + 1> BuildLengthSymbols()
{
    std::array<uint8_t, kEndLength + 1> symbols{};
    for (unsigned symbol = 0; symbol < kLengthSymbols; ++symbol)
        for (unsigned extra = 0; extra < (1u << kLengthExtra[symbol]); ++extra)
            symbols[kLengthBase[symbol] + extra] = static_cast<uint8_t>(symbol);
    return symbols;
}
constexpr std::array<uint8_t, kEndLength + 1> kLengthSymbolOf = BuildLengthSymbols();

uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

unsigned Hash(const uint8_t* p)
{
    const uint32_t three = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    return (three * 0x9E3779B1u) >> (32 - kHashBits);
}

unsigned Slot(const ImplodeState& s, unsigned pos)
{
    return (pos + s.slotOffset) & (kChainSlots - 1);
}

// ---- output ----

void FlushOutput(ImplodeState& s)
{
    unsigned int size = s.outLen;
    if (size != 0)
        s.write(reinterpret_cast<char*>(s.out), &size, s.param);
    s.outLen = 0;
}

// count <= 32; the buffer holds fewer than 32 bits between calls.
void PutBits(ImplodeState& s, uint32_t value, unsigned count)
{
    s.bitsWritten += count;
    s.bitBuf |= uint64_t(value) << s.bitCount;
    s.bitCount += count;
    if (s.bitCount >= 32)
    {
        if (s.outLen + 4 > kOutputSize)
            FlushOutput(s);
        const uint32_t word = static_cast<uint32_t>(s.bitBuf);
        for (unsigned i = 0; i < 4; ++i)
            s.out[s.outLen++] = static_cast<uint8_t>(word >> (8 * i));
        s.bitBuf >>= 32;
        s.bitCount -= 32;
    }
}

void PutLiteral(ImplodeState& s, uint8_t byte)
{
    PutBits(s, uint32_t(byte) << 1, 9); // flag 0, then the byte
}

// One pair in one write: at most 1 + 7 + 8 + 8 + 6 = 30 bits.
void PutPair(ImplodeState& s, unsigned length, unsigned distance)
{
    const unsigned lengthSymbol = kLengthSymbolOf[length];
    const Code lengthCode = kLengthCodes[lengthSymbol];
    uint32_t value = 1u | (uint32_t(lengthCode.sent) << 1);
    unsigned count = 1 + lengthCode.bits;
    value |= uint32_t(length - kLengthBase[lengthSymbol]) << count;
    count += kLengthExtra[lengthSymbol];
    if (length == kEndLength)
    {
        PutBits(s, value, count);
        return;
    }
    const unsigned lowBits = length == 2 ? kPairLowBits : s.dictBits;
    const unsigned back = distance - 1;
    const Code distanceCode = kDistanceCodes[back >> lowBits];
    value |= uint32_t(distanceCode.sent) << count;
    count += distanceCode.bits;
    value |= uint32_t(back & ((1u << lowBits) - 1)) << count;
    count += lowBits;
    PutBits(s, value, count);
}

void FinishOutput(ImplodeState& s)
{
    if (s.writeEnd)
        PutPair(s, kEndLength, 0);
    // The rest of the last byte stays zero (segments are joined at bitsWritten, over those zeros).
    while (s.bitCount > 0)
    {
        if (s.outLen == kOutputSize)
            FlushOutput(s);
        s.out[s.outLen++] = static_cast<uint8_t>(s.bitBuf);
        s.bitBuf >>= 8;
        s.bitCount = s.bitCount > 8 ? s.bitCount - 8 : 0;
    }
    FlushOutput(s);
}

// ---- input window ----

unsigned Rebase(unsigned entry, unsigned shift)
{
    return entry > shift ? entry - shift : 0;
}

void Slide(ImplodeState& s, unsigned shift)
{
    std::memmove(s.window, s.window + shift, s.end - shift);
    s.pos -= shift;
    s.end -= shift;
    s.slotOffset = (s.slotOffset + shift) & (kChainSlots - 1);
    for (uint16_t& entry : s.head)
        entry = static_cast<uint16_t>(Rebase(entry, shift));
    for (uint16_t& entry : s.prev)
        entry = static_cast<uint16_t>(Rebase(entry, shift));
}

void Refill(ImplodeState& s)
{
    if (s.pos > kImplodeHistory)
        Slide(s, s.pos - kImplodeHistory);
    while (!s.inputDone && s.end < kImplodeWindowSize)
    {
        unsigned int size = kImplodeWindowSize - s.end;
        const unsigned int given = s.read(reinterpret_cast<char*>(s.window + s.end), &size, s.param);
        if (given == 0)
            s.inputDone = true;
        else
            s.end += given < kImplodeWindowSize - s.end ? given : kImplodeWindowSize - s.end;
    }
}

// ---- match search ----

unsigned MatchLength(const uint8_t* a, const uint8_t* b, unsigned limit)
{
    unsigned length = 0;
    while (length + 8 <= limit)
    {
        const uint64_t diff = Load64(a + length) ^ Load64(b + length);
        if (diff != 0)
            return length + (__builtin_ctzll(diff) >> 3);
        length += 8;
    }
    while (length < limit && a[length] == b[length])
        ++length;
    return length;
}

// Enters pos into its hash chain; returns the chain that was there before, 0 when too few bytes remain.
unsigned Insert(ImplodeState& s, unsigned pos)
{
    if (s.end - pos < kMinMatch)
        return 0;
    const unsigned hash = Hash(s.window + pos);
    const unsigned entry = s.head[hash];
    s.prev[Slot(s, pos)] = static_cast<uint16_t>(entry);
    s.head[hash] = static_cast<uint16_t>(pos + 1);
    return entry;
}

// Enters pos into its hash chain and returns the longest earlier match within the dictionary.
Match Search(ImplodeState& s, unsigned pos)
{
    Match best = {0, 0};
    const unsigned limit = s.end - pos < kMaxLength ? s.end - pos : kMaxLength;
    unsigned entry = Insert(s, pos);
    if (limit < kMinMatch)
        return best;

    const uint8_t* here = s.window + pos;

    const unsigned oldest = pos > s.dictSize ? pos - s.dictSize : 0;
    unsigned bestLength = kMinMatch - 1;
    for (unsigned tries = kMaxChain; entry != 0 && tries != 0; --tries)
    {
        const unsigned candidate = entry - 1;
        if (candidate < oldest || candidate >= pos)
            break;
        const uint8_t* there = s.window + candidate;
        // Only a candidate that agrees on the byte that would beat the best so far is worth comparing.
        if (there[bestLength] == here[bestLength])
        {
            const unsigned length = MatchLength(there, here, limit);
            if (length > bestLength)
            {
                bestLength = length;
                best = {length, pos - candidate};
                if (length == limit || length >= kGoodMatch)
                    break;
            }
        }
        const unsigned next = s.prev[Slot(s, candidate)];
        if (next > candidate) // links only go back; anything else is a slot reused by a newer position
            break;
        entry = next;
    }
    return best;
}

void Compress(ImplodeState& s)
{
    if (s.writeHead)
    {
        PutBits(s, CMP_BINARY, 8);
        PutBits(s, s.dictBits, 8);
    }
    // The bytes before a segment (at most the dictionary, which the first window holds whole) can be matched but
    // are not written again.
    if (s.primeBytes != 0)
    {
        Refill(s);
        for (; s.pos < s.primeBytes && s.pos < s.end; ++s.pos)
            Insert(s, s.pos);
    }

    Match match = {0, 0};
    bool matchFound = false; // found at the last lazy step, for the current position
    for (;;)
    {
        // A match already found keeps its length and distance across a slide.
        if (!s.inputDone && s.end - s.pos < kLookahead)
            Refill(s);
        if (s.pos == s.end)
            break;
        if (!matchFound)
            match = Search(s, s.pos);
        matchFound = false;
        if (match.length < kMinMatch)
        {
            PutLiteral(s, s.window[s.pos]);
            ++s.pos;
            continue;
        }
        unsigned covered = 1; // positions of the match already in the chains
        if (match.length < kLazyLimit && s.pos + 1 < s.end)
        {
            const Match next = Search(s, s.pos + 1);
            if (next.length > match.length)
            {
                PutLiteral(s, s.window[s.pos]);
                ++s.pos;
                match = next;
                matchFound = true;
                continue;
            }
            covered = 2;
        }
        PutPair(s, match.length, match.distance);
        for (unsigned i = covered; i < match.length; ++i)
            Insert(s, s.pos + i);
        s.pos += match.length;
    }
    FinishOutput(s);
}

unsigned DictBitsOf(unsigned dictSize)
{
    for (unsigned bits = kMinDictBits; bits <= kMaxDictBits; ++bits)
        if (dictSize == 64u << bits)
            return bits;
    return 0;
}
} // namespace

namespace
{
struct ImplodeRun
{
    unsigned primeBytes;
    bool writeHead;
    bool writeEnd;
};

unsigned int RunImplode(PkReadCallback read, PkWriteCallback write, char* work_buf, void* param, unsigned int* type,
                        unsigned int* dsize, const ImplodeRun& run, uint64_t* bitsWritten)
{
    if (read == nullptr || write == nullptr || work_buf == nullptr || type == nullptr || dsize == nullptr)
        return CMP_ABORT;
    if (*type != CMP_BINARY)
        return CMP_INVALID_MODE;
    const unsigned dictBits = DictBitsOf(*dsize);
    if (dictBits == 0)
        return CMP_INVALID_DICTSIZE;

    ImplodeState* state = PlaceState<ImplodeState>(work_buf, CMP_BUFFER_SIZE);
    state->read = read;
    state->write = write;
    state->param = param;
    state->dictBits = dictBits;
    state->dictSize = *dsize;
    state->pos = 0;
    state->end = 0;
    state->inputDone = false;
    state->slotOffset = 0;
    state->primeBytes = run.primeBytes;
    state->writeHead = run.writeHead;
    state->writeEnd = run.writeEnd;
    state->bitsWritten = 0;
    state->bitBuf = 0;
    state->bitCount = 0;
    state->outLen = 0;
    std::memset(state->head, 0, sizeof(state->head));
    std::memset(state->prev, 0, sizeof(state->prev));
    Compress(*state);
    if (bitsWritten != nullptr)
        *bitsWritten = state->bitsWritten;
    return CMP_NO_ERROR;
}

struct SegmentTransfer
{
    const uint8_t* input;
    uint32_t size;
    uint32_t pos;
    std::vector<uint8_t>* output;
};

unsigned int ReadSegment(char* buf, unsigned int* size, void* param)
{
    auto& t = *static_cast<SegmentTransfer*>(param);
    const unsigned int given = *size < t.size - t.pos ? *size : t.size - t.pos;
    if (given != 0)
        std::memcpy(buf, t.input + t.pos, given);
    t.pos += given;
    return given;
}

void WriteSegment(char* buf, unsigned int* size, void* param)
{
    auto& t = *static_cast<SegmentTransfer*>(param);
    t.output->insert(t.output->end(), reinterpret_cast<uint8_t*>(buf), reinterpret_cast<uint8_t*>(buf) + *size);
}
} // namespace

unsigned int implode(PkReadCallback read, PkWriteCallback write, char* work_buf, void* param, unsigned int* type,
                     unsigned int* dsize)
{
    return RunImplode(read, write, work_buf, param, type, dsize, {0, true, true}, nullptr);
}

uint32_t PkImplodeSegmentCount(uint32_t inputSize)
{
    return inputSize <= PK_IMPLODE_SEGMENT_SIZE ? 1 : (inputSize - 1) / PK_IMPLODE_SEGMENT_SIZE + 1;
}

unsigned int PkImplodeSegment(const void* input, uint32_t inputSize, uint32_t segment, unsigned int dictSize,
                              PkImplodedSegment& out)
{
    out.bytes.clear();
    out.bits = 0;
    const uint32_t count = PkImplodeSegmentCount(inputSize);
    if ((input == nullptr && inputSize != 0) || segment >= count)
        return CMP_ABORT;
    const uint32_t begin = segment * PK_IMPLODE_SEGMENT_SIZE;
    const uint32_t end = segment + 1 == count ? inputSize : begin + PK_IMPLODE_SEGMENT_SIZE;
    const uint32_t prime = begin < dictSize ? begin : dictSize;
    SegmentTransfer transfer = {static_cast<const uint8_t*>(input) + (begin - prime), end - (begin - prime), 0,
                                &out.bytes};
    out.bytes.reserve(size_t{end - begin} + (end - begin) / 8 + 16);
    char work[CMP_BUFFER_SIZE];
    unsigned int type = CMP_BINARY;
    return RunImplode(ReadSegment, WriteSegment, work, &transfer, &type, &dictSize,
                      {prime, segment == 0, segment + 1 == count}, &out.bits);
}
