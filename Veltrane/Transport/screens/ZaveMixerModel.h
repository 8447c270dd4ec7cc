#pragma once

#include "Veltrane/Session/SessionViewModel.h"

#include "Veltrane/Model/VTMixer.h"

#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ZaveSession;

// The mixer's layers as the session last published them, and the mixer's controls, which act
// only through the session's layer operations.
class ZaveMixerModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The layers' ids in mixer order. It changes only when layers come or go, so the views of
    // the others live on (a drag in progress keeps its control).
    Q_PROPERTY(QStringList layerIds READ layerIds NOTIFY layerIdsChanged)
    // Counts the changes of any layer; views that read layer() depend on it.
    Q_PROPERTY(int revision READ revision NOTIFY layersChanged)
    // The ids of the mixer page's practice channels that the mixer holds, in page order.
    Q_PROPERTY(QStringList channelIds READ channelIds NOTIFY layerIdsChanged)
    // The page's layout: the app setting "veltrane.mixerLargeControls", Console when absent.
    Q_PROPERTY(bool largeControls READ largeControls WRITE setLargeControls NOTIFY largeControlsChanged)
    Q_PROPERTY(bool transportRunning READ transportRunning NOTIFY layersChanged)

public:
    explicit ZaveMixerModel(QObject* parent = nullptr);

    QStringList layerIds() const { return m_layerIds; }
    int revision() const { return m_revision; }
    QStringList channelIds() const;
    bool largeControls() const;
    void setLargeControls(bool large);
    bool transportRunning() const;

    // The layer with exactly this id as a map: id, kind (the raw name), name (as shown),
    // enabled, muted, soloed, level, tone; empty when no layer has the id.
    Q_INVOKABLE QVariantMap layer(const QString& id) const;

    // "Keys" for the progression layer, else the layer's id.
    static QString displayName(const VTAudioLayer& layer);

    // The level and tone of the layer with this id ("Keyboard" stands for "Progression"); a
    // level of 0 and an open tone when there is none.
    Q_INVOKABLE double level(const QString& id) const;
    Q_INVOKABLE double tone(const QString& id) const;
    Q_INVOKABLE void setLevel(const QString& id, double value);
    Q_INVOKABLE void setTone(const QString& id, double value);
    // field: "enabled", "muted" or "soloed".
    Q_INVOKABLE void toggle(const QString& id, const QString& field);
    // Opens the editor of the layer's kind, while playback goes on; a kind without an editor
    // does nothing.
    Q_INVOKABLE void openEditor(const QString& kind);
    // Opens a tool by its raw name through the session's one routing rule.
    Q_INVOKABLE void openTool(const QString& tool);

signals:
    void layersChanged();
    void layerIdsChanged();
    void largeControlsChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void refresh();
    const VTAudioLayer* exact(const QString& id) const;
    // As exact(), with "Keyboard" standing for "Progression".
    const VTAudioLayer* find(const QString& id) const;

    QStringList m_layerIds;
    std::vector<VTAudioLayer> m_layers;
    int m_revision = 0;
};
