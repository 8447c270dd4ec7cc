import QtQuick
import Veltrane.Style
import Veltrane.ShellScreens
import Veltrane.TransportScreens
import Veltrane.MyMusicScreens
import Veltrane.DrumsScreens
import Veltrane.HarmonyScreens
import Veltrane.GuitarScreens
import Veltrane.LensesScreens
import Veltrane.ChartsScreens
import Veltrane.PracticeScreens
import Veltrane.RecordingScreens
import Veltrane.AudioLibraryScreens
import Veltrane.StemsScreens
import Veltrane.TunerScreens
import Veltrane.LessonsScreens
import Veltrane.WrapUpsScreens
import Veltrane.TeacherScreens

// The screen of one tool.
Loader {
    id: toolContent
    required property string tool
    // The sheet that shows it: screens open further tools and close through it.
    required property Item sheet
    required property ZaveShellModel shell

    objectName: "toolContent." + tool
    // The screen is made once its window has given it a width: made at none, its texts wrapped
    // at a few letters a line, and layouts kept the rows they measured then (a picker under the
    // next row, a caption over its buttons).
    active: width > 0
    sourceComponent: {
        if (!shell.hasScreen(tool))
            return null
        switch (tool) {
        case "allTools": return allTools
        case "about": return credits
        case "mixer": return mixer
        case "tempo": return tempo
        case "transport": return transport
        case "handoff": return handoff
        case "strum": return strum
        case "gate": return gate
        case "keyboard": return keyboard
        case "lenses":
        case "voicings": return chordLens
        case "scaleLens": return scaleLens
        case "reader": return reader
        case "practiceIdea": return practice
        case "recorder": return recorder
        case "audioWorkspace": return audioWorkspace
        case "tune": return tuner
        case "ear": return ear
        case "circle": return circleOfFifths
        case "wrapUp": return wrapUp
        default: return null
        }
    }

    Component {
        id: allTools
        AllToolsView {
            shell: toolContent.shell
            navigateTool: function (toolName) { toolContent.sheet.navigate(toolName) }
            dismiss: function () { toolContent.sheet.dismiss() }
        }
    }
    Component {
        id: credits
        ZaveCreditsView {}
    }
    Component {
        id: mixer
        MixerView {
            session: toolContent.shell.session
            navigateTool: function (toolName) { toolContent.sheet.navigate(toolName) }
        }
    }
    Component {
        id: tempo
        TempoView { session: toolContent.shell.session }
    }
    Component {
        id: transport
        TransportView { session: toolContent.shell.session }
    }
    Component {
        id: handoff
        ZaveBatterloHandoffView {
            session: toolContent.shell.session
            storageStatus: Component {
                ZaveStorageStatus { session: toolContent.shell.session }
            }
        }
    }
    Component {
        id: strum
        ZaveStrumView {
            session: toolContent.shell.session
            lessonBookmark: Component { TeacherBookmarkButton {} }
        }
    }
    Component {
        id: gate
        ZaveGateView { session: toolContent.shell.session }
    }
    Component {
        id: practice
        ZavePracticeSessionView {
            session: toolContent.shell.session
            storageStatus: Component {
                ZaveStorageStatus { session: toolContent.shell.session }
            }
        }
    }
    Component {
        id: recorder
        ZaveRecorderView {
            session: toolContent.shell.session
            storageStatus: Component {
                ZaveStorageStatus { session: toolContent.shell.session }
            }
            keyboard: Component {
                KeyboardSurface {
                    session: toolContent.shell.session
                    placement: "harmony"
                }
            }
        }
    }
    Component {
        id: audioWorkspace
        ZaveAudioWorkspaceView {
            session: toolContent.shell.session
            storageStatus: Component {
                ZaveStorageStatus { session: toolContent.shell.session }
            }
            originalShare: Component {
                ZaveOriginalShare { session: toolContent.shell.session }
            }
            separationPanel: Component {
                ZaveSeparationContractView {}
            }
            projectEditor: Component {
                ZaveStemProjectEditor {}
            }
        }
    }
    Component {
        id: keyboard
        ZaveKeyboardPage { session: toolContent.shell.session }
    }
    Component {
        id: chordLens
        ZaveLensView {
            session: toolContent.shell.session
            lessonBookmark: Component { TeacherBookmarkButton {} }
        }
    }
    Component {
        id: scaleLens
        ZaveScaleLensView {
            session: toolContent.shell.session
            lessonBookmark: Component { TeacherBookmarkButton {} }
        }
    }
    Component {
        id: reader
        ZaveChartReaderView {
            session: toolContent.shell.session
            storageStatus: Component {
                ZaveStorageStatus { session: toolContent.shell.session }
            }
        }
    }
    Component {
        id: tuner
        ZaveTunerView { session: toolContent.shell.session }
    }
    Component {
        id: ear
        ZaveEarView { session: toolContent.shell.session }
    }
    Component {
        id: circleOfFifths
        ZavePage {
            ZaveCircleView {
                session: toolContent.shell.session
                lessonBookmark: Component { TeacherBookmarkButton {} }
            }
        }
    }
    Component {
        id: wrapUp
        LessonWrapUpView {
            id: wrapUpView
            session: toolContent.shell.session
            teacherMode: toolContent.shell.teacherMode
            storageStatus: Component {
                ZaveStorageStatus { session: toolContent.shell.session }
            }
            // Every question for the next lesson, tied to no practice session.
            questions: Component {
                ZaveLessonQuestionsView { session: toolContent.shell.session }
            }
            // "My Lesson", or the teacher workspace in teacher mode.
            teacherDestination: Component {
                Loader {
                    sourceComponent: toolContent.shell.teacherMode ? teacherWorkspace : studentLesson
                    Component {
                        id: studentLesson
                        StudentLessonView {
                            id: myLesson
                            session: toolContent.shell.session
                            materialContent: Component {
                                LessonMaterialSlot {
                                    session: toolContent.shell.session
                                    tool: myLesson.materialTool
                                    keyboardFirst: myLesson.keyboardFirst
                                    material: myLesson.material
                                }
                            }
                            onDone: wrapUpView.showingTeacher = false
                        }
                    }
                    Component {
                        id: teacherWorkspace
                        TeacherWorkspace {
                            session: toolContent.shell.session
                            onDone: wrapUpView.showingTeacher = false
                        }
                    }
                }
            }
        }
    }
}
