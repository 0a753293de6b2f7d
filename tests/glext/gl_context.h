// A GLX context on a small window of the layer's display, made current for a test.
#pragma once

#include <memory>

class GlContext {
  public:
    GlContext();  // creates and makes current; ok() tells whether it worked
    ~GlContext(); // releases and destroys
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool ok() const;
    void makeCurrent();
    void release();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
