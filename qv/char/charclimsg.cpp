// Game messages of the character client.
#include "qv/char/charclimsg.h"

#include "net/msg/msgchannel.h"

static MsgDispatchProc s_recvHook;

int CharCliRecvMsg(const void* msg, void* user) {
    if (s_recvHook)
        return s_recvHook(msg, user);
    return 1;
}

void CharCliSetRecvHook(MsgDispatchProc hook) {
    s_recvHook = hook;
}

// ---- sent ------------------------------------------------------------
static const MsgFieldCmd kSend14[] = {14, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend16[] = {16, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend17[] = {
    17, MSG_DEF_DWORD(1), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB, MSG_DEF_COUNT(16, 2),
    MSG_DEF_VARBLOB
};
static const MsgFieldCmd kSend18[] = {18, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend19[] = {19, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend20[] = {20};
static const MsgFieldCmd kSend22[] = {22, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend23[] = {23, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend24[] = {24, MSG_DEF_DWORD(1), MSG_DEF_DWORD(1)};
static const MsgFieldCmd kSend25[] = {25, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kSend26[] = {26, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend27[] = {27, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend29[] = {29, MSG_DEF_DWORD(1), MSG_DEF_DWORD2(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend30[] = {30, MSG_DEF_DWORD2(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend31[] = {
    31, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_DWORD(1)
};
static const MsgFieldCmd kSend32[] = {32, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend33[] = {33, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend34[] = {34, MSG_DEF_INT(2)};
static const MsgFieldCmd kSend35[] = {35, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend36[] = {36, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend37[] = {37, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend38[] = {38, MSG_DEF_INT(1), MSG_DEF_DWORD(1)};
static const MsgFieldCmd kSend43[] = {43, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend44[] = {44, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend45[] = {45, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend46[] = {
    46, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend47[] = {47};
static const MsgFieldCmd kSend48[] = {48, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend49[] = {49, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend50[] = {50, MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend51[] = {51, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend53[] = {53};
static const MsgFieldCmd kSend54[] = {54, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend55[] = {55, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend56[] = {56, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend57[] = {57, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend58[] = {58, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kSend59[] = {
    59, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_COUNT(4, 2), MSG_DEF_VARBLOB
};
static const MsgFieldCmd kSend60[] = {60, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend61[] = {61, MSG_DEF_INT(4), MSG_DEF_STRING(32), MSG_DEF_STRING(6)};
static const MsgFieldCmd kSend62[] = {62, MSG_DEF_INT(4), MSG_DEF_COUNT(4, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend63[] = {
    63, MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend64[] = {64, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend65[] = {65, MSG_DEF_INT(4), MSG_DEF_COUNT(4, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend66[] = {66, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend67[] = {67, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend68[] = {
    68, MSG_DEF_DWORD2(1), MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(4)
};
static const MsgFieldCmd kSend69[] = {69, MSG_DEF_DWORD2(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend70[] = {70, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend71[] = {71, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend72[] = {72, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend73[] = {73, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kSend74[] = {74, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend75[] = {75, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend76[] = {76, MSG_DEF_COUNT(256, 0), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend77[] = {
    77, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_DWORD(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend78[] = {78, MSG_DEF_DWORD2(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend79[] = {79, MSG_DEF_DWORD2(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend80[] = {80, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kSend81[] = {
    81, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB, MSG_DEF_INT(4),
    MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB
};
static const MsgFieldCmd kSend82[] = {82, MSG_DEF_INT(1)};
static const MsgFieldCmd kSend83[] = {
    83, MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB,
    MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB
};
static const MsgFieldCmd kSend84[] = {
    84, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB,
    MSG_DEF_COUNT(16, 0), MSG_DEF_VARBLOB, MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB,
    MSG_DEF_COUNT(16, 0), MSG_DEF_VARBLOB
};
static const MsgFieldCmd kSend85[] = {85, MSG_DEF_INT(1), MSG_DEF_STRING(122)};
static const MsgFieldCmd kSend86[] = {86, MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend87[] = {
    87, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend88[] = {88, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend89[] = {89, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend90[] = {90, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend91[] = {
    91, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kSend92[] = {92, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend93[] = {93, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend94[] = {94, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kSend95[] = {95, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend96[] = {96};
static const MsgFieldCmd kSend97[] = {97};
static const MsgFieldCmd kSend98[] = {98, MSG_DEF_INT(4)};
static const MsgFieldCmd kSend99[] = {
    99, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kSend100[] = {100, MSG_DEF_DWORD(1), MSG_DEF_COUNT(8, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kSend101[] = {
    101, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kSend102[] = {
    102, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kSend103[] = {103, MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend104[] = {104, MSG_DEF_STRING(32)};
static const MsgFieldCmd kSend105[] = {105, MSG_DEF_STRING(32), MSG_DEF_INT(1)};
static const MsgFieldCmd kSend200[] = {200, MSG_DEF_STRING(32), MSG_DEF_INT(1)};

// ---- received ------------------------------------------------------------
static const MsgFieldCmd kRecv49[] = {
    49, MSG_DEF_STRING(32), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv50[] = {50, MSG_DEF_STRING(32)};
static const MsgFieldCmd kRecv51[] = {
    51, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv52[] = {52, MSG_DEF_STRING(64)};
static const MsgFieldCmd kRecv53[] = {53, MSG_DEF_INT(2), MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv54[] = {54, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv55[] = {55, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv56[] = {56, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv57[] = {57, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv58[] = {58, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv59[] = {59, MSG_DEF_DWORD(1), MSG_DEF_COUNT(48, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv60[] = {
    60, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv61[] = {
    61, MSG_DEF_STRING(8), MSG_DEF_STRING(128), MSG_DEF_INT(1), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv62[] = {62, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv63[] = {
    63, MSG_DEF_DWORD(1), MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv64[] = {64, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv65[] = {
    65, MSG_DEF_DWORD(1), MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv66[] = {
    66, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv67[] = {
    67, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv68[] = {68, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv69[] = {69, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv70[] = {70, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv71[] = {
    71, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2)
};
static const MsgFieldCmd kRecv72[] = {72, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv73[] = {
    73, MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(4),
    MSG_DEF_STRING(8), MSG_DEF_STRING(8), MSG_DEF_STRING(8), MSG_DEF_INT(2)
};
static const MsgFieldCmd kRecv74[] = {74, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv75[] = {75, MSG_DEF_COUNT(64, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv76[] = {76, MSG_DEF_INT(4), MSG_DEF_STRING(128), MSG_DEF_STRING(128)};
static const MsgFieldCmd kRecv77[] = {
    77, MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(2)
};
static const MsgFieldCmd kRecv78[] = {78, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv80[] = {
    80, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(8), MSG_DEF_STRING(8), MSG_DEF_STRING(8),
    MSG_DEF_INT(2)
};
static const MsgFieldCmd kRecv81[] = {
    81, MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(2)
};
static const MsgFieldCmd kRecv82[] = {82, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv83[] = {
    83, MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(2)
};
static const MsgFieldCmd kRecv84[] = {84, MSG_DEF_INT(4), MSG_DEF_STRING(128)};
static const MsgFieldCmd kRecv86[] = {
    86, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_STRING(8)
};
static const MsgFieldCmd kRecv87[] = {87, MSG_DEF_INT(4), MSG_DEF_COUNT(8, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv88[] = {88, MSG_DEF_INT(4), MSG_DEF_STRING(32)};
static const MsgFieldCmd kRecv89[] = {
    89, MSG_DEF_INT(4), MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_STRING(32)
};
static const MsgFieldCmd kRecv90[] = {90, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv91[] = {91, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv92[] = {92, MSG_DEF_DWORD(1), MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv93[] = {93, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv94[] = {94, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv95[] = {95, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_STRING(8)};
static const MsgFieldCmd kRecv96[] = {96, MSG_DEF_INT(1), MSG_DEF_STRING(32), MSG_DEF_STRING(6)};
static const MsgFieldCmd kRecv97[] = {97, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv98[] = {98, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv99[] = {99, MSG_DEF_DWORD(1), MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv100[] = {100, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv101[] = {101, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv102[] = {102, MSG_DEF_DWORD(1), MSG_DEF_DWORD2(1), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv103[] = {103, MSG_DEF_DWORD2(1), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv104[] = {104, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv105[] = {105, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv106[] = {106, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv107[] = {107, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv108[] = {108, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv109[] = {109, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv110[] = {
    110, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv111[] = {111, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv112[] = {112, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv113[] = {113, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv114[] = {
    114, MSG_DEF_INT(2), MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv115[] = {
    115, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv116[] = {
    116, MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(32)
};
static const MsgFieldCmd kRecv117[] = {117, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv118[] = {118, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv119[] = {119, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv120[] = {
    120, MSG_DEF_INT(1), MSG_DEF_STRUCT(32), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv121[] = {121, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv122[] = {
    122, MSG_DEF_INT(4), MSG_DEF_STRING(8), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv123[] = {123, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv124[] = {124, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv125[] = {125, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv126[] = {
    126, MSG_DEF_INT(1), MSG_DEF_STRING(128), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv128[] = {128, MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv129[] = {129, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv130[] = {130, MSG_DEF_DWORD(1), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv131[] = {131, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv132[] = {132, MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv133[] = {133, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv134[] = {134, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv135[] = {
    135, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(2),
    MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1),
    MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv136[] = {136, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv137[] = {137, MSG_DEF_INT(1), MSG_DEF_DWORD3, MSG_DEF_DWORD2(1)};
static const MsgFieldCmd kRecv138[] = {138, MSG_DEF_COUNT(64, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv139[] = {139, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv140[] = {140, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv141[] = {
    141, MSG_DEF_INT(4), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(1), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_STRING(8)
};
static const MsgFieldCmd kRecv143[] = {143, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv144[] = {144, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv145[] = {145, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv146[] = {
    146, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB
};
static const MsgFieldCmd kRecv147[] = {147, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv148[] = {148, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv149[] = {
    149, MSG_DEF_COUNT(32, 2), MSG_DEF_VARBLOB, MSG_DEF_COUNT(32, 2), MSG_DEF_VARBLOB,
    MSG_DEF_COUNT(32, 2), MSG_DEF_VARBLOB, MSG_DEF_COUNT(32, 2), MSG_DEF_VARBLOB,
    MSG_DEF_COUNT(32, 2), MSG_DEF_VARBLOB
};
static const MsgFieldCmd kRecv150[] = {150, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv151[] = {
    151, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv152[] = {152, MSG_DEF_INT(1), MSG_DEF_STRING(128)};
static const MsgFieldCmd kRecv153[] = {
    153, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv154[] = {154, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv155[] = {155, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv156[] = {156, MSG_DEF_DWORD(1), MSG_DEF_STRING(32)};
static const MsgFieldCmd kRecv157[] = {157, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv158[] = {158, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv159[] = {
    159, MSG_DEF_DWORD(1), MSG_DEF_STRING(32), MSG_DEF_INT(1), MSG_DEF_STRING(122)
};
static const MsgFieldCmd kRecv160[] = {160, MSG_DEF_INT(4), MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv161[] = {
    161, MSG_DEF_INT(4), MSG_DEF_DWORD(1), MSG_DEF_DWORD(1), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv162[] = {
    162, MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(1),
    MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv163[] = {163, MSG_DEF_INT(4), MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv164[] = {
    164, MSG_DEF_INT(4), MSG_DEF_DWORD(1), MSG_DEF_DWORD(1), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv165[] = {
    165, MSG_DEF_DWORD(1), MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv166[] = {166, MSG_DEF_DWORD(1), MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv167[] = {167, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv168[] = {168, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv169[] = {169, MSG_DEF_DWORD2(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv170[] = {170, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv171[] = {171, MSG_DEF_DWORD(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv172[] = {172};
static const MsgFieldCmd kRecv173[] = {173, MSG_DEF_DWORD(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv174[] = {174, MSG_DEF_INT(4), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv175[] = {175, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv176[] = {176, MSG_DEF_STRING(32)};
static const MsgFieldCmd kRecv177[] = {177, MSG_DEF_INT(2), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv178[] = {178, MSG_DEF_INT(2), MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv179[] = {
    179, MSG_DEF_DWORD(1), MSG_DEF_DWORD(1), MSG_DEF_STRING(32), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv180[] = {180, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv181[] = {181, MSG_DEF_DWORD(1), MSG_DEF_STRING(32)};
static const MsgFieldCmd kRecv182[] = {182, MSG_DEF_COUNT(256, 0), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv183[] = {183, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv184[] = {
    184, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv185[] = {185};
static const MsgFieldCmd kRecv186[] = {186, MSG_DEF_STRING(128), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv187[] = {187};
static const MsgFieldCmd kRecv188[] = {188, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(128)};
static const MsgFieldCmd kRecv189[] = {189, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv190[] = {190, MSG_DEF_INT(4), MSG_DEF_STRING(128)};
static const MsgFieldCmd kRecv191[] = {191, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv192[] = {192, MSG_DEF_COUNT(64, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv193[] = {
    193, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(128), MSG_DEF_STRING(128)
};
static const MsgFieldCmd kRecv194[] = {194, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv195[] = {195, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv196[] = {196, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv197[] = {197, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv198[] = {198, MSG_DEF_INT(1), MSG_DEF_STRING(122)};
static const MsgFieldCmd kRecv199[] = {199, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv200[] = {
    200, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB
};
static const MsgFieldCmd kRecv201[] = {201, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv202[] = {202, MSG_DEF_INT(1), MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv203[] = {203, MSG_DEF_INT(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv204[] = {204, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv205[] = {205, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv206[] = {
    206, MSG_DEF_INT(1), MSG_DEF_INT(4), MSG_DEF_INT(1), MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv207[] = {207, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv208[] = {208, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv209[] = {209, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv210[] = {
    210, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv211[] = {211, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv212[] = {212, MSG_DEF_COUNT(128, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv213[] = {213};
static const MsgFieldCmd kRecv214[] = {214};
static const MsgFieldCmd kRecv215[] = {215, MSG_DEF_INT(2), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv216[] = {216, MSG_DEF_COUNT(8, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv217[] = {217, MSG_DEF_COUNT(4, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv218[] = {
    218, MSG_DEF_DWORD(1), MSG_DEF_INT(1), MSG_DEF_INT(2), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv219[] = {
    219, MSG_DEF_DWORD(1), MSG_DEF_COUNT(8, 2), MSG_DEF_VARBLOB, MSG_DEF_COUNT(8, 2),
    MSG_DEF_VARBLOB, MSG_DEF_INT(1)
};
static const MsgFieldCmd kRecv220[] = {220, MSG_DEF_COUNT(128, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv221[] = {221, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv222[] = {222, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv223[] = {223, MSG_DEF_INT(2)};
static const MsgFieldCmd kRecv224[] = {224, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv225[] = {225, MSG_DEF_INT(1), MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv226[] = {226, MSG_DEF_INT(1)};
static const MsgFieldCmd kRecv227[] = {227, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv228[] = {228, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv229[] = {229, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv230[] = {
    230, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv231[] = {231, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv232[] = {232, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv233[] = {
    233, MSG_DEF_DWORD(1), MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv234[] = {
    234, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4)
};
static const MsgFieldCmd kRecv235[] = {235, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv236[] = {236, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv237[] = {237, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv238[] = {238, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv239[] = {239, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv240[] = {240, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv241[] = {241, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv242[] = {242, MSG_DEF_DWORD(1), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv243[] = {243, MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv244[] = {
    244, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(8)
};
static const MsgFieldCmd kRecv245[] = {245, MSG_DEF_INT(2), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv246[] = {246, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv247[] = {
    247, MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4),
    MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_INT(4), MSG_DEF_STRING(8),
    MSG_DEF_STRING(8)
};
static const MsgFieldCmd kRecv248[] = {248, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv249[] = {249, MSG_DEF_DWORD(1)};
static const MsgFieldCmd kRecv250[] = {250, MSG_DEF_COUNT(16, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv251[] = {251, MSG_DEF_COUNT(32, 2), MSG_DEF_VARBLOB};
static const MsgFieldCmd kRecv252[] = {252, MSG_DEF_INT(2), MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv253[] = {253, MSG_DEF_INT(4), MSG_DEF_INT(4)};
static const MsgFieldCmd kRecv254[] = {254, MSG_DEF_STRING(32), MSG_DEF_INT(1)};

#define DEF(cmds) cmds, (unsigned)(sizeof(cmds) / sizeof(cmds[0]))

const MsgSendDef CharCliSendDefs[CHAR_CLI_SEND_MSGS] = {
    {DEF(kSend14)},
    {DEF(kSend16)},
    {DEF(kSend17)},
    {DEF(kSend18)},
    {DEF(kSend19)},
    {DEF(kSend20)},
    {DEF(kSend22)},
    {DEF(kSend23)},
    {DEF(kSend24)},
    {DEF(kSend25)},
    {DEF(kSend26)},
    {DEF(kSend27)},
    {DEF(kSend29)},
    {DEF(kSend30)},
    {DEF(kSend31)},
    {DEF(kSend32)},
    {DEF(kSend33)},
    {DEF(kSend34)},
    {DEF(kSend35)},
    {DEF(kSend36)},
    {DEF(kSend37)},
    {DEF(kSend38)},
    {DEF(kSend43)},
    {DEF(kSend44)},
    {DEF(kSend45)},
    {DEF(kSend46)},
    {DEF(kSend47)},
    {DEF(kSend48)},
    {DEF(kSend49)},
    {DEF(kSend50)},
    {DEF(kSend51)},
    {DEF(kSend53)},
    {DEF(kSend54)},
    {DEF(kSend55)},
    {DEF(kSend56)},
    {DEF(kSend57)},
    {DEF(kSend58)},
    {DEF(kSend59)},
    {DEF(kSend60)},
    {DEF(kSend61)},
    {DEF(kSend62)},
    {DEF(kSend63)},
    {DEF(kSend64)},
    {DEF(kSend65)},
    {DEF(kSend66)},
    {DEF(kSend67)},
    {DEF(kSend68)},
    {DEF(kSend69)},
    {DEF(kSend70)},
    {DEF(kSend71)},
    {DEF(kSend72)},
    {DEF(kSend73)},
    {DEF(kSend74)},
    {DEF(kSend75)},
    {DEF(kSend76)},
    {DEF(kSend77)},
    {DEF(kSend78)},
    {DEF(kSend79)},
    {DEF(kSend80)},
    {DEF(kSend81)},
    {DEF(kSend82)},
    {DEF(kSend83)},
    {DEF(kSend84)},
    {DEF(kSend85)},
    {DEF(kSend86)},
    {DEF(kSend87)},
    {DEF(kSend88)},
    {DEF(kSend89)},
    {DEF(kSend90)},
    {DEF(kSend91)},
    {DEF(kSend92)},
    {DEF(kSend93)},
    {DEF(kSend94)},
    {DEF(kSend95)},
    {DEF(kSend96)},
    {DEF(kSend97)},
    {DEF(kSend98)},
    {DEF(kSend99)},
    {DEF(kSend100)},
    {DEF(kSend101)},
    {DEF(kSend102)},
    {DEF(kSend103)},
    {DEF(kSend104)},
    {DEF(kSend105)},
    {DEF(kSend200)},
};

const MsgRecvDef CharCliRecvHandlers[CHAR_CLI_RECV_MSGS] = {
    {DEF(kRecv49), CharCliRecvMsg},
    {DEF(kRecv50), CharCliRecvMsg},
    {DEF(kRecv51), CharCliRecvMsg},
    {DEF(kRecv52), CharCliRecvMsg},
    {DEF(kRecv53), CharCliRecvMsg},
    {DEF(kRecv54), CharCliRecvMsg},
    {DEF(kRecv55), CharCliRecvMsg},
    {DEF(kRecv56), CharCliRecvMsg},
    {DEF(kRecv57), CharCliRecvMsg},
    {DEF(kRecv58), CharCliRecvMsg},
    {DEF(kRecv59), CharCliRecvMsg},
    {DEF(kRecv60), CharCliRecvMsg},
    {DEF(kRecv61), CharCliRecvMsg},
    {DEF(kRecv62), CharCliRecvMsg},
    {DEF(kRecv63), CharCliRecvMsg},
    {DEF(kRecv64), CharCliRecvMsg},
    {DEF(kRecv65), CharCliRecvMsg},
    {DEF(kRecv66), CharCliRecvMsg},
    {DEF(kRecv67), CharCliRecvMsg},
    {DEF(kRecv68), CharCliRecvMsg},
    {DEF(kRecv69), CharCliRecvMsg},
    {DEF(kRecv70), CharCliRecvMsg},
    {DEF(kRecv71), CharCliRecvMsg},
    {DEF(kRecv72), CharCliRecvMsg},
    {DEF(kRecv73), CharCliRecvMsg},
    {DEF(kRecv74), CharCliRecvMsg},
    {DEF(kRecv75), CharCliRecvMsg},
    {DEF(kRecv76), CharCliRecvMsg},
    {DEF(kRecv77), CharCliRecvMsg},
    {DEF(kRecv78), CharCliRecvMsg},
    {DEF(kRecv80), CharCliRecvMsg},
    {DEF(kRecv81), CharCliRecvMsg},
    {DEF(kRecv82), CharCliRecvMsg},
    {DEF(kRecv83), CharCliRecvMsg},
    {DEF(kRecv84), CharCliRecvMsg},
    {DEF(kRecv86), CharCliRecvMsg},
    {DEF(kRecv87), CharCliRecvMsg},
    {DEF(kRecv88), CharCliRecvMsg},
    {DEF(kRecv89), CharCliRecvMsg},
    {DEF(kRecv90), CharCliRecvMsg},
    {DEF(kRecv91), CharCliRecvMsg},
    {DEF(kRecv92), CharCliRecvMsg},
    {DEF(kRecv93), CharCliRecvMsg},
    {DEF(kRecv94), CharCliRecvMsg},
    {DEF(kRecv95), CharCliRecvMsg},
    {DEF(kRecv96), CharCliRecvMsg},
    {DEF(kRecv97), CharCliRecvMsg},
    {DEF(kRecv98), CharCliRecvMsg},
    {DEF(kRecv99), CharCliRecvMsg},
    {DEF(kRecv100), CharCliRecvMsg},
    {DEF(kRecv101), CharCliRecvMsg},
    {DEF(kRecv102), CharCliRecvMsg},
    {DEF(kRecv103), CharCliRecvMsg},
    {DEF(kRecv104), CharCliRecvMsg},
    {DEF(kRecv105), CharCliRecvMsg},
    {DEF(kRecv106), CharCliRecvMsg},
    {DEF(kRecv107), CharCliRecvMsg},
    {DEF(kRecv108), CharCliRecvMsg},
    {DEF(kRecv109), CharCliRecvMsg},
    {DEF(kRecv110), CharCliRecvMsg},
    {DEF(kRecv111), CharCliRecvMsg},
    {DEF(kRecv112), CharCliRecvMsg},
    {DEF(kRecv113), CharCliRecvMsg},
    {DEF(kRecv114), CharCliRecvMsg},
    {DEF(kRecv115), CharCliRecvMsg},
    {DEF(kRecv116), CharCliRecvMsg},
    {DEF(kRecv117), CharCliRecvMsg},
    {DEF(kRecv118), CharCliRecvMsg},
    {DEF(kRecv119), CharCliRecvMsg},
    {DEF(kRecv120), CharCliRecvMsg},
    {DEF(kRecv121), CharCliRecvMsg},
    {DEF(kRecv122), CharCliRecvMsg},
    {DEF(kRecv123), CharCliRecvMsg},
    {DEF(kRecv124), CharCliRecvMsg},
    {DEF(kRecv125), CharCliRecvMsg},
    {DEF(kRecv126), CharCliRecvMsg},
    {DEF(kRecv128), CharCliRecvMsg},
    {DEF(kRecv129), CharCliRecvMsg},
    {DEF(kRecv130), CharCliRecvMsg},
    {DEF(kRecv131), CharCliRecvMsg},
    {DEF(kRecv132), CharCliRecvMsg},
    {DEF(kRecv133), CharCliRecvMsg},
    {DEF(kRecv134), CharCliRecvMsg},
    {DEF(kRecv135), CharCliRecvMsg},
    {DEF(kRecv136), CharCliRecvMsg},
    {DEF(kRecv137), CharCliRecvMsg},
    {DEF(kRecv138), CharCliRecvMsg},
    {DEF(kRecv139), CharCliRecvMsg},
    {DEF(kRecv140), CharCliRecvMsg},
    {DEF(kRecv141), CharCliRecvMsg},
    {DEF(kRecv143), CharCliRecvMsg},
    {DEF(kRecv144), CharCliRecvMsg},
    {DEF(kRecv145), CharCliRecvMsg},
    {DEF(kRecv146), CharCliRecvMsg},
    {DEF(kRecv147), CharCliRecvMsg},
    {DEF(kRecv148), CharCliRecvMsg},
    {DEF(kRecv149), CharCliRecvMsg},
    {DEF(kRecv150), CharCliRecvMsg},
    {DEF(kRecv151), CharCliRecvMsg},
    {DEF(kRecv152), CharCliRecvMsg},
    {DEF(kRecv153), CharCliRecvMsg},
    {DEF(kRecv154), CharCliRecvMsg},
    {DEF(kRecv155), CharCliRecvMsg},
    {DEF(kRecv156), CharCliRecvMsg},
    {DEF(kRecv157), CharCliRecvMsg},
    {DEF(kRecv158), CharCliRecvMsg},
    {DEF(kRecv159), CharCliRecvMsg},
    {DEF(kRecv160), CharCliRecvMsg},
    {DEF(kRecv161), CharCliRecvMsg},
    {DEF(kRecv162), CharCliRecvMsg},
    {DEF(kRecv163), CharCliRecvMsg},
    {DEF(kRecv164), CharCliRecvMsg},
    {DEF(kRecv165), CharCliRecvMsg},
    {DEF(kRecv166), CharCliRecvMsg},
    {DEF(kRecv167), CharCliRecvMsg},
    {DEF(kRecv168), CharCliRecvMsg},
    {DEF(kRecv169), CharCliRecvMsg},
    {DEF(kRecv170), CharCliRecvMsg},
    {DEF(kRecv171), CharCliRecvMsg},
    {DEF(kRecv172), CharCliRecvMsg},
    {DEF(kRecv173), CharCliRecvMsg},
    {DEF(kRecv174), CharCliRecvMsg},
    {DEF(kRecv175), CharCliRecvMsg},
    {DEF(kRecv176), CharCliRecvMsg},
    {DEF(kRecv177), CharCliRecvMsg},
    {DEF(kRecv178), CharCliRecvMsg},
    {DEF(kRecv179), CharCliRecvMsg},
    {DEF(kRecv180), CharCliRecvMsg},
    {DEF(kRecv181), CharCliRecvMsg},
    {DEF(kRecv182), CharCliRecvMsg},
    {DEF(kRecv183), CharCliRecvMsg},
    {DEF(kRecv184), CharCliRecvMsg},
    {DEF(kRecv185), CharCliRecvMsg},
    {DEF(kRecv186), CharCliRecvMsg},
    {DEF(kRecv187), CharCliRecvMsg},
    {DEF(kRecv188), CharCliRecvMsg},
    {DEF(kRecv189), CharCliRecvMsg},
    {DEF(kRecv190), CharCliRecvMsg},
    {DEF(kRecv191), CharCliRecvMsg},
    {DEF(kRecv192), CharCliRecvMsg},
    {DEF(kRecv193), CharCliRecvMsg},
    {DEF(kRecv194), CharCliRecvMsg},
    {DEF(kRecv195), CharCliRecvMsg},
    {DEF(kRecv196), CharCliRecvMsg},
    {DEF(kRecv197), CharCliRecvMsg},
    {DEF(kRecv198), CharCliRecvMsg},
    {DEF(kRecv199), CharCliRecvMsg},
    {DEF(kRecv200), CharCliRecvMsg},
    {DEF(kRecv201), CharCliRecvMsg},
    {DEF(kRecv202), CharCliRecvMsg},
    {DEF(kRecv203), CharCliRecvMsg},
    {DEF(kRecv204), CharCliRecvMsg},
    {DEF(kRecv205), CharCliRecvMsg},
    {DEF(kRecv206), CharCliRecvMsg},
    {DEF(kRecv207), CharCliRecvMsg},
    {DEF(kRecv208), CharCliRecvMsg},
    {DEF(kRecv209), CharCliRecvMsg},
    {DEF(kRecv210), CharCliRecvMsg},
    {DEF(kRecv211), CharCliRecvMsg},
    {DEF(kRecv212), CharCliRecvMsg},
    {DEF(kRecv213), CharCliRecvMsg},
    {DEF(kRecv214), CharCliRecvMsg},
    {DEF(kRecv215), CharCliRecvMsg},
    {DEF(kRecv216), CharCliRecvMsg},
    {DEF(kRecv217), CharCliRecvMsg},
    {DEF(kRecv218), CharCliRecvMsg},
    {DEF(kRecv219), CharCliRecvMsg},
    {DEF(kRecv220), CharCliRecvMsg},
    {DEF(kRecv221), CharCliRecvMsg},
    {DEF(kRecv222), CharCliRecvMsg},
    {DEF(kRecv223), CharCliRecvMsg},
    {DEF(kRecv224), CharCliRecvMsg},
    {DEF(kRecv225), CharCliRecvMsg},
    {DEF(kRecv226), CharCliRecvMsg},
    {DEF(kRecv227), CharCliRecvMsg},
    {DEF(kRecv228), CharCliRecvMsg},
    {DEF(kRecv229), CharCliRecvMsg},
    {DEF(kRecv230), CharCliRecvMsg},
    {DEF(kRecv231), CharCliRecvMsg},
    {DEF(kRecv232), CharCliRecvMsg},
    {DEF(kRecv233), CharCliRecvMsg},
    {DEF(kRecv234), CharCliRecvMsg},
    {DEF(kRecv235), CharCliRecvMsg},
    {DEF(kRecv236), CharCliRecvMsg},
    {DEF(kRecv237), CharCliRecvMsg},
    {DEF(kRecv238), CharCliRecvMsg},
    {DEF(kRecv239), CharCliRecvMsg},
    {DEF(kRecv240), CharCliRecvMsg},
    {DEF(kRecv241), CharCliRecvMsg},
    {DEF(kRecv242), CharCliRecvMsg},
    {DEF(kRecv243), CharCliRecvMsg},
    {DEF(kRecv244), CharCliRecvMsg},
    {DEF(kRecv245), CharCliRecvMsg},
    {DEF(kRecv246), CharCliRecvMsg},
    {DEF(kRecv247), CharCliRecvMsg},
    {DEF(kRecv248), CharCliRecvMsg},
    {DEF(kRecv249), CharCliRecvMsg},
    {DEF(kRecv250), CharCliRecvMsg},
    {DEF(kRecv251), CharCliRecvMsg},
    {DEF(kRecv252), CharCliRecvMsg},
    {DEF(kRecv253), CharCliRecvMsg},
    {DEF(kRecv254), CharCliRecvMsg},
};

#undef DEF

// Registered in a fixed order among the client modules (init_priority), one
// call for both tables.
struct CharCliMsgRegistration {
    CharCliMsgRegistration() {
        MsgChannelRegister(MSG_PROTOCOL_GAME, nullptr, CharCliSendDefs, CHAR_CLI_SEND_MSGS, CharCliRecvHandlers,
                           CHAR_CLI_RECV_MSGS);
    }
};
static CharCliMsgRegistration s_msgRegistration __attribute__((init_priority(204)));
