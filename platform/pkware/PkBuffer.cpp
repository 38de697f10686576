/*
 * Expands and implodes whole memory buffers on top of a streaming decoder and a segment packer.
 * Expansion passes two callbacks that share one Transfer, which carries the input and output
 * positions and the overflow mark. Imploding packs each segment separately, then joins their bit
 * strings in index order. The output size is stored only on success.
 */
#include "pkware/PkWare.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
struct Transfer
{
    const char* input;
    uint32_t inputSize;
    uint32_t inputPos;
    char* output;
    uint32_t outputCapacity;
    uint32_t outputPos;
    bool overflow;
};

// The input is shown where it lies, in pieces, so that an overflowing output stops the run within one piece.
constexpr uint32_t kViewPiece = 64u << 10;

// Input of 100000 bytes is shown as 65536, then 34464, then 0, and the decoder takes that zero as
// the end of input.
const char* ViewTransfer(unsigned int* size, void* param)
{
    auto& t = *static_cast<Transfer*>(param);
    if (t.overflow) // the result is lost already: let the call end early
        return nullptr;
    const char* piece = t.input + t.inputPos;
    *size = std::min<uint32_t>(kViewPiece, t.inputSize - t.inputPos);
    t.inputPos += *size;
    return piece;
}

void WriteTransfer(char* buf, unsigned int* size, void* param)
{
    auto& t = *static_cast<Transfer*>(param);
    // outputPos never passes outputCapacity, so the subtraction cannot wrap, as adding the two
    // sizes could. The mark stays set, so no later, smaller block is stored after a gap.
    if (t.overflow || *size > t.outputCapacity - t.outputPos)
    {
        t.overflow = true;
        return;
    }
    // Bytes expanded straight into the output are already where they belong.
    if (buf != t.output + t.outputPos)
        std::memcpy(t.output + t.outputPos, buf, *size);
    t.outputPos += *size;
}

bool Finish(const Transfer& t, unsigned int result, uint32_t* outputSize)
{
    // The write callback returns nothing, so the decoder can reach its end code and report success
    // although output was dropped.
    if (result != CMP_NO_ERROR || t.overflow)
        return false;
    if (outputSize != nullptr)
        *outputSize = t.outputPos;
    return true;
}
} // namespace

bool PkJoinImplodedSegments(const PkImplodedSegment* segments, uint32_t count, void* output, uint32_t outputCapacity,
                            uint32_t* outputSize)
{
    if ((segments == nullptr && count != 0) || output == nullptr)
        return false;
    uint64_t totalBits = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (segments[i].bytes.size() != (segments[i].bits + 7) / 8)
            return false;
        totalBits += segments[i].bits;
    }
    // Padding between segments disappears: two of 12 bits take 2 bytes each but join into 3.
    if ((totalBits + 7) / 8 > outputCapacity)
        return false;
    auto* out = static_cast<uint8_t*>(output);
    uint64_t bitPos = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* in = segments[i].bytes.data();
        const size_t size = segments[i].bytes.size();
        uint8_t* dst = out + bitPos / 8;
        const unsigned shift = bitPos % 8;
        if (shift == 0)
        {
            if (size != 0)
                std::memcpy(dst, in, size);
        }
        else
        {
            // The bits continue the partly filled byte at dst; whatever spills past the segment's own bytes is
            // the zero padding of its last byte, which the next segment or the stream's end fills.
            uint8_t carry = static_cast<uint8_t>(*dst & ((1u << shift) - 1));
            size_t k = 0;
            for (; k + 8 <= size; k += 8)
            {
                uint64_t word;
                std::memcpy(&word, in + k, 8);
                // On a little-endian machine this moves eight bytes at once. The top bits shifted
                // out become the next carry; shift is 1 to 7 here, so 64 - shift stays a valid
                // count.
                const uint64_t shifted = (word << shift) | carry;
                std::memcpy(dst + k, &shifted, 8);
                carry = static_cast<uint8_t>(word >> (64 - shift));
            }
            for (; k < size; ++k)
            {
                dst[k] = static_cast<uint8_t>((in[k] << shift) | carry);
                carry = static_cast<uint8_t>(in[k] >> (8 - shift));
            }
            // At shift 5, 13 bits span three bytes but came in two, so the carry needs its own
            // byte. With 3 bits they end exactly at dst[0], and another store could pass the
            // capacity.
            if ((shift + segments[i].bits + 7) / 8 > size)
                dst[size] = carry;
        }
        bitPos += segments[i].bits;
    }
    if (outputSize != nullptr)
        *outputSize = static_cast<uint32_t>((bitPos + 7) / 8);
    return true;
}

bool PkImplodeBuffer(const void* input, uint32_t inputSize, void* output, uint32_t outputCapacity, uint32_t* outputSize,
                     unsigned int dictSize)
{
    if ((input == nullptr && inputSize != 0) || output == nullptr)
        return false;
    const uint32_t count = PkImplodeSegmentCount(inputSize);
    std::vector<PkImplodedSegment> segments(count);
    for (uint32_t i = 0; i < count; ++i)
        if (PkImplodeSegment(input, inputSize, i, dictSize, segments[i]) != CMP_NO_ERROR)
            return false;
    return PkJoinImplodedSegments(segments.data(), count, output, outputCapacity, outputSize);
}

bool PkExplodeBuffer(const void* input, uint32_t inputSize, void* output, uint32_t outputCapacity, uint32_t* outputSize)
{
    if ((input == nullptr && inputSize != 0) || (output == nullptr && outputCapacity != 0))
        return false;
    Transfer t = {static_cast<const char*>(input), inputSize, 0, static_cast<char*>(output), outputCapacity, 0, false};
    char work[EXP_BUFFER_SIZE];
    // The output goes in twice: the decoder expands straight into it while there is room, and
    // WriteTransfer checks and counts every block.
    const unsigned int result = PkExplodeInPlace(ViewTransfer, WriteTransfer, work, &t, output, outputCapacity);
    return Finish(t, result, outputSize);
}
