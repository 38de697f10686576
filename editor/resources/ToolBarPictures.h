#pragma once
// The main tool bar's pictures, drawn here: one 36 x 36 picture per button, side by side in one strip, each
// showing what its mode works on so that the mode can be told at a glance.

#include "editor/resources/Picture.h"

#include <cstdint>

// The pictures in button order: terrain, lakes, passability, objects, lighting, sounds, markers, camera planes,
// Animate World, the selection switch, traps, unit movement paths, monster spawns.
inline constexpr int TOOLBARPICTURES_COUNT = 13;
inline constexpr int TOOLBARPICTURES_SIZE = 36;
// The colour of the strip where no picture is drawn; the tool bar shows its own face there.
inline constexpr uint32_t TOOLBARPICTURES_BACKGROUND = 0xC0C0C0;

// The picture of a button, in 36 x 36 pixels; an empty one past the last.
Picture ToolBarPicture(int index);
// The buttons' pictures that show the things other bitmaps show too.
inline constexpr int TOOLBARPICTURE_TERRAIN = 0;
inline constexpr int TOOLBARPICTURE_LAKES = 1;
inline constexpr int TOOLBARPICTURE_PASSABILITY = 2;
inline constexpr int TOOLBARPICTURE_OBJECTS = 3;
inline constexpr int TOOLBARPICTURE_LIGHTING = 4;
inline constexpr int TOOLBARPICTURE_SOUNDS = 5;
inline constexpr int TOOLBARPICTURE_MARKERS = 6;
inline constexpr int TOOLBARPICTURE_CAMERA = 7;
inline constexpr int TOOLBARPICTURE_TRAPS = 10;
inline constexpr int TOOLBARPICTURE_PATHS = 11;
inline constexpr int TOOLBARPICTURE_SPAWNS = 12;

// Fills a strip of width by height 0xRRGGBB pixels (rows top to bottom): the pictures from the left, one per
// TOOLBARPICTURES_SIZE columns, as many as fit; the rest is background.
void DrawToolBarPictures(uint32_t* pixels, int width, int height);
