/*
 * Offers materials to pick from: the session's current and saved grooves and strums, its
 * progression, and a searchable catalogue. prepare() collects the session's rhythm materials at
 * once and builds the catalogue with its search index on a worker thread. Each change of the
 * search text, and the index becoming ready, goes through updateMatches(), a short wait and
 * runSearch(), which searches on a worker thread and drops answers that have been overtaken. The
 * choose methods build a material, or take one from the matches, and hand it over with the
 * selected signal. Model state is touched only on the model's own thread; the workers get copies
 * or a shared constant index.
 */
#include "Veltrane/Teacher/screens/TeacherMaterialPickerModel.h"

#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Harmony/ZaveComposition.h"
#include "Veltrane/Lessons/ZaveLessonMaterial.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"
#include "Veltrane/Teacher/TeacherStore.h"
#include "Veltrane/Teacher/screens/TeacherScreenValues.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <map>
#include <set>

namespace {

// The plain values every fixed choice starts from.
ZaveLessonMaterial plainTarget(const QString& kind, double tempo) {
    ZaveLessonMaterial m;
    m.kind = kind;
    m.root = 0;
    m.collection = QStringLiteral("Major");
    m.modeIndex = 0;
    m.family = QStringLiteral("CAGED");
    m.positionIndex = 0;
    m.keyboard = false;
    m.tempo = tempo;
    return m;
}

TeacherMaterial makeMaterial(const QString& title, const ZaveLessonMaterial& target, const QStringList& aliases) {
    return TeacherMaterialCatalog::make(title, target, aliases, std::nullopt, true, false, std::nullopt);
}

} // namespace

TeacherMaterialPickerModel::TeacherMaterialPickerModel(QObject* parent) : SessionViewModel(parent) {
    // A single-shot timer that is started again begins its wait anew, so a burst of typing leads
    // to one search, 180 ms after the last change.
    m_wait.setSingleShot(true);
    m_wait.setInterval(180);
    connect(&m_wait, &QTimer::timeout, this, &TeacherMaterialPickerModel::runSearch);
}

TeacherMaterialPickerModel::~TeacherMaterialPickerModel() = default;

void TeacherMaterialPickerModel::setSearch(const QString& text) {
    if (text == m_search)
        return;
    m_search = text;
    emit searchChanged();
    // Before prepare() the text is only kept; the search that prepare() starts at its end picks it
    // up.
    if (m_prepared)
        updateMatches();
}

// Labels follow the library's order, since chooseSavedGroove() takes the row number as an index
// into that same library.
QStringList TeacherMaterialPickerModel::savedGrooves() const {
    QStringList out;
    if (session())
        for (const ZaveGroove& g : session()->grooveLibrary())
            out << QStringLiteral("Groove · ") + g.title;
    return out;
}

QStringList TeacherMaterialPickerModel::savedStrums() const {
    QStringList out;
    if (session())
        for (const ZaveStrumPattern& p : session()->strumLibrary())
            out << QStringLiteral("Strum · ") + p.title;
    return out;
}

QVariantList TeacherMaterialPickerModel::matches() const {
    QVariantList out;
    for (const TeacherMaterial& m : m_matches)
        out << QVariantMap{{QStringLiteral("id"), teacherscreen::idText(m.id)}, {QStringLiteral("title"), m.title}};
    return out;
}

double TeacherMaterialPickerModel::tempo() const { return session() ? session()->core().transport.tempoBPM : 92; }

// Keeps one material per title, the one with the highest revision, then sorts by title. A missing
// revision counts as 1 and a tie keeps the earlier entry: revisions none, 3, 2 and 3 under one
// title leave the second. Titles are grouped as they are spelled; the normalized form serves only
// the order.
std::vector<TeacherMaterial> TeacherMaterialPickerModel::prepareCatalogue(const std::vector<TeacherMaterial>& all) {
    std::map<QString, std::size_t> best; // title -> index into all
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto [it, fresh] = best.emplace(all[i].title, i);
        if (!fresh && all[i].catalogueRevision.value_or(1) > all[it->second].catalogueRevision.value_or(1))
            it->second = i;
    }
    std::vector<std::pair<QString, std::size_t>> keyed;
    keyed.reserve(best.size());
    for (const auto& [title, index] : best)
        keyed.emplace_back(title.normalized(QString::NormalizationForm_C), index);
    // For example U+1F3B8 sorts after U+FB01 here, while by UTF-16 units it would come first, as
    // its leading surrogate D83C is below FB01.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // Code point order (QString compares UTF-16 units, which differs above the BMP).
        const auto av = a.first.toUcs4();
        const auto bv = b.first.toUcs4();
        return std::lexicographical_compare(av.begin(), av.end(), bv.begin(), bv.end());
    });
    std::vector<TeacherMaterial> out;
    out.reserve(keyed.size());
    for (const auto& [title, index] : keyed)
        out.push_back(all[index]);
    return out;
}

void TeacherMaterialPickerModel::prepare() {
    if (m_prepared)
        return;
    // Set before any work, so the body runs once per model and the rhythm materials are a snapshot
    // of the session at that first call.
    m_prepared = true;
    const double t = tempo();
    std::vector<ZaveGroove> grooves;
    std::vector<ZaveStrumPattern> strums;
    if (ZaveSession* s = session()) {
        grooves = s->grooveLibrary();
        std::optional<ZaveGroove> current = s->groove();
        // With no groove set, one is derived from the timeline. That throws when the timeline does
        // not fit a groove, and then only the saved ones are listed.
        if (!current) {
            try {
                current = ZaveGroove::preserving(s->timeline(), t);
            } catch (const std::exception&) {
            }
        }
        if (current) {
            current->tempo = t;
            // The current groove goes first, so if a saved one yields the same material id, the
            // current one's entry is kept by the duplicate check below.
            grooves.insert(grooves.begin(), *current);
        }
        strums.push_back(s->composition().strum);
        strums.insert(strums.end(), s->strumLibrary().begin(), s->strumLibrary().end());
    }
    std::vector<TeacherMaterial> rhythm;
    std::set<QUuid> seen;
    const auto add = [&](const QString& title, const ZaveLessonMaterial& target, const QString& alias) {
        try {
            TeacherMaterial m = makeMaterial(title, target, {alias});
            // The id is read before the material is moved from; the two steps must keep this
            // order.
            if (seen.insert(m.id).second)
                rhythm.push_back(std::move(m));
        } catch (const std::exception&) {
            // A groove or pattern that cannot be a lesson material is left out.
        }
    };
    for (const ZaveGroove& g : grooves) {
        ZaveLessonMaterial target = plainTarget(QStringLiteral("groove"), g.tempo);
        target.groove = g;
        add(g.title + QStringLiteral(" · drum groove"), target, QStringLiteral("drum groove rhythm ") + g.title);
    }
    for (const ZaveStrumPattern& p : strums) {
        ZaveLessonMaterial target = plainTarget(QStringLiteral("strum"), 80);
        target.strum = p;
        add(p.title, target, QStringLiteral("strum strumming pattern ") + p.title);
    }
    m_rhythm = std::move(rhythm);
    // Announced before the catalogue exists, so the rhythm materials can be shown while the worker
    // runs.
    emit listsChanged();

    using Prepared = std::pair<std::vector<TeacherMaterial>, std::shared_ptr<const TeacherMaterialSearchIndex>>;
    auto* watcher = new QFutureWatcher<Prepared>(this);
    // Connected before setFuture() so that a quickly finished job is not missed. The handler runs
    // on the model's thread, which is why it may replace m_catalogue and m_index without a lock.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        Prepared prepared = watcher->result();
        m_catalogue = std::move(prepared.first);
        m_index = std::move(prepared.second);
        watcher->deleteLater();
        emit listsChanged();
        // Searches again, because matches found so far came from the rhythm materials alone.
        updateMatches();
    });
    // Captures a copy of the rhythm list and not the model, so the job can outlive the picker. The
    // pool joins catalogue and rhythm for searching, while the catalogue is returned without the
    // rhythm materials.
    watcher->setFuture(QtConcurrent::run([rhythm = m_rhythm] {
        std::vector<TeacherMaterial> catalogue = prepareCatalogue(TeacherMaterialCatalog::all());
        std::vector<TeacherMaterial> pool = catalogue;
        pool.insert(pool.end(), rhythm.begin(), rhythm.end());
        return Prepared(std::move(catalogue), std::make_shared<const TeacherMaterialSearchIndex>(std::move(pool)));
    }));
    updateMatches();
}

void TeacherMaterialPickerModel::updateMatches() {
    // Raised at once and not when the timer fires, so a search already running is outdated from
    // this moment. With request 4 under way, a new letter makes it 5, and the answer to 4 is
    // dropped on arrival. The old matches stay until a current answer replaces them.
    ++m_request;
    m_pending = m_search;
    m_wait.start();
}

void TeacherMaterialPickerModel::runSearch() {
    const quint64 request = m_request;
    const QString text = m_pending;
    auto* watcher = new QFutureWatcher<std::vector<TeacherMaterial>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request, text] {
        // Deletion waits for the event loop, so the watcher can still be read below, and the early
        // return releases it too.
        watcher->deleteLater();
        if (request != m_request || text != m_search)
            return;
        m_matches = watcher->result();
        emit matchesChanged();
    });
    // Until the catalogue is ready only the rhythm materials are searched.
    watcher->setFuture(QtConcurrent::run([text, index = m_index, rhythm = m_index ? std::vector<TeacherMaterial>{} : m_rhythm] {
        // The captured shared pointer keeps the index alive for this search whatever happens to
        // the model. The rhythm list is copied only while there is no index.
        return index ? index->search(text, 150) : TeacherMaterialCatalog::search(text, rhythm, 150);
    }));
}

void TeacherMaterialPickerModel::setMaterialError(const QString& text) {
    m_materialError = text;
    emit materialErrorChanged();
}

// Common end of the groove and strum choices: a material that cannot be made becomes a message
// instead of a selection.
void TeacherMaterialPickerModel::choose(const QString& title, const ZaveLessonMaterial& target) {
    try {
        emit selected(teacherscreen::materialValue(makeMaterial(title, target, {})));
    } catch (const std::exception& e) {
        setMaterialError(TeacherStore::describe(e));
    }
}

void TeacherMaterialPickerModel::chooseCurrentProgression() {
    ZaveSession* s = session();
    if (!s)
        return;
    const ZaveHarmony& h = s->composition().harmony;
    // Brings any key number into 0 to 11 for the name lookup, since % keeps the sign in C++: -1
    // gives 11 and 14 gives 2.
    const int key = ((h.keyPc % 12) + 12) % 12;
    const QString title = ZaveHarmony::notes()[std::size_t(key)] + QLatin1Char(' ')
                          + (h.palette == ZaveHarmonyPalette::minor ? QStringLiteral("minor") : QStringLiteral("major"))
                          + QStringLiteral(" progression");
    ZaveLessonMaterial target = plainTarget(QStringLiteral("progression"), tempo());
    target.root = h.keyPc;
    target.harmony = h;
    std::vector<VTMeter> meters;
    // One entry per measure, repeats included: two measures of 4/4 and one of 3/4 give three
    // entries.
    for (const VTMeasure& measure : s->timeline().measures)
        meters.push_back(measure.meter);
    target.meterSequence = std::move(meters);
    try {
        emit selected(teacherscreen::materialValue(makeMaterial(title, target, {})));
    } catch (const std::exception&) {
        // This one button fails without a word.
    }
}

void TeacherMaterialPickerModel::chooseCurrentGroove() {
    ZaveSession* s = session();
    if (!s)
        return;
    const double t = tempo();
    std::optional<ZaveGroove> groove = s->groove();
    if (!groove) {
        try {
            groove = ZaveGroove::preserving(s->timeline(), t);
        } catch (const std::exception&) {
        }
    }
    if (!groove) {
        setMaterialError(QStringLiteral("Choose a single-meter groove in Rhythm, then return here."));
        return;
    }
    // Changes the local copy only, so the session's groove keeps its own tempo while the
    // material's groove and target agree.
    groove->tempo = t;
    ZaveLessonMaterial target = plainTarget(QStringLiteral("groove"), t);
    target.groove = *groove;
    choose(groove->title + QStringLiteral(" · drum groove"), target);
}

void TeacherMaterialPickerModel::chooseCurrentStrum() {
    ZaveSession* s = session();
    if (!s)
        return;
    ZaveLessonMaterial target = plainTarget(QStringLiteral("strum"), tempo());
    target.strum = s->composition().strum;
    choose(s->composition().strum.title, target);
}

void TeacherMaterialPickerModel::chooseSavedGroove(int index) {
    ZaveSession* s = session();
    // The library may have shrunk since the rows were read, so an index past its end is ignored.
    if (!s || index < 0 || index >= int(s->grooveLibrary().size()))
        return;
    const ZaveGroove& g = s->grooveLibrary()[std::size_t(index)];
    ZaveLessonMaterial target = plainTarget(QStringLiteral("groove"), g.tempo);
    target.groove = g;
    choose(g.title, target);
}

void TeacherMaterialPickerModel::chooseSavedStrum(int index) {
    ZaveSession* s = session();
    if (!s || index < 0 || index >= int(s->strumLibrary().size()))
        return;
    const ZaveStrumPattern& p = s->strumLibrary()[std::size_t(index)];
    // A strum target gets a fixed tempo of 80 here, as in prepare(), whereas chooseCurrentStrum()
    // uses the session's tempo.
    ZaveLessonMaterial target = plainTarget(QStringLiteral("strum"), 80);
    target.strum = p;
    choose(p.title, target);
}

void TeacherMaterialPickerModel::chooseMatch(int index) {
    // Matches are finished materials, so nothing is built here and no error can arise from making
    // one. The index refers to the matches as last announced.
    if (index >= 0 && index < int(m_matches.size()))
        emit selected(teacherscreen::materialValue(m_matches[std::size_t(index)]));
}
