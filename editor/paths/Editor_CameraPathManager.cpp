#include "editor/paths/Editor_CameraPathManager.h"

#include <algorithm>

namespace
{
bool SceneNameBefore(const Editor_CameraScene& scene, const V_String& name)
{
    return scene.m_Name.Compare(name, false) < 0;
}
} // namespace

const Editor_CameraScene* Editor_CameraPathManager::FindScene(const V_String& name) const
{
    const auto at = std::lower_bound(m_Scenes.begin(), m_Scenes.end(), name, SceneNameBefore);
    return at != m_Scenes.end() && at->m_Name.Compare(name, false) == 0 ? &*at : nullptr;
}

void Editor_CameraPathManager::InsertScene(const Editor_CameraScene& scene)
{
    m_Scenes.insert(std::upper_bound(m_Scenes.begin(), m_Scenes.end(), scene.m_Name,
                                     [](const V_String& name, const Editor_CameraScene& other)
                                     { return name.Compare(other.m_Name, false) < 0; }),
                    scene);
}
