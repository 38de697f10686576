#include "editor/document/MedPassabilityInputs.h"

#include "game/pathing/PassabilityMap.h"
#include "game/pathing/PathingData.h"

#include <algorithm>

namespace
{
bool SamePaintedMap(bool had, const V_BitArray& kept, const V_BitArray* pMap)
{
    return had == (pMap != nullptr) && (pMap == nullptr || kept == *pMap);
}
} // namespace

bool MedPassabilityInputs::Margins::operator==(const Margins& other) const
{
    return std::equal(std::begin(m_Values), std::end(m_Values), std::begin(other.m_Values));
}

void MedPassabilityInputs::Record(uint64_t groundEdits, const PathingData& data, const Margins& margins,
                                  const V_BitArray* pStrictMap)
{
    Forget();
    if (!data.m_pPassMap || !pStrictMap)
        return;
    m_GroundEdits = groundEdits;
    m_MaxSlope = data.m_MaxSlope;
    m_MaxWaterDepth = data.m_MaxWaterDepth;
    m_Margins = margins;
    m_HasUserImpassabilityMap = data.m_pUserImpassabilityMap != nullptr;
    if (m_HasUserImpassabilityMap)
        m_UserImpassabilityMap = *data.m_pUserImpassabilityMap;
    m_HasUserPassabilityMap = data.m_pUserPassabilityMap != nullptr;
    if (m_HasUserPassabilityMap)
        m_UserPassabilityMap = *data.m_pUserPassabilityMap;
    m_pPassMap = data.m_pPassMap.get();
    m_PassMap = m_pPassMap->GetMap();
    m_pStrictMap = pStrictMap;
    m_StrictMap = *pStrictMap;
    m_IsKnown = true;
}

bool MedPassabilityInputs::Matches(uint64_t groundEdits, const PathingData& data, const Margins& margins,
                                   const V_BitArray* pStrictMap) const
{
    return m_IsKnown && groundEdits == m_GroundEdits && data.m_MaxSlope == m_MaxSlope &&
           data.m_MaxWaterDepth == m_MaxWaterDepth && margins == m_Margins &&
           SamePaintedMap(m_HasUserImpassabilityMap, m_UserImpassabilityMap, data.m_pUserImpassabilityMap.get()) &&
           SamePaintedMap(m_HasUserPassabilityMap, m_UserPassabilityMap, data.m_pUserPassabilityMap.get()) &&
           data.m_pPassMap.get() == m_pPassMap && m_pPassMap != nullptr && m_pPassMap->GetMap() == m_PassMap &&
           pStrictMap == m_pStrictMap && pStrictMap != nullptr && *pStrictMap == m_StrictMap;
}

void MedPassabilityInputs::Forget()
{
    *this = MedPassabilityInputs();
}
