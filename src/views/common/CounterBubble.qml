import QtQuick
import Zavro

// A small red circle with a count, shown only while the count is above 0.
Rectangle {
    property int count: 0

    visible: count > 0
    width: Math.max(18, label.implicitWidth + 8)
    height: 18
    radius: 9
    color: "#F44336"
    Accessible.role: Accessible.StaticText
    Accessible.name: count

    Text {
        id: label
        anchors.centerIn: parent
        text: parent.count
        color: Theme.colors.badgeText
        font.family: Theme.silka
        font.pixelSize: 11
        font.weight: Font.Bold
    }
}
