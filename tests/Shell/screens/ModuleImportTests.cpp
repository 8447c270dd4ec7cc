// What importing a page's module brings with it. Each screen module forwards only the kit, so
// the page a start opens on loads the screen modules its own files name and no others; and no
// file imports the stock controls, whose style plugins would load on every start.

#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>

namespace {

struct Import {
    const char* importer;   // the module a page (or the transport rail) imports
    const char* module;     // a screen module it must not bring along
    const char* type;       // one of that module's types
};

// The practice page and the transport rail are on the first frame; the rhythm and harmony
// pages are where a warm start may open instead.
const Import imports[] = {
    {"Veltrane.PracticeScreens", "Veltrane.TransportScreens", "TransportRail"},
    {"Veltrane.PracticeScreens", "Veltrane.LessonsScreens", "StudentLessonView"},
    {"Veltrane.PracticeScreens", "Veltrane.TeacherScreens", "TeacherWorkspace"},
    {"Veltrane.PracticeScreens", "Veltrane.CloudScreens", "TeacherAccountView"},
    {"Veltrane.PracticeScreens", "Veltrane.SpeechScreens", "LessonSpeechControls"},
    {"Veltrane.TransportScreens", "Veltrane.TeacherScreens", "TeacherWorkspace"},
    {"Veltrane.TransportScreens", "Veltrane.SessionControlsScreens", "ZaveKeysSoundPicker"},
    {"Veltrane.TransportScreens", "Veltrane.CloudScreens", "TeacherAccountView"},
    {"Veltrane.TeacherScreens", "Veltrane.CloudScreens", "TeacherAccountView"},
    {"Veltrane.CloudScreens", "Veltrane.SpeechScreens", "LessonSpeechControls"},
    {"Veltrane.DrumsScreens", "Veltrane.TransportScreens", "TransportRail"},
    {"Veltrane.HarmonyScreens", "Veltrane.TransportScreens", "TransportRail"},
    {"Veltrane.HarmonyScreens", "Veltrane.LensesScreens", "ZaveKeyboardPage"},
    {"Veltrane.HarmonyScreens", "Veltrane.MyMusicScreens", "MyMusicPage"},
    {"Veltrane.HarmonyScreens", "Veltrane.SessionControlsScreens", "ZaveKeysSoundPicker"},
};

TEST(ModuleImports, APagesModuleBringsNoScreenModuleItsFilesDoNotName) {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto status = [&](const QString& importLines, const char* type) {
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\n%1\nItem { %2 {} }").arg(importLines, QLatin1String(type)).toUtf8(),
                          QUrl(QStringLiteral("qrc:/module-import-test.qml")));
        return std::pair(component.status(), component.errorString());
    };
    for (const Import& i : imports) {
        SCOPED_TRACE(std::string(i.importer) + " / " + i.module);
        // The type is there for whoever imports its own module...
        const auto own = status(QStringLiteral("import %1\nimport %2").arg(QLatin1String(i.importer), QLatin1String(i.module)),
                                i.type);
        EXPECT_EQ(own.first, QQmlComponent::Ready) << own.second.toStdString();
        // ...and not for a file that imports only the page's module.
        const auto page = status(QStringLiteral("import %1").arg(QLatin1String(i.importer)), i.type);
        EXPECT_EQ(page.first, QQmlComponent::Error) << i.module << " comes with " << i.importer;
        EXPECT_TRUE(page.second.contains(QStringLiteral("is not a type"))) << page.second.toStdString();
    }
}

// An import line of the stock controls or one of their styles (Basic, Fusion, impl, ...).
bool importsStockControls(const QString& line) {
    static const QRegularExpression stock(QStringLiteral(R"(^\s*import\s+QtQuick\.Controls(\.\w+)*(\s|;|$))"));
    return stock.match(line).hasMatch();
}

TEST(ModuleImports, TheStockControlsLineIsKnownWhateverItsStyleOrVersion) {
    struct Case {
        const char* line;
        bool stock;
    };
    const Case cases[] = {
        {"import QtQuick.Controls", true},
        {"import QtQuick.Controls.Basic", true},
        {"  import QtQuick.Controls 2.15", true},
        {"import QtQuick.Controls.Material as M", true},
        {"import QtQuick.Controls.impl;", true},
        {"import QtQuick.Templates as T", false},
        {"import QtQuick.ControlsKit", false},
        {"// import QtQuick.Controls", false},
        {"    text: \"import QtQuick.Controls\"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(importsStockControls(QString::fromUtf8(c.line)), c.stock) << c.line;
}

TEST(ModuleImports, NoQmlFileImportsTheStockControls) {
    const QString root = testsupport::sourcePath(QStringLiteral("Veltrane"));
    QStringList offenders;
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
        ++files;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (importsStockControls(lines[i]))
                offenders << QStringLiteral("%1:%2: %3").arg(path.mid(root.size() + 1)).arg(i + 1).arg(lines[i].trimmed());
        }
    }
    EXPECT_GT(files, 100) << "no QML files under " << root.toStdString();
    EXPECT_TRUE(offenders.isEmpty()) << "import QtQuick.Templates as T and the kit's components instead:\n"
                                     << offenders.join(QLatin1Char('\n')).toStdString();
}

} // namespace
