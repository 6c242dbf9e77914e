import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Pane {
    ColumnLayout {
        anchors.fill: parent
        Label { text: "Ready to download"; font.pixelSize: 22; font.bold: true }
        ListView {
            id: awaitingList
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            model: downloadService.awaitingQueue
            delegate: Frame {
                id: card
                property string albumFormat: model.format || "FLAC"
                property int albumRow: index
                width: awaitingList.width
                RowLayout {
                    anchors.fill: parent
                    Column {
                        Layout.fillWidth: true
                        Label { text: model.title; font.bold: true }
                        Label { text: (model.artist || "") + " · " + model.trackCount + " track(s) · " + model.quality }
                    }
                    ComboBox {
                        model: bridge.formats
                        currentIndex: Math.max(0, bridge.formats.indexOf(card.albumFormat))
                        onActivated: bridge.setAlbumFormat(card.albumRow, currentText)
                    }
                    Button { text: "Remove"; onClicked: bridge.removeAwaitingAlbum(card.albumRow) }
                }
            }
        }
        RowLayout {
            Label { text: "Destination:" }
            Label { Layout.fillWidth: true; text: bridge.awaiting ? bridge.awaiting.selectedFolder : ""; elide: Text.ElideMiddle }
            Button { text: "Choose…"; onClicked: bridge.selectFolder() }
            Button { text: "Cancel"; onClicked: bridge.clearAwaiting() }
            Button { text: "Add to queue"; highlighted: true; onClicked: bridge.addToQueue() }
        }
    }
}
