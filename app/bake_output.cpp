/*
 * Turns baker output that arrives in arbitrary pieces into whole lines, then sorts each line into
 * progress or a message; partial_ carries an unfinished line from one add to the next.
 */
#include "app/bake_output.h"

#include <charconv>

namespace {

constexpr std::string_view prefix = "quor-bake: ";
constexpr std::string_view clearToEnd = "\033[K";

} // namespace

void BakeOutput::add(std::string_view text) {
    for (;;) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            partial_ += text;
            return;
        }
        partial_ += text.substr(0, end);
        // The view points into partial_, so the clear has to wait until addLine has copied what it
        // keeps.
        addLine(partial_);
        partial_.clear();
        text.remove_prefix(end + 1);
    }
}

void BakeOutput::addLine(std::string_view line) {
    // A terminal's updating line starts again after a carriage return.
    if (const std::size_t cr = line.rfind('\r'); cr != std::string_view::npos)
        line.remove_prefix(cr + 1);
    if (line.starts_with(clearToEnd))
        line.remove_prefix(clearToEnd.size());
    if (line.starts_with(prefix))
        line.remove_prefix(prefix.size());
    if (line.empty())
        return;
    // For "bake lights 40%" the last space splits the stage "bake lights" from the number "40";
    // the length drops both the space and the sign.
    const std::size_t space = line.rfind(' ');
    if (space != std::string_view::npos && line.ends_with('%')) {
        const std::string_view number = line.substr(space + 1, line.size() - space - 2);
        int percent = -1;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), percent);
        // The number must fill the whole word, so "4x%" and "150%" become messages.
        if (error == std::errc() && end == number.data() + number.size() && !number.empty() &&
            percent >= 0 && percent <= 100) {
            stage_ = line.substr(0, space);
            percent_ = percent;
            return;
        }
    }
    message_ = line;
}
