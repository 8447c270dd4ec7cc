#pragma once

// The ear-training screen's view of the exercise kept in the harmony: the two states (waiting
// for an answer, answered), their texts and the score, and the screen's actions, each a
// session operation.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ZaveEarViewModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The interval names by semitones, "Unison" to "Octave".
    Q_PROPERTY(QStringList names READ names CONSTANT)
    Q_PROPERTY(bool answered READ answered NOTIFY exerciseChanged)
    // The saved answer; -1 while none is saved.
    Q_PROPERTY(int answer READ answer NOTIFY exerciseChanged)
    Q_PROPERTY(QString instructions READ instructions NOTIFY exerciseChanged)
    Q_PROPERTY(QString feedback READ feedback NOTIFY exerciseChanged)
    Q_PROPERTY(QString score READ score NOTIFY exerciseChanged)
    Q_PROPERTY(QString reflection READ reflection NOTIFY exerciseChanged)

public:
    explicit ZaveEarViewModel(QObject* parent = nullptr);

    static const QStringList& intervalNames();
    QStringList names() const { return intervalNames(); }
    bool answered() const;
    int answer() const;
    QString instructions() const;
    QString feedback() const;
    QString score() const;
    QString reflection() const;

    // "Hear two notes": the pair, one note after the other, on the keys sound.
    Q_INVOKABLE void hear();
    Q_INVOKABLE void next();
    Q_INVOKABLE void reset();
    // An interval tile; nothing for an index above 12 or while an answer is saved.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void setReflection(const QString& text);

signals:
    void exerciseChanged();

protected:
    void follow(ZaveSession* session) override;
};
