// Guild transactions.
//
// GuildTransactionStart appends the record {kind, id, name} first and then
// calls the guild client.  The client checks the player's rank (and that
// an invitation still exists) before sending; when a check fails it
// broadcasts 0x100000DD {id, 25} (or {id, 17}) at once, the guild window
// completes the record inside the call, and the search after the call
// finds no record: the caller gets 0 and waits for nothing.  A request
// that goes out stays pending until the game server's result arrives as
// the same UI message.
//
// The pending records are an unordered array: a completed record is
// replaced by the last one.  The manager lives as long as the guild
// window; the ids do not restart with it but come from one counter for
// the program's run, so that the result of a request of a closed window
// cannot complete a request of a window opened later.
#include "qv/ui/game/guild/guildtransaction.h"

#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "qv/comm/commcli.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uierror.h"

namespace {

enum : unsigned {
    GUILD_TRANSACTION_CHUNK = 3,
    GUILD_TRANSACTION_ROOT_FRAME = 1,   // the root frame always has id 1
};

struct GuildTransactionMgr {
    TArray<GuildTransaction> pending{GUILD_TRANSACTION_CHUNK};
};

GuildTransactionMgr* s_transactionMgr;
// Ids for the program's run; 0 is never handed out (it means "none").
unsigned s_guildTransactionNextId = 1;

// Success text and kind text, by kind.
struct GuildTransactionKindDef {
    unsigned successText;
    unsigned kindText;
};
const GuildTransactionKindDef s_guildTransactionKinds[TRANSACTIONS] = {
    {0, 0},         {1836, 595},    {1837, 596},    {27934, 605},   {1846, 593},
    {1845, 592},    {27935, 599},   {27932, 594},   {27933, 607},   {1840, 598},
    {1841, 600},    {1847, 602},    {1848, 603},    {1849, 604},    {27936, 610},
    {27937, 624},   {1851, 606},    {27938, 27532}, {27939, 27533},
};

// Error texts of failed requests: (kind, result code) -> text.
struct GuildTransactionError {
    unsigned type;
    unsigned code;
    unsigned text;
};
const GuildTransactionError s_guildTransactionErrors[] = {
    {TRANSACTION_DEMOTE, 25, 619},
    {TRANSACTION_DEMOTE, 26, 620},
    {TRANSACTION_DEMOTE, 29, 621},
    {TRANSACTION_PASS_LEADERSHIP, 25, 622},
    {TRANSACTION_PASS_LEADERSHIP, 26, 623},
    {TRANSACTION_DISBAND, 10, 1852},
    {TRANSACTION_DISBAND, 19, 643},
    {TRANSACTION_ACCEPT_INVITE, 3, 34372},
    {TRANSACTION_ACCEPT_INVITE, 17, 642},
    {TRANSACTION_DECLINE_INVITE, 3, 34372},
    {TRANSACTION_DECLINE_INVITE, 17, 642},
    {TRANSACTION_ACCEPT_MEMBERSHIP, 17, 1835},
    {TRANSACTION_DECLINE_MEMBERSHIP, 17, 1835},
    {TRANSACTION_INVITE_GUILD, 3, 1842},
    {TRANSACTION_INVITE_GUILD, 4, 32230},
    {TRANSACTION_INVITE_GUILD, 5, 1843},
    {TRANSACTION_INVITE_GUILD, 6, 32926},
    {TRANSACTION_INVITE_GUILD, 7, 28236},
    {TRANSACTION_INVITE_GUILD, 13, 28234},
    {TRANSACTION_INVITE_GUILD, 15, 28235},
    {TRANSACTION_INVITE_GUILD, 22, 31698},
    {TRANSACTION_INVITE_GUILD, 23, 28237},
    {TRANSACTION_INVITE_GUILD, 25, 632},
    {TRANSACTION_INVITE_GUEST, 12, 629},
    {TRANSACTION_INVITE_GUEST, 14, 625},
    {TRANSACTION_INVITE_GUEST, 15, 626},
    {TRANSACTION_INVITE_GUEST, 16, 628},
    {TRANSACTION_INVITE_GUEST, 18, 627},
    {TRANSACTION_INVITE_GUEST, 21, 630},
    {TRANSACTION_INVITE_GUEST, 23, 631},
    {TRANSACTION_INVITE_GUEST, 25, 632},
    {TRANSACTION_INVITE_GUEST, 26, 633},
    {TRANSACTION_INVITE_MEMBER, 12, 629},
    {TRANSACTION_INVITE_MEMBER, 14, 625},
    {TRANSACTION_INVITE_MEMBER, 15, 626},
    {TRANSACTION_INVITE_MEMBER, 16, 628},
    {TRANSACTION_INVITE_MEMBER, 18, 627},
    {TRANSACTION_INVITE_MEMBER, 21, 630},
    {TRANSACTION_INVITE_MEMBER, 23, 631},
    {TRANSACTION_INVITE_MEMBER, 25, 632},
    {TRANSACTION_INVITE_MEMBER, 26, 633},
    {TRANSACTION_REMOVE_GUEST, 19, 643},
    {TRANSACTION_REMOVE_GUEST, 25, 634},
    {TRANSACTION_REMOVE_GUEST, 26, 635},
    {TRANSACTION_KICK_MEMBER, 19, 643},
    {TRANSACTION_KICK_MEMBER, 25, 634},
    {TRANSACTION_KICK_MEMBER, 26, 635},
    {TRANSACTION_REMOVE_GUILD, 13, 28239},
    {TRANSACTION_REMOVE_GUILD, 25, 28238},
    {TRANSACTION_LEAVE_ALLIANCE, 20, 28240},
    {TRANSACTION_LEAVE_GUILD, 19, 643},
    {TRANSACTION_LEAVE_GUILD, 20, 28241},
    {TRANSACTION_PROMOTE, 25, 637},
    {TRANSACTION_PROMOTE, 26, 638},
    {TRANSACTION_PROMOTE, 29, 639},
    {TRANSACTION_CANCEL_GUILD_INVITE, 17, 1838},
    {TRANSACTION_CANCEL_GUILD_INVITE, 25, 1839},
    {TRANSACTION_CANCEL_MEMBER_INVITE, 17, 27928},
    {TRANSACTION_CANCEL_MEMBER_INVITE, 25, 27929},
};

enum : unsigned {
    GUILD_TRANSACTION_STR_DISBAND_OTHER = 641,  // kind 3's text for every other code
    GUILD_TRANSACTION_CODE_11 = 11,
};

bool GuildTransactionTypeValid(unsigned type) {
    return type > TRANSACTION_NONE && type < TRANSACTIONS;
}

int GuildTransactionFind(unsigned id) {
    if (!s_transactionMgr || !id)
        return -1;
    const TArray<GuildTransaction>& pending = s_transactionMgr->pending;
    for (unsigned i = 0; i < pending.Count(); ++i)
        if (pending[i].id == id)
            return (int)i;
    return -1;
}

const wchar_t* GuildTransactionText(unsigned a, const wchar_t* name) {
    return name[0] ? TextEncodeIdArgs(a, (unsigned)TEXT_PARAM_STR1, name, 0u) : TextEncodeId(a);
}

// The guild client's request of a kind.
void GuildTransactionCall(unsigned type, uintptr_t operand, unsigned id) {
    const wchar_t* text = reinterpret_cast<const wchar_t*>(operand);
    const unsigned index = (unsigned)operand;
    switch (type) {
    case TRANSACTION_DEMOTE: GuildCliSendMsg187(text, id); break;
    case TRANSACTION_PASS_LEADERSHIP: GuildCliSendMsg188(text, id); break;
    case TRANSACTION_DISBAND:
    case TRANSACTION_LEAVE_GUILD: GuildCliSendMsg195(id); break;
    case TRANSACTION_ACCEPT_INVITE:
    case TRANSACTION_ACCEPT_MEMBERSHIP: GuildCliSendMsg190(index, id); break;
    case TRANSACTION_DECLINE_INVITE:
    case TRANSACTION_DECLINE_MEMBERSHIP: GuildCliSendMsg191(index, id); break;
    case TRANSACTION_INVITE_GUILD: GuildCliSendRankChange0(text, id); break;
    case TRANSACTION_INVITE_GUEST: GuildCliSendRankChange1(text, id); break;
    case TRANSACTION_INVITE_MEMBER: GuildCliSendRankChange2(text, id); break;
    case TRANSACTION_REMOVE_GUEST: GuildCliSendMsg192(text, id); break;
    case TRANSACTION_REMOVE_GUILD: GuildCliSendMsg193(index, id); break;
    case TRANSACTION_KICK_MEMBER: GuildCliSendMsg194(text, id); break;
    case TRANSACTION_LEAVE_ALLIANCE: GuildCliLeaveGuild(id); break;
    case TRANSACTION_PROMOTE: GuildCliSendMsg197(text, id); break;
    case TRANSACTION_CANCEL_GUILD_INVITE: GuildCliSendAllianceChange0(text, id); break;
    case TRANSACTION_CANCEL_MEMBER_INVITE: GuildCliSendAllianceChange2(text, id); break;
    default: AssertFail("No valid case for switch variable 'type'", __FILE__, __LINE__); break;
    }
}

}  // namespace

void GuildTransactionMgrCreate() {
    if (s_transactionMgr) {
        AssertFail("!s_transactionMgr", __FILE__, __LINE__);
        return;
    }
    s_transactionMgr = new GuildTransactionMgr();
}

void GuildTransactionMgrDestroy() {
    delete s_transactionMgr;
    s_transactionMgr = nullptr;
}

unsigned GuildTransactionStart(unsigned type, uintptr_t operand, const wchar_t* name) {
    if (!GuildTransactionTypeValid(type)) {
        AssertFail("type > TRANSACTION_NONE && type < TRANSACTIONS", __FILE__, __LINE__);
        return 0;
    }
    if (!s_transactionMgr) {
        AssertFail("s_transactionMgr", __FILE__, __LINE__);
        return 0;
    }
    if ((type == TRANSACTION_DISBAND || type == TRANSACTION_LEAVE_ALLIANCE || type == TRANSACTION_LEAVE_GUILD) &&
        operand) {
        AssertFail("!operand", __FILE__, __LINE__);
        return 0;
    }
    GuildTransaction record = {};
    record.type = type;
    record.id = s_guildTransactionNextId++;
    if (!s_guildTransactionNextId)
        s_guildTransactionNextId = 1;
    if (name)
        wcsncpy(record.name, name, GUILD_TRANSACTION_NAME_CHARS - 1);
    const unsigned id = record.id;
    s_transactionMgr->pending.Add(record);
    GuildTransactionCall(type, operand, id);
    return GuildTransactionFind(id) >= 0 ? id : 0;
}

void GuildTransactionComplete(unsigned id, unsigned code) {
    const int at = GuildTransactionFind(id);
    if (at < 0)
        return;
    TArray<GuildTransaction>& pending = s_transactionMgr->pending;
    // The record leaves the array before the texts are shown: whatever the
    // texts set off finds the array consistent.
    const GuildTransaction record = pending[(unsigned)at];
    pending[(unsigned)at] = pending[pending.Count() - 1];
    pending.SetCount(pending.Count() - 1);

    if (code == 0) {
        CommCliPostCodedText(COMM_TYPE_SYSTEM,
                             GuildTransactionText(GuildTransactionSuccessTextId(record.type), record.name));
        if (record.type == TRANSACTION_ACCEPT_MEMBERSHIP) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(GUILD_TRANSACTION_SOUND_MEMBERSHIP, path);
            UiPlaySound(path, false);
        }
        return;
    }
    const unsigned textId = GuildTransactionErrorTextId(record.type, code);
    const wchar_t* text;
    if (textId == GUILD_TRANSACTION_STR_GENERIC)
        text = TextEncodeIdArgs(textId, (unsigned)TEXT_PARAM_CODED1,
                                TextEncodeId(GuildTransactionKindTextId(record.type)), (unsigned)(TEXT_PARAM_STR1 + 1),
                                record.name, (unsigned)TEXT_PARAM_NUM1, code, 0u);
    else
        text = TextEncodeIdArgs(textId, (unsigned)TEXT_PARAM_STR1, record.name, 0u);
    LogMsg(LOG_SEVERITY_NOTE, "Guild: request %u of kind %u failed with code %u", id, record.type, code);
    UiErrorCreateTextFrame(GUILD_TRANSACTION_ROOT_FRAME, 0, text, false, false);
}

unsigned GuildTransactionPendingCount() {
    return s_transactionMgr ? s_transactionMgr->pending.Count() : 0;
}

const GuildTransaction* GuildTransactionPendingAt(unsigned index) {
    if (!s_transactionMgr || index >= s_transactionMgr->pending.Count())
        return nullptr;
    return &s_transactionMgr->pending[index];
}

unsigned GuildTransactionSuccessTextId(unsigned type) {
    return GuildTransactionTypeValid(type) ? s_guildTransactionKinds[type].successText : 0;
}

unsigned GuildTransactionKindTextId(unsigned type) {
    return GuildTransactionTypeValid(type) ? s_guildTransactionKinds[type].kindText : 0;
}

unsigned GuildTransactionErrorTextId(unsigned type, unsigned code) {
    for (const GuildTransactionError& e : s_guildTransactionErrors)
        if (e.type == type && e.code == code)
            return e.text;
    if (type == TRANSACTION_DISBAND)
        return GUILD_TRANSACTION_STR_DISBAND_OTHER;
    if (code == GUILD_TRANSACTION_CODE_11)
        return GUILD_TRANSACTION_STR_CODE_11;
    return GUILD_TRANSACTION_STR_GENERIC;
}
