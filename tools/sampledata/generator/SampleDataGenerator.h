#pragma once
// Writes the sample game data set into a folder: the game database (Database\ZYN.vrp with one file per table) and
// the asset archives under Archives\. Tooling for tests and the README's run command, not a feature of the editor.

#include <string>

class SampleDataGenerator
{
public:
    // root: a Windows-shaped folder; created when missing. False when any file could not be written.
    static bool Write(const std::u16string& root);
    // Writes the sample level (Levels\Sample.hvm) against the archives Write wrote there, starting and stopping the
    // engine parts it needs (a headless device, the texture, material, terrain and hyper-terrain managers).
    static bool WriteSampleLevel(const std::u16string& root);

private:
    static bool WriteDatabase(const std::u16string& root);
    static bool WriteArchives(const std::u16string& root);

public:
    // The fourteen asset archives in the order the document opens them, as names under Archives\.
    static const char16_t* const kArchiveNames[14];
};
