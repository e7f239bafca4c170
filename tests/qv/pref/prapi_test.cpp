// The preference store in children (it initialises once per process):
// defaults set before any context or frame exists, setters' rules and the
// broadcasts a subscribed frame receives, clamps and stored forms, the
// account reset, and the delayed writes on the client context's clock.
#include <gtest/gtest.h>

#include <string.h>

#include "base/rtl/rtltime.h"
#include "engine/frame/frame.h"
#include "qv/const/constkey.h"
#include "qv/pref/prapi.h"
#include "qv/pref/print.h"
#include "tests/engine/event/eventtest.h"
#include "preftest.h"

namespace {

bool Saw(const std::vector<PrefBroadcast>& seen, unsigned msg, unsigned id, uintptr_t value) {
    for (auto& b : seen)
        if (b.msg == msg && b.id == id && b.value == value)
            return true;
    return false;
}

}  // namespace

CHILD_SCENARIO(QvPrefStore) {
    (void)argc;
    (void)argv;
    AssertCapture capture;
    // Start-up order: the archive is open, but there is no event context and
    // no frame system yet.
    PrefArchive archive;
    PrefInitialize();
    for (auto& e : capture.entries())
        printf("assertion: %s at %s:%d\n", e.expression.c_str(), e.path.c_str(), e.line);
    PCHECK_EQ(capture.count(), 0);
    PrefInitialize();                           // once only

    // Defaults.
    PCHECK_EQ(PrefGetValue(PREF_VALUE_CAMERA_FOV), 75);
    PCHECK_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), 0);
    PCHECK_EQ(PrefGetEnumIndex(PREF_ENUM_UI_SCALE), 1);
    PCHECK_EQ(PrefGetEnum(PREF_ENUM_SHADER_QUALITY), 3);
    PCHECK_EQ(PrefGetFlag(PREF_FLAG_WINDOWED), 1);
    PCHECK_EQ(PrefGetFlag(0), 0);
    PCHECK_EQ(PrefGetFlag(18), 1);
    PCHECK_EQ(PrefGetFlag(11), 1);              // character flags on, 49 off
    PCHECK_EQ(PrefGetFlag(49), 0);
    PCHECK(PrefGetWindowVisible(0));
    PCHECK(!PrefGetWindowVisible(51));
    PCHECK(PrefIsWindowDefault(0));
    PCHECK_EQ(PrefGetValue(PREF_VALUE_AUTO_TOURN_PARTY_SORT), 1);
    PCHECK_EQ(PrefGetValueStored(PREF_VALUE_AUTO_TOURN_PARTY_SORT), 0);
    PCHECK_EQ(PrefGetValue(4), 7);
    PCHECK(!memcmp(PrefGetKeyMap(), ConstKeyGetDefaultBindings(), PREF_KEYS * sizeof(unsigned)));
    PCHECK(PrefGetValue(PREF_VALUE_LANGUAGE) != 7);

    EventTestContext context(1000);
    PrefRecorder recorder;

    // Flags: a change in truth only.
    PrefSetFlag(22, 5);
    PrefSetFlag(22, 1);
    PrefSetFlag(22, 0);
    auto seen = recorder.Take();
    PCHECK_EQ(seen.size(), 2);
    PCHECK(Saw(seen, PREF_MSG_FLAG_CHANGED, 22, 5));
    PCHECK(Saw(seen, PREF_MSG_FLAG_CHANGED, 22, 0));

    // Values: out of range becomes the minimum; an unchanged value still
    // broadcasts; a client-checked value out of range is logged and asserted.
    PrefSetValue(PREF_VALUE_CAMERA_FOV, 120);
    PCHECK_EQ(PrefGetValue(PREF_VALUE_CAMERA_FOV), 50);
    PrefSetValue(PREF_VALUE_CAMERA_FOV, 50);
    seen = recorder.Take();
    PCHECK_EQ(seen.size(), 2);
    PCHECK(Saw(seen, PREF_MSG_VALUE_CHANGED, PREF_VALUE_CAMERA_FOV, 50));
    {
        TestLogLines log;
        PrefSetValue(PREF_VALUE_VOL_MUSIC, 150);
        PCHECK(capture.saw("clampedValue == clientValue"));
        PCHECK(log.Saw(L"Pref: Client value out of range (pref: 27, value: 150, clamped: 0)"));
        PCHECK_EQ(PrefGetValue(PREF_VALUE_VOL_MUSIC), 0);
        capture.clear();
    }
    PrefSetValue(PREF_VALUE_CAMERA_ROTATION_SPEED, 200);
    PCHECK_EQ(PrefGetValue(PREF_VALUE_CAMERA_ROTATION_SPEED), 25);
    PrefSetValue(PREF_VALUE_SCREEN_SIZE_X, 100);
    PCHECK_EQ(PrefGetValue(PREF_VALUE_SCREEN_SIZE_X), 640);
    recorder.Take();

    // Enumerations: a value not in the table selects the first entry.
    PrefSetEnum(PREF_ENUM_UI_SCALE, 99);
    PCHECK_EQ(PrefGetEnum(PREF_ENUM_UI_SCALE), -1);
    PrefSetEnum(PREF_ENUM_UI_SCALE, -1);
    PrefSetEnum(PREF_ENUM_MULTI_SAMPLE, 4);
    seen = recorder.Take();
    PCHECK_EQ(seen.size(), 2);
    PCHECK(Saw(seen, PREF_MSG_ENUM_CHANGED, PREF_ENUM_UI_SCALE, 0));
    PCHECK(Saw(seen, PREF_MSG_ENUM_CHANGED, PREF_ENUM_MULTI_SAMPLE, 4));

    // Mapped values keep their stored form where it differs.
    PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, 3);
    PCHECK_EQ(PrefGetValueStored(PREF_VALUE_SKILL_LIST_SORT_METHOD), 7);
    PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, 2);
    PCHECK_EQ(PrefGetValueStored(PREF_VALUE_SKILL_LIST_SORT_METHOD), 2);
    PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, 4);
    PCHECK_EQ(PrefGetValueStored(PREF_VALUE_SKILL_LIST_SORT_METHOD), 3);
    recorder.Take();

    // Windows: compared after rounding; the broadcast points at the record.
    PrefWindow w = {PREF_WINDOW_VISIBLE | PREF_WINDOW_PLACE_LEFT, 10.2f, 20, 30, 40};
    PrefSetWindow(5, &w);
    w.x1 = 10.4f;
    PrefSetWindow(5, &w);
    PrefSetWindowVisible(5, false);
    seen = recorder.Take();
    PCHECK_EQ(seen.size(), 2);
    if (seen.size() == 2) {
        const PrefWindow* stored = reinterpret_cast<const PrefWindow*>(seen[1].value);
        PCHECK_EQ(seen[1].msg, PREF_MSG_WINDOW_CHANGED);
        PCHECK_EQ(stored->flags, PREF_WINDOW_PLACE_LEFT);
        PCHECK(stored->x1 == 10.2f && stored->y2 == 40);
    }
    PCHECK(!PrefIsWindowDefault(5));
    PrefResetWindow(5);
    PCHECK(PrefIsWindowDefault(5));

    // Placement from a frame position and back.
    PrefWindowPosition pos = {0x2 | 0x10, 1, 2, 3, 4};
    PrefGetWindowPlacement(0, &pos, &w);
    PCHECK_EQ(w.flags, PREF_WINDOW_VISIBLE | PREF_WINDOW_PLACE_LEFT | PREF_WINDOW_PLACE_BOTTOM);
    PCHECK(w.x1 == 1 && w.y2 == 2 && w.x2 == 3 && w.y1 == 4);
    PrefWindowPosition back;
    PrefWindowToPosition(&w, &back);
    PCHECK_EQ(back.flags, 0x12);
    PCHECK(back.p1 == 1 && back.p2 == 2 && back.p3 == 3 && back.p4 == 4);

    // Chat filter level through flags 2 and 3.
    for (unsigned level : {2u, 0u, 1u}) {
        PrefSetChatFilterLevel(level);
        PCHECK_EQ(PrefGetChatFilterLevel(), level);
    }

    // Strings by their comparison rule.
    PrefSetString(PREF_STRING_EMAIL, L"A@b");
    PrefSetString(PREF_STRING_EMAIL, L"a@B");
    PCHECK(!wcscmp(PrefGetString(PREF_STRING_EMAIL), L"A@b"));
    PrefSetString(PREF_STRING_SLOT_ORDER, L"x");
    PrefSetString(PREF_STRING_SLOT_ORDER, L"X");
    PCHECK(!wcscmp(PrefGetString(PREF_STRING_SLOT_ORDER), L"X"));

    // The key map goes to the frame system.
    unsigned map[PREF_KEYS];
    memcpy(map, PrefGetKeyMap(), sizeof(map));
    map[7] = 250;
    PrefSetKeyMap(PREF_KEYS, map);
    unsigned installed[PREF_KEYS];
    FrameGetKeyRemapTable(PREF_KEYS, installed);
    PCHECK_EQ(installed[7], 250);

    // Leaving the account: its preferences go back to the defaults, except
    // the flags that are in no default set.
    PrefSetFlag(17, 1);
    PrefSetFlag(25, 1);
    PrefSetFlag(0, 1);
    PrefSetWindowVisible(0, false);
    PrefResetAccount();
    PCHECK_EQ(PrefGetFlag(17), 1);
    PCHECK_EQ(PrefGetFlag(25), 1);
    PCHECK_EQ(PrefGetFlag(0), 0);
    PCHECK(PrefIsWindowDefault(0));
    PCHECK(!wcscmp(PrefGetString(PREF_STRING_SLOT_ORDER), L""));
    PCHECK_EQ(PrefGetKeyMap()[7], ConstKeyGetDefaultBindings()[7]);
    PCHECK_EQ(PrefGetValueStored(PREF_VALUE_SKILL_LIST_SORT_METHOD), 0);

    // Bad ids are the caller's fault: asserted, and nothing happens.
    PCHECK_EQ(PrefGetFlag(PREF_FLAGS), 0);
    PCHECK(capture.saw("pref < PREF_FLAGS"));
    PCHECK(PrefGetString(PREF_STRINGS) == nullptr);
    PCHECK(capture.saw("pref < PREF_STRINGS"));
    return g_prefFailures;
}

TEST(QvPrefStore, DefaultsSettersAndBroadcasts) {
    RunPrefChild("QvPrefStore");
}

// Delayed writes of the machine profile, seen as archive file 3 appearing.
CHILD_SCENARIO(QvPrefDelays) {
    (void)argc;
    (void)argv;
    AssertCapture capture;
    PrefArchive archive;
    PrefInitialize();
    EventTestContext context(1000);
    auto written = [&] { return ArchiveFileExists(archive.get(), 3, 0); };

    enum Kind { PLAIN, WINDOW };
    struct Step {
        unsigned at;
        Kind kind;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        unsigned writeAt;
    } cases[] = {
        {"plain changes at 0, 1, 2 s", {{0, PLAIN}, {1000, PLAIN}, {2000, PLAIN}}, 3000},
        {"window changes at 0 and 20 s", {{0, WINDOW}, {20000, WINDOW}}, 30000},
        {"window, then plain at 10 s", {{0, WINDOW}, {10000, PLAIN}}, 13000},
    };
    unsigned base = 100000, change = 0;
    for (auto& c : cases) {
        printf("case: %s\n", c.name);
        FileArchiveDelete(archive.get(), 3);
        for (auto& s : c.steps) {
            PCHECK(context.Step(base + s.at));
            PCHECK_EQ(TimeGetMs(), base + s.at);
            PCHECK(!written());
            ++change;
            if (s.kind == PLAIN) {
                PrefSetValue(PREF_VALUE_VOL_UI, change % 100);
            } else {
                PrefWindow w = {0, (float)change, 0, 0, 0};
                PrefSetWindow(70, &w);
            }
        }
        PCHECK(context.Step(base + c.writeAt - 1));
        PCHECK(!written());
        PCHECK(context.Step(base + c.writeAt));
        PCHECK(written());
        // Written once: nothing more after it.
        FileArchiveDelete(archive.get(), 3);
        PCHECK(context.Step(base + c.writeAt + 40000));
        PCHECK(!written());
        base += 100000;
    }
    PCHECK_NO_ASSERTIONS(capture);
    return g_prefFailures;
}

TEST(QvPrefStore, DelayedWrites) {
    RunPrefChild("QvPrefDelays");
}

TEST(QvPrefStore, GraphicsDefaultsFromCaps) {
    const unsigned MB = 1 << 20;
    struct Case {
        unsigned caps, memory, a, b;
        PrefGraphicsDefaults expected;   // full, post, reflections, shadow, terrain, lod
    } cases[] = {
        {0, 0, 1, 1, {0, 0, 0, 1, 1, 2}},
        {0x100, 16 * MB, 1, 1, {0, 0, 0, 1, 2, 1}},
        {0x100, 32 * MB, 0, 0, {0, 0, 1, 1, 1, 0}},
        {0x100 | 0x8000, 64 * MB, 1, 1, {0, 0, 2, 2, 3, 0}},
        {0x100 | 0x8000 | 0x800000, 128 * MB, 2, 2, {1, 1, 3, 2, 3, 0}},
        {0x8000 | 0x800000, 64 * MB - 0x80000, 1, 0, {0, 1, 0, 1, 1, 0}},   // rounds up to 64
        {0x100, 8 * MB + 0x7FFFF, 1, 1, {0, 0, 0, 1, 1, 2}},               // rounds down to 8
    };
    for (auto& c : cases) {
        PrefGraphicsDefaults got;
        PrefGraphicsFromCaps(c.caps, c.memory, c.a, c.b, &got);
        SCOPED_TRACE(c.caps);
        EXPECT_EQ(c.expected.fullPostProcess, got.fullPostProcess);
        EXPECT_EQ(c.expected.postProcess, got.postProcess);
        EXPECT_EQ(c.expected.reflections, got.reflections);
        EXPECT_EQ(c.expected.shadowQuality, got.shadowQuality);
        EXPECT_EQ(c.expected.terrainQuality, got.terrainQuality);
        EXPECT_EQ(c.expected.textureLod, got.textureLod);
    }
}
