// The numbered error reports of the sound system.

#include "V_Sound/V_Sound.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Trace.h"
#include "V_Standard/text/V_String.h"
#include "dsound/DXErr.h"
#include "win32/Win32MessageBox.h"

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Indexed directly by error code, so the order of the texts has to follow the codes. A new code
// needs its text at the matching place, or the later messages shift.
const char16_t* const kMessages[V_SOUND_ERROR_LAST + 1] = {
    u"V_Sound::Init -- Could not create DirectSound object.",
    u"V_Sound::Init -- SetCooperativeLevel() failed.",
    u"V_Sound::Init -- Could not create primary buffer.",
    u"V_Sound::Init -- Could not query the 3D listener object.",
    u"V_Sound::Init -- Could not get all 3D listener parameters.",
    u"V_Sound::Init -- Could not change primary buffer format.",
    u"V_Sound::Init -- Could not play the primary buffer.",
    u"V_Sound::Set3DListenerPosition -- SetPosition() failed.",
    u"V_Sound::SetListenerOrientation -- SetOrientation() failed.",
    u"V_Sound::SetListenerVelocity -- SetVelocity() failed.",
    u"V_Sound::SetDistanceFactor -- SetDistanceFactor() failed.",
    u"V_Sound::SetDopplerFactor -- SetDopplerFactor() failed.",
    u"V_Sound::SetRolloffFactor -- SetRolloffFactor() failed.",
    u"V_Sound::CommitDeferredSettings -- Could not commit deferred settings.",
    u"V_SoundChannel::Init -- Could not create secondary buffer.",
    u"V_SoundChannel::Init -- Could not query interface to DirectSoundBuffer8.",
    u"V_SoundChannel::Init -- Could not query 3D buffer interface.",
    u"V_SoundChannel::Lock -- Could not lock secondary buffer.",
    u"V_SoundChannel::Unlock -- Could not unlock secondary buffer.",
    u"V_SoundChannel::Play -- Could not play secondary buffer.",
    u"V_SoundChannel::Stop -- Could not stop secondary buffer.",
    u"V_SoundChannel::SetPlayPosition -- SetCurrentPosition() failed.",
    u"V_SoundChannel::GetPlayPosition -- GetCurrentPosition() failed.",
    u"V_SoundChannel::SetVolume -- Could not set volume.",
    u"V_SoundChannel::GetVolume -- Could not get volume.",
    u"V_SoundChannel::SetFrequency -- Could not set frequency.",
    u"V_SoundChannel::GetFrequency -- Could not get frequency.",
    u"V_SoundChannel::SetPan -- Could not set pan.",
    u"V_SoundChannel::GetPan -- Could not get pan.",
    u"V_SoundChannel::Set3DProperties -- SetAllParameters() failed.",
    u"V_SoundChannel::Set3DPosition -- SetPosition() failed.",
    u"V_SoundChannel::Get3DPosition -- GetPosition() failed.",
    u"V_SoundChannel::Set3DVelocity -- SetVelocity() failed.",
    u"V_SoundChannel::Get3DVelocity -- GetVelocity() failed.",
    u"V_SoundChannel::Set3DMinDistance -- SetMinDistance() failed.",
    u"V_SoundChannel::Get3DMinDistance -- GetMinDistance() failed.",
    u"V_SoundChannel::Set3DMaxDistance -- SetMaxDistance() failed.",
    u"V_SoundChannel::Get3DMaxDistance -- GetMaxDistance() failed.",
    u"V_SoundChannel::Set3DConeAngles -- SetConeAngles() failed.",
    u"V_SoundChannel::Get3DConeAngles -- GetConeAngles() failed.",
    u"V_SoundChannel::Set3DConeOrientation -- SetConeOrientation() failed.",
    u"V_SoundChannel::Get3DConeOrientation -- GetConeOrientation() failed.",
    u"V_SoundChannel::Set3DConeOutsideVolume -- SetConeOutsideVolume() failed.",
    u"V_SoundChannel::Get3DConeOutsideVolume -- GetConeOutsideVolume() failed.",
};

// A report from another thread, waiting for the reporting thread; repeats of one code are counted.
struct PendingError
{
    // Reports are merged only when both the error and the result match; the same error with
    // another result gets its own entry.
    int32_t error;
    HRESULT result;
    uint32_t count;
};

// Shared by all threads that report, with lock guarding the other members. The mutex is not
// recursive, so no function here may call another that takes it while holding it.
struct Reports
{
    std::mutex lock;
    // Until SetErrorOwner is called this equals no running thread's ID, so errors are queued and
    // none is shown.
    std::thread::id thread;
    HWND owner = nullptr;
    std::vector<PendingError> pending;
    // Sounds the mixer cannot play: every one named once, its box waiting in the texts until shown.
    std::set<std::u16string> unplayable;
    std::vector<std::u16string> pendingTexts;
};

// The static is initialised once even when threads race for it, and it is never destroyed, so a
// thread that still runs at exit can report.
Reports& GetReports()
{
    static Reports* reports = new Reports;
    return *reports;
}

// Puts the message on the first line and the result's name and description on the second. A code
// out of range gets a general text, which keeps the table from being read past its ends where the
// assert in ReportError does nothing.
V_String BuildText(int32_t error, HRESULT result)
{
    const bool known = error >= V_SOUND_ERROR_FIRST && error <= V_SOUND_ERROR_LAST;
    V_String text(u"%s\n%s: %s\n", known ? kMessages[error] : u"V_Sound -- Unknown error.", DXGetErrorStringW(result),
                  DXGetErrorDescriptionW(result));
    return text;
}

void ShowBox(const V_String& text)
{
    HWND owner = nullptr;
    {
        // The owner is copied and the lock released before the box opens. A message box runs its
        // own message loop until it is closed; holding the lock that long would stall other
        // threads, and a report made from that loop would lock the mutex twice.
        Reports& reports = GetReports();
        std::lock_guard<std::mutex> guard(reports.lock);
        owner = reports.owner;
    }
    MessageBoxW(owner, text.GetBuffer(), u"V_Sound Error", MB_OK);
}
} // namespace

// Besides the owner window, this records the calling thread as the only one that shows boxes.
void V_Sound::SetErrorOwner(HWND owner)
{
    Reports& reports = GetReports();
    std::lock_guard<std::mutex> guard(reports.lock);
    reports.thread = std::this_thread::get_id();
    reports.owner = owner;
}

// Shows the error at once on the reporting thread and queues it on any other. The inner block ends
// before ShowBox, which takes the same mutex.
void V_Sound::ReportError(int32_t error, HRESULT result)
{
    V_ASSERT(error >= V_SOUND_ERROR_FIRST && error <= V_SOUND_ERROR_LAST);
    const V_String text = BuildText(error, result);
    Reports& reports = GetReports();
    {
        std::lock_guard<std::mutex> guard(reports.lock);
        if (std::this_thread::get_id() != reports.thread)
        {
            // A box would block the refill thread; the report waits for the thread that started the layer.
            V_TRACE(text.GetBuffer(), u"V_Sound::ReportError");
            // Three equal reports leave one entry with a count of 3, so an error that repeats
            // quickly does not fill the queue.
            for (PendingError& pending : reports.pending)
                if (pending.error == error && pending.result == result)
                {
                    ++pending.count;
                    return;
                }
            reports.pending.push_back({error, result, 1});
            return;
        }
    }
    ShowBox(text);
}

// Queues the text even on the reporting thread, because the effect manager calls this with its own
// lock held and a box would keep that lock until it is closed.
void V_Sound::ReportUnplayableSound(const V_String& name)
{
    V_String text;
    text = name;
    text.AppendWide(u"\ncannot be played: the sound mixer plays sounds of one or two channels (3D sounds of one), of "
                    u"8 or 16 bits, at 11,025, 22,050 or 44,100 Hz.\n");
    Reports& reports = GetReports();
    std::lock_guard<std::mutex> guard(reports.lock);
    // The insert fails for a name that is already in the set, which ends the repeat before it is
    // traced or queued.
    if (!reports.unplayable.insert(std::u16string(name.GetBuffer(), name.GetSize())).second)
        return;
    V_TRACE(text.GetBuffer(), u"V_Sound::ReportUnplayableSound");
    reports.pendingTexts.emplace_back(text.GetBuffer(), text.GetSize());
}

// To be called regularly on the reporting thread; on others it returns and leaves the queues as
// they are. Sounds that cannot be played are shown first, then the errors.
void V_Sound::ShowPendingErrors()
{
    std::vector<PendingError> pending;
    std::vector<std::u16string> texts;
    {
        Reports& reports = GetReports();
        std::lock_guard<std::mutex> guard(reports.lock);
        if (std::this_thread::get_id() != reports.thread)
            return;
        // Swapping empties the queues under the lock, and the boxes open after it is released.
        // Reports that arrive meanwhile wait for the next call, and a nested call from a box's
        // message loop does not show the same entries again.
        pending.swap(reports.pending);
        texts.swap(reports.pendingTexts);
    }
    for (const std::u16string& text : texts)
    {
        V_String box;
        box = text.c_str();
        ShowBox(box);
    }
    for (const PendingError& report : pending)
    {
        V_String text = BuildText(report.error, report.result);
        // A single report gets no extra line; one counted three times ends with "(reported 3
        // times)".
        if (report.count > 1)
            text.Append(V_String(u"(reported %u times)\n", report.count));
        ShowBox(text);
    }
}
