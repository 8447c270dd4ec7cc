import QtQuick
import Veltrane.TeacherScreens

// The quick-start guide: a lesson from choosing the student to sending the wrap-up.
TeacherGuidePage {
    guideName: "teacher.guide.quickStart"
    pageTitle: qsTr("Teacher guide")
    steps: [
        { title: qsTr("1 · Choose your student"),
          text: qsTr("Open Students & Lessons, select the student, and check their name and lesson email. Students use My Lesson instead of these teacher controls.") },
        { title: qsTr("Schedule lessons"),
          text: qsTr("Open Schedule & Calendar to add a one-time or weekly lesson. These lesson times are saved on this computer, in the teacher library; no calendar is read or changed.") },
        { title: qsTr("2 · Record the lesson"),
          text: qsTr("Click Record lesson. Speak the key, scale or arpeggio, instrument and exact shape or pattern clearly. For a drum or strum pattern, describe its counts and articulations. You can also import an existing recording.") },
        { title: qsTr("3 · Add teaching materials"),
          text: qsTr("While teaching, open Chord Lens, Scale Lens, Harmony, Strum or the drum groove. Choose the exact shape, position, key or pattern first, then click its lesson button. Check the diagram preview and click Add to lesson. Materials selected before recording are kept for the next lesson.") },
        { title: qsTr("4 · Undo a material"),
          text: qsTr("Open the same lesson-material preview and click Remove from lesson. You can also review materials from the lesson. Removing a material does not delete the exercise from the app.") },
        { title: qsTr("5 · Finish and review"),
          text: qsTr("Finish the recording and wait for processing. Read the wrap-up and checklist, open the attached diagrams, and review any speech or material warnings. Local processing needs your paired computer to be available; cloud processing needs an internet connection and no computer. Do not assume a diagram is correct just because processing finished.") },
        { title: qsTr("6 · Change a finished wrap-up"),
          text: qsTr("Open the saved lesson, choose Edit wrap-up to correct notes and assignments, or Add materials to include another exercise or your current progression. Preview each addition. Your original transcript remains saved. Edits currently stay on the device where you make them.") },
        { title: qsTr("7 · Send and return next week"),
          text: qsTr("Open the email draft, check the recipient and From account, then send when you are satisfied. Creating a draft does not send it. Saved lessons remain in the student's lesson history for you to review. Set your preferred sending account in the computer connection section; Mail may still add its own signature.") },
        { title: qsTr("Help without leaving your work"),
          text: qsTr("Question-mark help opens a small panel while the app stays usable. Use the arrow to move it to the top or bottom, and × to close it.") }
    ]
}
