#include "SampleLevelFiles.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/shell/RasterView.h"
#include "game/GrassManager.h"
#include "game/Level.h"
#include "mfc/Mfc.h"

#include "V_Standard/math/V_Color.h"
#include "V_Terrain/V_Terrain.h"
#include "win32/Win32Folders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
// The lake's water stands this far below the layer's base height; the basin goes deeper.
constexpr float kWaterLevel = -1.0f;
// The window the engine is started for: no window system knows it, so the device runs offscreen.
const HWND kSampleLevelWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5a4d));

// A map of one top layer of the first terrain set, as the New Level dialog would make it.
class SampleNewLevel : public MedNewLevelSource
{
public:
    explicit SampleNewLevel(uint32_t side) : m_Side(side) {}
    bool AskNewLevel(MedNewLevelSettings& settings) override
    {
        settings.m_TerrainSet[V_TERRAIN_LAYER_TOP] = 0;
        settings.m_DefaultTile[V_TERRAIN_LAYER_TOP] = 0;
        settings.m_MapWidth = settings.m_MapDepth = m_Side;
        return true;
    }

private:
    uint32_t m_Side;
};

// Rolling ground with a hill in the east and a basin in the west that holds the lake.
float SampleHeight(float x, float y, float side)
{
    float height = 2.5f * std::sin(x * 0.07f) * std::cos(y * 0.05f) + 1.5f * std::sin((x + y) * 0.031f);
    const auto bump = [&](float cx, float cy, float radius, float amount)
    {
        const float d = std::hypot(x - cx * side, y - cy * side) / (radius * side);
        if (d < 1.0f)
            height += amount * (1.0f - d) * (1.0f - d);
    };
    bump(0.7f, 0.3f, 0.2f, 9.0f);
    bump(0.3f, 0.65f, 0.14f, -7.0f);
    return height;
}

bool IsLakeVertex(const V_Terrain& terrain, uint32_t x, uint32_t y, float side)
{
    const bool inBasin = std::hypot(static_cast<float>(x) - 0.3f * side, static_cast<float>(y) - 0.65f * side) <
                         0.14f * side;
    return inBasin && terrain.GetVertex(y * terrain.GetNumVertsAcross() + x)->m_Height < kWaterLevel;
}

void ShapeGround(V_Terrain& terrain)
{
    const uint32_t across = terrain.GetNumVertsAcross();
    const uint32_t deep = terrain.GetNumVertsDeep();
    const float side = static_cast<float>(across - 1);
    for (uint32_t y = 0; y < deep; ++y)
        for (uint32_t x = 0; x < across; ++x)
        {
            const float height = SampleHeight(static_cast<float>(x), static_cast<float>(y), side);
            terrain.SetVertexHeight(x, y, height);
            // Greener low ground, paler high ground.
            const float shade = std::clamp(0.75f + height * 0.025f, 0.55f, 1.0f);
            terrain.SetDiffuseColor(x, y, V_Color(shade, std::min(1.0f, shade + 0.1f), shade * 0.9f, 1.0f));
            // Grass on the gentle ground above the water.
            if (height > 0.0f && height < 3.0f)
                terrain.SetApplicationFlags(x, y, terrain.GetVertex(y * across + x)->m_ApplicationFlags |
                                                      GRASS_VERTEX_FLAG);
        }
    terrain.RebuildSurface();
}

// The lake over the basin: its vertices below the water and the ring around them, with a wave and ripples.
bool AddLake(CMedDoc& doc, V_Terrain& terrain)
{
    Editor_Water* pLake = doc.m_WaterManager.CreateLake();
    if (pLake == nullptr)
        return false;
    pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    const uint32_t across = terrain.GetNumVertsAcross();
    const uint32_t deep = terrain.GetNumVertsDeep();
    const float side = static_cast<float>(across - 1);
    const uint32_t lakeFlags = pLake->GetLakeID() << LAKE_ID_SHIFT;
    for (uint32_t y = 1; y + 1 < deep; ++y)
        for (uint32_t x = 1; x + 1 < across; ++x)
        {
            uint32_t state = 0;
            if (IsLakeVertex(terrain, x, y, side))
                state = LAKE_STATE_INTERIOR;
            else
                for (int dy = -1; dy <= 1 && state == 0; ++dy)
                    for (int dx = -1; dx <= 1 && state == 0; ++dx)
                        if (IsLakeVertex(terrain, x + dx, y + dy, side))
                            state = LAKE_STATE_EDGE;
            if (state == 0)
                continue;
            const uint32_t flags = terrain.GetVertex(y * across + x)->m_ApplicationFlags & 0xFF00u;
            terrain.SetApplicationFlags(x, y, flags | lakeFlags | state);
        }
    doc.m_WaterManager.RebuildLakesFromTerrain(&doc);
    pLake->m_WaterLevel = kWaterLevel;
    pLake->SetRipplesEnabled(true);
    pLake->SetRippleDampening(0.1f);
    pLake->AddWaveFunction();
    pLake->SetWaveAmplitude(0, 0.15f);
    pLake->SetWaveWavelength(0, 6.0f);
    pLake->SetWaveSpeed(0, 1.5f);
    pLake->SetWaveAffectedByWind(0, true);
    pLake->SetWaveDirection(0, V_Vector(1.0f, 0.5f, 0.0f));
    doc.m_WaterManager.RebuildAllLakes();
    return pLake->GetWaterObject() != nullptr;
}
} // namespace

std::u16string SampleLevelFiles::LevelPath(const std::u16string& root)
{
    return root + u"\\Levels\\Sample.hvm";
}

bool SampleLevelFiles::Write(const std::u16string& root, uint32_t side)
{
    char16_t previousFolder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previousFolder);
    const std::u16string levels = root + u"\\Levels";
    if (!V_File::CreateFolder(levels.c_str()) && !V_File::IsFolder(levels.c_str()))
        return false;
    // The document takes the database and the archives from the current folder; it plays no sound here.
    SetCurrentDirectoryW(root.c_str());
    if (std::getenv("SDL_AUDIODRIVER") == nullptr)
        setenv("SDL_AUDIODRIVER", "dummy", 1);

    bool written = false;
    {
        // The placed items find the document through the application's main frame: a program of its own (the
        // sample-data tool) gets an application object for the while.
        std::unique_ptr<CWinApp> ownApp;
        if (AfxGetApp() == nullptr)
            ownApp = std::make_unique<CWinApp>(u"ZYNEditor");
        CWinApp& app = *AfxGetApp();
        CWnd* const previousMainWnd = app.m_pMainWnd;
        CFrameWnd frame;
        CRasterView view;
        auto pDoc = std::make_unique<CMedDoc>();
        pDoc->m_bAutoDelete = FALSE;
        pDoc->AddView(&view);
        frame.SetActiveView(&view, FALSE);
        app.m_pMainWnd = &frame;
        view.StartEngine(*pDoc, kSampleLevelWindow);

        SampleNewLevel answer(side);
        pDoc->SetNewLevelSource(&answer);
        // The program's first New makes no level; the next one asks the dialog.
        pDoc->OnNewDocument();
        V_Terrain* pTerrain = pDoc->OnNewDocument() ? pDoc->m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP) : nullptr;
        if (pTerrain != nullptr)
        {
            ShapeGround(*pTerrain);
            pDoc->m_LevelSystem.m_MapName = u"Sample";
            // One player against none: the map needs no start point to be saved whole.
            pDoc->m_Players[MAX_PLAYERS - 1].m_IsActive = 0;
            written = AddLake(*pDoc, *pTerrain) && pDoc->OnSaveDocument(LevelPath(root).c_str());
        }
        pDoc->SetModifiedFlag(FALSE);
        view.StopEngine();
        frame.SetActiveView(nullptr, FALSE);
        pDoc->RemoveView(&view);
        app.m_pMainWnd = previousMainWnd;
    }
    SetCurrentDirectoryW(previousFolder);
    return written;
}
