import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The albums just taken in: a format each, one destination folder, then into the queue.
Rectangle {
    objectName: "awaitingPage"
    radius: 20
    color: Theme.colors.scaffoldBackground

    AwaitingController {
        id: controller
        objectName: "awaitingController"
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 30
        spacing: 16

        AppText { text: qsTrId("add_download"); textStyle: "windowTitle" }
        AppText {
            Layout.fillWidth: true
            text: qsTrId("subtitle_add_download")
            textStyle: "windowSubTitle"
            wrapMode: Text.WordWrap
        }

        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: controller.albums
            interactive: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: Rectangle {
                id: card
                required property int index
                required property string title
                required property string artist
                required property string format
                required property string quality
                required property int trackCount

                width: ListView.view.width
                height: 72
                radius: 8
                color: Theme.colors.albumContent
                border.width: 1
                border.color: Theme.colors.border

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 20
                    anchors.rightMargin: 12
                    spacing: 12
                    Column {
                        Layout.fillWidth: true
                        spacing: 4
                        AppText { width: parent.width; text: card.title; textStyle: "label"; elide: Text.ElideRight }
                        AppText {
                            width: parent.width
                            text: (card.artist ? card.artist + " · " : "") + card.trackCount + " "
                                  + qsTrId("home_grid_tracks") + (card.quality ? " · " + card.quality : "")
                            textStyle: "subtitle"
                            elide: Text.ElideRight
                        }
                    }
                    // The delegate calls the screen's controller by its id; qmllint of this Qt
                    // cannot follow ids into a delegate, the engine can.
                    // qmllint disable unqualified
                    ComboBox {
                        model: controller.formats
                        currentIndex: Math.max(0, controller.formats.indexOf(card.format || controller.selectedFormat))
                        Accessible.name: qsTrId("home_grid_format")
                        onActivated: controller.setAlbumFormat(card.index, currentText)
                    }
                    IconButton {
                        iconName: "delete_forever"
                        Accessible.name: qsTrId("a11y_remove_album")
                        onClicked: controller.removeAlbum(card.index)
                    }
                    // qmllint enable unqualified
                }
            }
        }

        RowLayout {
            spacing: 12
            AppText { text: qsTrId("home_pref_folder"); textStyle: "label" }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 40
                radius: 8
                color: Theme.colors.pathArea
                border.width: 1
                border.color: Theme.colors.pathBorderArea
                AppText {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    verticalAlignment: Text.AlignVCenter
                    text: controller.selectedFolder
                    textStyle: "subtitleFour"
                    elide: Text.ElideMiddle
                }
            }
            AppButton {
                outlined: true
                iconName: "folder"
                text: qsTrId("btn_browse")
                onClicked: controller.selectFolder()
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 12
            AppButton {
                objectName: "cancelAwaitingButton"
                outlined: true
                text: qsTrId("btn_cancel")
                onClicked: controller.clear()
            }
            AppButton {
                objectName: "addToQueueButton"
                iconName: "playlist_add"
                text: qsTrId("btn_add_to_queue")
                onClicked: controller.addToQueue()
            }
        }
    }
}
