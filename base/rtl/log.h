// Log: notes, warnings and errors of every module, handed to the log sinks.
// The one sink of the program is an in-memory list of lines read through log
// queues; nothing here writes to a file or a debugger.
#pragma once
#include <stdarg.h>
#include <wchar.h>
#include "base/rtl/str.h"

enum : int {
    LOG_NUM_LOGTYPES = 4,     // severities 0-3
    LOG_SEVERITY_NOTE = 1,
    LOG_SEVERITY_WARNING = 2,
    LOG_SEVERITY_NONE = 4,    // LogQueueRead: no line
};

// LogQueueOpen flags.
enum : unsigned {
    LOG_QUEUE_FROM_FRONT = 0x1,   // return every line still kept, not only new ones
};

// Messages are formatted into 1024 characters (longer ones are cut to 1023).
// A message logged while no log queue is open is lost.
void LogMsg(int severity, const char* format, ...) STR_PRINTF_FORMAT(2, 3);
void LogMsgW(int severity, const wchar_t* format, ...);
void LogMsgV(int severity, const wchar_t* format, va_list args);

// As LogMsg/LogMsgW, but a message with the same source path, line and text
// as one logged within the last 10 seconds is dropped.  Reaches the sinks as
// a note (severity 1) whatever the severity given.
void LogMsgOnceA(int severity, const char* sourcePath, int line, const char* format, ...)
    STR_PRINTF_FORMAT(4, 5);
void LogMsgOnceW(int severity, const char* sourcePath, int line, const wchar_t* format, ...);
// Forgets the once-variant's recent lines, so that the next of each is
// logged again (a test program calls it before each test: a line an earlier
// test caused does not hide the one a test waits for).
void LogForgetRepeats();

// Log queues: readers of the in-memory line list.
struct LogQueue;
LogQueue* LogQueueOpen(unsigned flags);
// The oldest line of the queue not yet returned, its severity in *severity;
// null and LOG_SEVERITY_NONE when there is none.  The text stays valid until
// the next read or the close of this queue.
const wchar_t* LogQueueRead(LogQueue* queue, int* severity);
void LogQueueClose(LogQueue* queue);
