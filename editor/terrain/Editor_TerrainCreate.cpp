// Building an editor terrain over its layer's engine terrain, and the texture model every texture brush writes into:
// each composition cell names one of the set's sixteen slots; a tile draws up to four passes, each blending one
// slot's atlas cell through the alpha cell of the corners that carry it.
#include "editor/terrain/Editor_Terrain.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/RasterView.h"
#include "game/Level.h"

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainInitParams.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
// The alpha and cloud coordinate sets start at 4 and 8 because each kind takes one set per pass,
// so a change to this count has to move both of those starts and the number of sets CanShow asks
// for.
constexpr uint32_t kTerrainDrawPasses = 4;
// Stage 0 is the base atlas, stage 1 the clouds and stage 2 the alpha atlas, in the same order as
// the texture channels and the samplers BindPassTextures fills.
constexpr uint32_t kTerrainStagesPerPass = 3;
// The texture channels: the base atlas, the clouds and the alpha atlas.
constexpr uint32_t kBaseTextureChannel = 0;
constexpr uint32_t kCloudTextureChannel = 1;
constexpr uint32_t kAlphaTextureChannel = 2;
// Pass p reads the base coordinates of set p, the alpha coordinates of set 4 + p and the clouds of set 8 + p.
constexpr uint32_t kAlphaCoordinateSets = 4;
constexpr uint32_t kCloudCoordinateSets = 8;
// The value the cloud map is created with: it keeps the cloud shadows soft.
constexpr float kCloudMapPowerBase = 0.99f;
// A batch of the passability overlay: whole leaves of four vertices and six indices a tile, at most this many
// vertices.
constexpr uint32_t kPassabilityBatchVertices = 1200;
// Position and diffuse colour.
constexpr DWORD kPassabilityVertexFormat = 0x042;
// Twelve bytes for three position floats and four for the packed colour; it has to agree with the
// vertex format above.
constexpr uint32_t kPassabilityVertexStride = 16;
// The first sampler after the three that BindPassTextures fills, so rebinding those leaves the
// cube map in place.
constexpr uint32_t kStarCubemapSampler = 3;
// The byte every new vertex holds second in its application word.
constexpr uint32_t kVertexDefaultByte = 127;
} // namespace

// The loops run up to and including the tile counts because the composition belongs to vertices:
// 64 tiles in cells of 2 give columns 0, 2, ... 64, which is 33 positions. The last column and row
// have no tile of their own, so a visitor that writes tile data must skip them, as FillWithTexture
// does.
template <typename Visit> void Editor_Terrain::ForEachCellPosition(Visit visit)
{
    // A step of 0 would keep the loops below from ever advancing, hence the minimum of 1.
    const uint32_t cellAcross = std::max(m_pTerrain->GetNumTilesAcrossPerComposition(), 1u);
    const uint32_t cellDeep = std::max(m_pTerrain->GetNumTilesDeepPerComposition(), 1u);
    for (uint32_t row = 0; row <= m_pTerrain->GetNumTilesDeep(); row += cellDeep)
        for (uint32_t column = 0; column <= m_pTerrain->GetNumTilesAcross(); column += cellAcross)
            visit(column, row);
}

// The steps read the members rather than parameters, so the members are set first, and their order
// matters: the cloud texture and the atlas must exist before the draw passes and pass materials
// use them, and the passes must be set up before their buffers are created. A step that fails
// raises its assertion and the later ones still run.
void Editor_Terrain::Create(CMedDoc* pDoc, int32_t terrainLayer, V_Terrain* pTerrain,
                            V_HyperTerrain2Layer* pHyperTerrainLayer)
{
    // Reset comes before the argument checks, so a call with a null terrain or document leaves an
    // empty companion instead of the previous layer. It also puts the layer number back to -1,
    // which is why that is assigned only afterwards.
    Reset();
    if (pTerrain == nullptr)
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
    if (pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
    if (pTerrain == nullptr || pDoc == nullptr)
        return;
    m_pTerrain = pTerrain;
    m_pDoc = pDoc;
    m_TerrainLayer = terrainLayer;
    m_pHyperTerrainLayer = pHyperTerrainLayer;

    SizeBookkeeping();
    CreateClouds();
    CreateStrictPassabilityMaps();
    m_SplitVertexBits.Create(m_pTerrain->GetNumVertsAcross() * m_pTerrain->GetNumVertsDeep());
    // The textures' read of the set file reads the set too; only when it failed is the set read on its own.
    const bool setRead = LoadBaseTextures();
    // Needs the base texture just loaded, since the coordinate ranges are worked out from the
    // atlas size in texels.
    SetUpDrawPasses();
    RebuildCullingData();
    SetUpPassMaterials();
    CreatePassabilityBuffers();

    const V_String* pFileName = m_pDoc->GetTerrainSetFileName(m_pTerrain->GetTerrainSetID());
    const bool success =
        setRead || (pFileName != nullptr && m_TerrainSet.Load(pFileName->GetBuffer(), g_hTerrainSetsArchive));
    if (!success)
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
    m_SlopeNodeManager.Shutdown();
    m_SlopeNodeManager.Initialize(m_pDoc);
}

// Runs first in Create, so the lists and bit arrays have their sizes before anything can be
// reported to them. A terrain without sub-quad-trees raises the assertion, yet the list is still
// initialised with room for one.
void Editor_Terrain::SizeBookkeeping()
{
    const uint32_t numSubQuadTrees = m_pTerrain->GetNumSubQuadTreesAcross() * m_pTerrain->GetNumSubQuadTreesDeep();
    if (numSubQuadTrees == 0)
        V_Assert::RaiseAndBreak(u"numSubQuadTrees > 0", V_THIS_FILE, __LINE__, u"");
    // The list never holds a sub-quad-tree twice, so one block of them all is all it ever needs.
    m_DirtySubQuadTrees.Init(std::max(numSubQuadTrees, 1u), 0);
    m_DirtySubQuadTreeBits.Create(numSubQuadTrees);
    const uint32_t numVerts = m_pTerrain->GetNumVertsAcross() * m_pTerrain->GetNumVertsDeep();
    // The tile bits are sized by the vertex count as well, so both change records have the same
    // length.
    m_ChangedTileBits.Create(numVerts);
    m_ChangedVertexBits.Create(numVerts);
}

// Relies on m_TerrainLayer being set, because the level system files the cloud texture under that
// number. The handle is kept here too, for the cloud channel and the pass materials that are set
// up later.
void Editor_Terrain::CreateClouds()
{
    m_CloudMap.Create(static_cast<float>(m_CloudTimer.GetTime()), 0.0f, kCloudMapPowerBase);
    m_hCloudTexture = m_CloudMap.GetTexture();
    m_pDoc->m_LevelSystem.SetCloudTexture(static_cast<uint32_t>(m_TerrainLayer), m_hCloudTexture);
}

void Editor_Terrain::CreateStrictPassabilityMaps()
{
    // One map per row of the pathing categories, which the passability rebuild indexes them by: the level's own
    // records of the layer are made again after its terrain (New) or come from the file (Open).
    m_TotalStrictPassMaps =
        m_pDoc->m_pEditorPathingCategoryData != nullptr ? m_pDoc->m_NumEditorPathingCategoryDatas : 0;
    // Without pathing categories there is no array at all, and the count of 0 says so.
    if (m_TotalStrictPassMaps == 0)
        return;
    m_pStrictPassMap = V_NewArray<V_BitArray>(m_TotalStrictPassMaps, V_THIS_FILE, __LINE__);
    if (m_pStrictPassMap == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pStrictPassMap", V_THIS_FILE, __LINE__, u"");
        // The count goes back to 0 with the failed allocation, so it never promises maps that are
        // not there.
        m_TotalStrictPassMaps = 0;
        return;
    }
    // Every tile passable until the document's passability rebuild fills the maps.
    for (uint32_t i = 0; i < m_TotalStrictPassMaps; ++i)
    {
        m_pStrictPassMap[i].Create(m_pTerrain->GetNumTilesAcross() * m_pTerrain->GetNumTilesDeep());
        m_pStrictPassMap[i].SetAll();
    }
}

// Channel 2 is the highest one used, so at least three channels are needed, and the cloud sets end
// at 8 + 4, so at least twelve coordinate sets. It is static, so a terrain can be tested before
// any companion is built over it.
bool Editor_Terrain::CanShow(const V_Terrain& terrain)
{
    return terrain.GetNumTextureChannels() > kAlphaTextureChannel &&
           terrain.GetNumTextureCoordinateSets() >= kCloudCoordinateSets + kTerrainDrawPasses;
}

// The current textures are released before the new ones are read, so after a failure the layer has
// neither. SwitchTerrainSet has to keep the old ones on failure and therefore loads through
// TerrainSet itself instead of calling this.
bool Editor_Terrain::LoadBaseTextures()
{
    ReleaseBaseTextures();
    if (m_pTerrain == nullptr)
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
    if (m_pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
    if (m_pTerrain == nullptr || m_pDoc == nullptr)
        return false;
    // The two assertions below only report which way the number is bad; neither returns. The range
    // test in the success condition is what stops the load, and V_MAX_ULONG fails it too.
    const uint32_t terrainSetID = m_pTerrain->GetTerrainSetID();
    if (terrainSetID == V_MAX_ULONG)
        V_Assert::RaiseAndBreak(u"terrainSetID != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
    else if (terrainSetID >= m_pDoc->m_NumEditorTerrainSetDatas)
        V_Assert::RaiseAndBreak(u"terrainSetID < pDoc->m_NumEditorTerrainSetDatas", V_THIS_FILE, __LINE__, u"");
    const V_String* pFileName = m_pDoc->GetTerrainSetFileName(terrainSetID);
    const bool success = terrainSetID < m_pDoc->m_NumEditorTerrainSetDatas && pFileName != nullptr &&
                         TerrainSet::LoadBaseTextures(pFileName->GetBuffer(), g_hTerrainSetsArchive,
                                                      m_hTerrainBaseTexture, m_hTerrainAlphaTexture, &m_TerrainSet);
    if (!success)
    {
        // A base texture made before a failing alpha texture is released with it.
        ReleaseBaseTextures();
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    return true;
}

// Describes to the engine terrain how each pass finds its textures: first the extent of each
// coordinate set, then the channel and set of each stage, and last the cloud texture over the
// whole layer. A missing base texture raises the assertion and leaves the base ranges at 0.
void Editor_Terrain::SetUpDrawPasses()
{
    const V_Texture* pBaseTexture = V_TextureManager::GetTexture(m_hTerrainBaseTexture);
    if (pBaseTexture == nullptr)
        V_Assert::RaiseAndBreak(u"pBaseTexture", V_THIS_FILE, __LINE__, u"");
    // The base coordinates of one slot span its atlas cell but the border texels the lookups leave out.
    const float width = pBaseTexture != nullptr ? static_cast<float>(pBaseTexture->GetWidth()) : 0.0f;
    const float height = pBaseTexture != nullptr ? static_cast<float>(pBaseTexture->GetHeight()) : 0.0f;
    // This is a sixteenth of the atlas less two texels. With a width of 1024, (0.25 - 0.0078125) *
    // 0.25 is about 0.0605, which is 62 texels. The width test avoids dividing by zero when the
    // texture is missing.
    const float baseU = width > 0.0f ? (0.25f - 8.0f / width) * 0.25f : 0.0f;
    const float baseV = height > 0.0f ? (0.25f - 8.0f / height) * 0.25f : 0.0f;
    for (uint32_t set = 0; set < kAlphaCoordinateSets; ++set)
    {
        m_pTerrain->SetTextureCoordinateRange(set, 0.0f, 0.0f, baseU, baseV);
        // An alpha cell is a sixteenth of its texture each way: sixteen corner masks across, and
        // four alpha sets of four variants down.
        m_pTerrain->SetTextureCoordinateRange(kAlphaCoordinateSets + set, 0.0f, 0.0f, 0.0625f, 0.0625f);
        m_pTerrain->SetTextureCoordinateRange(kCloudCoordinateSets + set, 0.0f, 0.0f, 1.0f, 1.0f);
    }

    m_pTerrain->SetNumDrawPasses(kTerrainDrawPasses);
    for (uint32_t passIndex = 0; passIndex < kTerrainDrawPasses; ++passIndex)
    {
        // The terrain's own count is asked again, so a terrain that took fewer passes than
        // requested is not given stages for passes it lacks.
        if (passIndex >= m_pTerrain->GetNumDrawPasses())
        {
            V_Assert::RaiseAndBreak(u"passIndex < m_NumDrawPasses", V_THIS_FILE, __LINE__, u"");
            break;
        }
        // Pass 2, for example, reads the base atlas through set 2, the clouds through set 10 and
        // the alpha atlas through set 6.
        m_pTerrain->SetNumStages(passIndex, kTerrainStagesPerPass);
        m_pTerrain->SetStageTextureChannel(passIndex, 0, kBaseTextureChannel);
        m_pTerrain->SetStageTexCoordSet(passIndex, 0, passIndex);
        m_pTerrain->SetStageTextureChannel(passIndex, 1, kCloudTextureChannel);
        m_pTerrain->SetStageTexCoordSet(passIndex, 1, kCloudCoordinateSets + passIndex);
        m_pTerrain->SetStageTextureChannel(passIndex, 2, kAlphaTextureChannel);
        m_pTerrain->SetStageTexCoordSet(passIndex, 2, kAlphaCoordinateSets + passIndex);
    }

    // One write per cloud texture cell is enough, so the loops step by the tiles a texture covers,
    // with at least 1 to keep them moving. They stop short of the tile counts, unlike
    // ForEachCellPosition, because textures lie on tiles and not on vertices.
    const uint32_t cellAcross = std::max(m_pTerrain->GetNumTilesAcrossPerTexture(kCloudTextureChannel), 1u);
    const uint32_t cellDeep = std::max(m_pTerrain->GetNumTilesDeepPerTexture(kCloudTextureChannel), 1u);
    for (uint32_t row = 0; row < m_pTerrain->GetNumTilesDeep(); row += cellDeep)
        for (uint32_t column = 0; column < m_pTerrain->GetNumTilesAcross(); column += cellAcross)
            m_pTerrain->SetChannelTextureAt(kCloudTextureChannel, column, row, m_hCloudTexture);
}

// Has to follow SetUpDrawPasses: the leaves pick up the cloud texture set there, and the pass
// buffers are made for the number of passes chosen there.
void Editor_Terrain::RebuildCullingData()
{
    m_pTerrain->RefreshLeafNodeTextures();
    m_pTerrain->UpdateSuperQuadTreeBounds();
    // The four passes need their own texture-coordinate buffers.
    m_pTerrain->CreatePassBuffers();
}

// Each pass starts from the default terrain material and is then adjusted. The texture bindings,
// white specular and sampler 3 settings come after the load so that they have the last word over
// what the archive holds. If the material is not found, the adjustments are still made to the
// material the pass already has.
void Editor_Terrain::SetUpPassMaterials()
{
    const int32_t materialResourceID = m_pDoc->FindMaterialIndex(V_String(u"MATERIAL_TERRAIN_DEFAULT"));
    if (materialResourceID == V_INVALID_RESOURCE_ID)
        V_Assert::RaiseAndBreak(u"materialResourceID != V_INVALID_RESOURCE_ID", V_THIS_FILE, __LINE__, u"");
    const int32_t starCubemapID = m_pDoc->FindTextureIndex(V_String(u"TEXTURE_STAR_CUBEMAP"));
    for (uint32_t passIndex = 0; passIndex < kTerrainDrawPasses; ++passIndex)
    {
        V_Material* pTerrainMaterial = m_pTerrain->GetDrawPassMaterial(passIndex);
        if (pTerrainMaterial == nullptr)
            continue;
        if (materialResourceID != V_INVALID_RESOURCE_ID)
            pTerrainMaterial->LoadFromArchive(static_cast<uint32_t>(materialResourceID), g_hMaterialsArchive);
        BindPassTextures(*pTerrainMaterial);
        pTerrainMaterial->m_Specular.SetFromColor(V_COLOR_WHITE);
        // Passes 0 and 1 take the star cube map on sampler 3, pass 2 turns that stage off, and
        // pass 3 keeps whatever its material has there.
        if (passIndex < 2)
        {
            // The texture already on the sampler is released while the material can still name it,
            // since the next call replaces the handle.
            V_TextureManager::ReleaseTexture(pTerrainMaterial->GetTexture(kStarCubemapSampler));
            pTerrainMaterial->SetTexture(kStarCubemapSampler,
                                         starCubemapID != V_INVALID_RESOURCE_ID
                                             ? V_TextureManager::LoadTexture(static_cast<uint32_t>(starCubemapID))
                                             : V_INVALID_HANDLE);
            pTerrainMaterial->SetTextureTransformFlags(kStarCubemapSampler, 3);
        }
        else if (passIndex == 2)
            pTerrainMaterial->SetColorOp(3, D3DTOP_DISABLE);
    }
}

// Sizes one batch that the overlay can refill, rounded down to whole leaves. Leaves of 4 x 4 tiles
// need 64 vertices each, so 1200 / 64 gives 18 leaves, 1152 vertices and 1728 indices. A leaf may
// have at most 300 tiles for a batch to hold one.
void Editor_Terrain::CreatePassabilityBuffers()
{
    const uint32_t tilesPerLeaf = m_pTerrain->GetNumTilesAcrossPerLeafNode() * m_pTerrain->GetNumTilesDeepPerLeafNode();
    // Guards the division below; the counts then stay 0 and the buffer handles invalid.
    if (tilesPerLeaf == 0)
        return;
    const uint32_t leaves = kPassabilityBatchVertices / (4 * tilesPerLeaf);
    m_NumPassabilityVerts = leaves * 4 * tilesPerLeaf;
    m_NumPassabilityIndices = leaves * 6 * tilesPerLeaf;
    m_hPassabilityVertexBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(
        kPassabilityVertexFormat, kPassabilityVertexStride, m_NumPassabilityVerts, true);
    if (m_hPassabilityVertexBuffer == V_INVALID_HANDLE)
        V_Assert::RaiseAndBreak(u"m_hPassabilityVertexBuffer != V_INVALID_HANDLE", V_THIS_FILE, __LINE__, u"");
    m_hPassabilityIndexBuffer = V_IndexBufferManager::CreateDynamicIndexBuffer(m_NumPassabilityIndices, true);
    if (m_hPassabilityIndexBuffer == V_INVALID_HANDLE)
        V_Assert::RaiseAndBreak(u"m_hPassabilityIndexBuffer != V_INVALID_HANDLE", V_THIS_FILE, __LINE__, u"");
}

// The materials hold texture handles of their own, so this must run whenever the base or alpha
// texture is replaced, as SwitchTerrainSet does. Passes without a material are passed over.
void Editor_Terrain::UpdateMaterials()
{
    if (m_pTerrain == nullptr)
        return;
    for (uint32_t passIndex = 0; passIndex < m_pTerrain->GetNumDrawPasses(); ++passIndex)
        if (V_Material* pMaterial = m_pTerrain->GetDrawPassMaterial(passIndex))
            BindPassTextures(*pMaterial);
}

// Sampler numbers and texture channel numbers are the same here, and both match the stage order
// from SetUpDrawPasses. Sampler 3 is left alone, so the cube map survives a rebind.
void Editor_Terrain::BindPassTextures(V_Material& material) const
{
    material.SetTexture(kBaseTextureChannel, m_hTerrainBaseTexture);
    material.SetTexture(kCloudTextureChannel, m_hCloudTexture);
    material.SetTexture(kAlphaTextureChannel, m_hTerrainAlphaTexture);
}

// Writes composition, textures and coordinates straight into the terrain for the whole layer,
// without going through the dirty sub-quad-trees. The slot must be in use in the current set;
// otherwise nothing is changed.
void Editor_Terrain::FillWithTexture(uint32_t slot)
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (slot >= MAX_TEXTURES || !m_TerrainSet.m_Tiles[slot].m_IsUsed)
    {
        V_Assert::RaiseAndBreak(u"m_TerrainSet.m_Textures[chosenCellIndex].m_IsUsed", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t tilesAcross = m_pTerrain->GetNumTilesAcross();
    const uint32_t tilesDeep = m_pTerrain->GetNumTilesDeep();
    ForEachCellPosition(
        [&](uint32_t column, uint32_t row)
        {
            m_pTerrain->SetComposition(column, row, static_cast<uint8_t>(slot));
            // The composition above is also needed on the closing row and column, but no tile
            // starts there, so there is nothing to texture.
            if (row >= tilesDeep || column >= tilesAcross)
                return;
            m_pTerrain->SetChannelTextureAt(kBaseTextureChannel, column, row, m_hTerrainBaseTexture);
            m_pTerrain->SetChannelTextureAt(kAlphaTextureChannel, column, row, m_hTerrainAlphaTexture);
            float u = 0.0f, v = 0.0f;
            GetBaseTextureCoords(slot, column, row, u, v);
            m_pTerrain->SetTextureOffsets(0, column, row, u, v);
            // Mask 15 means that all four corners carry the slot, so it covers the cell fully. The
            // variant is drawn anew for each cell.
            GetAlphaTextureCoords(slot, V_TERRAIN_ALPHA_TEXTURE_NUM_CELLS_ACROSS - 1, V_MAX_ULONG, u, v);
            m_pTerrain->SetTextureOffsets(kAlphaCoordinateSets, column, row, u, v);
            // Only coordinate sets 0 and 4, those of pass 0, were written, so the leaf must be
            // limited to a single pass or the other passes would draw with their old offsets.
            m_pTerrain->SetLeafNodeSinglePass(column, row);
        });
    // Done once after the loop, since both calls work from what the whole fill has written.
    m_pTerrain->RefreshLeafNodeTextures();
    m_pTerrain->UpdateTextureCoordinateLookups();
}

// Both outputs are 0 when the slot is out of range or the atlas is missing. An unused slot only
// raises the assertion, and its coordinates are still worked out.
void Editor_Terrain::GetBaseTextureCoords(uint32_t slot, uint32_t x, uint32_t y, float& u, float& v)
{
    u = v = 0.0f;
    if (slot >= MAX_TEXTURES)
    {
        V_Assert::RaiseAndBreak(u"textureSlotIndex < MAX_TEXTURES", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (!m_TerrainSet.m_Tiles[slot].m_IsUsed)
        V_Assert::RaiseAndBreak(u"m_TerrainSet.m_Textures[ textureSlotIndex ].m_IsUsed", V_THIS_FILE, __LINE__, u"");
    const V_Texture* pBaseTexture = V_TextureManager::GetTexture(m_hTerrainBaseTexture);
    if (pBaseTexture == nullptr || pBaseTexture->GetWidth() == 0 || pBaseTexture->GetHeight() == 0)
    {
        V_Assert::RaiseAndBreak(u"pBaseTexture", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // One texel in from each edge of the slot's quarter of the atlas; v runs down the atlas as y grows.
    const float a = 1.0f / static_cast<float>(pBaseTexture->GetWidth());
    const float b = 1.0f / static_cast<float>(pBaseTexture->GetHeight());
    // The low two bits of the slot choose the atlas column and the rest the row. In a 1024 texel
    // atlas, slot 6 at x = 3 gives 1 + 254 * 3 / 8 + 512 = 608.25 texels, or about 0.594; x = 11
    // gives the same, because only x & 7 counts.
    u = a + (0.25f - 2.0f * a) * static_cast<float>(x & 7) / 8.0f + static_cast<float>(slot & 3) * 0.25f;
    // For slot 6 in an atlas 1024 texels high, y = 0 gives 1 + 254 + 256 - 64 = 447 texels and y =
    // 6 gives 256.5. The final 0.0625, 64 texels here, leaves room for the 62 texel range from
    // SetUpDrawPasses: 447 + 62 = 509, still short of the row's end at 512.
    v = b + (0.25f - 2.0f * b) * (1.0f - static_cast<float>(y & 7) / 8.0f) + static_cast<float>(slot >> 2) * 0.25f -
        0.0625f;
}

// The slot matters only through the alpha set its tile names, so two slots with the same alpha set
// share their cells. Both outputs stay 0 on each early return.
void Editor_Terrain::GetAlphaTextureCoords(uint32_t slot, uint32_t cornerMask, uint32_t variant, float& u, float& v)
{
    u = v = 0.0f;
    if (slot >= MAX_TEXTURES)
    {
        V_Assert::RaiseAndBreak(u"textureSlotIndex < MAX_TEXTURES", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (cornerMask >= V_TERRAIN_ALPHA_TEXTURE_NUM_CELLS_ACROSS)
    {
        V_Assert::RaiseAndBreak(u"alphaSlotType < V_TERRAIN_ALPHA_TEXTURE_NUM_CELLS_ACROSS", V_THIS_FILE, __LINE__,
                                u"");
        return;
    }
    if (variant != V_MAX_ULONG && variant >= V_TERRAIN_NUM_ALPHA_TEXTURE_VARIANTS)
    {
        V_Assert::RaiseAndBreak(u"overrideVariant == V_MAX_ULONG || overrideVariant < "
                                u"V_TERRAIN_NUM_ALPHA_TEXTURE_VARIANTS",
                                V_THIS_FILE, __LINE__, u"");
        return;
    }
    const TerrainSetTile& texture = m_TerrainSet.m_Tiles[slot];
    if (!texture.m_IsUsed)
        V_Assert::RaiseAndBreak(u"m_TerrainSet.m_Textures[ textureSlotIndex ].m_IsUsed", V_THIS_FILE, __LINE__, u"");
    // The alpha set a tile blends with is its set file's last value.
    const uint32_t alphaSet = texture.m_ExtraValue;
    if (alphaSet >= 4)
    {
        V_Assert::RaiseAndBreak(u"alphaSet < 4", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The draw comes from the document's random generator and so advances it. A caller that needs
    // the same cell twice has to pass the variant itself, and only a drawn variant needs the
    // document.
    if (variant == V_MAX_ULONG)
    {
        if (m_pDoc == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
            return;
        }
        variant = m_pDoc->m_Random.GetIntegerInRange(0, V_TERRAIN_NUM_ALPHA_TEXTURE_VARIANTS - 1);
    }
    // Mask 5 of alpha set 1 in variant 2 gives u = 5 / 16 = 0.3125 and v = 0.75 - 0.25 + 0.125 =
    // 0.625. Alpha set 0 takes the last quarter of the texture, and higher sets lie above it,
    // while variants run downwards within a set.
    u = static_cast<float>(cornerMask) * 0.0625f;
    v = 1.0f - 0.25f - static_cast<float>(alphaSet) * 0.25f + static_cast<float>(variant) * 0.0625f;
}

// Works in two halves: everything that can be refused is tried first on local variables, then the
// terrain, the member set, the textures and the materials are changed over. Only after that are
// the cells remapped, because recomposing them needs the new set in place.
bool Editor_Terrain::SwitchTerrainSet(uint32_t terrainSetID, const V_CopyList<TileTypeMapping>& mapping)
{
    if (m_pTerrain == nullptr || m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // Everything the new set needs is loaded first: a set whose file or textures fail leaves the layer as it was.
    const V_String* pFileName = m_pDoc->GetTerrainSetFileName(terrainSetID);
    // A trial read only, to learn whether the file loads; the member set is read from the same
    // file again once the switch is certain.
    TerrainSet newSet;
    HVTEXTURE hNewBaseTexture = V_INVALID_HANDLE;
    HVTEXTURE hNewAlphaTexture = V_INVALID_HANDLE;
    V_TerrainInitParams initParams;
    bool success =
        terrainSetID < m_pDoc->m_NumEditorTerrainSetDatas && pFileName != nullptr &&
        newSet.Load(pFileName->GetBuffer(), g_hTerrainSetsArchive) &&
        TerrainSet::LoadBaseTextures(pFileName->GetBuffer(), g_hTerrainSetsArchive, hNewBaseTexture, hNewAlphaTexture);
    // The document's own switch comes last in the chain, so it is not attempted when the file or a
    // texture has failed. It also receives initParams, which the terrain takes below.
    success = success && m_pDoc->SwitchTerrainSet(initParams, terrainSetID);
    if (!success)
    {
        // Which of the two handles is valid depends on the step that failed, so both are handed
        // back; the member handles have not been touched yet.
        V_TextureManager::ReleaseTexture(hNewBaseTexture);
        V_TextureManager::ReleaseTexture(hNewAlphaTexture);
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
        return false;
    }

    m_pTerrain->SetTerrainSet(initParams);
    m_TerrainSet.Reset();
    m_TerrainSet.Load(pFileName->GetBuffer(), g_hTerrainSetsArchive);
    // Releases the old pair only now that the new pair is in hand; the assignments below make the
    // companion responsible for the new textures.
    ReleaseBaseTextures();
    m_hTerrainBaseTexture = hNewBaseTexture;
    m_hTerrainAlphaTexture = hNewAlphaTexture;
    // The channels and the leaves named the textures just released.
    m_pTerrain->SetChannelTexture(kBaseTextureChannel, m_hTerrainBaseTexture);
    m_pTerrain->SetChannelTexture(kAlphaTextureChannel, m_hTerrainAlphaTexture);
    m_pTerrain->RefreshLeafNodeTextures();
    UpdateMaterials();

    // A slot that no pair names becomes slot 0.
    uint8_t remap[256] = {};
    // If two pairs name the same old slot, the later one wins. Going through a table lets pairs
    // exchange slots: with 2 to 5 and 5 to 2, each cell is looked up once by its old slot and is
    // not mapped back. The table has an entry for each byte value, so no lookup can run past it.
    for (auto* node = mapping.GetHeadNode(); node; node = node->next)
        remap[node->element.m_OldTileType] = node->element.m_NewTileType;
    const uint32_t numVertsWide = m_pTerrain->GetNumVertsAcross();
    const uint32_t numVertsHigh = m_pTerrain->GetNumVertsDeep();
    V_CopyList<TextureCellRecord> cells;
    cells.Init(128, 128);
    // Earlier reports are dropped so that the texture pass rebuild at the end covers just the
    // sub-quad-trees marked by this switch.
    ClearDirtySubQuadTrees();
    V_TerrainCompositionChannel& composition = m_pTerrain->GetCompositionChannel();
    ForEachCellPosition(
        [&](uint32_t column, uint32_t row)
        {
            // Counted in vertices per row, not tiles, as the closing column is a position of its
            // own.
            const uint32_t offset = row * numVertsWide + column;
            if (offset >= numVertsWide * numVertsHigh)
            {
                V_Assert::RaiseAndBreak(u"offset < ( numVertsWide * numVertsHigh )", V_THIS_FILE, __LINE__, u"");
                return;
            }
            // Read before SetComposition overwrites it: the old slot goes both into the record and
            // through the table.
            const uint8_t oldSlot = composition.GetCompositionAtTile(column, row);
            cells.AddTail(TextureCellRecord{offset, oldSlot});
            m_pTerrain->SetComposition(column, row, remap[oldSlot]);
            UpdateVertex(column, row);
        });
    // Waits until the whole grid has its new slots, because recomposing round a vertex while
    // neighbouring cells still held old ones would mix the two sets. The rebuild then follows for
    // the sub-quad-trees marked in the loop; they remain marked afterwards.
    CRasterView::RecomposeTextureCells(m_pDoc, static_cast<uint32_t>(m_TerrainLayer), cells);
    RebuildDirtyTexturePasses();
    return true;
}

// Changes only the second byte of each word and keeps the other three: 0x11223344 becomes
// 0x11227F44. Without a terrain it returns quietly, and a vertex that cannot be read is skipped.
void Editor_Terrain::InitVertexDefaults()
{
    if (m_pTerrain == nullptr)
        return;
    // Read through the const terrain: the writable vertex accessor would mark every vertex for a whole refill.
    const V_Terrain& terrain = *m_pTerrain;
    for (uint32_t row = 0; row < terrain.GetNumVertsDeep(); ++row)
        for (uint32_t column = 0; column < terrain.GetNumVertsAcross(); ++column)
        {
            const V_TerrainVertex* pVertex = terrain.GetVertex(row * terrain.GetNumVertsAcross() + column);
            if (pVertex != nullptr)
                m_pTerrain->SetApplicationFlags(column, row,
                                                (pVertex->m_ApplicationFlags & ~0xFF00u) | kVertexDefaultByte << 8);
        }
}

// Adds the checks that InitVertexDefaults leaves out, so a missing terrain or vertex array raises
// an assertion here instead of passing unnoticed.
void Editor_Terrain::ResetWaterTranslucency()
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The first vertex stands for the whole array. The cast picks the const accessor, for the
    // reason given in InitVertexDefaults.
    if (static_cast<const V_Terrain&>(*m_pTerrain).GetVertex(0) == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pVertexArray", V_THIS_FILE, __LINE__, u"");
        return;
    }
    InitVertexDefaults();
}
