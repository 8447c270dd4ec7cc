import QtQuick
import Veltrane.Style

// The drawn record symbol: `rings` rings around a centre dot, in `color`.
ZaveRecordMarkCanvas {
    color: ZaveStyle.ink
    rings: 3
    enabled: false
}
