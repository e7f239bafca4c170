// Client shell: the start record.  The main thread fills it from the
// switches and the preferences, hands it by value to the client's event
// context as the data of the create event, and the UI keeps its own copy
// for the rest of the run.  Its layout is fixed (1140 bytes) in both builds.
#pragma once
#include <stddef.h>
#include <stdint.h>

enum : unsigned {
    MAIN_CLI_EMAIL_CHARS = 256,
    MAIN_CLI_PASSWORD_CHARS = 256,
    MAIN_CLI_CHARACTER_CHARS = 20,
    MAIN_CLI_START_RECORD_BYTES = 1140,
};

struct MainCliStartRecord {
    uint32_t flags;                  // always 0
    uint32_t soundEax;
    uint32_t soundOptimizeStereo;
    wchar_t email[MAIN_CLI_EMAIL_CHARS];
    uint32_t safeMode;               // Alt, Ctrl and Shift held at start
    uint32_t postProcess;
    uint32_t soundGlobalFocus;
    uint32_t soundHardware3d;
    wchar_t password[MAIN_CLI_PASSWORD_CHARS];
    wchar_t securityCharacterName[MAIN_CLI_CHARACTER_CHARS];
    uint32_t reflections;
    uint32_t shadowQuality;
    uint32_t terrainQuality;
    uint32_t textureLod;
    uint32_t noLod;
    uint32_t volMaster;              // 0-100
    uint32_t volMusic;
    uint32_t volBackground;
    uint32_t volDialog;
    uint32_t volEffect;
    uint32_t volUi;
    uint32_t soundQuality;
};

static_assert(sizeof(wchar_t) == 2, "UTF-16 characters");
static_assert(sizeof(MainCliStartRecord) == MAIN_CLI_START_RECORD_BYTES, "start record size");
static_assert(offsetof(MainCliStartRecord, flags) == 0, "flags");
static_assert(offsetof(MainCliStartRecord, soundEax) == 4, "soundEax");
static_assert(offsetof(MainCliStartRecord, soundOptimizeStereo) == 8, "soundOptimizeStereo");
static_assert(offsetof(MainCliStartRecord, email) == 12, "email");
static_assert(offsetof(MainCliStartRecord, safeMode) == 524, "safeMode");
static_assert(offsetof(MainCliStartRecord, postProcess) == 528, "postProcess");
static_assert(offsetof(MainCliStartRecord, soundGlobalFocus) == 532, "soundGlobalFocus");
static_assert(offsetof(MainCliStartRecord, soundHardware3d) == 536, "soundHardware3d");
static_assert(offsetof(MainCliStartRecord, password) == 540, "password");
static_assert(offsetof(MainCliStartRecord, securityCharacterName) == 1052, "securityCharacterName");
static_assert(offsetof(MainCliStartRecord, reflections) == 1092, "reflections");
static_assert(offsetof(MainCliStartRecord, shadowQuality) == 1096, "shadowQuality");
static_assert(offsetof(MainCliStartRecord, terrainQuality) == 1100, "terrainQuality");
static_assert(offsetof(MainCliStartRecord, textureLod) == 1104, "textureLod");
static_assert(offsetof(MainCliStartRecord, noLod) == 1108, "noLod");
static_assert(offsetof(MainCliStartRecord, volMaster) == 1112, "volMaster");
static_assert(offsetof(MainCliStartRecord, volMusic) == 1116, "volMusic");
static_assert(offsetof(MainCliStartRecord, volBackground) == 1120, "volBackground");
static_assert(offsetof(MainCliStartRecord, volDialog) == 1124, "volDialog");
static_assert(offsetof(MainCliStartRecord, volEffect) == 1128, "volEffect");
static_assert(offsetof(MainCliStartRecord, volUi) == 1132, "volUi");
static_assert(offsetof(MainCliStartRecord, soundQuality) == 1136, "soundQuality");

// Fills the record from the switches and the preferences (main thread).
void MainCliFillLogin(MainCliStartRecord* record);

// Main-thread start-up: ends either with the client's event context created
// or with EventQuit (which, with no context yet, ends the main wait at once).
// The main thread's record holds the password from the command line; it is
// wiped as soon as the context has its copy.
void AppStartup();

// Handlers of the client context.
struct EventHdr;
void MainCliOnStart(const EventHdr& hdr, const void* data);
void MainCliOnQuit(const EventHdr& hdr, const void* data);
void MainCliOnFullscreenActivate(const EventHdr& hdr, const void* data);
void MainCliOnActivate(const EventHdr& hdr, const void* data);
void MainCliOnDeactivate(const EventHdr& hdr, const void* data);
void MainCliOnTick(const EventHdr& hdr, const void* data);
// Whether the game window is active (0 until the first activation).
bool MainCliIsActive();
