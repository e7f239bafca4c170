// A login server for tests, on the message-server core (testmsgsrv.h):
// listens on 127.0.0.1 (a port the system chooses), runs the server side of
// the key exchange and stream cipher through the message layer's server
// role, and speaks the login protocol with the client's own message tables
// (read, at the first connection, from the channel that the client's
// GcAuthInit registered).
//
// The server runs on a thread of its own.  Tests script it: rules that
// answer a client message, records to send, closing, refusing.  Everything
// the client sent is recorded as unpacked messages.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "support/testmsgsrv.h"

// The server's private exponent b of the program's key block (B = 2^b mod p).
extern const uint8_t kTestServerSecret[64];

// Builds an unpacked record field by field.
class TestRecord {
public:
    explicit TestRecord(unsigned id) { U32(id); }
    TestRecord& U32(uint32_t value);
    TestRecord& U64(uint64_t value);
    // A text field of chars characters (terminator included).
    TestRecord& Text(unsigned chars, const wchar_t* text);
    TestRecord& Blob(unsigned bytes, const void* data);
    // A count field and its variable part with room for maxBytes.
    TestRecord& Var(unsigned count, unsigned maxBytes, const void* data, unsigned elementBytes = 1);
    std::vector<uint8_t> bytes;
};

// One catalogue entry of the shop: the product code and its three price
// vectors by currency (tables 1, 2 and 3 of the store).
struct TestShopItem {
    uint32_t code;
    float table1[4], table2[4], table3[4];
};

// Scripted answers to every shop request (see TestLoginServer::ScriptShop).
// Each answer ends with message 3 {transaction, error}.
struct TestShopScript {
    uint32_t openError = 0;                 // 29 (store open)
    uint32_t catalogueError = 0;            // 39 and 48 (catalogue)
    uint32_t currency = 1, discount = 0;    // message 29 of the catalogue's end
    std::vector<TestShopItem> items;        // message 35 each (more than 128 ends it with error 10)
    uint32_t accountError = 0;              // 31 (creation) and 36 (sign-in)
    uint32_t accountValue = 0;              // their message 28
    uint32_t purchaseError = 0;             // 54 (card), 51 (phone)
    uint32_t purchaseWord = 0, purchaseCurrency = 1, orderNumber = 0;
    float amounts[5] = {0, 0, 0, 0, 0};     // message 30 (the third is sent as it is)
    // The order's totals (43): message 30 with the amounts above, message
    // 31 with the payment options {kinds, values}, then the end.
    uint32_t totalsError = 0;
    std::vector<uint32_t> optionKinds, optionValues;
    uint32_t closeError = 0;                // 45 (store close)
    // Phone payment details (52): message 36 {currency, amount, country,
    // details text A (20), details text B (16)}, then the end.
    uint32_t phoneError = 0, phoneCurrency = 1;
    float phoneAmount = 0;
    std::wstring phoneCountry = L"GB", phoneTextA = L"0800 555 0100", phoneTextB = L"";
};

// A catalogue of count items: product codes 1.. count, prices that tell
// item and table apart (table t of item i in currency c: i + t / 10 + c / 100).
std::vector<TestShopItem> TestShopCatalogue(unsigned count);

class TestLoginServer {
public:
    typedef std::function<void(TestLoginServer& server, const TestLoginMsg& msg)> Rule;

    TestLoginServer();
    ~TestLoginServer();
    TestLoginServer(const TestLoginServer&) = delete;
    TestLoginServer& operator=(const TestLoginServer&) = delete;

    unsigned Port() const { return m_port; }
    // "127.0.0.1:port", the text of the authsrv setting.
    std::wstring Address() const;

    // Runs rule (on the server's thread) whenever the client sends msgId;
    // a later rule for the same id replaces it.
    void On(unsigned msgId, Rule rule);
    // The usual opening: answer message 2 with the welcome {challenge, status}.
    void ScriptWelcome(uint32_t challenge = 0x1234567, uint32_t status = 0);
    // Answers every shop request by the script; a later call replaces it.
    void ScriptShop(const TestShopScript& script);
    // Answers an account request (message 3 creation, 5 e-mail change, 24
    // password reset, 25 password change) with error: the text first as
    // message 4 when given, then the answer {transaction, error}.  A later
    // call for the same message replaces it.
    void ScriptAccountAnswer(unsigned msgId, uint32_t error, const wchar_t* text = nullptr);
    // Refuse the key exchange of new connections with code (0: accept).
    void SetRefusal(uint32_t code);
    // Close new connections at once after accepting them.
    void SetCloseOnAccept(bool close);

    // Sends an unpacked record (or its words) on the newest connection; may
    // be called from a rule or from the test.
    void Send(const std::vector<uint8_t>& record);
    void Send(const TestRecord& record) { Send(record.bytes); }
    void SendWords(const std::vector<uint32_t>& words);
    // Bytes enciphered as the server's next ones (what no definition of
    // the protocol can encode).
    void SendRaw(const std::vector<uint8_t>& plain);
    // Closes the newest connection.
    void CloseConnection();
    // Sends only the first wireBytes bytes of the record's wire form (after
    // what is queued before it), then closes the newest connection: the
    // connection ends in the middle of a message.
    void SendCutAndClose(const TestRecord& record, unsigned wireBytes);

    // Thread-safe views of what happened.
    std::vector<TestLoginMsg> Messages() const;
    unsigned Count(unsigned msgId) const;
    bool Has(unsigned msgId) const { return Count(msgId) != 0; }
    // The last message with this id (empty id 0xFFFFFFFF when none).
    TestLoginMsg Last(unsigned msgId) const;
    unsigned Accepted() const;
    // Connections whose key exchange ended.
    unsigned Encrypted() const;
    void ClearMessages();
    // The encrypted block of the last payment (54) decrypted with the test
    // key pair: "card number:security code" ("<invalid>" when it does not
    // decrypt; empty before any payment).
    std::string LastPaymentBlock() const;

    struct Impl;                        // the core and the rules

private:
    Impl* m_impl;
    unsigned m_port;
};

// The default data archive for login tests: a fresh archive in a temporary
// folder when the storage layer can make one (available()), else a capture
// of the assertions the file front raises for archive files without a
// default archive ("archivePtr"), which the login service takes as "no
// record"; any other assertion seen meanwhile fails the test.  Construct it
// while no property context is current (before the test's event context).
class TestDefaultArchive {
public:
    TestDefaultArchive();
    ~TestDefaultArchive();
    bool available() const { return m_archive != nullptr; }
    // The archive itself (for a file client that fills it).
    struct HArchive__* handle() const { return (struct HArchive__*)m_archive; }
private:
    struct Capture;
    void* m_archive = nullptr;
    Capture* m_capture = nullptr;
    std::wstring m_folder;
};
