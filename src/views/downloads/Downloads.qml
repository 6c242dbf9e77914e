import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The download queue: its albums with their states and progress, the whole queue's progress,
// and the bar that drives it.
Rectangle {
    id: page
    objectName: "downloadsPage"
    color: Theme.colors.pageBackground

    readonly property DownloadsController downloads: controller
    // While the stored history is still being read, the list is not yet the user's queue: what
    // acts on the queue as a whole waits for it.
    readonly property bool queueSettled: !controller.historyLoading

    // Widths for a row of buttons in `room`: each at least its floor where all fit so; else each
    // as wide as its label on one line where all fit so; else the widest buttons' labels wrap to
    // two lines, one after the other until the row fits; else (a label too long even so) the
    // widest narrow to one common width, their labels elided.
    function fitWidths(natural, compact, floors, room) {
        const total = widths => widths.reduce((sum, w) => sum + w, 0);
        const wanted = natural.map((w, i) => Math.max(w, floors[i]));
        if (total(wanted) <= room)
            return wanted;
        const widths = natural.slice();
        const widestFirst = widths.map((w, i) => i).sort((a, b) => natural[b] - natural[a]);
        for (const i of widestFirst) {
            if (total(widths) <= room)
                return widths;
            widths[i] = compact[i];
        }
        const ascending = widths.slice().sort((a, b) => a - b);
        let before = 0;
        for (let i = 0; i < ascending.length; ++i) {
            const cap = (room - before) / (ascending.length - i);
            if (cap < ascending[i])
                return widths.map(w => Math.max(0, Math.min(w, cap)));
            before += ascending[i];
        }
        return widths;
    }

    // The status column shows every state label of the language whole on one line: it is as wide
    // as the longest of them, and as the column's title, where that is wider than English needs.
    readonly property real stateColumnWidth: {
        let widest = 0;
        for (const look of Object.values(stateSample.looks))
            widest = Math.max(widest, stateMetrics.advanceWidth(qsTrId(look[0]).toLocaleUpperCase()));
        return Math.max(100, stateSample.labelLeft + Math.ceil(widest) + 1, statusTitle.implicitWidth);
    }
    StateBadge {
        id: stateSample
        visible: false
    }
    FontMetrics {
        id: stateMetrics
        font: stateSample.labelFont
    }

    DownloadsController {
        id: controller
        objectName: "downloadsController"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The album list, or the empty panel.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Rectangle {
                objectName: "emptyPanel"
                anchors.fill: parent
                anchors.margins: 20
                visible: list.count === 0
                radius: 10
                color: "transparent"
                border.width: 1
                border.color: Theme.colors.border
                Column {
                    anchors.centerIn: parent
                    spacing: 10
                    AppText {
                        objectName: "emptyTitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        // A long history takes a moment to arrive; until then the queue is not empty.
                        text: controller.historyLoading ? qsTrId("home_grid_loading_history")
                                                        : qsTrId("home_grid_empty_no_dl")
                        textStyle: "emptyTitle"
                    }
                    AppText {
                        objectName: "emptySubtitle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: !controller.historyLoading
                        text: qsTrId("home_grid_empty_go_to_shop")
                        textStyle: "emptySubtitle"
                    }
                }
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 20
                visible: list.count > 0
                spacing: 0

                // Column titles, aligned with the rows below.
                RowLayout {
                    objectName: "listHeader"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 50
                    Layout.leftMargin: 16
                    Layout.rightMargin: 12
                    spacing: 12
                    Item { Layout.preferredWidth: 24 + 12 + 65 - 12 }
                    Row {
                        Layout.fillWidth: true
                        spacing: 4
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTrId("home_grid_title")
                            textStyle: "columnHeader"
                        }
                        IconButton {
                            objectName: "sortButton"
                            anchors.verticalCenter: parent.verticalCenter
                            implicitWidth: 28
                            implicitHeight: 28
                            // The arrow shows the order the list is in now.
                            iconName: controller.titleSort > 0 ? "chevron_up"
                                      : controller.titleSort < 0 ? "chevron_down" : "sort"
                            iconSize: 16
                            iconColor: Theme.colors.secondaryText
                            Accessible.name: qsTrId("a11y_sort_by_title")
                            Accessible.description: controller.titleSort > 0 ? qsTrId("sort_ascending")
                                                    : controller.titleSort < 0 ? qsTrId("sort_descending") : ""
                            enabled: page.queueSettled
                            onClicked: controller.sortByTitle()
                        }
                    }
                    AppText { Layout.preferredWidth: 90; text: qsTrId("home_grid_format"); textStyle: "columnHeader" }
                    AppText { Layout.preferredWidth: 130; text: qsTrId("home_grid_quality"); textStyle: "columnHeader" }
                    AppText { Layout.preferredWidth: 90; text: qsTrId("home_grid_size"); textStyle: "columnHeader" }
                    AppText {
                        id: statusTitle
                        objectName: "statusTitle"
                        Layout.preferredWidth: page.stateColumnWidth
                        text: qsTrId("home_grid_status")
                        textStyle: "columnHeader"
                    }
                    Item { Layout.preferredWidth: 30 }
                }

                ListView {
                    id: list
                    objectName: "downloadList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 10
                    model: controller.albums
                    // Rows are made for what is in view only, so a long queue costs no more than a
                    // screenful; the mouse drags the list like a finger would.
                    reuseItems: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { Accessible.name: qsTrId("home_dl_queue_title") }
                    // The list is one stop of the Tab chain, on its current row; the arrow keys
                    // move between rows, Right and Left open and close the current one.
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    highlightFollowsCurrentItem: false
                    Accessible.role: Accessible.List
                    Accessible.name: qsTrId("home_dl_queue_title")
                    onActiveFocusChanged: {
                        if (!activeFocus || count === 0)
                            return;
                        // Tab lands on a row in view, the first one unless the current is in view.
                        const first = indexAt(width / 2, contentY + 1);
                        const last = indexAt(width / 2, contentY + height - 1);
                        if (currentIndex < 0 || first >= 0 && currentIndex < first
                                || last >= 0 && currentIndex > last)
                            currentIndex = first >= 0 ? first : 0;
                        positionViewAtIndex(currentIndex, ListView.Contain);
                    }
                    onCurrentIndexChanged: if (activeFocus) positionViewAtIndex(currentIndex, ListView.Contain)
                    Keys.onRightPressed: (currentItem as DownloadAlbumRow).setOpen(true)
                    Keys.onLeftPressed: (currentItem as DownloadAlbumRow).setOpen(false)
                    Keys.onSpacePressed: (currentItem as DownloadAlbumRow).setOpen(!(currentItem as DownloadAlbumRow).isExpanded)
                    Keys.onReturnPressed: (currentItem as DownloadAlbumRow).setOpen(!(currentItem as DownloadAlbumRow).isExpanded)
                    add: Transition {
                        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 500 }
                        NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: 500; easing.type: Easing.OutCubic }
                    }
                    remove: Transition {
                        NumberAnimation { property: "opacity"; to: 0; duration: 500 }
                        NumberAnimation { property: "scale"; to: 0.9; duration: 500 }
                    }
                    displaced: Transition { NumberAnimation { property: "y"; duration: 500; easing.type: Easing.OutCubic } }

                    // qmllint disable unqualified
                    delegate: DownloadAlbumRow {
                        width: ListView.view.width
                        controller: page.downloads
                        stateColumnWidth: page.stateColumnWidth
                    }
                    // qmllint enable unqualified
                }
            }
        }

        // The whole queue: its progress, speed, time left and albums done.
        Rectangle {
            objectName: "queueProgress"
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 40 : 0
            visible: list.count > 0 && controller.queueBytesTotal > 0
                     && (controller.inProgressCount > 0 || controller.downloadsPaused)
            color: Theme.colors.bottomAppBar
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 16
                Rectangle {
                    Layout.fillWidth: true
                    height: 6
                    radius: 3
                    color: Theme.colors.divider
                    Rectangle {
                        width: parent.width * controller.queueProgress
                        height: parent.height
                        radius: 3
                        color: Theme.colors.badge
                    }
                }
                AppText {
                    objectName: "queueProgressText"
                    textStyle: "subtitle"
                    // While paused nothing moves: a speed or a time left would be a guess.
                    text: [controller.downloadsPaused ? qsTrId("state_paused") : "",
                           Math.floor(controller.queueProgress * 100) + " %",
                           controller.downloadsPaused ? "" : controller.speedText(controller.queueBytesPerSecond),
                           controller.downloadsPaused ? "" : controller.timeLeftText(controller.queueSecondsLeft),
                           qsTrId("progress_albums_done", controller.runAlbums).arg(controller.runAlbumsDone)]
                              .filter(part => part !== "").join("  ·  ")
                }
            }
        }

        // The bar: how many downloads run at once, and the buttons that drive the queue.
        Rectangle {
            objectName: "downloadsBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 100
            color: Theme.colors.bottomAppBar
            Rectangle { width: parent.width; height: 1; color: Theme.colors.border }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 12

                AppIcon { glyph: "play_for_work"; size: 20; color: Theme.colors.primaryText }
                AppText {
                    Layout.preferredWidth: 150
                    text: Phrases.keep(qsTrId("settings_download_concurrent_downloads"))
                    textStyle: "title"
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Row {
                    objectName: "limitSelector"
                    spacing: 6
                    // qmllint disable unqualified
                    Repeater {
                        model: 5
                        delegate: AbstractButton {
                            id: choice
                            required property int index
                            readonly property int limit: index + 1
                            readonly property bool chosen: controller.concurrentDownloads === limit
                            objectName: "limit" + limit
                            width: 30
                            height: 30
                            focusPolicy: Qt.StrongFocus
                            checkable: false
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: qsTrId("a11y_simultaneous_n").arg(limit)
                            Accessible.checked: chosen
                            Accessible.onPressAction: if (enabled) clicked()
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                            onClicked: controller.updateSimultaneousDownloads(limit)
                            contentItem: AppText {
                                text: choice.limit
                                textStyle: choice.chosen ? "selectorTextSelected" : "selectorText"
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                radius: 6
                                color: choice.chosen ? Theme.colors.primary : "transparent"
                                border.width: 1
                                border.color: choice.chosen ? Theme.colors.primary : Theme.colors.border
                                FocusRing { shown: choice.visualFocus; baseRadius: 6 }
                            }
                        }
                    }
                    // qmllint enable unqualified
                }
                Rectangle {
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 50
                    color: Theme.colors.border
                }
                // The buttons keep to the bar's right end. Where a language's labels need more
                // room than the bar has, the widest buttons narrow first and wrap their labels,
                // so every button stays whole on screen.
                Item {
                    id: buttonArea
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Row {
                        id: buttons
                        // The English bar's buttons are at least this wide; where room is short,
                        // these floors give way before any label wraps.
                        readonly property var floors: [260, 190, 160]
                        readonly property var widths: page.fitWidths(
                            [removeFinished.naturalWidth, clearQueue.naturalWidth, mainButton.naturalWidth],
                            [removeFinished.compactWidth, clearQueue.compactWidth, mainButton.compactWidth],
                            floors, buttonArea.width - spacing * 2)
                        readonly property real buttonHeight: Math.max(removeFinished.implicitHeight,
                                                                      clearQueue.implicitHeight,
                                                                      mainButton.implicitHeight)
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        AppButton {
                            id: removeFinished
                            objectName: "removeFinishedButton"
                            width: buttons.widths[0]
                            height: buttons.buttonHeight
                            outlined: true
                            iconName: "close"
                            text: qsTrId("btn_remove_finished")
                            enabled: page.queueSettled && controller.finishedCount > 0
                            onClicked: controller.clearFinished()
                        }
                        AppButton {
                            id: clearQueue
                            objectName: "clearQueueButton"
                            width: buttons.widths[1]
                            height: buttons.buttonHeight
                            outlined: true
                            iconName: "delete_forever"
                            text: qsTrId("btn_clear_queue")
                            enabled: page.queueSettled && list.count > 0
                            onClicked: controller.clearQueue()
                        }
                        AppButton {
                            id: mainButton
                            objectName: "mainButton"
                            width: buttons.widths[2]
                            height: buttons.buttonHeight
                            iconName: controller.inProgressCount > 0 && !controller.downloadsPaused ? "pause" : "play"
                            text: controller.downloadsPaused ? qsTrId("btn_resume_download")
                                  : controller.inProgressCount > 0 ? qsTrId("btn_pause_download")
                                                                   : qsTrId("btn_start_download")
                            enabled: page.queueSettled
                            onClicked: controller.pressDownloadButton()
                        }
                    }
                }
            }
        }
    }
}
