// The data set's point light in the 3D view without a display: its light on the ground around it.

#include "SampleLevelView.h"

#include "editor/lights/Editor_Light.h"
#include "editor/lights/Editor_LightManager.h"

#include "V_Rasterizer/V_Rasterizer.h"

using namespace MedTest;

namespace
{
class PointLightView : public SampleLevelView
{
protected:
    // The level's light on the top layer, the torch by the camp fire.
    Editor_Light* TopLayerLight()
    {
        for (auto* hNode = Doc().m_LightManager.GetItems().GetHeadNode(); hNode != nullptr; hNode = hNode->next)
            if (hNode->element->GetTerrainLayer() == V_TERRAIN_LAYER_TOP)
                return static_cast<Editor_Light*>(hNode->element);
        return nullptr;
    }

    // The mean of the green channel over the square of pixels round the point.
    static float MeanGreen(const DrawnFrame& frame, int32_t x, int32_t y, int32_t half)
    {
        float sum = 0.0f;
        int32_t count = 0;
        for (int32_t j = y - half; j <= y + half; ++j)
            for (int32_t i = x - half; i <= x + half; ++i)
                if (frame.Holds(i, j))
                {
                    sum += static_cast<float>((frame.At(i, j) >> 8) & 0xFFu);
                    ++count;
                }
        return count > 0 ? sum / static_cast<float>(count) : 0.0f;
    }
};
} // namespace

// Looked at from above the ground under it, the torch's light brightens the ground round it: the same torch at no
// intensity leaves it darker.
TEST_F(PointLightView, TheSampleTorchLightsTheGroundRoundIt)
{
    OpenSampleLevel();
    CMedDoc& doc = Doc();
    Editor_Light* pTorch = TopLayerLight();
    ASSERT_NE(pTorch, nullptr);
    V_Vector ground = pTorch->GetPosition();
    ground.z = doc.m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, ground.x, ground.y);
    m_View.MoveCameraTarget(&doc, ground);

    doc.m_EditMode = EDITMODE_OBJECTS;
    // The first frame after the open lays the ground's decals.
    Draw("editor-view-torch-first");
    const DrawnFrame lit = Draw("editor-view-torch");
    for (Editor_LightKeyFrame* pKeyFrame = pTorch->GetKeyFrameList().GetFirst(); pKeyFrame != nullptr;
         pKeyFrame = pTorch->GetKeyFrameList().GetNext())
        pKeyFrame->m_Intensity = 0.0f;
    pTorch->UpdateEngineLight(doc.m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_TOP)->m_InitialTime);
    doc.m_EditMode = EDITMODE_OBJECTS;
    const DrawnFrame unlit = Draw("editor-view-torch-unlit");
    int32_t groundX = 0;
    int32_t groundY = 0;
    V_Rasterizer::GetScreenPosition(ground, groundX, groundY);
    EXPECT_GT(MeanGreen(lit, groundX, groundY, 20), MeanGreen(unlit, groundX, groundY, 20) + 3.0f);
    doc.SetModifiedFlag(FALSE);
}

// In the Lights mode every point light shows its marker where it stands (the data set's marker is a lamp-yellow
// box); the other modes do not draw it.
TEST_F(PointLightView, TheLightsModeShowsTheMarkerOfEachLight)
{
    OpenSampleLevel();
    CMedDoc& doc = Doc();
    Editor_Light* pTorch = TopLayerLight();
    ASSERT_NE(pTorch, nullptr);
    Editor_Light* pPlaced = doc.m_LightManager.CreatePointLight(doc.TakeNextGUID(), V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pPlaced, nullptr);
    V_Vector beside = pTorch->GetPosition();
    beside.x += 3.0f;
    pPlaced->SetPosition(beside);
    pPlaced->UpdateBounds();
    m_View.MoveCameraTarget(&doc, pTorch->GetPosition());

    const auto isMarker = [](DWORD pixel)
    {
        const uint32_t red = (pixel >> 16) & 0xFFu;
        const uint32_t green = (pixel >> 8) & 0xFFu;
        const uint32_t blue = pixel & 0xFFu;
        return red > 200 && green > 150 && blue < 120;
    };
    const struct
    {
        const char* name;
        EditMode mode;
        bool shown;
    } cases[] = {{"editor-view-light-markers", EDITMODE_LIGHTS, true},
                 {"editor-view-light-markers-objects", EDITMODE_OBJECTS, false}};
    for (const auto& c : cases)
    {
        doc.m_EditMode = c.mode;
        Draw(c.name);
        const DrawnFrame frame = Draw(c.name);
        for (const Editor_Light* pLight : {pTorch, pPlaced})
        {
            int32_t x = 0;
            int32_t y = 0;
            V_Rasterizer::GetScreenPosition(pLight->GetPosition(), x, y);
            ASSERT_TRUE(frame.Holds(x, y)) << c.name;
            EXPECT_EQ(isMarker(frame.At(x, y)), c.shown) << c.name << " at " << x << ", " << y << ": " << std::hex
                                                         << frame.At(x, y);
        }
    }
    doc.SetModifiedFlag(FALSE);
}
