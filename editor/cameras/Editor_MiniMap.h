#pragma once
// A top-down picture of one terrain layer, 128 x 128 pixels: the map less its margins fitted into the square, the
// strips it does not cover black. This holds where the shown area lies in the picture, turns a point of the picture
// back into a map position, and turns the picture into the level's 16-bit form.

#include <cstdint>

enum MiniMapMargin : uint32_t
{
    MINIMAP_MARGIN_LEFT,
    MINIMAP_MARGIN_TOP,
    MINIMAP_MARGIN_RIGHT,
    MINIMAP_MARGIN_BOTTOM,
    MINIMAP_MARGINS
};

enum MiniMapCorner : uint32_t
{
    MINIMAP_CORNER_TOP_LEFT,
    MINIMAP_CORNER_TOP_RIGHT,
    MINIMAP_CORNER_BOTTOM_LEFT,
    MINIMAP_CORNER_BOTTOM_RIGHT,
    MINIMAP_CORNERS
};

class Editor_MiniMap
{
public:
    static constexpr uint32_t kImageSide = 128;
    static constexpr uint32_t kImagePixels = kImageSide * kImageSide;

    // The area of the layer the picture covers: the map's world width and depth less the margins (world distances
    // from the left, top (y = depth), right (x = width) and bottom (y = 0) edges). Sets the extent and the corners.
    void SetArea(int32_t terrainLayer, float mapWidth, float mapDepth, const float margins[MINIMAP_MARGINS]);
    // An image point (u right, v down, both 0..1) as a map position; false when it lay in a black strip and was
    // moved to the shown area's edge.
    bool ClickToMapUV(float miniMapU, float miniMapV, float& x, float& y) const;

    // One X8R8G8B8 pixel in R5G6B5: the top 5 bits of red, 6 of green and 5 of blue.
    static uint16_t ToR5G6B5(uint32_t pixel);
    // The 128 x 128 picture in R5G6B5 from a locked image, row by row at its pitch in bytes; 32-bit pixels are
    // converted, 16-bit ones copied. False (nothing written) for another pixel size or a pitch shorter than a row.
    static bool CopyToR5G6B5(const uint8_t* pBits, uint32_t pitch, uint32_t bytesPerPixel,
                             uint16_t image[kImagePixels]);

    bool m_IsInitialized = false;
    float m_MapDepth = 0.0f;
    float m_MapWidth = 0.0f;
    float m_ShownDepth = 0.0f;
    float m_ShownWidth = 0.0f;
    float m_Margins[MINIMAP_MARGINS] = {};
    // The side of the square the picture covers, in world units.
    uint32_t m_ImageExtent = 0;
    // (u, v) of the shown area's corners in the picture.
    float m_ImageCorners[MINIMAP_CORNERS][2] = {};
    int32_t m_TerrainLayer = -1;
};
