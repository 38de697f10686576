// The object and effect preview without a display: what it draws into its own swap chain on the 3D view's device,
// and the device handed back to the view as the view left it.

#include "RasterViewLevelFixture.h"

#include "editor/objects/Editor_Object.h"
#include "editor/shell/PreviewWindow.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/geometry/V_BBox.h"
#include "v_modelsystem/instance/V_Model.h"
#include "win32/Win32Time.h"

#include <memory>
#include <vector>

using namespace MedTest;

namespace
{
// Rows of the sample tables: each kind's first row shows the banner model; the forest's model comes from the sample
// model event.
constexpr uint32_t kSampleTypeRow = 0;
constexpr uint32_t kSampleForestRow = 2;
constexpr uint32_t kPreviewCampfireRow = 0;
constexpr uint32_t kPreviewScorchRow = 0;
constexpr DWORD kBackground = 0xFF2040A0u;

class PreviewWindowDrawing : public RasterViewLevelFixture
{
protected:
    static constexpr UINT kAreaWidth = 160;
    static constexpr UINT kAreaHeight = 120;

    void SetUp() override
    {
        RasterViewLevelFixture::SetUp();
        m_Area = std::make_unique<D3D9TestWindow>(kAreaWidth, kAreaHeight);
        D3D9RegisterWindowSurface(AreaWindow(), m_Area.get());
    }

    void TearDown() override
    {
        Win32SetTestTicksFrozen(false);
        Win32SetTestTickOffset(0);
        // The preview's swap chain draws into the area until the engine stops.
        RasterViewLevelFixture::TearDown();
        D3D9RegisterWindowSurface(AreaWindow(), nullptr);
        m_Area.reset();
    }

    static HWND AreaWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5171)); }

    CPreviewWindow& Preview() { return m_View.m_PreviewWindow; }
    Editor_PlaceableObjectsManager& Hub() { return Doc().m_EditorObjectManager; }

    void StartPreview()
    {
        StartLevel();
        ASSERT_TRUE(Preview().Init(&Doc(), AreaWindow()));
        ASSERT_NE(Preview().m_hSwapChain, V_INVALID_HANDLE);
        // Only the ticks between frames count: the clock stands where it is now, plus the tick a frame asks for.
        Win32SetTestTicksFrozen(true);
        Preview().m_BackgroundColor = V_Color(kBackground);
    }

    // The kind and row as the objects panel chooses them.
    void Choose(uint32_t placeableType, uint32_t row)
    {
        Hub().m_CurrentType = placeableType;
        Hub().m_CurrentTypeIndex = row;
        ASSERT_TRUE(Hub().SetTempObject(placeableType, row, 0));
    }

    // The preview's frame at the tick, read back from its area.
    std::vector<DWORD> FrameAt(DWORD tick, const char* pngName = nullptr)
    {
        Win32SetTestTickOffset(tick);
        Preview().RenderPreview();
        std::vector<DWORD> pixels(static_cast<size_t>(kAreaWidth) * kAreaHeight);
        for (UINT y = 0; y < kAreaHeight; ++y)
            for (UINT x = 0; x < kAreaWidth; ++x)
                pixels[y * kAreaWidth + x] = m_Area->ReadPixel(x, y) | 0xFF000000u;
        if (pngName != nullptr)
            VorneTest::SaveFramePng(pngName, kAreaWidth, kAreaHeight, reinterpret_cast<const uint8_t*>(pixels.data()),
                                    kAreaWidth * 4);
        return pixels;
    }

    // How many pixels within a few pixels of the area's centre are not the background.
    static int CoveredNearCentre(const std::vector<DWORD>& pixels)
    {
        int covered = 0;
        for (UINT y = kAreaHeight / 2 - 4; y <= kAreaHeight / 2 + 4; ++y)
            for (UINT x = kAreaWidth / 2 - 4; x <= kAreaWidth / 2 + 4; ++x)
                covered += pixels[y * kAreaWidth + x] != kBackground ? 1 : 0;
        return covered;
    }

    std::unique_ptr<D3D9TestWindow> m_Area;
};
} // namespace

// The models of units, buildings and objects turn once every 4 seconds in front of the background; a decal, or nothing chosen, leaves the background alone.
TEST_F(PreviewWindowDrawing, AModelCoversTheCentreAndTurnsWhileADecalShowsOnlyTheBackground)
{
    StartPreview();
    Preview().SetZoom(2.5f);
    struct Case
    {
        const char* name;
        uint32_t placeableType;
        uint32_t row;
        int covered; // of the 81 pixels round the centre, more than this many show the model
        const char* png;
    };
    // The forest's models are smaller than the banner.
    const Case models[] = {
        {"unit", PLACEABLE_OBJECT_TYPE_UNIT, kSampleTypeRow, 40, nullptr},
        {"building", PLACEABLE_OBJECT_TYPE_BUILDING, kSampleTypeRow, 40, nullptr},
        {"object", PLACEABLE_OBJECT_TYPE_OBJECT, kSampleTypeRow, 40, "preview-object"},
        {"object of a model event", PLACEABLE_OBJECT_TYPE_OBJECT, kSampleForestRow, 4, "preview-model-event"},
    };
    for (const Case& c : models)
    {
        SCOPED_TRACE(c.name);
        Choose(c.placeableType, c.row);
        const std::vector<DWORD> first = FrameAt(0, c.png);
        EXPECT_GT(CoveredNearCentre(first), c.covered) << "of 81";
        // An eighth of a turn later the model shows another side.
        const std::vector<DWORD> later = FrameAt(500);
        EXPECT_GT(CoveredNearCentre(later), 0);
        EXPECT_NE(first, later);
        // A whole turn brings the first frame back.
        EXPECT_EQ(FrameAt(4000), first);
    }

    Choose(PLACEABLE_OBJECT_TYPE_DECAL, kPreviewScorchRow);
    const std::vector<DWORD> decal = FrameAt(0, "preview-decal");
    EXPECT_EQ(decal, std::vector<DWORD>(decal.size(), kBackground));
}

// An effect plays at the origin in the preview's own effect manager, not in the document's.
TEST_F(PreviewWindowDrawing, AnEffectRunsInThePreviewsOwnManager)
{
    StartPreview();
    const uint32_t documentEffects = Doc().m_EffectManager.GetAllEffects().GetSize();
    Choose(PLACEABLE_OBJECT_TYPE_EFFECT, kPreviewCampfireRow);
    EXPECT_EQ(Preview().m_EffectManager.GetAllEffects().GetSize(), 1u);
    EXPECT_EQ(Doc().m_EffectManager.GetAllEffects().GetSize(), documentEffects);
    Preview().SetZoom(5.0f);
    FrameAt(0);
    FrameAt(500, "preview-effect");
    EXPECT_GT(Preview().m_EffectManager.GetNumEffectsUpdated(), 0u);

    // Another choice takes the preview effect out of the preview's manager.
    Choose(PLACEABLE_OBJECT_TYPE_OBJECT, kSampleTypeRow);
    EXPECT_EQ(Preview().m_EffectManager.GetAllEffects().GetSize(), 0u);
}

// The preview borrows the device for its frame only: the view's swap chain, view matrix and black clear colour come
// back, and the view's next frame is drawn as before.
TEST_F(PreviewWindowDrawing, TheViewGetsTheDeviceBackAsItLeftIt)
{
    StartPreview();
    Choose(PLACEABLE_OBJECT_TYPE_OBJECT, kSampleTypeRow);
    V_Vector eye, target, up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    const std::vector<DWORD> viewBefore = DrawFrame("preview-view-before");

    FrameAt(0);
    V_Vector eyeAfter, targetAfter, upAfter;
    V_Rasterizer::GetViewMatrixParameters(eyeAfter, targetAfter, upAfter);
    EXPECT_EQ(eyeAfter, eye);
    EXPECT_EQ(targetAfter, target);
    EXPECT_EQ(upAfter, up);
    const V_Color clear = V_Rasterizer::SetClearColor(V_Color(V_COLOR_BLACK));
    EXPECT_EQ(clear.GetPacked(), V_COLOR_BLACK.GetPacked());
    EXPECT_EQ(DrawFrame("preview-view-after"), viewBefore);
}

// The camera looks at the height of the centre of the model's box of layer 2; a model with boxes of layer 0 only is
// looked at where that box is, without an assertion.
TEST_F(PreviewWindowDrawing, TheCameraLooksAtTheModelsBoxAndFallsBackToLayerZero)
{
    StartPreview();
    Choose(PLACEABLE_OBJECT_TYPE_OBJECT, kSampleTypeRow);
    const V_Model* pModel = Hub().GetTempObject()->GetModel();
    ASSERT_NE(pModel, nullptr);
    const V_BBoxLayerSet& layers = pModel->GetModelData()->GetBoxLayerSet();
    ASSERT_LE(layers.GetLayerCount(), 2u) << "the sample models have no box of layer 2";
    ASSERT_GT(layers.GetBoxCount(0), 0u);
    V_LayerBox layerZero;
    pModel->GetLayerBBox(0, 0, layerZero, true, false);
    ASSERT_NE(layerZero.m_Box.m_Centre.z, 0.0f);
    EXPECT_FLOAT_EQ(CPreviewWindow::GetModelCentreHeight(*pModel), layerZero.m_Box.m_Centre.z);

    // Drawn with tilt 0 the eye is the zoom behind and above the box's centre.
    Preview().SetZoom(4.0f);
    Preview().SetTilt(0.0f);
    V_Rasterizer::SetSwapChain(Preview().m_hSwapChain);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    Preview().DrawPreview();
    V_Vector eye, target, up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    V_Rasterizer::EndScene();
    V_Rasterizer::SetSwapChain(m_View.m_hSwapChain);
    const float cz = layerZero.m_Box.m_Centre.z;
    EXPECT_NEAR(eye.x, 0.0f, 1e-5f);
    EXPECT_NEAR(eye.y, -4.0f, 1e-5f);
    EXPECT_NEAR(eye.z, cz + 4.0f, 1e-5f);
    EXPECT_EQ(target, V_Vector(0.0f, 0.0f, cz));
}
