/*
 * Hands out fixed-size elements from heap blocks and links the unused ones into a chain. Allocate
 * pops the front of that chain and adds a block when it is empty; Free pushes, so the last element
 * freed is the next one out. Init must come first, because the growth size starts at 0 and a block
 * of 0 elements is refused.
 */
#include "V_Standard/containers/V_BlockList.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cstring>

namespace
{
// Copied bytewise because an element need not be aligned for a pointer: with elements of 12 bytes,
// the second starts at offset 12.
void* NextOf(void* element)
{
    void* next;
    std::memcpy(&next, element, sizeof(next));
    return next;
}

void SetNext(void* element, void* next)
{
    std::memcpy(element, &next, sizeof(next));
}
} // namespace

V_BlockList::V_BlockList(uint32_t elementSize)
    // The free chain lives in the elements' first word, so an element is never smaller than a pointer.
    : m_ElementSize(elementSize < sizeof(void*) ? static_cast<uint32_t>(sizeof(void*)) : elementSize)
{
}

V_BlockList::~V_BlockList()
{
    FreeAll();
}

bool V_BlockList::Init(uint32_t initialSize, uint32_t growSize)
{
    V_ASSERT(initialSize != 0);
    m_InitialSize = initialSize;
    m_GrowSize = growSize;
    // Elements handed out before a repeated Init dangle from here on.
    FreeAll();
    return Grow(initialSize);
}

// Replaces the free chain instead of extending it, so it must run only while that chain is empty,
// as after FreeAll or in Allocate.
bool V_BlockList::Grow(uint32_t size)
{
    if (size == 0)
    {
        V_ASSERT_MSG(size != 0, u"WARNING: Cannot grow with a size of 0.");
        return false;
    }
    auto* record = V_NewObject<BlockRecord>(V_THIS_FILE, __LINE__);
    record->memory = V_NewArray<uint8_t>(size * m_ElementSize, V_THIS_FILE, __LINE__, m_Name);
    record->next = m_pBlocks;
    m_pBlocks = record;
    // Threaded in address order, so a fresh block hands its elements out front to back.
    for (uint32_t i = 0; i < size; ++i)
        SetNext(record->memory + i * m_ElementSize, i + 1 < size ? record->memory + (i + 1) * m_ElementSize : nullptr);
    m_pFreeList = record->memory;
    return true;
}

void* V_BlockList::Allocate()
{
    if (!m_pFreeList && !Grow(m_GrowSize))
        return nullptr;
    void* element = m_pFreeList;
    m_pFreeList = NextOf(element);
    return element;
}

void V_BlockList::Free(void* pOldMemory)
{
    V_ASSERT(pOldMemory);
    if (!pOldMemory)
        return;
    SetNext(pOldMemory, m_pFreeList);
    m_pFreeList = pOldMemory;
}

void V_BlockList::FreeAll()
{
    while (m_pBlocks)
    {
        BlockRecord* record = m_pBlocks;
        m_pBlocks = record->next;
        V_DeleteArray(record->memory);
        V_DeleteObject(record);
    }
    m_pFreeList = nullptr;
}

uint32_t V_BlockList::GetMemoryUsage() const
{
    uint32_t blocks = 0;
    for (const BlockRecord* record = m_pBlocks; record; record = record->next)
        ++blocks;
    uint32_t bytes = V_BLOCK_LIST_OBJECT_SIZE + blocks * V_BLOCK_LIST_RECORD_SIZE;
    // The first block has the initial size, later ones the growth size: 10 and 5 with three blocks
    // make 20 elements.
    if (blocks > 0)
        bytes += m_ElementSize * (m_InitialSize + (blocks - 1) * m_GrowSize);
    return bytes;
}

void V_BlockList::SetName(const char16_t* name)
{
    V_SafeStringCopy(64, m_Name, name ? name : u"");
}
