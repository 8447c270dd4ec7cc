#include "BatterloCore/Notation/NotationFonts.h"

#include "Common/Resources.h"

#include <QFontDatabase>
#include <QPaintDevice>
#include <QStringList>

#include <array>
#include <mutex>

static void initNotationFontResource() { Q_INIT_RESOURCE(notation_fonts); }

namespace batterlo::notation {

namespace notationfonts {
namespace {

struct Bundled {
    const char* resource;
    QString family; // the name to ask for; the registered name replaces it
    std::once_flag once;
    bool loaded = false;
};

std::array<Bundled, 3>& bundled() {
    static std::array<Bundled, 3> faces{{
        {":/batterlo/fonts/DejaVuSans.ttf", QStringLiteral("DejaVu Sans"), {}, false},
        {":/batterlo/fonts/DejaVuSansMono.ttf", QStringLiteral("DejaVu Sans Mono"), {}, false},
        {":/batterlo/fonts/DejaVuSans-Bold.ttf", QStringLiteral("DejaVu Sans"), {}, false},
    }};
    return faces;
}

Bundled& of(Face face) {
    switch (face) {
    case Face::sans: return bundled()[0];
    case Face::mono: return bundled()[1];
    case Face::sansBold: return bundled()[2];
    }
    return bundled()[0];
}

// Registers one face, once. The font files are stored uncompressed in the binary, so the
// font database reads them in place: no decompression, no copy, only the tables used.
Bundled& registered(Face face) {
    // The bold face shares the book face's family name; with the book face always there,
    // asking for the medium weight can never land on bold.
    if (face == Face::sansBold)
        registered(Face::sans);
    Bundled& b = of(face);
    std::call_once(b.once, [&b] {
        initNotationFontResource();
        const QByteArray data = common::resources::bytes(QString::fromLatin1(b.resource));
        if (data.isEmpty())
            return;
        const int id = QFontDatabase::addApplicationFontFromData(data);
        const QStringList names = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
        if (names.isEmpty())
            return;
        b.family = names.first();
        b.loaded = true;
    });
    return b;
}

} // namespace
} // namespace notationfonts

bool ensureFonts() {
    const bool sans = notationfonts::registered(Face::sans).loaded;
    const bool mono = notationfonts::registered(Face::mono).loaded;
    return sans && mono;
}

QString familyName(Face face) { return notationfonts::registered(face).family; }

QFont font(Face face, double pixels, const QPaintDevice* device) {
    QFont f(familyName(face));
    f.setWeight(face == Face::sansBold ? QFont::Bold : QFont::Medium);
    f.setStyleHint(face == Face::mono ? QFont::Monospace : QFont::SansSerif);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 72.0;
    f.setPointSizeF(qMax(pixels, 0.01) * 72.0 / dpi);
    return f;
}

} // namespace batterlo::notation
