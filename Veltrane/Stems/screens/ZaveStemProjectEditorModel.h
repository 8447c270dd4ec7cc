#pragma once

// The stem project editor's view of one project: its title, mode, original, practice range and
// saved regions, master level, transport, tracks and the "Add a track" choices. Every change is
// a session edit of the project: the master level a mix edit, everything else a full edit.

#include "Veltrane/AudioLibrary/ZaveStemProject.h"
#include "Veltrane/Session/SessionViewModel.h"
#include "Veltrane/Style/KeyedListModel.h"

#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ZaveStemProjectEditorModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectID READ projectID WRITE setProjectID NOTIFY changed)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString trackCount READ trackCount NOTIFY changed)
    Q_PROPERTY(bool stemsMode READ stemsMode NOTIFY changed)
    // "Unassigned", then the ready recordings' titles.
    Q_PROPERTY(QStringList originalChoices READ originalChoices NOTIFY changed)
    Q_PROPERTY(int originalIndex READ originalIndex NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool canPlay READ canPlay NOTIFY changed)
    Q_PROPERTY(bool canStop READ canStop NOTIFY changed)
    Q_PROPERTY(bool loop READ loop NOTIFY changed)
    Q_PROPERTY(QString position READ position NOTIFY changed)
    Q_PROPERTY(double masterLevel READ masterLevel NOTIFY changed)
    Q_PROPERTY(double duration READ duration NOTIFY changed)
    Q_PROPERTY(bool showsRange READ showsRange NOTIFY changed)
    Q_PROPERTY(double rangeStart READ rangeStart NOTIFY changed)
    Q_PROPERTY(double rangeEnd READ rangeEnd NOTIFY changed)
    // Rows {regionID, name, selectable}.
    Q_PROPERTY(KeyedListModel* regions READ regions CONSTANT)
    Q_PROPERTY(bool canSaveRegion READ canSaveRegion NOTIFY changed)
    Q_PROPERTY(bool canSplit READ canSplit NOTIFY changed)
    Q_PROPERTY(bool showsWaveform READ showsWaveform NOTIFY changed)
    Q_PROPERTY(QVariant waveform READ waveform NOTIFY changed)
    Q_PROPERTY(QVariant selection READ selection NOTIFY changed)
    Q_PROPERTY(QVariant playHead READ playHead NOTIFY changed)
    // Track ids, in track order, as upper-case UUID text.
    Q_PROPERTY(QStringList trackIDs READ trackIDs NOTIFY changed)
    // The tracks the stems view lists (none outside stems mode), told only when they change: the
    // list's cards are made from it, and a card being made may touch the session.
    Q_PROPERTY(QStringList shownTrackIDs READ shownTrackIDs NOTIFY shownTracksChanged)
    Q_PROPERTY(bool addOpen READ addOpen NOTIFY changed)
    Q_PROPERTY(QStringList audioChoices READ audioChoices NOTIFY changed)
    Q_PROPERTY(int audioIndex READ audioIndex NOTIFY changed)
    Q_PROPERTY(QStringList roleChoices READ roleChoices CONSTANT)
    Q_PROPERTY(int roleIndex READ roleIndex NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)

public:
    static constexpr double shortestRange = 0.1;

    explicit ZaveStemProjectEditorModel(QObject* parent = nullptr);

    QString projectID() const;
    void setProjectID(const QString& id);
    bool exists() const { return project() != nullptr; }
    QString title() const;
    QString trackCount() const;
    bool stemsMode() const;
    QStringList originalChoices() const;
    int originalIndex() const;
    QString status() const;
    bool canPlay() const;
    bool canStop() const;
    bool loop() const;
    QString position() const;
    double masterLevel() const;
    double duration() const;
    bool showsRange() const { return duration() >= shortestRange; }
    double rangeStart() const;
    double rangeEnd() const;
    KeyedListModel* regions() const { return m_regions; }
    bool canSaveRegion() const;
    bool canSplit() const;
    bool showsWaveform() const;
    QVariant waveform() const;
    QVariant selection() const;
    QVariant playHead() const;
    QStringList trackIDs() const;
    QStringList shownTrackIDs() const { return m_shownTracks; }
    bool addOpen() const;
    QStringList audioChoices() const;
    int audioIndex() const;
    QStringList roleChoices() const;
    int roleIndex() const { return m_roleIndex; }
    bool canAdd() const;

    Q_INVOKABLE void setTitle(const QString& title);
    Q_INVOKABLE void setMode(bool stems);
    Q_INVOKABLE void chooseOriginal(int index);
    Q_INVOKABLE void play();
    Q_INVOKABLE void stopAudio();
    Q_INVOKABLE void toggleLoop();
    Q_INVOKABLE void setMasterLevel(double level);
    Q_INVOKABLE void setStart(double seconds);
    Q_INVOKABLE void setEnd(double seconds);
    Q_INVOKABLE void playWhole();
    Q_INVOKABLE void saveRegion();
    Q_INVOKABLE void split();
    Q_INVOKABLE void selectRegion(const QString& regionID);
    Q_INVOKABLE void renameRegion(const QString& regionID, const QString& name);
    Q_INVOKABLE void setAddOpen(bool open);
    Q_INVOKABLE void chooseAudio(int index);
    Q_INVOKABLE void chooseRole(int index);
    Q_INVOKABLE void addTrack();
    Q_INVOKABLE void remove();

signals:
    void changed();
    void shownTracksChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void refresh();
    const ZaveStemProject* project() const;
    std::vector<const ZaveAudioItem*> ready() const;
    const ZaveAudioItem* originalItem() const;
    // The practice range: the stored one, else the whole project.
    ZaveAudioRegion range() const;
    bool recorderOrMicrophoneBusy() const;
    void edit(bool mixOnly, const std::function<void(ZaveStemProject&)>& change);

    QUuid m_projectID;
    KeyedListModel* m_regions;
    bool m_addingTrack = false;
    std::optional<QUuid> m_selectedAudio;
    int m_roleIndex = 0;
    QStringList m_shownTracks;
};
