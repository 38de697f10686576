/*
 * Tunes malloc to hold on to memory: requests under 32 MB come from the heap rather than mmap, and
 * its free top is trimmed only past 512 MB.
 */
#include "win32/Win32Heap.h"

#include <malloc.h>

void Win32KeepLargeFreedBlocks()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}
