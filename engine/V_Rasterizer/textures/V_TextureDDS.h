#pragma once
// The DDS reader of textures: DXT1 to DXT5 (and CxV8U8) levels go straight from the file into the locked levels of
// a managed texture or cube map; anything the device cannot use that way goes through the utility library's
// texture-from-memory call.

#include "V_Standard/files/V_File.h"

class V_Texture;

class V_TextureDDS
{
public:
    V_TextureDDS() = delete;

    // The file is read from its current position. A dynamic request for a 2-D texture is refused.
    static bool Read(V_Texture& texture, V_File& file, const char16_t* fileName, V_ArkHandle hArchive, bool dynamic);

private:
    // The whole file through the utility library, for what the block copy does not handle.
    static bool LoadThroughUtility(V_Texture& texture, V_File& file, const char16_t* fileName);
};
