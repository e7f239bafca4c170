// DirectSound device on Wine's own DirectSound: no window gives no device;
// the device's buffers (each check first makes sure the device really
// started, since a description DirectSound refuses would leave sound
// silently on the null device), duplicates, play state and positions, the
// volume assertion, the EAX level Wine reports and the EAX records' field
// order; processor faults in the guarded steps taking the device's own
// failure path; and, in a child whose ALSA configuration writes Wine's mix
// to a file, what is heard: a 1 kHz tone at full and half volume, panned
// hard left, at twice its rate, and a looping stream buffer ended by
// StopLooping.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string>
#include <vector>

#include "base/os/win32/exe/exeguard.h"
#include "engine/sound/snddsound.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/engine/sound/snddevtest.h"
#include "tests/support/testsupport.h"

namespace {

// Tests share the one device that DsDevGet gives, so each of them calls Initialize itself and the
// fixture only cleans up. The window member is destroyed after TearDown has run, so Shutdown still
// finds the window that the device was bound to.
class SndDs : public ::testing::Test {
protected:
    void TearDown() override {
        // The hook is taken out before the other device calls, so none of them can run into a
        // fault a test left armed. ClearFailure drops a failure that would otherwise stay on the
        // shared device for the next test.
        DsDevSetStepHook(nullptr);
        DsDevGet()->ClearFailure();
        DsDevGet()->Shutdown();
    }
    SndTestWindow m_window;
};

TEST_F(SndDs, NoWindowNoDevice) {
    // This takes back the window that m_window registered in its constructor. The device is tried
    // alone first, then through the whole start of the sound system.
    SoundSetWindow(nullptr);
    EXPECT_FALSE(DsDevGet()->Initialize());
    DsDevGet()->Shutdown();

    FakeTime time(3000);
    TestLogLines log;
    SoundSetDevicePref(SOUND_DEVICE_DIRECTSOUND);
    SoundInitialize(5);
    EXPECT_TRUE(log.Saw(L"Sound failed to init"));
    EXPECT_TRUE(SoundIsDisabled());
    SoundShutdown();

    // With a window the start gets past the device.
    SoundSetWindow(m_window.get());
    // A second collector is used so that the failure line of the first start is not taken for one
    // of this start.
    TestLogLines started;
    SoundInitialize(5);
    EXPECT_FALSE(started.Saw(L"Sound failed to init"));
    // Either result shows that the device step was passed: the device is in use, or the start went
    // on and ended at the decode thread, which comes later.
    EXPECT_TRUE(SoundGetDevice() == DsDevGet() || started.Saw(L"Sound decode thread failed to init"));
    SoundShutdown();
    // The preference outlives the test, so it is put back for the tests that follow in the same
    // process.
    SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
}

TEST_F(SndDs, BuffersOnWinesDirectSound) {
    ASSERT_TRUE(DsDevGet()->Initialize());
    ISoundDevice* ds = DsDevGet();
    EXPECT_FALSE(ds->HasFailed());
    EXPECT_EQ(0u, ds->GetEaxLevel()) << "Wine offers no EAX";
    EXPECT_NE(nullptr, ds->GetDeviceName());
    EXPECT_NE(nullptr, ds->GetVendorName());
    SndReverbProps reverb{};
    ds->SetReverb(&reverb);     // no EAX: nothing is written

    const WAVEFORMATEX mono = SndTestFormat(1);
    const std::vector<int16_t> tone = SndTestTone(2205, 1000, 8000);
    // 2205 mono samples of 2 bytes make 4410 bytes, 50 ms at 44100 Hz. The same byte count bounds
    // the lock and the play position below.
    SndDevSound sample = ds->CreateSound(SND_FLAG_PAN, &mono, 4410, tone.data());
    ASSERT_NE(nullptr, sample) << "DirectSound took the buffer description";
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned n1 = 0, n2 = 0;
    ASSERT_TRUE(ds->LockSound(sample, 0, 4410, &p1, &n1, &p2, &n2));
    // A lock of the whole buffer from offset 0 does not wrap, so the data has to come as one piece
    // and p2 needs no comparison.
    ASSERT_EQ(4410u, n1);
    EXPECT_EQ(0, memcmp(p1, tone.data(), 4410)) << "the data went into the buffer";
    ds->UnlockSound(sample, p1, n1, p2, n2);

    SndDevSound instance = ds->DuplicateSound(sample);
    ASSERT_NE(nullptr, instance);
    EXPECT_FALSE(ds->IsSoundPlaying(instance)) << "made, never played";
    SndPlayInfo info{};
    // The tone lasts only 50 ms. Looping keeps it playing however late the checks after PlaySound
    // run.
    info.flags = SND_FLAG_PAN | SND_FLAG_LOOPING;
    info.pan = 0.25f;
    ds->PlaySound(&info, &mono, instance);
    EXPECT_TRUE(ds->IsSoundPlaying(instance));
    // The start value lies outside the buffer, so the range check below fails if the call reports
    // success without writing a position.
    unsigned position = 0xFFFFFFFF;
    EXPECT_TRUE(ds->GetPlayPosition(instance, &position));
    EXPECT_LT(position, 4410u);
    ds->StopLooping(instance);
    {
        AssertCapture capture;
        // DSBVOLUME_MAX is 0, the buffer's unchanged level, so 100 is out of range. The capture
        // takes in this assertion and the one for the null buffer.
        ds->SetSoundVolume(instance, 100);
        EXPECT_TRUE(capture.saw("volume <= DSBVOLUME_MAX"));
        ds->SetSoundVolume(nullptr, -100);
        EXPECT_TRUE(capture.saw("dsb"));
    }
    ds->SetSoundVolume(instance, -20000);

    // A positioned sound with the listener; the commit goes through.
    SndDevSound positioned = ds->CreateSound(SND_FLAG_3D, &mono, 4410, tone.data());
    ASSERT_NE(nullptr, positioned);
    SndPlayInfo at{};
    at.flags = SND_FLAG_3D | SND_FLAG_DISTANCE;
    at.distance = 2.0f;
    at.position[0] = 10.0f;
    ds->PlaySound(&at, &mono, positioned);
    const float moved[3] = {20, 0, 0}, listener[3] = {0, 0, 0}, facing[3] = {0, 1, 0};
    ds->SetSoundPosition(positioned, moved);
    ds->UpdateListener(listener, facing);
    SndSoundReverbProps occlusion{};
    ds->SetSoundReverb(positioned, &occlusion);
    EXPECT_FALSE(ds->HasFailed());

    ds->ReleaseSound(positioned);
    ds->ReleaseSound(instance);
    ds->ReleaseSound(sample);
    EXPECT_EQ(0u, ds->GetHardwareSoundCount());
}

// Records of distinct values: every field lands where the property set
// expects it.
TEST(SndDsEax, RecordsInTheirFieldOrder) {
    SndReverbProps r;
    // The record is filled as 23 floats with 1 to 23, so a value tells which place it came from: a
    // 9 in a built record can only be the ninth field, the reflections delay.
    float* words = (float*)&r;
    for (int i = 0; i < 23; ++i)
        words[i] = (float)(i + 1);
    // The built records hold these five as integers, as w[3] reading 1 and not the bits of 1.0f
    // shows. They are therefore given again as whole numbers, each equal to its place.
    r.room = 1;
    r.roomHF = 2;
    r.roomLF = 3;
    r.reflections = 8;
    r.reverb = 15;
    // Field values by name: room 1, roomHF 2, roomLF 3, rolloff 4, decay 5,
    // decayHF 6, decayLF 7, reflections 8, delay 9, pan 10-12, echo 13/14,
    // modulation 15/16 ... as laid out in SndReverbProps.
    DsEax2Listener l2;
    DsEaxBuildListener2(r, &l2);
    EXPECT_EQ(1, l2.room);
    EXPECT_EQ(2, l2.roomHF);
    EXPECT_EQ(4.0f, l2.roomRolloff);
    EXPECT_EQ(5.0f, l2.decayTime);
    EXPECT_EQ(6.0f, l2.decayHFRatio);
    EXPECT_EQ(8, l2.reflections);
    EXPECT_EQ(9.0f, l2.reflectionsDelay);
    EXPECT_EQ(15, l2.reverb);
    EXPECT_EQ(r.reverbDelay, l2.reverbDelay);
    EXPECT_EQ(0u, l2.environment);
    // 7.5 is not among the whole numbers filled in above, so it has to come from the builder and
    // not from a field of r.
    EXPECT_EQ(7.5f, l2.environmentSize);
    EXPECT_EQ(r.diffusion, l2.environmentDiffusion);
    EXPECT_EQ(r.airAbsorptionHF, l2.airAbsorptionHF);
    EXPECT_EQ(0x20u, l2.flags);

    DsEax3Listener l3;
    DsEaxBuildListener3(r, &l3);
    // Reading the record as raw 32-bit words checks the order in memory, which names alone would
    // not. Integer fields are compared as words; float fields go through f, which copies their
    // bits.
    const uint32_t* w = (const uint32_t*)&l3;
    auto f = [&](int i) { float v; memcpy(&v, &w[i], 4); return v; };
    EXPECT_EQ(0u, w[0]);
    EXPECT_EQ(7.5f, f(1));
    EXPECT_EQ(r.diffusion, f(2));
    EXPECT_EQ(1u, w[3]);
    EXPECT_EQ(2u, w[4]);
    EXPECT_EQ(3u, w[5]);
    EXPECT_EQ(r.decayTime, f(6));
    EXPECT_EQ(r.decayHFRatio, f(7));
    EXPECT_EQ(r.decayLFRatio, f(8));
    EXPECT_EQ(8u, w[9]);
    EXPECT_EQ(r.reflectionsDelay, f(10));
    EXPECT_EQ(r.reflectionsPan[0], f(11));
    EXPECT_EQ(r.reflectionsPan[2], f(13));
    EXPECT_EQ(15u, w[14]);
    EXPECT_EQ(r.reverbDelay, f(15));
    EXPECT_EQ(r.reverbPan[0], f(16));
    EXPECT_EQ(r.reverbPan[2], f(18));
    EXPECT_EQ(r.echoTime, f(19));
    EXPECT_EQ(r.echoDepth, f(20));
    EXPECT_EQ(r.modulationTime, f(21));
    EXPECT_EQ(r.modulationDepth, f(22));
    EXPECT_EQ(r.airAbsorptionHF, f(23));
    EXPECT_EQ(5000.0f, f(24));
    EXPECT_EQ(250.0f, f(25));
    EXPECT_EQ(r.roomRolloff, f(26));
    EXPECT_EQ(0x20u, w[27]);

    SndSoundReverbProps s;
    int32_t* sw = (int32_t*)&s;
    // Places count from 0 here: an integer field holds 100 plus its place, and the float fields
    // set below hold their place plus a half. So 105 is obstruction at place 5 and 7.5 is
    // obstructionLFRatio at place 7.
    for (int i = 0; i < 12; ++i)
        sw[i] = 100 + i;
    s.roomRolloff = 4.5f;
    s.obstructionLFRatio = 7.5f;
    s.occlusionLFRatio = 9.5f;
    s.exclusionLFRatio = 11.5f;
    DsEax2Buffer b2;
    DsEaxBuildBuffer2(s, &b2);
    EXPECT_EQ(100, b2.direct);
    EXPECT_EQ(101, b2.directHF);
    EXPECT_EQ(102, b2.room);
    EXPECT_EQ(103, b2.roomHF);
    EXPECT_EQ(4.5f, b2.roomRolloff);
    EXPECT_EQ(105, b2.obstruction);
    EXPECT_EQ(7.5f, b2.obstructionLFRatio);
    EXPECT_EQ(108, b2.occlusion);
    EXPECT_EQ(9.5f, b2.occlusionLFRatio);
    EXPECT_EQ(0.5f, b2.occlusionRoomRatio);
    EXPECT_EQ(0, b2.outsideVolumeHF);
    EXPECT_EQ(0.0f, b2.airAbsorption);
    EXPECT_EQ(7u, b2.flags);

    DsEax3Buffer b3;
    DsEaxBuildBuffer3(s, &b3);
    // The first five words are compared as one block. 104 is left out because obstruction follows
    // roomHF directly in this record, unlike in DsEax2Buffer, where the 4.5 of roomRolloff is
    // checked between them.
    const int32_t expected3[] = {100, 101, 102, 103, 105};
    EXPECT_EQ(0, memcmp(expected3, &b3, sizeof(expected3)));
    EXPECT_EQ(7.5f, b3.obstructionLFRatio);
    EXPECT_EQ(108, b3.occlusion);
    EXPECT_EQ(9.5f, b3.occlusionLFRatio);
    // The two builders fill in different constants: this ratio is 1.5 here and 0.5 in the EAX 2
    // record, and airAbsorption is 1 here and 0 there.
    EXPECT_EQ(1.5f, b3.occlusionRoomRatio);
    EXPECT_EQ(1.0f, b3.occlusionDirectRatio);
    EXPECT_EQ(110, b3.exclusion);
    EXPECT_EQ(11.5f, b3.exclusionLFRatio);
    EXPECT_EQ(0, b3.outsideVolumeHF);
    EXPECT_EQ(0.0f, b3.dopplerFactor + b3.rolloffFactor + b3.roomRolloff);
    EXPECT_EQ(1.0f, b3.airAbsorption);
    EXPECT_EQ(7u, b3.flags);
}

// The step at which FaultAtStep faults. The tests set 0 to let all steps through while the hook
// stays installed.
unsigned s_faultStep;

// Step hook for the device. The write goes to an address in the unmapped first page and raises an
// access violation; the address is volatile so that the compiler has to perform the write as it
// stands.
void FaultAtStep(unsigned step) {
    if (step == s_faultStep) {
        volatile uintptr_t address = 0x10;
        *(volatile int*)address = 1;
    }
}

// Body for ExeGuardRun that faults whenever it is run. Its argument is not used.
void FaultNow(void*) {
    volatile uintptr_t address = 0x20;
    *(volatile int*)address = 2;
}

// Runs a guard inside a guard. The body returns nothing, so the result goes out through arg: true
// only if the inner guard reported failure and gave the access violation as its code.
void NestedGuards(void* arg) {
    unsigned long code = 0;
    *(bool*)arg = !ExeGuardRun(FaultNow, nullptr, &code) && code == EXCEPTION_ACCESS_VIOLATION;
}

TEST_F(SndDs, FaultsTakeTheDevicesOwnPath) {
    // The guard itself: a fault returns to it, also from an inner guard.
    unsigned long code = 0;
    EXPECT_FALSE(ExeGuardRun(FaultNow, nullptr, &code));
    EXPECT_EQ((unsigned long)EXCEPTION_ACCESS_VIOLATION, code);
    bool inner = false;
    // The outer guard returns true because the inner one has already taken the fault: seen from
    // outside, NestedGuards returned normally.
    EXPECT_TRUE(ExeGuardRun(NestedGuards, &inner, &code));
    EXPECT_TRUE(inner);

    DsDevSetStepHook(FaultAtStep);
    {
        s_faultStep = DS_DEV_STEP_INITIALIZE;
        TestLogLines log;
        EXPECT_FALSE(DsDevGet()->Initialize());
        EXPECT_TRUE(log.Saw(L"DirectSound initialization exception caught"));
    }
    // The hook is still installed, so the step has to be disarmed or this start would fault as
    // well.
    s_faultStep = 0;
    ASSERT_TRUE(DsDevGet()->Initialize()) << "the device starts again after a fault";

    // The commit is made to fault twice. The first time only the general exception line is logged
    // and the device stays usable; the second time the commit's own line appears and HasFailed
    // turns true. Each call has its own collector, so the lines cannot be mixed up.
    s_faultStep = DS_DEV_STEP_COMMIT;
    const float at[3] = {0, 0, 0}, ahead[3] = {0, 1, 0};
    {
        TestLogLines log;
        DsDevGet()->UpdateListener(at, ahead);
        EXPECT_TRUE(log.Saw(L"DirectSound initialization exception caught"));
        EXPECT_FALSE(log.Saw(L"Unhandled exception in CommitDeferredSettings()"));
        EXPECT_FALSE(DsDevGet()->HasFailed()) << "the first fault is only logged";
    }
    {
        TestLogLines log;
        DsDevGet()->UpdateListener(at, ahead);
        EXPECT_TRUE(log.Saw(L"DsDevice::UpdateListener(): Unhandled exception in CommitDeferredSettings()."));
        EXPECT_TRUE(DsDevGet()->HasFailed());
    }
    s_faultStep = 0;
    DsDevGet()->UpdateListener(at, ahead);
    DsDevGet()->ClearFailure();
    EXPECT_FALSE(DsDevGet()->HasFailed());
}

// ---- what is heard ---------------------------------------------------------------------------

bool WaitForEnd(ISoundDevice* ds, SndDevSound sound, unsigned ms) {
    // The limit counts the sleeps asked for and not the time that really passed, so the wait may
    // take longer than ms. A sound still playing at the last look gives false.
    for (unsigned waited = 0; waited < ms; waited += 5) {
        if (!ds->IsSoundPlaying(sound))
            return true;
        Sleep(5);
    }
    return false;
}

// Plays one tone buffer of 0.2 s to its end, then waits in silence.
bool PlayTone(ISoundDevice* ds, unsigned createFlags, int volume, float pan, unsigned frequency) {
    const WAVEFORMATEX mono = SndTestFormat(1);
    const std::vector<int16_t> tone = SndTestTone(8820, 1000, 8000);
    SndDevSound sound = ds->CreateSound(createFlags, &mono, 17640, tone.data());
    if (!sound)
        return false;
    SndPlayInfo info{};
    // Only the pan flag is handed on to the play call; the pitch flag matters when the buffer is
    // created, for SetSoundFrequency below.
    info.flags = createFlags & SND_FLAG_PAN;
    info.totalVolume = volume;
    info.pan = pan;
    // A frequency of 0 leaves the buffer at its own rate. Otherwise it is set before the start, so
    // the whole tone is heard at it: 88200 plays the 0.2 s in 0.1 s and turns 1 kHz into 2 kHz.
    if (frequency)
        ds->SetSoundFrequency(sound, frequency);
    ds->PlaySound(&info, &mono, sound);
    // This is read at once, because a sound that never started would also look ended to
    // WaitForEnd.
    const bool started = ds->IsSoundPlaying(sound);
    const bool ended = WaitForEnd(ds, sound, 3000);
    ds->ReleaseSound(sound);
    // The silence keeps the tones apart in the capture. 150 ms are 15 of the windows of FindRuns,
    // which bridges a gap of three at most.
    Sleep(150);
    return started && ended;
}

// A looping stream buffer of 0.1 s filled through LockSound, left to loop
// twice, then ended with StopLooping.
bool PlayStream(ISoundDevice* ds) {
    const WAVEFORMATEX mono = SndTestFormat(1);
    SndDevSound stream = ds->CreateSound(SND_FLAG_STREAMING, &mono, 8820, nullptr);
    if (!stream)
        return false;
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned n1 = 0, n2 = 0;
    if (!ds->LockSound(stream, 0, 8820, &p1, &n1, &p2, &n2) || n1 != 8820)
        return false;
    // 4410 samples hold exactly 100 periods of 1 kHz, so the end joins the start without a jump
    // and the looped tone keeps its 2000 crossings per second.
    const std::vector<int16_t> tone = SndTestTone(4410, 1000, 8000);
    memcpy(p1, tone.data(), 8820);
    ds->UnlockSound(stream, p1, n1, p2, n2);
    SndPlayInfo info{};
    info.flags = SND_FLAG_STREAMING;
    ds->PlaySound(&info, &mono, stream);
    unsigned wraps = 0, last = 0;
    for (unsigned waited = 0; wraps < 2 && waited < 3000; waited += 2) {
        unsigned position = 0;
        if (ds->GetPlayPosition(stream, &position)) {
            // A position below the last one means that the cursor went past the end: 8600 followed
            // by 120 counts as one wrap. A look every 2 ms or so is frequent enough for a pass of
            // 100 ms.
            wraps += position < last;
            last = position;
        }
        Sleep(2);
    }
    const bool looped = wraps >= 2 && ds->IsSoundPlaying(stream);
    ds->StopLooping(stream);
    const bool ended = WaitForEnd(ds, stream, 1000);
    ds->ReleaseSound(stream);
    Sleep(150);
    return looped && ended;
}

// argv: the file the result goes to (written whole when the run is over).
CHILD_SCENARIO(SndDsCapture) {
    if (argc < 1)
        return 2;
    std::string report;
    int failed = 0;
    {
        // The device is shut down and the window destroyed inside this block, before the result is
        // written, because the parent reads the capture as soon as it sees the result file.
        SndTestWindow window;
        ISoundDevice* ds = DsDevGet();
        if (!ds->Initialize()) {
            report += "no DirectSound device\n";
            failed = 1;
        } else {
            Sleep(150);
            // The order is part of the contract with the parent test, which takes the runs by
            // index: full, half, left and doubled, then the stream. The flags here are those the
            // buffers are created with, as panning and pitch have to be asked for there.
            const struct {
                unsigned flags;
                int volume;
                float pan;
                unsigned frequency;
            } tones[] = {
                {SND_FLAG_PAN, 0, 0.0f, 0},
                {SND_FLAG_PAN, -602, 0.0f, 0},
                {SND_FLAG_PAN, 0, -1.0f, 0},
                {SND_FLAG_PITCH, 0, 0.0f, 88200},
            };
            for (auto& k : tones) {
                if (!PlayTone(ds, k.flags, k.volume, k.pan, k.frequency)) {
                    report += "tone " + std::to_string(&k - tones) + " did not play to its end\n";
                    ++failed;
                }
            }
            if (!PlayStream(ds)) {
                report += "the stream did not loop, or did not end after StopLooping\n";
                ++failed;
            }
            ds->Shutdown();
        }
    }
    const std::wstring done = argv[0];
    // The report is written under another name and then renamed, so the parent, which waits for
    // the final name, never reads half of it.
    const std::wstring partial = done + L".part";
    report = (failed ? "failed\n" : "ok\n") + report;
    FILE* file = _wfopen(partial.c_str(), L"wb");
    if (!file)
        return 5;
    fwrite(report.data(), 1, report.size(), file);
    fclose(file);
    MoveFileW(partial.c_str(), done.c_str());
    return failed ? 4 : 0;
}

// The start and length are whole windows of 441 frames. A sine changes sign twice a period, so 1
// kHz shows as 2000 crossings per second.
struct CaptureRun {
    size_t first, frames;       // a run of sound, in frames
    double left, right;         // RMS over its middle
    double crossings;           // sign changes of the left channel per second
};

std::vector<CaptureRun> FindRuns(const std::vector<int16_t>& pcm) {
    // A window is 441 frames, 10 ms at 44100 Hz, and a frame is a left and a right sample. Frames
    // after the last whole window are not looked at.
    const size_t window = 441, frames = pcm.size() / 2;
    std::vector<bool> loud;
    for (size_t w = 0; w + 1 <= frames / window; ++w) {
        double sum = 0;
        for (size_t i = w * window; i < (w + 1) * window; ++i)
            sum += (double)pcm[2 * i] * pcm[2 * i] + (double)pcm[2 * i + 1] * pcm[2 * i + 1];
        // The level is the RMS over both channels. The full tone gives about 5657 and the one
        // panned hard left about 4000, so 150 lies far below any of the tones and above silence.
        loud.push_back(sqrt(sum / (2 * window)) > 150);
    }
    std::vector<CaptureRun> runs;
    size_t w = 0;
    while (w < loud.size()) {
        if (!loud[w]) {
            ++w;
            continue;
        }
        size_t end = w;
        size_t quiet = 0;
        // The run goes on over up to three quiet windows and ends at the fourth; end stays just
        // behind the last loud one. Loud windows 5 to 24 followed by 15 quiet ones give end 25: a
        // run from frame 2205, 8820 frames long.
        for (size_t v = w; v < loud.size() && quiet <= 3; ++v) {
            if (loud[v]) {
                end = v + 1;
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        CaptureRun run = {w * window, (end - w) * window, 0, 0, 0};
        const size_t from = run.first + 2 * window, to = run.first + run.frames - 2 * window;
        if (to > from) {
            double l = 0, r = 0;
            unsigned changes = 0;
            for (size_t i = from; i < to; ++i) {
                l += (double)pcm[2 * i] * pcm[2 * i];
                r += (double)pcm[2 * i + 1] * pcm[2 * i + 1];
                // The first frame has no predecessor inside the stretch. Zero counts as positive,
                // so a sample of exactly 0 between two signs makes one change and not two.
                if (i > from && (pcm[2 * i] >= 0) != (pcm[2 * (i - 1)] >= 0))
                    ++changes;
            }
            run.left = sqrt(l / (to - from));
            run.right = sqrt(r / (to - from));
            // Scaled to one second: 320 changes in 7056 frames are 2000 per second.
            run.crossings = changes * 44100.0 / (to - from);
        }
        runs.push_back(run);
        // The search resumes behind the last loud window. The window at w was loud, so end is at
        // least w + 1 and the loop always moves on.
        w = end;
    }
    return runs;
}

// The Unix name of a Windows path, or empty.
std::string UnixPath(const std::wstring& path) {
    typedef char*(CDECL * UnixNameProc)(LPCWSTR);
    // The function is an extension that Wine's kernel32 exports. On Windows the lookup gives null
    // and the result is empty, which the caller takes as not running under Wine.
    auto unixName = (UnixNameProc)(void*)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    if (!unixName)
        return std::string();
    char* name = unixName(path.c_str());
    if (!name)
        return std::string();
    std::string result = name;
    // The name was allocated on the process heap and belongs to the caller, so it is freed once
    // copied.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// A folder under Z:\tmp (Z: is the Unix root in a Wine prefix), whose Unix
// name the ALSA configuration can use: names under the prefix's drives
// hold a colon, which separates the files of ALSA_CONFIG_PATH.
class CaptureDir {
public:
    CaptureDir() {
        wchar_t name[MAX_PATH];
        // The process id and the tick count keep runs apart. The path is kept only if the folder
        // was newly created, so the destructor never clears one that was there before.
        swprintf(name, MAX_PATH, L"Z:\\tmp\\qv-sndcap-%lu-%lu", GetCurrentProcessId(), GetTickCount());
        if (CreateDirectoryW(name, nullptr))
            m_path = name;
    }
    ~CaptureDir() {
        if (m_path.empty())
            return;
        // RemoveDirectoryW removes only an empty folder, so a new file in it has to be added to
        // this list. The .part name covers a child that ended before its rename.
        for (const wchar_t* f : {L"alsa.conf", L"capture.raw", L"result.txt", L"result.txt.part"})
            DeleteFileW(file(f).c_str());
        RemoveDirectoryW(m_path.c_str());
    }
    bool ok() const { return !m_path.empty(); }
    const std::wstring& path() const { return m_path; }
    std::wstring file(const wchar_t* name) const { return m_path + L"\\" + name; }
    std::string unixFile(const char* name) const {
        // Drops the two characters of "Z:" and turns the separators round: capture.raw in
        // Z:\tmp\qv-sndcap-12-345 becomes /tmp/qv-sndcap-12-345/capture.raw. The folder must have
        // been created, as an empty path has no drive to skip.
        std::string path(m_path.begin() + 2, m_path.end());
        for (char& c : path)
            if (c == '\\')
                c = '/';
        return path + "/" + name;
    }

private:
    std::wstring m_path;
};

std::wstring Widen(const std::string& text) {
    // Each byte becomes one wide character without any decoding, so the text has to be ASCII.
    return std::wstring(text.begin(), text.end());
}

TEST(SndDsHeard, WinesMixCapturedThroughAlsa) {
    CaptureDir dir;
    ASSERT_TRUE(dir.ok()) << "no Z:\\tmp";
    // The plug device converts whatever Wine opens to 16-bit stereo at 44100 Hz, the layout
    // FindRuns reads. The file device writes it raw to capture.raw and passes it on to a null
    // device, so no sound card is needed.
    std::string config =
        "pcm.!default { type plug slave { pcm \"qvcapture\" format S16_LE rate 44100 channels 2 } }\n"
        "pcm.qvcapture { type file slave.pcm \"qvnull\" file \"" + dir.unixFile("capture.raw") + "\" format \"raw\" }\n"
        "pcm.qvnull { type null }\n"
        "ctl.!default { type hw card 0 }\n";
    FILE* file = _wfopen(dir.file(L"alsa.conf").c_str(), L"wb");
    ASSERT_NE(nullptr, file);
    fwrite(config.data(), 1, config.size(), file);
    fclose(file);

    // Wine gives a Windows program's child the Unix environment of its own
    // process, but a Unix program the Windows environment: the child is
    // started through env(1) with the ALSA configuration named there.  Such
    // a start cannot be waited for, so the child writes its result to a
    // file when it is done.
    wchar_t self[MAX_PATH], loader[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (!GetEnvironmentVariableW(L"WINELOADER", loader, MAX_PATH))
        wcscpy(loader, L"/usr/lib/wine/wine64");
    const std::string unixSelf = UnixPath(self);
    ASSERT_FALSE(unixSelf.empty()) << "not under Wine";
    ChildOptions options;
    options.program = L"Z:\\usr\\bin\\env";
    // env takes the assignment first, then the command: the Wine loader with this program. The
    // scenario itself gets only the last argument, the result file, as argv[0].
    options.args = {L"ALSA_CONFIG_PATH=" + Widen(dir.unixFile("alsa.conf")), loader, Widen(unixSelf),
                    L"--qv-child=SndDsCapture", L"--qv-appdir=" + dir.path(), dir.file(L"result.txt")};
    RunChild("SndDsCapture", options);
    // The child's rename holds the file open for deletion for a moment, and
    // an open that does not share deletion fails meanwhile: wait until the
    // file can be read.
    std::string verdict;
    ASSERT_TRUE(WaitUntil(
        [&] {
            bool exists = false;
            verdict = TestReadFile(dir.file(L"result.txt"), &exists);
            return exists;
        },
        60000))
        << "the capture child did not finish";
    // The report starts with its verdict line; after a failure the rest names the tones that did
    // not play and is printed here.
    ASSERT_EQ(0u, verdict.find("ok\n")) << verdict;

    const std::string raw = TestReadFile(dir.file(L"capture.raw"));
    // 44100 bytes are 11025 frames of 4 bytes, a quarter of a second, and less than the child
    // plays.
    ASSERT_GT(raw.size(), 44100u) << "Wine's mix reached the file";
    std::vector<int16_t> pcm(raw.size() / 2);
    memcpy(pcm.data(), raw.data(), pcm.size() * 2);
    const std::vector<CaptureRun> runs = FindRuns(pcm);
    std::string seen;
    for (const CaptureRun& r : runs) {
        char line[160];
        snprintf(line, sizeof(line), "at %zu, %zu frames: L %.0f R %.0f, %.0f crossings/s\n", r.first, r.frames, r.left,
                 r.right, r.crossings);
        seen += line;
    }
    // This has to stop the test, as the runs are taken by index up to 4 below. A different count
    // means that two sounds ran together, one broke up or one is missing.
    ASSERT_EQ(5u, runs.size()) << seen;
    const CaptureRun &full = runs[0], &half = runs[1], &left = runs[2], &doubled = runs[3], &stream = runs[4];
    SCOPED_TRACE(seen);
    // The RMS of a sine is its amplitude over the root of 2, so 8000 gives about 5657; with 15
    // percent either way, 4808 to 6505 pass.
    EXPECT_NEAR(8000 / sqrt(2.0), full.left, 8000 / sqrt(2.0) * 0.15);
    EXPECT_NEAR(full.left, full.right, full.left * 0.05);
    EXPECT_NEAR(2000, full.crossings, 100);
    // -602 hundredths of a decibel are a factor of 10^(-602/2000), which is 0.5. Measuring against
    // the full tone leaves out any gain common to both.
    EXPECT_NEAR(0.5, half.left / full.left, 0.03) << "-602 mB is half the amplitude";
    EXPECT_NEAR(0.5, half.right / full.right, 0.03);
    EXPECT_NEAR(full.left, left.left, full.left * 0.1);
    EXPECT_LT(left.right, full.right * 0.02) << "pan -1 silences the right";
    EXPECT_NEAR(2.0, doubled.crossings / full.crossings, 0.1);
    EXPECT_NEAR(0.5, (double)doubled.frames / full.frames, 0.1) << "twice the rate, half the time";
    // One pass of the stream buffer is 4410 frames, so more than 8820 means that it went on into a
    // third.
    EXPECT_GT(stream.frames, 4410u * 2) << "the stream buffer looped before StopLooping ended it";
    EXPECT_NEAR(2000, stream.crossings, 100);
}

}  // namespace
