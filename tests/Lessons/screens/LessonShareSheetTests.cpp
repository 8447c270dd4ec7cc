// The lesson share sheet, driven by objectName: the text first, then the lesson file saved
// where the user chooses (a lesson that reads back the same) or the link copied.

#include "Lessons/screens/LessonScreenFixture.h"

#include "Lessons/LessonTestSupport.h"
#include "Veltrane/Lessons/ZaveLessonShareItems.h"
#include "Veltrane/Lessons/screens/ZaveLessonActivityModel.h"

#include <QSignalSpy>

using namespace lessonscreen;

namespace {

using testsupport::findPopup;

// Shares one sample lesson through the sheet, as a file or as a link, and checks that what comes
// out reads back as the lesson that went in. ZaveLessonShareItems::file() or link() makes the
// items, showSheet() puts them on a new sheet, and the tests then use its buttons and read its
// message line. Saving is tested in two ways: saveAs() sets the dialog's properties directly,
// while the naming test types into the dialog's own fields. The kind of item decides the controls:
// a file offers Save and no link button, a link the reverse.
class LessonShareSheet : public LessonScreenTest {
protected:
    // Each call makes a new id, so a test keeps one copy and compares everything with that.
    static ZaveSharedLesson lesson() {
        ZaveSharedLesson l;
        l.id = QUuid::createUuid();
        l.title = QStringLiteral("Week 5: modes");
        l.recap = QStringLiteral("Dorian over a D drone.");
        l.notes = QStringLiteral("Listen for the raised sixth.");
        l.tasks = {QStringLiteral("Play the scale slowly"), QStringLiteral("Improvise for two minutes")};
        l.material = lessontest::scale();
        return l;
    }
    // The items are a C++ value that cannot be written into the QML text, so they are set on the
    // root once it exists. The spy has to come after show() too, because it listens to that root;
    // a later sheet needs a new spy.
    void showSheet(const ZaveLessonShareItems& items) {
        show(QStringLiteral("ZaveLessonActivity { property QtObject session }"), QSize(600, 700));
        scene->root()->setProperty("items", QVariant::fromValue(items));
        dismissed = std::make_unique<QSignalSpy>(scene->root(), SIGNAL(dismissed()));
        scene->settle();
    }
    // The save dialog answered as the user would: this file, then Save.
    void saveAs(const QString& file) {
        tap(QStringLiteral("lessonShare.save"));
        QObject* dialog = findPopup(scene->window().contentItem(), QStringLiteral("lessonShare.picker.dialog"));
        // A failed ASSERT returns from saveAs() only. The calling test goes on, and its own checks
        // then fail as well.
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->property("visible").toBool());
        // The button has already opened the dialog. It is closed, given its folder and file, and
        // opened again, so that it opens on this choice before it is accepted.
        QMetaObject::invokeMethod(dialog, "reject");
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(file));
        QMetaObject::invokeMethod(dialog, "open");
        scene->settle();
        QMetaObject::invokeMethod(dialog, "accept");
        scene->settle();
    }
    // Empty until showSheet() runs. As a member of this class it is destroyed before the base
    // destructor resets the scene it listens to.
    std::unique_ptr<QSignalSpy> dismissed;
};

TEST_F(LessonShareSheet, TheLessonFileIsSavedWhereTheUserChoosesAndReadsBackTheSame) {
    const ZaveSharedLesson sent = lesson();
    const ZaveLessonShareItems items = ZaveLessonShareItems::file(sent);
    ASSERT_TRUE(items.url.isLocalFile());
    showSheet(items);
    EXPECT_EQ(text(QStringLiteral("lessonShare.text")), sent.text()) << "the text comes first";
    // The suggested name is fixed and does not come from the lesson's title, "Week 5: modes".
    EXPECT_EQ(text(QStringLiteral("lessonShare.location")), QStringLiteral("Lesson-wrap-up.vtlesson"));
    EXPECT_FALSE(shows(QStringLiteral("lessonShare.copyLink")));
    screenshots(QStringLiteral("share-file"));

    const QString saved = tmp.path() + QStringLiteral("/picked/My lesson.vtlesson");
    QDir().mkpath(tmp.path() + QStringLiteral("/picked"));
    saveAs(saved);
    EXPECT_EQ(text(QStringLiteral("lessonShare.message")), ZaveLessonActivityModel::savedText);
    EXPECT_EQ(ZaveSharedLesson::read(QUrl::fromLocalFile(saved)), sent);
    // The user's copy is a second file: saving must not move the one the sheet was given.
    EXPECT_TRUE(QFile::exists(items.url.toLocalFile())) << "the shared file stays for the system to clear";

    // A place that cannot be written: the sheet says so and nothing is made there.
    const QString blocked = tmp.path() + QStringLiteral("/picked/My lesson.vtlesson/inside.vtlesson");
    // The folder in this path is the lesson file saved just above. A file cannot contain another,
    // so the write fails whatever the permissions are, but only if the first save worked.
    saveAs(blocked);
    EXPECT_EQ(text(QStringLiteral("lessonShare.message")), ZaveLessonActivityModel::notSavedText);
    EXPECT_FALSE(QFile::exists(blocked));

    tap(QStringLiteral("lessonShare.copyText"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), sent.text());
    tap(QStringLiteral("lessonShare.done"));
    EXPECT_EQ(dismissed->count(), 1);
}

// Through the dialog's own fields: each save starts on the lesson file's name, not on the name
// the last copy was given, and a cancelled save leaves nothing for the next.
TEST_F(LessonShareSheet, EverySaveStartsOnTheLessonFilesName) {
    const ZaveSharedLesson sent = lesson();
    showSheet(ZaveLessonShareItems::file(sent));
    const QString folder = tmp.path() + QStringLiteral("/picked");
    QDir().mkpath(folder);
    // ASSERT needs a function returning void, so this lambda uses EXPECT and hands the dialog
    // back, possibly null, for the caller to assert on.
    const auto openDialog = [&] {
        tap(QStringLiteral("lessonShare.save"));
        QObject* dialog = findPopup(scene->window().contentItem(), QStringLiteral("lessonShare.picker.dialog"));
        EXPECT_TRUE(dialog && dialog->property("visible").toBool()) << "the save dialog opens";
        return dialog;
    };
    QObject* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("Lesson-wrap-up.vtlesson"));
    EXPECT_EQ(text(QStringLiteral("fileDialog.accept")), QStringLiteral("Save"));
    // Return in the path field goes to the folder and leaves the dialog open; the name is typed
    // afterwards.
    typeOver(QStringLiteral("fileDialog.path"), folder);
    QTest::keyClick(&scene->window(), Qt::Key_Return);
    scene->settle();
    ASSERT_EQ(dialog->property("folderPath").toString(), folder);
    // Typed without an ending. The file is looked for as "First copy.vtlesson", so the dialog has
    // to add it.
    typeOver(QStringLiteral("fileDialog.name"), QStringLiteral("First copy"));
    press(QStringLiteral("fileDialog.accept"));
    EXPECT_FALSE(dialog->property("visible").toBool());
    EXPECT_EQ(ZaveSharedLesson::read(QUrl::fromLocalFile(folder + QStringLiteral("/First copy.vtlesson"))), sent);

    // The same dialog object serves all the saves, which is how a name or a question could linger.
    // The name must start over while the folder is kept.
    ASSERT_EQ(openDialog(), dialog);
    EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("Lesson-wrap-up.vtlesson")) << "not the last copy's name";
    EXPECT_EQ(dialog->property("folderPath").toString(), folder) << "where the last copy went";
    // The first save left this file in the folder, so accepting the name again must bring up the
    // replace question. Cancelling at that point is the state the next opening must not inherit.
    typeOver(QStringLiteral("fileDialog.name"), QStringLiteral("First copy"));
    press(QStringLiteral("fileDialog.accept"));
    ASSERT_TRUE(shows(QStringLiteral("fileDialog.replace"))) << "asks before replacing";
    press(QStringLiteral("fileDialog.cancel"));

    ASSERT_EQ(openDialog(), dialog);
    EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("Lesson-wrap-up.vtlesson"));
    EXPECT_FALSE(shows(QStringLiteral("fileDialog.replace"))) << "nothing left of the cancelled save";
    // Accepted with nothing typed: the suggested name and the remembered folder are enough, and no
    // file of that name is there yet to ask about.
    press(QStringLiteral("fileDialog.accept"));
    EXPECT_EQ(ZaveSharedLesson::read(QUrl::fromLocalFile(folder + QStringLiteral("/Lesson-wrap-up.vtlesson"))), sent);
    EXPECT_EQ(text(QStringLiteral("lessonShare.message")), ZaveLessonActivityModel::savedText);
}

TEST_F(LessonShareSheet, TheLinkIsCopiedAndOpensTheSameLesson) {
    const ZaveSharedLesson sent = lesson();
    const ZaveLessonShareItems items =
        ZaveLessonShareItems::link(sent, QStringLiteral("Here is your lesson. Open the link in Veltrane."));
    showSheet(items);
    // The place that shows the file name for a file shows the whole link here.
    EXPECT_EQ(text(QStringLiteral("lessonShare.location")), sent.link());
    EXPECT_FALSE(shows(QStringLiteral("lessonShare.save")));
    screenshots(QStringLiteral("share-link"));

    tap(QStringLiteral("lessonShare.copyLink"));
    EXPECT_EQ(text(QStringLiteral("lessonShare.message")), ZaveLessonActivityModel::linkCopiedText);
    // The clipboard is read straight as a link, so Copy link must put nothing else there. Copy
    // text, below, puts the message, a line break and then the link.
    EXPECT_EQ(ZaveSharedLesson::readLink(QGuiApplication::clipboard()->text()), sent);
    tap(QStringLiteral("lessonShare.copyText"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Here is your lesson. Open the link in Veltrane.\n") + sent.link()) << "text first, then the link";
}

// A long lesson at the largest text size: the card keeps to the window and its text takes all
// the room the card has left, not a short box over an empty window.
TEST_F(LessonShareSheet, AtTheLargestTextTheTextTakesTheRoomTheWindowHas) {
    ZaveSharedLesson sent = lesson();
    // The sample has two tasks, so numbering from 3 to 12 adds ten and makes twelve.
    for (int i = 3; i <= 12; ++i)
        sent.tasks.push_back(QStringLiteral("Task %1: play the scale in thirds").arg(i));
    showSheet(ZaveLessonShareItems::file(sent));
    // The body runs again for each theme and text size, so items are looked up and measured inside
    // it. A failed ASSERT ends that one look only, and "where" names it in the output.
    styletest::inEveryLook(*scene, [&](ZaveConsoleTheme theme, ZaveTextSize size) {
        const std::string where = std::string(styletest::themeName(theme)) + (size == zavetextsize::standard ? "" : " largest");
        QQuickItem* shareText = item(QStringLiteral("lessonShare.text"));
        ASSERT_NE(shareText, nullptr) << where;
        // The scrolling item is reached as the text's grandparent. Checking its name makes a
        // change in the nesting fail here, not in the heights below.
        QQuickItem* scroller = shareText->parentItem()->parentItem();
        ASSERT_EQ(scroller->objectName(), QStringLiteral("scroller"));
        // Average height of a line: 300 over 10 lines gives 30, and the largest size then asks for
        // a scroller at least 180 high. The max() keeps a count of zero from dividing by zero.
        const double lineHeight = shareText->property("contentHeight").toDouble()
            / std::max(1, shareText->property("lineCount").toInt());
        if (size == zavetextsize::standard) {
            // At the standard size the whole text must fit, so there is nothing to scroll and
            // dragging is off.
            EXPECT_GE(scroller->height(), shareText->property("contentHeight").toDouble()) << where << ": the whole text";
            EXPECT_FALSE(scroller->property("interactive").toBool()) << where;
        } else {
            EXPECT_GE(scroller->height() / lineHeight, 6)
                << where << ": " << scroller->height() << " high for lines of " << lineHeight;
            EXPECT_TRUE(scroller->property("interactive").toBool()) << where << ": the rest scrolls";
        }
        // Every control stays in the window, below the text.
        for (const char* name : {"lessonShare.done", "lessonShare.location", "lessonShare.save", "lessonShare.copyText"}) {
            QQuickItem* control = item(QString::fromLatin1(name));
            ASSERT_NE(control, nullptr) << where << ": " << name;
            // Maps the control's bottom edge, not its top, so one cut off by the window's lower
            // edge fails too.
            EXPECT_LE(control->mapToScene(QPointF(0, control->height())).y(), scene->window().height())
                << where << ": " << name;
        }
    });
    screenshots(QStringLiteral("share-long"));
}

TEST_F(LessonShareSheet, EveryRequestIsNewAndAnOverlongLessonMakesNoLink) {
    const ZaveSharedLesson sent = lesson();
    const ZaveLessonShareItems first = ZaveLessonShareItems::file(sent);
    const ZaveLessonShareItems second = ZaveLessonShareItems::file(sent);
    EXPECT_NE(first.id, second.id) << "sharing the same lesson twice presents the sheet twice";
    EXPECT_NE(first.url, second.url) << "each in its own folder";

    ZaveSharedLesson longLesson = sent;
    // Only the notes differ from the lesson that makes a link in the test above, so the length is
    // what link() refuses. It fails with an error, which outcome() turns into a name, and does not
    // return a shortened link.
    longLesson.notes = QStringLiteral("x").repeated(20000);
    EXPECT_EQ(lessontest::outcome([&] { ZaveLessonShareItems::link(longLesson, QStringLiteral("Hi")); }),
              QStringLiteral("fileWriteUnknown"));
}

// A new request opens on its own items with nothing reported yet: what the last one said
// ("Link copied") does not carry over to the next lesson shared.
TEST_F(LessonShareSheet, ANewRequestStartsWithoutTheLastOnesMessage) {
    const ZaveSharedLesson sent = lesson();
    // Copying the link first puts a message on the sheet; without one the last check would prove
    // nothing.
    showSheet(ZaveLessonShareItems::link(sent, QStringLiteral("Here is your lesson.")));
    tap(QStringLiteral("lessonShare.copyLink"));
    ASSERT_EQ(text(QStringLiteral("lessonShare.message")), ZaveLessonActivityModel::linkCopiedText);

    // Set on the sheet already open. showSheet() would build a new one, which has no earlier
    // message to lose.
    const ZaveLessonShareItems next = ZaveLessonShareItems::file(sent);
    scene->root()->setProperty("items", QVariant::fromValue(next));
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("lessonShare.text")), sent.text());
    EXPECT_FALSE(shows(QStringLiteral("lessonShare.message")));
}

} // namespace
