// A GUI-subsystem program's standard streams: the handles it was given, else the console of
// the program that started it, else none (then a message box tells what went wrong).
#include "platform/console.h"

#include "platform/winapi.h"

#include <cstdio>

namespace {

bool isGiven(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

} // namespace

void useStartingConsole() {
    const bool output = isGiven(STD_OUTPUT_HANDLE), error = isGiven(STD_ERROR_HANDLE);
    if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!output)
        std::freopen("CONOUT$", "w", stdout);
    if (!error && std::freopen("CONOUT$", "w", stderr))
        std::setvbuf(stderr, nullptr, _IONBF, 0); // each line at once, as stderr is meant to be
}

void showWhereStandardErrorIsUnseen(const std::string& text) {
    if (isGiven(STD_ERROR_HANDLE) || GetConsoleWindow() != nullptr)
        return;
    // Without an owner the box could open behind other windows, or not come to the front at all
    // under Wine, and the process would wait on a box nobody sees: it is made the foreground
    // window and kept on top.
    MessageBoxA(nullptr, text.c_str(), "Quor",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST | MB_TASKMODAL);
}
