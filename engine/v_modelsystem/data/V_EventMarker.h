#pragma once
// A marker of an animation variant of a model definition: an event identifier the model instance looks it up by,
// and a value that goes with it.

#include <cstdint>

class V_File;

class V_EventMarker
{
public:
    uint32_t GetEventID() const { return m_EventID; }
    void SetEventID(uint32_t id) { m_EventID = id; }
    float GetValue() const { return m_Value; }
    void SetValue(float value) { m_Value = value; }

    // The record: u32 version 100, the identifier, the value.
    bool Write(V_File& file) const;
    bool Read(V_File& file);

private:
    uint32_t m_EventID = 0xFFFFFFFFu;
    float m_Value = 0.0f;
};
