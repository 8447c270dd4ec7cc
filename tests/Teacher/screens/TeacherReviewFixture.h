#pragma once

// A teacher screen on a real session and a teacher library of its own in a temporary folder,
// driven by objectName: finding shown items anywhere in the window (sheets included),
// clicking, typing, the library file as it is on disk after each step, and the screenshots
// in every theme and text size (support/ScreenTest.h).

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "Teacher/TeacherFixtures.h"

#include "Common/UuidText.h"
#include "Veltrane/Platform/DesktopMail.h"
#include "Veltrane/Teacher/TeacherDisk.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QSettings>
#include <QTest>
#include <QWindow>

namespace teacherreview {

// Lesson work that only counts what the store asks of it.
class CountingWork : public TeacherLessonWork {
public:
    void processLesson(TeacherStore&, const QUuid& id) override { processed.push_back(id); }
    void regenerateLesson(TeacherStore&, const QUuid& id, bool resuming) override {
        regenerated.push_back({id, resuming});
    }
    std::vector<QUuid> processed;
    std::vector<std::pair<QUuid, bool>> regenerated;
};

// A mail composer that keeps what it was handed.
class KeptMail : public platform::mail::Composer {
public:
    bool canSendMail() const override { return available; }
    bool compose(const platform::mail::Message& message) override {
        messages.push_back(message);
        return true;
    }
    bool available = true;
    std::vector<platform::mail::Message> messages;
};

class TeacherReviewTest : public testsupport::ScreenTest<sessiontest::SessionTest> {
protected:
    TeacherReviewTest()
        : settings(std::make_shared<TeacherMemorySettings>()),
          previousDataDir(qEnvironmentVariableIsSet("VELTRANE_DATA_DIR") ? std::optional(qgetenv("VELTRANE_DATA_DIR"))
                                                                          : std::nullopt) {
        // The app's shared teacher store, should anything reach it, lives in a folder of the test's.
        qputenv("VELTRANE_DATA_DIR", dataDir().path().toUtf8());
        QSettings().setValue(QStringLiteral("practice.teacherEnabled"), true);
        TeacherEnvironment::install(
            {QTimeZone("America/New_York"), QLocale(QLocale::English, QLocale::UnitedStates), settings});
        platform::mail::installComposer(&mail);
    }
    ~TeacherReviewTest() override {
        scene.reset();
        TeacherStore::install(nullptr);
        teacher.reset();
        appLibrary.reset();
        platform::mail::installComposer(nullptr);
        TeacherEnvironment::restoreSystem();
        QSettings().remove(QStringLiteral("practice.teacherEnabled"));
        // The tests that follow see the data folder they had before this one.
        if (previousDataDir)
            qputenv("VELTRANE_DATA_DIR", *previousDataDir);
        else
            qunsetenv("VELTRANE_DATA_DIR");
    }
    void SetUp() override {
        // The process's first active window takes pending lessons up again (as the app does on
        // coming to the front): let that happen before the library opens, so no test's own
        // presses meet a resume the test that ran before it would have absorbed.
        if (qGuiApp->applicationState() != Qt::ApplicationActive) {
            QWindow front;
            front.resize(10, 10);
            front.show();
            front.requestActivate();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&front));
        }
        // A screen reads the shared store until its `store` is bound: as in the app, that is the
        // library the test opens (openLibrary), and until then an empty one of the test's own,
        // never the user's library or another test's.
        QDir().mkpath(tmp.path() + QStringLiteral("/AppTeacher"));
        appLibrary = std::make_unique<TeacherStore>(TeacherDisk(tmp.path() + QStringLiteral("/AppTeacher")),
                                                    std::make_shared<CountingWork>());
        TeacherStore::install(appLibrary.get());
        start();
    }

    static QTemporaryDir& dataDir() {
        static QTemporaryDir dir;
        return dir;
    }
    QString teacherRoot() const { return tmp.path() + QStringLiteral("/Teacher/VeltraneTeacher"); }

    // Writes the library and opens a store on it.
    void openLibrary(const TeacherLedger& ledger) {
        TeacherStore::install(appLibrary.get());
        teacher.reset();
        QDir().mkpath(teacherRoot());
        TeacherDisk(teacherRoot()).save(ledger);
        work = std::make_shared<CountingWork>();
        teacher = std::make_unique<TeacherStore>(TeacherDisk(teacherRoot()), work);
        TeacherStore::install(teacher.get());
    }
    // The library file as it is now on disk.
    TeacherLedger onDisk() const { return TeacherDisk(teacherRoot()).read(); }
    const TeacherLesson& lessonOnDisk(const QUuid& id) {
        stored = onDisk();
        for (const TeacherLesson& l : stored.lessons)
            if (l.id == id)
                return l;
        ADD_FAILURE() << "no lesson " << id.toString().toStdString();
        return stored.lessons.front();
    }

    // `body` is one QML object (imports added) with `session` and `store` properties.
    void show(const QString& body, QSize size = QSize(640, 1000)) {
        showQml(QStringLiteral("import QtQuick\nimport QtQuick.Layouts\nimport Veltrane.Style\nimport Veltrane.TeacherScreens\n") + body,
                size);
        ASSERT_NE(scene->root(), nullptr);
        scene->root()->setProperty("store", QVariant::fromValue<QObject*>(teacher.get()));
        scene->settle();
    }
    // The shown item, or null (no failure: tests ask whether it shows).
    QQuickItem* item(const QString& name) const { return tryItem(name); }
    bool shows(const QString& name) const { return item(name) != nullptr; }
    // The shown item; fails the test when there is none.
    QQuickItem* must(const QString& name) const { return ScreenTest::item(name); }
    QString accessible(const QString& name, const char* property = "name") const {
        QQuickItem* found = must(name);
        return found ? testsupport::accessibleText(found, name, property) : QString();
    }
    // Every visible text under the item, joined by line feeds.
    QString allText(const QString& name) const {
        QStringList out;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (!at->isVisible())
                return;
            if (at->inherits("QQuickText") || at->inherits("QQuickTextEdit"))
                if (const QString t = at->property("text").toString(); !t.isEmpty())
                    out << t;
            for (QQuickItem* child : at->childItems())
                walk(child);
        };
        if (QQuickItem* found = must(name))
            walk(found);
        return out.join(QLatin1Char('\n'));
    }
    void tap(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    // Select all and type over it, as a user replaces a field's text.
    void replace(const QString& name, const QString& words) {
        tap(name);
        QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
        if (words.isEmpty())
            QTest::keyClick(&scene->window(), Qt::Key_Backspace);
        for (const QChar c : words) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(&scene->window(), Qt::Key_Return);
            else
                QTest::sendKeyEvent(QTest::Click, &scene->window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        scene->settle();
    }
    // Waits (generously) until the condition holds, letting the scene run.
    bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor([&] {
            scene->settle();
            return condition();
        }, 30000);
    }
    void screenshots(const QString& name) { shootEveryTheme(name); }
    static QString idText(const QUuid& id) { return common::uuids::upper(id); }

    std::shared_ptr<TeacherMemorySettings> settings;
    const std::optional<QByteArray> previousDataDir;
    KeptMail mail;
    std::shared_ptr<CountingWork> work;
    std::unique_ptr<TeacherStore> teacher;
    std::unique_ptr<TeacherStore> appLibrary;
    TeacherLedger stored;
};

} // namespace teacherreview
