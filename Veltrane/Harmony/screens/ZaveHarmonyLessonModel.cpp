/*
 * Builds lesson materials from the session's harmony and holds one of them as a preview. Each
 * preview method passes a title and a target to preview(), which has the catalog make the
 * material, fills the four preview fields and then signals the change. The chord scale starts from
 * the progression target and swaps its steps, working on a copy, so the composition stays as it
 * is.
 */
#include "Veltrane/Harmony/screens/ZaveHarmonyLessonModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Lessons/ZaveLessonMaterial.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherExperience.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"


#include <exception>

ZaveHarmonyLessonModel::ZaveHarmonyLessonModel(QObject* parent) : SessionViewModel(parent) {
    // The menu comes and goes at once when teacher mode is switched on another screen.
    connect(&TeacherExperience::modeSignal(), &TeacherExperience::ModeSignal::changed, this,
            &ZaveHarmonyLessonModel::changed);
}

void ZaveHarmonyLessonModel::follow(ZaveSession* s) {
    if (s)
        connect(s, &ZaveSession::compositionChanged, this, &ZaveHarmonyLessonModel::changed);
    // Also emitted when the session goes away, so the key text and the menu state are read again.
    emit changed();
}

bool ZaveHarmonyLessonModel::teacherMode() const { return TeacherExperience::teacherMode(); }

bool ZaveHarmonyLessonModel::offersProgression() const {
    return session() && session()->composition().harmony.view == QLatin1String("progression");
}

QString ZaveHarmonyLessonModel::keyAndMode() const {
    if (!session())
        return {};
    const ZaveHarmony& h = session()->composition().harmony;
    return ZaveHarmony::noteName(((h.keyPc % 12) + 12) % 12) + QLatin1Char(' ')
        + (h.palette == ZaveHarmonyPalette::minor ? QStringLiteral("minor") : QStringLiteral("major"));
}

QString ZaveHarmonyLessonModel::chordScaleItem() const {
    return QStringLiteral("Add ") + keyAndMode() + QStringLiteral(" chord scale to lesson");
}

std::optional<ZaveLessonMaterial> ZaveHarmonyLessonModel::progressionTarget() const {
    if (!session())
        return std::nullopt;
    const ZaveHarmony& h = session()->composition().harmony;
    ZaveLessonMaterial m;
    m.kind = QStringLiteral("progression");
    m.root = ((h.keyPc % 12) + 12) % 12;
    m.collection = QStringLiteral("Major");
    m.family = QStringLiteral("CAGED");
    m.tempo = session()->core().transport.tempoBPM;
    m.harmony = h;
    std::vector<VTMeter> meters;
    // One meter per measure, in timeline order, repeats included: four measures in the same meter
    // give four entries.
    for (const VTMeasure& measure : session()->timeline().measures)
        meters.push_back(measure.meter);
    m.meterSequence = std::move(meters);
    return m;
}

std::optional<ZaveLessonMaterial> ZaveHarmonyLessonModel::chordScaleTarget() const {
    std::optional<ZaveLessonMaterial> m = progressionTarget();
    if (!m)
        return m;
    // Present whenever there is a target, because progressionTarget() fills it before returning.
    ZaveHarmony& h = *m->harmony;
    h.view = QStringLiteral("progression");
    h.progressionSteps.clear();
    // One step for each of the seven scale degrees, counted from 0. Each gets its own id, since
    // steps are told apart by id elsewhere, as in the playback latch.
    for (int degree = 0; degree < 7; ++degree) {
        ZaveProgressionStep step;
        step.id = common::uuids::make();
        step.degree = degree;
        step.duration = 1.0;
        h.progressionSteps.push_back(step);
    }
    // The copied selection may point past the seven new steps, for example at index 9 of a
    // twelve-step progression.
    h.selectedStep = 0;
    return m;
}

void ZaveHarmonyLessonModel::preview(const QString& title, const std::optional<ZaveLessonMaterial>& target) {
    // Cleared before anything is made, so a missing target or a failure leaves an empty preview
    // and not the previous one.
    m_title.clear();
    m_id.clear();
    m_link.clear();
    m_material = QVariant();
    if (target) {
        try {
            // This can throw before the first field is assigned, in which case the fields keep
            // their cleared state.
            const TeacherMaterial material = TeacherMaterialCatalog::make(title, *target, {}, std::nullopt, true, false);
            m_title = material.title;
            m_id = material.id.toString(QUuid::WithoutBraces);
            m_link = material.url;
            m_material = QVariant::fromValue(material);
        } catch (const std::exception&) {
            // A material that cannot be encoded or linked is not offered; nothing is shown.
        }
    }
    // Sent on failure and on closing too, so that the view learns the preview is empty.
    emit previewChanged();
}

void ZaveHarmonyLessonModel::previewProgression() {
    // Without a session the title has no key in it, but the target is then empty as well and the
    // title is not used.
    preview(keyAndMode() + QStringLiteral(" progression"), progressionTarget());
}

void ZaveHarmonyLessonModel::previewChordScale() {
    preview(keyAndMode() + QStringLiteral(" chord scale"), chordScaleTarget());
}

// An empty target makes preview() clear the fields and signal, with nothing new made.
void ZaveHarmonyLessonModel::closePreview() { preview({}, std::nullopt); }
