import QtQuick
import Zavro

// The settings page.
Rectangle {
    objectName: "settingsPage"
    color: Theme.colors.pageBackground

    AppText {
        anchors.centerIn: parent
        text: qsTrId("settings_title")
        textStyle: "emptyTitle"
    }
}
