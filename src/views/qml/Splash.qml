import QtQuick
import QtQuick.Controls

Rectangle {
    color: "white"
    Column {
        anchors.centerIn: parent
        spacing: 30
        visible: splash.isLoading
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: splash.isLoading
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Zavro Downloader"
            color: "#202020"
            font.pixelSize: 28
            font.bold: true
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Getting everything ready…"
            color: "#606060"
            font.pixelSize: 16
        }
    }
}
