/*
 * Derives what the circle shows from the session's harmony and turns the user's choices into
 * composition edits. The getters read through harmony(), which is null without a session, and fall
 * back to a default in that case. A choice is not stored in the model: it goes to
 * editComposition(), and compositionChanged, connected in follow(), makes the view read the
 * getters again. The key list flag is the exception, since it lives in QSettings and its toggle
 * has to emit changed itself.
 */
#include "Veltrane/Harmony/screens/ZaveCircleModel.h"

#include "Common/JsonFwd.h"
#include "LessonDiagrams/CircleOfFifths.h"
#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Lessons/ZaveLessonMaterial.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QSettings>

#include <algorithm>
#include <array>

namespace {

// The remainder of a negative number is negative in C++, hence the second step: -1 gives -1, then
// 11, and stays 11, while 14 gives 2, then 14, then 2.
int pc(int value) { return ((value % 12) + 12) % 12; }

// Sharps (positive) or flats (negative) of each major key, by pitch class.
constexpr std::array<int, 12> kSignatureCounts{0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5};

} // namespace

ZaveCircleModel::ZaveCircleModel(QObject* parent) : SessionViewModel(parent) {}

void ZaveCircleModel::follow(ZaveSession* s) {
    if (s) {
        connect(s, &ZaveSession::compositionChanged, this, &ZaveCircleModel::changed);
        connect(s, &ZaveSession::compositionChanged, this, &ZaveCircleModel::teacherTargetChanged);
        // The material carries the tempo too.
        coreslice::follow(this, s, coreslice::playingParts, [this] { emit teacherTargetChanged(); });
    }
    // Emitted for a null session too, so the view drops the old values and shows the defaults.
    emit changed();
    emit teacherTargetChanged();
}

const ZaveHarmony* ZaveCircleModel::harmony() const { return session() ? &session()->composition().harmony : nullptr; }

QString ZaveCircleModel::signature(int majorPitchClass) {
    // The sign picks the symbol and the magnitude the number: pitch class 10 holds -2 and reads
    // "2♭". Pitch class 6 is listed with sharps, so it reads "6♯".
    const int count = kSignatureCounts[std::size_t(pc(majorPitchClass))];
    if (count == 0)
        return QStringLiteral("0");
    return QString::number(std::abs(count)) + (count > 0 ? QStringLiteral("♯") : QStringLiteral("♭"));
}

std::set<int> ZaveCircleModel::related(const ZaveHarmony& h) {
    const int k = pc(h.keyPc);
    switch (h.circleRelation) {
    // The key and its two neighbours on the circle: for 0 these are 7, a fifth up, and 5, a fifth
    // down.
    case ZaveCircleRelation::fifths: return {k, pc(k + 7), pc(k + 5)};
    // The result names major keys, so a minor key is marked through its relative major, three
    // semitones up: 9 gives 12, folded to 0.
    case ZaveCircleRelation::relative: return {h.palette == ZaveHarmonyPalette::minor ? pc(k + 3) : k};
    case ZaveCircleRelation::diatonic: {
        // Kept in a local so that both iterators below come from the same container.
        const auto scale = h.scale();
        return {scale.begin(), scale.end()};
    }
    // An interval of 0 or 12 lands on the key itself, and the set then holds one entry.
    case ZaveCircleRelation::interval: return {k, pc(k + h.circleInterval)};
    case ZaveCircleRelation::clean: break;
    }
    return {};
}

QString ZaveCircleModel::keyName() const { return ZaveHarmony::noteName(harmony() ? pc(harmony()->keyPc) : 0); }

QString ZaveCircleModel::paletteWord() const {
    return harmony() && harmony()->palette == ZaveHarmonyPalette::minor ? QStringLiteral("minor") : QStringLiteral("major");
}

// The number also indexes relationTitles(), so the titles have to stay in the order of the
// enumerators.
int ZaveCircleModel::relation() const { return int(harmony() ? harmony()->circleRelation : ZaveCircleRelation::clean); }

QStringList ZaveCircleModel::relationTitles() {
    return {QStringLiteral("Fifths"), QStringLiteral("Relative"), QStringLiteral("Diatonic"), QStringLiteral("Interval"),
            QStringLiteral("No highlights")};
}

QString ZaveCircleModel::relationLabel() const { return relationTitles().value(relation()); }

int ZaveCircleModel::interval() const { return harmony() ? harmony()->circleInterval : 7; }

bool ZaveCircleModel::minorRing() const { return harmony() && harmony()->showRelativeMinors.value_or(false); }

bool ZaveCircleModel::keySignatures() const { return harmony() && harmony()->showKeySignatures.value_or(false); }

bool ZaveCircleModel::showsMinors() const {
    // The relative relationship puts a mark on a minor key, so the minors show for it even when
    // the ring is switched off.
    return minorRing() || ZaveCircleRelation(relation()) == ZaveCircleRelation::relative;
}

bool ZaveCircleModel::showsKeyList() const { return QSettings().value(QLatin1String(keyListKey), false).toBool(); }

QString ZaveCircleModel::relativePairLabel() const { return harmony() ? harmony()->relativePairLabel() : QString(); }

QString ZaveCircleModel::adjacentCaption() const {
    const int k = harmony() ? pc(harmony()->keyPc) : 0;
    return QStringLiteral("Adjacent keys: ") + ZaveHarmony::noteName(pc(k + 5)) + QStringLiteral(" · ")
        + ZaveHarmony::noteName(pc(k + 7));
}

QVariantList ZaveCircleModel::keys() const {
    QVariantList out;
    // Always twelve keys, so the circle's keys stay in place; before a session, a new harmony's.
    static const ZaveHarmony fresh;
    const ZaveHarmony* h = harmony() ? harmony() : &fresh;
    const int k = pc(h->keyPc);
    const bool minor = h->palette == ZaveHarmonyPalette::minor;
    // The major key whose entry carries the relative pair; in minor it lies three semitones above
    // the tonic.
    const int pairMajor = minor ? pc(k + 3) : k;
    const std::set<int> marked = related(*h);
    const auto scale = h->scale();
    const bool diatonic = h->circleRelation == ZaveCircleRelation::diatonic;
    const bool relative = h->circleRelation == ZaveCircleRelation::relative;
    for (int major : lessondiagram::fifthsOrder()) {
        // The position in the scale serves as the degree for the roman numeral, so the order of
        // scale() matters: in 0, 2, 4, 5, 7, 9, 11 the key 7 is at index 4.
        const auto inScale = std::find(scale.begin(), scale.end(), major);
        const bool isRelated = marked.count(major) > 0;
        const QString name = ZaveHarmony::noteName(major);
        const QString minorName = ZaveHarmony::circleRelativeMinorNames()[std::size_t(major)];
        // Each entry pairs a major key with the minor nine semitones up, and at most one of the
        // two is current. With keyPc 9 in minor, the entry for 0 has minorCurrent set, while the
        // entry for 9 is not current because the palette is minor.
        out.push_back(QVariantMap{
            {QStringLiteral("pc"), major},
            {QStringLiteral("name"), name},
            {QStringLiteral("roman"), diatonic && inScale != scale.end() ? h->roman(int(inScale - scale.begin())) : QString()},
            {QStringLiteral("signature"), h->showKeySignatures.value_or(false) ? signature(major) : QString()},
            {QStringLiteral("current"), !minor && k == major},
            {QStringLiteral("related"), isRelated},
            {QStringLiteral("minorPc"), pc(major + 9)},
            {QStringLiteral("minorName"), minorName + QStringLiteral("m")},
            {QStringLiteral("minorCurrent"), minor && k == pc(major + 9)},
            {QStringLiteral("minorMarked"), relative && major == pairMajor},
            {QStringLiteral("accessibleName"),
             QStringLiteral("Choose ") + name + QStringLiteral(", ")
                 + (isRelated ? QStringLiteral("related") : QStringLiteral("outside relationship"))},
            {QStringLiteral("minorAccessibleName"), QStringLiteral("Choose ") + minorName + QStringLiteral(" minor")}});
    }
    return out;
}

void ZaveCircleModel::chooseRelation(int value) {
    // Relies on clean being the last enumerator; one placed after it would be refused here. The
    // test also keeps stray numbers from being cast to the enum.
    if (!session() || value < 0 || value > int(ZaveCircleRelation::clean))
        return;
    session()->editComposition([value](ZaveComposition& c) { c.harmony.circleRelation = ZaveCircleRelation(value); });
}

void ZaveCircleModel::toggleKeyList() {
    QSettings().setValue(QLatin1String(keyListKey), !showsKeyList());
    // No composition edit takes place, so nothing else would announce the new setting.
    emit changed();
}

void ZaveCircleModel::toggleMinorRing() {
    if (session())
        session()->editComposition([](ZaveComposition& c) {
            // An unset flag counts as off, so the first toggle stores true; after that it holds an
            // explicit value.
            c.harmony.showRelativeMinors = !c.harmony.showRelativeMinors.value_or(false);
        });
}

void ZaveCircleModel::toggleKeySignatures() {
    if (session())
        session()->editComposition([](ZaveComposition& c) {
            c.harmony.showKeySignatures = !c.harmony.showKeySignatures.value_or(false);
        });
}

void ZaveCircleModel::chooseInterval(int semitones) {
    // Stored as given; related() folds the sum, so 14 from key 0 marks 0 and 2.
    if (session())
        session()->editComposition([semitones](ZaveComposition& c) { c.harmony.circleInterval = semitones; });
}

void ZaveCircleModel::chooseKey(int pitchClass, bool minor) {
    if (!session())
        return;
    // All four fields change in one edit. Degree and inversion describe a chord picked in the
    // former key, so they start again from zero.
    session()->editComposition([pitchClass, minor](ZaveComposition& c) {
        c.harmony.keyPc = pc(pitchClass);
        c.harmony.palette = minor ? ZaveHarmonyPalette::minor : ZaveHarmonyPalette::major;
        c.harmony.selectedDegree = 0;
        c.harmony.inversion = 0;
    });
}

void ZaveCircleModel::chooseMajor(int pitchClass) { chooseKey(pitchClass, false); }

// The sum may pass 11, and chooseKey() folds it: 5 gives 14, stored as 2.
void ZaveCircleModel::chooseMinorOf(int majorPitchClass) { chooseKey(majorPitchClass + 9, true); }

void ZaveCircleModel::chooseMinor(int minorPitchClass) { chooseKey(minorPitchClass, true); }

ZaveLessonMaterial ZaveCircleModel::teacherTarget() const {
    ZaveLessonMaterial m;
    m.kind = QStringLiteral("circle");
    m.collection = QStringLiteral("Major");
    m.family = QStringLiteral("CAGED");
    // A harmony implies a session, so session() can be used inside without another test. The root
    // holds just the tonic; whether the key is minor travels in the copied harmony's palette.
    if (const ZaveHarmony* h = harmony()) {
        m.root = pc(h->keyPc);
        m.harmony = *h;
        m.tempo = session()->core().transport.tempoBPM;
    }
    return m;
}

QVariant ZaveCircleModel::teacherTargetValue() const {
    // No material before there is a session to show.
    return harmony() ? QVariant::fromValue(teacherTarget()) : QVariant();
}
