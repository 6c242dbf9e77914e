import QtQuick
import QtQuick.Layouts
import Zavro

// One waiting album: cover, title and artist, track count, format, quality and remove; opened,
// its tracks and goodies, or one group per disc with its own remove button.
Rectangle {
    id: row
    required property int index
    required property string albumId
    required property string title
    required property string artist
    required property string cover
    required property string format
    required property string quality
    required property int trackCount
    property AwaitingController controller
    property Item screen
    property int albumCount: 1
    property bool expanded: false
    readonly property alias formatControl: formatChoice

    objectName: "awaitingAlbum_" + albumId
    implicitHeight: head.height + (expanded ? body.implicitHeight : 0)
    height: implicitHeight
    clip: true
    radius: 10
    color: Theme.colors.albumContent
    border.width: 1
    border.color: Theme.colors.border
    Behavior on height { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

    function toggle() {
        expanded = !expanded
        screen.expansionFlag = expanded
    }

    // The visible line: a click anywhere outside the controls opens or closes the row.
    MouseArea {
        id: head
        width: parent.width
        height: 80
        onClicked: row.toggle()

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            spacing: 12

            IconButton {
                objectName: "expandButton"
                Layout.preferredWidth: 24
                iconName: row.expanded ? "chevron_down" : "chevron_right"
                iconSize: 18
                Accessible.name: qsTrId("a11y_expand")
                Accessible.checkable: true
                Accessible.checked: row.expanded
                onClicked: row.toggle()
            }
            CoverImage { source: row.cover }
            AlbumTitles {
                Layout.fillWidth: true
                title: row.title
                artist: row.artist
            }
            AppText { Layout.preferredWidth: 70; text: row.trackCount; textStyle: "subtitleFour" }
            ColumnLayout {
                // Not widened by the drop-down that fills it: the column stays under its title.
                Layout.fillWidth: false
                Layout.preferredWidth: 170
                spacing: 2
                FormatComboBox {
                    id: formatChoice
                    objectName: "formatChoice"
                    Layout.fillWidth: true
                    choices: row.controller.formatChoices
                    value: row.format
                    faceText: row.controller.isFirstLaunch ? qsTrId("format_please_select") : row.format
                    onChosen: name => row.controller.setAlbumFormat(row.index, name)
                }
                // The first album's format for all, once a first choice has been made (that
                // one reaches every album by itself).
                LinkButton {
                    objectName: "applyFormatToAllButton"
                    visible: row.index === 0 && row.albumCount > 1 && !row.controller.isFirstLaunch
                    text: qsTrId("awaiting_apply_format_all")
                    onClicked: row.controller.applyFormatToAll(row.format)
                }
            }
            AppText {
                Layout.preferredWidth: 140
                text: row.quality
                textStyle: "subtitle"
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "removeAlbumButton"
                iconName: "close"
                Accessible.name: qsTrId("a11y_remove_album")
                onClicked: row.controller.removeAlbum(row.index)
            }
        }
    }

    ColumnLayout {
        id: body
        anchors.top: head.bottom
        width: parent.width
        spacing: 0
        visible: row.expanded || row.height > head.height

        // The lines read the row and their section by id; qmllint of this Qt cannot follow ids
        // into nested delegates, the engine can.
        // qmllint disable unqualified
        Repeater {
            // Read again whenever the waiting albums change.
            model: row.expanded ? (row.controller.revision, row.controller.itemsOf(row.albumId)) : []
            delegate: ColumnLayout {
                id: section
                required property var modelData
                property bool open: true
                Layout.fillWidth: true
                spacing: 0

                // A disc of an album of several discs: its own header, open at first.
                Item {
                    visible: section.modelData.disc > 0
                    Layout.fillWidth: true
                    implicitHeight: 50
                    Rectangle { width: parent.width; height: 1; color: Theme.colors.divider }
                    MouseArea { anchors.fill: parent; onClicked: section.open = !section.open }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 12
                        spacing: 12
                        AppIcon {
                            glyph: section.open ? "chevron_down" : "chevron_right"
                            size: 16
                            color: Theme.colors.secondaryText
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: qsTrId("disc_label").arg(section.modelData.disc)
                            textStyle: "label"
                        }
                        IconButton {
                            objectName: "removeDiscButton"
                            iconName: "close"
                            Accessible.name: qsTrId("a11y_remove_disc")
                            onClicked: row.controller.removeCd(row.albumId, section.modelData.disc)
                        }
                    }
                }

                Repeater {
                    model: section.open ? section.modelData.tracks : []
                    delegate: ItemLine {
                        id: trackLine
                        required property var modelData
                        objectName: "trackLine"
                        implicitHeight: section.modelData.disc > 0 ? 50 : 55
                        number: modelData.number
                        title: modelData.title
                        IconButton {
                            objectName: "removeTrackButton"
                            // Shown on hover, and kept reachable from the keyboard.
                            opacity: trackLine.hovered || activeFocus ? 1 : 0
                            iconName: "close"
                            Accessible.name: qsTrId("a11y_remove_track")
                            onClicked: row.controller.removeTrack(row.albumId, trackLine.modelData.trackId)
                        }
                    }
                }
                Repeater {
                    model: section.modelData.goodies
                    delegate: ItemLine {
                        id: goodieLine
                        required property var modelData
                        objectName: "goodieLine"
                        iconName: "image"
                        title: modelData.label
                        IconButton {
                            objectName: "removeGoodieButton"
                            opacity: goodieLine.hovered || activeFocus ? 1 : 0
                            iconName: "close"
                            Accessible.name: qsTrId("a11y_remove_goodie")
                            onClicked: row.controller.removeGoodie(row.albumId, goodieLine.modelData.index)
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
        Item { implicitHeight: 6 }
    }
}
