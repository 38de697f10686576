#include "editor/lakes/Editor_WaterManager.h"

void Editor_WaterManager::RemoveAllLakes() {}

void Editor_WaterManager::RebuildAllLakes() {}

void Editor_WaterManager::SetWaterQualityLevel(int32_t level)
{
    m_WaterQualityLevel = level;
}

float Editor_WaterManager::GetWaterDepthAt(float, float)
{
    return 0.0f;
}
