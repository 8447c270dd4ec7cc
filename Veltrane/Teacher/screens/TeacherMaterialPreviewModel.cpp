/*
 * Keeps one teaching material open for preview and lets the teacher add it to a lesson or vary its
 * guitar shapes. Setting a material drops earlier edits, reads the shapes stored in its link and
 * draws its diagram. A shape choice rebuilds the material from the opening one, and from then on
 * inclusion, toggling and the id go by the rebuilt version, while title, chords and label stay
 * with the opening one. The painted item at the end shows a picture at the width it is given and
 * derives its height from that.
 */
#include "Veltrane/Teacher/screens/TeacherMaterialPreviewModel.h"

#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Teacher/TeacherPreviewRenderer.h"
#include "Veltrane/Teacher/TeacherStore.h"
#include "Veltrane/Teacher/screens/TeacherMaterialModels.h"

#include <QPainter>

namespace {

// Case is ignored, so "C Chord Scale" counts. Both the shape rows and the image label depend on
// this wording in the title.
bool mentionsChordScale(const QString& title) {
    return title.contains(QStringLiteral("chord scale"), Qt::CaseInsensitive);
}

// The lesson link's material, or its extended material; none when the link does not read.
std::optional<ZaveLessonMaterial> linkTarget(const QString& url) {
    try {
        ZaveSharedLesson lesson = ZaveSharedLesson::readLink(url);
        // The plain material wins when a lesson carries both.
        if (lesson.material)
            return lesson.material;
        return lesson.extendedMaterial;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

void TeacherMaterialPreviewModel::setMaterial(const QVariant& material) {
    m_value = material;
    m_opening = teacherscreen::materialFrom(material);
    // An edit belongs to the material it was rebuilt from; kept here, it would still win in
    // inEffect() and hide the new one.
    m_edited.reset();
    m_error.clear();
    // Needs m_opening already set, and runs before the signals so that bound views read the new
    // shapes and image.
    appear();
    emit materialChanged();
    emit shapesChanged();
    emit changed();
}

void TeacherMaterialPreviewModel::setLessonID(const QString& id) {
    if (id == m_lessonText)
        return;
    m_lessonText = id;
    emit materialChanged();
    emit changed();
}

QStringList TeacherMaterialPreviewModel::shapeOptions() {
    return {QStringLiteral("Automatic"), QStringLiteral("Open / easy"), QStringLiteral("E-root barre"),
            QStringLiteral("A-root barre")};
}

QString TeacherMaterialPreviewModel::title() const {
    if (!m_opening)
        return {};
    // A progression whose title spells out its chords, such as "C → F → G", gets a general
    // heading. m_opening keeps the full title, which updateShapes() passes on.
    if (m_opening->diagram && m_opening->diagram->kind == QLatin1String("progression")
        && m_opening->title.contains(QStringLiteral("→")))
        return QStringLiteral("Chord progression");
    return m_opening->title;
}

// Seven chords are required because the shape choices are a fixed list of seven, one per chord.
// With six chords, or another diagram kind, chords() is empty.
bool TeacherMaterialPreviewModel::chordScale() const {
    return m_opening && m_opening->diagram && m_opening->diagram->kind == QLatin1String("progression")
           && mentionsChordScale(m_opening->title) && m_opening->diagram->chords.size() == 7;
}

QStringList TeacherMaterialPreviewModel::chords() const {
    return chordScale() ? m_opening->diagram->chords : QStringList();
}

QString TeacherMaterialPreviewModel::imageLabel() const {
    if (!m_opening)
        return {};
    QString prefix = QStringLiteral("Lesson diagram: ");
    if (m_opening->diagram && m_opening->diagram->kind == QLatin1String("strum"))
        prefix = QStringLiteral("Strum rhythm in standard slash notation: ");
    else if (m_opening->diagram && m_opening->diagram->kind == QLatin1String("progression")
             && !mentionsChordScale(m_opening->title))
        prefix = QStringLiteral("Chord chart with four bars per line: ");
    return prefix + m_opening->title;
}

std::optional<TeacherMaterial> TeacherMaterialPreviewModel::inEffect() const { return m_edited ? m_edited : m_opening; }

QString TeacherMaterialPreviewModel::materialID() const {
    const auto m = inEffect();
    return m ? teacherscreen::idText(m->id) : QString();
}

// Asks about the material in effect, so the answer can change after a shape choice even though the
// lesson stayed the same.
bool TeacherMaterialPreviewModel::included() const {
    const auto m = inEffect();
    return m && store().included(*m, lesson());
}

// True only when the ledger holds this lesson and it already has a result; an id that does not
// parse or is not found gives false.
bool TeacherMaterialPreviewModel::showsEmailNote() const {
    const auto id = lesson();
    if (!id)
        return false;
    for (const TeacherLesson& l : store().ledger().lessons)
        if (l.id == *id)
            return l.result.has_value();
    return false;
}

void TeacherMaterialPreviewModel::appear() {
    m_shapeChoices = QStringList(7, QStringLiteral("Automatic"));
    m_image.reset();
    if (!m_opening)
        return;
    if (const auto target = linkTarget(m_opening->url); target && target->chordScaleShapes) {
        // Seven rows always; a shorter list leaves the rest automatic, a longer one is cut.
        const auto& shapes = *target->chordScaleShapes;
        for (int i = 0; i < 7 && i < int(shapes.size()); ++i)
            m_shapeChoices[i] = shapes[std::size_t(i)];
    }
    // Without a diagram, or when the renderer returns nothing, m_image stays empty and hasImage()
    // is false.
    if (m_opening->diagram)
        if (auto image = TeacherPreviewRenderer::render(*m_opening->diagram))
            m_image = std::move(*image);
}

void TeacherMaterialPreviewModel::toggle() {
    const auto m = inEffect();
    if (!m)
        return;
    const auto id = lesson();
    // The store's present state decides the direction, so the call asks for the opposite of what
    // is stored now. On refusal the store's message becomes the error shown.
    const bool now = store().included(*m, id);
    if (!store().setMaterial(*m, id, !now))
        m_error = store().messageText();
    emit changed();
}

void TeacherMaterialPreviewModel::chooseAll(const QString& option) {
    m_shapeChoices = QStringList(7, option);
    updateShapes();
    emit shapesChanged();
    emit changed();
}

void TeacherMaterialPreviewModel::chooseShape(int index, const QString& option) {
    // Valid rows are 0 to 6, matching the seven entries appear() lays down.
    if (index < 0 || index >= 7)
        return;
    m_shapeChoices[index] = option;
    updateShapes();
    emit shapesChanged();
    emit changed();
}

void TeacherMaterialPreviewModel::updateShapes() {
    if (!m_opening)
        return;
    // Starts from the opening link each time, so successive choices replace one another instead of
    // piling up.
    std::optional<ZaveLessonMaterial> target = linkTarget(m_opening->url);
    if (!target)
        return;
    // All seven rows are written, including those still at "Automatic".
    target->chordScaleShapes = std::vector<QString>(m_shapeChoices.begin(), m_shapeChoices.end());
    try {
        // The bookmark's key scheme, so each shape version is a material of its own.
        TeacherMaterial rebuilt = teacherscreen::bookmarkMaterial(m_opening->title, *target);
        if (rebuilt.diagram)
            m_image = TeacherPreviewRenderer::render(*rebuilt.diagram);
        // Assigned last, so an exception in the steps above leaves the material in effect as it
        // was.
        m_edited = std::move(rebuilt);
    } catch (const std::exception&) {
    }
}

TeacherDiagramImage::TeacherDiagramImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    connect(this, &QQuickItem::widthChanged, this, &TeacherDiagramImage::updateHeight);
}

void TeacherDiagramImage::setImage(const QImage& image) {
    m_image = image;
    updateHeight();
    update();
    emit imageChanged();
}

void TeacherDiagramImage::updateHeight() {
    if (m_image.isNull() || m_image.width() == 0) {
        setImplicitHeight(0);
        return;
    }
    setImplicitWidth(m_image.width());
    // An 800 by 400 image in an item 400 wide asks for a height of 200. Before the item has a
    // width, the image's own height is used.
    setImplicitHeight(width() > 0 ? width() * m_image.height() / m_image.width() : m_image.height());
}

void TeacherDiagramImage::paint(QPainter* painter) {
    if (m_image.isNull())
        return;
    // The picture sits at the top, centred sideways: 800 by 400 in an item of 500 by 200 becomes
    // 400 by 200, starting at x = 50.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(QPointF((width() - fitted.width()) / 2, 0), fitted), m_image);
}
