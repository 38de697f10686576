#pragma once
// A growable array of bits that also counts the bits set. Up to 32 bits live in the object itself; larger arrays
// keep 32-bit words on the heap. Reads and writes its own record: set count, bit count, then the words.

#include <cstdint>

class V_File;

// Size of the 32-bit layout the memory reports are kept in.
inline constexpr uint32_t V_BIT_ARRAY_OBJECT_SIZE = 12;

class V_BitArray
{
public:
    V_BitArray() = default;
    V_BitArray(const V_BitArray& other);
    V_BitArray& operator=(const V_BitArray& other);
    ~V_BitArray();
    // Equal in bit count and in every bit (the unused high bits of the last word do not count).
    bool operator==(const V_BitArray& other) const;

    // Inline where the bit is there, as edit bookkeeping asks once per vertex; the checked path asserts.
    bool IsBitSet(uint32_t index) const
    {
        if (index < m_NumBits && (!IsOnHeap() || m_pBits))
            return (Words()[index / 32] >> (index % 32)) & 1u;
        ReportMissingBit(index, u"index < m_NumBits");
        return false;
    }
    void SetBit(uint32_t bitIndex, bool value)
    {
        if (bitIndex >= m_NumBits || (IsOnHeap() && !m_pBits))
        {
            ReportMissingBit(bitIndex, u"bitIndex < m_NumBits");
            return;
        }
        uint32_t& word = Words()[bitIndex / 32];
        const uint32_t mask = 1u << (bitIndex % 32);
        if (((word & mask) != 0) == value)
            return;
        if (value)
            word |= mask, ++m_NumSet;
        else
            word &= ~mask, --m_NumSet;
    }
    void ClearBit(uint32_t index);
    void SwapBits(uint32_t index1, uint32_t index2);

    void Create(uint32_t numBits);
    void Release();
    void ClearAll();
    void SetAll();
    void Invert();
    void CopyBits(const V_BitArray& source);
    void And(const V_BitArray& lValue, const V_BitArray& rValue);
    void Resize(uint32_t newBitCount, bool clear);
    void InsertBit(uint32_t index, bool value);
    void RemoveBit(uint32_t index);

    // The words for reading many bits in a row; null when a heap array has none.
    const uint32_t* GetWords() const { return !IsOnHeap() || m_pBits ? Words() : nullptr; }
    uint32_t GetNumBits() const { return m_NumBits; }
    uint32_t GetNumSet() const { return m_NumSet; }
    // Bits by whole words: bit i is bit i % 32 of word i / 32. Bits past the array in its last word read as they
    // lie and count for nothing; a word past the array reads 0 and is not written.
    uint32_t GetWord(uint32_t wordIndex) const;
    void SetWord(uint32_t wordIndex, uint32_t bits);
    uint32_t GetMemoryUsage() const;
    // Bytes of the record: 8, plus 4 per word.
    uint32_t GetRecordSize() const;

    bool WriteToFile(V_File& file) const;
    // A record whose words are not all in the file is refused and leaves the array empty.
    bool ReadFromFile(V_File& file);
    bool WriteToMemory(uint8_t* buffer, uint32_t size, uint32_t& bytesWritten) const;
    bool ReadFromMemory(const uint8_t* buffer, uint32_t size, uint32_t& bytesUsed);

    static uint32_t GetWordCount(uint32_t numBits) { return static_cast<uint32_t>((uint64_t{numBits} + 31) / 32); }

private:
    bool IsOnHeap() const { return m_NumBits > 32; }
    uint32_t* Words() { return IsOnHeap() ? m_pBits : &m_Bits; }
    const uint32_t* Words() const { return IsOnHeap() ? m_pBits : &m_Bits; }
    bool HasStorage() const;
    // The assertion of a bit outside the array (the expression names the caller's index) or of missing words.
    void ReportMissingBit(uint32_t index, const char16_t* expression) const;
    void FreeWords();
    // Create without clearing the words, for a caller that writes every one of them.
    void CreateToFill(uint32_t numBits);
    uint32_t CountSetBits() const;
    // Takes a record's bit count and its little-endian words; the set count comes from the bits.
    void TakeWords(uint32_t numBits, const uint8_t* words);

    uint32_t m_NumSet = 0;
    uint32_t m_NumBits = 0;
    uint32_t m_Bits = 0;
    uint32_t* m_pBits = nullptr;
};
