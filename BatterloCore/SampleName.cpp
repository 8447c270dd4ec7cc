/*
 * Guesses a drum role by cutting a file name into lower-case words and trying them against an
 * ordered table of rules. The first rule that fires decides; only the hi-hat rule needs a second
 * look, to tell open from closed.
 */
#include "BatterloCore/SampleName.h"

#include <QRegularExpression>

#include <initializer_list>
#include <set>

namespace batterlo::SampleName {

namespace {

// A rule fires on any one of its words or fragments.
struct Rule {
    std::initializer_list<const char*> words;     // whole tokens
    std::initializer_list<const char*> fragments; // substrings of the joined form
    std::optional<DrumRole> role;                 // none: the hi-hat rule decides open or closed
};

} // namespace

std::optional<DrumRole> suggestedRole(const QString& fileName) {
    static const QRegularExpression camel(QStringLiteral("([a-z0-9])([A-Z])"));
    static const QRegularExpression separators(QStringLiteral("[^a-z]+"));

    QString text = fileName;
    // Only what follows the last dot is dropped, so earlier dots just separate words.
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot >= 0)
        text.truncate(dot);
    // This must run before lower-casing, which removes the capitals it splits at: "HiHatOpen"
    // becomes "Hi Hat Open".
    text.replace(camel, QStringLiteral("\\1 \\2"));
    text = text.toLower();
    // Digits separate words too, so "kick01" still yields the token "kick".
    text.replace(separators, QStringLiteral(" "));

    std::set<QString> tokens;
    QString joined;
    for (const QString& token : text.split(u' ', Qt::SkipEmptyParts)) {
        tokens.insert(token);
        joined += token;
    }
    // Fragments catch names whose parts were split: "Bass Drum" has the tokens "bass" and "drum",
    // yet its joined form contains "bassdrum".
    const auto fires = [&](std::initializer_list<const char*> words, std::initializer_list<const char*> fragments) {
        for (const char* w : words)
            if (tokens.count(QString::fromLatin1(w)))
                return true;
        for (const char* f : fragments)
            if (joined.contains(QLatin1String(f)))
                return true;
        return false;
    };

    // Order matters where a name fits two rows: "Snare Rim" gives cross because that row stands
    // before snare, and "Floor Tom" gives floor because it stands before rack.
    static const Rule rules[] = {
        {{"hat", "hats", "hihat", "hihats", "hh", "chh", "ohh"},
         {"hatclosed", "closedhat", "hatopen", "openhat", "hathalfopen", "halfopenhat"},
         std::nullopt},
        {{"crossstick", "cross", "rim", "rimshot", "sidestick"}, {"sidestick"}, DrumRole::cross},
        {{"kick", "bd", "bassdrum"}, {"bassdrum"}, DrumRole::kick},
        {{"snare", "sd"}, {}, DrumRole::snare},
        {{"tambourine", "tamb", "tambour"}, {"tambourine"}, DrumRole::tambourine},
        {{"clap", "claps", "handclap", "handclaps"}, {"handclap"}, DrumRole::clap},
        {{"cowbell"}, {"cowbell"}, DrumRole::cowbell},
        {{"percussion", "perc", "conga", "bongo", "woodblock", "clave", "claves", "shaker"}, {}, DrumRole::percussion},
        {{"floortom", "floor", "ft"}, {"lowtom"}, DrumRole::floor},
        {{"rack", "racktom", "tom", "toms", "rt"}, {}, DrumRole::rack},
        {{"ride", "rd"}, {}, DrumRole::ride},
        {{"crash", "cr"}, {}, DrumRole::crash},
    };
    for (const Rule& rule : rules) {
        if (!fires(rule.words, rule.fragments))
            continue;
        if (rule.role)
            return rule.role;
        // A hat that does not say it is open counts as closed, as "HH 01" does.
        const bool open = fires({"open", "opened", "ohh", "halfopen"}, {"halfopen", "hatopen", "openhat"});
        return open ? DrumRole::hatOpen : DrumRole::hatClosed;
    }
    return std::nullopt;
}

} // namespace batterlo::SampleName
