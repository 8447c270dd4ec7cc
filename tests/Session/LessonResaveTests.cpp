// Saving a lesson entry again: what the kept record must carry from the entry it replaces
// (the assigned material, the first date, its place), through each later save and onto disk;
// and a save that does not reach saved answers false.

#include "SessionFixture.h"

#include "Common/Files.h"

#include <atomic>
#include <cerrno>

using namespace sessiontest;

namespace {

ZaveLessonMaterial scaleMaterial() {
    ZaveLessonMaterial m;
    m.kind = QStringLiteral("scale");
    m.root = 2;
    m.collection = QStringLiteral("Major");
    m.modeIndex = 1;
    m.family = QStringLiteral("CAGED");
    m.tempo = 96;
    return m;
}

class LessonResave : public SessionTest {
protected:
    void SetUp() override {
        startAndLoad();
        // A lesson a teacher shared: its draft and its kept entry carry the same id, the kept
        // entry the material assigned with it.
        LessonWrapUpDraft d;
        d.title = QStringLiteral("Scales");
        d.recap = QStringLiteral("Play the D scale.");
        id = d.id;
        auto drafts = session->lessonDrafts();
        drafts.push_back(d);
        session->setLessonDrafts(drafts);
        KeptLessonWrapUp kept{id, QStringLiteral("Scales"), d.recap, std::nullopt, {}, clock.now(), scaleMaterial()};
        KeptLessonWrapUp other{QUuid::createUuid(), QStringLiteral("Other"), QString(), std::nullopt, {}, clock.now(), std::nullopt};
        session->setKeptLessons({other, kept});
        keptAt = clock.now();
        finishSaving();
    }
    const KeptLessonWrapUp* kept(const std::vector<KeptLessonWrapUp>& list) const {
        for (const auto& k : list)
            if (k.id == id)
                return &k;
        return nullptr;
    }
    void editDraft(const std::function<void(LessonWrapUpDraft&)>& change) {
        auto drafts = session->lessonDrafts();
        for (auto& d : drafts)
            if (d.id == id)
                change(d);
        session->setLessonDrafts(drafts);
    }

    QUuid id;
    QDateTime keptAt;
};

TEST_F(LessonResave, EverySaveCarriesTheAssignedMaterialTheFirstDateAndThePlace) {
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        clock.advance(std::chrono::hours(24));
        editDraft([round](LessonWrapUpDraft& d) { d.notes = QStringLiteral("Round %1").arg(round); });
        ASSERT_TRUE(testsupport::await(session->saveLessonEntry(id)));
        ASSERT_EQ(session->keptLessons().size(), 2u);
        EXPECT_EQ(session->keptLessons()[1].id, id) << "replaced in place";
        const KeptLessonWrapUp* inMemory = kept(session->keptLessons());
        ASSERT_NE(inMemory, nullptr);
        EXPECT_EQ(inMemory->assignedMaterial, scaleMaterial());
        EXPECT_EQ(inMemory->keptAt, keptAt);
        EXPECT_EQ(inMemory->notes, QStringLiteral("Round %1").arg(round)) << "the draft's own edits are kept too";
        const ZaveDocument saved = savedDocument();
        const KeptLessonWrapUp* onDisk = kept(saved.keptLessons);
        ASSERT_NE(onDisk, nullptr);

        EXPECT_EQ(*onDisk, *inMemory);
    }
}

TEST_F(LessonResave, ASaveThatDoesNotReachSavedAnswersFalseAndKeepsTheMaterialInMemory) {
    // Outright failure: the document write is refused.
    {
        common::files::InjectedFaults faults([](common::files::FileCall call, const QString& p) {
            return call == common::files::FileCall::rename && p.endsWith(QStringLiteral("zave.json")) ? EIO : 0;
        });
        EXPECT_FALSE(testsupport::await(session->saveLessonEntry(id)));
        EXPECT_EQ(session->storageState(), StorageState::failed);
    }
    ASSERT_NE(kept(session->keptLessons()), nullptr);
    EXPECT_EQ(kept(session->keptLessons())->assignedMaterial, scaleMaterial());

    // Pending: a newer change while the entry's save is written leaves that save undecided.
    auto saving = session->saveLessonEntry(id);
    editTempo(session->core().transport.tempoBPM + 1);
    EXPECT_FALSE(testsupport::await(std::move(saving)));
    EXPECT_EQ(session->storageState(), StorageState::saving);
    finishSaving();
    const ZaveDocument saved = savedDocument();
    ASSERT_NE(kept(saved.keptLessons), nullptr);
    EXPECT_EQ(kept(saved.keptLessons)->assignedMaterial, scaleMaterial());
}

} // namespace
