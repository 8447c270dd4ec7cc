/*
 * Compares the tool catalogue row by row with a table written out by hand: order, raw name, title
 * and whether the tool uses a window on the Mac. It then checks that raw names read back as their
 * tools.
 */
#include "Veltrane/Model/ZaveTool.h"

#include <gtest/gtest.h>

TEST(ZaveTool, CatalogueInDeclarationOrder) {
    // Raw name and title are separate texts: tempo is titled Metronome and recorder is titled
    // Record. A tool added to the catalogue needs a row here at the same position.
    struct Row {
        ZaveTool tool;
        const char* raw;
        const char* title;
        bool window;
    } rows[] = {
        {ZaveTool::tune, "tune", "Tune", true},
        {ZaveTool::recorder, "recorder", "Record", true},
        {ZaveTool::allTools, "allTools", "All Tools", true},
        {ZaveTool::mixer, "mixer", "Mixer", true},
        {ZaveTool::tempo, "tempo", "Metronome", true},
        {ZaveTool::keyboard, "keyboard", "Keyboard", false},
        {ZaveTool::reader, "reader", "Charts / PDFs", false},
        {ZaveTool::wrapUp, "wrapUp", "Lesson Wrap-up", false},
        {ZaveTool::transport, "transport", "Transport", false},
        {ZaveTool::strum, "strum", "Strum", false},
        {ZaveTool::gate, "gate", "Gate", false},
        {ZaveTool::circle, "circle", "Circle", false},
        {ZaveTool::voicings, "voicings", "Voicings", false},
        {ZaveTool::lenses, "lenses", "Chord Lens", false},
        {ZaveTool::ear, "ear", "Listen first", false},
        {ZaveTool::practiceIdea, "practiceIdea", "Practice Idea", false},
        {ZaveTool::handoff, "handoff", "Batterlo handoff", false},
        {ZaveTool::audioWorkspace, "audioWorkspace", "Audio & stems", false},
        {ZaveTool::about, "about", "About & privacy", false},
        {ZaveTool::scaleLens, "scaleLens", "Scale Lens", false},
    };
    const auto& table = common::json::EnumTable<ZaveTool>::entries;
    // Stops the test when the sizes differ, since the loop uses one index for both tables.
    ASSERT_EQ(std::size(table), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        EXPECT_EQ(table[i].value, r.tool);
        EXPECT_EQ(zavetools::rawValue(r.tool), r.raw);
        EXPECT_EQ(zavetools::title(r.tool), QString::fromUtf8(r.title));
        EXPECT_EQ(zavetools::usesMacWindow(r.tool), r.window) << r.raw;
        EXPECT_EQ(zavetools::fromRawValue(r.raw), r.tool);
    }
    // Lookup is exact: "Tune" is the title, not the raw name "tune", and an empty name finds
    // nothing rather than a default tool.
    EXPECT_FALSE(zavetools::fromRawValue("Tune").has_value());
    EXPECT_FALSE(zavetools::fromRawValue("").has_value());
    EXPECT_EQ(zavetools::fromRawValue("audioWorkspace"), ZaveTool::audioWorkspace);
}
