#include "tools/bake/sources/import/cage_frames.h"
#include "tools/bake/sources/import/import_cage.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

std::wstring wide(const std::string& utf8) {
    std::wstring text(utf8.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      text.data(), static_cast<int>(text.size()));
    text.resize(n > 0 ? n : 0);
    return text;
}

// One argument as the C runtime's command line parser reads it back.
std::wstring quoted(const std::wstring& argument) {
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

// A handle closed at the end of its scope.
struct Handle {
    HANDLE h = nullptr;
    ~Handle() {
        if (h && h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

[[noreturn]] void cannotStart(const std::string& file) {
    throw ImportError(file + ": cannot start the importer (Windows error " +
                      std::to_string(GetLastError()) + ")");
}

// How a process that ended without its result ended, by its exit code.
std::string howItEnded(DWORD code) {
    switch (code) {
    case 0xC0000005:
        return "access violation";
    case 0xC00000FD:
        return "stack overflow";
    case 0xC000001D:
        return "illegal instruction";
    case 0xC0000094:
        return "integer division by zero";
    case 0xC0000409:
        return "stack buffer overrun";
    case 3:
        return "aborted";
    case 0: // Wine ends a process whose stack overflowed so
        return "ended without its result";
    default:
        return "exit status " + std::to_string(code);
    }
}

// The program that reads the file: this one, or for the tests (whose programs are no baker)
// the one QUOR_BAKE_READER names.
std::wstring readerProgram() {
    if (const wchar_t* named = _wgetenv(L"QUOR_BAKE_READER"); named && *named)
        return named;
    std::wstring exe(MAX_PATH * 4, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    exe.resize(length < exe.size() ? length : 0);
    return exe;
}

} // namespace

std::uint64_t physicalMemoryBytes() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

int cageChildOutput() {
    _setmode(1, _O_BINARY); // the frames are bytes
    return 1;
}

std::string runCaged(const std::string& file, const CageLimits& limits, BakeLog& log,
                     const CageJob&, const std::vector<std::string>& childArguments) {
    if (childArguments.empty())
        throw std::logic_error("a caged job on Windows needs the arguments that repeat it");
    const std::wstring exe = readerProgram();
    if (exe.empty())
        cannotStart(file);
    std::wstring commandLine = quoted(exe);
    for (const std::string& argument : childArguments)
        commandLine += L" " + quoted(wide(argument));

    // The child writes its frames into the pipe as its standard output.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    Handle readEnd, writeEnd;
    if (!CreatePipe(&readEnd.h, &writeEnd.h, &inherited, 1 << 20) ||
        !SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0))
        cannotStart(file);
    // The bounds: its memory, and the job ends with it when this process goes; a crash ends
    // it with its code, with no dialog waiting for a person.
    Handle job;
    job.h = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION bounds{};
    bounds.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (limits.bytes > 0) {
        bounds.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        bounds.ProcessMemoryLimit = static_cast<SIZE_T>(limits.bytes);
    }
    if (!job.h ||
        !SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &bounds, sizeof bounds))
        cannotStart(file);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = writeEnd.h;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child))
        cannotStart(file);
    Handle process, thread;
    process.h = child.hProcess;
    thread.h = child.hThread;
    if (!AssignProcessToJobObject(job.h, process.h)) {
        TerminateProcess(process.h, 1);
        cannotStart(file);
    }
    ResumeThread(thread.h);
    CloseHandle(writeEnd.h);
    writeEnd.h = nullptr;

    // Everything the child writes, until it closes the pipe (ends) or is ended.
    std::string bytes;
    std::thread reader([&] {
        char buffer[1 << 16];
        DWORD n = 0;
        while (ReadFile(readEnd.h, buffer, sizeof buffer, &n, nullptr) && n > 0)
            bytes.append(buffer, n);
    });
    const auto millis =
        std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(limits.seconds))
            .count();
    const bool timedOut =
        WaitForSingleObject(process.h, static_cast<DWORD>(millis)) == WAIT_TIMEOUT;
    if (timedOut)
        TerminateJobObject(job.h, 1);
    WaitForSingleObject(process.h, INFINITE);
    reader.join();
    DWORD code = 0;
    GetExitCodeProcess(process.h, &code);

    bool ownCode = false;
    if (resultOfFrames(bytes, file, log, ownCode))
        return bytes;
    throw cageFailure(file, limits, timedOut, code == cageOutOfMemoryStatus, howItEnded(code),
                      ownCode);
}
