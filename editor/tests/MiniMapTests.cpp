#include "LevelDocumentFixture.h"
#include "RasterViewFixture.h"

#include "SampleLevelFiles.h"
#include "TestPng.h"

#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/cameras/Editor_MiniMap.h"
#include "editor/document/CMedDoc.h"
#include "editor/document/UndoableCmd.h"
#include "editor/lights/Editor_LightManager.h"
#include "game/Level.h"

#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace
{
// A map's size and margins; a mini map owns its pictures, so each case makes its own.
struct MiniMapAreaCase
{
    float width, depth;
    float margins[MINIMAP_MARGINS];

    void ApplyTo(Editor_MiniMap& map) const { map.SetArea(0, width, depth, margins); }
};

MiniMapAreaCase Area(float width, float depth, float left = 0, float top = 0, float right = 0, float bottom = 0)
{
    return {width, depth, {left, top, right, bottom}};
}
} // namespace

TEST(MiniMapArea, TheShownAreaIsCentredInTheSquareWithBlackStripsOnItsShortSides)
{
    const struct
    {
        const char* what;
        MiniMapAreaCase area;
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
        Editor_MiniMap map;
        c.area.ApplyTo(map);
        EXPECT_EQ(map.m_ImageExtent, c.extent);
        for (uint32_t k = 0; k < MINIMAP_CORNERS; ++k)
        {
            EXPECT_FLOAT_EQ(map.m_ImageCorners[k][0], c.corners[k][0]) << "corner " << k;
            EXPECT_FLOAT_EQ(map.m_ImageCorners[k][1], c.corners[k][1]) << "corner " << k;
        }
    }
}

TEST(MiniMapArea, ImagePointsBecomeMapPositionsAndPointsInAStripGoToTheEdge)
{
    const struct
    {
        const char* what;
        MiniMapAreaCase area;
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
        Editor_MiniMap map;
        c.area.ApplyTo(map);
        float x = -1, y = -1;
        EXPECT_EQ(map.ClickToMapUV(c.u, c.v, x, y), c.onMap);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
        // The way back, which places the camera's marker: a point on the map shows where it was clicked.
        float u = -1, v = -1;
        EXPECT_TRUE(map.MapToImageUV(x, y, u, v));
        if (c.onMap)
        {
            EXPECT_NEAR(u, c.u, 1e-5f);
            EXPECT_NEAR(v, c.v, 1e-5f);
        }
        // Off the shown area, the marker stays on its edge.
        EXPECT_FALSE(map.MapToImageUV(x, y + 1000.0f, u, v));
        EXPECT_NEAR(v, map.m_ImageCorners[MINIMAP_CORNER_TOP_LEFT][1], 1e-5f) << "held at the top edge";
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

namespace
{
using namespace MedTest;

// A level's mini-map pictures as the running editor makes them: the engine started by the 3D view, the pictures
// drawn on New and Open and saved with the level.
class MiniMapPicture : public RasterViewFixture
{
protected:
    // The final picture as 32-bit pixels, rows from the top, saved as a PNG under the name.
    static std::vector<uint32_t> FinalPixels(const Editor_MiniMap& map, const char* pngName)
    {
        std::vector<uint32_t> pixels;
        V_Texture* pFinal = V_TextureManager::GetTexture(map.m_hFinalImage);
        V_LockedTexture locked;
        if (pFinal == nullptr || !pFinal->Lock(locked, true, 0))
            return pixels;
        const uint32_t side = Editor_MiniMap::kImageSide;
        pixels.resize(static_cast<size_t>(side) * side);
        for (uint32_t row = 0; row < side; ++row)
            std::memcpy(&pixels[static_cast<size_t>(row) * side],
                        static_cast<const uint8_t*>(locked.m_pPixels) + static_cast<size_t>(row) * locked.m_Pitch,
                        side * 4);
        pFinal->Unlock();
        VorneTest::SaveFramePng(pngName, side, side, reinterpret_cast<const uint8_t*>(pixels.data()), side * 4);
        return pixels;
    }

    static std::vector<uint8_t> LevelImage(const CMedDoc& doc, uint32_t layer)
    {
        return std::vector<uint8_t>(doc.m_LevelSystem.m_MiniMapImages[layer],
                                    doc.m_LevelSystem.m_MiniMapImages[layer] + Level::kMiniMapImageSize);
    }

    ScriptedNewLevel m_NewLevel;
};
} // namespace

TEST_F(MiniMapPicture, ASavedLevelKeepsTheDrawnPictureOfItsActiveBoundaryAndReadsItBack)
{
    ASSERT_TRUE(SampleLevelFiles::Write(DataFolder().Path(), 64));
    StartEngine();
    CMedDoc& doc = Doc();
    ASSERT_TRUE(doc.OnOpenDocument(SampleLevelFiles::LevelPath(DataFolder().Path()).c_str()));
    Editor_CameraBoundary* pBoundary = doc.m_CameraBoundaryManager.GetActiveBoundary(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pBoundary, nullptr);
    V_Rasterizer::SetAmbientLightColor(V_Color(1.0f, 1.0f, 1.0f, 1.0f));
    V_Rasterizer::SetAmbientLightIntensity(1.0f);
    doc.RebuildMiniMaps();

    // Open drew the picture: not one colour all over.
    const std::vector<uint32_t> pixels = FinalPixels(pBoundary->m_MiniMap, "minimap-sample-level");
    ASSERT_EQ(pixels.size(), Editor_MiniMap::kImagePixels);
    const size_t distinct = std::set<uint32_t>(pixels.begin(), pixels.end()).size();
    EXPECT_GT(distinct, 8u);
    uint16_t expected[Editor_MiniMap::kImagePixels];
    ASSERT_TRUE(pBoundary->m_MiniMap.CopyFinalImage(expected));

    const std::u16string copy = DataFolder().Path(u"Levels\\Copy.hvm");
    ASSERT_TRUE(doc.OnSaveDocument(copy.c_str()));
    std::vector<uint8_t> saved = LevelImage(doc, V_TERRAIN_LAYER_TOP);
    for (uint32_t i = 0; i < Editor_MiniMap::kImagePixels; i += 97)
        ASSERT_EQ(saved[2 * i] | saved[2 * i + 1] << 8, expected[i]) << "pixel " << i;
    const V_Rect& rect = doc.m_LevelSystem.m_MiniMapRects[V_TERRAIN_LAYER_TOP];
    EXPECT_EQ(rect.x0, pBoundary->m_CameraRect[CAMERA_BOUNDARY_LEFT]);
    EXPECT_EQ(rect.y0, pBoundary->m_CameraRect[CAMERA_BOUNDARY_TOP]);
    EXPECT_EQ(rect.x1, pBoundary->m_CameraRect[CAMERA_BOUNDARY_RIGHT]);
    EXPECT_EQ(rect.y1, pBoundary->m_CameraRect[CAMERA_BOUNDARY_BOTTOM]);

    // The copy reads back the same picture, in the level and in its boundary's record.
    ASSERT_TRUE(doc.OnOpenDocument(copy.c_str()));
    EXPECT_EQ(LevelImage(doc, V_TERRAIN_LAYER_TOP), saved);
    pBoundary = doc.m_CameraBoundaryManager.GetActiveBoundary(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pBoundary, nullptr);
    EXPECT_EQ(pBoundary->m_StoredMiniMapImage, saved);
    doc.SetModifiedFlag(FALSE);
}

// North is the picture's top and east its right: an area reaching past the map's west or north edge shows the
// ground only in the picture's right or bottom half.
TEST_F(MiniMapPicture, NorthIsAtTheTopAndEastOnTheRight)
{
    ASSERT_TRUE(SampleLevelFiles::Write(DataFolder().Path(), 64));
    StartEngine();
    CMedDoc& doc = Doc();
    ASSERT_TRUE(doc.OnOpenDocument(SampleLevelFiles::LevelPath(DataFolder().Path()).c_str()));
    V_Rasterizer::SetAmbientLightColor(V_Color(1.0f, 1.0f, 1.0f, 1.0f));
    V_Rasterizer::SetAmbientLightIntensity(1.0f);
    const auto isGround = [](uint32_t pixel) { return ((pixel >> 8) & 0xFF) > 0x10; };
    const struct
    {
        const char* png;
        float left, top;
        uint32_t groundColumn, groundRow, voidColumn, voidRow;
    } cases[] = {
        // 128 x 64 shown: strips of 32 rows; the map is the right half of the band between them.
        {"minimap-map-west-of-nothing", -64.0f, 0.0f, 96, 64, 32, 64},
        // 64 x 128 shown: strips of 32 columns; the map is the bottom half of the band between them.
        {"minimap-map-south-of-nothing", 0.0f, -64.0f, 64, 96, 64, 32},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.png);
        Editor_MiniMap map;
        map.m_pDoc = &doc;
        ASSERT_TRUE(map.BuildForLayer(V_TERRAIN_LAYER_TOP, c.left, c.top, 0.0f, 0.0f));
        const std::vector<uint32_t> pixels = FinalPixels(map, c.png);
        ASSERT_EQ(pixels.size(), Editor_MiniMap::kImagePixels);
        const auto at = [&](uint32_t column, uint32_t row) { return pixels[row * Editor_MiniMap::kImageSide + column]; };
        EXPECT_TRUE(isGround(at(c.groundColumn, c.groundRow))) << std::hex << at(c.groundColumn, c.groundRow);
        EXPECT_FALSE(isGround(at(c.voidColumn, c.voidRow))) << std::hex << at(c.voidColumn, c.voidRow);
        // The strips stay black.
        EXPECT_EQ(at(c.groundColumn, 2) & 0xFFFFFFu, 0u);
        EXPECT_EQ(at(2, c.groundRow) & 0xFFFFFFu, 0u);
    }
    doc.SetModifiedFlag(FALSE);
}

namespace
{
// A change that touches nothing: what counts is that it went through the history.
class EmptyChangeCmd : public UndoableCmd
{
public:
    bool Execute() override { return ExecuteChildren(); }
    bool UnExecute() override { return UnExecuteChildren(); }
};
} // namespace

// A save draws a boundary's picture again only when the level changed through the history or the boundary's
// rectangle moved since it was drawn: the pictures of the ground lit by the ambient light stay until then.
TEST_F(MiniMapPicture, ASaveDrawsAPictureAgainOnlyWhenTheLevelOrTheRectangleChanged)
{
    ASSERT_TRUE(SampleLevelFiles::Write(DataFolder().Path(), 64));
    StartEngine();
    CMedDoc& doc = Doc();
    V_Rasterizer::SetAmbientLightColor(V_Color(1.0f, 1.0f, 1.0f, 1.0f));
    V_Rasterizer::SetAmbientLightIntensity(1.0f);
    ASSERT_TRUE(doc.OnOpenDocument(SampleLevelFiles::LevelPath(DataFolder().Path()).c_str()));
    Editor_CameraBoundary* pBoundary = doc.m_CameraBoundaryManager.GetActiveBoundary(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pBoundary, nullptr);
    Editor_GlobalLight* pSun = doc.m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pSun, nullptr);
    const float sunIntensity = pSun->GetSunIntensity();
    const float lightIntensity = pSun->m_Intensity;
    const float rimIntensity = pSun->m_RimIntensity;
    // Unlit, a picture drawn again is black; lit, it shows the ground.
    const auto lit = [&](bool on)
    {
        const float level = on ? 1.0f : 0.0f;
        V_Rasterizer::SetAmbientLightColor(V_Color(level, level, level, 1.0f));
        pSun->SetSunIntensity(on ? sunIntensity : 0.0f);
        pSun->SetIntensity(on ? lightIntensity : 0.0f);
        pSun->SetRimIntensity(on ? rimIntensity : 0.0f);
    };
    lit(false);
    const std::u16string copy = DataFolder().Path(u"Levels\\Copy.hvm");
    const auto savedCentre = [&]
    {
        EXPECT_TRUE(doc.OnSaveDocument(copy.c_str()));
        const std::vector<uint8_t> image = LevelImage(doc, V_TERRAIN_LAYER_TOP);
        const size_t centre = (64 * Editor_MiniMap::kImageSide + 64) * 2;
        return static_cast<uint16_t>(image[centre] | image[centre + 1] << 8);
    };
    EXPECT_NE(savedCentre(), 0u) << "nothing changed: the picture of the open";

    pBoundary->m_CameraRect[CAMERA_BOUNDARY_LEFT] = 4.0f;
    EXPECT_EQ(savedCentre(), 0u) << "the rectangle moved";

    lit(true);
    pBoundary->m_CameraRect[CAMERA_BOUNDARY_LEFT] = 0.0f;
    EXPECT_NE(savedCentre(), 0u);
    lit(false);
    ASSERT_TRUE(doc.ExecuteCommand(V_NewObject<EmptyChangeCmd>(u"" __FILE__, __LINE__), false));
    EXPECT_EQ(savedCentre(), 0u) << "a command";

    lit(true);
    doc.Undo();
    EXPECT_NE(savedCentre(), 0u) << "an undo";
    doc.SetModifiedFlag(FALSE);
}

TEST_F(MiniMapPicture, NewDrawsThePictureOfEachLayersDefaultBoundary)
{
    StartEngine();
    CMedDoc& doc = Doc();
    MakeTopLayerLevel(doc, m_NewLevel);
    Editor_CameraBoundary* pBoundary = doc.m_CameraBoundaryManager.GetActiveBoundary(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pBoundary, nullptr);
    const float wholeMap[MINIMAP_MARGINS] = {};
    EXPECT_TRUE(pBoundary->m_MiniMap.IsBuiltFor(V_TERRAIN_LAYER_TOP, wholeMap, doc.m_GroundEdits));
    EXPECT_EQ(doc.m_CameraBoundaryManager.GetActiveBoundary(V_TERRAIN_LAYER_BOTTOM), nullptr);
    doc.SetModifiedFlag(FALSE);
}
