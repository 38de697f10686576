#include "editor/cameras/Editor_MiniMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
Editor_MiniMap Area(float width, float depth, float left = 0, float top = 0, float right = 0, float bottom = 0)
{
    const float margins[MINIMAP_MARGINS] = {left, top, right, bottom};
    Editor_MiniMap map;
    map.SetArea(0, width, depth, margins);
    return map;
}
} // namespace

TEST(MiniMapArea, TheShownAreaIsCentredInTheSquareWithBlackStripsOnItsShortSides)
{
    const struct
    {
        const char* what;
        Editor_MiniMap map;
        uint32_t extent;
        float corners[MINIMAP_CORNERS][2];
    } cases[] = {
        {"wider than deep", Area(256, 128), 256, {{0, 0.25f}, {1, 0.25f}, {0, 0.75f}, {1, 0.75f}}},
        {"deeper than wide", Area(64, 128), 128, {{0.25f, 0}, {0.75f, 0}, {0.25f, 1}, {0.75f, 1}}},
        {"square", Area(128, 128), 128, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        // Margins of 16 left and right leave 96 x 128.
        {"square less side margins", Area(128, 128, 16, 0, 16, 0), 128,
         {{0.125f, 0}, {0.875f, 0}, {0.125f, 1}, {0.875f, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.map.m_ImageExtent, c.extent);
        for (uint32_t k = 0; k < MINIMAP_CORNERS; ++k)
        {
            EXPECT_FLOAT_EQ(c.map.m_ImageCorners[k][0], c.corners[k][0]) << "corner " << k;
            EXPECT_FLOAT_EQ(c.map.m_ImageCorners[k][1], c.corners[k][1]) << "corner " << k;
        }
    }
}

TEST(MiniMapArea, ImagePointsBecomeMapPositionsAndPointsInAStripGoToTheEdge)
{
    const struct
    {
        const char* what;
        Editor_MiniMap map;
        float u, v;
        float x, y;
        bool onMap;
    } cases[] = {
        {"wide map, top strip", Area(256, 128), 0.5f, 0.1f, 128, 128, false},
        {"wide map, bottom strip", Area(256, 128), 0.5f, 0.9f, 128, 0, false},
        {"wide map, centre", Area(256, 128), 0.5f, 0.5f, 128, 64, true},
        {"wide map, quarter down the map", Area(256, 128), 0.0f, 0.375f, 0, 96, true},
        {"deep map, left strip", Area(64, 128), 0.1f, 0.5f, 0, 64, false},
        {"deep map, right strip", Area(64, 128), 0.9f, 0.5f, 64, 64, false},
        {"deep map, centre", Area(64, 128), 0.5f, 0.5f, 32, 64, true},
        {"square map, top-left", Area(128, 96 + 32, 0, 0, 0, 0), 0.0f, 0.0f, 0, 128, true},
        {"square map, bottom-right", Area(128, 128), 1.0f, 1.0f, 128, 0, true},
        // The shown area starts at the left and bottom margins.
        // 96 x 120 shown: strips of 0.1 left and right.
        {"margins, left strip", Area(128, 128, 16, 4, 16, 4), 0.0f, 0.5f, 16, 64, false},
        {"margins, centre", Area(128, 128, 16, 4, 16, 4), 0.5f, 0.5f, 64, 64, true},
        {"margins, top edge", Area(128, 128, 16, 4, 16, 4), 0.1f, 0.0f, 16, 124, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        float x = -1, y = -1;
        EXPECT_EQ(c.map.ClickToMapUV(c.u, c.v, x, y), c.onMap);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
    }
}

TEST(MiniMapImage, ThirtyTwoBitPixelsKeepTheTopBitsOfEachColour)
{
    const struct
    {
        uint32_t pixel;
        uint16_t expected;
    } cases[] = {
        {0xFFFFFFFFu, 0xFFFF}, {0xFFFF0000u, 0xF800}, {0xFF00FF00u, 0x07E0}, {0xFF0000FFu, 0x001F},
        {0xFF000000u, 0x0000}, {0x00808080u, 0x8410}, {0xFF070307u, 0x0000}, {0xFF080408u, 0x0821},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Editor_MiniMap::ToR5G6B5(c.pixel), c.expected) << std::hex << c.pixel;
}

TEST(MiniMapImage, RowsAreCopiedByThePitchAndPaddingIsLeftBehind)
{
    const uint32_t side = Editor_MiniMap::kImageSide;
    for (const uint32_t bytesPerPixel : {4u, 2u})
    {
        SCOPED_TRACE(bytesPerPixel);
        const uint32_t pitch = side * bytesPerPixel + 24;
        // Each row's pixels carry the row's number in red (blue for 16-bit); the padding is all ones.
        std::vector<uint8_t> bits(static_cast<size_t>(pitch) * side, 0xFF);
        for (uint32_t row = 0; row < side; ++row)
            for (uint32_t column = 0; column < side; ++column)
            {
                uint8_t* p = bits.data() + static_cast<size_t>(row) * pitch + column * bytesPerPixel;
                if (bytesPerPixel == 4)
                {
                    p[0] = 0;
                    p[1] = 0;
                    p[2] = static_cast<uint8_t>(row << 1);
                    p[3] = 0xFF;
                }
                else
                {
                    p[0] = static_cast<uint8_t>(row & 0x1F);
                    p[1] = 0;
                }
            }
        std::vector<uint16_t> image(Editor_MiniMap::kImagePixels, 0xABCD);
        ASSERT_TRUE(Editor_MiniMap::CopyToR5G6B5(bits.data(), pitch, bytesPerPixel, image.data()));
        for (uint32_t row = 0; row < side; row += 37)
            for (uint32_t column : {0u, side - 1})
            {
                const uint16_t expected =
                    bytesPerPixel == 4 ? static_cast<uint16_t>(((row << 1) & 0xF8) << 8) : static_cast<uint16_t>(row & 0x1F);
                EXPECT_EQ(image[row * side + column], expected) << "row " << row << " column " << column;
            }
    }

    std::vector<uint8_t> bits(static_cast<size_t>(side) * side * 4);
    std::vector<uint16_t> image(Editor_MiniMap::kImagePixels, 0xABCD);
    EXPECT_FALSE(Editor_MiniMap::CopyToR5G6B5(bits.data(), side * 4 - 4, 4, image.data()));
    EXPECT_FALSE(Editor_MiniMap::CopyToR5G6B5(bits.data(), side * 4, 3, image.data()));
    EXPECT_FALSE(Editor_MiniMap::CopyToR5G6B5(nullptr, side * 4, 4, image.data()));
    EXPECT_EQ(image[0], 0xABCD);
}
