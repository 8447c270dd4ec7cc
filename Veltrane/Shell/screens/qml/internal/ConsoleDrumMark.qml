import QtQuick

// The drum drawn for the Rhythm destination on the consoles: a snare seen from the side, its
// head an ellipse, two sticks crossed above. Decorative.
Canvas {
    id: mark
    property color color: "black"
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        const w = width, h = height
        ctx.reset()
        ctx.strokeStyle = mark.color
        ctx.fillStyle = mark.color
        ctx.lineWidth = Math.max(1, w * 0.07)
        ctx.lineCap = "round"
        // Sticks.
        ctx.beginPath()
        ctx.moveTo(w * 0.18, h * 0.08)
        ctx.lineTo(w * 0.55, h * 0.42)
        ctx.moveTo(w * 0.82, h * 0.08)
        ctx.lineTo(w * 0.45, h * 0.42)
        ctx.stroke()
        // Shell.
        const top = h * 0.48, bottom = h * 0.86, rx = w * 0.42, ry = h * 0.1, cx = w / 2
        ctx.beginPath()
        ctx.moveTo(cx - rx, top)
        ctx.lineTo(cx - rx, bottom)
        ctx.ellipse(cx - rx, bottom - ry, 2 * rx, 2 * ry)
        ctx.moveTo(cx + rx, bottom)
        ctx.lineTo(cx + rx, top)
        ctx.stroke()
        // Head.
        ctx.beginPath()
        ctx.ellipse(cx - rx, top - ry, 2 * rx, 2 * ry)
        ctx.fill()
    }
}
