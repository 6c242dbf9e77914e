import QtQuick
import QtQuick.Controls
import Zavro

// A short message at the foot of the window that goes away by itself: an optional title in
// the accent colour over the text.
Popup {
    id: toast
    function show(title, message) {
        heading.text = title;
        label.text = message;
        open();
        timer.restart();
    }

    parent: Overlay.overlay
    x: (parent.width - width) / 2
    // Above the downloads bar (100 high), whose buttons stay in view and in reach.
    y: parent.height - height - 100 - 24
    padding: 16
    closePolicy: Popup.NoAutoClose

    background: Rectangle {
        radius: 10
        color: Theme.colors.appbar
        border.width: 1
        border.color: Theme.colors.badge
    }
    Column {
        spacing: 4
        Accessible.role: Accessible.AlertMessage
        Accessible.name: heading.text ? heading.text + ": " + label.text : label.text
        AppText {
            id: heading
            visible: text !== ""
            textStyle: "label"
            color: Theme.colors.badge
        }
        AppText {
            id: label
            textStyle: "bodyText1"
        }
    }
    Timer {
        id: timer
        interval: 3000
        onTriggered: toast.close()
    }
}
