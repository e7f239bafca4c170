// A game server for tests, on the message-server core (testmsgsrv.h):
// listens on 127.0.0.1, reads the client's 64-byte connect record, runs the
// server role of the message layer (same key exchange and cipher as the
// login server) and speaks the game protocol with the client's own game
// tables turned round, every client module's rows included.  Tests script
// it (rules per message id, records, raw bytes through the cipher, cuts and
// closes) and read what the client sent, with wire sizes.
//
// TestGameSession is the client side the tests drive: the game connection
// services, a transaction that calls GcGameConnect to the server's port,
// and the event context whose posted events carry the connection's codes.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "support/testloginsrv.h"
#include "support/testmsgsrv.h"

struct EventContext;
struct MsgConn;
struct MsgFlushQueue;

class TestGameServer {
public:
    typedef std::function<void(TestGameServer& server, const TestLoginMsg& msg)> Rule;

    // On 127.0.0.1 and a port the system chooses, or on the loopback
    // address host (host order) and port (Port() 0 when they are taken).
    TestGameServer(uint32_t host = 0, unsigned port = 0);
    ~TestGameServer();
    TestGameServer(const TestGameServer&) = delete;
    TestGameServer& operator=(const TestGameServer&) = delete;

    unsigned Port() const { return m_core->Port(); }

    // Runs rule (on the server's thread) whenever the client sends msgId; a
    // later rule for the same id replaces it.
    void On(unsigned msgId, Rule rule);

    // ---- merchant scripts ----
    // The merchant agent named (0xC5); a piece of the accumulated list
    // (0x84, at most 16 values); a service announced (0xC4 with a value,
    // 0xC6 with a text and the list sent before, 0xC8 with a value and up
    // to 16 values, 0xC9 with two values, 0xCA with one, 0xCB with a factor
    // and the list sent before, 0xCC with the list sent before, 0xCE with
    // three values); a transaction's answers, failed (0xC7 {kind, code})
    // and done (0xCD {kind}).
    void SendMerchantAgent(uint32_t agent) { SendWords({0xC5, agent}); }
    void SendListPiece(const std::vector<uint32_t>& values);
    void SendServiceOpen(uint32_t kind, uint32_t value) { SendWords({0xC4, kind, value}); }
    void SendServiceList(uint32_t kind, const wchar_t* text);
    void SendServiceData(uint32_t kind, uint32_t value, const std::vector<uint32_t>& values);
    void SendServicePair(uint32_t kind, uint32_t a, uint32_t b) { SendWords({0xC9, kind, a, b}); }
    void SendServiceByte(uint32_t kind, uint32_t b) { SendWords({0xCA, kind, b}); }
    void SendServiceFactor(uint32_t kind, float factor);
    void SendServiceFlagged(uint32_t kind) { SendWords({0xCC, kind}); }
    void SendServiceTyped(uint32_t kind, uint32_t v, uint32_t w, uint32_t x) { SendWords({0xCE, kind, v, w, x}); }
    void SendTransactionFailed(uint32_t kind, uint32_t code) { SendWords({0xC7, kind, code}); }
    void SendTransactionDone(uint32_t kind) { SendWords({0xCD, kind}); }
    // The second accumulated list (0xFA, at most 16 values); a trader's
    // price list closed with both lists sent before (0x86 {kind}: the items,
    // then their prices); a trader's quote (0xF8 {item, price}).
    void SendListPiece2(const std::vector<uint32_t>& values);
    void SendTraderPrices(uint32_t kind, const std::vector<uint32_t>& items, const std::vector<uint32_t>& prices);
    void SendTraderQuote(uint32_t item, uint32_t price) { SendWords({0xF8, item, price}); }
    // A quote request as the client sent it (83) and the learn or listing
    // request (66, one word).
    struct QuoteRequest {
        uint32_t kind = 0;
        uint32_t priceList = 0;
        uint32_t goldGiven = 0;
        std::vector<uint32_t> giveIds;
        uint32_t goldReceived = 0;
        std::vector<uint32_t> recvIds;
    };
    static QuoteRequest DecodeQuoteRequest(const TestLoginMsg& msg);
    // Answers every transaction the client sends (81, and 84 with counts)
    // for its kind: failed with the code, or done when the code is 0.
    void ScriptTransactionAnswers(uint32_t code);

    // Queued on the newest connection; everything queued before the server
    // thread's next step leaves in one send.
    // ---- chat ----
    // A player's chat line as the server relays it to everyone near: the
    // coded text in pieces (0x5D, at most 121 characters each), then its
    // sender and channel (0x61 {player, channel}), which the client shows
    // as the sender's name and the text.
    void SendChatLine(uint32_t player, uint32_t channel, const wchar_t* codedText);

    // ---- trade partner scripts ----
    // The second player of a trade, as the trade server speaks for it: an
    // invitation (trade message 0, which the client echoes) or a trade the
    // player asked for opened (5); the result of the player's pending
    // request (1: 0 done, 1 refused, 2 trade over, 3 exchange running); the
    // partner's status (2 with status 0 and a count); the flags word, which
    // tells that the partner submitted (3); an item of the partner's offer
    // (4); a notice about the partner (6); the partner's offer withdrawn (7)
    // or emptied (8); the exchange complete (9).  AnswerTradeRequests makes
    // the server answer each of the client's trade requests (sends 1-7)
    // with a result code, or, with -1, leaves them unanswered.
    void SendTradeInvite(uint32_t partner) { SendWords({0, partner}); }
    void SendTradeOpened(uint32_t partner) { SendWords({5, partner}); }
    void SendTradeResult(uint32_t code) { SendWords({1, code}); }
    void SendTradeStatus(uint32_t count) { SendWords({2, 0, count}); }
    void SendTradePartnerSubmitted(uint32_t gold) { SendWords({3, gold}); }
    void SendTradePartnerItem(uint32_t item, uint32_t quantity) { SendWords({4, item, quantity}); }
    void SendTradeNotice() { SendWords({6}); }
    void SendTradePartnerWithdrew() { SendWords({7}); }
    void SendTradePartnerCleared() { SendWords({8}); }
    void SendTradeComplete() { SendWords({9}); }
    void AnswerTradeRequests(int code) {
        for (unsigned id = 1; id <= 7; ++id)
            On(id, code < 0 ? Rule() : Rule([code](TestGameServer& server, const TestLoginMsg&) {
                server.SendTradeResult((uint32_t)code);
            }));
    }

    void Send(const TestRecord& record) { m_core->Send(record.bytes); }
    // A list of records sent under it leaves whole (TestMsgServerCore::Batch).
    std::unique_lock<std::recursive_mutex> Batch() { return m_core->Batch(); }
    void SendWords(const std::vector<uint32_t>& words);
    void SendRaw(const std::vector<uint8_t>& plain) { m_core->SendRaw(plain); }

    // The character client's effect records, as the game server sends them:
    // an effect cast by an agent (no time), a timed effect, its removal; a
    // buff an agent maintains on another; an agent's morale (100 neutral)
    // and pending value (0 none); the two mission-progress values.
    void SendEffect(uint32_t agent, uint32_t caster, uint32_t skill, uint32_t key, uint32_t effectId) {
        SendWords({0x41, agent, caster, skill, key, effectId});
    }
    void SendTimedEffect(uint32_t agent, uint32_t skill, uint32_t key, uint32_t effectId, float seconds);
    void SendEffectRemove(uint32_t agent, uint32_t effectId) { SendWords({0x44, agent, effectId}); }
    void SendBuff(uint32_t target, uint32_t agent, uint32_t skill, uint32_t value, uint32_t buffId) {
        SendWords({0x3F, target, agent, skill, value, buffId});
    }
    void SendBuffRemove(uint32_t agent, uint32_t buffId) { SendWords({0x40, agent, buffId}); }
    void SendMorale(uint32_t agent, uint32_t morale) { SendWords({0x9D, agent, morale}); }
    void SendPending(uint32_t agent, uint32_t value) { SendWords({0x94, agent, value}); }
    void SendEffectsValues(uint32_t a, uint32_t b) { SendWords({0xFD, a, b}); }
    // The item client's item, bag and gold messages: an inventory (327,
    // the player's own unless notLocal), a bag (322) of a type at a bag
    // slot, optionally made from a bag item; an item defined (354) or
    // defined with its detail (357: kind, quantity and the coded name,
    // no item codes); an item placed at a slot of a bag (321); gold
    // carried or stored added (323, 324) or taken (338, 339).
    void SendInventory(uint32_t inventory, uint32_t notLocal = 0) { SendWords({327, inventory, notLocal}); }
    void SendBag(uint32_t inventory, uint32_t type, uint32_t bagSlot, uint32_t bagId, uint32_t size,
                 uint32_t item = 0) {
        SendWords({322, inventory, type, bagSlot, bagId, size, item});
    }
    void SendItemDefine(uint32_t item, uint32_t type, uint32_t flags = 0, uint32_t value = 10);
    // With a formula (index + 1, 0 none) and its count for crafted goods,
    // and item codes (at most 64: identifier << 20 | value << 8, or
    // identifier << 20 | an 18-bit argument).
    void SendItemDetail(uint32_t item, uint32_t type, uint32_t quantity, const wchar_t* nameCodes = L"",
                        uint32_t flags = 0, uint32_t kind = 0, uint32_t value = 10, uint32_t formulaPlusOne = 0,
                        uint32_t formulaCount = 0, const std::vector<uint32_t>& itemCodes = {});
    // The unlockable components of a type (pieces of 0x84, then 0x85
    // {15}), and a component replaced by its unlocked form (0xCF).
    void SendUnlockItemList(const std::vector<uint32_t>& items);
    void SendItemReplaced(uint32_t oldItem, uint32_t newItem) { SendWords({0xCF, oldItem, newItem}); }
    // The heroes a merchant offers (0x78, at most 32): {hero, profession,
    // model value A, model value B, unlocked}.
    struct HeroOffer {
        uint32_t hero, profession, modelA, modelB, unlocked;
    };
    void SendHeroOffer(const std::vector<HeroOffer>& heroes);
    // Heroes and pets of the character client: a pet with its owner, coded
    // name and AI mode (0xB3), its release (0xB4); a hero's or pet's AI mode
    // (0x62) and the target it is locked onto (0x63, 0 none).
    void SendPet(uint32_t pet, uint32_t owner, const wchar_t* codedName, uint32_t aiMode) {
        TestRecord record(0xB3);
        record.U32(pet).U32(owner).Text(32, codedName).U32(0).U32(0).U32(aiMode);
        Send(record);
    }
    void SendPetRelease(uint32_t pet) { SendWords({0xB4, pet}); }
    void SendAiMode(uint32_t agent, uint32_t aiMode) { SendWords({0x62, agent, aiMode}); }
    void SendLockedTarget(uint32_t agent, uint32_t target) { SendWords({0x63, agent, target}); }
    // A profession's skills for the skill unlock page: the unlocked ones
    // (0x84 pieces), the locked ones (0xFA pieces), then 0xE2 {16}.
    void SendUnlockSkillList(const std::vector<uint32_t>& unlocked, const std::vector<uint32_t>& locked);
    // An item defined with its detail carrying a colour word (item code
    // 590 with the colours as its argument): a dye of type 10 when
    // type is left so, its stack of quantity; dyeColor the item data's
    // 16-bit colour word, flags its data flags, fileId its model file.
    void SendItemColors(uint32_t item, uint32_t colors, uint32_t quantity, uint32_t type = 10, uint32_t flags = 0,
                        uint32_t dyeColor = 0, uint32_t fileId = 0x1234);
    // An item defined with its detail and its model (357): fileId the
    // model file (bit 31 set: the client fetches it), or with
    // ITEM_FLAG_COMPOSITE (4) in flags a composite id; undyed, one of it,
    // no item codes.
    void SendItemModel(uint32_t item, uint32_t fileId, uint32_t type, uint32_t flags, const wchar_t* nameCodes);
    // The dye request the client sent (113 {item, count, up to 4 dyes}).
    struct DyeRequest {
        uint32_t item = 0;
        std::vector<uint32_t> dyes;
    };
    static DyeRequest DecodeDyeRequest(const TestLoginMsg& msg);
    // A book's page request the client sent: 110 {book item, page, bag id,
    // slot} (the page and slot a byte each, slot 0xFF = -1) or 109 {book
    // item, loose page item, page}.
    struct BookPageRequest {
        uint32_t book = 0;
        uint32_t looseItem = 0;     // 109 only
        uint32_t page = 0;
        uint32_t bagId = 0;         // 110 only
        int32_t slot = 0;           // 110 only
    };
    static BookPageRequest DecodeBookPageRequest(const TestLoginMsg& msg) {
        BookPageRequest r;
        r.book = msg.U32(4);
        if (msg.id == 109) {
            r.looseItem = msg.U32(8);
            r.page = msg.U32(12);
        } else {
            r.page = msg.U32(8);
            r.bagId = msg.U32(12);
            r.slot = msg.U32(16) == 0xFF ? -1 : (int32_t)msg.U32(16);
        }
        return r;
    }
    // The item windows' closing answers, in the order the client sent
    // them: the salvage window's 127 (cancel), 129 (the materials) and 130
    // {option index} and the upgrade window's 136 (declined) and 137
    // (accepted).  A record whose size is not its message's (no fields;
    // 130 one word below 3) is answered with wellFormed false.
    struct ItemAnswer {
        unsigned msgId = 0;
        uint32_t option = 0;        // 130 only
        bool wellFormed = true;
    };
    std::vector<ItemAnswer> ItemAnswers() const;
    void SendItemPlace(uint32_t inventory, uint32_t item, uint32_t bagId, uint32_t slot) {
        SendWords({321, inventory, item, bagId, slot});
    }
    void SendGoldAdd(uint32_t inventory, uint32_t amount) { SendWords({323, inventory, amount}); }
    void SendGoldStorageAdd(uint32_t inventory, uint32_t amount) { SendWords({324, inventory, amount}); }
    void SendGoldTake(uint32_t inventory, uint32_t amount) { SendWords({338, inventory, amount}); }
    void SendGoldStorageTake(uint32_t inventory, uint32_t amount) { SendWords({339, inventory, amount}); }
    // ---- equipment records and PvP items (build templates, PvP creation) ----
    // An inventory's equipment record (352 {inventory, count, seven entries
    // of {slot, PvP item, upgrade count, three upgrade ids, colour}}): the
    // count goes as given, so a record may claim more entries than it
    // holds; entries past the seventh are not sent, missing ones are zeros.
    struct EquipEntry {
        uint32_t slot = 0, pvpItem = 0, unlockCount = 0;
        uint32_t unlocks[3] = {0, 0, 0};
        uint32_t color = 0;
    };
    void SendEquipRecord(uint32_t inventory, uint32_t count, const std::vector<EquipEntry>& entries);
    // Answers each request for an inventory's record (140 {inventory}) with
    // that inventory's entries; an inventory not listed gets no answer.
    void ScriptEquipRecords(const std::vector<std::pair<uint32_t, std::vector<EquipEntry>>>& records);
    // PvP item requests (141): DecodePvpItemRequest, below.
    // ---- merchant sales (the buy and sell pages) ----
    // A transaction as the client sent it: 81 carries no counts (every
    // given item goes whole), 84 carries them.
    struct Transaction {
        uint32_t msgId = 0;
        uint32_t kind = 0;
        uint32_t goldGiven = 0;
        std::vector<uint32_t> giveIds, giveCounts;      // counts empty for 81
        uint32_t goldReceived = 0;
        std::vector<uint32_t> recvIds, recvCounts;      // counts empty for 81
    };
    static Transaction DecodeTransaction(const TestLoginMsg& msg);
    // A good the script's merchant hands over: its item data and name.
    struct MerchantGood {
        uint32_t id;
        uint32_t type;
        uint32_t value;
        uint32_t flags;
        std::wstring nameCodes;
    };
    // Answers purchases (kind 1) and sales (kind 11) as a merchant does,
    // 0xCD first: a purchase defines each good received as a new item (ids
    // from firstNewItem on, the count as its quantity), places it in bag
    // bagId of the inventory (slots from firstSlot on) and takes the gold
    // given; a sale removes each item given whole (336) or lowers its stack
    // (316, from the stacks told) and adds the gold received.
    void ScriptMerchantSales(uint32_t inventory, uint32_t bagId, uint32_t firstSlot, uint32_t firstNewItem,
                             const std::vector<MerchantGood>& goods, const std::vector<uint32_t>& stackItems,
                             const std::vector<uint32_t>& stacks);
    // Item messages the sales use: an item's stack (316), an item out of
    // its inventory (336), a bag made from a bag item in a carried slot
    // (329) and a bag removed (337).
    void SendItemQuantity(uint32_t item, uint32_t quantity) { SendWords({316, item, quantity}); }
    void SendItemRemove(uint32_t inventory, uint32_t item) { SendWords({336, inventory, item}); }
    void SendBagEquip(uint32_t inventory, uint32_t bagSlot, uint32_t bagId, uint32_t size, uint32_t item) {
        SendWords({329, inventory, bagSlot, bagId, size, item});
    }
    void SendBagRemove(uint32_t inventory, uint32_t bagId) { SendWords({337, inventory, bagId}); }
    // ---- observable games (the mission client's 419 and 420) ----
    struct ObservedTeam {
        uint32_t color = 1;                     // team colour id (0: none)
        bool hasTabard = false;
        uint32_t tabard[7] = {0, 0, 0, 0, 0, 0, 0};
        std::wstring name;
    };
    struct ObservedGame {
        uint32_t key = 1;
        uint32_t mission = 0;
        uint32_t minutes = 0;
        uint32_t kind = 1;
        uint32_t subKind = 0;
        std::vector<ObservedTeam> teams;        // 1 or 2
    };
    // The observe table now: one 419 per game, then 420.
    void SendObserveList(const std::vector<ObservedGame>& games);
    // Answers every list request (151) with the table.
    void ScriptObserveList(const std::vector<ObservedGame>& games);
    // ---- PvP equipment (the item client's 141) ----
    // A request to make a PvP item: {inventory, PvP item index, count, the
    // count's 16-bit unlock ids, colour, equipment slot, value}.
    struct PvpItemRequest {
        uint32_t inventory = 0, pvpIndex = 0;
        std::vector<uint32_t> unlocks;
        uint32_t color = 0, slot = 0, value = 0;
    };
    static PvpItemRequest DecodePvpItemRequest(const TestLoginMsg& msg);
    // ---- an observed game map (the mission client's 415 and 435, the
    // party client's 472, 465 and 473) ----
    // The map information of an observer: a game map (map kind 1) of the
    // mission, district 1, the observer flag set (415).
    void SendObserverMap(uint32_t player, uint32_t mission) { SendWords({415, player, mission, 1, 1, 0, 1}); }
    struct GameTeam {
        uint32_t party = 0;
        uint32_t token = 0;
        uint32_t color = 0;                     // team colour id (0: none, shown as 7)
        std::wstring name;
        std::vector<uint32_t> players;          // the party's members
    };
    // Every team of the game map (435 {party, token, flags 0, colour,
    // value 7, name}), then each party's description (472, 465 per
    // member, 473).
    void SendGameTeams(const std::vector<GameTeam>& teams);
    // ---- automated tournaments (the mission client's 373-383) ----
    // A tournament as message 375 carries it, by the fields the tournament
    // window reads (missionobserve.h names which value is which).
    struct Tournament {
        uint32_t id = 1;
        uint32_t type = 0;
        uint32_t nameText = 0;
        uint32_t nameFormat = 100298;
        uint32_t elapsed = 0;                   // seconds since the start
        uint32_t secondAfter = 0, thirdAfter = 0;   // seconds after the start
        uint32_t nextEvent = 0;
        uint32_t period = 0;
        uint32_t ticketType = 0;
        uint32_t numbers[2] = {0, 0};
        uint32_t limit = 0, progress = 0, instances = 0, tickets = 0, count = 0;
        uint32_t state = 0;
    };
    // A party of an instance as message 382 carries it.
    struct TournParty {
        uint32_t number = 0;
        std::wstring name, secondName;
        uint32_t opponent = 0xFFFF;             // none
        uint32_t a[6] = {0, 0, 0, 0, 0, 0};
        uint32_t b[6] = {0, 0, 0, 0, 0, 0};
        uint32_t count = 0, flag = 1, statusCode = 1;
    };
    // ---- party scripts ----
    // A party's member joined (465 {party, player, flags}) and left
    // (466-469 flags are not sent here); a hero joined (456 {party, owner,
    // agent, value C (the hero id), value D}) and left (457 {party, value,
    // agent}).
    void SendPartyMember(uint32_t party, uint32_t player, uint32_t flags) { SendWords({465, party, player, flags}); }
    void SendPartyHero(uint32_t party, uint32_t owner, uint32_t agent, uint32_t heroId, uint32_t valueD = 0) {
        SendWords({456, party, owner, agent, heroId, valueD});
    }
    void SendPartyHeroRemove(uint32_t party, uint32_t agent, uint32_t value = 0) {
        SendWords({457, party, value, agent});
    }
    // Party search board: an entry (added or replaced), the own entry, a
    // request from one entry to another and its end, an entry's removal,
    // its size and category changes.
    struct SearchEntry {
        uint32_t id, district, region, size, second, category, flags;
        const wchar_t* description;
        const wchar_t* leader;
        uint32_t primary, secondary, level, sortKey;
    };
    void SendSearchEntry(const SearchEntry& e) {
        Send(TestRecord(483).U32(e.id).U32(e.district).U32(e.region).U32(e.size).U32(e.second).U32(e.category)
                 .U32(e.flags).Text(32, e.description).Text(20, e.leader).U32(e.primary).U32(e.secondary)
                 .U32(e.level).U32(e.sortKey));
    }
    void SendSearchOwn(uint32_t entry) { SendWords({484, entry}); }
    // Party battles: the selection opens (447), a battle offered (441 {id,
    // type, name, value, number, tournament}), every battle cleared (442).
    void SendBattleSelectOpen() { SendWords({447}); }
    void SendBattle(uint32_t id, uint32_t type, const wchar_t* name = L"", uint32_t number = 0,
                    uint32_t tournament = 0) {
        Send(TestRecord(441).U32(id).U32(type).Text(32, name).U32(0).U32(number).U32(tournament));
    }
    void SendBattlesCleared() { SendWords({442}); }
    void SendSearchRequest(uint32_t from, uint32_t to) { SendWords({481, from, to}); }
    void SendSearchRequestEnd(uint32_t from, uint32_t to) { SendWords({482, from, to}); }
    void SendSearchRemove(uint32_t entry) { SendWords({485, entry}); }
    void SendSearchSize(uint32_t entry, uint32_t size, uint32_t second) { SendWords({486, entry, size, second}); }
    void SendSearchType(uint32_t entry, uint32_t category, uint32_t flags) { SendWords({488, entry, category, flags}); }

    void SendTournBatchBegin() { SendWords({373}); }
    void SendTournBatchEnd() { SendWords({374}); }
    // 375, or 378 when it replaces the tournament of its id.
    void SendTournament(const Tournament& t, bool replace = false);
    void SendTournRemove(uint32_t id) { SendWords({376, id}); }
    // 379 (or 381 updating the key's first entry): the player's entry.
    void SendTournEntry(uint32_t key, uint32_t instance, uint32_t value, const wchar_t* name, bool update = false);
    // The parties of an instance: one 382 each, then 383.
    void SendTournParties(uint32_t id, uint32_t instance, const std::vector<TournParty>& parties,
                          uint32_t value = 0);

    // ---- dialogue texts (the character client's text handlers) ----
    // An answer option (0x7E {type, text of 128, value, extra}); a piece of
    // an agent's dialogue text (0x80, 122 characters) and its end naming
    // the speaker (0x81), which opens the interaction; a named line
    // (0x9F {agent, name of 32, queue selector, text of 122}), a balloon.
    void SendDialogOption(uint32_t type, const wchar_t* text, uint32_t value, uint32_t extra) {
        Send(TestRecord(0x7E).U32(type).Text(128, text).U32(value).U32(extra));
    }
    void SendDialogTextPart(const wchar_t* text) { Send(TestRecord(0x80).Text(122, text)); }
    void SendDialogTextEnd(uint32_t agent) { SendWords({0x81, agent}); }
    void SendNamedText(uint32_t agent, const wchar_t* name, uint32_t selector, const wchar_t* text) {
        Send(TestRecord(0x9F).U32(agent).Text(32, name).U32(selector).Text(122, text));
    }
    // The dialogue answers the client sends: 66 (a character's) and 90 (a
    // gadget's) carry the answer value as their one word.
    static uint32_t DialogAnswer(const TestLoginMsg& msg) { return msg.U32(4); }
    // ---- skill dialogs: capture offers, skills to place, tomes ----
    // A capture offer: the bosses (0xFA pieces), the skills (0x84 pieces),
    // then 0xD5; the offer's end (0xD6).  A skill given to place on the
    // bar (0x82 {agent, skill}).  A tome used (item message 344 {item,
    // profession, elite flag}).  The character's owned-skill bits (0xDC);
    // copies and professions: below, with the builds.
    void SendSkillCaptureOffer(const std::vector<uint32_t>& bosses, const std::vector<uint32_t>& skills);
    void SendSkillCaptureEnd() { SendWords({0xD6}); }
    void SendSkillToPlace(uint32_t agent, uint32_t skill) { SendWords({0x82, agent, skill}); }
    void SendSkillTome(uint32_t item, uint32_t profession, uint32_t elite) { SendWords({344, item, profession, elite}); }
    void SendOwnedSkills(const std::vector<uint32_t>& skills);
    // What the skill dialogs sent, in order: the capture refused (97, no
    // value), a skill captured (98 {skill}), a slot chosen for the placed
    // skill (67 {hot key, 0xFFFFFFFF none}) and a tome used (116 {item,
    // skill}: value the item, value2 the skill).
    enum : unsigned { SKILL_CAPTURE_REFUSE = 0x61, SKILL_CAPTURE = 0x62, SKILL_PLACE = 0x43, SKILL_TOME_USE = 116 };
    struct SkillAnswer {
        unsigned msgId;
        uint32_t value, value2;
    };
    std::vector<SkillAnswer> SkillAnswers() const;

    // ---- builds (deck builder) ----
    // An agent's professions (0xB8 {agent, primary, secondary, value}) and
    // the secondary professions it may take (0xB7 {agent, bits}).
    void SendProfessions(uint32_t agent, uint32_t primary, uint32_t secondary) {
        SendWords({0xB8, agent, primary, secondary, 0});
    }
    void SendProfessionBits(uint32_t agent, uint32_t bits) { SendWords({0xB7, agent, bits}); }
    // An agent's attribute state (0x38 {agent, points, total}), then its
    // free points (0x39) and its second figure (0x3A).
    void SendAttribState(uint32_t agent, uint32_t points, uint32_t total) {
        SendWords({0x38, agent, points, total});
    }
    void SendAttribPoints(uint32_t agent, uint32_t points) { SendWords({0x39, agent, points}); }
    void SendAttribTotal(uint32_t agent, uint32_t total) { SendWords({0x3A, agent, total}); }
    // The controlled character's copies of a skill, set quietly (0xDE
    // {skill, copies}) or added while the windows are open (0xDD).
    void SendSkillCopies(uint32_t skill, uint32_t copies) { SendWords({0xDE, skill, copies}); }
    void SendSkillCopiesAdded(uint32_t skill, uint32_t copies) { SendWords({0xDD, skill, copies}); }
    // A hero of the player (0x73 {hero, level, ...}) put on an agent
    // (0x72 {hero, agent, inventory, AI mode}).
    void SendHeroData(uint32_t hero, uint32_t level) { SendWords({0x73, hero, level, 0, 0, 0, 0, 0, 0}); }
    void SendHeroActivate(uint32_t hero, uint32_t agent) { SendWords({0x72, hero, agent, 0, 0}); }
    // An agent's skill bar (0xDB {agent, 8 skills, 8 copies, create}).
    void SendSkillBar(uint32_t agent, const std::vector<uint32_t>& skills);
    // What the deck builder asks: a secondary profession (72 {agent,
    // profession}) and a bar slot's skill (0x63 {agent, hot key, skill,
    // copy}).
    struct SecondaryProfessionRequest {
        uint32_t agent = 0, profession = 0;
    };
    static SecondaryProfessionRequest DecodeSecondaryProfession(const TestLoginMsg& msg) {
        SecondaryProfessionRequest r;
        r.agent = msg.U32(4);
        r.profession = msg.U32(8);
        return r;
    }
    struct HotKeySkillRequest {
        uint32_t agent = 0, hotKey = 0, skill = 0, copy = 0;
    };
    static HotKeySkillRequest DecodeHotKeySkill(const TestLoginMsg& msg) {
        HotKeySkillRequest r;
        r.agent = msg.U32(4);
        r.hotKey = msg.U32(8);
        r.skill = msg.U32(12);
        r.copy = msg.U32(16);
        return r;
    }

    void SendCutAndClose(const TestRecord& record, unsigned wireBytes) {
        m_core->SendCutAndClose(record.bytes, wireBytes);
    }
    void CloseConnection() { m_core->CloseConnection(); }

    std::vector<TestLoginMsg> Messages() const { return m_core->Messages(); }
    unsigned Count(unsigned msgId) const { return m_core->Count(msgId); }
    bool Has(unsigned msgId) const { return Count(msgId) != 0; }
    TestLoginMsg Last(unsigned msgId) const { return m_core->Last(msgId); }
    unsigned Accepted() const { return m_core->Accepted(); }
    unsigned Encrypted() const { return m_core->Encrypted(); }
    unsigned PeerClosed() const { return m_core->PeerClosed(); }
    std::vector<uint8_t> ConnectRecord() const { return m_core->ConnectRecord(); }
    void ClearMessages() { m_core->ClearMessages(); }

private:
    struct Rules;
    Rules* m_rules;
    TestMsgServerCore* m_core;
};

class TestGameSession {
public:
    // The code a finished connect transaction posts its result with.
    enum : unsigned { RESULT_CODE = 78 };

    // Sets up the game connection services on the context for a server's
    // port (the context must be current).
    TestGameSession(EventContext* context, unsigned port);
    // On a client API that GcStartup started (an account logged in, its
    // game port the server's): the session adds only its result handler and
    // its flush queue; GcShutdown, which must come first, takes the
    // connection and the services down.
    struct OnStartedApi {};
    TestGameSession(EventContext* context, OnStartedApi);
    ~TestGameSession();

    // Starts the connect transaction; returns its id.
    unsigned StartTransaction();
    // Starts it and runs the context until the transaction has answered
    // and the connection is encrypted; false on a time-out.
    bool Connect(const TestGameServer& server);

    // Runs the context's posted events until cond holds.
    bool RunUntil(const std::function<bool()>& cond, unsigned timeoutMs = 10000);
    // No connection left, made or being made.
    bool Destroyed() const;
    // Sends the server a mark (character message 95 with a value of its
    // own) and runs, flushing the client's send queue, until the server
    // has it: everything the client sent before has arrived.
    bool SyncWithServer(const TestGameServer& server);

    // Results of the connect transactions, and the connection's codes
    // (31, 46, 162) with their data, as posted.
    std::vector<unsigned> results;
    std::vector<std::pair<unsigned, std::vector<uint8_t>>> posted;
    // The code-31 statuses posted so far.
    std::vector<unsigned> Closes() const;

    MsgFlushQueue* flushQueue = nullptr;

private:
    EventContext* m_context;
    bool m_ownsServices = true;
};
