/*
 * Turns lists of shapes into pixels. DrawPictureStrip gets each picture from its callback and
 * fills a square of the strip through PicturePixel, which averages sample points; ColourAt
 * resolves each point by asking Covers from the newest shape back. Colours are 0xRRGGBB
 * throughout.
 */
#include "editor/resources/Picture.h"

#include <algorithm>
#include <cmath>

namespace
{
// Per side of a pixel, so 16 samples in all; a channel sums to at most 16 * 255 = 4080.
constexpr int kSamples = 4;
} // namespace

// The fill goes in before the edges because later shapes win. Each stroke is centred on its edge,
// so half the width lies outside the polygon.
Picture& Picture::Outlined(std::initializer_list<PicturePoint> points, uint32_t fill, float width, uint32_t outline)
{
    Polygon(points, fill);
    const std::vector<PicturePoint> corners(points);
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const PicturePoint& a = corners[i];
        // The modulo closes the outline: with three corners, i = 2 joins corner 2 to corner 0.
        const PicturePoint& b = corners[(i + 1) % corners.size()];
        Line(a.x, a.y, b.x, b.y, width, outline);
    }
    return *this;
}

// The meaning of p depends on kind and must match the order in which the Picture methods fill it.
bool Picture::Shape::Covers(float x, float y) const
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
        // Radius 6 and width 2 cover distances 5 to 7 from the centre.
        return x >= fromX && std::fabs(distance - p[2]) <= p[3] / 2;
    }
    case Kind::Stroke:
    {
        const float dx = p[2] - p[0];
        const float dy = p[3] - p[1];
        const float lengthSquared = dx * dx + dy * dy;
        // t is the nearest position along the segment; clamping it gives the round ends. A stroke
        // of zero length takes t = 0 and becomes a dot.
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
            const PicturePoint& a = points[i];
            const PicturePoint& b = points[j];
            // Each crossed edge to the right of the point flips inside. A horizontal edge fails
            // the first test, which keeps the division from being by zero.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside;
    }
    }
    return false;
}

uint32_t PicturePixel(const Picture& picture, int x, int y, uint32_t background, uint32_t edgeFace, float scale)
{
    uint32_t red = 0, green = 0, blue = 0;
    int covered = 0;
    for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
        {
            // ColourAt leaves this value alone on a miss, so uncovered samples count as edgeFace.
            uint32_t colour = edgeFace;
            if (picture.ColourAt((x + (sx + 0.5f) / kSamples) * scale, (y + (sy + 0.5f) / kSamples) * scale, colour))
                ++covered;
            red += (colour >> 16) & 0xFF;
            green += (colour >> 8) & 0xFF;
            blue += colour & 0xFF;
        }
    if (covered == 0)
        return background;
    constexpr uint32_t count = kSamples * kSamples;
    // With 4 of 16 samples 0xFF0000 over 0xDCDCDC, red is (4 * 255 + 12 * 220) / 16 = 228, rounded
    // down.
    const uint32_t pixel = ((red / count) << 16) | ((green / count) << 8) | (blue / count);
    // A drawn pixel never reads as the background the bitmap's user leaves out.
    return pixel == background ? pixel ^ 0x010101 : pixel;
}

void DrawPictureStrip(uint32_t* pixels, int width, int height, int count, int size, uint32_t background,
                      uint32_t edgeFace, StripPicture (*make)(int index))
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    std::fill(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height), background);
    const int rows = std::min(height, size);
    // A picture that would cross the right edge is left out whole: width 40 and size 16 give two
    // pictures.
    for (int index = 0; index < count && (index + 1) * size <= width; ++index)
    {
        const StripPicture picture = make(index);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < size; ++x)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(index * size + x)] =
                    PicturePixel(picture.m_Picture, x, y, background, edgeFace, picture.m_Scale);
    }
}
