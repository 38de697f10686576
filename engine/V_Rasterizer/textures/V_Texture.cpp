/*
 * Holds the Direct3D 9 objects behind one texture: a 2D texture, a cube map or a depth buffer. The
 * 2D and cube creations end in FinishCreation, which reads the description back and either counts
 * the memory or undoes the work. A dynamic texture is a pair, a system memory copy for the program
 * and a default pool copy for drawing, and UpdateDynamic carries the first to the second. Around a
 * device reset ReleaseDefaultPoolBuffer comes first and RecreateBuffer after it; the rebuilt
 * objects have their size and format but not their former contents.
 */
#include "V_Rasterizer/textures/V_Texture.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/textures/V_TextureDDS.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Rasterizer/textures/V_TextureTGA.h"
#include "V_Standard/files/V_Ark.h"
#include "V_Standard/system/V_Assert.h"
#include "d3d9/D3DX9.h"

#include <algorithm>

namespace
{
// Shared by all textures. It holds the bytes that were reported, not what the device really uses:
// Create, for one, reports 0.
uint32_t s_MemoryTotal = 0;

// The formats a texture may have; any other is refused when its description is read.
const D3DFORMAT kSupportedFormats[] = {
    D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8,    D3DFMT_X8R8G8B8,    D3DFMT_R5G6B5,       D3DFMT_X1R5G5B5,      D3DFMT_A1R5G5B5,
    D3DFMT_A4R4G4B4, D3DFMT_R3G3B2,      D3DFMT_A8,          D3DFMT_A8R3G3B2,     D3DFMT_X4R4G4B4,      D3DFMT_A2B10G10R10,
    D3DFMT_G16R16,   D3DFMT_A8P8,        D3DFMT_P8,          D3DFMT_L8,           D3DFMT_A8L8,          D3DFMT_A4L4,
    D3DFMT_V8U8,     D3DFMT_L6V5U5,      D3DFMT_X8L8V8U8,    D3DFMT_Q8W8V8U8,     D3DFMT_V16U16,        D3DFMT_A2W10V10U10,
    D3DFMT_L16,      D3DFMT_A16B16G16R16F, D3DFMT_R32F,      D3DFMT_A32B32G32R32F, D3DFMT_DXT1,         D3DFMT_DXT2,
    D3DFMT_DXT3,     D3DFMT_DXT4,        D3DFMT_DXT5,
};

bool IsSupportedFormat(D3DFORMAT format)
{
    for (D3DFORMAT supported : kSupportedFormats)
    {
        if (supported == format)
            return true;
    }
    return false;
}

bool Is32Bit(uint32_t format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// Six faces of four or two bytes a texel; other formats count nothing.
uint32_t CubeMapBytes(uint32_t edge, D3DFORMAT format)
{
    // An edge of 256 gives 256 x 256 x 24 = 1,572,864 bytes at 32 bits a texel and half that for
    // R5G6B5. Only the top level counts, however many levels there are.
    return Is32Bit(format) ? edge * edge * 24 : (format == D3DFMT_R5G6B5 ? edge * edge * 12 : 0);
}

// Clearing the pointer lets a release run again without harm, and lets RecreateBuffer read null as
// "nothing held".
template <typename T> void ReleaseObject(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// The extension after the last point of a name, compared without regard to case.
bool HasExtension(const V_PathName& name, const char16_t* extension)
{
    V_String found;
    name.GetExtension(found);
    V_String wanted;
    wanted = extension;
    return name.HasExtension() && found.Compare(wanted, false) == 0;
}

// The old extension goes first, so "a.dds" becomes "a.tga" and not "a.dds.tga".
void ReplaceExtension(V_PathName& path, const char16_t* extension)
{
    path.RemoveExtension();
    V_String text;
    text = extension;
    path.AddExtension(text);
}
} // namespace

V_Texture::V_Texture()
{
    Reset();
}

V_Texture::~V_Texture()
{
    ReleaseBuffer();
}

// Only overwrites fields. The pointers are cleared without being released, so a texture that holds
// objects must go through ReleaseDeviceObjects first, as FailCreation does.
void V_Texture::Reset()
{
    V_Resource::Reset();
    m_Type = V_TEXTURE_TYPE_NONE;
    m_Width = m_Height = 0;
    m_Format = 0;
    m_ZBufferFormat = D3DFMT_D16;
    m_IsRenderTarget = m_IsDynamic = false;
    // Minus one stands for "no level locked", because 0 is a real level.
    m_LockedLevel = -1;
    m_MemorySize = 0;
    m_pDirect3DTexture = m_pDynamicTexture = nullptr;
    m_pDirect3DCubeMap = m_pDynamicCubeMap = nullptr;
    m_pZBuffer = nullptr;
    m_FileName.Clear();
}

// The rasterizer is told to forget this texture as a target before its objects go. Size, format,
// type and memory size stay, since RecreateBuffer rebuilds from them. The total is left alone when
// countMemory is false: FailCreation has nothing counted to take off, and after a reset
// RecreateBuffer does the subtraction.
void V_Texture::ReleaseDeviceObjects(bool countMemory)
{
    V_Rasterizer::ForgetTextureTarget(this);
    if (countMemory)
        SubtractFromMemoryTotal(m_MemorySize);
    ReleaseObject(m_pDirect3DTexture);
    ReleaseObject(m_pDynamicTexture);
    ReleaseObject(m_pDirect3DCubeMap);
    ReleaseObject(m_pDynamicCubeMap);
    ReleaseObject(m_pZBuffer);
    m_LockedLevel = -1;
}

void V_Texture::ReleaseBuffer()
{
    ReleaseDeviceObjects(true);
}

// Undoes a creation that got part of the way. FinishCreation adds to the memory total only after
// success, so there is nothing to subtract here.
void V_Texture::FailCreation()
{
    ReleaseDeviceObjects(false);
    // A texture rebuilt after a reset keeps its identity and references.
    const uint32_t resourceID = m_ResourceID;
    const uint32_t references = m_RefCount;
    Reset();
    m_ResourceID = resourceID;
    m_RefCount = references;
}

uint32_t V_Texture::GetMemoryTotal()
{
    return s_MemoryTotal;
}

void V_Texture::AddToMemoryTotal(uint32_t bytes)
{
    s_MemoryTotal += bytes;
}

void V_Texture::SubtractFromMemoryTotal(uint32_t bytes)
{
    // The amount is capped at the total, so taking 100 from 60 leaves 0 instead of wrapping round
    // to about four billion.
    s_MemoryTotal -= std::min(bytes, s_MemoryTotal);
}

// Takes size and format from the device's description of the top level, not from the arguments of
// the creation. For a dynamic texture it asks the system memory half, which was made with the same
// size and format. A depth buffer cannot pass through here, because one of the two texture
// pointers must be set.
bool V_Texture::ReadDescription()
{
    V_ASSERT(m_pDirect3DTexture || m_pDirect3DCubeMap);
    D3DSURFACE_DESC desc = {};
    // Starts as a failure, so that with neither object present the check below still refuses if
    // the assertion lets the program go on.
    HRESULT result = D3DERR_INVALIDCALL;
    if (m_pDirect3DTexture != nullptr)
        result = m_pDirect3DTexture->GetLevelDesc(0, &desc);
    else if (m_pDirect3DCubeMap != nullptr)
        result = m_pDirect3DCubeMap->GetLevelDesc(0, &desc);
    if (FAILED(result))
    {
        V_Rasterizer::ReportTextureError(2, result, m_FileName);
        return false;
    }
    // The result is a success code by now, so the error number alone tells what was wrong.
    if (m_IsRenderTarget && (desc.Usage & D3DUSAGE_RENDERTARGET) == 0)
    {
        V_Rasterizer::ReportTextureError(3, result, m_FileName);
        return false;
    }
    m_Width = desc.Width;
    m_Height = desc.Height;
    m_ZBufferFormat = D3DFMT_D16;
    m_pZBuffer = nullptr;
    if (!IsSupportedFormat(desc.Format))
    {
        m_Format = 0;
        V_Rasterizer::ReportTextureError(5, result, m_FileName);
        return false;
    }
    m_Format = desc.Format;
    return true;
}

// Common end of the 2D and cube creations. The flags are set before the description is read,
// because ReadDescription compares m_IsRenderTarget with the real usage. The memory is recorded
// last, once nothing can fail. A memorySize of 0 leaves the texture uncounted.
bool V_Texture::FinishCreation(int32_t type, bool renderTarget, bool dynamic, uint32_t memorySize)
{
    m_Type = type;
    m_IsRenderTarget = renderTarget;
    m_IsDynamic = dynamic;
    if (!ReadDescription())
    {
        FailCreation();
        return false;
    }
    m_MemorySize = memorySize;
    AddToMemoryTotal(m_MemorySize);
    return true;
}

// Static textures go to the managed pool, which Direct3D restores after a reset by itself; render
// targets are allowed only in the default pool and have to be rebuilt. Zero levels would ask
// Direct3D for a full mip chain and are refused here. The texture must not hold an object yet,
// because the pointer is simply overwritten.
bool V_Texture::Create(uint32_t width, uint32_t height, D3DFORMAT format, bool renderTarget, uint32_t mipLevels)
{
    IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
    if (device == nullptr || format == 0 || mipLevels == 0)
        return false;
    const HRESULT result =
        device->CreateTexture(width, height, mipLevels, renderTarget ? D3DUSAGE_RENDERTARGET : 0, format,
                              renderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &m_pDirect3DTexture, nullptr);
    if (FAILED(result))
    {
        // Keeps a failed call from leaving a value that a later release would take for a live
        // object.
        m_pDirect3DTexture = nullptr;
        V_Rasterizer::ReportError(138, result);
        return false;
    }
    return FinishCreation(V_TEXTURE_TYPE_2D, renderTarget, false, 0);
}

// Makes the pair of a dynamic texture. The system memory half can be locked but not drawn from,
// the default pool half the other way round, so drawing sees new texels only after UpdateDynamic.
bool V_Texture::CreateDynamic(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t mipLevels)
{
    IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
    if (device == nullptr || format == 0 || mipLevels == 0)
        return false;
    HRESULT result =
        device->CreateTexture(width, height, mipLevels, 0, format, D3DPOOL_SYSTEMMEM, &m_pDirect3DTexture, nullptr);
    if (FAILED(result))
    {
        m_pDirect3DTexture = nullptr;
        V_Rasterizer::ReportError(139, result);
        return false;
    }
    // The device half has one level whatever mipLevels says; further levels exist only in the
    // system memory half.
    result = device->CreateTexture(width, height, 1, 0, format, D3DPOOL_DEFAULT, &m_pDynamicTexture, nullptr);
    if (FAILED(result))
    {
        m_pDynamicTexture = nullptr;
        V_Rasterizer::ReportError(140, result);
        // The system memory half already exists at this point, so a plain return as in the first
        // failure would leave half a pair behind.
        FailCreation();
        return false;
    }
    // Counts the top level of one copy: 256 x 128 at 32 bits is 131,072 bytes, R5G6B5 half of
    // that, and other formats 0.
    return FinishCreation(V_TEXTURE_TYPE_2D, false, true,
                          Is32Bit(format) ? width * height * 4 : (format == D3DFMT_R5G6B5 ? width * height * 2 : 0));
}

// Follows the same choice of pool as Create, with one edge length for six square faces, but does
// report its memory.
bool V_Texture::CreateCubeMap(uint32_t edge, D3DFORMAT format, bool renderTarget, uint32_t mipLevels)
{
    IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
    if (device == nullptr || format == 0 || mipLevels == 0)
        return false;
    const HRESULT result =
        device->CreateCubeTexture(edge, mipLevels, renderTarget ? D3DUSAGE_RENDERTARGET : 0, format,
                                  renderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &m_pDirect3DCubeMap, nullptr);
    if (FAILED(result))
    {
        m_pDirect3DCubeMap = nullptr;
        V_Rasterizer::ReportError(141, result);
        return false;
    }
    return FinishCreation(V_TEXTURE_TYPE_CUBE_MAP, renderTarget, false, CubeMapBytes(edge, format));
}

bool V_Texture::CreateDynamicCubeMap(uint32_t edge, D3DFORMAT format, uint32_t mipLevels)
{
    IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
    if (device == nullptr || format == 0 || mipLevels == 0)
        return false;
    HRESULT result =
        device->CreateCubeTexture(edge, mipLevels, 0, format, D3DPOOL_SYSTEMMEM, &m_pDirect3DCubeMap, nullptr);
    if (FAILED(result))
    {
        m_pDirect3DCubeMap = nullptr;
        V_Rasterizer::ReportError(141, result);
        return false;
    }
    // Unlike in CreateDynamic, both halves get the same number of levels.
    result = device->CreateCubeTexture(edge, mipLevels, 0, format, D3DPOOL_DEFAULT, &m_pDynamicCubeMap, nullptr);
    if (FAILED(result))
    {
        m_pDynamicCubeMap = nullptr;
        V_Rasterizer::ReportError(142, result);
        FailCreation();
        return false;
    }
    return FinishCreation(V_TEXTURE_TYPE_CUBE_MAP, false, true, CubeMapBytes(edge, format));
}

// Does not go through FinishCreation, since ReadDescription handles only textures and cube maps.
// The fields are therefore set from the arguments.
bool V_Texture::CreateZBuffer(uint32_t width, uint32_t height, D3DFORMAT format)
{
    IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
    if (device == nullptr)
        return false;
    // TRUE allows Direct3D to discard the depth values when another depth surface is set, so they
    // must not be relied on after such a switch.
    const HRESULT result =
        device->CreateDepthStencilSurface(width, height, format, D3DMULTISAMPLE_NONE, 0, TRUE, &m_pZBuffer, nullptr);
    if (FAILED(result))
    {
        m_pZBuffer = nullptr;
        V_Rasterizer::ReportError(143, result);
        return false;
    }
    m_Type = V_TEXTURE_TYPE_Z_BUFFER;
    m_Width = width;
    m_Height = height;
    m_ZBufferFormat = format;
    // Two bytes a texel for D16 and four for any other format: 640 x 480 takes 614,400 or
    // 1,228,800 bytes.
    m_MemorySize = width * height * (format == D3DFMT_D16 ? 2 : 4);
    AddToMemoryTotal(m_MemorySize);
    return true;
}

bool V_Texture::LoadFromFile(const V_String& fileName)
{
    return LoadFromFile(fileName.GetBuffer(), nullptr);
}

bool V_Texture::LoadFromArchive(uint32_t resourceID, V_Ark* pArchive)
{
    return LoadFromArchive(resourceID, V_File::FindArchive(pArchive));
}

bool V_Texture::SaveToFile(const V_String& fileName)
{
    return SaveToFile(fileName.GetBuffer(), false);
}

// The name alone picks the reader, not the contents, and any other extension fails. It is stored
// first because error reports made while the texture is built quote m_FileName.
bool V_Texture::LoadByExtension(V_File& file, const V_PathName& name, V_ArkHandle hArchive, bool dynamic)
{
    m_FileName = name;
    if (HasExtension(name, u"tga"))
        return V_TextureTGA::Read(*this, file, dynamic);
    if (HasExtension(name, u"dds"))
        return V_TextureDDS::Read(*this, file, name.GetBuffer(), hArchive, dynamic);
    return false;
}

bool V_Texture::LoadFromFile(const char16_t* path, V_ArkHandle hArchive)
{
    m_Type = V_TEXTURE_TYPE_2D;
    m_IsRenderTarget = m_IsDynamic = false;
    V_File file;
    // A given archive is tried first, and the path by itself is the fallback when the archive
    // cannot supply the file. With no archive only the second attempt is made.
    if ((hArchive == nullptr || !file.OpenForReadFrom(path, hArchive)) && !file.OpenForRead(path))
        return false;
    V_PathName name;
    name = path;
    // The reader gets the archive the file was really opened from, which after the fallback need
    // not be hArchive.
    return LoadByExtension(file, name, file.GetArchiveHandle(), false);
}

// Searches as LoadFromFile does, but has the reader build the dynamic pair.
bool V_Texture::LoadDynamicFromFile(const char16_t* path, V_ArkHandle hArchive)
{
    m_Type = V_TEXTURE_TYPE_2D;
    m_IsRenderTarget = false;
    m_IsDynamic = true;
    V_File file;
    if ((hArchive == nullptr || !file.OpenForReadFrom(path, hArchive)) && !file.OpenForRead(path))
        return false;
    V_PathName name;
    name = path;
    return LoadByExtension(file, name, file.GetArchiveHandle(), true);
}

// Finds the file by number instead of by path. The entry's name is still needed, because its
// extension picks the reader. There is no fallback outside the archive, and the resource number is
// kept even if opening or reading then fails.
bool V_Texture::LoadFromArchive(uint32_t resourceID, V_ArkHandle hTextureArchive)
{
    V_ASSERT(hTextureArchive);
    if (hTextureArchive == nullptr)
        return false;
    V_Ark* pTextureArchive = V_File::GetArchive(hTextureArchive);
    V_ASSERT(pTextureArchive);
    V_PathName name;
    if (pTextureArchive == nullptr || !pTextureArchive->GetEntryName(resourceID, name))
        return false;
    m_ResourceID = resourceID;
    m_Type = V_TEXTURE_TYPE_2D;
    m_IsRenderTarget = m_IsDynamic = false;
    V_File file;
    if (!file.OpenInArchive(resourceID, hTextureArchive))
        return false;
    return LoadByExtension(file, name, hTextureArchive, false);
}

// For a file that is already open. The extension is not looked at, so the contents must be TGA
// whatever the file is called; LoadDDS works the same way for its format.
bool V_Texture::LoadTGA(V_File& file)
{
    m_Type = V_TEXTURE_TYPE_2D;
    m_IsRenderTarget = m_IsDynamic = false;
    file.GetFileName(m_FileName);
    return V_TextureTGA::Read(*this, file, false);
}

bool V_Texture::LoadDDS(V_File& file)
{
    m_Type = V_TEXTURE_TYPE_2D;
    m_IsRenderTarget = m_IsDynamic = false;
    file.GetFileName(m_FileName);
    return V_TextureDDS::Read(*this, file, m_FileName.GetBuffer(), file.GetArchiveHandle(), false);
}

bool V_Texture::SaveToFile(const char16_t* path, bool dds)
{
    // A cube map can be saved only as DDS. Asked for TGA without a 2D texture, the method stops
    // below.
    const bool cube = dds && m_pDirect3DCubeMap != nullptr;
    if (m_pDirect3DTexture == nullptr && !cube)
        return false;
    V_PathName target;
    target = path;
    if (!dds)
    {
        ReplaceExtension(target, u"tga");
        return V_TextureTGA::Write(*this, target.GetBuffer());
    }
    ReplaceExtension(target, u"dds");
    // Both arms are cast to the common base interface, because a conditional expression needs one
    // type for its two results.
    IDirect3DBaseTexture9* texture = m_pDirect3DTexture != nullptr
                                         ? static_cast<IDirect3DBaseTexture9*>(m_pDirect3DTexture)
                                         : static_cast<IDirect3DBaseTexture9*>(m_pDirect3DCubeMap);
    return SUCCEEDED(D3DXSaveTextureToFileW(target.GetBuffer(), D3DXIFF_DDS, texture, nullptr));
}

bool V_Texture::SaveCubeMapFaceToFile(const char16_t* path, D3DCUBEMAP_FACES face)
{
    if (m_pDirect3DCubeMap == nullptr)
        return false;
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(m_pDirect3DCubeMap->GetCubeMapSurface(face, 0, &surface)))
        return false;
    V_PathName target;
    target = path;
    ReplaceExtension(target, u"bmp");
    const HRESULT result = D3DXSaveSurfaceToFileW(target.GetBuffer(), D3DXIFF_BMP, surface, nullptr, nullptr);
    // GetCubeMapSurface added a reference, so the surface is released whether or not the save
    // worked.
    surface->Release();
    return SUCCEEDED(result);
}

// Opens one level of the 2D texture for direct access, one level at a time, until Unlock. Render
// targets and depth buffers are refused. For a dynamic texture this is the system memory half, so
// UpdateDynamic has to follow the Unlock before the change is drawn. The pixel pointer is valid
// only while the lock is open.
bool V_Texture::Lock(V_LockedTexture& locked, bool readOnly, uint32_t level)
{
    if (V_Rasterizer::GetDirect3DDevice() == nullptr || m_pDirect3DTexture == nullptr ||
        m_Type == V_TEXTURE_TYPE_Z_BUFFER || m_LockedLevel != -1 || m_IsRenderTarget)
        return false;
    D3DLOCKED_RECT rect = {};
    HRESULT result = m_pDirect3DTexture->LockRect(level, &rect, nullptr, readOnly ? D3DLOCK_READONLY : 0);
    if (FAILED(result))
    {
        V_Rasterizer::ReportError(149, result);
        return false;
    }
    D3DSURFACE_DESC desc = {};
    result = m_pDirect3DTexture->GetLevelDesc(level, &desc);
    if (FAILED(result))
    {
        V_Rasterizer::ReportError(150, result);
        // The level is locked but not yet noted in m_LockedLevel, so Unlock would ignore it; it
        // has to be undone here.
        m_pDirect3DTexture->UnlockRect(level);
        return false;
    }
    // Rows lie m_Pitch bytes apart, which can be more than the width times the texel size.
    locked.m_Pitch = rect.Pitch;
    locked.m_pPixels = rect.pBits;
    locked.m_Width = desc.Width;
    locked.m_Height = desc.Height;
    m_LockedLevel = static_cast<int32_t>(level);
    return true;
}

void V_Texture::Unlock()
{
    if (m_LockedLevel == -1 || m_IsRenderTarget || m_pDirect3DTexture == nullptr)
        return;
    const HRESULT result = m_pDirect3DTexture->UnlockRect(static_cast<UINT>(m_LockedLevel));
    if (FAILED(result))
        V_Rasterizer::ReportError(151, result);
    // Cleared even after a failure, so that one failed unlock does not block every later lock.
    m_LockedLevel = -1;
}

// No record is kept of a cube lock: m_LockedLevel is neither checked nor set. The caller has to
// remember the face and level and pass the same ones to Unlock, and may have several faces open at
// once.
bool V_Texture::Lock(V_LockedTexture& locked, D3DCUBEMAP_FACES face, bool readOnly, uint32_t level)
{
    if (m_pDirect3DCubeMap == nullptr || m_IsRenderTarget)
        return false;
    D3DLOCKED_RECT rect = {};
    HRESULT result = m_pDirect3DCubeMap->LockRect(face, level, &rect, nullptr, readOnly ? D3DLOCK_READONLY : 0);
    if (FAILED(result))
    {
        V_Rasterizer::ReportError(152, result);
        return false;
    }
    D3DSURFACE_DESC desc = {};
    result = m_pDirect3DCubeMap->GetLevelDesc(level, &desc);
    if (FAILED(result))
    {
        V_Rasterizer::ReportError(153, result);
        m_pDirect3DCubeMap->UnlockRect(face, level);
        return false;
    }
    locked.m_Pitch = rect.Pitch;
    locked.m_pPixels = rect.pBits;
    locked.m_Width = desc.Width;
    locked.m_Height = desc.Height;
    return true;
}

void V_Texture::Unlock(D3DCUBEMAP_FACES face, uint32_t level)
{
    if (m_pDirect3DCubeMap == nullptr)
        return;
    const HRESULT result = m_pDirect3DCubeMap->UnlockRect(face, level);
    if (FAILED(result))
        V_Rasterizer::ReportError(154, result);
}

// Sends the system memory half to the device half, for whichever kind of pair exists. Call it
// after unlocking, since Direct3D does not update from a locked texture.
void V_Texture::UpdateDynamic()
{
    IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
    if (device == nullptr || !m_IsDynamic)
        return;
    // Starts as success, so a texture with an incomplete pair is passed over without an error
    // report.
    HRESULT result = D3D_OK;
    if (m_pDirect3DTexture != nullptr && m_pDynamicTexture != nullptr)
        result = device->UpdateTexture(m_pDirect3DTexture, m_pDynamicTexture);
    else if (m_pDirect3DCubeMap != nullptr && m_pDynamicCubeMap != nullptr)
        result = device->UpdateTexture(m_pDirect3DCubeMap, m_pDynamicCubeMap);
    if (FAILED(result))
        V_Rasterizer::ReportError(155, result);
}

// The surface comes with a reference of its own, which the caller must release. For a dynamic
// texture it belongs to the system memory half.
IDirect3DSurface9* V_Texture::GetSurfaceLevel(uint32_t level)
{
    if (m_pDirect3DTexture == nullptr)
        return nullptr;
    IDirect3DSurface9* surface = nullptr;
    const HRESULT result = m_pDirect3DTexture->GetSurfaceLevel(level, &surface);
    if (FAILED(result))
    {
        V_Rasterizer::ReportError(161, result);
        return nullptr;
    }
    return surface;
}

// Gives the object to bind for drawing. A dynamic texture must hand out its default pool half,
// because the device cannot draw from system memory.
IDirect3DTexture9* V_Texture::GetDeviceTexture() const
{
    return m_IsDynamic ? m_pDynamicTexture : m_pDirect3DTexture;
}

IDirect3DCubeTexture9* V_Texture::GetDeviceCubeMap() const
{
    return m_IsDynamic ? m_pDynamicCubeMap : m_pDirect3DCubeMap;
}

// For a dynamic texture this counts the levels of the system memory half, which can be more than
// the one level of the device half.
uint32_t V_Texture::GetLevelCount() const
{
    return m_pDirect3DTexture != nullptr ? m_pDirect3DTexture->GetLevelCount() : 0;
}

void V_Texture::GenerateMipSubLevels()
{
    if (m_pDirect3DTexture != nullptr)
        m_pDirect3DTexture->GenerateMipSubLevels();
}

// Reads the current render surface back into the system memory half. Direct3D demands a system
// memory target of the same format and size for this, hence the tests for a dynamic texture and an
// equal format; a different size comes out as a reported error. The device half shows the picture
// only after UpdateDynamic.
void V_Texture::CopyFrameBuffer()
{
    IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
    IDirect3DSurface9* renderSurface = V_Rasterizer::GetCurrentRenderSurface();
    if (device == nullptr || renderSurface == nullptr || !m_IsDynamic || m_pDirect3DTexture == nullptr)
        return;
    D3DSURFACE_DESC frame = {};
    if (FAILED(renderSurface->GetDesc(&frame)) || frame.Format != m_Format)
        return;
    IDirect3DSurface9* surface = nullptr;
    HRESULT result = m_pDirect3DTexture->GetSurfaceLevel(0, &surface);
    if (FAILED(result))
    {
        V_Rasterizer::ReportError(156, result);
        return;
    }
    result = device->GetRenderTargetData(renderSurface, surface);
    if (FAILED(result))
        V_Rasterizer::ReportError(157, result);
    surface->Release();
}

// Copies the top level between two textures of equal size, and the kind of source decides where it
// lands. From a render target it goes to this texture's system memory half, so UpdateDynamic must
// follow; from a dynamic source it goes straight to the device half and leaves the system memory
// half as it was. A static source copies nothing.
void V_Texture::Copy(HVTEXTURE hSource)
{
    IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
    V_Texture* source = V_TextureManager::GetTexture(hSource);
    if (device == nullptr || !m_IsDynamic || m_IsRenderTarget || source == nullptr || source == this ||
        source->m_Width != m_Width || source->m_Height != m_Height || source->m_pDirect3DTexture == nullptr ||
        m_pDirect3DTexture == nullptr)
        return;
    IDirect3DSurface9* from = nullptr;
    if (FAILED(source->m_pDirect3DTexture->GetSurfaceLevel(0, &from)))
        return;
    IDirect3DSurface9* to = nullptr;
    if (source->m_IsRenderTarget)
    {
        if (SUCCEEDED(m_pDirect3DTexture->GetSurfaceLevel(0, &to)))
        {
            const HRESULT result = device->GetRenderTargetData(from, to);
            if (FAILED(result))
                V_Rasterizer::ReportError(158, result);
        }
    }
    else if (source->m_IsDynamic && m_pDynamicTexture != nullptr)
    {
        if (SUCCEEDED(m_pDynamicTexture->GetSurfaceLevel(0, &to)))
        {
            // UpdateSurface goes only from system memory to the default pool, which is why it
            // reads the source's system memory half and writes this texture's device half.
            const HRESULT result = device->UpdateSurface(from, nullptr, to, nullptr);
            if (FAILED(result))
                V_Rasterizer::ReportError(159, result);
        }
    }
    // Still null when neither branch applied or the target surface could not be had, while the
    // source surface is held in every case.
    if (to != nullptr)
        to->Release();
    from->Release();
}

// Unlike Copy, this lets D3DX convert between sizes and formats, using the given filter. A dynamic
// target is written in its system memory half and needs UpdateDynamic afterwards.
void V_Texture::CopyFiltered(HVTEXTURE hSource, DWORD filter)
{
    V_Texture* source = V_TextureManager::GetTexture(hSource);
    if (m_pDirect3DTexture == nullptr || m_IsRenderTarget || m_Type == V_TEXTURE_TYPE_Z_BUFFER || source == nullptr ||
        source->m_pDirect3DTexture == nullptr)
        return;
    IDirect3DSurface9* to = nullptr;
    IDirect3DSurface9* from = nullptr;
    if (SUCCEEDED(m_pDirect3DTexture->GetSurfaceLevel(0, &to)) &&
        SUCCEEDED(source->m_pDirect3DTexture->GetSurfaceLevel(0, &from)))
    {
        const HRESULT result = D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, filter, 0);
        if (FAILED(result))
            V_Rasterizer::ReportError(160, result);
    }
    // The target surface is fetched first and may be held when the source failed, so each is
    // checked on its own.
    if (from != nullptr)
        from->Release();
    if (to != nullptr)
        to->Release();
}

// A Direct3D 9 device cannot be reset while default pool objects exist. Managed textures stay as
// they are, while a dynamic texture gives up both halves, its system memory copy included.
void V_Texture::ReleaseDefaultPoolBuffer()
{
    if (m_IsRenderTarget || m_Type == V_TEXTURE_TYPE_Z_BUFFER || m_IsDynamic)
        ReleaseDeviceObjects(false);
}

bool V_Texture::RecreateBuffer()
{
    // A texture that still holds an object is left alone, so calling this twice, or on a managed
    // texture, does nothing and reports success.
    const bool held = m_pDirect3DTexture != nullptr || m_pDirect3DCubeMap != nullptr || m_pZBuffer != nullptr;
    if ((!m_IsRenderTarget && m_Type != V_TEXTURE_TYPE_Z_BUFFER && !m_IsDynamic) || held)
        return true;
    // The creations count the texture's memory again.
    SubtractFromMemoryTotal(m_MemorySize);
    const D3DFORMAT format = GetFormat();
    // Cube faces are square, so the width serves as the edge. Everything is rebuilt with a single
    // level, however many it had before, and its contents have to be filled in again.
    if (m_Type == V_TEXTURE_TYPE_CUBE_MAP)
        return m_IsDynamic ? CreateDynamicCubeMap(m_Width, format, 1) : CreateCubeMap(m_Width, format, m_IsRenderTarget, 1);
    if (m_Type == V_TEXTURE_TYPE_Z_BUFFER)
        return CreateZBuffer(m_Width, m_Height, GetZBufferFormat());
    return m_IsDynamic ? CreateDynamic(m_Width, m_Height, format, 1) : Create(m_Width, m_Height, format, m_IsRenderTarget, 1);
}
