// A form with its window and context open on the test's Xvfb, and a user at the keyboard.
#pragma once

#include "app/frm_main.h"
#include "tests/app/x_user.h"

#include <gtest/gtest.h>

#include <memory>

class FormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        form_ = std::make_unique<FrmMain>();
        ASSERT_TRUE(form_->openSurface());
        user_ = std::make_unique<XUser>(FrmMain::caption);
        ASSERT_TRUE(user_->found());
        deliver();
    }

    // Everything the user sent is in the form's queue; then one pump.
    void deliver() {
        user_->sync();
        form_->window()->pump(*form_);
    }

    std::unique_ptr<FrmMain> form_;
    std::unique_ptr<XUser> user_;
};
