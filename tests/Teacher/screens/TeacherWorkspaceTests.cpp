// The teacher workspace on a real session and teacher library, driven by objectName as a
// teacher would: add and edit a student, open a lesson, record a lesson on the stand-in
// microphone with an interruption, switch teacher mode, the upcoming lessons, pair the computer
// through the file chooser; the library file is read back after each step; screenshots in every
// theme at the standard and largest text.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Teacher/TeacherFixtures.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/Keychain.h"
#include "Veltrane/Teacher/TeacherExperience.h"
#include "Veltrane/Teacher/TeacherStore.h"
#include "Veltrane/Teacher/screens/TeacherStudentLessonsModel.h"
#include "Veltrane/Teacher/screens/TeacherWorkspaceModel.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

// Qt links a static QML plugin into the binary only when something refers to it. Without these
// macros the import of Veltrane.TeacherScreens in openPage could find no module in a static build,
// and the page would fail to load.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TeacherScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_CloudScreensPlugin)

using namespace sessiontest;
using namespace std::chrono_literals;
using Theme = ZaveConsoleTheme;

namespace {

// Rows and their buttons carry the record's id at the end of their objectName, so tests build
// names such as "teacher.student." plus this text. The spelling has to match the page's exactly,
// since lookup by objectName is case sensitive.
QString key(const QUuid& id) { return common::uuids::upper(id); }

// Lesson work that stays still and keeps the roster syncs and lesson runs it was asked for.
class SyncCountingWork : public TeacherLessonWork {
public:
    // The force flag is kept in call order, which lets a test tell the refresh button (true) from
    // the periodic sync (false). Nothing is sent and the store is left alone.
    void syncStudents(TeacherStore&, bool force) override { forced.push_back(force); }
    // The lesson is noted but not worked on, so a queued lesson stays queued and can be handed
    // over again at the next beat.
    void processLesson(TeacherStore&, const QUuid& lessonID) override { processed.push_back(lessonID); }
    std::vector<bool> forced;
    std::vector<QUuid> processed;
};

// Sixteen characters repeated four times make 64 hex digits, the length of a SHA-256 digest
// written as text. The same length is used for the other certificate in the replacement test.
const QString kPin = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

using testsupport::findShown;

// Joins a real TeacherStore, a real session and the QML page on top of in-memory settings, an
// in-memory keychain, a null audio backend and a temporary folder. Several of these are installed
// as process-wide instances, so whatever the constructor or openPage installs has to be taken out
// again by the destructor before the members go.
class TeacherWorkspaceScreen : public testsupport::ScreenTest<SessionTest> {
protected:
    // Language, time zone and settings are pinned before any page exists. The expected texts
    // depend on them: "2:00 PM" needs the US locale, and the day a lesson falls under needs New
    // York.
    TeacherWorkspaceScreen() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TeacherEnvironment::install({QTimeZone("America/New_York"), QLocale(QLocale::English, QLocale::UnitedStates),
                                     settings});
        Keychain::install(&keychain);
        // The simulated microphone gives a steady 440 Hz tone at 44100 samples a second, while the
        // backend is constructed with 48000. A recorded lesson therefore has real content whose
        // input rate differs from the backend's number.
        platform::NullAudioBackend::NullInput microphone;
        microphone.sampleRate = 44100;
        microphone.frequency = 440;
        microphone.amplitude = 0.5;
        backend->setInput(microphone);
    }
    // The order matters. The scene goes first because its page points at the session, then the
    // session because its engines hold a raw pointer to the store. The shared store is uninstalled
    // before it is destroyed, and the keychain before the member behind it disappears, so no
    // global is left pointing at a dead object.
    ~TeacherWorkspaceScreen() override {
        scene.reset();
        session.reset();
        TeacherStore::install(nullptr);
        teacher.reset();
        Keychain::install(nullptr);
        TeacherClient::forgetRunPairing();
        TeacherEnvironment::restoreSystem();
        // The default locale belongs to the process, not to the fixture, so later tests in the
        // same binary start from the C locale instead of US English.
        QLocale::setDefault(QLocale::c());
    }

    // The library as a file, the store on it, a session that works on that store, the page.
    void show(TeacherLedger ledger = {}, QSize size = QSize(560, 1400)) {
        // The ledger is a copy, so the caller's own one keeps its time zone as it was. A test that
        // compares the file with a ledger it built must set the zone there itself, as the
        // damaged-library test does.
        ledger.scheduleTimeZone = QStringLiteral("America/New_York");
        // Saving comes before openPage because the store there is built on the disk and has to
        // find this ledger.
        disk.save(ledger);
        openPage(size);
    }
    // The store on the library as it is on disk, and the page.
    void openPage(QSize size = QSize(560, 1400)) {
        // The lesson pipeline stays still: each step's state shows as the library has it.
        TeacherStore::install(nullptr);
        // The store is built anew on the disk, so a library that a test has saved or damaged
        // beforehand is what it opens. It shares the counting work object with the fixture, which
        // is how tests see what was asked of it.
        teacher = std::make_unique<TeacherStore>(disk, work);
        // The page reaches the shared store before its session is set: this test's, not the app's.
        TeacherStore::install(teacher.get());
        teacher->setAudioSession(&audioSession);
        // The stored pairing is loaded asynchronously. Waiting here means the page is built with
        // the pairing already known, so a test that saved one beforehand does not first meet the
        // unpaired texts.
        testsupport::await(teacher->pairingLoaded());
        SessionEngines engines;
        // The engines get a plain pointer. Ownership stays with the fixture, which must therefore
        // outlast the session with its store.
        engines.teacherStore = teacher.get();
        start(std::move(engines));
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.TeacherScreens\nTeacherWorkspace {}"), size);
        // A fatal assertion in a helper leaves the helper, not the test that called it. The QML
        // warnings are printed because they say why the component did not load.
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        // The session can be set only after the component exists, and the final settle lets the
        // bindings that depend on it catch up.
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        settleAll();
    }
    void settleAll() {
        // The upcoming lessons are worked out on a worker thread.
        for (int i = 0; i < 5; ++i) {
            // One pass is not enough: settling the page can start new worker jobs, whose results
            // need another settle to reach the page. Five rounds cover such chains, and each wait
            // gives up after 30 seconds instead of hanging.
            QThreadPool::globalInstance()->waitForDone(30000);
            scene->settle();
        }
    }

    // Reads the library from disk at each call, so an expectation on it proves that a change was
    // saved and not merely held in the store. Each call gives a separate copy.
    TeacherLedger file() const { return disk.read(); }

    // Uses the lookup that answers null for a missing item, because absence is a legitimate result
    // here.
    bool shows(const QString& name) const { return tryItem(name) != nullptr; }
    void press(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        // The click is delivered at a position in the window, so the target must lie inside the
        // visible part first. The settle after it lets the scroll take effect before the position
        // is worked out.
        testsupport::scrollIntoView(target);
        scene->settle();
        // A click on a disabled control would simply do nothing and the test would fail somewhere
        // later. Checking here names the control that was off.
        ASSERT_TRUE(target->isEnabled()) << name.toStdString() << " is disabled";
        testsupport::click(scene->window(), target);
        settleAll();
    }
    void unfold(const QString& group) {
        QQuickItem* outer = item(group);
        ASSERT_NE(outer, nullptr) << group.toStdString();
        // Clicking the header toggles the group, so an open group must be left alone or it would
        // fold. With no lesson days the student list starts open, for example, and unfolding it is
        // then a no-op.
        if (outer->property("expanded").toBool())
            return;
        // The header has the same objectName in different groups, so the search is limited to the
        // group asked for.
        QQuickItem* header = scene->tryFind(QStringLiteral("disclosureHeader"), outer);
        ASSERT_NE(header, nullptr);
        testsupport::scrollIntoView(header);
        scene->settle();
        testsupport::click(scene->window(), header);
        scene->settle();
        ASSERT_TRUE(outer->property("expanded").toBool()) << group.toStdString();
    }
    // Clicks into a field, selects what it holds and types over it.
    void typeOver(const QString& name, const QString& typed) {
        QQuickItem* field = item(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        testsupport::scrollIntoView(field);
        scene->settle();
        testsupport::click(scene->window(), field);
        // Select-all and Backspace empty the field through the keyboard, so the page sees the same
        // edits as from a person. The click before has to give the field focus, or the keys would
        // land elsewhere.
        QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&scene->window(), Qt::Key_Backspace);
        // Each character is sent as its own key click after conversion to Latin-1. A character
        // outside Latin-1 converts to 0, so texts passed to this helper have to stay within that
        // set.
        for (const QChar c : typed)
            QTest::keyClick(&scene->window(), c.toLatin1());
        scene->settle();
    }
    // The file dialog answered as the teacher would: the folder typed into its path, the
    // file clicked, then Open.
    void choosePairingFile(const QString& path) {
        // The pair button sits inside the connection group, so the group must be open before it
        // can be pressed. Calling this helper twice in one test is fine because unfolding an open
        // group does nothing.
        unfold("teacher.connection");
        press("teacher.pair");
        // The dialog is not a visual child of the page, so it is found through QObject ownership
        // and not with the item lookup.
        QObject* dialog = scene->root()->findChild<QObject*>(QStringLiteral("teacher.pairingChooser.dialog"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->property("visible").toBool(); }));
        EXPECT_EQ(dialog->property("title").toString(), "Import computer pairing file");
        typeOver(QStringLiteral("fileDialog.path"), QFileInfo(path).absolutePath());
        QTest::keyClick(&scene->window(), Qt::Key_Return);
        scene->settle();
        // The entries can be named by file only once the dialog has moved to the typed folder. A
        // mismatch stops here, before a missing entry gives a less telling failure.
        ASSERT_EQ(dialog->property("folderPath").toString(), QFileInfo(path).absolutePath());
        press(QStringLiteral("fileDialog.entry.") + QFileInfo(path).fileName());
        press(QStringLiteral("fileDialog.accept"));
        EXPECT_FALSE(dialog->property("visible").toBool());
        settleAll();
    }
    // The file lands beside the library's own VeltraneTeacher folder, not in it. Opening for
    // writing truncates, so a name can be used again, and the QFile closes on return, so the whole
    // content is on disk before a test hands the path on.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = teacherFolder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Qt keeps the values of Accessible in an attached object that is a QObject child of the item.
    // Its class is private to Qt, so it is recognised by its class name. A missing item or one
    // without such an object gives an empty text.
    QString accessibleName(const QString& name) const {
        if (QQuickItem* found = item(name))
            for (QObject* child : found->children())
                if (QByteArray(child->metaObject()->className()).contains("QQuickAccessibleAttached"))
                    return child->property("name").toString();
        return {};
    }
    // Time moves in steps of 200 ms with events handled between them, so audio and timers advance
    // together as they would live. The length is rounded up to whole steps: 2000 ms makes 10
    // steps, while 500 ms would make 3 and so record 600 ms.
    void record(std::chrono::milliseconds d) {
        for (auto t = 0ms; t < d; t += 200ms) {
            clock.advance(200ms);
            QCoreApplication::processEvents();
        }
        scene->settle();
    }

    std::shared_ptr<TeacherMemorySettings> settings = std::make_shared<TeacherMemorySettings>();
    MemoryKeychain keychain;
    std::shared_ptr<SyncCountingWork> work = std::make_shared<SyncCountingWork>();
    QTemporaryDir teacherFolder;
    // The path comes from the temporary folder declared just above, which must therefore be
    // constructed first. Members are destroyed in reverse, so the folder is removed after the
    // store and the disk are gone.
    TeacherDisk disk{teacherFolder.path() + QStringLiteral("/VeltraneTeacher")};
    // This pointer does not own the backend: the audio session below takes it over in a unique_ptr
    // and deletes it. It has to be declared before the session, whose initializer reads it, and
    // must not be used once the session is gone.
    platform::NullAudioBackend* backend = new platform::NullAudioBackend(48000, clock);
    platform::AudioSession audioSession{std::unique_ptr<platform::AudioBackend>(backend), clock};
    std::unique_ptr<TeacherStore> teacher;
};

// Built afresh at each call. Tests count on the number alone deciding the id, since they look up
// rows by ada().id after saving another copy.
TeacherStudent ada() { return teacherfixtures::student(1); }

TeacherLedger withAda() {
    TeacherLedger ledger;
    ledger.students = {ada()};
    return ledger;
}

// A row the keyboard reaches below the visible part of the page is scrolled into view.
TEST_F(TeacherWorkspaceScreen, AFocusedRowBelowTheVisibleAreaIsScrolledIntoView) {
    TeacherLedger ledger;
    // Twelve students in a window 420 high make the list longer than the view, so the last row
    // lies outside it.
    for (int i = 1; i <= 12; ++i)
        ledger.students.push_back(teacherfixtures::student(i, QStringLiteral("Student %1").arg(i)));
    show(ledger, QSize(560, 420));
    unfold("teacher.allStudents");
    QQuickItem* home = item("teacher.home");
    ASSERT_NE(home, nullptr);
    QQuickItem* scroller = scene->find(QStringLiteral("scroller"), home);
    ASSERT_NE(scroller, nullptr);
    // Unfolding may have scrolled the page, so it is put back to the top to give the check a known
    // start.
    scroller->setProperty("contentY", 0);
    scene->settle();
    QQuickItem* last = item("teacher.student." + key(ledger.students.back().id));
    ASSERT_NE(last, nullptr);
    const auto visible = [&] {
        // Both rectangles are mapped to scene coordinates before they are compared, because the
        // row lives in the scrolled content and the viewport does not. The row counts as visible
        // only when it fits inside completely.
        const QRectF viewport = scroller->mapRectToScene(QRectF(0, 0, scroller->width(), scroller->height()));
        const QRectF row = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
        return viewport.contains(row);
    };
    // Without this the test could pass with no scrolling at all, simply because the row was in
    // view from the start.
    ASSERT_FALSE(visible()) << "the last student starts below the fold";
    // The Tab reason makes the focus change look like one from the keyboard, without pressing Tab
    // through the rows above.
    last->forceActiveFocus(Qt::TabFocusReason);
    scene->settle();
    EXPECT_TRUE(visible());
    EXPECT_GT(scroller->property("contentY").toDouble(), 0.0);
}

// The cloud entry opens "Account & wrap-ups" as a sheet, and its Done closes it.
TEST_F(TeacherWorkspaceScreen, TheAccountEntryOpensTheAccountScreen) {
    show();
    auto* sheet = scene->root()->findChild<QObject*>(QStringLiteral("teacher.accountSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->property("visible").toBool());
    testsupport::click(scene->window(), scene->find(QStringLiteral("teacher.account")));
    scene->settle();
    ASSERT_TRUE(sheet->property("visible").toBool());
    // What a sheet shows hangs under its own content item and not under the page root, so the
    // search has to start there.
    auto* content = sheet->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(content);
    QQuickItem* account = scene->find(QStringLiteral("teacher.accountView"), content);
    ASSERT_TRUE(account);
    EXPECT_EQ(scene->find(QStringLiteral("sheet.title"), account)->property("text").toString(),
              QStringLiteral("Account & wrap-ups"));
    testsupport::click(scene->window(), scene->find(QStringLiteral("sheet.done"), account));
    scene->settle();
    EXPECT_FALSE(sheet->property("visible").toBool());
}

// At the largest text size in a short window the Account sheet is taller than its room: the
// mouse wheel scrolls it wherever the pointer rests on it, over its texts and its controls
// alike (none of which has focus).
TEST_F(TeacherWorkspaceScreen, TheAccountSheetScrollsWithTheWheelAtTheLargestTextSize) {
    // A failed ASSERT returns from the test at once. The destructor still runs then, so the shared
    // appearance does not carry the largest text into the tests that follow.
    struct StandardAfter {
        ~StandardAfter() { ZaveAppearance::shared()->setTextSize(zavetextsize::standard); }
    } standardAfter;
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    show({}, QSize(560, 600));
    testsupport::click(scene->window(), scene->find(QStringLiteral("teacher.account")));
    scene->settle();
    auto* sheet = scene->root()->findChild<QObject*>(QStringLiteral("teacher.accountSheet"));
    ASSERT_TRUE(sheet && sheet->property("visible").toBool());
    auto* content = sheet->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(content);
    QQuickItem* page = scene->find(QStringLiteral("account.page"), content);
    ASSERT_TRUE(page);
    QQuickItem* scroller = scene->find(QStringLiteral("scroller"), page);
    ASSERT_TRUE(scroller);
    // The content must exceed the view by more than 200, which leaves room for the scroll steps
    // measured below.
    ASSERT_GT(scroller->property("contentHeight").toDouble(), scroller->height() + 200) << "the page fits: nothing to scroll";
    const auto contentY = [&] { return scroller->property("contentY").toDouble(); };
    // A mouse's notches, stamped as the window system stamps it (a list view or page that sees
    // two events at one time takes the second for none).
    ulong stamp = 1000;
    // One notch is an angle of 120, and the negative sign scrolls down. Each event is stamped 150
    // ms after the one before, so no two share a time.
    const auto wheelAt = [&](QPointF at, int notches = 1) {
        QWheelEvent event(at, scene->window().mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        event.setTimestamp(stamp += 150);
        QCoreApplication::sendEvent(&scene->window(), &event);
    };
    // The scroller itself stays put while its content moves, so this rectangle in scene
    // coordinates holds for the whole test.
    const QRectF view = scroller->mapRectToScene(QRectF(0, 0, scroller->width(), scroller->height()));
    auto* column = scroller->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(column);
    // Every shown control and text of the page, a view's height at a time down it: a wheel
    // turn over each scrolls the page on.
    const double most = scroller->property("contentHeight").toDouble() - scroller->height();
    int tried = 0;
    QStringList swallowed;
    // Successive views overlap by 30. With a view of 500 and 1000 to scroll, the starts are 0, 470
    // and 940. It stops within 30 of the end, where too little way would be left to show a
    // movement of more than 20.
    for (double from = 0; from < most - 30; from += scroller->height() - 30) {
        scroller->setProperty("contentY", from);
        scene->settle();
        std::vector<std::pair<QString, QPointF>> points;
        // Walks the item tree from the column downwards. A hidden item ends its branch, since
        // nothing below it can be seen either.
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
            if (!at->isVisible())
                return;
            // The Qt Quick classes behind these controls are private, so they are matched by class
            // name. inherits also accepts derived types, which covers styled controls.
            const bool control = at->inherits("QQuickControl") || at->inherits("QQuickText") || at->inherits("QQuickTextInput")
                || at->inherits("QQuickTextEdit");
            const QPointF centre = at->mapToScene(QPointF(at->width() / 2, at->height() / 2));
            // The pointer goes to the centre of the item, so the centre has to lie in the view.
            // The lowest 30 are left out here and lie at the top of the next view, thanks to the
            // overlap.
            if (control && at->width() > 0 && view.adjusted(0, 0, 0, -30).contains(centre))
                points.emplace_back(at->objectName().isEmpty() ? QString::fromUtf8(at->metaObject()->className()) + QLatin1Char(' ')
                                                                     + at->property("text").toString().left(30)
                                                               : at->objectName(),
                                    centre);
            for (QQuickItem* child : at->childItems())
                collect(child);
        };
        collect(column);
        for (const auto& [where, at] : points) {
            // The turn before has moved the page, so it is put back. The collected points are
            // scene positions that are right only for this contentY.
            scroller->setProperty("contentY", from);
            scene->settle();
            wheelAt(at);
            ++tried;
            // The page glides to its new place.
            if (!QTest::qWaitFor([&] { scene->settle(); return contentY() > from + 20; }, 1000))
                swallowed << where;
        }
    }
    // Guards against an empty pass: if the walk found hardly anything, the list of swallowed turns
    // would be empty too.
    EXPECT_GE(tried, 15);
    EXPECT_TRUE(swallowed.isEmpty()) << "a wheel turn over these did not scroll the sheet:\n  "
                                     << swallowed.join(QStringLiteral("\n  ")).toStdString();
    // Down to the end, and no further.
    scroller->setProperty("contentY", 0.0);
    // Eight notches at a time, with an upper bound of 200 turns so that a page which stops short
    // fails at the check below instead of looping for ever. The wait also ends near the bottom,
    // where a full 20 of movement is no longer possible.
    for (int i = 0; i < 200 && contentY() < most - 1; ++i) {
        const double before = contentY();
        wheelAt(view.center(), 8);
        QTest::qWaitFor([&] { scene->settle(); return contentY() > before + 20 || contentY() >= most - 1; }, 1000);
    }
    EXPECT_NEAR(contentY(), most, 1) << "the end is reached";
    // A further turn at the very end must not carry the page past it. The wait lets any overshoot
    // come to rest before the position is read.
    wheelAt(view.center(), 8);
    QTest::qWaitFor([&] { scene->settle(); return !scroller->property("moving").toBool(); }, 1000);
    EXPECT_NEAR(contentY(), most, 1) << "and not passed";
    scene->screenshot(testsupport::shotFolder(), QStringLiteral("account-sheet-scrolled-largest"));
}

} // namespace

TEST_F(TeacherWorkspaceScreen, AStudentIsAddedAndEditedThroughTheProfileEditor) {
    show();
    EXPECT_EQ(text("teacher.workspaceTitle"), "Students & Lessons");
    EXPECT_TRUE(item("teacher.allStudents")->property("expanded").toBool()) << "no lesson days: the list is open";
    EXPECT_EQ(item("teacher.allStudents")->property("title").toString(), "All students · 0");

    // A new student closed without saving leaves the library as it was.
    press("teacher.addStudent");
    EXPECT_EQ(text("teacher.editorTitle"), "Student profile");
    EXPECT_EQ(text("teacher.studentInstrument"), "Guitar");
    typeOver("teacher.studentName", "Grace");
    // Cancelling must drop what was typed, so both the closed sheet and the untouched file are
    // checked.
    press("teacher.cancelStudent");
    EXPECT_FALSE(shows("teacher.studentEditor"));
    EXPECT_TRUE(file().students.empty());

    press("teacher.addStudent");
    typeOver("teacher.studentName", "Ada Lovelace");
    typeOver("teacher.studentEmail", "ada@example.com");
    press("teacher.saveStudent");
    EXPECT_FALSE(shows("teacher.studentEditor"));
    ASSERT_EQ(file().students.size(), 1u);
    const TeacherStudent added = file().students.front();
    EXPECT_EQ(added.name, "Ada Lovelace");
    EXPECT_EQ(added.email, "ada@example.com");
    EXPECT_EQ(added.instrument, "Guitar");
    // The new student is also listed as pending, exactly once, even though an earlier editor was
    // opened and cancelled.
    EXPECT_EQ(file().pendingStudentIDs, std::vector{added.id});
    EXPECT_EQ(item("teacher.allStudents")->property("title").toString(), "All students · 1");

    press("teacher.student." + key(added.id));
    EXPECT_EQ(text("teacher.workspaceTitle"), "Ada Lovelace");
    EXPECT_EQ(text("teacher.studentEmailText"), "ada@example.com");
    press("teacher.editStudent");
    EXPECT_EQ(text("teacher.studentName"), "Ada Lovelace");
    // Text without a valid address is refused on saving. The sheet stays open with the typed
    // value, and the file goes on holding the earlier email.
    typeOver("teacher.studentEmail", "ada at home");
    press("teacher.saveStudent");
    EXPECT_TRUE(shows("teacher.studentEditor")) << "a refused profile keeps the sheet open";
    EXPECT_EQ(text("teacher.editorMessage"), "Check the student's name and email.");
    EXPECT_EQ(file().students.front().email, "ada@example.com");
    shootEveryTheme("student-editor-refused");

    typeOver("teacher.studentEmail", "ada@lovelace.org");
    typeOver("teacher.studentInstrument", "Piano");
    press("teacher.saveStudent");
    EXPECT_FALSE(shows("teacher.studentEditor"));
    ASSERT_EQ(file().students.size(), 1u) << "an edit never adds a second record";
    // The edit has to keep the id, because lessons and schedule entries refer to a student by it.
    EXPECT_EQ(file().students.front().id, added.id);
    EXPECT_EQ(file().students.front().email, "ada@lovelace.org");
    EXPECT_EQ(text("teacher.studentInstrumentText"), "Piano");
    press("teacher.back");
    EXPECT_EQ(text("teacher.workspaceTitle"), "Students & Lessons");
}

TEST_F(TeacherWorkspaceScreen, TheEditorHidesTheMacsScheduleBlockAndSavesTheGoalsWithoutIt) {
    TeacherLedger ledger = withAda();
    // The goals hold a written part and a bracketed schedule block. The editor is expected to show
    // and save the written part alone, so after saving the block is gone from the file's goals.
    ledger.students.front().goals = QStringLiteral("Barre chords\n\n[Tavik lesson schedule]\nTuesdays 4pm\n[/Tavik lesson schedule]");
    show(ledger);
    // The expected text comes from the ledger's own method, so the test ties the editor to that
    // method and not to a second spelling of the rule.
    const QString humanGoals = ledger.students.front().humanGoals();
    press("teacher.student." + key(ada().id));
    press("teacher.editStudent");
    EXPECT_EQ(text("teacher.studentGoals"), humanGoals);
    press("teacher.saveStudent");
    EXPECT_EQ(file().students.front().goals, humanGoals);
}

TEST_F(TeacherWorkspaceScreen, ALessonIsRecordedWithAnInterruptionAndFinished) {
    show(withAda());
    press("teacher.student." + key(ada().id));
    EXPECT_EQ(text("teacher.noLessons"),
              "No saved lessons on this device yet. Refresh to load the wrap-ups saved on your teacher computer.");
    // The counter is read beforehand and compared afterwards, because opening the page may already
    // have stopped the sound.
    const int stops = audio->stops;
    press("teacher.record");
    EXPECT_GT(audio->stops, stops) << "recording a lesson first stops what sounds";
    // Recording starts asynchronously, so the id appears some time after the press. On a timeout
    // the store's own message tells why it did not.
    ASSERT_TRUE(testsupport::waitUntil([&] { return teacher->recordingID().has_value(); }, 30000))
        << teacher->messageText().toStdString();
    scene->settle();
    const QUuid lessonID = *teacher->recordingID();
    EXPECT_EQ(file().lessons.front().state, teacherstate::recording);
    EXPECT_EQ(text("teacher.recordingLabel"), "Recording this lesson…");
    EXPECT_FALSE(shows("teacher.record"));
    EXPECT_FALSE(shows("teacher.resumeRecording"));
    record(2000ms);

    audioSession.postInterruption(platform::AudioSession::InterruptionType::began);
    scene->settle();
    EXPECT_EQ(text("teacher.recordingLabel"), "Recording paused — microphone interrupted");
    EXPECT_EQ(text("teacher.studentMessage"), "Lesson recording paused: microphone unavailable.");
    // The interruption is written to the file at once as a gap without an end. Resuming later
    // fills in the end of this same gap, so the count stays at one.
    ASSERT_TRUE(file().lessons.front().recordingGaps);
    EXPECT_FALSE(file().lessons.front().recordingGaps->front().ended);
    shootEveryTheme("student-recording-paused");

    press("teacher.resumeRecording");
    EXPECT_EQ(text("teacher.recordingLabel"), "Recording this lesson…");
    EXPECT_EQ(text("teacher.studentMessage"), "Recording resumed.");
    EXPECT_TRUE(file().lessons.front().recordingGaps->front().ended);
    record(1000ms);

    // The mode switch is locked while the lesson records.
    press("teacher.back");
    EXPECT_FALSE(item("experience.teacherMode")->isEnabled());
    {
        // Not only the disabled switch: its model refuses the change itself.
        QObject* mode = nullptr;
        // The mode model is reached through its class name among the page's children, since the
        // test has no typed pointer to it.
        for (QObject* o : scene->root()->findChildren<QObject*>())
            if (QByteArray(o->metaObject()->className()) == "TeacherModeModel")
                mode = o;
        ASSERT_NE(mode, nullptr);
        const bool before = TeacherExperience::teacherMode();
        // Writing the property goes straight to the model's setter and past the disabled switch,
        // so the refusal seen here is the model's own.
        mode->setProperty("teacherMode", !before);
        scene->settle();
        EXPECT_EQ(TeacherExperience::teacherMode(), before) << "the mode stays as it is while the lesson records";
    }
    press("teacher.student." + key(ada().id));

    press("teacher.finishLesson");
    EXPECT_FALSE(teacher->recordingID());
    const TeacherLesson finished = file().lessons.front();
    EXPECT_EQ(finished.id, lessonID);
    // Finishing leads to the ready state and clears any message, but the gap stays on record and
    // marks the recording as needing review.
    EXPECT_EQ(finished.state, teacherstate::ready);
    EXPECT_FALSE(finished.message) << "finished to be processed, not left as an interrupted recording";
    EXPECT_EQ(finished.recordingNeedsReview, true);
    EXPECT_EQ(finished.recordingGaps->size(), 1u);
    // The audio is still being stored after the lesson is marked as finished. Reading the file
    // before this wait could find it absent or incomplete.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !teacher->isStoringAudio(lessonID); }, 30000));
    const auto audio = batterlo::SourceAudio::read(disk.audioPath(lessonID));
    ASSERT_FALSE(audio.channels.empty());
    // Samples divided by the rate give seconds. Two seconds before the interruption and one after
    // make about three, and the limit of 2.5 leaves some slack while still failing if either part
    // were lost.
    EXPECT_GT(double(audio.channels[0].size()) / audio.sampleRate, 2.5) << "three seconds of the microphone";
    EXPECT_TRUE(shows("teacher.record"));
    QQuickItem* row = item("teacher.lesson." + key(lessonID));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->property("detail").toString(), "Ready");
    press("teacher.back");
    EXPECT_TRUE(item("experience.teacherMode")->isEnabled());
}

// A lesson recording chosen in the file dialog becomes the student's lesson, its audio the
// very file's bytes.
TEST_F(TeacherWorkspaceScreen, ARecordingChosenInTheFileDialogBecomesALesson) {
    show(withAda());
    press("teacher.student." + key(ada().id));
    // The content is 4096 equal bytes and no real WAV despite the name. The import must therefore
    // take the file over as it is, which the byte comparison at the end confirms.
    const QString path = writeFile(QStringLiteral("Tuesday lesson.wav"), QByteArray(4096, '\x11'));
    press("teacher.importAudio");
    QObject* dialog = scene->root()->findChild<QObject*>(QStringLiteral("teacher.importChooser.dialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->property("visible").toBool(); }));
    EXPECT_EQ(dialog->property("title").toString(), "Import lesson recording");
    typeOver(QStringLiteral("fileDialog.path"), QFileInfo(path).absolutePath());
    QTest::keyClick(&scene->window(), Qt::Key_Return);
    scene->settle();
    press(QStringLiteral("fileDialog.entry.Tuesday lesson.wav"));
    EXPECT_EQ(text("fileDialog.accept"), "Open");
    press(QStringLiteral("fileDialog.accept"));
    EXPECT_FALSE(dialog->property("visible").toBool());
    // The copy runs in the background after the dialog has closed, so the lesson is awaited in the
    // file before it is looked at.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !file().lessons.empty(); }, 30000));
    const TeacherLesson imported = file().lessons.front();
    EXPECT_EQ(imported.student.id, ada().id);
    QFile audio(disk.audioPath(imported.id));
    ASSERT_TRUE(audio.open(QIODevice::ReadOnly));
    EXPECT_EQ(audio.readAll(), QByteArray(4096, '\x11'));
}

TEST_F(TeacherWorkspaceScreen, RecordIsOffWhileATakeOrAnotherStudentsLessonHoldsTheMicrophone) {
    TeacherLedger ledger = withAda();
    ledger.students.push_back(teacherfixtures::student(2, QStringLiteral("Grace Hopper")));
    show(ledger);
    // The recorder's state is set directly and announced with its signal. The page follows the
    // signal, so changing the field alone would not update the button.
    recorder->current = SessionRecorder::State::recording;
    emit recorder->changed();
    press("teacher.student." + key(ada().id));
    EXPECT_FALSE(item("teacher.record")->isEnabled());
    // A take that failed no longer holds the microphone, so recording a lesson becomes possible
    // again.
    recorder->current = SessionRecorder::State::failed;
    emit recorder->changed();
    scene->settle();
    EXPECT_TRUE(item("teacher.record")->isEnabled());

    press("teacher.record");
    ASSERT_TRUE(testsupport::waitUntil([&] { return teacher->recordingID().has_value(); }, 30000));
    press("teacher.back");
    // Only the number matters for the id, so the name given to this student above need not be
    // repeated to find the row.
    press("teacher.student." + key(teacherfixtures::student(2).id));
    EXPECT_FALSE(item("teacher.record")->isEnabled());
    // Importing needs no microphone and stays available, and the button that finishes the lesson
    // is absent from the other student's page.
    EXPECT_TRUE(item("teacher.importAudio")->isEnabled());
    EXPECT_FALSE(shows("teacher.finishLesson"));
}

TEST_F(TeacherWorkspaceScreen, ALessonOpensIsDeletedAndRestored) {
    TeacherLedger ledger = withAda();
    TeacherLesson saved = teacherfixtures::lesson(7);
    saved.student = ada();
    saved.state = teacherstate::saved;
    saved.result = teacherfixtures::result(saved.id);
    TeacherLesson failed = teacherfixtures::lesson(8);
    failed.student = ada();
    failed.state = teacherstate::transcriptionFailed;
    // The saved lesson comes first, so file().lessons.front() is the one that is deleted and
    // restored below.
    ledger.lessons = {saved, failed};
    show(ledger);
    press("teacher.student." + key(ada().id));
    EXPECT_EQ(item("teacher.lesson." + key(saved.id))->property("detail").toString(), "Wrap-up & email draft saved");
    EXPECT_EQ(item("teacher.lesson." + key(failed.id))->property("detail").toString(), "Transcription failed");
    EXPECT_FALSE(shows("teacher.deletedLessons"));
    shootEveryTheme("student-lessons");

    press("teacher.lesson." + key(saved.id));
    EXPECT_TRUE(shows("teacher.lessonDetail"));
    press("teacher.lessonBack");

    press("teacher.deleteLesson." + key(saved.id));
    // Deleting only stamps the lesson with an archive time. The record stays in the library, which
    // is why it can be restored to the same place.
    EXPECT_TRUE(file().lessons.front().archivedAt);
    EXPECT_FALSE(shows("teacher.lesson." + key(saved.id)));
    // The group of deleted lessons exists only while there is something in it: it is absent before
    // the deletion and again after the restore.
    unfold("teacher.deletedLessons");
    press("teacher.restoreLesson." + key(saved.id));
    EXPECT_FALSE(file().lessons.front().archivedAt);
    EXPECT_EQ(file().lessons.front().id, saved.id) << "restored at its place in the library";
    EXPECT_TRUE(shows("teacher.lesson." + key(saved.id)));
    EXPECT_FALSE(shows("teacher.deletedLessons"));
}

TEST_F(TeacherWorkspaceScreen, TheModeSwitchChangesOnlyTheSetting) {
    // The mode is a static setting, so it is put into a known state before the page is built and
    // reads it.
    TeacherExperience::setTeacherMode(false);
    show(withAda());
    EXPECT_EQ(text("teacher.modeCaption"),
              "Turn this on to manage students, record teaching sessions and add materials to lessons.");
    // The library is compared byte for byte across both presses, so even a save with equal content
    // but different formatting would show.
    const QByteArray before = testsupport::readFile(disk.libraryPath()).value_or("missing");
    press("experience.teacherMode");
    EXPECT_TRUE(TeacherExperience::teacherMode());
    EXPECT_EQ(text("teacher.modeCaption"), "Teaching tools are on. Turn this off for My Lesson and a simpler practice "
                                           "view. Your saved students and notes are kept.");
    press("experience.teacherMode");
    EXPECT_FALSE(TeacherExperience::teacherMode());
    EXPECT_EQ(testsupport::readFile(disk.libraryPath()).value_or("missing"), before) << "no teacher data changes";
}

TEST_F(TeacherWorkspaceScreen, UpcomingLessonsShowByDayAndOpenTheStudent) {
    // The clock reads 2026-05-28 16:26:40 in New York.
    TeacherLedger ledger = withAda();
    const auto at = [](int n, const char* start, const char* end) {
        return TeacherScheduleOccurrence{testsupport::uuid(500 + n), ada().id, QString::fromUtf8(start),
                                         QString::fromUtf8(end), QStringLiteral("mac")};
    };
    // The cases cover both edges of today in New York. The third starts at 03:30 UTC, which is
    // 23:30 on the 28th there, so it belongs under that day and no heading for the 29th appears.
    // The fifth has a readable start but no readable end, and is still listed with a note in place
    // of its time.
    ledger.schedule = std::vector{
        at(1, "2026-05-28T14:00:00-04:00", "2026-05-28T14:45:00-04:00"), // began two hours ago: listed
        at(2, "2026-05-27T14:00:00-04:00", "2026-05-27T14:45:00-04:00"), // yesterday: not listed
        // 11:30 PM on the 28th in New York: the merged schedule writes it in the teaching zone.
        at(3, "2026-05-29T03:30:00Z", "2026-05-29T04:15:00Z"),
        at(4, "2026-05-30T10:00:00.5-04:00", "2026-05-30T10:45:00-04:00"), // fractions do not read
        at(5, "2026-05-31T10:00:00-04:00", "soon"),
        at(6, "2026-05-28T00:00:00-04:00", "2026-05-28T00:30:00-04:00"), // at the very start of today: listed
        at(7, "2026-05-27T23:59:59-04:00", "2026-05-28T00:30:00-04:00"), // a second before it: not listed
    };
    ledger.students.push_back(teacherfixtures::student(2, QStringLiteral("Grace Hopper")));
    show(ledger);
    EXPECT_FALSE(item("teacher.allStudents")->property("expanded").toBool()) << "lesson days fold the list away";
    EXPECT_FALSE(shows("teacher.emptySchedule"));
    EXPECT_EQ(text("teacher.day.2026-05-28"), "Thursday, May 28");
    EXPECT_EQ(text("teacher.day.2026-05-31"), "Sunday, May 31");
    EXPECT_FALSE(shows("teacher.day.2026-05-29"));
    EXPECT_FALSE(shows("teacher.day.2026-05-27"));
    EXPECT_FALSE(shows("teacher.day.2026-05-30"));
    EXPECT_TRUE(shows("teacher.scheduled." + key(testsupport::uuid(506))));
    EXPECT_FALSE(shows("teacher.scheduled." + key(testsupport::uuid(507))));
    QQuickItem* first = item("teacher.scheduled." + key(testsupport::uuid(501)));
    ASSERT_NE(first, nullptr);
    // The two times are joined by an en dash, given by its code point so that the comparison does
    // not depend on the source file's encoding.
    EXPECT_EQ(first->property("trailing").toString(), QStringLiteral("2:00 PM") + QChar(0x2013) + "2:45 PM");
    EXPECT_EQ(first->property("detail").toString(), "Guitar");
    // The lesson runs from 11:30 PM to 12:15 AM and so crosses midnight. It stays under the day on
    // which it begins.
    EXPECT_EQ(item("teacher.scheduled." + key(testsupport::uuid(503)))->property("trailing").toString(),
              QStringLiteral("11:30 PM") + QChar(0x2013) + "12:15 AM");
    EXPECT_EQ(item("teacher.scheduled." + key(testsupport::uuid(505)))->property("trailing").toString(),
              "Time needs review");
    // The bar ends 6 points under the taller of Done and the title, whether the title has a
    // line of its own (here) or sits centred between the actions (as wide as the students panel
    // under an 820-wide shell): no empty band under it at any size.
    const auto expectTheBarHugsItsTitle = [&] {
        QQuickItem* title = item("teacher.workspaceTitle");
        QQuickItem* done = item("teacher.done");
        ASSERT_TRUE(title && done);
        QQuickItem* bar = title->parentItem();
        const QRectF doneInBar = done->mapRectToItem(bar, QRectF(0, 0, done->width(), done->height()));
        // The height of the drawn text is used and not that of the title item, which may be
        // larger. The lower of the two edges, Done or title, is what the bar has to clear by 6.
        const double drawn = std::max(doneInBar.bottom(), title->y() + title->property("contentHeight").toReal());
        EXPECT_NEAR(bar->height() - drawn, 6, 0.5)
            << "a bar " << bar->height() << " high over content ending at " << drawn << " ("
            << (bar->property("centred").toBool() ? "title centred" : "title on its own line") << ")";
    };
    shootEveryTheme("workspace-home", expectTheBarHugsItsTitle);
    scene->window().resize(820, 1400);
    // The wide layout is checked on the same page, so the bar must also adapt when the width
    // changes after loading.
    scene->root()->setWidth(820);
    scene->settle();
    shootEveryTheme("workspace-home-wide", expectTheBarHugsItsTitle);

    press("teacher.scheduled." + key(testsupport::uuid(503)));
    EXPECT_EQ(text("teacher.workspaceTitle"), "Ada Lovelace");
}

// Days run by the date their start text carries, rows under a day by start; an occurrence of
// a student the library does not hold has no row and hides none after it.
TEST_F(TeacherWorkspaceScreen, UpcomingDaysRunByTheirDateTextAndRowsByStart) {
    // The clock reads 2026-05-28 16:26:40 in New York.
    TeacherLedger ledger = withAda();
    const TeacherStudent grace = teacherfixtures::student(2, QStringLiteral("Grace Hopper"));
    ledger.students.push_back(grace);
    // An id that matches no student in the ledger, as when the schedule knows of someone the
    // library does not hold.
    const QUuid nobody = testsupport::uuid(99);
    const auto at = [](int n, const QUuid& student, const char* start, const char* end) {
        return TeacherScheduleOccurrence{testsupport::uuid(600 + n), student, QString::fromUtf8(start),
                                         QString::fromUtf8(end), QStringLiteral("mac")};
    };
    // The entries are out of order both by day (the 3rd, then the 2nd, then the 1st) and within
    // the 3rd (10:00 before 9:00), so the order on the page cannot come from the order in the
    // file.
    ledger.schedule = std::vector{
        at(1, grace.id, "2026-06-03T10:00:00-04:00", "2026-06-03T10:45:00-04:00"),
        at(2, ada().id, "2026-06-03T09:00:00-04:00", "2026-06-03T09:45:00-04:00"),
        at(3, ada().id, "2026-06-02T10:00:00-04:00", "2026-06-02T10:45:00-04:00"),
        at(4, grace.id, "2026-06-01T22:00:00-04:00", "2026-06-01T22:45:00-04:00"),
        at(5, nobody, "2026-06-04T08:00:00-04:00", "2026-06-04T08:45:00-04:00"),
        at(6, ada().id, "2026-06-04T09:00:00-04:00", "2026-06-04T09:45:00-04:00"),
        at(7, nobody, "2026-06-05T09:00:00-04:00", "2026-06-05T09:45:00-04:00"),
    };
    show(ledger);
    // Gives the vertical place in the scene, so headings and rows with different parents can be
    // compared. A missing item is reported and counts as 0.
    const auto top = [&](const QString& name) {
        QQuickItem* found = item(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found ? found->mapToScene(QPointF()).y() : 0.0;
    };
    // The 5th has a single occurrence, whose student is unknown. Its heading is still expected,
    // although no row appears under it.
    const QStringList days{"2026-06-01", "2026-06-02", "2026-06-03", "2026-06-04", "2026-06-05"};
    const QStringList headings{"Monday, June 1", "Tuesday, June 2", "Wednesday, June 3", "Thursday, June 4",
                               "Friday, June 5"};
    for (int i = 0; i < days.size(); ++i) {
        EXPECT_EQ(text("teacher.day." + days[i]), headings[i]);
        // Comparing each heading with the one before it is enough to prove the order of the whole
        // list.
        if (i > 0)
            EXPECT_LT(top("teacher.day." + days[i - 1]), top("teacher.day." + days[i])) << days[i].toStdString();
    }
    const auto row = [](int n) { return "teacher.scheduled." + key(testsupport::uuid(600 + n)); };
    EXPECT_LT(top(row(2)), top(row(1))) << "9:00 before 10:00 on the 3rd";
    EXPECT_LT(top("teacher.day.2026-06-03"), top(row(2)));
    EXPECT_LT(top(row(1)), top("teacher.day.2026-06-04"));
    EXPECT_FALSE(shows(row(5)));
    EXPECT_TRUE(shows(row(6))) << "the row after one without its student";
    EXPECT_FALSE(shows(row(7)));
    EXPECT_EQ(item(row(4))->property("trailing").toString(), QStringLiteral("10:00 PM") + QChar(0x2013) + "10:45 PM");
}

TEST_F(TeacherWorkspaceScreen, WithoutLessonDaysTheScheduleSectionSaysWhereToAddThem) {
    show(withAda());
    EXPECT_EQ(text("teacher.emptySchedule"), "Add lesson times in Schedule & Calendar. No computer is needed.");
    // A day that does not read as a date is shown as its own text instead of an empty heading.
    EXPECT_EQ(TeacherWorkspaceModel::scheduleHeading(QStringLiteral("someday"), QTimeZone::utc()), "someday");
    press("teacher.schedule");
    EXPECT_TRUE(shows("teacher.schedule.done")) << "the schedule sheet is up";
    press("teacher.schedule.done");
    EXPECT_FALSE(shows("teacher.schedule.done"));
    unfold("teacher.connection");
    typeOver("teacher.teacherName", "Ms Lee");
    // The name reaches the settings as it is typed, without a button to save it.
    EXPECT_EQ(settings->text(QStringLiteral("teacher.displayName")), "Ms Lee");
}

TEST_F(TeacherWorkspaceScreen, APairingFileChosenInTheFileChooserPairsTheComputer) {
    show(withAda());
    EXPECT_EQ(item("teacher.connection")->property("title").toString(), "Local computer connection (optional)");
    EXPECT_EQ(text("teacher.syncMessage"), "Your students and schedule are saved on this device.");
    EXPECT_EQ(accessibleName("teacher.syncRoster"), "Refresh students and schedule");

    const TeacherPairing record{1, QStringLiteral("https://studio.local:8443"), QString(40, QLatin1Char('t')), kPin};
    choosePairingFile(writeFile(QStringLiteral("pairing.json"), common::json::writeBytes(record.toJson())));
    // The title changes once the pairing has gone through in the background, so the page is
    // settled again at each try. A timeout prints the status line, which carries the reason.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scene->settle();
        return item("teacher.connection")->property("title").toString() == "Paired computer (optional)";
    })) << text("teacher.status").toStdString();
    EXPECT_TRUE(teacher->paired());
    EXPECT_EQ(text("teacher.status"), "Paired with your local teacher computer. No cloud processing.");
    EXPECT_EQ(text("teacher.emptySchedule"),
              "No lesson dates are linked yet. Your students and saved lesson notes remain available below.");
    ASSERT_EQ(keychain.items.size(), 1u);
    // Parsing the stored bytes and comparing records checks the content without depending on the
    // order of the JSON fields.
    EXPECT_EQ(TeacherPairing::fromJson(common::json::parse(keychain.items.begin()->second)), record);
    shootEveryTheme("workspace-paired");

    press("teacher.syncRoster");
    ASSERT_FALSE(work->forced.empty());
    EXPECT_TRUE(work->forced.back()) << "the refresh button asks for a sync that runs to its end";
}

// The page's refresh beats on the app's clock: a queued lesson is taken up again once 30 s have
// passed, not a moment before, and the beat stops with the page hidden.
TEST_F(TeacherWorkspaceScreen, AQueuedLessonResumesEveryThirtySecondsWhileThePageIsShown) {
    TeacherLedger ledger = withAda();
    TeacherLesson queued = teacherfixtures::lesson(3);
    queued.state = teacherstate::queued;
    ledger.lessons = {queued};
    show(ledger);
    // Opening the page may already have handed over the queued lesson and synced the roster, so
    // both lists are emptied to count from here.
    work->processed.clear();
    work->forced.clear();
    // The app's clock is simulated, so half a minute passes at once. Settling afterwards lets the
    // timer's work run before anything is counted.
    const auto wait = [&](std::chrono::milliseconds d) {
        clock.advance(d);
        settleAll();
    };

    wait(29900ms);
    EXPECT_TRUE(work->processed.empty()) << "resumed before 30 s";
    EXPECT_TRUE(work->forced.empty());
    // 29900 ms plus 100 ms is exactly 30 s, so the beat has to fall on the boundary and not one
    // tick after it.
    wait(100ms);
    EXPECT_EQ(work->processed, std::vector<QUuid>{queued.id});
    EXPECT_EQ(work->forced, std::vector<bool>{false}) << "the periodic roster sync does not force";
    wait(30s);
    EXPECT_EQ(work->processed.size(), 2u);

    scene->root()->setVisible(false);
    settleAll();
    // Ninety seconds would be three beats on a shown page. None may happen while it is hidden.
    wait(90s);
    EXPECT_EQ(work->processed.size(), 2u) << "a hidden page still refreshes";
    scene->root()->setVisible(true);
    settleAll();
    // Beats missed while hidden are not made up: showing the page resumes nothing at once, and the
    // next beat comes 30 s later, bringing the count from two to three.
    wait(29900ms);
    EXPECT_EQ(work->processed.size(), 2u);
    wait(100ms);
    EXPECT_EQ(work->processed.size(), 3u);
}

TEST_F(TeacherWorkspaceScreen, AFileThatIsNoValidRecordSaysWhyAndKeepsTheEarlierPairing) {
    const TeacherPairing kept{1, QStringLiteral("https://127.0.0.1:8443"), QString(40, QLatin1Char('t')), kPin};
    // The pairing is saved before the page opens, because openPage waits for the store to load
    // whatever the keychain holds.
    testsupport::await(TeacherClient::savePairing(kept));
    show(withAda());
    // Differs from the accepted record in its host alone, so the refusal can only be due to the
    // host.
    TeacherPairing publicHost = kept;
    publicHost.endpoint = QStringLiteral("https://example.com");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // The messages show how far each file gets. The 8192 spaces are not JSON either, yet they get
    // a different message from the damaged file, so size is checked before parsing. Cutting nine
    // bytes breaks the JSON itself, while the last case is sound JSON with none of a pairing's
    // fields.
    for (const Case& c : {Case{"public host", common::json::writeBytes(publicHost.toJson()),
                               QStringLiteral("Invalid local computer pairing file.")},
                          Case{"too large", QByteArray(8192, ' '), QStringLiteral("Invalid pairing file.")},
                          Case{"damaged", common::json::writeBytes(kept.toJson()).chopped(9),
                               QStringLiteral("This file is not a pairing file.")},
                          Case{"another file", QByteArray("{\"tracks\": [1, 2]}"),
                               QStringLiteral("This file is not a pairing file.")}}) {
        SCOPED_TRACE(c.name);
        choosePairingFile(writeFile(QStringLiteral("bad.json"), c.bytes));
        // The line is checked for presence before its text is read, since it may not exist yet
        // while the file is being looked at.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            scene->settle();
            return shows("teacher.status") && text("teacher.status") == c.message;
        })) << text("teacher.status").toStdString();
        ASSERT_EQ(keychain.items.size(), 1u);
        // A refused file must leave the stored record intact and the page still showing the
        // computer as paired.
        EXPECT_EQ(TeacherPairing::fromJson(common::json::parse(keychain.items.begin()->second)), kept);
        EXPECT_EQ(item("teacher.connection")->property("title").toString(), "Paired computer (optional)");
    }
}

TEST_F(TeacherWorkspaceScreen, AFileThatWouldReplaceAWorkingPairingAsksFirst) {
    const TeacherPairing kept{1, QStringLiteral("https://127.0.0.1:8443"), QString(40, QLatin1Char('t')), kPin};
    testsupport::await(TeacherClient::savePairing(kept));
    show(withAda());
    // The new record differs in both address and certificate, and the question has to show both,
    // so the teacher can compare them with the computer's before agreeing.
    TeacherPairing other = kept;
    other.endpoint = QStringLiteral("https://100.64.0.9:8443");
    other.certificateSHA256 = QString(64, QLatin1Char('b'));
    const QString file = writeFile(QStringLiteral("other.json"), common::json::writeBytes(other.toJson()));
    // Reads the keychain anew at each call, so the same check serves before the question, after
    // Cancel and after Connect.
    const auto stored = [&] { return TeacherPairing::fromJson(common::json::parse(keychain.items.begin()->second)); };

    choosePairingFile(file);
    ASSERT_TRUE(shows("teacher.pairingConfirm"));
    EXPECT_EQ(text("teacher.pairingConfirm.text"),
              "https://100.64.0.9:8443\nCertificate " + other.certificateSHA256
                  + "\nThis replaces the teacher computer this device is connected to now.");
    EXPECT_EQ(stored(), kept) << "nothing is replaced before the answer";
    press("teacher.pairingConfirm.cancel");
    EXPECT_FALSE(shows("teacher.pairingConfirm"));
    EXPECT_EQ(stored(), kept);

    // Cancelling has discarded the choice, so the file must be chosen again before the question
    // returns.
    choosePairingFile(file);
    press("teacher.pairingConfirm.connect");
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scene->settle();
        return stored() == other;
    }));
    EXPECT_FALSE(shows("teacher.pairingConfirm"));
    EXPECT_EQ(text("teacher.status"), "Paired with your local teacher computer. No cloud processing.");
}

TEST_F(TeacherWorkspaceScreen, AStatusLineStaysWithItsPageAndTakenOverSenderValuesShowAtOnce) {
    show(withAda());
    teacher->report(QStringLiteral("The folder could not be opened."));
    settleAll();
    ASSERT_EQ(text("teacher.status"), "The folder could not be opened.");
    press("teacher.student." + key(ada().id));
    EXPECT_FALSE(shows("teacher.status")) << "another page: the earlier line is gone";
    // The report arrives while the student page is showing and must not follow the teacher back to
    // the first page. Both directions are thus covered.
    teacher->report(QStringLiteral("Added to lesson: C major scale"));
    settleAll();
    press("teacher.back");
    EXPECT_FALSE(shows("teacher.status"));

    // A roster sync takes the name and sender over from the computer's preferences.
    unfold("teacher.connection");
    // The values are written behind the page's back, as a sync would do it. The fields pick them
    // up on the signal below, without being reopened.
    settings->setText(QStringLiteral("teacher.displayName"), QStringLiteral("Ms Rivera"));
    settings->setText(QStringLiteral("teacher.preferredSender"), QStringLiteral("rivera@studio.example"));
    emit teacher->syncStateChanged();
    settleAll();
    EXPECT_EQ(item("teacher.teacherName")->property("text").toString(), "Ms Rivera");
    EXPECT_EQ(item("teacher.preferredSender")->property("text").toString(), "rivera@studio.example");
}

TEST_F(TeacherWorkspaceScreen, ADamagedLibraryOffersReopenThePreviousSaveAndWhereTheFileIs) {
    TeacherLedger earlier = withAda();
    earlier.scheduleTimeZone = QStringLiteral("America/New_York");
    disk.save(earlier);
    TeacherLedger later = earlier;
    later.students.push_back(teacherfixtures::student(2, QStringLiteral("Ben Webster")));
    // The second save turns the first one into the previous save, which is what the restore button
    // goes back to. Ben, added in between, is therefore missing after the restore.
    disk.save(later);
    const QByteArray damaged = "{\"version\": 1, \"students\": [";
    {
        // The inner block closes the file, and with that flushes it, before the store opens the
        // library.
        QFile library(disk.libraryPath());
        ASSERT_TRUE(library.open(QIODevice::WriteOnly | QIODevice::Truncate));
        library.write(damaged);
    }
    // The page is opened without show, which would first save a sound ledger over the damaged
    // file.
    openPage();
    ASSERT_TRUE(shows("teacher.libraryDamaged"));
    EXPECT_TRUE(text("teacher.status").startsWith("Teacher library could not be opened. Existing files are unchanged. "));
    EXPECT_EQ(text("teacher.libraryDamaged.location"), "Library file: " + disk.libraryPath());
    EXPECT_FALSE(shows("teacher.syncMessage")) << "nothing claims the roster is saved";

    // Reopening a file that still does not read changes nothing on disk.
    press("teacher.libraryDamaged.reopen");
    EXPECT_TRUE(shows("teacher.libraryDamaged"));
    EXPECT_EQ(testsupport::readFile(disk.libraryPath()), damaged);

    press("teacher.libraryDamaged.restore");
    EXPECT_FALSE(shows("teacher.libraryDamaged"));
    EXPECT_EQ(file(), earlier) << "the save before the last one";
    EXPECT_EQ(teacher->ledger(), earlier);
    EXPECT_TRUE(text("teacher.status").startsWith("Previous save restored. The damaged library was kept as "));
    QDir folder(disk.root());
    // The damaged copy has a varying part in its name, so it is found by pattern. Exactly one
    // match also proves that the failed reopen before made no copy.
    const QStringList kept = folder.entryList({QStringLiteral("Teacher-library.damaged-*.json")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(testsupport::readFile(folder.filePath(kept.front())), damaged) << "the damaged file is kept as it was";
    // A successful save shows that the store has left the state in which it holds back from
    // writing to a library it could not read.
    EXPECT_TRUE(teacher->saveStudent(teacherfixtures::student(3, QStringLiteral("Cleo Laine")))) << "writable again";
}

TEST_F(TeacherWorkspaceScreen, AReopenedLibraryThatNowReadsIsWritable) {
    disk.save(withAda());
    {
        QFile library(disk.libraryPath());
        ASSERT_TRUE(library.open(QIODevice::WriteOnly | QIODevice::Truncate));
        library.write("not json");
    }
    openPage();
    ASSERT_TRUE(shows("teacher.libraryDamaged"));
    EXPECT_FALSE(shows("teacher.libraryDamaged.restore")) << "one save only: no earlier one to go back to";
    // The store does not notice this by itself: the damaged notice stays until the teacher presses
    // Reopen.
    disk.save(withAda()); // put right outside the app
    press("teacher.libraryDamaged.reopen");
    EXPECT_FALSE(shows("teacher.libraryDamaged"));
    EXPECT_EQ(text("teacher.status"), "Teacher library reopened.");
    EXPECT_EQ(teacher->ledger().students, withAda().students);
    EXPECT_TRUE(shows("teacher.syncMessage"));
}

TEST_F(TeacherWorkspaceScreen, DoneBelongsToTheHost) {
    show();
    // The signal is declared in QML and has no C++ member to point to, so it is named through the
    // string form of SIGNAL. The page merely announces Done, and closing is up to whoever hosts
    // it.
    QSignalSpy done(scene->root(), SIGNAL(done()));
    press("teacher.done");
    EXPECT_EQ(done.size(), 1);
}

TEST_F(TeacherWorkspaceScreen, EveryControlIsReachedByTabWithItsRing) {
    show(withAda());
    // The cycle gives the names of the controls that Tab reaches. Entries marked "no ring" got
    // focus without showing it, so the filtered list must be empty.
    const QStringList home = testsupport::tabCycle(*scene);
    for (const char* name : {"teacher.done", "teacher.schedule", "teacher.account", "teacher.macSetup",
                             "teacher.syncRoster", "teacher.addStudent", "teacher.guide", "experience.teacherMode"})
        EXPECT_TRUE(home.contains(QString::fromUtf8(name))) << name << " in " << home.join(", ").toStdString();
    EXPECT_TRUE(home.filter(QStringLiteral("no ring")).isEmpty()) << home.join(", ").toStdString();

    // The connection group: its header, and once open every control inside it.
    QQuickItem* header = scene->tryFind(QStringLiteral("disclosureHeader"), item("teacher.connection"));
    ASSERT_NE(header, nullptr);
    bool headerReached = false;
    // Focus starts from the window's content item so that the search does not depend on where the
    // earlier cycle ended.
    scene->window().contentItem()->forceActiveFocus();
    // Tabbing goes round for ever, so 80 steps bound the search.
    for (int i = 0; i < 80 && !headerReached; ++i) {
        QTest::keyClick(&scene->window(), Qt::Key_Tab);
        scene->settle();
        // Focus may rest on a part inside the header, so the parents of the focused item are
        // followed upwards until the header is met or the tree ends.
        for (QQuickItem* at = scene->window().activeFocusItem(); at && !headerReached; at = at->parentItem())
            headerReached = at == header;
    }
    EXPECT_TRUE(headerReached) << "the connection group's header";
    unfold("teacher.connection");
    // The controls inside a folded group cannot be reached by Tab, which is why a second cycle is
    // taken once it is open.
    const QStringList connection = testsupport::tabCycle(*scene);
    for (const char* name : {"teacher.teacherName", "teacher.preferredSender", "teacher.pair"})
        EXPECT_TRUE(connection.contains(QString::fromUtf8(name))) << name << " in " << connection.join(", ").toStdString();
    EXPECT_TRUE(connection.filter(QStringLiteral("no ring")).isEmpty()) << connection.join(", ").toStdString();

    press("teacher.student." + key(ada().id));
    const QStringList student = testsupport::tabCycle(*scene);
    for (const char* name : {"teacher.back", "teacher.editStudent", "teacher.record", "teacher.importAudio",
                             "teacher.syncHistory"})
        EXPECT_TRUE(student.contains(QString::fromUtf8(name))) << name << " in " << student.join(", ").toStdString();
    EXPECT_TRUE(student.filter(QStringLiteral("no ring")).isEmpty()) << student.join(", ").toStdString();
}

// "Local AI setup" starts the setup companion that is built beside the app; a copy without it
// says what is missing and starts nothing.
TEST_F(TeacherWorkspaceScreen, LocalAISetupStartsTheCompanionBesideTheApp) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Points the model at an empty folder instead of the one beside the test binary, where a real
    // companion might have been built.
    TeacherWorkspaceModel::setupFolderOverride = folder.path();
    show(withAda());
    press("teacher.macSetup");
    EXPECT_EQ(text("teacher.status"),
              "This copy is missing Local AI setup. Build or install the complete Veltrane, with veltrane-teacher-setup beside the app.");

    // A script in the companion's place that leaves a mark where it was started.
    const QString marker = folder.path() + QStringLiteral("/started");
    QFile companion(folder.path() + QStringLiteral("/veltrane-teacher-setup"));
    ASSERT_TRUE(companion.open(QIODevice::WriteOnly));
    // The script writes its working directory to a relative path. The mark can therefore appear in
    // the expected folder only if the companion was also started there.
    companion.write("#!/bin/sh\npwd > started\n");
    companion.close();
    press("teacher.macSetup");
    EXPECT_FALSE(QFile::exists(marker)) << "a file that is not executable is not started";
    // The content is the same as before and only the permission changes, so the two presses differ
    // in nothing but whether the file may be executed.
    companion.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    press("teacher.macSetup");
    // The shell creates the file before pwd writes to it, so existence alone could be seen too
    // early. Waiting for a size above zero ensures there is a path to read.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(marker) && QFileInfo(marker).size() > 0; }, 30000))
        << "the companion was started";
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // Temporary folders can lie behind a symbolic link, and pwd may print the other spelling.
    // Canonical paths make both sides comparable.
    EXPECT_EQ(QDir(QString::fromUtf8(started.readAll()).trimmed()).canonicalPath(), QDir(folder.path()).canonicalPath())
        << "in its own folder";
    // The override is static and would otherwise point later tests at a folder that has been
    // deleted.
    TeacherWorkspaceModel::setupFolderOverride.clear();
}
