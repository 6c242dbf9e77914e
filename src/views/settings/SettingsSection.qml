import QtQuick
import QtQuick.Layouts
import Zavro

// One section of the settings page: its header, then its rows.
ColumnLayout {
    property alias title: header.text
    default property alias rows: body.data

    spacing: 0

    AppText {
        id: header
        Layout.topMargin: 30
        Layout.bottomMargin: 4
        textStyle: "settingMenu"
        font.capitalization: Font.AllUppercase
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    ColumnLayout {
        id: body
        Layout.fillWidth: true
        spacing: 0
    }
}
