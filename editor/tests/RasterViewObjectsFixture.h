// The 3D view over a new level in the Objects mode, the placeable hub emptied again after each case so that no
// placed item outlives its test.
#pragma once

#include "RasterViewLevelFixture.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

namespace MedTest
{
class RasterViewObjectsFixture : public RasterViewLevelFixture
{
protected:
    void TearDown() override
    {
        if (m_Doc)
        {
            m_Doc->ResetHistory(true);
            Hub().Reset();
        }
        RasterViewLevelFixture::TearDown();
    }

    Editor_PlaceableObjectsManager& Hub() { return Doc().m_EditorObjectManager; }
};
} // namespace MedTest
