// The audio library's "Share original" as the app puts it together (the library's item page with
// the rhythm folder's share control): the copy is offered under the item's title and the
// original's own extension, through the save dialog's own fields.

#include "support/TestSupport.h"

#include "AppFixture.h"

#include "Common/UuidText.h"

#include <QDataStream>
#include <QDir>
#include <QFile>

#include <cmath>

namespace {

using namespace shelltest;

// Half a second of a quiet tone, mono 16-bit PCM at 8 kHz.
QByteArray toneWav() {
    constexpr int rate = 8000, frames = 4000;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + frames * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(frames * 2);
    for (int i = 0; i < frames; ++i)
        out << qint16(4000 * std::sin(i * 0.2));
    return wav;
}

QQuickItem* shownIn(QQuickWindow* window, const QString& name) {
    settle();
    window->grabWindow();
    settle();
    return visibleItem(window->contentItem(), name);
}

void clickIn(QQuickWindow* window, const QString& name) {
    QQuickItem* target = shownIn(window, name);
    ASSERT_NE(target, nullptr) << name.toStdString() << " is not on screen";
    AppRun::scrollIntoView(target);
    window->grabWindow();
    testsupport::click(*window, target);
    settle();
}

TEST(AudioOriginalShare, TheCopyIsOfferedUnderTheItemsTitleAndTheOriginalsExtension) {
    useTemporarySettings();
    QSettings().clear();
    QTemporaryDir data, outside;
    const QString picked = outside.path() + QStringLiteral("/verse.wav");
    const QByteArray bytes = toneWav();
    {
        QFile file(picked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    AppRun run(data.path());
    ASSERT_TRUE(run.waitForShell());
    run.session().importAudio({picked});
    ASSERT_TRUE(waitUntil([&] { return !run.session().isImportingAudio() && run.session().audioLibrary().items.size() == 1; }));
    const ZaveAudioItem imported = run.session().audioLibrary().items.front();
    // A title with a slash, which no file name holds.
    run.session().editAudioItem(imported.id, [](ZaveAudioItem& item) { item.title = QStringLiteral("Verse / take 2"); });

    QQuickWindow* window = run.app->openToolWindow(QStringLiteral("audioWorkspace"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    clickIn(window, QStringLiteral("audio.item.open.") + common::uuids::upper(imported.id));
    const QString asset = common::uuids::upper(imported.assetID);
    clickIn(window, QStringLiteral("original.prepare.") + asset);
    ASSERT_TRUE(waitUntil([&] { return shownIn(window, QStringLiteral("original.share.") + asset) != nullptr; }));
    clickIn(window, QStringLiteral("original.share.") + asset);
    QQuickItem* name = shownIn(window, QStringLiteral("fileDialog.name"));
    ASSERT_NE(name, nullptr) << "the save dialog opens";
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("Verse - take 2.wav"));

    // Saved where the dialog's own path field says, under the offered name.
    QQuickItem* path = shownIn(window, QStringLiteral("fileDialog.path"));
    ASSERT_NE(path, nullptr);
    testsupport::click(*window, path);
    QTest::keySequence(window, QKeySequence::SelectAll);
    QTest::keyClick(window, Qt::Key_Delete);
    for (const QChar c : outside.path())
        QTest::keyClick(window, c.toLatin1());
    QTest::keyClick(window, Qt::Key_Return);
    clickIn(window, QStringLiteral("fileDialog.accept"));
    EXPECT_EQ(testsupport::readFile(outside.path() + QStringLiteral("/Verse - take 2.wav")), std::optional<QByteArray>(bytes))
        << "the untouched original";
    run.reportWarnings();
}

} // namespace
