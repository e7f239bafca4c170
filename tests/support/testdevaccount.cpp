// The development account's servers (see testdevaccount.h).  The portal
// server reads one request per connection, with a deadline, refuses any
// length past its limits, and wipes the typed password as soon as it is
// digested.
#include "support/testdevaccount.h"

#include <winsock2.h>
#include <windows.h>
#include <ntsecapi.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/compress/cmpapi.h"
#include "base/crypt/cptapi.h"
#include "base/rtl/file.h"
#include "net/gamelib/gcauth.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/consteula.h"
#include "support/testcharsummary.h"
#include "support/testloginsrv.h"

const wchar_t kTestDevAccountName[] = L"developer@example.com";
const wchar_t kTestDevDefaultPassword[] = L"halcyra-dev";
const wchar_t kTestDevMessageOfTheDay[] =
    L"[Welcome]\r\n"
    L"header=Welcome to the development realm\r\n"
    L"text=The login server and the portal of this realm run on your own machine.\r\n"
    L"[Account]\r\n"
    L"header=The development account\r\n"
    L"text=Log in as developer@example.com with the password of QV_DEV_PASSWORD.\r\n";

namespace {

struct DevCharacterState {
    std::wstring name;
    std::vector<uint8_t> summary;
    uint32_t playStatus = 0;
    uint8_t id[16] = {};
};

// What the login server's answers change: the list, the renames left.
struct DevServerState {
    std::mutex lock;
    std::vector<DevCharacterState> characters;
    uint32_t renamesLeft = 0;
};

uint32_t DevFeature(const TestDevAccount& account, unsigned id) {
    for (const auto& f : account.features)
        if (f.first == id)
            return f.second;
    return 0;
}

std::vector<uint16_t> DevFeatureWords(const TestDevAccount& account) {
    std::vector<uint16_t> words;
    for (const auto& f : account.features) {
        words.push_back(f.first);
        words.push_back(f.second);
    }
    if (words.empty())
        words = {0, 0};
    return words;
}

uint32_t DevError(const TestDevAccount& account, unsigned msgId) {
    auto found = account.errors.find(msgId);
    return found == account.errors.end() ? 0 : found->second;
}

// The first word of the game server's socket address.
uint32_t DevGameAddressWord(const TestDevAccount& account) {
    return 2u | (uint32_t)htons(account.gamePort) << 16;
}

// The list as the roster keeps it (the caller holds the state's lock).
void DevStoreRoster(const TestDevAccount& copy, const DevServerState* state) {
    if (!copy.roster)
        return;
    std::vector<TestDevRosterEntry> entries;
    for (const DevCharacterState& c : state->characters) {
        TestDevRosterEntry e;
        e.index = c.id[1] | (unsigned)c.id[2] << 8;
        e.name = c.name;
        entries.push_back(e);
    }
    copy.roster->Store(entries);
}

DevCharacterState* DevFind(DevServerState* state, const std::wstring& name) {
    for (DevCharacterState& c : state->characters)
        if (c.name == name)
            return &c;
    return nullptr;
}

// The character requests after the login.  Every request ends with the
// result message 3 {transaction, error}.
void DevServeRequests(TestLoginServer* login, const TestDevAccount& copy, std::shared_ptr<DevServerState> state) {
    // Delete.
    login->On(7, [copy, state](TestLoginServer& s, const TestLoginMsg& m) {
        uint32_t error = DevError(copy, 7);
        std::lock_guard<std::mutex> hold(state->lock);
        const std::wstring name = m.Text(8);
        if (!error) {
            auto& list = state->characters;
            auto it = std::find_if(list.begin(), list.end(), [&](const DevCharacterState& c) { return c.name == name; });
            if (it == list.end())
                error = TEST_DEV_LOGIN_ERROR_BAD_TOKEN;
            else
                list.erase(it);
            if (!error)
                DevStoreRoster(copy, state.get());
        }
        s.SendWords({3, m.U32(4), error});
    });
    // The character's summary, which the client reports when it leaves a
    // game, and the account's preference block (33: its size, then 32: its
    // pieces of at most GC_AUTH_DATA_PIECE_BYTES), which it uploads when a
    // preference changes: acknowledged, the block once its last piece came
    // (the list keeps its own figures, the next login its own preferences).
    // Unanswered, the client's later requests would wait behind them.
    login->On(9, [copy](TestLoginServer& s, const TestLoginMsg& m) { s.SendWords({3, m.U32(4), DevError(copy, 9)}); });
    auto pieces = std::make_shared<std::map<uint32_t, uint32_t>>();     // transaction: pieces to come
    login->On(33, [pieces](TestLoginServer&, const TestLoginMsg& m) {
        const uint32_t total = m.U32(8);
        (*pieces)[m.U32(4)] = total ? (total + GC_AUTH_DATA_PIECE_BYTES - 1) / GC_AUTH_DATA_PIECE_BYTES : 1;
    });
    login->On(32, [pieces, copy](TestLoginServer& s, const TestLoginMsg& m) {
        auto left = pieces->find(m.U32(4));
        if (left == pieces->end() || --left->second)
            return;
        pieces->erase(left);
        s.SendWords({3, m.U32(4), DevError(copy, 33)});
    });
    // Play: the account's data for the character, then its game server.
    login->On(10, [copy, state](TestLoginServer& s, const TestLoginMsg& m) {
        const uint32_t t = m.U32(4);
        const uint32_t error = DevError(copy, 10);
        if (error) {
            s.SendWords({3, t, error});
            return;
        }
        uint8_t id[16] = {};
        {
            // A name the list does not hold is a character that the
            // creation's game server made (the development servers share
            // no store): it joins the list with the next id, as the game
            // server numbers it, and the next login lists it.
            std::lock_guard<std::mutex> hold(state->lock);
            DevCharacterState* c = DevFind(state.get(), m.Text(8));
            if (!c && !m.Text(8).empty()) {
                DevCharacterState made;
                made.name = m.Text(8);
                TestDevCharacterId((unsigned)state->characters.size(), made.id);
                state->characters.push_back(made);
                c = &state->characters.back();
                DevStoreRoster(copy, state.get());
            }
            if (c)
                memcpy(id, c->id, 16);
        }
        const uint32_t flagsA[2] = {(uint32_t)copy.flagsA, (uint32_t)(copy.flagsA >> 32)};
        const uint32_t flagsB[2] = {(uint32_t)copy.flagsB, (uint32_t)(copy.flagsB >> 32)};
        const uint8_t key[16] = {0xD0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        s.Send(TestRecord(17).U32(t).U32(copy.territory).U32(0).Blob(8, flagsA).Blob(8, flagsB).Blob(16, key)
                   .Blob(16, id).U32(0).Var(0, GC_FEATURE_LIST_BYTES, nullptr).U32(0).U32(0));
        if (copy.gamePort)
            s.SendWords({8, t, 0, DevGameAddressWord(copy), (uint32_t)htonl(copy.gameHost), 0, 0, 0, 0, 0});
        else
            s.SendWords({8, t, 0, 0x0100007F, 0, 0, 0, 0, 0, 0});
    });
    // A game server for the character: its address (a socket address:
    // family 2 and the port in network order, then its host) and the
    // mission, with a join value of 1.
    // A request of the creation's game type (41 with type 11, when the
    // play-style page's Next asks for a creation) gets that type as its
    // join value: the game server then serves a creation, not a map.
    if (copy.gamePort) {
        auto gameServer = [copy](TestLoginServer& s, const TestLoginMsg& m) {
            const uint32_t join = m.id == 41 && m.U32(8) == TEST_DEV_JOIN_CREATE ? (uint32_t)TEST_DEV_JOIN_CREATE : 1u;
            s.SendWords({9, m.U32(4), join, copy.gameMission, DevGameAddressWord(copy),
                         (uint32_t)htonl(copy.gameHost), 0, 0, 0, 0, 0});
        };
        login->On(41, gameServer);
        login->On(37, gameServer);
    }
    // Rename and paid rename.
    auto rename = [copy, state](TestLoginServer& s, const TestLoginMsg& m, bool paid) {
        uint32_t error = DevError(copy, paid ? 55 : 42);
        std::lock_guard<std::mutex> hold(state->lock);
        const std::wstring oldName = m.Text(8), newName = m.Text(48);
        DevCharacterState* c = DevFind(state.get(), oldName);
        if (!error && (!c || DevFind(state.get(), newName) || (paid && !state->renamesLeft)))
            error = TEST_DEV_ERROR_NAME_TAKEN;
        if (!error) {
            c->name = newName;
            c->playStatus = 0;
            if (paid)
                --state->renamesLeft;
            DevStoreRoster(copy, state.get());
        }
        s.SendWords({3, m.U32(4), error});
    };
    login->On(42, [rename](TestLoginServer& s, const TestLoginMsg& m) { rename(s, m, false); });
    login->On(55, [rename](TestLoginServer& s, const TestLoginMsg& m) { rename(s, m, true); });
    // The account offer.
    login->On(53, [copy](TestLoginServer& s, const TestLoginMsg& m) {
        const uint32_t error = DevError(copy, 53);
        if (!error)
            s.SendWords({38, m.U32(4), copy.offerValue});
        s.SendWords({3, m.U32(4), error});
    });
}

void Wipe(void* data, size_t bytes) {
    SecureZeroMemory(data, bytes);
}

void Digest(const uint8_t salt[16], const wchar_t* password, uint8_t out[32]) {
    const size_t chars = password ? wcslen(password) : 0;
    std::vector<uint8_t> input(16 + chars * 2);
    memcpy(input.data(), salt, 16);
    if (chars)
        memcpy(input.data() + 16, password, chars * 2);
    CryptHash(CRYPT_ALG_SHA256, out, (unsigned)input.size(), input.data());
    Wipe(input.data(), input.size());
}

// Reads exactly bytes, within the deadline.
bool ReadAll(SOCKET s, void* data, size_t bytes, DWORD deadline) {
    uint8_t* at = (uint8_t*)data;
    while (bytes) {
        const LONG left = (LONG)(deadline - GetTickCount());
        if (left <= 0)
            return false;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        timeval tv = {left / 1000, (left % 1000) * 1000};
        if (select(0, &set, nullptr, nullptr, &tv) <= 0)
            return false;
        const int got = recv(s, (char*)at, (int)bytes, 0);
        if (got <= 0)
            return false;
        at += got;
        bytes -= (size_t)got;
    }
    return true;
}

bool ReadText(SOCKET s, std::vector<wchar_t>* text, DWORD deadline) {
    uint32_t chars = 0;
    if (!ReadAll(s, &chars, 4, deadline) || chars > TEST_PORTAL_TEXT_MAX)
        return false;
    text->assign(chars + 1, 0);
    return !chars || ReadAll(s, text->data(), chars * 2, deadline);
}

void PutU32(std::vector<uint8_t>* out, uint32_t value) {
    out->insert(out->end(), (const uint8_t*)&value, (const uint8_t*)&value + 4);
}

}  // namespace

void TestDevAccountSetPassword(TestDevAccount* account, const wchar_t* password) {
    if (!RtlGenRandom(account->salt, sizeof(account->salt))) {
        // No system random source: a salt from the clock still differs per run.
        const DWORD tick = GetTickCount() ^ GetCurrentProcessId();
        memcpy(account->salt, &tick, sizeof(tick));
    }
    Digest(account->salt, password, account->digest);
}

bool TestDevAccountCheck(const TestDevAccount& account, const wchar_t* name, const wchar_t* password) {
    if (!name || _wcsicmp(name, account.account.c_str()) || !password || !password[0])
        return false;
    uint8_t digest[32];
    Digest(account.salt, password, digest);
    uint8_t diff = 0;
    for (unsigned i = 0; i < 32; ++i)
        diff |= (uint8_t)(digest[i] ^ account.digest[i]);
    return diff == 0;
}

// ---- the portal server ----

struct TestPortalServer::Impl {
    TestDevAccount account;
    SOCKET listener = INVALID_SOCKET;
    std::thread thread;
    std::atomic<bool> stop{false};
    mutable std::mutex lock;
    std::vector<std::vector<uint8_t>> tokens;
    unsigned refused = 0, accepted = 0;
    uint32_t nextToken = 1;

    void Serve(SOCKET peer) {
        const DWORD deadline = GetTickCount() + 5000;
        uint32_t magic = 0;
        std::vector<wchar_t> name, password;
        const bool read = ReadAll(peer, &magic, 4, deadline) && magic == TEST_PORTAL_MAGIC &&
                          ReadText(peer, &name, deadline) && ReadText(peer, &password, deadline);
        const bool ok = read && TestDevAccountCheck(account, name.data(), password.data());
        if (!password.empty())
            Wipe(password.data(), password.size() * sizeof(wchar_t));
        if (!read)
            return;
        std::vector<uint8_t> answer;
        PutU32(&answer, ok ? 0u : (uint32_t)TEST_PORTAL_STATUS_REFUSED);
        PutU32(&answer, ok ? (uint32_t)account.gameAccounts.size() : 0);
        if (ok)
            for (const std::wstring& game : account.gameAccounts) {
                PutU32(&answer, (uint32_t)game.size());
                answer.insert(answer.end(), (const uint8_t*)game.data(),
                              (const uint8_t*)(game.data() + game.size()));
            }
        uint8_t token[16] = {};
        {
            std::lock_guard<std::mutex> guard(lock);
            if (ok) {
                ++accepted;
                // Unpredictable enough for a loopback development server.
                RtlGenRandom(token, sizeof(token));
                memcpy(token, &nextToken, 4);
                ++nextToken;
                tokens.push_back(std::vector<uint8_t>(token, token + 16));
            } else {
                ++refused;
            }
        }
        answer.insert(answer.end(), token, token + 16);
        send(peer, (const char*)answer.data(), (int)answer.size(), 0);
    }

    void Run() {
        while (!stop) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(listener, &set);
            timeval tv = {0, 100000};
            if (select(0, &set, nullptr, nullptr, &tv) <= 0)
                continue;
            SOCKET peer = accept(listener, nullptr, nullptr);
            if (peer == INVALID_SOCKET)
                continue;
            Serve(peer);
            shutdown(peer, SD_BOTH);
            closesocket(peer);
        }
    }
};

TestPortalServer::TestPortalServer(const TestDevAccount& account) : m_impl(new Impl), m_port(0) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    m_impl->account = account;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);      // loopback only: nothing else can reach it
    int len = sizeof(addr);
    if (s == INVALID_SOCKET || bind(s, (sockaddr*)&addr, sizeof(addr)) || listen(s, 8) ||
        getsockname(s, (sockaddr*)&addr, &len)) {
        if (s != INVALID_SOCKET)
            closesocket(s);
        return;
    }
    m_impl->listener = s;
    m_port = ntohs(addr.sin_port);
    m_impl->thread = std::thread([this] { m_impl->Run(); });
}

TestPortalServer::~TestPortalServer() {
    m_impl->stop = true;
    if (m_impl->thread.joinable())
        m_impl->thread.join();
    if (m_impl->listener != INVALID_SOCKET)
        closesocket(m_impl->listener);
    delete m_impl;
    WSACleanup();
}

std::wstring TestPortalServer::Address() const {
    return L"127.0.0.1:" + std::to_wstring(m_port);
}

bool TestPortalServer::TakeToken(const uint8_t token[16]) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    for (size_t i = 0; i < m_impl->tokens.size(); ++i)
        if (!memcmp(m_impl->tokens[i].data(), token, 16)) {
            m_impl->tokens.erase(m_impl->tokens.begin() + i);
            return true;
        }
    return false;
}

unsigned TestPortalServer::Refused() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->refused;
}

unsigned TestPortalServer::Accepted() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->accepted;
}

// ---- the login server's answers ----

namespace {

// The login server's data-file transfer: {size, CRC-32, compressed bytes}
// in pieces of at most 4096 bytes, then an empty piece.  The file is a
// profile text: UTF-16 behind its byte-order mark.
std::vector<uint8_t> DataFileTransfer(const std::wstring& profile, uint32_t* crc) {
    const std::wstring text = L"\xFEFF" + profile;
    const uint8_t* bytes = (const uint8_t*)text.data();
    const uint32_t size = (uint32_t)(text.size() * sizeof(wchar_t));
    *crc = Crc32(0, bytes, size);
    std::vector<uint8_t> out(8 + size);
    unsigned packed = size;
    CmpCompress(out.data() + 8, &packed, bytes, size, nullptr, 0, 0);
    memcpy(out.data(), &size, 4);
    memcpy(out.data() + 4, crc, 4);
    out.resize(8 + packed);
    return out;
}

}  // namespace

void TestDevAccountServe(TestLoginServer* login, TestPortalServer* portal, const TestDevAccount& account) {
    login->ScriptWelcome(0x1234567, account.territory);
    if (!account.messageOfTheDay.empty()) {
        uint32_t crc = 0;
        const std::vector<uint8_t> transfer = DataFileTransfer(account.messageOfTheDay, &crc);
        login->On(35, [transfer, crc](TestLoginServer& s, const TestLoginMsg& m) {
            if (m.U32(4) == crc)
                return;
            for (size_t at = 0; at < transfer.size(); at += 4096) {
                const unsigned n = (unsigned)std::min<size_t>(4096, transfer.size() - at);
                s.Send(TestRecord(23).Var(n, 4096, transfer.data() + at));
            }
            s.Send(TestRecord(23).Var(0, 4096, nullptr));
        });
    }
    // The agreement of the home territory counts as accepted (a territory
    // past the agreements has none).
    const ConstEula* eula = account.territory < CONST_EULA_TERRITORIES ? ConstEulaGet(account.territory) : nullptr;
    const uint32_t accepted = eula ? eula->value : 0;
    const TestDevAccount copy = account;
    std::shared_ptr<DevServerState> state = std::make_shared<DevServerState>();
    for (const TestDevCharacter& c : account.characters) {
        DevCharacterState entry;
        entry.name = c.name;
        entry.summary = c.summary;
        if (entry.summary.size() > 64)
            entry.summary.resize(64);
        entry.playStatus = c.playStatus;
        TestDevCharacterId((unsigned)state->characters.size(), entry.id);
        state->characters.push_back(entry);
    }
    state->renamesLeft = DevFeature(account, 89) > account.renamesUsed ? DevFeature(account, 89) - account.renamesUsed
                                                                       : 0;
    DevStoreRoster(copy, state.get());
    DevServeRequests(login, copy, state);
    login->On(56, [portal, copy, accepted, state](TestLoginServer& s, const TestLoginMsg& m) {
        const uint32_t t = m.U32(4);
        const uint8_t* token = m.data.size() >= 40 ? m.At(24) : nullptr;
        if (!token || !portal->TakeToken(token)) {
            s.Send(TestRecord(27).U32(t).U32(0).U32(0).U32(TEST_DEV_LOGIN_ERROR_BAD_TOKEN));
            return;
        }
        const uint32_t flagsA[2] = {(uint32_t)copy.flagsA, (uint32_t)(copy.flagsA >> 32)};
        const uint32_t flagsB[2] = {(uint32_t)copy.flagsB, (uint32_t)(copy.flagsB >> 32)};
        const uint8_t key[16] = {0xD0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        uint8_t firstId[16];
        TestDevCharacterId(0, firstId);
        const std::vector<uint16_t> features = DevFeatureWords(copy);
        s.Send(TestRecord(17).U32(t).U32(copy.territory).U32(0).Blob(8, flagsA).Blob(8, flagsB).Blob(16, key)
                   .Blob(16, firstId).U32(1)
                   .Var((unsigned)(features.size() * 2), GC_FEATURE_LIST_BYTES, features.data())
                   .U32(accepted).U32(copy.renamesUsed));
        std::lock_guard<std::mutex> hold(state->lock);
        for (const DevCharacterState& c : state->characters)
            s.Send(TestRecord(7).U32(t).Blob(16, c.id).U32(c.playStatus).Text(20, c.name.c_str())
                       .Var((unsigned)c.summary.size(), 64, c.summary.data()));
        s.Send(TestRecord(22).U32(t).Var(0, GC_AUTH_DATA_BYTES, nullptr));
        // Message 20: the e-mail validation status (client event 15), 0: valid.
        s.Send(TestRecord(20).U32(t).U32(0));
        s.Send(TestRecord(27).U32(t).U32(0).U32(0).U32(0));
    });
}

std::vector<TestDevCharacter> TestDevDefaultCharacters() {
    // Aria Vell: a woman of profession 5 standing on map 1 with two pieces,
    // level 12; Brannoc: a man of profession 2, level 20, with a secondary
    // profession.  Health and energy as a character of that level and
    // profession has them.
    TestCharSummary aria;
    aria.appearance = TestCharAppearance(5, 1, 0, 2, 3, 4, 6, 2);
    aria.level = 12;
    aria.mapId = 1;
    aria.items = {{1, 2, 0}, {2, 3, 0}};
    TestCharSummary brannoc;
    brannoc.appearance = TestCharAppearance(2, 0, 0, 1, 1, 2, 8, 3);
    brannoc.level = 20;
    brannoc.profSecondary = 4;
    brannoc.chapter = 2;
    struct {
        const wchar_t* name;
        const TestCharSummary& summary;
        uint32_t health, energy;
    } const table[] = {{L"Aria Vell", aria, 340, 30}, {L"Brannoc", brannoc, 480, 25}};
    std::vector<TestDevCharacter> list;
    for (const auto& t : table) {
        TestDevCharacter c(t.name, TestCharSummaryPack(t.summary));
        c.appearance = t.summary.appearance;
        c.level = t.summary.level;
        c.health = t.health;
        c.energy = t.energy;
        list.push_back(c);
    }
    return list;
}

namespace {

const char kDevRosterHeader[] = "QvDevRoster 1\n";
const size_t DEV_ROSTER_FILE_MAX = 64 * 1024;
const unsigned DEV_ROSTER_NAME_MAX = 19;    // a character name's characters

std::string DevUtf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &out[0], n, nullptr, nullptr);
    return out;
}

// One line of the file after the header: false when it is not "index<TAB>name".
bool DevRosterLine(const std::string& line, TestDevRosterEntry* entry) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || !tab || tab > 5 || tab + 1 >= line.size())
        return false;
    unsigned index = 0;
    for (size_t i = 0; i < tab; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
        index = index * 10 + (unsigned)(line[i] - '0');
    }
    if (index > 0xFFFF)
        return false;
    const char* name = line.data() + tab + 1;
    const int bytes = (int)(line.size() - tab - 1);
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, bytes, nullptr, 0);
    if (n <= 0 || (unsigned)n > DEV_ROSTER_NAME_MAX)
        return false;
    std::wstring text((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, bytes, &text[0], n);
    for (wchar_t ch : text)
        if (ch < 0x20 || ch == 0x7F)
            return false;
    entry->index = index;
    entry->name = text;
    return true;
}

}  // namespace

bool TestDevRosterWrite(const std::wstring& file, const std::vector<TestDevRosterEntry>& entries) {
    std::string text = kDevRosterHeader;
    for (const TestDevRosterEntry& e : entries)
        text += std::to_string(e.index) + "\t" + DevUtf8(e.name) + "\n";
    const std::wstring temporary = file + L".tmp";
    FILE* f = _wfopen(temporary.c_str(), L"wb");
    if (!f) {
        fprintf(stderr, "TestDevRoster: %ls cannot be written\n", temporary.c_str());
        return false;
    }
    const bool written = fwrite(text.data(), 1, text.size(), f) == text.size() && !fflush(f);
    const bool closed = !fclose(f);
    if (!written || !closed ||
        !MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        fprintf(stderr, "TestDevRoster: %ls was not written\n", file.c_str());
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

bool TestDevRosterRead(const std::wstring& file, std::vector<TestDevRosterEntry>* entries) {
    entries->clear();
    FILE* f = _wfopen(file.c_str(), L"rb");
    if (!f)
        return false;
    std::string text(DEV_ROSTER_FILE_MAX + 1, '\0');
    text.resize(fread(&text[0], 1, text.size(), f));
    fclose(f);
    const size_t header = sizeof(kDevRosterHeader) - 1;
    bool sound = text.size() <= DEV_ROSTER_FILE_MAX && !text.compare(0, header, kDevRosterHeader) &&
                 (text.size() == header || text.back() == '\n');
    std::vector<TestDevRosterEntry> read;
    for (size_t at = header; sound && at < text.size();) {
        const size_t end = text.find('\n', at);
        TestDevRosterEntry e;
        sound = DevRosterLine(text.substr(at, end - at), &e);
        read.push_back(e);
        at = end + 1;
    }
    if (!sound) {
        fprintf(stderr, "TestDevRoster: %ls is damaged: its names are not used\n", file.c_str());
        return false;
    }
    *entries = read;
    return true;
}

void TestDevRoster::Store(const std::vector<TestDevRosterEntry>& entries) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries = entries;
    if (!m_file.empty())
        TestDevRosterWrite(m_file, entries);
}

bool TestDevRoster::Name(unsigned index, std::wstring* name) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_file.empty() && !TestDevRosterRead(m_file, &m_entries))
        m_entries.clear();
    for (const TestDevRosterEntry& e : m_entries)
        if (e.index == index) {
            *name = e.name;
            return true;
        }
    return false;
}

void TestDevCharacterId(unsigned index, uint8_t id[16]) {
    memset(id, 0, 16);
    id[0] = 0xC1;
    id[1] = (uint8_t)index;
    id[2] = (uint8_t)(index >> 8);
}

std::vector<std::pair<uint16_t, uint16_t>> TestDevAccountFeatures() {
    return {{1, 1}, {89, 1}};
}

void TestDevAccountSendFeatures(TestLoginServer* login, const TestDevAccount& account) {
    const uint32_t flagsA[2] = {(uint32_t)account.flagsA, (uint32_t)(account.flagsA >> 32)};
    const uint32_t flagsB[2] = {(uint32_t)account.flagsB, (uint32_t)(account.flagsB >> 32)};
    const std::vector<uint16_t> features = DevFeatureWords(account);
    login->Send(TestRecord(24).U32(0).Blob(8, flagsA).Blob(8, flagsB)
                    .Var((unsigned)(features.size() * 2), GC_FEATURE_LIST_BYTES, features.data()));
}
