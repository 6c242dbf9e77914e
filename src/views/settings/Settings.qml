import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The settings page: a menu of the four sections at the left, the sections one below the
// other at the right. Every control acts at once; there is no apply button.
Rectangle {
    id: page
    objectName: "settingsPage"
    color: Theme.colors.pageBackground

    SettingsController {
        id: frame
        objectName: "settingsController"
    }

    // Scrolls the page to the top of a section, or as far as the page goes.
    function showSection(index) {
        const target = [application, download, network, about][index - 1]
        scroll.to = Math.max(0, Math.min(target.y, flick.contentHeight - flick.height))
        scroll.restart()
        frame.selectedSection = index
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 20
        color: Theme.colors.appbar
        border.width: 1
        border.color: Theme.colors.border

        ColumnLayout {
            id: menu
            objectName: "settingsMenu"
            x: 1
            y: 40
            width: 200
            spacing: 6

            Repeater {
                model: [QT_TRID_NOOP("settings_application"), QT_TRID_NOOP("settings_download"),
                        QT_TRID_NOOP("settings_network"), QT_TRID_NOOP("about_us")]
                // qmllint disable unqualified
                delegate: AbstractButton {
                    id: entry
                    required property string modelData
                    required property int index
                    readonly property int section: index + 1
                    readonly property bool current: frame.selectedSection === section
                    objectName: "settingsMenu_" + section
                    Layout.fillWidth: true
                    Layout.leftMargin: 30
                    Layout.rightMargin: 10
                    implicitHeight: 36
                    focusPolicy: Qt.StrongFocus
                    text: {
                        const label = qsTrId(modelData)
                        // The last entry reads as a title whatever case the catalog gives it.
                        if (section !== 4 || label.trim() === "")
                            return label
                        return label.charAt(0).toLocaleUpperCase() + label.slice(1).toLocaleLowerCase()
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: if (enabled) clicked()
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: page.showSection(section)
                    contentItem: AppText {
                        text: entry.text
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        color: entry.current ? Theme.colors.primary : "#8A8A8A"
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    background: Item {
                        FocusRing {
                            shown: entry.visualFocus
                            gap: 0
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }

        Rectangle {
            x: 201
            y: 1
            width: 0.25
            height: parent.height - 2
            color: Theme.isDark ? "#D3D3D3" : "#131313"
        }

        Flickable {
            id: flick
            objectName: "settingsScroll"
            anchors.fill: parent
            anchors.leftMargin: 202
            anchors.topMargin: 1
            anchors.bottomMargin: 1
            anchors.rightMargin: 1
            clip: true
            contentWidth: width
            contentHeight: sections.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { Accessible.name: qsTrId("settings_title") }

            NumberAnimation {
                id: scroll
                target: flick
                property: "contentY"
                duration: 500
                easing.type: Easing.InQuad
            }

            ColumnLayout {
                id: sections
                x: 40
                width: flick.width - 80
                spacing: 0

                SettingsApplicationPartView { id: application; Layout.fillWidth: true }
                SettingsDownloadView { id: download; Layout.fillWidth: true }
                SettingsNetworkView { id: network; Layout.fillWidth: true }
                SettingsAboutView { id: about; Layout.fillWidth: true; versionText: application.controller.versionText }
            }
        }
    }
}
