// Error texts: result records of each kind, as the client API posts them,
// turned into coded strings and the code to show.  The coded strings are
// read back into their ids and parameters ("1240(10=1253,8='058')", nested
// strings in place, concatenations joined by " + "), so a wrong id, a
// parameter of the wrong type or a doubled address shows in the table.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "base/services/netaddr.h"
#include "engine/text/text.h"
#include "engine/text/texttest.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "qv/ui/uierror.h"
#include "qv/ui/codedrender.h"
#include "support/testsupport.h"

namespace {

NetAddr Address(const wchar_t* text) {
    NetAddr a = {};
    EXPECT_TRUE(NetAddrParse(&a, text, 6112));
    return a;
}

class QvUiErrorText : public ::testing::Test {
protected:
    TextContextScope m_scope;
    // The destructor body runs before the members are destroyed, so the text frame buffers are
    // released while m_scope is still alive.
    ~QvUiErrorText() override { TextReleaseFrameBuffers(); }
};

}  // namespace

TEST_F(QvUiErrorText, BareCodesAndTheDialogText) {
    // Main table through a kind without rules of its own, and the text the
    // dialog shows around it.
    struct {
        unsigned code;
        const char* text;
        // The same text inside string 1240, with the code as literal parameter 8. The code is
        // padded to three digits (5 gives '005') and cut after seven characters (12345678 gives
        // '1234567').
        const char* dialog;
    } cases[] = {
        {5, "1258", "1240(10=1258,8='005')"},
        {58, "1253", "1240(10=1253,8='058')"},
        {3, "1262", "1240(10=1262,8='003')"},
        {241, "1262", "1240(10=1262,8='241')"},
        {247, "99707", "1240(10=99707,8='247')"},
        {248, "1272", "1240(10=1272,8='248')"},
        {0, "1272", "1240(10=1272,8='000')"},
        {128, "81872(10=81862)", "1240(10=81872(10=81862),8='128')"},
        {167, "31413(10=31412)", "1240(10=31413(10=31412),8='167')"},
        {12345678, "1272", "1240(10=1272,8='1234567')"},
    };
    for (auto& c : cases) {
        // The error code is the first word of the record; the second is the sub code that the
        // portal kinds read.
        uint32_t record[2] = {c.code, 0};
        // No row uses 99, so a call that leaves the code unwritten fails the comparison below.
        unsigned code = 99;
        const wchar_t* text = UiErrorGetResultText(20, record, &code);
        EXPECT_EQ(c.code, code) << c.code;
        EXPECT_EQ(c.text, Render(text)) << c.code;
        EXPECT_EQ(c.dialog, Render(UiErrorWithCode(text, code))) << c.code;
    }
}

TEST_F(QvUiErrorText, LoginResults) {
    const NetAddr server = Address(L"10.0.0.1:6112");
    struct {
        const char* name;
        unsigned code;
        bool address;
        // Picks the nested string of a connect error: 2 gives 2578 and 1 gives 2580. With an
        // address the outer string is 1296, without one 1295, and the value 17 moves from
        // parameter 12 to 11.
        unsigned territory;
        // Minutes are shown as hours rounded up: 90 gives 2, and 525540 gives 8759. From 525600
        // (365 * 24 * 60) on, the text carries no hour count. 0xFFFFFFF0 guards the rounding,
        // since adding 59 in 32 bits would wrap to 43 and lose the ban's length. The type selects
        // the string within each form.
        uint32_t banMinutes, banType;
        // Appended as a bracketed suffix only when the first value is not zero, so {0, 5, 6, 7}
        // adds nothing. The values print as signed 16-bit numbers: 0xFFFF shows as -1.
        uint16_t diag[4];
        const char* text;
    } cases[] = {
        {"no connection", 58, false, 0, 0, 0, {0, 0, 0, 0}, "1253"},
        {"no connection, address", 58, true, 0, 0, 0, {0, 0, 0, 0}, "1241(10=1253,11=8(7='10.0.0.1:6112'))"},
        {"no portal library", 248, false, 0, 0, 0, {0, 0, 0, 0}, "1272"},
        {"connect, address named once", 8, true, 2, 0, 0, {0, 0, 0, 0},
         "1296(10=2578,11=8(7='10.0.0.1:6112'),12=17)"},
        {"connect, no address", 8, false, 1, 0, 0, {0, 0, 0, 0}, "1295(10=2580,11=17)"},
        {"account text", 21, false, 0, 0, 0, {0, 0, 0, 0}, "1277(7='me@example')"},
        {"244", 244, false, 0, 0, 0, {0, 0, 0, 0}, "99708(7='me@example')"},
        {"225", 225, false, 0, 0, 0, {0, 0, 0, 0}, "81873(10=81864)"},
        {"ban 90 minutes", 45, false, 0, 90, 1, {0, 0, 0, 0}, "1319(1=2)"},
        {"ban an hour", 45, false, 0, 60, 99, {0, 0, 0, 0}, "1323(1=1)"},
        {"ban a year", 45, false, 0, 525600, 5, {0, 0, 0, 0}, "1309"},
        {"ban a year, other type", 45, false, 0, 525600, 3, {0, 0, 0, 0}, "1310"},
        {"ban just under a year", 45, false, 0, 525540, 5, {0, 0, 0, 0}, "1318(1=8759)"},
        {"ban of no length", 45, false, 0, 0, 5, {0, 0, 0, 0}, "1271"},
        {"ban near the top of 32 bits", 45, false, 0, 0xFFFFFFF0u, 7, {0, 0, 0, 0}, "1307"},
        {"ban type 25", 45, false, 0, 120, 25, {0, 0, 0, 0}, "79423(10=81877,1=2)"},
        {"diagnostics", 58, false, 0, 0, 0, {3, 0, 2, 0xFFFF}, "1253 + 8(7='\n\n[3:0:2:-1]')"},
        {"diagnostics, first zero", 58, false, 0, 0, 0, {0, 5, 6, 7}, "1253"},
        // The portal refused the login: its status is the error, and its
        // own text names the cause.
        {"portal: wrong password", 173, false, 0, 0, 0, {173, 0, 0, 0}, "40825 + 8(7='\n\n[173:0:0:0]')"},
        {"portal: 174", 174, false, 0, 0, 0, {174, 0, 0, 0}, "41252 + 8(7='\n\n[174:0:0:0]')"},
    };
    for (auto& c : cases) {
        GcLoginResult r = {};
        r.error = c.code;
        // Set for every row, though only codes 21 and 244 may show it; a name turning up in
        // another text fails that row.
        wcscpy(r.accountName, L"me@example");
        // Without the copy the address stays all zero, which counts as no address, and the text is
        // not wrapped in 1241.
        if (c.address)
            memcpy(r.reserved1, &server, sizeof(server));
        r.homeTerritory = c.territory;
        r.portalStatus = c.diag[0];
        r.portalValues[0] = c.diag[1];
        r.portalValues[1] = c.diag[2];
        r.portalValues[2] = c.diag[3];
        r.value27[0] = c.banMinutes;
        r.value27[1] = c.banType;
        unsigned code = 0;
        EXPECT_EQ(c.text, Render(UiErrorGetResultText(GC_CODE_LOGIN, &r, &code))) << c.name;
        EXPECT_EQ(c.code, code) << c.name;
    }
}

TEST_F(QvUiErrorText, RulesOfTheOtherKinds) {
    const NetAddr server = Address(L"10.1.2.3:80");
    GcAccountCreateResult create = {};
    create.error = 22;
    wcscpy(create.name, L"Taken");
    GcAccountEmailResult email = {};
    email.error = 70;
    GcAccountTextResult text = {};
    text.error = 67;
    wcscpy(text.text, L"word");
    GcGameServerResult game = {};
    game.error = 19;
    // The flag chooses the nested string for code 19: 1290 when set, 1289 when clear. The address
    // is added either way.
    game.value = 1;
    memcpy(game.address, &server, sizeof(server));
    GcGameServerResult gameNoFlag = game;
    gameNoFlag.value = 0;
    GcGameConnectResult connect = {};
    connect.error = 58;
    memcpy(connect.address, &server, sizeof(server));
    GcCharRenameResult rename = {};
    rename.error = 25;
    wcscpy(rename.newName, L"New Name");
    // One record serves two kinds: code 232 has its own text with the name under kind 203, but
    // falls to the main table under kind 37.
    GcCharRenameResult rename232 = rename;
    rename232.error = 232;
    // A name that fills its field without a terminator is cut at the field.
    GcCharRenameResult full = rename;
    for (wchar_t& ch : full.newName)
        ch = L'x';
    struct {
        const char* name;
        unsigned kind;
        // The pointer carries no type, so the kind in each row must match the struct it points to.
        const void* record;
        const char* text;
    } cases[] = {
        {"13 name taken, with the address record", GC_CODE_ACCOUNT_CREATE, &create, "1270(7='Taken')"},
        {"16 code 70", GC_CODE_ACCOUNT_EMAIL, &email, "1252"},
        {"18 code 67", GC_CODE_ACCOUNT_04, &text, "1278(7='word')"},
        {"29 flag set", GC_CODE_GAME_SERVER, &game, "1241(10=1290,11=8(7='10.1.2.3:80'))"},
        {"29 flag clear", GC_CODE_GAME_SERVER, &gameNoFlag, "1241(10=1289,11=8(7='10.1.2.3:80'))"},
        {"30 main and address", GC_CODE_GAME_CONNECT, &connect, "1241(10=1253,11=8(7='10.1.2.3:80'))"},
        {"37 code 25", GC_CODE_CHAR_RENAME, &rename, "1273(7='New Name')"},
        {"37 code 232 is main", GC_CODE_CHAR_RENAME, &rename232, "1272"},
        {"203 code 232", GC_CODE_CHAR_RENAME_PAID, &rename232, "88054(7='New Name')"},
        {"203 full field", GC_CODE_CHAR_RENAME_PAID, &full, "1273(7='xxxxxxxxxxxxxxxxxxxx')"},
    };
    for (auto& c : cases) {
        unsigned code = 0;
        EXPECT_EQ(c.text, Render(UiErrorGetResultText(c.kind, c.record, &code))) << c.name;
    }
}

TEST_F(QvUiErrorText, PortalErrors) {
    struct {
        // For codes 175 and 179 the shown code is code * 10000 + subCode, so 179 with 1050 gives
        // 1791050, even where the sub code has no text and 1272 is used. Codes 173, 174 and 58
        // keep their own text and number whatever the sub code is.
        unsigned kind, code, subCode, shown;
        const char* text;
    } cases[] = {
        {59, 179, 1050, 1791050, "1272"},
        {59, 179, 1001, 1791001, "39379"},
        {55, 175, 1240, 1751240, "81090"},
        {60, 179, 1346, 1791346, "81472"},
        {60, 179, 1347, 1791347, "1272"},
        {55, 173, 1001, 173, "40825"},
        {55, 174, 0, 174, "41252"},
        {59, 58, 1001, 58, "1253"},
    };
    for (auto& c : cases) {
        uint32_t record[2] = {c.code, c.subCode};
        unsigned code = 0;
        EXPECT_EQ(c.text, Render(UiErrorGetResultText(c.kind, record, &code))) << c.code << "/" << c.subCode;
        EXPECT_EQ(c.shown, code) << c.code << "/" << c.subCode;
    }
    // The table's runs and gaps.
    struct {
        // An id of 0 means the sub code has no string; the result text then falls back to 1272, as
        // 1050 and 1347 do above. Many rows sit on both sides of a run's edge, such as 1174, 1175
        // and 1176, to catch a bound that is off by one.
        unsigned subCode, id;
    } table[] = {
        {1000, 0},     {1008, 39386}, {1009, 39388}, {1022, 38529}, {1033, 0},     {1035, 0},
        {1036, 39411}, {1050, 0},     {1125, 39488}, {1127, 0},     {1128, 0},     {1129, 78168},
        {1130, 0},     {1131, 38529}, {1134, 0},     {1174, 0},     {1175, 58887}, {1176, 0},
        {1186, 0},     {1187, 68153}, {1238, 81373}, {1339, 81087}, {1346, 81472}, {1347, 0},
    };
    for (auto& t : table)
        EXPECT_EQ(t.id, UiErrorGetPortalStringId(t.subCode)) << t.subCode;
}

TEST_F(QvUiErrorText, MissingRecordOrCode) {
    unsigned code = 99;
    // A missing record reads as code 0: the text is 1272, and the 99 is overwritten with 0.
    EXPECT_EQ("1272", Render(UiErrorGetResultText(GC_CODE_LOGIN, nullptr, &code)));
    EXPECT_EQ(0u, code);
    AssertCapture capture;
    uint32_t record[2] = {58, 0};
    // The code's destination is required: without it the call asserts and returns null, even
    // though the record holds a known code.
    EXPECT_EQ(nullptr, UiErrorGetResultText(GC_CODE_LOGIN, record, nullptr));
    EXPECT_TRUE(capture.saw("errorCode"));
}
