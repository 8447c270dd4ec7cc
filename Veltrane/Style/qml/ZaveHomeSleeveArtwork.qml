import QtQuick
import Veltrane.Style

// The record-sleeve illustration of the practice home, scaled to the frame it is given.
ZaveSleeveCanvas {
    ink: ZaveStyle.ink
    darkInk: ZaveStyle.darkInk
    red: ZaveStyle.red
    gold: ZaveStyle.gold
    teal: ZaveStyle.teal
    enabled: false
}
