#pragma once
// Dispatches the commands of compiled tool scripts to the handlers the embedding program registered, and gives the
// handlers a cursor over their payload. One handler table per process.

#include <cstdint>

class V_Model;

// (model running the script, payload, payload length in bytes, the model's script context) -> result for the model.
using V_ToolScriptFunction = int32_t (*)(V_Model* pModel, const uint8_t* pPayload, uint32_t payloadSize,
                                         uintptr_t context);

class V_ToolScriptExecute
{
public:
    static bool Initialize(uint32_t numFunctions);
    static void Shutdown();
    static void RegisterFunction(uint32_t commandID, V_ToolScriptFunction pFunc);
    // A command is a u32 command ID followed by its payload; -1 when no handler takes it.
    static int32_t Execute(V_Model* pModel, const uint8_t* pCommand, uint32_t commandSize, uintptr_t context);

    // Argument reader for handlers; a failed read leaves the cursor and the out value unchanged.
    static bool SetArguments(const uint8_t* pArguments, uint32_t size);
    static bool ReadByte(uint8_t& value);
    static bool ReadLong(int32_t& value);
    static bool ReadULong(uint32_t& value);
    static bool ReadFloat(float& value);
    static bool Read64(uint64_t& value);

    static uint32_t GetNumFunctions() { return m_NumFunctions; }

private:
    static bool ReadBytes(void* pOut, uint32_t size);

    static uint32_t m_NumFunctions;
    static V_ToolScriptFunction* m_pFunctions;
    static const uint8_t* m_pArgCursor;
    static uint32_t m_ArgBytesLeft;
};
