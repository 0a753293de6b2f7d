#include "app/notices.h"

#include <utility>

void Notices::post(std::string text, std::uint32_t tick) {
    if (texts_.size() == maxShown) {
        texts_.erase(texts_.begin());
        posted_.erase(posted_.begin());
    }
    texts_.push_back(std::move(text));
    posted_.push_back(tick);
}

const std::vector<std::string>& Notices::shown(std::uint32_t tick) {
    // Posted in order, so the ones whose time is over are at the front.
    std::size_t over = 0;
    while (over < posted_.size() && tick - posted_[over] >= shownMilliseconds) {
        ++over;
    }
    texts_.erase(texts_.begin(), texts_.begin() + static_cast<std::ptrdiff_t>(over));
    posted_.erase(posted_.begin(), posted_.begin() + static_cast<std::ptrdiff_t>(over));
    return texts_;
}
