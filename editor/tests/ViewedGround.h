#pragma once
// Ground for command tests: a top layer of the heights a test gives, and a 3D view the document names as its own
// (commands refuse to run without one), never shown.

#include "BareGround.h"

#include "editor/shell/RasterView.h"
#include "mfc/app/CFrameWnd.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <functional>
#include <utility>

namespace MedTest
{
class ViewedGround : public GroundFixture
{
protected:
    void GiveViewedGround(float tiles = 32.0f,
                          const std::function<float(float, float)>& height = [](float, float) { return 0.0f; })
    {
        GiveGround(V_TERRAIN_LAYER_TOP, tiles, height);
        CMedDoc& doc = Doc();
        doc.m_pRasterView = &m_View;
        m_View.m_pDocument = &doc;
    }

    void TearDown() override
    {
        if (m_Doc)
        {
            m_Doc->ResetHistory(true);
            m_Doc->m_pRasterView = nullptr;
        }
        m_View.m_pDocument = nullptr;
        GroundFixture::TearDown();
    }

    // A command made, initialised and handed to the history as its callers do: run, and destroyed when it fails.
    template <typename Command, typename... Args> bool Run(Args&&... args)
    {
        Command* pCmd = V_NewObject<Command>(u"" __FILE__, __LINE__);
        pCmd->Init(&Doc(), std::forward<Args>(args)...);
        return Doc().ExecuteCommand(pCmd, false);
    }

    bool Pooled(const char16_t* name)
    {
        uint32_t index = 0;
        return Doc().m_UsedNames.Find(V_String(name), index);
    }

    CRasterView m_View;
};
} // namespace MedTest
