/*
 * Keeps a drawable copy of the session's groove, splits it into rows by width, and paints one row
 * per canvas. A groove or timeline change runs refreshGroove(), which ends in refreshRows(); a
 * width change runs refreshRows() alone. rowsChanged then makes each attached canvas repaint from
 * the model's current groove.
 */
#include "Veltrane/Drums/screens/ZaveGrooveStaffModel.h"

#include "BatterloCore/Notation/DrumScoreRenderer.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QPainter>

#include <cmath>

ZaveGrooveStaffModel::ZaveGrooveStaffModel(QObject* parent) : SessionViewModel(parent) {}

// Defined here, where batterlo::Groove is a complete type, as the unique_ptr needs for deletion;
// the header only forward-declares it.
ZaveGrooveStaffModel::~ZaveGrooveStaffModel() = default;

void ZaveGrooveStaffModel::setWidth(double width) {
    // A NaN, infinite, zero or negative width is dropped and the last good one stays.
    if (!std::isfinite(width) || width <= 0 || width == m_width)
        return;
    m_width = width;
    refreshRows();
}

void ZaveGrooveStaffModel::follow(ZaveSession* s) {
    if (s) {
        connect(s, &ZaveSession::grooveChanged, this, &ZaveGrooveStaffModel::refreshGroove);
        connect(s, &ZaveSession::timelineChanged, this, &ZaveGrooveStaffModel::refreshGroove);
    }
    refreshGroove();
}

void ZaveGrooveStaffModel::refreshGroove() {
    // Cleared first, so a throw below leaves no groove rather than the previous one.
    m_groove.reset();
    if (const ZaveSession* s = session()) {
        try {
            const ZaveGroove groove =
                s->groove() ? *s->groove() : ZaveGroove::preserving(s->timeline(), s->core().transport.tempoBPM);
            m_groove = std::make_unique<batterlo::Groove>(groove.staffGroove());
        } catch (const std::exception&) {
            // A timeline the groove cannot hold shows no staff.
        }
    }
    ++m_revision;
    refreshRows();
}

void ZaveGrooveStaffModel::refreshRows() {
    m_rows.clear();
    if (m_groove) {
        // Ranges are zero-based with an exclusive end: {0, 2} reads "beats 1 through 2", so only
        // the lower end gets + 1 in the label.
        for (qint64 bar = 0; bar < m_groove->bars; ++bar)
            for (const batterlo::BeatRange& range : batterlo::DrumScoreRenderer::fittedBeatRanges(*m_groove, bar, m_width))
                m_rows.push_back(QVariantMap{
                    {QStringLiteral("bar"), static_cast<int>(bar)},
                    {QStringLiteral("lower"), static_cast<int>(range.first)},
                    {QStringLiteral("upper"), static_cast<int>(range.second)},
                    {QStringLiteral("label"), QStringLiteral("Drum staff, bar %1, beats %2 through %3")
                                                  .arg(bar + 1)
                                                  .arg(range.first + 1)
                                                  .arg(range.second)}});
    }
    emit rowsChanged();
}

ZaveStaffCanvas::ZaveStaffCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setOpaquePainting(false);
    setAntialiasing(true);
    connect(this, &ZaveStaffCanvas::changed, this, [this] { update(); });
}

void ZaveStaffCanvas::setModel(ZaveGrooveStaffModel* model) {
    if (model == m_model)
        return;
    // Without this the old model's rowsChanged would still repaint the canvas.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &ZaveGrooveStaffModel::rowsChanged, this, [this] { update(); });
    // The constructor ties changed() to update(), so this repaints too.
    emit changed();
}

void ZaveStaffCanvas::paint(QPainter* painter) {
    if (!m_model || !m_model->groove())
        return;
    batterlo::DrumScoreRenderer::draw(*m_model->groove(), m_bar, QRectF(0, 0, width(), height()), *painter, true, {},
                                      true, true, batterlo::BeatRange{m_lower, m_upper});
}
