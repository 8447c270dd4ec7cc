#pragma once

// The HTML body of an e-mail that sends one groove exercise: title, tempo and meter, the
// teacher's notes with their line breaks, optionally the notation as embedded PNG images,
// and a link that opens the exercise. Every caller text is escaped; the document holds no
// script and loads nothing remote. Inline styles only, one centred column. The link is written
// only for an http or https URL; any other play URL leaves the body without it.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <vector>

namespace batterlo {

namespace ExerciseEmailHTML {

// The text made safe for HTML text and attribute values (& first, so nothing is escaped twice).
QString escape(const QString& text);

// For a mail that carries the notation and the exercise as attachments: no images, and a
// closing sentence that points to them. Notes are trimmed first.
QString makeMail(const QString& title, const QString& notes, qint64 tempo, const QString& meter,
                 const QUrl& playURL);

// A self-contained body: each PNG embedded as a data URL, in the order given.
QString make(const QString& title, const QString& notes, qint64 tempo, const QString& meter,
             const std::vector<QByteArray>& notationPNGs, const QUrl& playURL);

} // namespace ExerciseEmailHTML

} // namespace batterlo
