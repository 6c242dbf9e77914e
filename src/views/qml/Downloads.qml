import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Pane {
    ColumnLayout {
        anchors.fill: parent
        RowLayout {
            Button {
                text: downloadService.inProgressCount > 0 && !downloadService.downloadsPaused ? "Pause"
                      : (downloadService.downloadsPaused ? "Resume" : "Start")
                enabled: downloadService.queuedCount > 0 || downloadService.inProgressCount > 0
                onClicked: {
                    if (downloadService.downloadsPaused) bridge.resumeDownloads()
                    else if (downloadService.inProgressCount > 0) bridge.pauseDownloads()
                    else bridge.startDownloads()
                }
            }
            Button { text: "Clear finished"; enabled: downloadService.finishedCount > 0; onClicked: bridge.clearFinished() }
            Button { text: "Clear queue"; onClicked: bridge.clearQueued() }
            Item { Layout.fillWidth: true }
            Label { text: "Simultaneous downloads" }
            SpinBox {
                from: 1; to: 5
                value: downloadService.concurrentDownloads
                onValueModified: bridge.setConcurrentDownloads(value)
            }
        }
        Label {
            text: downloadService.queuedCount + " queued · " + downloadService.inProgressCount + " in progress · "
                  + downloadService.finishedCount + " finished"
        }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            model: downloadService.downloadQueue
            add: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
            remove: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 200 } }
            delegate: Frame {
                width: list.width
                RowLayout {
                    anchors.fill: parent
                    Column {
                        Layout.fillWidth: true
                        Label { text: model.title; font.bold: true }
                        Label { text: (model.artist || "") + " · " + (model.format || "") + " · " + model.quality }
                    }
                    Label { text: model.state }
                    Label { text: model.size !== "-" ? model.size + " bytes" : "" }
                    Button { visible: model.state === "error"; text: "Retry"; onClicked: bridge.retryAlbum(model.albumId) }
                    Button {
                        visible: model.state === "finished" && model.outputFolder
                        text: "Open folder"
                        onClicked: bridge.openFolder(model.outputFolder)
                    }
                }
            }
        }
    }
}
