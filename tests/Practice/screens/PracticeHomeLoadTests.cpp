// What a warm practice home page reads before it first shows, on an engine of its own that
// notes every QML file it loads: the part below the quick tools loads just after the page's
// first frame; the sheets, the library's pages and the practice list only when first opened,
// and each then works as a student uses it.

#include "support/QmlFilesLoaded.h"
#include "PracticeScreenFixture.h"

#include "Veltrane/Practice/ZavePracticeIdea.h"

#include <QMutex>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlComponent>
#include <QSet>

namespace {

using namespace practicescreens;

using FilesRead = testsupport::QmlFilesLoaded;

// The files of the parts the first screen never shows.
const QStringList laterFiles = {
    QStringLiteral("ZavePracticeLibraryPresenter.qml"), QStringLiteral("ZavePracticeLibraryView.qml"),
    QStringLiteral("ZavePracticeIdeaPreview.qml"),      QStringLiteral("ZaveStartingRoutineView.qml"),
    QStringLiteral("ZaveSavedRoutineView.qml"),         QStringLiteral("ZavePracticeGuideContent.qml"),
    QStringLiteral("ZavePracticeListContent.qml"),      QStringLiteral("PracticeLessonSheet.qml"),
    QStringLiteral("PracticeSheet.qml"),                QStringLiteral("PracticeBarButton.qml"),
    QStringLiteral("PracticeField.qml"),                QStringLiteral("ZaveTextArea.qml"),
    QStringLiteral("ZaveModalTransport.qml"),           QStringLiteral("ZaveStepper.qml"),
    QStringLiteral("ServiceNotice.qml"),
    QStringLiteral("ZaveLibraryCard.qml"),              QStringLiteral("ZaveLibraryLabel.qml"),
};

// The files of the part below the quick tools.
const QStringList lowerFiles = {QStringLiteral("PracticeHomeLower.qml"), QStringLiteral("ZaveShortcutButton.qml"),
                                QStringLiteral("ZaveDisclosurePanel.qml"), QStringLiteral("ZaveDisclosureStyle.qml")};

class PracticeHomeLoads : public PracticeScreen {
protected:
    // The home page on a fresh engine, as the app makes it on a warm start, in a window not
    // yet shown.
    void makeFreshHome(QSize size) {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addUrlInterceptor(&files);
        watch.watch(engine);
        QQmlComponent component(&engine);
        // The host hands over the lesson page, as the app hands over the student's lesson screen.
        component.setData("import QtQuick\nimport Veltrane.PracticeScreens\nZavePracticeHomeView {\n"
                          "    myLesson: Component { Item { objectName: \"hostsLessonPage\"; property string pageTitle: \"My Lesson\" } }\n"
                          "}",
                          QUrl(QStringLiteral("file:///home.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        page.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_NE(page, nullptr);
        page->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        window.resize(size);
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(size));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        window.grabWindow();
        QCoreApplication::processEvents();
    }
    QQuickItem* shown(const QString& name) const { return testsupport::findShown(window.contentItem(), name); }
    void tap(const QString& name) {
        QQuickItem* target = shown(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        testsupport::scrollIntoView(target);
        settle();
        testsupport::click(window, target);
        settle();
    }
    QStringList loadedOf(const QStringList& wanted) const {
        const QSet<QString> read = files.names();
        QStringList loaded;
        for (const QString& name : wanted)
            if (read.contains(name))
                loaded.append(name);
        return loaded;
    }

    testsupport::QmlWarningWatch watch;
    FilesRead files;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> page;

    void TearDown() override {
        page.reset();
        window.close();
    }
};

TEST_F(PracticeHomeLoads, NothingTheFirstScreenLacksLoadsUntilItIsOpened) {
    load();
    makeFreshHome(QSize(430, 1400));
    ASSERT_TRUE(files.names().contains(QStringLiteral("PracticePlainButton.qml"))) << "the quick tools are made";
    EXPECT_EQ(loadedOf(lowerFiles), QStringList()) << "nothing below the quick tools before the first frame";
    window.show();
    settle();
    ASSERT_NE(shown(QStringLiteral("practice.tool.tune")), nullptr);
    EXPECT_EQ(loadedOf(lowerFiles), lowerFiles);
    EXPECT_EQ(loadedOf(laterFiles), QStringList());

    // The lesson sheet, with the page its host hands over.
    tap(QStringLiteral("teacher.home"));
    EXPECT_EQ(loadedOf({QStringLiteral("PracticeLessonSheet.qml"), QStringLiteral("PracticeSheet.qml")}),
              (QStringList{"PracticeLessonSheet.qml", "PracticeSheet.qml"}));
    ASSERT_NE(shown(QStringLiteral("practice.lesson")), nullptr);
    EXPECT_NE(shown(QStringLiteral("hostsLessonPage")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("sheetTitle"))->property("text").toString(), QStringLiteral("My Lesson"));
    tap(QStringLiteral("practice.lesson.done"));
    EXPECT_EQ(shown(QStringLiteral("practice.lesson")), nullptr);
    EXPECT_EQ(loadedOf({QStringLiteral("ZavePracticeLibraryPresenter.qml"), QStringLiteral("ZavePracticeListContent.qml")}),
              QStringList()) << "opening one part loads no other";

    // The library, and an idea's page inside it.
    tap(QStringLiteral("practice.shortcut.library"));
    ASSERT_NE(shown(QStringLiteral("practice.library")), nullptr);
    EXPECT_TRUE(files.names().contains(QStringLiteral("ZavePracticeLibraryPresenter.qml")));
    // A copy: the catalog is a list made for each call.
    const ZavePracticeIdea idea = ZavePracticeIdea::catalog().front();
    tap(QStringLiteral("practice.idea.") + idea.id);
    ASSERT_NE(shown(QStringLiteral("practice.ideaPreview")), nullptr);
    EXPECT_NE(shown(QStringLiteral("practice.guide.step.0")), nullptr);
    tap(QStringLiteral("practice.library.back"));
    tap(QStringLiteral("practice.library.done"));
    EXPECT_EQ(shown(QStringLiteral("practice.library")), nullptr);
    EXPECT_FALSE(files.names().contains(QStringLiteral("ZavePracticeListContent.qml")));

    // The practice list, unfolded by its header, takes a new item.
    QQuickItem* panel = shown(QStringLiteral("practice.listPanel"));
    ASSERT_NE(panel, nullptr);
    QQuickItem* header = testsupport::findShown(panel, QStringLiteral("title"));
    ASSERT_NE(header, nullptr);
    testsupport::scrollIntoView(header);
    settle();
    testsupport::click(window, header);
    settle();
    ASSERT_TRUE(panel->property("expanded").toBool());
    QQuickItem* field = shown(QStringLiteral("practice.list.new"));
    ASSERT_NE(field, nullptr);
    testsupport::click(window, field);
    for (const QChar c : QStringLiteral("Scales"))
        QTest::keyClick(&window, c.toLatin1());
    settle();
    const std::size_t before = session->practiceTasks().size();
    tap(QStringLiteral("practice.list.add"));
    ASSERT_EQ(session->practiceTasks().size(), before + 1);
    EXPECT_EQ(session->practiceTasks().back().text, QStringLiteral("Scales"));
    EXPECT_NE(shown(QStringLiteral("practice.list.text.") + session->practiceTasks().back().id.toString(QUuid::WithoutBraces).toUpper()),
              nullptr);
}

// Below the first screen of a short window, the part below the quick tools is there once the
// page has shown, in reach by scrolling and by Tab as before.
TEST_F(PracticeHomeLoads, ThePartBelowTheFirstScreenIsMadeOnceThePageHasShown) {
    load();
    makeFreshHome(QSize(430, 600));
    window.show();
    settle();
    QQuickItem* audio = shown(QStringLiteral("practice.audio"));
    ASSERT_NE(audio, nullptr);
    EXPECT_GT(audio->mapToScene(QPointF(0, 0)).y(), 600) << "below the first screen";
    tap(QStringLiteral("practice.audio"));
    EXPECT_EQ(session->presentedTool(), ZaveTool::audioWorkspace);

    session->setPresentedTool(std::nullopt);
    settle();
    QQuickItem* recorder = shown(QStringLiteral("practice.tool.recorder"));
    ASSERT_NE(recorder, nullptr);
    recorder->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Tab);
    settle();
    ASSERT_NE(window.activeFocusItem(), nullptr);
    EXPECT_EQ(window.activeFocusItem()->objectName(), QStringLiteral("practice.help")) << "Tab goes on below the quick tools";
}

} // namespace
