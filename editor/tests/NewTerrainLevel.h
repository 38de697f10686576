#pragma once
// A level made by New as the editor makes it once its 3D view runs (the rasterizer headless, the terrain managers
// over the document's archives): a top layer of 64 x 64 tiles of the first terrain set and, when asked, a bottom
// layer (at -20 unless told); and the current layer's terrain drawn as the view draws it each frame.

#include "LevelDocumentFixture.h"
#include "TestFrame.h"
#include "TestPng.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Terrain/V_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include <vector>

namespace MedTest
{
class NewTerrainLevel : public LevelDocumentFixture
{
protected:
    // With a bottom set of V_MAX_ULONG, a level of the top layer only.
    void MakeNewLevel(uint32_t defaultSlot = 0, uint32_t bottomSet = V_MAX_ULONG, float bottomHeight = -20.0f)
    {
        StartRasterizer();
        StartTerrains();
        CMedDoc& doc = Doc();
        AnswerTopLayerOnly(m_Dialog, 0);
        m_Dialog.m_Settings.m_DefaultTile[V_TERRAIN_LAYER_TOP] = defaultSlot;
        m_Dialog.m_Settings.m_TerrainSet[V_TERRAIN_LAYER_BOTTOM] = bottomSet;
        m_Dialog.m_Settings.m_Height[V_TERRAIN_LAYER_BOTTOM] = bottomHeight;
        doc.SetNewLevelSource(&m_Dialog);
        ASSERT_TRUE(doc.OnNewDocument()); // the start-up New builds nothing
        ASSERT_TRUE(doc.OnNewDocument());
    }

    Editor_Terrain& Top() { return *Doc().m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP); }

    // The current layer's terrain drawn as the 3D view draws it each frame, seen from above the map's south edge, or
    // from the eye and direction given.
    std::vector<DWORD> DrawTerrainFrame(const char* pngName, const V_Vector& eye = V_Vector(32.0f, -12.0f, 40.0f),
                                        const V_Vector& direction = V_Vector(0.0f, 0.8f, -0.6f),
                                        const V_Vector& up = V_Vector(0.0f, 0.0f, 1.0f))
    {
        CMedDoc& doc = Doc();
        Editor_TerrainManager& manager = doc.m_TerrainManager;
        V_Rasterizer::SetClearColor(V_Color(0xFF000000u));
        V_Rasterizer::SetViewDirection(eye, direction, up);
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        const bool lighting = V_Rasterizer::EnableLighting(false);
        manager.InvalidateHyperTerrainMeshes();
        manager.UpdateClouds(false);
        manager.UpdateMaterials();
        manager.GetEditorTerrain(doc.m_CurrentTerrainLayer)->GetTerrain()->UpdateVisibility();
        manager.DrawTerrain();
        V_Rasterizer::EnableLighting(lighting);
        V_Rasterizer::EndScene();
        std::vector<DWORD> frame = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), m_Width, m_Height);
        VorneTest::SaveFramePng(pngName, m_Width, m_Height, reinterpret_cast<const uint8_t*>(frame.data()),
                                static_cast<size_t>(m_Width) * 4);
        return frame;
    }

    ScriptedNewLevel m_Dialog;
    UINT m_Width = 0;
    UINT m_Height = 0;
};
} // namespace MedTest
