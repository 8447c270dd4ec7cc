/*
 * Checks what a TeacherLesson derives from its stored fields without a store or disk. The first
 * tests cover the default subject and the cleaning of text for students; the next ones cover
 * visibleResult, which lays the teacher's edits, additions and omissions over the stored result
 * and returns the outcome as a new value. The last test covers mergeHistory, where an incoming
 * history entry meets the copy the device already has. Dates in subjects depend on the installed
 * zone and locale, so the tests that read them hold a FixedEnvironment.
 */
#include "TeacherFixtures.h"

#include "Veltrane/Teacher/TeacherHistory.h"

using namespace teacherfixtures;

TEST(TeacherLesson, DefaultSubjectIsMonthAndDayInTheDeviceZone) {
    FixedEnvironment environment; // New York
    // The last time is 02:00 UTC on March 5, which is 21:00 on March 4 in New York, so a subject
    // built from the UTC date would be a day off. Months and days have no leading zero in this
    // locale.
    const struct {
        const char* created;
        const char* expected;
    } cases[] = {
        {"2025-11-14T15:00:00Z", "11/14 wrap-up"},
        {"2026-01-01T12:00:00Z", "1/1 wrap-up"},
        {"2026-03-05T02:00:00Z", "3/4 wrap-up"}, // still the evening before in New York
    };
    for (const auto& c : cases)
        EXPECT_EQ(lesson(1, student(), c.created).defaultEmailSubject(), QString::fromUtf8(c.expected)) << c.created;
}

TEST(TeacherLesson, TheSubjectsDateFollowsTheLocale) {
    FixedEnvironment environment;
    // The locale decides the order of day and month, the separator and the leading zeros; the word
    // "wrap-up" stays the same. For German the date ends without a dot, as the year and its
    // separator are left out.
    const struct {
        QLocale locale;
        const char* expected;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/4 wrap-up"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "04/03 wrap-up"},
        {QLocale(QLocale::German, QLocale::Germany), "04.03 wrap-up"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "03/04 wrap-up"},
    };
    for (const auto& c : cases) {
        // Replaces the environment that the fixture installed, with new settings for each row. The
        // fixture's destructor still restores the system one at the end.
        TeacherEnvironment::install({QTimeZone("America/New_York"), c.locale, std::make_shared<TeacherMemorySettings>()});
        EXPECT_EQ(lesson(1, student(), "2026-03-04T15:00:00Z").defaultEmailSubject(), QString::fromUtf8(c.expected))
            << c.locale.name().toStdString();
    }
}

TEST(TeacherLesson, AnAddedMaterialStandsBeforeTheSignOff) {
    FixedEnvironment environment;
    TeacherLesson l = savedLesson(1);
    // The body as the computer wrote it, signed.
    l.result->emailBody = QStringLiteral("Hi Ada,\n\nGreat work on barre chords today.\n\nSee you next lesson!\nMs Rivera");
    const TeacherMaterial added = material(3, QStringLiteral("Circle of fifths"));
    // Only the list of added materials changes. The stored body is left alone, and visibleResult
    // has to find the place for the title and link.
    l.addedMaterials = std::vector<TeacherMaterial>{added};
    const QString body = l.visibleResult()->emailBody;
    EXPECT_TRUE(body.endsWith(QStringLiteral("See you next lesson!\nMs Rivera"))) << body.toStdString();
    EXPECT_LT(body.indexOf(added.url), body.indexOf(QStringLiteral("See you next lesson!")));
}

TEST(TeacherLesson, StudentFacingTextDropsReviewSentencesOnlyWithWarnings) {
    const QString text = QStringLiteral(
        "Review unclear instructions before sending.\n\nWork on the groove.\n\nNeeds teacher confirmation:\nA\nB");
    // Without warnings the text comes back unchanged, even though it contains sentences the next
    // call removes.
    EXPECT_EQ(TeacherLesson::studentFacingText(text, {}), text);
    // With warnings, two parts go: the opening review sentence, and the confirmation heading
    // together with the lines A and B below it. The blank lines around them go too, which leaves
    // just the one sentence.
    EXPECT_EQ(TeacherLesson::studentFacingText(text, {QStringLiteral("A"), QStringLiteral("B")}),
              QStringLiteral("Work on the groove."));
    // A longer wording of the review sentence is recognised as well, and the warning "x" need not
    // occur in the text for the sentence to be dropped.
    EXPECT_EQ(TeacherLesson::studentFacingText(QStringLiteral("Please review the unclear instructions listed below "
                                                              "before sending this lesson.\n\nHi"),
                                               {QStringLiteral("x")}),
              QStringLiteral("Hi"));
}

TEST(TeacherLesson, NoVisibleResultWithoutAResult) {
    TeacherLesson l = lesson(1);
    // Edits and the draft mark are overlays on a result; without one there is nothing to show, and
    // visibleResult stays empty.
    l.editedWrapUp = QStringLiteral("Edited wrap-up text");
    l.hasLocalDraft = true;
    EXPECT_FALSE(l.visibleResult());
}

TEST(TeacherLesson, VisibleSubjectFollowsTheLocalDraft) {
    FixedEnvironment environment;
    // Only a draft mark of true lets the stored subject through; an absent mark acts like false.
    // The generic subject gives way to the dated one even in a local draft.
    const struct {
        std::optional<bool> hasLocalDraft;
        const char* stored;
        const char* expected;
    } cases[] = {
        {std::nullopt, "Scales", "3/4 wrap-up"},
        {false, "Scales", "3/4 wrap-up"},
        {true, "Scales", "Scales"},
        {true, "Your lesson wrap-up", "3/4 wrap-up"},
    };
    for (const auto& c : cases) {
        TeacherLesson l = savedLesson(1);
        l.hasLocalDraft = c.hasLocalDraft;
        l.result->emailSubject = QString::fromUtf8(c.stored);
        EXPECT_EQ(l.visibleResult()->emailSubject, QString::fromUtf8(c.expected)) << c.stored;
    }
}

TEST(TeacherLesson, EditedNotesComposeTheEmail) {
    FixedEnvironment environment;
    TeacherLesson l = savedLesson(1, student(1, QStringLiteral("Ada Lovelace")));
    // An edited wrap-up makes visibleResult compose the e-mail anew, so the body stored by
    // savedLesson does not appear. The greeting takes the first word of the student's name.
    l.editedWrapUp = QStringLiteral("Steady tempo today.");
    l.editedPracticeSteps = QStringList{QStringLiteral("Scale at 80 BPM")};
    l.teacherName = QStringLiteral("Ms. Byron");
    EXPECT_EQ(l.visibleResult()->emailBody, QStringLiteral("Hi Ada,\n\nSteady tempo today.\n\nPractice this week:\n"
                                                           "• Scale at 80 BPM\n\nSee you next lesson!\nMs. Byron"));

    // Materials follow the steps; an empty teacher name still adds its line.
    l.result->materials = {material(1)};
    // An empty name is still a name: the body ends with a newline and nothing after it. Only
    // resetting the optional, as below, drops that line.
    l.teacherName = QString();
    EXPECT_EQ(l.visibleResult()->emailBody,
              QStringLiteral("Hi Ada,\n\nSteady tempo today.\n\nPractice this week:\n• Scale at 80 BPM\n\n"
                             "Veltrane materials:\nC major scale\nhttps://example.com/veltrane/lesson/#m1\n\n"
                             "See you next lesson!\n"));

    // A name that begins with a space has an empty first word; an edited body wins and is not cleaned.
    l.student.name = QStringLiteral(" Ada");
    l.result->materials.clear();
    l.teacherName.reset();
    // An edited list with no steps leaves out the practice heading altogether, and does not fall
    // back to the steps stored in the result.
    l.editedPracticeSteps = QStringList{};
    EXPECT_EQ(l.visibleResult()->emailBody, QStringLiteral("Hi ,\n\nSteady tempo today.\n\nSee you next lesson!"));
    l.editedEmailBody = QStringLiteral("Review unclear instructions before sending.\n\nMine");
    // A warning would have the review sentence removed from a stored body, so this shows that the
    // teacher's own text is exempt.
    l.result->materialWarnings = QStringList{QStringLiteral("check")};
    EXPECT_EQ(l.visibleResult()->emailBody, QStringLiteral("Review unclear instructions before sending.\n\nMine"));
    EXPECT_EQ(l.visibleResult()->wrapUp, QStringLiteral("Steady tempo today.")) << "an edited wrap-up is kept as written";
}

TEST(TeacherLesson, StoredEmailIsCleanedLinkedAndStrippedOfOmittedMaterials) {
    FixedEnvironment environment;
    TeacherLesson l = savedLesson(1);
    const TeacherMaterial kept = material(1, QStringLiteral("C major scale"));
    const TeacherMaterial dropped = material(2, QStringLiteral("Funk 16ths"));
    l.result->materials = {kept, dropped};
    l.result->materialWarnings = QStringList{QStringLiteral("Check the strum")};
    // The dropped material's link occurs twice, once under its title and once within a sentence,
    // so removing only the title and link pair would not be enough.
    l.result->emailBody = QStringLiteral("Review unclear instructions before sending.\n\nHi Ada\n\n") + kept.title + "\n"
        + kept.url + QStringLiteral("\n\n") + dropped.title + "\n" + dropped.url + QStringLiteral("\n\nSee ")
        + dropped.url + QStringLiteral("\n\nNeeds teacher confirmation:\nCheck the strum");
    l.result->diagrams = std::vector<TeacherDiagramAttachment>{
        {testsupport::uuid(50), dropped.id, "a.png", "x"}, {testsupport::uuid(51), kept.id, "b.png", "y"}};

    const TeacherMaterial added = material(3, QStringLiteral("Circle of fifths"));
    // Another id but the link of a material that is already there. Links decide what counts as a
    // duplicate, so this one is left out, as is the second copy of the added material.
    TeacherMaterial sameURL = material(4, QStringLiteral("Scale again"));
    sameURL.url = kept.url;
    l.addedMaterials = std::vector<TeacherMaterial>{added, sameURL, added};
    // Only the first of these is expected to survive: the second is for a material that already
    // has a diagram by then, and the third is for the kept material, whose diagram came with the
    // result.
    l.addedDiagrams = std::vector<TeacherDiagramAttachment>{{testsupport::uuid(52), added.id, "c.png", "z"},
                                                            {testsupport::uuid(53), added.id, "d.png", "w"},
                                                            {testsupport::uuid(54), kept.id, "e.png", "v"}};
    l.omittedMaterialIDs = std::vector<QUuid>{dropped.id};

    const TeacherResult v = *l.visibleResult();
    // Taking out the dropped title and link leaves the blank lines on both sides, hence four
    // newlines in a row, and "See " loses only the link. With no sign-off in the body, the added
    // material goes to the end.
    EXPECT_EQ(v.emailBody, QStringLiteral("Hi Ada\n\n") + kept.title + "\n" + kept.url + QStringLiteral("\n\n\n\nSee ")
                               + QStringLiteral("\n\n") + added.title + "\n" + added.url);
    ASSERT_EQ(v.materials.size(), 2u);
    EXPECT_EQ(v.materials[0], kept);
    EXPECT_EQ(v.materials[1], added);
    ASSERT_TRUE(v.diagrams);
    ASSERT_EQ(v.diagrams->size(), 2u);
    EXPECT_EQ((*v.diagrams)[0].id, testsupport::uuid(51));
    EXPECT_EQ((*v.diagrams)[1].id, testsupport::uuid(52));
    // The digest still names the stored result, although the visible text now differs from it.
    EXPECT_EQ(v.digest, l.result->digest);
    EXPECT_EQ(l.result->materials.size(), 2u) << "the stored result is never changed";
}

TEST(TeacherLesson, MergingAHistoryEntryKeepsWhatOnlyTheDeviceHas) {
    TeacherHistoryEntry entry;
    entry.id = testsupport::uuid(101);
    entry.revision = QString(64, QLatin1Char('r'));
    // Differs from the digest of savedLesson, so the first merge sees a changed result. The second
    // merge sets both equal.
    entry.resultDigest = QString(64, QLatin1Char('b'));
    entry.archivedAt = date("2026-03-06T10:00:00Z");
    entry.priorResults = std::vector<TeacherResult>{result(entry.id)};

    TeacherLesson previous = savedLesson(1);
    previous.recordingGaps = std::vector<TeacherRecordingGap>{{testsupport::uuid(9), 3.5, date("2026-03-04T15:01:00Z"), std::nullopt}};
    previous.recordingNeedsReview = true;
    previous.files = std::vector<TeacherFileAttachment>{{testsupport::uuid(8), "chart.pdf", "application/pdf", 10}};
    previous.cleanupPending = true;
    previous.omittedMaterialIDs = std::vector<QUuid>{testsupport::uuid(7)};
    previous.message = QStringLiteral("Earlier message");
    previous.result->emailSubject = QStringLiteral("My subject");
    previous.result->emailBody = QStringLiteral("My body");

    // Builds the lesson as it stands just before a merge, with the new result in place and the
    // message and cleanup mark cleared. It captures previous by reference, so a later call picks
    // up the changes made to it in between.
    const auto committed = [&] {
        TeacherLesson l = previous;
        l.result = result(entry.id);
        l.result->digest = entry.resultDigest;
        l.message.reset();
        l.cleanupPending = false;
        return l;
    };

    // A local draft keeps the device's subject and body.
    previous.hasLocalDraft = true;
    TeacherLesson merged = committed();
    // The last argument says whether the recording is still on the device: true gives audioDeleted
    // false, and the merge below with false gives the opposite.
    merged.mergeHistory(entry, previous, true);
    EXPECT_EQ(merged.recordingGaps, previous.recordingGaps);
    EXPECT_EQ(merged.recordingNeedsReview, true);
    EXPECT_EQ(merged.files, previous.files);
    // The lesson went in with this mark cleared, so the merge must have taken it back from the
    // device's copy.
    EXPECT_TRUE(merged.cleanupPending);
    EXPECT_FALSE(merged.audioDeleted) << "the recording is still on the device";
    EXPECT_EQ(merged.historyRevision, entry.revision);
    EXPECT_EQ(merged.priorResults, entry.priorResults);
    EXPECT_EQ(merged.archivedAt, entry.archivedAt);
    EXPECT_EQ(merged.result->emailSubject, QStringLiteral("My subject"));
    EXPECT_EQ(merged.result->emailBody, QStringLiteral("My body"));
    EXPECT_EQ(merged.message, QStringLiteral("Notes synced. Your local email-draft edits are retained on this device."));

    // Same digest: the lesson keeps its message; a pending archive keeps the device's mark.
    previous.hasLocalDraft.reset();
    previous.result->digest = entry.resultDigest;
    // The device has a change of its own waiting and is not archived, so the entry's archive date
    // must not overwrite that.
    previous.pendingArchiveOperation = testsupport::uuid(6);
    merged = committed();
    merged.mergeHistory(entry, previous, false);
    EXPECT_EQ(merged.message, QStringLiteral("Earlier message"));
    EXPECT_FALSE(merged.archivedAt);
    EXPECT_TRUE(merged.audioDeleted);

    // New to the device.
    TeacherLesson fresh = lesson(1);
    fresh.result = result(entry.id);
    // With no earlier copy there is nothing to carry over: files stay absent, no cleanup is
    // pending, and the archive date comes straight from the entry.
    fresh.mergeHistory(entry, std::nullopt, false);
    EXPECT_EQ(fresh.message, QStringLiteral("Saved lesson synced from your teacher computer."));
    EXPECT_FALSE(fresh.files);
    EXPECT_FALSE(fresh.cleanupPending);
    EXPECT_EQ(fresh.archivedAt, entry.archivedAt);
}
