#include "editor/resources/ToolBarPictures.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace
{
struct Point
{
    float x;
    float y;
};

// A picture as shapes painted in order over the background; a later shape covers an earlier one. Coordinates are
// in pixels of the 36 x 36 picture, (0, 0) its top left corner.
class Picture
{
public:
    Picture& Rect(float left, float top, float right, float bottom, uint32_t colour)
    {
        return Polygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}}, colour);
    }

    Picture& Ellipse(float cx, float cy, float rx, float ry, uint32_t colour)
    {
        m_Shapes.push_back({Kind::Ellipse, colour, {cx, cy, rx, ry, 0.0f}, {}, -1e9f});
        return *this;
    }

    Picture& Circle(float cx, float cy, float r, uint32_t colour) { return Ellipse(cx, cy, r, r, colour); }

    // A ring of the given width around the radius; only its part right of fromX.
    Picture& Arc(float cx, float cy, float r, float width, float fromX, uint32_t colour)
    {
        m_Shapes.push_back({Kind::Ring, colour, {cx, cy, r, width, 0.0f}, {}, fromX});
        return *this;
    }

    // A stroke with round ends.
    Picture& Line(float x0, float y0, float x1, float y1, float width, uint32_t colour)
    {
        m_Shapes.push_back({Kind::Stroke, colour, {x0, y0, x1, y1, width}, {}, -1e9f});
        return *this;
    }

    Picture& Polygon(std::initializer_list<Point> points, uint32_t colour)
    {
        m_Shapes.push_back({Kind::Polygon, colour, {}, std::vector<Point>(points), -1e9f});
        return *this;
    }

    // A polygon with an outline of the given width in another colour.
    Picture& Outlined(std::initializer_list<Point> points, uint32_t fill, float width, uint32_t outline)
    {
        Polygon(points, fill);
        const std::vector<Point> corners(points);
        for (size_t i = 0; i < corners.size(); ++i)
        {
            const Point& a = corners[i];
            const Point& b = corners[(i + 1) % corners.size()];
            Line(a.x, a.y, b.x, b.y, width, outline);
        }
        return *this;
    }

    // The colour at a point: the last shape that covers it; false where none does.
    bool ColourAt(float x, float y, uint32_t& colour) const
    {
        for (auto shape = m_Shapes.rbegin(); shape != m_Shapes.rend(); ++shape)
            if (shape->Covers(x, y))
            {
                colour = shape->colour;
                return true;
            }
        return false;
    }

private:
    enum class Kind
    {
        Ellipse,
        Ring,
        Stroke,
        Polygon
    };

    struct Shape
    {
        Kind kind;
        uint32_t colour;
        float p[5];
        std::vector<Point> points;
        float fromX;

        bool Covers(float x, float y) const
        {
            switch (kind)
            {
            case Kind::Ellipse:
            {
                const float dx = (x - p[0]) / p[2];
                const float dy = (y - p[1]) / p[3];
                return dx * dx + dy * dy <= 1.0f;
            }
            case Kind::Ring:
            {
                const float distance = std::hypot(x - p[0], y - p[1]);
                return x >= fromX && std::fabs(distance - p[2]) <= p[3] / 2;
            }
            case Kind::Stroke:
            {
                const float dx = p[2] - p[0];
                const float dy = p[3] - p[1];
                const float lengthSquared = dx * dx + dy * dy;
                const float t =
                    lengthSquared > 0 ? std::clamp(((x - p[0]) * dx + (y - p[1]) * dy) / lengthSquared, 0.0f, 1.0f)
                                      : 0.0f;
                return std::hypot(x - (p[0] + t * dx), y - (p[1] + t * dy)) <= p[4] / 2;
            }
            case Kind::Polygon:
            {
                bool inside = false;
                for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
                {
                    const Point& a = points[i];
                    const Point& b = points[j];
                    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                        inside = !inside;
                }
                return inside;
            }
            }
            return false;
        }
    };

    std::vector<Shape> m_Shapes;
};

constexpr uint32_t kInk = 0x202020;
constexpr uint32_t kWhite = 0xFFFFFF;

// Hills of earth with a snowy peak over green ground.
Picture Terrain()
{
    Picture picture;
    picture.Outlined({{2, 30}, {12, 9}, {18, 18}, {24, 12}, {34, 30}}, 0x8C6B3A, 1.2f, 0x4A3418)
        .Polygon({{12, 9}, {9.2f, 15}, {12, 13.5f}, {14.8f, 13.2f}}, kWhite)
        .Rect(1, 29, 35, 34, 0x4C9A3C);
    return picture;
}

// A drop of water over a pool with waves.
Picture Lakes()
{
    Picture picture;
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
            const float left = 2.0f + column * 8.2f;
            const float top = 2.0f + row * 8.2f;
            picture.Rect(left, top, left + 7.2f, top + 7.2f, (row + column) % 2 == 0 ? 0x5DAA50 : 0x4C9442);
        }
    picture.Circle(18, 18, 11, kWhite).Arc(18, 18, 9.5f, 3.5f, -1e9f, 0xC82020).Line(11.5f, 11.5f, 24.5f, 24.5f, 3.5f,
                                                                                        0xC82020);
    return picture;
}

// A tree: a thing placed on the map.
Picture Objects()
{
    Picture picture;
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
    const float rays[][4] = {{18, 1, 18, 4}, {5, 6, 7.5f, 8.5f}, {31, 6, 28.5f, 8.5f}, {2, 16, 5, 16}, {34, 16, 31, 16}};
    for (const auto& ray : rays)
        picture.Line(ray[0], ray[1], ray[2], ray[3], 1.8f, 0xE0A000);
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
    picture.Ellipse(11, 32, 7, 2, 0x808080)
        .Line(10, 4, 10, 32, 2.4f, 0x3A3A3A)
        .Outlined({{11, 5}, {31, 10.5f}, {11, 17}}, 0xE04020, 1.0f, 0x802010);
    return picture;
}

// A film camera: what the camera planes steer.
Picture CameraPlanes()
{
    Picture picture;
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
        const float left = 3.0f + spike * 7.5f;
        picture.Outlined({{left, 27}, {left + 3.75f, 8}, {left + 7.5f, 27}}, 0xB8B8B8, 1.0f, 0x404040)
            .Polygon({{left + 2.9f, 12.5f}, {left + 3.75f, 8}, {left + 4.6f, 12.5f}}, 0xC02020);
    }
    picture.Rect(1, 26, 35, 32, 0x7A5230).Line(1, 29, 35, 29, 0.8f, 0x4A3418);
    return picture;
}

// Footsteps along a path to an arrowhead: where a unit walks.
Picture MovementPaths()
{
    Picture picture;
    const Point steps[] = {{11, 26}, {15, 22.5f}, {19.5f, 20}, {23.5f, 16.5f}, {26, 12.5f}};
    for (const Point& step : steps)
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
constexpr PictureMaker kPictures[TOOLBARPICTURES_COUNT] = {Terrain,      Lakes,       Passability,   Objects,  Lighting,
                                                           Sounds,       Markers,     CameraPlanes,  Animate,  Selection,
                                                           Traps,        MovementPaths, MonsterSpawns};

// Edges are smoothed by sampling each pixel on a 4 x 4 grid; what a picture leaves of an edge pixel is blended with
// a light face colour, as tool bars show around their pictures.
constexpr int kSamples = 4;
constexpr uint32_t kEdgeFace = 0xDCDCDC;

uint32_t Pixel(const Picture& picture, int x, int y)
{
    uint32_t red = 0, green = 0, blue = 0;
    int covered = 0;
    for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
        {
            uint32_t colour = kEdgeFace;
            if (picture.ColourAt(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples, colour))
                ++covered;
            red += (colour >> 16) & 0xFF;
            green += (colour >> 8) & 0xFF;
            blue += colour & 0xFF;
        }
    if (covered == 0)
        return TOOLBARPICTURES_BACKGROUND;
    constexpr uint32_t count = kSamples * kSamples;
    const uint32_t pixel = ((red / count) << 16) | ((green / count) << 8) | (blue / count);
    // A drawn pixel never reads as the background the tool bar leaves out.
    return pixel == TOOLBARPICTURES_BACKGROUND ? pixel + 0x010101 : pixel;
}
} // namespace

void DrawToolBarPictures(uint32_t* pixels, int width, int height)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    std::fill(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height), TOOLBARPICTURES_BACKGROUND);
    const int rows = std::min(height, TOOLBARPICTURES_SIZE);
    for (int index = 0; index < TOOLBARPICTURES_COUNT && (index + 1) * TOOLBARPICTURES_SIZE <= width; ++index)
    {
        const Picture picture = kPictures[index]();
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < TOOLBARPICTURES_SIZE; ++x)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                       static_cast<size_t>(index * TOOLBARPICTURES_SIZE + x)] = Pixel(picture, x, y);
    }
}
