#pragma once
// The TGA reader and writer of textures: uncompressed true-colour images of 16, 24 or 32 bits, rows from the bottom
// up. The reader decodes through the texture manager's shared scratch buffer into a managed texture.

#include "win32/Win32Types.h"

class V_File;
class V_Texture;

class V_TextureTGA
{
public:
    V_TextureTGA() = delete;

    // The file is read from its current position. A dynamic request is refused.
    static bool Read(V_Texture& texture, V_File& file, bool dynamic);
    // A8R8G8B8 as 32-bit, X8R8G8B8 as 24-bit and X1R5G5B5 as 16-bit images; other formats write nothing.
    static bool Write(V_Texture& texture, const char16_t* path);
};
