#pragma once

#include <QCoroTask>

// The update dialog as the update check sees it: title "dialog_new_update_title", text
// "dialog_new_update_desc", the buttons "btn_cancel" and "OK" in that order. The window and
// the headless runner each provide one.
class UpdatePrompt
{
public:
    virtual ~UpdatePrompt() = default;

    // Shows the dialog unless it is already open and gives the user's next answer: true for
    // "OK", which leaves the dialog open (the update is then attempted, and when that fails
    // the user may answer again); false when the dialog was closed by Cancel, a click beside
    // it or Escape.
    virtual QCoro::Task<bool> ask() = 0;

    // Closes the dialog if it is open.
    virtual void close() = 0;
};
