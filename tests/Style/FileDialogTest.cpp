// The kit's file dialog, driven as a user drives it: where it opens, what its action says,
// the sizes it lists, choosing, saving over an existing file, and how its rows read in every
// theme; and the chooser screens hold it by: each opening fresh (the host's suggested name, not
// the last file; nothing left of a cancelled visit), in the window of the item it is made in.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"

#include "Veltrane/Style/ZaveFolderModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

using styletest::AppearanceTest;
using styletest::scene;
using testsupport::QmlScene;

namespace {

const char* const dialogScene = R"qml(
Item {
    id: root
    property var picked: []
    property bool saving: false
    ZaveFileDialog {
        id: dialog
        objectName: "dialog"
        title: root.saving ? "Save a copy" : "Import a file"
        saving: root.saving
        suggestedName: "Take.wav"
        nameFilters: ["Audio (*.wav)", "All files (*)"]
        onAccepted: root.picked = root.picked.concat([selectedFile.toString()])
    }
}
)qml";

const char* const chooserScene = R"qml(
Item {
    id: root
    property var picked: []
    property var pickedCounts: []
    ZaveFileChooser {
        id: chooser
        objectName: "chooser"
        title: saving ? "Save a copy" : "Import takes"
        saving: true
        suggestedName: "Take.wav"
        defaultSuffix: "wav"
        nameFilters: ["Audio (*.wav)", "All files (*)"]
        onPicked: file => root.picked = root.picked.concat([file.toString()])
        onPickedFiles: files => root.pickedCounts = root.pickedCounts.concat([files.length])
    }
}
)qml";

// A scene of the kit's, shown with the home folder a temporary one holding Music/take.wav
// (2 KiB), Music/notes.txt and the folder Music/Lessons.
class AtHome : public AppearanceTest {
protected:
    explicit AtHome(const char* qml) : m_qml(qml) {}
    void SetUp() override {
        AppearanceTest::SetUp();
        m_home = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        ZaveFolderModel::rememberFolder(QString());
        QDir(home.path()).mkpath(QStringLiteral("Music/Lessons"));
        write(QStringLiteral("Music/take.wav"), 2048);
        write(QStringLiteral("Music/notes.txt"), 10);
        s = std::make_unique<QmlScene>(scene(m_qml), QSize(700, 600));
        s->window().requestActivate();
        s->settle();
    }
    void TearDown() override {
        s.reset();
        qputenv("HOME", m_home);
        AppearanceTest::TearDown();
    }
    void write(const QString& rel, qint64 size) const {
        QFile f(home.path() + QLatin1Char('/') + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
    }
    QQuickItem* item(const QString& name) const { return s->tryFind(name, s->window().contentItem()); }
    QString text(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<no ") + name + QLatin1Char('>');
    }
    bool shows(const QString& name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    void press(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        testsupport::click(s->window(), target);
        s->settle();
    }
    void doubleClick(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseDClick(&s->window(), Qt::LeftButton, {}, at);
        s->settle();
    }
    void ctrlClick(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(&s->window(), Qt::LeftButton, Qt::ControlModifier,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        s->settle();
    }
    // Over the name field's text, as typed; "\n" presses Return.
    void type(const QString& words) {
        press(QStringLiteral("fileDialog.name"));
        QTest::keyClick(&s->window(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : words) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(&s->window(), Qt::Key_Return);
            else
                QTest::sendKeyEvent(QTest::Click, &s->window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        s->settle();
    }
    QStringList picked() const { return s->root()->property("picked").toStringList(); }
    QString url(const QString& rel) const { return QUrl::fromLocalFile(home.path() + QLatin1Char('/') + rel).toString(); }

    QTemporaryDir home;
    std::unique_ptr<QmlScene> s;

private:
    const char* m_qml;
    QByteArray m_home;
};

// The dialog itself.
class FileDialog : public AtHome {
protected:
    FileDialog() : AtHome(dialogScene) {}
    void SetUp() override {
        AtHome::SetUp();
        dialog = s->root()->findChild<QObject*>(QStringLiteral("dialog"));
        ASSERT_NE(dialog, nullptr);
    }
    void open() {
        QMetaObject::invokeMethod(dialog, "open");
        s->settle();
    }
    QString folder() const { return dialog->property("folderPath").toString(); }

    QObject* dialog = nullptr;
};

// The dialog as a screen holds it: the kit's chooser.
class FileChooser : public AtHome {
protected:
    FileChooser() : AtHome(chooserScene) {}
    void SetUp() override {
        AtHome::SetUp();
        chooser = s->root()->findChild<QObject*>(QStringLiteral("chooser"));
        ASSERT_NE(chooser, nullptr);
    }
    // Opens the chooser as its host does; returns its dialog, shown.
    QObject* open() {
        QMetaObject::invokeMethod(chooser, "open");
        s->settle();
        auto* dialog = chooser->property("dialog").value<QObject*>();
        EXPECT_TRUE(dialog && dialog->property("visible").toBool()) << "the chooser opens its dialog";
        return dialog;
    }
    static QString folder(QObject* dialog) { return dialog->property("folderPath").toString(); }

    QObject* chooser = nullptr;
};

TEST_F(FileDialog, OpensAtHomeThenWhereTheLastFileWasChosen) {
    open();
    EXPECT_EQ(folder(), QDir::cleanPath(home.path())) << "not the process's working folder";
    EXPECT_EQ(item(QStringLiteral("fileDialog.path"))->property("text").toString(), folder());
    doubleClick(QStringLiteral("fileDialog.entry.Music"));
    EXPECT_EQ(folder(), home.path() + QStringLiteral("/Music"));
    // The filter lists the audio file and the folder, not the text file.
    EXPECT_TRUE(item(QStringLiteral("fileDialog.entry.take.wav")));
    EXPECT_TRUE(item(QStringLiteral("fileDialog.entry.Lessons")));
    EXPECT_FALSE(item(QStringLiteral("fileDialog.entry.notes.txt")));
    EXPECT_EQ(item(QStringLiteral("fileDialog.accept"))->property("text").toString(), QStringLiteral("Open"));
    press(QStringLiteral("fileDialog.entry.take.wav"));
    press(QStringLiteral("fileDialog.accept"));
    EXPECT_EQ(picked(), QStringList{url(QStringLiteral("Music/take.wav"))});
    EXPECT_FALSE(dialog->property("visible").toBool());

    // The next dialog, this one or another, opens where that file was.
    open();
    EXPECT_EQ(folder(), home.path() + QStringLiteral("/Music"));
    press(QStringLiteral("fileDialog.up"));
    EXPECT_EQ(folder(), QDir::cleanPath(home.path()));
    press(QStringLiteral("fileDialog.cancel"));
    EXPECT_FALSE(dialog->property("visible").toBool());
    EXPECT_EQ(picked().size(), 1) << "a cancelled dialog picks nothing";
}

// With several files allowed, Ctrl+click adds a file to the choice and takes a chosen one
// out; a plain click starts the choice again.
TEST_F(FileDialog, CtrlClickAddsAndRemovesFilesWhenSeveralAreAllowed) {
    write(QStringLiteral("Music/loop.wav"), 100);
    write(QStringLiteral("Music/verse.wav"), 100);
    dialog->setProperty("multiple", true);
    open();
    doubleClick(QStringLiteral("fileDialog.entry.Music"));
    const auto chosen = [&] {
        QStringList out;
        for (const QVariant& v : dialog->property("chosen").toList())
            out << QFileInfo(v.toString()).fileName();
        return out;
    };
    press(QStringLiteral("fileDialog.entry.take.wav"));
    ctrlClick(QStringLiteral("fileDialog.entry.loop.wav"));
    ctrlClick(QStringLiteral("fileDialog.entry.verse.wav"));
    EXPECT_EQ(chosen(), (QStringList{QStringLiteral("take.wav"), QStringLiteral("loop.wav"), QStringLiteral("verse.wav")}));
    ctrlClick(QStringLiteral("fileDialog.entry.loop.wav"));
    EXPECT_EQ(chosen(), (QStringList{QStringLiteral("take.wav"), QStringLiteral("verse.wav")}));
    press(QStringLiteral("fileDialog.entry.loop.wav"));
    EXPECT_EQ(chosen(), QStringList{QStringLiteral("loop.wav")});
    ctrlClick(QStringLiteral("fileDialog.entry.take.wav"));
    press(QStringLiteral("fileDialog.accept"));
    QStringList files;
    for (const QVariant& v : dialog->property("selectedFiles").toList())
        files << v.toUrl().toString();
    EXPECT_EQ(files, (QStringList{url(QStringLiteral("Music/loop.wav")), url(QStringLiteral("Music/take.wav"))}));
}

TEST_F(FileDialog, SavingSaysSaveAndAsksBeforeReplacingAFile) {
    s->root()->setProperty("saving", true);
    ZaveFolderModel::rememberFolder(home.path() + QStringLiteral("/Music"));
    open();
    EXPECT_EQ(item(QStringLiteral("fileDialog.accept"))->property("text").toString(), QStringLiteral("Save"));
    EXPECT_EQ(item(QStringLiteral("fileDialog.name"))->property("text").toString(), QStringLiteral("Take.wav"));
    press(QStringLiteral("fileDialog.accept"));
    EXPECT_EQ(picked(), QStringList{url(QStringLiteral("Music/Take.wav"))}) << "a new name saves at once";

    // An existing file: the first press asks, the second replaces.
    open();
    press(QStringLiteral("fileDialog.entry.take.wav"));
    EXPECT_EQ(item(QStringLiteral("fileDialog.name"))->property("text").toString(), QStringLiteral("take.wav"));
    press(QStringLiteral("fileDialog.accept"));
    EXPECT_EQ(picked().size(), 1) << "an existing file was written over without asking";
    QQuickItem* question = item(QStringLiteral("fileDialog.replace"));
    ASSERT_TRUE(question && question->isVisible());
    EXPECT_EQ(item(QStringLiteral("fileDialog.accept"))->property("text").toString(), QStringLiteral("Replace"));
    press(QStringLiteral("fileDialog.accept"));
    EXPECT_EQ(picked().size(), 2);
    EXPECT_EQ(picked().back(), url(QStringLiteral("Music/take.wav")));
}

// A typed folder name enters the folder, even where saved names get a suffix; a typed name
// is then saved there with it.
TEST_F(FileDialog, ATypedFolderNameEntersItAndATypedNameGetsTheSuffix) {
    s->root()->setProperty("saving", true);
    dialog->setProperty("defaultSuffix", QStringLiteral("wav"));
    ZaveFolderModel::rememberFolder(home.path() + QStringLiteral("/Music"));
    open();
    type(QStringLiteral("Lessons\n"));
    EXPECT_EQ(folder(), home.path() + QStringLiteral("/Music/Lessons"));
    EXPECT_TRUE(picked().isEmpty()) << "no file is named after the folder";
    EXPECT_TRUE(dialog->property("visible").toBool());
    type(QStringLiteral("Take 2\n"));
    EXPECT_EQ(picked(), QStringList{url(QStringLiteral("Music/Lessons/Take 2.wav"))});
}

// When saving, a folder double-clicked (or Return on its row) is entered, the name kept; it
// saved the named file where the dialog stood.
TEST_F(FileDialog, WhenSavingAFolderDoubleClickedOrReturnedOnIsEntered) {
    s->root()->setProperty("saving", true);
    open();
    doubleClick(QStringLiteral("fileDialog.entry.Music"));
    EXPECT_EQ(folder(), home.path() + QStringLiteral("/Music"));
    EXPECT_TRUE(picked().isEmpty()) << "saved in the folder the dialog stood in";
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(item(QStringLiteral("fileDialog.name"))->property("text").toString(), QStringLiteral("Take.wav"));

    QQuickItem* list = item(QStringLiteral("fileDialog.list"));
    ASSERT_NE(list, nullptr);
    list->forceActiveFocus();
    list->setProperty("currentIndex", 0); // folders first: Lessons
    s->settle();
    QTest::keyClick(&s->window(), Qt::Key_Return);
    s->settle();
    EXPECT_EQ(folder(), home.path() + QStringLiteral("/Music/Lessons"));
    EXPECT_TRUE(picked().isEmpty());
    press(QStringLiteral("fileDialog.accept"));
    EXPECT_EQ(picked(), QStringList{url(QStringLiteral("Music/Lessons/Take.wav"))});
}

// At the largest text size in a short window the dialog scrolls, the list keeps rows to choose
// from, and the question before replacing comes into view with its Replace button.
TEST_F(FileDialog, AtTheLargestSizeInAShortWindowItScrollsToItsButtons) {
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    s->root()->setProperty("saving", true);
    ZaveFolderModel::rememberFolder(home.path() + QStringLiteral("/Music"));
    open();
    auto* scroller = dialog->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(scroller, nullptr);
    EXPECT_GT(scroller->property("contentHeight").toDouble(), scroller->height()) << "everything fits: no short window";
    const auto inView = [&](const QString& name) {
        QQuickItem* target = item(name);
        if (!target)
            return false;
        const QRectF box = target->mapRectToItem(scroller, QRectF(0, 0, target->width(), target->height()));
        return box.top() >= 0 && box.bottom() <= scroller->height() + 0.5;
    };
    QQuickItem* list = item(QStringLiteral("fileDialog.list"));
    QQuickItem* row = item(QStringLiteral("fileDialog.entry.take.wav"));
    ASSERT_TRUE(list && row);
    EXPECT_GE(list->height(), 3 * row->height()) << "the list keeps three rows";
    press(QStringLiteral("fileDialog.entry.take.wav"));
    testsupport::scrollIntoView(item(QStringLiteral("fileDialog.accept")));
    s->settle();
    press(QStringLiteral("fileDialog.accept"));
    ASSERT_TRUE(item(QStringLiteral("fileDialog.replace")));
    EXPECT_TRUE(inView(QStringLiteral("fileDialog.accept"))) << "Replace shows without scrolling for it";
    EXPECT_EQ(item(QStringLiteral("fileDialog.accept"))->property("text").toString(), QStringLiteral("Replace"));
    s->screenshot(QStringLiteral("Style"), QStringLiteral("file-dialog-short-largest"));
    press(QStringLiteral("fileDialog.accept"));
    EXPECT_EQ(picked(), QStringList{url(QStringLiteral("Music/take.wav"))});
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
}

// Sizes are 64-bit: a file of 3 GiB (sparse, so it costs no disk) reads as 3 GiB.
TEST_F(FileDialog, ListsSizesBeyondTwoGibibytes) {
    write(QStringLiteral("Music/long.wav"), 3LL << 30);
    ZaveFolderModel::rememberFolder(home.path() + QStringLiteral("/Music"));
    open();
    QQuickItem* row = item(QStringLiteral("fileDialog.entry.long.wav"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(s->find(QStringLiteral("fileDialog.size"), row)->property("text").toString(), QStringLiteral("3.00 GiB"));
    EXPECT_EQ(ZaveFolderModel::sizeText((2LL << 30) - 1), QStringLiteral("2.00 GiB"));
    EXPECT_EQ(ZaveFolderModel::sizeText(512), QStringLiteral("512 bytes"));
}

// Every text the dialog draws, read from the window as drawn, against what is behind it: the
// title, the path bar, the rows (the chosen one too), the name field, the replace question
// and the labels of its buttons, in every theme at both text sizes (4.5:1; 3:1 for large
// text, as WCAG counts it).
TEST_F(FileDialog, EveryTextReadsInEveryTheme) {
    // Tall enough that nothing scrolls out of view at the largest size.
    s->window().resize(700, 1000);
    s->root()->setProperty("saving", true);
    ZaveFolderModel::rememberFolder(home.path() + QStringLiteral("/Music"));
    open();
    press(QStringLiteral("fileDialog.entry.take.wav"));
    press(QStringLiteral("fileDialog.accept"));
    ASSERT_TRUE(item(QStringLiteral("fileDialog.replace")));
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    styletest::inEveryLook(*s, [&](ZaveConsoleTheme theme, ZaveTextSize size) {
        const QString look = styletest::lookName(QStringLiteral("file-dialog"), theme, size);
        SCOPED_TRACE(look.toStdString());
        const QImage shot = s->grab();
        const double ratio = shot.width() / double(s->window().width());
        QStringList read;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (!at->isVisible() || at->opacity() < 0.5)
                return;
            const bool text = at->inherits("QQuickText") || at->inherits("QQuickTextInput");
            const QRectF box = at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
            const bool whole = QRectF(0, 0, s->window().width(), s->window().height()).contains(box)
                && !testsupport::drawntext::clippedByAncestor(at, box);
            if (text && whole && !at->property("text").toString().trimmed().isEmpty()) {
                const QString words = at->property("text").toString();
                const QColor ink = at->property("color").value<QColor>();
                const QRectF lines = at->mapRectToScene(testsupport::drawntext::contentBox(at));
                const QRect pixels = QRectF(lines.topLeft() * ratio, lines.size() * ratio).toAlignedRect();
                const QColor behind = testsupport::drawntext::backgroundBehind(shot, pixels, ink);
                const QFont font = at->property("font").value<QFont>();
                const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4.0 / 3.0;
                const double least = px >= 24 || (font.bold() && px >= 18.66) ? 3.0 : 4.5;
                EXPECT_GE(testsupport::contrastRatio(ink, behind), least)
                    << '"' << words.left(30).toStdString() << "\" in " << ink.name().toStdString() << " on " << behind.name().toStdString();
                read << words;
            }
            for (QQuickItem* child : at->childItems())
                walk(child);
        };
        walk(content);
        for (const char* expected : {"Save a copy", "take.wav", "2.00 KiB", "Cancel", "Replace", "already exists"})
            EXPECT_TRUE(std::any_of(read.begin(), read.end(), [&](const QString& t) { return t.contains(QLatin1String(expected)); }))
                << expected << " was not read";
        EXPECT_TRUE(read.contains(folder())) << "the path bar";
        // The chosen row stands out from the list it is in.
        QQuickItem* row = item(QStringLiteral("fileDialog.entry.take.wav"));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->property("picked").toBool());
        s->screenshot(QStringLiteral("Style"), look);
    });
}

// A second save offers the host's suggested name as it is then (the same one, or the one the
// host has moved on to), never the file saved the first time; it opens where that file went.
TEST_F(FileChooser, ASecondSaveOffersTheSuggestedNameNotThePreviousFile) {
    const struct {
        const char* label;
        const char* nextSuggestion; // nullptr: the host keeps its name
        const char* offered;
    } cases[] = {{"the same suggestion", nullptr, "Take.wav"}, {"a new suggestion", "Take 2.wav", "Take 2.wav"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        chooser->setProperty("suggestedName", QStringLiteral("Take.wav"));
        QObject* dialog = open();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("Take.wav"));
        EXPECT_EQ(text(QStringLiteral("fileDialog.accept")), QStringLiteral("Save"));
        press(QStringLiteral("fileDialog.home"));
        doubleClick(QStringLiteral("fileDialog.entry.Music"));
        type(QStringLiteral("First take"));
        press(QStringLiteral("fileDialog.accept"));
        ASSERT_FALSE(picked().isEmpty());
        EXPECT_EQ(picked().back(), url(QStringLiteral("Music/First take.wav")));
        EXPECT_FALSE(dialog->property("visible").toBool());

        if (c.nextSuggestion)
            chooser->setProperty("suggestedName", QString::fromUtf8(c.nextSuggestion));
        ASSERT_EQ(open(), dialog) << "one dialog, made once";
        EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QString::fromUtf8(c.offered)) << "not the file saved before";
        EXPECT_EQ(folder(dialog), home.path() + QStringLiteral("/Music")) << "where the last file went";
        press(QStringLiteral("fileDialog.accept"));
        EXPECT_EQ(picked().back(), url(QStringLiteral("Music/") + QString::fromUtf8(c.offered)));
    }
    EXPECT_EQ(picked().size(), 4);
}

// What a cancelled visit left (a folder wandered into, a typed name, the replace question, a
// chosen row) is gone at the next opening, which starts where a first one would.
TEST_F(FileChooser, OpeningAfterACancelStartsClean) {
    QObject* dialog = open();
    ASSERT_NE(dialog, nullptr);
    doubleClick(QStringLiteral("fileDialog.entry.Music"));
    type(QStringLiteral("take"));
    press(QStringLiteral("fileDialog.accept"));
    ASSERT_TRUE(shows(QStringLiteral("fileDialog.replace"))) << "an existing file is asked about first";
    ASSERT_EQ(text(QStringLiteral("fileDialog.accept")), QStringLiteral("Replace"));
    press(QStringLiteral("fileDialog.cancel"));
    EXPECT_FALSE(dialog->property("visible").toBool());
    EXPECT_TRUE(picked().isEmpty()) << "a cancel saves nothing";

    ASSERT_EQ(open(), dialog);
    EXPECT_EQ(folder(dialog), QDir::cleanPath(home.path())) << "home: nothing was chosen from Music";
    EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("Take.wav"));
    EXPECT_FALSE(shows(QStringLiteral("fileDialog.replace")));
    EXPECT_EQ(text(QStringLiteral("fileDialog.accept")), QStringLiteral("Save"));
    press(QStringLiteral("fileDialog.cancel"));

    // Opening files: a row chosen then cancelled is not chosen at the next opening.
    chooser->setProperty("saving", false);
    ASSERT_EQ(open(), dialog);
    EXPECT_EQ(text(QStringLiteral("fileDialog.accept")), QStringLiteral("Open"));
    doubleClick(QStringLiteral("fileDialog.entry.Music"));
    press(QStringLiteral("fileDialog.entry.take.wav"));
    ASSERT_EQ(dialog->property("chosen").toList().size(), 1);
    press(QStringLiteral("fileDialog.cancel"));
    ASSERT_EQ(open(), dialog);
    EXPECT_EQ(folder(dialog), QDir::cleanPath(home.path()));
    EXPECT_TRUE(dialog->property("chosen").toList().isEmpty()) << "nothing chosen from the last visit";
    EXPECT_TRUE(picked().isEmpty());
}

// The host's folder is where each opening starts, whatever was shown last; several files come
// in the order chosen, the first of them as `picked`.
TEST_F(FileChooser, OpensInTheHostsFolderAndBringsEveryFileChosen) {
    write(QStringLiteral("Music/loop.wav"), 100);
    chooser->setProperty("saving", false);
    chooser->setProperty("multiple", true);
    chooser->setProperty("folder", QUrl::fromLocalFile(home.path() + QStringLiteral("/Music")));
    QObject* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(folder(dialog), home.path() + QStringLiteral("/Music"));
    press(QStringLiteral("fileDialog.up"));
    press(QStringLiteral("fileDialog.cancel"));
    ASSERT_EQ(open(), dialog);
    EXPECT_EQ(folder(dialog), home.path() + QStringLiteral("/Music")) << "the host's folder again";
    press(QStringLiteral("fileDialog.entry.take.wav"));
    ctrlClick(QStringLiteral("fileDialog.entry.loop.wav"));
    press(QStringLiteral("fileDialog.accept"));
    EXPECT_EQ(picked(), QStringList{url(QStringLiteral("Music/take.wav"))});
    EXPECT_EQ(s->root()->property("pickedCounts").toList(), QVariantList{2});
}

// The dialog is made in the host item's window, and made again when the host moves on to
// another window (a chooser shown above a second window while that is open).
TEST_F(FileChooser, OpensAboveTheWindowOfItsHost) {
    QObject* dialog = open();
    ASSERT_NE(dialog, nullptr);
    auto* parent = dialog->property("parent").value<QQuickItem*>();
    EXPECT_EQ(parent ? parent->window() : nullptr, &s->window());
    press(QStringLiteral("fileDialog.cancel"));

    QQuickWindow other;
    other.resize(700, 600);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    chooser->setProperty("host", QVariant::fromValue(other.contentItem()));
    QMetaObject::invokeMethod(chooser, "open");
    s->settle();
    auto* moved = chooser->property("dialog").value<QObject*>();
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(moved->property("visible").toBool());
    parent = moved->property("parent").value<QQuickItem*>();
    EXPECT_EQ(parent ? parent->window() : nullptr, &other) << "above the host's window";
    QMetaObject::invokeMethod(moved, "close");
    chooser->setProperty("host", QVariant::fromValue<QQuickItem*>(nullptr));
    s->settle();
}

} // namespace
