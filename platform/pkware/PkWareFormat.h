#pragma once
// The fixed parts of the imploded format that both directions share: the head, the length table and the two
// prefix codes in the form their bits take in the stream. Everything here is built at compile time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace PkWareFormat
{
constexpr unsigned kMinDictBits = 4;                  // code 4: 1024-byte dictionary
constexpr unsigned kMaxDictBits = 6;                  // code 6: 4096-byte dictionary
constexpr unsigned kMaxDistance = 64u << kMaxDictBits; // 64 distance symbols times the low bits
constexpr unsigned kMaxLength = 518;
constexpr unsigned kEndLength = 519;                 // symbol 15 with all eight extra bits set
constexpr unsigned kPairLowBits = 2;                 // low distance bits of a length-2 pair

constexpr unsigned kLengthSymbols = 16;
constexpr unsigned kDistanceSymbols = 64;
constexpr uint16_t kLengthBase[kLengthSymbols] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
constexpr uint8_t kLengthExtra[kLengthSymbols] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

constexpr uint8_t kLengthCodeBits[kLengthSymbols] = {2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
constexpr uint8_t kDistanceCodeBits[kDistanceSymbols] = {
    2,                                                                                     // 0
    4, 4,                                                                                  // 1-2
    5, 5, 5, 5,                                                                            // 3-6
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,                                           // 7-21
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,          // 22-47
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};                                       // 48-63

constexpr unsigned kMaxCodeBits = 8;
constexpr unsigned kPeekBits = kMaxCodeBits;

// A prefix code as it appears in the stream: `sent` holds the bits in stream order, first bit lowest, so it can
// be written and matched with the least-significant-bit-first bit order of the stream.
struct Code
{
    uint8_t sent;
    uint8_t bits;
};

// Canonical codes (shorter first, equal lengths in symbol order), each sent from its most significant bit and
// with every bit inverted.
template <size_t N>
constexpr std::array<Code, N> BuildCodes(const uint8_t (&lengths)[N])
{
    std::array<Code, N> codes{};
    unsigned next = 0;
    for (unsigned bits = 1; bits <= kMaxCodeBits; ++bits, next <<= 1)
    {
        for (size_t symbol = 0; symbol < N; ++symbol)
        {
            if (lengths[symbol] != bits)
                continue;
            const unsigned inverted = ~next & ((1u << bits) - 1);
            unsigned sent = 0;
            for (unsigned i = 0; i < bits; ++i)
                sent |= ((inverted >> (bits - 1 - i)) & 1u) << i;
            codes[symbol] = {static_cast<uint8_t>(sent), static_cast<uint8_t>(bits)};
            ++next;
        }
    }
    return codes;
}

// For every value of the next kPeekBits stream bits, the symbol they start with and its code length. Both codes
// are complete, so every entry is filled.
struct DecodeEntry
{
    uint8_t symbol;
    uint8_t bits;
};

template <size_t N>
constexpr std::array<DecodeEntry, 1u << kPeekBits> BuildDecodeTable(const std::array<Code, N>& codes)
{
    std::array<DecodeEntry, 1u << kPeekBits> table{};
    for (size_t symbol = 0; symbol < N; ++symbol)
    {
        const unsigned step = 1u << codes[symbol].bits;
        for (unsigned peek = codes[symbol].sent; peek < table.size(); peek += step)
            table[peek] = {static_cast<uint8_t>(symbol), codes[symbol].bits};
    }
    return table;
}

inline constexpr std::array<Code, kLengthSymbols> kLengthCodes = BuildCodes(kLengthCodeBits);
inline constexpr std::array<Code, kDistanceSymbols> kDistanceCodes = BuildCodes(kDistanceCodeBits);

// The work buffer is a caller's char array of unknown alignment: the state goes at its first suitable address.
template <class State>
State* PlaceState(char* work, size_t workSize)
{
    void* place = work;
    size_t space = workSize;
    if (std::align(alignof(State), sizeof(State), place, space) == nullptr)
        return nullptr;
    return new (place) State;
}
} // namespace PkWareFormat
