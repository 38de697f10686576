/*
 * Checks the pools behind V_TextureManager, V_MaterialManager and V_MaterialResourceManager: who
 * holds a handle, how many slots are in use and when a slot comes back. Each test starts from the
 * fixture's six-slot texture pool over a two-entry archive, so the use counts can be compared with
 * exact numbers. Shared loads are counted by reference, so tests pair each successful load or
 * acquire with a release and then look at the count or at FindTexture. Materials join in by naming
 * textures, which ties the lifetime of one pool's elements to the other's.
 */
#include "V_TextureTestData.h"

#include <gtest/gtest.h>

using V_TextureTest::TextureFixture;

namespace
{
// A version 5 material file whose samplers 0 and 9 name the test archive's two textures.
std::vector<uint8_t> MaterialNamingBothTextures(const Win32TestFolder& folder)
{
    // The default material is written through the engine's own writer and only then patched as
    // bytes, so the rest of the record stays exactly as V_Material::Write lays it out.
    V_Material material;
    material.Initialize();
    const std::u16string path = folder.Path(u"named.mat");
    V_File file;
    EXPECT_TRUE(file.OpenForWrite(path.c_str()));
    EXPECT_TRUE(material.Write(file));
    // The file has to be closed before its size is asked for and it is read back by path.
    file.Close();
    std::vector<uint8_t> bytes(V_File::GetFileSize(path.c_str()));
    V_File::ReadWholeFile(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Sampler records start 1,300 bytes into the record, after the twelve-byte header.
    const auto put = [&bytes](uint32_t at, uint32_t value)
    {
        // Stores the value lowest byte first: 1 becomes the bytes 1, 0, 0, 0.
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<uint32_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    // Sampler 0's identifier is at byte 1,312. Records are 56 bytes apart, so sampler 9's is at
    // 1,312 + 504 = 1,816.
    put(12 + 1300, 0);
    put(12 + 1300 + 9 * 56, 1);
    return bytes;
}
} // namespace

TEST_F(TextureFixture, TextureLoadedTwiceIsSharedAndFreedAtItsLastRelease)
{
    // Both loads give one handle and raise its count to 2. The first release leaves 1, so the
    // texture can still be found; the second leaves 0, which frees the slot and removes the
    // identifier from the lookup.
    HVTEXTURE hFirst = V_TextureManager::LoadTexture(kTgaID);
    HVTEXTURE hSecond = V_TextureManager::LoadTexture(kTgaID);
    ASSERT_NE(hFirst, nullptr);
    EXPECT_EQ(hFirst, hSecond);
    EXPECT_EQ(V_TextureManager::FindTexture(kTgaID), hFirst);
    EXPECT_EQ(V_TextureManager::GetTexture(hFirst)->GetRefCount(), 2u);
    V_TextureManager::ReleaseTexture(hFirst);
    EXPECT_EQ(V_TextureManager::FindTexture(kTgaID), hFirst);
    V_TextureManager::ReleaseTexture(hSecond);
    EXPECT_EQ(V_TextureManager::FindTexture(kTgaID), nullptr);
    EXPECT_EQ(V_TextureManager::GetNumUsed(), 0u);

    HVTEXTURE hBlocks = V_TextureManager::LoadTexture(kDdsID);
    ASSERT_NE(hBlocks, nullptr);
    EXPECT_EQ(V_TextureManager::GetTexture(hBlocks)->GetFormat(), D3DFMT_DXT1);
    V_TextureManager::ReleaseTexture(hBlocks);
}

TEST_F(TextureFixture, AHandleReleasedAfterTheManagerStoppedTouchesNothing)
{
    // A holder that outlives the manager (a document after the view stopped the engine) still gives its handle back.
    HVTEXTURE hTexture = V_TextureManager::LoadTexture(kTgaID);
    ASSERT_NE(hTexture, nullptr);
    // The fixture's TearDown calls Kill once more after this, so stopping a manager that is
    // already stopped has to be harmless too.
    V_TextureManager::Kill();
    V_TextureManager::ReleaseTexture(hTexture);
    EXPECT_EQ(V_TextureManager::GetNumUsed(), 0u);
}

TEST_F(TextureFixture, IdentifierMinusOneAndMissingEntriesLoadNothing)
{
    EXPECT_EQ(V_TextureManager::LoadTexture(0xFFFFFFFF), nullptr);
    // The archive has entries 0 and 1 only, so 7 is past its end. Neither failed load may keep a
    // pool slot.
    EXPECT_EQ(V_TextureManager::LoadTexture(7), nullptr);
    EXPECT_EQ(V_TextureManager::GetNumUsed(), 0u);
}

TEST_F(TextureFixture, FullPoolCreatesNothingMore)
{
    std::vector<HVTEXTURE> handles;
    for (uint32_t i = 0; i < kPoolSize; ++i)
        handles.push_back(V_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, false, 1));
    for (HVTEXTURE handle : handles)
        EXPECT_NE(handle, nullptr);
    // All six slots are taken, so the seventh request gets null instead of a larger pool or a
    // reused slot.
    EXPECT_EQ(V_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, false, 1), nullptr);
    for (HVTEXTURE handle : handles)
        V_TextureManager::ReleaseTexture(handle);
}

TEST_F(TextureFixture, ScratchBufferGrowsOnlyWhereItMustAndIsCappedAt4096)
{
    // Drops whatever an earlier user left, because the first expected size holds only when the
    // buffer starts out empty.
    V_TextureManager::FreeScratchBuffer();
    const struct
    {
        // The steps run in order on one buffer. 5000 is cut to 4096; 100 × 100 does not fit a
        // height of 10, so the buffer is replaced at exactly the size asked for and its width
        // falls to 100; 50 × 50 and 0 × 0 fit already and change nothing.
        uint32_t width, height, expectedWidth, expectedHeight;
    } steps[] = {{5000, 10, 4096, 10}, {100, 100, 100, 100}, {50, 50, 100, 100}, {0, 0, 100, 100}};
    for (const auto& step : steps)
    {
        V_TextureManager::EnsureScratchBuffer(step.width, step.height);
        uint32_t width = 0;
        uint32_t height = 0;
        V_TextureManager::GetScratchBufferSize(width, height);
        EXPECT_EQ(width, step.expectedWidth) << step.width;
        EXPECT_EQ(height, step.expectedHeight) << step.height;
    }
}

TEST_F(TextureFixture, ReleasingABoundTextureUnbindsItFromEveryStage)
{
    HVTEXTURE hTexture = V_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, false, 1);
    HVTEXTURE hOther = V_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, false, 1);
    V_Material material;
    // One texture sits on stages 0 and 3, the other on stage 1, and stage 2 has none. This shows
    // that the release searches past the first match and leaves other textures bound.
    material.SetTexture(0, hTexture);
    material.SetTexture(3, hTexture);
    material.SetTexture(1, hOther);
    for (uint32_t stage = 0; stage < 4; ++stage)
        material.SetAsCurrentMaterialTextureOnly(stage);
    V_TextureManager::ReleaseTexture(hTexture);
    for (DWORD stage = 0; stage < 4; ++stage)
    {
        IDirect3DBaseTexture9* bound = nullptr;
        ASSERT_EQ(m_pDevice->GetTexture(stage, &bound), D3D_OK);
        EXPECT_EQ(bound != nullptr, stage == 1) << stage;
        // The device's GetTexture adds a reference to what it returns, which has to be given back
        // or the texture would outlive its release.
        if (bound != nullptr)
            bound->Release();
    }
    V_TextureManager::ReleaseTexture(hOther);
}

TEST_F(TextureFixture, SharedMaterialTakesAndGivesBackTheTexturesItNames)
{
    // The archive has a single material, identifier 0, so acquiring 1 must fail.
    OpenMaterials({MaterialNamingBothTextures(m_Folder)});
    EXPECT_EQ(V_MaterialResourceManager::Acquire(1), nullptr);
    HVMATERIALRESOURCE hFirst = V_MaterialResourceManager::Acquire(kMaterialID);
    HVMATERIALRESOURCE hSecond = V_MaterialResourceManager::Acquire(kMaterialID);
    ASSERT_NE(hFirst, nullptr);
    EXPECT_EQ(hFirst, hSecond);
    const V_Material& material = V_MaterialResourceManager::GetElement(hFirst)->GetMaterial();
    // Sampler 9 keeps its texture through the file.
    EXPECT_EQ(material.GetTexture(9), V_TextureManager::FindTexture(kDdsID));
    EXPECT_EQ(material.GetTextureResourceID(0), static_cast<int32_t>(kTgaID));
    // Two acquires of the resource still take each texture only once: the textures belong to the
    // shared resource, not to its holders.
    EXPECT_EQ(V_TextureManager::GetNumUsed(), 2u);

    // The copy is a pool material of its own that compares equal to the shared one. Destroying it
    // must leave the textures the resource still holds.
    HVMATERIAL hCopy = V_MaterialManager::CreateMaterialFromResource(hFirst);
    ASSERT_NE(hCopy, nullptr);
    EXPECT_TRUE(*V_MaterialManager::GetMaterial(hCopy) == material);
    V_MaterialManager::DestroyMaterial(hCopy);

    // The first release only lowers the resource's count, so both textures stay in use. The last
    // one frees the resource and, through it, the two textures.
    V_MaterialResourceManager::Release(hFirst);
    EXPECT_EQ(V_TextureManager::GetNumUsed(), 2u);
    V_MaterialResourceManager::Release(hSecond);
    EXPECT_EQ(V_TextureManager::GetNumUsed(), 0u);
    EXPECT_EQ(V_MaterialResourceManager::GetNumUsed(), 0u);
}

TEST_F(TextureFixture, MaterialPoolHandsOutInitialisedMaterialsAndTakesThemBackAtDefaults)
{
    // Destroying a null handle is accepted and does nothing.
    V_MaterialManager::DestroyMaterial(nullptr);
    HVMATERIAL hMaterial = V_MaterialManager::CreateMaterial();
    V_Material* material = V_MaterialManager::GetMaterial(hMaterial);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->m_Stages[0].ColorOp, DWORD(D3DTOP_MODULATE));
    // Power is moved off its default so that the reset can be seen. The same pointer is read again
    // after the destroy to see what the pool element was left with: stage 0 goes from modulate,
    // its state when handed out, to disabled.
    material->m_Power = 40.0f;
    V_MaterialManager::DestroyMaterial(hMaterial);
    EXPECT_EQ(material->m_Power, 0.0f);
    EXPECT_EQ(material->m_Stages[0].ColorOp, DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(V_MaterialManager::GetMaterial(nullptr), nullptr);
    EXPECT_EQ(V_MaterialManager::LoadMaterial(m_Folder.Path(u"missing.mat").c_str()), nullptr);
}

TEST_F(TextureFixture, MemorySizesCountTheObjectsAndTheScratchBuffer)
{
    // The size is compared with a starting value, because the pool's objects and any scratch
    // buffer are already counted in it.
    const uint32_t before = V_TextureManager::GetMemorySize();
    HVTEXTURE hTexture = V_TextureManager::LoadTexture(kTgaID);
    ASSERT_NE(hTexture, nullptr);
    // The load counts the eighteen bytes of pixels it read.
    EXPECT_EQ(V_TextureManager::GetMemorySize(), before + 18);
    V_TextureManager::ReleaseTexture(hTexture);
    EXPECT_EQ(V_TextureManager::GetMemorySize(), before);
    // A lower bound only: the material pool must report more than 2,000 bytes for each of its
    // slots.
    EXPECT_GT(V_MaterialManager::GetMemorySize(), V_MaterialManager::kPoolSize * 2000u);
}
