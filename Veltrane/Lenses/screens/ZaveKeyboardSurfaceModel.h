#pragma once

// The playable keyboard section's view of the session: the session keyboard's register, held
// notes, chord tones and root, the reset token and whether input is available, and the
// section's texts; its actions are the session's keyboard operations. While the section is
// shown (appear … disappear) the session keyboard is open at its placement and the engine
// counts it as a keyboard owner under an id of its own.

#include "Veltrane/Session/SessionViewModel.h"

#include <QList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class ZaveKeyboardSurfaceModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // "harmony" or "toolDock".
    Q_PROPERTY(QString placement READ placement WRITE setPlacement NOTIFY placementChanged)
    Q_PROPERTY(int octave READ octave NOTIFY changed)
    Q_PROPERTY(QList<int> heldNotes READ heldNotes NOTIFY changed)
    Q_PROPERTY(QList<int> chordTones READ chordTones NOTIFY changed)
    Q_PROPERTY(QVariant root READ root NOTIFY changed)
    Q_PROPERTY(quint64 resetToken READ resetToken NOTIFY changed)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    // "C4": the C the keyboard starts on.
    Q_PROPERTY(QString octaveLabel READ octaveLabel NOTIFY changed)
    Q_PROPERTY(bool canLower READ canLower NOTIFY changed)
    Q_PROPERTY(bool canRaise READ canRaise NOTIFY changed)
    // "C / E / G": the chord tones by name, ascending.
    Q_PROPERTY(QString chordToneGuide READ chordToneGuide NOTIFY changed)
    // "Held: C4, E4, G4", with " · muted in Mixer" while the engine sounds none of them,
    // unless they only wait for their instruments.
    Q_PROPERTY(QString heldNotesLabel READ heldNotesLabel NOTIFY changed)
    // The audio engine's message, empty when it has none.
    Q_PROPERTY(QString engineMessage READ engineMessage NOTIFY changed)

public:
    explicit ZaveKeyboardSurfaceModel(QObject* parent = nullptr);
    ~ZaveKeyboardSurfaceModel() override;

    QString placement() const;
    void setPlacement(const QString& placement);
    int octave() const;
    QList<int> heldNotes() const;
    QList<int> chordTones() const;
    QVariant root() const;
    quint64 resetToken() const;
    bool available() const;
    QString octaveLabel() const;
    bool canLower() const;
    bool canRaise() const;
    QString chordToneGuide() const;
    QString heldNotesLabel() const;
    QString engineMessage() const;
    const QUuid& owner() const { return m_owner; }

    // The section came on screen / left it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    // The keyboard view's complete held set after a change.
    Q_INVOKABLE void setNotes(const QList<int>& notes);
    Q_INVOKABLE void lowerOctave();
    Q_INVOKABLE void raiseOctave();
    Q_INVOKABLE void releaseAll();

signals:
    void placementChanged();
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    bool m_harmony = false;
    bool m_shown = false;
    const QUuid m_owner = QUuid::createUuid();
};
