#pragma once
// The stencil shadow volume of one mesh of one model instance against one light: the silhouette extruded away from
// the light and capped at both ends, rebuilt only when the pose, the placement or the light changed.

#include "V_Shadow/V_ShadowDataManager.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_ShadowCasterMesh;
class V_ShadowCasterModel;

// A shadow's face of a closed mesh, from the current pose.
struct V_ShadowFace
{
    V_Vector m_Normal;
    V_Vector m_Centre;
    bool m_IsLit = false;
};

class V_Shadow
{
public:
    V_Shadow() = default;
    V_Shadow(const V_Shadow&) = delete;
    V_Shadow& operator=(const V_Shadow&) = delete;
    ~V_Shadow() { Release(); }

    // Takes the data (which the shadow does not reference-count) and sizes the volume for it.
    bool Create(HVSHADOWDATA hShadowData, V_ShadowCasterModel* pModel, V_ShadowCasterMesh* pMesh);
    // Frees the volume and returns to the defaults; the enabled and visible flags stay.
    void Release();

    // Each marks the volume for rebuilding only when the value changed.
    void SetPosition(const V_Vector& position);
    void SetOrientation(const V_Quat& orientation);
    void SetScale(const V_Vector& scale);

    // lightVector is the light's position, or for a directional light the direction its light travels.
    void Update(const V_Vector& lightVector, bool isDirectional);
    // Both current flags off: the next Update rebuilds.
    void Invalidate()
    {
        m_IsVolumeCurrent = false;
        m_AreFacesCurrent = false;
    }

    HVSHADOWDATA GetShadowData() const { return m_hShadowData; }
    const V_Vector& GetPosition() const { return m_Position; }
    const V_Quat& GetOrientation() const { return m_Orientation; }
    const V_Vector& GetScale() const { return m_Scale; }
    bool IsVolumeCurrent() const { return m_IsVolumeCurrent; }
    uint32_t GetVolumeVertexCount() const { return m_VolumeVertexCount; }
    uint32_t GetVolumeIndexCount() const { return m_VolumeIndexCount; }
    uint32_t GetSilhouetteEdgeCount() const { return m_SilhouetteEdgeCount; }
    // 2n points of three floats: the near copies of the source vertices, then the far ones.
    const float* GetVolumeVertices() const { return m_pShadowVolumeVertices; }
    const uint16_t* GetVolumeIndices() const { return m_pShadowVolumeIndices; }
    const uint16_t* GetSilhouetteIndices() const { return m_pSilhouetteIndices; }

    bool m_IsEnabled = false;
    bool m_IsVisible = false;
    float m_ExtrusionLength = 10.0f;

private:
    void ReadPose();
    void UpdateFaces();
    void ResetDefaults();

    HVSHADOWDATA m_hShadowData = nullptr;
    bool m_IsVolumeCurrent = false;
    bool m_AreFacesCurrent = false;
    V_ShadowCasterModel* m_pModel = nullptr;
    V_ShadowCasterMesh* m_pMesh = nullptr;
    V_Vector m_Position;
    V_Quat m_Orientation;
    V_Vector m_Scale{1.0f, 1.0f, 1.0f};
    float m_LastAnimationTime = -1.0f;
    int32_t m_LastAnimationKey = -1;
    uint32_t m_VolumeVertexCount = 0;
    uint32_t m_VolumeIndexCount = 0;
    uint32_t m_SilhouetteEdgeCount = 0;
    uint32_t m_SourceVertexCount = 0;
    float* m_pShadowVolumeVertices = nullptr;
    V_Vector* m_pAnimatedVertices = nullptr;
    uint16_t* m_pShadowVolumeIndices = nullptr;
    uint16_t* m_pSilhouetteIndices = nullptr;
    V_ShadowFace* m_pShadowMeshFaces = nullptr;
};
