/*
 * Presents the session's mixer layers to a mixer view and passes its edits back. Edits go to the
 * session and are not written to the local copy; the copy changes in refresh(), which the
 * session's signals call and which stays silent when nothing differs. Reads of single layers are
 * served from that copy. The large-controls choice is separate: it lives in the application
 * settings and is announced through one signal object shared by all mixer models.
 */
#include "ZaveMixerModel.h"

#include "Common/JsonFwd.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QSettings>

namespace zavemixermodel {
const QString largeControlsKey = QStringLiteral("veltrane.mixerLargeControls");

// Every mixer page, sheet or window shows the one stored layout: a choice on one reaches the
// others open at the time.
class LayoutSignal : public QObject {
    Q_OBJECT
signals:
    void changed();
};

LayoutSignal& layoutSignal() {
    // Created on first use and shared from then on, so each model connects to the same sender.
    static LayoutSignal signal;
    return signal;
}
} // namespace zavemixermodel

ZaveMixerModel::ZaveMixerModel(QObject* parent) : SessionViewModel(parent) {
    // A model hears of its own change by this path too, which is why setLargeControls() emits
    // nothing else.
    connect(&zavemixermodel::layoutSignal(), &zavemixermodel::LayoutSignal::changed, this,
            &ZaveMixerModel::largeControlsChanged);
}

void ZaveMixerModel::follow(ZaveSession* session) {
    if (session) {
        connect(session, &ZaveSession::coreChanged, this, &ZaveMixerModel::refresh);
        connect(session, &ZaveSession::mixerChanged, this, &ZaveMixerModel::refresh);
        // The status light follows the transport, which the session re-announces.
        connect(session, &ZaveSession::enginesChanged, this, &ZaveMixerModel::layersChanged);
    }
    // Also runs for a null session, where it empties the layers left from the one before.
    refresh();
}

QString ZaveMixerModel::displayName(const VTAudioLayer& layer) {
    return layer.kind == VTLayerKind::progression ? QStringLiteral("Keys") : layer.id;
}

void ZaveMixerModel::refresh() {
    std::vector<VTAudioLayer> layers;
    if (session())
        layers = session()->core().mixer.layers;
    // coreChanged can come for reasons that have nothing to do with the mixer; comparing first
    // spares the view a needless update.
    if (layers == m_layers)
        return;
    m_layers = std::move(layers);
    QStringList ids;
    for (const VTAudioLayer& layer : m_layers)
        ids.push_back(layer.id);
    ++m_revision;
    emit layersChanged();
    // The ids are announced apart from the values: moving a fader changes a level but not the
    // list, so a view built on the ids need not rebuild its channels. A changed order counts as a
    // change.
    if (ids != m_layerIds) {
        m_layerIds = std::move(ids);
        emit layerIdsChanged();
    }
}

QVariantMap ZaveMixerModel::layer(const QString& id) const {
    // The layer itself: "Keyboard" is an alias only where a value is read or written.
    const VTAudioLayer* found = exact(id);
    if (!found)
        return {};
    return QVariantMap{
        {QStringLiteral("id"), found->id},
        {QStringLiteral("kind"), common::json::rawValue(found->kind)},
        {QStringLiteral("name"), displayName(*found)},
        {QStringLiteral("enabled"), found->enabled},
        {QStringLiteral("muted"), found->muted},
        {QStringLiteral("soloed"), found->soloed},
        {QStringLiteral("level"), found->level},
        {QStringLiteral("tone"), found->tone},
    };
}

// The pointer leads into m_layers and holds only until refresh() replaces the list, so callers use
// it at once and do not keep it.
const VTAudioLayer* ZaveMixerModel::exact(const QString& id) const {
    for (const VTAudioLayer& layer : m_layers)
        if (layer.id == id)
            return &layer;
    return nullptr;
}

const VTAudioLayer* ZaveMixerModel::find(const QString& id) const {
    // Reading "Keyboard" gives the values of the "Progression" layer.
    return exact(id == QLatin1String("Keyboard") ? QStringLiteral("Progression") : id);
}

double ZaveMixerModel::level(const QString& id) const {
    const VTAudioLayer* layer = find(id);
    return layer ? layer->level : 0.0;
}

double ZaveMixerModel::tone(const QString& id) const {
    const VTAudioLayer* layer = find(id);
    // An unknown layer reads as 0.5, the middle of the tone range, while level() gives 0.
    return layer ? layer->tone : 0.5;
}

void ZaveMixerModel::setLevel(const QString& id, double value) {
    // The id is handed on as it came; the alias in find() serves the reads in this class.
    if (session())
        session()->setLayerLevel(id, value);
}

void ZaveMixerModel::setTone(const QString& id, double value) {
    if (session())
        session()->setLayerTone(id, value);
}

// The field name picks the member of VTAudioLayer that the session flips; any other name does
// nothing.
void ZaveMixerModel::toggle(const QString& id, const QString& field) {
    if (!session())
        return;
    if (field == QLatin1String("enabled"))
        session()->toggleLayer(id, &VTAudioLayer::enabled);
    else if (field == QLatin1String("muted"))
        session()->toggleLayer(id, &VTAudioLayer::muted);
    else if (field == QLatin1String("soloed"))
        session()->toggleLayer(id, &VTAudioLayer::soloed);
}

void ZaveMixerModel::openEditor(const QString& kind) {
    if (!session())
        return;
    const auto layerKind = common::json::fromRawValue<VTLayerKind>(kind);
    if (!layerKind)
        return;
    // The editors stand at the same positions as the practice channels' kinds.
    switch (*layerKind) {
    case VTLayerKind::drums: session()->openEditor(ZaveEditorTarget::drums); break;
    case VTLayerKind::click: session()->openEditor(ZaveEditorTarget::click); break;
    case VTLayerKind::drone: session()->openEditor(ZaveEditorTarget::drone); break;
    case VTLayerKind::progression: session()->openEditor(ZaveEditorTarget::progression); break;
    case VTLayerKind::strum: session()->openEditor(ZaveEditorTarget::strum); break;
    // These kinds open no editor from here. They are listed rather than left to a default, so that
    // a compiler can point out a new kind.
    case VTLayerKind::originalAudio:
    case VTLayerKind::stem:
    case VTLayerKind::keyboard: break;
    }
}

QStringList ZaveMixerModel::channelIds() const {
    // The order is fixed here and does not follow the session's: layers stored as Strum, Drums
    // come out as Drums, Strum. Layers outside this list are left out, and so are channels the
    // session lacks.
    static const QStringList order = {QStringLiteral("Drums"), QStringLiteral("Click"), QStringLiteral("Drone"),
                                      QStringLiteral("Progression"), QStringLiteral("Strum")};
    QStringList ids;
    for (const QString& id : order)
        if (m_layerIds.contains(id))
            ids.push_back(id);
    return ids;
}

bool ZaveMixerModel::largeControls() const { return QSettings().value(zavemixermodel::largeControlsKey, false).toBool(); }

void ZaveMixerModel::setLargeControls(bool large) {
    // Choosing the present value again neither writes the setting nor notifies the other views.
    if (large == largeControls())
        return;
    // Stored before the signal goes out, because largeControls() reads the setting afresh and the
    // listeners would otherwise get the old value.
    QSettings().setValue(zavemixermodel::largeControlsKey, large);
    emit zavemixermodel::layoutSignal().changed();
}

bool ZaveMixerModel::transportRunning() const { return session() && session()->isTransportRunning(); }

void ZaveMixerModel::openTool(const QString& tool) {
    const auto parsed = common::json::fromRawValue<ZaveTool>(tool);
    // Both a session and a known tool name are needed; otherwise the call does nothing.
    if (session() && parsed)
        session()->presentTool(*parsed);
}

#include "ZaveMixerModel.moc"
