/*
 * Sends lines to the debug window and reads what arrives on stderr, which a scoped helper has
 * replaced with a pipe. The tests cover the UTF-8 conversion, the switch that turns the output
 * off, and a full pipe. Stderr and the switch belong to the whole process, so the helper puts both
 * back when it goes.
 */
#include "win32/Win32DebugWindow.h"

#include "win32/Win32Debug.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
// Points stderr at a pipe for the test's lifetime and turns the stderr debug output on.
class StderrPipe
{
public:
    // The real stderr is duplicated before dup2 replaces it; without that copy the destructor
    // could not restore it.
    StderrPipe()
    {
        m_WasOn = IsDebugOutputToStderr();
        SetDebugOutputToStderr(true);
        m_SavedStderr = ::dup(STDERR_FILENO);
        EXPECT_EQ(::pipe(m_Pipe), 0);
        ::dup2(m_Pipe[1], STDERR_FILENO);
    }
    ~StderrPipe()
    {
        ::dup2(m_SavedStderr, STDERR_FILENO);
        ::close(m_SavedStderr);
        ::close(m_Pipe[0]);
        ::close(m_Pipe[1]);
        SetDebugOutputToStderr(m_WasOn);
    }
    StderrPipe(const StderrPipe&) = delete;
    StderrPipe& operator=(const StderrPipe&) = delete;

    std::string ReadAvailable()
    {
        // Without O_NONBLOCK the last read would wait for more bytes, as the writing end stays
        // open and no end of file comes.
        const int flags = ::fcntl(m_Pipe[0], F_GETFL);
        ::fcntl(m_Pipe[0], F_SETFL, flags | O_NONBLOCK);
        std::string text;
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(m_Pipe[0], buffer, sizeof(buffer))) > 0)
            text.append(buffer, static_cast<size_t>(got));
        ::fcntl(m_Pipe[0], F_SETFL, flags);
        return text;
    }

    // Fills the pipe to the last byte, then makes its writing end blocking again.
    void Fill()
    {
        const int flags = ::fcntl(m_Pipe[1], F_GETFL);
        ::fcntl(m_Pipe[1], F_SETFL, flags | O_NONBLOCK);
        // Whole chunks stop fitting while some room may remain, so single bytes fill the rest.
        // Stderr shares this end's flags, which is why they are put back afterwards.
        const std::string chunk(4096, 'x');
        while (::write(m_Pipe[1], chunk.data(), chunk.size()) > 0)
        {
        }
        while (::write(m_Pipe[1], "x", 1) > 0)
        {
        }
        ::fcntl(m_Pipe[1], F_SETFL, flags);
    }

private:
    bool m_WasOn = false;
    int m_SavedStderr = -1;
    int m_Pipe[2] = {-1, -1};
};
} // namespace

TEST(Win32DebugWindow, LinesReachStderrOnlyWhenTheDebugOutputGoesThere)
{
    StderrPipe pipe;
    EXPECT_TRUE(Win32SendToDebugWindow(u"trace line \u00e9\n"));
    EXPECT_EQ(pipe.ReadAvailable(), "trace line \xc3\xa9\n");
    SetDebugOutputToStderr(false);
    EXPECT_FALSE(Win32SendToDebugWindow(u"not shown\n"));
    EXPECT_EQ(pipe.ReadAvailable(), "");
    EXPECT_FALSE(Win32SendToDebugWindow(nullptr));
}

TEST(Win32DebugWindow, AFullPipeDropsTheLineInsteadOfWaiting)
{
    StderrPipe pipe;
    pipe.Fill();
    // A blocking write would hang here for good.
    EXPECT_FALSE(Win32SendToDebugWindow(u"dropped\n"));
    // Emptying the pipe makes the room that the next line needs.
    const std::string drained = pipe.ReadAvailable();
    EXPECT_EQ(drained.find("dropped"), std::string::npos);
    EXPECT_TRUE(Win32SendToDebugWindow(u"after draining\n"));
    EXPECT_EQ(pipe.ReadAvailable(), "after draining\n");
}
