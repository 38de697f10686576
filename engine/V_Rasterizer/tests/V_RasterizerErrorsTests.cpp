/*
 * Checks how the rasterizer reports errors: the text built from an error code and a result, the
 * message box that shows it, and the callback that passes it on. The fixture installs a callback
 * that appends to a list shared by the tests and emptied before each one. Expected boxes and
 * assertions are announced before the call that raises them. Texts are compared whole, so
 * spelling, spaces and line breaks all count.
 */
#include "V_Rasterizer/V_Rasterizer.h"
#include "d3d9/D3D9Failure.h"

#include "ScriptedMessageBoxes.h"
#include "StringText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using VorneTest::Text;

namespace
{
// Ends the rasterizer's own error texts, but not those about textures.
const std::u16string kHint = u"\n\nPlease make sure the system's OpenGL driver is installed and up to date.\n";

struct Reported
{
    uintptr_t context;
    V_RASTERIZER_ERROR error;
    HRESULT result;
};
// At file level because the callback is a plain function and can't reach the fixture's members.
std::vector<Reported> s_Reported;

void RecordError(uintptr_t context, V_RASTERIZER_ERROR error, HRESULT result)
{
    s_Reported.push_back({context, error, result});
}

class RasterizerErrors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Reported.clear();
        // 77 has no meaning to the rasterizer; it only has to come back unchanged as the
        // callback's context.
        V_Rasterizer::SetErrorCallback(RecordError, 77);
    }
    // Without this the callback would stay installed after the test.
    void TearDown() override { V_Rasterizer::SetErrorCallback(nullptr, 0); }
};
} // namespace

TEST_F(RasterizerErrors, ReportShowsMessageResultTextAndHintThenCallsTheCallback)
{
    const std::u16string expected =
        u"V_Rasterizer::BeginScene -- BeginScene() failed. An undetermined error occurred inside the Direct3D "
        u"subsystem." +
        kHint;
    VorneTest::ExpectBox(u"V_Rasterizer Error", expected, IDOK, MB_OK);
    V_Rasterizer::ReportError(12, E_FAIL);
    ASSERT_EQ(VorneTest::CountBoxes(u"V_Rasterizer Error"), 1u);
    EXPECT_EQ(VorneTest::Boxes().back().text, expected);
    ASSERT_EQ(s_Reported.size(), 1u);
    EXPECT_EQ(s_Reported[0].context, 77u);
    EXPECT_EQ(s_Reported[0].error, 12);
    // HRESULT is signed and E_FAIL negative, so the cast is needed to compare it with the unsigned
    // 0x80004005.
    EXPECT_EQ(static_cast<uint32_t>(s_Reported[0].result), 0x80004005u);
}

TEST_F(RasterizerErrors, TextsFollowTheCodeAndResultTables)
{
    struct Case
    {
        V_RASTERIZER_ERROR error;
        HRESULT result;
        std::u16string text;
    };
    // The first three codes lie inside the table but give the unknown-error text. A result adds
    // its own sentence after the message, except D3D_OK and results without a known text, such as
    // 0x12345678, which add nothing.
    const Case cases[] = {
        {41, D3D_OK, u"V_Rasterizer -- Unknown error." + kHint},
        {190, D3DERR_INVALIDCALL, u"V_Rasterizer -- Unknown error. The method call is invalid." + kHint},
        {216, 0x12345678, u"V_Rasterizer -- Unknown error." + kHint},
        {0, D3D_OK, u"Could not create the OpenGL device." + kHint},
        {71, D3D_OK, u"V_Rasterizer::EnableDithering -- SetRenderState() failed." + kHint},
        {230, D3DERR_WRONGTEXTUREFORMAT,
         u"V_ShaderEffectManager::UploadDataToCurrentShader -- SetTexture() failed. The pixel format of the texture "
         u"surface is not valid. " +
             kHint},
        {13, D3DERR_DEVICENOTRESET,
         u"V_Rasterizer::Evict maanged resources() failed. The device cannot be reset." + kHint},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(V_Rasterizer::GetErrorText(c.error, c.result)), c.text) << c.error;
}

TEST_F(RasterizerErrors, CodeOutsideTheTableIsAnAssertionAndAnUnknownError)
{
    // Both limits are exclusive, so the two values themselves must fail the check. The assertion
    // does not end the call: it still returns a usable text.
    for (V_RASTERIZER_ERROR error : {V_RASTERIZER_ERROR_INVALID, V_RASTERIZER_ERROR_TOTAL})
    {
        VorneTest::ExpectAssertion(u"(error > V_RASTERIZER_ERROR_INVALID) && (error < V_RASTERIZER_ERROR_TOTAL)");
        EXPECT_EQ(Text(V_Rasterizer::GetErrorText(error, D3D_OK)), u"V_Rasterizer -- Unknown error." + kHint);
    }
}

TEST_F(RasterizerErrors, TextureErrorNamesTheFileWithoutHintOrCallback)
{
    // The %d belongs to the file name and has to appear as written, so the name must never be used
    // as a format string.
    const std::u16string expected = u"V_Texture::Create -- Textures\\stone%d.tga -- File could not be loaded. Direct3D "
                                    u"could not allocate sufficient memory to complete the call.\n";
    VorneTest::ExpectBox(u"V_Texture Error", expected, IDOK, MB_OK);
    V_String name;
    name.AppendWide(u"Textures\\stone%d.tga");
    V_Rasterizer::ReportTextureError(0, E_OUTOFMEMORY, name);
    EXPECT_EQ(VorneTest::Boxes().back().text, expected);
    EXPECT_TRUE(s_Reported.empty());
}

TEST_F(RasterizerErrors, ErrorWhileABoxIsShownIsLoggedNotBoxed)
{
    int boxes = 0;
    // The old handler is kept and put back below, because this one refers to a local variable and
    // must not outlive the test.
    MessageBoxHandler previous = SetMessageBoxHandler(
        [&](HWND, const std::u16string&, const std::u16string&, UINT)
        {
            ++boxes;
            // The device fails again while the user reads the first report.
            V_Rasterizer::ReportError(16, E_FAIL);
            return IDOK;
        });
    V_Rasterizer::ReportError(15, E_FAIL);
    SetMessageBoxHandler(previous);
    // Had the inner report opened a box as well, the handler would have run again and reported
    // again without end.
    EXPECT_EQ(boxes, 1);
    ASSERT_EQ(s_Reported.size(), 2u);
    // The inner error comes first: the callback for 15 runs only after its box has closed, and 16
    // was reported while that box was open.
    EXPECT_EQ(s_Reported[0].error, 16);
    EXPECT_EQ(s_Reported[1].error, 15);

    // Once the box is closed the next report shows its own.
    VorneTest::ExpectBox(u"V_Rasterizer Error", u"ClearBuffers", IDOK);
    V_Rasterizer::ReportError(16, E_FAIL);
}

// A device that could not be made is told in the terms of this machine, with what the driver was asked and answered
// on which display, and without Direct3D's result text.
TEST_F(RasterizerErrors, AFailedDeviceSaysWhatTheDriverWasAskedAndAnswered)
{
    // The note outlives the call and changes later texts for these codes, so it has to be
    // forgotten at the end. Otherwise a test that expects the short text for code 0 could fail.
    D3D9NoteFailure("OpenGL 2.1 Mesa 22.3.6 (llvmpipe), older than 3.0", "X display :3");
    const std::u16string expected = u"Could not create the OpenGL device.\n\n"
                                    u"OpenGL wanted: 4.5, compatibility profile (3.0 at the least)\n"
                                    u"The driver answered: OpenGL 2.1 Mesa 22.3.6 (llvmpipe), older than 3.0\n"
                                    u"Display: X display :3" +
                                    kHint;
    // Codes 0 and 3 must give the same text. EXPECT_EQ goes on after a mismatch, so the clean-up
    // below is still reached.
    for (const V_RASTERIZER_ERROR error : {0, 3})
        EXPECT_EQ(Text(V_Rasterizer::GetErrorText(error, D3DERR_NOTAVAILABLE)), expected) << error;
    D3D9ForgetFailure();
}
