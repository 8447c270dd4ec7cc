/*
 * Builds strum patterns, edits the hits and articulations of single positions, and turns a
 * playback tick into the stroke that sounds there. The sixteen entries of a bar stand for
 * sixteenth positions on either grid; the eighth grid silences the odd ones without deleting them,
 * so a change of subdivision loses no hit. paintContact() edits through setArticulation(), while
 * strokeLabel() reads through articulation(). The size and value rules are enforced in validate(),
 * so the other methods check their own indexes and stay within the vectors even on a pattern that
 * has not been validated.
 */
#include "Veltrane/Guitar/ZaveStrumPattern.h"

#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Veltrane/Drums/ZaveGrooveError.h"

namespace cj = common::json;

namespace {

using grooveerror::refuse;

// Characters other than 0 and 1 are skipped, so the spaces that group the beats add no entries:
// "1000 1010 0010 1010" gives sixteen. The length is not checked here.
std::vector<int> bar(const char* digits) {
    std::vector<int> out;
    for (const char* c = digits; *c; ++c)
        if (*c == '0' || *c == '1')
            out.push_back(*c - '0');
    return out;
}

bool isArticulation(const QString& text) {
    return text == QLatin1String("normal") || text == QLatin1String("muted") || text == QLatin1String("palm");
}

bool isBarName(const QString& text) { return text == QLatin1String("A") || text == QLatin1String("B"); }

// Direction follows the position, not the hits before it, like a hand that keeps moving. On the
// eighth grid positions 0, 2, 4, 6 give down, up, down, up, because position / 2 is 0, 1, 2, 3.
bool isUpStroke(int position, bool sixteenthGrid) {
    return sixteenthGrid ? (position % 2) != 0 : ((position / 2) % 2) != 0;
}

ZaveStrumStarter starter(const char* key, const char* title, const char* subdivision, const char* a,
                         const char* b, const char* second) {
    ZaveStrumPattern p;
    p.id = common::uuids::make();
    p.title = QString::fromUtf8(title);
    p.A = bar(a);
    // Without a second bar B repeats A, so it still has the sixteen entries validate() demands
    // even when the chain does not name it.
    p.B = bar(b ? b : a);
    p.chain = {QStringLiteral("A"), QString::fromUtf8(second)};
    p.current = QStringLiteral("A");
    p.subdivision = QString::fromUtf8(subdivision);
    return {QString::fromUtf8(key), p};
}

} // namespace

ZaveStrumPattern ZaveStrumPattern::makeDefault() {
    ZaveStrumPattern p;
    p.id = common::uuids::make();
    p.title = QStringLiteral("Strum pattern");
    p.A = bar("1000 1010 0010 1010");
    p.B = bar("1010 0010 1000 1010");
    p.chain = {QStringLiteral("A"), QStringLiteral("B")};
    p.current = QStringLiteral("A");
    p.subdivision = QStringLiteral("eighth");
    return p;
}

const std::vector<ZaveStrumStarter>& ZaveStrumPattern::starters() {
    static const std::vector<ZaveStrumStarter> list{
        starter("quarters", "Quarter Notes", "eighth", "1000 1000 1000 1000", nullptr, "A"),
        starter("straight-eighths", "Straight Eighths", "eighth", "1010 1010 1010 1010", nullptr, "A"),
        starter("offbeats", "Offbeat Upstrokes", "eighth", "0010 0010 0010 0010", nullptr, "A"),
        starter("basic-pop", "Basic Pop · D D U U D U", "eighth", "1000 1010 0010 1010", nullptr, "A"),
        starter("folk", "Folk Down-Up", "eighth", "1000 1010 1010 1010", nullptr, "A"),
        starter("two-bar-pop", "Two-Bar Pop", "eighth", "1000 1010 0010 1010", "1010 1010 1000 1010", "B"),
        starter("16-hand", "16th Hand Motion", "sixteenth", "1010 1010 1010 1010", nullptr, "A"),
        starter("16-pop", "16th Pop", "sixteenth", "1011 0010 1011 0010", nullptr, "A"),
        starter("16-sync", "Syncopated 16ths", "sixteenth", "1001 0011 1001 0011", nullptr, "A"),
        starter("16-funk", "Funk 16ths", "sixteenth", "1001 0110 1010 1001", nullptr, "A"),
    };
    return list;
}

QString ZaveStrumPattern::articulation(int position, const QString& barName) const {
    const auto& list = barName == QLatin1String("B") ? articulationB : articulationA;
    // No list, or a position outside it, reads as normal, so a pattern needs no articulation list
    // until one is edited.
    if (!list || position < 0 || size_t(position) >= list->size())
        return QStringLiteral("normal");
    return (*list)[size_t(position)];
}

QString ZaveStrumPattern::strokeLabel(int position, const QString& barName) const {
    const QString art = articulation(position, barName);
    if (art == QLatin1String("muted"))
        return QStringLiteral("×");
    const QString arrow = isUpStroke(position, subdivision == QLatin1String("sixteenth")) ? QStringLiteral("↑")
                                                                                          : QStringLiteral("↓");
    if (art == QLatin1String("palm"))
        return QStringLiteral("PM") + arrow;
    return arrow;
}

ZaveStrumContact ZaveStrumPattern::contact(qint64 masterTick, qint64 ticksPerBar,
                                           std::optional<qint64> barIndex) const noexcept {
    // Callers never break these; stay silent rather than divide by zero.
    if (ticksPerBar <= 0 || masterTick < 0 || chain.empty())
        return {};
    const qint64 tickInBar = masterTick % ticksPerBar;
    // Multiplying first keeps the precision: with 1920 ticks per bar, tick 500 gives 8000 / 1920 =
    // slot 4, where 500 / 1920 would already be 0.
    const int slot = int(std::min<qint64>(tickInBar * 16 / ticksPerBar, 15));
    // A given barIndex chooses just the chain entry; the slot still comes from masterTick. With
    // two entries, bar 5 plays entry 1.
    qint64 barNumber = barIndex ? *barIndex : masterTick / ticksPerBar;
    if (barNumber < 0)
        barNumber = 0;
    const QString& entry = chain[size_t(barNumber % qint64(chain.size()))];
    const auto& bars = entry == QLatin1String("A") ? A : B;
    const bool sixteenth = subdivision == QLatin1String("sixteenth");
    // On the eighth grid an odd slot is silent even if a hit is stored there.
    const bool allowed = sixteenth || slot % 2 == 0;
    const bool on = allowed && size_t(slot) < bars.size() && bars[size_t(slot)] == 1;
    return {on, isUpStroke(slot, sixteenth), slot};
}

// A tap has three outcomes: an empty position becomes a hit with this touch, a hit with another
// touch takes the new one, and a hit that already has it is cleared. Tapping palm, muted, muted
// leaves a palm hit, then a muted hit, then none.
void ZaveStrumPattern::paintContact(int slot, const QString& barName, const QString& touch) {
    if (slot < 0 || slot > 15 || !isBarName(barName) || !isArticulation(touch))
        return;
    auto& bars = barName == QLatin1String("A") ? A : B;
    if (size_t(slot) >= bars.size())
        return;
    int& value = bars[size_t(slot)];
    if (value != 1)
        value = 1;
    else if (articulation(slot, barName) == touch)
        value = 0;
    setArticulation(touch, slot, barName);
}

void ZaveStrumPattern::setArticulation(const QString& text, int slot, const QString& barName) {
    if (slot < 0 || slot > 15)
        return;
    auto& list = barName == QLatin1String("B") ? articulationB : articulationA;
    // The list is created whole, since validate() refuses any size but sixteen.
    if (!list)
        list = std::vector<QString>(16, QStringLiteral("normal"));
    if (size_t(slot) < list->size())
        (*list)[size_t(slot)] = text;
}

void ZaveStrumPattern::validate() const {
    // Articulations are checked before the other fields, so a pattern that breaks both rules
    // reports the articulation. An absent list is valid.
    for (const auto* list : {&articulationA, &articulationB}) {
        if (!*list)
            continue;
        if ((*list)->size() != 16)
            refuse("Invalid stroke articulation");
        for (const auto& a : **list)
            if (!isArticulation(a))
                refuse("Invalid stroke articulation");
    }
    const auto barOK = [](const std::vector<int>& b) {
        if (b.size() != 16)
            return false;
        for (int v : b)
            if (v != 0 && v != 1)
                return false;
        return true;
    };
    bool ok = barOK(A) && barOK(B) && chain.size() == 2 && isBarName(current)
        && (subdivision == QLatin1String("eighth") || subdivision == QLatin1String("sixteenth"));
    for (const auto& c : chain)
        ok = ok && isBarName(c);
    if (!ok)
        refuse("Invalid zto-strum-pattern-v1 fields");
}

ZaveStrumPattern ZaveStrumPattern::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveStrumPattern>(v); }

cj::Value ZaveStrumPattern::toJson() const { return common::json::encodeFields(*this); }
