/*
 * Ties a model's mesh to a shadow in the group: one V_ModelShadow implements both caster
 * interfaces, so the group's shadow pulls the pose clock and vertex positions straight from the
 * model. AddShadow gets the mesh data, built or shared, then registers the object with the group;
 * RemoveShadow undoes both and deletes it. The setters and getters go through GetShadow, which
 * resolves the handle on each call. With a null shadow the setters do nothing and the getters give
 * false or 0.
 */
#include "V_Shadow/V_ModelShadowAdapter.h"

#include "V_Shadow/V_ShadowCaster.h"
#include "V_Shadow/V_ShadowDataManager.h"

#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_Model.h"

#include "V_Standard/system/V_MemoryManager.h"

// A model's shadow: the caster the group's shadow reads, its data and its place in the group.
struct V_ModelShadow final : V_ShadowCasterModel, V_ShadowCasterMesh
{
    // Borrowed, and used without a null check by the pose calls below, so the model must outlive
    // this shadow.
    V_Model* m_pModel = nullptr;
    uint32_t m_MeshIndex = 0;
    // Stands for one reference to the data, given back in RemoveShadow.
    HVSHADOWDATA m_hData = nullptr;
    HVSHADOW m_hShadow = nullptr;

    bool IsPoseChanged() const override { return m_pModel->IsPoseChanged(); }
    float GetCurrentAnimationTime() const override { return m_pModel->GetCurrentAnimationTime(); }
    int32_t GetCurrentAnimationState() const override { return m_pModel->GetCurrentAnimationState(); }
    void GetAnimatedPositions(uint32_t bufferSize, V_Vector* pBuffer) override
    {
        // The mesh is looked up on each call; if the index gives none, the buffer keeps what it
        // had.
        if (V_Mesh* pMesh = m_pModel->GetMesh(m_MeshIndex))
            pMesh->GetAnimatedPositions(bufferSize, pBuffer);
    }
};

V_Shadow* V_ModelShadowAdapter::GetShadow(const V_ModelShadow* pShadow)
{
    return pShadow ? V_ShadowGroup::GetShadow(pShadow->m_hShadow) : nullptr;
}

// Sharing skips the build and takes another reference, so pShareData must belong to the same mesh:
// the two are not compared here.
V_ModelShadow* V_ModelShadowAdapter::AddShadow(V_Model& model, uint32_t meshIndex, const V_ModelShadow* pShareData)
{
    const V_Mesh* pMesh = model.GetMesh(meshIndex);
    if (!pMesh || !pMesh->m_pMeshData)
        return nullptr;
    HVSHADOWDATA hData = nullptr;
    if (pShareData && pShareData->m_hData)
        hData = V_ShadowDataManager::AddReference(pShareData->m_hData);
    else
    {
        hData = V_ShadowDataManager::AllocateMeshData();
        auto* pData = static_cast<V_ShadowMeshData*>(V_ShadowDataManager::GetShadowData(hData));
        // A failed build gives its handle back, so the null check below covers both paths.
        if (pData && !pData->Build(*pMesh->m_pMeshData))
        {
            V_ShadowDataManager::Release(hData);
            hData = nullptr;
        }
    }
    if (!hData)
        return nullptr;
    V_ModelShadow* pShadow = V_NewObject<V_ModelShadow>(V_THIS_FILE, __LINE__);
    pShadow->m_pModel = &model;
    pShadow->m_MeshIndex = meshIndex;
    pShadow->m_hData = hData;
    // One object goes in twice, as model caster and as mesh caster.
    pShadow->m_hShadow = m_Group.AddShadow(hData, pShadow, pShadow);
    if (!pShadow->m_hShadow)
    {
        // m_hShadow is null here, so this only releases the data and deletes the object.
        RemoveShadow(pShadow);
        return nullptr;
    }
    return pShadow;
}

void V_ModelShadowAdapter::RemoveShadow(V_ModelShadow* pShadow)
{
    if (!pShadow)
        return;
    // The group's shadow refers to both the data and this object, so it has to go before either of
    // them.
    if (pShadow->m_hShadow)
        m_Group.RemoveShadow(pShadow->m_hShadow);
    if (pShadow->m_hData)
        V_ShadowDataManager::Release(pShadow->m_hData);
    V_DeleteObject(pShadow);
}

// The group draws a shadow that is enabled (its mesh is shown) and visible (cast by the caller, and cleared after
// drawing when the group says so).
void V_ModelShadowAdapter::SetVisible(V_ModelShadow* pShadow, bool visible)
{
    // The names cross over here: visible drives m_IsEnabled, while SetCast drives m_IsVisible.
    if (V_Shadow* pGroupShadow = GetShadow(pShadow))
        pGroupShadow->m_IsEnabled = visible;
}

bool V_ModelShadowAdapter::IsVisible(const V_ModelShadow* pShadow) const
{
    const V_Shadow* pGroupShadow = GetShadow(pShadow);
    return pGroupShadow && pGroupShadow->m_IsEnabled;
}

void V_ModelShadowAdapter::SetCast(V_ModelShadow* pShadow, bool cast)
{
    if (V_Shadow* pGroupShadow = GetShadow(pShadow))
        pGroupShadow->m_IsVisible = cast;
}

bool V_ModelShadowAdapter::IsCast(const V_ModelShadow* pShadow) const
{
    const V_Shadow* pGroupShadow = GetShadow(pShadow);
    return pGroupShadow && pGroupShadow->m_IsVisible;
}

void V_ModelShadowAdapter::SetLength(V_ModelShadow* pShadow, float length)
{
    if (V_Shadow* pGroupShadow = GetShadow(pShadow))
        pGroupShadow->m_ExtrusionLength = length;
}

float V_ModelShadowAdapter::GetLength(const V_ModelShadow* pShadow) const
{
    const V_Shadow* pGroupShadow = GetShadow(pShadow);
    return pGroupShadow ? pGroupShadow->m_ExtrusionLength : 0.0f;
}

void V_ModelShadowAdapter::SetScale(V_ModelShadow* pShadow, const V_Vector& scale)
{
    if (V_Shadow* pGroupShadow = GetShadow(pShadow))
        pGroupShadow->SetScale(scale);
}

void V_ModelShadowAdapter::SetPlacement(V_ModelShadow* pShadow, const V_Vector& position, const V_Quat& rotation)
{
    if (V_Shadow* pGroupShadow = GetShadow(pShadow))
    {
        // Both setters ignore an unchanged value, so a model at rest can be placed again without a
        // rebuild.
        pGroupShadow->SetPosition(position);
        pGroupShadow->SetOrientation(rotation);
    }
}
