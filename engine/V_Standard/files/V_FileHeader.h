#pragma once
// The twelve bytes at the start of every engine data file and archive: magic "VORN", a four-character type tag in
// file order, and a float version that each kind of file checks for itself.

#include <cstdint>

class V_File;

// A type tag from its four characters in file order ("VARK" is 'V', 'A', 'R', 'K').
constexpr uint32_t V_MakeFileTag(char a, char b, char c, char d)
{
    return static_cast<uint8_t>(a) | (static_cast<uint8_t>(b) << 8) | (static_cast<uint8_t>(c) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

constexpr uint32_t V_FILE_HEADER_SIZE = 12;
constexpr uint32_t V_FILE_HEADER_MAGIC = V_MakeFileTag('V', 'O', 'R', 'N');

class V_FileHeader
{
public:
    // Neither valid nor of any type.
    V_FileHeader();

    void Set(uint32_t type, float version);
    bool IsValid() const { return m_Magic == V_FILE_HEADER_MAGIC; }
    // The version is not looked at.
    bool IsType(uint32_t type) const { return IsValid() && m_Type == type; }
    uint32_t GetType() const { return m_Type; }
    float GetVersion() const { return m_Version; }

    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);
    void WriteToMemory(uint8_t* buffer) const;
    void ReadFromMemory(const uint8_t* buffer);

private:
    uint32_t m_Magic;
    uint32_t m_Type;
    float m_Version;
};
