// Programs the viewer starts: the baker as a child whose standard error it reads, and a new
// viewer that carries on alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

class ChildProcess {
  public:
    // Starts program with the arguments (without the program's own name), its standard input
    // and output on the null device and its standard error into a pipe, in a process group of
    // its own on Linux (a job on Windows) so that ending it ends what it started too. Null,
    // with the system's reason in *why, when it cannot be started.
    static std::unique_ptr<ChildProcess>
    start(const std::string& program, const std::vector<std::string>& arguments, std::string* why);
    ~ChildProcess(); // ends it as end() does if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits up to the bound for its standard error to say something or for it to end, and
    // returns what it said meanwhile (often nothing).
    std::string read(int milliseconds);
    // True once it has ended; its exit status is then status() (128 + the signal's number for
    // a signal on Linux).
    bool ended();
    int status() const { return status_; }
    // Asks it to end (SIGTERM to its group, which its own handlers clean up after, and SIGCONT
    // for a stopped one), waits up to the bound, then kills what is left. On Windows the job is
    // ended at once.
    void end(int milliseconds);

  private:
    ChildProcess() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int status_ = -1;
};

// Starts program with the arguments on its own: nothing waits for it, and it lives on when the
// viewer ends. False when it cannot be started.
bool startProgram(const std::string& program, const std::vector<std::string>& arguments);

// The running executable's own path.
std::string executablePath();

// A program's file name on this system: the name itself, or the name with ".exe".
std::string programFileName(const std::string& name);

// The program file of that name in the first folder of PATH that holds one; empty for none.
std::string findOnPath(const std::string& fileName);

// A Windows command line whose words the C runtime's parser gives back as the arguments:
// quoted where they hold a space, a tab or a quote, with backslashes doubled before a quote.
std::string windowsCommandLine(const std::vector<std::string>& words);
