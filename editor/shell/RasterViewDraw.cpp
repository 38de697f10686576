// One frame of the 3D view: the world objects that move with time, the visible lists, and sky, ground, overlays,
// objects, gizmos, water and effects drawn in a fixed order with fixed render states.

#include "editor/shell/RasterView.h"

#include "V_Effects/V_EffectManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/lights/Editor_LitObjectDrawer.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"
#include "editor/placeables/Editor_ModelMgr.h"
#include "editor/shell/MainFrame.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/GrassManager.h"
#include "game/Level.h"
#include "game/SkyBox.h"
#include "game/SkyDome.h"
#include "v_decal/V_DecalManager.h"

#include "V_Cloth/V_ClothManager.h"
#include "V_Effects/V_EffectHost.h"
#include "V_Effects/V_EffectUpdater.h"
#include "V_Rasterizer/rut/V_RUT2DRect.h"
#include "V_Rasterizer/rut/V_RUTAxis.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_TerrainManager.h"
#include "win32/Win32Time.h"

#include <algorithm>

namespace
{
// Turns a paint request into one presented picture. The request is held in m_bRedraw: OnPaint
// raises it, OnDraw lets it through, RenderScene turns away nested or unready calls, and
// RenderFrame clears it once a full frame is shown. Within a frame UpdateWorld comes first,
// because the draw steps read the visible lists and animated state it prepares. The draw steps
// share the rasterizer's render states and often leave them changed for the next step, so moving a
// step or dropping a state call can alter what is drawn later.
constexpr DWORD kClearAll = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
constexpr float kAxisLength = 0.5f;
// Cloth gets a twentieth of the layer's wind speed, while grass gets it in full: a speed of 20
// moves cloth with a wind of magnitude 1.
constexpr float kClothWindScale = 0.05f;
constexpr DWORD kBoxSelectColor = 0x40FFFFFF;
// The letterbox bars of the full view are an eighth of its height; those inside the 4:3 area are the game's.
constexpr float kLetterboxShare = 0.125f;
constexpr float kAspectTopBarShare = 0.167968f;
constexpr float kAspectBottomBarShare = 0.20999f;

// The render states of one of the six object passes, set before its hub operation.
struct RasterViewObjectPass
{
    // When false, alphaBlend is ignored and the blending left by the earlier pass stays in force.
    // setsZWrites and zWrites work the same way.
    bool setsAlphaBlend;
    bool alphaBlend;
    float alphaReference; // < 0: unchanged
    bool setsZWrites;
    bool zWrites;
    // Called through .* on the document's object manager, so a new pass needs a member function
    // without parameters or result.
    void (Editor_PlaceableObjectsManager::*draw)(); // the placed objects' pass of the slot
};

// The order of the rows matters, as a row states only what it changes. Starting from DrawObjects'
// blending on, reference 0.01 and depth writes on, the rows give: preview unchanged; opaque
// without blending at 0.99; lit batches the same without depth writes; units and rooms blended at
// 0.01 with depth writes; unit extras the same at 0.5; translucent blended at 0.01 without depth
// writes.
constexpr RasterViewObjectPass kObjectPasses[] = {
    {false, false, -1.0f, false, false, &Editor_PlaceableObjectsManager::DrawPlacementPreview}, // the preview
    {true, false, 0.99f, false, false, &Editor_PlaceableObjectsManager::DrawOpaqueObjects}, // opaque
    {false, false, -1.0f, true, false, &Editor_PlaceableObjectsManager::DrawNoZWriteObjects}, // lit batches
    {true, true, 0.01f, true, true, &Editor_PlaceableObjectsManager::DrawBlendedObjects},   // units and rooms
    {false, false, 0.5f, false, false, &Editor_PlaceableObjectsManager::DrawAlphaTestedUnits}, // unit extras
    {false, false, 0.01f, true, false, &Editor_PlaceableObjectsManager::DrawBlendedNoZWriteObjects}, // translucent
};

// Takes a top left corner and a size, not two corners, so callers that hold a rectangle subtract
// its edges first.
void RasterViewFillRect(float x, float y, float width, float height, const V_Color& color)
{
    V_RUT2DRect::Draw(x, y, width, height, color, V_INVALID_HANDLE, 0.0f, 1.0f, 0.0f, 1.0f);
}

// The states of the water and the effects: blended over the scene, depth tested but not written.
void RasterViewBlendedStates(bool lighting)
{
    V_Rasterizer::EnableLighting(lighting);
    V_Rasterizer::EnableZBuffer(true);
    V_Rasterizer::EnableZWrites(false);
    V_Rasterizer::EnableAlphaBlend(true);
    // DrawObjects turns the alpha test on and does not turn it off again; left on, it could drop
    // the faintest pixels of water and effects.
    V_Rasterizer::EnableAlphaTest(false);
    V_Rasterizer::SetCullMode(D3DCULL_CW);
    V_Rasterizer::SetDefaultMaterial();
}

// Without blending or depth test the bars cover whatever lies under them. The states are not put
// back: the bars are the last thing drawn in a frame, and DrawSky and DrawGround set these three
// again in the next one.
void RasterViewScreenStates()
{
    V_Rasterizer::EnableLighting(false);
    V_Rasterizer::EnableAlphaBlend(false);
    V_Rasterizer::EnableZBuffer(false);
}
} // namespace

void CRasterView::OnPaint()
{
    // A paint the window system asks for (the view uncovered, resized or shown) needs the whole frame again: the
    // back buffer keeps nothing between frames.
    m_bRedraw = true;
    // The base class calls OnDraw from here, so the flag must already be set or OnDraw would
    // return without drawing.
    CView::OnPaint();
}

void CRasterView::OnDraw(CDC*)
{
    // The flag is only read here. RenderFrame clears it after presenting a full frame, so a
    // request that ends in an empty frame is still pending at the next call.
    if (GetMedDoc() == nullptr || !V_Rasterizer::IsInitialized() || !m_bRedraw)
        return;
    RenderScene();
}

void CRasterView::RenderScene()
{
    // m_bRendering stops a second frame from starting inside one that is still being drawn, for
    // instance when messages are handled in the middle of it. The window title check holds drawing
    // back while an assertion message is open, and the swap chain is made by the last start step,
    // so there is nothing to present to before that.
    if (AfxGetMainWnd() == nullptr || ::FindWindow(nullptr, u"Vorne Assertion") != nullptr || m_bRendering ||
        m_hSwapChain == V_INVALID_HANDLE)
        return;
    CMedDoc* pDoc = GetMedDoc();
    // OnDraw has already turned away a view without a document, so this serves direct callers, who
    // get a plain grey picture.
    if (pDoc == nullptr)
    {
        m_bRendering = true;
        DrawEmptyFrame();
        m_bRendering = false;
        return;
    }
    RenderFrame(*pDoc);
}

// Needs a valid m_hSwapChain, which RenderScene has checked. It leaves m_bRedraw and m_DrawnFrame
// alone, so an empty picture never counts as the drawn frame.
void CRasterView::DrawEmptyFrame()
{
    V_Rasterizer::SetSwapChain(m_hSwapChain);
    V_Rasterizer::SetClearColor(V_Color(V_COLOR_GREY));
    V_Rasterizer::EnableStencilBuffer(true);
    V_Rasterizer::ClearBuffers(kClearAll);
    V_Rasterizer::BeginScene();
    V_Rasterizer::EndScene();
    V_Rasterizer::PresentScene();
}

void CRasterView::RenderFrame(CMedDoc& doc)
{
    // Every way out of this method has to set this back to false. RenderScene returns at once
    // while it is true, so one missed reset would stop the view from drawing again.
    m_bRendering = true;
    // Nothing to show before a level's terrains are made, or while a level is read: the redraw request stays, so
    // the level shows as soon as it is ready.
    if (!doc.m_TerrainManager.IsInitialized() || doc.m_IsOpening)
    {
        DrawEmptyFrame();
        m_bRendering = false;
        return;
    }

    const uint32_t now = GetTickCount();
    // With the animation off this time stands still, which freezes the effects. The sky dome and
    // the decals are given now instead: stopped at 5000, a frame at 8000 updates effects with 5000
    // and the dome with 8000.
    if (doc.m_AnimateWorld)
        m_AnimationTime = now;
    WriteStatusPanes(doc);
    UpdateWorld(doc, now);

    V_Rasterizer::SetSwapChain(m_hSwapChain);
    V_Rasterizer::SetClearColor(V_Color(V_COLOR_GREY));
    V_Rasterizer::EnableStencilBuffer(true);
    V_Rasterizer::ClearBuffers(kClearAll);
    V_Rasterizer::BeginScene();
    DrawSky(doc);
    DrawGround(doc);
    DrawObjects(doc);
    DrawOverlays(doc);
    // Water and effects test depth without writing it, so the ground and objects that may hide
    // them must already be in the depth buffer.
    DrawWaterAndEffects(doc);
    if (doc.m_LetterboxMode && doc.m_LevelSystem.DoesTerrainExist())
        DrawLetterbox();
    // Drawn after the letterbox because its bars cover those of the full view. In a 1600 by 900
    // view the letterbox bars are 112.5 high; the grey side bars hide their ends and the taller
    // black bars of the 4:3 area hide the rest.
    if (doc.m_Force4To3AspectRatio)
        DrawAspectBars(doc.m_LetterboxMode);
    V_Rasterizer::EndScene();
    V_Rasterizer::PresentScene();
    m_bRedraw = false;
    // Only a full frame reaches this point, so after an empty frame the record still describes the
    // last full one.
    m_DrawnFrame.m_View = V_Rasterizer::GetViewMatrix();
    m_DrawnFrame.m_Projection = V_Rasterizer::GetProjectionMatrix();
    m_DrawnFrame.m_pHistoryNode = doc.GetCurrentHistoryNode();
    m_DrawnFrame.m_HistoryCount = doc.m_History.GetSize();
    m_DrawnFrame.m_Modified = doc.IsModified() != FALSE;
    m_bRendering = false;
}

void CRasterView::WriteStatusPanes(CMedDoc& doc)
{
    // The panes belong to the main frame, so a view without a window, a parent frame or a main
    // frame writes nothing and the frame is drawn all the same.
    if (GetSafeHwnd() == nullptr || GetParentFrame() == nullptr || g_pMainFrame == nullptr)
        return;
    const V_Vector& ground = m_LastPickPoint;
    V_String depth;
    // The depth is taken at the x and y of the last picked point, the same point the next pane
    // shows. A depth of 1.234 reads "Depth: 1.23".
    depth.Format(u"Depth: %.2f", static_cast<double>(Editor_WaterManager::GetWaterDepthAt(&doc, ground.x, ground.y)));
    V_String position;
    position.Format(u"(%.2f, %.2f, %.2f)", static_cast<double>(ground.x), static_cast<double>(ground.y),
                    static_cast<double>(ground.z));
    CStatusBar& statusBar = g_pMainFrame->m_StatusBar;
    statusBar.SetPaneText(1, depth.GetBuffer());
    statusBar.SetPaneText(2, position.GetBuffer());
    statusBar.SetPaneText(3, doc.m_AreRegionsStale ? u"Regions" : u" ");
}

void CRasterView::UpdateWorld(CMedDoc& doc, uint32_t now)
{
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);

    if (doc.m_LevelSystem.DoesTerrainExist())
    {
        // The lists are emptied before the culler looks for visible objects; otherwise items that
        // have left the view would stay listed from the frame before.
        doc.m_LightManager.ClearVisibleItems();
        doc.m_SoundManager.ClearVisibleItems();
        doc.m_EditorObjectManager.ClearVisibleLists();
        doc.m_MarkerManager.ClearVisibleLists();
        doc.m_TrapManager.ClearVisibleLists();
        doc.m_MonsterSpawnManager.ClearVisibleLists();
        if (Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(doc.m_CurrentTerrainLayer))
            pEditorTerrain->ClearVisibleSlopeNodes();
        // The patches in view change with the camera: each frame's hyper-terrain mesh is filled from this frame's.
        doc.m_TerrainManager.InvalidateHyperTerrainMeshes();
        Editor_ActualLightManager::m_VisibleLights.RemoveAll();
        // Changed nodes are brought up to date before the search, so that objects which moved are
        // found where they are now. Lights are activated after the search and assigned to the lit
        // objects last, as each step works on the result of the one before.
        doc.m_VisibilityCuller.UpdateDirtyNodes(false);
        doc.m_VisibilityCuller.FindVisibleObjects();
        Editor_ActualLightManager::ActivateLights();
        doc.m_LitObjectDrawer.AssignLights();
        if (doc.m_ShowCameraPaths)
            doc.m_CameraPathManager.BuildVisibleNodeList();
        doc.UpdateVisibleCameraWaypoints();
        // Built under the same condition as the drawing in DrawOverlays. Changing one condition
        // without the other would draw from an old list or build one for nothing.
        if (doc.m_EditMode == EDITMODE_UNITPATHS)
            doc.m_UnitMovementPathManager.BuildVisibleNodeList();
    }

    if (doc.m_SkyDome.m_IsEnabled && doc.m_ShowSky)
    {
        // The dome moves with the eye, so the camera can never get nearer to its edge.
        doc.m_SkyDome.SetPosition(eye);
        doc.m_SkyDome.Update(now);
    }
    // With the animation stopped the clouds stand still, but m_bRefreshClouds still gets them one
    // update, and is cleared below so that it does not repeat each frame.
    if ((doc.m_AnimateWorld || m_bRefreshClouds) && doc.m_ShowClouds)
        doc.m_TerrainManager.UpdateClouds(m_bRefreshClouds);
    m_bRefreshClouds = false;

    if (doc.m_LevelSystem.DoesTerrainExist() && doc.m_ObjectDecalManager.IsInitialised())
    {
        doc.m_ObjectDecalManager.UpdateDecals(now);
        doc.m_DecalManager.UpdateDecals(now);
    }
    doc.m_EffectManager.Update(m_AnimationTime);
    // The lakes reflect the sky around this frame's eye.
    if (doc.m_ShowWater && doc.m_LevelSystem.DoesTerrainExist())
        doc.m_WaterManager.UpdateDynamicEnvironmentMap();
}

void CRasterView::DrawSky(CMedDoc& doc)
{
    V_Rasterizer::EnableAlphaBlend(false);
    V_Rasterizer::EnableAlphaTest(false);
    V_Rasterizer::EnableLighting(false);
    // The sky leaves no depth behind, so everything drawn later appears in front of it however
    // near the sky's own geometry is.
    V_Rasterizer::EnableZWrites(false);
    V_Rasterizer::EnableFog(false);
    V_Rasterizer::SetCullMode(D3DCULL_CW);
    // The box wins when both box and dome are enabled; the dome is drawn only if the box is off.
    if (doc.m_SkyBox.IsEnabled() && doc.m_ShowSky)
        doc.m_SkyBox.Draw();
    else if (doc.m_SkyDome.m_IsEnabled && doc.m_ShowSky)
    {
        // The dome is drawn with the opposite culling to the box. The mode is put back afterwards
        // because the axis and the ground are drawn without setting it again.
        V_Rasterizer::SetCullMode(D3DCULL_CCW);
        doc.m_SkyDome.Draw();
        V_Rasterizer::SetCullMode(D3DCULL_CW);
    }

    // The axis gizmo at the camera's target.
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    V_Rasterizer::EnableLighting(false);
    V_Rasterizer::EnableZBuffer(true);
    V_Rasterizer::EnableZWrites(true);
    V_Rasterizer::EnableAlphaBlend(true);
    V_Rasterizer::EnableAlphaTest(false);
    V_Rasterizer::SetDefaultMaterial();
    V_Matrix world;
    world.SetTranslation(target);
    V_Rasterizer::SetWorldMatrix(world);
    if (doc.m_LevelSystem.DoesTerrainExist())
        V_RUTAxis::Draw(kAxisLength);
}

void CRasterView::DrawGround(CMedDoc& doc)
{
    V_Rasterizer::EnableLighting(true);
    V_Rasterizer::EnableZBuffer(true);
    V_Rasterizer::EnableZWrites(true);
    V_Rasterizer::EnableAlphaBlend(false);
    V_Rasterizer::EnableAlphaTest(false);
    V_Rasterizer::EnableAlphaBlend(true);
    // The call returns the former factor, which is put back after the terrain. White leaves
    // colours multiplied by the factor as they are.
    const V_Color textureFactor = V_Rasterizer::SetTextureFactor(V_Color(1.0f, 1.0f, 1.0f, 1.0f));
    doc.m_TerrainManager.UpdateMaterials();
    doc.m_TerrainManager.DrawTerrain();
    V_Rasterizer::SetTextureFactor(textureFactor);

    if (doc.m_ShowGrass && GrassManager::IsInitialized())
    {
        GrassManager::SetWindVector(GetLayerWind(doc, 1.0f));
        if (doc.m_LightManager.GetGlobalLight(doc.m_CurrentTerrainLayer) == nullptr)
            V_Assert::RaiseAndBreak(u"pGlobalLight", V_THIS_FILE, __LINE__, u"");
        V_Rasterizer::EnableAlphaBlend(true);
        V_Rasterizer::EnableAlphaTest(true);
        V_Rasterizer::SetAlphaTestCompareValue(0.0f);
        V_Rasterizer::EnableZWrites(true);
        V_Rasterizer::EnableLighting(true);
        // Grass is drawn from both sides, since culling would make blades vanish when seen from
        // behind. The former mode is kept and restored.
        const DWORD cull = V_Rasterizer::SetCullMode(D3DCULL_NONE);
        GrassManager::Draw();
        V_Rasterizer::SetCullMode(cull);
    }

    V_Rasterizer::SetCullMode(D3DCULL_NONE);
    doc.m_TerrainManager.DrawHyperTerrain();
    V_Rasterizer::SetCullMode(D3DCULL_CW);
    // The pointer is null when the current layer has no editor terrain, and then there are no
    // slope nodes to draw.
    if (Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(doc.m_CurrentTerrainLayer))
        pEditorTerrain->GetSlopeNodeManager().DrawItems();

    // V_MAX_ULONG stands for no chosen pathing category, and without one neither overlay is drawn.
    // Selected regions show only together with the roadblocks.
    if (doc.m_CurrentPathingCategory != V_MAX_ULONG)
    {
        if (doc.m_DisplayUserPassability)
            DrawPassabilityOverlay(doc);
        if (doc.m_DisplayRoadblocks)
        {
            DrawRoadblockOverlay(doc);
            DrawSelectedRegions(doc);
        }
    }
}

void CRasterView::DrawObjects(CMedDoc& doc)
{
    V_Rasterizer::EnableLighting(true);
    V_Rasterizer::EnableZBuffer(true);
    V_Rasterizer::EnableZWrites(true);
    V_Rasterizer::EnableAlphaBlend(true);
    V_Rasterizer::EnableAlphaTest(false);
    // DrawSky left the world matrix moved to the camera's target for the axis gizmo; without this
    // reset the offset would still be in force here.
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    V_Rasterizer::SetDefaultMaterial();
    V_Rasterizer::SetCullMode(D3DCULL_CW);

    const bool hasTerrain = doc.m_LevelSystem.DoesTerrainExist();
    // Object decals belong to the models, so hiding the models hides them too. The other decals
    // below do not depend on that switch.
    if (doc.m_ShowObjectDecals && doc.m_ShowObjectModels && hasTerrain && doc.m_ObjectDecalManager.IsInitialised())
        doc.m_ObjectDecalManager.DrawDecals();
    if (hasTerrain && doc.m_DecalManager.IsInitialised())
        doc.m_DecalManager.DrawDecals();

    // Set afresh because drawing decals may have changed the states, and the pass table counts on
    // known starting values. The alpha test, off for the decals, is on from here.
    V_Rasterizer::EnableLighting(true);
    V_Rasterizer::EnableZBuffer(true);
    V_Rasterizer::EnableZWrites(true);
    V_Rasterizer::EnableAlphaBlend(true);
    V_Rasterizer::EnableAlphaTest(true);
    V_Rasterizer::SetAlphaTestCompareValue(0.01f);
    V_Rasterizer::SetCullMode(D3DCULL_CW);
    V_Rasterizer::SetDefaultMaterial();
    if (doc.m_ShowCloth)
        V_ClothManager::SetWind(GetLayerWind(doc, kClothWindScale));
    for (const RasterViewObjectPass& pass : kObjectPasses)
    {
        if (pass.setsAlphaBlend)
            V_Rasterizer::EnableAlphaBlend(pass.alphaBlend);
        if (pass.alphaReference >= 0.0f)
            V_Rasterizer::SetAlphaTestCompareValue(pass.alphaReference);
        if (pass.setsZWrites)
            V_Rasterizer::EnableZWrites(pass.zWrites);
        // The pass's states are set even when the models are hidden, so the steps after the loop
        // find the same states either way.
        if (!doc.m_ShowObjectModels)
            continue;
        (doc.m_EditorObjectManager.*pass.draw)();
        // The models gathered by this pass are drawn now, while its states are in force. Flushing
        // once after the loop would draw them all with the states of the last pass.
        doc.m_ModelMgr.FlushDrawer();
        if (doc.m_ShowCloth)
            V_ClothManager::DrawCloths();
    }
    // The translucent pass ends with depth writes off, and the overlays that follow need them on.
    V_Rasterizer::EnableZWrites(true);
}

void CRasterView::DrawOverlays(CMedDoc& doc)
{
    const uint32_t layer = doc.m_CurrentTerrainLayer;
    // The Debug menu's views of the ground: the quad tree (the terrains' own switch), the grid and the normals.
    if (doc.m_LevelSystem.DoesTerrainExist())
        V_TerrainManager::DrawDebugLines(doc.m_ShowGrid, doc.m_ShowNormals);
    if (doc.m_ShowCameraMesh)
    {
        // The 0 is only a filler: the fill mode is put back under the same flag, so it is never
        // passed on.
        const DWORD fill = doc.m_DrawCameraMeshWireframe ? V_Rasterizer::SetFillMode(D3DFILL_WIREFRAME) : 0;
        const bool lighting = V_Rasterizer::EnableLighting(true);
        doc.DrawCameraMesh(layer);
        V_Rasterizer::EnableLighting(lighting);
        if (doc.m_DrawCameraMeshWireframe)
            V_Rasterizer::SetFillMode(fill);
    }
    {
        // Camera paths, their nodes and the camera points show in their own colours, unlit, as the frame's earlier
        // steps leave the lighting on for the objects.
        const bool lighting = V_Rasterizer::EnableLighting(false);
        if (doc.m_ShowCameraPaths)
            doc.UpdateCameraPaths();
        doc.DrawVisibleCameraWaypoints();
        V_Rasterizer::EnableLighting(lighting);
    }
    if (doc.m_ShowMarkers)
    {
        doc.m_MarkerManager.Draw();
        if (doc.m_ShowCloth)
            V_ClothManager::DrawCloths();
    }
    // The trap points of the current layer, with Show Traps.
    doc.m_TrapManager.Draw();
    // The spawns' triggers and points of the current layer, with Show Spawns.
    doc.m_MonsterSpawnManager.Draw();
    if (doc.m_ShowSoundPoints)
        doc.m_SoundManager.DrawItems();
    // The lights draw themselves in the light mode only.
    doc.m_LightManager.DrawItems();
    if (doc.m_ShowCameraBoundaries && doc.m_LevelSystem.DoesTerrainExist())
        doc.DrawCameraBoundaries();
    doc.DrawHyperTerrainOutlines();
    // A lake ID of -1 means that no lake is chosen. It has to be ruled out before the cast, which
    // would turn it into 4294967295.
    if (doc.m_EditMode == EDITMODE_LAKES && doc.m_WaterManager.m_CurrentLakeID != -1)
        doc.m_WaterManager.DrawLakeEdgeVertices(&doc, static_cast<uint32_t>(doc.m_WaterManager.m_CurrentLakeID),
                                                V_Color(1.0f, 0.0f, 1.0f, 1.0f));
    DrawBrushFootprint(&doc);
    DrawSelectedVertices(&doc);
    // Unit movement paths show in their own edit mode only, unlit in their own colours as the frame's earlier
    // steps leave the lighting by now.
    if (doc.m_EditMode == EDITMODE_UNITPATHS)
    {
        const bool lighting = V_Rasterizer::EnableLighting(false);
        doc.m_UnitMovementPathManager.Update();
        V_Rasterizer::EnableLighting(lighting);
    }

    // One active flag is enough to show the rectangle, whichever element of the array it is.
    if (std::any_of(std::begin(m_IsBoxSelecting), std::end(m_IsBoxSelecting), [](bool on) { return on; }))
    {
        V_Rasterizer::EnableZBuffer(true);
        // The rectangle must leave no depth behind, or it could hide the water and effects drawn
        // after it.
        V_Rasterizer::EnableZWrites(false);
        // m_DragRect holds two corners: a drag from (100, 50) to (300, 200) fills 200 by 150
        // pixels from (100, 50).
        RasterViewFillRect(static_cast<float>(m_DragRect[0]), static_cast<float>(m_DragRect[1]),
                           static_cast<float>(m_DragRect[2] - m_DragRect[0]),
                           static_cast<float>(m_DragRect[3] - m_DragRect[1]), V_Color(kBoxSelectColor));
        V_Rasterizer::EnableZBuffer(true);
        V_Rasterizer::EnableZWrites(true);
    }
    V_Rasterizer::EnableFog(false);
    V_Rasterizer::EnableZWrites(false);
    // A missing global light is reported even with shadows switched off, and then the shadows are
    // skipped. They come after ground, objects and overlays but before water and effects, which
    // are therefore drawn over them.
    Editor_GlobalLight* pGlobalLight = doc.m_LightManager.GetGlobalLight(layer);
    if (pGlobalLight == nullptr)
        V_Assert::RaiseAndBreak(u"pGlobalLight", V_THIS_FILE, __LINE__, u"");
    else if (doc.m_ShowStencilShadows && doc.m_LevelSystem.DoesTerrainExist())
        pGlobalLight->DrawStencilShadows();
}

void CRasterView::DrawWaterAndEffects(CMedDoc& doc)
{
    if (doc.m_ShowWater)
    {
        RasterViewBlendedStates(true);
        doc.m_WaterManager.Draw();
    }
    if (doc.m_ShowEffects)
    {
        // Set again rather than reused, as effects are unlit and drawing the water may have
        // changed the other states.
        RasterViewBlendedStates(false);
        V_EffectUpdater::Update(doc.m_EffectManager, m_AnimationTime);
    }
}

// The direction gives only the way the wind blows; its own length is replaced by speed times
// scale. Direction (3, 4, 0) with speed 10 and scale 0.05 gives length 0.5, so (0.3, 0.4, 0). A
// zero direction is left alone because it cannot be scaled to a length.
V_Vector CRasterView::GetLayerWind(CMedDoc& doc, float scale)
{
    V_Vector wind;
    doc.m_LevelSystem.GetWindDirection(doc.m_CurrentTerrainLayer, wind);
    // A layer without a wind direction has no wind.
    if (wind.x != 0.0f || wind.y != 0.0f || wind.z != 0.0f)
        wind.SetMagnitude(doc.m_LevelSystem.GetWindSpeed(doc.m_CurrentTerrainLayer) * scale);
    return wind;
}

// Returns the largest centred 4:3 rectangle that fits the view. For 800 by 1000, 600 rows fit and
// the result is (0, 200, 800, 800); for 1600 by 900, 1200 rows do not, so 1200 columns are used
// and the result is (200, 0, 1400, 900). Halving drops an odd pixel, which ends up in the bottom
// or right bar.
CRect CRasterView::GetAspectArea(int width, int height)
{
    const int rows = static_cast<int>(static_cast<float>(width) * 0.75f);
    if (rows <= height)
    {
        const int top = (height - rows) / 2;
        return CRect(0, top, width, top + rows);
    }
    // Wider than 4:3: the area keeps the full height and bars stand at the sides.
    const int columns = static_cast<int>(static_cast<float>(height) / 0.75f);
    const int left = (width - columns) / 2;
    return CRect(left, 0, left + columns, height);
}

void CRasterView::DrawLetterbox()
{
    const CSize size = GetViewSize();
    const float width = static_cast<float>(size.cx);
    // A view 720 high gets bars of 90, covering 0 to 90 and 630 to 720.
    const float bar = static_cast<float>(size.cy) * kLetterboxShare;
    RasterViewScreenStates();
    RasterViewFillRect(0.0f, 0.0f, width, bar, V_Color(V_COLOR_BLACK));
    RasterViewFillRect(0.0f, static_cast<float>(size.cy) - bar, width, bar, V_Color(V_COLOR_BLACK));
}

void CRasterView::DrawAspectBars(bool letterbox)
{
    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
    V_Rasterizer::GetFrameBufferSize(frameWidth, frameHeight);
    V_Viewport previous;
    V_Rasterizer::GetViewport(previous);
    // The bars lie outside the 4:3 area, so a smaller viewport would clip them. The viewport is
    // widened to the whole frame buffer and the former one restored at the end.
    V_Rasterizer::SetViewport(V_Viewport(0, 0, frameWidth, frameHeight));

    const CSize size = GetViewSize();
    const CRect area = GetAspectArea(size.cx, size.cy);
    RasterViewScreenStates();
    const V_Color grey(V_COLOR_GREY);
    // Both edges are tested because an odd leftover row falls to the bottom alone: at 800 by 601
    // the area is rows 0 to 600, with top 0 but one row free below.
    if (area.top > 0 || area.bottom < size.cy)
    {
        // These bars reach one row into the area so that no gap shows at the seam. With an area
        // from 200 to 800 in a view 1000 high, the upper bar is 201 high and the lower one starts
        // at 799, also 201 high.
        RasterViewFillRect(0.0f, 0.0f, static_cast<float>(size.cx), static_cast<float>(area.top + 1), grey);
        RasterViewFillRect(0.0f, static_cast<float>(area.bottom - 1), static_cast<float>(size.cx),
                           static_cast<float>(size.cy - area.bottom + 1), grey);
    }
    else if (area.left > 0 || area.right < size.cx)
    {
        RasterViewFillRect(0.0f, 0.0f, static_cast<float>(area.left), static_cast<float>(size.cy), grey);
        RasterViewFillRect(static_cast<float>(area.right), 0.0f, static_cast<float>(size.cx - area.right),
                           static_cast<float>(size.cy), grey);
    }
    if (letterbox)
    {
        // The black bars are measured on the 4:3 area, not the view. For an area 900 high the top
        // bar is about 151.2 and the bottom one about 189, which leaves some 559.8 between them.
        const float h43 = static_cast<float>(area.Height());
        const float left = static_cast<float>(area.left);
        const float width = static_cast<float>(area.Width());
        RasterViewFillRect(left, static_cast<float>(area.top), width, h43 * kAspectTopBarShare, V_Color(V_COLOR_BLACK));
        const float bottomBar = h43 * kAspectBottomBarShare;
        RasterViewFillRect(left, static_cast<float>(area.bottom) - bottomBar, width, bottomBar, V_Color(V_COLOR_BLACK));
    }
    V_Rasterizer::SetViewport(previous);
}
