import QtQuick
import Zavro

// The mark of the control that has the keyboard focus, the same orange in both themes.
Rectangle {
    property bool shown: false
    property real gap: 3
    property real baseRadius: 4

    anchors.fill: parent
    anchors.margins: -gap
    visible: shown
    color: "transparent"
    radius: baseRadius + gap
    border.width: 2
    border.color: Theme.colors.badge
}
