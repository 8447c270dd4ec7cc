// The walk of every screen (ShellWalk/ScreenWalk.h) in every theme at the largest text size, and
// the storage page at that size.

#include "ShellWalk/ScreenWalk.h"

namespace {

// Pairs each of four themes with the accessibility5 size, and one app started by the suite serves
// all four runs in turn. The storage test stands apart: it seeds its own data folder with a broken
// save and then starts a separate app on it. Both change the process-wide ZaveAppearance, so each
// puts back the original theme and standard size when it finishes.
INSTANTIATE_TEST_SUITE_P(Looks, ScreenWalk,
                         ::testing::Values(Look{ZaveConsoleTheme::original, ZaveTextSize::accessibility5},
                                           Look{ZaveConsoleTheme::slateConsole, ZaveTextSize::accessibility5},
                                           Look{ZaveConsoleTheme::darkConsole, ZaveTextSize::accessibility5},
                                           Look{ZaveConsoleTheme::creamConsole, ZaveTextSize::accessibility5}),
                         lookTestName);

// A damaged saved file with a good previous save: the storage page offers the restore, and its
// question, in every theme at the largest text size.
TEST(StorageWalk, TheStoragePageAndItsQuestionAtTheLargestTextSize) {
    QTemporaryDir data;
    QDir().mkpath(data.path() + QStringLiteral("/Veltrane"));
    // Both files must exist before the app starts below: the first is not valid JSON, the second
    // is an encoded document that a restore can use.
    for (const auto& [file, bytes] : {std::pair{"zave.json", QByteArray("{ damaged")},
                                      std::pair{"zave.previous.json", storetest::document().encoded()}}) {
        QFile f(data.path() + QStringLiteral("/Veltrane/") + QString::fromUtf8(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Constructed ahead of the app so the handler is already in place during startup, and
    // destroyed after it.
    LoggedMessages messages;
    AppRun run(data.path());
    ASSERT_TRUE(waitUntil([&] { return run.shows(QStringLiteral("storage.restore")); }));
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility5);
    const QString dir = testsupport::screenshotFolder(QStringLiteral("ScreenWalk/storage"));
    for (const ZaveConsoleTheme theme : allThemes) {
        SCOPED_TRACE(themeName(theme));
        ZaveAppearance::shared()->setSelectedTheme(theme);
        run.tap(QStringLiteral("storage.restore"));
        QQuickItem* cancel = run.item(QStringLiteral("storage.restore.cancel"));
        ASSERT_NE(cancel, nullptr);
        // The whole button must fit, not just its centre: in a window 800 high, a button 60 high
        // placed at y 750 ends at 810 and fails.
        EXPECT_TRUE(QRectF(QPointF(), run.window()->size())
                        .contains(cancel->mapRectToScene(QRectF(0, 0, cancel->width(), cancel->height()))))
            << "Cancel lies outside the window";
        EXPECT_TRUE(testsupport::writePng(run.window()->grabWindow(),
                                          dir + QStringLiteral("/restore-%1.png").arg(QString::fromUtf8(themeName(theme)))));
        // Cancelling leaves the restore undone, so the next theme finds the same page and
        // question.
        run.tap(QStringLiteral("storage.restore.cancel"));
        EXPECT_TRUE(run.shows(QStringLiteral("storagePage")));
    }
    // Reset before the messages are taken, so anything logged by this last restyle is reported
    // too.
    ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    for (const QString& message : messages.take())
        ADD_FAILURE() << "storage page: " << message.toStdString();
    run.takeWarnings();
}

} // namespace
