/*
 * Keeps one process-wide record of why a device could not be made, behind a mutex that each public
 * function holds for its whole run. Noting fills the record, forgetting empties it and describing
 * turns it into UTF-16 text. Separately, a test can arm one failure, which the next taker
 * consumes.
 */
#include "d3d9/D3D9Failure.h"

#include "d3d9/D3D9Testing.h"
#include "win32/Win32CodePage.h"

#include <mutex>

namespace
{
// The latest failure, and the one a test asked for next.
struct FailureRecord
{
    std::mutex lock;
    std::string answer;
    std::string display;
    bool forced = false;
    std::string forcedAnswer;
};

FailureRecord& Failure()
{
    static FailureRecord record;
    return record;
}
} // namespace

std::u16string D3D9DescribeLastFailure()
{
    FailureRecord& record = Failure();
    std::lock_guard<std::mutex> lock(record.lock);
    if (record.answer.empty())
        return {};
    return Win32Utf8ToUtf16("OpenGL wanted: 4.5, compatibility profile (3.0 at the least)\nThe driver answered: " +
                            record.answer + "\nDisplay: " + record.display);
}

void D3D9NoteFailure(const std::string& answer, const std::string& display)
{
    FailureRecord& record = Failure();
    std::lock_guard<std::mutex> lock(record.lock);
    // An empty answer means "no failure" to D3D9DescribeLastFailure, so a failure that came
    // without an answer is stored under a placeholder text.
    record.answer = answer.empty() ? "nothing more" : answer;
    record.display = display;
}

void D3D9ForgetFailure()
{
    FailureRecord& record = Failure();
    std::lock_guard<std::mutex> lock(record.lock);
    record.answer.clear();
    record.display.clear();
}

void D3D9FailNextDeviceCreation(const std::string& answer)
{
    FailureRecord& record = Failure();
    std::lock_guard<std::mutex> lock(record.lock);
    record.forced = true;
    record.forcedAnswer = answer;
}

bool D3D9TakeForcedFailure(std::string& answer)
{
    FailureRecord& record = Failure();
    std::lock_guard<std::mutex> lock(record.lock);
    if (!record.forced)
        return false;
    // Disarmed as it is taken, so one request fails one creation; arming twice before that keeps
    // the later answer.
    record.forced = false;
    answer = record.forcedAnswer;
    return true;
}
