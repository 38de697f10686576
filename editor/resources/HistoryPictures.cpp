#include "editor/resources/HistoryPictures.h"

#include "editor/resources/ToolBarPictures.h"

#include <utility>

// Named: the unity build joins this file with the tool bar's, whose pictures have names of their own.
namespace HistoryIcons
{
constexpr uint32_t kInk = 0x202020;
constexpr uint32_t kEarth = 0x8C6B3A;
constexpr uint32_t kEarthLine = 0x4A3418;
constexpr uint32_t kArrow = 0x1E6FD0;
constexpr uint32_t kEdgeFace = 0xE8E8E8;
// The tool bar's pictures are 36 pixels wide; the icons show them at 30.
constexpr float kToolBarScale = 36.0f / HISTORYPICTURES_SIZE;

// A mound of earth; the terrain tools' icons draw on it.
Picture Ground()
{
    Picture picture;
    picture.Outlined({{1, 28}, {8, 18}, {15, 14}, {22, 18}, {29, 28}}, kEarth, 1.0f, kEarthLine);
    return picture;
}

// A sheet with lines of writing: a step of the level without a picture of its own.
Picture Step()
{
    Picture picture;
    picture.Outlined({{6, 3}, {20, 3}, {25, 8}, {25, 27}, {6, 27}}, 0xFFFFFF, 1.2f, kInk);
    for (float y : {10.0f, 14.5f, 19.0f, 23.5f})
        picture.Line(9.5f, y, 21.5f, y, 1.3f, 0x707070);
    return picture;
}

// A pencil.
Picture Edit()
{
    Picture picture;
    picture.Outlined({{20, 3}, {27, 10}, {11, 26}, {4, 27}, {5, 19}}, 0xF0C040, 1.0f, kInk)
        .Polygon({{4, 27}, {5, 22}, {9, 26}}, kInk);
    return picture;
}

// Ground raised under an arrow.
Picture Height()
{
    Picture picture = Ground();
    picture.Line(15, 13, 15, 3.5f, 2.6f, kArrow).Polygon({{10, 7}, {15, 1}, {20, 7}}, kArrow);
    return picture;
}

// A smooth swell of ground.
Picture Smooth()
{
    Picture picture;
    picture.Ellipse(15, 28, 14, 12, kEarthLine).Ellipse(15, 28, 12.8f, 10.8f, kEarth).Rect(0, 28, 30, 30, 0x4C9A3C);
    return picture;
}

// Ground cut level under a bar.
Picture Flatten()
{
    Picture picture;
    picture.Outlined({{1, 28}, {7, 16}, {23, 16}, {29, 28}}, kEarth, 1.0f, kEarthLine)
        .Line(3, 11, 27, 11, 2.4f, kArrow)
        .Line(15, 3, 15, 8, 2.0f, kArrow);
    return picture;
}

// Jagged ground.
Picture Roughen()
{
    Picture picture;
    picture.Outlined({{1, 28}, {5, 15}, {8, 21}, {12, 9}, {16, 19}, {19, 12}, {23, 20}, {26, 14}, {29, 28}}, kEarth,
                     1.0f, kEarthLine);
    return picture;
}

// Tiles under a paint brush.
Picture Paint()
{
    Picture picture;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const float left = 2.0f + column * 9.0f;
            const float top = 16.0f + row * 6.5f;
            picture.Rect(left, top, left + 8.0f, top + 5.5f, (row + column) % 2 == 0 ? 0x5DAA50 : 0xB08A50);
        }
    picture.Line(24, 2, 14, 12, 2.6f, 0x8A5A2A).Circle(12.5f, 13.5f, 3, 0x5DAA50);
    return picture;
}

// Three drops of colour.
Picture VertexColour()
{
    Picture picture;
    picture.Circle(10, 11, 6, 0xD03030).Circle(20, 11, 6, 0x30A030).Circle(15, 20, 6, 0x3050D0);
    return picture;
}

// A dashed selection box.
Picture Selection()
{
    Picture picture;
    for (float t : {4.0f, 11.0f, 18.0f})
        picture.Line(t, 4, t + 4, 4, 1.6f, kInk)
            .Line(t + 4, 26, t + 8, 26, 1.6f, kInk)
            .Line(4, t + 4, 4, t + 8, 1.6f, kInk)
            .Line(26, t, 26, t + 4, 1.6f, kInk);
    return picture;
}

// A sparkle: an effect.
Picture Effect()
{
    Picture picture;
    picture.Polygon({{15, 1}, {18, 12}, {29, 15}, {18, 18}, {15, 29}, {12, 18}, {1, 15}, {12, 12}}, 0xE08A00)
        .Polygon({{15, 6}, {17, 13}, {24, 15}, {17, 17}, {15, 24}, {13, 17}, {6, 15}, {13, 13}}, 0xFFE060);
    return picture;
}

// Arrows out to all four sides: a point moved.
Picture Move()
{
    Picture picture;
    picture.Line(15, 4, 15, 26, 2.2f, kInk)
        .Line(4, 15, 26, 15, 2.2f, kInk)
        .Polygon({{11, 6}, {15, 1}, {19, 6}}, kInk)
        .Polygon({{11, 24}, {15, 29}, {19, 24}}, kInk)
        .Polygon({{6, 11}, {1, 15}, {6, 19}}, kInk)
        .Polygon({{24, 11}, {29, 15}, {24, 19}}, kInk)
        .Circle(15, 15, 3.5f, kArrow);
    return picture;
}

// A doorway in a wall.
Picture Room()
{
    Picture picture;
    picture.Rect(2, 6, 28, 28, 0x8A8A8A).Rect(10, 12, 20, 28, 0x3A2A1A).Circle(15, 12, 5, 0x3A2A1A);
    return picture;
}

// A striped barrier.
Picture Roadblock()
{
    Picture picture;
    picture.Rect(4, 18, 7, 28, 0x505050).Rect(23, 18, 26, 28, 0x505050).Rect(1, 10, 29, 18, 0xFFFFFF);
    for (float x : {3.0f, 11.0f, 19.0f})
        picture.Polygon({{x, 18}, {x + 4, 10}, {x + 8, 10}, {x + 4, 18}}, 0xD02020);
    return picture;
}

StripPicture Own(Picture picture)
{
    return {std::move(picture), 1.0f};
}

StripPicture FromToolBar(int index)
{
    return {ToolBarPicture(index), kToolBarScale};
}

// By the icon index the commands carry: 2 to 6 and 8 the terrain brushes, 7 lakes, 10 effects, 11 objects, 12
// markers and grids, 13 passability, 15 sounds, 16 lights, 17 moved points, 19 roadblocks.
StripPicture MakeIcon(int index)
{
    switch (index)
    {
    case 1:
        return Own(Edit());
    case 2:
        return Own(Height());
    case 3:
        return Own(Smooth());
    case 4:
        return Own(Flatten());
    case 5:
        return Own(Roughen());
    case 6:
        return Own(Paint());
    case 7:
        return FromToolBar(TOOLBARPICTURE_LAKES);
    case 8:
        return Own(VertexColour());
    case 9:
        return Own(Selection());
    case 10:
        return Own(Effect());
    case 11:
        return FromToolBar(TOOLBARPICTURE_OBJECTS);
    case 12:
        return FromToolBar(TOOLBARPICTURE_MARKERS);
    case 13:
        return FromToolBar(TOOLBARPICTURE_PASSABILITY);
    case 14:
        return FromToolBar(TOOLBARPICTURE_CAMERA);
    case 15:
        return FromToolBar(TOOLBARPICTURE_SOUNDS);
    case 16:
        return FromToolBar(TOOLBARPICTURE_LIGHTING);
    case 17:
        return Own(Move());
    case 18:
        return Own(Room());
    case 19:
        return Own(Roadblock());
    default:
        return Own(Step());
    }
}
} // namespace HistoryIcons

void DrawHistoryPictures(uint32_t* pixels, int width, int height)
{
    DrawPictureStrip(pixels, width, height, HISTORYPICTURES_COUNT, HISTORYPICTURES_SIZE, HISTORYPICTURES_BACKGROUND,
                     HistoryIcons::kEdgeFace, HistoryIcons::MakeIcon);
}
