// The drawing side of a cloth: its buffers (front and back of every node), the index strip, the material with its
// colours and tints, the UV animation stages, and the record it hands the shared mesh drawer.
#include "V_Cloth/V_ClothClass.h"

#include "V_Cloth/V_ClothManager.h"

#include "V_Rasterizer/buffers/V_IndexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/rut/V_RUTBox.h"
#include "V_Rasterizer/scene/V_MeshDrawer.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>

namespace
{
HVVERTEXBUFFER ClothCreateBuffer(DWORD fvfFlags, uint32_t stride, uint32_t vertices)
{
    return V_VertexBufferManager::CreateDynamicVertexBuffer(fvfFlags, stride, vertices, true);
}

// Takes the handle by reference and leaves it invalid, so DestroyBuffers can run twice, or after a
// half-finished FinishDrawing, without destroying a buffer a second time.
void ClothDestroyBuffer(HVVERTEXBUFFER& hBuffer)
{
    if (hBuffer != V_INVALID_HANDLE)
        V_VertexBufferManager::DestroyVertexBuffer(hBuffer);
    hBuffer = V_INVALID_HANDLE;
}

V_ColorFloat ClothModulate(const V_ColorFloat& base, const V_Color& tint)
{
    const V_ColorFloat t(tint);
    return V_ColorFloat(base.r * t.r, base.g * t.g, base.b * t.b, base.a * t.a);
}
} // namespace

V_Material* V_ClothClass::GetMaterialObject()
{
    return V_MaterialManager::GetMaterial(m_hMaterial);
}

// Creates a material only when the cloth has none, so FinishDrawing, SetMaterial and SetupMaterial
// can each call it first and still share one material.
bool V_ClothClass::CreateMaterial()
{
    if (m_hMaterial == V_INVALID_HANDLE)
        m_hMaterial = V_MaterialManager::CreateMaterial();
    V_ASSERT(m_hMaterial);
    V_Material* pMaterial = GetMaterialObject();
    V_ASSERT(pMaterial);
    return pMaterial != nullptr;
}

// Drops the animations but keeps the resource IDs in m_UVIDs, so a later SetupMaterial finds
// stages with an ID and no data and sets them up again.
void V_ClothClass::ReleaseUVAnimations()
{
    for (uint32_t stage = 0; stage < V_CLOTH_TEXTURE_SET_TOTAL; ++stage)
    {
        // The player is reset before its data is released, because SetData gave it that same data
        // to read.
        m_UVA[stage].Reset();
        V_UVAnimationDataManager::Release(m_hUVAData[stage]);
        m_hUVAData[stage] = nullptr;
    }
}

// Runs in a fixed order: material, vertex buffers, UV animations, index buffer, base colours,
// texture coordinates. A failure returns false at once and leaves what was already made in place,
// so the caller has to destroy the cloth.
bool V_ClothClass::FinishDrawing(bool copyColors)
{
    // The material of the file: the oldest files get the defaults with the material's own colours and one
    // modulated texture stage; later ones name a material of the archive or none.
    if (m_Version != 0 && (m_Version <= 101 || m_MaterialResourceID != 0))
    {
        if (!CreateMaterial())
            return false;
        // Version 101 and older never read m_MaterialResourceID here. Version 102 with an ID of 0
        // skips the whole block, and its material is created later by SetupMaterial.
        if (m_Version <= 101)
        {
            V_Material* pMaterial = GetMaterialObject();
            pMaterial->SetDefaults();
            pMaterial->m_DiffuseSource = 0;
            pMaterial->m_AmbientSource = 0;
            pMaterial->m_Stages[0].ColorOp = D3DTOP_MODULATE;
            pMaterial->m_Stages[0].ColorArg1 = D3DTA_TEXTURE;
            pMaterial->m_Stages[0].ColorArg2 = D3DTA_DIFFUSE;
        }
        else if (!SetMaterial(m_MaterialResourceID))
        {
            return false;
        }
    }
    // This has to come before the UV animations: it assigns m_TextureSetCount outright, while
    // SetUVAnimation only raises it. In the other order, an animation on stage 1 could have its
    // count of 2 put back to 1.
    if (!CreateVertexBuffers())
        return false;
    for (uint32_t stage = 0; stage < V_CLOTH_TEXTURE_SET_TOTAL; ++stage)
        if (m_UVIDs[stage] != V_CLOTH_NO_UV_ANIMATION)
            SetUVAnimation(stage, m_UVIDs[stage]);
    m_hIndexBuffer = V_IndexBufferManager::CreateIndexBuffer(m_NumIndices, true);
    V_ASSERT(m_hIndexBuffer);
    if (m_hIndexBuffer == V_INVALID_HANDLE)
        return false;
    // The index buffer is still empty here. The flag makes the first Draw fill it.
    m_IsIndexRefreshNeeded = 1;
    // Reads the colours only now, when the material has been loaded or given its defaults. Stages
    // that already got their animation above are skipped inside.
    SetupMaterial(copyColors);
    FillTextureCoordinates();
    return true;
}

// Makes one buffer for each vertex component that the mesh drawer's layout has. Position and
// normal decide the result; the colour and texture buffers are checked by asserts alone.
bool V_ClothClass::CreateVertexBuffers()
{
    V_ASSERT(m_pMeshDrawer);
    if (!m_pMeshDrawer)
        return false;
    const V_VertexHelper* pVertexHelper = &m_pMeshDrawer->GetVertexHelper();
    V_ASSERT(pVertexHelper);
    // The fill methods write up to vertex 2 * m_NumClothNodes - 1, front side and back side, so
    // m_VertexCount must be at least twice the node count.
    const uint32_t vertices = m_VertexCount;
    V_ASSERT(m_hPositionBuffer == V_INVALID_HANDLE);
    // The stride of 12 bytes is three 4-byte floats; the colour buffers below use 4 bytes for one
    // packed colour.
    m_hPositionBuffer = ClothCreateBuffer(D3DFVF_XYZ, 12, vertices);
    V_ASSERT(m_hPositionBuffer != V_INVALID_HANDLE);
    bool created = m_hPositionBuffer != V_INVALID_HANDLE;
    if (pVertexHelper->m_ComponentSlots[V_VERTEX_COMPONENT_NORMAL] != V_VERTEX_HELPER_ABSENT)
    {
        V_ASSERT(m_hNormalBuffer == V_INVALID_HANDLE);
        m_hNormalBuffer = ClothCreateBuffer(D3DFVF_NORMAL, 12, vertices);
        V_ASSERT(m_hNormalBuffer != V_INVALID_HANDLE);
        created = created && m_hNormalBuffer != V_INVALID_HANDLE;
    }
    if (pVertexHelper->m_ComponentSlots[V_VERTEX_COMPONENT_DIFFUSE] != V_VERTEX_HELPER_ABSENT)
    {
        V_ASSERT(m_hDiffuseBuffer == V_INVALID_HANDLE);
        m_hDiffuseBuffer = ClothCreateBuffer(D3DFVF_DIFFUSE, 4, vertices);
        V_ASSERT(m_hDiffuseBuffer != V_INVALID_HANDLE);
    }
    if (pVertexHelper->m_ComponentSlots[V_VERTEX_COMPONENT_SPECULAR] != V_VERTEX_HELPER_ABSENT)
    {
        V_ASSERT(m_hSpecularBuffer == V_INVALID_HANDLE);
        m_hSpecularBuffer = ClothCreateBuffer(D3DFVF_SPECULAR, 4, vertices);
        V_ASSERT(m_hSpecularBuffer != V_INVALID_HANDLE);
    }
    for (uint32_t set = 0; set < V_CLOTH_TEXTURE_SET_TOTAL; ++set)
    {
        if (!pVertexHelper->HasTextureCoordinateSet(set))
            continue;
        V_ASSERT(m_hTextureMappingBuffer[set] == V_INVALID_HANDLE);
        m_hTextureMappingBuffer[set] = ClothCreateBuffer(pVertexHelper->GetTextureCoordinateFVF(set),
                                                         pVertexHelper->GetTextureCoordinateSize(set), vertices);
        V_ASSERT(V_VertexBufferManager::GetVertexBuffer( m_hTextureMappingBuffer[set] ));
        // Ends as the highest set present plus one, not as the number of sets: sets 0 and 2 give
        // 3. FillTextureCoordinates passes over the gap by testing each handle.
        m_TextureSetCount = set + 1;
    }
    return created;
}

void V_ClothClass::DestroyBuffers()
{
    ClothDestroyBuffer(m_hPositionBuffer);
    ClothDestroyBuffer(m_hNormalBuffer);
    ClothDestroyBuffer(m_hDiffuseBuffer);
    ClothDestroyBuffer(m_hSpecularBuffer);
    for (HVVERTEXBUFFER& hBuffer : m_hTextureMappingBuffer)
        ClothDestroyBuffer(hBuffer);
    if (m_hIndexBuffer != V_INVALID_HANDLE)
        V_IndexBufferManager::DestroyIndexBuffer(m_hIndexBuffer);
    m_hIndexBuffer = V_INVALID_HANDLE;
}

// Rewrites both sides of the cloth from the current node states, once per Draw. A buffer that is
// missing or can't be locked is left out, and the other one is still filled.
void V_ClothClass::FillPositionsAndNormals()
{
    V_VertexBuffer* pPositions = V_VertexBufferManager::GetVertexBuffer(m_hPositionBuffer);
    V_VertexBuffer* pNormals = V_VertexBufferManager::GetVertexBuffer(m_hNormalBuffer);
    // The discard lock gives up the old contents, which lets the driver hand out fresh memory
    // instead of waiting for the GPU. It fits here because the vertices of both sides are all
    // written again.
    auto* position = pPositions ? static_cast<float*>(pPositions->LockAll(D3DLOCK_DISCARD)) : nullptr;
    auto* normal = pNormals ? static_cast<float*>(pNormals->LockAll(D3DLOCK_DISCARD)) : nullptr;
    const uint32_t columns = m_Properties.m_ClothColumns;
    const uint32_t rows = m_Properties.m_ClothRows;
    for (int side = 0; side < 2; ++side)
    {
        // The back side repeats the same positions with the normals turned round, so that each
        // side is lit for the direction it faces.
        const float facing = side == 0 ? 1.0f : -1.0f;
        for (uint32_t c = 0; c < columns; ++c)
        {
            for (uint32_t r = 0; r < rows; ++r)
            {
                // Nodes are stored row by row, vertices column by column. With 4 columns and 3
                // rows (12 nodes), column 2 of row 1 is node 1 * 4 + 2 = 6, front vertex 2 * 3 + 1
                // = 7 and back vertex 12 + 7 = 19.
                const V_ClothNode& node = m_pClothNodes[r * columns + c];
                const size_t vertex = static_cast<size_t>(side) * m_NumClothNodes + size_t{c} * rows + r;
                if (position)
                {
                    const V_Vector& p = node.m_pPhysics->m_Position;
                    // The temporary list lives until the end of the full expression, so the
                    // pointer from begin() is valid for the whole copy.
                    std::copy_n(std::initializer_list<float>{p.x, p.y, p.z}.begin(), 3, position + vertex * 3);
                }
                if (normal)
                {
                    const V_Vector n = node.m_Normal * facing;
                    std::copy_n(std::initializer_list<float>{n.x, n.y, n.z}.begin(), 3, normal + vertex * 3);
                }
            }
        }
    }
    if (position)
        pPositions->Unlock();
    if (normal)
        pNormals->Unlock();
}

// Spreads the given rectangle evenly over the grid, u along the columns and v along the rows.
// Front and back get the same coordinates.
void V_ClothClass::FillTextureSet(uint32_t set, float left, float top, float right, float bottom)
{
    V_VertexBuffer* pUVBuffer = V_VertexBufferManager::GetVertexBuffer(GetTextureMappingBuffer(set));
    V_ASSERT(pUVBuffer);
    if (!pUVBuffer || !m_pMeshDrawer)
        return;
    void* pUVVerts = pUVBuffer->LockAll(D3DLOCK_DISCARD);
    V_ASSERT(pUVVerts);
    if (!pUVVerts)
        return;
    // Each set's buffer holds that set alone, so its layout is the single-set one.
    const V_VertexHelper helper(m_pMeshDrawer->GetVertexHelper().GetTextureCoordinateFVF(set));
    const uint32_t columns = m_Properties.m_ClothColumns;
    const uint32_t rows = m_Properties.m_ClothRows;
    // Divides by the gaps between columns, not by the columns, so the last column lands on right:
    // from 0 to 1 with 5 columns the step is 0.25 and column 4 gets 1.0. The grid needs at least
    // two columns and two rows.
    const float stepU = (right - left) / static_cast<float>(columns - 1);
    const float stepV = (bottom - top) / static_cast<float>(rows - 1);
    for (uint32_t side = 0; side < 2; ++side)
        for (uint32_t c = 0; c < columns; ++c)
            for (uint32_t r = 0; r < rows; ++r)
            {
                // Must stay the same numbering as in FillPositionsAndNormals, or the texture would
                // be scattered over the wrong vertices.
                const uint32_t vertex = side * m_NumClothNodes + c * rows + r;
                helper.SetTextureCoordinateX(pUVVerts, vertex, 0, left + static_cast<float>(c) * stepU);
                helper.SetTextureCoordinateY(pUVVerts, vertex, 0, top + static_cast<float>(r) * stepV);
            }
    pUVBuffer->Unlock();
}

// Writes the UV rectangle of each set, the full 0 to 1 range or the current animation frame. A
// cloth whose m_MaterialResourceID is 0 gets no coordinates. Draw doesn't call this, so animation
// progress shows only after another call.
void V_ClothClass::FillTextureCoordinates()
{
    if (m_MaterialResourceID == 0 || !m_pMeshDrawer)
        return;
    if (m_TextureSetCount == 0 || m_hTextureMappingBuffer[0] == V_INVALID_HANDLE)
    {
        if (m_hTextureMappingBuffer[0] != V_INVALID_HANDLE)
            FillTextureSet(0, 0.0f, 0.0f, 1.0f, 1.0f);
        return;
    }
    for (uint32_t set = 0; set < m_TextureSetCount; ++set)
    {
        if (m_hTextureMappingBuffer[set] == V_INVALID_HANDLE)
            continue;
        float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
        if (m_UVA[set].GetData())
        {
            // Moves the animation to the cloth's own clock, which StepCloth advances; a cloth that
            // isn't stepped stays on the same frame.
            m_UVA[set].Update(m_ClothTime);
            const V_UV* pUVs = m_UVA[set].GetUVs();
            // Reduces the four corners to an upright box: u values 0.25, 0.5, 0.5, 0.25 give left
            // 0.25 and right 0.5. Any rotation or mirroring in the frame is lost.
            left = std::min({pUVs[0].u, pUVs[1].u, pUVs[2].u, pUVs[3].u});
            right = std::max({pUVs[0].u, pUVs[1].u, pUVs[2].u, pUVs[3].u});
            top = std::min({pUVs[0].v, pUVs[1].v, pUVs[2].v, pUVs[3].v});
            bottom = std::max({pUVs[0].v, pUVs[1].v, pUVs[2].v, pUVs[3].v});
        }
        FillTextureSet(set, left, top, right, bottom);
    }
    V_ASSERT(m_hMaterial);
    // Puts the animation textures on the material again, since SetMaterial may have reloaded it
    // after SetUVAnimation placed them.
    if (V_Material* pMaterial = GetMaterialObject())
        for (uint32_t stage = 0; stage < V_CLOTH_TEXTURE_SET_TOTAL; ++stage)
            if (const V_UVAnimationData* pData = m_UVA[stage].GetData(); pData && pData->GetTexture())
                pMaterial->SetTexture(stage, pData->GetTexture());
}

// Makes sure there is a material and, with copyColors, takes its present colours as the untinted
// base and sets all tints back to white. Without copyColors the base colours and tints stay as
// they are.
void V_ClothClass::SetupMaterial(bool copyColors)
{
    if (!CreateMaterial())
        return;
    V_Material* pMaterial = GetMaterialObject();
    if (copyColors)
    {
        // The base must be read before UpdateMaterialColors writes tinted values into the same
        // fields. A diffuse of 0.8 under a tint of 0.5 is stored as 0.4, and copying that back
        // would lose the 0.8.
        m_BaseDiffuse = pMaterial->m_Diffuse;
        m_BaseAmbient = pMaterial->m_Ambient;
        m_BaseSpecular = pMaterial->m_Specular;
        m_BaseEmissive = pMaterial->m_Emissive;
        m_BasePower = pMaterial->m_Power;
        m_RecordColor = m_DiffuseTint = m_AmbientTint = m_SpecularTint = m_EmissiveTint = m_ExtraColor =
            V_Color(0xFFFFFFFFu);
        m_AmbientScale = 1.0f;
    }
    for (uint32_t stage = 0; stage < V_CLOTH_TEXTURE_SET_TOTAL; ++stage)
    {
        // A stage that already has its data is skipped, so its running animation isn't started
        // over.
        if (m_UVIDs[stage] == V_CLOTH_NO_UV_ANIMATION || m_hUVAData[stage])
            continue;
        SetUVAnimation(stage, m_UVIDs[stage]);
    }
}

// Replaces the animation of one stage; V_CLOTH_NO_UV_ANIMATION only removes the present one. A
// stage out of range is ignored.
void V_ClothClass::SetUVAnimation(uint32_t stage, uint32_t resourceID)
{
    if (stage >= V_CLOTH_TEXTURE_SET_TOTAL)
        return;
    m_UVA[stage].Reset();
    V_UVAnimationDataManager::Release(m_hUVAData[stage]);
    m_hUVAData[stage] = nullptr;
    // Stored before the data is acquired, so the ID stays even when that fails, and SetupMaterial
    // will try it again.
    m_UVIDs[stage] = resourceID;
    if (resourceID == V_CLOTH_NO_UV_ANIMATION)
        return;
    const V_UVAnimationDataHandle hUVA = V_UVAnimationDataManager::Acquire(resourceID);
    // A definition the game data does not hold leaves the stage without animation.
    if (!hUVA)
        return;
    m_hUVAData[stage] = hUVA;
    m_UVA[stage].SetData(hUVA);
    // Starting and updating at the same clock value puts the animation on its first frame,
    // whatever age the cloth has.
    m_UVA[stage].Start(m_ClothTime);
    m_UVA[stage].Update(m_ClothTime);
    // Only ever raises the count: stage 2 with a count of 1 gives 3, while stage 0 with a count of
    // 3 leaves 3.
    m_TextureSetCount = std::max(m_TextureSetCount, stage + 1);
    if (V_Material* pMaterial = GetMaterialObject(); pMaterial && m_UVA[stage].GetData()->GetTexture())
        pMaterial->SetTexture(stage, m_UVA[stage].GetData()->GetTexture());
}

// Loads another material into the cloth's existing material object. The base colours are not taken
// from it, so the next Draw writes the old base colours over the loaded ones unless
// SetupMaterial(true) runs in between.
bool V_ClothClass::SetMaterial(uint32_t resourceID)
{
    if (!CreateMaterial())
        return false;
    V_Material* pMaterial = GetMaterialObject();
    // The "no animation" value also serves as "no material" here and gives the same default set-up
    // that FinishDrawing uses for the oldest files.
    if (resourceID == V_CLOTH_NO_UV_ANIMATION)
    {
        pMaterial->SetDefaults();
        // Source 0 is D3DMCS_MATERIAL: lighting takes the colour from the material and not from
        // the vertices.
        pMaterial->m_DiffuseSource = 0;
        pMaterial->m_AmbientSource = 0;
        pMaterial->m_Stages[0].ColorOp = D3DTOP_MODULATE;
        pMaterial->m_Stages[0].ColorArg1 = D3DTA_TEXTURE;
        pMaterial->m_Stages[0].ColorArg2 = D3DTA_DIFFUSE;
    }
    // A material the archive does not give makes the cloth fail to load, without a report: it is the game data's
    // fault, not the program's.
    else if (!m_hMaterialArchiveHandle || !pMaterial->LoadFromArchive(resourceID, m_hMaterialArchiveHandle))
    {
        return false;
    }
    // Reached only on success, so after a failed load the ID still names the previous material.
    m_MaterialResourceID = resourceID;
    m_IsMaterialRefreshNeeded = 1;
    return true;
}

// Computes each colour from its base and tint, never from the material's present value, so
// repeated calls give the same result instead of darkening it further. The colour sources aren't
// touched; their setters write them straight to the material.
void V_ClothClass::UpdateMaterialColors()
{
    V_Material* pMaterial = GetMaterialObject();
    m_IsMaterialRefreshNeeded = 0;
    if (!pMaterial)
        return;
    pMaterial->m_Diffuse = ClothModulate(m_BaseDiffuse, m_DiffuseTint);
    const V_ColorFloat ambient = ClothModulate(m_BaseAmbient, m_AmbientTint);
    // The scale applies after the tint and to alpha too: a base of 0.5 with a tint of 1.0 and a
    // scale of 0.5 ends as 0.25.
    pMaterial->m_Ambient = V_ColorFloat(ambient.r * m_AmbientScale, ambient.g * m_AmbientScale,
                                        ambient.b * m_AmbientScale, ambient.a * m_AmbientScale);
    pMaterial->m_Power = m_BasePower;
    pMaterial->m_Specular = ClothModulate(m_BaseSpecular, m_SpecularTint);
    pMaterial->m_Emissive = ClothModulate(m_BaseEmissive, m_EmissiveTint);
}

// Brings colours, vertices and, when asked, indices up to date, then adds a record to the mesh
// drawer. DrawCloths flushes that drawer after the last cloth.
void V_ClothClass::Draw()
{
    V_ASSERT(m_hPositionBuffer);
    V_ASSERT(m_hIndexBuffer);
    V_ASSERT(m_hMaterial);
    V_Material* pMaterial = GetMaterialObject();
    V_ASSERT(pMaterial);
    // Repeats the asserted conditions as real tests, so a cloth that isn't ready is left out of
    // the frame.
    if (!m_IsCreated || !m_pMeshDrawer || m_hPositionBuffer == V_INVALID_HANDLE || m_hIndexBuffer == V_INVALID_HANDLE ||
        !pMaterial)
        return;
    if (m_IsMaterialRefreshNeeded)
        UpdateMaterialColors();
    FillPositionsAndNormals();
    // The flag is cleared only after the strip was written, so a failed lock is tried again at the
    // next Draw. Indices are 16 bits wide and reach vertex 65535, which allows 32768 nodes when
    // both sides are counted.
    if (m_IsIndexRefreshNeeded)
    {
        V_IndexBuffer* pIndexBuffer = V_IndexBufferManager::GetIndexBuffer(m_hIndexBuffer);
        auto* pIndices = pIndexBuffer ? static_cast<uint16_t*>(pIndexBuffer->LockAll(0)) : nullptr;
        V_ASSERT(pIndices);
        if (pIndices)
        {
            FillIndexStrip(pIndices, m_NumIndices);
            pIndexBuffer->Unlock();
            m_IsIndexRefreshNeeded = 0;
        }
    }
    const V_Matrix world;
    V_MeshDrawingData request;
    request.m_PrimitiveType = D3DPT_TRIANGLESTRIP;
    request.m_PrimitiveCount = GetPrimitiveCount();
    request.m_pWorldMatrix = &world;
    // Carries the opacity from SetOpacity, separate from the alpha in the material.
    request.m_Color = m_RecordColor;
    request.m_Depth = m_DrawFactor;
    request.m_pMaterial = pMaterial;
    request.m_hIndexBuffer = m_hIndexBuffer;
    V_StreamSet* pStreamSet = nullptr;
    m_pMeshDrawer->AddMesh(request, pStreamSet);
    V_ASSERT(pStreamSet);
    if (!pStreamSet)
        return;
    // There is no declaration while the manager's buffers are still deferred; the stream set then
    // keeps the one it came with.
    if (const HVVERTEXDECLARATION hDeclaration = V_ClothManager::GetStreamDeclaration())
        pStreamSet->m_hVertexDeclaration = hDeclaration;
    const V_VertexHelper& helper = m_pMeshDrawer->GetVertexHelper();
    // Binds a buffer to the stream the layout gives it, and skips components the layout lacks. The
    // slots come from the same helper that CreateVertexBuffers read, so buffers and streams agree.
    const auto place = [&](uint32_t slot, HVVERTEXBUFFER hBuffer)
    {
        if (slot != V_VERTEX_HELPER_ABSENT && slot < V_MAX_DATA_STREAMS)
            pStreamSet->m_hVertexBufferStreams[slot] = hBuffer;
    };
    place(helper.m_ComponentSlots[V_VERTEX_COMPONENT_POSITION], m_hPositionBuffer);
    place(helper.m_ComponentSlots[V_VERTEX_COMPONENT_NORMAL], m_hNormalBuffer);
    place(helper.m_ComponentSlots[V_VERTEX_COMPONENT_DIFFUSE], m_hDiffuseBuffer);
    place(helper.m_ComponentSlots[V_VERTEX_COMPONENT_SPECULAR], m_hSpecularBuffer);
    for (uint32_t set = 0; set < V_CLOTH_TEXTURE_SET_TOTAL; ++set)
        place(helper.m_TextureSetSlots[set], m_hTextureMappingBuffer[set]);
}

void V_ClothClass::DrawBoundingBox()
{
    // Lighting is turned off so the lines keep their plain green, and the earlier state is put
    // back afterwards.
    const bool wasLit = V_Rasterizer::EnableLighting(false);
    V_RUTBox::DrawWire(m_BoundingBox, V_Color(0.0f, 1.0f, 0.0f));
    V_Rasterizer::EnableLighting(wasLit);
}

// Sets the base and, at once, the material. The material holds the untinted colour until the next
// Draw applies the tint.
void V_ClothClass::SetColor(const V_ColorFloat& color, DWORD source)
{
    m_BaseDiffuse = color;
    if (V_Material* pMaterial = GetMaterialObject())
    {
        pMaterial->m_Diffuse = color;
        pMaterial->m_DiffuseSource = source;
    }
    m_IsMaterialRefreshNeeded = 1;
}

// Unlike SetColor, this writes only the source to the material; the colour arrives at the next
// Draw, with tint and scale applied.
void V_ClothClass::SetAmbient(const V_ColorFloat& color, DWORD source)
{
    m_BaseAmbient = color;
    if (V_Material* pMaterial = GetMaterialObject())
        pMaterial->m_AmbientSource = source;
    m_IsMaterialRefreshNeeded = 1;
}

void V_ClothClass::SetSpecular(const V_ColorFloat& color, DWORD source)
{
    m_BaseSpecular = color;
    if (V_Material* pMaterial = GetMaterialObject())
    {
        pMaterial->m_Specular = color;
        pMaterial->m_SpecularSource = source;
    }
    m_IsMaterialRefreshNeeded = 1;
}

void V_ClothClass::SetEmissive(const V_ColorFloat& color, DWORD source)
{
    m_BaseEmissive = color;
    if (V_Material* pMaterial = GetMaterialObject())
    {
        pMaterial->m_Emissive = color;
        pMaterial->m_EmissiveSource = source;
    }
    m_IsMaterialRefreshNeeded = 1;
}

void V_ClothClass::SetAlpha(float alpha)
{
    m_BaseDiffuse.a = alpha;
    if (V_Material* pMaterial = GetMaterialObject())
        pMaterial->m_Diffuse.a = alpha;
    m_IsMaterialRefreshNeeded = 1;
}

// Works on the colour of the draw record, so it neither changes nor replaces the alpha from
// SetAlpha.
void V_ClothClass::SetOpacity(float opacity)
{
    m_RecordColor.SetAlpha(opacity);
    m_IsMaterialRefreshNeeded = 1;
}

// The cloth keeps no copy of a source. It lives in the material alone, so without a material the
// value is dropped; the three source setters below work the same way.
void V_ClothClass::SetDiffuseSource(DWORD source)
{
    if (V_Material* pMaterial = GetMaterialObject())
        pMaterial->m_DiffuseSource = source;
    m_IsMaterialRefreshNeeded = 1;
}

void V_ClothClass::SetAmbientSource(DWORD source)
{
    if (V_Material* pMaterial = GetMaterialObject())
        pMaterial->m_AmbientSource = source;
    m_IsMaterialRefreshNeeded = 1;
}

void V_ClothClass::SetSpecularSource(DWORD source)
{
    if (V_Material* pMaterial = GetMaterialObject())
        pMaterial->m_SpecularSource = source;
    m_IsMaterialRefreshNeeded = 1;
}

void V_ClothClass::SetEmissiveSource(DWORD source)
{
    if (V_Material* pMaterial = GetMaterialObject())
        pMaterial->m_EmissiveSource = source;
    m_IsMaterialRefreshNeeded = 1;
}

// The value isn't clamped, and UpdateMaterialColors multiplies the ambient alpha by it as well.
void V_ClothClass::SetAmbientScale(float scale)
{
    m_AmbientScale = scale;
    m_IsMaterialRefreshNeeded = 1;
}

void V_ClothClass::SetPower(float power)
{
    m_BasePower = power;
    m_IsMaterialRefreshNeeded = 1;
}

// Reaches the material at the next Draw, after the ambient tint and m_AmbientScale have multiplied
// it.
void V_ClothClass::SetAmbientAlpha(float alpha)
{
    m_BaseAmbient.a = alpha;
    m_IsMaterialRefreshNeeded = 1;
}

// Only the base is changed here; the specular tint is applied to it at the next Draw.
void V_ClothClass::SetSpecularAlpha(float alpha)
{
    m_BaseSpecular.a = alpha;
    m_IsMaterialRefreshNeeded = 1;
}

void V_ClothClass::SetEmissiveAlpha(float alpha)
{
    m_BaseEmissive.a = alpha;
    m_IsMaterialRefreshNeeded = 1;
}
