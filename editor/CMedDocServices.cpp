#include "editor/CMedDoc.h"

// The document's services that belong to the edit modes and the 3D view. Each is completed where its subsystem
// lands: until then it has nothing of that subsystem to work on.

void CMedDoc::RebuildAllPassability()
{
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
        for (uint32_t category = 0; category < m_NumEditorPathingCategoryDatas; ++category)
            RebuildPassability(layer, category);
}

void CMedDoc::RebuildPassability(uint32_t, uint32_t)
{
    // The layer's passability map of the category, rebuilt with the pathing code.
    m_DisplayPassability = true;
}

void CMedDoc::DropAllPlaceablesToTerrain()
{
    // Every placed item re-seated on the ground, with the placeable managers.
}

bool CMedDoc::CreateTerrainLayer(uint32_t, const V_Vector&, uint32_t)
{
    // The engine terrain of a layer, made with the terrain code from the terrain set of the row.
    return false;
}

void CMedDoc::RestoreDeviceObjects()
{
    // The terrains', models' and camera meshes' device buffers made again after a device reset.
}

void CMedDoc::ApplyEnvironmentSky()
{
    // The sky box or sky dome of the edited layer, with the sky code.
}

void CMedDoc::InitCameraMesh(uint32_t)
{
    // The layer's camera mesh, with the camera code.
}

void CMedDoc::BuildCameraMesh(uint32_t) {}

void CMedDoc::UpdateCameraMeshBuffers() {}

void CMedDoc::ExportToLevel()
{
    // Every editor object turned into the level's records, with the record export.
}

void CMedDoc::ExportLakes() {}

void CMedDoc::ImportFromLevel()
{
    // The editor emptied, then every record of the level turned into editor objects with the record import.
    m_EditorObjectManager.Clear();
    m_MarkerManager.Clear();
    m_SoundManager.Reset();
    m_CameraPathManager.DeleteAll();
    m_UnitMovementPathManager.DeleteAll();
}

void CMedDoc::ImportLakes() {}
