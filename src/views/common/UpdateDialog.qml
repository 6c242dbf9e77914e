import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Zavro

// Offers a newer version. "OK" starts the update and leaves the dialog open; Cancel, a click
// beside it or Escape decline.
AppDialog {
    id: dialog
    kind: DialogService.NewUpdate
    dismissValue: false
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: okButton.forceActiveFocus()

    ColumnLayout {
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTrId("dialog_new_update_title")
        spacing: 20
        AppText {
            Layout.alignment: Qt.AlignHCenter
            text: qsTrId("dialog_new_update_title")
            textStyle: "title"
        }
        AppText {
            Layout.preferredWidth: 500
            text: Phrases.keep(qsTrId("dialog_new_update_desc"))
            textStyle: "subtitle"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 16
            AppButton {
                outlined: true
                text: qsTrId("btn_cancel")
                onClicked: dialog.reply(false)
            }
            AppButton {
                id: okButton
            objectName: "okButton"
                text: qsTrId("ok")
                onClicked: DialogService.answer(true)
            }
        }
    }
}
