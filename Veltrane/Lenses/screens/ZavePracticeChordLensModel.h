#pragma once

// The chord lens inside one practice run: the run's chord study (or, until it has one, the
// chord of the harmony's selection), explored by ear first and revealed step by step. Every
// change is one edit of the run through the session; the harmony is never changed.

#include "Veltrane/Session/SessionViewModel.h"

#include <QList>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

struct ZavePracticeChordStudy;

class ZavePracticeChordLensModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString runID READ runIDText WRITE setRunIDText NOTIFY changed)
    // Accessibility text sizes: a two-fret window and two tone columns.
    Q_PROPERTY(bool largeText READ largeText WRITE setLargeText NOTIFY changed)
    Q_PROPERTY(bool editable READ editable NOTIFY changed)
    Q_PROPERTY(bool canHear READ canHear NOTIFY changed)
    Q_PROPERTY(QString chordName READ chordName NOTIFY changed)
    Q_PROPERTY(int root READ root NOTIFY changed)
    // A chord type's raw value ("major", "m7", …) or "custom".
    Q_PROPERTY(QString chordType READ chordType NOTIFY changed)
    Q_PROPERTY(QString suffix READ suffix NOTIFY changed)
    Q_PROPERTY(QList<int> pitchClasses READ pitchClasses NOTIFY changed)
    Q_PROPERTY(bool showsTones READ showsTones NOTIFY changed)
    Q_PROPERTY(bool showsShapes READ showsShapes NOTIFY changed)
    Q_PROPERTY(QString toneNames READ toneNames NOTIFY changed)
    Q_PROPERTY(int fretStart READ fretStart NOTIFY changed)
    Q_PROPERTY(int fretCount READ fretCount NOTIFY changed)
    Q_PROPERTY(int highestStart READ highestStart NOTIFY changed)
    Q_PROPERTY(QString windowCaption READ windowCaption NOTIFY changed)
    Q_PROPERTY(QList<int> frets READ frets NOTIFY changed)
    Q_PROPERTY(QString myFrets READ myFrets NOTIFY changed)
    Q_PROPERTY(bool hasPicks READ hasPicks NOTIFY changed)
    Q_PROPERTY(QString feedback READ feedback NOTIFY changed)
    Q_PROPERTY(int referenceCount READ referenceCount NOTIFY changed)
    Q_PROPERTY(int referenceIndex READ referenceIndex NOTIFY changed)
    Q_PROPERTY(QString referenceName READ referenceName NOTIFY changed)
    Q_PROPERTY(QList<int> referenceFrets READ referenceFrets NOTIFY changed)
    Q_PROPERTY(QString referenceLine READ referenceLine NOTIFY changed)
    Q_PROPERTY(QString referenceOmissions READ referenceOmissions NOTIFY changed)

public:
    explicit ZavePracticeChordLensModel(QObject* parent = nullptr);

    QString runIDText() const;
    void setRunIDText(const QString& id);
    bool largeText() const { return m_largeText; }
    void setLargeText(bool large);
    bool editable() const;
    bool canHear() const;
    QString chordName() const;
    int root() const;
    QString chordType() const;
    QString suffix() const;
    QList<int> pitchClasses() const;
    bool showsTones() const;
    bool showsShapes() const;
    QString toneNames() const;
    int fretStart() const;
    int fretCount() const { return m_largeText ? 2 : 3; }
    int highestStart() const { return m_largeText ? 23 : 22; }
    QString windowCaption() const;
    QList<int> frets() const;
    QString myFrets() const;
    bool hasPicks() const;
    QString feedback() const;
    int referenceCount() const;
    int referenceIndex() const;
    QString referenceName() const;
    QList<int> referenceFrets() const;
    QString referenceLine() const;
    QString referenceOmissions() const;

    // The cell of a string and fret: {name (note name or fret number), mark ("picked", "root",
    // "tone" or ""), label (accessible), value}.
    Q_INVOKABLE QVariantMap cell(int string, int fret) const;
    Q_INVOKABLE static QString stringName(int string);

    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void chooseRoot(int root);
    Q_INVOKABLE void chooseType(const QString& type);
    Q_INVOKABLE void bringFromHarmony();
    Q_INVOKABLE void bringFromChordLens();
    Q_INVOKABLE void toggleTone(int pitchClass);
    Q_INVOKABLE void setSuffix(const QString& text);
    Q_INVOKABLE void setShowsTones(bool shows);
    Q_INVOKABLE void setShowsShapes(bool shows);
    Q_INVOKABLE void lowerFrets();
    Q_INVOKABLE void higherFrets();
    Q_INVOKABLE void tapFret(int string, int fret);
    Q_INVOKABLE void setReferenceIndex(int index);
    Q_INVOKABLE void hearChord();
    Q_INVOKABLE void hearMine();
    Q_INVOKABLE void hearReference();
    Q_INVOKABLE void stopSound();

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    ZavePracticeChordStudy study() const;
    bool hasStored() const;
    void change(const std::function<void(ZavePracticeChordStudy&)>& modify);
    void choose(const ZavePracticeChordStudy& study);
    int windowStart() const;

    QUuid m_runID;
    bool m_largeText = false;
};
