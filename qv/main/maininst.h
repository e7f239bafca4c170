// Client shell: the installation decision taken at start.  A program that is
// not the registered installation (and has no data archive beside it) asks
// the user whether to run the installed copy, install here or uninstall.
#pragma once

// Hands the installation layer its texts and the game's identifier.
void MainInstInit();
// false: the program must end (the installation step took over, failed or
// was cancelled).  arg is always 0.
bool MainInstCheck(int arg);
// Whether this program is the installed copy (or has its archive beside it).
bool MainInstGetInstalledCopy();
// Test access: forgets the installed-copy flag.
void MainInstReset();
