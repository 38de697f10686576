// Reads arbitrary bytes as a material file ("MATL", versions 1 to 5) from memory, on a headless device started once.
// No input may crash, read out of range or raise a report. A material that reads is written again, and that file
// reads back to the same bytes; then a triangle is drawn with it. Its stage states go to the device as the file has
// them, so every new set asks the device for another program: the device's cache of them must stay bounded however
// many sets the inputs bring. A chain of stages longer than the device's is cut when the material is read, so every
// material that reads draws without a report.

#include "FuzzHeadlessRasterizer.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/files/V_File.h"
#include "d3d9/D3D9.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
struct TriangleVertex
{
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};
constexpr DWORD kTriangleFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The device's one triangle, made once.
IDirect3DVertexBuffer9* Triangle()
{
    static IDirect3DVertexBuffer9* s_pTriangle = []
    {
        FuzzStartHeadlessRasterizer();
        IDirect3DVertexBuffer9* pBuffer = nullptr;
        const TriangleVertex corners[3] = {
            {0, 0, 0.5f, 1, 0xFFFF0000u, 0, 0}, {2, 0, 0.5f, 1, 0xFF00FF00u, 1, 0}, {0, 2, 0.5f, 1, 0xFF0000FFu, 0, 1}};
        void* pLocked = nullptr;
        if (V_Rasterizer::GetDirect3DDevice()->CreateVertexBuffer(sizeof(corners), 0, kTriangleFVF, D3DPOOL_MANAGED,
                                                                  &pBuffer, nullptr) != D3D_OK ||
            pBuffer->Lock(0, 0, &pLocked, 0) != D3D_OK)
            std::abort();
        std::memcpy(pLocked, corners, sizeof(corners));
        pBuffer->Unlock();
        return pBuffer;
    }();
    return s_pTriangle;
}

std::vector<uint8_t> Written(const V_Material& material)
{
    V_File file;
    uint32_t size = 0;
    if (!file.OpenMemoryForWrite(u"fuzz.out") || !material.Write(file) || !file.GetSize(size))
        std::abort();
    return std::vector<uint8_t>(file.GetMemoryData(), file.GetMemoryData() + size);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IDirect3DVertexBuffer9* pTriangle = Triangle();
    if (size > (1u << 16))
        return 0;
    V_Material material;
    V_File file;
    if (!file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"fuzz.mat") || !material.Read(file))
        return 0;
    const std::vector<uint8_t> written = Written(material);
    V_Material again;
    V_File back;
    if (!back.OpenMemoryBytes(written.data(), static_cast<uint32_t>(written.size()), u"fuzz.out") ||
        !again.Read(back) || Written(again) != written)
        std::abort();
    IDirect3DDevice9* pDevice = V_Rasterizer::GetDirect3DDevice();
    if (!V_Rasterizer::BeginScene())
        std::abort();
    V_Rasterizer::SetMaterial(material);
    pDevice->SetFVF(kTriangleFVF);
    pDevice->SetStreamSource(0, pTriangle, 0, sizeof(TriangleVertex));
    pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    V_Rasterizer::EndScene();
    return 0;
}
