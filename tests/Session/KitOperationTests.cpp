// Kit choices: built-in kits and their message, marking kits prepared, soft removal of the
// active and of other kits, restoring, and the guard before the first load.

#include "SessionFixture.h"

using namespace sessiontest;
using namespace documenttest;
using namespace std::chrono_literals;

namespace {

// Works on a document with two kits: ids::kit, which is active and comes first, and ids::sliceKit
// after it. It is written before the session starts, because the load reads it from the store.
class KitOperations : public SessionTest {
protected:
    void SetUp() override {
        writeSaved(richDocument());
        startAndLoad();
        ASSERT_EQ(session->activeDrumKitID(), ids::kit);
    }
    const ZaveDrumKit& kit(const QUuid& id) const {
        for (const ZaveDrumKit& k : session->drumKits())
            if (k.id == id)
                return k;
        // A missing kit is reported as a failure, but the function still has to return a
        // reference; the static empty kit outlives the call.
        static const ZaveDrumKit none;
        ADD_FAILURE() << "no kit";
        return none;
    }
    // The session's stamps hold whole seconds, so the clock is cut the same way; otherwise a
    // fraction of a second would make equal times differ.
    QDateTime now() const { return common::dates::wholeSeconds(clock.now()); }
};

TEST_F(KitOperations, ABuiltInKitLeavesTheImportedKitAndNamesItself) {
    const int builtIns = audio->builtInKits;
    session->useBuiltInKit(ZaveBuiltInDrumKit::studio);
    EXPECT_FALSE(session->activeDrumKitID());
    EXPECT_GT(audio->builtInKits, builtIns) << "the engine returns to the built-in sound";
    EXPECT_EQ(session->composition().builtInDrumKit, ZaveBuiltInDrumKit::studio);
    EXPECT_EQ(session->kitMessage(), QStringLiteral("Dry Studio"));

    // Choosing no imported kit means the built-in kit stored in the composition, so the message
    // names studio again. Once that field is cleared, the same call falls back to Warm.
    session->useKit(std::nullopt);
    EXPECT_EQ(session->kitMessage(), QStringLiteral("Dry Studio"));
    session->editComposition([](ZaveComposition& c) { c.builtInDrumKit.reset(); });
    session->useKit(std::nullopt);
    EXPECT_EQ(session->kitMessage(), QStringLiteral("Warm")) << "none stored counts as Warm";

    finishSaving();
    EXPECT_FALSE(savedDocument().activeDrumKitID);
}

TEST_F(KitOperations, RemovingTheActiveKitSwitchesToTheBuiltInKitFirst) {
    session->useBuiltInKit(ZaveBuiltInDrumKit::analog808);
    // Set directly, because useBuiltInKit has just cleared the active kit. This leaves analog808
    // stored beneath an active imported kit, and it is the one the removal has to fall back to.
    session->setActiveDrumKitID(ids::kit);
    session->removeKit(ids::kit);
    EXPECT_FALSE(session->activeDrumKitID());
    EXPECT_EQ(session->kitMessage(), QStringLiteral("Analog 808-style"));
    // Removal only stamps the kit with a date. It stays in the list, which is why it can still be
    // looked up here and restored later.
    EXPECT_EQ(kit(ids::kit).removedAt, now());
    finishSaving();
    EXPECT_EQ(session->storageState(), StorageState::saved) << "the document stays valid";
    const ZaveDocument saved = savedDocument();
    ASSERT_TRUE(saved.drumKits && !saved.drumKits->empty());
    EXPECT_EQ(saved.drumKits->front().removedAt, now());
}

TEST_F(KitOperations, RemovingAnotherKitLeavesTheChoiceAndTheMessage) {
    session->setKitMessage(QStringLiteral("Kept"));
    session->removeKit(ids::sliceKit);
    EXPECT_EQ(session->activeDrumKitID(), ids::kit);
    EXPECT_EQ(session->kitMessage(), QStringLiteral("Kept"));
    EXPECT_TRUE(kit(ids::sliceKit).removedAt);
    const std::vector<ZaveDrumKit> before = session->drumKits();
    // An id that belongs to no kit leaves the whole list as it was, dates included.
    session->removeKit(QUuid::createUuid());
    EXPECT_EQ(session->drumKits(), before);
}

TEST_F(KitOperations, PreparedDatesSurviveRemovalAndRestore) {
    // Takes ids::kit out of use first, so the last check shows that restoring does not make it
    // active.
    session->useBuiltInKit(ZaveBuiltInDrumKit::warm);
    session->prepareKit(ids::kit);
    EXPECT_EQ(kit(ids::kit).preparedAt, now());
    EXPECT_EQ(kit(ids::kit).status(), QStringLiteral("Prepared locally"));
    session->removeKit(ids::kit);
    clock.advance(5s);
    session->prepareKit(ids::kit);
    // The clock has moved 5 seconds since the first stamp. A date of now minus 5 therefore proves
    // that the second prepareKit wrote nothing.
    EXPECT_EQ(kit(ids::kit).preparedAt, now().addSecs(-5)) << "a removed kit is not stamped";
    session->restoreKit(ids::kit);
    EXPECT_FALSE(kit(ids::kit).removedAt);
    EXPECT_EQ(kit(ids::kit).status(), QStringLiteral("Prepared locally"));
    EXPECT_FALSE(session->activeDrumKitID()) << "restoring does not choose the kit";
}

TEST_F(KitOperations, AKitWithAnIssueIsNeverStampedOrChosen) {
    // Changes a copy of the list and sets it whole. Index 1 is the slice kit, the one that is not
    // active.
    std::vector<ZaveDrumKit> kits = session->drumKits();
    kits[1].issue = QStringLiteral("Sample 1 needs an unsupported decoder");
    session->setDrumKits(kits);
    session->setKitMessage(QStringLiteral("Kept"));
    session->prepareKit(ids::sliceKit);
    EXPECT_FALSE(kit(ids::sliceKit).preparedAt);
    session->useKit(ids::sliceKit);
    // The message would change if the kit were tried at all, so finding it untouched shows that
    // useKit turned back before decoding.
    EXPECT_EQ(session->kitMessage(), QStringLiteral("Kept"));
    EXPECT_EQ(session->activeDrumKitID(), ids::kit);
    EXPECT_FALSE(session->isPreparingKit());
}

// A removed kit is not chosen, prepared or decoded again until it is restored.
TEST_F(KitOperations, ARemovedKitIsNeverChosenUntilRestored) {
    session->removeKit(ids::sliceKit);
    session->setKitMessage(QStringLiteral("Kept"));
    session->useKit(ids::sliceKit);
    EXPECT_EQ(session->activeDrumKitID(), ids::kit);
    EXPECT_EQ(session->kitMessage(), QStringLiteral("Kept"));
    EXPECT_FALSE(session->isPreparingKit());
    // Saves and reads the document back on each call, so it gives what is stored and not what is
    // in memory. Both returns need the same type for the lambda's type to be deduced. A missing
    // kit also yields an empty date, so the added failure is what tells it from a restored one.
    const auto savedRemoval = [&] {
        finishSaving();
        const ZaveDocument saved = savedDocument();
        for (const ZaveDrumKit& k : *saved.drumKits)
            if (k.id == ids::sliceKit)
                return k.removedAt;
        ADD_FAILURE() << "the kit is not saved";
        return std::optional<QDateTime>();
    };
    EXPECT_EQ(savedRemoval(), now());
    session->restoreKit(ids::sliceKit);
    EXPECT_EQ(savedRemoval(), std::nullopt) << "the restore is saved";
    session->useKit(ids::sliceKit);
    // Its decode may end before useKit returns on a busy machine: the message shows it was tried.
    EXPECT_NE(session->kitMessage(), QStringLiteral("Kept")) << "restored, it decodes again";
}

class KitsBeforeLoad : public SessionTest {};

TEST_F(KitsBeforeLoad, ChangeNothing) {
    // The document does contain kits, so the empty list at the end shows that none of the calls
    // loaded it.
    writeSaved(richDocument());
    start();
    session->useBuiltInKit(ZaveBuiltInDrumKit::synth);
    session->removeKit(ids::kit);
    session->prepareKit(ids::kit);
    EXPECT_FALSE(session->kitMessage());
    EXPECT_FALSE(session->composition().builtInDrumKit);
    EXPECT_TRUE(session->drumKits().empty());
}

} // namespace
