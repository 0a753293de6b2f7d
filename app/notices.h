// The notices shown over the scene: each for a few seconds from when it was posted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Notices {
  public:
    static constexpr std::uint32_t shownMilliseconds = 6000;
    static constexpr std::size_t maxShown = 3; // a newer notice pushes out the oldest

    // tick: the millisecond tick (it may wrap around).
    void post(std::string text, std::uint32_t tick);
    // The notices still shown at tick, oldest first; those whose time is over are dropped.
    const std::vector<std::string>& shown(std::uint32_t tick);
    // No notice is left to show (none posted, or all dropped by shown).
    bool empty() const { return texts_.empty(); }

  private:
    std::vector<std::string> texts_;
    std::vector<std::uint32_t> posted_;
};
