// The baker as a child: CreateProcessW in a job that ends with it, standard error through an
// anonymous pipe.
#include "platform/child_process.h"

#include "platform/winapi.h"
#include "platform/windows/win32_paths.h"

#include <chrono>

// Runs a program whose standard error can be read here, and ends it together with what it started.
// start() makes the pipe, the suspended process and the job, and hands the three handles to an
// Impl that owns them from then on. read() polls the pipe and asks ended() whether more waiting
// makes sense; ended() records the exit code in status_, and end() calls it last for the same
// reason. startProgram() shares create() but keeps no handle, so its program runs on by itself.
struct ChildProcess::Impl {
    HANDLE process = nullptr;
    HANDLE job = nullptr;
    HANDLE err = nullptr; // the pipe's reading end; null once it reached its end
};

namespace {

// The length -1 makes the system count the terminating zero: "abc" gives size 4, and the last
// resize cuts the text to 3. A failed conversion gives size 0, so one zero is allocated and cut
// again, leaving an empty string.
std::wstring wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring result(size > 0 ? std::size_t(size) : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, result.data(), size);
    result.resize(result.size() - 1);
    return result;
}

std::string lastError() {
    return "system error " + std::to_string(GetLastError());
}

// Starts the program suspended when a job is to take it; standard handles as given (null:
// inherited as they are).
bool create(const std::string& program, const std::vector<std::string>& arguments, HANDLE in,
            HANDLE out, HANDLE err, DWORD flags, PROCESS_INFORMATION* started) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::wstring line = wide(windowsCommandLine(words));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (err) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in;
        startup.hStdOutput = out;
        startup.hStdError = err;
    }
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant. Handles are inherited only when err is given; the program's path is passed apart
    // from the line, so no search for it takes place.
    return CreateProcessW(wide(program).c_str(), line.data(), nullptr, nullptr, err != nullptr,
                          flags, nullptr, nullptr, &startup, started) != 0;
}

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  std::string* why) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
        *why = lastError();
        return nullptr;
    }
    // The pipe was made with both ends inheritable; the child needs only the writing end. With a
    // copy of the reading end it would keep its own pipe open after the reader here is gone.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    const HANDLE null =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);
    PROCESS_INFORMATION started{};
    const bool made = create(program, arguments, null, null, writeEnd,
                             CREATE_SUSPENDED | CREATE_NO_WINDOW, &started);
    // The error text is taken before the handles are closed, as a later system call may replace
    // the last error.
    if (!made)
        *why = lastError();
    // The child has its own copy by now. Were this one left open, the pipe would never break and
    // read() could not notice that the last writer is gone.
    CloseHandle(writeEnd);
    CloseHandle(null);
    if (!made) {
        CloseHandle(readEnd);
        return nullptr;
    }
    // The job ends whatever the baker started when the viewer ends or ends it.
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    // The process joins the job while still suspended: once resumed it could start others, and
    // those started before it joined would stay outside the job.
    AssignProcessToJobObject(job, started.hProcess);
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    std::unique_ptr<ChildProcess> child(new ChildProcess());
    child->impl_ = std::make_unique<Impl>(Impl{started.hProcess, job, readEnd});
    return child;
}

ChildProcess::~ChildProcess() {
    // end(0) still waits up to 2000 ms, as end() takes zero for its default. Closing the job below
    // also ends descendants that outlived the process itself.
    if (!ended())
        end(0);
    if (impl_->err)
        CloseHandle(impl_->err);
    CloseHandle(impl_->job);
    CloseHandle(impl_->process);
}

std::string ChildProcess::read(int milliseconds) {
    std::string text;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // An anonymous pipe cannot be waited on: look at it in short steps.
    for (;;) {
        DWORD waiting = 0;
        // A failed peek leaves waiting at 0, so the closed pipe is not read below; later rounds
        // skip the peek because err is null.
        if (impl_->err && !PeekNamedPipe(impl_->err, nullptr, 0, nullptr, &waiting, nullptr)) {
            CloseHandle(impl_->err); // broken: the baker and what it started have ended
            impl_->err = nullptr;
        }
        if (waiting > 0) {
            std::string buffer(waiting, '\0');
            DWORD got = 0;
            if (ReadFile(impl_->err, buffer.data(), waiting, &got, nullptr))
                text.append(buffer, 0, got);
            return text;
        }
        // Tested only after the pipe was found empty, so text already waiting is returned even
        // after the end or the deadline. With 0 milliseconds there is one look and no wait. Empty
        // text alone does not tell that the child ended.
        if (ended() || std::chrono::steady_clock::now() >= deadline)
            return text;
        WaitForSingleObject(impl_->process, 10);
    }
}

bool ChildProcess::ended() {
    if (status_ >= 0)
        return true;
    DWORD code = 0;
    // The wait comes first because a running process reports the exit code 259 (STILL_ACTIVE),
    // which a finished one may return as well.
    if (WaitForSingleObject(impl_->process, 0) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(impl_->process, &code))
        return false;
    status_ = int(code);
    return true;
}

void ChildProcess::end(int milliseconds) {
    TerminateJobObject(impl_->job, 1);
    WaitForSingleObject(impl_->process, DWORD(milliseconds > 0 ? milliseconds : 2000));
    ended();
}

bool startProgram(const std::string& program, const std::vector<std::string>& arguments) {
    PROCESS_INFORMATION started{};
    if (!create(program, arguments, nullptr, nullptr, nullptr, 0, &started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

std::string programFileName(const std::string& name) {
    return name + ".exe";
}

std::string findOnPath(const std::string& fileName) {
    // A null path means the system's own search order, which covers more than the PATH variable.
    // When nothing is found the call returns 0 and the result is empty.
    return readWholeText([&](char* buffer, DWORD capacity) {
        return SearchPathA(nullptr, fileName.c_str(), nullptr, capacity, buffer, nullptr);
    });
}

std::string executablePath() {
    return readWholeText(
        [](char* buffer, DWORD capacity) { return GetModuleFileNameA(nullptr, buffer, capacity); });
}
