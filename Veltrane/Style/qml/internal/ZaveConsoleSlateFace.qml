import QtQuick
import Veltrane.Style

// The Black Console slate: a near-black face with a faint hairline every 3 points.
ZaveSlateCanvas {
    enabled: false
}
