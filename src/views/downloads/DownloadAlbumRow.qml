import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// One album of the download queue: cover, title and artist, format, quality, size, state and
// its action; while it runs, its progress, speed and time left. Opened, its tracks and goodies,
// or one group per disc.
Rectangle {
    id: row
    required property string albumId
    required property string title
    required property string artist
    required property string cover
    required property string format
    required property string quality
    required property string size
    required property string state
    required property bool isExpanded
    required property double bytesDone
    required property double bytesTotal
    required property double progress
    required property double bytesPerSecond
    required property double secondsLeft
    required property var trackProgress
    required property int index
    required property bool audioVerified
    property DownloadsController controller
    property real stateColumnWidth: 100

    readonly property bool running: state === "downloading" || state === "inprogress" || state === "paused"
                                    || state === "pending" && bytesDone > 0
    readonly property bool showsProgress: running && bytesTotal > 0

    objectName: "downloadAlbum_" + albumId
    implicitHeight: head.height + (showsProgress ? progressLine.height : 0) + (isExpanded ? body.implicitHeight : 0)
    height: implicitHeight
    clip: true
    radius: 10
    color: Theme.colors.albumContent
    border.width: 1
    border.color: Theme.colors.border
    Behavior on height { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

    // The row is the list's Tab stop while it is current; its action button comes next.
    readonly property bool keyboardCurrent: ListView.isCurrentItem && ListView.view !== null && ListView.view.activeFocus
    function setOpen(open) {
        if (open !== isExpanded)
            controller.setExpanded(albumId, open);
    }
    Accessible.role: Accessible.ListItem
    Accessible.name: title + (artist !== "" ? ", " + artist : "") + (stateBadge.label !== "" ? ", " + stateBadge.label : "")
    Accessible.selected: ListView.isCurrentItem
    Accessible.onPressAction: setOpen(!isExpanded)
    FocusRing {
        shown: row.keyboardCurrent
        followsFocus: false
        gap: 0
        baseRadius: row.radius
        z: 1
    }

    MouseArea {
        id: head
        width: parent.width
        height: 80
        onClicked: row.controller.setExpanded(row.albumId, !row.isExpanded)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            spacing: 12
            IconButton {
                objectName: "expandButton"
                focusPolicy: Qt.NoFocus
                Layout.preferredWidth: 24
                iconName: row.isExpanded ? "chevron_down" : "chevron_right"
                iconSize: 18
                Accessible.name: qsTrId("a11y_expand")
                Accessible.checkable: true
                Accessible.checked: row.isExpanded
                onClicked: row.controller.setExpanded(row.albumId, !row.isExpanded)
            }
            CoverImage { source: row.cover }
            AlbumTitles {
                Layout.fillWidth: true
                title: row.title
                artist: row.artist
            }
            AppText { Layout.preferredWidth: 90; text: row.format; textStyle: "subtitleFour"; elide: Text.ElideRight }
            AppText { Layout.preferredWidth: 130; text: row.quality; textStyle: "subtitle"; elide: Text.ElideRight }
            AppText { objectName: "sizeText"; Layout.preferredWidth: 90; text: row.controller.sizeText(row.size); textStyle: "subtitle" }
            StateBadge { id: stateBadge; objectName: "albumState"; state_: row.state; verified: row.audioVerified; columnWidth: row.stateColumnWidth }
            Item {
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                IconButton {
                    objectName: "openFolderButton"
                    anchors.centerIn: parent
                    visible: row.state === "finished"
                    focusPolicy: row.ListView.isCurrentItem ? Qt.StrongFocus : Qt.NoFocus
                    iconName: "folder_open"
                    Accessible.name: qsTrId("a11y_open_folder")
                    onClicked: row.controller.openFolder(row.albumId)
                }
                IconButton {
                    objectName: "retryButton"
                    anchors.centerIn: parent
                    visible: row.state === "error"
                    focusPolicy: row.ListView.isCurrentItem ? Qt.StrongFocus : Qt.NoFocus
                    iconName: "refresh"
                    // The error state's red: it reads on the light and the dark rows alike.
                    iconColor: "#E5383B"
                    Accessible.name: qsTrId("btn_retry")
                    onClicked: row.controller.retryAlbum(row.albumId)
                }
            }
        }
    }

    // The album's bytes, speed and time left while it runs.
    RowLayout {
        id: progressLine
        objectName: "albumProgress"
        anchors.top: head.bottom
        x: 16 + 24 + 12
        width: parent.width - x - 12
        height: 30
        visible: row.showsProgress
        spacing: 12
        ProgressBar {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            from: 0
            to: 1
            value: row.progress
            Accessible.name: row.title
            background: Rectangle { implicitHeight: 6; radius: 3; color: Theme.colors.divider }
            contentItem: Item {
                implicitHeight: 6
                Rectangle {
                    width: parent.width * row.progress
                    height: parent.height
                    radius: 3
                    color: Theme.colors.badge
                }
            }
        }
        AppText {
            objectName: "albumProgressText"
            textStyle: "subtitle"
            text: [row.controller.doneOfTotalText(row.bytesDone, row.bytesTotal),
                   row.state === "paused" ? "" : row.controller.speedText(row.bytesPerSecond),
                   row.state === "paused" ? "" : row.controller.timeLeftText(row.secondsLeft)]
                      .filter(part => part !== "").join("  ·  ")
        }
    }

    ColumnLayout {
        id: body
        anchors.top: row.showsProgress ? progressLine.bottom : head.bottom
        width: parent.width
        spacing: 0
        visible: row.isExpanded

        // The lines read the row and their section by id; qmllint of this Qt cannot follow ids
        // into nested delegates, the engine can.
        // qmllint disable unqualified
        Repeater {
            // Read again whenever the album changes (states, items), not at every progress tick.
            model: row.isExpanded ? (row.controller.revision, row.controller.itemsOf(row.albumId)) : []
            delegate: ColumnLayout {
                id: section
                required property var modelData
                property bool open: true
                Layout.fillWidth: true
                spacing: 0

                Item {
                    objectName: "discHeader"
                    visible: section.modelData.disc > 0
                    Layout.fillWidth: true
                    implicitHeight: 50
                    Rectangle { width: parent.width; height: 1; color: Theme.colors.divider }
                    MouseArea { anchors.fill: parent; onClicked: section.open = !section.open }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        spacing: 12
                        AppIcon {
                            glyph: section.open ? "chevron_down" : "chevron_right"
                            size: 16
                            color: Theme.colors.secondaryText
                        }
                        AppText { Layout.fillWidth: true; text: qsTrId("disc_label").arg(section.modelData.disc); textStyle: "label" }
                    }
                }

                Repeater {
                    model: section.open ? section.modelData.tracks : []
                    delegate: ItemLine {
                        id: trackLine
                        required property var modelData
                        readonly property var figures: row.trackProgress[modelData.trackId] || null
                        readonly property string step: modelData.state === "converting"
                                                        ? qsTrId("progress_converting").arg(row.format)
                                                        : modelData.state === "converted" ? qsTrId("progress_tagging") : ""
                        objectName: "trackLine"
                        implicitHeight: 50
                        trailingSpacing: 12
                        number: modelData.number
                        title: modelData.title
                        // The format and quality columns carry the track's progress while it runs.
                        Item {
                            Layout.preferredWidth: 232
                            Layout.preferredHeight: 40
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                spacing: 4
                                visible: trackLine.modelData.state === "downloading" && trackLine.figures !== null
                                Rectangle {
                                    width: parent.width
                                    height: 4
                                    radius: 2
                                    color: Theme.colors.divider
                                    Rectangle {
                                        width: parent.width * (trackLine.figures ? trackLine.figures.progress : 0)
                                        height: parent.height
                                        radius: 2
                                        color: Theme.colors.badge
                                    }
                                }
                                AppText {
                                    objectName: "trackProgressText"
                                    text: trackLine.figures ? row.controller.doneOfTotalText(trackLine.figures.bytesDone,
                                                                                             trackLine.figures.bytesTotal) : ""
                                    textStyle: "subtitleTwo"
                                }
                            }
                            AppText {
                                objectName: "trackStepText"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: trackLine.step !== ""
                                text: trackLine.step
                                textStyle: "subtitle"
                            }
                        }
                        AppText {
                            objectName: "sizeText"
                            Layout.preferredWidth: 90
                            text: trackLine.modelData.size
                            textStyle: "subtitle"
                        }
                        StateBadge {
                            objectName: "trackState"
                            state_: trackLine.modelData.state
                            verified: trackLine.modelData.audioVerified
                            problem: trackLine.modelData.storeFileDamaged ? qsTrId("track_file_damaged") : ""
                            columnWidth: row.stateColumnWidth
                        }
                        Item { Layout.preferredWidth: 30 }
                    }
                }
                Repeater {
                    model: section.modelData.goodies
                    delegate: ItemLine {
                        id: goodieLine
                        required property var modelData
                        objectName: "goodieLine"
                        implicitHeight: 50
                        trailingSpacing: 12
                        iconName: "image"
                        title: modelData.label
                        Item { Layout.preferredWidth: 232 }
                        AppText { Layout.preferredWidth: 90; text: goodieLine.modelData.size; textStyle: "subtitle" }
                        StateBadge { state_: goodieLine.modelData.state; columnWidth: row.stateColumnWidth }
                        Item { Layout.preferredWidth: 30 }
                    }
                }
            }
        }
        // qmllint enable unqualified
        Item { implicitHeight: 6 }
    }
}
