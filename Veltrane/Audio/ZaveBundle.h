#pragma once

// The app's own resources (recipes, sampled instruments), compiled into the program and
// read by folder and file name.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace zavebundle {

// The bytes of `fileName` (with its extension) in the resource folder; none when there is
// no such resource. A name holding "/" never reaches outside the folder: it finds nothing.
using Reader = std::function<std::optional<QByteArray>(const QString& folder, const QString& fileName)>;

Reader main();

// A reader over a folder of the file system laid out like the bundle (tests).
Reader folder(const QString& root);

} // namespace zavebundle
