/*
 * Puts text on the clipboard through a global memory block and reads it back in a second session,
 * checking that each access needs the clipboard open.
 */
#include "win32/Win32Clipboard.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(Win32Clipboard, TextSetThroughABlockReadsBack)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)); // one owner at a time
    ASSERT_TRUE(EmptyClipboard());
    // The zero fill ends the text: five letters are copied without a terminator into 16 bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    std::memcpy(GlobalLock(block), "hello", 5);
    GlobalUnlock(block);
    EXPECT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    EXPECT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr); // closed
    ASSERT_TRUE(OpenClipboard(nullptr));
    const char* text = static_cast<const char*>(GetClipboardData(CF_TEXT));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "hello");
    CloseClipboard();
}
