import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Zavro

// An error with one OK button, and "Try again" beside it where trying again may help. It closes
// only by a button: a click beside it or Escape does nothing.
AppDialog {
    id: dialog
    property string titleKey
    property string textKey
    property bool offersRetry: false
    // Fills the text's %1 (a cause the system gave), when the text has one.
    property string detail

    closePolicy: Popup.NoAutoClose
    onOpened: (offersRetry ? retryButton : okButton).forceActiveFocus()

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
            objectName: "errorText"
            text: Phrases.keep(dialog.detail ? qsTrId(dialog.textKey).arg(dialog.detail) : qsTrId(dialog.textKey))
            textStyle: "subtitle"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16
            AppButton {
                id: retryButton
                objectName: "retryButton"
                visible: dialog.offersRetry
                iconName: "refresh"
                text: qsTrId("btn_try_again")
                onClicked: dialog.reply("retry")
            }
            AppButton {
                id: okButton
                objectName: "okButton"
                outlined: dialog.offersRetry
                text: qsTrId("ok")
                onClicked: dialog.reply(true)
            }
        }
    }
}
