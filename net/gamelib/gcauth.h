// Login-server service: the service procedure of the login protocol's
// connections (protocol 3), the current login connection with its
// keep-alive, the machine id, the cached login-server address, the
// login server's data file, and the login protocol's two message tables
// with a send function per request message and a receive handler per
// server message.
//
// Everything runs on the client context's thread; no locks of its own.
#pragma once
#include <stdint.h>

#include "base/services/netaddr.h"

class W9xSocket;
struct MsgConn;

enum : unsigned {
    GC_AUTH_SEND_MESSAGES = 55,         // registered client-to-server messages
    GC_AUTH_RECV_MESSAGES = 35,         // registered server-to-client messages

    GC_AUTH_FLAG_PENDING = 0x1,         // handshake pending
    GC_AUTH_FLAG_SYSINFO_SENT = 0x2,
    GC_AUTH_FLAG_ESTABLISHED = 0x4,

    GC_AUTH_ARCHIVE_FILE_ID = 2,        // stream 1 machine id, stream 2 cached address
    GC_AUTH_STREAM_MACHINE_ID = 1,
    GC_AUTH_STREAM_ADDRESS = 2,
    GC_AUTH_DATA_FILE_ID = 10,          // the login server's data file
    GC_AUTH_MACHINE_RECORD_BYTES = 24,
    GC_AUTH_ADDRESS_RECORD_BYTES = 28,
    GC_AUTH_ADDRESS_SECONDS = 43200,    // a cached address is good this long
    GC_AUTH_DATA_FILE_MAX_BYTES = 32768,
    GC_AUTH_TRANSFER_MAX_BYTES = 65536, // largest transfer the client gathers

    GC_MACHINE_ID_BYTES = 16,
    GC_DIGEST_BYTES = 20,
    GC_ID_BYTES = 16,

    // Field lengths in characters, terminator included.
    GC_ACCOUNT_NAME_CHARS = 64,
    GC_CHAR_NAME_CHARS = 20,
    GC_AUTH_TEXT_CHARS = 256,
    GC_CHAR_SUMMARY_BYTES = 64,
    GC_FEATURE_LIST_BYTES = 200,
    GC_AUTH_DATA_BYTES = 2048,          // account preference block
    GC_AUTH_DATA_PIECE_BYTES = 512,
    GC_PRODUCT_IDS = 128,
    GC_PAYMENT_BLOCK_BYTES = 256,

    // Codes posted to the client context by the service.
    GC_CODE_AUTH_STATUS = 10,           // u32 status value of the welcome
    GC_CODE_LOGIN_KIND = 15,
    GC_CODE_ACCOUNT_FLAGS = 26,
    GC_CODE_FRIEND = 38,
    GC_CODE_FRIEND_NOTICE_A = 40,
    GC_CODE_FRIEND_NOTICE_B = 41,
    GC_CODE_AUTH_NOTICE_44 = 44,
    GC_CODE_AUTH_NOTICE_45 = 45,
    GC_CODE_ACCOUNT_INFO_ADDED = 48,
    GC_CODE_ACCOUNT_INFO_COUNT = 50,
    GC_CODE_DATA_FILE = 51,
};

// ---- Service ------------------------------------------------------------------

// Registers the login protocol's tables (protocol 3) and opens archive file
// 10 for its CRC.  Shutdown unregisters them and closes the file.
void GcAuthInit();
void GcAuthShutdown();

// Service procedure of protocol 3 (gcrouter.h).
int GcAuthService(unsigned code, W9xSocket* socket, unsigned value, const void* data,
                  uintptr_t* user);
// The message connection's end of the key exchange (failed non-zero: refused
// by the server); user is the connection record.
int GcAuthOnReady(void* user, unsigned failed);

// 0 and the current connection's id; else *connId = 0 and NET_PENDING while
// a handshake is pending, else GcAuthServerStatus().
int GcAuthGetStatus(unsigned* connId);
// A current connection exists and is established (flag 4).
bool GcAuthIsEstablished();
// The transactions' connect operation: makes sure the login server is being
// reached (with the cached address); when that switched the address set,
// forgets the current connection.
void GcAuthReconnect();
// Cached login-server address (zero when none or older than 43200 s).
void GcAuthGetCachedAddress(NetAddr* addr);
void GcAuthStoreAddress(const NetAddr* addr);
// The 16-byte machine id.
void GcMachineIdGet(uint8_t id[GC_MACHINE_ID_BYTES]);
// The current connection's server challenge (welcome field 1); 0 without one.
uint32_t GcAuthGetServerChallenge();
// The current login message connection, or null.
MsgConn* GcAuthGetConn();
// The welcome's status value; false (value untouched) before a welcome.
bool GcAuthGetStatusValue(unsigned* value);
// -1 until a data-file transfer ends in this run, then 0.
int GcAuthGetDataFileMark();
// The CRC-32 of the login server's data file as known (0: absent).
uint32_t GcAuthGetFileCrc();
// Shuts down the socket of every login connection.
void GcAuthCloseAll();
// Tests: forgets the machine id, the cached address, the welcome's status
// value and the data-file mark, so that the next use reads the records again.
void GcAuthResetForTests();

// ---- Send functions ------------------------------------------------------------
// Each sends one message on the current connection (nothing without one).
// Texts longer than their field are cut to fit it.  transId is the
// requesting transaction's id (first field of every request).

// 13: logout; clears the current connection's flag 4.
void GcAuthSendLogout(unsigned value);
// 3: account creation: account name (lower case), password digest.
void GcAuthSendCreateAccount(unsigned transId, const wchar_t* name,
                             const uint8_t digest[GC_DIGEST_BYTES]);
// 5: e-mail change: nonce, proof over the old digest, new digest, new name
// (empty when unchanged).
void GcAuthSendChangeEmail(unsigned transId, uint32_t nonce, const uint8_t proof[GC_DIGEST_BYTES],
                           const uint8_t newDigest[GC_DIGEST_BYTES], const wchar_t* newName);
// 7: character request (0x8000000c).
void GcAuthSendCharacterRequest(unsigned transId, const wchar_t* name);
// 9: character creation: name, summary data (at most 64 bytes).
void GcAuthSendCreateCharacter(unsigned transId, const wchar_t* name, unsigned bytes, const void* data);
// 10: character selection.
void GcAuthSendSelectCharacter(unsigned transId, const wchar_t* name);
// 11: district request: the request's first, third and second values.
void GcAuthSendDistrict(unsigned transId, unsigned first, unsigned third, unsigned second);
// 12: friend change: value, friend id.
void GcAuthSendFriendChange(unsigned transId, unsigned value, const uint8_t friendId[GC_ID_BYTES]);
// 14: own friend status.
void GcAuthSendFriendStatus(unsigned status);
// 17: text (256).
void GcAuthSendText(const wchar_t* text);
// 22: language.
void GcAuthSendLanguage(unsigned language);
// 23: request 0x80000003.
void GcAuthSendAccountRequest23(unsigned transId);
// 24: request 0x80000004: text (lower case, 64).
void GcAuthSendAccountRequest24(unsigned transId, const wchar_t* text);
// 25: password change: nonce, proof over the old digest, new digest.
void GcAuthSendChangePassword(unsigned transId, uint32_t nonce, const uint8_t proof[GC_DIGEST_BYTES],
                              const uint8_t newDigest[GC_DIGEST_BYTES]);
// 26: friend add: value, character name, friend name.
void GcAuthSendFriendAdd(unsigned transId, unsigned value, const wchar_t* charName,
                         const wchar_t* friendName);
// 27: friend rename: friend id, new name.
void GcAuthSendFriendRename(unsigned transId, const uint8_t friendId[GC_ID_BYTES], const wchar_t* name);
// 29: shop 0x8000001c: value.
void GcAuthSendShop29(unsigned transId, unsigned value);
// 31: shop 0x8000001e: five values and sixteen texts (64, 16, 256, 32, 28,
// 28, 32, 32, 28, 4, 32, 4, 28, 12, 20, 64 characters).
void GcAuthSendShop31(unsigned transId, const uint32_t values[5], const wchar_t* const texts[16]);
// 32: one piece (at most 512 bytes) of an account data upload.
void GcAuthSendAuthDataPiece(unsigned transId, unsigned bytes, const void* data);
// 33: total size of an account data upload (sent first).
void GcAuthSendAuthDataSize(unsigned transId, unsigned totalBytes);
// 36: shop 0x8000001f: text 64, text 16.
void GcAuthSendShop36(unsigned transId, const wchar_t* text64, const wchar_t* text16);
// 37: game-server request: four values and a 16-byte id.
void GcAuthSendGameServer37(unsigned transId, const uint32_t values[4], const uint8_t id[GC_ID_BYTES]);
// 38: one byte.
void GcAuthSendLoginValue(uint8_t value);
// 39: shop catalogue (GcStoreRequest1D).
void GcAuthSendCatalogue39(unsigned transId);
// 41: game-server request: four values and the extra value.
void GcAuthSendGameServer41(unsigned transId, const uint32_t values[4], unsigned extra);
// 42: rename: old name, new name.
void GcAuthSendRename(unsigned transId, const wchar_t* oldName, const wchar_t* newName);
// 43: purchase: count (at most 128) product ids and as many second values.
void GcAuthSendPurchase(unsigned transId, unsigned count, const uint32_t* productIds,
                        const uint32_t* second);
// 45: shop 0x80000024.
void GcAuthSendShop45(unsigned transId);
// 48: shop catalogue (GcStoreRequest1D2).
void GcAuthSendCatalogue48(unsigned transId);
// 50: the matrix-card answer (10 characters).
void GcAuthSendMatrixAnswer(unsigned transId, const wchar_t* answer);
// 51: shop 0x80000021: three values, text 18.
void GcAuthSendShop51(unsigned transId, unsigned a, unsigned b, unsigned c, const wchar_t* text);
// 52: shop 0x80000022: two values.
void GcAuthSendShop52(unsigned transId, unsigned a, unsigned b);
// 53: request 0x80000025.
void GcAuthSendAccountRequest53(unsigned transId);
// 54: payment: five values, the 256-byte encrypted block, thirteen texts
// (32, 64, 64, 28, 4, 4, 12, 8, 32, 28, 64, 64, 10 characters), count (at
// most 128) product ids and as many second values.
void GcAuthSendPayment(unsigned transId, const uint32_t values[5],
                       const uint8_t block[GC_PAYMENT_BLOCK_BYTES], const wchar_t* const texts[13],
                       unsigned count, const uint32_t* productIds, const uint32_t* second);
// 55: paid rename: old name, new name.
void GcAuthSendPaidRename(unsigned transId, const wchar_t* oldName, const wchar_t* newName);
// 56: login: portal user id, game token, character name, second name.
void GcAuthSendLogin(unsigned transId, const uint8_t userId[GC_ID_BYTES],
                     const uint8_t token[GC_ID_BYTES], const wchar_t* charName,
                     const wchar_t* secondName);
