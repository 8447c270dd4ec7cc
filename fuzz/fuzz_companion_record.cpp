// The setup companion's connection record, read from its file into the pairing link it shows.
#include "fuzz/FuzzSupport.h"
#include "teacher-setup/CompanionRecord.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::startQt();
    static QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/connection.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(fuzzsupport::bytes(data, size));
    file.close();
    try {
        (void)companion::connectionLink(path);
    } catch (const std::exception&) {
    }
    return 0;
}
