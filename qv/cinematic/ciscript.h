// The parsed data of a cinematic script: its statements grouped by sequence,
// its position tokens, the character bindings the server adds while it runs
// and the string pool its string operands point into.
//
// A script is parsed once, when it is built (cicommand.h gives the statement
// layout).  Position statements (codes 8 and 9) become position tokens
// instead of statements; code 9 takes its height from the terrain of the
// current map.  Every other statement is kept in script order, and each
// sequence number names one contiguous run of them.
#pragma once
#include <stdint.h>

#include <deque>
#include <list>
#include <unordered_map>

#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "qv/cinematic/cicommand.h"
#include "qv/cinematic/cinecli.h"

enum : unsigned {
    CINE_CODE_POSITION = 8,        // a position token with its own height
    CINE_CODE_POSITION_GROUND = 9, // a position token on the terrain
};

enum : uint32_t {
    CINE_STATE_STARTED = 0x1,      // sequence 1 began the script
    CINE_STATE_LOOK_BLEND = 0x2,   // the look-at point is blending
    CINE_STATE_SOUND_LEVELS = 0x4,
    CINE_STATE_PLAYING = 0x8,
    CINE_STATE_END_PENDING = 0x10,

    // Event flags.
    CINE_EVENT_EASE_IN = 0x1,
    CINE_EVENT_YAW_DOWN = 0x2,
    CINE_EVENT_YAW_UP = 0x4,
    CINE_EVENT_EASE_OUT = 0x8,
    CINE_EVENT_FOLLOW = 0x10,
    CINE_EVENT_BLEND = 0x20,
    CINE_EVENT_CHARACTER = 0x40,
    CINE_EVENT_RESOLVED = 0x80,

    // Repeats (code 90) insert statements that may repeat again, which can
    // grow as 2^n: the timed list holds at most this many statements, and
    // the repeats of one played sequence insert at most this many.
    CINE_TIMED_MAX = 4096,

    CINE_SOUND_CALLBACK_KEY = 0x9F04894D,
    CINE_SOUND_VAR = 0x302FD00D,
    CINE_SOUND_CATEGORIES = 4,     // code 13's categories
};

extern const float CINE_FOV_DEFAULT;   // 75 degrees in radians

struct CineSequence {
    uint32_t first;     // index of its first statement
    uint32_t count;
};

struct CineToken {
    uint32_t token;
    float x, y, z;
};

struct CineBinding {
    uint32_t token;
    uint32_t agentId;
    uint32_t nameOffset;  // in the string pool
};

// The sound callback of key CINE_SOUND_CALLBACK_KEY: when code 41 left a
// second speech line, it is shown (0x10000076 with {coded text, 10000}).
void CineScriptSoundCallback(unsigned user);

class CineScript {
public:
    // Parses count bytes; a script without bytes or with a cut statement
    // logs "Invalid cinematic script received" and keeps what came before.
    // Building registers the script's sound callback (key
    // CINE_SOUND_CALLBACK_KEY, the second speech line of code 41) and sets
    // sound variable CINE_SOUND_VAR to 1.
    CineScript(unsigned count, const void* data);
    // Stops the lip sync of every lip-synced character, stops (500 ms fade)
    // and closes every sound the script started, sets CINE_SOUND_VAR to 0,
    // removes the callback, gives every bound character its full opacity,
    // drops the second speech line, fades post-processing out at once and
    // brings every sound type's scale back to 1 over 250 ms.
    ~CineScript();
    CineScript(const CineScript&) = delete;
    CineScript& operator=(const CineScript&) = delete;

    unsigned GetStatementCount() const { return m_statements.Count(); }
    const CineStatement* GetStatement(unsigned index) const;
    unsigned GetSequenceCount() const { return m_sequences.Count(); }
    // Null for a sequence number out of range.
    const CineSequence* GetSequence(unsigned sequence) const;
    const CineToken* FindToken(uint32_t token) const;

    // Binds a character token to an agent and its name (appended to the
    // pool); a binding of the same token is replaced.
    void Bind(uint32_t token, uint32_t agentId, const wchar_t* name);
    const CineBinding* FindBinding(uint32_t token) const;
    unsigned GetBindingCount() const { return m_bindingCount; }

    // The pool text at a character offset; null for an offset that does not
    // start inside the pool.
    const wchar_t* GetPoolText(uint32_t offset) const;
    unsigned GetPoolCount() const { return m_pool.Count(); }

    // ---- playing ----
    // Schedules sequence n (ignored when there is none).
    void PlaySequence(unsigned sequence);
    // Advances the clock by timeStep seconds and applies what came due.
    void Advance(float timeStep);
    // The camera after advancing; a zero distance keeps the last camera.
    void GetCamera(MathVec3* outPosition, MathVec3* outLookAt, float* outFov);
    // Drops every scheduled event and returns to the start camera; the end
    // is pending from then on.
    void StopTimeline();
    // Sets the start camera (from the game camera) and makes it current.
    void SetStartCamera(const CineAngle& angle, const MathVec3& lookAt);

    uint32_t GetState() const { return m_state; }
    void SetState(uint32_t bits) { m_state |= bits; }
    float GetClock() const { return m_clock; }
    const CineAngle& GetAngle() const { return m_angle; }
    float GetFov() const { return m_fov; }
    float GetHeightOffset() const { return m_heightOffset; }
    unsigned GetTimedCount() const { return (unsigned)m_timed.size(); }
    const MathVec3& GetLookAt() const { return m_lookAt; }
    unsigned GetSoundCount() const { return m_sounds.Count(); }
    struct HSound__* GetSound(unsigned i) const { return i < m_sounds.Count() ? m_sounds[i] : nullptr; }
    unsigned GetLipSyncCount() const { return m_lipSynced.Count(); }

private:
    struct AngleEvent {
        float time;
        uint32_t code, flags;
        CineAngle angle;
    };
    struct FovEvent {
        float time;
        uint32_t code, flags;
        float fov;
        uint32_t options;
    };
    struct LookEvent {
        float time;
        uint32_t code, flags, token, options, token2;
        MathVec3 point;
    };
    struct TimedEvent {
        float time;
        uint32_t code, group;
        CineWord words[3];   // words 4, 5 and 6 of the statement
    };

    void BuildSequences();
    float Blend(float t1, float t2, uint32_t flags2) const;
    void Normalize(AngleEvent* e1, AngleEvent* e2) const;
    void ResolveLook(LookEvent* e);
    void ProcessAngle();
    void ProcessFov();
    void ProcessLook();
    void Execute(const TimedEvent& e);
    void Repeat(const TimedEvent& e);
    // The agent of a character token's binding; false when the token has no
    // binding.
    bool BoundAgent(uint32_t token, uint32_t* outAgent) const;
    // The agent's height (the view value the camera aims with) when its view
    // is valid.
    bool AgentHeight(uint32_t agent, float* outHeight) const;
    void PlaySound(uint32_t fileId, unsigned volume, unsigned flags, const uint32_t* charToken,
                   const uint32_t* positionToken, bool lipSync);
    void PostSpeech(uint32_t token, uint32_t textOffset, uint32_t secondOffset, bool second);

    float m_heightOffset = 0;
    CineAngle m_angle = {};
    CineAngle m_startAngle = {};
    float m_startFov = 1.308997f;
    MathVec3 m_startLookAt = {};
    float m_fov = 1.308997f;
    MathVec3 m_lookAt = {};
    MathVec3 m_lastPosition = {};
    uint32_t m_state = 0;
    float m_clock = 0;
    // The front of each camera list is its current event once it is taken.
    std::deque<AngleEvent> m_angles;
    std::deque<FovEvent> m_fovs;
    std::deque<LookEvent> m_looks;
    bool m_angleCurrent = false, m_fovCurrent = false, m_lookCurrent = false;
    std::list<TimedEvent> m_timed;
    unsigned m_repeated = 0;     // statements inserted by repeats since the sequence began

    TArray<CineSequence> m_sequences;
    TArray<CineStatement> m_statements;
    TArray<wchar_t> m_pool;
    std::unordered_map<uint32_t, CineToken> m_tokens;
    std::unordered_map<uint32_t, CineBinding> m_bindings;
    unsigned m_bindingCount = 0;
    TArray<uint32_t> m_lipSynced;          // agents given a lip-sync sound
    TArray<struct HSound__*> m_sounds;     // sounds the script started
};
