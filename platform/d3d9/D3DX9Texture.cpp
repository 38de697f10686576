// The texture and surface utility calls, over the layer's own textures and surfaces.
#include "d3d9/D3DX9.h"

#include "d3d9/D3D9Device.h"
#include "d3d9/D3D9Format.h"
#include "d3d9/D3D9Surface.h"
#include "d3d9/D3D9Texture.h"
#include "d3d9/D3DX9Image.h"
#include "d3d9/D3DX9Pixels.h"
#include "win32/Win32File.h"
#include "win32/Win32Handle.h"

#include <cstring>

namespace
{
// A surface's pixels with its pitch, wherever they live: in memory, in a GL texture level, or in a colour buffer.
bool ReadSurface(D3D9Surface& surface, std::vector<uint8_t>& bits, UINT& pitch)
{
    const D3D9Format& format = surface.Format();
    const D3DSURFACE_DESC& desc = surface.Desc();
    // Pixels in memory are preferred and keep the surface's own pitch. The other branches use the
    // format's row size instead, so a caller that writes the data back has to compare the two
    // pitches.
    if (surface.HasBits())
    {
        pitch = surface.Pitch();
        bits.assign(surface.Bits(), surface.Bits() + static_cast<size_t>(pitch) * format.Rows(desc.Height));
        return true;
    }
    pitch = format.Pitch(desc.Width);
    if (surface.GetStorage() == D3D9Surface::ColourBuffer)
    {
        IDirect3DDevice9* owner = nullptr;
        // GetDevice hands out a reference, which is released below whether or not the read worked.
        surface.GetDevice(&owner);
        auto* device = dynamic_cast<D3D9Device*>(owner);
        bits.assign(static_cast<size_t>(pitch) * desc.Height, 0);
        const bool read = device != nullptr && SUCCEEDED(device->ReadColourBuffer(surface, bits.data(), pitch));
        if (owner != nullptr)
            owner->Release();
        return read;
    }
    D3D9BaseTexture* container = surface.Container();
    return container != nullptr && container->ReadLevel(surface.Face(), surface.Level(), bits);
}

// Writes whole rows of the surface's pitch back where the surface keeps them.
bool WriteSurface(D3D9Surface& surface, const std::vector<uint8_t>& bits)
{
    D3D9BaseTexture* container = surface.Container();
    if (surface.HasBits())
    {
        // The whole vector is copied without a length check, so it must be no larger than the
        // surface's memory; data from ReadSurface has just that size. The copy comes before
        // Upload, which is given no pixels of its own here.
        std::memcpy(surface.Bits(), bits.data(), bits.size());
        if (container != nullptr)
            container->Upload(surface.Face(), surface.Level());
        return true;
    }
    // Without memory of its own, a surface can only be written through its texture.
    if (container == nullptr || surface.GetStorage() == D3D9Surface::DepthBuffer)
        return false;
    // This Upload takes the pixels directly, in rows of the surface's Pitch().
    container->Upload(surface.Face(), surface.Level(), bits.data());
    return true;
}

bool WriteFile(LPCWSTR path, const std::vector<uint8_t>& bytes)
{
    // Empty data is refused before the file is opened, because CREATE_ALWAYS would already have
    // emptied an existing one.
    if (path == nullptr || bytes.empty())
        return false;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // The leading :: reaches the Win32 call, which this function's name hides. A short write
    // counts as failure even when the call itself succeeds.
    const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok != FALSE && written == bytes.size();
}

RECT WholeRect(const D3DSURFACE_DESC& desc)
{
    return {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
}

// Right and bottom are exclusive. On a 64 by 64 surface {0, 0, 64, 64} passes, while {0, 0, 65,
// 64} and the empty {8, 8, 8, 16} fail. Callers rely on this before casting widths and heights to
// UINT.
bool InsideRect(const RECT& area, const D3DSURFACE_DESC& desc)
{
    return area.left >= 0 && area.top >= 0 && area.left < area.right && area.top < area.bottom &&
           area.right <= static_cast<LONG>(desc.Width) && area.bottom <= static_cast<LONG>(desc.Height);
}

// The pixels of a rectangle of a surface as colours.
bool DecodeRect(D3D9Surface& surface, const RECT& area, std::vector<D3DXColour>& colours)
{
    // The whole surface is decoded and then cropped, since a rectangle may start in the middle of
    // a compressed block. The area must already have passed InsideRect.
    std::vector<uint8_t> bits;
    UINT pitch = 0;
    std::vector<D3DXColour> whole;
    const D3DSURFACE_DESC& desc = surface.Desc();
    if (!ReadSurface(surface, bits, pitch) ||
        !D3DXDecodePixels(desc.Format, bits.data(), pitch, desc.Width, desc.Height, whole))
        return false;
    const UINT width = static_cast<UINT>(area.right - area.left);
    const UINT height = static_cast<UINT>(area.bottom - area.top);
    colours.resize(static_cast<size_t>(width) * height);
    // Each row is cut out of the full-width image: for an area at left 8, top 4 of a surface 64
    // wide, the first row starts at colour 4 × 64 + 8 = 264.
    for (UINT y = 0; y < height; ++y)
        std::memcpy(&colours[static_cast<size_t>(y) * width],
                    &whole[static_cast<size_t>(area.top + static_cast<LONG>(y)) * desc.Width + static_cast<size_t>(area.left)],
                    width * sizeof(D3DXColour));
    return true;
}
} // namespace

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                          IDirect3DTexture9** ppTexture)
{
    if (pDevice == nullptr || pSrcData == nullptr || SrcDataSize == 0 || ppTexture == nullptr)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    const auto* data = static_cast<const uint8_t*>(pSrcData);
    D3DXImage image;
    // The TGA parser is tried only after the DDS one refuses. DDS files open with a signature and
    // TGA files do not, so the stricter test goes first.
    if (!D3DXParseDDS(data, SrcDataSize, image) && !D3DXParseTGA(data, SrcDataSize, image))
        return D3DXERR_INVALIDDATA;
    // A cube map is not a two-dimensional texture.
    if (image.faces != 1)
        return D3DXERR_INVALIDDATA;
    const bool compressed = D3D9Format::Find(image.format)->Is(D3D9Format::Compressed);
    // A single image gets the whole chain of levels, filtered from it, unless GL cannot derive them.
    const UINT levels = image.levels > 1 || compressed ? image.levels : 0;
    // Zero levels asks Direct3D for the full chain down to 1 by 1, nine levels for a 256 by 256
    // image.
    IDirect3DTexture9* texture = nullptr;
    HRESULT result =
        pDevice->CreateTexture(image.width, image.height, levels, 0, image.format, D3DPOOL_MANAGED, &texture, nullptr);
    if (FAILED(result))
        return result;
    // Both counts bound the loop: the texture may have more levels than the image, and those are
    // left for GenerateMipSubLevels.
    for (UINT level = 0; level < image.levels && level < texture->GetLevelCount(); ++level)
    {
        D3DLOCKED_RECT locked = {};
        result = texture->LockRect(level, &locked, nullptr, 0);
        if (FAILED(result))
        {
            // The caller's pointer is still null at this point, so the half-filled texture has to
            // be released here.
            texture->Release();
            return result;
        }
        D3DSURFACE_DESC desc = {};
        texture->GetLevelDesc(level, &desc);
        const D3D9Format* format = D3D9Format::Find(desc.Format);
        const UINT rowBytes = format->Pitch(desc.Width);
        const std::vector<uint8_t>& surface = image.Surface(0, level);
        // Rows are copied one at a time because the locked pitch may be wider than the image's
        // packed rows. Rows() gives the count instead of the height, as a compressed level stores
        // one row of blocks for every four lines.
        for (UINT row = 0; row < format->Rows(desc.Height); ++row)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch,
                        surface.data() + static_cast<size_t>(row) * rowBytes, rowBytes);
        texture->UnlockRect(level);
    }
    // This must follow the loop, as the missing levels are filtered from the top one just written.
    if (texture->GetLevelCount() > image.levels)
        texture->GenerateMipSubLevels();
    *ppTexture = texture;
    return D3D_OK;
}

// Reads the whole target, replaces the rectangle in that copy and writes everything back, so
// pixels outside the rectangle keep their values. The source is converted either byte by byte or
// through float colours. Both palettes are ignored.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* pDestSurface, const PALETTEENTRY*, const RECT* pDestRect,
                                   IDirect3DSurface9* pSrcSurface, const PALETTEENTRY*, const RECT* pSrcRect,
                                   DWORD Filter, D3DCOLOR ColorKey)
{
    // The cast gives null for a null pointer and also for a surface that is not the layer's own,
    // so one test covers both.
    auto* target = dynamic_cast<D3D9Surface*>(pDestSurface);
    auto* source = dynamic_cast<D3D9Surface*>(pSrcSurface);
    if (target == nullptr || source == nullptr)
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& to = target->Desc();
    const D3DSURFACE_DESC& from = source->Desc();
    const RECT targetArea = pDestRect != nullptr ? *pDestRect : WholeRect(to);
    const RECT sourceArea = pSrcRect != nullptr ? *pSrcRect : WholeRect(from);
    // The target must be uncompressed, which also makes the byte offset of its left edge below
    // meaningful. The source may be compressed.
    if (!InsideRect(targetArea, to) || !InsideRect(sourceArea, from) || !D3DXCanDecode(from.Format) ||
        !D3DXCanEncode(to.Format))
        return D3DERR_INVALIDCALL;
    const UINT width = static_cast<UINT>(targetArea.right - targetArea.left);
    const UINT height = static_cast<UINT>(targetArea.bottom - targetArea.top);
    const UINT sourceWidth = static_cast<UINT>(sourceArea.right - sourceArea.left);
    const UINT sourceHeight = static_cast<UINT>(sourceArea.bottom - sourceArea.top);
    // Any kind other than none or point averages when shrinking and interpolates when enlarging,
    // so the triangle filter chosen here gets that treatment.
    const DWORD filter = Filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : Filter;

    std::vector<uint8_t> bits;
    UINT pitch = 0;
    if (!ReadSurface(*target, bits, pitch))
        return D3DERR_INVALIDCALL;
    const UINT bytes = target->Format().bytes;
    uint8_t* first = bits.data() + static_cast<size_t>(targetArea.top) * pitch + static_cast<size_t>(targetArea.left) * bytes;
    // Formats whose channels lie alike go byte by byte, without a colour of four floats per pixel.
    const bool direct = ColorKey == 0 && D3DXCanResampleBytes(from.Format, sourceWidth, sourceHeight, to.Format,
                                                              width, height, filter);
    if (direct)
    {
        // The source gets a buffer of its own, so copying between two areas of one surface works
        // even if they overlap.
        std::vector<uint8_t> sourceBits;
        UINT sourcePitch = 0;
        if (!ReadSurface(*source, sourceBits, sourcePitch))
            return D3DERR_INVALIDCALL;
        const uint8_t* sourceFirst = sourceBits.data() + static_cast<size_t>(sourceArea.top) * sourcePitch +
                                     static_cast<size_t>(sourceArea.left) * source->Format().bytes;
        // The result needs no check, because D3DXCanResampleBytes has already accepted the same
        // formats, sizes and filter.
        D3DXResampleBytes(from.Format, sourceFirst, sourcePitch, sourceWidth, sourceHeight, to.Format, first, pitch,
                          width, height, filter);
    }
    if (!direct)
    {
        std::vector<D3DXColour> colours;
        if (!DecodeRect(*source, sourceArea, colours))
            return D3DERR_INVALIDCALL;
        // A key of 0 turns keying off. Keying runs before the resample, so the key is compared
        // with real source texels and not with blends of them.
        if (ColorKey != 0)
        {
            // The key is compared at 8 bits per channel; a keyed texel becomes transparent black.
            for (D3DXColour& c : colours)
            {
                const auto byte = [](float v) { return static_cast<DWORD>(v * 255.0f + 0.5f); };
                // Alpha takes part in the comparison, and a source without alpha decodes as
                // opaque. Opaque magenta packs to 0xFFFF00FF, so a key of 0x00FF00FF would not
                // match it.
                const DWORD packed = byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
                if (packed == ColorKey)
                    c = {0, 0, 0, 0};
            }
        }
        D3DXEncodePixels(to.Format, D3DXResample(colours, sourceWidth, sourceHeight, width, height, filter), width,
                         height, first, pitch);
    }
    // A level kept in GL alone is written back with the level's own pitch.
    if (!target->HasBits() && pitch != target->Pitch())
    {
        // Rows are moved apart to the pitch Upload expects, which must be at least the packed one:
        // rows of 15 bytes under a pitch of 16 start at 0, 16 and 32 instead of 0, 15 and 30. The
        // added bytes are zero.
        std::vector<uint8_t> padded(static_cast<size_t>(target->Pitch()) * to.Height);
        for (UINT row = 0; row < to.Height; ++row)
            std::memcpy(&padded[static_cast<size_t>(row) * target->Pitch()], &bits[static_cast<size_t>(row) * pitch],
                        pitch);
        bits.swap(padded);
    }
    return WriteSurface(*target, bits) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DXSaveTextureToFileW(LPCWSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat, IDirect3DBaseTexture9* pSrcTexture,
                               const PALETTEENTRY*)
{
    D3D9BaseTexture* texture = D3D9BaseTexture::From(pSrcTexture);
    if (pDestFile == nullptr || texture == nullptr || DestFormat != D3DXIFF_DDS)
        return D3DERR_INVALIDCALL;
    D3DXImage image;
    const D3DSURFACE_DESC& top = texture->Surface(0, 0)->Desc();
    image.format = top.Format;
    image.width = top.Width;
    image.height = top.Height;
    image.levels = texture->Levels();
    image.faces = texture->Faces();
    // All levels of one face come before the next face, the order in which a DDS file keeps a cube
    // map. A level that cannot be read ends the call before the file is created.
    for (UINT face = 0; face < image.faces; ++face)
    {
        for (UINT level = 0; level < image.levels; ++level)
        {
            image.surfaces.emplace_back();
            if (!texture->ReadLevel(face, level, image.surfaces.back()))
                return D3DERR_INVALIDCALL;
        }
    }
    return WriteFile(pDestFile, D3DXWriteDDS(image)) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DXSaveSurfaceToFileW(LPCWSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat, IDirect3DSurface9* pSrcSurface,
                               const PALETTEENTRY*, const RECT* pSrcRect)
{
    auto* surface = dynamic_cast<D3D9Surface*>(pSrcSurface);
    if (pDestFile == nullptr || surface == nullptr || DestFormat != D3DXIFF_BMP)
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& desc = surface->Desc();
    const RECT area = pSrcRect != nullptr ? *pSrcRect : WholeRect(desc);
    std::vector<D3DXColour> colours;
    if (!InsideRect(area, desc) || !D3DXCanDecode(desc.Format) || !DecodeRect(*surface, area, colours))
        return D3DERR_INVALIDCALL;
    // A compressed format has no masks, and is saved with alpha.
    const D3DXChannelMasks* masks = D3DXFindChannelMasks(desc.Format);
    const bool alpha = masks == nullptr || masks->alpha != 0;
    D3DXImage image;
    image.format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    image.width = static_cast<UINT>(area.right - area.left);
    image.height = static_cast<UINT>(area.bottom - area.top);
    image.levels = 1;
    image.surfaces.emplace_back(static_cast<size_t>(image.width) * image.height * 4);
    // Pixels are encoded as A8R8G8B8 even when the image is labelled X8R8G8B8. The colour bytes
    // lie alike in both, and the fourth byte is then 255, as a source without alpha decodes to 1.
    D3DXEncodePixels(D3DFMT_A8R8G8B8, colours, image.width, image.height, image.surfaces[0].data(), image.width * 4);
    return WriteFile(pDestFile, D3DXWriteBMP(image)) ? D3D_OK : D3DERR_INVALIDCALL;
}
