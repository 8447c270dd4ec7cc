// The prepared search finds exactly what the plain search finds, in the same order, over the
// whole catalogue and over materials with aliases.

#include "support/TestSupport.h"

#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

namespace {

TEST(TeacherSearchIndex, FindsWhatThePlainSearchFinds) {
    const auto& all = TeacherMaterialCatalog::all();
    const TeacherMaterialSearchIndex index(all);
    // A copy, so the plain search makes each normal form as it goes (the catalogue itself is
    // searched through a prepared index too).
    const std::vector<TeacherMaterial> copy = all;
    for (const char* query : {"", "   ", "F minor blues", "f", "Eb major scale", "C# minor pentatonic", "chord scale",
                              "arpeggio", "A minor arpeggio", "blues", "G chord", "d flat", "3 notes per string",
                              "no such words here"}) {
        const QString q = QString::fromUtf8(query);
        const auto plain = TeacherMaterialCatalog::search(q, copy, 150);
        const auto indexed = index.search(q, 150);
        const auto catalogue = TeacherMaterialCatalog::search(q, all, 150);
        ASSERT_EQ(catalogue.size(), plain.size()) << query;
        ASSERT_EQ(indexed.size(), plain.size()) << query;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(indexed[i].id, plain[i].id) << query << " #" << i;
            EXPECT_EQ(catalogue[i].id, plain[i].id) << query << " #" << i;
        }
    }
}

TEST(TeacherSearchIndex, MatchesAliases) {
    TeacherMaterial groove;
    groove.id = testsupport::uuid(1);
    groove.title = QStringLiteral("Backbeat · drum groove");
    groove.url = QStringLiteral("https://example.com/a");
    groove.aliases = QStringList{QStringLiteral("drum groove rhythm Backbeat")};
    const TeacherMaterialSearchIndex index({groove});
    ASSERT_EQ(index.search(QStringLiteral("rhythm backbeat"), 10).size(), 1u);
    EXPECT_TRUE(index.search(QStringLiteral("rhythm shuffle"), 10).empty());
}

} // namespace
