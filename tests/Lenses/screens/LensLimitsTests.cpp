// The practice chord lens's suffix field at its length limit, typed and pasted through the
// screen: the run keeps at most 40 characters, and exactly 40 are kept whole.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Common/Text.h"
#include "Common/UuidText.h"
#include "LensScreenSupport.h"
#include "Session/SessionFixture.h"
#include "Veltrane/Lenses/screens/ZavePracticeChordLensModel.h"
#include "Veltrane/Practice/ZavePracticeChordStudy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace sessiontest;

namespace {

class LensSuffixLimit : public testsupport::ScreenTest<SessionTest> {
protected:
    void SetUp() override {
        startAndLoad();
        session->editComposition([](ZaveComposition& c) {
            c.harmony.view = QStringLiteral("drone");
            c.harmony.selectedDegree = 0;
        });
        session->beginPracticeIdea(QStringLiteral("see-chord-everywhere"), QString());
        runID = session->practiceJournal().sessions.front().id;
        scene = lenstest::practiceLensScene(session.get(), runID);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        // Custom tones show the suffix field; the type menu itself is covered by the lens's own tests.
        // Tones no chord type has keep the field shown whatever the suffix, an empty one included.
        openPanel(QStringLiteral("practice.lens.chooseChord"));
        auto* study = scene->root()->findChild<ZavePracticeChordLensModel*>();
        ASSERT_NE(study, nullptr);
        study->chooseType(QStringLiteral("custom"));
        session->editPracticeRun(runID, [](ZavePracticeRun& run) { run.chordStudy->pitchClasses = {0, 1, 7}; });
        scene->settle();
        openPanel(QStringLiteral("practice.lens.custom"));
        ASSERT_NE(tryItem(QStringLiteral("practice.lens.suffix")), nullptr) << text(QStringLiteral("practice.lens.chord")).toStdString();
    }
    // Scrolls only when the control is outside the window, as a user would.
    void clickInView(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        const QRectF r = target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
        if (r.top() < 0 || r.bottom() > scene->window().height())
            testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    void openPanel(const QString& name) {
        QQuickItem* panel = item(name);
        ASSERT_NE(panel, nullptr);
        if (!panel->property("expanded").toBool())
            clickInView(testsupport::findShown(panel, QStringLiteral("disclosureHeader")));
        ASSERT_TRUE(panel->property("expanded").toBool()) << name.toStdString();
    }
    QString storedSuffix() const {
        for (const auto& run : session->practiceJournal().sessions)
            if (run.id == runID && run.chordStudy)
                return run.chordStudy->suffix;
        return QStringLiteral("<no study>");
    }
    // Clicks into the field, clears it and pastes `pasted` from the clipboard.
    void paste(const QString& pasted) {
        QQuickItem* field = item(QStringLiteral("practice.lens.suffix"));
        ASSERT_NE(field, nullptr);
        testsupport::click(scene->window(), field);
        QTest::keySequence(&scene->window(), QKeySequence::SelectAll);
        QTest::keyClick(&scene->window(), Qt::Key_Delete);
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keySequence(&scene->window(), QKeySequence::Paste);
        scene->settle();
    }

    QUuid runID;
};

struct SuffixRow {
    int typed;
    int kept;
};

TEST_F(LensSuffixLimit, TypedSuffixKeepsAtMostFortyCharacters) {
    // At the limit and one past it.
    for (const SuffixRow row : {SuffixRow{40, 40}, SuffixRow{41, 40}}) {
        SCOPED_TRACE(row.typed);
        QString typed;
        for (int i = 0; i < row.typed; ++i)
            typed += QChar(u'a' + i % 26);
        typeOver(QStringLiteral("practice.lens.suffix"), typed);
        EXPECT_EQ(storedSuffix(), typed.left(row.kept));
        EXPECT_EQ(text(QStringLiteral("practice.lens.chord")), QStringLiteral("C") + typed.left(row.kept));
        EXPECT_EQ(text(QStringLiteral("practice.lens.suffix")), typed.left(row.kept)) << "the field shows what the run keeps";
    }
}

TEST_F(LensSuffixLimit, PastingFiftyCharactersKeepsTheFirstForty) {
    QString pasted;
    for (int i = 0; i < 50; ++i)
        pasted += QChar(u'0' + i % 10);
    paste(pasted);
    EXPECT_EQ(storedSuffix(), pasted.left(40));
    EXPECT_EQ(storedSuffix().size(), 40);
    EXPECT_EQ(text(QStringLiteral("practice.lens.suffix")), pasted.left(40)) << "the field shows what the run keeps";
}

TEST_F(LensSuffixLimit, TheCutCountsCharactersAsTheyAreSeen) {
    // A row per paste: each is longer than 40 characters as seen, and each keeps exactly 40,
    // whole; a character made of two code units or of a letter and its accent is never split.
    const QString accented = QStringLiteral("e\u0301");
    const QString face = QStringLiteral("\U0001F600");
    const struct {
        const char* what;
        QString pasted;
        QString kept;
    } rows[] = {
        {"an emoji as the fortieth", QString(39, QLatin1Char('a')) + face + QStringLiteral("bbbbbbbbbb"),
         QString(39, QLatin1Char('a')) + face},
        {"fifty accented letters", accented.repeated(50), accented.repeated(40)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        paste(row.pasted);
        EXPECT_EQ(storedSuffix(), row.kept);
        EXPECT_EQ(common::text::characterCount(storedSuffix()), 40);
    }
}

} // namespace
