#include "V_Standard/containers/V_BitArray.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
constexpr uint32_t kHeaderBytes = 8;

uint32_t* NewWords(uint32_t count)
{
    return V_NewArray<uint32_t>(count, V_THIS_FILE, __LINE__);
}

// Words about to be written over whole need no zeros first (a large map's zeros cost as much as its read).
uint32_t* NewWordsToFill(uint32_t count)
{
    // From malloc, as V_DeleteArray frees plain arrays.
    void* words = std::malloc(sizeof(uint32_t) * (count != 0 ? count : 1));
    if (words == nullptr)
        throw std::bad_alloc();
    return static_cast<uint32_t*>(
        V_MemoryManager::RegisterAllocation(words, sizeof(uint32_t), count, true, false, V_THIS_FILE, __LINE__));
}

// Set bits of a word, counted in the word itself: the build targets processors without a population-count
// instruction, where std::popcount is a library call per word.
uint32_t BitArrayPopCount(uint32_t word)
{
    word -= (word >> 1) & 0x55555555u;
    word = (word & 0x33333333u) + ((word >> 2) & 0x33333333u);
    return (((word + (word >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

// The same over two words at once.
uint32_t BitArrayPopCount64(uint64_t pair)
{
    pair -= (pair >> 1) & 0x5555555555555555ull;
    pair = (pair & 0x3333333333333333ull) + ((pair >> 2) & 0x3333333333333333ull);
    return static_cast<uint32_t>((((pair + (pair >> 4)) & 0x0F0F0F0F0F0F0F0Full) * 0x0101010101010101ull) >> 56);
}

uint32_t BitArrayCountPairs(const uint32_t* words, uint32_t numPairs)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < numPairs; ++i)
    {
        uint64_t pair;
        std::memcpy(&pair, words + 2 * i, sizeof(pair));
        count += BitArrayPopCount64(pair);
    }
    return count;
}

#if defined(__x86_64__)
// The processor's own count instruction, where it has one: the builds target processors that may not.
__attribute__((target("popcnt"))) uint32_t BitArrayCountPairsByInstruction(const uint32_t* words, uint32_t numPairs)
{
    uint64_t count = 0;
    for (uint32_t i = 0; i < numPairs; ++i)
    {
        uint64_t pair;
        std::memcpy(&pair, words + 2 * i, sizeof(pair));
        count += static_cast<uint64_t>(__builtin_popcountll(pair));
    }
    return static_cast<uint32_t>(count);
}

bool BitArrayHasCountInstruction()
{
    static const bool has = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("popcnt") != 0;
    }();
    return has;
}
#endif
} // namespace

V_BitArray::V_BitArray(const V_BitArray& other)
{
    *this = other;
}

V_BitArray::~V_BitArray()
{
    FreeWords();
}

bool V_BitArray::HasStorage() const
{
    if (!IsOnHeap())
        return true;
    V_ASSERT(m_pBits);
    return m_pBits != nullptr;
}

void V_BitArray::FreeWords()
{
    V_DeleteArray(m_pBits);
    m_pBits = nullptr;
}

void V_BitArray::ReportMissingBit(uint32_t index, const char16_t* expression) const
{
    if (index >= m_NumBits)
        V_Assert::RaiseAndBreak(expression, u"" __FILE__, __LINE__, u"");
    else
        HasStorage();
}

void V_BitArray::ClearBit(uint32_t index)
{
    V_ASSERT(index < m_NumBits);
    if (index < m_NumBits)
        SetBit(index, false);
}

void V_BitArray::SwapBits(uint32_t index1, uint32_t index2)
{
    const bool first = IsBitSet(index1);
    SetBit(index1, IsBitSet(index2));
    SetBit(index2, first);
}

void V_BitArray::Create(uint32_t numBits)
{
    CreateToFill(numBits);
    ClearAll();
}

void V_BitArray::CreateToFill(uint32_t numBits)
{
    FreeWords();
    m_NumSet = 0;
    m_NumBits = numBits;
    m_Bits = 0;
    if (numBits > 32)
        m_pBits = NewWordsToFill(GetWordCount(numBits));
}

void V_BitArray::Release()
{
    FreeWords();
    m_NumSet = 0;
    m_NumBits = 0;
    m_Bits = 0;
}

void V_BitArray::ClearAll()
{
    if (HasStorage())
        std::memset(Words(), 0, GetWordCount(m_NumBits) * sizeof(uint32_t));
    m_NumSet = 0;
}

void V_BitArray::SetAll()
{
    if (!HasStorage())
        return;
    // The unused high bits of the last word are set too.
    std::memset(Words(), 0xFF, GetWordCount(m_NumBits) * sizeof(uint32_t));
    m_NumSet = m_NumBits;
}

void V_BitArray::Invert()
{
    if (!HasStorage())
        return;
    for (uint32_t i = 0; i < m_NumBits; ++i)
        SetBit(i, !IsBitSet(i));
}

V_BitArray& V_BitArray::operator=(const V_BitArray& other)
{
    if (&other == this)
        return *this;
    // A heap array taking a small array's bits gives its heap words up rather than keep them unused.
    if (m_NumBits < other.m_NumBits || IsOnHeap() != other.IsOnHeap())
        Create(other.m_NumBits);
    else
        m_NumBits = other.m_NumBits;
    if (other.HasStorage() && HasStorage())
        std::memcpy(Words(), other.Words(), GetWordCount(m_NumBits) * sizeof(uint32_t));
    m_NumSet = other.m_NumSet;
    return *this;
}

uint32_t V_BitArray::GetWord(uint32_t wordIndex) const
{
    return wordIndex < GetWordCount(m_NumBits) && HasStorage() ? Words()[wordIndex] : 0;
}

void V_BitArray::SetWord(uint32_t wordIndex, uint32_t bits)
{
    if (wordIndex >= GetWordCount(m_NumBits) || !HasStorage())
        return;
    const uint32_t bitsInWord = std::min(32u, m_NumBits - wordIndex * 32);
    const uint32_t counted = bitsInWord == 32 ? ~0u : (1u << bitsInWord) - 1;
    uint32_t& word = Words()[wordIndex];
    m_NumSet = m_NumSet - BitArrayPopCount(word & counted) + BitArrayPopCount(bits & counted);
    word = bits;
}

bool V_BitArray::operator==(const V_BitArray& other) const
{
    if (m_NumBits != other.m_NumBits || m_NumSet != other.m_NumSet)
        return false;
    if (!HasStorage() || !other.HasStorage())
        return HasStorage() == other.HasStorage();
    const uint32_t fullWords = m_NumBits / 32;
    if (std::memcmp(Words(), other.Words(), fullWords * sizeof(uint32_t)) != 0)
        return false;
    const uint32_t tailBits = m_NumBits % 32;
    const uint32_t mask = (uint32_t{1} << tailBits) - 1;
    return tailBits == 0 || ((Words()[fullWords] ^ other.Words()[fullWords]) & mask) == 0;
}

void V_BitArray::CopyBits(const V_BitArray& source)
{
    const uint32_t count = m_NumBits < source.m_NumBits ? m_NumBits : source.m_NumBits;
    for (uint32_t i = 0; i < count; ++i)
        SetBit(i, source.IsBitSet(i));
}

void V_BitArray::And(const V_BitArray& lValue, const V_BitArray& rValue)
{
    V_ASSERT(lValue.m_NumBits == rValue.m_NumBits);
    if (lValue.m_NumBits != rValue.m_NumBits)
    {
        ClearAll();
        return;
    }
    // Built aside, so an operand may be this array itself.
    V_BitArray result;
    result.Create(lValue.m_NumBits);
    for (uint32_t i = 0; i < lValue.m_NumBits; ++i)
        if (lValue.IsBitSet(i) && rValue.IsBitSet(i))
            result.SetBit(i, true);
    *this = result;
}

void V_BitArray::Resize(uint32_t newBitCount, bool clear)
{
    V_ASSERT(newBitCount >= m_NumBits);
    if (newBitCount <= m_NumBits)
        return;
    const uint32_t oldUlongCount = GetWordCount(m_NumBits);
    const uint32_t newUlongCount = GetWordCount(newBitCount);
    if (oldUlongCount != newUlongCount)
    {
        if (newBitCount <= 32)
        {
            V_ASSERT(newUlongCount == 1);
            V_ASSERT(oldUlongCount == 0);
            m_Bits = 0;
        }
        else
        {
            uint32_t* words = NewWords(newUlongCount);
            if (oldUlongCount > 0 && HasStorage())
                std::memcpy(words, Words(), oldUlongCount * sizeof(uint32_t));
            FreeWords();
            m_pBits = words;
        }
    }
    const uint32_t oldBitCount = m_NumBits;
    m_NumBits = newBitCount;
    uint32_t* words = Words();
    for (uint32_t i = oldBitCount; i < newBitCount; ++i)
    {
        const uint32_t mask = 1u << (i % 32);
        if (clear)
            words[i / 32] &= ~mask;
        else
            words[i / 32] |= mask;
    }
    if (!clear)
        m_NumSet += newBitCount - oldBitCount;
}

void V_BitArray::InsertBit(uint32_t index, bool value)
{
    V_ASSERT(index <= m_NumBits);
    if (index > m_NumBits)
        return;
    V_BitArray result;
    result.Create(m_NumBits + 1);
    for (uint32_t i = 0; i < m_NumBits; ++i)
        result.SetBit(i < index ? i : i + 1, IsBitSet(i));
    result.SetBit(index, value);
    *this = result;
}

void V_BitArray::RemoveBit(uint32_t index)
{
    V_ASSERT(index < m_NumBits);
    if (index >= m_NumBits)
        return;
    if (m_NumBits == 1)
    {
        Release();
        return;
    }
    V_BitArray result;
    result.Create(m_NumBits - 1);
    for (uint32_t i = 0; i < m_NumBits; ++i)
        if (i != index)
            result.SetBit(i < index ? i : i - 1, IsBitSet(i));
    *this = result;
}

uint32_t V_BitArray::GetMemoryUsage() const
{
    return V_BIT_ARRAY_OBJECT_SIZE + (IsOnHeap() ? 4 * GetWordCount(m_NumBits) : 0);
}

uint32_t V_BitArray::GetRecordSize() const
{
    return kHeaderBytes + 4 * GetWordCount(m_NumBits);
}

bool V_BitArray::WriteToMemory(uint8_t* buffer, uint32_t size, uint32_t& bytesWritten) const
{
    if (!buffer)
        return false;
    bytesWritten = 0;
    const uint64_t recordSize = kHeaderBytes + 4 * uint64_t{GetWordCount(m_NumBits)};
    if (size < recordSize || !HasStorage())
        return false;
    V_WriteU32(buffer, m_NumSet);
    V_WriteU32(buffer + 4, m_NumBits);
    const uint32_t* words = Words();
    for (uint32_t i = 0; i < GetWordCount(m_NumBits); ++i)
        V_WriteU32(buffer + kHeaderBytes + 4 * i, words[i]);
    bytesWritten = static_cast<uint32_t>(recordSize);
    return true;
}

bool V_BitArray::ReadFromMemory(const uint8_t* buffer, uint32_t size, uint32_t& bytesUsed)
{
    Release();
    bytesUsed = 0;
    // Twelve bytes at least, even for an empty array's eight-byte record.
    if (!buffer || size < 12)
        return false;
    const uint32_t numBits = V_ReadU32(buffer + 4);
    const uint64_t recordSize = kHeaderBytes + 4 * uint64_t{GetWordCount(numBits)};
    // The bit count decides how many words follow; a record they do not fit in is refused and the array stays
    // empty rather than half read.
    if (size < recordSize)
        return false;
    TakeWords(numBits, buffer + kHeaderBytes);
    bytesUsed = static_cast<uint32_t>(recordSize);
    return true;
}

// Maps of a large level are megabytes of words: on a little-endian processor they are written as they lie, in one
// block after the head.
bool V_BitArray::WriteToFile(V_File& file) const
{
    if (!HasStorage())
        return false;
    const uint32_t wordCount = GetWordCount(m_NumBits);
    if constexpr (std::endian::native == std::endian::little)
    {
        uint8_t head[kHeaderBytes];
        V_WriteU32(head, m_NumSet);
        V_WriteU32(head + 4, m_NumBits);
        return file.Write(head, 1, kHeaderBytes) && (wordCount == 0 || file.Write(Words(), 4, wordCount));
    }
    std::vector<uint8_t> record(GetRecordSize());
    uint32_t bytesWritten = 0;
    return WriteToMemory(record.data(), static_cast<uint32_t>(record.size()), bytesWritten) &&
           file.Write(record.data(), 1, bytesWritten);
}

bool V_BitArray::ReadFromFile(V_File& file)
{
    Release();
    uint8_t header[kHeaderBytes];
    if (!file.Read(header, 1, kHeaderBytes))
        return false;
    const uint32_t numBits = V_ReadU32(header + 4);
    const uint64_t wordBytes = 4 * uint64_t{GetWordCount(numBits)};
    // The words must be in the file before anything is sized by their count.
    int64_t position = 0;
    uint64_t size = 0;
    if (!file.GetPosition(position) || !file.GetSize64(size) || position < 0 ||
        static_cast<uint64_t>(position) > size || size - static_cast<uint64_t>(position) < wordBytes)
        return false;
    // The words are read in one block straight into the array, then put in the processor's byte order.
    CreateToFill(numBits);
    uint32_t* bits = Words();
    if (wordBytes != 0 && !file.Read(bits, 1, static_cast<uint32_t>(wordBytes)))
    {
        Release();
        return false;
    }
    for (uint32_t i = 0; i < GetWordCount(numBits); ++i)
        bits[i] = V_ReadU32(reinterpret_cast<const uint8_t*>(bits + i));
    // The stored set count is not trusted: every operation relies on it being exact.
    m_NumSet = CountSetBits();
    return true;
}

void V_BitArray::TakeWords(uint32_t numBits, const uint8_t* words)
{
    CreateToFill(numBits);
    uint32_t* bits = Words();
    for (uint32_t i = 0; i < GetWordCount(numBits); ++i)
        bits[i] = V_ReadU32(words + 4 * i);
    // The stored set count is not trusted: every operation relies on it being exact.
    m_NumSet = CountSetBits();
}

uint32_t V_BitArray::CountSetBits() const
{
    const uint32_t* words = Words();
    const uint32_t wordCount = GetWordCount(m_NumBits);
    // The unused high bits of a last, partly used word are not counted.
    const uint32_t fullWords = m_NumBits % 32 != 0 ? wordCount - 1 : wordCount;
    uint32_t i = fullWords / 2 * 2;
#if defined(__x86_64__)
    uint32_t count = BitArrayHasCountInstruction() ? BitArrayCountPairsByInstruction(words, fullWords / 2)
                                                  : BitArrayCountPairs(words, fullWords / 2);
#else
    uint32_t count = BitArrayCountPairs(words, fullWords / 2);
#endif
    if (i < fullWords)
        count += BitArrayPopCount(words[i++]);
    if (i < wordCount)
        count += BitArrayPopCount(words[i] & ((1u << (m_NumBits % 32)) - 1));
    return count;
}
