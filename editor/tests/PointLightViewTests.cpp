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
