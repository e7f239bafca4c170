// Sound device tests: a window for the devices to bind to (given to the
// sound system for the life of the object) and PCM fixtures.
#pragma once
#include <windows.h>
#include <mmreg.h>

#include <math.h>
#include <stdint.h>
#include <string.h>
#include <vector>

#include "engine/sound/sound.h"

class SndTestWindow {
public:
    SndTestWindow() {
        m_window = CreateWindowExW(0, L"STATIC", L"sound test", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        SoundSetWindow(m_window);
    }
    ~SndTestWindow() {
        SoundSetWindow(nullptr);
        if (m_window)
            DestroyWindow(m_window);
    }
    HWND get() const { return m_window; }

private:
    HWND m_window;
};

inline WAVEFORMATEX SndTestFormat(unsigned channels, unsigned rate = 44100) {
    WAVEFORMATEX format;
    memset(&format, 0, sizeof(format));
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = (WORD)channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = (WORD)(channels * 2);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// A sine tone of 16-bit mono samples.
inline std::vector<int16_t> SndTestTone(unsigned samples, double hz, double amplitude, unsigned rate = 44100) {
    std::vector<int16_t> pcm(samples);
    for (unsigned i = 0; i < samples; ++i)
        pcm[i] = (int16_t)lround(amplitude * sin(2.0 * 3.14159265358979 * hz * i / rate));
    return pcm;
}
