// A GLX context on a small hidden window of the test's X display, current for the test's life.
#pragma once

#include <memory>

class GlTestContext {
  public:
    GlTestContext();
    ~GlTestContext();
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
