// Crash reports: assertion and exception reports written by child processes
// (the crash child program, tests/crashchild/), the breakpoint filter, the
// crash dialog driven as a user would, and the report mail against an SMTP
// peer of the test's own.
#include <winsock2.h>
#include <windows.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/oswindow.h"
#include "base/rtl/log.h"
#include "crashchild/crashnotes.h"
#include "support/tcppeer.h"
#include "support/testsupport.h"

namespace {

// Runs crash scenarios in a child process, since a real crash would end the test program, and then
// judges them by exit code, printed output and the files left in a temporary folder. The folder is
// handed over as the child's application folder and is read back once the child has ended; a file
// that can't be opened reads as empty text. For mail, a small server on a thread of this process
// records what the child sends, and its port travels to the child as an argument. Only the
// breakpoint filter is also called directly.
std::string ReadFileText(const std::wstring& path) {
    std::string text;
    // Sharing for writing lets the open succeed even if some process still holds the file open to
    // write.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return text;
    char buf[65536];
    DWORD got;
    while (ReadFile(file, buf, sizeof(buf), &got, nullptr) && got)
        text.append(buf, got);
    CloseHandle(file);
    return text;
}

// A failed query counts as absent, whatever the reason, and a folder of that name counts as
// present.
bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The text of a section: from its title line to the next title line.
std::string Section(const std::string& report, const std::string& title) {
    size_t start = report.find("*--> " + title + " <--*\r\n");
    if (start == std::string::npos)
        return std::string();
    // Starts 5 characters on to pass this title's own "*--> ", which would otherwise be found
    // again and give an empty section. The last section runs to the end of the report, and a
    // missing one comes back as an empty string.
    size_t end = report.find("*--> ", start + 5);
    return report.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Value of "name=" in a line of registers.
unsigned long long Register(const std::string& report, const char* name) {
    // The blank or line feed before the name keeps a short name from matching the tail of a longer
    // one, as "ip" would in "rip=". The first match in the whole report wins. A register that is
    // not there gives 0, the same as one holding zero.
    std::string key = std::string(" ") + name + "=";
    size_t at = report.find(key);
    if (at == std::string::npos) {
        key = std::string("\n") + name + "=";
        at = report.find(key);
    }
    if (at == std::string::npos)
        return 0;
    return strtoull(report.c_str() + at + key.size(), nullptr, 16);
}

// ---- SMTP peer -----------------------------------------------------------------------

class SmtpPeer {
public:
    // ANSWER plays a willing mail server. SILENT accepts and reads but never sends a byte, so a
    // client waiting for the greeting stays waiting.
    enum Mode { ANSWER, SILENT };
    explicit SmtpPeer(Mode mode) : m_mode(mode) {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // The port is left at 0 so that the system picks a free one, and the address is loopback
        // only.
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, (sockaddr*)&addr, sizeof(addr));
        listen(m_listen, 4);
        int len = sizeof(addr);
        // Reads back the port the system chose; until then it is unknown.
        getsockname(m_listen, (sockaddr*)&addr, &len);
        m_port = ntohs(addr.sin_port);
        // Started last, because Serve uses the listening socket at once. The socket is already
        // listening, so a client that comes before accept runs is queued.
        m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~SmtpPeer() {
        // Order matters: closing the listening socket releases a thread still blocked in accept,
        // and the shutdown below releases one blocked in recv. Only then can the wait end soon.
        // Winsock is given up last, after the thread has stopped using it.
        closesocket(m_listen);
        if (m_client != INVALID_SOCKET)
            shutdown(m_client, SD_BOTH);
        WaitForSingleObject(m_thread, 10000);
        CloseHandle(m_thread);
        WSACleanup();
    }
    unsigned port() const { return m_port; }
    // Everything the client sent; valid after the child ended.
    std::string received() {
        // Serve appends to the text without a lock, so it is read only after waiting for the
        // thread to end, for at most five seconds.
        WaitForSingleObject(m_thread, 5000);
        return m_received;
    }
    int connections() const { return m_connections; }

private:
    static DWORD WINAPI Run(void* param) {
        ((SmtpPeer*)param)->Serve();
        return 0;
    }
    void Reply(const char* text) { send(m_client, text, (int)strlen(text), 0); }
    void Serve() {
        // Accepts a single client and then ends, so a second connection is never served and the
        // count does not pass 1.
        m_client = accept(m_listen, nullptr, nullptr);
        if (m_client == INVALID_SOCKET)
            return;
        ++m_connections;
        // In SMTP the server speaks first; the client holds its commands back until this greeting.
        if (m_mode == ANSWER)
            Reply("220 peer ready\r\n");
        bool inData = false;
        // Index of the first byte not yet handled as a line. It lives outside the receive loop
        // because TCP may split a command: after "qu" no line end is found, and once "it\r\n"
        // arrives the whole "quit" is read from the same index. The received text itself is never
        // cut, so the tests see all of it.
        size_t parsed = 0;
        char buf[4096];
        for (;;) {
            int got = recv(m_client, buf, sizeof(buf), 0);
            if (got <= 0)
                break;
            m_received.append(buf, got);
            if (m_mode == SILENT)
                continue;
            size_t eol;
            while ((eol = m_received.find("\r\n", parsed)) != std::string::npos) {
                std::string line = m_received.substr(parsed, eol - parsed);
                parsed = eol + 2;
                // The client puts a byte 8 in front when the port is not 25, as the mail test
                // checks. It is removed only from this copy of the line and stays in the recorded
                // text.
                if (!line.empty() && line[0] == '\x08')
                    line.erase(0, 1);
                // Inside the message nothing but a lone "." has a meaning, so a body line starting
                // with "quit" or "data" is not taken for a command. No reply goes out until that
                // end.
                if (inData) {
                    if (line == ".") {
                        inData = false;
                        Reply("250 queued\r\n");
                    }
                } else if (line.compare(0, 4, "data") == 0) {
                    inData = true;
                    Reply("354 go ahead\r\n");
                } else if (line.compare(0, 4, "quit") == 0) {
                    Reply("221 bye\r\n");
                    closesocket(m_client);
                    // Marks the socket as gone, so that the destructor does not shut down a handle
                    // that is already closed.
                    m_client = INVALID_SOCKET;
                    return;
                } else {
                    // A multi-line answer: only its last line ends the reply.
                    Reply("250-fine\r\n250 ok\r\n");
                }
            }
        }
        closesocket(m_client);
        m_client = INVALID_SOCKET;
    }

    Mode m_mode;
    SOCKET m_listen;
    // Stays invalid until a client is accepted, which tells the destructor whether there is a
    // connection to shut down.
    SOCKET m_client = INVALID_SOCKET;
    unsigned m_port = 0;
    HANDLE m_thread;
    std::string m_received;
    int m_connections = 0;
};

// Under Wine without a window manager every hidden top-level window waits
// two seconds for a withdrawal that never comes; windows that the X11 driver
// leaves unmanaged are hidden at once.  Wine reads this when a process starts.
void UseUnmanagedWindows() {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) == ERROR_SUCCESS) {
        // Two bytes: the letter and its terminator, which a REG_SZ value counts in its size. The
        // setting is stored for the current user and outlives the test.
        RegSetValueExA(key, "Managed", 0, REG_SZ, (const BYTE*)"N", 2);
        RegCloseKey(key);
    }
}

// A scenario of the crash child program (tests/crashchild/crashscenarios.cpp),
// its output in plain line feeds.
ChildResult RunCrashChild(const char* scenario, const ChildOptions& options = ChildOptions()) {
    UseUnmanagedWindows();
    // Works on a copy, since the caller's options are const. The program is always replaced, while
    // the timeout is only ever raised to the crash child's minimum, so a longer one asked for by a
    // test is kept.
    ChildOptions crashOptions = options;
    crashOptions.scenarioProgram = TEST_CRASH_CHILD;
    if (crashOptions.timeoutMs < TEST_CRASH_CHILD_TIMEOUT_MS)
        crashOptions.timeoutMs = TEST_CRASH_CHILD_TIMEOUT_MS;
    ChildResult result = RunChild(scenario, crashOptions);
    // Dropping every carriage return lets the tests search for lines ending in a plain "\n".
    std::string out;
    for (char c : result.output)
        if (c != '\r')
            out += c;
    result.output = out;
    return result;
}

}  // namespace

// ---- tests ----------------------------------------------------------------------------

TEST(CrashBreakpoint, FilterStepsOverOrdinaryBreakpoints) {
    // 0xCC is the one-byte breakpoint instruction, and the byte after it decides: a return (0xC3)
    // or a second breakpoint makes it a deliberate stop, anything else such as 0x90 an ordinary
    // one.
    static unsigned char code[][2] = {{0xCC, 0xC3}, {0xCC, 0xCC}, {0xCC, 0x90}};
    struct Case {
        DWORD exceptionCode;
        void* address;
        // The filter's answer in Windows terms: 1 runs the exception handler, -1 resumes the
        // program.
        long expected;
        // How far the instruction pointer must advance: 1 steps over the breakpoint. Resuming
        // without that would hit the same instruction again.
        int ipMoves;
    } cases[] = {
        {EXCEPTION_ACCESS_VIOLATION, code[2], 1, 0},  // not a breakpoint: handled
        {EXCEPTION_BREAKPOINT, code[0], 1, 0},        // break stub: handled
        {EXCEPTION_BREAKPOINT, code[1], 1, 0},
        {EXCEPTION_BREAKPOINT, code[2], -1, 1},       // ordinary breakpoint: stepped over
        {EXCEPTION_BREAKPOINT, (void*)(uintptr_t)0x10, -1, 1},  // unreadable: stepped over
    };
    for (auto& c : cases) {
        EXCEPTION_RECORD record = {};
        record.ExceptionCode = c.exceptionCode;
        record.ExceptionAddress = c.address;
        CONTEXT context = {};
#ifdef _WIN64
        // Points at the breakpoint itself, as the filter is to move it on from there.
        context.Rip = (DWORD64)c.address;
#else
        context.Eip = (DWORD)c.address;
#endif
        EXCEPTION_POINTERS info = {&record, &context};
        EXPECT_EQ(c.expected, CrashIsBreakpoint(&info)) << std::hex << c.exceptionCode << " at " << c.address;
#ifdef _WIN64
        EXPECT_EQ((DWORD64)c.address + c.ipMoves, context.Rip);
#endif
    }
}

TEST(CrashBreakpoint, BreakpointInCodeRunsOnWithoutReport) {
    TempDir dir;
    ChildOptions options;
    options.appFolder = dir.path().c_str();
    ChildResult result = RunCrashChild("CrashBreakpoint", options);
    EXPECT_EQ(7u, result.exitCode) << result.output;
    // A breakpoint taken for a crash would have left a report here.
    EXPECT_FALSE(FileExists(dir.file(L"Orvellis.log")));
}

TEST(CrashReport, AssertionWritesLogAndDumpShowsDialogAndExits1) {
    TempDir dir;
    ChildOptions options;
    options.appFolder = dir.path().c_str();
    ChildResult result = RunCrashChild("CrashAssert", options);
    EXPECT_EQ(1u, result.exitCode) << result.output;
    std::string log = ReadFileText(dir.file(L"Orvellis.log"));
    ASSERT_FALSE(log.empty());

    // Header: a null source path reports the report module's own path.
    EXPECT_EQ(0u, log.find("*--> Crash <--*\r\nAssertion: answer == 42\r\n")) << log.substr(0, 200);
    EXPECT_NE(std::string::npos, log.find("ederror.cpp(0)\r\n"));
    // App section.
    EXPECT_NE(std::string::npos, log.find("\r\nApp: Qv.exe\r\nBaseAddr: "));
    EXPECT_NE(std::string::npos, log.find("\r\nProgramId: 1\r\nBuild: 37060\r\nWhen: "));
    EXPECT_NE(std::string::npos, log.find("\r\nFlags: 0x1\r\n\r\n"));
    // System section.
    std::string system = Section(log, "System");
    EXPECT_NE(std::string::npos, system.find("\r\nName: "));
    EXPECT_NE(std::string::npos, system.find("\r\nIpAddr: "));
    EXPECT_NE(std::string::npos, system.find("\r\nProcessors: "));
    EXPECT_NE(std::string::npos, system.find(" (64 bit)\r\n")) << system;
    // Error logs: repeats of the last lines are left out; bare line feeds
    // become blanks.
    std::string logs = Section(log, "Error Logs");
    // Compares the section as a whole, so an extra or repeated line fails as well as a missing
    // one.
    EXPECT_EQ("*--> Error Logs <--*\r\n(2) first warning\r\n(1) a note\r\n(1) line break\r\n\r\n", logs);
    // Thread section: x64 registers of the failing call, 16 digits each.
    std::string thread = Section(log, "Thread 0xfffffffe");
    ASSERT_FALSE(thread.empty()) << log;
    for (const char* reg : {"rax", "rbx", "r15", "rip", "rsp", "rbp", "efl"}) {
        size_t at = thread.find(std::string(reg) + "=");
        ASSERT_NE(std::string::npos, at) << reg;
        // Takes 17 characters to prove there are exactly 16 digits: the first character that is no
        // hex digit must be at index 16. A value of 8 digits would give 8, and one of 17 would
        // give npos.
        std::string digits = thread.substr(at + strlen(reg) + 1, 17);
        EXPECT_EQ(16u, digits.find_first_not_of("0123456789abcdef")) << reg << ": " << digits;
    }
    EXPECT_NE(std::string::npos, thread.find("rsp-32 ")) << thread;
    EXPECT_NE(std::string::npos, thread.find("rsp+48 ")) << thread;
    // Code around rip, the trace and the stack.
    unsigned long long rip = Register(log, "rip");
    std::string code = Section(log, "Code");
    char ripLine[32];
    // The code section prints addresses in upper case with two blanks after them, unlike the
    // lower-case registers, so the number is formatted again instead of reusing the register's
    // text.
    snprintf(ripLine, sizeof(ripLine), "%016llX  ", rip);
    EXPECT_NE(std::string::npos, code.find(ripLine)) << code;
    std::string trace = Section(log, "Trace");
    size_t pc = trace.find("Pc:");
    ASSERT_NE(std::string::npos, pc) << trace;
    unsigned long long firstPc = strtoull(trace.c_str() + pc + 3, nullptr, 16);
    EXPECT_EQ(rip, firstPc);
    // The trace starts in the function that failed the assertion.
    size_t at = result.output.find("FAILHERE:");
    ASSERT_NE(std::string::npos, at);
    // The child prints the address itself because it can change with every run. The 9 skips
    // "FAILHERE:". The first trace entry has to lie within 1024 bytes from there.
    unsigned long long failHere = strtoull(result.output.c_str() + at + 9, nullptr, 16);
    EXPECT_GE(firstPc, failHere);
    EXPECT_LT(firstPc, failHere + 1024);
    EXPECT_NE(std::string::npos, trace.find("Fr:")) << trace;
    EXPECT_NE(std::string::npos, log.find("*--> Stack <--*\r\n"));
    // Context sections come last.
    EXPECT_NE(std::string::npos, log.find("*--> Test Section <--*\r\nsection text\r\n"));

    std::string dump = ReadFileText(dir.file(L"Crash.dmp"));
    // A minidump file begins with the signature MDMP, so this shows that a real dump was started,
    // not merely that a file exists.
    EXPECT_EQ(0u, dump.find("MDMP")) << dump.size();

    // The crash dialog as the user saw it: "Show details" grew it around the
    // report box, "Don't send" ended the process all the same.
    const std::string& out = result.output;
    EXPECT_NE(std::string::npos, out.find("CAPTION:QvCrashChild.exe\n")) << out;
    EXPECT_NE(std::string::npos,
              out.find("TEXTS:&Send report to Orvellis|Don't send|Sho&w details >>|&Include email reply address\n"))
        << out;
    EXPECT_NE(std::string::npos, out.find("CHECKED:1 LIMIT:512")) << out;
    EXPECT_NE(std::string::npos, out.find("REPORT VISIBLE BEFORE:0\n")) << out;
    EXPECT_NE(std::string::npos, out.find("REPORT VISIBLE AFTER:1 DETAILS VISIBLE:0\n")) << out;
    EXPECT_NE(std::string::npos, out.find("REPORT:*--> Crash <--*")) << out;
    size_t grewAt = out.find("GROW:");
    ASSERT_NE(std::string::npos, grewAt) << out;
    // The zeros make the first check below fail if the line can't be parsed.
    int grow = 0, top = 0, bottom = 0;
    sscanf(out.c_str() + grewAt, "GROW:%d TOP:%d BOTTOM:%d", &grow, &top, &bottom);
    EXPECT_GT(grow, 100);
    // The growth is shared above and below the report box. The upper half is rounded down and the
    // lower takes the rest: 301 would give 150 and 151.
    EXPECT_EQ(grow / 2, top);
    EXPECT_EQ(grow - grow / 2, bottom);
}

TEST(CrashReport, UnhandledAccessViolationEndsWithExceptionCode) {
    TempDir dir;
    ChildOptions options;
    options.appFolder = dir.path().c_str();
    ChildResult result = RunCrashChild("CrashAccessViolation", options);
    // Unlike an assertion, which ends with 1, an unhandled exception keeps its own code as the
    // exit code.
    EXPECT_EQ((unsigned long)EXCEPTION_ACCESS_VIOLATION, result.exitCode) << result.output;
    std::string log = ReadFileText(dir.file(L"Orvellis.log"));
    EXPECT_EQ(0u, log.find("*--> Crash <--*\r\nException: c0000005 \r\n"
                           "Memory at address 0000000000000010 could not be written\r\n"))
        << log.substr(0, 300);
    EXPECT_NE(std::string::npos, log.find("\r\nApp: Qv.exe\r\n"));
    EXPECT_NE(std::string::npos, log.find("*--> Thread 0xfffffffe <--*\r\nrax="));
    EXPECT_NE(std::string::npos, log.find("*--> Error Logs <--*"));
    EXPECT_TRUE(FileExists(dir.file(L"Crash.dmp")));
}

TEST(CrashReport, DeadlockReportAppendsNamedThreadsAndGoesOn) {
    TempDir dir;
    ChildOptions options;
    options.appFolder = dir.path().c_str();
    ChildResult result = RunCrashChild("CrashDeadlock", options);
    EXPECT_EQ(5u, result.exitCode) << result.output;
    std::string log = ReadFileText(dir.file(L"Orvellis.log"));
    EXPECT_EQ(0u, log.find("*--> Crash <--*\r\nCheck Deadlock\r\nApp: Qv.exe\r\n")) << log.substr(0, 200);
    // Appended twice; each with the named thread and its registers.
    size_t second = log.find("*--> Crash <--*", 10);
    EXPECT_NE(std::string::npos, second);
    EXPECT_NE(std::string::npos, log.find("*--> SleeperThread 0x"));
    EXPECT_NE(std::string::npos, log.find("rsp-32 ")) << log;
    EXPECT_NE(std::string::npos, log.find("*--> Stack <--*"));
    // A deadlock report writes only the log; the process goes on and no dump is made.
    EXPECT_FALSE(FileExists(dir.file(L"Crash.dmp")));
}

TEST(CrashMail, SendsTheReportToEveryRecipient) {
    // Must exist before the child starts, because its port is part of the host list given to the
    // child.
    SmtpPeer peer(SmtpPeer::ANSWER);
    // The first host refuses the connection; the second is the peer.
    char hosts[128];
    snprintf(hosts, sizeof(hosts), "127.0.0.1:%u;127.0.0.1:%u", TestRefusedPort(), peer.port());
    ChildOptions options;
    // Widening character by character is enough, as the list is plain ASCII.
    options.args.push_back(std::wstring(hosts, hosts + strlen(hosts)));
    ChildResult result = RunCrashChild("CrashMailSend", options);
    EXPECT_EQ(1u, result.exitCode) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("NOTES LENGTH:512\n")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("SENDING:Cancel send:")) << result.output;
    EXPECT_NE(std::string::npos,
              result.output.find("BOX:Your error log has been sent to Orvellis. Your help is appreciated!\n"))
        << result.output;

    std::string mail = peer.received();
    ASSERT_FALSE(mail.empty());
    EXPECT_EQ('\x08', mail[0]);  // a port other than 25
    // Searched from index 1 because byte 0 is the 8 checked above. Both recipients are named
    // before a single data command, so the message goes over once for the two of them.
    EXPECT_EQ(1u, mail.find("helo example.com\r\nmail from:<crashreporter@example.com>\r\n"
                            "rcpt to:<first@example.com>\r\nrcpt to:<second@example.com>\r\ndata\r\n"))
        << mail.substr(0, 300);
    // The 6 is the length of "data\r\n", so this is where the message headers begin.
    size_t data = mail.find("data\r\n") + 6;
    EXPECT_EQ(data, mail.find("From: crashreporter@example.com <crashreporter@example.com>\r\n"
                              "To: first@example.com; second@example.com\r\n"
                              "Subject: Error:Assertion QvCrashChild.exe (mailer.cpp:321) (notes)\r\n"
                              "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\n*--> Crash <--*\r\n"
                              "Assertion: mail\r\nc:\\src\\game\\mailer.cpp(321)\r\n"))
        << mail.substr(data, 400);

    // The notes as the box kept them (512 characters), every line that
    // starts with '.' stuffed with another.
    std::string notes;
    // The typed notes end their lines with a lone carriage return, whereas the mail carries
    // "\r\n".
    for (char c : CrashTypedNotes())
        notes += c == '\r' ? std::string("\r\n") : std::string(1, c);
    // Cut after the line ends were widened, since each of them takes two of the 512 characters.
    notes.resize(512);
    // Only the opening lines are written out with their extra dot: "." becomes "..", ".hidden"
    // becomes "..hidden" and "..two" becomes "...two". The 5 skips "two\r\n", and the rest is
    // taken over unstuffed, so the typed notes must have no later line starting with a dot.
    std::string stuffed = "It broke.\r\n..\r\n..hidden\r\n...two\r\n" + notes.substr(notes.find("two\r\n") + 5);
    std::string tail = "\r\n*--> Email from <--*\r\nplayer@example.org\r\n\r\nUser notes:\r\n" + stuffed +
                       "\r\n\r\n.\r\nquit\r\n";
    // Stops here if the mail is too short, because the unsigned subtraction below would wrap.
    ASSERT_GE(mail.size(), tail.size());
    EXPECT_EQ(tail, mail.substr(mail.size() - tail.size()));
    // The message holds no line that is a single '.', other than its end.
    EXPECT_EQ(mail.size() - 11, mail.find("\r\n.\r\n"));
}

TEST(CrashMail, SecondSendPressClosesAndEndsTheMail) {
    // With no greeting the mail can't finish by itself, so the child ends in time only if the
    // second press breaks off the waiting.
    SmtpPeer peer(SmtpPeer::SILENT);
    char hosts[64];
    snprintf(hosts, sizeof(hosts), "127.0.0.1:%u", peer.port());
    ChildOptions options;
    options.args.push_back(std::wstring(hosts, hosts + strlen(hosts)));
    ChildResult result = RunCrashChild("CrashMailSendTwice", options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(1u, result.exitCode) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("SENDING:Cancel send:")) << result.output;
    // None is allowed too: the press may come before the connection is made.
    EXPECT_LE(peer.connections(), 1);
}

TEST(CrashMail, FailureIsShownAndTheDialogStays) {
    char hosts[64];
    // Nothing listens on this port and it is the only host, so there is no other to fall back on
    // and sending must fail.
    snprintf(hosts, sizeof(hosts), "127.0.0.1:%u", TestRefusedPort());
    ChildOptions options;
    options.args.push_back(std::wstring(hosts, hosts + strlen(hosts)));
    ChildResult result = RunCrashChild("CrashMailFail", options);
    EXPECT_EQ(1u, result.exitCode) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("BOX:An error prevented your email from being sent to Orvellis!\n"))
        << result.output;
    EXPECT_NE(std::string::npos, result.output.find("STILL OPEN:1 SEND VISIBLE:0\n")) << result.output;
}
