// The rhythm library and drum kit library pages, shown together on the hand-off page of a
// real session and driven through their items' objectNames: opening grooves, importing
// files through the picker, sharing originals, choosing, removing and restoring kits; and
// screenshots of the page in every theme at the standard and the largest text size.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Common/Base64.h"
#include "Common/UuidText.h"
#include "Session/SessionFixture.h"
#include "Style/StyleTestSupport.h"
#include "Veltrane/Drums/screens/ZaveDrumKitLibraryModel.h"
#include "Veltrane/Drums/screens/ZaveRhythmLibraryModel.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Runs the hand-off page against a real session and compares what its named items show with what
// the session then holds. Most tests load the session first, optionally from a saved document,
// then build the page, press items by objectName and read back both sides. Names of cards and
// buttons end in the upper-case id of their groove, kit, import record or asset, so the tests
// build them from session data. Imports finish later than the press that starts them, so the tests
// wait on the session or on an item before they assert.
Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_DrumsScreensPlugin)

using namespace sessiontest;
using namespace documenttest;
namespace cj = common::json;

namespace {

using Theme = ZaveConsoleTheme;

using testsupport::findPopup;
using testsupport::findShown;

// The spelling has to match the page's own, since ids are compared as part of an objectName: a
// lower-case id would find no card.
QString idText(const QUuid& id) { return common::uuids::upper(id); }


// Adds to the shared screen test what these pages need: the hand-off page itself, presses inside a
// named section, and answers to file dialogs.
class LibraryPages : public testsupport::ScreenTest<SessionTest> {
protected:
    // The default height of 1400 gives both libraries room in one window. A failed ASSERT in a
    // helper like this one returns from the helper alone, and the calling test carries on.
    void showPage(QSize size = QSize(430, 1400)) {
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.DrumsScreens\nZaveBatterloHandoffView {}"), size);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        // The page gets a plain QObject pointer, and the session still belongs to the fixture. The
        // property is set after the page is built, so settling comes last, to let the bindings
        // catch up.
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }
    using ScreenTest::press;
    // Section headers share the name disclosureHeader, so the child is looked up inside its parent
    // and not in the whole page. The using line above is needed because declaring press here hides
    // the base class's overloads.
    void press(const QString& parent, const QString& child) {
        QQuickItem* outer = item(parent);
        ASSERT_NE(outer, nullptr);
        press(scene->find(child, outer), parent + QLatin1Char('/') + child);
    }
    // The picker the page opened, answered as the user would: this file, then Open or Save.
    void pick(const QString& pickerName, const QString& file) {
        // The dialog's name is the picker's name with a suffix: "rhythm.picker" is looked up as
        // "rhythm.picker.dialog". It must have been opened by a press before this call.
        QObject* dialog = findPopup(scene->window().contentItem(), pickerName + QStringLiteral(".dialog"));
        ASSERT_NE(dialog, nullptr) << "no picker " << pickerName.toStdString();
        EXPECT_TRUE(dialog->property("visible").toBool());
        // The dialog shows the folder of the file it opens on, with that file chosen.
        QMetaObject::invokeMethod(dialog, "reject");
        // Folder and file are set while the dialog is closed, between the reject and the second
        // open, so that opening takes them up.
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(file));
        QMetaObject::invokeMethod(dialog, "open");
        // Opening has to finish before accept, otherwise the dialog could be accepted before it
        // has taken up the chosen file.
        scene->settle();
        QMetaObject::invokeMethod(dialog, "accept");
        scene->settle();
    }
    // Returns the path of the new file, ready to hand to pick(). The name matters, because import
    // messages and the share dialog repeat it.
    QString writePicked(const QString& name, const QByteArray& bytes) const { return writeOutside(name, bytes); }
};

// Builds a groove of blank measures that share the groove's own meter. A count of 2 gives measures
// m0 and m1.
ZaveGroove libraryGroove(const QString& title, VTMeter meter, double tempo, int measures) {
    ZaveGroove g;
    // The id is new on every call, so tests read it from the returned groove when they build an
    // objectName.
    g.id = QUuid::createUuid();
    g.title = title;
    g.tempo = tempo;
    g.meter = meter;
    for (int i = 0; i < measures; ++i)
        g.measures.push_back(ZaveGrooveMeasure::blank(QStringLiteral("m%1").arg(i), meter));
    return g;
}

// A small groove that imports cleanly: one 4/4 measure, four subdivisions in each of its four
// beats, and no notes. It carries no "version" key, which lets a test add one to make it too new.
QByteArray grooveBytes() {
    return cj::writeBytes(cj::Value{{"title", "Picked"},
                                    {"tempo", 88},
                                    {"swing", 50},
                                    {"meter", {{"num", 4}, {"den", 4}, {"grouping", {4}}}},
                                    {"measures", cj::Value::array({{{"subdivisions", {4, 4, 4, 4}}, {"data", cj::Value::object()}}})}});
}

// ---- Rhythm library ----

TEST_F(LibraryPages, AnEmptyRhythmLibraryStillOffersImportOriginalsAndHelp) {
    // Nothing is written before loading, so the session starts with an empty library.
    startAndLoad();
    showPage();
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.grooves"))) << "no groove cards";
    EXPECT_TRUE(tryItem(QStringLiteral("rhythm.import")));
    EXPECT_TRUE(tryItem(QStringLiteral("rhythm.originals")));
    EXPECT_TRUE(tryItem(QStringLiteral("rhythm.help")));
    // Both sections are always there; no kits yet.
    EXPECT_TRUE(tryItem(QStringLiteral("kits.none")));
    // Unlike the two main sections, the list of removed kits appears only when it has something in
    // it.
    EXPECT_FALSE(tryItem(QStringLiteral("kits.removed")));
}

TEST_F(LibraryPages, GrooveCardsShowTheirDetailAndOpenTheirGroove) {
    startAndLoad();
    // The tempo of 72.9 tells cutting from rounding: the card must read 72 BPM, where rounding
    // would give 73.
    const ZaveGroove first = libraryGroove(QStringLiteral("Six"), VTMeter{6, 8, {3, 3}}, 72.9, 1);
    const ZaveGroove second = libraryGroove(QStringLiteral("Four"), VTMeter{4, 4, {4}}, 100, 2);
    session->setGrooveLibrary({first, second});
    // The text is checked twice, first from the model's function and then on the card, so a
    // failure shows whether the wording or its binding is wrong.
    EXPECT_EQ(ZaveRhythmLibraryModel::detailText(first), QStringLiteral("6/8 \u00B7 1 measures \u00B7 72 BPM"));
    showPage();
    QQuickItem* card = item(QStringLiteral("rhythm.groove.") + idText(first.id));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(scene->find(QStringLiteral("rhythm.grooveLabel"), card)->property("detail").toString(),
              QStringLiteral("6/8 \u00B7 1 measures \u00B7 72 BPM"));

    // The second groove is opened, so a page that just took the first in the list would fail.
    press(QStringLiteral("rhythm.open.") + idText(second.id));
    ASSERT_TRUE(session->groove());
    EXPECT_EQ(session->groove()->id, second.id);
    // Opening a groove first saves the current work as a setup, added at the end of the list. Its
    // title names the groove being opened, not the one being left.
    EXPECT_EQ(session->savedSetups().back().title, QStringLiteral("Before opening Four"));
}

// Follows one file the whole way: picked, imported, listed as a groove, listed as an original,
// prepared, and saved out again with the same bytes.
TEST_F(LibraryPages, APickedFileIsImportedAndItsOriginalShared) {
    startAndLoad();
    showPage();
    const QByteArray bytes = grooveBytes();
    press(QStringLiteral("rhythm.import"));
    pick(QStringLiteral("rhythm.picker"), writePicked(QStringLiteral("picked.zto-groove"), bytes));
    // Both conditions are needed. The importing flag can be clear before the work begins, and the
    // record alone does not show that the import has ended.
    waitFor([&] { return session->imports().size() == 1 && !session->isImportingRhythm(); });
    scene->settle();
    ASSERT_EQ(session->grooveLibrary().size(), 1u);
    EXPECT_TRUE(tryItem(QStringLiteral("rhythm.groove.") + idText(session->grooveLibrary().front().id)));

    // The record has two ids in play: its own names the card, while the id of its original asset
    // names the prepare and share buttons.
    const ZaveImportRecord record = session->imports().front();
    const QString asset = idText(record.originalAssetID);
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.import.") + idText(record.id))) << "the originals start closed";
    press(QStringLiteral("rhythm.originals"), QStringLiteral("disclosureHeader"));
    QQuickItem* card = item(QStringLiteral("rhythm.import.") + idText(record.id));
    ASSERT_NE(card, nullptr);

    press(QStringLiteral("original.prepare.") + asset);
    // The page is settled inside the wait because the share button appears only after preparation
    // has ended and the bindings have run.
    waitFor([&] { scene->settle(); return tryItem(QStringLiteral("original.share.") + asset) != nullptr; });
    // Offered under the imported file's name and extension, saved through the dialog's fields.
    press(QStringLiteral("original.share.") + asset);
    QObject* dialog = findPopup(scene->window().contentItem(), QStringLiteral("original.picker.") + asset + QStringLiteral(".dialog"));
    ASSERT_TRUE(dialog && dialog->property("visible").toBool()) << "the save dialog opens";
    EXPECT_EQ(text(QStringLiteral("fileDialog.name")), QStringLiteral("picked.zto-groove"));
    // The copy goes to a folder made for it, since it keeps the name of the picked file.
    const QString folder = tmp.path() + QStringLiteral("/shared");
    QDir().mkpath(folder);
    typeOver(QStringLiteral("fileDialog.path"), folder);
    // Return commits the typed folder, so that accept saves there under the name already offered.
    QTest::keyClick(&scene->window(), Qt::Key_Return);
    scene->settle();
    press(QStringLiteral("fileDialog.accept"));
    QFile shared(folder + QStringLiteral("/picked.zto-groove"));
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    // Comparing bytes, not parsed values, proves that the file was not written anew from the
    // converted groove.
    EXPECT_EQ(shared.readAll(), bytes) << "the untouched original";
}

// A file that is no groove is refused on the page it was picked or dropped on, and nothing of
// it is kept; a groove of a newer version is kept as an original, and the page says it was not
// converted.
TEST_F(LibraryPages, ARefusedImportSaysSoWhereItWasPickedAndKeepsNothing) {
    startAndLoad();
    showPage();
    const QByteArray groove = grooveBytes();
    // Each page has its own picker, button and message item, so the same broken file goes through
    // both.
    const struct {
        const char* picker;
        const char* button;
        const char* message;
    } pages[] = {{"rhythm.picker", "rhythm.import", "rhythm.importMessage"},
                 {"kits.picker", "kits.import", "kits.importMessage"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.picker);
        press(QString::fromUtf8(page.button));
        // Half of the JSON text leaves its outer object unclosed, so it cannot be parsed at all.
        pick(QString::fromUtf8(page.picker), writePicked(QStringLiteral("cut.zto-groove"), groove.left(groove.size() / 2)));
        waitFor([&] { scene->settle(); return tryItem(QString::fromUtf8(page.message)) != nullptr; });
        // Only the start is compared, because the bracket that follows holds a detailed reason
        // this test does not fix.
        EXPECT_TRUE(text(QString::fromUtf8(page.message))
                        .startsWith(QStringLiteral("This file is not a groove, strum pattern or kit (")))
            << text(QString::fromUtf8(page.message)).toStdString();
        // Nothing kept means three things: no import record, no asset in the session, and no file
        // in the Assets folder on disk.
        EXPECT_TRUE(session->imports().empty());
        EXPECT_TRUE(session->assets().empty());
        EXPECT_TRUE(QDir(path(QStringLiteral("Assets"))).entryList(QDir::Files).isEmpty());
    }
    shootEveryTheme(QStringLiteral("import-refused"), QStringLiteral("rhythm.importMessage"));

    // Kept, not converted: the reason is on the page too. A good file clears it.
    cj::Value newer = cj::parse(groove);
    // The same groove with version 2 still parses, so it takes the other path: its original is
    // kept but no groove is made.
    newer["version"] = 2;
    press(QStringLiteral("rhythm.import"));
    pick(QStringLiteral("rhythm.picker"), writePicked(QStringLiteral("newer.zto-groove"), cj::writeBytes(newer)));
    // A count of exactly one also shows that the two refused files left no record behind.
    waitFor([&] { return session->imports().size() == 1 && !session->isImportingRhythm(); });
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("rhythm.importMessage")),
              QStringLiteral("newer.zto-groove: Original preserved \u00B7 Groove version is unavailable; original preserved"));
    press(QStringLiteral("rhythm.import"));
    pick(QStringLiteral("rhythm.picker"), writePicked(QStringLiteral("picked.zto-groove"), groove));
    waitFor([&] { return session->imports().size() == 2 && !session->isImportingRhythm(); });
    scene->settle();
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.importMessage")));
    // Two records but one groove: the newer file counts as an import without reaching the library.
    EXPECT_EQ(session->grooveLibrary().size(), 1u);
}

// Either page drops the reason of an earlier refused file as soon as the next import starts,
// not only once it ends.
TEST_F(LibraryPages, AnEarlierImportsReasonGoesAsTheNextImportStarts) {
    startAndLoad();
    const QByteArray groove = grooveBytes();
    // Takes either model type, since both offer setSession, importFile and importMessage. The
    // models are driven without a page, so the exact moment at which the message clears can be
    // seen.
    const auto check = [&](auto& model, const QString& page) {
        SCOPED_TRACE(page.toStdString());
        model.setSession(session.get());
        model.importFile(QUrl::fromLocalFile(writePicked(page + QStringLiteral("-cut.zto-groove"), groove.left(groove.size() / 2))));
        // The first import must have failed and left its reason, or the empty message checked
        // below would prove nothing.
        waitFor([&] { return !model.importMessage().isEmpty(); });
        model.importFile(QUrl::fromLocalFile(writePicked(page + QStringLiteral("-picked.zto-groove"), groove)));
        // There is no wait before this check on purpose: importFile itself has to clear the old
        // reason before it returns.
        EXPECT_EQ(model.importMessage(), QString());
        // Lets the good import end before the other model uses the same session.
        waitFor([&] { return !session->isImportingRhythm(); });
    };
    ZaveRhythmLibraryModel rhythm;
    check(rhythm, QStringLiteral("rhythm"));
    ZaveDrumKitLibraryModel kits;
    check(kits, QStringLiteral("kits"));
}

TEST_F(LibraryPages, ARecordWithoutItsOriginalShowsNoCard) {
    writeSaved(richDocument());
    startAndLoad();
    std::vector<ZaveImportRecord> imports = session->imports();
    // The record names uid(78) as its original, but the test adds no such asset. It is put in
    // through the session after loading, beside the records already there.
    imports.push_back(ZaveImportRecord{uid(77), uid(78), std::nullopt, at(), QStringLiteral("Original preserved")});
    session->setImports(imports);
    showPage();
    press(QStringLiteral("rhythm.originals"), QStringLiteral("disclosureHeader"));
    // The document's own record acts as the control: its card proves that the section is open, so
    // the missing card below means something.
    EXPECT_TRUE(tryItem(QStringLiteral("rhythm.import.") + idText(ids::import)));
    EXPECT_FALSE(tryItem(QStringLiteral("rhythm.import.") + idText(uid(77))));
}

// ---- Drum kit library ----

TEST_F(LibraryPages, BuiltInKitsFollowTheSessionsChoice) {
    startAndLoad();
    showPage();
    // A new session has stored no choice of kit, yet the page has to mark one as active.
    EXPECT_TRUE(item(QStringLiteral("kit.warm"))->property("active").toBool()) << "none stored counts as Warm";
    press(QStringLiteral("kit.bt-studio"));
    // The press must reach the composition as well as the page. The message then shows the kit's
    // title, not its objectName.
    EXPECT_EQ(session->composition().builtInDrumKit, ZaveBuiltInDrumKit::studio);
    EXPECT_EQ(text(QStringLiteral("kits.message")), QStringLiteral("Dry Studio"));
    EXPECT_TRUE(item(QStringLiteral("kit.bt-studio"))->property("active").toBool());
    EXPECT_FALSE(item(QStringLiteral("kit.warm"))->property("active").toBool());
}

// Removal only marks a kit with a time in removedAt. The kit keeps its place in the list, which is
// why front() still finds it after removal and after restoring.
TEST_F(LibraryPages, RemovingAKitAsksFirstAndRestoreBringsItBack) {
    writeSaved(richDocument());
    startAndLoad();
    showPage();
    const QString kit = idText(ids::kit);
    EXPECT_FALSE(item(QStringLiteral("kit.warm"))->property("active").toBool()) << "an imported kit is chosen";
    EXPECT_EQ(text(QStringLiteral("kits.use.") + kit), QStringLiteral("Use samples")) << "not installed in the engine";

    press(QStringLiteral("kits.remove.") + kit);
    ASSERT_TRUE(tryItem(QStringLiteral("kits.remove.confirm")));
    press(QStringLiteral("kits.remove.cancel"));
    EXPECT_FALSE(session->drumKits().front().removedAt) << "dismissing removes nothing";

    // The confirmation must act on the kit whose Remove was pressed last. Asking for the slice
    // kit, cancelling, then asking for the first kit would expose a target left over from before.
    press(QStringLiteral("kits.remove.") + idText(ids::sliceKit));
    press(QStringLiteral("kits.remove.cancel"));
    press(QStringLiteral("kits.remove.") + kit);
    EXPECT_EQ(text(QStringLiteral("dialogTitle")), QStringLiteral("Remove this kit from the library?"));
    press(QStringLiteral("kits.remove.confirm"));
    EXPECT_TRUE(session->drumKits().front().removedAt) << "the kit of the last Remove pressed";
    EXPECT_FALSE(session->drumKits()[1].removedAt);
    // The removed kit was the chosen one, so the choice is cleared too and the page falls back to
    // Warm.
    EXPECT_FALSE(session->activeDrumKitID());
    EXPECT_FALSE(tryItem(QStringLiteral("kits.card.") + kit));
    EXPECT_TRUE(item(QStringLiteral("kit.warm"))->property("active").toBool());

    // The section of removed kits starts closed, so it has to be opened before its restore button
    // can be pressed.
    press(QStringLiteral("kits.removed"), QStringLiteral("disclosureHeader"));
    press(QStringLiteral("kits.restore.") + kit);
    EXPECT_FALSE(session->drumKits().front().removedAt);
    EXPECT_TRUE(tryItem(QStringLiteral("kits.card.") + kit));
    // This was the only removed kit, so restoring it takes the whole section away.
    EXPECT_FALSE(tryItem(QStringLiteral("kits.removed")));
}

TEST_F(LibraryPages, KitCardsShowRolesAndFollowTheRecorderAndIssues) {
    ZaveDocument d = richDocument();
    // The last kit in the document is the slice kit, looked up below as the broken one.
    d.drumKits->back().issue = QStringLiteral("Sample 1 needs an unsupported decoder");
    writeSaved(d);
    startAndLoad();
    ASSERT_EQ(session->drumKits().size(), 2u);
    // A mapping past the samples (which the saved document refuses) reads as unavailable.
    ZaveDrumKit odd = session->drumKits().front();
    // The kit has two samples, so index 7 points at none. The change is made on a copy and given
    // straight to the model's function, leaving the session's kit alone.
    odd.mapping[QStringLiteral("crash")] = {7};
    // Rows come in alphabetical order of role, with sample indices turned into names. Several
    // names are joined by commas, and a role may have nothing after its dot.
    EXPECT_EQ(ZaveDrumKitLibraryModel::roleRows(odd),
              (QStringList{QStringLiteral("crash \u00B7 Unavailable"), QStringLiteral("kick \u00B7 kick"),
                           QStringLiteral("ride \u00B7 "), QStringLiteral("snare \u00B7 snare, kick")}));
    showPage();
    const QString kit = idText(ids::kit);
    const QString broken = idText(ids::sliceKit);
    press(QStringLiteral("kits.roles.") + kit, QStringLiteral("disclosureHeader"));
    EXPECT_EQ(text(QStringLiteral("kits.samples.") + kit), QStringLiteral("2 samples \u00B7 zto-kit-v1"));

    EXPECT_EQ(text(QStringLiteral("kits.status.") + broken), QStringLiteral("Sample 1 needs an unsupported decoder"));
    // A kit with an issue can be neither used nor prepared, while its healthy neighbour stays
    // usable.
    EXPECT_FALSE(item(QStringLiteral("kits.use.") + broken)->isEnabled());
    EXPECT_FALSE(item(QStringLiteral("kits.prepare.") + broken)->isEnabled());
    EXPECT_TRUE(item(QStringLiteral("kits.use.") + kit)->isEnabled());

    // Setting the state tells nobody by itself. The page reads it again when changed() is emitted,
    // so the two lines belong together, here and below.
    recorder->current = SessionRecorder::State::recording;
    emit recorder->changed();
    scene->settle();
    EXPECT_FALSE(item(QStringLiteral("kits.use.") + kit)->isEnabled()) << "a take is being recorded";
    // Recording blocks the switch to another kit's samples but not their preparation.
    EXPECT_TRUE(item(QStringLiteral("kits.prepare.") + kit)->isEnabled());
    recorder->current = SessionRecorder::State::idle;
    emit recorder->changed();
    scene->settle();

    press(QStringLiteral("kits.prepare.") + kit);
    EXPECT_EQ(text(QStringLiteral("kits.status.") + kit), QStringLiteral("Prepared locally"));
}

// "Use samples" is refused while the microphone is held, the recorder is busy or a kit is
// being prepared, and otherwise starts the kit's preparation.
TEST_F(LibraryPages, UseSamplesWaitsForTheMicrophoneTheRecorderAndAPreparation) {
    writeSaved(richDocument());
    startAndLoad();
    showPage();
    const QString use = QStringLiteral("kits.use.") + idText(ids::kit);
    using State = SessionRecorder::State;
    // Each hold is a function that turns it on or off. It is released and checked again before the
    // next one, so that each is tested alone.
    const struct {
        const char* what;
        std::function<void(bool)> set;
    } holds[] = {
        {"the microphone", [this](bool on) { session->editCore([on](VTSessionCore& c) { c.microphoneActive = on; }); }},
        {"a kit being prepared", [this](bool on) { session->setPreparingKit(on); }},
    };
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.what);
        hold.set(true);
        scene->settle();
        EXPECT_FALSE(item(use)->isEnabled());
        EXPECT_TRUE(item(QStringLiteral("kit.bt-studio"))->isEnabled()) << "built-in kits stay choosable";
        hold.set(false);
        scene->settle();
        EXPECT_TRUE(item(use)->isEnabled());
    }
    // The button is blocked from the request for permission until saving ends. Saved and failed
    // both count as finished, so they allow it again just as idle does.
    const struct {
        State state;
        bool usable;
    } states[] = {{State::idle, true},       {State::requestingPermission, false}, {State::preparing, false},
                  {State::recording, false}, {State::stopping, false},             {State::saving, false},
                  {State::saved, true},      {State::failed, true}};
    for (const auto& row : states) {
        SCOPED_TRACE(int(row.state));
        recorder->current = row.state;
        emit recorder->changed();
        scene->settle();
        EXPECT_EQ(item(use)->isEnabled(), row.usable);
    }
    recorder->current = State::idle;
    emit recorder->changed();
    scene->settle();

    // The press starts a preparation of this kit (here it ends at once: the fixture keeps no
    // original file for it).
    QStringList messages;
    // One press sets two messages in turn, and the page shows just the last. Collecting them from
    // the signal keeps the opening message, which would otherwise be overwritten before it could
    // be read.
    QObject::connect(session.get(), &ZaveSession::kitMessageChanged, scene->root(),
                     [&] { messages << session->kitMessage().value_or(QString()); });
    press(use);
    // Checked before front() is read, which needs a list with something in it.
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.front(), QStringLiteral("Decoding Kit\u2026"));
    EXPECT_TRUE(text(QStringLiteral("kits.message")).startsWith(QStringLiteral("Kit unavailable \u00B7 ")))
        << text(QStringLiteral("kits.message")).toStdString();
}

TEST_F(LibraryPages, AKitFileIsImportedThroughThePicker) {
    startAndLoad();
    showPage();
    // The lengths are given because the bytes contain zeros: without them the text would end at
    // the first zero, before WAVE.
    const QByteArray wav = QByteArray("RIFF\x10\0\0\0WAVE", 12) + QByteArray(8, '\0');
    // The sample travels as base64 inside the JSON, and the mapping refers to it by position: kick
    // uses asset 0, which is kick.wav.
    const QByteArray kit = cj::writeBytes(cj::Value{
        {"format", "zto-drum-kit-v2"},
        {"name", "Garage"},
        {"assets", cj::Value::array({{{"name", "kick.wav"}, {"data", common::base64::encode(wav).toStdString()}}})},
        {"mapping", {{"kick", 0}}}});
    press(QStringLiteral("kits.import"));
    pick(QStringLiteral("kits.picker"), writePicked(QStringLiteral("garage.ztokit"), kit));
    waitFor([&] { return session->drumKits().size() == 1 && !session->isImportingRhythm(); });
    scene->settle();
    const QString id = idText(session->drumKits().front().id);
    // The sample is a bare header and padding, yet the kit counts as available: importing does not
    // depend on playable audio.
    EXPECT_EQ(text(QStringLiteral("kits.status.") + id), QStringLiteral("Available to prepare"));
    EXPECT_FALSE(tryItem(QStringLiteral("kits.none")));
}

// Fills the page with its awkward cases at once, then checks it in every theme, first plain and
// then with the removal dialog open.
TEST_F(LibraryPages, Screenshots) {
    ZaveDocument d = richDocument();
    // The copy is taken before the issue is set below, so the removed kit has none. It needs an id
    // of its own, as ids name the cards.
    ZaveDrumKit removed = d.drumKits->back();
    removed.id = uid(80);
    removed.name = QStringLiteral("Old brushes");
    removed.removedAt = at(9);
    d.drumKits->push_back(removed);
    (*d.drumKits)[1].issue = QStringLiteral("Kit version 9 is unavailable");
    // The long title forces the card's label onto more than one line, where large text is most
    // likely to run out of room.
    d.grooves->push_back(libraryGroove(QStringLiteral("Shuffle in 12/8 with a long name that wraps"), VTMeter{12, 8, {3, 3, 3, 3}}, 64, 4));
    writeSaved(d);
    startAndLoad();
    session->setKitMessage(QStringLiteral("Kit unavailable \u00B7 Decoding is not possible."));
    // Taller than usual, because three sections are opened before the pictures are taken.
    showPage(QSize(430, 1900));
    press(QStringLiteral("kits.roles.") + idText(ids::kit), QStringLiteral("disclosureHeader"));
    press(QStringLiteral("kits.removed"), QStringLiteral("disclosureHeader"));
    press(QStringLiteral("rhythm.originals"), QStringLiteral("disclosureHeader"));
    // The presses above may have scrolled the page, so it is put back to the top and the pictures
    // start from the same place.
    scene->find(QStringLiteral("scroller"))->setProperty("contentY", 0);
    // The result counts the texts that were judged. Requiring more than zero keeps the check from
    // passing when it found nothing to look at.
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("handoff")), 0) << "no body text was judged";

    press(QStringLiteral("kits.remove.") + idText(ids::kit));
    EXPECT_GT(shootAndCheckEveryTheme(QStringLiteral("remove")), 0) << "no body text was judged";
    // Closes the dialog without removing the kit.
    press(QStringLiteral("kits.remove.cancel"));
}

} // namespace
