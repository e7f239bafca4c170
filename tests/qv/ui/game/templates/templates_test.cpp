// Build templates on the real game view: the controlled character's
// professions, unlocked professions, attribute ranks and skill bar come from
// the test game server, the template windows open through the game view's
// storage-menu messages and are driven by clicks and typed keys, and what
// the client sends back is read on the server.  Template files live in the
// test prefix's user data folder; each test writes its own tree and removes
// it, so the folder must be the prefix's own (tools/wine-env.sh: a prefix
// whose Documents is Wine's link to the home shares it with every such
// prefix on the machine, and two programs running this suite delete and
// rename each other's templates).  Codes are written here by an encoder of
// the code format's own (bit fields least significant bit first, six bits a
// character), independent of the client's, so hostile codes can hold values
// the client never writes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/os/win32/ospath.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "qv/account/accttemplatecode.h"
#include "qv/account/cli/accttemplate.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/comm/commcli.h"
#include "qv/const/constattrib.h"
#include "qv/const/constitempvp.h"
#include "qv/const/constmission.h"
#include "qv/const/constsealeddeck.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/game/templates/templates.h"
#include "qv/ui/game/templates/templatesint.h"
#include "qv/ui/uictldropmenu.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/qv/ui/codedrender.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    TPL_TEAM = 0x6F776E74,
    TPL_AGENT = 50,
    TPL_PLAYER = 3,
    TPL_HERO = 51,
    TPL_HERO_PLAYER = 4,
    TPL_PRIMARY = 5,
    TPL_SECONDARY = 4,     // the profession of skill 411, which a bar's 3068 is stored as
    TPL_LOCKED = 6,
    // Inventories: the character's and the stand-in hero's, each with its
    // equipment bag; the hero's number among the player's heroes.
    TPL_INV_OWN = 7,
    TPL_INV_HERO = 8,
    TPL_BAG_OWN = 101,
    TPL_BAG_HERO = 201,
    TPL_HERO_ID = 3,
    TPL_ITEM_FLAG_PVP = 0x10000000,
    TPL_ITEM_CODE_PVP = 630,        // item code whose argument is the PvP item
};

// ---- the code format, written from its description ----

struct TplBits {
    std::vector<uint8_t> bits;
    void Put(unsigned count, unsigned value) {
        for (unsigned i = 0; i < count; ++i)
            bits.push_back((value >> i) & 1);
    }
    std::wstring Text() const {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::wstring out;
        for (size_t k = 0; k < bits.size(); k += 6) {
            unsigned v = 0;
            for (unsigned i = 0; i < 6 && k + i < bits.size(); ++i)
                v |= bits[k + i] << i;
            out += (wchar_t)alphabet[v];
        }
        return out;
    }
};

struct TplSkillCode {
    unsigned primary = TPL_PRIMARY, secondary = 0;
    std::vector<std::pair<unsigned, unsigned>> attribs;
    unsigned skills[8] = {};
};

// Fixed widths: professions 4 bits, attributes 6, skills 12.
std::wstring TplEncodeSkill(const TplSkillCode& c) {
    TplBits b;
    b.Put(4, 14);
    b.Put(4, 0);
    b.Put(2, 0);
    b.Put(4, c.primary);
    b.Put(4, c.secondary);
    b.Put(4, (unsigned)c.attribs.size());
    b.Put(4, 2);
    for (const auto& a : c.attribs) {
        b.Put(6, a.first);
        b.Put(4, a.second);
    }
    b.Put(4, 4);
    for (unsigned s : c.skills)
        b.Put(12, s);
    return b.Text();
}

struct TplEquipItem {
    unsigned slot, index;
    std::vector<unsigned> unlocks;
    unsigned option;
};

std::wstring TplEncodeEquip(const std::vector<TplEquipItem>& items) {
    TplBits b;
    b.Put(4, 15);
    b.Put(4, 0);
    b.Put(4, 9);
    b.Put(4, 9);
    b.Put(3, (unsigned)items.size());
    for (const TplEquipItem& i : items) {
        b.Put(3, i.slot);
        b.Put(9, i.index);
        b.Put(2, (unsigned)i.unlocks.size());
        b.Put(4, i.option);
        for (unsigned u : i.unlocks)
            b.Put(9, u);
    }
    return b.Text();
}

// ---- constant data the builds need ----

// Skills of a profession that a template may hold.
std::vector<unsigned> TplSkillsOf(unsigned profession, unsigned count, bool alternate = false) {
    std::vector<unsigned> out;
    for (unsigned s = 1; s < SKILLS && out.size() < count; ++s) {
        const ConstSkill* r = ConstSkillGet(s);
        const bool alt = (r->flags & TEMPLATES_SKILL_FLAG_ALTERNATE) && r->relatedSkill < SKILLS;
        if (r->data1 == 1 && r->profession == profession && alt == alternate && s != TEMPLATES_SKILL_SEALED &&
            s != TEMPLATES_SKILL_SEALED_STORED)
            out.push_back(s);
    }
    return out;
}

unsigned TplAttribOf(unsigned profession, bool primary) {
    unsigned cursor = 0;
    for (unsigned a = ConstAttribFindByProfession(profession, &cursor); a < CHAR_ATTRIBS;
         a = ConstAttribFindByProfession(profession, &cursor))
        if ((ConstAttribIsPrimary(a) != 0) == primary)
            return a;
    return CHAR_ATTRIBS;
}

// ---- what the probe heard ----

std::vector<std::string> s_tplChat;
std::vector<std::pair<unsigned, std::vector<uint32_t>>> s_tplBroadcasts;
std::vector<std::wstring> s_tplInserted;

int TplProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        for (unsigned m : {(unsigned)COMM_MSG_CHAT_OUTPUT, (unsigned)TEMPLATES_UI_CHAT_INSERT,
                           (unsigned)TEMPLATES_UI_LOAD, (unsigned)TEMPLATES_UI_MANAGE, (unsigned)TEMPLATES_UI_SAVE,
                           (unsigned)TEMPLATES_UI_CODE})
            FrameRegisterMessage(hdr->frameId, m);
        break;
    case COMM_MSG_CHAT_OUTPUT:
        if (const CommChatOutput* out = reinterpret_cast<const CommChatOutput*>(param1))
            if (out->commType == TEMPLATES_CHAT_CHANNEL)
                s_tplChat.push_back(Render(out->codedText));
        return 0;
    case TEMPLATES_UI_CHAT_INSERT:
        s_tplInserted.push_back(param1 ? reinterpret_cast<const wchar_t*>(param1) : L"");
        return 0;
    case TEMPLATES_UI_LOAD:
    case TEMPLATES_UI_MANAGE:
    case TEMPLATES_UI_SAVE:
    case TEMPLATES_UI_CODE: {
        std::vector<uint32_t> words;
        const uint32_t* w = reinterpret_cast<const uint32_t*>(param1);
        for (unsigned i = 0; w && i < (hdr->msgId == TEMPLATES_UI_MANAGE ? 1u : 2u); ++i)
            words.push_back(w[i]);
        s_tplBroadcasts.push_back({hdr->msgId, words});
        return 0;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The skill a summary's icon was last given.
uint32_t s_tplIconSkill = 0;

int TplIconRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == GM_CTL_SKILL_IMAGE_MSG_SET_SKILL)
        s_tplIconSkill = (uint32_t)param1;
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGameTemplates : public GmViewScreenTest {
protected:
    QvUiGameTemplates() { m_stringsPerFile = 65536; }

    void BeforeWorld() override {
        s_tplChat.clear();
        s_tplBroadcasts.clear();
        s_tplInserted.clear();
        RemoveTree();
        std::vector<std::wstring> strings(m_stringsPerFile);
        for (unsigned id : {24u, 27u, 40u, 50491u, 50492u, 54202u, 59046u, 59775u, 59953u, 59954u, 63266u})
            strings[id] = L"Button";
        strings[8] = L"%str1%";
        strings[3] = L"-";
        strings[50801] = L"Name";
        strings[59956] = L"Code";
        strings[63267] = L"New name";
        SetStrings(0, strings);
        m_mapKind = MissionCliGetContext()->mapKind;
        MissionCliGetContext()->mapKind = 0;
    }
    void BeforeGame() override { ItemCliSetRecvHook(GmViewTestWorld::SeenHook); }
    void AfterWorld() override {
        ItemCliSetRecvHook(nullptr);
        RemoveTree();
    }

    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        m_probe = FrameCreate(m_game, FRAME_STYLE_HIDDEN, 900, TplProbe, nullptr, L"TplProbe");
        ASSERT_NE(0u, m_probe);
        m_skills = TplSkillsOf(TPL_PRIMARY, 6);
        m_secondarySkills = TplSkillsOf(TPL_SECONDARY, 1);
        ASSERT_EQ(6u, m_skills.size());
        ASSERT_EQ(1u, m_secondarySkills.size());
        m_attrib = TplAttribOf(TPL_PRIMARY, true);
        m_attrib2 = TplAttribOf(TPL_PRIMARY, false);
        m_attribSecondary = TplAttribOf(TPL_SECONDARY, false);
        ASSERT_LT(m_attrib, (unsigned)CHAR_ATTRIBS);
        ASSERT_LT(m_attrib2, (unsigned)CHAR_ATTRIBS);
        ASSERT_LT(m_attribSecondary, (unsigned)CHAR_ATTRIBS);
        EnterPlayer();
    }
    void TearDown() override {
        if (m_probe && FrameIsValid(m_probe))
            FrameDestroy(m_probe);
        GmViewScreenTest::TearDown();
        MissionCliGetContext()->mapKind = m_mapKind;
    }

    static std::wstring Folder(unsigned type) {
        wchar_t path[ACCOUNT_TEMPLATE_NAME_CHARS];
        AcctCliTemplateGetFolder(type, 0, path);
        return path;
    }
    static void RemoveTree() {
        std::wstring top = Folder(0);
        top.resize(top.find_last_of(L"/\\"));
        TArray<PathFindEntry> entries;
        PathFindFiles(&entries, (top + L"\\*").c_str(),
                      PATH_FIND_FILES | PATH_FIND_DIRS | PATH_FIND_HIDDEN | PATH_FIND_SYSTEM | PATH_FIND_RECURSE);
        std::vector<std::wstring> dirs;
        for (const PathFindEntry& e : entries) {
            if (e.flags & PATH_FIND_DIRS) {
                dirs.push_back(e.path);
            } else {
                SetFileAttributesW(e.path, FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(e.path);
            }
        }
        std::sort(dirs.begin(), dirs.end(),
                  [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
        for (const std::wstring& d : dirs)
            RemoveDirectoryW(d.c_str());
        RemoveDirectoryW(top.c_str());
        for (unsigned type = 0; type < ACCOUNT_TEMPLATE_TYPES; ++type)
            AcctCliTemplateReload(type);
    }
    // A template file (its code) under the type's folder; folders made.
    static std::wstring WriteFile(unsigned type, const std::wstring& relative, const std::wstring& code) {
        std::wstring path = Folder(type) + L"\\" + relative + L".txt";
        for (size_t k = Folder(type).size() + 1; k < path.size(); ++k)
            if (path[k] == L'\\')
                CreateDirectoryW(path.substr(0, k).c_str(), nullptr);
        CreateDirectoryW(Folder(type).substr(0, Folder(type).find_last_of(L"/\\")).c_str(), nullptr);
        CreateDirectoryW(Folder(type).c_str(), nullptr);
        for (size_t k = Folder(type).size() + 1; k < path.size(); ++k)
            if (path[k] == L'\\')
                CreateDirectoryW(path.substr(0, k).c_str(), nullptr);
        std::string narrow(code.begin(), code.end());
        FILE* f = _wfopen(path.c_str(), L"wb");
        if (f) {
            fwrite(narrow.data(), 1, narrow.size(), f);
            fclose(f);
        } else {
            ADD_FAILURE() << "template file not written: " << codedrender::Narrow(path.c_str());
        }
        return path;
    }
    static bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    // The controlled character: professions, ranks and bar from the server.
    void EnterPlayer() {
        Deliver({0xF3, TPL_TEAM});
        EnterAgent(TPL_AGENT, TPL_PLAYER, 100, 100, TPL_TEAM);
        Deliver({0x23, TPL_AGENT, 1});
        DeliverRecord(PlayerRecord(TPL_PLAYER, TPL_AGENT, L"Viewer"));
        Deliver({184, TPL_AGENT, TPL_PRIMARY, TPL_SECONDARY, 0});
        Deliver({183, TPL_AGENT, 1u << TPL_SECONDARY});
        Deliver({56, TPL_AGENT, 0, 0});
        Deliver({60, TPL_AGENT, m_attrib, 12, 12});
        Deliver({60, TPL_AGENT, m_attrib2, 3, 3});
        Deliver({60, TPL_AGENT, m_attribSecondary, 8, 8});
        Step();
    }
    void LoadBar(uint32_t agent, const std::vector<uint32_t>& skills) {
        std::vector<uint32_t> copies(skills.size(), 0);
        TestRecord bar(219);
        bar.U32(agent).Var((unsigned)skills.size(), 32, skills.data(), 4).Var((unsigned)copies.size(), 32,
                                                                               copies.data(), 4);
        DeliverRecord(bar.U32(1));     // 1: the bar is made
    }
    // A second character of the same team, standing in for a hero.
    void EnterHero(uint32_t primary) {
        EnterAgent(TPL_HERO, TPL_HERO_PLAYER, 140, 100, TPL_TEAM);
        DeliverRecord(PlayerRecord(TPL_HERO_PLAYER, TPL_HERO, L"Helper"));
        Deliver({184, TPL_HERO, primary, 0, 0});
        Step();
    }
    // An item message, waited for until the item client has handled it.
    void Item(const std::function<void()>& send) {
        const unsigned seen = Seen();
        send();
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
    }
    // The character's inventory and the stand-in hero made a hero of the
    // player (hero data, then its activation naming its inventory), each
    // inventory with its equipment bag.
    void MakeInventories() {
        Deliver({327, TPL_INV_OWN, 0});
        Deliver({322, TPL_INV_OWN, ITEM_BAG_TYPE_EQUIP, 0, TPL_BAG_OWN, 9, 0});
        Deliver({0x73, TPL_HERO_ID, 20, 0, 0, 0, 0, 0, 0});
        Deliver({0x72, TPL_HERO_ID, TPL_HERO, TPL_INV_HERO, 0});
        Deliver({327, TPL_INV_HERO, 1});
        Deliver({322, TPL_INV_HERO, ITEM_BAG_TYPE_EQUIP, 0, TPL_BAG_HERO, 9, 0});
    }
    // An item in an equipment slot: made as PvP item pvpItem, or ordinary
    // (pvpItem 0).
    void Equip(uint32_t inventory, uint32_t bag, uint32_t item, uint32_t slot, uint32_t pvpItem) {
        std::vector<uint32_t> codes;
        if (pvpItem)
            codes.push_back(TPL_ITEM_CODE_PVP << 20 | pvpItem);
        Item([&] {
            m_server.SendItemDetail(item, 2, 1, L"", pvpItem ? (uint32_t)TPL_ITEM_FLAG_PVP : 0u, 0, 10, 0, 0, codes);
        });
        Item([&] { m_server.SendItemPlace(inventory, item, bag, slot); });
    }
    // The controlled player's record again, entry flag 11 set or clear.
    void PlayerFlag11(bool set) {
        const uint32_t f = set ? 0x800u : 0u;
        TestRecord player(0x59);
        player.U32(TPL_PLAYER).U32(TPL_AGENT).U32(0).U32(f).U32(f).U32(f).Text(32, L"Viewer");
        DeliverRecord(player);
    }
    // The PvP item requests (141) the server decoded, in order.
    std::vector<TestGameServer::PvpItemRequest> PvpRequests() const {
        std::vector<TestGameServer::PvpItemRequest> out;
        for (const TestLoginMsg& msg : m_server.Messages())
            if (msg.id == 141)
                out.push_back(TestGameServer::DecodePvpItemRequest(msg));
        return out;
    }
    // PvP items and upgrades of the constant tables (not the first).
    static std::vector<unsigned> PvpItems(unsigned count) {
        std::vector<unsigned> out;
        for (unsigned i = 1; i < ITEM_PVP_ITEM_COUNT && out.size() < count; ++i)
            if (ConstItemPvpGet(i)->key)
                out.push_back(i);
        return out;
    }
    bool Sent(unsigned msgId, unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(msgId) >= count;
        });
    }

    // A template window of the game view by its dialog index, placed so its
    // children can be clicked.
    unsigned Window(unsigned dialogIndex) {
        const unsigned window = DialogGetFrame(m_view, DialogFromTemplate(dialogIndex));
        if (window) {
            const FramePointF at = {200, 120};
            const FrameSizeF size = {520, 520};
            FrameSetPlacementEx(window, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
            Settle();
        }
        return window;
    }
    // A few frames, then the texts in view have arrived (the string file
    // is read by the archive's workers, in their own time: on a loaded
    // machine far more frames than usual), then a frame more to lay them
    // out.  Texts still missing fail here rather than as a click that
    // missed a window laid out again under it.
    void Settle() {
        for (int i = 0; i < 3; ++i)
            Step();
        EXPECT_TRUE(SettleTexts()) << "texts still decoding";
        Step();
    }
    static unsigned ListItems(unsigned list) {
        const unsigned view = FrameGetChild(list, TEMPLATES_LIST_CHILD_ITEMS);
        return view ? CtlViewGetPage(view) : 0;
    }
    // The list's item codes in their order.
    static std::vector<unsigned> Codes(unsigned list) {
        std::vector<unsigned> out;
        const unsigned items = ListItems(list);
        for (unsigned f = items ? FrameGetRelation(items, FRAME_REL_CHILD_FIRST, 0) : 0; f;
             f = FrameGetRelation(items, FRAME_REL_CHILD_NEXT, f))
            out.push_back(FrameGetChildId(f));
        return out;
    }
    static std::wstring Path(unsigned list) {
        wchar_t path[TEMPLATES_PATH_CHARS] = {};
        FrameSendMessage(list, TEMPLATES_LIST_MSG_GET_PATH, (uintptr_t)path, 0);
        return path;
    }
    static TemplatesListSelection Selection(unsigned list) {
        TemplatesListSelection sel = {0, 1};
        FrameSendMessage(list, TEMPLATES_LIST_MSG_GET_SELECTION, (uintptr_t)&sel, 0);
        return sel;
    }
    // The template id of a name directly under a path.
    static unsigned TemplateId(unsigned type, const wchar_t* path, const wchar_t* name) {
        unsigned id = 0;
        while (AcctCliTemplateFindFile(type, path, &id) && id)
            if (!wcscmp(AcctCliGetTemplateName(id), name))
                return id;
        return 0;
    }
    static unsigned DirId(unsigned type, const wchar_t* path, const wchar_t* leaf) {
        unsigned id = 0;
        while (AcctCliTemplateFindDir(type, path, &id) && id) {
            const wchar_t* name = AcctCliGetTemplateDirName(id);
            const wchar_t* slash = wcsrchr(name, L'\\');
            if (!wcscmp(slash ? slash + 1 : name, leaf))
                return id;
        }
        return 0;
    }
    void ClickItem(unsigned list, unsigned code) {
        Settle();
        const unsigned item = TemplatesListItemFrame(list, code);
        ASSERT_NE(0u, item) << code;
        Click(item);
        Step();
    }
    // The box clicked and the text typed into it, as a player does.
    void TypeInto(unsigned edit, const wchar_t* text) {
        CtlEditSetText(edit, L"");
        Click(edit);
        Step();
        Type(text);
        Step();
        EXPECT_EQ(std::wstring(text), EditText(edit)) << "the text did not reach the edit box";
    }
    static std::wstring EditText(unsigned edit) {
        wchar_t buffer[1100] = {};
        CtlEditGetText(edit, 1100, buffer);
        return buffer;
    }
    // The skill build of the character as a record.
    AccountTemplateDataSkill Build() const {
        AccountTemplateDataSkill d = {};
        d.profPrimary = TPL_PRIMARY;
        d.profSecondary = TPL_SECONDARY;
        d.attribCount = 3;
        d.attrib[0] = (int32_t)m_attrib, d.attribValue[0] = 12;
        d.attrib[1] = (int32_t)m_attrib2, d.attribValue[1] = 3;
        d.attrib[2] = (int32_t)m_attribSecondary, d.attribValue[2] = 8;
        for (unsigned i = 0; i < 6; ++i)
            d.skill[i] = (int32_t)m_skills[i];
        d.skill[6] = (int32_t)m_secondarySkills[0];
        return d;
    }
    std::string Chat() {
        std::string all;
        for (const std::string& line : s_tplChat)
            all += line + "\n";
        s_tplChat.clear();
        return all;
    }

    unsigned m_probe = 0;
    uint32_t m_mapKind = 0;
    std::vector<unsigned> m_skills, m_secondarySkills;
    unsigned m_attrib = 0, m_attrib2 = 0, m_attribSecondary = 0;
};

}  // namespace

// The apply rules on the character and a stand-in hero: observer, map kind,
// primary profession, unlocked secondary profession (controlled character
// only), and equipment for the controlled character only with entry flag 11.
TEST_F(QvUiGameTemplates, ApplyRules) {
    EnterHero(TPL_PRIMARY);
    const AccountTemplateDataSkill build = Build();
    AccountTemplateDataSkill other = build;
    other.profPrimary = TPL_PRIMARY + 1;
    other.profSecondary = 0;
    AccountTemplateDataSkill locked = build;
    locked.profSecondary = TPL_LOCKED;
    locked.attrib[2] = (int32_t)TplAttribOf(TPL_LOCKED, false);
    locked.skill[6] = (int32_t)TplSkillsOf(TPL_LOCKED, 1)[0];
    struct {
        const char* what;
        uint32_t agent;
        const AccountTemplateDataSkill* data;
        uint32_t mapKind, playerFlags;
        bool can;
        uint32_t flags;
    } cases[] = {
        {"fits", TPL_AGENT, &build, 0, 0, true, 0},
        {"observer", TPL_AGENT, &build, 0, PLAYER_FLAG_OBSERVER, false, 0x1},
        {"explorable", TPL_AGENT, &build, 1, 0, false, 0x1},
        {"other profession", TPL_AGENT, &other, 0, 0, false, 0x10},
        {"secondary locked", TPL_AGENT, &locked, 0, 0, false, 0x2},
        {"hero never checks unlocks", TPL_HERO, &locked, 0, 0, true, 0},
        {"hero, explorable and other profession", TPL_HERO, &other, 2, 0, false, 0x11},
    };
    const uint32_t flagsBefore = MissionCliGetContext()->playerFlags;
    for (const auto& k : cases) {
        MissionCliGetContext()->mapKind = k.mapKind;
        MissionCliGetContext()->playerFlags = flagsBefore | k.playerFlags;
        uint32_t flags = 0xFF;
        EXPECT_EQ(k.can, TemplatesSkillsCanApply(k.agent, *k.data, &flags)) << k.what;
        EXPECT_EQ(k.flags, flags) << k.what;
    }
    MissionCliGetContext()->mapKind = 0;
    MissionCliGetContext()->playerFlags = flagsBefore;

    // Equipment: the controlled character needs entry flag 11 (clear here),
    // and reports no flag; a hero's armour of another profession gives 0x10.
    unsigned foreign = 0;
    for (unsigned i = 1; i < ITEM_PVP_ITEM_COUNT && !foreign; ++i)
        if (ConstItemPvpGet(i)->profession < 11 && ConstItemPvpGet(i)->profession != TPL_PRIMARY)
            foreign = i;
    ASSERT_NE(0u, foreign);
    AccountTemplateDataEquip armour = {};
    armour.itemCount = 1;
    armour.item[0] = {3, foreign, 0, {0, 0, 0}, 0};
    uint32_t flags = 0xFF, profession = 0;
    EXPECT_FALSE(TemplatesEquipmentCanApply(TPL_AGENT, armour, &flags, &profession));
    EXPECT_EQ(0u, flags);
    EXPECT_TRUE(CharCliIsControlledFlag11() == 0);
    EXPECT_FALSE(TemplatesEquipmentCanApply(TPL_HERO, armour, &flags, &profession));
    EXPECT_EQ(0x10u, flags);
    EXPECT_EQ(ConstItemPvpGet(foreign)->profession, profession);
}

// The whole road through the windows: the character's build is saved by
// typing a name, found in the load window, loaded onto the character (the
// server sees the secondary profession, the ranks and the bar of eight),
// shown in the code window, renamed (a name that would leave the folder is
// refused) and deleted.
TEST_F(QvUiGameTemplates, SaveFindLoadRenameDeleteThroughTheWindows) {
    std::vector<uint32_t> bar(m_skills.begin(), m_skills.end());
    bar.push_back(m_secondarySkills[0]);
    bar.push_back(TEMPLATES_SKILL_SEALED);
    LoadBar(TPL_AGENT, bar);

    // Save: the storage menu's message opens the window with the build.
    TemplatesSaveCreate save;
    memset(&save, 0, sizeof save);
    save.type = ACCOUNT_TEMPLATE_TYPE_SKILL;
    save.agent = TPL_AGENT;
    FrameBroadcastMessage(TEMPLATES_UI_SAVE, (uintptr_t)&save, 0);
    unsigned window = Window(TEMPLATES_DLG_SAVE_SKILL);
    ASSERT_NE(0u, window);
    const unsigned saveButton = FrameGetChild(window, TEMPLATES_SAVE_CHILD_SAVE);
    EXPECT_FALSE(FrameIsEnabled(saveButton));              // no name yet
    TypeInto(FrameGetChild(window, TEMPLATES_SAVE_CHILD_NAME), L"Runner");
    EXPECT_TRUE(FrameIsEnabled(saveButton));
    Click(saveButton);
    Settle();
    EXPECT_EQ(0u, DialogGetFrame(m_view, DLG_TEMPLATES_SAVE_SKILL));
    EXPECT_EQ("50529(10=54246,8='Runner')\n", Chat());
    const std::wstring file = Folder(0) + L"\\Runner.txt";
    ASSERT_TRUE(Exists(file));
    AccountTemplateDataSkill stored = {};
    const std::string code = TestReadFile(file);
    ASSERT_TRUE(AcctTemplateDecodeSkill(std::wstring(code.begin(), code.end()).c_str(), &stored, nullptr));
    AccountTemplateDataSkill expected = Build();
    expected.skill[7] = TEMPLATES_SKILL_SEALED_STORED;     // 3068 is stored as 411
    EXPECT_EQ(expected.profPrimary, stored.profPrimary);
    EXPECT_EQ(expected.profSecondary, stored.profSecondary);
    ASSERT_EQ(expected.attribCount, stored.attribCount);
    for (int i = 0; i < expected.attribCount; ++i) {
        int found = -1;
        for (int j = 0; j < stored.attribCount; ++j)
            if (stored.attrib[j] == expected.attrib[i])
                found = j;
        ASSERT_GE(found, 0) << expected.attrib[i];
        EXPECT_EQ(expected.attribValue[i], stored.attribValue[found]);
    }
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(expected.skill[i], stored.skill[i]) << i;

    // Load onto the character: the list holds it, its summary shows it.
    const TemplatesUiTypeAgent load = {ACCOUNT_TEMPLATE_TYPE_SKILL, TPL_AGENT};
    FrameBroadcastMessage(TEMPLATES_UI_LOAD, (uintptr_t)&load, 0);
    window = Window(TEMPLATES_DLG_LOAD_SKILL);
    ASSERT_NE(0u, window);
    const unsigned list = FrameGetChild(window, TEMPLATES_LOAD_CHILD_LIST);
    StepUntil([&] { return TemplateId(0, L"", L"Runner") != 0; });
    const unsigned id = TemplateId(0, L"", L"Runner");
    ASSERT_NE(0u, id);
    Settle();
    ClickItem(list, 2 * id + 1);
    const unsigned loadButton = FrameGetChild(window, TEMPLATES_LOAD_CHILD_LOAD);
    EXPECT_TRUE(FrameIsEnabled(loadButton));
    EXPECT_EQ(ACCOUNT_TEMPLATE_TYPE_SKILL,
              TemplatesSummaryGetType(FrameGetChild(window, TEMPLATES_LOAD_CHILD_SUMMARY)));
    m_server.ClearMessages();
    Click(loadButton);
    ASSERT_TRUE(Sent(0x64, 1));
    EXPECT_EQ(1u, m_server.Count(0x48));
    EXPECT_EQ(TPL_SECONDARY, m_server.Last(0x48).U32(8));
    ASSERT_EQ(1u, m_server.Count(0x11));
    EXPECT_EQ(1u, m_server.Count(0x64));
    const TestLoginMsg sentBar = m_server.Last(0x64);
    EXPECT_EQ(8u, sentBar.U32(8));
    EXPECT_EQ(TEMPLATES_SKILL_SEALED_STORED, sentBar.U32(12 + 7 * 4));
    Settle();
    EXPECT_EQ("50524(10=" + Render(CharCliGetAgentName(TPL_AGENT)).substr(0) + ",11=54246,9='Runner')\n", Chat());

    // The code window for the character shows the code and names it.
    const std::wstring none;
    const TemplatesCodeCreate codeCreate = {TPL_AGENT, ACCOUNT_TEMPLATE_TYPE_SKILL, &none, nullptr};
    FrameBroadcastMessage(TEMPLATES_UI_CODE, (uintptr_t)&codeCreate, 0);
    window = Window(TEMPLATES_DLG_CODE_SKILL);
    ASSERT_NE(0u, window);
    EXPECT_EQ(std::wstring(code.begin(), code.end()), EditText(FrameGetChild(window, TEMPLATES_CODE_CHILD_CODE)));
    DialogShow(m_view, DLG_TEMPLATES_CODE_SKILL, false, nullptr);

    // Manage: rename, first to names that would leave the folder.
    const uint32_t type = 2;
    FrameBroadcastMessage(TEMPLATES_UI_MANAGE, (uintptr_t)&type, 0);
    window = Window(TEMPLATES_DLG_MANAGE);
    ASSERT_NE(0u, window);
    unsigned page = 0;
    FrameSendMessage(FrameGetChild(window, TEMPLATES_MANAGE_CHILD_TABS), CTL_PAGE_MSG_FRAME, 0, (uintptr_t)&page);
    ASSERT_NE(0u, page);
    const unsigned pageList = FrameGetChild(page, TEMPLATES_PAGE_CHILD_LIST);
    Settle();
    for (const wchar_t* hostile : {L"..\\..\\x", L"C:\\x"}) {
        const unsigned current = TemplateId(0, L"", L"Runner");
        ASSERT_NE(0u, current);
        ClickItem(pageList, 2 * current + 1);
        Click(FrameGetChild(page, TEMPLATES_PAGE_CHILD_RENAME));
        Settle();
        const unsigned dialog = FrameGetChild(page, TEMPLATES_PAGE_CHILD_DIALOG);
        ASSERT_NE(0u, dialog);
        const unsigned renameButton = FrameGetChild(dialog, TEMPLATES_RENAME_CHILD_RENAME);
        EXPECT_FALSE(FrameIsEnabled(renameButton));
        TypeInto(FrameGetChild(dialog, TEMPLATES_RENAME_CHILD_EDIT), hostile);
        EXPECT_TRUE(FrameIsEnabled(renameButton));
        Click(renameButton);
        Settle();
        EXPECT_EQ("63270(10=54246,8='Runner')\n", Chat()) << codedrender::Narrow(hostile);
        EXPECT_TRUE(Exists(file));
    }
    // Outside the tree nothing was written.
    const std::wstring top = Folder(0).substr(0, Folder(0).find_last_of(L"/\\"));
    EXPECT_FALSE(Exists(top + L"\\x.txt"));
    EXPECT_FALSE(Exists(top.substr(0, top.find_last_of(L"/\\")) + L"\\x.txt"));

    ClickItem(pageList, 2 * TemplateId(0, L"", L"Runner") + 1);
    Click(FrameGetChild(page, TEMPLATES_PAGE_CHILD_RENAME));
    Settle();
    const unsigned dialog = FrameGetChild(page, TEMPLATES_PAGE_CHILD_DIALOG);
    ASSERT_NE(0u, dialog);
    TypeInto(FrameGetChild(dialog, TEMPLATES_RENAME_CHILD_EDIT), L"Sprinter");
    Click(FrameGetChild(dialog, TEMPLATES_RENAME_CHILD_RENAME));
    Settle();
    EXPECT_EQ("63269(10=54246,8='Runner',9='Sprinter')\n", Chat());
    EXPECT_FALSE(Exists(file));
    EXPECT_TRUE(Exists(Folder(0) + L"\\Sprinter.txt"));

    // Delete: the list drops the item.
    const unsigned renamed = TemplateId(0, L"", L"Sprinter");
    ASSERT_NE(0u, renamed);
    Settle();
    ClickItem(pageList, 2 * renamed + 1);
    const unsigned del = FrameGetChild(page, TEMPLATES_PAGE_CHILD_DELETE);
    EXPECT_TRUE(FrameIsEnabled(del));
    Click(del);
    Settle();
    EXPECT_EQ("54102(10=54246,8='Sprinter')\n", Chat());
    EXPECT_FALSE(Exists(Folder(0) + L"\\Sprinter.txt"));
    EXPECT_EQ(0u, TemplatesListItemFrame(pageList, 2 * renamed + 1));
}

// Codes typed into the code window reach the records only through the
// decoder: hostile values (profession 11, attribute 51, rank 13, skill
// 3433; PvP item 340, upgrade 390, colour 14) show as not decodable with
// apply, save and link disabled, and nothing asserts.  A valid code enables
// save, a name enables the link ("[name;code]" into the chat input), and
// saving hands a copy of the record to the save window.
TEST_F(QvUiGameTemplates, CodeWindowDecodesTypedCodesSafely) {
    TplSkillCode good;
    good.attribs = {{m_attrib, 12}};
    for (unsigned i = 0; i < 4; ++i)
        good.skills[i] = m_skills[i];
    struct {
        const char* what;
        unsigned type;
        std::wstring code;
    } hostile[] = {
        {"profession 11", 0, [&] { TplSkillCode c = good; c.primary = 11; return TplEncodeSkill(c); }()},
        {"attribute 51", 0, [&] { TplSkillCode c = good; c.attribs = {{51, 5}}; return TplEncodeSkill(c); }()},
        {"rank 13", 0, [&] { TplSkillCode c = good; c.attribs = {{m_attrib, 13}}; return TplEncodeSkill(c); }()},
        {"skill 3433", 0, [&] { TplSkillCode c = good; c.skills[5] = 3433; return TplEncodeSkill(c); }()},
        {"item 340", 1, TplEncodeEquip({{3, 340, {}, 0}})},
        {"unlock 390", 1, TplEncodeEquip({{3, 1, {390}, 0}})},
        {"colour 14", 1, TplEncodeEquip({{3, 1, {}, 14}})},
        {"cut short", 0, TplEncodeSkill(good).substr(0, 5)},
    };
    AssertCapture asserts;
    for (const auto& k : hostile) {
        const std::wstring none;
        const TemplatesCodeCreate create = {0, k.type, &none, L"Link"};
        FrameBroadcastMessage(TEMPLATES_UI_CODE, (uintptr_t)&create, 0);
        const unsigned window = Window(k.type == 0 ? TEMPLATES_DLG_CODE_SKILL : TEMPLATES_DLG_CODE_EQUIP);
        ASSERT_NE(0u, window) << k.what;
        TypeInto(FrameGetChild(window, TEMPLATES_CODE_CHILD_CODE), k.code.c_str());
        EXPECT_FALSE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_CODE_CHILD_APPLY))) << k.what;
        EXPECT_FALSE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_CODE_CHILD_SAVE))) << k.what;
        EXPECT_FALSE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_CODE_CHILD_LINK))) << k.what;
        EXPECT_EQ((unsigned)TEMPLATES_TYPE_NONE,
                  TemplatesSummaryGetType(FrameGetChild(window, TEMPLATES_CODE_CHILD_SUMMARY)))
            << k.what;
    }
    EXPECT_EQ(0u, asserts.count()) << (asserts.count() ? asserts.entries()[0].expression : "");

    // The valid code: save and link; apply as the character fits it.
    DialogShow(m_view, DLG_TEMPLATES_CODE_EQUIP, false, nullptr);
    const unsigned window = Window(TEMPLATES_DLG_CODE_SKILL);
    ASSERT_NE(0u, window);
    const std::wstring code = TplEncodeSkill(good);
    TypeInto(FrameGetChild(window, TEMPLATES_CODE_CHILD_CODE), code.c_str());
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_CODE_CHILD_SAVE)));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_CODE_CHILD_APPLY)));
    EXPECT_EQ((unsigned)ACCOUNT_TEMPLATE_TYPE_SKILL,
              TemplatesSummaryGetType(FrameGetChild(window, TEMPLATES_CODE_CHILD_SUMMARY)));
    Settle();
    SaveScreen(Screen(), "template_code.bmp");
    const unsigned link = FrameGetChild(window, TEMPLATES_CODE_CHILD_LINK);
    EXPECT_TRUE(FrameIsEnabled(link));
    const unsigned nameField = FrameGetChild(window, TEMPLATES_CODE_CHILD_NAME);
    CtlEditSetText(nameField, L"L");
    Click(nameField);
    Key(0x0E);                                             // Backspace
    Step();
    EXPECT_EQ(L"", EditText(nameField));
    EXPECT_FALSE(FrameIsEnabled(link));                    // no name, no link
    TypeInto(FrameGetChild(window, TEMPLATES_CODE_CHILD_NAME), L"Fast");
    Click(link);
    Step();
    ASSERT_EQ(1u, s_tplInserted.size());
    std::wstring canonical;
    AccountTemplateDataSkill decoded = {};
    ASSERT_TRUE(AcctTemplateDecodeSkill(code.c_str(), &decoded, nullptr));
    ASSERT_TRUE(AcctTemplateSkillToCode(decoded, &canonical));
    EXPECT_EQ(L"[Fast;" + canonical + L"]", s_tplInserted[0]);

    // Save opens the save window with a copy of the record, agent 0.
    s_tplBroadcasts.clear();
    Click(FrameGetChild(window, TEMPLATES_CODE_CHILD_SAVE));
    Settle();
    ASSERT_FALSE(s_tplBroadcasts.empty());
    EXPECT_EQ((unsigned)TEMPLATES_UI_SAVE, s_tplBroadcasts.back().first);
    EXPECT_EQ((std::vector<uint32_t>{0, 0}), s_tplBroadcasts.back().second);
    const unsigned saveWindow = Window(TEMPLATES_DLG_SAVE_SKILL);
    ASSERT_NE(0u, saveWindow);
    TypeInto(FrameGetChild(saveWindow, TEMPLATES_SAVE_CHILD_NAME), L"FromCode");
    Click(FrameGetChild(saveWindow, TEMPLATES_SAVE_CHILD_SAVE));
    Settle();
    EXPECT_EQ("50529(10=54246,8='FromCode')\n", Chat());
    EXPECT_EQ(std::string(canonical.begin(), canonical.end()), TestReadFile(Folder(0) + L"\\FromCode.txt"));

    // The party message re-evaluates the apply button (here the map turned
    // explorable under it).
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_CODE_CHILD_APPLY)));
    MissionCliGetContext()->mapKind = 1;
    FrameBroadcastMessage(TEMPLATES_UI_PARTY_CHANGED, 0, 0);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_CODE_CHILD_APPLY)));
    MissionCliGetContext()->mapKind = 0;
    FrameBroadcastMessage(TEMPLATES_UI_PARTY_CHANGED, 0, 0);
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_CODE_CHILD_APPLY)));
}

// The list over a disposable tree: ".." only below the root and back up to
// the parent folder; folders, then applicable, then greyed templates, each
// in natural order; store events update it live; a refresh keeps the
// selection; an unreadable file is greyed and its summary shows its name,
// error 47351, no summary and no code button.  Screenshot "templates.bmp".
TEST_F(QvUiGameTemplates, ListOrderNavigationAndSummaries) {
    TplSkillCode fits;
    fits.attribs = {{m_attrib, 12}, {m_attrib2, 3}, {m_attribSecondary, 8}};
    fits.secondary = TPL_SECONDARY;
    fits.skills[0] = m_skills[0];
    fits.skills[1] = m_secondarySkills[0];
    TplSkillCode other;
    other.primary = TPL_LOCKED;
    WriteFile(0, L"b 10", TplEncodeSkill(fits));
    WriteFile(0, L"b 9", TplEncodeSkill(fits));
    WriteFile(0, L"A other", TplEncodeSkill(other));
    WriteFile(0, L"Zeta", L"not a code");
    WriteFile(0, L"Sub\\Deep\\inner", TplEncodeSkill(fits));
    WriteFile(0, L"Sub\\Twin", TplEncodeSkill(fits));
    WriteFile(0, L"Sub\\twin", TplEncodeSkill(fits));      // a case twin (one file on this system)
    WriteFile(0, L"Sub\\v1.2", TplEncodeSkill(fits));

    const TemplatesUiTypeAgent load = {ACCOUNT_TEMPLATE_TYPE_SKILL, TPL_AGENT};
    FrameBroadcastMessage(TEMPLATES_UI_LOAD, (uintptr_t)&load, 0);
    const unsigned window = Window(TEMPLATES_DLG_LOAD_SKILL);
    ASSERT_NE(0u, window);
    const unsigned list = FrameGetChild(window, TEMPLATES_LOAD_CHILD_LIST);
    StepUntil([&] { return TemplateId(0, L"", L"Zeta") != 0; });
    Settle();
    EXPECT_EQ(L"\\", Path(list));
    const unsigned sub = DirId(0, L"", L"Sub");
    ASSERT_NE(0u, sub);
    const unsigned b9 = TemplateId(0, L"", L"b 9"), b10 = TemplateId(0, L"", L"b 10");
    const unsigned aOther = TemplateId(0, L"", L"A other"), zeta = TemplateId(0, L"", L"Zeta");
    EXPECT_EQ((std::vector<unsigned>{2 * sub, 2 * b9 + 1, 2 * b10 + 1, 2 * aOther + 1, 2 * zeta + 1}), Codes(list));
    EXPECT_EQ(TEMPLATES_COLOR_GREY, TemplatesListItemColor(TemplatesListItemFrame(list, 2 * aOther + 1)));
    EXPECT_EQ(TEMPLATES_COLOR_TEXT, TemplatesListItemColor(TemplatesListItemFrame(list, 2 * b9 + 1)));
    // Selecting ".." at the root clears the selection.
    const TemplatesListSelection up = {0, 0};
    FrameSendMessage(list, TEMPLATES_LIST_MSG_SELECT, (uintptr_t)&up, 0);
    EXPECT_EQ(1u, Selection(list).isTemplate);
    EXPECT_EQ(0u, Selection(list).id);

    // The summary of a fitting template: ranks 12, 3, 8 listed 3, 8, 12.
    ClickItem(list, 2 * b9 + 1);
    const unsigned summary = FrameGetChild(window, TEMPLATES_LOAD_CHILD_SUMMARY);
    const unsigned skillSummary = FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_SKILLS);
    ASSERT_NE(0u, skillSummary);
    TArray<wchar_t> coded;
    FrameSendMessage(FrameGetChild(skillSummary, TEMPLATES_SKILL_SUMMARY_CHILD_ATTRIBS), CTL_TEXTML_MSG_GET_CODED_TEXT, 0,
                     (uintptr_t)&coded);
    coded.Add(0);
    const std::string attribs = Render(coded.Ptr());
    const size_t r3 = attribs.find("1=3,"), r8 = attribs.find("1=8,"), r12 = attribs.find("1=12,");
    ASSERT_NE(std::string::npos, r12) << attribs;
    EXPECT_TRUE(r3 < r8 && r8 < r12) << attribs;
    EXPECT_NE(0u, FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_CODE));

    // The other profession's template: the summary wraps the profession as
    // a warning and the load button's tip names both professions.
    ClickItem(list, 2 * aOther + 1);
    coded.Clear();
    FrameSendMessage(FrameGetChild(FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_SKILLS),
                                   TEMPLATES_SKILL_SUMMARY_CHILD_PROFESSIONS),
                     CTL_TEXTML_MSG_GET_CODED_TEXT, 0, (uintptr_t)&coded);
    coded.Add(0);
    const std::string professions = Render(coded.Ptr());
    EXPECT_EQ(0u, professions.find("8(7='<c=@Warning>')")) << professions;
    EXPECT_NE(std::string::npos, professions.find("8(7='</c>')")) << professions;
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_LOAD_CHILD_LOAD)));

    // The unreadable one.
    ClickItem(list, 2 * zeta + 1);
    EXPECT_EQ(0u, FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_SKILLS));
    EXPECT_EQ(0u, FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_CODE));
    const unsigned error = FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_ERROR);
    ASSERT_NE(0u, error);
    coded.Clear();
    FrameSendMessage(error, CTL_TEXTML_MSG_GET_CODED_TEXT, 0, (uintptr_t)&coded);
    coded.Add(0);
    EXPECT_EQ("47349", Render(coded.Ptr()));
    EXPECT_EQ(TEMPLATES_COLOR_GREY_SELECTED, TemplatesListItemColor(TemplatesListItemFrame(list, 2 * zeta + 1)));

    // The picture: the list with a greyed template, the summary with a
    // warning; the greyed text's colour at a point of its item.
    ClickItem(list, 2 * aOther + 1);
    Settle();
    const std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "templates.bmp");
    // The brightest texel of an item's text: grey and darker than the text
    // of a fitting template (the text style shades both alike).
    auto brightest = [&](unsigned code) {
        const FrameRectF r = RectOf(TemplatesListItemFrame(list, code));
        uint32_t best = 0;
        for (float y = r.y0 + 0.5f; y < r.y1; y += 1.0f)
            for (float x = r.x0 + 20.5f; x < r.x1; x += 1.0f) {
                const uint32_t p = PixelAt(screen, x, y) & 0xFFFFFF;
                if ((p & 0xFF) > (best & 0xFF))
                    best = p;
            }
        return best;
    };
    const uint32_t grey = brightest(2 * zeta + 1), plain = brightest(2 * b9 + 1);
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
    EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
    EXPECT_GT(grey & 0xFF, 0x60u);
    EXPECT_LT(grey & 0xFF, plain & 0xFF);

    // Into "Sub": "..", the folder "Deep", the templates.
    ClickItem(list, 2 * sub);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(window, TEMPLATES_LOAD_CHILD_LOAD)));
    Click(FrameGetChild(window, TEMPLATES_LOAD_CHILD_OPEN));
    Settle();
    EXPECT_EQ(L"\\Sub\\", Path(list));
    const std::vector<unsigned> inSub = Codes(list);
    ASSERT_GE(inSub.size(), 2u);
    EXPECT_EQ(0u, inSub[0]);
    const unsigned deep = DirId(0, L"Sub\\", L"Deep");
    ASSERT_NE(0u, deep);
    EXPECT_EQ(2 * deep, inSub[1]);
    EXPECT_NE(0u, TemplateId(0, L"Sub\\", L"v12"));         // the dotted name, as the store cleans it
    // "Deep" by a double click.
    ClickItem(list, 2 * deep);
    const FramePointF deepAt = CentreOf(TemplatesListItemFrame(list, 2 * deep));
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, deepAt.x, deepAt.y);
    MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, deepAt.x, deepAt.y);
    Settle();
    EXPECT_EQ(L"\\Sub\\Deep\\", Path(list));
    ClickItem(list, 0);
    Click(FrameGetChild(window, TEMPLATES_LOAD_CHILD_OPEN));
    Settle();
    EXPECT_EQ(L"\\Sub\\", Path(list));

    // Live: a template saved here appears, a deleted one goes; a refresh
    // keeps the selected item.
    AccountTemplateDataSkill data = {};
    ASSERT_TRUE(AcctTemplateDecodeSkill(TplEncodeSkill(fits).c_str(), &data, nullptr));
    ASSERT_TRUE(AcctCliTemplateSaveSkill(0, L"Sub\\Fresh", &data, nullptr));
    const unsigned fresh = TemplateId(0, L"Sub\\", L"Fresh");
    ASSERT_NE(0u, fresh);
    EXPECT_NE(0u, TemplatesListItemFrame(list, 2 * fresh + 1));
    ClickItem(list, 2 * fresh + 1);
    ASSERT_EQ(fresh, Selection(list).id);
    ASSERT_EQ(1u, Selection(list).isTemplate);
    Click(FrameGetChild(window, TEMPLATES_LOAD_CHILD_REFRESH));
    StepUntil([&] { return TemplateId(0, L"Sub\\", L"Fresh") != 0 && Codes(list).size() >= 3; });
    Settle();
    const unsigned freshAgain = TemplateId(0, L"Sub\\", L"Fresh");
    EXPECT_EQ(2 * freshAgain + 1, 2 * Selection(list).id + Selection(list).isTemplate);
    ASSERT_TRUE(AcctCliTemplateDelete(freshAgain, nullptr));
    EXPECT_EQ(0u, TemplatesListItemFrame(list, 2 * freshAgain + 1));
}

// The storage menu: without an agent only manage and code; an open
// window's entry cannot be picked until 0x100001B4 says it closed; the load
// entry cannot be picked in an explorable area; picks broadcast the
// storage-menu messages, which the game view turns into windows.
TEST_F(QvUiGameTemplates, StorageMenuEntries) {
    const unsigned menu = Create("Menu", TemplatesStorageMenuProc, {10, 10, 34, 34}, 0, nullptr, m_game, 901);
    ASSERT_NE(0u, menu);
    FrameSendMessage(menu, TEMPLATES_MENU_MSG_SET_TYPE, ACCOUNT_TEMPLATE_TYPE_EQUIP, 0);
    const unsigned drop = FrameGetChild(menu, 0);
    ASSERT_NE(0u, drop);
    auto open = [&] {
        unsigned button = 0;
        FrameSendMessage(drop, UI_DROPMENU_MSG_GET_BUTTON, 0, (uintptr_t)&button);
        if (!FrameGetChild(drop, CTL_LIST_ENTRIES)) {
            FrameNotify(button, UI_DROPMENU_BTN_NOTIFY_OPENED, 0, 0);
            Settle();
        }
    };
    // Entries as {value, enabled} in order.
    auto entries = [&] {
        std::vector<std::pair<uint32_t, bool>> out;
        const unsigned list = FrameGetChild(drop, CTL_LIST_ENTRIES);
        for (unsigned f = list ? FrameGetRelation(list, FRAME_REL_CHILD_FIRST, 0) : 0; f;
             f = FrameGetRelation(list, FRAME_REL_CHILD_NEXT, f))
            out.push_back({FrameGetUserData(f), FrameIsEnabled(f)});
        return out;
    };
    open();
    typedef std::vector<std::pair<uint32_t, bool>> Entries;
    EXPECT_EQ((Entries{{2, true}, {0, true}}), entries());
    FrameSendMessage(menu, TEMPLATES_MENU_MSG_SET_AGENT, TPL_AGENT, 0);
    Settle();
    EXPECT_EQ((Entries{{1, true}, {3, true}, {2, true}, {0, true}}), entries());

    // The equipment load window opens: its entry goes grey until it closes.
    const TemplatesUiTypeAgent loadRecord = {ACCOUNT_TEMPLATE_TYPE_EQUIP, TPL_AGENT};
    FrameBroadcastMessage(TEMPLATES_UI_LOAD, (uintptr_t)&loadRecord, 0);
    Settle();
    open();
    EXPECT_EQ((Entries{{1, false}, {3, true}, {2, true}, {0, true}}), entries());
    FrameBroadcastMessage(TEMPLATES_UI_CLOSED, TEMPLATES_DLG_LOAD_EQUIP, 0);
    Settle();
    EXPECT_EQ((Entries{{1, true}, {3, true}, {2, true}, {0, true}}), entries());

    // An explorable area: load cannot be picked.
    MissionCliGetContext()->mapKind = 1;
    FrameSendMessage(menu, TEMPLATES_MENU_MSG_SET_AGENT, TPL_AGENT, 0);
    Settle();
    EXPECT_EQ((Entries{{1, false}, {3, true}, {2, true}, {0, true}}), entries());
    MissionCliGetContext()->mapKind = 0;

    // Picking manage: 0x100001B7 {1}, and the game view opens the window.
    s_tplBroadcasts.clear();
    FrameNotify(drop, UI_DROPMENU_NOTIFY_CHOSEN, TEMPLATES_MENU_ENTRY_MANAGE, 0);
    Settle();
    ASSERT_FALSE(s_tplBroadcasts.empty());
    EXPECT_EQ((unsigned)TEMPLATES_UI_MANAGE, s_tplBroadcasts[0].first);
    EXPECT_EQ((std::vector<uint32_t>{1}), s_tplBroadcasts[0].second);
    const unsigned manage = DialogGetFrame(m_view, DLG_TEMPLATES_MANAGE);
    ASSERT_NE(0u, manage);
    int page = -1;
    FrameSendMessage(FrameGetChild(manage, TEMPLATES_MANAGE_CHILD_TABS), CTL_PAGE_MSG_CURRENT, 0, (uintptr_t)&page);
    EXPECT_EQ(1, page);
}

// The hero goes away: the load window shows the red line 54099 and loads
// nothing; the equipment save window, still waiting for the item client,
// shows 55528 and cannot save.  A build the server made invalid (a twelfth
// ranked attribute) is refused with a log line, never encoded.
TEST_F(QvUiGameTemplates, HeroGoneAndInvalidServerBuilds) {
    EnterHero(TPL_PRIMARY);
    WriteFile(0, L"Any", TplEncodeSkill(TplSkillCode()));
    const TemplatesUiTypeAgent load = {ACCOUNT_TEMPLATE_TYPE_SKILL, TPL_HERO};
    FrameBroadcastMessage(TEMPLATES_UI_LOAD, (uintptr_t)&load, 0);
    unsigned window = Window(TEMPLATES_DLG_LOAD_SKILL);
    ASSERT_NE(0u, window);
    StepUntil([&] { return TemplateId(0, L"", L"Any") != 0; });
    Settle();
    const unsigned list = FrameGetChild(window, TEMPLATES_LOAD_CHILD_LIST);
    ClickItem(list, 2 * TemplateId(0, L"", L"Any") + 1);
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_LOAD_CHILD_LOAD)));
    const uint32_t gone[2] = {7, TPL_HERO};
    FrameBroadcastMessage(TEMPLATES_UI_HERO_GONE, (uintptr_t)gone, 0);
    Settle();
    const unsigned warning = FrameGetChild(window, TEMPLATES_LOAD_CHILD_WARNING);
    ASSERT_NE(0u, warning);
    TArray<wchar_t> stored;
    FrameSendMessage(warning, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&stored);
    stored.Add(0);
    EXPECT_EQ(0u, Render(stored.Ptr()).find("54099(10="));
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_LOAD_CHILD_LOAD)));

    TemplatesSaveCreate save;
    memset(&save, 0, sizeof save);
    save.type = ACCOUNT_TEMPLATE_TYPE_EQUIP;
    save.agent = TPL_HERO;
    FrameBroadcastMessage(TEMPLATES_UI_SAVE, (uintptr_t)&save, 0);
    window = Window(TEMPLATES_DLG_SAVE_EQUIP);
    ASSERT_NE(0u, window);
    TypeInto(FrameGetChild(window, TEMPLATES_SAVE_CHILD_NAME), L"Gear");
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_SAVE_CHILD_SAVE)));
    FrameBroadcastMessage(TEMPLATES_UI_HERO_GONE, (uintptr_t)gone, 0);
    Settle();
    EXPECT_NE(0u, FrameGetChild(window, TEMPLATES_SAVE_CHILD_WARNING));
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_SAVE_CHILD_SAVE)));

    // Twelve ranked attributes reported by the server.
    unsigned attribs = 0;
    for (unsigned a = 0; a < CHAR_ATTRIBS && attribs < 12; ++a)
        if (a != m_attrib && a != m_attrib2 && a != m_attribSecondary) {
            Deliver({60, TPL_AGENT, a, 1, 1});
            ++attribs;
        }
    AssertCapture asserts;
    TestLogLines log;
    AccountTemplateDataSkill data;
    EXPECT_FALSE(TemplatesSkillsFromAgent(TPL_AGENT, &data));
    EXPECT_TRUE(log.Saw(L"more than 11 ranked attributes"));
    EXPECT_EQ(0, data.profPrimary);
    EXPECT_EQ(0u, asserts.count());
}

// In a tool tip an equipment summary is at least 400 units wide, whatever
// width it is offered; a skill summary takes its natural width.
TEST_F(QvUiGameTemplates, TipSummaryWidths) {
    const unsigned tip = Create("Tip", TemplatesSummaryProc, {10, 10, 210, 210}, TEMPLATES_SUMMARY_STYLE_TIP, nullptr,
                                m_game, 902);
    ASSERT_NE(0u, tip);
    AccountTemplateDataEquip equip = {};
    equip.itemCount = 1;
    equip.item[0] = {3, 1, 0, {0, 0, 0}, 0};
    FrameSendMessage(tip, TEMPLATES_SUMMARY_MSG_SET_EQUIP, (uintptr_t)&equip, 0);
    const FrameSizeF narrow = {150, 0};
    EXPECT_GE(FrameCalcDims(tip, &narrow).w, 400.0f);
    const AccountTemplateDataSkill skill = Build();
    FrameSendMessage(tip, TEMPLATES_SUMMARY_MSG_SET_SKILL, (uintptr_t)&skill, 0);
    const FrameSizeF wide = {1000, 0};
    const FrameSizeF size = FrameCalcDims(tip, &wide);
    EXPECT_GE(size.w, 8 * 32.0f);
    EXPECT_LT(size.w, 1000.0f);
}

// Records built from server data pass the code rules before any encoder
// sees them: out-of-range fields are refused quietly (the encoders would
// assert), and a record the writer accepts but the rules refuse (an
// attribute of a third profession) is refused too.
TEST(QvUiGameTemplatesRecords, ServerRecordsMeetTheCodeRules) {
    const unsigned attrib = TplAttribOf(TPL_PRIMARY, true);
    const std::vector<unsigned> skills = TplSkillsOf(TPL_PRIMARY, 1);
    ASSERT_LT(attrib, (unsigned)CHAR_ATTRIBS);
    ASSERT_EQ(1u, skills.size());
    AccountTemplateDataSkill good = {};
    good.profPrimary = TPL_PRIMARY;
    good.attribCount = 1;
    good.attrib[0] = (int32_t)attrib;
    good.attribValue[0] = 12;
    good.skill[0] = (int32_t)skills[0];
    struct {
        const char* what;
        void (*change)(AccountTemplateDataSkill*);
    } cases[] = {
        {"profession 11", [](AccountTemplateDataSkill* d) { d->profPrimary = 11; }},
        {"twelve attributes", [](AccountTemplateDataSkill* d) { d->attribCount = 12; }},
        {"attribute 51", [](AccountTemplateDataSkill* d) { d->attrib[0] = 51; }},
        {"rank 13", [](AccountTemplateDataSkill* d) { d->attribValue[0] = 13; }},
        {"skill 3433", [](AccountTemplateDataSkill* d) { d->skill[1] = 3433; }},
        {"another profession's attribute",
         [](AccountTemplateDataSkill* d) { d->attrib[0] = (int32_t)TplAttribOf(TPL_LOCKED, false); }},
    };
    AssertCapture asserts;
    EXPECT_TRUE(AcctTemplateSkillIsValid(good));
    for (const auto& k : cases) {
        AccountTemplateDataSkill d = good;
        k.change(&d);
        EXPECT_FALSE(AcctTemplateSkillIsValid(d)) << k.what;
    }
    AccountTemplateDataEquip equip = {};
    equip.itemCount = 1;
    equip.item[0] = {3, 1, 1, {2, 0, 0}, 0};
    EXPECT_TRUE(AcctTemplateEquipIsValid(equip));
    const AccountTemplateItem bad[] = {
        {9, 1, 0, {0, 0, 0}, 0},    // slot
        {3, 340, 0, {0, 0, 0}, 0},  // PvP item
        {3, 1, 4, {0, 0, 0}, 0},    // upgrades
        {3, 1, 1, {390, 0, 0}, 0},  // upgrade id
        {3, 1, 0, {0, 0, 0}, 14},   // colour
    };
    for (const AccountTemplateItem& item : bad) {
        AccountTemplateDataEquip d = equip;
        d.item[0] = item;
        EXPECT_FALSE(AcctTemplateEquipIsValid(d)) << item.equipSlot << " " << item.pvpItemIndex;
    }
    equip.itemCount = 8;
    EXPECT_FALSE(AcctTemplateEquipIsValid(equip));
    EXPECT_EQ(0u, asserts.count());

    // Typed names: inside the type's folder or refused.
    std::wstring out;
    EXPECT_TRUE(TemplatesJoinName(L"\\Sub\\", L"Deep\\x", &out));
    EXPECT_EQ(L"Sub\\Deep\\x", out);
    for (const wchar_t* hostile : {L"..\\..\\x", L"C:\\x", L"\\x", L"a\\..\\x", L"a/b", L"x\\", L". \\x", L""})
        EXPECT_FALSE(TemplatesJoinName(L"\\", hostile, &out)) << codedrender::Narrow(hostile);
}

// An equipment template applied through the load window, as the server
// sees it: one PvP item request (141) per entry that applies.  For a hero
// every entry goes out as it stands except one whose slot holds an item
// not made as a PvP item; for the controlled character (only with entry
// flag 11) an entry without a PvP item takes the index of the PvP item in
// its slot, and one with an empty slot is left out.
TEST_F(QvUiGameTemplates, EquipmentAppliedThroughTheServer) {
    EnterHero(TPL_PRIMARY);
    MakeInventories();
    const std::vector<unsigned> items = PvpItems(3);
    ASSERT_EQ(3u, items.size());
    const unsigned p1 = items[0], p2 = items[1], p3 = items[2];
    for (const auto& own : {std::make_pair(TPL_INV_OWN, TPL_BAG_OWN), std::make_pair(TPL_INV_HERO, TPL_BAG_HERO)}) {
        const uint32_t base = own.first * 100;
        Equip(own.first, own.second, base + 1, 1, 0);      // an ordinary item in slot 1
        Equip(own.first, own.second, base + 4, 4, p3);     // a PvP item in slot 4
    }
    WriteFile(ACCOUNT_TEMPLATE_TYPE_EQUIP, L"Gear",
              TplEncodeEquip({{0, p1, {5, 7}, 3}, {1, p2, {}, 0}, {3, 0, {}, 0}, {4, 0, {}, 0}}));

    // Loads the template onto an agent through the load window; false
    // when the window's load button cannot be pressed.
    auto load = [&](uint32_t agent) {
        const TemplatesUiTypeAgent record = {ACCOUNT_TEMPLATE_TYPE_EQUIP, agent};
        FrameBroadcastMessage(TEMPLATES_UI_LOAD, (uintptr_t)&record, 0);
        const unsigned window = Window(TEMPLATES_DLG_LOAD_EQUIP);
        EXPECT_NE(0u, window);
        if (!window)
            return false;
        StepUntil([&] { return TemplateId(ACCOUNT_TEMPLATE_TYPE_EQUIP, L"", L"Gear") != 0; });
        Settle();
        const unsigned list = FrameGetChild(window, TEMPLATES_LOAD_CHILD_LIST);
        ClickItem(list, 2 * TemplateId(ACCOUNT_TEMPLATE_TYPE_EQUIP, L"", L"Gear") + 1);
        const unsigned button = FrameGetChild(window, TEMPLATES_LOAD_CHILD_LOAD);
        const bool enabled = FrameIsEnabled(button);
        if (enabled)
            Click(button);
        Settle();
        if (DialogGetFrame(m_view, DialogFromTemplate(TEMPLATES_DLG_LOAD_EQUIP)))
            DialogShow(m_view, DialogFromTemplate(TEMPLATES_DLG_LOAD_EQUIP), false, nullptr);
        Settle();
        return enabled;
    };
    struct Expected {
        uint32_t pvpItem;
        std::vector<uint32_t> unlocks;
        uint32_t color, slot;
    };
    auto check = [&](const char* what, uint32_t inventory, const std::vector<Expected>& expected) {
        const std::vector<TestGameServer::PvpItemRequest> sent = PvpRequests();
        ASSERT_EQ(expected.size(), sent.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(inventory, sent[i].inventory) << what << " " << i;
            EXPECT_EQ(expected[i].pvpItem, sent[i].pvpIndex) << what << " " << i;
            EXPECT_EQ(expected[i].unlocks, sent[i].unlocks) << what << " " << i;
            EXPECT_EQ(expected[i].color, sent[i].color) << what << " " << i;
            EXPECT_EQ(expected[i].slot, sent[i].slot) << what << " " << i;
            EXPECT_EQ(255u, sent[i].value) << what << " " << i;
        }
    };

    // The controlled character without entry flag 11: nothing to load.
    PlayerFlag11(false);
    m_server.ClearMessages();
    EXPECT_FALSE(load(TPL_AGENT));
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    EXPECT_EQ(0u, m_server.Count(141));

    // The hero: three requests, in the template's order.
    m_server.ClearMessages();
    EXPECT_TRUE(load(TPL_HERO));
    ASSERT_TRUE(Sent(141, 3));
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    check("hero", TPL_INV_HERO, {{p1, {5, 7}, 3, 0}, {0, {}, 0, 3}, {0, {}, 0, 4}});

    // The controlled character with the flag: slot 4's own PvP item.
    PlayerFlag11(true);
    ASSERT_TRUE(CharCliIsControlledFlag11());
    m_server.ClearMessages();
    EXPECT_TRUE(load(TPL_AGENT));
    ASSERT_TRUE(Sent(141, 2));
    ASSERT_TRUE(m_session->SyncWithServer(m_server));
    check("controlled", TPL_INV_OWN, {{p1, {5, 7}, 3, 0}, {p3, {}, 0, 4}});
}

// Message 352 end to end: the code window for a hero's equipment asks the
// server for the hero's record (140) and stays empty until the record
// arrives; then it shows the code of every entry but slot 7's.  The save
// window, answered by the server's script, saves that build by a typed
// name.  Records the server made wrong are refused with a log line and
// never reach an encoder.
TEST_F(QvUiGameTemplates, EquipmentRecordFromTheServer) {
    EnterHero(TPL_PRIMARY);
    MakeInventories();
    const std::vector<unsigned> items = PvpItems(2);
    ASSERT_EQ(2u, items.size());
    std::vector<TestGameServer::EquipEntry> entries(3);
    entries[0].slot = 0, entries[0].pvpItem = items[0], entries[0].unlockCount = 2;
    entries[0].unlocks[0] = 5, entries[0].unlocks[1] = 9, entries[0].color = 4;
    entries[1].slot = 7, entries[1].pvpItem = items[1];     // never part of a template
    entries[2].slot = 1, entries[2].pvpItem = items[1], entries[2].color = 2;
    auto expectBuild = [&](const AccountTemplateDataEquip& d, const char* what) {
        ASSERT_EQ(2u, d.itemCount) << what;
        EXPECT_EQ(0u, d.item[0].equipSlot) << what;
        EXPECT_EQ(items[0], d.item[0].pvpItemIndex) << what;
        EXPECT_EQ(2u, d.item[0].unlockCount) << what;
        EXPECT_EQ(5u, d.item[0].unlockId[0]) << what;
        EXPECT_EQ(9u, d.item[0].unlockId[1]) << what;
        EXPECT_EQ(4u, d.item[0].option) << what;
        EXPECT_EQ(1u, d.item[1].equipSlot) << what;
        EXPECT_EQ(items[1], d.item[1].pvpItemIndex) << what;
        EXPECT_EQ(2u, d.item[1].option) << what;
    };

    // The code window: empty until the record.
    m_server.ClearMessages();
    const std::wstring none;
    const TemplatesCodeCreate create = {TPL_HERO, ACCOUNT_TEMPLATE_TYPE_EQUIP, &none, nullptr};
    FrameBroadcastMessage(TEMPLATES_UI_CODE, (uintptr_t)&create, 0);
    unsigned window = Window(TEMPLATES_DLG_CODE_EQUIP);
    ASSERT_NE(0u, window);
    ASSERT_TRUE(Sent(140, 1));
    EXPECT_EQ(TPL_INV_HERO, m_server.Last(140).U32(4));
    const unsigned codeEdit = FrameGetChild(window, TEMPLATES_CODE_CHILD_CODE);
    EXPECT_EQ(L"", EditText(codeEdit));
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_CODE_CHILD_SAVE)));
    Item([&] { m_server.SendEquipRecord(TPL_INV_HERO, 3, entries); });
    Settle();
    const std::wstring code = EditText(codeEdit);
    ASSERT_FALSE(code.empty());
    AccountTemplateDataEquip shown = {};
    ASSERT_TRUE(AcctTemplateDecodeEquip(code.c_str(), &shown, nullptr));
    expectBuild(shown, "code window");
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(window, TEMPLATES_CODE_CHILD_SAVE)));
    FrameDestroy(window);
    Settle();

    // The save window, the record answered by the server's script.
    m_server.ScriptEquipRecords({{TPL_INV_HERO, entries}});
    m_server.ClearMessages();
    TemplatesSaveCreate save;
    memset(&save, 0, sizeof save);
    save.type = ACCOUNT_TEMPLATE_TYPE_EQUIP;
    save.agent = TPL_HERO;
    FrameBroadcastMessage(TEMPLATES_UI_SAVE, (uintptr_t)&save, 0);
    window = Window(TEMPLATES_DLG_SAVE_EQUIP);
    ASSERT_NE(0u, window);
    TypeInto(FrameGetChild(window, TEMPLATES_SAVE_CHILD_NAME), L"Kit");
    const unsigned saveButton = FrameGetChild(window, TEMPLATES_SAVE_CHILD_SAVE);
    ASSERT_TRUE(Sent(140, 1));
    ASSERT_TRUE(m_session->RunUntil([&] { return FrameIsEnabled(saveButton); }));
    Click(saveButton);
    Settle();
    const std::wstring file = Folder(ACCOUNT_TEMPLATE_TYPE_EQUIP) + L"\\Kit.txt";
    ASSERT_TRUE(Exists(file));
    const std::string stored = TestReadFile(file);
    AccountTemplateDataEquip saved = {};
    ASSERT_TRUE(AcctTemplateDecodeEquip(std::wstring(stored.begin(), stored.end()).c_str(), &saved, nullptr));
    expectBuild(saved, "saved file");

    // Wrong records: an unlock count past three (the item client refuses
    // the message), a PvP item, an upgrade, a slot or a colour out of
    // range.  (A count past the seven entries cannot cross the wire: the
    // message's structure holds seven.)
    struct {
        const char* what;
        uint32_t count;
        void (*change)(TestGameServer::EquipEntry*);
        const wchar_t* logged;
    } cases[] = {
        {"four upgrades", 1, [](TestGameServer::EquipEntry* e) { e->unlockCount = 4; }, L"not filled"},
        {"PvP item 340", 1, [](TestGameServer::EquipEntry* e) { e->pvpItem = 340; }, L"no valid template"},
        {"upgrade 390", 1, [](TestGameServer::EquipEntry* e) { e->unlocks[0] = 390; }, L"no valid template"},
        {"slot 9", 1, [](TestGameServer::EquipEntry* e) { e->slot = 9; }, L"no valid template"},
        {"colour 16", 1, [](TestGameServer::EquipEntry* e) { e->color = 16; }, L"no valid template"},
    };
    for (const auto& k : cases) {
        std::vector<TestGameServer::EquipEntry> wrong(1, entries[0]);
        wrong[0].unlockCount = 1;
        k.change(&wrong[0]);
        ItemCliResetInventoryExtra(TPL_INV_HERO);
        AssertCapture asserts;
        TestLogLines log;
        Item([&] { m_server.SendEquipRecord(TPL_INV_HERO, k.count, wrong); });
        AccountTemplateDataEquip d;
        EXPECT_FALSE(TemplatesEquipmentFromRecord(TPL_INV_HERO, &d)) << k.what;
        EXPECT_TRUE(log.Saw(k.logged)) << k.what;
        EXPECT_EQ(0u, d.itemCount) << k.what;
        EXPECT_EQ(0u, asserts.count()) << k.what;
    }
}

// A stored 411 shows as skill 3068 in a sealed-deck map whose mission
// substitutes skills (796, of map type 4); a sealed-deck map without
// substitution (823) and a map that substitutes but deals no sealed decks
// show 411 as it is.
TEST_F(QvUiGameTemplates, SealedDeckMapsShow3068ForStored411) {
    unsigned substitutingElsewhere = MISSIONS;
    for (unsigned m = 1; m < MISSIONS && substitutingElsewhere == MISSIONS; ++m)
        if (!ConstMapIsSealedDeck(m) && ConstMissionGet(m)->type == 4)
            substitutingElsewhere = m;
    ASSERT_LT(substitutingElsewhere, (unsigned)MISSIONS);
    ASSERT_TRUE(ConstMapIsSealedDeck(796));
    ASSERT_EQ(4u, ConstMissionGet(796)->type);
    ASSERT_TRUE(ConstMapIsSealedDeck(823));
    ASSERT_EQ(0u, ConstMissionGet(823)->flags & 0x40000);
    ASSERT_NE(4u, ConstMissionGet(823)->type);
    const struct {
        unsigned mission;
        uint32_t shown;
    } cases[] = {{796, TEMPLATES_SKILL_SEALED}, {823, TEMPLATES_SKILL_SEALED_STORED},
                 {substitutingElsewhere, TEMPLATES_SKILL_SEALED_STORED}};
    for (const auto& k : cases) {
        MissionCliGetContext()->missionId = k.mission;
        const unsigned summary =
            Create("Summary", TemplatesSummaryProc, {10, 10, 330, 200}, 0, nullptr, m_game, 903);
        ASSERT_NE(0u, summary);
        AccountTemplateDataSkill record = Build();
        record.skill[3] = 0;
        FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_SKILL, (uintptr_t)&record, 0);
        const unsigned skills = FrameGetChild(summary, TEMPLATES_SUMMARY_CHILD_SKILLS);
        ASSERT_NE(0u, skills);
        const unsigned icon = FrameGetChild(skills, 3);
        ASSERT_NE(0u, icon);
        s_tplIconSkill = 0xFFFFFFFFu;
        FramePushClass(icon, TplIconRecorder, 0);
        record.skill[3] = TEMPLATES_SKILL_SEALED_STORED;
        FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_SKILL, (uintptr_t)&record, 0);
        EXPECT_EQ(k.shown, s_tplIconSkill) << "mission " << k.mission;
        FrameDestroy(summary);
    }
}
