import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The download queue: its albums with their states, and the buttons that drive it.
Rectangle {
    id: page
    objectName: "downloadsPage"
    color: Theme.colors.pageBackground

    // The non-empty parts, separated by a dot.
    function joined(a, b, c) {
        let text = "";
        for (const part of arguments) {
            if (part)
                text += (text ? " · " : "") + part;
        }
        return text;
    }

    function stateKey(state) {
        switch (state) {
        case "idle": return "state_ready";
        case "pending": return "state_queued";
        case "downloading": return "state_downloading";
        case "paused": return "state_paused";
        case "downloaded":
        case "finished": return "state_downloaded";
        case "canceled": return "state_canceled";
        case "error": return "state_error";
        }
        return "state_in_progress";
    }

    DownloadsController {
        id: controller
        objectName: "downloadsController"
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 30
        spacing: 20

        RowLayout {
            spacing: 12
            AppButton {
                objectName: "mainButton"
                iconName: controller.inProgressCount > 0 && !controller.downloadsPaused ? "pause" : "play"
                text: controller.downloadsPaused ? qsTrId("btn_resume_download")
                      : controller.inProgressCount > 0 ? qsTrId("btn_pause_download") : qsTrId("btn_start_download")
                enabled: controller.queuedCount > 0 || controller.inProgressCount > 0
                onClicked: {
                    if (controller.downloadsPaused)
                        controller.resume();
                    else if (controller.inProgressCount > 0)
                        controller.pause();
                    else
                        controller.start();
                }
            }
            AppButton {
                outlined: true
                text: qsTrId("btn_remove_finished")
                enabled: controller.finishedCount > 0
                onClicked: controller.clearFinished()
            }
            AppButton {
                objectName: "clearQueueButton"
                outlined: true
                iconName: "delete_forever"
                text: qsTrId("btn_clear_queue")
                enabled: list.count > 0
                onClicked: controller.clearQueue()
            }
            Item { Layout.fillWidth: true }
            AppText {
                text: qsTrId("settings_download_concurrent_downloads")
                textStyle: "subtitle"
            }
            SpinBox {
                from: 1
                to: 5
                value: controller.concurrentDownloads
                Accessible.name: qsTrId("settings_download_concurrent_downloads")
                onValueModified: controller.setConcurrentDownloads(value)
            }
        }

        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: controller.albums
            // The mouse drags the list like a finger would.
            interactive: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
            remove: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 200 } }

            delegate: Rectangle {
                id: row
                required property string albumId
                required property string title
                required property string artist
                required property string format
                required property string quality
                required property string state
                required property string outputFolder

                width: ListView.view.width
                height: 72
                radius: 8
                color: Theme.colors.albumContent
                border.width: 1
                border.color: Theme.colors.border

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 20
                    anchors.rightMargin: 20
                    spacing: 16
                    Column {
                        Layout.fillWidth: true
                        spacing: 4
                        AppText { width: parent.width; text: row.title; textStyle: "label"; elide: Text.ElideRight }
                        // The row calls the page and its controller by their ids; qmllint of this
                        // Qt cannot follow ids into a delegate, the engine can.
                        // qmllint disable unqualified
                        AppText {
                            width: parent.width
                            text: page.joined(row.artist, row.format, row.quality)
                            textStyle: "subtitle"
                            elide: Text.ElideRight
                        }
                    }
                    AppText { text: qsTrId(page.stateKey(row.state)); textStyle: "state" }
                    AppButton {
                        visible: row.state === "error"
                        outlined: true
                        text: qsTrId("btn_retry")
                        onClicked: controller.retryAlbum(row.albumId)
                    }
                    IconButton {
                        visible: row.state === "finished" && row.outputFolder !== ""
                        iconName: "folder"
                        Accessible.name: qsTrId("a11y_open_folder")
                        onClicked: controller.openFolder(row.outputFolder)
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 10
        visible: list.count === 0
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTrId("home_grid_empty_no_dl")
            textStyle: "emptyTitle"
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTrId("home_grid_empty_go_to_shop")
            textStyle: "emptySubtitle"
        }
    }
}
