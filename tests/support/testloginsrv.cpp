#include "support/testloginsrv.h"

#include <winsock2.h>
#include <windows.h>

#include <string.h>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgutil.h"
#include "support/tcppeer.h"
#include "support/testrsakey.h"
#include "support/testsupport.h"

const uint8_t kTestServerSecret[64] = {
    0x20, 0x57, 0xd5, 0x40, 0x75, 0x34, 0x9d, 0xd9, 0x6c, 0xc7, 0x83, 0xff,
    0xb0, 0x08, 0x37, 0x0e, 0x4c, 0x72, 0xb7, 0xb9, 0x9d, 0xde, 0x8c, 0x54,
    0x36, 0x99, 0xdb, 0x40, 0xb2, 0xe4, 0x9f, 0x96, 0xdf, 0x54, 0x19, 0x2f,
    0x60, 0xdc, 0xdc, 0x8f, 0x9b, 0xa4, 0x2e, 0x22, 0xb9, 0x2b, 0x47, 0x25,
    0xbb, 0x39, 0x8f, 0xfa, 0x05, 0x2d, 0x42, 0x01, 0x6e, 0xf9, 0x07, 0xa3,
    0x73, 0xa3, 0xbf, 0x07,
};

namespace {

const unsigned kConnectRecordBytes = 16;
const uint8_t kServerSeed[20] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10};

}  // namespace

// ---- Records ---------------------------------------------------------------------

TestRecord& TestRecord::U32(uint32_t value) {
    return Blob(4, &value);
}

TestRecord& TestRecord::U64(uint64_t value) {
    return Blob(8, &value);
}

TestRecord& TestRecord::Text(unsigned chars, const wchar_t* text) {
    std::vector<wchar_t> field(chars, 0);
    for (unsigned i = 0; text && text[i] && i + 1 < chars; ++i)
        field[i] = text[i];
    return Blob(chars * 2, field.data());
}

TestRecord& TestRecord::Blob(unsigned n, const void* data) {
    const uint8_t* p = (const uint8_t*)data;
    for (unsigned i = 0; i < n; ++i)
        bytes.push_back(p ? p[i] : 0);
    return *this;
}

TestRecord& TestRecord::Var(unsigned count, unsigned maxBytes, const void* data, unsigned elementBytes) {
    U32(count);
    std::vector<uint8_t> room(maxBytes, 0);
    unsigned n = count * elementBytes;
    if (data && n)
        memcpy(room.data(), data, n < maxBytes ? n : maxBytes);
    return Blob(maxBytes, room.data());
}

// ---- Server --------------------------------------------------------------------------

struct TestLoginServer::Impl {
    TestMsgServerCore* core = nullptr;
    std::mutex lock;
    std::map<unsigned, Rule> rules;
    std::string paymentBlock;               // under lock
};

TestLoginServer::TestLoginServer() : m_impl(new Impl), m_port(0) {
    Impl* impl = m_impl;
    TestMsgServerCore::Config config = {MSG_PROTOCOL_LOGIN, kConnectRecordBytes, sizeof(kServerSeed), kServerSeed};
    m_impl->core = new TestMsgServerCore(config, [this, impl](const TestLoginMsg& msg) {
        Rule rule;
        {
            std::lock_guard<std::mutex> guard(impl->lock);
            auto it = impl->rules.find(msg.id);
            if (it != impl->rules.end())
                rule = it->second;
        }
        if (rule)
            rule(*this, msg);
    });
    m_port = m_impl->core->Port();
}

TestLoginServer::~TestLoginServer() {
    delete m_impl->core;        // stops the server thread first
    delete m_impl;
}

std::wstring TestLoginServer::Address() const {
    return L"127.0.0.1:" + std::to_wstring(m_port);
}

void TestLoginServer::On(unsigned msgId, Rule rule) {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->rules[msgId] = rule;
}

void TestLoginServer::ScriptWelcome(uint32_t challenge, uint32_t status) {
    On(2, [challenge, status](TestLoginServer& server, const TestLoginMsg&) {
        server.SendWords({1, challenge, status, 0, 0});
    });
}

// ---- Shop ----------------------------------------------------------------------------

std::vector<TestShopItem> TestShopCatalogue(unsigned count) {
    std::vector<TestShopItem> items(count);
    for (unsigned i = 0; i < count; ++i) {
        items[i].code = i + 1;
        for (unsigned c = 0; c < 4; ++c) {
            items[i].table1[c] = (float)i + 0.1f + c / 100.0f;
            items[i].table2[c] = (float)i + 0.2f + c / 100.0f;
            items[i].table3[c] = (float)i + 0.3f + c / 100.0f;
        }
    }
    return items;
}

void TestLoginServer::ScriptShop(const TestShopScript& script) {
    auto answer = [](TestLoginServer& s, uint32_t t, uint32_t error) { s.Send(TestRecord(3).U32(t).U32(error)); };
    On(29, [script, answer](TestLoginServer& s, const TestLoginMsg& m) { answer(s, m.U32(4), script.openError); });
    Rule catalogue = [script, answer](TestLoginServer& s, const TestLoginMsg& m) {
        const uint32_t t = m.U32(4);
        if (script.catalogueError) {
            answer(s, t, script.catalogueError);
            return;
        }
        for (const TestShopItem& item : script.items) {
            // The vectors travel as tables 1, 3, 2.
            s.Send(TestRecord(35).U32(t).U32(item.code).Blob(16, item.table1).Blob(16, item.table3)
                       .Blob(16, item.table2).Text(16, L"item"));
        }
        s.Send(TestRecord(29).U32(t).U32(script.discount).U32(script.currency));
    };
    On(39, catalogue);
    On(48, catalogue);
    Rule account = [script, answer](TestLoginServer& s, const TestLoginMsg& m) {
        s.Send(TestRecord(28).U32(m.U32(4)).U32(script.accountValue));
        answer(s, m.U32(4), script.accountError);
    };
    On(31, account);
    On(36, account);
    Rule purchase = [script, answer](TestLoginServer& s, const TestLoginMsg& m) {
        const uint32_t t = m.U32(4);
        TestRecord figures(30);
        figures.U32(t).U32(script.purchaseWord).U32(script.orderNumber).U32(script.purchaseCurrency);
        for (float f : script.amounts)
            figures.Blob(4, &f);
        s.Send(figures);
        answer(s, t, script.purchaseError);
    };
    On(54, [purchase](TestLoginServer& s, const TestLoginMsg& m) {
        // {54, transaction, five values, the 256-byte block, texts...}
        const unsigned blockOffset = 4 * 7;
        std::string block = m.data.size() >= blockOffset + 256 ? TestRsaOaepDecrypt(m.At(blockOffset)) : "<invalid>";
        {
            std::lock_guard<std::mutex> guard(s.m_impl->lock);
            s.m_impl->paymentBlock.swap(block);
        }
        purchase(s, m);
    });
    On(43, [script, answer](TestLoginServer& s, const TestLoginMsg& m) {
        const uint32_t t = m.U32(4);
        TestRecord figures(30);
        figures.U32(t).U32(0).U32(0).U32(script.currency);
        for (float f : script.amounts)
            figures.Blob(4, &f);
        s.Send(figures);
        const unsigned count = (unsigned)script.optionKinds.size();
        std::vector<uint32_t> values(script.optionValues);
        values.resize(count, 0xFFFFFFFFu);
        s.Send(TestRecord(31).U32(t).Var(count, 64, values.data(), 4).Var(count, 64, script.optionKinds.data(), 4));
        answer(s, t, script.totalsError);
    });
    On(51, purchase);
    On(45, [script, answer](TestLoginServer& s, const TestLoginMsg& m) { answer(s, m.U32(4), script.closeError); });
    // Phone payment details.
    On(52, [script, answer](TestLoginServer& s, const TestLoginMsg& m) {
        const uint32_t t = m.U32(4);
        s.Send(TestRecord(36).U32(t).U32(script.phoneCurrency).Blob(4, &script.phoneAmount)
                   .Text(4, script.phoneCountry.c_str()).Text(20, script.phoneTextA.c_str())
                   .Text(16, script.phoneTextB.c_str()));
        answer(s, t, script.phoneError);
    });
}

void TestLoginServer::ScriptAccountAnswer(unsigned msgId, uint32_t error, const wchar_t* text) {
    const std::wstring answerText = text ? text : L"";
    const bool withText = text != nullptr;
    On(msgId, [error, answerText, withText](TestLoginServer& s, const TestLoginMsg& m) {
        const uint32_t t = m.U32(4);
        if (withText)
            s.Send(TestRecord(4).U32(t).Text(2048, answerText.c_str()));
        s.Send(TestRecord(3).U32(t).U32(error));
    });
}

void TestLoginServer::SetRefusal(uint32_t code) {
    m_impl->core->SetRefusal(code);
}

void TestLoginServer::SetCloseOnAccept(bool close) {
    m_impl->core->SetCloseOnAccept(close);
}

void TestLoginServer::Send(const std::vector<uint8_t>& record) {
    m_impl->core->Send(record);
}

void TestLoginServer::SendWords(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> record(words.size() * 4);
    memcpy(record.data(), words.data(), record.size());
    Send(record);
}

void TestLoginServer::SendRaw(const std::vector<uint8_t>& plain) {
    m_impl->core->SendRaw(plain);
}

void TestLoginServer::CloseConnection() {
    m_impl->core->CloseConnection();
}

void TestLoginServer::SendCutAndClose(const TestRecord& record, unsigned wireBytes) {
    m_impl->core->SendCutAndClose(record.bytes, wireBytes);
}

std::string TestLoginServer::LastPaymentBlock() const {
    std::lock_guard<std::mutex> guard(m_impl->lock);
    return m_impl->paymentBlock;
}

std::vector<TestLoginMsg> TestLoginServer::Messages() const {
    return m_impl->core->Messages();
}

unsigned TestLoginServer::Count(unsigned msgId) const {
    return m_impl->core->Count(msgId);
}

TestLoginMsg TestLoginServer::Last(unsigned msgId) const {
    return m_impl->core->Last(msgId);
}

unsigned TestLoginServer::Accepted() const {
    return m_impl->core->Accepted();
}

unsigned TestLoginServer::Encrypted() const {
    return m_impl->core->Encrypted();
}

void TestLoginServer::ClearMessages() {
    m_impl->core->ClearMessages();
}

// ---- Default archive -------------------------------------------------------------------

struct TestDefaultArchive::Capture {
    AssertCapture capture;
};

TestDefaultArchive::TestDefaultArchive() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"QvLoginArc" + std::to_wstring(GetCurrentProcessId()) + L"_" +
               std::to_wstring(GetTickCount());
    CreateDirectoryW(m_folder.c_str(), nullptr);
    std::wstring path = m_folder + L"\\Qv.dat";
    unsigned error = 0;
    HArchive archive = nullptr;
    {
        // Without an archive format the storage layer refuses with a log line.
        AssertCapture quiet;
        archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    }
    if (archive) {
        FileSetDefaultArchive(archive);
        m_archive = archive;
    } else {
        m_capture = new Capture;
    }
}

TestDefaultArchive::~TestDefaultArchive() {
    if (m_archive)
        HandleClose(m_archive);
    if (m_capture) {
        for (const AssertCapture::Entry& entry : m_capture->capture.entries()) {
            EXPECT_EQ(entry.expression, "archivePtr") << entry.path << ":" << entry.line;
        }
        delete m_capture;
    }
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((m_folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((m_folder + L"\\" + data.cFileName).c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(m_folder.c_str());
}
