#pragma once
// The history window's icons, drawn here: one 30 x 30 picture per icon index a command carries, side by side in one
// strip, on magenta, the colour the image list leaves transparent.

#include <cstdint>

inline constexpr int HISTORYPICTURES_COUNT = 20;
inline constexpr int HISTORYPICTURES_SIZE = 30;
inline constexpr uint32_t HISTORYPICTURES_BACKGROUND = 0xFF00FF;

// Fills a strip of width by height 0xRRGGBB pixels (rows top to bottom): icon n at columns 30 n to 30 n + 29, as
// many as fit; the rest is background.
void DrawHistoryPictures(uint32_t* pixels, int width, int height);
