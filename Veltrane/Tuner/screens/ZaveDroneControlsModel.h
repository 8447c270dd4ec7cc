#pragma once

// The drone panel of a practice session: twelve note pads or the seven chord pads of the key,
// the single-note switch, the key line, the drone, drums and click layer switches and the
// backing's play key. Everything is read from the harmony on every change; every choice is a
// session operation.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ZaveDroneControlsModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool singleNote READ singleNote NOTIFY harmonyChanged)
    // "E♭ · minor".
    Q_PROPERTY(QString keyLine READ keyLine NOTIFY harmonyChanged)
    // Pads {index, title, active}: note pads 0 … 11 or degree pads 0 … 6.
    Q_PROPERTY(QVariantList pads READ pads NOTIFY harmonyChanged)

public:
    explicit ZaveDroneControlsModel(QObject* parent = nullptr);

    bool singleNote() const;
    QString keyLine() const;
    QVariantList pads() const;

    // A pad: a note in single-note mode, a degree otherwise.
    Q_INVOKABLE void choosePad(int index);
    Q_INVOKABLE void setSingleNote(bool singleNote);
    Q_INVOKABLE void playLayers();

signals:
    void harmonyChanged();

protected:
    void follow(ZaveSession* session) override;
};
