#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace common::uuids {

// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F": the form used inside JSON.
QString upper(const QUuid& uuid);
// The lower-case form used in file names.
QString lower(const QUuid& uuid);
// Exactly 8-4-4-4-12 hexadecimal digits (either case); no braces, no other forms.
std::optional<QUuid> parse(const QString& text);
// A fresh random (version 4) UUID.
QUuid make();

} // namespace common::uuids
