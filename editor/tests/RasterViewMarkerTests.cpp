// The 3D view's frame draws the markers of the current layer that are in view, with their radius spheres, only with
// Show Markers on.

#include "RasterViewFixture.h"

#include "SampleLevelFiles.h"
#include "TestFrame.h"
#include "TestPng.h"

#include "V_Rasterizer/V_Rasterizer.h"

#include "editor/markup/Editor_Marker.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// Renders one loaded level three times under different marker switches and judges each frame by
// counting its strongly red pixels. The document, the view and the single waypoint are shared by
// all three passes, so only the two switches differ between frames.
class RasterViewMarkers : public RasterViewFixture
{
};

bool IsMarkerRed(DWORD pixel)
{
    // Red sits in bits 16 to 23 and alpha is ignored: 0xFFFF0000 counts, while 0xFFE00000 does
    // not, since the bounds are strict.
    return ((pixel >> 16) & 0xFFu) > 0xE0u && ((pixel >> 8) & 0xFFu) < 0x20u && (pixel & 0xFFu) < 0x20u;
}
} // namespace

TEST_F(RasterViewMarkers, TheFrameShowsTheRadiusOfAMarkerInViewWithShowMarkers)
{
    ASSERT_TRUE(SampleLevelFiles::Write(DataFolder().Path(), 64));
    StartEngine();
    CMedDoc& doc = Doc();
    const std::u16string path = SampleLevelFiles::LevelPath(DataFolder().Path());
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ASSERT_TRUE(doc.m_IsLevelLoaded);
    m_View.ApplyGameCameraSettings(&doc, false);

    // A script waypoint of radius 8 where the game camera looks, on the layer shown.
    Editor_Marker* pWaypoint = doc.m_MarkerManager.CreateMarker(1, doc.TakeNextGUID());
    ASSERT_NE(pWaypoint, nullptr);
    pWaypoint->SetTerrainLayer(doc.m_CurrentTerrainLayer);
    // The height is read from the same layer the marker is put on, so the sphere's centre lies on
    // the ground.
    pWaypoint->SetPosition(V_Vector(32.0f, 32.0f, doc.m_TerrainManager.GetHeight(doc.m_CurrentTerrainLayer, 32.0f, 32.0f)));
    pWaypoint->GetProperties()[0].m_FloatValue = 8.0f;

    // The second row also shows that the marker without its sphere adds no red, and the third that
    // the radius switch alone draws nothing.
    const struct
    {
        const char* name;
        bool showMarkers, showRadii, red;
    } cases[] = {
        {"editor-view-marker-radius", true, true, true},
        {"editor-view-marker-no-radii", true, false, false},
        {"editor-view-markers-hidden", false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        doc.m_ShowMarkers = c.showMarkers;
        doc.m_ShowMarkerRadii = c.showRadii;
        m_View.m_bRedraw = true;
        m_View.RenderScene();
        UINT width = 0;
        UINT height = 0;
        const std::vector<DWORD> frame = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), width, height);
        // Saved before the checks, so a failing case still leaves its picture; a row is width
        // times 4 bytes, one DWORD a pixel.
        VorneTest::SaveFramePng(c.name, width, height, reinterpret_cast<const uint8_t*>(frame.data()), width * 4);
        const auto red = std::count_if(frame.begin(), frame.end(), IsMarkerRed);
        if (c.red)
            EXPECT_GT(red, 50);
        else
            EXPECT_EQ(red, 0);
    }
}
