#include "Veltrane/Style/ZaveTextFaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJSValue>
#include <QQuickItem>
#include <QSettings>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <optional>
#include <tuple>


namespace {

// Bumped whenever what a face keeps changes: a value of another version is not read.
constexpr int facesVersion = 1;
// Sizes outside these are no face the app shows (a damaged value).
constexpr double largestSize = 1000;
// A longer file is none this version wrote.
constexpr qint64 largestFile = 1 << 20;

QJsonObject fontObject(const QFont& font) {
    QJsonObject o;
    o[QLatin1String("families")] = QJsonArray::fromStringList(font.families());
    o[QLatin1String("styleName")] = font.styleName();
    if (font.pixelSize() > 0)
        o[QLatin1String("pixelSize")] = font.pixelSize();
    else
        o[QLatin1String("pointSize")] = font.pointSizeF();
    o[QLatin1String("weight")] = font.weight();
    o[QLatin1String("style")] = int(font.style());
    o[QLatin1String("stretch")] = font.stretch();
    o[QLatin1String("styleHint")] = int(font.styleHint());
    o[QLatin1String("styleStrategy")] = int(font.styleStrategy());
    o[QLatin1String("hinting")] = int(font.hintingPreference());
    // Set or not is part of the key (a pitch that was never set is ignored in the match).
    if (font.resolveMask() & QFont::FixedPitchResolved)
        o[QLatin1String("fixedPitch")] = font.fixedPitch();
    return o;
}

bool isInt(const QJsonValue& v, int from, int to) {
    return v.isDouble() && v.toDouble() == double(v.toInt()) && v.toInt() >= from && v.toInt() <= to;
}

std::optional<QFont> fontFrom(const QJsonObject& o) {
    const QJsonValue families = o.value(QLatin1String("families"));
    if (!families.isArray() || families.toArray().isEmpty())
        return std::nullopt;
    QStringList names;
    for (const QJsonValue& name : families.toArray()) {
        if (!name.isString() || name.toString().isEmpty())
            return std::nullopt;
        names.append(name.toString());
    }
    const QJsonValue pixels = o.value(QLatin1String("pixelSize"));
    const QJsonValue points = o.value(QLatin1String("pointSize"));
    const QJsonValue weight = o.value(QLatin1String("weight"));
    const QJsonValue style = o.value(QLatin1String("style"));
    const QJsonValue stretch = o.value(QLatin1String("stretch"));
    const QJsonValue hint = o.value(QLatin1String("styleHint"));
    const QJsonValue strategy = o.value(QLatin1String("styleStrategy"));
    const QJsonValue hinting = o.value(QLatin1String("hinting"));
    const QJsonValue fixedPitch = o.value(QLatin1String("fixedPitch"));
    const QJsonValue styleName = o.value(QLatin1String("styleName"));
    const bool sized = pixels.isUndefined() ? points.isDouble() && points.toDouble() > 0 && points.toDouble() <= largestSize
                                            : isInt(pixels, 1, int(largestSize));
    if (!sized || !isInt(weight, 1, 1000) || !isInt(style, QFont::StyleNormal, QFont::StyleOblique)
        || !isInt(stretch, 0, 4000) || !isInt(hint, QFont::Helvetica, QFont::Fantasy) || !isInt(strategy, 0, 0xFFFF)
        || !isInt(hinting, QFont::PreferDefaultHinting, QFont::PreferFullHinting)
        || !(fixedPitch.isBool() || fixedPitch.isUndefined()) || !styleName.isString())
        return std::nullopt;
    QFont font;
    font.setFamilies(names);
    if (!styleName.toString().isEmpty())
        font.setStyleName(styleName.toString());
    if (pixels.isUndefined())
        font.setPointSizeF(points.toDouble());
    else
        font.setPixelSize(pixels.toInt());
    font.setWeight(QFont::Weight(weight.toInt()));
    font.setStyle(QFont::Style(style.toInt()));
    font.setStretch(stretch.toInt());
    font.setStyleHint(QFont::StyleHint(hint.toInt()), QFont::StyleStrategy(strategy.toInt()));
    font.setHintingPreference(QFont::HintingPreference(hinting.toInt()));
    if (fixedPitch.isBool())
        font.setFixedPitch(fixedPitch.toBool());
    return font;
}

// Adds the characters of `text` that `into` lacks, up to the bound, in the order first shown.
void addCharacters(QString& into, const QString& text) {
    QList<uint> have = into.toUcs4();
    for (const uint c : text.toUcs4()) {
        if (have.size() >= ZaveTextFaces::maxCharacters)
            return;
        if (c < 0x20 || have.contains(c))
            continue;
        have.append(c);
        const char32_t ch = c;
        into.append(QString::fromUcs4(&ch, 1));
    }
}

// What Qt's font cache tells two faces apart by (a pitch never set is ignored in the match).
auto engineKey(const QFont& font) {
    const bool pitchSet = font.resolveMask() & QFont::FixedPitchResolved;
    return std::make_tuple(font.families(), font.styleName(), font.pixelSize(),
                           font.pixelSize() > 0 ? 0.0 : font.pointSizeF(), font.weight(), font.style(),
                           font.stretch(), font.styleHint(), font.styleStrategy(), font.hintingPreference(),
                           pitchSet ? int(font.fixedPitch()) : -1);
}

// The size a text fitted to its size was drawn at, when smaller than its own: the one it
// settled on (Text.fontInfo), not those it tried on the way. None when it drew at its own size,
// or has no text (then it was never laid out, and its fontInfo is not its own).
std::optional<int> fittedSize(const QQuickItem* item, const QFont& font) {
    if (item->property("text").toString().isEmpty())
        return std::nullopt;
    const QVariantMap info = item->property("fontInfo").value<QJSValue>().toVariant().toMap();
    const int size = info.value(QStringLiteral("pixelSize")).toInt();
    const int smallest = std::max(1, item->property("minimumPixelSize").toInt());
    if (size < smallest || size >= font.pixelSize())
        return std::nullopt;
    return size;
}

struct Collected {
    QList<ZaveTextFaces::Face> faces;
    QList<decltype(engineKey(QFont()))> keys;

    void add(const QFont& font, const QString& text) {
        const auto key = engineKey(font);
        qsizetype at = keys.indexOf(key);
        if (at < 0 && faces.size() < ZaveTextFaces::maxFaces) {
            faces.append({font, {}});
            keys.append(key);
            at = faces.size() - 1;
        }
        if (at >= 0)
            addCharacters(faces[at].characters, text);
    }
};

void collect(QQuickItem* item, Collected& into) {
    // Hidden text is laid out too, so its face is made as well.
    if (!item)
        return;
    const bool label = item->inherits("QQuickText");
    if (label || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) {
        const QFont font = item->property("font").value<QFont>();
        // What is typed in a field stays out of the settings: only labels give characters.
        const QString text = label ? item->property("text").toString() : QString();
        into.add(font, text);
        if (label && item->property("fontSizeMode").toInt() != 0 && font.pixelSize() > 0) {
            if (const std::optional<int> size = fittedSize(item, font)) {
                QFont fitted = font;
                fitted.setPixelSize(*size);
                into.add(fitted, text);
            }
        }
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        collect(child, into);
}

} // namespace

bool ZaveTextFaces::Face::operator==(const Face& other) const {
    return characters == other.characters && engineKey(font) == engineKey(other.font);
}

QList<ZaveTextFaces::Face> ZaveTextFaces::usedUnder(QQuickItem* root) {
    Collected collected;
    collect(root, collected);
    return collected.faces;
}

QList<ZaveTextFaces::Face> ZaveTextFaces::remembered() {
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestFile)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QLatin1String("version")) != QJsonValue(facesVersion)
        || !root.value(QLatin1String("faces")).isArray())
        return {};
    Collected read;
    for (const QJsonValue& entry : root.value(QLatin1String("faces")).toArray()) {
        const QJsonObject o = entry.toObject();
        const std::optional<QFont> font = fontFrom(o);
        const QJsonValue characters = o.value(QLatin1String("characters"));
        if (font && (characters.isString() || characters.isUndefined()))
            read.add(*font, characters.toString());
    }
    return read.faces;
}

bool ZaveTextFaces::remember(const QList<Face>& faces) {
    QJsonArray list;
    for (const Face& face : faces.first(std::min<qsizetype>(faces.size(), maxFaces))) {
        QJsonObject o = fontObject(face.font);
        QString characters;
        addCharacters(characters, face.characters);
        o[QLatin1String("characters")] = characters;
        list.append(o);
    }
    const QJsonObject root{{QLatin1String("version"), facesVersion}, {QLatin1String("faces"), list}};
    const QByteArray value = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // Written in place, without waiting for the disk as a settings write does (tens of
    // milliseconds on the first frame): a file cut short is read as no faces.
    QFile file(filePath());
    if (file.open(QIODevice::ReadOnly) && file.size() == value.size() && file.readAll() == value)
        return true;
    file.close();
    QDir().mkpath(QFileInfo(file).absolutePath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(value) == value.size();
}

QString ZaveTextFaces::filePath() {
    return QFileInfo(QSettings().fileName()).absolutePath() + QStringLiteral("/TextFaces.json");
}

void ZaveTextFaces::make(const Face& face) {
    // The engine for text of no particular script (Latin included), then the shaping of what the
    // face showed, laid out as Qt Quick lays out its text (design metrics), which also makes the
    // face of each other script among the characters.
    (void)QFontMetricsF(face.font).height();
    if (face.characters.isEmpty())
        return;
    QTextLayout layout(face.characters, face.font);
    QTextOption option;
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}
