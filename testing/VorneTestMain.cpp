// The main of every test executable: installs the scripted message-box handler, starts the engine core library so
// every test runs on a started engine, and checks, after each test, that every box the test expected was shown.

#include "ScriptedMessageBoxes.h"
#ifdef VORNE_HAVE_ENGINE
#include "V_Standard/V_Standard.h"
#endif

#include <gtest/gtest.h>

namespace
{
class BoxListener : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override { VorneTest::ScriptedMessageBoxes::Instance().Reset(); }

    void OnTestEnd(const testing::TestInfo&) override
    {
        for (const std::string& unmet : VorneTest::ScriptedMessageBoxes::Instance().Unmet())
            ADD_FAILURE() << "Expected message box was not shown: " << unmet;
        VorneTest::ScriptedMessageBoxes::Instance().Reset();
    }
};
} // namespace

// The sanitizer options every test executable starts with (cmake/Vorne.cmake says which and why).
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options()
{
    return VORNE_SANITIZER_DEFAULT_OPTIONS;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SetMessageBoxHandler([](HWND, const std::u16string& text, const std::u16string& caption, UINT flags) {
        return VorneTest::ScriptedMessageBoxes::Instance().Show(text, caption, flags);
    });
    testing::UnitTest::GetInstance()->listeners().Append(new BoxListener);
#ifdef VORNE_HAVE_ENGINE
    V_Standard::Init();
#endif
    const int result = RUN_ALL_TESTS();
#ifdef VORNE_HAVE_ENGINE
    V_Standard::Shutdown();
#endif
    return result;
}
