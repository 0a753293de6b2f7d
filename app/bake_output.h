// What the baker says on its standard error while it bakes a model: its progress lines
// ("quor-bake: STAGE N%") and its messages ("quor-bake: TEXT"), read as they come.
#pragma once

#include <string>
#include <string_view>

class BakeOutput {
  public:
    // Takes the next piece of the text; a line counts once it is whole.
    void add(std::string_view text);
    // The stage the last progress line named and its per cent; empty and -1 before any.
    const std::string& stage() const { return stage_; }
    int percent() const { return percent_; }
    // The last line that is no progress, without the program's prefix: a refusal's reason.
    const std::string& lastMessage() const { return message_; }

  private:
    void addLine(std::string_view line);

    std::string partial_;
    std::string stage_;
    int percent_ = -1;
    std::string message_;
};
