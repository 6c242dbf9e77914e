import QtQuick
import Zavro
import QtQuick.Controls.impl

// One of the program's icons, drawn in one colour at the given size.
IconImage {
    property string glyph
    property int size: 20

    source: glyph ? Theme.image(glyph) : ""
    sourceSize.width: size
    sourceSize.height: size
    width: size
    height: size
}
