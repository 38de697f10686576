#pragma once
// An allocator of fixed-size elements carved from blocks. Freed elements wait on a free chain threaded through their
// own first machine word; memory goes back to the system only when the whole list is freed.

#include <cstdint>

// Sizes of the 32-bit layouts the memory reports are kept in.
inline constexpr uint32_t V_BLOCK_LIST_OBJECT_SIZE = 148;
inline constexpr uint32_t V_BLOCK_LIST_RECORD_SIZE = 8;

class V_BlockList
{
public:
    explicit V_BlockList(uint32_t elementSize);
    V_BlockList(const V_BlockList&) = delete;
    V_BlockList& operator=(const V_BlockList&) = delete;
    ~V_BlockList();

    bool Init(uint32_t initialSize, uint32_t growSize);
    void* Allocate();
    void Free(void* pOldMemory);
    void FreeAll();
    uint32_t GetMemoryUsage() const;

    void SetName(const char16_t* name);
    uint32_t GetElementSize() const { return m_ElementSize; }

private:
    struct BlockRecord
    {
        BlockRecord* next;
        uint8_t* memory;
    };

    bool Grow(uint32_t size);

    void* m_pFreeList = nullptr;
    uint32_t m_ElementSize = 0;
    uint32_t m_InitialSize = 0;
    uint32_t m_GrowSize = 0;
    BlockRecord* m_pBlocks = nullptr;
    char16_t m_Name[64] = {};
};
