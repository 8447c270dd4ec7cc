#pragma once

// The slice editor of one audio item: the slice being edited (never saved until kept), the
// chosen roles, whether the sheet is open, and what the plots, fields and buttons show. Every
// change to stored data and every sound goes through a session operation.

#include "Veltrane/AudioLibrary/ZaveAudioItem.h"
#include "Veltrane/Session/SessionViewModel.h"
#include "Veltrane/Style/KeyedListModel.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ZaveAudioSliceEditorModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString itemID READ itemID WRITE setItemID NOTIFY changed)
    Q_PROPERTY(QString itemTitle READ itemTitle NOTIFY changed)
    // The recording's length in seconds.
    Q_PROPERTY(double duration READ duration NOTIFY changed)
    // The cached ZaveWaveform of the item's original, or nothing.
    Q_PROPERTY(QVariant waveform READ waveform NOTIFY changed)
    // Rows {regionID, label}: "Kick · 1.25–1.60 s".
    Q_PROPERTY(KeyedListModel* regions READ regions CONSTANT)
    Q_PROPERTY(bool hasProposal READ hasProposal NOTIFY changed)
    // {start, end} of the slice being edited, or null.
    Q_PROPERTY(QVariant selection READ selection NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(double start READ start NOTIFY changed)
    Q_PROPERTY(double end READ end NOTIFY changed)
    Q_PROPERTY(double contextStart READ contextStart NOTIFY changed)
    Q_PROPERTY(double contextDuration READ contextDuration NOTIFY changed)
    // The stem player's position while it plays this slice, else null.
    Q_PROPERTY(QVariant playHead READ playHead NOTIFY changed)
    Q_PROPERTY(QString playerStatus READ playerStatus NOTIFY changed)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY changed)
    Q_PROPERTY(QStringList roleTitles READ roleTitles CONSTANT)
    Q_PROPERTY(int roleIndex READ roleIndex WRITE setRoleIndex NOTIFY changed)
    Q_PROPERTY(QStringList rhythmRoles READ rhythmRoles CONSTANT)
    Q_PROPERTY(QString rhythmRole READ rhythmRole WRITE setRhythmRole NOTIFY changed)
    Q_PROPERTY(bool canChoose READ canChoose NOTIFY changed)
    Q_PROPERTY(bool canKeep READ canKeep NOTIFY changed)
    Q_PROPERTY(bool tooLongForRhythm READ tooLongForRhythm NOTIFY changed)
    Q_PROPERTY(bool canUseInRhythm READ canUseInRhythm NOTIFY changed)
    Q_PROPERTY(QString kitMessage READ kitMessage NOTIFY changed)

public:
    static constexpr double shortestSlice = 0.1;
    static constexpr double longestRhythmSlice = 30;

    explicit ZaveAudioSliceEditorModel(QObject* parent = nullptr);

    QString itemID() const;
    void setItemID(const QString& id);
    QString itemTitle() const;
    double duration() const;
    QVariant waveform() const;
    KeyedListModel* regions() const { return m_regions; }
    bool hasProposal() const { return m_proposal.has_value(); }
    QVariant selection() const;
    QString name() const;
    double start() const;
    double end() const;
    double contextStart() const;
    double contextDuration() const;
    QVariant playHead() const;
    QString playerStatus() const;
    bool sheetOpen() const { return m_sheetOpen; }
    QStringList roleTitles() const;
    int roleIndex() const;
    void setRoleIndex(int index);
    QStringList rhythmRoles() const;
    QString rhythmRole() const { return m_rhythmRole; }
    void setRhythmRole(const QString& role);
    bool canChoose() const;
    bool canKeep() const;
    bool tooLongForRhythm() const;
    bool canUseInRhythm() const;
    QString kitMessage() const;

    // A slice proposed near `seconds`; the sheet opens when there is one.
    Q_INVOKABLE void propose(double seconds);
    // A kept slice taken up again, its role with it.
    Q_INVOKABLE void openRegion(const QString& regionID);
    Q_INVOKABLE void rename(const QString& name);
    Q_INVOKABLE void setStart(double seconds);
    Q_INVOKABLE void setEnd(double seconds);
    Q_INVOKABLE void play(bool inContext);
    Q_INVOKABLE void stopPreview();
    Q_INVOKABLE void keep();
    Q_INVOKABLE void assignAndOpenProject();
    Q_INVOKABLE void useInRhythm();
    // The sheet closes; whatever sounds stops.
    Q_INVOKABLE void closeSheet();

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    const ZaveAudioItem* item() const;
    void refresh();

    QUuid m_itemID;
    std::optional<ZaveAudioRegion> m_proposal;
    ZaveStemRole m_role = ZaveStemRole::custom;
    QString m_rhythmRole = QStringLiteral("snare");
    bool m_sheetOpen = false;
    KeyedListModel* m_regions;
};
