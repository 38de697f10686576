/*
 * Applies one step of a spin control by subtracting the delta and pinning the result to the nearer
 * limit.
 */
#include "editor/shell/UpDownStep.h"

bool StepUpDown(int32_t position, int32_t delta, int32_t lowest, int32_t highest, int32_t& value)
{
    if (delta == 0 || highest < lowest)
        return false;
    // Wide enough that no position and delta of the control overflow.
    const int64_t proposal = static_cast<int64_t>(position) - delta;
    if (proposal < lowest)
    {
        if (position == lowest)
            return false;
        value = lowest;
    }
    else if (proposal > highest)
    {
        // With limits 0..10 and delta -3, position 9 proposes 12 and becomes 10.
        if (position == highest)
            return false;
        value = highest;
    }
    else
        value = static_cast<int32_t>(proposal);
    return true;
}
