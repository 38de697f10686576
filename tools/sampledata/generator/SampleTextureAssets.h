#pragma once
// The sample data's textures and materials, made on a headless device with the engine's own writers: the TGA writer
// and the utility library's DDS saver for the textures, the material writer for the materials. Entry order in the
// archives is the resource identifier: the rows and file names of the Textures and Materials tables.

#include <string>

class ArkWriter;

class SampleTextureAssets
{
public:
    // Writes Textures.Ark and Materials.Ark into the archive folder (Windows-shaped, ending in '\'); scratch files
    // go to a folder of their own inside it and are removed. False when the device or any writer failed.
    static bool Write(const std::u16string& archiveFolder);

private:
    static bool AddTextures(const std::u16string& scratch, ArkWriter& textures);
    static bool AddMaterials(const std::u16string& scratch, ArkWriter& materials);
};
