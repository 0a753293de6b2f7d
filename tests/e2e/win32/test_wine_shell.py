"""The Windows program's window, popup, ending, start-up without data, mouse look and key list."""

import unittest

import test_shell
from test_controls import HelpTest, MouseLookTest  # noqa: F401 (run as they are)
from test_scene_data import MissingDataTest  # noqa: F401


class WindowTest(test_shell.WindowTest):
    @unittest.skip("reads the size hints of the Linux viewer's X window; under Wine the X "
                   "window and its hints are Wine's")
    def test_a_huge_resize_is_set_back_to_what_gl_draws(self):
        pass


class PopupTest(test_shell.PopupTest):
    @unittest.skip("the Linux viewer's own X popup and its grab; on Windows the menu is the "
                   "system's")
    def test_a_popup_taken_away_by_another_client_lets_the_viewer_go_on(self):
        pass


if __name__ == "__main__":
    unittest.main()
