import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The albums just taken in: a format each, one destination folder, then into the queue.
Rectangle {
    id: page
    objectName: "awaitingPage"
    radius: 20
    color: Theme.colors.scaffoldBackground

    // One flag for the whole screen: whether an album row was last opened.
    property bool expansionFlag: false
    readonly property AwaitingController awaiting: controller

    AwaitingController {
        id: controller
        objectName: "awaitingController"
    }

    // The panel is modal: the keyboard starts in it (on the add button once it can add, else
    // on the first album's format) and comes back to it when a dialog over it closes.
    function takeFocus() {
        const first = list.itemAtIndex(0) as AwaitingAlbumRow;
        const target = addButton.enabled ? addButton : first ? first.formatControl : closeButton;
        // Marked at once for a keyboard user; for a mouse user, from the first key on.
        target.forceActiveFocus(InputModality.keyboard ? Qt.TabFocusReason : Qt.OtherFocusReason);
    }
    Connections {
        target: DialogService
        function onCurrentChanged() {
            if (DialogService.current === DialogService.None && !page.activeFocusInside())
                refocus.start();
        }
    }
    // After the dialog's own closing has placed the focus.
    Timer {
        id: refocus
        interval: 0
        onTriggered: page.takeFocus()
    }
    function activeFocusInside() {
        for (let item = page.Window.activeFocusItem; item; item = item.parent)
            if (item === page)
                return true;
        return false;
    }
    Keys.onEscapePressed: controller.requestClose(true)

    IconButton {
        id: closeButton
        objectName: "closeAwaitingButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        iconName: "close"
        Accessible.name: qsTrId("a11y_clear_awaiting")
        onClicked: controller.requestClose(false)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 30
        anchors.topMargin: 26
        spacing: 14

        AppText { text: qsTrId("add_download"); textStyle: "windowTitle" }
        AppText {
            Layout.fillWidth: true
            Layout.rightMargin: 40
            text: Phrases.keep(qsTrId("subtitle_add_download"))
            textStyle: "windowSubTitle"
            wrapMode: Text.WordWrap
        }

        // The destination folder: the path, whole on a rest of the pointer, and the browse button.
        RowLayout {
            Layout.topMargin: 6
            spacing: 12
            AppText { text: qsTrId("home_pref_folder"); textStyle: "label" }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 44
                radius: 8
                color: Theme.colors.pathArea
                border.width: 1
                border.color: Theme.colors.pathBorderArea
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 4
                    spacing: 10
                    AppIcon { glyph: "folder_open"; size: 20; color: Theme.colors.secondaryText }
                    AppText {
                        id: folderText
                        objectName: "selectedFolderText"
                        Layout.fillWidth: true
                        text: controller.selectedFolder
                        textStyle: "subtitleFour"
                        elide: Text.ElideMiddle
                        DelayedToolTip { text: controller.selectedFolder }
                    }
                    AppButton {
                        objectName: "browseButton"
                        outlined: true
                        implicitHeight: 36
                        text: qsTrId("btn_browse").toLocaleUpperCase()
                        onClicked: controller.selectFolder()
                    }
                }
            }
        }

        // Column titles, aligned with the album rows below.
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.leftMargin: 16
            Layout.rightMargin: 12
            spacing: 12
            Item { Layout.preferredWidth: 24 }
            AppText { Layout.fillWidth: true; Layout.leftMargin: 77; text: qsTrId("home_grid_title"); textStyle: "columnHeader" }
            AppText { Layout.preferredWidth: 70; text: qsTrId("home_grid_tracks"); textStyle: "columnHeader" }
            AppText { Layout.preferredWidth: 170; text: qsTrId("home_grid_format"); textStyle: "columnHeader" }
            AppText { Layout.preferredWidth: 140; text: qsTrId("home_grid_quality"); textStyle: "columnHeader" }
            Item { Layout.preferredWidth: 36 }
        }

        ListView {
            id: list
            objectName: "awaitingList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 10
            model: controller.albums
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { Accessible.name: qsTrId("add_download") }
            // Rows grow into place and shrink away.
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
            delegate: AwaitingAlbumRow {
                width: ListView.view.width
                controller: page.awaiting
                screen: page
                albumCount: ListView.view.count
            }
            // qmllint enable unqualified
        }

        AppText {
            objectName: "firstLaunchMessage"
            Layout.alignment: Qt.AlignHCenter
            visible: controller.isFirstLaunch
            text: qsTrId("first_launch_select_audio_format_message")
            textStyle: "title"
            font.pixelSize: 16
            color: Theme.colors.badge
        }

        AppButton {
            id: addButton
            objectName: "addToQueueButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 250
            iconName: "playlist_add"
            text: qsTrId("btn_add_to_queue")
            enabled: list.count > 0 && !controller.isFirstLaunch
            onClicked: controller.addToQueue()
        }
    }
}
