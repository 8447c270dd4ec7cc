import QtQuick
import QtQuick.Layouts
import Veltrane.Style
import Veltrane.TunerScreens

// The tuner: the note, its frequency, a flat/sharp meter of ±50 cents and the status line.
// Listening starts when the screen opens and stops when it closes or the app goes to the
// background; the last reading stays between notes.
Rectangle {
    id: view
    property QtObject session
    readonly property color screenText: ZaveStyle.palette("#EAD9BB", 0xEEE4CD, 0x302D26)
    readonly property color mutedColour: ZaveStyle.palette("#9FA996", 0xBDB69F, 0x67604F)

    objectName: "tunerView"
    color: ZaveStyle.palette("#151917", 0x242523, 0xE5DDC9)

    ZaveTunerViewModel {
        id: reading
        session: view.session
    }

    // Shown: listen; gone: stop. The background stops, the foreground starts again.
    Component.onCompleted: reading.start()
    Component.onDestruction: reading.stop()
    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                reading.start()
            else if (Qt.application.state !== Qt.ApplicationInactive)
                reading.stop()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Item { Layout.fillWidth: true }
            ZaveHelpButton {
                objectName: "tuner.help"
                title: "Tuner"
                detail: "Listening starts when you open the tuner and stops when you close it. Play one steady note and let it ring. Aim for the center of the meter. The last reading stays in place between notes; the microphone continues listening. Tuning uses A = 440 Hz. Quiet surroundings help. The tuner uses the microphone without recording. Close it before playing your backing again."
            }
        }

        Item {
            id: mainArea
            objectName: "tuner.main"
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property bool compact: height < 300

            Item {
                // At most 700 points wide with its 20-point margins, centred.
                width: Math.min(700, mainArea.width)
                height: mainArea.height
                anchors.horizontalCenter: parent.horizontalCenter

                GridLayout {
                    id: blocks
                    anchors.fill: parent
                    anchors.margins: 20
                    flow: mainArea.compact ? GridLayout.LeftToRight : GridLayout.TopToBottom
                    columns: mainArea.compact ? 2 : 1
                    rowSpacing: 16
                    columnSpacing: 24

                    ColumnLayout {
                        objectName: "tuner.reading"
                        spacing: 8
                        Layout.alignment: mainArea.compact ? Qt.AlignVCenter : (Qt.AlignHCenter | Qt.AlignBottom)

                        Item {
                            objectName: "tuner.note"
                            implicitWidth: mainArea.compact ? 100 : 140
                            implicitHeight: mainArea.compact ? 60 : 82
                            Layout.alignment: Qt.AlignHCenter
                            Accessible.role: Accessible.StaticText
                            Accessible.name: reading.noteLabel
                            readonly property string text: reading.noteLabel

                            Row {
                                anchors.centerIn: parent
                                Text {
                                    objectName: "tuner.noteLetter"
                                    width: mainArea.compact ? 44 : 64
                                    horizontalAlignment: Text.AlignHCenter
                                    text: reading.noteLetter
                                    textFormat: Text.PlainText
                                    font: ZaveStyle.system(mainArea.compact ? 44 : 64, Font.DemiBold)
                                    color: ZaveStyle.goldText
                                    Accessible.ignored: true
                                }
                                Text {
                                    objectName: "tuner.noteAccidental"
                                    width: mainArea.compact ? 30 : 44
                                    horizontalAlignment: Text.AlignLeft
                                    text: reading.noteAccidental
                                    textFormat: Text.PlainText
                                    font: ZaveStyle.system(mainArea.compact ? 44 : 64, Font.DemiBold)
                                    color: ZaveStyle.goldText
                                    Accessible.ignored: true
                                }
                            }
                        }
                        Text {
                            objectName: "tuner.frequency"
                            Layout.preferredWidth: 160
                            Layout.alignment: Qt.AlignHCenter
                            horizontalAlignment: Text.AlignHCenter
                            text: reading.frequencyLabel
                            textFormat: Text.PlainText
                            font: ZaveStyle.bodyFont(-1)
                            color: view.screenText
                            Accessible.name: text
                        }
                    }

                    ColumnLayout {
                        objectName: "tuner.meterBlock"
                        spacing: 12
                        Layout.fillWidth: true
                        Layout.alignment: mainArea.compact ? Qt.AlignVCenter : Qt.AlignTop

                        ColumnLayout {
                            spacing: 8
                            Layout.fillWidth: true
                            Accessible.ignored: true

                            ZaveTunerMeter {
                                id: meter
                                objectName: "tuner.meter"
                                Layout.fillWidth: true
                                cents: reading.cents
                                showsNeedle: reading.showsReading
                                inTune: reading.inTune
                                tickColour: view.mutedColour
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Text {
                                    text: qsTr("Flat")
                                    font: ZaveStyle.textStyleFont("caption")
                                    color: view.mutedColour
                                }
                                Item { Layout.fillWidth: true }
                                Text {
                                    text: qsTr("A = 440 Hz")
                                    font: ZaveStyle.textStyleFont("caption")
                                    color: view.mutedColour
                                }
                                Item { Layout.fillWidth: true }
                                Text {
                                    text: qsTr("Sharp")
                                    font: ZaveStyle.textStyleFont("caption")
                                    color: view.mutedColour
                                }
                            }
                        }
                        Text {
                            objectName: "tuner.status"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: reading.displayStatus
                            textFormat: Text.PlainText
                            font: ZaveStyle.textStyleFont("subheadline")
                            color: view.mutedColour
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        MechanicalButtonStyle {
                            objectName: "tuner.retry"
                            visible: reading.canRetry
                            text: "Try again"
                            compact: true
                            Accessible.name: text
                            Layout.alignment: Qt.AlignHCenter
                            onClicked: reading.retry()
                        }
                    }
                }
            }
        }
    }
}
