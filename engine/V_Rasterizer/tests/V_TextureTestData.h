#pragma once
// A started rasterizer with a texture manager over an archive written for the test, and the texture files its
// tests read: the archive's entries are the images the tests name by resource identifier.

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_RasterizerTestDevice.h"
#include "Win32TestFolder.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "sampledata/textures/TextureFileWriter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace V_TextureTest
{
// A 3 × 2 24-bit image: the file's first row (the image's bottom) is 1..9, its second 11..19.
inline TgaFile ThreeByTwo()
{
    TgaFile tga;
    tga.m_Width = 3;
    tga.m_Height = 2;
    tga.m_Bits = 24;
    tga.m_Body = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    return tga;
}

// A DXT1 image whose level bytes count up from the given start, each level's blocks after the last.
inline DdsFile Dxt1(uint32_t width, uint32_t height, uint32_t levels, uint32_t faces = 1)
{
    DdsFile dds;
    dds.m_Width = width;
    dds.m_Height = height;
    dds.m_MipMapCount = levels;
    dds.m_FourCC = DdsFile::FourCC('D', 'X', 'T', '1');
    dds.m_Caps2 = faces == 6 ? DdsFile::kCubeMapCaps2 : 0;
    uint32_t bytes = 0;
    for (uint32_t level = 0; level < levels; ++level)
    {
        const uint32_t w = std::max(1u, width >> level);
        const uint32_t h = std::max(1u, height >> level);
        bytes += std::max(1u, (w + 3) / 4) * std::max(1u, (h + 3) / 4) * 8;
    }
    for (uint32_t i = 0; i < bytes * faces; ++i)
        dds.m_Data.push_back(static_cast<uint8_t>(i * 3 + 1));
    return dds;
}

class TextureFixture : public V_RasterizerTest::RasterizerFixture
{
protected:
    // Entries of the test archive, by resource identifier.
    static constexpr uint32_t kTgaID = 0;
    static constexpr uint32_t kDdsID = 1;
    static constexpr uint32_t kMaterialID = 0;

    void SetUp() override
    {
        RasterizerFixture::SetUp();
        ArkWriter textures;
        textures.AddFile(u"Textures\\three.tga", Bytes(ThreeByTwo().Build()), false);
        textures.AddFile(u"Textures\\block.dds", Bytes(Dxt1(4, 4, 3).Build()), true);
        const std::u16string path = m_Folder.Path(u"Textures.Ark");
        ASSERT_TRUE(textures.Write(path.c_str()));
        m_hTextures = V_File::OpenArchive(path.c_str(), false, false);
        ASSERT_NE(m_hTextures, nullptr);
        ASSERT_TRUE(V_TextureManager::Init(kPoolSize, 8, m_hTextures));
    }

    void TearDown() override
    {
        V_MaterialResourceManager::Kill();
        V_TextureManager::Kill();
        if (m_hMaterials != nullptr)
            V_File::CloseArchive(m_hMaterials);
        V_File::CloseArchive(m_hTextures);
        RasterizerFixture::TearDown();
    }

    // The materials archive holding the given material files, and the shared material resources over it.
    void OpenMaterials(const std::vector<std::vector<uint8_t>>& files)
    {
        ArkWriter materials;
        for (size_t i = 0; i < files.size(); ++i)
            materials.AddFile(u"Materials\\m" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".mat",
                              Bytes(files[i]), false);
        const std::u16string path = m_Folder.Path(u"Materials.Ark");
        ASSERT_TRUE(materials.Write(path.c_str()));
        m_hMaterials = V_File::OpenArchive(path.c_str(), false, false);
        ASSERT_NE(m_hMaterials, nullptr);
        V_MaterialResourceManager::Initialize(static_cast<uint32_t>(files.size()), 4, V_File::GetArchive(m_hMaterials));
    }

    // Writes a file into the test folder and opens it for reading.
    bool OpenFile(V_File& file, const std::u16string& name, const std::vector<uint8_t>& bytes)
    {
        const std::u16string path = m_Folder.Path(name);
        return LittleEndianBuffer::WriteFile(path.c_str(), bytes) && file.OpenForRead(path.c_str());
    }

    static std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    static constexpr uint32_t kPoolSize = 6;
    Win32TestFolder m_Folder;
    V_ArkHandle m_hTextures = nullptr;
    V_ArkHandle m_hMaterials = nullptr;
};
} // namespace V_TextureTest
