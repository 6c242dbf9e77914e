import QtQuick
import QtQuick.Controls
import Zavro

// A small text button that reads like a link, for a secondary action beside a control.
AbstractButton {
    id: control
    focusPolicy: Qt.StrongFocus
    implicitWidth: Math.min(implicitContentWidth, 170)
    implicitHeight: implicitContentHeight + 4
    Accessible.role: Accessible.Button
    Accessible.name: text
    // What a screen reader's press does: the same as a click.
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    contentItem: AppText {
        text: control.text
        textStyle: "subtitleTwo"
        font.pixelSize: 12
        font.underline: control.hovered || control.visualFocus
        color: Theme.colors.badge
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Item {
        FocusRing { gap: 2 }
    }
    DelayedToolTip { text: control.text; shown: (control.contentItem as AppText).truncated }
}
