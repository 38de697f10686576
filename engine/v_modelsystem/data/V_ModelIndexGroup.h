#pragma once
// A named, ordered list of indices with 64 flag bits: the common form of a model's joint groups and rigid-body
// groups, which differ only in how they frame the record. The array is always exactly as long as the count.

#include "V_Standard/text/V_StringFixed.h"

#include <cstdint>

class V_File;

class V_ModelIndexGroup
{
public:
    V_ModelIndexGroup() = default;
    V_ModelIndexGroup(const V_ModelIndexGroup& other) { *this = other; }
    V_ModelIndexGroup& operator=(const V_ModelIndexGroup& other);
    ~V_ModelIndexGroup();

    void Clear();

    uint32_t GetIndexCount() const { return m_IndexCount; }
    const uint32_t* GetIndices() const { return m_pIndices; }
    uint32_t GetIndex(uint32_t positionInGroup) const;
    void SetIndex(uint32_t index, uint32_t positionInGroup);
    void SwapIndices(uint32_t positionInGroup1, uint32_t positionInGroup2);
    void AddIndex(uint32_t index) { InsertIndex(index, m_IndexCount); }
    void InsertIndex(uint32_t index, uint32_t positionInGroup);
    void RemoveIndex(uint32_t positionInGroup);

    void GetName(V_String& name) const { name = m_Name; }
    void SetName(const char16_t* name) { m_Name = name; }

    void SetFlags(uint64_t mask, bool on) { m_Flags = on ? (m_Flags | mask) : (m_Flags & ~mask); }
    bool HasFlags(uint64_t mask) const { return (m_Flags & mask) == mask; }
    static uint32_t GetFlagCount() { return 64; }

    // The index-group record, version 1.1; the reader takes 1.0 (no name, no flags) to 1.1.
    bool Write(V_File& file) const;
    bool Read(V_File& file);

protected:
    // The record from a version already read (the joint group's reader reads it before it knows the framing).
    bool ReadAfterVersion(V_File& file, float version);

private:
    uint32_t m_IndexCount = 0;
    uint32_t* m_pIndices = nullptr;
    V_String32 m_Name;
    uint64_t m_Flags = 0;
};

// The record followed by an f32 1.0.
class V_ModelRigidBodyGroup : public V_ModelIndexGroup
{
public:
    bool Write(V_File& file) const;
    bool Read(V_File& file);
};

// An f32 2.0, then the record; files older than the prefix start with the record itself.
class V_JointGroup : public V_ModelIndexGroup
{
public:
    bool Write(V_File& file) const;
    bool Read(V_File& file);
};
