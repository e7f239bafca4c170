// The tests' game server and the client session that reaches it
// (testgamesrv.h).
#include "support/testgamesrv.h"

#include <winsock2.h>
#include <windows.h>

#include <string.h>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "engine/event/event.h"
#include "engine/event/eventint.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gcgame.h"
#include "net/gamelib/gcrouter.h"
#include "net/gamelib/gctrans.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "qv/char/cli/charclicmd.h"

// ---- Server --------------------------------------------------------------------------

struct TestGameServer::Rules {
    std::mutex lock;
    std::map<unsigned, Rule> rules;
};

// Gives the core a callback that looks up the rule for a message's id and runs it. The rule is
// copied under the lock and called after its release, so a rule may itself call On, which takes
// the same mutex. An id without a rule gets no answer from here.
TestGameServer::TestGameServer(uint32_t host, unsigned port) : m_rules(new Rules), m_core(nullptr) {
    Rules* rules = m_rules;
    TestMsgServerCore::Config config = {MSG_PROTOCOL_GAME, GC_GAME_CONNECT_RECORD_BYTES, 0, nullptr, host, port};
    m_core = new TestMsgServerCore(config, [this, rules](const TestLoginMsg& msg) {
        Rule rule;
        {
            std::lock_guard<std::mutex> guard(rules->lock);
            auto it = rules->rules.find(msg.id);
            if (it != rules->rules.end())
                rule = it->second;
        }
        if (rule)
            rule(*this, msg);
    });
}

TestGameServer::~TestGameServer() {
    delete m_core;          // stops the server thread first
    delete m_rules;
}

// Replaces an earlier rule for the same id: ScriptTransactionAnswers and ScriptMerchantSales both
// set 0x51 and 0x54, so the later call wins. An empty rule turns the answer off.
void TestGameServer::On(unsigned msgId, Rule rule) {
    std::lock_guard<std::mutex> guard(m_rules->lock);
    m_rules->rules[msgId] = rule;
}

// ---- observable games ----

void TestGameServer::SendObserveList(const std::vector<ObservedGame>& games) {
    auto batch = Batch();
    for (const ObservedGame& g : games) {
        TestRecord r(419);
        r.U32(g.key).U32(g.mission).U32(g.minutes).U32(g.kind).U32(g.subKind).U32(0);
        r.U32((uint32_t)std::min<size_t>(g.teams.size(), 2));
        for (unsigned i = 0; i < 2; ++i) {
            // The record has two team places whatever the count says, so a missing team is filled
            // with defaults to keep the layout. Teams after the second are dropped.
            const ObservedTeam team = i < g.teams.size() ? g.teams[i] : ObservedTeam();
            r.U32(team.hasTabard ? 2u : 0u).U32(team.color);
            for (unsigned w = 0; w < 7; ++w)
                r.U32(team.tabard[w]);
            r.Text(48, team.name.c_str());
        }
        Send(r);
    }
    SendWords({420});
}

void TestGameServer::ScriptObserveList(const std::vector<ObservedGame>& games) {
    On(151, [games](TestGameServer& server, const TestLoginMsg&) { server.SendObserveList(games); });
}

// ---- PvP equipment ----

TestGameServer::PvpItemRequest TestGameServer::DecodePvpItemRequest(const TestLoginMsg& msg) {
    // The unpacked record: the count's ids two bytes each in the slots
    // from offset 16 (room for four), then colour, slot and value.
    PvpItemRequest r;
    // A count above 4 is cut to the places the record has. They fill offsets 16 to 23 whatever the
    // count, so the colour stays at 24.
    r.inventory = msg.U32(4);
    r.pvpIndex = msg.U32(8);
    const unsigned count = msg.U32(12) < 4 ? msg.U32(12) : 4;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* id = msg.At(16 + 2 * i);
        r.unlocks.push_back(id ? (uint32_t)(id[0] | id[1] << 8) : 0xFFFFFFFFu);
    }
    r.color = msg.U32(24);
    r.slot = msg.U32(28);
    r.value = msg.U32(32);
    return r;
}

// ---- an observed game map ----

void TestGameServer::SendGameTeams(const std::vector<GameTeam>& teams) {
    // All teams are announced with 435 before the first member list; each team's players then go
    // between a 472 and a 473 that carry its party.
    auto batch = Batch();
    for (const GameTeam& t : teams)
        Send(TestRecord(435).U32(t.party).U32(t.token).U32(0).U32(t.color).U32(7).Text(20, t.name.c_str()));
    for (const GameTeam& t : teams) {
        SendWords({472, t.party});
        for (uint32_t player : t.players)
            SendPartyMember(t.party, player, 0);
        SendWords({473, t.party});
    }
}

// ---- merchant scripts ----

enum : unsigned {
    TEST_GAME_LIST16_BYTES = 64,
    TEST_GAME_SERVICE_TEXT_CHARS = 122,
    TEST_GAME_TRANSACT = 0x51,
    TEST_GAME_TRANSACT_COUNTS = 0x54,
};

// Sends one piece of a list and doesn't split it, so callers pass at most 16 values and end the
// list with a closing message.
void TestGameServer::SendListPiece(const std::vector<uint32_t>& values) {
    Send(TestRecord(0x84).Var((unsigned)values.size(), TEST_GAME_LIST16_BYTES, values.data(), 4));
}

void TestGameServer::SendListPiece2(const std::vector<uint32_t>& values) {
    Send(TestRecord(0xFA).Var((unsigned)values.size(), TEST_GAME_LIST16_BYTES, values.data(), 4));
}

void TestGameServer::SendTraderPrices(uint32_t kind, const std::vector<uint32_t>& items,
                                      const std::vector<uint32_t>& prices) {
    auto batch = Batch();
    for (size_t at = 0; at < items.size(); at += 16) {
        // Pieces of 16, the last one shorter: 20 items go as 16 and 4. An empty list sends no
        // piece, just the closing 0x86.
        const size_t n = items.size() - at < 16 ? items.size() - at : 16;
        SendListPiece(std::vector<uint32_t>(items.begin() + at, items.begin() + at + n));
    }
    for (size_t at = 0; at < prices.size(); at += 16) {
        const size_t n = prices.size() - at < 16 ? prices.size() - at : 16;
        SendListPiece2(std::vector<uint32_t>(prices.begin() + at, prices.begin() + at + n));
    }
    SendWords({0x86, kind});
}

// 83 as unpacked: {id, kind, price-list flag, gold given, count, 16 ids,
// gold received, count, 16 ids}.
TestGameServer::QuoteRequest TestGameServer::DecodeQuoteRequest(const TestLoginMsg& msg) {
    // Both id lists occupy 16 places whatever their count, which fixes the offsets: the first ids
    // run from 20 to 83, so the gold received is at 84, the second count at 88 and its ids from
    // 92. Counts above 16 are cut so that later fields aren't read as ids.
    QuoteRequest q;
    q.kind = msg.U32(4);
    q.priceList = msg.U32(8);
    q.goldGiven = msg.U32(12);
    const unsigned give = msg.U32(16) < 16 ? msg.U32(16) : 16;
    for (unsigned i = 0; i < give; ++i)
        q.giveIds.push_back(msg.U32(20 + 4 * i));
    q.goldReceived = msg.U32(84);
    const unsigned recv = msg.U32(88) < 16 ? msg.U32(88) : 16;
    for (unsigned i = 0; i < recv; ++i)
        q.recvIds.push_back(msg.U32(92 + 4 * i));
    return q;
}

void TestGameServer::SendUnlockItemList(const std::vector<uint32_t>& items) {
    auto batch = Batch();
    for (size_t at = 0; at < items.size(); at += 16) {
        const size_t n = items.size() - at < 16 ? items.size() - at : 16;
        SendListPiece(std::vector<uint32_t>(items.begin() + at, items.begin() + at + n));
    }
    SendWords({0x85, 15});
}

// The piece id tells the groups apart: 0x84 carries unlocked skills, 0xFA locked ones, and 0xE2
// closes both.
void TestGameServer::SendUnlockSkillList(const std::vector<uint32_t>& unlocked, const std::vector<uint32_t>& locked) {
    auto batch = Batch();
    for (size_t at = 0; at < unlocked.size(); at += 16) {
        const size_t n = unlocked.size() - at < 16 ? unlocked.size() - at : 16;
        SendListPiece(std::vector<uint32_t>(unlocked.begin() + at, unlocked.begin() + at + n));
    }
    for (size_t at = 0; at < locked.size(); at += 16) {
        const size_t n = locked.size() - at < 16 ? locked.size() - at : 16;
        SendListPiece2(std::vector<uint32_t>(locked.begin() + at, locked.begin() + at + n));
    }
    SendWords({0xE2, 16});
}

// 0x78 as unpacked: {id, byte, count, 32 x {hero, profession, A, B,
// unlocked}}.
void TestGameServer::SendHeroOffer(const std::vector<HeroOffer>& heroes) {
    // The record has 32 entries of five words, so unused ones are sent as zeros and n tells how
    // many count. Heroes after the 32nd are dropped.
    TestRecord r(0x78);
    const size_t n = heroes.size() < 32 ? heroes.size() : 32;
    r.U32(14).U32((uint32_t)n);
    for (size_t i = 0; i < 32; ++i) {
        const HeroOffer h = i < n ? heroes[i] : HeroOffer{0, 0, 0, 0, 0};
        r.U32(h.hero).U32(h.profession).U32(h.modelA).U32(h.modelB).U32(h.unlocked);
    }
    Send(r);
}

void TestGameServer::SendServiceList(uint32_t kind, const wchar_t* text) {
    Send(TestRecord(0xC6).U32(kind).Text(TEST_GAME_SERVICE_TEXT_CHARS, text));
}

void TestGameServer::SendServiceData(uint32_t kind, uint32_t value, const std::vector<uint32_t>& values) {
    Send(TestRecord(0xC8).U32(kind).U32(value).Var((unsigned)values.size(), TEST_GAME_LIST16_BYTES, values.data(), 4));
}

void TestGameServer::SendServiceFactor(uint32_t kind, float factor) {
    uint32_t bits;
    memcpy(&bits, &factor, sizeof(bits));
    SendWords({0xCB, kind, bits});
}

void TestGameServer::ScriptTransactionAnswers(uint32_t code) {
    // Both requests carry the kind right after the id.
    const Rule answer = [code](TestGameServer& server, const TestLoginMsg& msg) {
        const uint32_t kind = msg.U32(4);
        if (code)
            server.SendTransactionFailed(kind, code);
        else
            server.SendTransactionDone(kind);
    };
    On(TEST_GAME_TRANSACT, answer);
    On(TEST_GAME_TRANSACT_COUNTS, answer);
}

// ---- merchant sales ----
// The records as unpacked: 81 {id, kind, gold given, count, 16 ids, gold
// received, count, 16 ids}; 84 the same with a count and 16 bytes of
// quantities after each id list.

TestGameServer::Transaction TestGameServer::DecodeTransaction(const TestLoginMsg& msg) {
    // Handles both layouts. The fields up to the end of the first id list share their offsets;
    // after it, at allows for the extra quantities of an 84. Counts are cut to the 16 places of a
    // list.
    Transaction t;
    t.msgId = msg.id;
    t.kind = msg.U32(4);
    t.goldGiven = msg.U32(8);
    const bool counts = msg.id == TEST_GAME_TRANSACT_COUNTS;
    const unsigned give = msg.U32(12) < 16 ? msg.U32(12) : 16;
    for (unsigned i = 0; i < give; ++i)
        t.giveIds.push_back(msg.U32(16 + 4 * i));
    // The first ids fill 16 to 79. In an 81 the gold received follows at 80; in an 84 a count word
    // is at 80 and 16 quantity bytes start at 84, so 20 more bytes bring at to 100.
    unsigned at = 80;
    if (counts) {
        for (unsigned i = 0; i < give; ++i)
            t.giveCounts.push_back(msg.data.size() > at + 4 + i ? msg.data[at + 4 + i] : 0);
        at += 20;
    }
    t.goldReceived = msg.U32(at);
    // Relative to at, the count is at 4, the ids run from 8 to 71, another count word is at 72 and
    // the quantities start at 76. In an 84 that puts the first quantity at 176.
    const unsigned recv = msg.U32(at + 4) < 16 ? msg.U32(at + 4) : 16;
    for (unsigned i = 0; i < recv; ++i)
        t.recvIds.push_back(msg.U32(at + 8 + 4 * i));
    if (counts)
        for (unsigned i = 0; i < recv; ++i)
            t.recvCounts.push_back(msg.data.size() > at + 76 + i ? msg.data[at + 76 + i] : 0);
    return t;
}

// Plays a merchant that tracks the customer's stacks. Kind 1 creates items from goods and takes
// gold, kind 11 removes or shrinks stacks and adds gold, and other kinds are just confirmed. Gold
// moves by the amounts in the request, which aren't compared with the goods' values.
void TestGameServer::ScriptMerchantSales(uint32_t inventory, uint32_t bagId, uint32_t firstSlot,
                                         uint32_t firstNewItem, const std::vector<MerchantGood>& goods,
                                         const std::vector<uint32_t>& stackItems,
                                         const std::vector<uint32_t>& stacks) {
    struct State {
        uint32_t nextItem, nextSlot;
        std::map<uint32_t, MerchantGood> goods;
        std::map<uint32_t, uint32_t> stacks;
    };
    // Shared because On stores a copy of the rule under both ids and the callback copies it again
    // for a message. With the state held by value, item numbers and stacks would not carry over.
    auto state = std::make_shared<State>();
    state->nextItem = firstNewItem;
    state->nextSlot = firstSlot;
    for (const MerchantGood& g : goods)
        state->goods[g.id] = g;
    for (size_t i = 0; i < stackItems.size() && i < stacks.size(); ++i)
        state->stacks[stackItems[i]] = stacks[i];
    const Rule answer = [state, inventory, bagId](TestGameServer& server, const TestLoginMsg& msg) {
        const Transaction t = DecodeTransaction(msg);
        server.SendTransactionDone(t.kind);
        if (t.kind == 1) {
            for (size_t i = 0; i < t.recvIds.size(); ++i) {
                auto good = state->goods.find(t.recvIds[i]);
                if (good == state->goods.end())
                    continue;
                const uint32_t count = i < t.recvCounts.size() ? t.recvCounts[i] : 1;
                // With firstNewItem 500 and firstSlot 3, the first purchase becomes item 500 in
                // slot 3 and the next item 501 in slot 4. The numbers run on over later requests.
                const uint32_t item = state->nextItem++;
                server.SendItemDetail(item, good->second.type, count, good->second.nameCodes.c_str(),
                                      good->second.flags, 0, good->second.value);
                server.SendItemPlace(inventory, item, bagId, state->nextSlot++);
                state->stacks[item] = count;
            }
            if (t.goldGiven)
                server.SendGoldTake(inventory, t.goldGiven);
        } else if (t.kind == 11) {
            for (size_t i = 0; i < t.giveIds.size(); ++i) {
                const uint32_t item = t.giveIds[i];
                // An item the script wasn't told of counts as a stack of one. Without a quantity
                // in the request, the whole stack is sold.
                const uint32_t stack = state->stacks.count(item) ? state->stacks[item] : 1;
                const uint32_t count = i < t.giveCounts.size() ? t.giveCounts[i] : stack;
                // From a stack of 10, selling 4 leaves 6 and sends the new quantity; selling 10 or
                // more removes the item.
                if (count >= stack) {
                    server.SendItemRemove(inventory, item);
                    state->stacks.erase(item);
                } else {
                    server.SendItemQuantity(item, stack - count);
                    state->stacks[item] = stack - count;
                }
            }
            if (t.goldReceived)
                server.SendGoldAdd(inventory, t.goldReceived);
        }
    };
    On(TEST_GAME_TRANSACT, answer);
    On(TEST_GAME_TRANSACT_COUNTS, answer);
}

void TestGameServer::SendWords(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> record(words.size() * 4);
    memcpy(record.data(), words.data(), record.size());
    m_core->Send(record);
}

// Sends 378 when replace is set and 375 otherwise, with the same 23 values. They are told apart by
// position alone, so the zeros at 12 and 19 to 22 must stay or the values behind them would shift.
void TestGameServer::SendTournament(const Tournament& t, bool replace) {
    TestRecord r(replace ? 378 : 375);
    // Values 1-23: 1 id, 2 type, 3 name, 4 name format, 5 elapsed, 6 and 7
    // the second and third time, 8 the next event; 9 period, 10 ticket
    // type, 11 and 13 the numbers; 14-18 limit, progress, instances,
    // tickets, count; 23 the state.
    r.U32(t.id).U32(t.type).U32(t.nameText).U32(t.nameFormat).U32(t.elapsed).U32(t.secondAfter).U32(t.thirdAfter);
    r.U32(t.nextEvent).U32(t.period).U32(t.ticketType).U32(t.numbers[0]).U32(0).U32(t.numbers[1]);
    r.U32(t.limit).U32(t.progress).U32(t.instances).U32(t.tickets).U32(t.count);
    r.U32(0).U32(0).U32(0).U32(0).U32(t.state);
    Send(r);
}

void TestGameServer::SendTournEntry(uint32_t key, uint32_t instance, uint32_t value, const wchar_t* name,
                                    bool update) {
    TestRecord r(update ? 381 : 379);
    r.U32(key).U32(instance).U32(value).Text(64, name);
    Send(r);
}

// The 382 records carry neither id nor instance; these are in the closing 383 alone, which goes
// out even when there are no parties.
void TestGameServer::SendTournParties(uint32_t id, uint32_t instance, const std::vector<TournParty>& parties,
                                      uint32_t value) {
    auto batch = Batch();
    for (const TournParty& p : parties) {
        TestRecord r(382);
        r.U32(p.number).Text(64, p.name.c_str()).Text(6, p.secondName.c_str()).U32(p.opponent);
        for (uint32_t v : p.a)
            r.U32(v);
        for (uint32_t v : p.b)
            r.U32(v);
        r.U32(p.count).U32(p.flag).U32(0).U32(p.statusCode);
        Send(r);
    }
    SendWords({383, id, instance, value});
}

void TestGameServer::SendItemDefine(uint32_t item, uint32_t type, uint32_t flags, uint32_t value) {
    TestRecord r(354);
    r.U32(item).U32(0x1234).U32(type).U32(0).U32(0).U32(0).U32(0).U32(flags).U32(value);
    Send(r);
}

// Long text goes out in pieces before 0x61 names the player and channel: 250 characters give 121,
// 121 and 8. Null or empty text still sends one empty piece, because the loop also runs while at
// is 0.
void TestGameServer::SendChatLine(uint32_t player, uint32_t channel, const wchar_t* codedText) {
    const std::wstring text = codedText ? codedText : L"";
    const size_t piece = 121;
    for (size_t at = 0; at < text.size() || at == 0; at += piece)
        Send(TestRecord(0x5D).Text(122, text.substr(at, piece).c_str()));
    SendWords({0x61, player, channel});
}

// Takes most values of record 357 from the caller. SendItemColors and SendItemModel build the same
// layout with more of them fixed, so a change to the order has to be made in all three.
void TestGameServer::SendItemDetail(uint32_t item, uint32_t type, uint32_t quantity, const wchar_t* nameCodes,
                                    uint32_t flags, uint32_t kind, uint32_t value, uint32_t formulaPlusOne,
                                    uint32_t formulaCount, const std::vector<uint32_t>& itemCodes) {
    TestRecord r(357);
    r.U32(item).U32(0x1234).U32(type).U32(0).U32(0).U32(formulaPlusOne).U32(formulaCount).U32(flags).U32(value);
    r.U32(kind).U32(quantity).Text(64, nameCodes ? nameCodes : L"");
    // All 64 code places are sent, unused ones as zeros; the count before them tells how many hold
    // a code. Codes after the 64th are dropped.
    std::vector<uint32_t> codes(64, 0);
    const size_t n = itemCodes.size() < 64 ? itemCodes.size() : 64;
    for (size_t i = 0; i < n; ++i)
        codes[i] = itemCodes[i];
    r.U32((uint32_t)n).Blob(64 * 4, codes.data());
    Send(r);
}

void TestGameServer::SendItemColors(uint32_t item, uint32_t colors, uint32_t quantity, uint32_t type, uint32_t flags,
                                    uint32_t dyeColor, uint32_t fileId) {
    TestRecord r(357);
    r.U32(item).U32(fileId).U32(type).U32(0).U32(dyeColor).U32(0).U32(0).U32(flags).U32(10);
    r.U32(0).U32(quantity).Text(64, L"");
    std::vector<uint32_t> codes(64, 0);
    // Puts 590 in the bits from 20 up and the colours in the low 18: colours 0x21 give 0x24E00021.
    // The mask keeps larger values out of the upper part.
    codes[0] = (590u << 20) | (colors & 0x3FFFF);
    r.U32(1).Blob(64 * 4, codes.data());
    Send(r);
}

void TestGameServer::SendItemModel(uint32_t item, uint32_t fileId, uint32_t type, uint32_t flags,
                                   const wchar_t* nameCodes) {
    const uint32_t UNDYED = 57400;
    TestRecord r(357);
    r.U32(item).U32(fileId).U32(type).U32(0).U32(UNDYED).U32(0).U32(0).U32(flags).U32(10);
    r.U32(0).U32(1).Text(64, nameCodes ? nameCodes : L"");
    std::vector<uint32_t> codes(64, 0);
    r.U32(0).Blob(64 * 4, codes.data());
    Send(r);
}

// Picks five message ids from those received, in order. A malformed answer is kept with wellFormed
// false, so a test sees it instead of missing an answer.
std::vector<TestGameServer::ItemAnswer> TestGameServer::ItemAnswers() const {
    std::vector<ItemAnswer> answers;
    for (const TestLoginMsg& msg : Messages()) {
        if (msg.id != 127 && msg.id != 129 && msg.id != 130 && msg.id != 136 && msg.id != 137)
            continue;
        ItemAnswer answer;
        answer.msgId = msg.id;
        if (msg.id == 130) {
            // 130 has an option after its id, so 8 bytes in all, and the option must be 0, 1 or 2.
            // An option of 3 is still reported, with wellFormed false.
            answer.wellFormed = msg.data.size() == 8 && msg.U32(4) < 3;
            answer.option = msg.data.size() >= 8 ? msg.U32(4) : 0;
        } else {
            answer.wellFormed = msg.data.size() == 4;
        }
        answers.push_back(answer);
    }
    return answers;
}

// Sends seven entries whatever the list holds, with defaults for missing ones. count goes out as
// given and may differ from the list's size, which is what ScriptEquipRecords passes.
void TestGameServer::SendEquipRecord(uint32_t inventory, uint32_t count, const std::vector<EquipEntry>& entries) {
    TestRecord record(352);
    record.U32(inventory).U32(count);
    for (size_t e = 0; e < 7; ++e) {
        const EquipEntry entry = e < entries.size() ? entries[e] : EquipEntry();
        record.U32(entry.slot).U32(entry.pvpItem).U32(entry.unlockCount);
        for (uint32_t u : entry.unlocks)
            record.U32(u);
        record.U32(entry.color);
    }
    Send(record);
}

void TestGameServer::ScriptEquipRecords(const std::vector<std::pair<uint32_t, std::vector<EquipEntry>>>& records) {
    On(140, [records](TestGameServer& server, const TestLoginMsg& msg) {
        for (const auto& r : records)
            if (r.first == msg.U32(4))
                server.SendEquipRecord(r.first, (uint32_t)r.second.size(), r.second);
    });
}

TestGameServer::DyeRequest TestGameServer::DecodeDyeRequest(const TestLoginMsg& msg) {
    DyeRequest request;
    request.item = msg.U32(4);
    const uint32_t count = msg.U32(8) < 4 ? msg.U32(8) : 4;
    for (uint32_t i = 0; i < count; ++i)
        request.dyes.push_back(msg.U32(12 + 4 * i));
    return request;
}

void TestGameServer::SendTimedEffect(uint32_t agent, uint32_t skill, uint32_t key, uint32_t effectId,
                                     float seconds) {
    uint32_t bits;
    memcpy(&bits, &seconds, sizeof(bits));
    SendWords({0x42, agent, skill, key, effectId, bits});
}

// ---- Client session ------------------------------------------------------------------

namespace {

// The event handler is a plain function that is given no session, so it finds it here. One pointer
// means one session at a time; the constructors set it and the destructor clears it.
TestGameSession* s_session;

// Sorts posted events into the session: RESULT_CODE adds a word to results, and the closed, notice
// and latency codes are kept with their payload in posted. The header's size is tested first, so
// the subtraction after it can't wrap.
void GameSessionPosted(const EventHdr& hdr, const void* data) {
    const EventPostedRecord* rec = (const EventPostedRecord*)data;
    if (!s_session || hdr.bytes < sizeof(*rec) || rec->bytes > hdr.bytes - sizeof(*rec))
        return;
    const uint8_t* payload = (const uint8_t*)(rec + 1);
    if (rec->code == TestGameSession::RESULT_CODE && rec->bytes >= 4)
        s_session->results.push_back(*(const uint32_t*)payload);
    else if (rec->code == GC_CODE_GAME_CLOSED || rec->code == GC_CODE_GAME_NOTICE || rec->code == GC_CODE_LATENCY)
        s_session->posted.push_back({rec->code, std::vector<uint8_t>(payload, payload + rec->bytes)});
}

// The game-server connection transaction as far as the connection serves it.
class GameSessionTrans : public GcTransaction {
public:
    NetAddr addr = {};
    bool Connect() override {
        uint8_t record[GC_GAME_CONNECT_RECORD_BYTES];
        for (unsigned i = 0; i < sizeof(record); ++i)
            record[i] = (uint8_t)(i + 1);
        GcGameConnect(m_transId, &addr, sizeof(record), record);
        return true;
    }
    // Posts the error code, which GameSessionPosted adds to results once RunUntil runs the posted
    // events.
    void Complete() override {
        uint32_t result[1] = {m_error};
        PostResult(TestGameSession::RESULT_CODE, result, sizeof(result));
    }
};

}  // namespace

// Brings up the client's services and owns them. The event handler and flush queue are in place
// before GcConnInit, so they are there for the first connection.
TestGameSession::TestGameSession(EventContext* context, unsigned port) : m_context(context) {
    s_session = this;
    GcGameInit();
    GcServices services = {};
    services.gameService = GcGameService;
    services.gameGetStatus = GcGameGetStatus;
    services.gameClose = GcGameConnPoll;
    GcSetServices(&services);
    GcTransactionStartup(m_context);
    EventSetHandler(EVENT_POSTED, GameSessionPosted, 1);
    flushQueue = MsgFlushQueueCreate(16);
    GcGameSetFlushQueue(flushQueue);
    GcConnInit(port);
    GcRouterInit();
}

// For a client whose services already run: adds just the event handler and a flush queue, and
// clears m_ownsServices so that the destructor removes no more than that.
TestGameSession::TestGameSession(EventContext* context, OnStartedApi) : m_context(context), m_ownsServices(false) {
    s_session = this;
    EventSetHandler(EVENT_POSTED, GameSessionPosted, 1);
    flushQueue = MsgFlushQueueCreate(16);
    GcGameSetFlushQueue(flushQueue);
}

TestGameSession::~TestGameSession() {
    // The services stay up here, so the queue is detached before it is destroyed; otherwise they
    // would keep a pointer to freed memory.
    if (!m_ownsServices) {
        EventRemoveHandler(EVENT_POSTED, GameSessionPosted);
        GcGameSetFlushQueue(nullptr);
        MsgFlushQueueDestroy(flushQueue);
        s_session = nullptr;
        return;
    }
    // Connections are closed and waited for before the transactions shut down and the handler
    // goes. s_session is cleared last, so events handled on the way still find the session.
    GcRouterCloseAll();
    GcConnShutdown();
    GcRouterShutdown();
    GcConnWaitIdle();
    GcTransactionShutdown();
    EventRemoveHandler(EVENT_POSTED, GameSessionPosted);
    GcSetServices(nullptr);
    GcGameSetFlushQueue(nullptr);
    MsgFlushQueueDestroy(flushQueue);
    GcGameShutdown();
    s_session = nullptr;
}

unsigned TestGameSession::StartTransaction() {
    GameSessionTrans* t = new GameSessionTrans;
    EXPECT_TRUE(NetAddrParse(&t->addr, L"127.0.0.1", 6112));
    GcTransactionInit(t, 0xC0000010, GC_PROTOCOL_GAME);
    // Read before the pump, so t isn't touched after the transaction has had a chance to run.
    unsigned id = t->m_transId;
    GcTransactionPump();
    return id;
}

// A result may also report a failure, so this waits as well for the server's encrypted count to
// rise and for the client to have a game connection. Both counts are taken before the start, so
// earlier connects don't satisfy it.
bool TestGameSession::Connect(const TestGameServer& server) {
    const size_t before = results.size();
    const unsigned encrypted = server.Encrypted();
    StartTransaction();
    return RunUntil([&] {
        return results.size() > before && server.Encrypted() > encrypted && GcGetGameConn() != nullptr;
    });
}

// Runs posted events and then tests cond, at least once even with a timeout of 0. Time is counted
// in steps of 2 and not read from a clock, so the real wait can be longer than timeoutMs.
bool TestGameSession::RunUntil(const std::function<bool()>& cond, unsigned timeoutMs) {
    for (unsigned waited = 0;; waited += 2) {
        EventContextRunPosted(m_context, false);
        if (cond())
            return true;
        if (waited >= timeoutMs)
            return false;
        Sleep(2);
    }
}

// ---- skill dialogs ----

void TestGameServer::SendSkillCaptureOffer(const std::vector<uint32_t>& bosses, const std::vector<uint32_t>& skills) {
    auto batch = Batch();
    for (size_t at = 0; at < bosses.size(); at += 16)
        SendListPiece2(std::vector<uint32_t>(bosses.begin() + at, bosses.begin() + std::min(bosses.size(), at + 16)));
    for (size_t at = 0; at < skills.size(); at += 16)
        SendListPiece(std::vector<uint32_t>(skills.begin() + at, skills.begin() + std::min(skills.size(), at + 16)));
    SendWords({0xD5});
}

// Turns the list into a bitmap of 32 skills a word: skill 37 sets bit 5 of word 1. It is as long
// as the highest skill needs. Skills from 4096 up don't fit in 128 words and are left out.
void TestGameServer::SendOwnedSkills(const std::vector<uint32_t>& skills) {
    enum : unsigned { OWNED_WORDS = 128 };
    std::vector<uint32_t> words;
    for (uint32_t skill : skills) {
        if (skill / 32 >= OWNED_WORDS)
            continue;
        if (words.size() <= skill / 32)
            words.resize(skill / 32 + 1, 0);
        words[skill / 32] |= 1u << (skill % 32);
    }
    Send(TestRecord(0xDC).Var((unsigned)words.size(), OWNED_WORDS * 4, words.data(), 4));
}

// Values a message doesn't have are given as 0: a refusal has none, capture and place have one,
// and a tome has two.
std::vector<TestGameServer::SkillAnswer> TestGameServer::SkillAnswers() const {
    std::vector<SkillAnswer> out;
    for (const TestLoginMsg& m : Messages()) {
        if (m.id == SKILL_CAPTURE_REFUSE)
            out.push_back({m.id, 0, 0});
        else if (m.id == SKILL_CAPTURE || m.id == SKILL_PLACE)
            out.push_back({m.id, m.U32(4), 0});
        else if (m.id == SKILL_TOME_USE)
            out.push_back({m.id, m.U32(4), m.U32(8)});
    }
    return out;
}

// Sends a marker and waits until the server's count of that message rises. Messages on one
// connection arrive in order, so what was sent before the marker has arrived too. The queue is
// flushed on each try, so the marker doesn't stay waiting there.
bool TestGameSession::SyncWithServer(const TestGameServer& server) {
    enum : unsigned { MARK_MSG = 0x5F };
    static uint32_t s_marks;
    const unsigned before = server.Count(MARK_MSG);
    CharCliSendMsg95(0xC0DE0000 + ++s_marks);
    return RunUntil([&] {
        MsgFlushQueueFlush(flushQueue);
        return server.Count(MARK_MSG) > before;
    });
}

bool TestGameSession::Destroyed() const {
    return !GcGameConnPending() && !GcGetGameConn();
}

std::vector<unsigned> TestGameSession::Closes() const {
    std::vector<unsigned> out;
    for (auto& p : posted)
        if (p.first == GC_CODE_GAME_CLOSED && p.second.size() == 4)
            out.push_back(*(const uint32_t*)p.second.data());
    return out;
}

// ---- builds (deck builder) ----

void TestGameServer::SendSkillBar(uint32_t agent, const std::vector<uint32_t>& skills) {
    // Eight places are sent whatever the list holds: missing skills are 0 and a ninth is dropped.
    // The second list goes out as zeros.
    uint32_t s[8] = {}, c[8] = {};
    for (size_t i = 0; i < skills.size() && i < 8; ++i)
        s[i] = skills[i];
    TestRecord bar(0xDB);
    bar.U32(agent).Var(8, 32, s, 4).Var(8, 32, c, 4).U32(1);
    Send(bar);
}
