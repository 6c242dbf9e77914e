import QtQuick
import Zavro

// A text in one of the theme's text styles.
Text {
    property string textStyle: "title"
    readonly property var appStyle: Theme.styles[textStyle] || ({})

    font.family: appStyle.family || Theme.silka
    font.pixelSize: appStyle.pixelSize || 14
    font.weight: appStyle.weight || Font.Normal
    color: appStyle.color || Theme.colors.primaryText
    lineHeightMode: Text.ProportionalHeight
    lineHeight: appStyle.lineHeight > 0 ? appStyle.lineHeight : 1.0
    elide: appStyle.elide ? Text.ElideRight : Text.ElideNone
}
