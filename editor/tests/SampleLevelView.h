#pragma once
// The data set's level opened as the program opens it and shown by the 3D view without a display, with its frames
// read back (and saved as PNGs when asked).

#include "PlacedItemsFixture.h"
#include "RasterViewFixture.h"
#include "SampleDataCache.h"
#include "SampleEditorLevel.h"
#include "TestFrame.h"
#include "TestPng.h"

#include "V_Rasterizer/V_Rasterizer.h"

namespace MedTest
{
class SampleLevelView : public RasterViewFixture
{
protected:
    // Still, from the game camera above the level's centre.
    void OpenSampleLevel()
    {
        ASSERT_TRUE(SampleDataCache::WriteSampleLevel(DataFolder().Path()));
        StartEngine();
        CMedDoc& doc = Doc();
        // The program's start makes the first, empty New, which also takes the device's resets.
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.OnOpenDocument(DataFolder().Path(SampleEditorLevel::kPath).c_str()));
        ASSERT_TRUE(doc.m_IsLevelLoaded);
        doc.m_AnimateWorld = false;
        m_View.ApplyGameCameraSettings(&doc, false);
    }

    DrawnFrame Draw(const char* name)
    {
        m_View.m_bRedraw = true;
        m_View.RenderScene();
        DrawnFrame frame;
        frame.pixels = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), frame.width, frame.height);
        VorneTest::SaveFramePng(name, frame.width, frame.height, reinterpret_cast<const uint8_t*>(frame.pixels.data()),
                                static_cast<size_t>(frame.width) * 4);
        return frame;
    }
};
} // namespace MedTest
