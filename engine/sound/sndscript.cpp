// Sound scripts: small stack-machine programs stored as data files.
//
// A file played like a sample that turns out to be a chunk container of
// type 8 is a script (sndcache.cpp): chunk 1 holds its file-name table (zero
// terminated UTF-16 names back to back), chunk 2 its byte code.  The code is
// built once per cache entry (an HSndScriptCode, 'scod'); each instance that
// plays it gets a context (an HSndScriptContext, 'sctx') with its own play
// record, stack, local slots, keyed locals, the sounds it started and its
// music.  The script queue (sndsound.cpp) runs the context in the
// instance's time slots; a run returns how long to wait before the next
// (0: the script is over and the instance goes).
//
// Scripts come from file servers, so nothing in them is trusted: the
// container is checked before any of it is used (a name table of odd length
// or without its last terminator, or a missing chunk, refuses the file), a
// program counter or name number never reaches past its chunk whatever the
// jumps, and bad operands never stop a script (the stack and operand rules
// below give every bad value a defined meaning).  Only a command code of 48
// or more, a command cut by the end of the code, a wait outside 1..300000
// ms and the limit of 499 commands a run end a script; the sounds it
// started play on.
#include "engine/sound/sndint.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/services/riff.h"

#include <limits.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

namespace {

const unsigned kCodeKey = HandleKey("scod");
const unsigned kContextKey = HandleKey("sctx");

enum : unsigned {
    SCRIPT_CHUNK_NAMES = 1,
    SCRIPT_CHUNK_CODE = 2,
    SCRIPT_STACK = 32,
    SCRIPT_LOCALS = 32,
    SCRIPT_MAX_COMMANDS = 499,
    SCRIPT_COMMANDS = 48,
    SCRIPT_MODE_UNAPPLIED = 3,
    SCRIPT_CMD_END = 10,
    SCRIPT_SAVED_MASK = 0x8001A000,     // no-handle marker, level, hold music, priority
    SCRIPT_FLAG_NO_ADDON = 0x10000000,  // music that does not ask the add-on
    SCRIPT_MAX_WAIT = 300000,
    SCRIPT_MAX_MUSIC_FADE = 3500,
    SCRIPT_RESULT_BUSY = 100,
    SCRIPT_RESULT_WAIT_SOUNDS = 500,
};

// Length of each command: the byte and its inline operand.
const uint8_t kLength[SCRIPT_COMMANDS] = {
    2, 2, 5, 1, 1, 1, 1, 3, 3, 3, 1, 1, 1, 1, 1, 1,   // 0-15
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,   // 16-31
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,   // 32-47
};

class CScriptCode : public CRefObject {
public:
    std::vector<uint8_t> m_code;        // the byte code and one END
    std::vector<wchar_t> m_chars;       // the name table as read
    std::vector<const wchar_t*> m_names;
    std::wstring m_folder;              // empty: opened by archive file id
};

class CScriptContext : public CRefObject {
public:
    ~CScriptContext() override;

    CScriptCode* m_code = nullptr;
    SndPlayInfo m_info;
    unsigned m_savedFlags = 0;
    int m_mode3d = SCRIPT_MODE_UNAPPLIED;
    int m_stack[SCRIPT_STACK] = {};
    unsigned m_count = 0;
    int m_locals[SCRIPT_LOCALS] = {};
    std::vector<std::pair<unsigned, int>> m_keyed;
    std::vector<HSound> m_sounds;
    HMusic m_music = nullptr;
    bool m_reverbMarker = false;
    int m_reverbPreset = 0;
    int m_pc = 0;                       // -1: ended
};

void ClearEnvelopes(SndPlayInfo* info) {
    info->volumeEnvelope = TSndEnvelope<int32_t>();
    info->pitchEnvelope = TSndEnvelope<float>();
    info->panEnvelope = TSndEnvelope<float>();
}

void CloseSounds(CScriptContext* context, bool stop, unsigned fadeMs) {
    for (HSound sound : context->m_sounds) {
        if (stop)
            SoundStop(sound, fadeMs);
        HandleClose(sound);
    }
    context->m_sounds.clear();
    HandleCloseSafe(context->m_music);
    context->m_music = nullptr;
}

CScriptContext::~CScriptContext() {
    CloseSounds(this, false, 0);
    if (m_code)
        m_code->Release();
}

CScriptContext* Resolve(HSndScriptContext context) {
    return static_cast<CScriptContext*>(HandleGetObject(context, kContextKey));
}

// ---- stack and operands ------------------------------------------------------------------------

int Pop(CScriptContext* c) {
    if (!c->m_count)
        return c->m_stack[0];
    return c->m_stack[--c->m_count];
}

void Push(CScriptContext* c, int value) {
    if (c->m_count < SCRIPT_STACK)
        c->m_stack[c->m_count++] = value;
}

int& Top(CScriptContext* c) {
    if (!c->m_count)
        c->m_count = 1;
    return c->m_stack[c->m_count - 1];
}

int& Local(CScriptContext* c, uint8_t slot) {
    return c->m_locals[slot < SCRIPT_LOCALS ? slot : 0];
}

// A popped value in lo..hi; the lower bound outside it.
int PopRange(CScriptContext* c, int lo, int hi) {
    const int v = Pop(c);
    return v < lo || v > hi ? lo : v;
}

// A popped value /100 in lo..hi; the lower bound outside it.
float PopHundredths(CScriptContext* c, float lo, float hi) {
    const float v = (float)Pop(c) / 100.0f;
    return !(v >= lo && v <= hi) ? lo : v;
}

// Random integer in lo..hi inclusive over the whole range of 64-bit bounds
// a script can give (two draws where one does not span it).
int64_t Draw(int64_t lo, int64_t hi) {
    CRandomPm* random = SoundGetRandom();
    const uint64_t span = (uint64_t)(hi - lo) + 1;
    if (span <= 0x7FFFFFFF)
        return lo + (int64_t)RandObjRange(random, 0, (int)(span - 1));
    const uint64_t wide = ((uint64_t)RandNext(random) << 31) | RandNext(random);
    return lo + (int64_t)(wide % span);
}

// ---- plays ---------------------------------------------------------------------------------------

// The path of file number n, false when the table has no such entry or the
// path would not fit (a cut path would name another file).
bool FilePath(const CScriptContext* c, int n, wchar_t* path) {
    const CScriptCode* code = c->m_code;
    if (n < 0 || (unsigned)n >= code->m_names.size())
        return false;
    const wchar_t* name = code->m_names[n];
    if (wcslen(name) + code->m_folder.size() + 1 >= MAX_PATH) {
        LogMsg(LOG_SEVERITY_WARNING, "Sound script: file %d has too long a path", n);
        return false;
    }
    if (code->m_folder.empty())
        wcscpy(path, name);
    else
        PathAppend(path, code->m_folder.c_str(), name, MAX_PATH);
    return true;
}

void PlayMusic(CScriptContext* c, int n, int x, int y, int z) {
    wchar_t path[MAX_PATH];
    if (!FilePath(c, n, path))
        return;
    c->m_info.flags = (c->m_info.flags & ~SND_FLAG_TYPE_MASK) | 3;
    SndMusicSetAddonValues(x, y, z);
    HandleCloseSafe(c->m_music);
    c->m_music = SndMusicCreate(path, c->m_info);
}

void Play(CScriptContext* c, int n) {
    if ((c->m_info.flags & SND_FLAG_TYPE_MASK) == 3) {
        c->m_info.flags |= SCRIPT_FLAG_NO_ADDON;
        PlayMusic(c, n, 0, 0, 0);
        return;
    }
    if (c->m_mode3d == SCRIPT_MODE_UNAPPLIED) {
        const CSndCategory* category = SndCategoryFind(c->m_info.category);
        c->m_mode3d = category ? category->Get3dMode() : 0;
        const unsigned flags = c->m_mode3d == 1 ? 0x1400u : c->m_mode3d == 2 ? 0x1C00u : 0u;
        // Kept with the saved flags too: every later play of the script
        // sits in the world as well, not only the first.
        c->m_info.flags |= flags;
        c->m_savedFlags |= flags;
    }
    wchar_t path[MAX_PATH];
    if (!FilePath(c, n, path))
        return;
    SndPlayInfo info = c->m_info;
    if (HSound sound = SoundPlayInfo(path, info))
        c->m_sounds.push_back(sound);
}

template <class V>
void AddKey(TSndEnvelope<V>* envelope, V value, unsigned time) {
    const unsigned count = envelope->m_keys.Count();
    if (count && time < envelope->m_keys[count - 1].time)
        return;
    if (!count && time)
        envelope->AddKey(value, 0);
    envelope->AddKey(value, time);
}

void SetKeyed(CScriptContext* c, unsigned key, int value) {
    for (auto& kv : c->m_keyed) {
        if (kv.first == key) {
            kv.second = value;
            return;
        }
    }
    c->m_keyed.push_back({key, value});
}

bool Busy(const CScriptContext* c) {
    return !c->m_sounds.empty() || c->m_music;
}

// ---- run -----------------------------------------------------------------------------------------

// One command at pc.  Returns true when the run returns *wait.
bool Step(CScriptContext* c, unsigned* wait) {
    const std::vector<uint8_t>& code = c->m_code->m_code;
    const unsigned pc = (unsigned)c->m_pc;
    const uint8_t cmd = code[pc];
    if (cmd >= SCRIPT_COMMANDS || pc + kLength[cmd] > code.size()) {
        c->m_pc = -1;
        return false;
    }
    const uint8_t* operand = code.data() + pc + 1;
    const unsigned target = kLength[cmd] == 3 ? (unsigned)operand[0] | (unsigned)operand[1] << 8 : 0;
    c->m_pc = (int)(pc + kLength[cmd]);
    SndPlayInfo& info = c->m_info;
    switch (cmd) {
    case 0:
        Push(c, Local(c, operand[0]));
        break;
    case 1:
        Local(c, operand[0]) = Top(c);
        break;
    case 2:
        Push(c, (int)((uint32_t)operand[0] | (uint32_t)operand[1] << 8 | (uint32_t)operand[2] << 16 |
                      (uint32_t)operand[3] << 24));
        break;
    case 3:
        Pop(c);
        break;
    case 4: {
        const int v = Pop(c);
        Top(c) = (int)((uint32_t)Top(c) + (uint32_t)v);     // wraps
        break;
    }
    case 5: {
        const int v = Pop(c);
        Top(c) = (int)((uint32_t)Top(c) - (uint32_t)v);
        break;
    }
    case 6: {
        const int v = Pop(c);
        Top(c) = Top(c) < v;
        break;
    }
    case 7:
        if (Pop(c) == 0)
            c->m_pc = (int)target;
        break;
    case 8:
        if (Pop(c) != 0)
            c->m_pc = (int)target;
        break;
    case 9:
        c->m_pc = (int)target;
        break;
    case 10:
        c->m_pc = -1;
        break;
    case 11: {
        const int v = Pop(c);
        if (v < 1 || v > (int)SCRIPT_MAX_WAIT) {
            c->m_pc = -1;
            *wait = 1;
        } else {
            *wait = (unsigned)v;
        }
        return true;
    }
    case 12: {
        const int a = Pop(c), b = Pop(c);
        Push(c, (int)Draw(a < b ? a : b, a < b ? b : a));
        break;
    }
    case 13:
        Play(c, Pop(c));
        info.flags = c->m_savedFlags;
        ClearEnvelopes(&info);
        break;
    case 14:
        info.pan = PopHundredths(c, -1.0f, 1.0f);
        info.flags |= SND_FLAG_PAN;
        break;
    case 15:
        info.volume = SndVolumeToMillibels(PopHundredths(c, 0.0f, 1.0f));
        info.flags |= SND_FLAG_VOLUME;
        break;
    case 16:
        info.pitch = PopHundredths(c, 0.2f, 2.0f);
        info.flags |= SND_FLAG_PITCH;
        break;
    case 17: {
        const int mode = Pop(c);
        if (!(info.flags & SND_FLAG_PAN)) {
            if (mode == 1)
                info.flags |= 0x1400;
            else if (mode == 2)
                info.flags |= 0x1C00;
        }
        break;
    }
    case 18:
        PopRange(c, 0, 4);
        break;
    case 19: {
        const int duration = Pop(c);
        info.duration = (uint32_t)duration;
        if (duration)
            info.flags |= SND_FLAG_TIMED;
        else if (!(c->m_savedFlags & SND_FLAG_HANDLELESS))
            info.flags |= SND_FLAG_LOOPING;
        break;
    }
    case 20: {
        const int mb = PopRange(c, -10000, 0);
        const unsigned time = (unsigned)Pop(c);
        info.flags |= SND_FLAG_VOLUME | SND_FLAG_VOLUME_ENVELOPE;
        AddKey<int32_t>(&info.volumeEnvelope, mb, time);
        break;
    }
    case 21: {
        const float pan = PopHundredths(c, -1.0f, 1.0f);
        const unsigned time = (unsigned)Pop(c);
        info.flags |= SND_FLAG_PAN | SND_FLAG_PAN_ENVELOPE;
        AddKey<float>(&info.panEnvelope, pan, time);
        break;
    }
    case 22: {
        const float pitch = PopHundredths(c, 0.2f, 2.0f);
        const unsigned time = (unsigned)Pop(c);
        info.flags |= SND_FLAG_PITCH | SND_FLAG_PITCH_ENVELOPE;
        AddKey<float>(&info.pitchEnvelope, pitch, time);
        break;
    }
    case 23:
        info.volume = PopRange(c, -10000, 0);
        info.flags |= SND_FLAG_VOLUME;
        break;
    case 24: {
        info.category = (uint32_t)Pop(c);
        info.flags = (info.flags & ~SND_FLAG_TYPE_MASK) | SND_FLAG_CATEGORY;
        const CSndCategory* category = SndCategoryFind(info.category);
        if (category)
            info.flags |= (unsigned)category->GetSoundType() & SND_FLAG_TYPE_MASK;
        break;
    }
    case 25:
        Push(c, SoundGetMusicState());
        break;
    case 26: {
        const int n = Pop(c), x = Pop(c), y = Pop(c), z = Pop(c);
        PlayMusic(c, n, x, y, z);
        break;
    }
    case 27:
        if (Busy(c)) {
            c->m_pc = (int)pc;
            *wait = SCRIPT_RESULT_WAIT_SOUNDS;
            return true;
        }
        break;
    case 28: {
        const int v = Pop(c);
        Top(c) = Top(c) == v;
        break;
    }
    case 29:
        c->m_reverbPreset = Pop(c);
        c->m_reverbMarker = true;
        break;
    case 30:
        Push(c, c->m_music && SndMusicIsPlaying(c->m_music));
        break;
    case 31:
        SndMusicStopAll();
        break;
    case 32:
        SoundSetMusicState(Pop(c), 0);
        break;
    case 33:
        Push(c, (int)(info.flags & SND_FLAG_PRIORITY));
        break;
    case 34:
        Push(c, SoundGetMusicFlags());
        break;
    case 35: {
        const int bit = Pop(c);
        Push(c, (int)((1u << (bit & 31)) & (unsigned)SoundGetMusicFlags()));
        break;
    }
    case 36:
        info.flags |= SND_FLAG_LEVEL;
        break;
    case 37:
        SoundInvokeCallback((unsigned)Pop(c));
        break;
    case 38: {
        const int ms = Pop(c);
        SndMusicStopAllFade(ms < 0 ? 0u : ms > (int)SCRIPT_MAX_MUSIC_FADE ? SCRIPT_MAX_MUSIC_FADE : (unsigned)ms);
        break;
    }
    case 39: {
        const int a = Pop(c), b = Pop(c), x = Pop(c);
        const int64_t lo = a < b ? a : b, hi = a < b ? b : a;
        int64_t r = Draw(lo, hi);
        if (r == x) {
            const int64_t room = hi - lo - 1;
            r = x + Draw(1, room > 1 ? room : 1);
            if (r > hi)
                r -= hi - lo + 1;
        }
        Push(c, (int)r);
        break;
    }
    case 40: {
        const int v = Pop(c);
        Top(c) = Top(c) != v;
        break;
    }
    case 41: {
        const int type = Pop(c), scale = Pop(c), ms = Pop(c);
        if (type < 0 || type >= (int)SND_NUM_TYPES || scale < 0 || scale > 100) {
            LogMsg(LOG_SEVERITY_WARNING, "Sound script: type scale %d of type %d skipped", scale, type);
            break;
        }
        SoundSetTypeScale((unsigned)type, (float)scale / 100.0f, (unsigned)ms);
        break;
    }
    case 42: {
        const float scale = (float)Pop(c) / 100.0f;
        const int ms = Pop(c);
        SndOcclusionSetScale(!(scale >= 0.0f) ? 0.0f : scale > 1.0f ? 1.0f : scale, ms < 0 ? 0u : (unsigned)ms);
        break;
    }
    case 43:
        info.distance = (float)Pop(c) * 12.0f;
        break;
    case 44: {
        const unsigned key = (unsigned)Pop(c);
        SetKeyed(c, key, Pop(c));
        break;
    }
    case 45: {
        const unsigned key = (unsigned)Pop(c);
        int value = 0;
        for (const auto& kv : c->m_keyed)
            if (kv.first == key)
                value = kv.second;
        Push(c, value);
        break;
    }
    case 46: {
        const unsigned key = (unsigned)Pop(c);
        SoundSetVar(key, Pop(c));
        break;
    }
    case 47:
        Push(c, SoundGetVar((unsigned)Pop(c)));
        break;
    default:
        AssertFail("No valid case for switch variable 'cmd'", __FILE__, __LINE__);
        c->m_pc = -1;
        break;
    }
    return false;
}

}  // namespace

// ---- code -----------------------------------------------------------------------------------------

HSndScriptCode SndScriptCodeCreate(HRiff riff, const wchar_t* path) {
    if (!riff || !path)
        return nullptr;
    unsigned nameBytes = 0, codeBytes = 0;
    const void* names = RiffChunkLockRead(riff, SCRIPT_CHUNK_NAMES, &nameBytes);
    const void* code = RiffChunkLockRead(riff, SCRIPT_CHUNK_CODE, &codeBytes);
    const wchar_t* why = nullptr;
    if (!names || !code)
        why = L"a chunk is missing";
    else if (nameBytes % sizeof(wchar_t))
        why = L"its name table has an odd length";
    CScriptCode* object = nullptr;
    if (!why) {
        object = new CScriptCode();
        object->m_chars.resize(nameBytes / sizeof(wchar_t));
        memcpy(object->m_chars.data(), names, nameBytes);
        if (object->m_chars.empty() || object->m_chars.back() != 0)
            why = L"its last name is not terminated";
    }
    if (names)
        RiffChunkUnlockRead(riff, SCRIPT_CHUNK_NAMES);
    if (why) {
        if (code)
            RiffChunkUnlockRead(riff, SCRIPT_CHUNK_CODE);
        delete object;
        if (unsigned id = ExtractArchiveFileId(path, nullptr))
            LogMsg(LOG_SEVERITY_WARNING, "Sound script '%#08x' refused: %S", id, why);
        else
            LogMsg(LOG_SEVERITY_WARNING, "Sound script '%S' refused: %S", path, why);
        return nullptr;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(code);
    object->m_code.assign(bytes, bytes + codeBytes);
    object->m_code.push_back(SCRIPT_CMD_END);
    RiffChunkUnlockRead(riff, SCRIPT_CHUNK_CODE);
    const wchar_t* start = object->m_chars.data();
    for (size_t i = 0; i < object->m_chars.size(); ++i) {
        if (!object->m_chars[i]) {
            object->m_names.push_back(start);
            start = object->m_chars.data() + i + 1;
        }
    }
    if (!ExtractArchiveFileId(path, nullptr)) {
        wchar_t folder[MAX_PATH];
        PathRemoveFilename(folder, path, MAX_PATH);
        object->m_folder = folder;
    }
    return static_cast<HSndScriptCode>(HandleCreate(object, "HSndScriptCode", kCodeKey));
}

// ---- context --------------------------------------------------------------------------------------

HSndScriptContext SndScriptCreateContext(HSndScriptCode code, const float position[3], float distance,
                                         unsigned flags) {
    CScriptCode* object = static_cast<CScriptCode*>(HandleGetObject(code, kCodeKey));
    ASSERT_MSG(object, "code");
    if (!object)
        return nullptr;
    CScriptContext* c = new CScriptContext();
    object->AddRef();
    c->m_code = object;
    c->m_info = SndPlayInfoMake((flags & SCRIPT_SAVED_MASK) | 1, position, distance);
    c->m_savedFlags = c->m_info.flags;
    return static_cast<HSndScriptContext>(HandleCreate(c, "HSndScriptContext", kContextKey));
}

unsigned SndScriptRun(HSndScriptContext context) {
    CScriptContext* c = Resolve(context);
    ASSERT_MSG(c, "context");
    if (!c)
        return 0;
    // A callback may stop the very sound that runs this script.
    c->AddRef();
    for (size_t i = 0; i < c->m_sounds.size();) {
        if (SoundIsPlaying(c->m_sounds[i])) {
            ++i;
            continue;
        }
        HandleClose(c->m_sounds[i]);
        c->m_sounds[i] = c->m_sounds.back();
        c->m_sounds.pop_back();
    }
    if (c->m_music && !SndMusicIsPlaying(c->m_music)) {
        HandleClose(c->m_music);
        c->m_music = nullptr;
    }
    unsigned wait = 0;
    bool returned = false;
    for (unsigned n = 0; c->m_pc >= 0 && !returned; ++n) {
        if (n == SCRIPT_MAX_COMMANDS) {
            c->m_pc = -1;
            break;
        }
        if ((size_t)c->m_pc >= c->m_code->m_code.size()) {
            if ((size_t)c->m_pc > c->m_code->m_code.size())
                c->m_pc = -1;
            break;
        }
        returned = Step(c, &wait);
    }
    if (!returned)
        wait = Busy(c) ? (unsigned)SCRIPT_RESULT_BUSY : 0u;
    c->Release();
    return wait;
}

void SndScriptStop(HSndScriptContext context, unsigned fadeMs) {
    CScriptContext* c = Resolve(context);
    if (!c)
        return;
    c->m_pc = -1;
    CloseSounds(c, true, fadeMs);
}

void SndScriptSetPosition(HSndScriptContext context, const float position[3]) {
    CScriptContext* c = Resolve(context);
    if (!c || !position)
        return;
    for (int i = 0; i < 3; ++i)
        c->m_info.position[i] = position[i];
    for (HSound sound : c->m_sounds)
        SoundSetPosition(sound, position);
}

void SndScriptSetVolume(HSndScriptContext context, float volume) {
    CScriptContext* c = Resolve(context);
    if (!c)
        return;
    for (HSound sound : c->m_sounds)
        SoundSetHandleVolume(sound, volume);
    if (c->m_music)
        SndMusicSetVolume(c->m_music, volume);
}

float SndScriptGetLevel(HSndScriptContext context) {
    CScriptContext* c = Resolve(context);
    if (!c)
        return 0.0f;
    for (HSound sound : c->m_sounds) {
        const float level = SoundGetLevel(sound);
        if (level != 0.0f)
            return level;
    }
    return 0.0f;
}

void SndScriptSetLocal(HSndScriptContext context, unsigned key, int value) {
    if (CScriptContext* c = Resolve(context))
        SetKeyed(c, key, value);
}

bool SndScriptTakeReverbMarker(HSndScriptContext context) {
    CScriptContext* c = Resolve(context);
    if (!c || !c->m_reverbMarker)
        return false;
    c->m_reverbMarker = false;
    return true;
}

int SndScriptGetReverbPreset(HSndScriptContext context) {
    CScriptContext* c = Resolve(context);
    return c ? c->m_reverbPreset : 0;
}

void SndScriptReset(HSndScriptContext context) {
    CScriptContext* c = Resolve(context);
    if (!c)
        return;
    CloseSounds(c, false, 0);
    c->m_pc = 0;
    c->m_count = 0;
    memset(c->m_stack, 0, sizeof(c->m_stack));
    memset(c->m_locals, 0, sizeof(c->m_locals));
}

int SndScriptGetLocal(HSndScriptContext context, unsigned slot) {
    CScriptContext* c = Resolve(context);
    return c ? c->m_locals[slot < SCRIPT_LOCALS ? slot : 0] : 0;
}
