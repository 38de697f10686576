#pragma once
// The sample data set's level: a map made by the editor's own document (New, the ground shaped, a lake, grass)
// and saved by it, under the data folder's "Levels" folder, so that the editor shows it from File > Open.

#include <cstdint>
#include <string>

namespace SampleLevelFiles
{
// The level's path under a data folder (Windows-shaped).
std::u16string LevelPath(const std::u16string& root);
// Writes the level of side × side tiles; the database and the archives must already lie in the folder, and no other
// document may be open (the game database is the process's). The current folder is the data folder while it runs
// and is given back after. False when any step fails.
bool Write(const std::u16string& root, uint32_t side = 256);
} // namespace SampleLevelFiles
