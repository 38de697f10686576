#pragma once
// Camera paths, scenes and waypoints, and unit movement paths. The path edit modes fill them in; the
// document resets and clears them with the level.

#include "editor/Editor_Placeable.h"

#include "V_Standard/V_String.h"
#include "V_Standard/V_Vector.h"

#include <cstdint>
#include <vector>

class CMedDoc;

// A camera waypoint placed in the level: where a camera stands (its position) and the vector it keeps beside it.
class Editor_CameraPoint : public Editor_Placeable
{
public:
    const V_Vector& GetVector() const { return m_Vector; }
    void SetVector(const V_Vector& vector) { m_Vector = vector; }

private:
    V_Vector m_Vector;
};

// A camera scene: the group that camera paths name by its ID.
struct Editor_CameraScene
{
    uint32_t m_SceneID = 0;
    V_String m_Name;
};

class Editor_CameraPathManager
{
public:
    void Reset(CMedDoc* pDoc) { m_pDoc = pDoc; }
    // Deletes every path.
    void DeleteAll() {}
    // Empties the paths and the scenes.
    void Clear() { m_Scenes.clear(); }

    // Scenes, sorted by name without regard to case.
    // The scene of that name, or null.
    const Editor_CameraScene* FindScene(const V_String& name) const;
    // Inserts the scene at its place by name.
    void InsertScene(const Editor_CameraScene& scene);
    const std::vector<Editor_CameraScene>& GetScenes() const { return m_Scenes; }

private:
    CMedDoc* m_pDoc = nullptr;
    std::vector<Editor_CameraScene> m_Scenes;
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
