/*
 * Presents the session's drum groove state to the rhythm page and passes the page's actions on to
 * the session. Most getters hold no copy: they read the session when asked and fall back to a
 * default when there is none. Session signals lead to refresh(), which rebuilds the measure rows
 * and then emits changed(), so getters are read again after the rows are current. The last seen
 * groove and tempo are the state kept between refreshes, to notice when a prepared export no
 * longer matches. The teacher getters all build on teacherLessonGroove().
 */
#include "Veltrane/Drums/screens/ZaveRhythmModel.h"

#include "Common/Base64.h"
#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Lessons/ZaveLessonMaterial.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherExperience.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

#include <QPointer>
#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <cmath>

ZaveRhythmModel::ZaveRhythmModel(QObject* parent)
    : SessionViewModel(parent), m_measures(new DrumRowsModel({"measureID", "number", "label", "active", "playing"}, this)) {
    // The lesson bookmark comes and goes at once when teacher mode is switched on another screen.
    connect(&TeacherExperience::modeSignal(), &TeacherExperience::ModeSignal::changed, this, &ZaveRhythmModel::changed);
}

void ZaveRhythmModel::follow(ZaveSession* s) {
    if (s) {
        // The measure sounding, not the position within it; of the mixer, the click's switch.
        coreslice::follow(
            this, s,
            [](const VTSessionCore& core) {
                // The pair is what decides whether the core's change matters here. Moving from one
                // cell to the next keeps the same measure id and so an equal second half; crossing
                // into another measure, starting or falling silent changes it.
                const auto& sounding = core.selection.soundingPosition;
                return std::pair(coreslice::without(core, coreslice::playingParts),
                                 sounding ? std::optional<QString>(sounding->measureID) : std::nullopt);
            },
            [this] { refresh(); });
        // Looping over a braced list needs signals of one and the same type, so a signal with
        // other parameters has to be connected on its own.
        for (auto signal : {&ZaveSession::timelineChanged, &ZaveSession::grooveChanged,
                            &ZaveSession::compositionChanged, &ZaveSession::drumKitsChanged,
                            &ZaveSession::activeDrumKitIDChanged, &ZaveSession::isPreparingKitChanged,
                            &ZaveSession::practiceBackingChanged, &ZaveSession::standaloneSoundChanged,
                            &ZaveSession::selectedCellTickChanged, &ZaveSession::rhythmPaneChanged})
            connect(s, signal, this, &ZaveRhythmModel::refresh);
        connect(s, &ZaveSession::engineStateChanged, this, &ZaveRhythmModel::refresh);
        connect(s, &ZaveSession::editorJumpChanged, this, &ZaveRhythmModel::jumpChanged);
        // The starting values are taken before the first refresh(), so that attaching a session is
        // not itself announced as a change of groove or tempo.
        m_lastGroove = s->property("groove");
        m_lastTempo = s->core().transport.tempoBPM;
    }
    // Also runs when the session goes away: the measure rows are emptied, and both signals make
    // the page read the fallback values.
    refresh();
    emit jumpChanged();
}

void ZaveRhythmModel::refresh() {
    std::vector<QVariantList> rows;
    if (const ZaveSession* s = session()) {
        const auto& measures = s->timeline().measures;
        const bool running = s->isTransportRunning();
        const auto& sounding = s->core().selection.soundingPosition;
        for (size_t i = 0; i < measures.size(); ++i) {
            const VTMeasure& m = measures[i];
            // Measure numbers count from 1, so the second of four measures in 6/8 reads "Measure 2
            // of 4, 6 over 8".
            const QString label = QStringLiteral("Measure %1 of %2, %3 over %4")
                                      .arg(i + 1)
                                      .arg(measures.size())
                                      .arg(m.meter.numerator)
                                      .arg(m.meter.denominator);
            // The last value marks the playing row. It needs a running transport as well as a
            // sounding position in this measure, so a position that outlasts playback marks
            // nothing.
            rows.push_back({m.id, static_cast<int>(i + 1), label, m.id == s->core().selection.selectedMeasureID,
                            running && sounding && sounding->measureID == m.id});
        }
        // A prepared export goes stale with the groove or the tempo.
        const QVariant groove = s->property("groove");
        if (groove != m_lastGroove || s->core().transport.tempoBPM != m_lastTempo) {
            // Stored before the signal goes out: if a receiver causes another refresh(), the
            // values already match and the signal is not repeated.
            m_lastGroove = groove;
            m_lastTempo = s->core().transport.tempoBPM;
            emit grooveOrTempoChanged();
        }
    }
    // The rows go in first, so whoever reacts to changed() finds them in step with the getters.
    m_measures->update(std::move(rows));
    emit changed();
}

int ZaveRhythmModel::measureCount() const { return session() ? static_cast<int>(session()->timeline().measures.size()) : 0; }

int ZaveRhythmModel::selectedMeasureNumber() const { return session() ? session()->selectedMeasureNumber() : 1; }

QString ZaveRhythmModel::soundingMeasureLabel() const {
    return session() ? session()->soundingMeasureLabel() : QStringLiteral("Stopped");
}

// Without a session or a selected measure, this and meterDenominator() together read as 4/4.
int ZaveRhythmModel::meterNumerator() const {
    const auto m = session() ? session()->selectedMeasure() : std::nullopt;
    return m ? static_cast<int>(m->meter.numerator) : 4;
}

int ZaveRhythmModel::meterDenominator() const {
    const auto m = session() ? session()->selectedMeasure() : std::nullopt;
    return m ? static_cast<int>(m->meter.denominator) : 4;
}

QString ZaveRhythmModel::grouping() const {
    const auto m = session() ? session()->selectedMeasure() : std::nullopt;
    if (!m)
        return {};
    // Joins the group sizes in order: 3, 3 and 2 become "3+3+2". A meter without groups gives an
    // empty string, the same as having no selected measure.
    QStringList parts;
    for (qint64 g : m->meter.grouping)
        parts.push_back(QString::number(g));
    return parts.join(QLatin1Char('+'));
}

int ZaveRhythmModel::cellCount() const {
    const auto whole = session() ? session()->wholeMeasure() : std::nullopt;
    return whole ? static_cast<int>(whole->cells.size()) : 0;
}

bool ZaveRhythmModel::clickEnabled() const {
    if (!session())
        return false;
    const auto& layers = session()->core().mixer.layers;
    // The click is the mixer layer with the id "Click", the same id toggleClick() uses; a mixer
    // without that layer counts as click off.
    const auto click = std::find_if(layers.begin(), layers.end(), [](const VTAudioLayer& l) { return l.id == QLatin1String("Click"); });
    return click != layers.end() && click->enabled;
}

bool ZaveRhythmModel::followsPlayback() const { return session() && session()->core().selection.followsPlayback; }

bool ZaveRhythmModel::hasSelectedMeasure() const { return session() && session()->selectedMeasure().has_value(); }

// Read from the settings on each call instead of being kept in a member. A setting never written
// counts as true, so the guide shows until someone turns it off.
bool ZaveRhythmModel::showsCountGuide() const { return QSettings().value(QLatin1String(countGuideKey), true).toBool(); }

void ZaveRhythmModel::setShowsCountGuide(bool shows) {
    if (shows == showsCountGuide())
        return;
    QSettings().setValue(QLatin1String(countGuideKey), shows);
    emit showsCountGuideChanged();
}

bool ZaveRhythmModel::teacherMode() const { return TeacherExperience::teacherMode(); }

// Gives the groove a lesson is made from: the session's own, or one derived from the timeline when
// it has none. Empty without a session or when the timeline cannot be turned into a groove.
std::optional<ZaveGroove> ZaveRhythmModel::teacherLessonGroove() const {
    ZaveSession* s = session();
    if (!s)
        return std::nullopt;
    const double tempo = s->core().transport.tempoBPM;
    // A local copy, so the id and tempo written below do not reach the session's groove.
    std::optional<ZaveGroove> groove = s->groove();
    if (!groove) {
        // preserving() reports a timeline it cannot convert by throwing; that is turned into an
        // empty result, because the getters calling this expect an optional.
        try {
            groove = ZaveGroove::preserving(s->timeline(), tempo);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        // The same timeline always gives the same groove, so its lesson material stays one.
        const std::string json = common::json::write(s->timeline().toJson(), {.pretty = false, .escapeSlashes = true});
        // The id is computed from the timeline's whole JSON text, so an edit to the timeline also
        // changes the input of the id. Base64 leaves only ASCII characters, which makes the
        // Latin-1 conversion exact even when the JSON holds other text.
        groove->id = TeacherMaterialCatalog::stableID(
            QStringLiteral("timeline-groove:")
            + QString::fromLatin1(common::base64::encode(QByteArray::fromStdString(json))));
    }
    // Applies to both kinds of groove: the lesson takes the transport's tempo. A groove stored at
    // 90 while the transport stands at 120 yields a lesson at 120.
    groove->tempo = tempo;
    return groove;
}

std::optional<ZaveLessonMaterial> ZaveRhythmModel::teacherGrooveTarget() const {
    const std::optional<ZaveGroove> groove = teacherLessonGroove();
    if (!groove)
        return std::nullopt;
    ZaveLessonMaterial m;
    m.kind = QStringLiteral("groove");
    // Apart from the tempo and the groove, the fields get the same fixed values for any drum
    // groove.
    m.root = 0;
    m.collection = QStringLiteral("Major");
    m.modeIndex = 0;
    m.family = QStringLiteral("CAGED");
    m.positionIndex = 0;
    m.keyboard = false;
    m.tempo = groove->tempo;
    m.groove = *groove;
    return m;
}

// Wraps the target for QML; an invalid QVariant, which QML sees as undefined, stands for no
// target.
QVariant ZaveRhythmModel::teacherGrooveTargetValue() const {
    const auto target = teacherGrooveTarget();
    return target ? QVariant::fromValue(*target) : QVariant();
}

// Nothing is cached: this and teacherGrooveMeasures() each build the lesson groove again,
// including the JSON and the id when the session has no groove of its own.
QString ZaveRhythmModel::teacherGrooveTitle() const {
    const auto groove = teacherLessonGroove();
    return groove ? groove->title + QStringLiteral(" · drum groove") : QString();
}

int ZaveRhythmModel::teacherGrooveMeasures() const {
    const auto groove = teacherLessonGroove();
    return groove ? int(groove->measures.size()) : 0;
}

bool ZaveRhythmModel::hasBacking() const {
    return session() && (session()->practiceBacking().has_value() || session()->standaloneSound().has_value());
}

QString ZaveRhythmModel::playbackSourceLabel() const { return session() ? session()->playbackSourceLabel() : QString(); }

// An imported kit chosen as active wins over the composition's built-in kit, and the fallback
// kit's title is used when neither is set or there is no session.
QString ZaveRhythmModel::activeKitName() const {
    const ZaveSession* s = session();
    if (!s)
        return builtinkits::title(builtinkits::fallback);
    if (const auto& id = s->activeDrumKitID()) {
        const auto kit = std::find_if(s->drumKits().begin(), s->drumKits().end(), [&](const ZaveDrumKit& k) { return k.id == *id; });
        // The active id can name a kit that is not in the list; a general name is shown then,
        // rather than an empty one or the built-in kit's.
        return kit != s->drumKits().end() ? kit->name : QStringLiteral("Imported kit");
    }
    return builtinkits::title(s->composition().builtInDrumKit.value_or(builtinkits::fallback));
}

bool ZaveRhythmModel::isPreparingKit() const { return session() && session()->isPreparingKit(); }

// An unset style counts as straight, both here and in styleName(), so the id and the name shown
// agree.
QString ZaveRhythmModel::styleID() const {
    const auto style = session() ? session()->composition().grooveStyle : std::nullopt;
    return groovestyles::rawValue(style.value_or(ZaveGrooveStyle::straight));
}

QString ZaveRhythmModel::styleName() const {
    const auto style = session() ? session()->composition().grooveStyle : std::nullopt;
    return groovestyles::name(style.value_or(ZaveGrooveStyle::straight));
}

QVariantList ZaveRhythmModel::styles() const {
    QVariantList list;
    for (ZaveGrooveStyle style : groovestyles::allCases)
        list << QVariantMap{{QStringLiteral("id"), groovestyles::rawValue(style)}, {QStringLiteral("title"), groovestyles::name(style)}};
    return list;
}

double ZaveRhythmModel::detail() const {
    const auto d = session() ? session()->composition().grooveDetail : std::nullopt;
    // The default of 45 lies in the "Pocket" range, the word detailWord() gives for an unset
    // detail, so number and word match.
    return d.value_or(45.0);
}

// A limit belongs to the range above it: 17.9 is "Skeleton" and 18 is "Simple", 61.9 is "Pocket"
// and 62 is "Detailed", and from 82 on it is "Busy". The tests rely on their rising order.
QString ZaveRhythmModel::detailWord(std::optional<double> detail) {
    if (!detail)
        return QStringLiteral("Pocket");
    const double d = *detail;
    if (d < 18)
        return QStringLiteral("Skeleton");
    if (d < 38)
        return QStringLiteral("Simple");
    if (d < 62)
        return QStringLiteral("Pocket");
    if (d < 82)
        return QStringLiteral("Detailed");
    return QStringLiteral("Busy");
}

QString ZaveRhythmModel::detailWord() const {
    return detailWord(session() ? session()->composition().grooveDetail : std::nullopt);
}

int ZaveRhythmModel::variation() const {
    const auto v = session() ? session()->composition().grooveVariation : std::nullopt;
    return static_cast<int>(v.value_or(0));
}

double ZaveRhythmModel::swing() const {
    return session() && session()->groove() ? session()->groove()->swingPercent : 50.0;
}

QStringList ZaveRhythmModel::measureIDs() const {
    QStringList ids;
    if (session())
        for (const VTMeasure& m : session()->timeline().measures)
            ids.push_back(m.id);
    return ids;
}

QString ZaveRhythmModel::selectedMeasureID() const {
    return session() ? session()->core().selection.selectedMeasureID : QString();
}

QString ZaveRhythmModel::grooveTitle() const {
    return session() && session()->groove() ? session()->groove()->title : QStringLiteral("Groove");
}

QString ZaveRhythmModel::grooveNote() const {
    return session() && session()->groove() ? session()->groove()->note : QString();
}

int ZaveRhythmModel::unsupportedHits() const { return session() ? session()->unsupportedGrooveHits() : 0; }

// A label's place in this list is the index newGroove() expects, so both must go through
// ZaveMeterChoice::all() in the same order.
QStringList ZaveRhythmModel::meterChoices() const {
    QStringList labels;
    for (const ZaveMeterChoice& choice : ZaveMeterChoice::all())
        labels.push_back(choice.label());
    return labels;
}

QString ZaveRhythmModel::rhythmPane() const { return session() ? session()->rhythmPane() : QStringLiteral("strum"); }

QString ZaveRhythmModel::jumpID() const {
    const ZaveSession* s = session();
    return s && s->editorJump() ? common::uuids::upper(s->editorJump()->id) : QString();
}

QString ZaveRhythmModel::jumpTarget() const {
    const ZaveSession* s = session();
    return s && s->editorJump() ? common::json::rawValue(s->editorJump()->target) : QString();
}

void ZaveRhythmModel::addMeasure() {
    if (ZaveSession* s = session())
        s->addGrooveMeasure();
}

void ZaveRhythmModel::removeLastMeasure() {
    if (ZaveSession* s = session())
        s->removeLastGrooveMeasure();
}

// Keeps the meter in use: with a 7/8 measure selected, the new groove is in 7/8. Without a
// selected measure nothing happens.
void ZaveRhythmModel::startNewPattern() {
    if (ZaveSession* s = session())
        if (const auto measure = s->selectedMeasure())
            s->newGroove(measure->meter);
}

void ZaveRhythmModel::newGroove(int meterChoice) {
    const auto& all = ZaveMeterChoice::all();
    // An index outside the list is ignored, including the -1 a selection control reports when
    // nothing is chosen.
    if (ZaveSession* s = session(); s && meterChoice >= 0 && meterChoice < static_cast<int>(all.size()))
        s->newGroove(all[static_cast<size_t>(meterChoice)].meter);
}

void ZaveRhythmModel::toggleClick() {
    if (ZaveSession* s = session())
        s->toggleLayer(QStringLiteral("Click"), &VTAudioLayer::enabled);
}

void ZaveRhythmModel::toggleFollow() {
    if (ZaveSession* s = session())
        s->toggleFollowPlayback();
}

void ZaveRhythmModel::followPlayback() {
    if (ZaveSession* s = session())
        s->followPlayback();
}

void ZaveRhythmModel::selectMeasure(const QString& measureID) {
    if (ZaveSession* s = session())
        s->selectMeasure(measureID);
}

void ZaveRhythmModel::useDrumGrid() {
    if (ZaveSession* s = session())
        s->chooseFullMix();
}

void ZaveRhythmModel::setSwing(double percent) {
    if (ZaveSession* s = session())
        s->setSwing(percent);
}

void ZaveRhythmModel::setSubdivisions(int count) {
    if (ZaveSession* s = session())
        s->setSubdivisions(count);
}

void ZaveRhythmModel::setSelectedBeatSubdivisions(int count) {
    ZaveSession* s = session();
    const auto whole = s ? s->wholeMeasure() : std::nullopt;
    if (!whole)
        return;
    // The session keeps the selected step as a tick, while the edit needs a beat, so the cell
    // starting exactly there supplies its pulse. With cells starting at 0, 240 and 480, tick 240
    // finds the second one; tick 250 finds none and leaves the measure unchanged.
    const auto cell = std::find_if(whole->cells.begin(), whole->cells.end(),
                                   [&](const VTMeasureCell& c) { return c.startTick == s->selectedCellTick(); });
    if (cell != whole->cells.end())
        s->setBeatSubdivisions(count, cell->pulse);
}

void ZaveRhythmModel::setGrooveTitle(const QString& title) {
    if (ZaveSession* s = session())
        s->setGrooveTitle(title);
    emit changed(); // a refused edit shows the unchanged title again
}

void ZaveRhythmModel::setGrooveNote(const QString& note) {
    if (ZaveSession* s = session())
        s->setGrooveNote(note);
    // Emitted whatever the session did with the text, for the same reason as in setGrooveTitle().
    emit changed();
}

// An unknown style id generates nothing. The detail is passed as nullopt, since this control
// chooses only the style; setDetail() does the reverse, and generateVariation() passes neither.
void ZaveRhythmModel::chooseStyle(const QString& styleID, const QStringList& targets) {
    const auto style = groovestyles::fromRawValue(styleID);
    if (ZaveSession* s = session(); s && style)
        s->generateGroove(style, std::nullopt, false, true, std::vector<QString>(targets.begin(), targets.end()));
}

void ZaveRhythmModel::setDetail(double detail, const QStringList& targets) {
    if (ZaveSession* s = session())
        s->generateGroove(std::nullopt, detail, false, false, std::vector<QString>(targets.begin(), targets.end()));
}

void ZaveRhythmModel::generateVariation(const QStringList& targets) {
    if (ZaveSession* s = session())
        s->generateGroove(std::nullopt, std::nullopt, true, true, std::vector<QString>(targets.begin(), targets.end()));
}

void ZaveRhythmModel::saveSetup(const QString& title) {
    if (ZaveSession* s = session())
        s->saveSetup(title);
}

void ZaveRhythmModel::setRhythmPane(const QString& pane) {
    if (ZaveSession* s = session())
        s->setRhythmPane(pane);
}

namespace {
// The pointers are taken by value because the coroutine outlives the call that starts it, and a
// reference could dangle after the wait. The session must exist on entry and is not touched after
// the wait; the model may be deleted meanwhile, which its QPointer shows as null.
QCoro::Task<> exportInto(QPointer<ZaveSession> session, QPointer<ZaveRhythmModel> model) {
    const std::optional<QString> path = co_await session->exportCurrentGroove();
    if (model)
        emit model->exported(path ? QUrl::fromLocalFile(*path) : QUrl());
}
} // namespace

void ZaveRhythmModel::exportGroove() {
    if (ZaveSession* s = session())
        exportInto(QPointer<ZaveSession>(s), QPointer<ZaveRhythmModel>(this));
    else
        emit exported(QUrl());
}

// Takes the URL that exported() delivered. The empty one from a failed export is not a local file,
// so it ends in false here, as does a destination that is not local.
bool ZaveRhythmModel::saveExport(const QUrl& exported, const QUrl& destination) {
    ZaveSession* s = session();
    if (!s || !exported.isLocalFile() || !destination.isLocalFile())
        return false;
    return s->saveCopy(exported.toLocalFile(), destination.toLocalFile());
}
