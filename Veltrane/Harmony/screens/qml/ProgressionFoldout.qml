import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.HarmonyScreens

// A collapsible titled section of the progression editor; it keeps its own open state, which
// starts closed each time the section is made.
ZaveDisclosurePanel {
    property string identifier
    objectName: identifier
    Layout.fillWidth: true
}
