/*
 * Draws small QML scenes of the style components and saves them as pictures, then measures how
 * well key titles read. A table pairs a name with a window size and a QML snippet; galleryScene
 * wraps the snippet in a full document, and drawGallerySheet renders that document once per theme
 * and pastes the results into one sheet. Two tests walk the table, the second at a large text size
 * and for a chosen subset. The last test does not use the table: it keeps one scene through all
 * the looks. Theme and text size live in the shared ZaveAppearance, so the sheet code sets the
 * theme before it builds a scene.
 */
#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"
#include "support/DrawnText.h"

#include <QDir>
#include <QPainter>

#include <algorithm>

using styletest::AppearanceTest;

namespace {

// One row of the gallery table. The pointers refer to string literals, so an entry owns nothing
// and can be copied freely.
struct GalleryEntry {
    // Also the picture's file name and the key that largeTextEntries is matched against, so it has
    // to be unique: two entries with one name would write to the same file. A variant of a
    // component adds a suffix, as ZaveMenuStyle.open does.
    const char* name;
    // The window for one theme, not the whole sheet. Two columns and two rows with a gap of 6 turn
    // 360 by 80 into 726 by 166 when a picture has one pixel per unit.
    QSize size;
    // Several items may follow one another. They become children of a ColumnLayout, so they size
    // themselves with the Layout attached properties or their implicit size, not with anchors.
    const char* body; // QML items placed in a column on the page face
};

// One entry per component; each is drawn in every theme.
const GalleryEntry galleryEntries[] = {
    {"EquipmentLabel", {300, 60}, R"(EquipmentLabel { text: "Tempo and feel" })"},
    {"ZaveHeading", {360, 150},
     R"(ZaveHeading { eyebrow: "Veltrane"; title: "All Tools"; subtitle: "Every tool in three groups"; Layout.fillWidth: true })"},
    {"MechanicalButtonStyle", {360, 170}, R"(
        RowLayout { spacing: 10
            MechanicalButtonStyle { text: "Loop" }
            MechanicalButtonStyle { text: "Follow"; active: true }
            MechanicalButtonStyle { text: "Tap"; compact: true }
            MechanicalButtonStyle { text: "Delete"; destructive: true }
        }
        RowLayout { spacing: 10
            MechanicalButtonStyle { text: "Save"; symbol: "square.and.arrow.down" }
            MechanicalButtonStyle { text: "A long key label that wraps"; Layout.maximumWidth: 150 }
        })"},
    {"ZaveModeButtonStyle", {360, 80}, R"(
        RowLayout { spacing: 10
            ZaveModeButtonStyle { text: "Drone" }
            ZaveModeButtonStyle { text: "Progression"; active: true }
        })"},
    {"ZavePowerButtonStyle", {360, 80}, R"(
        RowLayout { spacing: 10
            ZavePowerButtonStyle { text: "Off"; implicitWidth: 70; implicitHeight: 44 }
            ZavePowerButtonStyle { text: "On"; active: true; implicitWidth: 70; implicitHeight: 44 }
            ZavePowerButtonStyle { text: "Play"; prominent: true; implicitWidth: 80; implicitHeight: 44 }
            ZavePowerButtonStyle { text: "Rec"; prominent: true; active: true; implicitWidth: 80; implicitHeight: 44 }
        })"},
    {"ZaveChordButtonStyle", {360, 90}, R"(
        RowLayout { spacing: 10; Layout.fillWidth: true
            ZaveChordButtonStyle { text: "C" }
            ZaveChordButtonStyle { text: "Am7"; active: true }
            ZaveChordButtonStyle { text: "F" }
            ZaveChordButtonStyle { text: "G7" }
        })"},
    {"ZaveShortcutButton", {360, 150}, R"(
        ZaveShortcutButton { title: "Veltrane guide"; icon: "book"; color: ZaveStyle.teal }
        ZaveShortcutButton { title: "Free Exploration"; icon: "waveform"; color: ZaveStyle.gold })"},
    {"ZaveChoiceTile", {360, 120}, R"(
        GridLayout { columns: 3; columnSpacing: 8; rowSpacing: 8; Layout.fillWidth: true
            ZaveChoiceTile { title: "Rock" }
            ZaveChoiceTile { title: "Funk"; active: true }
            ZaveChoiceTile { title: "Bossa nova and samba" }
        })"},
    {"ZavePanel", {360, 130}, R"(
        ZavePanel { showsAccent: true
            EquipmentLabel { text: "Swing" }
            Text { text: "A panel groups related controls."; color: ZaveStyle.ink; font: ZaveStyle.body }
        })"},
    {"ZaveLibraryCard", {360, 130}, R"(
        ZaveLibraryCard { accent: ZaveStyle.red
            ZaveLibraryLabel { title: "Morning take"; icon: "mic"; detail: "2:41 · yesterday"; accent: ZaveStyle.red }
        })"},
    {"ZaveLibraryLabel", {360, 110}, R"(
        ZaveLibraryLabel { title: "About & privacy"; icon: "info.circle"; accent: ZaveStyle.teal }
        ZaveLibraryLabel { title: "Chart: Autumn Leaves"; icon: "doc.text"; detail: "Page 2 of 4"; accent: ZaveStyle.gold })"},
    {"ZaveSection", {360, 130}, R"(
        ZaveSection { title: "Sound & rhythm"
            Text { text: "Section content sits under the title."; color: ZaveStyle.ink; font: ZaveStyle.body }
        })"},
    {"ZaveDisclosurePanel", {360, 190}, R"(
        ZaveDisclosurePanel { title: "Voicing, bass & length"; icon: "pianokeys"; accent: ZaveStyle.gold }
        ZaveDisclosurePanel { title: "Groove & meter"; icon: "metronome"; accent: ZaveStyle.teal; expanded: true
            Text { text: "Open panels show their content."; color: ZaveStyle.ink; font: ZaveStyle.body }
        })"},
    {"ZaveMenuStyle", {360, 80}, R"(
        RowLayout { spacing: 10
            ZaveMenuStyle { model: ["C major", "A minor"]; currentIndex: 0 }
            ZaveMenuStyle { model: ["Straight", "Swing"]; currentIndex: 1 }
        })"},
    {"ZaveChoiceStyle", {360, 80}, R"(ZaveChoiceStyle { model: ["Drone", "Chords", "Both"]; currentIndex: 1 })"},
    {"ZaveSegmentedControl", {360, 70}, R"(ZaveSegmentedControl { model: ["Guitar", "Ukulele", "Bass"]; currentIndex: 0 })"},
    {"ZaveControlGroup", {360, 80}, R"(
        ZaveControlGroup { Layout.fillWidth: true
            MechanicalButtonStyle { text: "Undo" }
            MechanicalButtonStyle { text: "Redo" }
            MechanicalButtonStyle { text: "Clear" }
        })"},
    {"ZavePage", {360, 220}, R"(
        ZavePage { Layout.fillWidth: true; Layout.preferredHeight: 200
            ZaveHeading { eyebrow: "Practice"; title: "My Music"; Layout.fillWidth: true }
            ZaveSection { title: "Recordings"
                Text { text: "Pages scroll on the theme's face."; color: ZaveStyle.ink; font: ZaveStyle.body }
            }
        })"},
    {"ZaveConsolePanelFace", {360, 100}, R"(ZaveConsolePanelFace { Layout.fillWidth: true; Layout.preferredHeight: 80 })"},
    {"ZaveConsoleCabinet", {360, 100}, R"(ZaveConsoleCabinet { Layout.fillWidth: true; Layout.preferredHeight: 80 })"},
    {"ZaveEquipmentSurface", {360, 110}, R"(
        RowLayout { spacing: 12
            ZaveEquipmentSurface { implicitWidth: 150; implicitHeight: 80; base: ZaveStyle.panelFace; cornerRadius: 8 }
            ZaveEquipmentSurface { implicitWidth: 150; implicitHeight: 80; base: ZaveStyle.controlFace; cornerRadius: 4 }
        })"},
    {"ZaveConsoleForm", {360, 110}, R"(
        ZaveConsoleForm { Layout.fillWidth: true; Layout.preferredHeight: 90
            Column { x: 12; y: 12; spacing: 6
                Text { text: "Form row"; color: ZaveStyle.ink; font: ZaveStyle.body }
                Text { text: "Another row"; color: ZaveStyle.mutedText; font: ZaveStyle.body }
            }
        })"},
    {"ZaveConsoleListRowFace", {360, 80}, R"(
        Item { Layout.fillWidth: true; implicitHeight: 50
            ZaveConsoleListRowFace { anchors.fill: parent }
            Text { x: 14; anchors.verticalCenter: parent.verticalCenter; text: "List row"; color: ZaveStyle.ink; font: ZaveStyle.body }
        })"},
    {"ZaveAdaptiveButton", {360, 80}, R"(
        RowLayout { spacing: 10
            ZavePrimaryButton { text: "Keep" }
            ZaveSecondaryButton { text: "Cancel" }
            ZaveAdaptiveButton { text: "Share"; symbol: "square.and.arrow.up" }
        })"},
    {"ZaveConsoleTempoDisplay", {360, 80}, R"(
        RowLayout { spacing: 10
            ZaveConsoleTempoDisplay { bpm: 120 }
            ZaveConsoleTempoDisplay { bpm: 88 }
            ZaveConsoleTempoDisplay { bpm: 1000 }
        })"},
    {"ZaveConsoleSymbol", {360, 80}, R"(
        RowLayout { spacing: 16
            ZaveConsoleSymbol { systemName: "play.fill"; size: 20 }
            ZaveConsoleSymbol { systemName: "stop.fill"; size: 20 }
            ZaveConsoleSymbol { systemName: "slider.vertical.3"; size: 20 }
            ZaveConsoleSymbol { systemName: "tuningfork"; size: 20 }
            ZaveConsoleSymbol { systemName: "gearshape.fill"; size: 20 }
            ZaveConsoleSymbol { systemName: "metronome"; size: 20 }
            ZaveConsoleSymbol { systemName: "mic"; size: 20; color: ZaveStyle.red }
        })"},
    {"ZaveConsoleKeyFace", {360, 150}, R"(
        GridLayout { columns: 4; columnSpacing: 10; rowSpacing: 12
            ZaveConsoleKeyFace { implicitWidth: 70; implicitHeight: 44 }
            ZaveConsoleKeyFace { implicitWidth: 70; implicitHeight: 44; active: true }
            ZaveConsoleKeyFace { implicitWidth: 70; implicitHeight: 44; green: true }
            ZaveConsoleKeyFace { implicitWidth: 70; implicitHeight: 44; keepsIvory: true }
            ZaveConsoleKeyFace { implicitWidth: 70; implicitHeight: 44; keepsIvory: true; active: true }
            ZaveConsoleKeyFace { implicitWidth: 70; implicitHeight: 44; active: true; accent: ZaveStyle.red }
            ZaveConsoleKeyFace { implicitWidth: 36; implicitHeight: 28 }
            ZaveConsoleKeyFace { implicitWidth: 120; implicitHeight: 54 }
        })"},
    {"ZaveConsoleUtilityKeyStyle", {360, 80}, R"(
        RowLayout { spacing: 10
            ZaveConsoleUtilityKeyStyle { implicitWidth: 48; implicitHeight: 40; contentItem: ZaveConsoleSymbol { systemName: "play.fill"; size: 16; color: parent.foreground } }
            ZaveConsoleUtilityKeyStyle { keepsIvory: true; implicitWidth: 48; implicitHeight: 40; contentItem: ZaveConsoleSymbol { systemName: "stop.fill"; size: 16; color: parent.foreground } }
        })"},
    {"ZaveConsoleNavigationFace", {360, 90}, R"(
        RowLayout { spacing: 6
            Item { implicitWidth: 90; implicitHeight: 56
                ZaveConsoleNavigationFace { anchors.fill: parent; selected: true }
                Text { anchors.centerIn: parent; text: "Practice"; color: ZaveStyle.isCream ? ZaveStyle.onDark : ZaveStyle.ink; font: ZaveStyle.controlFont(Font.DemiBold) } }
            Item { implicitWidth: 90; implicitHeight: 56
                ZaveConsoleNavigationFace { anchors.fill: parent }
                Text { anchors.centerIn: parent; text: "Rhythm"; color: ZaveStyle.ink; font: ZaveStyle.controlFont(Font.DemiBold) } }
        })"},
    {"ZaveHomePrintFace", {360, 130}, R"(ZaveHomePrintFace { Layout.fillWidth: true; Layout.preferredHeight: 100; color: ZaveStyle.controlFace })"},
    {"ZaveHomePrintGrain", {360, 130}, R"(
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 100; color: ZaveStyle.panelFace
            ZaveHomePrintGrain { anchors.fill: parent } })"},
    {"ZaveHomeSleeveArtwork", {360, 200}, R"(ZaveHomeSleeveArtwork { Layout.preferredWidth: 180; Layout.preferredHeight: 180 })"},
    {"ZaveRecordMark", {360, 80}, R"(
        RowLayout { spacing: 16
            ZaveRecordMark { implicitWidth: 35; implicitHeight: 35 }
            ZaveRecordMark { implicitWidth: 35; implicitHeight: 35; rings: 0; color: ZaveStyle.red }
            ZaveRecordMark { implicitWidth: 50; implicitHeight: 50; rings: 5; color: ZaveStyle.gold }
        })"},
    {"ServiceNotice", {360, 80}, R"(ServiceNotice { title: "Audio output is resting"; detail: "Playback resumes when you press play." })"},
    {"ZaveHelpButton", {360, 70}, R"(ZaveHelpButton { title: "Tempo"; detail: "Sets the speed." })"},
    {"ZaveAppearancePicker", {360, 70}, R"(ZaveAppearancePicker {})"},
    {"ZaveScrollBar", {360, 130}, R"(
        Flickable { Layout.fillWidth: true; Layout.preferredHeight: 100; contentHeight: 300; clip: true
            T.ScrollBar.vertical: ZaveScrollBar { policy: T.ScrollBar.AlwaysOn }
            Text { width: parent.width - 12; text: "A long text scrolls inside its view. ".repeat(12)
                   wrapMode: Text.Wrap; color: ZaveStyle.ink; font: ZaveStyle.body } })"},
    {"ZaveInputField", {360, 120}, R"(
        ZaveInputField { placeholderText: "Title"; Layout.fillWidth: true }
        ZaveInputField { text: "Blues in F"; Layout.fillWidth: true })"},
    {"ZaveTextArea", {360, 140}, R"(
        ZaveTextArea { placeholderText: "What did you practise?"; Layout.fillWidth: true }
        ZaveTextArea { text: "Scales, then the bridge\nat 80 bpm"; Layout.fillWidth: true })"},
    {"ZaveMenuStyle.open", {360, 220}, R"(
        ZaveMenuStyle { id: picker; model: ["C major", "A minor", "D dorian"]; currentIndex: 1
            Timer { interval: 0; running: true; onTriggered: picker.clicked() } })"},
    {"ZaveStableMenu", {360, 80}, R"(
        ZaveStableMenu {
            implicitWidth: 160; implicitHeight: 44
            options: [{ id: "c", title: "C major", isSelected: true }, { id: "g", title: "G major", isSelected: false }]
            signature: "keys"
            accessibilityLabel: "Key"; accessibilityValue: "C major"; accessibilityIdentifier: "harmony.key"
            MechanicalButtonStyle { width: 160; text: "C major"; symbol: "chevron.down" }
        })"},
};

// Components whose text grows with the text size, drawn again at a large accessibility size.
const char* const largeTextEntries[] = {
    "MechanicalButtonStyle", "ZaveChoiceTile", "ZaveChoiceStyle", "ZaveDisclosurePanel", "ZaveSection",
    "ZaveShortcutButton", "ZaveLibraryLabel", "ZaveHeading", "ZaveControlGroup", "ZaveInputField", "ZaveTextArea",
};

// Turns an entry's snippet into a document that can be loaded by itself. The imports have to cover
// what the snippets use, such as the T prefix that the scroll bar entry needs to attach its bar to
// a Flickable.
QString galleryScene(const GalleryEntry& entry) {
    // The column starts at 16 and is 32 narrower than the face, which leaves equal margins: a
    // window 360 wide gives the snippet 328. The snippet is decoded as UTF-8 because some texts
    // hold characters outside ASCII, such as the middle dot in the library card's detail.
    return QStringLiteral(R"(
        import QtQuick
        import QtQuick.Layouts
        import QtQuick.Templates as T
        import Veltrane.Style
        ZaveConsolePanelFace {
            ZaveNativeAppearanceBinder { theme: ZaveAppearance.selectedTheme }
            ColumnLayout {
                x: 16; y: 14; width: parent.width - 32; spacing: 10
                %1
            }
        }
    )").arg(QString::fromUtf8(entry.body));
}

} // namespace

// Every component in every theme, the four themes side by side in one picture per component,
// written to <build>/screenshots/Style/ for a person to look at.
static void drawGallerySheet(const GalleryEntry& entry, const QString& file, QSize size) {
    // The file argument is a bare name; the folder and the .png ending are added when the sheet is
    // saved.
    const QString dir = testsupport::screenshotFolder(QStringLiteral("Style"));
    {
        // Holds the pictures in the order of allCases, which decides each theme's place on the
        // sheet. They are kept because a scene lasts for one pass of the loop, while the sheet
        // needs all the pictures at once.
        QList<QImage> shots;
        for (auto theme : zavethemes::allCases) {
            // Selected before the scene exists, so the components are created under the theme they
            // are drawn in. The setting is shared and stays on the last theme after the loop; the
            // next call starts by selecting the first one again.
            ZaveAppearance::shared()->setSelectedTheme(theme);
            // A new scene per theme also means that nothing carries over from one picture to the
            // next, such as the menu that the ZaveMenuStyle.open entry opens through its timer.
            testsupport::QmlScene scene(galleryScene(entry), size);
            shots << scene.grab();
        }
        // Measured from the first picture and not from the size asked for, so the cells fit the
        // pixels that were really drawn. The other pictures are placed by the same measure and
        // must match it. The list must not be empty, as first() needs an element.
        const QSize one = shots.first().size();
        // Room for two columns and two rows with a gap of 6 between them, so for four themes. A
        // fifth picture would start at twice the cell height plus 12, below the sheet's last row,
        // and would not appear.
        QImage sheet(one.width() * 2 + 6, one.height() * 2 + 6, QImage::Format_ARGB32);
        // A new QImage has uninitialised pixels, so without the fill the gaps between the pictures
        // would hold arbitrary colours.
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        // The remainder picks the column and the quotient the row, so the order runs left to
        // right, then down. With pictures of 360 by 80, index 1 goes to (366, 0), index 2 to (0,
        // 86) and index 3 to (366, 86).
        for (int i = 0; i < shots.size(); ++i)
            p.drawImage((i % 2) * (one.width() + 6), (i / 2) * (one.height() + 6), shots[i]);
        // Ends the painting before the image is read for saving, so that the painter no longer
        // holds it.
        p.end();
        // save() returns false when the file cannot be written. An EXPECT records that and lets
        // the remaining sheets be drawn.
        EXPECT_TRUE(sheet.save(dir + QLatin1Char('/') + file + QStringLiteral(".png")));
    }
}

TEST_F(AppearanceTest, GalleryDrawsEveryComponentInEveryTheme) {
    for (const auto& entry : galleryEntries) {
        // Adds the component's name to a failure raised inside the shared drawing function, which
        // would otherwise point to the same line for every entry.
        SCOPED_TRACE(entry.name);
        drawGallerySheet(entry, QLatin1String(entry.name), entry.size);
    }
}

TEST_F(AppearanceTest, GalleryDrawsTextComponentsAtALargeTextSize) {
    // Set once for the whole loop. drawGallerySheet changes the theme but not the text size, so
    // the size holds for all the sheets drawn below.
    ZaveAppearance::shared()->setTextSize(ZaveTextSize::accessibility3);
    for (const auto& entry : galleryEntries) {
        // Entries whose name is not in largeTextEntries are skipped. qstrcmp compares the
        // characters, since equal names in the two tables need not share an address. The whole
        // name has to match, so a name listed there draws a sheet only when a gallery entry is
        // spelled the same way.
        if (std::find_if(std::begin(largeTextEntries), std::end(largeTextEntries),
                         [&](const char* name) { return qstrcmp(name, entry.name) == 0; }) == std::end(largeTextEntries))
            continue;
        SCOPED_TRACE(entry.name);
        // The suffix keeps the sheet of the normal size from being overwritten: ZaveHeading.png
        // and ZaveHeading.large.png stand side by side. The width stays and the height doubles, so
        // 360 by 150 becomes 360 by 300 and gives the grown text space to wrap downwards.
        drawGallerySheet(entry, QLatin1String(entry.name) + QStringLiteral(".large"),
                         QSize(entry.size.width(), entry.size.height() * 2));
    }
}

// Every mode and power key's title, unlit and lit (and the prominent keys), read as drawn on
// its own key in every look at both sizes: at least 4.5:1. The original look's ivory on its
// lit red read 3.17:1.
TEST_F(AppearanceTest, ModeAndPowerKeyTitlesReadOnTheirKeysInEveryLook) {
    // Unlike the gallery, this test loads its scene once and takes it through the looks, so the
    // theme has to reach the keys through the binding on ZaveAppearance.selectedTheme. Six keys
    // stand in two columns: two mode keys, two plain power keys and two prominent ones, each pair
    // unlit and then lit.
    testsupport::QmlScene scene(styletest::scene(R"(
        ZaveConsolePanelFace {
            ZaveNativeAppearanceBinder { theme: ZaveAppearance.selectedTheme }
            GridLayout {
                x: 16; y: 14; columns: 2; columnSpacing: 10; rowSpacing: 10
                ZaveModeButtonStyle { text: "Drone" }
                ZaveModeButtonStyle { text: "Progression"; active: true }
                ZavePowerButtonStyle { text: "Off"; leftPadding: 12; rightPadding: 12; implicitHeight: 44 }
                ZavePowerButtonStyle { text: "On"; active: true; leftPadding: 12; rightPadding: 12; implicitHeight: 44 }
                ZavePowerButtonStyle { text: "Hear shape"; symbol: "play.fill"; prominent: true; leftPadding: 12; rightPadding: 12; implicitHeight: 44 }
                ZavePowerButtonStyle { text: "Stop drone"; prominent: true; active: true; leftPadding: 12; rightPadding: 12; implicitHeight: 44 }
            }
        })"),
                                QSize(640, 360));
    // Totalled over all the looks. The contrast check can speak only for the titles it finds, so a
    // look in which it found none would otherwise pass without notice.
    int judged = 0;
    // The callback runs with the theme and size of the look at hand and adds to the total through
    // its reference capture.
    styletest::inEveryLook(scene, [&](ZaveConsoleTheme theme, ZaveTextSize size) {
        // One name serves both the picture and the contrast check, so a reported failure can be
        // matched to its screenshot.
        const QString look = styletest::lookName(QStringLiteral("mode-and-power-keys"), theme, size);
        scene.screenshot(QStringLiteral("Style"), look);
        judged += testsupport::expectTextReadsWell(scene, look, styletest::bodyText(theme), false).judged;
    });
    // Six titles in four themes at two text sizes make 48. A key added to the scene above, or a
    // further theme or size, changes this product.
    EXPECT_EQ(judged, 6 * 4 * 2) << "every title in every look";
}
