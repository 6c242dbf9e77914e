import QtQuick
import Zavro

// The red-bordered badge above an error or a question.
Rectangle {
    property string iconName: "close"

    width: 25
    height: 25
    radius: 4
    color: Theme.colors.btnRetry
    border.width: 1
    border.color: "red"

    AppIcon {
        anchors.centerIn: parent
        glyph: parent.iconName
        size: 20
        color: "red"
    }
}
