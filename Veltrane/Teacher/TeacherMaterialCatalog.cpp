/*
 * Generates the fixed list of lesson materials and keeps one shared copy of it. A builder walks
 * scales, chords, arpeggios, progressions and strums, describes each as a lesson target, and has
 * the catalogue's make turn it into an entry with an id, link, diagram and aliases. Ids are hashed
 * from text keys, so the key strings are lasting data: editing one gives its entry a new id. The
 * work is split by pass and root across threads, then joined in a fixed order. The first call of
 * all() pays for the build, and isCatalogue() recognises the result by address.
 */
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

#include "Common/Json.h"
#include "Common/Digest.h"
#include "Veltrane/Harmony/ZaveProgression.h"
#include "Veltrane/Lenses/ZaveScaleGuitarPosition.h"
#include "Veltrane/Lenses/ZaveScaleModel.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"

#include <QtConcurrent/QtConcurrentMap>

#include <array>
#include <atomic>
#include <iterator>

namespace {

const QString kTempoCaption = QStringLiteral("Veltrane · Use the tempo in your lesson notes");

QString catalogueDisplayRoot(int root) { return pitchnames::name(root); }

// Spells the root in words for the aliases, so 3 gives "E flat". The root indexes a table of
// twelve and must be 0 to 11.
QString catalogueSpokenRoot(int root) {
    static const std::array<const char*, 12> names{"C", "C sharp", "D", "E flat", "E", "F",
                                                   "F sharp", "G", "A flat", "A", "B flat", "B"};
    return QString::fromUtf8(names[size_t(root)]);
}

QString catalogueNumber(qint64 n) { return QString::number(n); }

// A lesson target with the catalogue's defaults.
ZaveLessonMaterial catalogueTarget(const QString& kind, int root) {
    ZaveLessonMaterial t;
    t.kind = kind;
    t.root = root;
    t.collection = QStringLiteral("Major");
    t.modeIndex = 0;
    t.family = QStringLiteral("CAGED");
    t.positionIndex = 0;
    t.keyboard = false;
    t.tempo = 80;
    t.preserveTempo = true;
    return t;
}

// Degrees count from zero, so {0, 3, 4} is I–IV–V. Steps the harmony starts with are cleared
// first, leaving just the given degrees, each with duration 1 and bass index 0.
ZaveHarmony catalogueProgressionHarmony(int root, const std::vector<int>& degrees,
                                        ZaveHarmonyPalette palette = ZaveHarmonyPalette::major) {
    ZaveHarmony h;
    h.keyPc = root;
    h.palette = palette;
    h.view = QStringLiteral("progression");
    h.progressionSteps.clear();
    for (int degree : degrees) {
        ZaveProgressionStep step = ZaveProgressionStep::make(degree);
        step.duration = 1.0;
        step.bassIndex = 0;
        h.progressionSteps.push_back(step);
    }
    return h;
}

ZaveHarmony catalogueLensHarmony(int root, ZaveProgressionQuality quality) {
    ZaveHarmony h;
    h.lens = ZaveChord{root, ZaveChordQuality::major};
    h.chooseLensQuality(quality);
    return h;
}

// Collects the entries of one share of the work. An instance is used by one thread and appends
// only to its own list, so builders need no locking.
class CatalogueBuilder {
public:
    // Every link of one build is on the host the setting named when the build began.
    explicit CatalogueBuilder(QString host) : linkHost(std::move(host)) {}

    std::vector<TeacherMaterial> entries;
    const QString linkHost;

    // One entry through `make`; an entry that cannot be built is left out.
    bool make(const QString& title, const ZaveLessonMaterial& target, const QStringList& aliases, const QString& key,
              std::optional<qint64> revision, bool tempoCaption = false,
              const std::optional<TeacherDiagram>& prepared = std::nullopt) {
        try {
            TeacherMaterial m =
                TeacherMaterialCatalog::make(title, target, aliases, key, true, false, prepared, linkHost);
            // The diagram can be dereferenced because the catalogue's make sets one on each
            // material it returns.
            if (tempoCaption && m.diagram->caption.startsWith(QStringLiteral("Veltrane · ")))
                m.diagram->caption = kTempoCaption;
            // Only entries made here can carry a revision; those from add() leave it unset.
            m.catalogueRevision = revision;
            entries.push_back(std::move(m));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // The generator's add step: the tempo left to the lesson notes, and a keyboard entry beside
    // every scale.
    void add(const QString& title, ZaveLessonMaterial target, const QStringList& aliases, const QString& key) {
        // The target is taken by value, so this change and the keyboard switch below do not reach
        // the caller, which often goes on to copy its target for further entries.
        target.preserveTempo = true;
        try {
            // The two flags are the reverse of those in make() above: older arpeggio spelling, and
            // no voicing version filled in. A chord scale added this way therefore stays without a
            // version.
            TeacherMaterial m =
                TeacherMaterialCatalog::make(title, target, aliases, key, false, true, std::nullopt, linkHost);
            if (m.diagram->caption.startsWith(QStringLiteral("Veltrane · ")))
                m.diagram->caption = kTempoCaption;
            entries.push_back(std::move(m));
        } catch (const std::exception&) {
        }
        if (target.kind != QLatin1String("scale"))
            return;
        // The keyboard twin has its own try block, so it is attempted even if the first entry
        // could not be built. The ".keyboard" suffix keeps the ids apart: "pentatonic.0.5" is
        // joined by "pentatonic.0.5.keyboard". Both share the same aliases.
        target.keyboard = true;
        try {
            TeacherMaterial m = TeacherMaterialCatalog::make(title + QStringLiteral(" · Keyboard"), target, aliases,
                                                             key + QStringLiteral(".keyboard"), false, true,
                                                             std::nullopt, linkHost);
            m.diagram->caption = QStringLiteral("Keyboard · Use the tempo in your lesson notes");
            entries.push_back(std::move(m));
        } catch (const std::exception&) {
        }
    }

    void circle() {
        add(QStringLiteral("Circle of fifths"), catalogueTarget(QStringLiteral("circle"), 0),
            {QStringLiteral("circle of fifths"), QStringLiteral("circle of fourths")}, QStringLiteral("circle"));
    }

    // Builds the scales of one root in each collection and mode with their guitar positions, then
    // two pentatonics and three major progressions. The order of the loops is the order of the
    // entries in the finished list.
    void firstPass(int root) {
        const QString D = catalogueDisplayRoot(root);
        const QString S = catalogueSpokenRoot(root);
        const QString r = catalogueNumber(root);
        for (ZaveScaleCollection collection : scalecollection::allCases) {
            const QString collectionName = scalecollection::rawValue(collection);
            const bool majorCollection = collection == ZaveScaleCollection::major;
            for (int mode = 0; mode < 7; ++mode) {
                const QString N = scalecollection::name(collection, mode);
                ZaveLessonMaterial scale = catalogueTarget(QStringLiteral("scale"), root);
                scale.collection = collectionName;
                scale.modeIndex = mode;
                scale.family = QStringLiteral("Positions");
                QStringList aliases{S + " " + N + " scale", S + " " + N + " mode"};
                // The root is the tonic of the mode, not of a parent major scale: root 0 with mode
                // 5 is named C minor, C natural minor and C aeolian, not A minor.
                if (majorCollection && mode == 0)
                    aliases << S + " major scale" << S + " ionian";
                else if (majorCollection && mode == 5)
                    aliases << S + " minor scale" << S + " natural minor" << S + " aeolian";
                else
                    aliases << S + " " + N;
                const QString title = D + " " + N;
                add(title, scale, aliases,
                    "scale." + r + "." + collectionName + "." + catalogueNumber(mode));

                // Adding the root can pass 11, so each sum is brought back to a pitch class:
                // interval 11 on root 9 is 20, which is 8.
                std::vector<int> pcs;
                for (int i : scalecollection::intervals(collection, mode))
                    pcs.push_back(vtpitch::pitchClass(i + root));
                const auto positions = ZaveScaleGuitarPosition::rootFirstPositions(pcs, root);
                // At most seven positions are used. The index p goes into both the target and the
                // key, so skipping a position without spots leaves a gap and does not renumber
                // later ones. The skip must also come before the title, which reads the first
                // spot's fret.
                for (int p = 0; p < int(std::min<size_t>(positions.size(), 7)); ++p) {
                    const auto& position = positions[size_t(p)];
                    if (position.spots.empty())
                        continue;
                    ZaveLessonMaterial threeNPS = scale;
                    threeNPS.family = QStringLiteral("3 notes/string");
                    threeNPS.positionIndex = p;
                    make(title + " · " + position.patternLabel() + " · fret " + catalogueNumber(position.spots.front().fret),
                         threeNPS, aliases,
                         "three-nps:" + r + ":" + collectionName + ":" + catalogueNumber(mode) + ":" + catalogueNumber(p),
                         3);
                }

                if (!majorCollection)
                    continue;
                // The number c counts from 1 for the reader, while the target and key use c - 1.
                for (int c = 1; c <= 5; ++c) {
                    ZaveLessonMaterial caged = scale;
                    caged.family = QStringLiteral("CAGED");
                    caged.positionIndex = c - 1;
                    // The diagram is drawn here just for its caption, whose text before the first
                    // " · " becomes the label. With an empty caption, c = 3 gives "Position 3".
                    // The entry's own diagram is drawn again under the full title.
                    const QString caption = TeacherMaterialCatalog::diagram(title, caged, false).caption;
                    const QString label = caption.isEmpty() ? QStringLiteral("Position ") + catalogueNumber(c)
                                                            : caption.section(QStringLiteral(" · "), 0, 0);
                    make(title + " · " + label, caged, {S + " " + N + " " + label},
                         "caged." + r + "." + catalogueNumber(mode) + "." + catalogueNumber(c - 1), std::nullopt);
                }
            }
        }

        // Modes 0 and 5 stand for the major and minor pentatonic on the same root. These go
        // through add(), so each also gets a keyboard twin.
        for (int mode : {0, 5}) {
            const QString P = mode == 0 ? QStringLiteral("major pentatonic") : QStringLiteral("minor pentatonic");
            ZaveLessonMaterial pentatonic = catalogueTarget(QStringLiteral("scale"), root);
            pentatonic.modeIndex = mode;
            pentatonic.family = QStringLiteral("Pentatonic");
            add(D + " " + P, pentatonic, {S + " " + P}, "pentatonic." + r + "." + catalogueNumber(mode));
        }

        // The label is part of the key as well as the title, as in "progression.7.ii–V–I", so
        // changing even its dashes changes the id. For root 7 the spoken form gives the aliases
        // "two five one in G" and "two five one in G major".
        const struct {
            const char* label;
            std::vector<int> degrees;
            const char* spoken;
        } progressions[] = {
            {"I–IV–V", {0, 3, 4}, "one four five"},
            {"ii–V–I", {1, 4, 0}, "two five one"},
            {"I–V–vi–IV", {0, 4, 5, 3}, "one five six four"},
        };
        for (const auto& p : progressions) {
            const QString label = QString::fromUtf8(p.label);
            const QString spoken = QString::fromUtf8(p.spoken);
            ZaveLessonMaterial target = catalogueTarget(QStringLiteral("progression"), root);
            target.harmony = catalogueProgressionHarmony(root, p.degrees);
            add(D + " major · " + label, target, {spoken + " in " + S, spoken + " in " + S + " major"},
                "progression." + r + "." + label);
        }
    }

    void strums() {
        for (const ZaveStrumStarter& starter : ZaveStrumPattern::starters()) {
            ZaveStrumPattern pattern = starter.pattern;
            // The starter's copy gets an id derived from its key in place of its own. The entry is
            // added under the same key text, so the pattern and its material share one id.
            pattern.id = TeacherMaterialCatalog::stableID("strum." + starter.key);
            const QString W = pattern.title.section(QStringLiteral(" · "), 0, 0).toLower();
            ZaveLessonMaterial target = catalogueTarget(QStringLiteral("strum"), 0);
            target.strum = pattern;
            add(pattern.title, target, {W + " strum", W + " strumming pattern"}, "strum." + starter.key);
        }
    }

    // Builds arpeggios, chords, seven-step chord scales and preset progressions for one root.
    // Several generations of the same title stand side by side here, told apart by key prefix and
    // revision rather than by title.
    void secondPass(int root) {
        const QString D = catalogueDisplayRoot(root);
        const QString r = catalogueNumber(root);
        for (const auto& entry : common::json::EnumTable<ZaveArpeggio>::entries) {
            const QString A = QString::fromUtf8(entry.raw);
            const QString T = D + " " + A + " arpeggio";
            ZaveLessonMaterial target = catalogueTarget(QStringLiteral("scale"), root);
            target.family = QStringLiteral("Positions");
            target.arpeggio = A;
            add(T, target, {T}, "arpeggio:" + r + ":" + A);
            make(T, target, {T}, "arpeggio-v2:" + r + ":" + A + ":false", 2);
            // Up to five entries arise per arpeggio: two from add(), then three from make(). Only
            // this one carries the fingering version, since the keyboard copy below starts from
            // the plain target.
            ZaveLessonMaterial fingered = target;
            fingered.arpeggioFingeringVersion = 2;
            make(T, fingered, {D + " " + A + " arpeggio"}, "arpeggio-v6:" + r + ":" + A, 6);
            ZaveLessonMaterial keys = target;
            keys.keyboard = true;
            make(T + " · Keyboard", keys, {T}, "arpeggio-v2:" + r + ":" + A + ":true", 2);
        }

        // The first round pins grip 0 and the second leaves the harmony's own grip setting, each
        // with its own prefix and revision. As the outer loop, it places the pinned chords of all
        // qualities before the others. Their alias list is empty, not unset.
        for (const bool firstGrip : {true, false}) {
            for (const auto& entry : common::json::EnumTable<ZaveProgressionQuality>::entries) {
                ZaveHarmony h = catalogueLensHarmony(root, entry.value);
                if (firstGrip)
                    h.guitarShapeIndex = 0;
                const QString B = h.lensLabel();
                const QString Q = QString::fromUtf8(entry.raw);
                for (const bool keyboard : {false, true}) {
                    ZaveLessonMaterial target = catalogueTarget(QStringLiteral("chord"), root);
                    target.harmony = h;
                    target.keyboard = keyboard;
                    const QString flag = keyboard ? QStringLiteral("true") : QStringLiteral("false");
                    make(keyboard ? B + " · Keyboard" : B, target, {},
                         (firstGrip ? "spoken-chord-v2:" : "spoken-chord-default-v4:") + r + ":" + Q + ":" + flag,
                         firstGrip ? 2 : 5);
                }
            }
        }

        const QStringList styles{QStringLiteral("Automatic"), QStringLiteral("Open / easy"),
                                 QStringLiteral("E-root barre"), QStringLiteral("A-root barre")};
        for (const bool minor : {false, true}) {
            const QString R = D + (minor ? " minor" : " major");
            const QString m = minor ? QStringLiteral("true") : QStringLiteral("false");
            ZaveLessonMaterial target = catalogueTarget(QStringLiteral("progression"), root);
            target.harmony = catalogueProgressionHarmony(root, {0, 1, 2, 3, 4, 5, 6},
                                                         minor ? ZaveHarmonyPalette::minor : ZaveHarmonyPalette::major);
            const QStringList plainAliases{R + " chord scale", "chord scale in " + R};
            add(R + " chord scale", target, plainAliases, "chord-scale:" + r + ":" + m);
            // Each version is built once with no chosen shapes (s = -1, style "default") and once
            // per style, so a palette attempts 2 × 5 = 10 entries here. Minor on root 0 with
            // version 3 and no style has the key "chord-scale-v3:0:true:default". Version 2
            // entries have no revision; version 3 entries have 4.
            for (const qint64 version : {2, 3}) {
                for (int s = -1; s < int(styles.size()); ++s) {
                    ZaveLessonMaterial styled = target;
                    styled.guitarVoicingVersion = version;
                    QString title = R + " chord scale";
                    QStringList aliases = plainAliases;
                    QString style = QStringLiteral("default");
                    if (s >= 0) {
                        style = styles[s];
                        title += " · " + style;
                        aliases = {R + " chord scale " + style};
                        // One shape is given for each of the seven steps, so this count must
                        // follow the degree list above.
                        styled.chordScaleShapes = std::vector<QString>(7, style);
                    }
                    make(title, styled, aliases,
                         (version == 2 ? "chord-scale-v2:" : "chord-scale-v3:") + r + ":" + m + ":" + style,
                         version == 2 ? std::nullopt : std::optional<qint64>(4), true);
                }
            }
            // These repeat the styled titles and aliases from above but carry no voicing version,
            // and their own prefix keeps the ids distinct.
            for (const QString& style : styles) {
                ZaveLessonMaterial styled = target;
                styled.chordScaleShapes = std::vector<QString>(7, style);
                add(R + " chord scale · " + style, styled, {R + " chord scale " + style},
                    "chord-scale-style:" + r + ":" + m + ":" + style);
            }
        }

        for (const auto& entry : common::json::EnumTable<ZaveProgressionPreset>::entries) {
            const QString L = QString::fromUtf8(entry.raw);
            ZaveHarmony h;
            // The key is set before the preset is applied, and the palette is read only
            // afterwards, because the preset may choose it and the names below depend on it.
            h.keyPc = root;
            progressionpreset::apply(entry.value, h);
            const QString R = D + (h.palette == ZaveHarmonyPalette::minor ? " minor" : " major");
            ZaveLessonMaterial target = catalogueTarget(QStringLiteral("progression"), root);
            target.harmony = h;
            add(L + " in " + R, target, {L + " in " + R, R + " " + L}, "progression-preset:" + r + ":" + L);
        }
    }

    // Builds one entry for each playable grip of a chord on each instrument, and one for each
    // arpeggio position. None of these has aliases, so the titles must tell them apart.
    void thirdPass(int root) {
        const QString D = catalogueDisplayRoot(root);
        const QString r = catalogueNumber(root);
        for (const auto& entry : common::json::EnumTable<ZaveProgressionQuality>::entries) {
            const QString Q = QString::fromUtf8(entry.raw);
            const ZaveHarmony lens = catalogueLensHarmony(root, entry.value);
            for (const auto& instrument : common::json::EnumTable<ZaveLensInstrument>::entries) {
                ZaveHarmony h = lens;
                h.lensInstrument = instrument.value;
                const QString word = QString::fromUtf8(instrument.raw);
                const QString capitalised = word.left(1).toUpper() + word.mid(1);
                const bool guitar = instrument.value == ZaveLensInstrument::guitar;
                // Just one of the two lists is filled: shapes for guitar, fingerings for the other
                // instruments. The loop below takes its count from the filled one and must index
                // only that list.
                const auto shapes = guitar ? h.lensGuitarShapes() : std::vector<ZaveGuitarShape>{};
                const auto fingerings = guitar ? std::vector<ZaveFretboardFingering>{} : h.lensStringFingerings();
                const size_t count = guitar ? shapes.size() : fingerings.size();
                for (size_t i = 0; i < count; ++i) {
                    ZaveHarmony chosen = h;
                    // The same field holds the choice for both kinds, so for other instruments it
                    // is the fingering's index. Titles count from 1 and keys from 0: "Fingering 1"
                    // has a key ending in ":0".
                    chosen.guitarShapeIndex = int(i);
                    const QString grip = guitar ? shapes[i].name : QStringLiteral("Fingering ") + catalogueNumber(qint64(i) + 1);
                    const QString title = chosen.lensLabel() + " · " + capitalised + " · " + grip;
                    ZaveLessonMaterial target = catalogueTarget(QStringLiteral("chord"), root);
                    target.harmony = chosen;
                    // The exact grip is handed to the drawing here, which the catalogue's make
                    // does not do when it draws for itself. Passing the finished diagram on makes
                    // it skip its own drawing.
                    const TeacherDiagram prepared = TeacherMaterialCatalog::diagram(
                        title, target, false, guitar ? std::optional(shapes[i]) : std::nullopt,
                        guitar ? std::nullopt : std::optional(fingerings[i]));
                    make(title, target, {}, "spoken-chord-v3:" + r + ":" + Q + ":" + word + ":" + catalogueNumber(qint64(i)),
                         3, false, prepared);
                }
            }
        }

        for (const auto& entry : common::json::EnumTable<ZaveArpeggio>::entries) {
            const QString A = QString::fromUtf8(entry.raw);
            std::vector<int> pcs;
            for (int i : arpeggio::intervals(entry.value))
                pcs.push_back(vtpitch::pitchClass(i + root));
            const auto positions = ZaveScaleGuitarPosition::arpeggioPositions(pcs, root);
            for (size_t p = 0; p < positions.size(); ++p) {
                ZaveLessonMaterial target = catalogueTarget(QStringLiteral("scale"), root);
                target.family = QStringLiteral("Positions");
                target.positionIndex = qint64(p);
                target.arpeggio = A;
                target.arpeggioFingeringVersion = 2;
                make(D + " " + A + " arpeggio · Position " + catalogueNumber(qint64(p) + 1), target, {},
                     "spoken-arpeggio-v6:" + r + ":" + A + ":" + catalogueNumber(qint64(p)), 6);
            }
        }
    }
};

} // namespace

// Hashes the key with SHA-256, keeps 16 bytes and sets the UUID version and variant bits, so equal
// keys give equal ids in each run. Byte 6 becomes 0x4n, for example 0xb7 to 0x47, and byte 8
// becomes 0x8n, for example 0xe3 to 0x83. Changing the hash, the cut or either mask would change
// the ids.
QUuid TeacherMaterialCatalog::stableID(const QString& key) {
    QByteArray bytes = common::digest::sha256(key.toUtf8()).left(16);
    bytes[6] = char((bytes[6] & 0x0f) | 0x40);
    bytes[8] = char((bytes[8] & 0x0f) | 0x80);
    return QUuid::fromRfc4122(bytes);
}

// Turns a target into a complete material. With a key the id depends on that key alone; without
// one it is hashed from the title and the target's JSON, so any change to either gives another id.
// The target is adjusted before the JSON, link and diagram are made, so that all of them describe
// the same lesson.
TeacherMaterial TeacherMaterialCatalog::make(const QString& title, const ZaveLessonMaterial& target,
                                             const QStringList& aliases, const std::optional<QString>& key,
                                             bool currentGuitarVoicings, bool legacyArpeggioSpelling,
                                             const std::optional<TeacherDiagram>& preparedDiagram,
                                             const std::optional<QString>& linkHost) {
    ZaveLessonMaterial t = target;
    // Step ids are derived from the key and the step's index, for instance
    // "catalog-step:progression.0.I–IV–V:0", so each build gives the same steps the same ids.
    // Without a key the steps keep the ids they came with.
    if (key && t.harmony)
        for (size_t i = 0; i < t.harmony->progressionSteps.size(); ++i)
            t.harmony->progressionSteps[i].id =
                stableID(QStringLiteral("catalog-step:") + *key + QLatin1Char(':') + QString::number(i));
    // A version already set is kept, so a target asking for 2 is not raised to 3.
    if (currentGuitarVoicings && t.kind == QLatin1String("progression")
        && title.contains(QStringLiteral("chord scale"), Qt::CaseInsensitive) && !t.guitarVoicingVersion)
        t.guitarVoicingVersion = 3;
    // With a key the target's JSON is not part of the id; the link below encodes it anyway.
    const QUuid id = key ? stableID(*key)
                         : stableID(QStringLiteral("bookmark:") + title + QLatin1Char(':')
                                    + QString::fromStdString(common::json::write(t.toJson())));

    TeacherMaterial m;
    m.id = id;
    m.title = title;
    const ZaveSharedLesson lesson = ZaveSharedLesson::withMaterial(title, t, id);
    m.url = linkHost ? lesson.linkOn(*linkHost) : lesson.link();
    m.diagram = preparedDiagram ? *preparedDiagram : diagram(title, t, legacyArpeggioSpelling);
    m.aliases = aliases;
    return m;
}

// Entry lists grow by push_back. A vector moves its elements to new storage only if their move
// cannot throw and otherwise copies them, which here would duplicate each diagram and string.
static_assert(std::is_nothrow_move_constructible_v<TeacherMaterial>);

std::vector<TeacherMaterial> TeacherMaterialCatalog::build() {
    // Each pass of each root is built on its own (the builders are pure) and the parts are
    // joined in generation order, so the list is the same however the work was spread.
    struct Part {
        int pass;
        int root;
    };
    // The heaviest passes are handed out first.
    QList<Part> parts;
    for (int pass = 3; pass >= 1; --pass)
        for (int root = 0; root < 12; ++root)
            parts.push_back({pass, root});
    // The host is read once, before any work is spread, so all parts use the same value. Capturing
    // it by reference holds because blockingMapped returns only when every part is done.
    const QString host = ZaveSharedLesson::linkHost();
    QList<std::vector<TeacherMaterial>> built =
        QtConcurrent::blockingMapped(parts, [&host](const Part& part) {
            CatalogueBuilder builder(host);
            if (part.pass == 1)
                builder.firstPass(part.root);
            else if (part.pass == 2)
                builder.secondPass(part.root);
            else
                builder.thirdPass(part.root);
            // The explicit move is needed because entries is a member of the builder; returning it
            // plainly would copy the whole list.
            return std::move(builder.entries);
        });

    CatalogueBuilder head(host);
    head.circle();
    CatalogueBuilder strums(host);
    strums.strums();
    std::vector<TeacherMaterial> out;
    size_t total = head.entries.size() + strums.entries.size();
    for (const auto& part : built)
        total += part.size();
    out.reserve(total);
    const auto append = [&](std::vector<TeacherMaterial>& from) {
        std::move(from.begin(), from.end(), std::back_inserter(out));
    };
    // Results come back in the order of the parts, pass 3 first with twelve roots each, so pass 2
    // with root 5 is at (3 - 2) * 12 + 5 = 17. The formula must change together with the loops
    // that fill the parts.
    const auto part = [&](int pass, int root) -> std::vector<TeacherMaterial>& { return built[(3 - pass) * 12 + root]; };
    // The final order is the circle, pass 1 for all roots, the strums, then passes 2 and 3. It
    // differs from the order in which work was handed out.
    append(head.entries);
    for (int root = 0; root < 12; ++root)
        append(part(1, root));
    append(strums.entries);
    for (int pass = 2; pass <= 3; ++pass)
        for (int root = 0; root < 12; ++root)
            append(part(pass, root));
    return out;
}

namespace {
// Set once the catalogue is built, so a search can tell it is given the catalogue without
// building it.
std::atomic<const std::vector<TeacherMaterial>*> builtCatalogue{nullptr};
} // namespace

// The static is initialised once even if several threads call together; the others wait for it.
// The address is published only after the build has succeeded, and if the build throws, a later
// call tries again.
const std::vector<TeacherMaterial>& TeacherMaterialCatalog::all() {
    static const std::vector<TeacherMaterial> catalogue = build();
    builtCatalogue.store(&catalogue, std::memory_order_release);
    return catalogue;
}

// Compares addresses, not contents: a copy of the catalogue gives false, and so does any list
// before all() has first finished, when the pointer is still null.
bool TeacherMaterialCatalog::isCatalogue(const std::vector<TeacherMaterial>& materials) {
    return builtCatalogue.load(std::memory_order_acquire) == &materials;
}
