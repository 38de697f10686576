#include "editor/resources/HeightToolPictures.h"

#include "editor/resources/Picture.h"

#include "mfc/window/AfxResources.h"

#include <cstdint>

namespace
{
constexpr uint32_t kFace = 0xC0C0C0;
constexpr uint32_t kEarth = 0x8C6B3A;
constexpr uint32_t kEarthRim = 0x4A3418;
constexpr uint32_t kGrass = 0x4C9A3C;
constexpr uint32_t kArrow = 0x1F4F90;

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
    picture.Outlined({{2, 31}, {6, 18}, {30, 18}, {34, 31}}, kEarth, 1.2f, kEarthRim)
        .Rect(2, 30, 34, 34, kGrass)
        .Line(4, 12, 32, 12, 2, kArrow)
        .Line(18, 2, 18, 8, 2.5f, kArrow)
        .Polygon({{14, 6}, {18, 11}, {22, 6}}, kArrow);
    return {picture};
}

template <StripPicture (*Make)(int)> void Draw(uint32_t* pixels, int width, int height)
{
    DrawPictureStrip(pixels, width, height, 1, HEIGHTTOOLPICTURES_SIZE, kFace, kToolBarEdgeFace, Make);
}

constexpr int kSize = HEIGHTTOOLPICTURES_SIZE;
const AfxBitmapResource kHeightToolBitmaps[] = {
    {IDB_RAISEHEIGHTU, kSize, kSize, nullptr, Draw<Raise>},
    {IDB_LOWERHEIGHTU, kSize, kSize, nullptr, Draw<Lower>},
    {IDB_SMOOTHHEIGHTU, kSize, kSize, nullptr, Draw<Smooth>},
    {IDB_FLATTENHEIGHTU, kSize, kSize, nullptr, Draw<Flatten>},
};

const AfxResourceSet kHeightToolResources = {{}, {}, {}, {}, kHeightToolBitmaps};
} // namespace

void RegisterHeightToolPictures()
{
    AfxRegisterResources(kHeightToolResources);
}
