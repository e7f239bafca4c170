// Embedded texts, English variant.
#include "qv/const/consttextemb.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

const char* const s_english[TEXTEMBS] = {
    /*  0 */ "Halcyra is currently installed at this location:",
    /*  1 */ "What would you like to do?",
    /*  2 */ "Internet Cafe Setup",
    /*  3 */ "> Run Halcyra from its current location",
    /*  4 */ "> Reinstall Halcyra to its current location",
    /*  5 */ "> Uninstall Halcyra",
    /*  6 */ "> Patch Halcyra",
    /*  7 */ "Repairing data archive...",
    /*  8 */ "Unable To Connect\n\nHalcyra is unable to connect to the Orvellis network. Please verify that your "
             "Internet connection is working, or try again in a few minutes.",
    /*  9 */ "Unable To Install\n\nThe installer could not write Halcyra to the specified directory. Please check "
             "that you have administrative access, that you have permission to install programs in the specified "
             "directory, and that there is sufficient space available on the drive.",
    /* 10 */ "Unable To Open Archive File\n\nHalcyra is unable to access its archive file %S. Please verify that "
             "this file is accessible and writeable, and that no other program is currently using it.",
    /* 11 */ "Already Running\n\nHalcyra is unable to start because another copy is already running on this "
             "computer, or because the application has insufficient rights to successfully detect whether another "
             "copy is already running on this computer.",
    /* 12 */ "Change...",
    /* 13 */ "OK",
    /* 14 */ "Connecting to Orvellis",
    /* 15 */ "Connecting to Orvellis...",
    /* 16 */ "Downloading...",
    /* 17 */ "Downloading %u.%uMB (%uKB/sec)",
    /* 18 */ "Downloading %uKB (%uKB/sec)",
    /* 19 */ "Decompressing",
    /* 20 */ "Loading",
    /* 21 */ "Download failed!",
    /* 22 */ "%u file remaining",
    /* 23 */ "%u files remaining",
    /* 24 */ "Installing data archive...",
    /* 25 */ "Please insert disc %u.",
    /* 26 */ "Disable virus scanner if you experience installation issues.",
    /* 27 */ "Halcyra",
    /* 28 */ "&Location",
    /* 29 */ "&Folders",
    /* 30 */ "Select installation folder",
    /* 31 */ "Invalid folder name",
    /* 32 */ "Error: unable to create folder.",
    /* 33 */ "OK",
    /* 34 */ "Cancel",
    /* 35 */ "C:\\Program Files",
    /* 36 */ "Halcyra Web Site",
    /* 37 */ "Halcyra Support Web Site",
    /* 38 */ "https://www.halcyra.com",
    /* 39 */ "https://help.halcyra.com",
    /* 40 */ "The location you've chosen to install Halcyra is on a disk that doesn't have enough free space.\n"
             "    Required:  %u MB\n    Available: %u MB\n\nPlease choose an alternate location or free additional "
             "disk space to proceed with installation.",
    /* 41 */ "Uninstall Successful",
    /* 42 */ "&Send report to Orvellis",
    /* 43 */ "Don't send",
    /* 44 */ "A serious error has occurred that prevents the program from continuing to run; however, your help can "
             "help prevent this error from occurring in the future by reporting the error to Orvellis. Please press "
             "the send button to report this error.",
    /* 45 */ "Your assistance in tracking this error is greatly appreciated, and your email address will not be used "
             "for any purpose other than in relation to this error report.",
    /* 46 */ "&Please enter any notes you think might be helpful to solving this problem.",
    /* 47 */ "&Include email reply address",
    /* 48 */ "Your error log has been sent to Orvellis. Your help is appreciated!",
    /* 49 */ "An error prevented your email from being sent to Orvellis!",
    /* 50 */ "Cancel send:%u",
    /* 51 */ "Sho&w details >>",
    /* 52 */ "Halcyra",
    /* 53 */ "Yes",
    /* 54 */ "No",
    /* 55 */ "OK",
    /* 56 */ "Do you want to continue?",
    /* 57 */ "Halcyra has detected that your System\x92s Video Card is an unsupported hardware device. Please be "
             "certain that your Video Card meets the minimum system requirements to play Halcyra as intended.",
    /* 58 */ "Halcyra has encountered an unrecoverable graphics driver error and must terminate.\n\nClicking on the "
             "URL below will open a web page with more information.",
    /* 59 */ "Unable to initialize 3D output. Please verify that you have installed DirectX 8 and an updated video "
             "driver.\n\nClick the URL below to open a web page with more information.",
    /* 60 */ "Unable to revert to previous video settings. Please verify that you have installed DirectX 8 and an "
             "updated video driver.\n\nClick the URL below to open a web page with more information.",
    /* 61 */ "Gathering adapter settings",
    /* 62 */ "Detecting network connections",
    /* 63 */ "Discovering external address",
    /* 64 */ "Checking server connectivity",
    /* 65 */ "Tracing network routes",
    /* 66 */ "Running DirectX diagnostic",
    /* 67 */ "Testing",
    /* 68 */ "Complete",
    /* 69 */ "&Cancel",
    /* 70 */ "Canceling",
    /* 71 */ "&View results",
};

} // namespace

const char* ConstTextEmbGet(unsigned textEmb) {
    if (!(textEmb < TEXTEMBS)) {
        AssertFail("textEmb < TEXTEMBS", __FILE__, __LINE__);
        return "";
    }
    return s_english[textEmb];
}
