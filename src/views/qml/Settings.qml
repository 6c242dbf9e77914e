import QtQuick
import QtQuick.Controls

Pane {
    Label {
        anchors.centerIn: parent
        text: "Settings"
        font.pixelSize: 18
    }
}
