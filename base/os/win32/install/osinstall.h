// Installation tasks: administrator rights.
#pragma once

// True when the program may write where an administrator may: Windows 5 and
// older, no membership check available, or a member of the Administrators
// group.
bool OsIsAdmin();
