// Merchant and list messages over the game connection: list pieces
// gathered and handed over by their closing messages (counts then 0,
// storage kept), the merchant agent and its valid flag carried into each
// open record and cleared by it, every open message's record for every
// service, the learn-skill pairs, and server lists that break the rules
// (logged and dropped, lists emptied).
#include <gtest/gtest.h>

#include <functional>

#include "qv/char/cli/charclimerchant.h"
#include "tests/qv/char/cli/charcliuitest.h"

namespace {

class QvCharMerchant : public CharCliUiTest {
protected:
    std::vector<unsigned> UiIds() const override {
        return {CHAR_UI_LIST_PAIRS,        CHAR_UI_MERCHANT_OPEN,    CHAR_UI_MERCHANT_VALUE,
                CHAR_UI_HERO_UNLOCK_LIST,  CHAR_UI_UNLOCK_ITEM_LIST, CHAR_UI_TRADER_QUOTE_LIST,
                CHAR_UI_UNLOCK_SKILL_LIST, CHAR_UI_MERCHANT_CODE,    CHAR_UI_MERCHANT_SERVICE,
                CHAR_UI_TRADER_VALUE};
    }
    static void List(CharUiHeard* h, uint32_t count, const uint32_t* values) {
        h->words.push_back(count);
        for (uint32_t i = 0; i < count; ++i)
            h->words.push_back(values[i]);
    }
    bool Copy(unsigned id, uintptr_t p, CharUiHeard* h) override {
        switch (id) {
            case CHAR_UI_UNLOCK_ITEM_LIST: {
                auto r = (const CharUiIdList*)p;
                h->words = {r->kind};
                List(h, r->count, r->values);
                return true;
            }
            case CHAR_UI_TRADER_QUOTE_LIST: {
                auto r = (const CharUiQuoteList*)p;
                h->words = {r->kind};
                List(h, r->count, r->values);
                List(h, r->count, r->values2);
                return true;
            }
            case CHAR_UI_UNLOCK_SKILL_LIST: {
                auto r = (const CharUiSkillUnlockList*)p;
                h->words = {r->kind};
                List(h, r->count, r->values);
                List(h, r->count2, r->values2);
                return true;
            }
            case CHAR_UI_LIST_PAIRS: {
                auto r = (const CharUiListPairs*)p;
                List(h, r->count2, r->values2);
                List(h, r->count, r->values);
                return true;
            }
            case CHAR_UI_HERO_UNLOCK_LIST: {
                auto r = (const CharUiHeroUnlockList*)p;
                h->words = {r->kind, r->count};
                for (uint32_t i = 0; i < r->count; ++i)
                    for (unsigned w : {0u, 2u, 3u, 5u, 6u, 8u})
                        h->words.push_back(r->entries[i].words[w]);
                return true;
            }
            case CHAR_UI_MERCHANT_VALUE:
            case CHAR_UI_TRADER_VALUE: {
                auto r = (const CharUiMerchantValue*)p;
                h->words = {r->a, r->b};
                return true;
            }
            case CHAR_UI_MERCHANT_CODE: h->words = {*(const uint32_t*)p}; return true;
            case CHAR_UI_MERCHANT_SERVICE: {
                auto r = (const CharUiMerchantService*)p;
                h->words = {r->service, r->a, r->b};
                return true;
            }
            case CHAR_UI_MERCHANT_OPEN: {
                // The header; the data words follow by the message that
                // opened the page (m_open names it).
                auto r = (const CharMerchantOpenRecord*)p;
                h->words = {r->service, r->sourceAgent, r->value, r->sourceValid};
                switch (m_open) {
                    case 0xC8: List(h, r->data.count, r->data.values); break;
                    case 0xC9: h->words.insert(h->words.end(), {r->pair.a, r->pair.b}); break;
                    case 0xCA: h->words.push_back(r->byte.b); break;
                    case 0xCB:
                        h->words.push_back(CharCliTestBits(r->factor.factor));
                        List(h, r->factor.count, r->factor.values);
                        break;
                    case 0xC6:
                        h->words.push_back(CharCliTestBits(r->list.one));
                        List(h, r->list.count, r->list.values);
                        h->words.push_back(r->list.first);
                        h->texts = {CharUiText(r->list.text)};
                        break;
                    case 0xCC:
                        h->words.push_back(r->skills.count);
                        for (uint32_t i = 0; i < r->skills.count; ++i)
                            h->words.insert(h->words.end(), {r->skills.offers[i].skillId, r->skills.offers[i].flag});
                        break;
                    case 0xCE: h->words.insert(h->words.end(), {r->typed.v, r->typed.w, r->typed.x}); break;
                    default: break;
                }
                return true;
            }
            default: return false;
        }
    }
    void Append(unsigned msg, std::vector<uint32_t> values, unsigned room) {
        DeliverRecord(TestRecord(msg).Var((unsigned)values.size(), room * 4, values.data(), 4));
    }
    void AppendTo(uint32_t selector, std::vector<uint32_t> values) {
        DeliverRecord(TestRecord(0xE1).U32(selector).Var((unsigned)values.size(), 64, values.data(), 4));
    }
    unsigned Count(unsigned list) const { return CharCliGetContext()->accumIntList[list].Count(); }

    unsigned m_open = 0;
};

}  // namespace

// Pieces from every list message land in their list; each closing message
// hands over its lists and sets their counts to 0 while the storage stays.
TEST_F(QvCharMerchant, ListPiecesAndClosingMessages) {
    Append(0x84, {1, 2}, 16);
    Append(0xD8, {3}, 8);
    Deliver({0x85, 7});
    Deliver({0x85, 7});
    auto heard = Heard(CHAR_UI_UNLOCK_ITEM_LIST);
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ((std::vector<uint64_t>{7, 3, 1, 2, 3}), heard[0].words);
    EXPECT_EQ((std::vector<uint64_t>{7, 0}), heard[1].words);
    EXPECT_LE(3u, CharCliGetContext()->accumIntList[0].Alloc());
    Take();

    struct {
        std::function<void()> fill;
        std::vector<uint32_t> close;
        unsigned id;
        std::vector<uint64_t> words;
    } cases[] = {
        {[&] { Append(0x84, {4, 5}, 16); Append(0xD9, {6, 7}, 4); }, {0x86, 2}, CHAR_UI_TRADER_QUOTE_LIST,
         {2, 2, 4, 5, 2, 6, 7}},
        {[&] { AppendTo(0, {8}); AppendTo(1, {9}); AppendTo(2, {10, 11}); Append(0xFA, {12}, 16); }, {0xE2, 3},
         CHAR_UI_UNLOCK_SKILL_LIST, {3, 2, 8, 9, 3, 10, 11, 12}},
        {[&] { Append(0x84, {13}, 16); Append(0xFA, {14, 15}, 16); }, {0xD5}, CHAR_UI_LIST_PAIRS,
         {2, 14, 15, 1, 13}},
    };
    for (auto& k : cases) {
        k.fill();
        Deliver(k.close);
        auto got = Take();
        ASSERT_EQ(1u, got.size()) << std::hex << k.id;
        EXPECT_EQ(k.id, got[0].id);
        EXPECT_EQ(k.words, got[0].words) << std::hex << k.id;
        EXPECT_EQ(0u, Count(0));
        EXPECT_EQ(0u, Count(1));
    }
}

// A trader quote whose lists differ in count is dropped with a log line and
// both lists are emptied.
TEST_F(QvCharMerchant, UnequalQuoteListsAreDropped) {
    Append(0x84, {1, 2}, 16);
    Append(0xD9, {3}, 4);
    Deliver({0x86, 1});
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(Logged(L"CharCliOnTraderQuoteList(1): lists of 2 and 1 values differ"));
    EXPECT_EQ(0u, Count(0));
    EXPECT_EQ(0u, Count(1));
}

// The hero unlock list: the dispatch's 30-word entries handed over as they
// are.
TEST_F(QvCharMerchant, HeroUnlockList) {
    TestRecord msg(0x78);
    msg.U32(4).U32(2);
    const uint32_t elements[2][5] = {{11, 1, 100, 200, 0}, {12, 2, 101, 201, 5}};
    for (auto& e : elements)
        msg.U32(e[0]).U32(e[1]).U32(e[2]).U32(e[3]).U32(e[4]);
    for (int i = 2; i < 32; ++i)
        msg.U32(0).U32(0).U32(0).U32(0).U32(0);
    DeliverRecord(msg);
    auto heard = Heard(CHAR_UI_HERO_UNLOCK_LIST);
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ((std::vector<uint64_t>{4, 2, 11, 20, 1, 100, 200, 0, 12, 20, 2, 101, 201, 2}), heard[0].words);
}

// The merchant agent named by 0xC5 goes into the next open record with the
// valid flag 1; the record clears the flag, so the next record carries the
// same agent with 0.  Every open message builds its record, for every
// service of the merchant window.
TEST_F(QvCharMerchant, OpenRecordsCarryTheMerchantOnce) {
    ControlledChar(50, 6);
    Deliver({0xC5, 77});
    EXPECT_EQ(77u, CharCliGetMerchantSourceAgent());
    EXPECT_TRUE(CharCliIsMerchantSourceValid());
    m_open = 0xC4;
    Deliver({0xC4, 1, 500});
    Deliver({0xC4, 1, 501});
    auto heard = Take();
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ((std::vector<uint64_t>{1, 77, 500, 1}), heard[0].words);
    EXPECT_EQ((std::vector<uint64_t>{1, 77, 501, 0}), heard[1].words);
    EXPECT_FALSE(CharCliIsMerchantSourceValid());

    auto w = CharCliTestBits;
    for (uint32_t service = 0; service < CHAR_MERCHANT_SERVICES; ++service) {
        const uint32_t data[] = {21, 22, 23};
        struct {
            unsigned msg;
            std::function<void()> send;
            std::vector<uint64_t> words;
        } cases[] = {
            {0xC8, [&] { DeliverRecord(TestRecord(0xC8).U32(service).U32(9).Var(3, 64, data, 4)); },
             {service, 77, 9, 1, 3, 21, 22, 23}},
            {0xC9, [&] { Deliver({0xC9, service, 5, 6}); }, {service, 77, 0, 1, 5, 6}},
            {0xCA, [&] { Deliver({0xCA, service, 4}); }, {service, 77, 0, 1, 4}},
            {0xCB, [&] { Append(0x84, {31, 32}, 16); Deliver({0xCB, service, w(0.75f)}); },
             {service, 77, 0, 1, w(0.75f), 2, 31, 32}},
        };
        for (auto& k : cases) {
            Deliver({0xC5, 77});
            m_open = k.msg;
            k.send();
            auto got = Take();
            ASSERT_EQ(1u, got.size()) << std::hex << k.msg << " service " << std::dec << service;
            EXPECT_EQ(k.words, got[0].words) << std::hex << k.msg << " service " << std::dec << service;
            EXPECT_FALSE(CharCliIsMerchantSourceValid());
            EXPECT_EQ(0u, Count(0));
        }
    }
}

// 0xC6 hands the list's first element apart and the rest as a list; with
// no list it is logged and dropped.  0xCC builds skill pairs for service 10
// only, and empties the list for every service.  0xCE opens the trader
// pages only.  A service past the window's pages is dropped with a log line.
TEST_F(QvCharMerchant, ListPagesSkillPairsAndTypedPages) {
    auto w = CharCliTestBits;
    // The merchant source is the program's: name one and use its flag up.
    Deliver({0xC5, 90});
    m_open = 0xC4;
    Deliver({0xC4, 7, 0});
    Take();
    Append(0x84, {5, 6, 7}, 16);
    m_open = 0xC6;
    DeliverRecord(TestRecord(0xC6).U32(3).Text(122, L"Crafter"));
    auto heard = Take();
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ((std::vector<uint64_t>{3, 90, 0, 0, w(1.0f), 2, 6, 7, 5}), heard[0].words);
    EXPECT_EQ(std::vector<std::wstring>{L"Crafter"}, heard[0].texts);
    EXPECT_EQ(0u, Count(0));

    DeliverRecord(TestRecord(0xC6).U32(3).Text(122, L"Crafter"));
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(Logged(L"CharCliOnMerchantOpenList(3): no list was sent"));

    m_open = 0xCC;
    Append(0x84, {0x80000003, 4}, 16);
    Deliver({0xCC, 10});
    Append(0x84, {9}, 16);
    Deliver({0xCC, 11});
    Deliver({0xCC, 10});
    heard = Take();
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ((std::vector<uint64_t>{10, 90, 0, 0, 2, 3, 1, 4, 0}), heard[0].words);
    EXPECT_EQ((std::vector<uint64_t>{10, 90, 0, 0, 0}), heard[1].words);
    EXPECT_EQ(0u, Count(0));

    m_open = 0xCE;
    Deliver({0xCE, 12, 1, 2, 3});
    Deliver({0xCE, 13, 1, 2, 3});
    Deliver({0xC5, 44});
    Deliver({0xCE, 11, 1, 2, 3});
    heard = Take();
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ((std::vector<uint64_t>{12, 90, 0, 0, 1, 2, 3}), heard[0].words);
    EXPECT_EQ((std::vector<uint64_t>{13, 90, 0, 0, 1, 2, 0}), heard[1].words);
    EXPECT_TRUE(CharCliIsMerchantSourceValid());          // the ignored service kept it

    m_open = 0xC4;
    Deliver({0xC4, CHAR_MERCHANT_SERVICES, 1});
    EXPECT_TRUE(Logged(L"CharCliOnMerchantOpen(17): no merchant service 17"));
    Append(0x84, {1}, 16);
    Deliver({0xCB, 200, w(1)});
    EXPECT_TRUE(Logged(L"CharCliOnMerchantOpenFloat(200): no merchant service 200"));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(0u, Count(0));
    EXPECT_TRUE(CharCliIsMerchantSourceValid());
}

// Merchant notices outside the open records, with the valid flag left alone.
TEST_F(QvCharMerchant, MerchantNotices) {
    Deliver({0xC5, 3});
    Deliver({0xC7, 1, 2});
    Deliver({0xCD, 4});
    Deliver({0xCF, 5, 6});
    Deliver({0xF8, 7, 8});
    auto heard = Take();
    ASSERT_EQ(4u, heard.size());
    EXPECT_EQ(CHAR_UI_MERCHANT_VALUE, heard[0].id);
    EXPECT_EQ((std::vector<uint64_t>{1, 2}), heard[0].words);
    EXPECT_EQ((std::vector<uint64_t>{4}), heard[1].words);
    EXPECT_EQ((std::vector<uint64_t>{15, 5, 6}), heard[2].words);
    EXPECT_EQ(CHAR_UI_TRADER_VALUE, heard[3].id);
    EXPECT_EQ((std::vector<uint64_t>{7, 8}), heard[3].words);
    EXPECT_TRUE(CharCliIsMerchantSourceValid());
}
