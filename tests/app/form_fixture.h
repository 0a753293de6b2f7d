// A form with its window and context open on the test's Xvfb, and a user at the keyboard.
#pragma once

#include "app/frm_main.h"
#include "tests/support/x11_driver.h"

#include <gtest/gtest.h>

#include <memory>

class FormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        form_ = std::make_unique<FrmMain>();
        ASSERT_TRUE(form_->openSurface());
        ASSERT_TRUE(user_.connected());
        window_ = user_.findMappedWindow(FrmMain::caption);
        ASSERT_NE(window_, 0u);
        deliver();
    }

    // Everything the user sent is in the form's queue; then one pump.
    void deliver() {
        sync();
        form_->window()->pump(*form_);
    }

    // Everything the user sent has reached the form's connection.
    void sync() {
        user_.sync();
        syncSharedDisplay();
    }

    void pointerTo(int x, int y) {
        int rootX = 0, rootY = 0;
        user_.rootPoint(window_, x, y, &rootX, &rootY);
        user_.movePointer(rootX, rootY);
    }

    std::unique_ptr<FrmMain> form_;
    X11Driver user_;
    unsigned long window_ = 0;
};
