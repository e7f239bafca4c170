// Game-related services of the UI API.
//
// The UI state is not kept anywhere: UiGetState broadcasts the state query,
// and the Game frame (the UI state machine) answers from the child it holds;
// with no Game frame nobody answers and the preset UI_STATE_NONE stands.
//
// Preferred district: the account preferences remember the territory and
// language of the last district visited.  A territory that no longer exists
// for the player (above 6) falls back to the current one, then to the home
// territory; a language the territory does not allow falls back to the
// district language the player is in now, translated into the territory's
// language for it.  Missions that lead to the international districts start
// there when the home territory takes part in them.
#include "qv/ui/uigame.h"

#include <string.h>

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdltex.h"
#include "engine/sound/sound.h"
#include "qv/agentview/avmanager.h"
#include "net/const/gamerules.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "qv/char/chardata.h"
#include "qv/composite/composite.h"
#include "qv/chat/ctchatlog.h"
#include "qv/friend/friendapi.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgnetcancel.h"

#include "base/os/win32/install/osinstall.h"
#include "base/rtl/array.h"
#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "qv/download/dnapi.h"
#include "qv/lang/langapi.h"
#include "qv/main/maincli.h"
#include "qv/ui/account/actcreate.h"
#include "qv/ui/account/actdlgconciseskilltextoffer.h"
#include "qv/ui/account/actedit.h"
#include "qv/ui/char/chpregame.h"
#include "qv/ui/game/charcreate/charcreate.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/loading/ldframe.h"
#include "qv/ui/store/storeapi.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uicontext.h"
#include "qv/ui/uidistrictcountscontext.h"
#include "qv/ui/uierror.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uilanguage.h"
#include "qv/ui/uireconnect.h"
#include "engine/dialog/dlgmsg.h"

namespace {

const unsigned TERRITORY_LAST = 6;
const unsigned DISTRICT_LANGUAGE_LAST = 10;
// The last district visited: its language and its territory.
const unsigned PREF_LAST_DISTRICT_LANGUAGE = PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE;
const unsigned PREF_LAST_DISTRICT_TERRITORY = PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE + 1;

// Maps of this type are no destination of their own: UiGameEnterWorld replaces a request for one
// with map 0.
const unsigned MISSION_TYPE_NOT_TRAVELLED = 21;
const unsigned MISSION_TYPE_GUILD_HALL = 4;
const unsigned PROFESSION_LAST = 10;

// The played character's summary as the login server holds it, and the
// last travel order.  Both are built before the main routine; the summary's
// item storage goes with the program's exit.
struct ReportedSummary {
    // UiGameEnterWorld decodes the summary into this object and UiGameSendCharSummary rewrites it
    // before sending. Fields that the client does not work out itself, such as the level, survive
    // from one to the other here.
    UiCharSummary summary;
    ReportedSummary() { UiCharSummaryInit(&summary); }
};
ReportedSummary s_reported;

// UiGameTravel stores each request here before it checks it. Notification 1211, the retry answer,
// sends the stored request again.
struct LastTravel {
    UiGameTravelRequest request;
    LastTravel() { UiGameTravelInitEmpty(&request); }
};
LastTravel s_lastTravel;

bool IsGuildIdEmpty(const uint8_t* guildId) {
    // A null id counts as empty, so callers can test an optional id without a check of their own.
    if (!guildId)
        return true;
    for (unsigned i = 0; i < UI_CHAR_SUMMARY_GUILD_BYTES; ++i)
        if (guildId[i])
            return false;
    return true;
}

// Only the map and the kind are set. Territory, language and district keep the values of
// UiGameTravelInitEmpty, which stand for the current territory and no chosen language.
void MapRequest(UiGameTravelRequest* request, unsigned mapId) {
    UiGameTravelInitEmpty(request);
    request->mapId = mapId;
    request->kind = UI_TRAVEL_MAP;
}

void GuildHallRequest(UiGameTravelRequest* request, const uint8_t* guildId) {
    UiGameTravelInitEmpty(request);
    memcpy(request->guildId, guildId, sizeof(request->guildId));
    request->kind = UI_TRAVEL_GUILD_HALL;
}

// The mission types whose game type is looked up with the flag set.
bool GameTypeFlag(unsigned mapId) {
    // The record is read without a range check, so the map must be below MISSIONS. UiGameTravel
    // turns larger ones away before a request gets this far.
    const unsigned type = ConstMissionGet(mapId)->type;
    return type == 2 || type == 14 || type == 18;
}

void EnableChildren(unsigned frame, int enable) {
    for (unsigned child : {UI_GAME_CHILD_CHAR_CREATE, UI_GAME_CHILD_PREGAME, UI_GAME_CHILD_GAME_VIEW})
        if (unsigned id = FrameGetChild(frame, child))
            FrameEnable(id, enable);
}

// The mission client takes a request over that cannot go to the game server
// directly; the Game frame waits in a network-wait box meanwhile.  When the
// mission client refuses it, the wait ends at once.
void TravelThroughMissionClient(unsigned frame, const UiGameTravelRequest* request) {
    // Without a frame there is no wait box and nothing to disable, but the request is still handed
    // on.
    if (frame) {
        FrameCreate(frame, 0, UI_GAME_CHILD_PLAY_WAIT, UiNetCancelProc, nullptr, nullptr);
        EnableChildren(frame, 0);
    }
    // Stays false for a map whose game type is out of range and for an unknown kind. The end of
    // the function then removes the wait box and enables the screens again, since no answer would
    // ever come to do it.
    bool taken = false;
    switch (request->kind) {
        case UI_TRAVEL_MAP:
        {
            const unsigned gameType = MissionCliGetGameType(request->mapId, GameTypeFlag(request->mapId));
            // A mission of no game type has nowhere to go: the mission
            // client would only log it.
            taken = gameType < GAME_TYPES;
            if (taken)
                MissionCliRedirect(gameType, request->mapId, request->territory, request->district,
                                   request->language);
            break;
        }
        case UI_TRAVEL_GUILD_HALL:
            MissionCliBeginTransferArgs(2, request->guildId);
            taken = true;
            break;
        case UI_TRAVEL_NO_PLACE:
            MissionCliRedirect(1, 0, UI_TRAVEL_TERRITORY_CURRENT, 0, UI_TRAVEL_LANGUAGE_NONE);
            taken = true;
            break;
        default:
            break;
    }
    if (!taken && frame) {
        LogMsg(LOG_SEVERITY_WARNING, "UiGameTravel: travel of kind %u not taken by the mission client",
               request->kind);
        if (unsigned wait = FrameGetChild(frame, UI_GAME_CHILD_PLAY_WAIT))
            FrameDestroy(wait);
        EnableChildren(frame, 1);
    }
}

}  // namespace

unsigned UiGetState() {
    // The broadcast writes through the pointer before it returns, so the answer can be read on the
    // next line.
    uint32_t state = UI_STATE_NONE;
    FrameBroadcastMessage(UI_MSG_GET_STATE, 0, (uintptr_t)&state);
    return state;
}

// All checks come before the first write, so on a failed one both outputs keep what the caller had
// in them. Callers that do not test for this should preset them.
void UiGetPreferredDistrict(unsigned mission, unsigned* preferredTerritory, unsigned* preferredLanguage) {
    if (mission == MISSIONS) {
        AssertFail("MISSIONS != mission", __FILE__, __LINE__);
        return;
    }
    if (!preferredTerritory) {
        AssertFail("preferredTerritory", __FILE__, __LINE__);
        return;
    }
    if (!preferredLanguage) {
        AssertFail("preferredLanguage", __FILE__, __LINE__);
        return;
    }
    unsigned territory = PrefGetValue(PREF_LAST_DISTRICT_TERRITORY);
    unsigned language = PrefGetValue(PREF_LAST_DISTRICT_LANGUAGE);
    if (territory > TERRITORY_LAST) {
        // The range is tested again after the first fallback, because the current territory can
        // itself be out of range; the home territory is the last resort.
        territory = GcGetTerritory();
        if (territory > TERRITORY_LAST)
            territory = GcGetHomeTerritory();
    }
    // DistrictTypeAllowed gives back the language to use in a territory. Getting the same value
    // back means that the language is allowed there, so the comparison serves as the test.
    if (language > DISTRICT_LANGUAGE_LAST || DistrictTypeAllowed(territory, language) != language) {
        unsigned current = MissionCliGetDistrictRegion();
        if (current > DISTRICT_LANGUAGE_LAST)
            language = DistrictTypeAllowed(territory, current);
        else if (DistrictTypeAllowed(territory, current) != current)
            language = DistrictTypeAllowed(territory, language);
        else
            language = current;
    }
    // Both conditions are needed: the mission must be of the international type and the home
    // territory must match the international region. The language is passed through
    // DistrictTypeAllowed again because it was chosen for the territory just replaced.
    if (ConstMissionGet(mission)->type == MISSION_TYPE_INTERNATIONAL &&
        DistrictRegionMatches(GcGetHomeTerritory(), UI_TERRITORY_INTERNATIONAL)) {
        territory = UI_TERRITORY_INTERNATIONAL;
        language = DistrictTypeAllowed(territory, language);
    }
    *preferredTerritory = territory;
    *preferredLanguage = language;
}

unsigned UiSkillGetArtFileId(unsigned skill) {
    const ConstSkill* record = ConstSkillGet(skill);
    // The alternative picture is used only where the skill has one; an id of 0 falls through to
    // the normal picture.
    if (MissionCliIsHomeTerritory5Or6() && record->artFileIdAlt)
        return record->artFileIdAlt;
    return record->artFileId;
}

// Kinds 5 and 6 share a text. Values without a case, -1 among them, give UI_TEXT_NONE.
unsigned UiGetConnectionKindText(int kind) {
    switch (kind) {
        case 0: return 2576;
        case 1: return 2580;
        case 2: return 2578;
        case 3: return 2581;
        case 4: return 2579;
        case 5:
        case 6: return 2577;
        case -2: return 2575;
        default: return UI_TEXT_NONE;
    }
}

void UiGetPrefMapping(unsigned prefId, const GmTypeIndex** table, unsigned* tableSize) {
    *table = nullptr;
    *tableSize = 0;
    // Both outputs were emptied first, so if the lookup writes nothing the caller sees a null
    // table of size 0.
    GmGetTypeIndexList(prefId, table, tableSize);
}


// ---- The UI state machine ---------------------------------------------------------
//
// The Game frame holds one big screen as its child, and the UI state is
// read from which child exists (UiGameGetState), never stored.  Screen
// changes reach the download manager on the second tick after them.
// Server and mission messages that arrive when the flow does not expect
// them (a child that should exist and does not, values out of range) are
// logged and ignored: they come from outside the client.

namespace {

enum : unsigned {
    FLAG_TRANSFER = 0x1,            // a mission transfer started from the pre-game
    FLAG_TRANSFER_RECORD = 0x2,     // ... with a record
    // Set with FLAG_LEAVE_GAME when the player logs out of the game. OnMissionLeft then logs out,
    // while FLAG_LEAVE_GAME alone leads back to character select.
    FLAG_LEAVE = 0x4,
    FLAG_LEAVE_GAME = 0x8,          // state 9 instead of 8 while the game view exists

    DOWNLOAD_MODE_PREGAME = 1,
    // Character creation uses this mode as well as the store.
    DOWNLOAD_MODE_STORE = 2,
    DOWNLOAD_MODE_LOADING = 3,
    DOWNLOAD_MODE_GAME = 4,

    // A bit of the map load record's extra word. With it set, CreateGameView leaves the loading
    // screen alone and UI_MSG_LOAD_SCREEN_DONE fades it out instead.
    MISSION_CONNECT_NO_LOADING_SCREEN = 0x1,

    STYLE_SCREEN = 128,
    STYLE_STORE = 64,
    STYLE_RECONNECT = 32,
    ACCOUNT_STYLE_FROM_STORE = 0x8000,
    ACCOUNT_EDIT_STYLE_RESET = 0x2000,
    ACCOUNT_EDIT_STYLE_CONTENT = 0x4000,

    TEXT_RECONNECT_FAILED = 47358,
    TEXT_RECONNECT_LEFT = 47342,
    TEXT_RECONNECT_CONNECT = 47343,
    TEXT_RECONNECT_LOGIN = 47344,
    TEXT_ACCOUNT_ERROR = 1260,
    TEXT_LANGUAGE_REJECTED = 1382,
    URL_ONLINE_STORE = 48,     // the online store's web page
    URL_ACCOUNT_CREATE = 26,

    // These kinds tell UiErrorShow how to read the record passed with them, so each must go with
    // the layout built for it: a single code word for 31, the 21 words of OnMissionConnected for
    // 29.
    ERROR_KIND_CONNECT = 29,
    ERROR_KIND_LEFT = 31,

    DISTRICT_LANGUAGES = 18,
    TERRITORIES = 7,
    MISSION_TUTORIAL = 549,
    PREF_FLAG_SKILL_TEXT_OFFER = 37,
    TEXT_OK = 23,
    TEXT_RETRY = 26,
    TEXT_RETRY_NO = 25,
};

// The frame registers for these on creation and OnGlobal answers them. A new message needs an
// entry here, a case there and a new count in the assertion below. Its number must be at least
// 0x10000000, or UiGameProc passes it to the default procedure instead.
const unsigned GLOBAL_MESSAGES[] = {
    UI_MSG_AGENT_INIT,        UI_MSG_GAME_VIEW_CREATE,    UI_MSG_LOAD_SCREEN_DONE, UI_MSG_READY_TO_PLAY,
    UI_MSG_CHAR_CREATE_PREPARED, UI_MSG_MAP_LOAD,         UI_MSG_SEND_CHAR_SUMMARY, UI_MSG_LEAVE,
    UI_MSG_MISSION_LEFT,      UI_MSG_MISSION_CONNECTED,   UI_MSG_MISSION_CONNECTING, UI_MSG_SKILL_IMAGES_PRELOAD,
    UI_MSG_SHOW_DIALOG_RETRY, UI_MSG_SHOW_DIALOG_OK,      UI_MSG_GET_STATE,        UI_MSG_PLAY_TUTORIAL,
    UI_MSG_PLAY_LOCATION,     UI_MSG_PLAY_PREVIOUS,       UI_MSG_PLAY_NO_TARGET,   UI_MSG_CHANGE_DISTRICT,
};
static_assert(sizeof(GLOBAL_MESSAGES) / sizeof(GLOBAL_MESSAGES[0]) == 20, "the Game frame's twenty messages");

unsigned s_gameInstance;
// Holds the FLAG_ bits. Building a pre-game or a loading screen resets it to 0, so a flag does not
// outlive the screen flow it was set in.
unsigned s_flags;
// Taken from the last map that loaded. OnMapLoad must therefore run before CreateGameView, which
// reads it and passes it on to the game view.
unsigned s_missionConnectFlags;
unsigned s_downloadModeFrameCount;
unsigned s_downloadMode;

unsigned GameChild(unsigned frame, unsigned child) {
    return FrameGetChild(frame, child);
}

void DestroyChild(unsigned frame, unsigned child) {
    if (unsigned id = GameChild(frame, child))
        FrameDestroy(id);
}

void EnableScreens(unsigned frame, bool enable) {
    for (unsigned child : {UI_GAME_CHILD_CHAR_CREATE, UI_GAME_CHILD_PREGAME, UI_GAME_CHILD_GAME_VIEW})
        if (unsigned id = GameChild(frame, child))
            FrameEnable(id, enable);
}

// A second change before the two ticks are over replaces the mode and restarts the count, so the
// download manager hears only of the last one.
void SetDownloadMode(unsigned frame, unsigned mode) {
    s_downloadMode = mode;
    s_downloadModeFrameCount = 0;
    FrameRegisterMessage(frame, FRAME_MSG_TICK);
}

// After SetDownloadMode the count is 0. The first tick makes it 1 and returns; the second makes it
// 2, reports the mode and ends the registration. A tick that still arrives after that fails the
// check and is unregistered.
void OnTick(unsigned frame) {
    if (s_downloadModeFrameCount >= 2) {
        AssertFail("s_downloadModeFrameCount < 2", __FILE__, __LINE__);
        FrameUnregisterMessage(frame, FRAME_MSG_TICK);
        return;
    }
    if (++s_downloadModeFrameCount < 2)
        return;
    DownloadSetGameState(s_downloadMode);
    if (s_downloadMode == DOWNLOAD_MODE_PREGAME)
        DownloadBoostAll();
    FrameUnregisterMessage(frame, FRAME_MSG_TICK);
}

void BroadcastPlayState(unsigned playing) {
    uint32_t words[2] = {playing, 0};
    FrameBroadcastMessage(UI_MSG_PLAYER_STATUS, 0, (uintptr_t)words);
}

unsigned AskGlobal(unsigned msg) {
    // The answer stays 0 when nobody handles the question, so silence means no.
    uint32_t answer = 0;
    FrameBroadcastMessage(msg, 0, (uintptr_t)&answer);
    return answer;
}

// Several callers pass the address of a local variable as the parameter. The screen's procedure
// must take what it needs while it is being created, since the pointer is dead soon after. A layer
// of 0 means that the frame's layer is not touched.
unsigned CreateScreen(unsigned frame, unsigned child, unsigned styles, FRAMEPROC proc, void* param, int layer) {
    unsigned id = FrameCreate(frame, styles, child, proc, param, nullptr);
    if (id && layer)
        FrameSetLayer(id, layer);
    return id;
}

void CreateReconnect(unsigned frame, unsigned child, unsigned countdown, unsigned text) {
    UiReconnectParam param = {countdown, TextEncodeId(text)};
    CreateScreen(frame, child, STYLE_RECONNECT, UiReconnectProc, &param, 0);
}

// Children 11 and 12: the game's message box in a dialog frame, with OK
// (text 23), or with the two answers (texts 26 and 25: notifications 11
// and 9).
void CreateMessageBox(unsigned frame, unsigned child, const wchar_t* text, bool retry) {
    unsigned styles = retry ? DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO : DLG_MSG_STYLE_BTN_OK;
    unsigned box = FrameCreate(frame, styles, child, UiMsgBoxProc, (void*)text, nullptr);
    if (!box)
        return;
    FramePushClass(box, UiCtlDlgProc, 0);
    // The labels sent must belong to the buttons chosen by the styles above: labels 6 and 4 for
    // the two answers, label 5 for the single OK.
    if (retry) {
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_6, (uintptr_t)TextEncodeId(TEXT_RETRY), 0);
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_4, (uintptr_t)TextEncodeId(TEXT_RETRY_NO), 0);
    } else {
        FrameSendMessage(box, DLG_MSG_MSG_LABEL_5, (uintptr_t)TextEncodeId(TEXT_OK), 0);
    }
}

void ShowTextError(unsigned parent, unsigned child, unsigned textId) {
    UiErrorCreateTextFrame(parent, child, TextEncodeId(textId), false, false);
}

// Reports the character's state and place to the server when a mission ends or the frame goes.
// Nothing is sent during a transfer or while a character is being created. UI_TRAVEL_MAP_NONE
// makes UiGameSendCharSummary take the place from the mission client.
void Cleanup() {
    if (!(s_flags & FLAG_TRANSFER) && !AskGlobal(UI_MSG_CHAR_CREATE_ACTIVE))
        UiGameSendCharSummary(UI_TRAVEL_MAP_NONE, 0);
}

void CreateGameView(unsigned frame) {
    if (GameChild(frame, UI_GAME_CHILD_GAME_VIEW)) {
        AssertFail("!FrameGetChild(frame, CONTROL_GAME_VIEW)", __FILE__, __LINE__);
        return;
    }
    // The child ids between these two are cleared as one range. An id added between them is
    // destroyed here too, which must be kept in mind when the children are renumbered.
    for (unsigned child = UI_GAME_CHILD_ACCOUNT_CREATE; child <= UI_GAME_CHILD_ERROR_LEFT; ++child)
        DestroyChild(frame, child);
    CreateScreen(frame, UI_GAME_CHILD_GAME_VIEW, STYLE_SCREEN, GmViewProc, (void*)(uintptr_t)s_missionConnectFlags,
                 -1);
    LogMsg(LOG_SEVERITY_NOTE, "UiGame: game view made, UI state %u", UiGameGetState(frame));
    // Without the flag the loading screen has waited for this moment and is told to fade. A
    // missing one is only logged, because the game view works without it.
    if (!(s_missionConnectFlags & MISSION_CONNECT_NO_LOADING_SCREEN)) {
        unsigned loading = GameChild(frame, UI_GAME_CHILD_LOADING);
        if (loading)
            FrameSendMessage(loading, LD_FRAME_MSG_FADE_OUT, 0, 0);
        else
            LogMsg(LOG_SEVERITY_WARNING,
                   "UI_MSG_AGENT_INIT_REPORTING was received while there was no load screen. (s_flags = %u) "
                   "(s_missionConnectFlags = %u)",
                   s_flags, s_missionConnectFlags);
    }
    // From here on the district is only remembered for the next login, and only for outposts; the
    // early returns below leave the stored values as they were.
    if (MissionCliGetMap() != MISSION_MAP_OUTPOST)
        return;
    unsigned kind = MissionCliGetCurrentMapWord3();
    if (kind == 4 || kind == 19)
        return;
    unsigned language = MissionCliGetDistrictRegion();
    int territory = (int)GcGetTerritory();
    if (language >= DISTRICT_LANGUAGES) {
        LogMsg(LOG_SEVERITY_WARNING, "UiGame: district language %u out of range, not remembered", language);
        return;
    }
    // Territories 0 to 6 pass and 7 is turned away. Of the negative values only the international
    // one is accepted, which is why the number is compared as signed.
    if (territory >= (int)TERRITORIES || (territory < 0 && territory != (int)UI_TERRITORY_INTERNATIONAL)) {
        LogMsg(LOG_SEVERITY_WARNING, "UiGame: district territory %d out of range, not remembered", territory);
        return;
    }
    PrefSetValue(PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE, language);
    PrefSetValue(PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE + 1, (unsigned)territory);
    // The second pair of preferences keeps the last district outside the international ones, so a
    // visit there changes only the first pair.
    if (territory != (int)UI_TERRITORY_INTERNATIONAL) {
        PrefSetValue(PREF_VALUE_DISTRICT_LAST_VISITED_NON_INTL, language);
        PrefSetValue(PREF_VALUE_DISTRICT_LAST_VISITED_NON_INTL + 1, (unsigned)territory);
    }
}

// Takes down all children of the frame, dialogs included. A caller that wants to show an error
// must create it after this call, or it disappears at once. The flags are cleared as well, so a
// caller must test them first.
void CreatePregame(unsigned frame, const wchar_t* accountText) {
    s_flags = 0;
    SetDownloadMode(frame, DOWNLOAD_MODE_PREGAME);
    FrameDestroyChildren(frame);
    // Without an account text (the fresh pre-game after a game) the scene
    // gets no parameter and opens on character select.
    UiPregameParam param = {accountText};
    CreateScreen(frame, UI_GAME_CHILD_PREGAME, STYLE_SCREEN, PregameSceneProc, accountText ? &param : nullptr, 0);
}

// The command line's login runs once per run: the UI's copy of the
// password is wiped as soon as it has been handed on, so a log out comes
// back to the login screen, not straight into the same account.
void AutoLogin(unsigned frame, const wchar_t* accountText) {
    const MainCliStartRecord* record = UiGetStartRecord();
    // All three parts must be present: the account, the password and the character name. If one is
    // missing the login screen simply waits for the player.
    if (!accountText || !accountText[0] || !record->password[0] || !record->securityCharacterName[0])
        return;
    // The structure only points at the password in the start record, so the pre-game must take it
    // during the message. The wipe on the line after the message empties it.
    UiPregameAutoLogin login = {accountText, record->password, record->securityCharacterName};
    FrameSendMessage(GameChild(frame, UI_GAME_CHILD_PREGAME), UI_PREGAME_MSG_AUTO_LOGIN, 0, (uintptr_t)&login);
    UiStartRecordWipePassword();
}

void PlayRequest(unsigned frame, const UiGameTravelRequest& request, unsigned value) {
    UiGameTravel(frame, &request, value);
}

UiGameTravelRequest ByMission(unsigned mission) {
    UiGameTravelRequest r;
    UiGameTravelInitEmpty(&r);
    r.mapId = mission;
    r.district = 0;
    r.kind = UI_TRAVEL_MAP;
    return r;
}

// Runs when the login has succeeded. The old account's preferences are dropped before the new ones
// are loaded, and the pre-game is told only after that, so what it reads is already the new
// account's.
void OnAccountData(unsigned frame, const GcLoginResult* login) {
    if (!login) {
        LogMsg(LOG_SEVERITY_WARNING, "UiGame: account data without a record ignored");
        return;
    }
    uint32_t key[UI_ACCOUNT_KEY_WORDS];
    memcpy(key, login->accountKey, sizeof(key));
    UiContextUpdate(key);
    PrefResetAccount();
    MissionCliSetText(login->accountName);
    CrashSetReplyAddress(login->accountName);
    // Account data is loaded only when it arrived without an error. Otherwise the preferences stay
    // as the reset left them.
    if (GcGetAuthDataError() == 0) {
        TArray<uint8_t> data;
        GcSetAuthData(&data);
        PrefSetAccountData(data.Count(), data.Ptr());
    }
    if (unsigned pregame = GameChild(frame, UI_GAME_CHILD_PREGAME))
        FrameSendMessage(pregame, UI_PREGAME_MSG_LOGIN_DONE, (uintptr_t)login, 0);
    unsigned home = GcGetHomeTerritory();
    InstallSetTerritory((int)home);
    PrefSetValue(PREF_VALUE_TERRITORY, home);
    unsigned reason = 0;
    if (!UiLanguageIsAvailable(UiGetLanguage(0), 0, &reason)) {
        // The rejected language is read before the default is applied, since afterwards
        // UiGetLanguage no longer names it and the message could not say which one was refused.
        // Only reason 1 is shown to the player; the others change the language silently.
        unsigned rejected = UiGetLanguage(0);
        UiLanguageApplyDefault();
        if (reason == 1) {
            const wchar_t* text =
                TextEncodeIdArgs(TEXT_LANGUAGE_REJECTED, TEXT_PARAM_CODED1, TextEncodeId(LangGetTextId(rejected)), 0);
            UiErrorCreateTextFrame(FrameGetParentId(frame), 0, text, false, false);
        }
    }
    // If a transfer record from an earlier session matches, the player is asked whether to go back
    // to it. Notification 1006 resumes it and 1007 deletes it.
    const uint8_t noCharacter[MISSION_CLI_ID_BYTES] = {};
    if (MissionCliTransferRecordMatches(noCharacter))
        CreateReconnect(frame, UI_GAME_CHILD_RECONNECT_LOGIN, 0, TEXT_RECONNECT_LOGIN);
    if (PrefGetFlag(PREF_FLAG_SKILL_TEXT_OFFER))
        CreateScreen(frame, UI_GAME_CHILD_OFFER, 0, ActDlgSkillTextOfferProc, nullptr, 0);
}

// Shared by a newly created and a chosen character. Both records begin with the 16-byte id,
// followed by the name. The two callers pass the map, status and summary themselves, because these
// lie at different places in their records.
void EnterWorldFromRecord(unsigned frame, const uint8_t* record, unsigned mission, unsigned kind,
                          unsigned summaryBytes, const void* summary) {
    MissionCliSetTransferInfo(record);
    wchar_t name[MISSION_CLI_PLAYER_TEXT_CHARS + 1];
    memcpy(name, record + 16, MISSION_CLI_PLAYER_TEXT_CHARS * sizeof(wchar_t));
    // The buffer has one character more than the record's field, so a name that fills the whole
    // field is still terminated.
    name[MISSION_CLI_PLAYER_TEXT_CHARS] = 0;
    MissionCliSetPlayerText(name);
    // An empty guild id and, for a chosen character, no explicit map leave the destination to the
    // order of choices in UiGameEnterWorld.
    uint8_t none[UI_CHAR_SUMMARY_GUILD_BYTES] = {};
    UiGameEnterWorld(frame, mission, none, kind, summaryBytes, summary);
}

void OpenStore(unsigned frame, const uint32_t* record) {
    DownloadCancelAll();
    SetDownloadMode(frame, DOWNLOAD_MODE_STORE);
    if (unsigned pregame = GameChild(frame, UI_GAME_CHILD_PREGAME)) {
        // The pre-game stays alive behind the store. Notification 406 undoes these two steps,
        // setting the bit and showing the scene again, and then refreshes it.
        FrameSetStateBit1000(pregame, false);
        FrameSendMessage(pregame, UI_PREGAME_MSG_SHOW, 0, 0);
    }
    StoreOpenRequest param = {};
    // Without a record the store opens with a request of zeros.
    if (record)
        memcpy(&param, record, sizeof(param));
    CreateScreen(frame, UI_GAME_CHILD_STORE, STYLE_STORE, StoreFrameProc, &param, 0);
}

void GameOnNotify(unsigned frame, const FrameNotifyRecord* n) {
    const unsigned pregame = GameChild(frame, UI_GAME_CHILD_PREGAME);
    // Child and notification are joined into one number: child 12 with notification 11 gives 1211.
    // This is unambiguous only while notification numbers stay below 100; child 1 with
    // notification 106 would read as 206.
    switch (n->childId * 100 + n->notifyId) {
        // An account wizard has closed, so the login screen it had hidden comes back.
        case 106:
        case 206:
            if (pregame)
                FrameSendMessage(pregame, UI_PREGAME_MSG_SHOW, 1, 0);
            break;
        case 207:
            UiOpenUrl(URL_ONLINE_STORE);
            break;
        case 306:
            UiGameLogout(frame);
            break;
        case 307: {
            s_flags &= ~FLAG_TRANSFER;
            // The first word is 0, so this frame's own handling of UI_MSG_LEAVE does nothing; the
            // broadcast is for the other listeners.
            uint32_t words[2] = {0, 0};
            FrameBroadcastMessage(UI_MSG_LEAVE, 0, (uintptr_t)words);
            // The creation is served on a game connection of its own: it is
            // left as a game is (the goodbye, then the close), and the
            // mission's end takes the player back to the play-style page.
            // Without it the server never hears of the cancel and the
            // creation's pages stay up.
            if (MissionCliIsFlag2Set()) {
                LogMsg(LOG_SEVERITY_NOTE, "UiGame: character creation cancelled, leaving its game server");
                MissionCliCancelWaitAndPoll();
            }
            break;
        }
        case 308: {
            s_flags &= ~FLAG_TRANSFER;
            const uint8_t* record = (const uint8_t*)n->param1;
            if (!record) {
                LogMsg(LOG_SEVERITY_WARNING, "UiGame: character creation finished without a record");
                break;
            }
            const uint32_t* words = (const uint32_t*)record;
            // In the creation's record the map is word 14 (byte 56), the summary's size word 15
            // (byte 60), and the summary itself starts at byte 64. The status is the fixed value
            // 4.
            EnterWorldFromRecord(frame, record, words[14], 4, words[15], record + 64);
            break;
        }
        case 406:
            if (pregame) {
                FrameSetStateBit1000(pregame, true);
                FrameSendMessage(pregame, UI_PREGAME_MSG_SHOW, 1, 0);
                FrameSendMessage(pregame, UI_PREGAME_MSG_REFRESH, 0, 0);
            }
            break;
        case 506: {
            // In the simplified-Chinese text language on an install of one
            // of its networks, accounts are made on the web site.
            const int installed = InstallIsInitialized() ? InstallGetTerritory() : -1;
            if (ActCreateOnWebSite(TextGetLanguage(), installed)) {
                UiOpenUrl(URL_ACCOUNT_CREATE);
                break;
            }
            UiGameCreateAccountWizard(frame, 0, (const void*)n->param1);
            break;
        }
        case 507:
            UiGameCreateAccountEdit(frame, 0);
            break;
        case 508:
            UiGameCreateAccountWizard(frame, ACCOUNT_STYLE_FROM_STORE, nullptr);
            break;
        case 509:
            UiGameCreateAccountEdit(frame, ACCOUNT_EDIT_STYLE_RESET);
            break;
        case 510:
            OpenStore(frame, (const uint32_t*)n->param1);
            break;
        case 511: {
            // The parameter points to a pointer to the login result, not to the result itself.
            const GcLoginResult* const* login = (const GcLoginResult* const*)n->param1;
            OnAccountData(frame, login ? *login : nullptr);
            break;
        }
        case 512: {
            const uint8_t* record = (const uint8_t*)n->param1;
            if (!record) {
                LogMsg(LOG_SEVERITY_WARNING, "UiGame: character chosen without a record");
                break;
            }
            const uint32_t* words = (const uint32_t*)record;
            // A chosen character names no map. The summary's size is word 14 (byte 56) and its
            // data starts at byte 60; the friend status is word 31 (byte 124), 64 bytes after the
            // start of the data.
            EnterWorldFromRecord(frame, record, UI_TRAVEL_MAP_NONE, words[31], words[14], record + 60);
            break;
        }
        case 513:
            if (const wchar_t* text = (const wchar_t*)n->param1) {
                MissionCliSetText(text);
                CrashSetReplyAddress(text);
            }
            break;
        case 514:
            CreateScreen(frame, UI_GAME_CHILD_TRANSFER_WAIT, 0, UiNetCancelProc, nullptr, 0);
            EnableScreens(frame, false);
            // Set before the transfer begins, because the mission messages that follow test it:
            // with it set OnMissionConnecting keeps the pre-game, and OnCharCreatePrepared accepts
            // the creation.
            s_flags |= FLAG_TRANSFER;
            if (n->param1)
                s_flags |= FLAG_TRANSFER_RECORD;
            else
                s_flags &= ~FLAG_TRANSFER_RECORD;
            MissionCliBeginTransfer((const void*)n->param1);
            break;
        // The player gave up waiting for the transfer: it is cancelled, and the screens disabled
        // when the wait began can be used again.
        case 807:
            MissionCliCancelTransfer();
            EnableScreens(frame, true);
            DestroyChild(frame, UI_GAME_CHILD_TRANSFER_WAIT);
            break;
        case 803:
        case 1303:
            EnableScreens(frame, true);
            break;
        case 907:
            MissionCliDeleteTransferRecord();
            UiGameLogout(frame);
            break;
        case 906:
            DestroyChild(frame, UI_GAME_CHILD_RECONNECT);
            // When the session can be resumed the mission messages take over from here. Otherwise
            // the player is set offline and disconnected, and the error is created after the
            // pre-game, which would have destroyed it.
            if (MissionCliResumeTransferRecord())
                break;
            FriendSetPlayerStatus(FRIEND_STATUS_OFFLINE);
            GcDisconnect();
            BroadcastPlayState(0);
            UiGameShowPregame(frame);
            ShowTextError(frame, UI_GAME_CHILD_ERROR_LEFT, TEXT_RECONNECT_FAILED);
            break;
        case 1007:
            DestroyChild(frame, UI_GAME_CHILD_RECONNECT_LOGIN);
            MissionCliDeleteTransferRecord();
            break;
        case 1006: {
            DestroyChild(frame, UI_GAME_CHILD_RECONNECT_LOGIN);
            GcCharSummary summary = {};
            // The character's id and name are given to the mission client before the resume, as
            // right after a login no character has been chosen yet to supply them.
            GcGetCharSummary(nullptr, &summary);
            MissionCliSetTransferInfo(summary.id);
            summary.name[GC_CHAR_NAME_CHARS - 1] = 0;
            MissionCliSetPlayerText(summary.name);
            BroadcastPlayState(1);
            FriendSetPlayerStatus(FRIEND_STATUS_ONLINE);
            if (!MissionCliResumeTransferRecord())
                ShowTextError(frame, UI_GAME_CHILD_ERROR_LEFT, TEXT_RECONNECT_FAILED);
            break;
        }
        case 1211:
            // The stored request is passed by address and UiGameTravel writes to the same place;
            // it copies the request first, so this is allowed.
            PlayRequest(frame, *UiGameGetLastTravel(), 0);
            break;
        case 1209:
            FrameBroadcastMessage(UI_MSG_PLAY_ENDED, 0, 0);
            break;
        // Cancels a travel in progress. The last broadcast tells whoever asked for the travel that
        // it will not happen.
        case 1307:
            MissionCliCancelTransfer();
            EnableScreens(frame, true);
            DestroyChild(frame, UI_GAME_CHILD_PLAY_WAIT);
            FrameBroadcastMessage(UI_MSG_PLAY_ENDED, 0, 0);
            break;
        case 1506:
            UiGameLogout(frame);
            break;
        case 1507:
            UiGameShowPregameFresh(frame);
            break;
        case 1606:
            UiGameLogout(frame);
            FrameBroadcastMessage(UI_MSG_PLAY_ENDED, 0, 0);
            break;
        case 1607:
            // The repeated request waits in the same box as a new one, so cancelling it arrives as
            // 1307 too.
            CreateScreen(frame, UI_GAME_CHILD_PLAY_WAIT, 0, UiNetCancelProc, nullptr, 0);
            EnableScreens(frame, false);
            MissionCliRepeatRequest();
            break;
        default:
            break;
    }
}

// The agent-view layer was started for a map (and not shut down since).
bool s_agentViewsStarted;

// One frame of the new map from the view at the message's position, so
// that its textures and models are loaded before the game view shows it.
// The transforms it sets are pushed and popped in pairs.
void RenderMapOnce(unsigned frame, const MissionMapLoadRecord* record) {
    MathVec3 eye, target;
    GmCamGetViewForPoint(MathVec2{record->x, record->y}, record->rotation, &eye, &target);
    // Up is the negative z direction on the game's maps.
    const MathVec3 up = {0.0f, 0.0f, -1.0f};
    // Held only for this one drawing and released at the end. A return added in between would
    // leave the hold and both pushed transforms in place.
    ModelHoldSyncTextures(true);
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    // The game camera's projection over the whole screen: the one current
    // here is the loading screen's flat one, under which the map finds no
    // ground in view.
    FrameSetCamera(frame, GmCamGetFov(), (float)GM_VIEW_FAR_PLANE, ParamGetFlag(PARAM_FLAG_OLDFOV) ? 0 : 2);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    MathVec3 viewDir = {0, 0, 0};
    MapUpdate(0.0f, &eye, &target, &up, &viewDir);
    ModelViewSet(&eye, &viewDir);
    TArray<HGrModel> models, second;
    MapRenderReflection(0.0f, 0, nullptr);
    bool clear = false;
    uint32_t colour = 0;
    MapRender(0.0f, &models, &second, &clear, &colour);
    // What was queued is drawn now: the map's models may go before the
    // next frame (another map load).
    if (GrDeviceHasDefault())
        GrDeviceFlush(nullptr);
    // The transforms come off in the reverse order of the pushes, so the code after this finds the
    // loading screen's view and projection again.
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    ModelHoldSyncTextures(false);
}

void OnMapLoad(unsigned frame, uintptr_t param2) {
    // A loading mode may still be waiting for its second tick. Ending the tick and setting the
    // game mode directly keeps that older mode from being reported after this one.
    FrameUnregisterMessage(frame, FRAME_MSG_TICK);
    DownloadSetGameState(DOWNLOAD_MODE_GAME);
    SoundStopAll(500);
    // The record is the mission client's (MissionMapLoadRecord); the
    // result goes back in its result word.
    const MissionMapLoadRecord* record = (const MissionMapLoadRecord*)param2;
    if (!record || !record->path) {
        LogMsg(LOG_SEVERITY_WARNING, "UiGame: map load without a map, ignored");
        return;
    }
    // A file that cannot be opened leaves the default map in its place:
    // that is a failed load, so that the mission client fetches it again.
    const bool loaded = MapLoad(record->path, 0, nullptr, nullptr) && MapIsFromFile();
    // The result is written before the failure return, so the mission client hears of a failed
    // load as well. The pointer is optional.
    if (record->loaded)
        *record->loaded = loaded ? 1 : 0;
    if (!loaded) {
        LogMsg(LOG_SEVERITY_WARNING, "UiGame: map %S did not load", record->path);
        return;
    }
    s_missionConnectFlags = record->extra;
    // The agents' world is the map's rectangle: an agent the server puts
    // anywhere on the map is inside it.
    MapRect rect = {};
    MapGetRect(&rect);
    // Must follow the load, since the rectangle is that of the new map, and come before the agent
    // views are started again.
    AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
    MapSetMissionId((int32_t)record->mission);
    SoundSetMusicState2((int)record->mission);
    // The agent views of the map before go with it.
    if (s_agentViewsStarted)
        AgentViewShutdown();
    AgentViewInitialize();
    s_agentViewsStarted = true;
    MapPoint start = {record->x, record->y, 0};
    // The message gives no height, so it is looked up on the loaded map at the start point. With
    // it the reference point lies on the ground.
    ManagerSetReferencePoint(MathVec3{record->x, record->y, MapGetAltitude(&start, 0.0f)});
    RenderMapOnce(frame, record);
}

void OnCharCreatePrepared(unsigned frame) {
    // The wait is over whatever the checks below decide; leaving early with the box still open
    // would keep the player in it.
    DestroyChild(frame, UI_GAME_CHILD_TRANSFER_WAIT);
    if (!(s_flags & FLAG_TRANSFER))
        return;
    if (GameChild(frame, UI_GAME_CHILD_CHAR_CREATE)) {
        LogMsg(LOG_SEVERITY_WARNING, "UiGame: character creation prepared twice, ignored");
        return;
    }
    unsigned pregame = GameChild(frame, UI_GAME_CHILD_PREGAME);
    // UiGetState comes back to UiGameGetState of this frame, which asks the pre-game. The creation
    // opens only while that still shows its preparing page.
    if (!pregame || UiGetState() != UI_STATE_PREGAME_CHAR_CREATE_PREPARE) {
        LogMsg(LOG_SEVERITY_WARNING, "UiGame: character creation prepared outside its screen, ignored");
        return;
    }
    DownloadCancelAll();
    SetDownloadMode(frame, DOWNLOAD_MODE_STORE);
    FrameSendMessage(pregame, UI_PREGAME_MSG_BEGIN_CREATION, 0, 0);
    // The first field tells the creation whether the transfer was started with a record, the
    // second which pre-game frame it belongs to.
    CrCreateParam param = {(s_flags & FLAG_TRANSFER_RECORD) ? 1u : 0u, pregame};
    CreateScreen(frame, UI_GAME_CHILD_CHAR_CREATE, STYLE_SCREEN, CrCreateProc, &param, 1);
}

void OnMissionConnecting(unsigned frame, const uint32_t* words) {
    // The transfer for a character creation also connects to a mission, but must stay on the
    // pre-game; no loading screen is made for it and its flags are kept.
    if (s_flags & FLAG_TRANSFER)
        return;
    s_flags = 0;
    FrameDestroyChildren(frame);
    LdFrameParam param = {};
    // Without words the loading screen starts from a parameter of zeros.
    if (words) {
        param.mapId = words[0];
        param.snapshot = words[1];
        param.waiting = words[2];
    }
    CreateScreen(frame, UI_GAME_CHILD_LOADING, STYLE_SCREEN, LdFrameProc, &param, 0);
    SetDownloadMode(frame, DOWNLOAD_MODE_LOADING);
}

// Decides where the player goes when a mission ends: back to the creation's pre-game, to the
// reconnect dialog, to the login screen or to character select. The summary is sent first, while
// the connection is still there.
void OnMissionLeft(unsigned frame, unsigned code) {
    uint8_t character[MISSION_CLI_ID_BYTES];
    // The id is copied at the start, so the comparison further down uses the character who was in
    // the mission, whatever the calls in between do to the mission client's own copy.
    memcpy(character, MissionCliGetTable6(), sizeof(character));
    DestroyChild(frame, UI_GAME_CHILD_GAME_VIEW);
    SkillImageTrimCache();
    DistrictCountsPurge();
    Cleanup();
    // Either another listener has taken care of the end, or the next mission is already loading.
    // The screens are left alone in both cases.
    if (AskGlobal(UI_MSG_LEAVE_HANDLED) || MissionCliIsLoadingFlagSet())
        return;
    if (AskGlobal(UI_MSG_CHAR_CREATE_ACTIVE)) {
        unsigned create = GameChild(frame, UI_GAME_CHILD_CHAR_CREATE);
        unsigned pregame = GameChild(frame, UI_GAME_CHILD_PREGAME);
        if (!create || !pregame) {
            LogMsg(LOG_SEVERITY_WARNING, "UiGame: left a mission during creation without its screens, ignored");
            return;
        }
        FrameDestroy(create);
        FrameSendMessage(pregame, UI_PREGAME_MSG_CREATE_ENDED, 0, 0);
        SetDownloadMode(frame, DOWNLOAD_MODE_PREGAME);
    } else {
        // Code 7 with a matching transfer record can still be repaired, so the player is offered a
        // reconnection and neither a new screen nor an error dialog appears.
        if (code == 7 && MissionCliTransferRecordMatches(character)) {
            CreateReconnect(frame, UI_GAME_CHILD_RECONNECT, 0, TEXT_RECONNECT_LEFT);
            return;
        }
        // Both flags ask for a full log out. Without them the account stays connected and only the
        // character is left.
        if (s_flags & (FLAG_TRANSFER | FLAG_LEAVE)) {
            s_flags &= ~(FLAG_TRANSFER | FLAG_LEAVE);
            UiGameLogout(frame);
        } else {
            UiGameShowPregameFresh(frame);
        }
    }
    // Codes 0 and 1 are shown no message. The dialog comes last because both ways back to the
    // pre-game destroy the frame's children.
    if (code != 0 && code != 1) {
        uint32_t record = code;
        UiErrorShow(frame, UI_GAME_CHILD_ERROR_LEFT, ERROR_KIND_LEFT, &record);
    }
}

void OnMissionConnected(unsigned frame, const uint32_t* words) {
    DestroyChild(frame, UI_GAME_CHILD_PLAY_WAIT);
    // Missing words count as code 0, which is success, and return at once. The lines below can
    // therefore use the words without testing them.
    const unsigned code = words ? words[0] : 0;
    if (!code)
        return;
    DestroyChild(frame, UI_GAME_CHILD_TRANSFER_WAIT);
    // These two codes lead to the reconnect dialog when a transfer record matches. Without a match
    // they go on like the others: the record is deleted and the error shown.
    if (code == 5 || code == 187) {
        if (MissionCliTransferRecordMatches(MissionCliGetTable6())) {
            CreateReconnect(frame, UI_GAME_CHILD_RECONNECT, 1, TEXT_RECONNECT_CONNECT);
            return;
        }
    }
    // Once the failure is final the record must go, or the next login would offer to resume a
    // session that could not be reached.
    MissionCliDeleteTransferRecord();
    if (code == 1) {
        if (!(s_flags & FLAG_TRANSFER))
            UiGameLogout(frame);
    } else if (code == 106 || code == 116) {
        UiGameCreateAccountEdit(frame, ACCOUNT_EDIT_STYLE_CONTENT);
        ShowTextError(frame, UI_GAME_CHILD_ERROR_ACCOUNT, TEXT_ACCOUNT_ERROR);
    } else {
        uint32_t record[21] = {};
        record[0] = code;
        record[3] = words[7];
        // The six words go one place further each: word 1 to 14, up to word 6 to 19. With the code
        // in 0 and word 7 in 3 this is the layout that kind 29 expects.
        for (unsigned i = 0; i < 6; ++i)
            record[14 + i] = words[1 + i];
        UiErrorShow(frame, UI_GAME_CHILD_ERROR_CONNECT, ERROR_KIND_CONNECT, record);
    }
}

void OnGlobal(unsigned frame, unsigned msg, uintptr_t param1, uintptr_t param2) {
    const uint32_t* words = (const uint32_t*)param2;
    switch (msg) {
        case UI_MSG_AGENT_INIT:
            // Agent start and the explicit request both make the game view, in either order. Only
            // the first to arrive does so, as CreateGameView fails its check when a view exists.
            if (GameChild(frame, UI_GAME_CHILD_GAME_VIEW))
                LogMsg(LOG_SEVERITY_WARNING, "UiGame: the game view exists already, agent start ignored");
            else
                CreateGameView(frame);
            break;
        case UI_MSG_GAME_VIEW_CREATE:
            if (!GameChild(frame, UI_GAME_CHILD_GAME_VIEW))
                CreateGameView(frame);
            break;
        case UI_MSG_LOAD_SCREEN_DONE:
            if (s_missionConnectFlags & MISSION_CONNECT_NO_LOADING_SCREEN)
                if (unsigned loading = GameChild(frame, UI_GAME_CHILD_LOADING))
                    FrameSendMessage(loading, LD_FRAME_MSG_FADE_OUT, 0, 0);
            break;
        case UI_MSG_READY_TO_PLAY:
            // The mission client's wait is cancelled and the game
            // connection polled; that call has no result to answer with.
            MissionCliCancelWaitAndPoll();
            if (param2)
                *(uint32_t*)param2 = 0;
            break;
        case UI_MSG_CHAR_CREATE_PREPARED:
            OnCharCreatePrepared(frame);
            break;
        case UI_MSG_MAP_LOAD:
            OnMapLoad(frame, param2);
            break;
        case UI_MSG_SEND_CHAR_SUMMARY:
            if (words)
                UiGameSendCharSummary(words[0], words[2]);
            break;
        case UI_MSG_LEAVE:
            if (words && words[0]) {
                // From flags 0, words 1 and 1 give 0x8 (character select), words 1 and 0 give 0xC
                // (log out). When the mission ends, OnMissionLeft tests 0x5: 0xC matches through
                // FLAG_LEAVE and logs out, 0x8 does not and shows the fresh pre-game.
                s_flags = words[1] ? ((s_flags & ~FLAG_LEAVE) | FLAG_LEAVE_GAME) : (s_flags | FLAG_LEAVE | FLAG_LEAVE_GAME);
                // The game is left by closing its connection: the goodbye
                // goes out, and the connection closes when the server lets
                // the player go or, failing that, after the close delay.
                // The mission's end then takes the player on.
                if (GameChild(frame, UI_GAME_CHILD_GAME_VIEW)) {
                    LogMsg(LOG_SEVERITY_NOTE, "UiGame: leaving the game (%s)", words[1] ? "character select" : "log out");
                    MissionCliCancelWaitAndPoll();
                }
            }
            break;
        case UI_MSG_SHOW_DIALOG_OK:
            // While a box is open a further message is dropped, not queued. The same holds for the
            // retry box.
            if (param2 && !GameChild(frame, UI_GAME_CHILD_DIALOG_OK))
                CreateMessageBox(frame, UI_GAME_CHILD_DIALOG_OK, (const wchar_t*)param2, false);
            break;
        case UI_MSG_MISSION_LEFT:
            OnMissionLeft(frame, words ? words[0] : 0);
            break;
        case UI_MSG_MISSION_CONNECTING:
            OnMissionConnecting(frame, words);
            break;
        case UI_MSG_MISSION_CONNECTED:
            OnMissionConnected(frame, words);
            break;
        case UI_MSG_SKILL_IMAGES_PRELOAD:
            SkillImagePreload((unsigned)param1, (const uint32_t*)param2);
            break;
        case UI_MSG_SHOW_DIALOG_RETRY:
            // Here param2 points to pointer-sized values, and the text is the second of them.
            if (param2 && ((const uintptr_t*)param2)[1] && !GameChild(frame, UI_GAME_CHILD_DIALOG_RETRY))
                CreateMessageBox(frame, UI_GAME_CHILD_DIALOG_RETRY, (const wchar_t*)((const uintptr_t*)param2)[1], true);
            break;
        case UI_MSG_GET_STATE:
            if (param2)
                *(uint32_t*)param2 = UiGameGetState(frame);
            break;
        case UI_MSG_PLAY_TUTORIAL:
            PlayRequest(frame, ByMission(MISSION_TUTORIAL), 1);
            break;
        case UI_MSG_PLAY_LOCATION:
            if (words) {
                UiGameTravelRequest r;
                UiGameTravelInitEmpty(&r);
                memcpy(r.guildId, words, sizeof(r.guildId));
                r.kind = UI_TRAVEL_GUILD_HALL;
                r.district = 0;
                PlayRequest(frame, r, 1);
            }
            break;
        case UI_MSG_PLAY_PREVIOUS: {
            unsigned previous = MissionCliGetPrevMissionId();
            // Without a previous mission there is nowhere to go back to and the message has no
            // effect.
            if (previous != UI_TRAVEL_MAP_NONE)
                PlayRequest(frame, ByMission(previous), 0);
            break;
        }
        case UI_MSG_PLAY_NO_TARGET: {
            UiGameTravelRequest r;
            UiGameTravelInitEmpty(&r);
            r.kind = UI_TRAVEL_NO_PLACE;
            PlayRequest(frame, r, 1);
            break;
        }
        case UI_MSG_CHANGE_DISTRICT:
            if (words) {
                // The four words are map, territory, language and district, in that order; the
                // kind makes them a map travel.
                UiGameTravelRequest r;
                UiGameTravelInitEmpty(&r);
                r.kind = UI_TRAVEL_MAP;
                r.mapId = words[0];
                r.territory = words[1];
                r.language = words[2];
                r.district = words[3];
                PlayRequest(frame, r, 1);
            }
            break;
        default:
            break;
    }
}

}  // namespace

// Several children can exist at once, so the order of the tests is part of the result. The
// pre-game lives on behind the store and the creation and is asked last, and the game view is
// tested before the loading screen, which may still be fading out.
unsigned UiGameGetState(unsigned frame) {
    unsigned child = GameChild(frame, UI_GAME_CHILD_CHAR_CREATE);
    // A creation that is being destroyed counts as gone, so the state moves on to the pre-game
    // without waiting for the frame to disappear.
    if (child && !FrameIsDestroying(child))
        return UI_STATE_CHAR_CREATE;
    if (GameChild(frame, UI_GAME_CHILD_STORE))
        return UI_STATE_STORE;
    if (GameChild(frame, UI_GAME_CHILD_GAME_VIEW))
        return (s_flags & FLAG_LEAVE_GAME) ? UI_STATE_GAME_LEAVING : UI_STATE_GAME;
    if (GameChild(frame, UI_GAME_CHILD_LOADING))
        return UI_STATE_LOADING;
    if (GameChild(frame, UI_GAME_CHILD_ACCOUNT_EDIT))
        return UI_STATE_ACCOUNT_EDIT;
    if (unsigned pregame = GameChild(frame, UI_GAME_CHILD_PREGAME)) {
        uint32_t state = UI_STATE_NONE;
        FrameSendMessage(pregame, UI_PREGAME_MSG_GET_STATE, 0, (uintptr_t)&state);
        return state;
    }
    return UI_STATE_NONE;
}

// The automatic login sends its message to the pre-game frame, so the scene has to exist first.
void UiGameShowPregame(unsigned frame) {
    const wchar_t* account = MissionCliGetMissionText();
    CreatePregame(frame, account);
    AutoLogin(frame, account);
    FrameBroadcastMessage(UI_MSG_PREGAME_SHOWN, 0, 0);
}

// The game connection is not closed here, unlike in a log out, so the player can choose another
// character without logging in again.
void UiGameShowPregameFresh(unsigned frame) {
    FriendSetPlayerStatus(FRIEND_STATUS_OFFLINE);
    BroadcastPlayState(0);
    CreatePregame(frame, nullptr);
}

void UiGameLogout(unsigned frame) {
    ChatLogShutdown();
    FriendSetPlayerStatus(FRIEND_STATUS_OFFLINE);
    // Preferences still waiting for their timers belong to this account:
    // they are written while the connection still is its own.
    PrefResetAccount();
    GcDisconnect();
    BroadcastPlayState(0);
    UiGameShowPregame(frame);
}

// The account wizards stand in for the login screen while they are open;
// their notification 6 shows it again.
static void UiGameHideLoginForWizard(unsigned frame) {
    if (unsigned pregame = GameChild(frame, UI_GAME_CHILD_PREGAME))
        FrameSendMessage(pregame, UI_PREGAME_MSG_SHOW, 0, 0);
}

void UiGameCreateAccountWizard(unsigned frame, unsigned styles, const void* record) {
    UiGameHideLoginForWizard(frame);
    // An older wizard is removed first so that there is only one child with this id.
    DestroyChild(frame, UI_GAME_CHILD_ACCOUNT_CREATE);
    FrameCreate(frame, styles, UI_GAME_CHILD_ACCOUNT_CREATE, ActCreateProc, (void*)record, nullptr);
}

void UiGameCreateAccountEdit(unsigned frame, unsigned styles) {
    UiGameHideLoginForWizard(frame);
    DestroyChild(frame, UI_GAME_CHILD_ACCOUNT_EDIT);
    FrameCreate(frame, styles, UI_GAME_CHILD_ACCOUNT_EDIT, ActEditProc, nullptr, nullptr);
}

int UiGameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // There may be one Game frame at a time, because its flags and download state are
            // file-wide. The check reports a second one but does not stop it.
            if (s_gameInstance++)
                AssertFail("!s_instance++", __FILE__, __LINE__);
            SkillImageAddRef();
            FriendStart();
            MissionCliStart();
            // The services above are started before the messages are registered, so no handler
            // runs ahead of them.
            for (unsigned msg : GLOBAL_MESSAGES)
                FrameRegisterMessage(frame, msg);
            const wchar_t* email = UiGetStartRecord()->email;
            MissionCliSetText(email);
            CrashSetReplyAddress(email);
            UiGameShowPregame(frame);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (!s_gameInstance || --s_gameInstance)
                AssertFail("!--s_instance", __FILE__, __LINE__);
            // The summary is put together from the mission client's data, so it has to be sent
            // before MissionCliStop.
            Cleanup();
            MissionCliStop();
            FriendStop();
            SkillImageRelease();
            if (s_agentViewsStarted) {
                s_agentViewsStarted = false;
                AgentViewShutdown();
            }
            break;
        case FRAME_MSG_TICK:
            OnTick(frame);
            return 1;
        case FRAME_MSG_NOTIFY_CHILD:
            if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
                GameOnNotify(frame, n);
            return 1;
        default:
            // Global messages start at this number. They end here, while frame messages without a
            // case go on to the default procedure.
            if (hdr->msgId >= 0x10000000u) {
                OnGlobal(frame, hdr->msgId, param1, param2);
                return 1;
            }
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- Travel and the played character's summary -----------------------------

void UiGameTravelInitEmpty(UiGameTravelRequest* request) {
    memset(request->guildId, 0, sizeof(request->guildId));
    request->district = 0;
    request->language = UI_TRAVEL_LANGUAGE_NONE;
    request->mapId = UI_TRAVEL_MAP_NONE;
    request->territory = UI_TRAVEL_TERRITORY_CURRENT;
    // The real kinds must all be smaller than this one: UiGameTravel treats a larger number as
    // unknown.
    request->kind = UI_TRAVEL_NONE;
}

const UiGameTravelRequest* UiGameGetLastTravel() {
    return &s_lastTravel.request;
}

const UiCharSummary* UiGameGetReportedSummary() {
    return &s_reported.summary;
}

void UiGameResetReportedSummary() {
    UiCharSummaryInit(&s_reported.summary);
}

// Sends the player somewhere in one of two ways. While connected to a game server the party client
// asks that server; otherwise, and for observers, the mission client takes the request and shows a
// wait box.
void UiGameTravel(unsigned frame, const UiGameTravelRequest* request, unsigned value) {
    if (!request) {
        AssertFail("request", __FILE__, __LINE__);
        return;
    }
    if (frame && FrameGetChild(frame, UI_GAME_CHILD_PREGAME))
        FrameFlushArtCache();
    // The argument may be s_lastTravel.request itself when a travel is retried. The local copy
    // keeps the rest of the function independent of that storage.
    const UiGameTravelRequest travel = *request;
    s_lastTravel.request = travel;
    if (travel.kind == UI_TRAVEL_NONE)
        return;
    if (travel.kind > UI_TRAVEL_NONE) {
        LogMsg(LOG_SEVERITY_WARNING, "UiGameTravel: request of unknown kind %u ignored", travel.kind);
        return;
    }
    // Checked here for both ways of travel, because the mission client's way looks the map up in
    // the mission table without a check of its own.
    if (travel.kind == UI_TRAVEL_MAP && travel.mapId >= MISSIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "UiGameTravel: travel to map %u ignored", travel.mapId);
        return;
    }
    if (MissionCliIsFlag2Set() && !MissionCliIsObserver() && !MissionCliIsContextFlag()) {
        switch (travel.kind) {
            case UI_TRAVEL_GUILD_HALL:
                PartyCliSendMsg184(travel.guildId, value);
                break;
            case UI_TRAVEL_MAP:
                PartyCliSendMsg185(travel.mapId, travel.territory, travel.district, travel.language, value);
                break;
            // Unknown kinds were turned away above, so what arrives here is the travel without a
            // place.
            default:
                PartyCliSendMsg186(value);
                break;
        }
        return;
    }
    TravelThroughMissionClient(frame, &travel);
}

void UiGameEnterWorld(unsigned frame, unsigned explicitMap, const uint8_t guildId[UI_CHAR_SUMMARY_GUILD_BYTES],
                      unsigned friendStatus, unsigned summaryBytes, const void* summaryData) {
    const uint32_t playing[2] = {1, 0};
    FrameBroadcastMessage(UI_MSG_PLAYER_STATUS, 0, (uintptr_t)playing);
    // The value one past the last status means that none was chosen and stands for online.
    // Anything larger is logged and the status is left unchanged.
    if (friendStatus == FRIEND_STATUSES)
        friendStatus = FRIEND_STATUS_ONLINE;
    if (friendStatus < FRIEND_STATUSES)
        FriendSetPlayerStatus(friendStatus);
    else
        LogMsg(LOG_SEVERITY_WARNING, "UiGameEnterWorld: friend status %u ignored", friendStatus);
    UiCharSummary* summary = &s_reported.summary;
    // The summary from the server is kept for later reports. If it cannot be decoded, the choices
    // below that depend on it are passed over.
    const bool decoded = UiCharSummaryDecode(summary, summaryBytes, summaryData, nullptr);

    UiGameTravelRequest request;
    const unsigned valueMap = ParamGetValue(UI_PARAM_VALUE_MAP);
    // The first destination that exists wins: the caller's map, the caller's guild hall, the reset
    // flag (map 0), the map given as a parameter, the guild hall in the summary, the map in the
    // summary and finally map 0. A parameter value of 0 counts as not given.
    if (explicitMap != UI_TRAVEL_MAP_NONE) {
        MapRequest(&request, explicitMap);
    } else if (!IsGuildIdEmpty(guildId)) {
        GuildHallRequest(&request, guildId);
    } else if (ParamGetFlag(UI_PARAM_FLAG_RESET_MAP)) {
        MapRequest(&request, 0);
    } else if (valueMap && valueMap != UI_TRAVEL_MAP_NONE) {
        MapRequest(&request, valueMap);
    } else if (decoded && UiCharSummaryHasGuildHall(summary)) {
        GuildHallRequest(&request, summary->guildHallId);
    } else if (decoded && summary->mapId < MISSIONS) {
        MapRequest(&request, summary->mapId);
        unsigned territory = 0, language = 0;
        UiGetPreferredDistrict(summary->mapId, &territory, &language);
        // The remembered district is used only if the home territory matches its region. Otherwise
        // the request keeps the current territory and no language.
        if (DistrictRegionMatches(GcGetHomeTerritory(), territory)) {
            request.territory = territory;
            request.language = language;
        }
    } else {
        // No summary, or one naming no map the client knows.
        MapRequest(&request, 0);
    }
    // Catches bad maps from the caller and from the parameter, which were not checked above. The
    // range test must come first, as the type is read from the mission table.
    if (request.kind == UI_TRAVEL_MAP &&
        (request.mapId >= MISSIONS || ConstMissionGet(request.mapId)->type == MISSION_TYPE_NOT_TRAVELLED))
        MapRequest(&request, 0);
    UiGameTravel(frame, &request, 0);
}

// Brings the stored summary up to date and sends it to the login server. A call with
// UI_TRAVEL_MAP_NONE reports where the player is now; a call with a map reports that map and
// always updates the location. It returns false without sending when a part is missing or invalid.
bool UiGameSendCharSummary(unsigned mapId, unsigned value) {
    uint8_t guildHallId[UI_CHAR_SUMMARY_GUILD_BYTES] = {};
    bool updateLocation = true;
    if (mapId == UI_TRAVEL_MAP_NONE) {
        mapId = MissionCliGetMissionId();
        // Outside a mission there is no place to report, so nothing is sent.
        if (mapId >= MISSIONS)
            return false;
        value = MissionCliGetContextWord();
        const unsigned type = ConstMissionGet(mapId)->type;
        // On a mission map, or a map of type 0, the location held by the server is kept; only the
        // rest of the summary is renewed.
        updateLocation = MissionCliGetMap() != MISSION_MAP_GAME && type != 0;
        if (type == MISSION_TYPE_GUILD_HALL && GuildCliGetGuildStatus(0) >= 40) {
            const unsigned flagged = GuildCliGetFlaggedGuildIndex();
            // The guild's id is added only in a guild hall, with a guild status of at least 40 and
            // a flagged guild whose second flag is not set. In the other cases it stays zero.
            if (flagged && !GuildCliIsGuildFlag2(flagged))
                memcpy(guildHallId, GuildCliGetContextRecord(), sizeof(guildHallId));
        }
    }
    CompositeSummary composite;
    if (!CompositeGetSummary(nullptr, &composite))
        return false;
    if (CharDataGetSlotValue(CHAR_SLOT_PROFESSION, composite.appearance) > PROFESSION_LAST) {
        AssertFail("Character summary profession invalid", __FILE__, __LINE__);
        return false;
    }
    if (composite.count > UI_CHAR_SUMMARY_ITEMS_MAX) {
        AssertFail("Character summary item invalid", __FILE__, __LINE__);
        return false;
    }
    // A single item with id 0 rejects the whole summary, so the server never receives half an
    // outfit.
    for (unsigned i = 0; i < composite.count; ++i) {
        if (!composite.compositeId[i]) {
            AssertFail("Character summary item invalid", __FILE__, __LINE__);
            return false;
        }
    }
    // The level, campaign and secondary profession stay as the server holds
    // them until the character client reports them.
    UiCharSummary* summary = &s_reported.summary;
    // The fields named from summary are passed back unchanged, so that setting the new values does
    // not lose them.
    if (!UiCharSummarySet(summary, summary->isPvp, updateLocation, mapId, value, guildHallId, composite.appearance,
                          summary->chapter, composite.count, composite.compositeId, composite.color,
                          composite.tint, summary->profSecondary, summary->level, summary->statVisibility3))
        return false;
    TArray<uint8_t> bytes;
    UiCharSummaryToRecord(summary, &bytes);
    GcCreateCharacter(MissionCliGetPlayerText(), MissionCliGetTable6(), bytes.Count(), bytes.Ptr());
    return true;
}
