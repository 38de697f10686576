/*
 * Tests whole meta materials: a tree of levels, methods and passes beside shared pools of textures
 * and constant colours, which the passes refer to by index. The tests cover renumbering when a
 * pool item goes, choosing a method the device can run, sending a pass to the device, the
 * manager's pool of reusable objects, and the file format. Written and ReadBytes turn a material
 * into bytes and back in memory, so the damage tests can cut or patch single bytes. Textures are
 * reference counted, so tests that load them must give them back.
 */
#include "V_Rasterizer/materials/V_MetaMaterial.h"
#include "V_Rasterizer/materials/V_MetaMaterialManager.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_MaterialApplyFixture.h"
#include "V_TextureTestData.h"

#include <gtest/gtest.h>
#include <vector>

using V_RasterizerTest::RasterizerFixture;
using V_TextureTest::TextureFixture;

namespace
{
// Every sampler's texture index and every stage's colour index over the whole tree, in order.
std::vector<int32_t> TextureIndexes(const V_MetaMaterial& meta)
{
    // Collects only the samplers' texture indices, ordered by level, method, pass and sampler, so
    // an expected list can be written out flat. Two passes with two samplers each give four
    // entries.
    std::vector<int32_t> indexes;
    for (uint32_t l = 0; l < meta.GetNumLODs(); ++l)
    {
        for (uint32_t m = 0; m < meta.GetLOD(l)->GetNumMethods(); ++m)
        {
            for (uint32_t p = 0; p < meta.GetMethod(l, m)->GetNumPasses(); ++p)
            {
                const V_MetaMaterialPass* pass = meta.GetPass(l, m, p);
                for (uint32_t s = 0; s < pass->GetNumSamplers(); ++s)
                    indexes.push_back(pass->GetTextureIndex(s));
            }
        }
    }
    return indexes;
}

std::vector<uint8_t> Written(const V_MetaMaterial& meta)
{
    V_File file;
    EXPECT_TRUE(file.OpenMemoryForWrite(u"meta.mm"));
    EXPECT_TRUE(meta.Write(file));
    uint32_t size = 0;
    file.GetSize(size);
    std::vector<uint8_t> bytes(size);
    // Writing leaves the position at the end, so without going back to the start nothing would be
    // read. The size includes the version word, which ReadBytes expects first.
    file.Seek(0);
    file.Read(bytes.data(), 1, size);
    return bytes;
}

// Reads bytes (version word included) the way LoadFromFile does, from memory.
bool ReadBytes(V_MetaMaterial& meta, const std::vector<uint8_t>& bytes)
{
    V_File file;
    if (!file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"meta.mm"))
        return false;
    uint32_t version = 0;
    // Stops at the first failure. Read starts just after the version word, so the word has to be
    // consumed and checked here first.
    return V_ReadU32(file, version) && version == 100 && meta.Read(file);
}
} // namespace

TEST(V_MetaMaterial, InitializeGivesOneLevelMethodAndPassThatNeverGo)
{
    V_MetaMaterial meta;
    // A constructed material has no levels at all. Until Initialize adds the first, lookups return
    // null and adding returns -1.
    EXPECT_EQ(meta.GetNumLODs(), 0u);
    EXPECT_EQ(meta.GetPass(0, 0, 0), nullptr);
    EXPECT_EQ(meta.AddMethod(0), -1) << "no level yet";
    ASSERT_TRUE(meta.Initialize());
    ASSERT_NE(meta.GetPass(0, 0, 0), nullptr);
    EXPECT_EQ(meta.m_Diffuse, V_ColorFloat(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(meta.m_SpecularSource, static_cast<DWORD>(D3DMCS_COLOR2));

    // The last pass, the last method and the last level each refuse removal, so an initialised
    // material always has something at 0, 0, 0.
    EXPECT_FALSE(meta.RemovePass(0, 0, 0));
    EXPECT_FALSE(meta.RemoveMethod(0, 0));
    EXPECT_FALSE(meta.RemoveLOD(0));
    // The arguments are level, then method. The first call names a missing method and the second a
    // missing level, and neither may create its parent.
    EXPECT_EQ(meta.AddPass(0, 1), -1);
    EXPECT_EQ(meta.AddPass(1, 0), -1);
    EXPECT_EQ(meta.GetMethod(0, 1), nullptr);
    EXPECT_EQ(meta.GetLOD(1), nullptr);

    EXPECT_EQ(meta.AddLOD(), 1);
    EXPECT_EQ(meta.AddMethod(1), 1);
    EXPECT_EQ(meta.AddPass(1, 1), 1);
    meta.GetPass(1, 1, 1)->AddStage();
    // Removing an element moves the later ones down, so indices held by a caller change their
    // meaning. The pass with three stages goes from index 1 to 0, and below, the second level
    // becomes level 0.
    EXPECT_TRUE(meta.RemovePass(1, 1, 0));
    EXPECT_EQ(meta.GetPass(1, 1, 0)->GetNumStages(), 3u) << "the later pass moved down";
    EXPECT_TRUE(meta.RemoveLOD(0));
    EXPECT_EQ(meta.GetNumLODs(), 1u);
    EXPECT_EQ(meta.GetLOD(0)->GetNumMethods(), 2u);
}

TEST(V_MetaMaterial, RemovingAPoolItemRenumbersEveryPassThatUsesIt)
{
    V_MetaMaterial meta;
    meta.Initialize();
    meta.AddPass(0, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(meta.AddInvalidTexture(), i);
    ASSERT_NE(meta.GetTextureName(2), nullptr);
    EXPECT_EQ(*meta.GetTextureName(2), V_String(u"Invalid Texture"));
    V_MetaMaterialPass* first = meta.GetPass(0, 0, 0);
    V_MetaMaterialPass* second = meta.GetPass(0, 0, 1);
    // The samplers now hold 1, 2, 0, 1 in order. Removing texture 1 must clear the two that used
    // it, move 2 down to 1 and leave 0 alone, which gives -1, 1, 0, -1.
    first->SetTextureIndex(0, 1);
    first->SetTextureIndex(1, 2);
    second->SetTextureIndex(0, 0);
    second->SetTextureIndex(1, 1);

    EXPECT_FALSE(meta.RemoveTexture(3));
    EXPECT_TRUE(meta.RemoveTexture(1));
    EXPECT_EQ(meta.GetNumTextures(), 2u);
    EXPECT_EQ(TextureIndexes(meta), (std::vector<int32_t>{-1, 1, 0, -1}));

    // Constant colours: the stages' indices follow the same rule.
    EXPECT_EQ(meta.AddDefaultConstantColor(), 0);
    EXPECT_EQ(meta.AddConstantColor(V_Color(0xFF112233u), V_String(u"Teal")), 1);
    EXPECT_EQ(meta.GetConstantColor(0).GetPacked(), V_COLOR_BLACK.GetPacked());
    // An index outside the pool reads as packed 0, and setting one is refused.
    EXPECT_EQ(meta.GetConstantColor(5).GetPacked(), 0u);
    EXPECT_FALSE(meta.SetConstantColor(2, V_COLOR_BLACK));
    // Indices 1 and 0 become 0 and -1 when colour 0 goes: the later colour moves down, and the
    // user of the removed one is cleared.
    first->SetConstantColorIndex(0, 1);
    second->SetConstantColorIndex(1, 0);
    EXPECT_TRUE(meta.RemoveConstantColor(0));
    EXPECT_EQ(first->GetConstantColorIndex(0), 0);
    EXPECT_EQ(second->GetConstantColorIndex(1), -1);
    EXPECT_EQ(meta.GetConstantColor(0).GetPacked(), 0xFF112233u);

    // The only item goes too, and nothing keeps pointing at where it was.
    EXPECT_TRUE(meta.RemoveConstantColor(0));
    EXPECT_EQ(first->GetConstantColorIndex(0), -1);
    EXPECT_TRUE(meta.RemoveTexture(0));
    // The second texture has moved to index 0 by now, so the same call removes it too. The pool
    // ends empty, which it may, unlike the levels.
    EXPECT_TRUE(meta.RemoveTexture(0));
    EXPECT_EQ(meta.GetNumTextures(), 0u);
    EXPECT_EQ(TextureIndexes(meta), (std::vector<int32_t>{-1, -1, -1, -1}));
    EXPECT_FALSE(meta.RemoveTexture(0));
}

TEST(V_MetaMaterial, CopiesAreDeepAndEqualityIgnoresNames)
{
    V_MetaMaterial meta;
    meta.Initialize();
    meta.AddTexture(nullptr, V_String(u"Base"));
    meta.AddConstantColor(V_Color(0xFF00FF00u), V_String(u"Green"));
    meta.AddLOD();
    meta.GetPass(1, 0, 0)->SetColorOp(1, D3DTOP_ADD);
    meta.m_Power = 8.0f;

    V_MetaMaterial copy;
    copy = meta;
    EXPECT_TRUE(copy == meta);
    // The names are changed in the copy alone. The copy must still compare equal, and the original
    // must still have its own name.
    copy.SetTextureName(0, V_String(u"Other"));
    copy.SetConstantColorName(0, V_String(u"Other"));
    EXPECT_TRUE(copy == meta) << "names are not compared";
    EXPECT_EQ(*meta.GetTextureName(0), V_String(u"Base"));

    meta.GetPass(1, 0, 0)->SetColorOp(1, D3DTOP_SUBTRACT);
    EXPECT_FALSE(copy == meta);
    EXPECT_EQ(copy.GetPass(1, 0, 0)->GetColorOp(1), static_cast<DWORD>(D3DTOP_ADD));
    // Undoes the previous difference. Each check below starts from an equal pair, so a failure
    // points to the one thing just changed: a colour, the power or the number of passes.
    meta.GetPass(1, 0, 0)->SetColorOp(1, D3DTOP_ADD);
    ASSERT_TRUE(copy == meta);
    copy.SetConstantColor(0, V_COLOR_BLACK);
    EXPECT_FALSE(copy == meta);
    copy = meta;
    copy.m_Power = 9.0f;
    EXPECT_FALSE(copy == meta);
    copy = meta;
    copy.AddPass(0, 0);
    EXPECT_FALSE(copy == meta);

    meta.Clear();
    EXPECT_EQ(meta.GetNumLODs(), 0u);
    EXPECT_EQ(meta.GetNumTextures(), 0u);
    EXPECT_EQ(meta.m_Power, 0.0f);
}

TEST_F(RasterizerFixture, MetaMaterialSelectionKeepsToWhatTheDeviceCanRun)
{
    const uint32_t stages = V_Rasterizer::GetMaxTextureBlendStages();
    const uint32_t textures = V_Rasterizer::GetMaxSimultaneousTextures();
    ASSERT_GE(stages, 2u);
    // The test needs room in the material for one stage and one sampler more than the device has,
    // so the device's limits must lie below the format's.
    ASSERT_LT(stages, V_META_MATERIAL_MAX_STAGES);
    ASSERT_LT(textures, V_META_MATERIAL_MAX_SAMPLERS);

    V_MetaMaterial meta;
    meta.Initialize();
    meta.AddTexture(nullptr, V_String(u"t"));
    EXPECT_EQ(meta.AddMethod(0), 1);
    EXPECT_EQ(meta.AddPass(0, 1), 1);
    // Method 0: one stage too many. Method 1: its second pass uses the first sampler past the device's.
    V_MetaMaterialPass* tooManyStages = meta.GetPass(0, 0, 0);
    while (tooManyStages->GetNumStages() < stages + 1)
        tooManyStages->AddStage();
    V_MetaMaterialPass* tooHighSampler = meta.GetPass(0, 1, 1);
    while (tooHighSampler->GetNumSamplers() < textures + 1)
        tooHighSampler->AddSampler();
    // Sampler numbers start at 0, so the index equal to the device's texture count is the first
    // one too many. With 8 textures, samplers 0 to 7 are usable and 8 is not.
    tooHighSampler->SetTextureIndex(textures, 0);

    EXPECT_FALSE(meta.SelectMethod(0, 0));
    EXPECT_FALSE(meta.SelectMethod(0, 1));
    // A level is selected through its first method whose passes all fit. Both methods fail here,
    // so the level fails, and so does the search over the levels.
    EXPECT_FALSE(meta.SelectLOD(0));
    EXPECT_FALSE(meta.SelectFirstSupported());
    EXPECT_EQ(meta.GetNumSelectedPasses(), 0u);
    EXPECT_TRUE(meta.SelectPass(0, 1, 0)) << "the first pass of method 1 fits on its own";
    EXPECT_EQ(meta.GetNumSelectedPasses(), 1u);
    EXPECT_FALSE(meta.SelectPass(0, 1, 2));
    // A failed call must leave the earlier choice in place, so a caller can go on drawing with
    // what it had.
    EXPECT_FALSE(meta.SelectMethod(0, 0));
    ASSERT_EQ(meta.GetNumSelectedPasses(), 1u) << "a failed selection keeps the old one";
    EXPECT_EQ(meta.GetSelectedPasses()[0].Method, 1u);

    // The last sampler the device has is fine; a later level with a fitting method is found in order.
    tooHighSampler->SetTextureIndex(textures, -1);
    tooHighSampler->SetTextureIndex(textures - 1, 0);
    EXPECT_TRUE(meta.SelectLOD(0));
    ASSERT_EQ(meta.GetNumSelectedPasses(), 2u);
    EXPECT_EQ(meta.GetSelectedPasses()[1].Pass, 1u);
    // Makes method 1 of level 0 unusable again, so the search has to go on to level 1. There both
    // methods fit and the first one wins, with a single pass.
    tooHighSampler->SetTextureIndex(textures, 0);
    meta.AddLOD();
    meta.AddMethod(1);
    meta.GetPass(1, 0, 0)->SetTextureIndex(1, 0);
    EXPECT_TRUE(meta.SelectFirstSupported());
    ASSERT_EQ(meta.GetNumSelectedPasses(), 1u);
    EXPECT_EQ(meta.GetSelectedPasses()[0].LOD, 1u);
    EXPECT_EQ(meta.GetSelectedPasses()[0].Method, 0u);
}

using MetaMaterialApplyFixture = V_TextureTest::MaterialApplyFixture;

TEST_F(MetaMaterialApplyFixture, ANewPassWithAnEmptyPoolModulatesStageZeroAndBindsNothing)
{
    V_MetaMaterial meta;
    meta.Initialize();
    meta.m_Diffuse = V_ColorFloat(0.5f, 0.25f, 1.0f, 1.0f);
    // Apply sends the passes chosen by a selection, so one has to succeed first. A new pass stays
    // within any device that met the checks in the test above.
    ASSERT_TRUE(meta.SelectFirstSupported());
    meta.Apply();
    EXPECT_EQ(StageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(StageState(0, D3DTSS_ALPHAOP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(DeviceState(D3DRS_WRAP0), 0u);
    EXPECT_EQ(Sent(D3DRS_WRAP0), 1u);
    EXPECT_EQ(Sent(D3DRS_WRAP1), 0u) << "one record, one wrap";
    // The samplers of a new pass hold index -1, so no texture call is made at all.
    EXPECT_EQ(Calls(D3D9CALL_SetTexture), 0u);
    EXPECT_EQ(Calls(D3D9CALL_SetMaterial), 1u);
    D3DMATERIAL9 sent = {};
    m_pDevice->GetMaterial(&sent);
    EXPECT_EQ(sent.Diffuse.g, 0.25f);
    // Stage 0 sends its operations, six arguments, result and transform flags; stage 1 its two operations.
    EXPECT_EQ(Calls(D3D9CALL_SetTextureStageState), 10u + 2u);
}

TEST_F(MetaMaterialApplyFixture, TexturesAndStatesAreSentOnlyWhenTheyChange)
{
    const HVTEXTURE hTexture = V_TextureManager::LoadTexture(kTgaID);
    ASSERT_NE(hTexture, nullptr);
    V_MetaMaterial meta;
    meta.Initialize();
    meta.AddTexture(hTexture, V_String(u"three"));
    meta.AddConstantColor(V_Color(0x80402010u), V_String(u"c"));
    V_MetaMaterialPass* pass = meta.GetPass(0, 0, 0);
    pass->SetColorOp(1, D3DTOP_ADD);
    pass->SetTextureIndex(0, 0);
    pass->SetTextureIndex(1, 0);
    pass->SetConstantColorIndex(1, 0);
    pass->SetAddressU(1, D3DTADDRESS_CLAMP);
    pass->AddTexCoord();
    // Stage 1 takes its coordinates from record 1. The wrap value of that record goes to the wrap
    // state of the same number, which is why D3DRS_WRAP1 must read 3.
    pass->SetTexCoordIndex(1, 1);
    pass->SetWrap(1, 3);

    meta.ApplyPass(pass);
    // Both samplers use the same texture, yet each one is bound by its own call, because the state
    // is remembered for each sampler.
    EXPECT_EQ(Calls(D3D9CALL_SetTexture), 2u);
    EXPECT_EQ(StageState(1, D3DTSS_CONSTANT), 0x80402010u);
    EXPECT_EQ(StageState(1, D3DTSS_TEXCOORDINDEX), 1u);
    EXPECT_EQ(SamplerState(1, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP));
    EXPECT_EQ(DeviceState(D3DRS_WRAP1), 3u);

    m_pCalls->Reset();
    // The pass is unchanged, so the remembered state holds back the texture, stage, sampler and
    // render state calls.
    meta.ApplyPass(pass);
    EXPECT_EQ(Calls(D3D9CALL_SetTexture), 0u);
    EXPECT_EQ(Calls(D3D9CALL_SetTextureStageState), 0u);
    EXPECT_EQ(Calls(D3D9CALL_SetSamplerState), 0u);
    EXPECT_EQ(Calls(D3D9CALL_SetRenderState), 0u);
    // The one material call since the reset comes from the repeated pass above, so the material is
    // sent again even when nothing has changed. The null pass must not add a second.
    meta.ApplyPass(nullptr);
    EXPECT_EQ(Calls(D3D9CALL_SetMaterial), 1u) << "a null pass does nothing";
    // Gives back the reference that LoadTexture took at the start of the test.
    V_TextureManager::ReleaseTexture(hTexture);
}

TEST_F(MetaMaterialApplyFixture, ACubeMapTakesItsCoordinatesFromTheRecordsGeneration)
{
    const HVTEXTURE hCube = V_TextureManager::CreateCubeMap(8, D3DFMT_A8R8G8B8, false);
    ASSERT_NE(hCube, nullptr);
    struct Case
    {
        const char* name;
        DWORD generation;
        DWORD expected;
    };
    // With generation, the stage gets the mode combined with its record number, 1. Without it, the
    // stage gets 0 although it points at record 1.
    const Case cases[] = {
        {"reflection vectors", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | 1},
        {"no generation", 0, 0},
    };
    for (const Case& c : cases)
    {
        V_MetaMaterial meta;
        meta.Initialize();
        meta.AddTexture(hCube, V_String(u"cube"));
        V_MetaMaterialPass* pass = meta.GetPass(0, 0, 0);
        pass->AddTexCoord();
        pass->SetTextureIndex(0, 0);
        pass->SetTexCoordIndex(0, 1);
        pass->SetTexCoordGeneration(1, c.generation);
        // Forgets what was sent in the previous round, so that a state is not held back because it
        // matches a remembered value.
        V_Material::ResetStateCache();
        meta.ApplyPass(pass);
        EXPECT_EQ(StageState(0, D3DTSS_TEXCOORDINDEX), c.expected) << c.name;
    }
    V_TextureManager::ReleaseTexture(hCube);
}

TEST_F(RasterizerFixture, StartingTheManagerPutsTheStagesInAKnownStateAndLendsMetaMaterials)
{
    // The rasterizer's start-up ran the manager's: stage 0 ends the chain and every wrap is off.
    DWORD value = 0;
    // Read from the device itself, so the values must really have been sent and not just noted in
    // the state cache.
    m_pDevice->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_DISABLE));
    m_pDevice->GetTextureStageState(0, D3DTSS_ALPHAOP, &value);
    EXPECT_EQ(value, DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(DeviceState(D3DRS_WRAP7), 0u);

    const HVMETAMATERIAL hMeta = V_MetaMaterialManager::CreateMetaMaterial();
    ASSERT_NE(hMeta, nullptr);
    // The object is lent out already initialised, so its first pass can be used at once.
    V_MetaMaterial* meta = V_MetaMaterialManager::GetMetaMaterial(hMeta);
    ASSERT_NE(meta, nullptr);
    EXPECT_NE(meta->GetPass(0, 0, 0), nullptr);
    EXPECT_EQ(V_MetaMaterialManager::GetMetaMaterial(nullptr), nullptr);
    V_MetaMaterialManager::DestroyMetaMaterial(nullptr);
    V_MetaMaterialManager::DestroyMetaMaterial(hMeta);
    // The pointer still refers to storage owned by the pool, which is why it can be looked at
    // here. Other code must not use a meta material after giving it back.
    EXPECT_EQ(meta->GetNumLODs(), 0u) << "cleared on its way back";

    std::vector<HVMETAMATERIAL> handles;
    // Takes objects until none are left. The total equals the pool size only because the first one
    // was returned above; a lost slot would show up as one too few.
    for (HVMETAMATERIAL h = V_MetaMaterialManager::CreateMetaMaterial(); h != nullptr;
         h = V_MetaMaterialManager::CreateMetaMaterial())
        handles.push_back(h);
    EXPECT_EQ(handles.size(), V_MetaMaterialManager::kPoolSize);
    for (HVMETAMATERIAL h : handles)
        V_MetaMaterialManager::DestroyMetaMaterial(h);

    EXPECT_EQ(V_MetaMaterialManager::LoadMetaMaterial(u"/nonexistent/meta.mm"), nullptr);
    // The large term is 2048 * 128 = 262144 bytes, so the expected total is 262192. A change in
    // the size of an entry has to be followed here.
    EXPECT_EQ(V_MetaMaterialManager::GetMemorySize(), 8u + 40u + 2048u * (116u + 12u));
    // After Kill the pool is gone: creating returns null and the memory size drops to 0.
    V_MetaMaterialManager::Kill();
    EXPECT_EQ(V_MetaMaterialManager::CreateMetaMaterial(), nullptr);
    EXPECT_EQ(V_MetaMaterialManager::GetMemorySize(), 0u);
}

TEST_F(TextureFixture, MetaMaterialFileRoundTripsWithTexturesByIdentifier)
{
    V_MetaMaterial written;
    written.Initialize();
    written.AddTexture(V_TextureManager::LoadTexture(kTgaID), V_String(u"three"));
    written.AddTexture(V_TextureManager::LoadTexture(kDdsID), V_String(u"block"));
    written.AddConstantColor(V_Color(0xFF336699u), V_String(u"blue"));
    written.m_Specular = V_ColorFloat(0.1f, 0.2f, 0.3f, 0.4f);
    written.m_Power = 3.5f;
    written.m_AmbientSource = D3DMCS_COLOR1;
    V_MetaMaterialPass* pass = written.GetPass(0, 0, 0);
    pass->SetTextureIndex(0, 1);
    pass->SetTextureIndex(1, 0);
    pass->SetConstantColorIndex(1, 0);
    pass->SetMipMapLodBias(1, -0.75f);
    pass->SetSRGBTexture(0, true);
    pass->SetWrap(0, 5);

    const std::vector<uint8_t> bytes = Written(written);
    // A stored name takes 5 bytes plus two for each character, with one extra character at its
    // end: 17 for three, 17 for block and 15 for blue, 49 in all. With the 120 bytes before them
    // and the 241 of the single pass, the file has 410 bytes.
    const size_t names = (6 * 2 + 5) + (6 * 2 + 5) + (5 * 2 + 5);
    EXPECT_EQ(bytes.size(), 4u + 84u + 4u + 2u * 4u + 4u + 4u + 4u + 4u + 4u +
                                (4u + 2u * 48u + 4u + 2u * 56u + 4u + 8u + 1u + 12u) + names);
    // The pass ends with its reserved byte 0 and three words of -1.
    EXPECT_EQ(bytes[bytes.size() - 13], 0u);
    EXPECT_EQ(bytes.back(), 0xFFu);

    V_MetaMaterial read;
    ASSERT_TRUE(ReadBytes(read, bytes));
    EXPECT_TRUE(read == written);
    // Equality ignores names, so they need checks of their own.
    EXPECT_EQ(*read.GetTextureName(1), V_String(u"block"));
    EXPECT_EQ(*read.GetConstantColorName(0), V_String(u"blue"));
    // The file stores a texture by its identifier, and reading loads it again by that number, so
    // the identifier must survive the round trip.
    EXPECT_EQ(read.GetTextureResourceID(1), static_cast<int32_t>(kDdsID));
    EXPECT_EQ(read.GetNumSelectedPasses(), 0u) << "the selection is not stored";

    // Through a file on disk, and an empty slot written as -1 comes back empty.
    written.SetTexture(1, nullptr);
    const std::u16string path = m_Folder.Path(u"round.mm");
    ASSERT_TRUE(written.SaveToFile(path.c_str()));
    V_MetaMaterial fromDisk;
    ASSERT_TRUE(fromDisk.LoadFromFile(path.c_str()));
    EXPECT_EQ(fromDisk.GetTexture(1), nullptr);
    EXPECT_EQ(fromDisk.GetTextureResourceID(1), -1);
    EXPECT_TRUE(fromDisk == written);

    // Each of the three materials has its own references from its own loading, so each one has to
    // release them.
    for (V_MetaMaterial* meta : {&written, &read, &fromDisk})
        meta->ReleaseTextures();
}

TEST_F(TextureFixture, MetaMaterialFilesThatAreDamagedAreRefusedAndChangeNothing)
{
    V_MetaMaterial source;
    source.Initialize();
    source.AddTexture(V_TextureManager::LoadTexture(kTgaID), V_String(u"three"));
    source.AddDefaultConstantColor();
    source.AddLOD();
    const std::vector<uint8_t> bytes = Written(source);
    // Watched through the manager, so that a failed read which keeps a reference to the texture
    // shows up as a higher count.
    V_Texture* texture = V_TextureManager::GetTexture(source.GetTexture(0));
    ASSERT_NE(texture, nullptr);
    const uint32_t references = texture->GetRefCount();

    V_MetaMaterial kept;
    kept.Initialize();
    kept.m_Power = 42.0f;
    // A full copy of the target, compared after each refused read. A reader that fills the target
    // as it goes, instead of at the end, would fail on the later cuts.
    const V_MetaMaterial before = kept;

    // Every cut short of the end fails, and gives back the texture the cut file had loaded.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        // The cuts run from an empty file to one that lacks a single byte, so they also fall
        // inside the version word, the counts and the names.
        const std::vector<uint8_t> shortened(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(ReadBytes(kept, shortened)) << cut;
        EXPECT_TRUE(kept == before) << cut;
        EXPECT_EQ(texture->GetRefCount(), references) << cut;
    }

    // Another version is refused by the loaders.
    std::vector<uint8_t> version101 = bytes;
    // Changes the low byte of the version word, 100 to 101. The check goes through LoadFromFile
    // because ReadBytes tests the version itself and would hide the loader's own check.
    version101[0] = 101;
    const std::u16string path = m_Folder.Path(u"v101.mm");
    ASSERT_TRUE(LittleEndianBuffer::WriteFile(path.c_str(), version101));
    EXPECT_FALSE(kept.LoadFromFile(path.c_str()));
    EXPECT_TRUE(kept == before);

    // Arrays past what the state cache holds.
    struct Case
    {
        const char* name;
        uint32_t stages;
        uint32_t samplers;
        uint32_t records;
        bool accepted;
    };
    // Each refused case is one past a single limit with the other two well within theirs, so each
    // limit is tested on its own.
    const Case cases[] = {
        {"at the limits", 16, 16, 8, true},
        {"17 stages", 17, 2, 1, false},
        {"17 samplers", 2, 17, 1, false},
        {"9 records", 2, 2, 9, false},
    };
    for (const Case& c : cases)
    {
        V_MetaMaterial large;
        large.Initialize();
        V_MetaMaterialPass* pass = large.GetPass(0, 0, 0);
        const std::vector<V_MetaMaterialStage> stages(c.stages, V_MetaMaterialPass::DefaultStage(false));
        const std::vector<V_MetaMaterialSampler> samplers(c.samplers, V_MetaMaterialPass::DefaultSampler());
        const std::vector<V_MetaMaterialTexCoord> records(c.records, V_MetaMaterialTexCoord{0, 0});
        // The arrays are set whole because the add calls stop at the limits and could not build
        // the oversized cases. Writing accepts them, so the refusal has to come from the reader.
        pass->SetStages(stages.data(), c.stages);
        pass->SetSamplers(samplers.data(), c.samplers);
        pass->SetTexCoords(records.data(), c.records);
        V_MetaMaterial read;
        EXPECT_EQ(ReadBytes(read, Written(large)), c.accepted) << c.name;
        if (c.accepted)
            EXPECT_TRUE(read == large) << c.name;
    }

    // A count far past the bytes present allocates nothing and fails.
    std::vector<uint8_t> huge = bytes;
    // The four bytes at 88 are the texture count, after the 4-byte version and 84 bytes of
    // material values. They become 0x7FFFFFFF, more than two thousand million entries.
    huge[88] = 0xFF;
    huge[89] = 0xFF;
    huge[90] = 0xFF;
    huge[91] = 0x7F;
    EXPECT_FALSE(ReadBytes(kept, huge));

    // A name longer than any string, with the bytes for it present, fails quietly.
    std::vector<uint8_t> longName(bytes.begin(), bytes.begin() + 92);
    // Keeps the first 92 bytes and changes the texture count, their last word, to one, so the
    // bytes added next are read as a single texture entry.
    longName[88] = 1;
    longName[89] = longName[90] = longName[91] = 0;
    // Identifier -1, a zero byte, then the length 0x1388 = 5000. At two bytes for each character
    // that needs exactly the 10000 bytes appended below, so the refusal cannot come from running
    // out of data.
    const uint8_t head[] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0x88, 0x13, 0, 0};
    longName.insert(longName.end(), std::begin(head), std::end(head));
    longName.resize(longName.size() + 10000, 'a');
    EXPECT_FALSE(ReadBytes(kept, longName));
    EXPECT_TRUE(kept == before);
    source.ReleaseTextures();
}

TEST_F(TextureFixture, SharedMetaMaterialsAreCopiedIntoThePool)
{
    V_MetaMaterial source;
    source.Initialize();
    source.AddTexture(nullptr, V_String(u"none"));
    source.m_Power = 5.0f;
    const std::vector<uint8_t> bytes = Written(source);
    ArkWriter archive;
    // The only file in the archive, so it has index 0. The same entry is reached by that index
    // below and later by its path.
    archive.AddFile(u"Meta\\m0.mm", Bytes(bytes), false);
    const std::u16string path = m_Folder.Path(u"Meta.Ark");
    ASSERT_TRUE(archive.Write(path.c_str()));
    const V_ArkHandle hArchive = V_File::OpenArchive(path.c_str(), false, false);
    ASSERT_NE(hArchive, nullptr);

    V_MetaMaterialResourceManager::Initialize(1, 2, V_File::GetArchive(hArchive));
    const HVMETAMATERIALRESOURCE hResource = V_MetaMaterialResourceManager::Acquire(0);
    ASSERT_NE(hResource, nullptr);
    const HVMETAMATERIAL hMeta = V_MetaMaterialManager::CreateMetaMaterialFromResource(hResource);
    ASSERT_NE(hMeta, nullptr);
    // The lent object must equal the material the archive was built from, so the shared one has
    // been copied into it in full.
    EXPECT_TRUE(*V_MetaMaterialManager::GetMetaMaterial(hMeta) == source);
    EXPECT_EQ(V_MetaMaterialManager::CreateMetaMaterialFromResource(nullptr), nullptr);

    V_MetaMaterial fromArchive;
    EXPECT_TRUE(fromArchive.LoadFromArchive(0, hArchive));
    EXPECT_TRUE(fromArchive == source);
    // The archive has a single entry, so index 7 must fail instead of reading something else.
    EXPECT_FALSE(fromArchive.LoadFromArchive(7, hArchive));
    const HVMETAMATERIAL hLoaded = V_MetaMaterialManager::LoadMetaMaterial(u"Meta\\m0.mm", hArchive);
    ASSERT_NE(hLoaded, nullptr);
    EXPECT_EQ(V_MetaMaterialManager::GetMetaMaterial(hLoaded)->m_Power, 5.0f);

    // The order matters: the lent objects go back first, then the shared resource, then its
    // manager. The archive is closed last because the resource manager was started on it.
    V_MetaMaterialManager::DestroyMetaMaterial(hMeta);
    V_MetaMaterialManager::DestroyMetaMaterial(hLoaded);
    V_MetaMaterialResourceManager::Release(hResource);
    V_MetaMaterialResourceManager::Kill();
    V_File::CloseArchive(hArchive);
}
