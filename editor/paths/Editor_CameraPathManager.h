#pragma once
// Camera paths and waypoints, and unit movement paths. The path edit modes fill them in; the
// document resets and clears them with the level.

#include <cstdint>

class CMedDoc;

// A camera waypoint placed in the level.
class Editor_CameraPoint
{
public:
    virtual ~Editor_CameraPoint() = default;
};

class Editor_CameraPathManager
{
public:
    void Reset(CMedDoc* pDoc) { m_pDoc = pDoc; }
    // Deletes every path.
    void DeleteAll() {}

private:
    CMedDoc* m_pDoc = nullptr;
};

class Editor_UnitMovementPathManager
{
public:
    void Reset(CMedDoc* pDoc) { m_pDoc = pDoc; }
    // Deletes every path.
    void DeleteAll() {}

private:
    CMedDoc* m_pDoc = nullptr;
};
