// Reads arbitrary bytes as effect source through the effect format's reader, with an include handler that hands
// out one small file for every name. No input may crash, read out of range or hang; a refusal is a message.

#include "d3d9/D3DX9EffectSource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
class OneFileInclude : public ID3DXInclude
{
public:
    HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR pFileName, LPCVOID, LPCVOID* ppData, UINT* pBytes) override
    {
        if (pFileName == nullptr || ppData == nullptr || pBytes == nullptr || pFileName[0] == 'x')
            return E_FAIL;
        static const std::string kText = "float4x4 Shared : WorldViewProjection;\nstruct S { float A : Time; };\n";
        *ppData = kText.data();
        *pBytes = static_cast<UINT>(kText.size());
        ++m_Open;
        return S_OK;
    }
    HRESULT Close(LPCVOID) override
    {
        --m_Open;
        return S_OK;
    }
    int m_Open = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    OneFileInclude include;
    D3DX9EffectSource::Description description;
    std::string error;
    const bool parsed =
        D3DX9EffectSource::Parse(reinterpret_cast<const char*>(data), size, &include, description, error);
    // Every include opened is closed again, and a refusal always says why.
    if (include.m_Open != 0 || (!parsed && error.empty()))
        std::abort();
    // What parsed refers only to what it declared.
    for (const D3DX9EffectSource::Technique& technique : description.techniques)
        for (const D3DX9EffectSource::Pass& pass : technique.passes)
            if (pass.vertexShader >= static_cast<int>(description.shaders.size()) ||
                pass.pixelShader >= static_cast<int>(description.shaders.size()))
                std::abort();
    return 0;
}
