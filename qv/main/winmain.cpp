// Program entry of Qv.exe (a GUI-subsystem program).
#include <windows.h>

int program_main();

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return program_main();
}
