#pragma once

// The circle of fifths' view of the session: the twelve major keys in fifths order with their
// relative minors, which of them the chosen relationship marks, the key signatures and roman
// numerals, and the key choices. Everything is derived from the session's published harmony;
// every change is one composition edit. The large key list is a device setting.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <set>

struct ZaveHarmony;
struct ZaveLessonMaterial;

class ZaveCircleModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString keyName READ keyName NOTIFY changed)
    Q_PROPERTY(QString paletteWord READ paletteWord NOTIFY changed)
    Q_PROPERTY(int relation READ relation NOTIFY changed)
    Q_PROPERTY(QString relationLabel READ relationLabel NOTIFY changed)
    Q_PROPERTY(QStringList relationTitles READ relationTitles CONSTANT)
    Q_PROPERTY(int interval READ interval NOTIFY changed)
    Q_PROPERTY(bool showsMinors READ showsMinors NOTIFY changed)
    Q_PROPERTY(bool minorRing READ minorRing NOTIFY changed)
    Q_PROPERTY(bool keySignatures READ keySignatures NOTIFY changed)
    // The user default "veltrane.circle.keyList", shared by every circle.
    Q_PROPERTY(bool showsKeyList READ showsKeyList NOTIFY changed)
    Q_PROPERTY(QString relativePairLabel READ relativePairLabel NOTIFY changed)
    Q_PROPERTY(QString adjacentCaption READ adjacentCaption NOTIFY changed)
    // Twelve keys in circle order: {pc, name, roman, signature, current, related, minorPc,
    // minorName, minorCurrent, minorMarked, accessibleName, minorAccessibleName}.
    Q_PROPERTY(QVariantList keys READ keys NOTIFY changed)
    // What the circle shows as a lesson material (a ZaveLessonMaterial), for the teacher's bookmark.
    Q_PROPERTY(QVariant teacherTargetValue READ teacherTargetValue NOTIFY teacherTargetChanged)

public:
    explicit ZaveCircleModel(QObject* parent = nullptr);

    static constexpr const char* keyListKey = "veltrane.circle.keyList";

    // "0", or the count of sharps or flats: "1♯" for G, "5♭" for D♭.
    static QString signature(int majorPitchClass);
    // The major keys the relationship marks, around the current key's tonic.
    static std::set<int> related(const ZaveHarmony& harmony);

    QString keyName() const;
    QString paletteWord() const;
    int relation() const;
    QString relationLabel() const;
    static QStringList relationTitles();
    int interval() const;
    bool showsMinors() const;
    bool minorRing() const;
    bool keySignatures() const;
    bool showsKeyList() const;
    QString relativePairLabel() const;
    QString adjacentCaption() const;
    QVariantList keys() const;
    // The current key, harmony and tempo as a "circle" lesson material.
    ZaveLessonMaterial teacherTarget() const;
    QVariant teacherTargetValue() const;

    Q_INVOKABLE void chooseRelation(int relation);
    Q_INVOKABLE void toggleKeyList();
    Q_INVOKABLE void toggleMinorRing();
    Q_INVOKABLE void toggleKeySignatures();
    Q_INVOKABLE void chooseInterval(int semitones);
    // A major key; the relative minor of a major key; a minor key by its own pitch class.
    Q_INVOKABLE void chooseMajor(int pitchClass);
    Q_INVOKABLE void chooseMinorOf(int majorPitchClass);
    Q_INVOKABLE void chooseMinor(int minorPitchClass);

signals:
    void changed();
    void teacherTargetChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    const ZaveHarmony* harmony() const;
    void chooseKey(int pitchClass, bool minor);
};
