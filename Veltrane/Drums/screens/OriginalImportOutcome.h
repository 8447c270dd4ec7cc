#pragma once

// A rhythm import started from a page, told back to that page: the session's refusal, or the
// reason a kept original was not converted, is said where the file was picked or dropped.

#include <QPointer>
#include <QString>

#include <functional>

class QObject;
class ZaveSession;

// Imports `path` as an original and hands `report` the page's text: the session's message when
// nothing was kept, "<file>: <state>" when the original was kept but not converted, and an
// empty text when it was converted. Nothing is reported once `session` or `page` is gone.
void importOriginal(ZaveSession* session, QObject* page, const QString& path, std::function<void(QString)> report);
