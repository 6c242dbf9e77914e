import QtQuick
import QtQuick.Controls
import Zavro

// A short message at the foot of the window that goes away by itself.
Popup {
    id: toast
    function show(message) {
        label.text = message;
        open();
        timer.restart();
    }

    parent: Overlay.overlay
    x: (parent.width - width) / 2
    y: parent.height - height - 40
    padding: 14
    closePolicy: Popup.NoAutoClose

    background: Rectangle {
        radius: 8
        color: Theme.colors.btn
    }
    AppText {
        id: label
        textStyle: "btnSelectedText"
    }
    Timer {
        id: timer
        interval: 3000
        onTriggered: toast.close()
    }
}
