// Client shell: the program's start-up and shut-down sequences, run on the
// main thread by the program entry around its main wait.
#pragma once

// Creates the one event context of the run (or ends the program early).
void ProgramStartup();
// Runs after the main wait has ended.
void ProgramShutdown();
