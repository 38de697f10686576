/*
 * Turns a result code into text for error reports by searching one constant table. Both public
 * functions run the same lookup and differ only in the field they hand back and in their fallback
 * text. No state is kept, and the returned strings are literals, so a caller may keep the pointers
 * and must not free them.
 */
#include "dsound/DXErr.h"

#include "dsound/DSound.h"

namespace
{
struct ErrorText
{
    HRESULT result;
    const char16_t* name;
    const char16_t* description;
};

// Searched from the top, so of two entries with an equal value the first one wins. A constant that
// is another name for a value listed here is reported under the listed name.
const ErrorText kTexts[] = {
    {S_OK, u"S_OK", u"The function completed successfully"},
    {S_FALSE, u"S_FALSE", u"Call successful, but returned FALSE"},
    {E_FAIL, u"E_FAIL", u"An undetermined error occurred"},
    {E_INVALIDARG, u"E_INVALIDARG", u"An invalid parameter was passed to the returning function"},
    {E_OUTOFMEMORY, u"E_OUTOFMEMORY", u"Not enough memory to complete the call"},
    {E_NOTIMPL, u"E_NOTIMPL", u"The function called is not supported at this time"},
    {E_NOINTERFACE, u"E_NOINTERFACE", u"The requested COM interface is not available"},
    {E_POINTER, u"E_POINTER", u"An invalid pointer was passed"},
    {DSERR_ALLOCATED, u"DSERR_ALLOCATED", u"The request failed because resources were already in use"},
    {DSERR_CONTROLUNAVAIL, u"DSERR_CONTROLUNAVAIL", u"The control requested is not available on this buffer"},
    {DSERR_INVALIDCALL, u"DSERR_INVALIDCALL", u"This call is not valid for the current state of this object"},
    {DSERR_PRIOLEVELNEEDED, u"DSERR_PRIOLEVELNEEDED", u"The caller does not have the priority level required"},
    {DSERR_BADFORMAT, u"DSERR_BADFORMAT", u"The specified wave format is not supported"},
    {DSERR_NODRIVER, u"DSERR_NODRIVER", u"No sound driver is available for use"},
    {DSERR_ALREADYINITIALIZED, u"DSERR_ALREADYINITIALIZED", u"This object is already initialized"},
    {DSERR_NOAGGREGATION, u"DSERR_NOAGGREGATION", u"This object does not support aggregation"},
    {DSERR_BUFFERLOST, u"DSERR_BUFFERLOST", u"The buffer memory has been lost, and must be restored"},
    {DSERR_OTHERAPPHASPRIO, u"DSERR_OTHERAPPHASPRIO", u"Another application has a higher priority level"},
    {DSERR_UNINITIALIZED, u"DSERR_UNINITIALIZED", u"This object has not been initialized"},
};

// The result points into kTexts itself, because the loop binds by reference, and so it stays valid
// for the whole run.
const ErrorText* Find(HRESULT result)
{
    for (const ErrorText& text : kTexts)
        if (text.result == result)
            return &text;
    return nullptr;
}
} // namespace

const char16_t* DXGetErrorStringW(HRESULT result)
{
    const ErrorText* text = Find(result);
    // The fallback is text, not null, so a caller can put the result into a message without a
    // check.
    return text ? text->name : u"Unknown";
}

const char16_t* DXGetErrorDescriptionW(HRESULT result)
{
    const ErrorText* text = Find(result);
    return text ? text->description : u"n/a";
}
