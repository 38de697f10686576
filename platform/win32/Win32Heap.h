#pragma once
// The C library's heap as a program that draws with a software GL driver needs it.

// Keeps large freed blocks in the process instead of handing them back to the system at once: the GL driver frees
// and takes again about 32 MB every frame, and pages given back fault in again on the next frame. Called once at
// the program's start.
void Win32KeepLargeFreedBlocks();
