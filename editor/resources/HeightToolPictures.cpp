/*
 * Draws the terrain tools' button pictures in code and registers them as bitmap resources. One
 * function per picture builds a Picture on a 36 by 36 field with y growing downwards, laying
 * shapes from back to front. Draw wraps such a function in the plain form the bitmap table stores
 * and passes it to DrawPictureStrip as a strip of one picture. The table ties each resource id to
 * its wrapper, and the registration function hands the table to the window framework.
 */
#include "editor/resources/HeightToolPictures.h"

#include "editor/resources/Picture.h"

#include "mfc/window/AfxResources.h"

#include <cstdint>

namespace
{
// Colours are 0xRRGGBB. This one is passed as the strip's background, so it fills whatever the
// shapes leave open.
constexpr uint32_t kFace = 0xC0C0C0;
constexpr uint32_t kEarth = 0x8C6B3A;
constexpr uint32_t kEarthRim = 0x4A3418;
constexpr uint32_t kGrass = 0x4C9A3C;
constexpr uint32_t kArrow = 0x1F4F90;
constexpr uint32_t kSelected = 0xE03020;
constexpr uint32_t kHandle = 0x6A4A2A;
constexpr uint32_t kBristles = 0x303030;
constexpr uint32_t kGlass = 0xE8F0F8;
constexpr uint32_t kPaintRed = 0xD02828;
constexpr uint32_t kPaintBlue = 0x2848D0;
// Close to the midpoint of the two paints: red (208 + 40) / 2 = 124, green (40 + 72) / 2 = 56 and
// blue 124, against 128, 56, 128 here.
constexpr uint32_t kPaintMixed = 0x803880;

// The index is unused because each strip holds one picture, but DrawPictureStrip's callback takes
// one. The arrow's shaft stops at y 13, clear of the peak at y 17.
StripPicture Raise(int)
{
    Picture picture;
    picture.Outlined({{2, 31}, {10, 26}, {18, 17}, {26, 26}, {34, 31}}, kEarth, 1.2f, kEarthRim)
        .Rect(2, 30, 34, 34, kGrass)
        .Line(18, 13, 18, 3, 3, kArrow)
        .Polygon({{12, 8}, {18, 1}, {24, 8}}, kArrow);
    return {picture};
}

StripPicture Lower(int)
{
    Picture picture;
    // The dip reaches y 29, just above the grass at 30, so the grass strip hides only the earth's
    // straight foot.
    picture.Outlined({{2, 22}, {10, 23}, {18, 29}, {26, 23}, {34, 22}, {34, 31}, {2, 31}}, kEarth, 1.2f, kEarthRim)
        .Rect(2, 30, 34, 34, kGrass)
        .Line(18, 2, 18, 13, 3, kArrow)
        .Polygon({{12, 12}, {18, 19}, {24, 12}}, kArrow);
    return {picture};
}

StripPicture Smooth(int)
{
    Picture picture;
    picture.Outlined({{2, 24}, {9, 20}, {18, 22}, {27, 20}, {34, 24}, {34, 31}, {2, 31}}, kEarth, 1.2f, kEarthRim)
        .Rect(2, 30, 34, 34, kGrass);
    // Sharp ridges above, rounded off below them.
    picture.Line(3, 12, 9, 4, 1.6f, kArrow)
        .Line(9, 4, 14, 13, 1.6f, kArrow)
        .Line(14, 13, 20, 5, 1.6f, kArrow)
        .Line(20, 5, 25, 12, 1.6f, kArrow)
        .Line(25, 12, 31, 6, 1.6f, kArrow)
        .Line(28, 16, 32, 16, 2, kArrow)
        .Polygon({{29, 13}, {34, 16}, {29, 19}}, kArrow);
    return {picture};
}

StripPicture Flatten(int)
{
    Picture picture;
    // The arrow's tip at y 11 meets the bar centred on y 12, which lies six pixels above the
    // plateau at y 18.
    picture.Outlined({{2, 31}, {6, 18}, {30, 18}, {34, 31}}, kEarth, 1.2f, kEarthRim)
        .Rect(2, 30, 34, 34, kGrass)
        .Line(4, 12, 32, 12, 2, kArrow)
        .Line(18, 2, 18, 8, 2.5f, kArrow)
        .Polygon({{14, 6}, {18, 11}, {22, 6}}, kArrow);
    return {picture};
}

StripPicture VertexSelection(int)
{
    Picture picture;
    // A grid of vertices, the ones inside the dashed frame chosen.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // Centres fall at 6, 14, 22 and 30 in both directions.
            const float x = 6.0f + 8.0f * static_cast<float>(column);
            const float y = 6.0f + 8.0f * static_cast<float>(row);
            // The inner four vertices, at 14 and 22. The frame's sides at 10 and 26 run halfway
            // between them and their outer neighbours, so moving the grid means moving the frame
            // too.
            const bool chosen = row >= 1 && row <= 2 && column >= 1 && column <= 2;
            picture.Circle(x, y, chosen ? 2.6f : 1.8f, chosen ? kSelected : kEarthRim);
        }
    // Dashes start at 10, 15, 20 and 25, each 2.5 long with a gap of 2.5. The steps are exact in
    // float, so the count is stable.
    for (float x = 10.0f; x < 26.0f; x += 5.0f)
        picture.Line(x, 10, x + 2.5f, 10, 1.2f, kArrow).Line(x, 26, x + 2.5f, 26, 1.2f, kArrow);
    for (float y = 10.0f; y < 26.0f; y += 5.0f)
        picture.Line(10, y, 10, y + 2.5f, 1.2f, kArrow).Line(26, y, 26, y + 2.5f, 1.2f, kArrow);
    return {picture};
}

StripPicture Roughen(int)
{
    Picture picture;
    picture.Outlined({{2, 24}, {6, 17}, {9, 23}, {13, 14}, {17, 22}, {21, 12}, {25, 21}, {29, 15}, {34, 23}, {34, 31},
                      {2, 31}},
                     kEarth, 1.2f, kEarthRim)
        .Rect(2, 30, 34, 34, kGrass)
        .Line(8, 4, 8, 10, 1.4f, kArrow)
        .Line(5, 7, 11, 7, 1.4f, kArrow)
        .Line(27, 2, 27, 8, 1.4f, kArrow)
        .Line(24, 5, 30, 5, 1.4f, kArrow);
    return {picture};
}

StripPicture PushPull(int)
{
    Picture picture;
    // Both arrow heads share one shaft, with tips at y 1 and y 16; the lower tip stays two pixels
    // above the peak at y 18.
    picture.Outlined({{2, 26}, {12, 24}, {18, 18}, {24, 24}, {34, 26}, {34, 31}, {2, 31}}, kEarth, 1.2f, kEarthRim)
        .Rect(2, 30, 34, 34, kGrass)
        .Line(18, 4, 18, 13, 2.5f, kArrow)
        .Polygon({{13, 6}, {18, 1}, {23, 6}}, kArrow)
        .Polygon({{13, 11}, {18, 16}, {23, 11}}, kArrow);
    return {picture};
}

StripPicture PaintTextures(int)
{
    // Two earth squares of 8 pixels over a 16-pixel grass square leave the other two quarters
    // green, which makes the chequer.
    Picture picture;
    // A tile of two textures, and the brush that lays them.
    picture.Rect(3, 17, 19, 33, kGrass).Rect(11, 17, 19, 25, kEarth).Rect(3, 25, 11, 33, kEarth);
    // The bristles come after the handle so that they cover its lower end.
    picture.Line(31, 3, 21, 19, 3, kHandle).Polygon({{19, 17}, {24, 20}, {19, 27}, {15, 24}}, kBristles);
    return {picture};
}

StripPicture PaintColor(int)
{
    Picture picture;
    picture.Ellipse(12, 26, 9, 6, kPaintRed).Ellipse(22, 29, 6, 4, kPaintRed);
    picture.Line(31, 3, 21, 17, 3, kHandle).Polygon({{19, 15}, {24, 18}, {20, 25}, {15, 22}}, kPaintRed);
    return {picture};
}

StripPicture SmoothColor(int)
{
    // The red disc ends at x 19 and the blue one starts at x 17; the mixed ellipse, from 13 to 23,
    // must come last to hide that seam.
    Picture picture;
    // Two colours running into each other.
    picture.Ellipse(11, 22, 8, 8, kPaintRed).Ellipse(25, 22, 8, 8, kPaintBlue).Ellipse(18, 22, 5, 7, kPaintMixed);
    picture.Line(5, 7, 31, 7, 2, kArrow).Polygon({{27, 3}, {33, 7}, {27, 11}}, kArrow).Polygon({{9, 3}, {3, 7}, {9, 11}},
                                                                                               kArrow);
    return {picture};
}

StripPicture Dropper(int)
{
    // The red line is narrower than the glass and ends partway up it, so the tube shows a rim and
    // an empty upper part.
    Picture picture;
    // A pipette drawing colour up from a drop.
    picture.Ellipse(8, 30, 5, 3.5f, kPaintRed)
        .Line(9, 27, 22, 14, 3.5f, kGlass)
        .Line(10, 26, 15, 21, 2, kPaintRed)
        .Line(21, 15, 27, 9, 6, kHandle)
        .Circle(29, 7, 4.5f, kHandle);
    return {picture};
}

// Taking the picture function as a template argument gives each picture its own plain function,
// which fits the table without any captured state.
template <StripPicture (*Make)(int)> void Draw(uint32_t* pixels, int width, int height)
{
    DrawPictureStrip(pixels, width, height, 1, HEIGHTTOOLPICTURES_SIZE, kFace, kToolBarEdgeFace, Make);
}

constexpr int kSize = HEIGHTTOOLPICTURES_SIZE;
// Width and height must match the size Draw passes on, or picture and pixel buffer would disagree;
// both come from the same constant.
const AfxBitmapResource kHeightToolBitmaps[] = {
    {IDB_RAISEHEIGHTU, kSize, kSize, nullptr, Draw<Raise>},
    {IDB_LOWERHEIGHTU, kSize, kSize, nullptr, Draw<Lower>},
    {IDB_SMOOTHHEIGHTU, kSize, kSize, nullptr, Draw<Smooth>},
    {IDB_FLATTENHEIGHTU, kSize, kSize, nullptr, Draw<Flatten>},
    {IDB_VERTEXSELECTIONU, kSize, kSize, nullptr, Draw<VertexSelection>},
    {IDB_ROUGHENHEIGHTU, kSize, kSize, nullptr, Draw<Roughen>},
    {IDB_PUSHPULLHEIGHTU, kSize, kSize, nullptr, Draw<PushPull>},
    {IDB_PAINTTEXTURESU, kSize, kSize, nullptr, Draw<PaintTextures>},
    {IDB_PAINTCOLORU, kSize, kSize, nullptr, Draw<PaintColor>},
    {IDB_SMOOTHCOLORU, kSize, kSize, nullptr, Draw<SmoothColor>},
    {IDB_DROPPERTOOLU, kSize, kSize, nullptr, Draw<Dropper>},
};

// The lists go by position, with bitmaps last.
const AfxResourceSet kHeightToolResources = {{}, {}, {}, {}, kHeightToolBitmaps};
} // namespace

void RegisterHeightToolPictures()
{
    AfxRegisterResources(kHeightToolResources);
}
