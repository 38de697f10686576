// The tool bar's pictures: each drawn inside its own cell of the strip, none like another, and a strip of any size
// gets whole pictures only.

#include "editor/resources/EditorResources.h"
#include "editor/resources/HistoryPictures.h"
#include "editor/resources/ToolBarPictures.h"
#include "mfc/window/AfxResources.h"

#include "mfc/window/AfxResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int kSize = TOOLBARPICTURES_SIZE;

std::vector<uint32_t> Strip(int width, int height)
{
    // The starting colour is not the background, so a pixel that the drawing skips keeps it and
    // DrawnPixels counts it as drawn.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0x123456);
    DrawToolBarPictures(pixels.data(), width, height);
    return pixels;
}

// How many pixels of a cell of the strip are drawn (not background).
int DrawnPixels(const std::vector<uint32_t>& pixels, int width, int cell, int rows)
{
    // The caller keeps rows within the strip's height, as only x is bounded here. Without the
    // width check, a cell cut off by the right edge would go on reading into the next row.
    int drawn = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = cell * kSize; x < (cell + 1) * kSize && x < width; ++x)
            if (pixels[static_cast<size_t>(y * width + x)] != TOOLBARPICTURES_BACKGROUND)
                ++drawn;
    return drawn;
}
} // namespace

TEST(ToolBarPictures, EachPictureFillsItsOwnCellAndNoOtherIsLikeIt)
{
    // One cell more and four rows more than the pictures need: those stay background.
    const int width = (TOOLBARPICTURES_COUNT + 1) * kSize;
    const int height = kSize + 4;
    const std::vector<uint32_t> pixels = Strip(width, height);
    for (int cell = 0; cell < TOOLBARPICTURES_COUNT; ++cell)
    {
        // Only the picture's own rows are counted; the four spare rows below have their own check.
        const int drawn = DrawnPixels(pixels, width, cell, kSize);
        EXPECT_GT(drawn, kSize * kSize / 6) << "picture " << cell << " shows something";
        EXPECT_LT(drawn, kSize * kSize) << "picture " << cell << " leaves the bar's face around it";
    }
    // The spare cell is counted over the full height, so its four extra rows must be background
    // too.
    EXPECT_EQ(DrawnPixels(pixels, width, TOOLBARPICTURES_COUNT, height), 0) << "nothing past the last picture";
    for (int y = kSize; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(pixels[static_cast<size_t>(y * width + x)], TOOLBARPICTURES_BACKGROUND) << x << ", " << y;

    for (int a = 0; a < TOOLBARPICTURES_COUNT; ++a)
        for (int b = a + 1; b < TOOLBARPICTURES_COUNT; ++b)
        {
            // Pixels at the same offset in both cells are compared by colour, so two pictures of
            // one shape in different colours still differ. More than a fifth of the cell must.
            int different = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    if (pixels[static_cast<size_t>(y * width + a * kSize + x)] !=
                        pixels[static_cast<size_t>(y * width + b * kSize + x)])
                        ++different;
            EXPECT_GT(different, kSize * kSize / 5) << "pictures " << a << " and " << b;
        }
}

TEST(ToolBarPictures, AStripOfAnySizeGetsWholePicturesOnly)
{
    struct Case
    {
        const char* name;
        int width, height, wholePictures;
    };
    // Width alone decides how many pictures fit: one pixel too few gives none, while a strip 10
    // rows high still shows the tops of three.
    const Case cases[] = {
        {"two and a bit", 2 * kSize + 20, kSize, 2},
        {"narrower than one", kSize - 1, kSize, 0},
        {"shorter than a picture", 3 * kSize, 10, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> pixels = Strip(c.width, c.height);
        for (uint32_t pixel : pixels)
            ASSERT_NE(pixel, 0x123456u) << "every pixel is written";
        // Keeps the count inside the 10-row strip, whose buffer ends before a full cell's height.
        const int rows = std::min(c.height, kSize);
        // The loop also visits a cut-off last cell: a width of 2 * kSize + 20 gives cells 0, 1 and
        // 2, and cell 2 must be empty.
        for (int cell = 0; cell * kSize < c.width; ++cell)
            EXPECT_EQ(DrawnPixels(pixels, c.width, cell, rows) > 0, cell < c.wholePictures) << "cell " << cell;
    }
    // A null buffer with a real size must simply return; the check is that nothing crashes.
    DrawToolBarPictures(nullptr, kSize, kSize);
    uint32_t one = 0x123456;
    DrawToolBarPictures(&one, 0, 1);
    EXPECT_EQ(one, 0x123456u) << "an empty strip is left alone";
}

// The frame loads its strips at every start; each load must give the whole strip as drawn, the later ones too.
TEST(ToolBarPictures, EveryLoadOfTheRegisteredStripsGivesTheDrawnStrip)
{
    // Must come before the lookups below, which find the strips by ID.
    RegisterEditorResources();
    struct Case
    {
        UINT id;
        void (*draw)(uint32_t*, int, int);
    };
    for (const Case& c : {Case{IDB_MAINTOOLBAR, DrawToolBarPictures}, Case{IDB_HISTORYICONS, DrawHistoryPictures}})
    {
        SCOPED_TRACE(c.id);
        const AfxBitmapResource* resource = AfxFindBitmapResource(c.id);
        ASSERT_NE(resource, nullptr);
        ASSERT_NE(resource->fill, nullptr);
        const size_t count = static_cast<size_t>(resource->width) * static_cast<size_t>(resource->height);
        std::vector<uint32_t> drawn(count, 0);
        c.draw(drawn.data(), resource->width, resource->height);
        for (int load = 0; load < 3; ++load)
        {
            // Each load starts from another colour (0x123456, 0x123457, 0x123458) and the
            // reference from 0, so a pixel that the fill leaves unwritten shows up as a
            // difference.
            std::vector<uint32_t> loaded(count, 0x123456u + static_cast<uint32_t>(load));
            resource->fill(loaded.data(), resource->width, resource->height);
            EXPECT_EQ(loaded, drawn) << "load " << load;
        }
    }
}
