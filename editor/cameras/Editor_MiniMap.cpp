#include "editor/cameras/Editor_MiniMap.h"

#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cstring>

void Editor_MiniMap::SetArea(int32_t terrainLayer, float mapWidth, float mapDepth,
                             const float margins[MINIMAP_MARGINS])
{
    m_TerrainLayer = terrainLayer;
    std::copy(margins, margins + MINIMAP_MARGINS, m_Margins);
    m_MapWidth = mapWidth;
    m_MapDepth = mapDepth;
    m_ShownDepth = mapDepth - (margins[MINIMAP_MARGIN_BOTTOM] + margins[MINIMAP_MARGIN_TOP]);
    m_ShownWidth = mapWidth - (margins[MINIMAP_MARGIN_RIGHT] + margins[MINIMAP_MARGIN_LEFT]);
    m_IsInitialized = true;
    m_ImageExtent = static_cast<uint32_t>(std::max(m_ShownWidth, m_ShownDepth));

    float left = 0.0f, right = 1.0f, top = 0.0f, bottom = 1.0f;
    if (m_ShownDepth > m_ShownWidth)
    {
        const float r = m_ShownWidth / m_ShownDepth;
        left = (1.0f - r) / 2.0f;
        right = left + r;
    }
    else if (m_ShownWidth > m_ShownDepth)
    {
        const float r = m_ShownDepth / m_ShownWidth;
        top = (1.0f - r) / 2.0f;
        bottom = top + r;
    }
    const float corners[MINIMAP_CORNERS][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    std::memcpy(m_ImageCorners, corners, sizeof(corners));
}

namespace
{
// A picture coordinate along the long side's strips (from the first to the last corner) as a map coordinate; false
// when it lay in a strip and was moved to the shown area's edge.
bool StripAxisToMap(float p, float first, float last, float ratio, float shown, float margin, float& out)
{
    if (p < first)
    {
        out = margin;
        return false;
    }
    if (p > last)
    {
        out = margin + shown;
        return false;
    }
    out = ((p - first) / ratio) * shown + margin;
    return true;
}
} // namespace

bool Editor_MiniMap::ClickToMapUV(float miniMapU, float miniMapV, float& x, float& y) const
{
    // Up in the picture is +y on the map.
    const float d = 1.0f - miniMapV;
    V_ASSERT(miniMapU <= 1.0f);
    V_ASSERT(d <= 1.0f);
    V_ASSERT(miniMapU >= 0.0f);
    V_ASSERT(d >= 0.0f);
    const float left = m_Margins[MINIMAP_MARGIN_LEFT];
    const float bottom = m_Margins[MINIMAP_MARGIN_BOTTOM];
    x = miniMapU * m_ShownWidth + left;
    y = d * m_ShownDepth + bottom;
    if (m_ShownDepth > m_ShownWidth)
        return StripAxisToMap(miniMapU, m_ImageCorners[MINIMAP_CORNER_TOP_LEFT][0],
                              m_ImageCorners[MINIMAP_CORNER_TOP_RIGHT][0], m_ShownWidth / m_ShownDepth, m_ShownWidth,
                              left, x);
    if (m_ShownWidth > m_ShownDepth)
        return StripAxisToMap(d, m_ImageCorners[MINIMAP_CORNER_TOP_LEFT][1],
                              m_ImageCorners[MINIMAP_CORNER_BOTTOM_LEFT][1], m_ShownDepth / m_ShownWidth,
                              m_ShownDepth, bottom, y);
    return true;
}

uint16_t Editor_MiniMap::ToR5G6B5(uint32_t pixel)
{
    const uint32_t red = (pixel >> 16) & 0xFF;
    const uint32_t green = (pixel >> 8) & 0xFF;
    const uint32_t blue = pixel & 0xFF;
    return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

bool Editor_MiniMap::CopyToR5G6B5(const uint8_t* pBits, uint32_t pitch, uint32_t bytesPerPixel,
                                  uint16_t image[kImagePixels])
{
    if (pBits == nullptr || (bytesPerPixel != 4 && bytesPerPixel != 2) || pitch < kImageSide * bytesPerPixel)
        return false;
    // A locked level may pad its rows: each row starts a pitch after the one before.
    for (uint32_t row = 0; row < kImageSide; ++row)
    {
        const uint8_t* pRow = pBits + static_cast<size_t>(row) * pitch;
        uint16_t* pOut = image + static_cast<size_t>(row) * kImageSide;
        for (uint32_t column = 0; column < kImageSide; ++column)
        {
            const uint8_t* p = pRow + static_cast<size_t>(column) * bytesPerPixel;
            if (bytesPerPixel == 4)
                pOut[column] = ToR5G6B5(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                        static_cast<uint32_t>(p[2]) << 16);
            else
                pOut[column] = static_cast<uint16_t>(p[0] | p[1] << 8);
        }
    }
    return true;
}
