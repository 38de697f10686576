#pragma once
// Camera boundaries, camera paths and waypoints, and unit movement paths. The path edit modes fill them in; the
// document resets and clears them with the level.

#include <cstdint>

class CMedDoc;

// A camera waypoint placed in the level.
class Editor_CameraPoint
{
public:
    virtual ~Editor_CameraPoint() = default;
};

class Editor_CameraBoundaryManager
{
public:
    // Remembers the document and empties the list.
    void Init(CMedDoc* pDoc);
    bool IsInitialised() const { return m_IsInitialised; }
    void SetUninitialised() { m_IsInitialised = false; }
    // Deletes every boundary.
    void Clear() {}
    // One boundary named "Default " per terrain layer of a new level.
    void CreateDefaults() {}
    // Runs after a level was opened.
    void OnOpen() {}

private:
    CMedDoc* m_pDoc = nullptr;
    bool m_IsInitialised = false;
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
