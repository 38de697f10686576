// Point queries of a layer: the layer's sort proposes the patches whose extent may hold the point, and the first
// that really contains it answers; elsewhere the terrain answers.

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

// Answers point queries by finding one patch and reading it. FindPatchContaining passes the point
// and the result through the sort's callback in a record on the stack. HeightAt and NormalAt call
// the patch reader handed to them as a member pointer, so the public height and normal methods
// differ only in that reader and share one fallback to the terrain. Type and colour queries fall
// back to fixed values instead.
struct V_HyperTerrain2Layer::QueryRecord
{
    const V_HyperTerrain2Layer* pLayer;
    float x;
    float y;
    V_HyperTerrain2* pFound;
};

V_HyperTerrain2* V_HyperTerrain2Layer::PatchOf(uint32_t id) const
{
    HVHYPERTERRAIN hPatch = GetSortHandle(id);
    V_HyperTerrain2* pPatch = hPatch ? hPatch->element : nullptr;
    V_ASSERT_MSG(pPatch, u"pHyperTerrain");
    return pPatch;
}

V_HyperTerrain2* V_HyperTerrain2Layer::FindPatchContaining(float x, float y)
{
    QueryRecord record{this, x, y, nullptr};
    // The lambda captures nothing; the layer, the point and the result all travel through the user
    // pointer. Returning true moves on to the next candidate, false ends the search.
    const auto callback = [](uint32_t id, void* pUserData)
    {
        QueryRecord& query = *static_cast<QueryRecord*>(pUserData);
        V_HyperTerrain2* pPatch = query.pLayer->PatchOf(id);
        if (!pPatch || !pPatch->Contains(query.x, query.y))
            return true;
        query.pFound = pPatch;
        return false;
    };
    if (m_pTerrain)
        m_ObjectSort.FindObjectsAtPoint(callback, &record, x, y, true);
    return record.pFound;
}

// Gives -1 where no patch contains the point; the terrain is not asked.
int32_t V_HyperTerrain2Layer::GetPatchTypeAt(float x, float y)
{
    const V_HyperTerrain2* pPatch = FindPatchContaining(x, y);
    return pPatch ? pPatch->GetType() : -1;
}

// Opaque white stands for a point outside the patches.
uint32_t V_HyperTerrain2Layer::GetVertexColorAt(float x, float y)
{
    const V_HyperTerrain2* pPatch = FindPatchContaining(x, y);
    return pPatch ? pPatch->GetVertexColor(x, y) : 0xFFFFFFFFu;
}

float V_HyperTerrain2Layer::HeightAt(float x, float y, PatchHeight read)
{
    if (const V_HyperTerrain2* pPatch = FindPatchContaining(x, y))
        return (pPatch->*read)(x, y);
    return m_pTerrain ? m_pTerrain->GetHeightAt(x, y) : 0.0f;
}

// With neither patch nor terrain the normal points straight up, so the output is set on every
// path.
void V_HyperTerrain2Layer::NormalAt(float x, float y, PatchNormal read, V_Vector& normal)
{
    if (const V_HyperTerrain2* pPatch = FindPatchContaining(x, y))
        (pPatch->*read)(x, y, normal);
    else if (m_pTerrain)
        m_pTerrain->GetNormalAt(x, y, normal);
    else
        normal.Set(0.0f, 0.0f, 1.0f);
}

float V_HyperTerrain2Layer::GetTargetHeight(float x, float y)
{
    return HeightAt(x, y, &V_HyperTerrain2::GetTargetHeight);
}

float V_HyperTerrain2Layer::GetHeight(float x, float y)
{
    return HeightAt(x, y, &V_HyperTerrain2::GetHeight);
}

float V_HyperTerrain2Layer::GetCurrentHeight(float x, float y)
{
    return HeightAt(x, y, &V_HyperTerrain2::GetCurrentHeight);
}

float V_HyperTerrain2Layer::GetAnimatedHeight(float x, float y)
{
    return HeightAt(x, y, &V_HyperTerrain2::GetAnimatedHeight);
}

void V_HyperTerrain2Layer::GetNormalAt(float x, float y, V_Vector& normal)
{
    NormalAt(x, y, &V_HyperTerrain2::GetCurrentNormal, normal);
}

void V_HyperTerrain2Layer::GetAnimatedNormalAt(float x, float y, V_Vector& normal)
{
    NormalAt(x, y, &V_HyperTerrain2::GetAnimatedNormal, normal);
}
