// Kit choices besides preparing an imported kit: the built-in kits, marking a kit prepared,
// and soft removal and restoring. None throws; the kit message tells the outcome.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Dates.h"

#include <algorithm>

namespace sessionkits {

std::vector<ZaveDrumKit>::iterator findKit(std::vector<ZaveDrumKit>& kits, const QUuid& id) {
    return std::find_if(kits.begin(), kits.end(), [&](const ZaveDrumKit& k) { return k.id == id; });
}

} // namespace sessionkits

void ZaveSession::useBuiltInKit(ZaveBuiltInDrumKit kit) {
    if (!documentEditable())
        return;
    useKit(std::nullopt);
    editComposition([&](ZaveComposition& c) { c.builtInDrumKit = kit; });
    setKitMessage(builtinkits::title(kit));
}

void ZaveSession::prepareKit(const QUuid& id) {
    if (!documentEditable())
        return;
    std::vector<ZaveDrumKit> kits = m_drumKits;
    const auto kit = sessionkits::findKit(kits, id);
    if (kit == kits.end() || kit->issue || kit->removedAt)
        return;
    kit->preparedAt = common::dates::wholeSeconds(m_clock.now());
    setDrumKits(std::move(kits));
    schedulePersistence();
}

void ZaveSession::restoreKit(const QUuid& id) {
    if (!documentEditable())
        return;
    std::vector<ZaveDrumKit> kits = m_drumKits;
    const auto kit = sessionkits::findKit(kits, id);
    if (kit == kits.end())
        return;
    kit->removedAt.reset();
    setDrumKits(std::move(kits));
    schedulePersistence();
}

void ZaveSession::removeKit(const QUuid& kitID) {
    if (!documentEditable())
        return;
    // A copy: the caller may pass a reference into the list this replaces.
    const QUuid id = kitID;
    if (std::none_of(m_drumKits.begin(), m_drumKits.end(), [&](const ZaveDrumKit& k) { return k.id == id; }))
        return;
    // The built-in kit sounds again first: the document refuses a selected kit that is removed.
    if (m_activeDrumKitID == id)
        useKit(std::nullopt);
    std::vector<ZaveDrumKit> kits = m_drumKits;
    sessionkits::findKit(kits, id)->removedAt = common::dates::wholeSeconds(m_clock.now());
    setDrumKits(std::move(kits));
    schedulePersistence();
}
