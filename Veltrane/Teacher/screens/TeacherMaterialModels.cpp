/*
 * Turns a tool's title and content into a lesson material and puts it into, or takes it out of, a
 * lesson through the store. The title and target setters rebuild a cached material, and the
 * inclusion getters ask the store about that material together with a lesson id; an empty id
 * stands for the next lesson. The bookmark and the toggle work on whichever lesson is recording at
 * the moment of the call, while the section works on the lesson its host names. Building can
 * throw, so each rebuild drops the old material first and a failure leaves none.
 */
#include "Veltrane/Teacher/screens/TeacherMaterialModels.h"

#include "Veltrane/Teacher/TeacherExperience.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"
#include "Veltrane/Teacher/TeacherStore.h"


namespace teacherscreen {

TeacherMaterial bookmarkMaterial(const QString& title, const ZaveLessonMaterial& target) {
    return TeacherMaterialCatalog::make(title, target, {}, std::nullopt, true, false, std::nullopt);
}

// Accepts only a variant that holds exactly a ZaveLessonMaterial. An unset variant, or one merely
// convertible to that type, gives nullopt, so callers treat both as having no target.
std::optional<ZaveLessonMaterial> targetFrom(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<ZaveLessonMaterial>())
        return std::nullopt;
    return value.value<ZaveLessonMaterial>();
}

bool teacherMode() { return TeacherExperience::teacherMode(); }

} // namespace teacherscreen

// ---- bookmark ----

TeacherBookmarkModel::TeacherBookmarkModel(QObject* parent)
    : TeacherStoreFollower(parent), m_teacherMode(teacherscreen::teacherMode()) {
    // The switch can change while a tool is shown; the button follows it at once.
    connect(&TeacherExperience::modeSignal(), &TeacherExperience::ModeSignal::changed, this,
            &TeacherBookmarkModel::refreshTeacherMode);
}

void TeacherBookmarkModel::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    rebuild();
    emit inputsChanged();
    emit changed();
}

void TeacherBookmarkModel::setTarget(const QVariant& target) {
    // Hosts hand the target again on every change of what they follow (the tempo, say): the
    // same content keeps its material without building it again.
    const auto before = teacherscreen::targetFrom(m_target);
    const auto after = teacherscreen::targetFrom(target);
    if (before && after && *before == *after)
        return;
    // Stored even while teacher mode is off, when rebuild() does nothing, so that
    // refreshTeacherMode() can build from the latest target once the mode comes on.
    m_target = target;
    rebuild();
    emit inputsChanged();
    emit changed();
}

void TeacherBookmarkModel::refreshTeacherMode() {
    const bool now = teacherscreen::teacherMode();
    if (now == m_teacherMode)
        return;
    m_teacherMode = now;
    if (now)
        rebuild();
    else
        m_material.reset();
    emit changed();
}

void TeacherBookmarkModel::rebuild() {
    // Only in teacher mode; a failure here is silent (a tap reports it).
    if (!m_teacherMode)
        return;
    m_material.reset();
    if (const auto target = teacherscreen::targetFrom(m_target)) {
        try {
            m_material = teacherscreen::bookmarkMaterial(m_title, *target);
        } catch (const std::exception&) {
        }
    }
}

bool TeacherBookmarkModel::included() const {
    return m_material && store().included(*m_material, store().recordingID());
}

// Builds the material anew instead of using m_material, because rebuild() swallows its exception
// and here the reason has to reach the teacher. The lesson id is fixed at the tap, so the preview
// keeps its lesson if recording starts or stops while it is open.
void TeacherBookmarkModel::tap() {
    const std::optional<QUuid> lesson = store().recordingID();
    m_previewLessonID = lesson ? teacherscreen::idText(*lesson) : QString();
    const auto target = teacherscreen::targetFrom(m_target);
    try {
        if (!target)
            throw std::runtime_error("This material could not be prepared.");
        m_preview = teacherscreen::materialValue(teacherscreen::bookmarkMaterial(m_title, *target));
    } catch (const std::exception& e) {
        m_preview = {};
        m_error = TeacherStore::describe(e);
    }
    emit previewChanged();
}

void TeacherBookmarkModel::closePreview() {
    m_preview = {};
    emit previewChanged();
}

void TeacherBookmarkModel::clearError() {
    m_error.clear();
    emit previewChanged();
}

// ---- toggle ----

void TeacherMaterialToggleModel::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    // The title is part of the material's identity, and a host may hand it over after the
    // target: a material refused for its empty title is made now.
    rebuild();
    emit inputsChanged();
    emit changed();
}

// Unlike the bookmark's setter this one does not compare contents, so handing over the same target
// builds the material again and replaces any error still showing.
void TeacherMaterialToggleModel::setTarget(const QVariant& target) {
    m_target = target;
    rebuild();
    emit inputsChanged();
    emit changed();
}

void TeacherMaterialToggleModel::rebuild() {
    m_material.reset();
    try {
        const auto target = teacherscreen::targetFrom(m_target);
        // Thrown only to reach the handler below, so a missing target and a material that cannot
        // be made end alike: no material, and the same message.
        if (!target)
            throw std::runtime_error("no target");
        m_material = teacherscreen::bookmarkMaterial(m_title, *target);
        m_error.clear();
    } catch (const std::exception&) {
        m_error = QStringLiteral("This material could not be prepared. Try a shorter groove.");
    }
}

bool TeacherMaterialToggleModel::included() const {
    return m_material && store().included(*m_material, store().recordingID());
}

void TeacherMaterialToggleModel::toggle() {
    if (!m_material)
        return;
    // Read once, so the inclusion test and the change that follows concern the same lesson.
    const std::optional<QUuid> lesson = store().recordingID();
    const bool want = !store().included(*m_material, lesson);
    if (store().setMaterial(*m_material, lesson, want))
        m_error.clear();
    else
        m_error = QStringLiteral("Could not update lesson materials. Please try again.");
    emit changed();
}

// ---- section ----

void TeacherMaterialsSectionModel::setMaterials(const QVariantList& materials) {
    m_values = materials;
    // rows(), material() and toggle() all count in this parsed list; m_values only serves the
    // property's getter.
    m_materials = teacherscreen::materialsFrom(materials);
    emit inputsChanged();
    emit changed();
}

void TeacherMaterialsSectionModel::setLessonID(const QString& id) {
    if (id == m_lessonText)
        return;
    m_lessonText = id;
    // Both signals are needed: the header is notified by inputsChanged, the rows by changed, and
    // each depends on the lesson.
    emit inputsChanged();
    emit changed();
}

QString TeacherMaterialsSectionModel::header() const {
    return lesson() ? QStringLiteral("Lesson materials") : QStringLiteral("Materials for the next lesson");
}

QVariantList TeacherMaterialsSectionModel::rows() const {
    QVariantList out;
    const auto id = lesson();
    for (const TeacherMaterial& m : m_materials)
        out << QVariantMap{{QStringLiteral("id"), teacherscreen::idText(m.id)},
                           {QStringLiteral("title"), m.title},
                           {QStringLiteral("included"), store().included(m, id)}};
    return out;
}

QVariant TeacherMaterialsSectionModel::material(int index) const {
    if (index < 0 || index >= int(m_materials.size()))
        return {};
    return teacherscreen::materialValue(m_materials[std::size_t(index)]);
}

void TeacherMaterialsSectionModel::toggle(int index) {
    if (index < 0 || index >= int(m_materials.size()))
        return;
    // A copy, so the material stays valid if the store call leads the host to replace m_materials
    // before it returns.
    const TeacherMaterial m = m_materials[std::size_t(index)];
    const auto id = lesson();
    if (store().setMaterial(m, id, !store().included(m, id)))
        m_error.clear();
    else
        m_error = store().messageText();
    emit changed();
}
