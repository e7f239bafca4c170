// File client, server layer: finds the file servers, keeps one connection
// to the fastest of them and speaks the file-server protocol on it.
//
// The request layer (fcapi) drives it through the FcSrv* operations and
// hears back through the three procedures of FcSrvCallbacks, which this
// layer always calls with its own lock released.
#pragma once
#include <stdint.h>

struct PropContext;

enum : unsigned {
    FCSRV_HOSTS = 12,                 // server names (dnsIndex 0..11)
    FCSRV_DATA_CENTERS = 3,
    FCSRV_PORT_DEFAULT = 6112,
    FCSRV_PORT_ALTERNATE = 80,
    FCSRV_MAX_REQUEST_PAIRS = 16,
    FCSRV_MAX_FILE_BYTES = 0x3F00000,

    // FcSrvGetState
    FCSRV_STATE_LOOKING_UP = 0,       // no server known, lookups in flight
    FCSRV_STATE_SERVERS_KNOWN = 1,    // servers known, none current
    FCSRV_STATE_CONNECTED = 2,        // a current server
    FCSRV_STATE_CONNECT_FAILURE = 4,  // nothing known and nothing in flight

    // FcSrvSetTransferMode
    FCSRV_MODE_BULK = 0,              // latency target 10000 ms
    FCSRV_MODE_INTERACTIVE = 1,       // latency target 500 ms
};

// The request layer's side.  data of receiveFile is a block of the program
// heap (MemAlloc) holding compressedBytes bytes; the callee owns it in every
// case and frees it (MemFree).  receiveFile returns false when it had not
// asked for the file, which this layer treats as a protocol error.
struct FcSrvCallbacks {
    void (*setServerInfo)(unsigned programFileId, unsigned depFileId, unsigned valueA);
    bool (*receiveFile)(unsigned fileId, unsigned crc, unsigned outputBytes,
                        unsigned compressedBytes, void* data);
    void (*cancelReply)(unsigned fileId);
    PropContext* context;             // the file client's: the layer's timer runs in it
};

// A request pair as it goes on the wire.
struct FcSrvRequest {
    uint32_t fileId;
    uint32_t deltaBaseFileId;         // 0: none
};

// Progress of the file in transfer and of the run.
struct FcSrvProgress {
    unsigned fileBytes;               // received of the file in transfer (0: none)
    unsigned fileTotal;               // its compressed size (0: none)
    unsigned runBytes;                // file data received in the run
};

// ---- settings (read by FcSrvStart) ---------------------------------------------
// Replaces the built host name of dnsIndex ("host" or "host:port"); an empty
// name resolves to nothing; null goes back to the built name.
void FcSrvSetHostName(unsigned dnsIndex, const wchar_t* name);
// The file-server setting: when the environment variable QV_FILE_SERVER
// holds a name ("host" or "host:port", e.g. "127.0.0.1:6112"), FcSrvStart
// gives it to dnsIndex 0 and empties the other names, so that server is the
// only one asked.  A name too long for a host name is refused (logged) and
// the names stay as they are.
enum : unsigned { FCSRV_SETTING_CHARS = 128 };
#define FCSRV_SETTING_NAME L"QV_FILE_SERVER"
void FcSrvApplyServerSetting();
// The two ports between which a server's attempts alternate (default 6112
// and 80); the first is the configured port until the profile or a server
// chosen on the other one changes it.
void FcSrvSetPorts(unsigned primary, unsigned alternate);

// ---- operations of the request layer ---------------------------------------------
void FcSrvStart(unsigned namingFlags, const FcSrvCallbacks* callbacks);
// Waits until no lookup or connection of the layer is left; never with the
// layer's lock held.
void FcSrvStop();
unsigned FcSrvGetState();
void FcSrvGetFileProgress(FcSrvProgress* progress);
void FcSrvSetOutstanding(bool outstanding);
// count 1..16 pairs.
void FcSrvSendRequest(unsigned count, const FcSrvRequest* pairs);
void FcSrvSendCancel();
void FcSrvSetTransferMode(unsigned mode);
void FcSrvDropCurrent();
// The configured port.
unsigned FcSrvGetPort();
