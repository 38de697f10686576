#pragma once
// A document shown by a main frame with the rasterizer started headless and the model manager the 3D view starts,
// so markers, sounds and lights get their models; bare ground can be lent to its level, and a 3D view (never shown)
// named as the document's own, which the commands ask for.

#include "BareGround.h"
#include "DocumentView.h"

#include "editor/lights/Editor_LightManager.h"
#include "editor/placeables/Editor_ModelMgr.h"
#include "editor/shell/RasterView.h"
#include "mfc/app/CFrameWnd.h"

#include "V_Effects/V_EffectManager.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"

namespace MedTest
{
inline constexpr float kMarkupGround = 2.0f;

class MarkupFixture : public GroundFixture
{
protected:
    void SetUp() override
    {
        GroundFixture::SetUp();
        CMedDoc& doc = Doc();
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        ASSERT_TRUE(V_Rasterizer::Init(V_RasterizerTest::Params(), V_RasterizerTest::FakeWindow()));
        m_View.m_pDocument = &doc;
        m_Frame.SetActiveView(&m_View, FALSE);
        AfxGetApp()->m_pMainWnd = &m_Frame;
        doc.m_LightManager.Init();
        ASSERT_TRUE(doc.m_ModelMgr.Initialize());
    }

    void TearDown() override
    {
        if (m_Doc)
        {
            m_Doc->ResetHistory(true);
            m_Doc->m_pRasterView = nullptr;
        }
        m_RasterView.m_pDocument = nullptr;
        ReleaseGround();
        AfxGetApp()->m_pMainWnd = nullptr;
        m_Frame.SetActiveView(nullptr, FALSE);
        m_View.m_pDocument = nullptr;
        // The document's models and engine effects go before the device they were made on and the effect system.
        m_Doc.reset();
        if (m_EffectsStarted)
            V_EffectManager::Kill();
        m_EffectsStarted = false;
        Editor_ModelMgr::GetEffectModelManager().Reset();
        V_Rasterizer::Kill();
        GroundFixture::TearDown();
    }

    // The effect system as the 3D view's first update starts it; it stops after the document.
    void StartEffectSystem()
    {
        ASSERT_TRUE(V_EffectManager::Init());
        m_EffectsStarted = true;
    }

    // Flat ground of 16 x 16 tiles at the fixture's height.
    void GiveFlatGround(uint32_t layer = V_TERRAIN_LAYER_TOP)
    {
        GiveGround(layer, 16.0f, [](float, float) { return kMarkupGround; });
    }

    // The document gets its 3D view, as the editor's does once the view starts.
    void GiveRasterView()
    {
        Doc().m_pRasterView = &m_RasterView;
        m_RasterView.m_pDocument = &Doc();
    }

    static std::u16string NameOf(const Editor_Placeable& item)
    {
        V_String name;
        item.GetName(name);
        return Text(name);
    }

    CFrameWnd m_Frame;
    DocumentView m_View;
    bool m_EffectsStarted = false;
    CRasterView m_RasterView;
};
} // namespace MedTest
