import QtQuick

// The rows of a long list handed to a Repeater a batch at a time: the first batch at once,
// one more on each later turn of the event loop, so hundreds of cards never hold up the first
// frame or the input between batches. Each row is a plain object the delegate reads as `row`;
// rows already made are updated in place, and only when they changed.
QtObject {
    id: batches
    // The rows wanted, in order.
    property var rows: []
    property int batch: 24
    // While held, no new rows are made (a list further down waits for the one above it);
    // rows already made still follow their values.
    property bool held: false
    // Every row wanted is made.
    property bool complete: false
    readonly property ListModel model: ListModel {}

    // What each made row last showed, to leave unchanged rows alone.
    property var shown: []
    property int revealed: 0

    function sync() {
        const wanted = batches.rows ? batches.rows : []
        const n = batches.held ? Math.min(wanted.length, model.count)
                               : Math.min(wanted.length, Math.max(batches.revealed, batches.batch))
        while (model.count > n)
            model.remove(model.count - 1)
        const seen = batches.shown
        const next = []
        for (let i = 0; i < n; ++i) {
            const text = JSON.stringify(wanted[i])
            if (i >= model.count)
                model.append({ row: wanted[i] })
            else if (seen[i] !== text)
                model.set(i, { row: wanted[i] })
            next.push(text)
        }
        batches.shown = next
        batches.revealed = n
        batches.complete = n === wanted.length
        more.running = !batches.held && !batches.complete
    }

    onRowsChanged: sync()
    onHeldChanged: sync()
    Component.onCompleted: sync()

    // The next rows only: the rows already made are current, since any change syncs at once.
    function extend() {
        if (batches.held)
            return
        const wanted = batches.rows ? batches.rows : []
        const n = Math.min(wanted.length, batches.revealed + batches.batch)
        const next = batches.shown
        for (let i = model.count; i < n; ++i) {
            model.append({ row: wanted[i] })
            next.push(JSON.stringify(wanted[i]))
        }
        batches.shown = next
        batches.revealed = n
        batches.complete = n === wanted.length
        more.running = !batches.held && !batches.complete
    }

    readonly property Timer more: Timer {
        id: more
        interval: 0
        onTriggered: batches.extend()
    }
}
