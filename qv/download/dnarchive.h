// Client data archive: the archive beside the program ("Qv.dat"), opened at
// start-up on the main thread before any event context exists, shared with
// the rest of the client as the file front's default archive, released at
// exit.
#pragma once
#include <stdint.h>

#include "base/rtl/file.h"

class CArchive;

// Adds one user.  With open true, opens the archive unless it is open
// already (creating a missing or invalid one, repairing a damaged one) and
// returns whether it is open; with false only counts the user (another
// instance of the program runs), so that every call has its release.
bool DnArchiveOpen(bool open);
// Drops one user; the last turns the auto-flush on (a dirty archive is
// flushed) and closes the archive.
void DnArchiveRelease();
// Holds MFT flushes back (false) during bursts of writes, and releases them.
void DnArchiveSetAutoFlush(bool on);
// The storage object of the open archive.
CArchive* DnArchiveGetInterface();
// Copies the installation discs into the archive with a progress window
// and a prompt for each disc; true when there is no installation source or
// the installation completed, false when it was cancelled.
bool DnArchiveInstallFromDisc();
// The install window's percentage: copied part of this disc (done of
// total) weighed by its bytes, after the bytes of the earlier discs, of the
// series' bytes; 0 to 100.
unsigned DnArchiveInstallPercent(uint64_t sectionStart, uint64_t discBytes, uint64_t seriesBytes, uint64_t done,
                                 uint64_t total);
// The progress procedure of a repair at open, and whether its window is
// shown (test access).
void DnArchiveRepairProgress(unsigned numer, unsigned denom);
bool DnArchiveRepairWindowShown();
// The open archive's handle (null while none is open), which the file
// client is started with.
HArchive DnArchiveGetHandle();
