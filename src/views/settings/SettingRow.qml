import QtQuick
import QtQuick.Layouts
import Zavro

// A row of a settings section: title and description at the left, the control at the right,
// a rule below. `wide` puts the control under the texts, for controls that need the width.
Item {
    id: row
    property string title
    property string description
    property bool wide: false
    property real textWidth: wide ? width : Math.max(220, width * 0.4)
    default property alias control: controlBox.data

    Layout.fillWidth: true
    implicitHeight: layout.implicitHeight + 36

    GridLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        columns: row.wide ? 1 : 2
        columnSpacing: 24
        rowSpacing: 14

        ColumnLayout {
            Layout.preferredWidth: row.textWidth
            Layout.maximumWidth: row.textWidth
            spacing: 4
            AppText {
                Layout.fillWidth: true
                text: Phrases.keep(row.title)
                textStyle: "settingLabel"
                wrapMode: Text.WordWrap
            }
            AppText {
                Layout.fillWidth: true
                visible: text !== ""
                text: Phrases.keep(row.description)
                textStyle: "settingDesc"
                wrapMode: Text.WordWrap
            }
        }
        RowLayout {
            id: controlBox
            Layout.fillWidth: row.wide
            Layout.alignment: row.wide ? Qt.AlignLeft : Qt.AlignRight | Qt.AlignVCenter
            spacing: 10
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.colors.border
    }
}
