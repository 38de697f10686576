#pragma once
// A small picture made of shapes painted in order, sampled into pixels with smoothed edges: what the editor's own
// bitmaps (the tool bar's, the history's icons) are drawn with.

#include <cstdint>
#include <initializer_list>
#include <vector>

struct PicturePoint
{
    float x;
    float y;
};

// A picture as shapes painted in order over the background; a later shape covers an earlier one. Coordinates are
// in pixels of the picture, (0, 0) its top left corner.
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

    Picture& Polygon(std::initializer_list<PicturePoint> points, uint32_t colour)
    {
        m_Shapes.push_back({Kind::Polygon, colour, {}, std::vector<PicturePoint>(points), -1e9f});
        return *this;
    }

    // A polygon with an outline of the given width in another colour.
    Picture& Outlined(std::initializer_list<PicturePoint> points, uint32_t fill, float width, uint32_t outline);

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
        std::vector<PicturePoint> points;
        float fromX;

        bool Covers(float x, float y) const;
    };

    std::vector<Shape> m_Shapes;
};

// The colour of pixel (x, y) of a picture, each pixel sampled on a 4 x 4 grid: where shapes cover only part of it,
// they are blended with edgeFace; where none covers it, background. A scale above 1 draws the picture smaller.
uint32_t PicturePixel(const Picture& picture, int x, int y, uint32_t background, uint32_t edgeFace,
                      float scale = 1.0f);

// A picture of a strip and the scale it is drawn at.
struct StripPicture
{
    Picture m_Picture;
    float m_Scale = 1.0f;
};

// The light face colour tool bars blend what a picture leaves of an edge pixel with.
constexpr uint32_t kToolBarEdgeFace = 0xDCDCDC;

// Fills a strip of width by height 0xRRGGBB pixels (rows top to bottom) with background, then picture n of count
// at columns size n to size n + size - 1, as many as fit.
void DrawPictureStrip(uint32_t* pixels, int width, int height, int count, int size, uint32_t background,
                      uint32_t edgeFace, StripPicture (*make)(int index));
