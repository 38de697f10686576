#pragma once
// Writes the game database's resource pack (versions 100 to 102): header texts, languages, expansions and the
// names of the tables whose files lie beside it.

#include <cstdint>
#include <string>
#include <vector>

class V_String;

struct ResourcePackExpansion
{
    uint32_t m_RecordVersion = 101;
    uint32_t m_FirstNumber = 0;
    bool m_Flag = false;
    uint32_t m_SecondNumber = 0;
    std::u16string m_Name;
    std::u16string m_Text;
    std::u16string m_ArkSuffix;
};

class ResourcePackWriter
{
public:
    uint32_t m_Version = 102;
    std::u16string m_Title = u"Game Database";
    std::vector<uint32_t> m_Languages;
    std::vector<ResourcePackExpansion> m_Expansions;
    std::vector<std::u16string> m_TableNames;

    std::vector<uint8_t> Build() const;
    bool WriteToFile(const V_String& path) const;
};
