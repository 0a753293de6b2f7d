/*
 * Prints notes and progress to one stream and remembers the stage at work. Progress is held back
 * for the first second, then drawn by rewriting a line on a terminal or by adding lines elsewhere.
 * lineOpen_ tells whether an unfinished line must be cleared before a note or ended by finish,
 * which the destructor also calls.
 */
#include "tools/bake/core/bake_log.h"

#include <unistd.h>

namespace {

constexpr double quietSeconds = 1.0;
constexpr int plainStepPercent = 10; // plain lines: one per stage and per tenth

} // namespace

BakeLog::BakeLog(std::FILE* out) : BakeLog(out, out && isatty(fileno(out))) {}

BakeLog::BakeLog(std::FILE* out, bool terminal)
    : out_(out), terminal_(terminal), start_(std::chrono::steady_clock::now()) {}

BakeLog::~BakeLog() {
    finish();
}

void BakeLog::clearLine() {
    if (lineOpen_ && out_) {
        // Returns to the first column and erases to the end of the line.
        std::fputs("\r\033[K", out_);
        lineOpen_ = false;
    }
}

void BakeLog::note(const std::string& text) {
    notes_.push_back(text);
    if (!out_)
        return;
    clearLine();
    std::fprintf(out_, "quor-bake: %s\n", text.c_str());
    std::fflush(out_);
    percent_ = -1; // an updating line is drawn again on the next step
}

void BakeLog::progress(const char* stage, double fraction) {
    // Done before the early returns, so that stage() is right even when nothing is shown.
    if (current_ != stage)
        current_ = stage;
    if (!out_)
        return;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (elapsed < quietSeconds)
        return;
    const int percent = fraction <= 0 ? 0 : fraction >= 1 ? 100 : static_cast<int>(fraction * 100);
    const bool newStage = stage_ != stage;
    if (terminal_) {
        if (!newStage && percent == percent_)
            return;
        std::fprintf(out_, "\r\033[Kquor-bake: %s %d%%", stage, percent);
        lineOpen_ = true;
    } else {
        // Integer division groups by tenths: 41 and 47 both give 4, so the next line comes at 50.
        if (!newStage && percent / plainStepPercent == percent_ / plainStepPercent)
            return;
        std::fprintf(out_, "quor-bake: %s %d%%\n", stage, percent);
    }
    std::fflush(out_);
    stage_ = stage;
    percent_ = percent;
}

void BakeLog::finish() {
    if (lineOpen_ && out_) {
        std::fputc('\n', out_);
        std::fflush(out_);
        lineOpen_ = false;
    }
}
