#include "editor/markup/Editor_MarkerManager.h"

#include "V_Standard/V_Assert.h"

const Editor_MarkerTypeData* Editor_MarkerManager::GetMarkerTypeData(uint32_t markerType) const
{
    V_ASSERT(markerType < GetNumMarkerTypes());
    return nullptr;
}

Editor_MarkerTypeManager* Editor_MarkerManager::GetMarkerTypeManager(uint32_t markerType)
{
    V_ASSERT(markerType < GetNumMarkerTypes());
    return nullptr;
}
