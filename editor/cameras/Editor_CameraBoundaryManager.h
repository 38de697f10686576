#pragma once
// Camera boundaries: named rectangles of a terrain layer that keep the game camera off the map's edges. Each layer
// has an active boundary (the one the camera is clamped to and the one drawn) and a default one (the one whose
// rectangle and picture the level file keeps as the layer's own).

#include "editor/cameras/Editor_MiniMap.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>
#include <vector>

class CMedDoc;

// The rectangle's margins, in terrain tiles inward from the map's edges, in the order the boundary keeps them.
enum CameraBoundaryEdge : uint32_t
{
    CAMERA_BOUNDARY_LEFT,
    CAMERA_BOUNDARY_TOP,
    CAMERA_BOUNDARY_RIGHT,
    CAMERA_BOUNDARY_BOTTOM,
    CAMERA_BOUNDARY_EDGES
};

class Editor_CameraBoundary
{
public:
    virtual ~Editor_CameraBoundary() = default;
    // Forgets identity, layer and default flag; the rectangle stays.
    virtual void Clear();
    virtual void SetName(const V_String& name) { m_Name = name; }
    virtual void SetID(int32_t id) { m_ID = id; }
    virtual V_String GetName() const { return m_Name; }
    virtual void GetName(V_String& name) const { name = m_Name; }
    virtual int32_t GetID() const { return m_ID; }
    // The list keeps boundaries in id order.
    virtual bool operator==(const Editor_CameraBoundary& other) const { return m_ID == other.m_ID; }
    virtual bool operator!=(const Editor_CameraBoundary& other) const { return m_ID != other.m_ID; }
    virtual bool operator<=(const Editor_CameraBoundary& other) const { return m_ID <= other.m_ID; }
    virtual bool operator>=(const Editor_CameraBoundary& other) const { return m_ID >= other.m_ID; }
    virtual bool operator<(const Editor_CameraBoundary& other) const { return m_ID < other.m_ID; }
    virtual bool operator>(const Editor_CameraBoundary& other) const { return m_ID > other.m_ID; }

    int32_t m_ID = -1;
    V_String m_Name;
    float m_CameraRect[CAMERA_BOUNDARY_EDGES] = {};
    uint32_t m_TerrainLayer = 0xFFFFFFFFu; // V_TERRAIN_LAYER_INVALID until added
    bool m_IsDefault = false;
    // The picture of the boundary's area the level file stored with it, saved again while the engine cannot draw
    // one; empty for a boundary made in the editor.
    std::vector<uint8_t> m_StoredMiniMapImage;
    // The picture of the layer over the rectangle, drawn by the engine.
    Editor_MiniMap m_MiniMap;
};

class Editor_CameraBoundaryManager
{
public:
    ~Editor_CameraBoundaryManager() { Free(); }

    // Every field back to its default.
    void Init();
    // The first call after Init or Clear takes the document; later ones do nothing.
    bool OnOpen(CMedDoc* pDoc);
    bool IsInitialised() const { return m_IsInitialised; }
    void SetUninitialised() { m_IsInitialised = false; }
    // Deletes every boundary and forgets the document; the names stay in its pool, which the document empties.
    void Clear();
    void Free();
    // "Default 0" and "Default 1" on the layers the level has an editor terrain on.
    void CreateDefaults();
    // A new boundary with the next document id: selected, active on its layer, and the layer's default when the
    // layer has none.
    Editor_CameraBoundary* AddBoundary(const V_String& name, uint32_t terrainLayer);
    // A deleted selected, active or default boundary hands its role to the layer's first boundary, or to a new
    // default boundary when it was the layer's last.
    void DeleteBoundary(int32_t id);
    void DeleteLayer(uint32_t terrainLayer);
    Editor_CameraBoundary* FindBoundary(int32_t id) const;
    Editor_CameraBoundary* FindFirstInLayer(uint32_t terrainLayer) const;
    Editor_CameraBoundary* GetActiveBoundary(uint32_t terrainLayer) const;
    void SetActiveBoundary(Editor_CameraBoundary* pBoundary);
    // Returns the layer's previous default, or null.
    Editor_CameraBoundary* SetDefaultBoundary(int32_t id);
    int32_t GetDefaultBoundaryID(uint32_t terrainLayer) const;
    Editor_CameraBoundary* GetSelectedBoundary() const { return m_pSelectedBoundary; }
    void SetSelectedBoundary(Editor_CameraBoundary* pBoundary) { m_pSelectedBoundary = pBoundary; }
    // Every boundary of both layers in id order.
    V_PointerList<Editor_CameraBoundary>& GetBoundaries() { return m_Boundaries; }

private:
    static bool CheckLayer(uint32_t terrainLayer, const char16_t* invalidText, const char16_t* rangeText, int32_t line);
    // "Default " and the layer's number.
    static V_String DefaultName(uint32_t terrainLayer);
    void Destroy(Editor_CameraBoundary* pBoundary);

    bool m_IsInitialised = false;
    CMedDoc* m_pDoc = nullptr;
    V_PointerList<Editor_CameraBoundary> m_Boundaries;
    Editor_CameraBoundary* m_pSelectedBoundary = nullptr;
    Editor_CameraBoundary* m_pActiveBoundary[2] = {};
    int32_t m_DefaultBoundaryID[2] = {-1, -1};
};
