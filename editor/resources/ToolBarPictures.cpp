/*
 * Builds each tool bar picture from plain shapes in a 36 by 36 square and paints them into one
 * strip. One function per button returns a Picture, kPictures puts those functions in button
 * order, and ToolBarPicture calls the one for an index. DrawToolBarPictures hands that lookup to
 * DrawPictureStrip, which asks for pictures by number. Within a picture the order of the calls
 * matters, because later shapes are laid over earlier ones.
 */
#include "editor/resources/ToolBarPictures.h"

#include "editor/resources/Picture.h"


namespace
{
constexpr uint32_t kInk = 0x202020;
constexpr uint32_t kWhite = 0xFFFFFF;

// Hills of earth with a snowy peak over green ground.
Picture Terrain()
{
    Picture picture;
    // The snow shares the peak point 12, 9 with the hills and therefore has to move with it. The
    // ground starts at 29, one pixel above the foot of the hills at 30, and so covers their lower
    // outline.
    picture.Outlined({{2, 30}, {12, 9}, {18, 18}, {24, 12}, {34, 30}}, 0x8C6B3A, 1.2f, 0x4A3418)
        .Polygon({{12, 9}, {9.2f, 15}, {12, 13.5f}, {14.8f, 13.2f}}, kWhite)
        .Rect(1, 29, 35, 34, 0x4C9A3C);
    return picture;
}

// A drop of water over a pool with waves.
Picture Lakes()
{
    Picture picture;
    // The lighter ellipse is 1.5 smaller in both radii, which leaves a dark rim as the shore. The
    // drop is a circle with a triangle on top in the same colour, so no seam shows between them.
    picture.Ellipse(18, 25, 16, 8, 0x1F4F90)
        .Ellipse(18, 25, 14.5f, 6.5f, 0x3F86D8)
        .Line(8, 24, 12, 22, 1.6f, 0xCFE6FF)
        .Line(12, 22, 16, 24, 1.6f, 0xCFE6FF)
        .Line(20, 27, 24, 25, 1.6f, 0xCFE6FF)
        .Line(24, 25, 28, 27, 1.6f, 0xCFE6FF)
        .Circle(18, 11, 5, 0x3F86D8)
        .Polygon({{13.4f, 10}, {18, 1}, {22.6f, 10}}, 0x3F86D8);
    return picture;
}

// Ground tiles, one of them barred: where units may and may not go.
Picture Passability()
{
    Picture picture;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            // Tiles are 7.2 wide and 8.2 apart, which leaves a gap of 1. The last one starts at 2
            // + 3 * 8.2 = 26.6 and ends at 33.8, inside the 36 pixels.
            const float left = 2.0f + column * 8.2f;
            const float top = 2.0f + row * 8.2f;
            picture.Rect(left, top, left + 7.2f, top + 7.2f, (row + column) % 2 == 0 ? 0x5DAA50 : 0x4C9442);
        }
    // The bar's ends lie 6.5 from the centre both across and down, about 9.2 away, so they run
    // into the ring of radius 9.5. The white disc goes first to hide the tiles behind the sign.
    picture.Circle(18, 18, 11, kWhite).Arc(18, 18, 9.5f, 3.5f, -1e9f, 0xC82020).Line(11.5f, 11.5f, 24.5f, 24.5f, 3.5f,
                                                                                        0xC82020);
    return picture;
}

// A tree: a thing placed on the map.
Picture Objects()
{
    Picture picture;
    // The trunk comes first so that the crown covers its upper end.
    picture.Rect(15.5f, 20, 20.5f, 33, 0x6B4320)
        .Circle(12, 18, 7, 0x2E7D2E)
        .Circle(24, 18, 7, 0x2E7D2E)
        .Circle(18, 12, 9, 0x3C9A3C)
        .Circle(15, 9, 3, 0x6CC46C);
    return picture;
}

// A lit bulb with rays.
Picture Lighting()
{
    Picture picture;
    // Each row holds the start x, start y, end x and end y of one ray. The rays stop short of the
    // bulb: the top one ends at 4, while the bulb's rim begins at 15 - 9.5 = 5.5.
    const float rays[][4] = {{18, 1, 18, 4}, {5, 6, 7.5f, 8.5f}, {31, 6, 28.5f, 8.5f}, {2, 16, 5, 16}, {34, 16, 31, 16}};
    for (const auto& ray : rays)
        picture.Line(ray[0], ray[1], ray[2], ray[3], 1.8f, 0xE0A000);
    // The bulb reaches down to 24.5 and the socket starts at 23, so the socket has to be drawn
    // later to cut the round bottom off.
    picture.Circle(18, 15, 9.5f, 0x8A6A00)
        .Circle(18, 15, 8.3f, 0xFFE040)
        .Circle(15, 12, 2.5f, 0xFFF7C0)
        .Rect(13.5f, 23, 22.5f, 30, 0x707070)
        .Line(13.5f, 25.5f, 22.5f, 25.5f, 1.0f, 0xB0B0B0)
        .Line(13.5f, 28, 22.5f, 28, 1.0f, 0xB0B0B0)
        .Rect(15.5f, 30, 20.5f, 33, 0x404040);
    return picture;
}

// A loudspeaker sending out waves.
Picture Sounds()
{
    Picture picture;
    picture.Outlined({{4, 13}, {10, 13}, {18, 6}, {18, 30}, {10, 23}, {4, 23}}, 0x8A4FB8, 1.2f, 0x3E1F58)
        .Arc(17, 18, 8, 2.2f, 21, 0x3E1F58)
        .Arc(17, 18, 13, 2.2f, 23, 0x3E1F58);
    return picture;
}

// A flag on a pole.
Picture Markers()
{
    Picture picture;
    // The flag's edge at 11 lies within the pole, which is 2.4 wide around 10, so no gap opens
    // between the two.
    picture.Ellipse(11, 32, 7, 2, 0x808080)
        .Line(10, 4, 10, 32, 2.4f, 0x3A3A3A)
        .Outlined({{11, 5}, {31, 10.5f}, {11, 17}}, 0xE04020, 1.0f, 0x802010);
    return picture;
}

// A film camera: what the camera planes steer.
Picture CameraPlanes()
{
    Picture picture;
    // The reels are centred at 9 with radius 5 and end at 14, just where the camera's body begins.
    picture.Circle(10, 9, 5, 0x404040)
        .Circle(10, 9, 2, 0x909090)
        .Circle(20, 9, 5, 0x404040)
        .Circle(20, 9, 2, 0x909090)
        .Rect(3, 14, 26, 29, 0x404040)
        .Polygon({{26, 18}, {34, 13}, {34, 30}, {26, 25}}, 0x404040)
        .Circle(14.5f, 21.5f, 5, 0x202020)
        .Circle(14.5f, 21.5f, 3.6f, 0x40A0D0)
        .Circle(13.3f, 20.3f, 1.2f, 0xD0F0FF);
    return picture;
}

// The play sign: the world moves.
Picture Animate()
{
    Picture picture;
    picture.Circle(18, 18, 15, 0x1E7A1E).Circle(18, 18, 13.5f, 0x38B838).Polygon({{13, 9}, {28, 18}, {13, 27}}, kWhite);
    return picture;
}

// The pointer that picks things.
Picture Selection()
{
    Picture picture;
    picture.Outlined({{9, 3}, {9, 28}, {15, 22.5f}, {19.5f, 32}, {23.5f, 30}, {19, 21}, {27, 21}}, kWhite, 1.6f, kInk);
    return picture;
}

// A row of spikes on a board.
Picture Traps()
{
    Picture picture;
    for (int spike = 0; spike < 4; ++spike)
    {
        // The spikes stand edge to edge: they start at 3, 10.5, 18 and 25.5, and the last one ends
        // at 33.
        const float left = 3.0f + spike * 7.5f;
        // The red tip follows the spike's sides. A side runs 3.75 across in 19 down, so 4.5 below
        // the point it is about 0.9 from the middle, which gives the offsets 2.9 and 4.6 around
        // 3.75.
        picture.Outlined({{left, 27}, {left + 3.75f, 8}, {left + 7.5f, 27}}, 0xB8B8B8, 1.0f, 0x404040)
            .Polygon({{left + 2.9f, 12.5f}, {left + 3.75f, 8}, {left + 4.6f, 12.5f}}, 0xC02020);
    }
    // The board starts at 26 and the spikes end at 27, so drawing it last hides their lower edges.
    picture.Rect(1, 26, 35, 32, 0x7A5230).Line(1, 29, 35, 29, 0.8f, 0x4A3418);
    return picture;
}

// Footsteps along a path to an arrowhead: where a unit walks.
Picture MovementPaths()
{
    Picture picture;
    // The dots run from the green starting point at the lower left towards the arrowhead at the
    // upper right.
    const PicturePoint steps[] = {{11, 26}, {15, 22.5f}, {19.5f, 20}, {23.5f, 16.5f}, {26, 12.5f}};
    for (const PicturePoint& step : steps)
        picture.Circle(step.x, step.y, 1.8f, 0xD07020);
    picture.Circle(6.5f, 30, 4, 0x1E7A1E)
        .Circle(6.5f, 30, 2.5f, 0x50D050)
        .Outlined({{32, 3}, {21.5f, 6.5f}, {29, 13.5f}}, 0xD07020, 1.0f, 0x804010);
    return picture;
}

// A horned monster's head.
Picture MonsterSpawns()
{
    Picture picture;
    // The face mirrors about x = 18: a point at 8 has its partner at 28, one at 5 at 31. Change
    // both sides together. The horns go first so that the head covers their roots.
    picture.Polygon({{8, 15}, {5, 2}, {15, 10}}, 0x5A1010)
        .Polygon({{28, 15}, {31, 2}, {21, 10}}, 0x5A1010)
        .Circle(18, 20, 13, 0x5A1010)
        .Circle(18, 20, 11.8f, 0xC03030)
        .Polygon({{10, 15}, {16.5f, 18}, {10, 20}}, 0xFFD020)
        .Polygon({{26, 15}, {19.5f, 18}, {26, 20}}, 0xFFD020)
        .Circle(12.5f, 17.7f, 1.2f, kInk)
        .Circle(23.5f, 17.7f, 1.2f, kInk)
        .Rect(11, 24, 25, 28.5f, 0x3A0808)
        .Polygon({{12, 24}, {14, 27}, {16, 24}}, kWhite)
        .Polygon({{20, 24}, {22, 27}, {24, 24}}, kWhite);
    return picture;
}

using PictureMaker = Picture (*)();
// The order must match the TOOLBARPICTURE_ indices and the buttons. Too many entries fail to
// compile, but too few leave null pointers at the end, which ToolBarPicture would call. Change the
// table and TOOLBARPICTURES_COUNT together.
constexpr PictureMaker kPictures[TOOLBARPICTURES_COUNT] = {Terrain,      Lakes,       Passability,   Objects,  Lighting,
                                                           Sounds,       Markers,     CameraPlanes,  Animate,  Selection,
                                                           Traps,        MovementPaths, MonsterSpawns};
} // namespace

Picture ToolBarPicture(int index)
{
    // The range is tested before the table is read, so -1 and 13 both give an empty picture. The
    // picture is built anew at each call.
    return index >= 0 && index < TOOLBARPICTURES_COUNT ? kPictures[index]() : Picture();
}

void DrawToolBarPictures(uint32_t* pixels, int width, int height)
{
    // All thirteen pictures need a width of 13 * 36 = 468 pixels. The lambda captures nothing and
    // builds each picture only when it is asked for.
    DrawPictureStrip(pixels, width, height, TOOLBARPICTURES_COUNT, TOOLBARPICTURES_SIZE, TOOLBARPICTURES_BACKGROUND,
                     kToolBarEdgeFace, [](int index) { return StripPicture{ToolBarPicture(index)}; });
}
