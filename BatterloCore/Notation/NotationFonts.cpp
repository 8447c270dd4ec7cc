#include "BatterloCore/Notation/NotationFonts.h"

#include <QFontDatabase>
#include <QPaintDevice>
#include <QStringList>

#include <mutex>

static void initNotationFontResource() { Q_INIT_RESOURCE(notation_fonts); }

namespace batterlo::notation {

namespace {
struct Families {
    QString sans = QStringLiteral("DejaVu Sans");
    QString mono = QStringLiteral("DejaVu Sans Mono");
    bool loaded = false;
};

Families& families() {
    static Families f;
    return f;
}

QString load(const QString& resource, const QString& fallback, bool& ok) {
    const int id = QFontDatabase::addApplicationFont(resource);
    if (id < 0) {
        ok = false;
        return fallback;
    }
    const QStringList names = QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty()) {
        ok = false;
        return fallback;
    }
    return names.first();
}
} // namespace

bool ensureFonts() {
    static std::once_flag once;
    std::call_once(once, [] {
        initNotationFontResource();
        Families& f = families();
        bool ok = true;
        f.sans = load(QStringLiteral(":/batterlo/fonts/DejaVuSans.ttf"), f.sans, ok);
        f.mono = load(QStringLiteral(":/batterlo/fonts/DejaVuSansMono.ttf"), f.mono, ok);
        f.loaded = ok;
    });
    return families().loaded;
}

QString familyName(Face face) {
    ensureFonts();
    return face == Face::sans ? families().sans : families().mono;
}

QFont font(Face face, double pixels, const QPaintDevice* device) {
    QFont f(familyName(face));
    f.setWeight(QFont::Medium);
    f.setStyleHint(face == Face::mono ? QFont::Monospace : QFont::SansSerif);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 72.0;
    f.setPointSizeF(qMax(pixels, 0.01) * 72.0 / dpi);
    return f;
}

} // namespace batterlo::notation
