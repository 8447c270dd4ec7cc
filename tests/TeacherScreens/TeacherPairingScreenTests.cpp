// The pairing sheet, driven by objectName: a pairing file chosen in the file chooser pairs the
// device and shows the address and the pinned certificate; a file that is not a valid record
// says why and keeps the earlier pairing; the roster refresh asks the store for a forced sync.

#include "TeacherScreens/TeacherReviewFixture.h"

#include "Common/Json.h"
#include "Veltrane/Platform/Keychain.h"

#include <QFile>

using namespace teacherreview;

namespace {

// Counts the syncs the sheet asks for.
class SyncCountingWork : public TeacherLessonWork {
public:
    // Keeps the flag and does nothing else, so no roster is fetched and `forced` holds one entry
    // per request, in call order.
    void syncStudents(TeacherStore&, bool force) override { forced.push_back(force); }
    std::vector<bool> forced;
};

// A file chooser is no item: it hangs below the item that opened it.
QObject* pairingDialog(QObject* start) {
    return start->findChild<QObject*>(QStringLiteral("teacher.pair.dialog"));
}

// Swaps the process-wide keychain for one in memory, so a pairing saved by a test can be read back
// from `keychain.items` and does not reach the keychain of the machine.
class PairingSheet : public TeacherReviewTest {
protected:
    PairingSheet() { Keychain::install(&keychain); }
    ~PairingSheet() override {
        // The scene goes first because its QML still refers to the store, then the store. The
        // keychain is uninstalled after both, while the member it points to still exists; members
        // are destroyed only after this body ends.
        scene.reset();
        teacher.reset();
        Keychain::install(nullptr);
        // A static call: state held by TeacherClient itself would outlast the fixture, and the
        // next test expects to begin unpaired.
        TeacherClient::forgetRunPairing();
    }

    // Awaits the store's first read of the pairing before the sheet is created, so the sheet's
    // first state is settled and not a race with that read.
    void showSheet() {
        QDir().mkpath(teacherRoot());
        syncs = std::make_shared<SyncCountingWork>();
        teacher = std::make_unique<TeacherStore>(TeacherDisk(teacherRoot()), syncs);
        testsupport::await(teacher->pairingLoaded());
        show(QStringLiteral("Item { id: host; property QtObject session; property QtObject store\n"
                            "  TeacherPairingSheet { store: host.store; shown: true } }"),
             QSize(640, 900));
    }
    // Returns the full path. WriteOnly truncates, so a second call with the same name replaces the
    // content, as the loop over "bad.json" does; the QFile closes on return, which puts the bytes
    // on disk before the sheet reads them.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = tmp.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The chooser answered as the user would: this file, then Open.
    void choose(const QString& path) {
        tap(QStringLiteral("teacher.pair"));
        QObject* dialog = pairingDialog(scene->root());
        // The chooser may hang below the window and not below the root item, so a failed first
        // search is repeated from there.
        if (!dialog)
            dialog = pairingDialog(&scene->window());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(waitFor([&] { return dialog->property("visible").toBool(); }))
            << dialog->metaObject()->className() << " parent " << dialog->parent()->metaObject()->className();
        // Folder and file are set between reject and open, so the dialog reopens with them already
        // chosen and accept answers with that file.
        QMetaObject::invokeMethod(dialog, "reject");
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(path));
        QMetaObject::invokeMethod(dialog, "open");
        scene->settle();
        QMetaObject::invokeMethod(dialog, "accept");
        scene->settle();
    }

    MemoryKeychain keychain;
    // Shared with the store, so the test can read the flags while the store is using the same
    // object.
    std::shared_ptr<SyncCountingWork> syncs;
};

// 64 hex digits, the same sixteen four times over; the sheet is expected to show them as sixteen
// groups of four.
const QString kPin = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

TEST_F(PairingSheet, APairingFileShowsTheComputerAndItsCertificate) {
    showSheet();
    EXPECT_EQ(text(QStringLiteral("teacher.pairing.title")), QStringLiteral("Local computer connection (optional)"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.pairing.endpoint")));
    EXPECT_EQ(text(QStringLiteral("teacher.pairing.rosterStatus")),
              QStringLiteral("Your students and schedule are saved on this device."));
    EXPECT_EQ(accessible(QStringLiteral("teacher.syncRoster")), QStringLiteral("Refresh students and schedule"));
    screenshots(QStringLiteral("pairing-unpaired"));

    const TeacherPairing record{1, QStringLiteral("https://studio-mac.local:8443"), QString(40, QLatin1Char('t')), kPin};
    choose(writeFile(QStringLiteral("pairing.json"), common::json::writeBytes(record.toJson())));
    // Waits for both the store and the sheet, since the file is handled asynchronously and the
    // label may follow the store's state later.
    ASSERT_TRUE(waitFor([&] { return teacher->paired() && shows(QStringLiteral("teacher.pairing.endpoint")); }));
    EXPECT_EQ(text(QStringLiteral("teacher.pairing.title")), QStringLiteral("Paired computer (optional)"));
    EXPECT_EQ(text(QStringLiteral("teacher.pairing.endpoint")), record.endpoint);
    EXPECT_EQ(text(QStringLiteral("teacher.pairing.fingerprint")),
              QStringLiteral("Certificate 0123 4567 89ab cdef 0123 4567 89ab cdef 0123 4567 89ab cdef 0123 4567 89ab cdef"));
    EXPECT_EQ(text(QStringLiteral("teacher.pairing.message")),
              QStringLiteral("Paired with your local teacher computer. No cloud processing."));
    EXPECT_EQ(keychain.items.size(), 1u);
    screenshots(QStringLiteral("pairing-paired"));

    tap(QStringLiteral("teacher.syncRoster"));
    ASSERT_FALSE(syncs->forced.empty());
    // Looks at the last request alone, so syncs asked for before the press do not disturb the
    // check.
    EXPECT_TRUE(syncs->forced.back()) << "the refresh button asks for a rebuilt roster";
}

TEST_F(PairingSheet, EveryControlIsReachedWithTab) {
    showSheet();
    QStringList reached;
    // More presses than there are expected controls, so the starting point and other focusable
    // items do not matter. A press that leaves no item focused is skipped.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(&scene->window(), Qt::Key_Tab);
        scene->settle();
        if (QQuickItem* focused = scene->window().activeFocusItem())
            reached << focused->objectName();
    }
    for (const char* name : {"teacher.pairing.done", "teacher.pair", "teacher.syncRoster"})
        EXPECT_TRUE(reached.contains(QLatin1String(name))) << name << " in " << reached.join(", ").toStdString();
}

TEST_F(PairingSheet, AFileThatIsNoValidRecordSaysWhyAndKeepsTheEarlierPairing) {
    showSheet();
    const TeacherPairing kept{1, QStringLiteral("https://127.0.0.1:8443"), QString(40, QLatin1Char('t')), kPin};
    testsupport::await(TeacherClient::savePairing(kept));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // Differs from the kept record in its endpoint alone, so the refusal can come from nothing
    // else.
    TeacherPairing publicHost = kept;
    publicHost.endpoint = QStringLiteral("https://example.com");
    for (const Case& c : {Case{"public host", common::json::writeBytes(publicHost.toJson()),
                               QStringLiteral("Invalid local computer pairing file.")},
                          Case{"too large", QByteArray(8192, ' '), QStringLiteral("Invalid pairing file.")}}) {
        SCOPED_TRACE(c.name);
        choose(writeFile(QStringLiteral("bad.json"), c.bytes));
        ASSERT_TRUE(waitFor([&] { return shows(QStringLiteral("teacher.pairing.message")); }));
        EXPECT_EQ(text(QStringLiteral("teacher.pairing.message")), c.message);
        // The stored bytes are parsed and compared as a record, so the layout of the JSON plays no
        // part.
        EXPECT_EQ(TeacherPairing::fromJson(common::json::parse(keychain.items.begin()->second)), kept);
    }
}

} // namespace
