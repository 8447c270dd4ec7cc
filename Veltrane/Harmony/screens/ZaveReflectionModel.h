#pragma once

// The listening-and-reflection section read from the session: the prompt for the current
// harmony, the mood words with the chosen ones lit, the student's own words and the written
// reflection. The chosen words and the text belong to the harmony (saved with the document);
// how many moods are offered is the section's own.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

struct ZaveHarmony;

class ZaveReflectionModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QString followUp READ followUp NOTIFY changed)
    // The words offered, in order: {word, chosen}.
    Q_PROPERTY(QVariantList words READ words NOTIFY changed)
    Q_PROPERTY(bool canShowMore READ canShowMore NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)

public:
    explicit ZaveReflectionModel(QObject* parent = nullptr);

    static const QStringList& moods();
    // The own word as it is kept: trimmed, at most 24 characters as the reader counts them.
    static QString ownWord(const QString& typed);

    QString title() const;
    QString explanation() const;
    QString followUp() const;
    QVariantList words() const;
    bool canShowMore() const { return m_moodCount < int(moods().size()); }
    QString note() const;

    Q_INVOKABLE void moreWords();
    Q_INVOKABLE void toggleWord(const QString& word);
    // True when the field is to be cleared (a word was taken, even one already chosen).
    Q_INVOKABLE bool addWord(const QString& typed);
    Q_INVOKABLE void setNote(const QString& text);

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    const ZaveHarmony* harmony() const;
    bool isProgression() const;
    std::vector<QString> chosen() const;

    int m_moodCount = 8;
};
