#pragma once
// A DirectSound device: the shared mixer, its output and the one primary buffer. Buffers keep the mixer alive, so
// they may outlive the device; they fall silent when its output closes.

#include "dsound/DSoundBuffer.h"
#include "dsound/DSoundOutput.h"

#include <memory>

class DSoundDevice final : public IDirectSound8
{
public:
    DSoundDevice();

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, IUnknown* outer) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;

    DSoundMixer& GetMixer() { return *m_pMixer; }
    const char* GetOutputName() const { return m_pOutput->GetName(); }

private:
    ~DSoundDevice() override;

    std::atomic<ULONG> m_RefCount{1};
    std::shared_ptr<DSoundMixer> m_pMixer;
    std::unique_ptr<DSoundOutput> m_pOutput;
};
