// Reads arbitrary bytes as a TGA file, as a DDS file and as an image handed to the utility library's texture
// creation, on a headless device started once. No input may crash, read out of range or raise an assertion; a
// texture that loads is released again.

#include "FuzzHeadlessRasterizer.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "d3d9/D3DX9.h"

#include <cstdint>
#include <cstdlib>

namespace
{
bool Start()
{
    // A file the utility library cannot decode is reported by the texture loader's own error box, by design.
    FuzzExpectedReportCaption() = u"V_Texture Error";
    FuzzStartHeadlessRasterizer();
    V_TextureManager::Init(4, 0, nullptr);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = Start();
    (void)started;
    if (size == 0 || size > (1u << 20))
        return 0;
    const uint8_t reader = data[0] % 3;
    const uint8_t* bytes = data + 1;
    const uint32_t count = static_cast<uint32_t>(size - 1);
    if (reader == 2)
    {
        IDirect3DTexture9* texture = nullptr;
        if (SUCCEEDED(D3DXCreateTextureFromFileInMemory(V_Rasterizer::GetDirect3DDevice(), bytes, count, &texture)))
            texture->Release();
        return 0;
    }
    V_File file;
    file.OpenMemoryBytes(bytes, count, reader == 0 ? u"fuzz.tga" : u"fuzz.dds");
    const HVTEXTURE hTexture = reader == 0 ? V_TextureManager::LoadTGA(file) : V_TextureManager::LoadDDS(file);
    V_TextureManager::ReleaseTexture(hTexture);
    return 0;
}
