#pragma once
// A top-down picture of one terrain layer, 128 x 128 pixels: the map less its margins fitted into the square, the
// strips it does not cover black. This holds where the shown area lies in the picture, turns a point of the picture
// back into a map position, and turns the picture into the level's 16-bit form. A build draws the layer from above
// with the engine into the base image and copies it into the final image that other readers take.

#include "V_Rasterizer/materials/V_Material.h"

#include <cstdint>

class CMedDoc;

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
    // The side of the target a high-quality pass draws into before it is filtered down.
    static constexpr uint32_t kHighQualitySide = 512;

    Editor_MiniMap() = default;
    ~Editor_MiniMap() { Release(); }
    Editor_MiniMap(const Editor_MiniMap&) = delete;
    Editor_MiniMap& operator=(const Editor_MiniMap&) = delete;

    // The picture of a layer over the whole map, or over the map less the margins. False, with the object as it
    // was, without a document, a level with terrain or a started engine; false, the pictures gone, when a step fails.
    bool Build(int32_t terrainLayer);
    bool BuildForLayer(int32_t terrainLayer, float left, float top, float right, float bottom);
    // The pictures and area of another mini map, copied in place of a build that would draw the same; false, with
    // nothing built, when it has no pictures or a copy fails.
    bool CopyFrom(const Editor_MiniMap& drawn);
    // Draws the layer into the base image; the high-quality pass draws four times the size and filters it down.
    bool RenderBaseImage(bool highQuality);
    bool CreateBaseImage();
    bool ComposeFinalImage();
    void Release();
    // True when the final picture shows this layer and these margins as the document stood at that edit count.
    bool IsBuiltFor(int32_t terrainLayer, const float margins[MINIMAP_MARGINS], uint64_t editCount) const;
    // The final picture in R5G6B5; false, nothing written, without one.
    bool CopyFinalImage(uint16_t image[kImagePixels]) const;

    // The area of the layer the picture covers: the map's world width and depth less the margins (world distances
    // from the left, top (y = depth), right (x = width) and bottom (y = 0) edges). Sets the extent and the corners.
    void SetArea(int32_t terrainLayer, float mapWidth, float mapDepth, const float margins[MINIMAP_MARGINS]);
    // An image point (u right, v down, both 0..1) as a map position; false when it lay in a black strip and was
    // moved to the shown area's edge.
    bool ClickToMapUV(float miniMapU, float miniMapV, float& x, float& y) const;
    // The image point (u right, v down) of a map position, the reverse of ClickToMapUV; false when the position lies
    // outside the shown area (the point is then moved to its edge).
    bool MapToImageUV(float x, float y, float& u, float& v) const;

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
    HVTEXTURE m_hFinalImage = nullptr;
    HVTEXTURE m_hBaseImage = nullptr;
    // The document drawn; the active document when none is given.
    CMedDoc* m_pDoc = nullptr;
    // The document's count of ground edits at the last build.
    uint64_t m_BuiltAtEditCount = 0;

private:
    CMedDoc* FindDocument() const;
};
