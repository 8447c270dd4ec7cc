import QtQuick
import Veltrane.TeacherScreens

// How teaching materials are chosen, corrected and received.
TeacherGuidePage {
    guideName: "teacher.guide.materials"
    pageTitle: qsTr("Add lesson materials")
    steps: [
        { title: qsTr("1 · Start with the student"),
          text: qsTr("In Students & Lessons, open your student and start Record lesson. Materials added during that recording belong to that lesson. Anything selected before recording is held for the next lesson, so check it before you start.") },
        { title: qsTr("2 · Choose what you want to teach"),
          text: qsTr("Open Harmony or Rhythm. Choose the exact key, chord shape, scale position, progression, groove or strum pattern first.") },
        { title: qsTr("3 · Preview, then add"),
          text: qsTr("Click Chord → lesson, Scale → lesson, Harmony → lesson or the rhythm/strum Lesson button. Harmony offers the chord scale and progression. Check the picture, then click Add to lesson. The preview confirms Included in lesson.") },
        { title: qsTr("4 · Fix a mistake"),
          text: qsTr("Click the checkmark next to a lesson material to remove it; click the empty circle to include it again. Click its name to preview it. Open the lesson itself to use Add materials for Harmony, grooves and strums, or Attach PDF or image for a chart. Preview attached files and remove mistakes there. After processing, use Edit wrap-up to correct the notes. Check the final diagrams and notes before sending.") },
        { title: qsTr("5 · What students do"),
          text: qsTr("Students open your material link and click Add to my notebook. Saved harmony assignments appear under From your teacher in Harmony; grooves and strums appear in Rhythm.") }
    ]
}
