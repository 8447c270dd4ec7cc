#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace notaprint {

// One run of the command: arguments with the program name first. On success the PNG is in
// place and 0 is returned; on failure one line goes to `errors`, nothing is written at the
// output path, and 1 is returned. The PNG replaces a regular file whole; an existing output
// that is not one (a device, a FIFO) is written to directly instead.
int run(const QStringList& args, std::FILE* errors);

// One description's bytes drawn into PNG bytes; on failure nothing and the run's message.
std::optional<QByteArray> renderDescription(const QByteArray& description, QString* error);

} // namespace notaprint
