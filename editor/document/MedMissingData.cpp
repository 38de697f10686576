#include "editor/document/MedMissingData.h"

uint32_t MedMissingData::GetUses(Kind kind, uint32_t id) const
{
    const auto found = m_Uses.find({kind, id});
    return found != m_Uses.end() ? found->second : 0;
}

void MedMissingData::AppendLines(V_String& message) const
{
    const char16_t* const kNames[] = {u"grass UV animation", u"effect data", u"model"};
    for (const auto& [key, uses] : m_Uses)
    {
        V_String line;
        // The grass names its animation once per layer; a count would say nothing.
        if (key.first == kGrassUVAnimation)
            line.Format(u"\n%s %u", kNames[key.first], key.second);
        else
            line.Format(u"\n%s %u (%u %s)", kNames[key.first], key.second, uses, uses == 1 ? u"item" : u"items");
        message.Append(line);
    }
}
