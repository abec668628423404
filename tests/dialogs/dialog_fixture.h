// The real program on the headless display, with one of its dialogs opened by its menu command
// and a list of steps run inside the dialog's modal loop, one each time the loop waits. Input made
// in a step reaches the dialog when the step has returned, so its effect is checked a step later.
//
// Start directory c:\tools (the own profile c:\tools\Mirevo.ini is not there yet), the suite's
// standard profile c:\windows\nuvwin.ini with the marker section, and the help file beside it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "running_program.h"

class DialogTest : public RunningProgramTest {
  protected:
    void SetUp() override;

    HWND StartClock();
    // Sends the command to the main window; each step runs in the dialog's loop, in turn. The
    // test fails when the dialog closes before the last step or stays open after it, and when
    // procedure instances or GDI objects outlive it.
    LRESULT Run(int command, const std::vector<std::function<void()>>& steps);
    // The same with the dialog opened by `open` (a DialogBox call of the test's own).
    void RunWith(const std::function<void()>& open,
                 const std::vector<std::function<void()>>& steps);

    // ---- Inside a step: the open dialog and its controls --------------------------------------
    HWND Item(int id);
    std::string Text(int id);
    bool Checked(int id);
    bool Open() { return IsWindow(dialog) && IsWindowVisible(dialog); }
    std::vector<std::string> ListItems(int id);
    std::string ListSelection(int id); // "" when nothing is selected
    int IndexOf(int listId, const std::string& entry);
    void ClickItem(int id); // the middle of a control
    void ClickListEntry(int id, int index, bool twice = false);
    void TypeSize(const char* text); // Alt+Z gives the focus to the size edit, all selected
    // The help viewer dragged off the dialog, as a user would before clicking the dialog again.
    void MoveHelpAside();

    // ---- Files (host paths of DOS paths) -------------------------------------------------------
    static std::string Host(const std::string& dos);
    static std::string Slurp(const std::string& dos);

    HWND dialog = 0; // the dialog of the last Run, found in its first step
};
