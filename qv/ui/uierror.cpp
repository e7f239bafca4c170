// Error texts and error dialogs.
//
// A result record comes in with its kind; UiErrorGetResultText picks the
// text by the kind's rules (the main table for most codes, a connection,
// ban or portal text for some), and the last step of every rule appends the
// server address when one applies and the text does not already name it.
// UiErrorCreateDialog then wraps the text with the printed code (string
// 1240) and shows it in an error-text frame: a frame filling its parent
// whose child 0 is the game's message box with the dialog frame pushed on
// it.  Codes 14 and 104 have dialogs of their own (re-authentication and a
// question).
//
// Every text is a coded string of the frame buffers; its wording is the
// string files'.  Records are read by the layouts the client API posts
// (gcapi.h, gcaccount.h); texts in them are copied bounded, so a record
// whose text lacks its terminator shows a cut text, never more.
#include "qv/ui/uierror.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/netaddr.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/account/actdlgauth.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uigame.h"

namespace {

// ---- strings ----
enum : unsigned {
    STR_SERVER = 17,                    // the name of the game's servers
    STR_CONNECT = 1295,                 // territory (10), servers (11)
    STR_CONNECT_ADDRESS = 1296,         // territory (10), address (11), servers (12)
    STR_BAN_NONE = 1271,
    STR_BAN_TIMED_OTHER = 1323,
    STR_BAN_PERMANENT_OTHER = 1310,
    STR_BAN_TIMED_25 = 79423,           // string 81877 (10) and hours (1)
    STR_BAN_TIMED_25_PARAM = 81877,
    STR_TWO_ADDRESSES = 38864,          // text (10), address (11), address (12)
    STR_NAME_TAKEN = 1270,
    BAN_PERMANENT_HOURS = 8760,         // a year
};

// Argument tags for TextEncodeIdArgs. Each call here lists tag and value pairs after the string id
// and closes the list with 0, so a new pair goes in front of that 0. The second and third slots
// are reached by adding 1 and 2 to the first tag.
enum : unsigned {
    P_NUM1 = TEXT_PARAM_NUM1,
    P_STR1 = TEXT_PARAM_STR1,
    P_STR2 = TEXT_PARAM_STR1 + 1,
    P_CODED1 = TEXT_PARAM_CODED1,
    P_CODED2 = TEXT_PARAM_CODED1 + 1,
    P_CODED3 = TEXT_PARAM_CODED1 + 2,
};

// One row of a lookup table. In s_codeTable the code is an error code; in the two ban tables it is
// a ban type.
struct CodeString {
    unsigned code;
    unsigned stringId;
};

// Texts for error codes that need no data from the record. Every kind falls back to this table
// when its own rules set no text, so a change here shows up in many places. A code missing from
// here and from s_genericCodes gets the unknown-error text.
const CodeString s_codeTable[] = {
    {5, 1258},    {6, 1255},    {7, 1257},    {9, 1283},    {11, 1265},   {12, 1256},    {17, 1279},
    {26, 1264},   {34, 1302},   {35, 1282},   {41, 1266},   {43, 1267},   {44, 1268},    {45, 1271},
    {47, 1281},   {49, 1263},   {58, 1253},   {93, 1284},   {94, 1299},   {95, 1300},    {102, 1244},
    {103, 1243},  {104, 1246},  {105, 1247},  {107, 1254},  {116, 1288},  {119, 1250},   {120, 1248},
    {121, 1249},  {122, 1251},  {125, 1297},  {126, 1298},  {133, 1245},  {140, 1306},   {141, 1305},
    {164, 1259},  {165, 1260},  {180, 61773}, {181, 41983}, {186, 47358}, {207, 59815},  {223, 81475},
    {247, 99707},
};

// Codes that share the one text STR_GENERIC. This list is searched before s_codeTable, so a code
// put in both would never reach its table row.
const unsigned s_genericCodes[] = {3,  4,  10, 13, 15, 16, 19, 20,  24,  40,
                                   42, 46, 48, 50, 56, 57, 72, 109, 127, 241};
const unsigned STR_GENERIC = 1262;

// Texts by ban type for bans of BAN_PERMANENT_HOURS or more. No hours are passed to these strings.
// A type without a row, such as 1, gets STR_BAN_PERMANENT_OTHER.
const CodeString s_banPermanent[] = {
    {4, 1315},  {5, 1309},  {6, 1308},  {7, 1307},  {16, 1311}, {17, 1312},  {18, 1313},
    {19, 1314}, {20, 81870}, {26, 81875}, {27, 81874}, {29, 88053}, {30, 88053},
};

// Texts by ban type for shorter bans; each is encoded with the hours as its number argument. Type
// 25 has no row because UiErrorGetBanText handles it before the lookup. Types 29 and 30 use the
// same string as in the permanent table.
const CodeString s_banTimed[] = {
    {1, 1319},  {2, 1321},  {4, 1322},  {5, 1318},  {6, 1317},  {7, 1316},  {10, 1320},
    {12, 1324}, {13, 1325}, {14, 1326}, {15, 1327}, {16, 1328}, {17, 1329}, {18, 1330},
    {19, 1331}, {21, 1333}, {22, 1334}, {28, 85985}, {29, 88053}, {30, 88053},
};

// Linear search in which the first match wins, so rows need no order and a second row for the same
// code would have no effect.
unsigned Lookup(const CodeString* table, size_t count, unsigned code, unsigned fallback) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].code == code)
            return table[i].stringId;
    return fallback;
}

// Portal sub-codes in runs where the sub-code and the string id both rise
// by one.
struct PortalRun {
    // Both ends are inclusive, and stringId belongs to first.
    unsigned first, last, stringId;
};

// The runs do not overlap, so the search order does not change the result. Some sub-codes between
// them have no text, for example 1033 to 1035, 1050 and 1134 to 1174. A new sub-code may extend a
// run only if its string id also follows on; otherwise it needs a run of its own, as 1022 has.
const PortalRun s_portalRuns[] = {
    {1001, 1008, 39379}, {1009, 1021, 39388}, {1022, 1022, 38529}, {1023, 1032, 39401},
    {1036, 1049, 39411}, {1051, 1071, 39425}, {1072, 1072, 40463}, {1073, 1078, 39446},
    {1079, 1080, 38534}, {1081, 1082, 39452}, {1083, 1087, 39372}, {1088, 1089, 39454},
    {1090, 1090, 39377}, {1091, 1092, 39456}, {1093, 1093, 39378}, {1094, 1110, 39458},
    {1111, 1111, 39387}, {1112, 1125, 39475}, {1126, 1126, 40833}, {1129, 1129, 78168},
    {1131, 1131, 38529}, {1132, 1132, 77601}, {1133, 1133, 77643}, {1175, 1175, 58887},
    {1187, 1187, 68153}, {1188, 1188, 77602}, {1189, 1189, 81086}, {1190, 1203, 81326},
    {1204, 1204, 81088}, {1205, 1238, 81340}, {1239, 1240, 81089}, {1241, 1252, 81374},
    {1253, 1253, 81091}, {1254, 1255, 81386}, {1256, 1257, 81092}, {1258, 1288, 81388},
    {1289, 1289, 81094}, {1290, 1296, 81419}, {1297, 1297, 81095}, {1298, 1322, 81426},
    {1323, 1323, 81096}, {1324, 1338, 81451}, {1339, 1339, 81087}, {1340, 1346, 81466},
};

// Web links of the error text's anchors 1-9.
const unsigned s_linkUrls[9] = {17, 8, 37, 13, 14, 16, 18, 11, 12};

// Tells whether there is an address worth showing. A null pointer counts as zero, so callers need
// no check of their own. Every byte of the structure is looked at, and one nonzero byte is enough
// to make the address count as set.
bool AddressIsZero(const NetAddr* address) {
    if (!address)
        return true;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(address);
    for (size_t i = 0; i < sizeof(NetAddr); ++i)
        if (bytes[i])
            return false;
    return true;
}

// A record's text field as a terminated string (cut at the field's end).
struct FieldText {
    // The extra element holds the terminator. The copy stops at the field's length, at
    // GC_ACCOUNT_NAME_CHARS or at a zero character, whichever comes first, so a longer field, such
    // as an account text, is cut to the length of an account name.
    wchar_t text[GC_ACCOUNT_NAME_CHARS + 1];
    FieldText(const wchar_t* field, size_t chars) {
        size_t n = 0;
        while (n < chars && n < GC_ACCOUNT_NAME_CHARS && field[n])
            ++n;
        memcpy(text, field, n * sizeof(wchar_t));
        text[n] = 0;
    }
};

// Encodes a string whose first text argument is a record field. The field goes through FieldText
// first because it may fill its array without a terminator.
const wchar_t* WithText(unsigned stringId, const wchar_t* field, size_t chars) {
    FieldText t(field, chars);
    return TextEncodeIdArgs(stringId, P_STR1, t.text, 0);
}

// Takes the array by reference so that its length stays part of the type. With a plain pointer the
// size check against NetAddr could not be made at compile time.
const NetAddr* AddressOf(const uint32_t (&words)[GC_ADDRESS_WORDS]) {
    static_assert(sizeof(words) == sizeof(NetAddr), "address record");
    return reinterpret_cast<const NetAddr*>(words);
}

// The login result keeps the server address in the 24 bytes before the
// home territory.
const NetAddr* LoginAddress(const GcLoginResult* r) {
    static_assert(sizeof(r->reserved1) == sizeof(NetAddr), "login result address");
    return reinterpret_cast<const NetAddr*>(r->reserved1);
}

}  // namespace

// ---- texts ----

const wchar_t* UiErrorAddressText(const NetAddr* address) {
    wchar_t text[32];
    // Makes the buffer an empty string beforehand, so that the encoding below reads a terminated
    // text even if the conversion writes nothing.
    text[0] = 0;
    NetAddrToString(address, text, 32, NET_ADDR_FORMAT_IP_PORT);
    return TextEncodeIdArgs(UI_ERROR_STR_PLAIN, P_STR1, text, 0);
}

// Gives the text for a bare code, without any record. The two codes whose string takes another
// string as argument come first, then the shared generic text, then the table. The address is not
// read, and addressUsed is cleared because none of these texts names the server;
// UiErrorAppendAddress may then add it.
const wchar_t* UiErrorGetCodeText(unsigned code, const NetAddr*, UiErrorTextState* state) {
    if (state)
        state->addressUsed = false;
    if (code == 128)
        return TextEncodeIdArgs(81872, P_CODED1, TextEncodeId(81862), 0);
    if (code == 167)
        return TextEncodeIdArgs(31413, P_CODED1, TextEncodeId(31412), 0);
    for (unsigned generic : s_genericCodes)
        if (generic == code)
            return TextEncodeId(STR_GENERIC);
    return TextEncodeId(Lookup(s_codeTable, sizeof(s_codeTable) / sizeof(s_codeTable[0]), code,
                               UI_ERROR_STR_UNKNOWN));
}

// Turns a ban length in minutes into whole hours, rounded up, and picks the text by length first
// and type second. 90 minutes give (90 + 59) / 60 = 2 hours. 525540 minutes give 8759 hours, still
// a timed ban; one minute more gives 8760 and a permanent one. Zero minutes give the text without
// a length, whatever the type.
const wchar_t* UiErrorGetBanText(unsigned minutes, unsigned banType) {
    if (!minutes)
        return TextEncodeId(STR_BAN_NONE);
    // In 64 bits: a length near the top of the 32-bit range must not wrap
    // round to a ban of an hour.
    uint64_t hours = ((uint64_t)minutes + 59) / 60;
    if (hours < 1)
        hours = 1;
    // This test comes before the one for type 25, so a permanent ban of type 25 takes the
    // permanent fallback text. Below this point hours is under 8760, and the casts to unsigned
    // lose nothing.
    if (hours >= BAN_PERMANENT_HOURS)
        return TextEncodeId(Lookup(s_banPermanent, sizeof(s_banPermanent) / sizeof(s_banPermanent[0]), banType,
                                   STR_BAN_PERMANENT_OTHER));
    if (banType == 25)
        return TextEncodeIdArgs(STR_BAN_TIMED_25, P_CODED1, TextEncodeId(STR_BAN_TIMED_25_PARAM), P_NUM1,
                                (unsigned)hours, 0);
    unsigned id = Lookup(s_banTimed, sizeof(s_banTimed) / sizeof(s_banTimed[0]), banType, STR_BAN_TIMED_OTHER);
    return TextEncodeIdArgs(id, P_NUM1, (unsigned)hours, 0);
}

// Builds the connection text from the territory's name and the server string, with the address
// between them if there is one.
const wchar_t* UiErrorGetConnectText(int territory, const NetAddr* address, UiErrorTextState* state) {
    const wchar_t* name = TextEncodeId(UiGetConnectionKindText(territory));
    if (!AddressIsZero(address)) {
        // Tells UiErrorAppendAddress that the text already holds the address; without this mark it
        // would be shown twice. With a zero address the mark is left as it was.
        if (state)
            state->addressUsed = true;
        return TextEncodeIdArgs(STR_CONNECT_ADDRESS, P_CODED1, name, P_CODED2, UiErrorAddressText(address),
                                P_CODED3, TextEncodeId(STR_SERVER), 0);
    }
    return TextEncodeIdArgs(STR_CONNECT, P_CODED1, name, P_CODED2, TextEncodeId(STR_SERVER), 0);
}

// Finds the run that holds the sub-code and adds the distance from its start. Sub-code 1012 lies
// in the run from 1009, so the id is 39388 + 3 = 39391. Returns 0 for a sub-code outside every
// run, which callers must treat as no text.
unsigned UiErrorGetPortalStringId(unsigned subCode) {
    for (const PortalRun& run : s_portalRuns)
        if (subCode >= run.first && subCode <= run.last)
            return run.stringId + (subCode - run.first);
    return 0;
}

// Picks the text for a portal failure and the code to print with it. outCode may be null, as in
// the login rules, where the plain code is kept.
const wchar_t* UiErrorGetPortalText(unsigned code, unsigned subCode, unsigned* outCode) {
    if (outCode)
        *outCode = code;
    switch (code) {
    case 173:
        return TextEncodeId(40825);
    case 174:
        return TextEncodeId(41252);
    case 175:
    case 179: {
        // Joins both numbers into one printable code: code 175 with sub-code 1012 becomes 1751012.
        // This is done before the text lookup, so the sub-code stays visible to the user even when
        // it has no text of its own.
        if (outCode)
            *outCode = code * 10000 + subCode;
        if (unsigned id = UiErrorGetPortalStringId(subCode))
            return TextEncodeId(id);
        return UiErrorGetCodeText(code, nullptr, nullptr);
    }
    default:
        return UiErrorGetCodeText(code, nullptr, nullptr);
    }
}

// Wraps the finished text with zero, one or two addresses. It must run last, because it needs the
// complete text and the final value of addressUsed. A null state means that the text names no
// address.
const wchar_t* UiErrorAppendAddress(unsigned code, const NetAddr* address, const wchar_t* text,
                                    const UiErrorTextState* state) {
    const wchar_t* s = nullptr;
    const wchar_t* t = nullptr;
    if (address && !AddressIsZero(address) && !(state && state->addressUsed))
        s = UiErrorAddressText(address);
    // Code 7 also shows the address from the saved ticket if it differs from the record's. With
    // record address A and saved address B both are shown, A first; if they are equal, A appears
    // once; if the record has none, B takes its place as the only address.
    if (code == 7) {
        NetAddr saved;
        MissionCliGetSavedTicket(&saved);
        if (!AddressIsZero(&saved) && (!address || memcmp(&saved, address, sizeof(NetAddr)))) {
            if (s)
                t = UiErrorAddressText(&saved);
            else
                s = UiErrorAddressText(&saved);
        }
    }
    if (s && t)
        return TextEncodeIdArgs(STR_TWO_ADDRESSES, P_CODED1, text, P_CODED2, s, P_CODED3, t, 0);
    if (s)
        return TextEncodeIdArgs(UI_ERROR_STR_WITH_ADDRESS, P_CODED1, text, P_CODED2, s, 0);
    return text;
}

// Works in three steps: the kind's rules may set address and text, a text still null is filled
// from the code alone, and the address is appended. A new kind therefore needs a case only for
// what differs from the plain code text. The store kinds return early and get no address.
const wchar_t* UiErrorGetResultText(unsigned kind, const void* record, unsigned* outCode) {
    // The caller needs the code to print and to choose the dialog, so a null outCode is a
    // programming error and not a case to serve.
    if (!outCode) {
        AssertFail("errorCode", __FILE__, __LINE__);
        return nullptr;
    }
    if (!record) {
        LogMsg(LOG_SEVERITY_WARNING, "UiErrorGetResultText: kind %u without a record", kind);
        *outCode = 0;
        // Code 0 is in neither code list, so this gives the unknown-error text.
        return UiErrorGetCodeText(0, nullptr, nullptr);
    }
    unsigned code;
    // Every record handled here begins with the error word, so it can be read before the kind is
    // looked at.
    memcpy(&code, record, sizeof(code));
    *outCode = code;
    UiErrorTextState state = {false};
    const NetAddr* address = nullptr;
    const wchar_t* text = nullptr;

    switch (kind) {
    case GC_CODE_ACCOUNT_CREATE: {
        const GcAccountCreateResult* r = static_cast<const GcAccountCreateResult*>(record);
        address = reinterpret_cast<const NetAddr*>(r->address);
        if (code == 22)
            text = WithText(STR_NAME_TAKEN, r->name, GC_ACCOUNT_NAME_CHARS);
        break;
    }
    case GC_CODE_LOGIN: {
        const GcLoginResult* r = static_cast<const GcLoginResult*>(record);
        address = LoginAddress(r);
        switch (code) {
        case 8:
            // Passing state matters here: the connection text may contain the address, and the
            // append step at the end has to know.
            text = UiErrorGetConnectText((int)r->homeTerritory, address, &state);
            break;
        case 18:
            text = TextEncodeId(1280);
            break;
        case 21:
            text = WithText(1277, r->accountName, GC_ACCOUNT_NAME_CHARS);
            break;
        case 32:
            text = TextEncodeId(1261);
            break;
        case 45:
            // The first value is the ban's length in minutes, the second its type. Other kinds
            // with code 45 get the plain table text, since their records are not read for a
            // length.
            text = UiErrorGetBanText(r->value27[0], r->value27[1]);
            break;
        case 128:
            text = TextEncodeIdArgs(81872, P_CODED1, TextEncodeId(81862), 0);
            break;
        case 173:
        case 174:
            // A portal login refused (a wrong password, an account the
            // portal holds back) ends the login with the portal's status as
            // its error: the portal's texts name the cause.
            text = UiErrorGetPortalText(code, 0, nullptr);
            break;
        case 224:
            text = TextEncodeId(81871);
            break;
        case 225:
            text = TextEncodeIdArgs(81873, P_CODED1, TextEncodeId(81864), 0);
            break;
        case 226:
            text = TextEncodeId(82873);
            break;
        case 227:
            text = TextEncodeId(89055);
            break;
        case 244:
            text = WithText(99708, r->accountName, GC_ACCOUNT_NAME_CHARS);
            break;
        case 249:
            text = TextEncodeId(UI_ERROR_STR_UNKNOWN);
            break;
        default:
            text = UiErrorGetCodeText(code, address, &state);
            break;
        }
        // Only the low 16 bits count, read as signed, so the status can be negative. Zero means
        // there are no portal numbers to show.
        int16_t first = (int16_t)r->portalStatus;
        if (first) {
            wchar_t numbers[64];
            // A status of -5 with values 2, 3 and 4 prints as [-5:2:3:4] under a blank line. The
            // longest result is 39 characters, which fits the buffer. The numbers are joined to
            // the text here, before the address is appended, so they stay next to the message they
            // belong to.
            StrPrintf(numbers, 64, L"\n\n[%d:%u:%u:%d]", (int)first, (unsigned)r->portalValues[0],
                      (unsigned)r->portalValues[1], (int)(int16_t)r->portalValues[2]);
            text = TextConcatCoded(text, TextEncodeIdArgs(UI_ERROR_STR_PLAIN, P_STR1, numbers, 0));
        }
        break;
    }
    case GC_CODE_ACCOUNT_EMAIL: {
        const GcAccountEmailResult* r = static_cast<const GcAccountEmailResult*>(record);
        if (code == 22)
            text = WithText(STR_NAME_TAKEN, r->oldName, GC_ACCOUNT_NAME_CHARS);
        else if (code == 70)
            text = TextEncodeId(1252);
        break;
    }
    case GC_CODE_ACCOUNT_04: {
        const GcAccountTextResult* r = static_cast<const GcAccountTextResult*>(record);
        if (code == 21)
            text = WithText(1277, r->text, GC_ACCOUNT_TEXT_CHARS);
        else if (code == 67)
            text = WithText(1278, r->text, GC_ACCOUNT_TEXT_CHARS);
        else if (code == 68)
            text = TextEncodeId(1269);
        break;
    }
    case 22: {
        // {error, address}
        address = reinterpret_cast<const NetAddr*>(static_cast<const uint32_t*>(record) + 1);
        break;
    }
    case GC_CODE_GAME_SERVER: {
        const GcGameServerResult* r = static_cast<const GcGameServerResult*>(record);
        address = AddressOf(r->address);
        if (code == 19)
            text = TextEncodeId(r->value ? 1290 : 1289);
        else if (code == 33)
            text = TextEncodeId(1291);
        break;
    }
    case GC_CODE_GAME_CONNECT:
        address = AddressOf(static_cast<const GcGameConnectResult*>(record)->address);
        break;
    case GC_CODE_CHAR_SELECT: {
        const GcCharSelectResult* r = static_cast<const GcCharSelectResult*>(record);
        address = AddressOf(r->address);
        // This record is not asked for a territory, unlike the login result; the client's current
        // home territory is used.
        if (code == 8)
            text = UiErrorGetConnectText((int)GcGetHomeTerritory(), address, &state);
        break;
    }
    case GC_CODE_CHAR_RENAME:
    case GC_CODE_CHAR_RENAME_PAID: {
        const GcCharRenameResult* r = static_cast<const GcCharRenameResult*>(record);
        // Stays 0 for codes without a rename text, which leaves text null and leads to the plain
        // code text. Codes 232 and 235 have a text only for the paid rename.
        unsigned id = 0;
        switch (code) {
        case 25: id = 1273; break;
        case 29: id = 1274; break;
        case 31: id = 1275; break;
        case 232: id = kind == GC_CODE_CHAR_RENAME_PAID ? 88054 : 0; break;
        case 235: id = kind == GC_CODE_CHAR_RENAME_PAID ? 87738 : 0; break;
        }
        if (id)
            text = WithText(id, r->newName, GC_CHAR_NAME_CHARS);
        break;
    }
    case GC_CODE_STORE_VALUE:
    case GC_CODE_STORE_ACCOUNT:
    case GC_CODE_STORE_PURCHASE: {
        // Only the portal's failures carry a sub-code: other results of
        // these kinds may be a bare error word.
        unsigned subCode = 0;
        if (code == 175 || code == 179)
            memcpy(&subCode, static_cast<const uint32_t*>(record) + 1, sizeof(subCode));
        // Returns directly because outCode may now hold the joined code. For 175 and 179 that is
        // no longer the record's own error word.
        return UiErrorGetPortalText(code, subCode, outCode);
    }
    default:
        break;
    }
    if (!text)
        text = UiErrorGetCodeText(code, address, &state);
    return UiErrorAppendAddress(code, address, text, &state);
}

// ---- dialogs ----

namespace {

// Places the box (child 0) at its measured size in the middle of the frame.
void CentreChild(unsigned frameId, const FrameClientChangedRecord* rec) {
    unsigned box = FrameGetChild(frameId, 0);
    if (!box || !rec)
        return;
    FrameSizeF limits = {0, 0};
    FrameSizeF size = FrameCalcDims(box, &limits);
    FramePointF at = {(rec->clientWidth - size.w) / 2, (rec->clientHeight - size.h) / 2};
    FrameSetPlacementEx(box, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

// Raises the outcome on the error frame, then destroys it (the parent may
// have done so during the notification).
void ErrorFinish(unsigned frameId, unsigned notifyId) {
    // The notification goes first because the frame must still exist to send it. The validity
    // check then keeps a frame the parent has already destroyed from being destroyed again. After
    // this call the frame is gone, so callers return 0 and do not go on to FrameDefProc.
    FrameNotify(frameId, notifyId, 0, 0);
    if (FrameIsValid(frameId))
        FrameDestroy(frameId);
}

// The create parameter of a frame: its coded text.
const wchar_t* CreateText(uintptr_t param1) {
    return param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
}

// Creates the message box as child 0, the id that CentreChild and the notification handlers look
// for. Button 5 is labelled OK, and its notification is the one both dialog procedures take as
// confirmation. Returns 0 if the box could not be created, and then no message is sent.
unsigned CreateBox(unsigned frameId, unsigned boxStyles, const wchar_t* text) {
    unsigned box = FrameCreate(frameId, boxStyles, 0, UiMsgBoxProc, (void*)text, nullptr);
    if (!box)
        return 0;
    FramePushClass(box, UiCtlDlgProc, 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_5, (uintptr_t)TextEncodeId(UI_ERROR_STR_OK), 0);
    return box;
}

}  // namespace

int UiErrorTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        unsigned styles = DLG_MSG_STYLE_KEEP_OPEN | DLG_MSG_STYLE_BTN_OK;
        if (!(hdr->styles & UI_ERROR_STYLE_NO_ICON))
            styles |= DLG_MSG_STYLE_ICON_0;
        if (hdr->styles & UI_ERROR_STYLE_WIDE)
            styles |= DLG_MSG_STYLE_WIDE;
        CreateBox(hdr->frameId, styles, CreateText(param1));
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        CentreChild(hdr->frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || n->childId != 0)
            break;
        if (n->notifyId == DLG_MSG_NOTIFY_LINK) {
            // Link numbers start at 1 and the table at 0: link 3 opens entry 2, which is 37. The
            // bounds must match the length of s_linkUrls. A link outside them opens nothing but
            // still counts as handled, and in either case the dialog stays up.
            if (n->param1 >= 1 && n->param1 <= 9)
                UiOpenUrl(s_linkUrls[n->param1 - 1]);
            return 0;
        }
        if (n->notifyId == DLG_MSG_NOTIFY_BTN_5) {
            ErrorFinish(hdr->frameId, UI_ERROR_NOTIFY_DISMISSED);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Same layout as the error text frame, but with two buttons: 5 reports acceptance and 2 reports
// dismissal. Links are not handled here and go to the default procedure.
int UiErrorQuestionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        unsigned styles = DLG_MSG_STYLE_ICON_1 | DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CANCEL;
        // The cancel label is set only when there is a box to receive it; CreateBox has already
        // labelled the OK button.
        if (unsigned box = CreateBox(hdr->frameId, styles, CreateText(param1)))
            FrameSendMessage(box, DLG_MSG_MSG_LABEL_2, (uintptr_t)TextEncodeId(UI_ERROR_STR_CANCEL), 0);
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        CentreChild(hdr->frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || n->childId != 0)
            break;
        if (n->notifyId == DLG_MSG_NOTIFY_BTN_5) {
            ErrorFinish(hdr->frameId, UI_ERROR_NOTIFY_ACCEPTED);
            return 0;
        }
        if (n->notifyId == DLG_MSG_NOTIFY_BTN_2) {
            ErrorFinish(hdr->frameId, UI_ERROR_NOTIFY_DISMISSED);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiErrorAuthProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The account-credentials dialog, centred as a modal pop-up.
        if (unsigned child = FrameCreate(hdr->frameId, FRAME_STYLE_MODAL | FRAME_STYLE_POPUP, 0, ActDlgAuthProc,
                                         nullptr, nullptr))
            FramePushClass(child, UiCtlDlgProc, 0);
        break;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || n->childId != 0)
            break;
        // Notification 6 of the child dialog ends this frame as accepted and 7 as dismissed, the
        // same two outcomes the question frame reports, so a parent can treat both alike.
        if (n->notifyId == 6) {
            ErrorFinish(hdr->frameId, UI_ERROR_NOTIFY_ACCEPTED);
            return 0;
        }
        if (n->notifyId == 7) {
            ErrorFinish(hdr->frameId, UI_ERROR_NOTIFY_DISMISSED);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Codes are padded to three digits, so 7 prints as 007. The buffer holds seven digits and the
// terminator, just enough for a joined portal code such as 1751012. A null text is replaced by
// string 0, so the argument list never carries a null.
const wchar_t* UiErrorWithCode(const wchar_t* codedText, unsigned code) {
    wchar_t printed[8];
    StrPrintf(printed, 8, L"%03u", code);
    return TextEncodeIdArgs(UI_ERROR_STR_WITH_CODE, P_CODED1, codedText ? codedText : TextEncodeId(0), P_STR2,
                            printed, 0);
}

unsigned UiErrorCreateTextFrame(unsigned parentId, unsigned childId, const wchar_t* codedText, bool noIcon,
                                bool wide) {
    unsigned styles = UI_ERROR_STYLE_TEXT;
    if (noIcon)
        styles |= UI_ERROR_STYLE_NO_ICON;
    if (wide)
        styles |= UI_ERROR_STYLE_WIDE;
    return FrameCreate(parentId, styles, childId, UiErrorTextProc, (void*)codedText, nullptr);
}

unsigned UiErrorCreateAuthFrame(unsigned parentId, unsigned childId) {
    return FrameCreate(parentId, UI_ERROR_STYLE_AUTH, childId, UiErrorAuthProc, nullptr, nullptr);
}

// Chooses the dialog by the code. The question shows its text without the printed code, and the
// re-authentication dialog does not use the text at all. A joined portal code matches none of the
// special codes and ends in the ordinary text frame.
unsigned UiErrorCreateDialog(unsigned parentId, unsigned childId, const wchar_t* codedText, unsigned code) {
    if (code == UI_ERROR_CODE_REAUTH)
        return UiErrorCreateAuthFrame(parentId, childId);
    if (code == UI_ERROR_CODE_QUESTION)
        return FrameCreate(parentId, UI_ERROR_STYLE_TEXT, childId, UiErrorQuestionProc, (void*)codedText, nullptr);
    return UiErrorCreateTextFrame(parentId, childId, UiErrorWithCode(codedText, code), false,
                                  code == UI_ERROR_CODE_WIDE);
}

// For callers that have only a code. The rules that depend on a kind do not apply, so code 22,
// which has a text only with a name from a record, shows the unknown-error text here.
unsigned UiErrorCreateFrame(unsigned parentId, unsigned childId, unsigned code) {
    UiErrorTextState state = {false};
    return UiErrorCreateDialog(parentId, childId, UiErrorGetCodeText(code, nullptr, &state), code);
}

// Like UiErrorCreateFrame, but codes 25, 29 and 31 put the caller's text into the same strings the
// rename results use; a null text counts as empty. The code is added in front of every frame
// choice, so the question shows it here as well.
unsigned UiErrorCreateCodeFrame(unsigned parentId, unsigned childId, unsigned code, const wchar_t* text) {
    unsigned id = code == 25 ? 1273 : code == 29 ? 1274 : code == 31 ? 1275 : 0;
    const wchar_t* coded = id ? TextEncodeIdArgs(id, P_STR1, text ? text : L"", 0)
                              : UiErrorGetCodeText(code, nullptr, nullptr);
    coded = UiErrorWithCode(coded, code);
    if (code == UI_ERROR_CODE_QUESTION)
        return FrameCreate(parentId, UI_ERROR_STYLE_AUTH, childId, UiErrorQuestionProc, (void*)coded, nullptr);
    return FrameCreate(parentId, UI_ERROR_STYLE_TEXT, childId, UiErrorTextProc, (void*)coded, nullptr);
}

unsigned UiErrorShow(unsigned parentId, unsigned childId, unsigned kind, const void* record) {
    unsigned code = 0;
    // Needs its own statement: the call fills code, which the next line passes on. Inside one
    // argument list the order of the two would not be fixed. A null record ends as the
    // unknown-error text with 000.
    const wchar_t* text = UiErrorGetResultText(kind, record, &code);
    return UiErrorCreateDialog(parentId, childId, text, code);
}
