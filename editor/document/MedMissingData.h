#pragma once
// What an opened level names that the game data lacks (a grass UV animation, an effect's data, a model), gathered
// while the level is read so that the open tells of all of it in one message; the level draws without it.

#include "V_Standard/text/V_String.h"

#include <cstdint>
#include <map>
#include <utility>

class MedMissingData
{
public:
    enum Kind : uint32_t
    {
        kGrassUVAnimation,
        kEffectData,
        kModel,
    };

    void Clear() { m_Uses.clear(); }
    bool IsEmpty() const { return m_Uses.empty(); }
    // One more item of the level names the resource of that kind and row.
    void Note(Kind kind, uint32_t id) { ++m_Uses[{kind, id}]; }
    uint32_t GetUses(Kind kind, uint32_t id) const;
    // A line per missing resource, in kind and row order: "\nmodel 77 (2 items)".
    void AppendLines(V_String& message) const;

private:
    std::map<std::pair<Kind, uint32_t>, uint32_t> m_Uses;
};
