import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Item {
    id: home
    objectName: "home"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Top bar: logo box, title, window buttons. Dragging between them moves the window.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 100
            color: palette.window
            MouseArea {
                x: 100
                width: parent.width - 250
                height: parent.height
                onPressed: bridge.startMove()
            }
            RowLayout {
                anchors.fill: parent
                spacing: 20
                Rectangle {
                    Layout.preferredWidth: 100
                    Layout.fillHeight: true
                    color: "transparent"
                    border.color: palette.mid
                    Label { anchors.centerIn: parent; text: "Zavro"; font.bold: true; font.pixelSize: 20 }
                }
                Column {
                    Layout.fillWidth: true
                    Row {
                        spacing: 8
                        Label {
                            text: bridge.menuIndex === 0 ? "Download queue" : "Settings"
                            font.pixelSize: 22
                            font.bold: true
                        }
                        Rectangle {
                            visible: downloadService.awaitingCount > 0
                            width: 20; height: 20; radius: 10; color: "red"
                            Label { anchors.centerIn: parent; text: downloadService.awaitingCount; color: "white"; font.pixelSize: 11 }
                        }
                    }
                    Label {
                        text: "Your purchases, downloaded, converted and tagged"
                        color: palette.mid
                    }
                }
                Row {
                    spacing: 4
                    Layout.rightMargin: 10
                    ToolButton { text: "–"; onClicked: bridge.minimize() }
                    ToolButton { text: "□"; onClicked: bridge.maximize() }
                    ToolButton { text: "✕"; onClicked: bridge.closeWindow() }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            // Menu bar.
            Rectangle {
                Layout.preferredWidth: 100
                Layout.fillHeight: true
                color: palette.window
                border.color: palette.mid
                Column {
                    anchors.horizontalCenter: parent.horizontalCenter
                    topPadding: 30
                    spacing: 20
                    Button {
                        width: 60; height: 44
                        text: "Queue"
                        highlighted: bridge.menuIndex === 0
                        onClicked: bridge.menuChanged(0)
                    }
                    Button {
                        width: 60; height: 44
                        text: "Settings"
                        highlighted: bridge.menuIndex === 1
                        onClicked: bridge.menuChanged(1)
                    }
                }
            }
            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                source: bridge.menuIndex === 0 ? "Downloads.qml" : "Settings.qml"
            }
        }
    }

    // While purchases are taken in, the loading view covers everything.
    Rectangle {
        anchors.fill: parent
        visible: downloadService.isLoading
        color: palette.window
        BusyIndicator { anchors.centerIn: parent; running: parent.visible }
    }

    // Albums waiting for a format and a folder cover the window.
    Rectangle {
        objectName: "awaitingOverlay"
        anchors.fill: parent
        visible: downloadService.awaitingCount > 0 && !downloadService.isLoading
        color: "#B3000000"
        MouseArea { anchors.fill: parent }
        Awaiting {
            anchors.fill: parent
            anchors.margins: 60
        }
    }
}
