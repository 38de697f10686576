#pragma once
// The walkable surface a placed object makes of one of its model's meshes: every walkable face becomes a cell in
// world space, linked to the cells across its edges; faces marked unwalkable are kept as blocking segments. Object
// placement asks it for the cell under the cursor, reads heights on a cell and draws it as an overlay.

#include "game/MeshCell.h"

#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_BaseObject;
class V_MeshData;

// A face whose property word has this bit forms no cell.
inline constexpr uint32_t WALKABLE_FACE_BLOCKED = 2;

// A blocked face's segment: its first corner and the next corner that differs from it.
struct WalkableMeshSegment
{
    V_Vector m_Points[2];
};

class WalkableMesh
{
public:
    WalkableMesh() = default;
    ~WalkableMesh() { Free(); }
    WalkableMesh(const WalkableMesh&) = delete;
    WalkableMesh& operator=(const WalkableMesh&) = delete;

    // Builds the cells of the mesh data's faces, moved by the rotation and then the position. False when the data
    // has no face records (the vertices are copied all the same).
    bool Create(const V_MeshData* pMeshData, V_BaseObject* pParentObject, const V_Vector& position,
                const V_Quat& rotation);
    // The cell hit by the ray whose hit point lies nearest the height; null when none is hit. Of equal distances
    // the first cell wins. The hit point is written only with a cell.
    MeshCell* GetClosestCell(const V_Ray& ray, V_Vector& hit, float height) const;
    void Draw() const;
    void Free();

    uint32_t GetNumCells() const { return m_NumCells; }
    MeshCell* GetCell(uint32_t index) const { return index < m_NumCells ? &m_pCells[index] : nullptr; }
    uint32_t GetNumVertices() const { return m_NumVertices; }
    const V_Vector& GetVertex(uint32_t index) const;
    uint32_t GetNumBlockedFaces() const { return m_NumBlockedFaces; }
    const WalkableMeshSegment& GetBlockedSegment(uint32_t index) const { return m_pBlockedSegments[index]; }
    uint32_t GetBlockedFaceProperties(uint32_t index) const { return m_pBlockedFaceProperties[index]; }
    V_BaseObject* GetParentObject() const { return m_pParentObject; }
    // The slot a pool of meshes gave it; -1 outside one.
    uint32_t GetID() const { return m_ID; }
    void SetID(uint32_t id) { m_ID = id; }
    const V_Vector& GetPosition() const { return m_Position; }
    const V_Quat& GetRotation() const { return m_Rotation; }

private:
    // Every pair of cells across the first free edge they share by vertex index.
    void LinkCells();

    V_Vector* m_pVertices = nullptr;
    uint32_t m_NumCells = 0;
    MeshCell* m_pCells = nullptr;
    uint32_t m_NumBlockedFaces = 0;
    WalkableMeshSegment* m_pBlockedSegments = nullptr;
    uint32_t* m_pBlockedFaceProperties = nullptr;
    uint32_t m_NumVertices = 0;
    V_Vector m_Position;
    V_Quat m_Rotation;
    V_BaseObject* m_pParentObject = nullptr;
    uint32_t m_ID = UINT32_MAX;
};
