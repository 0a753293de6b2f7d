// The baker's messages and progress on standard error: warnings as lines, progress as one
// updating line on a terminal and as plain lines otherwise, shown once a bake passes a second.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

class BakeLog {
  public:
    // out: where lines go (nullptr: kept only); terminal: progress rewrites one line.
    explicit BakeLog(std::FILE* out = stderr);
    BakeLog(std::FILE* out, bool terminal);
    ~BakeLog();
    BakeLog(const BakeLog&) = delete;
    BakeLog& operator=(const BakeLog&) = delete;

    // One line of its own, "quor-bake: " and the text.
    void note(const std::string& text);
    // The stage at work and how far it is (0..1).
    void progress(const char* stage, double fraction);
    // Ends an updating progress line.
    void finish();
    // The stage at work without a progress line; stage() names the latest, for messages.
    void setStage(const char* stage) { current_ = stage; }
    const std::string& stage() const { return current_; }

    const std::vector<std::string>& notes() const { return notes_; }

  private:
    void clearLine();

    std::FILE* out_;
    bool terminal_;
    std::chrono::steady_clock::time_point start_;
    std::string stage_;              // the one shown
    std::string current_ = "baking"; // the one at work
    int percent_ = -1;
    bool lineOpen_ = false;
    std::vector<std::string> notes_;
};
