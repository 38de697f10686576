/*
 * Routes script commands to registered handlers through one process-wide table indexed by command
 * ID. Initialize sizes the table, RegisterFunction fills it, and Execute reads the ID from the
 * first four bytes and hands the remainder to the handler. The argument cursor is separate static
 * state that Execute does not set, so a handler passes its payload to SetArguments before it calls
 * the Read methods.
 */
#include "V_Resource/V_ToolScriptExecute.h"

#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_Assert.h"

#include <cstring>

using _ulong = uint32_t;

uint32_t V_ToolScriptExecute::m_NumFunctions = 0;
V_ToolScriptFunction* V_ToolScriptExecute::m_pFunctions = nullptr;
const uint8_t* V_ToolScriptExecute::m_pArgCursor = nullptr;
uint32_t V_ToolScriptExecute::m_ArgBytesLeft = 0;

bool V_ToolScriptExecute::Initialize(uint32_t numFunctions)
{
    Shutdown();
    m_NumFunctions = numFunctions;
    if (numFunctions == 0)
        return true;
    // The trailing parentheses zero every slot; Execute relies on null to recognise an ID without
    // a handler.
    m_pFunctions = new V_ToolScriptFunction[numFunctions]();
    return true;
}

void V_ToolScriptExecute::Shutdown()
{
    delete[] m_pFunctions;
    m_pFunctions = nullptr;
    m_NumFunctions = 0;
}

void V_ToolScriptExecute::RegisterFunction(uint32_t commandID, V_ToolScriptFunction pFunc)
{
    if (!m_pFunctions)
        return;
    V_ASSERT(commandID < m_NumFunctions);
    V_ASSERT(pFunc);
    // Ignoring either assertion must not write outside the table or install a null handler.
    if (commandID >= m_NumFunctions || !pFunc)
        return;
    m_pFunctions[commandID] = pFunc;
}

int32_t V_ToolScriptExecute::Execute(V_Model* pModel, const uint8_t* pCommand, uint32_t commandSize, uintptr_t context)
{
    if (!m_pFunctions)
        return -1;
    // The assertion's text is the expression as written.
    // clang-format off
    V_ASSERT(commandSize >= sizeof( _ulong ));
    // clang-format on
    if (!pCommand || commandSize < sizeof(_ulong))
        return -1;

    const uint32_t commandID = V_ReadU32(pCommand);
    if (commandID >= m_NumFunctions || !m_pFunctions[commandID])
        return -1;
    // A 12-byte command gives its handler 8 payload bytes; a 4-byte one gives 0, which
    // SetArguments refuses.
    return m_pFunctions[commandID](pModel, pCommand + sizeof(_ulong), commandSize - sizeof(_ulong), context);
}

bool V_ToolScriptExecute::SetArguments(const uint8_t* pArguments, uint32_t size)
{
    if (!pArguments || size == 0)
        return false;
    m_pArgCursor = pArguments;
    m_ArgBytesLeft = size;
    return true;
}

bool V_ToolScriptExecute::ReadBytes(void* pOut, uint32_t size)
{
    if (!m_pArgCursor || m_ArgBytesLeft < size)
        return false;
    // Bytes are copied as they lie, so the source needs no alignment and wider values take the
    // host's byte order.
    std::memcpy(pOut, m_pArgCursor, size);
    m_pArgCursor += size;
    m_ArgBytesLeft -= size;
    return true;
}

bool V_ToolScriptExecute::ReadByte(uint8_t& value)
{
    return ReadBytes(&value, 1);
}
bool V_ToolScriptExecute::ReadLong(int32_t& value)
{
    return ReadBytes(&value, 4);
}
bool V_ToolScriptExecute::ReadULong(uint32_t& value)
{
    return ReadBytes(&value, 4);
}
bool V_ToolScriptExecute::ReadFloat(float& value)
{
    return ReadBytes(&value, 4);
}
bool V_ToolScriptExecute::Read64(uint64_t& value)
{
    return ReadBytes(&value, 8);
}
