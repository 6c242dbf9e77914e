import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The main window's frame: top bar with logo, page title and window buttons, the menu bar,
// the page area, and the awaiting screen over everything while albums wait. A focus scope, so
// that the focus given to the page as it comes in goes on to the awaiting panel when it shows.
FocusScope {
    id: home
    objectName: "home"
    readonly property alias controller: controller

    HomeController {
        id: controller
        objectName: "homeController"
        window: home.Window.window
        onPageRequested: route => {
            if (route === "/settings")
                pages.push(settingsPage);
            else
                pages.replace(null, downloadsPage);
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.scaffoldBackground
    }

    readonly property bool awaitingShown: controller.awaitingCount > 0 && !controller.isLoading

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !controller.isLoading
        // Under the awaiting screen the frame takes no keys and no clicks: Tab stays in the
        // panel, and Return cannot press a button nobody sees.
        enabled: !home.awaitingShown

        // Top bar.
        Rectangle {
            id: topBar
            objectName: "topBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 100
            color: Theme.colors.appbar

            // Dragging moves the window, except over the logo box and the window buttons; a
            // double click maximizes or restores it. The move starts only once the pointer has
            // gone a few pixels: started on the press, the window system would take the
            // second click of a double click for itself.
            MouseArea {
                id: moveArea
                objectName: "moveArea"
                x: 100
                width: Math.max(0, parent.width - 250)
                height: parent.height
                property point pressedAt
                property bool moving: false
                onPressed: mouse => {
                    pressedAt = Qt.point(mouse.x, mouse.y);
                    moving = false;
                }
                onPositionChanged: mouse => {
                    if (moving || !pressed)
                        return;
                    if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y)
                            >= Application.styleHints.startDragDistance) {
                        moving = true;
                        controller.startMove();
                    }
                }
                onDoubleClicked: controller.maximize()
            }

            Rectangle {
                id: logoBox
                width: 100
                height: parent.height
                color: "transparent"
                Rectangle {
                    anchors.right: parent.right
                    width: 1
                    height: parent.height
                    color: Theme.colors.divider
                }
                Image {
                    anchors.centerIn: parent
                    width: 88
                    height: 88
                    source: Theme.image(Theme.isDark ? "logo_dark" : "logo_light")
                    sourceSize.width: 176
                    sourceSize.height: 176
                    fillMode: Image.PreserveAspectFit
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTrId("branding_title")
                }
            }

            Column {
                anchors.left: logoBox.right
                anchors.leftMargin: 30
                anchors.right: windowButtons.left
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Row {
                    spacing: 6
                    AppText {
                        objectName: "pageTitle"
                        text: controller.menuIndex === 0 ? qsTrId("home_dl_queue_title") : qsTrId("settings_title")
                        textStyle: "windowTitle"
                    }
                    CounterBubble {
                        objectName: "titleBubble"
                        count: controller.awaitingCount
                    }
                }
                AppText {
                    width: parent.width
                    text: controller.menuIndex === 0 ? qsTrId("home_dl_queue_desc") : qsTrId("home_awaiting_queue_desc")
                    textStyle: "windowSubTitle"
                    elide: Text.ElideRight
                }
            }

            Row {
                id: windowButtons
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                IconButton {
                    iconName: "minimize"
                    Accessible.name: qsTrId("a11y_minimize")
                    onClicked: controller.minimize()
                }
                IconButton {
                    readonly property bool maximized: home.Window.window
                                                      && home.Window.window.visibility === Window.Maximized
                    iconName: maximized ? "restore" : "maximize"
                    Accessible.name: maximized ? qsTrId("a11y_restore") : qsTrId("a11y_maximize")
                    onClicked: controller.maximize()
                }
                IconButton {
                    iconName: "close"
                    Accessible.name: qsTrId("a11y_close")
                    onClicked: controller.close()
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.colors.divider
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
                color: Theme.colors.leftBar
                Rectangle {
                    anchors.right: parent.right
                    width: 1
                    height: parent.height
                    color: Theme.colors.divider
                }
                Column {
                    anchors.horizontalCenter: parent.horizontalCenter
                    topPadding: 30
                    spacing: 24
                    MenuButton {
                        objectName: "downloadsButton"
                        iconName: "downloaderqueue_music"
                        selected: controller.menuIndex === 0
                        count: controller.awaitingCount
                        Accessible.name: qsTrId("home_dl_queue_title")
                        onClicked: controller.menuChanged(0)
                    }
                    MenuButton {
                        objectName: "settingsButton"
                        iconName: "settings"
                        selected: controller.menuIndex === 1
                        Accessible.name: qsTrId("settings_title")
                        onClicked: controller.menuChanged(1)
                    }
                }
            }

            // Page area, with its own routes.
            StackView {
                id: pages
                objectName: "pages"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                initialItem: downloadsPage
                pushEnter: zoomIn
                replaceEnter: zoomIn
                pushExit: fadeOut
                replaceExit: fadeOut
                popEnter: zoomIn
                popExit: fadeOut
            }
        }
    }

    Transition {
        id: zoomIn
        ParallelAnimation {
            NumberAnimation { property: "scale"; from: 0.92; to: 1; duration: 220; easing.type: Easing.OutCubic }
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220 }
        }
    }
    Transition {
        id: fadeOut
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
    }

    Component {
        id: downloadsPage
        Downloads {}
    }
    Component {
        id: settingsPage
        Settings {}
    }

    Loading {
        anchors.fill: parent
        visible: controller.isLoading
    }

    // Albums waiting for a format and a folder cover the whole window, top bar included.
    Rectangle {
        objectName: "awaitingOverlay"
        anchors.fill: parent
        visible: home.awaitingShown
        color: "#B3000000"
        // Nothing below the overlay takes the mouse while it is shown.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
        FocusScope {
            anchors.fill: parent
            anchors.margins: 60
            focus: parent.visible
            Loader {
                id: awaitingLoader
                anchors.fill: parent
                focus: true
                active: home.awaitingShown
                sourceComponent: Awaiting {}
                onLoaded: (item as Awaiting).takeFocus()
            }
        }
    }
}
