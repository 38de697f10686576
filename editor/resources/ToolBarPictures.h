#pragma once
// The main tool bar's pictures, drawn here: one 36 x 36 picture per button, side by side in one strip, each
// showing what its mode works on so that the mode can be told at a glance.

#include <cstdint>

// The pictures in button order: terrain, lakes, passability, objects, lighting, sounds, markers, camera planes,
// Animate World, the selection switch, traps, unit movement paths, monster spawns.
inline constexpr int TOOLBARPICTURES_COUNT = 13;
inline constexpr int TOOLBARPICTURES_SIZE = 36;
// The colour of the strip where no picture is drawn; the tool bar shows its own face there.
inline constexpr uint32_t TOOLBARPICTURES_BACKGROUND = 0xC0C0C0;

// Fills a strip of width by height 0xRRGGBB pixels (rows top to bottom): the pictures from the left, one per
// TOOLBARPICTURES_SIZE columns, as many as fit; the rest is background.
void DrawToolBarPictures(uint32_t* pixels, int width, int height);
