import QtQuick
import QtQuick.Controls
import Zavro

// The frame of the program's dialogs: modal over the window, centred, rounded, in the
// scaffold colour. `kind` is the DialogService request it answers.
Popup {
    id: dialog
    property int kind: DialogService.None
    // Set before answering, so that the closing that follows answers nothing more.
    property bool answered: false
    // What a close without a choice answers (a click beside it or Escape, where allowed).
    property var dismissValue: undefined

    function reply(value) {
        answered = true;
        DialogService.answer(value);
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 30

    onAboutToShow: answered = false
    onClosed: {
        if (!answered && DialogService.current === kind)
            reply(dismissValue);
    }

    background: Rectangle {
        color: Theme.colors.scaffoldBackground
        radius: 20
    }
    Overlay.modal: Rectangle {
        color: "#99000000"
    }
}
