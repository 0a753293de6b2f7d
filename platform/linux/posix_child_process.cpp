// The baker as a child: posix_spawn in a process group of its own, standard error through a
// pipe that poll() waits on.
#include "platform/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>
#include <vector>

// Starts programs with posix_spawn and follows one through its process id and the reading end of a
// pipe. start() makes the pipe, spawn() launches the program, and read() gathers what arrives
// until the pipe closes. ended() and end() reap the child and record its exit status once in
// status_, which stays negative until then and so tells the other methods whether a process is
// left to wait for.
extern char** environ;

struct ChildProcess::Impl {
    pid_t pid = 0;
    int err = -1; // the pipe's reading end; -1 once it reached its end
};

namespace {

// The pointers borrow the strings' own storage, so program and arguments must outlive the vector.
// The program itself goes first as argv[0], and a null pointer ends the list as posix_spawn
// requires.
std::vector<char*> argumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// The child gets the signals' default actions and no blocked ones, whatever the viewer has.
// With errFd (the baker) it reads and writes nothing of the viewer's and has a group of its own.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments, int errFd,
            int* error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errFd >= 0) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // The duplicate on descriptor 2 does not inherit close-on-exec, so it stays open in the
        // new program while the pipe's original descriptors close.
        posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 means a group numbered like the child's own pid, which is why end() can signal -pid.
    // It takes effect only with the SETPGROUP flag below.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                              (errFd >= 0 ? POSIX_SPAWN_SETPGROUP : 0));
    std::vector<char*> argv = argumentVector(program, arguments);
    pid_t pid = 0;
    *error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return *error == 0 ? pid : 0;
}

// An exit code passes through, so 3 stays 3; death by SIGTERM (15) gives 143. Neither is negative,
// which status_ relies on.
int exitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  std::string* why) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        *why = std::strerror(errno);
        return nullptr;
    }
    int error = 0;
    const pid_t pid = spawn(program, arguments, ends[1], &error);
    // The parent must drop its writing end, or read() would never see the end of the pipe.
    close(ends[1]);
    if (pid == 0) {
        close(ends[0]);
        *why = std::strerror(error);
        return nullptr;
    }
    // read() drains the pipe in a loop until EAGAIN; on a blocking descriptor its last pass would
    // hang past the time limit.
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    std::unique_ptr<ChildProcess> child(new ChildProcess());
    child->impl_ = std::make_unique<Impl>(Impl{pid, ends[0]});
    return child;
}

ChildProcess::~ChildProcess() {
    // The pipe is closed only after the child is gone, so messages it writes while shutting down
    // do not meet a broken pipe.
    if (!ended())
        end(2000);
    if (impl_->err >= 0)
        close(impl_->err);
}

std::string ChildProcess::read(int milliseconds) {
    std::string text;
    if (impl_->err < 0) {
        // Nothing more can come: wait for the end instead, in short steps.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!ended() && std::chrono::steady_clock::now() < deadline)
            poll(nullptr, 0, 5);
        return text;
    }
    pollfd waited{impl_->err, POLLIN, 0};
    // A timeout or an interrupted wait returns empty text. A closed pipe also wakes poll, and the
    // loop below then notices it.
    if (poll(&waited, 1, milliseconds) <= 0)
        return text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(impl_->err, buffer, sizeof buffer);
        if (got > 0) {
            // Zero bytes mean that every writer has closed the pipe, though the child may still
            // run; later calls then take the waiting branch above.
            text.append(buffer, std::size_t(got));
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            close(impl_->err);
            impl_->err = -1;
            break;
        } else if (errno == EAGAIN) {
            break;
        }
    }
    return text;
}

bool ChildProcess::ended() {
    // A child can be reaped only once, so the stored status answers every later call.
    if (status_ >= 0)
        return true;
    int status = 0;
    if (waitpid(impl_->pid, &status, WNOHANG) != impl_->pid)
        return false;
    status_ = exitStatus(status);
    return true;
}

void ChildProcess::end(int milliseconds) {
    if (!ended()) {
        kill(-impl_->pid, SIGTERM);
        kill(-impl_->pid, SIGCONT);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!ended() && std::chrono::steady_clock::now() < deadline)
            poll(nullptr, 0, 5);
    }
    kill(-impl_->pid, SIGKILL); // what is left of the group, the child itself if it is still there
    // SIGKILL cannot be caught, so this blocking wait is for a child already dying; it retries
    // when a signal interrupts it.
    if (status_ < 0) {
        int status = 0;
        while (waitpid(impl_->pid, &status, 0) < 0 && errno == EINTR) {
        }
        status_ = exitStatus(status);
    }
}

bool startProgram(const std::string& program, const std::vector<std::string>& arguments) {
    int error = 0;
    return spawn(program, arguments, -1, &error) != 0;
}

std::string programFileName(const std::string& name) {
    return name;
}

std::string findOnPath(const std::string& fileName) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        // For "/usr/bin:/bin" the colon is at 8: the folder is "/usr/bin" and 9 characters go,
        // leaving "/bin". With no colon left, the whole rest is the folder and the loop ends.
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
        if (folder.empty() || folder[0] != '/')
            continue; // a relative entry would depend on the current folder
        const std::string candidate = std::string(folder) + "/" + fileName;
        struct stat info {};
        // Folders usually carry execute permission too, so the regular-file test is needed beside
        // access().
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string executablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        // readlink cuts a long path silently and adds no terminator. A completely filled buffer
        // may hold a cut path, so 4096 bytes read into 4096 leads to another try with 8192.
        if (std::size_t(length) < buffer.size())
            return std::string(buffer.data(), std::size_t(length));
        buffer.resize(buffer.size() * 2);
    }
}
