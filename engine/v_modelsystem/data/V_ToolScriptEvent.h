#pragma once
// A point of an animation pass at which a compiled tool script of the model definition runs: the script is the
// byte range (offset, length) of the definition's compiled tool-script buffer.

#include <cstdint>

class V_File;

class V_ToolScriptEvent
{
public:
    using ReadCallback = void (*)(V_ToolScriptEvent& event);

    V_ToolScriptEvent() = default;
    void Reset() { *this = V_ToolScriptEvent(); }

    int32_t GetUserValue() const { return m_UserValue; }
    void SetUserValue(int32_t value) { m_UserValue = value; }
    float GetTriggerAlpha() const { return m_TriggerAlpha; }
    void SetTriggerAlpha(float alpha) { m_TriggerAlpha = alpha; }
    uint32_t GetLength() const { return m_Length; }
    void SetLength(uint32_t length) { m_Length = length; }
    uint32_t GetOffset() const { return m_Offset; }
    void SetOffset(uint32_t offset) { m_Offset = offset; }
    uint8_t GetRaisesFlag() const { return m_RaisesFlag; }
    void SetRaisesFlag(uint8_t flag) { m_RaisesFlag = flag; }
    uint8_t GetPassesFilter() const { return m_PassesFilter; }
    void SetPassesFilter(uint8_t flag) { m_PassesFilter = flag; }

    // Whether the script's range lies inside a compiled buffer of the given size.
    bool IsInBuffer(uint32_t bufferSize) const
    {
        return m_Offset <= bufferSize && m_Length <= bufferSize - m_Offset;
    }

    // Whether the alpha passed the trigger point between the two updates, both ends inclusive; a pass that wrapped
    // counts only while looping.
    bool IsTriggered(float currentAlpha, float previousAlpha, bool isForward, bool isLooping) const;

    static void SetReadCallback(ReadCallback function) { sm_ReadCallback = function; }

    bool Write(V_File& file) const;
    bool Read(V_File& file);

private:
    int32_t m_UserValue = -1;
    float m_TriggerAlpha = 0.0f;
    uint32_t m_Length = 0;
    uint32_t m_Offset = 0;
    uint8_t m_RaisesFlag = 1;
    uint8_t m_PassesFilter = 1;

    static inline ReadCallback sm_ReadCallback = nullptr;
};
