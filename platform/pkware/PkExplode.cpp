#include "pkware/PkWare.h"
#include "pkware/PkWareFormat.h"

#include <cstring>

using namespace PkWareFormat;

namespace
{
constexpr std::array<DecodeEntry, 1u << kPeekBits> kLengthTable = BuildDecodeTable(kLengthCodes);
constexpr std::array<DecodeEntry, 1u << kPeekBits> kDistanceTable = BuildDecodeTable(kDistanceCodes);

constexpr unsigned kInputSize = 2048;
constexpr unsigned kHistory = kMaxDistance;
constexpr unsigned kChunk = 8192;
constexpr unsigned kCopySlack = 8; // matches are copied eight bytes at a time
constexpr unsigned kWindowSize = kHistory + kChunk + kMaxLength + kCopySlack;
constexpr unsigned kLongestItem = 1 + 7 + 8 + kMaxCodeBits + kMaxDictBits; // flag, length code and bits, distance

struct ExplodeState
{
    PkReadCallback read;
    PkWriteCallback write;
    void* param;
    uint64_t bitBuf; // bits above bitCount are always zero
    unsigned bitCount;
    unsigned inPos;
    unsigned inEnd;
    bool inputDone;
    unsigned outPos;     // also the number of bytes produced, until the first slide
    unsigned outFlushed; // bytes below it went to the write callback
    uint8_t input[kInputSize];
    uint8_t window[kWindowSize];
};
static_assert(sizeof(ExplodeState) + alignof(ExplodeState) - 1 <= EXP_BUFFER_SIZE);

bool ReadInput(ExplodeState& s)
{
    if (s.inputDone)
        return false;
    unsigned int size = kInputSize;
    unsigned int given = s.read(reinterpret_cast<char*>(s.input), &size, s.param);
    if (given == 0)
    {
        s.inputDone = true;
        return false;
    }
    s.inPos = 0;
    s.inEnd = given < kInputSize ? given : kInputSize; // a callback that claims more than asked is not believed
    return true;
}

// Tops the bit buffer up with whole bytes; true when at least `want` bits are then present.
bool Fill(ExplodeState& s, unsigned want)
{
    if (s.inEnd - s.inPos >= 8 && s.bitCount < 56)
    {
        // Eight bytes at once, keeping only the whole ones that fit; the bits above bitCount stay zero.
        uint64_t word;
        std::memcpy(&word, s.input + s.inPos, 8);
        const unsigned take = (63 - s.bitCount) >> 3;
        s.bitBuf |= word << s.bitCount;
        s.inPos += take;
        s.bitCount += take * 8;
        s.bitBuf &= (uint64_t(1) << s.bitCount) - 1;
        return s.bitCount >= want;
    }
    while (s.bitCount <= 56)
    {
        if (s.inPos == s.inEnd && !ReadInput(s))
            break;
        s.bitBuf |= uint64_t(s.input[s.inPos++]) << s.bitCount;
        s.bitCount += 8;
    }
    return s.bitCount >= want;
}

bool Bits(ExplodeState& s, unsigned count, unsigned& value)
{
    if (s.bitCount < count && !Fill(s, count))
        return false;
    value = static_cast<unsigned>(s.bitBuf & ((1u << count) - 1));
    s.bitBuf >>= count;
    s.bitCount -= count;
    return true;
}

bool Decode(ExplodeState& s, const std::array<DecodeEntry, 1u << kPeekBits>& table, unsigned& symbol)
{
    if (s.bitCount < kPeekBits)
        Fill(s, kPeekBits); // near the end fewer bits may remain; the code found must fit in them
    const DecodeEntry entry = table[s.bitBuf & ((1u << kPeekBits) - 1)];
    if (entry.bits > s.bitCount)
        return false;
    symbol = entry.symbol;
    s.bitBuf >>= entry.bits;
    s.bitCount -= entry.bits;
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

void CopyMatch(uint8_t* dst, unsigned distance, unsigned length)
{
    const uint8_t* src = dst - distance;
    if (distance >= kCopySlack)
    {
        // Each eight-byte piece reads only bytes already in place; the last may run into the slack.
        for (unsigned i = 0; i < length; i += kCopySlack)
            std::memcpy(dst + i, src + i, kCopySlack);
    }
    else
    {
        for (unsigned i = 0; i < length; ++i)
            dst[i] = src[i];
    }
}

unsigned Run(ExplodeState& s)
{
    unsigned mode = 0;
    unsigned dictBits = 0;
    if (!Bits(s, 8, mode) || !Bits(s, 8, dictBits))
        return CMP_BAD_DATA;
    if (mode != CMP_BINARY)
        return CMP_INVALID_MODE;
    if (dictBits < kMinDictBits || dictBits > kMaxDictBits)
        return CMP_INVALID_DICTSIZE;

    for (;;)
    {
        if (s.outPos >= kHistory + kChunk)
            FlushAndSlide(s);
        if (s.bitCount < kLongestItem)
            Fill(s, kLongestItem); // so that the checks below rarely need to read; near the end they still must
        if ((s.bitBuf & 1) == 0 && s.bitCount >= 9)
        {
            // Literals, the commonest item, as many as the buffered bits hold: flag 0 and the literal in one step
            // each, with the state in locals (in checked builds every access through the state is checked).
            uint64_t bitBuf = s.bitBuf;
            unsigned bitCount = s.bitCount;
            unsigned outPos = s.outPos;
            uint8_t* const window = s.window;
            do
            {
                window[outPos++] = static_cast<uint8_t>(bitBuf >> 1);
                bitBuf >>= 9;
                bitCount -= 9;
            } while ((bitBuf & 1) == 0 && bitCount >= 9 && outPos < kHistory + kChunk);
            s.bitBuf = bitBuf;
            s.bitCount = bitCount;
            s.outPos = outPos;
            continue;
        }

        unsigned isPair = 0;
        if (!Bits(s, 1, isPair))
            return CMP_BAD_DATA;
        if (!isPair)
        {
            unsigned literal = 0;
            if (!Bits(s, 8, literal))
                return CMP_BAD_DATA;
            s.window[s.outPos++] = static_cast<uint8_t>(literal);
            continue;
        }

        unsigned lengthSymbol = 0;
        unsigned extra = 0;
        if (!Decode(s, kLengthTable, lengthSymbol) || !Bits(s, kLengthExtra[lengthSymbol], extra))
            return CMP_BAD_DATA;
        const unsigned length = kLengthBase[lengthSymbol] + extra;
        if (length == kEndLength)
            break;

        unsigned distanceSymbol = 0;
        unsigned low = 0;
        const unsigned lowBits = length == 2 ? kPairLowBits : dictBits;
        if (!Decode(s, kDistanceTable, distanceSymbol) || !Bits(s, lowBits, low))
            return CMP_BAD_DATA;
        const unsigned distance = (distanceSymbol << lowBits) + low + 1;
        if (distance > s.outPos) // before the first slide outPos is all that was produced; after it, kHistory
            return CMP_BAD_DATA;
        CopyMatch(s.window + s.outPos, distance, length);
        s.outPos += length;
    }

    Flush(s);
    if (s.inPos == s.inEnd && s.bitCount < 8)
        ReadInput(s);
    return CMP_NO_ERROR;
}
} // namespace

unsigned int explode(PkReadCallback read, PkWriteCallback write, char* work_buf, void* param)
{
    if (read == nullptr || write == nullptr || work_buf == nullptr)
        return CMP_ABORT;
    ExplodeState* state = PlaceState<ExplodeState>(work_buf, EXP_BUFFER_SIZE);
    state->read = read;
    state->write = write;
    state->param = param;
    state->bitBuf = 0;
    state->bitCount = 0;
    state->inPos = 0;
    state->inEnd = 0;
    state->inputDone = false;
    state->outPos = 0;
    state->outFlushed = 0;
    return Run(*state);
}
