// A form with its window and context open on the test's Xvfb, and a second connection
// that plays the user.
#pragma once

#include "app/frm_main.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <memory>

class FormTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The form's X window, found by its caption.
    ::Window xWindow();
    void key(unsigned long keysym, bool down);
    void button(int number, bool down);
    void pointerTo(int x, int y); // client pixels
    void flush() { XSync(user_, False); }
    void pump() { form_->window()->pump(*form_); }

    std::unique_ptr<FrmMain> form_;
    Display* user_ = nullptr;
};
