// The shared test support prints Qt values as text in failure messages.

#include "support/TestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using ::testing::PrintToString;

TEST(TestSupportPrinting, GeometryReadsAsTheCallThatMakesIt) {
    const struct {
        std::string printed;
        const char* expected;
    } rows[] = {
        {PrintToString(QSize(820, 640)), "QSize(820, 640)"},
        {PrintToString(QSize()), "QSize(-1, -1)"},
        {PrintToString(QSizeF(820.5, 640)), "QSizeF(820.5, 640)"},
        {PrintToString(QPoint(-3, 7)), "QPoint(-3, 7)"},
        {PrintToString(QPointF(0.1 + 0.2, -1.25)), "QPointF(0.30000000000000004, -1.25)"},
        {PrintToString(QRect(10, 20, 820, 640)), "QRect(10, 20, 820, 640)"},
        {PrintToString(QRectF(0.5, 1, 2.75, 3)), "QRectF(0.5, 1, 2.75, 3)"},
        {PrintToString(QMargins(1, 2, 3, 4)), "QMargins(1, 2, 3, 4)"},
        {PrintToString(QStringLiteral("Harmony")), "\"Harmony\""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.printed, row.expected);
}

// What a failed comparison says: both values as text (namespace scope, as the failure checker
// needs).
const QSize shownSize(820, 768);
const QSize wantedSize(820, 640);
const QRectF shownRect(0, 0, 1, 1);

TEST(TestSupportPrinting, AFailedComparisonShowsBothValues) {
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(shownSize, wantedSize), "Which is: QSize(820, 768)");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(shownSize, wantedSize), "Which is: QSize(820, 640)");
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(shownRect, QRectF()), "Which is: QRectF(0, 0, 1, 1)");
}

} // namespace
