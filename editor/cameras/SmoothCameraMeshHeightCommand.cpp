/*
 * Gives the camera mesh stroke its smoothing rule: Init prepares the tick and stores the centre
 * weight, and NewHeight applies that weight to one vertex at a time.
 */
#include "editor/cameras/SmoothCameraMeshHeightCommand.h"

SmoothCameraMeshHeightCommand::SmoothCameraMeshHeightCommand() : CameraMeshCmd(u"Smooth Camera Mesh", 3, true) {}

void SmoothCameraMeshHeightCommand::Init(CMedDoc* pDoc, int32_t centreWeight)
{
    InitTick(pDoc);
    m_CentreWeight = centreWeight;
}

// The last two arguments are ignored, so the brush weight does not change the height returned
// here.
float SmoothCameraMeshHeightCommand::NewHeight(const CameraMeshVertex* pMesh, uint32_t across, uint32_t deep,
                                               uint32_t column, uint32_t row, float, float) const
{
    // The 8 stands for the eight neighbours. With centre weight 75, a vertex at height 10 among
    // neighbours at 0 becomes 750 / 83, about 9.04.
    const float totalWeight = static_cast<float>(m_CentreWeight) + 8.0f;
    // Only a centre weight of -8 gets here; it would divide by zero.
    if (totalWeight == 0.0f)
        return 0.0f;
    float sum = 0.0f;
    ForEachSmoothingTap(column, row, across, deep, static_cast<float>(m_CentreWeight),
                        [&](uint32_t x, uint32_t y, float weight) { sum += weight * pMesh[y * across + x].m_Height; });
    return sum / totalWeight;
}

uint32_t SmoothCameraMeshHeightCommand::GetMemorySize() const
{
    // The centre weight and the brush.
    return kCommonFieldsSize + 4 + kBrushSize + 4 * m_Brush.m_Width * m_Brush.m_Height + 8 * GetNumKeptHeights() +
           4 * m_ChildCmds.GetSize();
}
