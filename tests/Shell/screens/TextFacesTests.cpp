// The text faces a start makes ahead: the faces the shell's first frame used are kept beside
// the settings, bounded; the next start makes them while it waits for its QML types and its saved
// music, never once the window shows something; a damaged or foreign value is passed over.

#include "AppFixture.h"

#include "Veltrane/Style/ZaveStyle.h"
#include "Veltrane/Style/ZaveTextFaces.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

using namespace shelltest;
using Face = ZaveTextFaces::Face;

namespace {

QFont pixelFont(const QString& family, int pixels, int weight = QFont::Normal) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// A face as text, so that a failure says which.
std::string describe(const Face& face) {
    return QStringLiteral("%1 %2px/%3pt w%4 s%5 h%6 \"%7\"")
        .arg(face.font.families().join(QLatin1Char('|')))
        .arg(face.font.pixelSize())
        .arg(face.font.pointSizeF())
        .arg(face.font.weight())
        .arg(int(face.font.style()))
        .arg(int(face.font.hintingPreference()))
        .arg(face.characters)
        .toStdString();
}

std::vector<std::string> describe(const QList<Face>& faces) {
    std::vector<std::string> out;
    for (const Face& face : faces)
        out.push_back(describe(face));
    return out;
}

void keep(const QByteArray& contents) {
    QFile file(ZaveTextFaces::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

class TextFaces : public ::testing::Test {
protected:
    void SetUp() override {
        useTemporarySettings();
        QFile::remove(ZaveTextFaces::filePath());
    }
    void TearDown() override { QFile::remove(ZaveTextFaces::filePath()); }
};

TEST_F(TextFaces, TheRememberedFacesComeBackAsTheyWere) {
    QFont italic = pixelFont(QStringLiteral("Inter"), 13);
    italic.setStyle(QFont::StyleItalic);
    QFont points(QStringLiteral("Noto Serif"));
    points.setPointSizeF(10.5);
    points.setHintingPreference(QFont::PreferFullHinting);
    QFont fixed = pixelFont(QStringLiteral("monospace"), 9, QFont::Bold);
    fixed.setFixedPitch(true);
    fixed.setStyleHint(QFont::Monospace, QFont::PreferAntialias);
    QFont fallbacks = pixelFont(QStringLiteral("Inter"), 16);
    fallbacks.setFamilies({QStringLiteral("Inter"), QStringLiteral("Material Icons")});
    const QList<Face> faces = {
        {pixelFont(QStringLiteral("Inter"), 16), QStringLiteral("Tempo")},
        {pixelFont(QStringLiteral("Vollkorn"), 38, QFont::Black), QStringLiteral("Veltran.")},
        {italic, QStringLiteral("\u266D\u266F")},
        {points, {}},
        {fixed, QStringLiteral("0123")},
        {fallbacks, QStringLiteral("\U0001D11E")},
    };
    ZaveTextFaces::remember(faces);
    EXPECT_EQ(describe(ZaveTextFaces::remembered()), describe(faces));
    EXPECT_TRUE(ZaveTextFaces::remembered() == faces) << "every part of each face's key comes back";

    // A pitch that was set is part of the key, as it is for Qt's font cache.
    QFont unset = pixelFont(QStringLiteral("Inter"), 16);
    QFont set = unset;
    set.setFixedPitch(false);
    EXPECT_FALSE((Face{unset, {}} == Face{set, {}}));
    ZaveTextFaces::remember({{set, {}}});
    EXPECT_TRUE((ZaveTextFaces::remembered() == QList<Face>{{set, {}}}));
}

TEST_F(TextFaces, WhatIsKeptIsBounded) {
    QList<Face> many;
    for (int i = 0; i < ZaveTextFaces::maxFaces + 10; ++i)
        many.append({pixelFont(QStringLiteral("Inter"), 8 + i), QStringLiteral("a")});
    QString text;
    for (int i = 0; i < 300; ++i)
        text.append(QChar(0x4E00 + i));
    many[0].characters = text;
    ZaveTextFaces::remember(many);

    const QList<Face> kept = ZaveTextFaces::remembered();
    ASSERT_EQ(kept.size(), ZaveTextFaces::maxFaces);
    EXPECT_EQ(describe(kept.last()), describe(many[ZaveTextFaces::maxFaces - 1])) << "the first ones, in order";
    EXPECT_EQ(kept[0].characters, text.left(ZaveTextFaces::maxCharacters));
}

TEST_F(TextFaces, ADamagedOrForeignValueIsPassedOver) {
    const QString good = QStringLiteral(
        R"({"families":["Inter"],"pixelSize":16,"weight":400,"style":0,"stretch":0,"styleHint":5,)"
        R"("styleStrategy":1,"hinting":1,"styleName":"","characters":"abc"})");
    auto value = [&](const QString& faces, int version = 1) {
        return QStringLiteral(R"({"version":%1,"faces":[%2]})").arg(version).arg(faces);
    };
    auto withField = [&](const char* field, const char* to) {
        QString face = good;
        const QString name = QStringLiteral("\"%1\":").arg(QLatin1String(field));
        const qsizetype at = face.indexOf(name) + name.size();
        const qsizetype end = face.indexOf(QRegularExpression(QStringLiteral("[,}](?=\"|$)")), at);
        return face.replace(at, end - at, QString::fromUtf8(to));
    };
    struct Case {
        const char* what;
        QString stored;
        qsizetype faces;
    };
    const Case cases[] = {
        {"a good value", value(good), 1},
        {"cut short", value(good).chopped(5), 0},
        {"not JSON", QStringLiteral("\x01\x02PNG"), 0},
        {"a list of its own", QStringLiteral("[1,2,3]"), 0},
        {"another version", value(good, 2), 0},
        {"no faces", QStringLiteral(R"({"version":1,"faces":{}})"), 0},
        {"nothing", QString(), 0},
        {"a face that is not an object", value(QStringLiteral("7,") + good), 1},
        {"no families", value(withField("families", "[]") + QLatin1Char(',') + good), 1},
        {"a family that is no text", value(withField("families", "[3]")), 0},
        {"a size of nothing", value(withField("pixelSize", "0")), 0},
        {"a size beyond any screen", value(withField("pixelSize", "100000")), 0},
        {"a fractional pixel size", value(withField("pixelSize", "12.5")), 0},
        {"a weight out of range", value(withField("weight", "5000")), 0},
        {"an unknown style", value(withField("style", "9")), 0},
        {"an unknown hinting", value(withField("hinting", "\"full\"")), 0},
        {"characters that are no text", value(withField("characters", "[1]")), 0},
        {"the same face twice", value(good + QLatin1Char(',') + good), 1},
    };
    for (const Case& c : cases) {
        keep(c.stored.toUtf8());
        EXPECT_EQ(ZaveTextFaces::remembered().size(), c.faces) << c.what;
    }
    // A file far larger than any this version writes is not read.
    keep(value(good + QStringLiteral(",%1").arg(good).repeated(8000)).toUtf8());
    EXPECT_TRUE(ZaveTextFaces::remembered().isEmpty());
    // Nor a folder where the file would be.
    QFile::remove(ZaveTextFaces::filePath());
    ASSERT_TRUE(QDir().mkpath(ZaveTextFaces::filePath()));
    EXPECT_TRUE(ZaveTextFaces::remembered().isEmpty());
    EXPECT_FALSE(ZaveTextFaces::remember({{pixelFont(QStringLiteral("Inter"), 16), {}}})) << "cannot be written";
    ASSERT_TRUE(QDir(ZaveTextFaces::filePath()).removeRecursively());
}

// A scene's text items: shown or hidden, labels and fields, and a label fitted to its width
// (too narrow for any size: it comes out at its smallest).
TEST_F(TextFaces, TheFacesUsedAreThoseOfEveryTextItemEachOnce) {
    testsupport::QmlScene scene(QStringLiteral(R"(
import QtQuick
Item {
    Column {
        component Label: Text {
            font.family: "Inter"
            font.weight: Font.Normal
            font.hintingPreference: Font.PreferNoHinting
        }
        Label { text: "Beat"; font.pixelSize: 16 }
        Label { text: "Bar"; font.pixelSize: 16 }
        Label { visible: false; text: "Hidden"; font.pixelSize: 12; font.weight: Font.Bold }
        TextInput {
            text: "secret"
            font { family: "Inter"; pixelSize: 14; weight: Font.Normal; hintingPreference: Font.PreferFullHinting }
        }
        Label { width: 1; text: "Fit"; font.pixelSize: 20; fontSizeMode: Text.HorizontalFit; minimumPixelSize: 17 }
    }
}
)"));
    const QList<Face> used = ZaveTextFaces::usedUnder(scene.root());
    std::vector<std::string> expected;
    auto face = [&](int pixels, int weight, const char* characters,
                    QFont::HintingPreference hinting = QFont::PreferNoHinting) {
        QFont font = pixelFont(QStringLiteral("Inter"), pixels, weight);
        font.setHintingPreference(hinting);
        return describe(Face{font, QString::fromUtf8(characters)});
    };
    EXPECT_EQ(describe(used), (std::vector<std::string>{
                                  face(16, QFont::Normal, "Beatr"),
                                  face(12, QFont::Bold, "Hiden"),
                                  // What is typed stays out.
                                  face(14, QFont::Normal, "", QFont::PreferFullHinting),
                                  face(20, QFont::Normal, "Fit"),
                                  // The size it was drawn at, not those it tried on the way.
                                  face(17, QFont::Normal, "Fit"),
                              }));
    EXPECT_EQ(used[0].font.families(), QStringList{QStringLiteral("Inter")});
}

// A fitted label keeps the face it is drawn with now: a size it tried or was drawn at while its
// width was still changing is no face of the frame; nor is a fitted label's without text.
TEST_F(TextFaces, AFaceAFittedTextOnlyTriedIsNotKept) {
    testsupport::QmlScene scene(QStringLiteral(R"(
import QtQuick
Column {
    component Label: Text {
        font.family: "Inter"
        font.weight: Font.Normal
        font.hintingPreference: Font.PreferNoHinting
        font.pixelSize: 20
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 10
    }
    Label { objectName: "fit"; width: 1; text: "Fit" }
    Label { width: 1; text: "" }
}
)"));
    QQuickItem* fit = scene.root()->findChild<QQuickItem*>(QStringLiteral("fit"));
    ASSERT_NE(fit, nullptr);
    auto sizes = [&] {
        std::vector<int> out;
        for (const Face& face : ZaveTextFaces::usedUnder(scene.root()))
            out.push_back(face.font.pixelSize());
        return out;
    };
    EXPECT_EQ(sizes(), (std::vector<int>{20, 10})) << "too narrow: its smallest";
    fit->setWidth(10000);
    EXPECT_EQ(sizes(), std::vector<int>{20}) << "wide enough: its own size only";
}

// The app on a data folder of its own, told of each face its start makes.
class FacesRun {
    AppEnvironment m_environment;

public:
    explicit FacesRun(const QString& dataFolder) : m_environment(dataFolder) {
        // The first face waits for nothing but the types: the fonts are registered before.
        ZaveStyle::ensureFonts();
        VeltraneApp::Options options;
        options.clock = &clock;
        options.teacherLibraryInUse = [] { return false; };
        options.quit = [] {};
        options.textFaceMade = [this](const Face& face) {
            const QQuickWindow* window = app ? app->mainWindow() : nullptr;
            made.push_back({face, window != nullptr, window && !window->property("shows").toString().isEmpty()});
        };
        app = std::make_unique<VeltraneApp>(std::move(options));
        QObject::connect(app.get(), &VeltraneApp::shellShown, app.get(), [this] { shellShown = true; });
        app->start();
    }
    ~FacesRun() { app.reset(); }

    struct Made {
        Face face;
        bool windowMade;
        bool windowShows;
    };

    common::VirtualClock& clock = m_environment.clock;
    std::unique_ptr<VeltraneApp> app;
    std::vector<Made> made;
    bool shellShown = false;
};

class TextFacesAtStart : public TextFaces {
protected:
    QString dataFolder() const { return tmp.path() + QStringLiteral("/data"); }
    QTemporaryDir tmp;
};

TEST_F(TextFacesAtStart, AFirstStartRemembersTheFacesItsFirstFrameUsed) {
    std::vector<std::string> usedAtFirstFrame;
    {
        FacesRun run(dataFolder());
        EXPECT_TRUE(run.made.empty()) << "nothing was remembered";
        QObject::connect(run.app.get(), &VeltraneApp::shellShown, run.app.get(), [&] {
            usedAtFirstFrame = describe(ZaveTextFaces::usedUnder(run.app->mainWindow()->contentItem()));
        });
        ASSERT_TRUE(waitUntil([&] { return run.shellShown; }));
    }
    const QList<Face> kept = ZaveTextFaces::remembered();
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_LE(kept.size(), ZaveTextFaces::maxFaces);
    EXPECT_EQ(describe(kept), usedAtFirstFrame);
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const Face& face) { return !face.characters.isEmpty(); }));
}

// The next start makes them in order while the types and the music load, the first before the
// window (its types cannot be ready before this thread has handled the loader's events); none
// once the window shows something.
TEST_F(TextFacesAtStart, TheNextStartMakesThemWhileItsTypesLoad) {
    {
        FacesRun first(dataFolder());
        ASSERT_TRUE(waitUntil([&] { return first.shellShown; }));
    }
    const QList<Face> kept = ZaveTextFaces::remembered();
    ASSERT_FALSE(kept.isEmpty());

    FacesRun run(dataFolder());
    ASSERT_FALSE(run.made.empty());
    EXPECT_FALSE(run.made.front().windowMade) << "the first face is made before the window";
    ASSERT_TRUE(waitUntil([&] { return run.shellShown; }));
    const size_t madeByFirstFrame = run.made.size();
    settle();
    EXPECT_EQ(run.made.size(), madeByFirstFrame) << "nothing is made once the shell is shown";
    ASSERT_LE(run.made.size(), size_t(kept.size()));
    for (size_t i = 0; i < run.made.size(); ++i) {
        EXPECT_EQ(describe(run.made[i].face), describe(kept[qsizetype(i)])) << "in the order kept, each once";
        EXPECT_FALSE(run.made[i].windowShows) << i;
    }
}

TEST_F(TextFacesAtStart, ADamagedValueStartsAsIfNothingWereRemembered) {
    keep("{\"version\":1,\"faces\":[{\"families\":");
    FacesRun run(dataFolder());
    ASSERT_TRUE(waitUntil([&] { return run.shellShown; }));
    EXPECT_TRUE(run.made.empty());
    EXPECT_TRUE(run.app->mainWindow()->property("showsShell").toBool());
    EXPECT_FALSE(ZaveTextFaces::remembered().isEmpty()) << "the damaged value is replaced";
}

} // namespace
