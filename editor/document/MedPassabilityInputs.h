#pragma once
// What one layer's passability maps of one pathing category were last built from: the count of ground edits (the
// terrain and the water) the document had then, the category's limits, the layer's margins, the designer's painted
// maps and the maps built. The same inputs give the same maps, so a save builds again only those whose inputs
// changed.

#include "V_Standard/containers/V_BitArray.h"

#include <cstdint>

struct PathingData;
class PassabilityMap;

class MedPassabilityInputs
{
public:
    // The layer's four margins, in the order the level keeps them.
    struct Margins
    {
        float m_Values[4] = {};
        bool operator==(const Margins& other) const;
    };

    void Record(uint64_t groundEdits, const PathingData& data, const Margins& margins, const V_BitArray* pStrictMap);
    bool Matches(uint64_t groundEdits, const PathingData& data, const Margins& margins,
                 const V_BitArray* pStrictMap) const;
    void Forget();

private:
    bool m_IsKnown = false;
    uint64_t m_GroundEdits = 0;
    float m_MaxSlope = 0.0f;
    float m_MaxWaterDepth = 0.0f;
    Margins m_Margins;
    bool m_HasUserImpassabilityMap = false;
    bool m_HasUserPassabilityMap = false;
    V_BitArray m_UserImpassabilityMap;
    V_BitArray m_UserPassabilityMap;
    // The maps built, as they were then: whatever else wrote them since makes them stale too.
    const PassabilityMap* m_pPassMap = nullptr;
    V_BitArray m_PassMap;
    const V_BitArray* m_pStrictMap = nullptr;
    V_BitArray m_StrictMap;
};
