#pragma once

// What a pair of one-bar patterns shows of playback: the chain entry sounding in the playing
// bar and the sixteenth within it, both absent while the transport is stopped. It follows the
// engine's published position itself (read only), so the grids redraw as the music plays.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ZavePlayheadState;

class ZavePatternPlayhead : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* playhead READ playheadObject WRITE setPlayhead NOTIFY playheadChanged)
    Q_PROPERTY(QStringList chain READ chain WRITE setChain NOTIFY chainChanged)
    // "A", "B", or empty while nothing sounds.
    Q_PROPERTY(QString sounding READ sounding NOTIFY positionChanged)
    // 0…15 while a pattern sounds, else −1.
    Q_PROPERTY(int slot READ slot NOTIFY positionChanged)

public:
    using QObject::QObject;

    QObject* playheadObject() const;
    void setPlayhead(QObject* playhead);
    const QStringList& chain() const { return m_chain; }
    void setChain(const QStringList& chain);
    QString sounding() const;
    int slot() const;

    // The chain entry of a bar position; empty for an empty chain or a position that is not
    // a finite number.
    static QString entry(const QStringList& chain, double bar);

signals:
    void playheadChanged();
    void chainChanged();
    void positionChanged();

private:
    QPointer<ZavePlayheadState> m_playhead;
    QStringList m_chain;
};
