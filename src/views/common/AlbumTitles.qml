import QtQuick
import QtQuick.Layouts
import Zavro

// An album's title over its artist, each on one line, cut with an ellipsis and shown whole in a
// tooltip once the pointer rests on a cut one.
ColumnLayout {
    id: titles
    property string title
    property string artist
    spacing: 4

    AppText {
        id: titleText
        Layout.fillWidth: true
        text: titles.title
        textStyle: "label"
        elide: Text.ElideRight
        DelayedToolTip { text: titles.title; shown: titleText.truncated }
    }
    AppText {
        id: artistText
        Layout.fillWidth: true
        text: titles.artist
        textStyle: "subtitle"
        elide: Text.ElideRight
        DelayedToolTip { text: titles.artist; shown: artistText.truncated }
    }
}
