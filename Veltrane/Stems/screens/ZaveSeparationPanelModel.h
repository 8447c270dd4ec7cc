#pragma once

// The separation panel's view of the session: the model's status line, the recordings that can
// be split (live, inspected, at most 30 minutes), the chosen one (kept valid as the list
// changes), whether a split may start, and the running split's progress.

#include "Veltrane/Session/SessionViewModel.h"

#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ZaveSeparationPanelModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    // "Choose audio", then the ready recordings' titles.
    Q_PROPERTY(QStringList choices READ choices NOTIFY changed)
    Q_PROPERTY(int choiceIndex READ choiceIndex NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    Q_PROPERTY(bool isSeparating READ isSeparating NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)

public:
    explicit ZaveSeparationPanelModel(QObject* parent = nullptr);

    QString status() const;
    bool available() const;
    QStringList choices() const;
    int choiceIndex() const;
    bool canCreate() const;
    bool isSeparating() const;
    double progress() const;

    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void create();
    Q_INVOKABLE void stop();

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    void refresh();
    std::vector<QUuid> m_ready;
    QStringList m_titles;
    std::optional<QUuid> m_selected;
    bool m_shown = false;
};
