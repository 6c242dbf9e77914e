import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Zavro

// An error with one OK button. It closes only by OK: a click beside it or Escape does nothing.
AppDialog {
    id: dialog
    property string titleKey
    property string textKey

    closePolicy: Popup.NoAutoClose
    onOpened: okButton.forceActiveFocus()

    ColumnLayout {
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTrId(dialog.titleKey)
        spacing: 20
        AppText {
            Layout.alignment: Qt.AlignHCenter
            text: qsTrId(dialog.titleKey)
            textStyle: "title"
        }
        IconBadge {
            Layout.alignment: Qt.AlignHCenter
            iconName: "close"
        }
        AppText {
            Layout.preferredWidth: 500
            text: Phrases.keep(qsTrId(dialog.textKey))
            textStyle: "subtitle"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        AppButton {
            id: okButton
            objectName: "okButton"
            Layout.alignment: Qt.AlignHCenter
            text: qsTrId("ok")
            onClicked: dialog.reply(true)
        }
    }
}
