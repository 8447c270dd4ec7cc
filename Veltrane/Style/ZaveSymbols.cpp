#include "Veltrane/Style/ZaveSymbols.h"

#include <QStringList>

namespace zavesymbols {

namespace {
struct SymbolRow {
    const char* name;
    char32_t codepoint; // in the icon font; the glyph's own name follows
};

constexpr SymbolRow symbolRows[] = {
    {"apple.logo", 0xE325}, // phone_iphone
    {"archivebox", 0xE1A1}, // inventory_2
    {"arrow.down", 0xE5DB}, // arrow_downward
    {"arrow.up", 0xE5D8}, // arrow_upward
    {"arrow.down.right.and.arrow.up.left", 0xF1CF}, // close_fullscreen
    {"arrow.up.left.and.arrow.down.right", 0xF1CE}, // open_in_full
    {"arrow.right.to.line", 0xE5DD}, // last_page
    {"arrow.triangle.2.circlepath", 0xE627}, // sync
    {"arrow.up.right", 0xF1E1}, // north_east
    {"book", 0xEA19}, // menu_book
    {"book.closed", 0xE865}, // book
    {"bookmark.fill", 0xE866}, // bookmark
    {"books.vertical", 0xE02F}, // library_books
    {"calendar", 0xEBCC}, // calendar_month
    {"calendar.badge.plus", 0xE742}, // edit_calendar
    {"checklist", 0xE6B1}, // checklist
    {"checkmark", 0xE5CA}, // check
    {"checkmark.circle.fill", 0xE86C}, // check_circle
    {"checkmark.square", 0xE834}, // check_box
    {"chevron.down", 0xE5CF}, // expand_more
    {"chevron.up", 0xE5CE}, // expand_less
    {"chevron.left", 0xE5CB}, // chevron_left
    {"chevron.right", 0xE5CC}, // chevron_right
    {"chevron.up.chevron.down", 0xE5D7}, // unfold_more
    {"circle", 0xE836}, // radio_button_unchecked
    {"circle.fill", 0xEF4A}, // circle
    {"clock", 0xE8B5}, // schedule
    {"clock.arrow.circlepath", 0xE889}, // history
    {"desktopcomputer", 0xE30B}, // desktop_mac
    {"doc", 0xE873}, // description
    {"doc.richtext", 0xEF42}, // article
    {"doc.text", 0xE873}, // description
    {"ear", 0xE023}, // hearing
    {"ellipsis", 0xE5D3}, // more_horiz
    {"exclamationmark.bubble", 0xE87F}, // feedback
    {"eye", 0xE8F4}, // visibility
    {"folder", 0xE2C7}, // folder
    {"gearshape", 0xE8B8}, // settings
    {"gearshape.fill", 0xE8B8}, // settings
    {"guitars", 0xE405}, // music_note
    {"house", 0xE88A}, // home
    {"info.circle", 0xE88E}, // info
    {"keyboard", 0xE312}, // keyboard
    {"lightbulb", 0xE0F0}, // lightbulb
    {"list.bullet", 0xE241}, // format_list_bulleted
    {"list.number", 0xE242}, // format_list_numbered
    {"lock", 0xE897}, // lock
    {"metronome", 0xE425}, // timer
    {"mic", 0xE029}, // mic
    {"minus", 0xE15B}, // remove
    {"minus.circle", 0xE15D}, // remove_circle_outline
    {"music.note", 0xE405}, // music_note
    {"music.note.list", 0xE03D}, // queue_music
    {"note.text", 0xF1FC}, // sticky_note_2
    {"paintpalette", 0xE40A}, // palette
    {"paperclip", 0xE226}, // attach_file
    {"pause.fill", 0xE034}, // pause
    {"pencil", 0xE3C9}, // edit
    {"person.2.fill", 0xE7FB}, // people
    {"person.badge.plus", 0xE7FE}, // person_add
    {"person.crop.circle", 0xE853}, // account_circle
    {"photo", 0xE410}, // photo
    {"pianokeys", 0xE521}, // piano
    {"play.fill", 0xE037}, // play_arrow
    {"play.circle", 0xE1C4}, // play_circle
    {"plus", 0xE145}, // add
    {"plus.circle", 0xE148}, // add_circle_outline
    {"power.circle", 0xE8AC}, // power_settings_new
    {"power.circle.fill", 0xE8AC}, // power_settings_new
    {"questionmark.bubble", 0xE94C}, // contact_support
    {"record.circle", 0xE837}, // radio_button_checked
    {"shuffle", 0xE043}, // shuffle
    {"slider.horizontal.3", 0xE429}, // tune
    {"slider.horizontal.below.rectangle", 0xE260}, // linear_scale
    {"slider.vertical.3", 0xE429}, // tune
    {"sparkle", 0xE65F}, // auto_awesome
    {"speaker.wave.1.fill", 0xE04D}, // volume_down
    {"speaker.wave.2.fill", 0xE050}, // volume_up
    {"square", 0xE835}, // check_box_outline_blank
    {"square.and.arrow.down", 0xE2C4}, // file_download
    {"square.and.arrow.up", 0xE6B8}, // ios_share
    {"square.and.pencil", 0xE745}, // edit_note
    {"square.grid.2x2", 0xE9B0}, // grid_view
    {"square.grid.3x3", 0xE5C3}, // apps
    {"square.grid.3x3.fill", 0xE5C3}, // apps
    {"square.stack", 0xE030}, // library_music
    {"stop.fill", 0xE047}, // stop
    {"text.bubble", 0xE0CB}, // chat_bubble_outline
    {"textformat.123", 0xF045}, // pin
    {"trash", 0xE872}, // delete
    {"tuningfork", 0xE1B8}, // graphic_eq
    {"viewfinder", 0xE3B4}, // center_focus_strong
    {"waveform", 0xE1B8}, // graphic_eq
    {"waveform.path", 0xE6E1}, // show_chart
    {"wrench.and.screwdriver", 0xE869}, // build
    {"xmark", 0xE5CD}, // close
    {"xmark.circle.fill", 0xE5C9}, // cancel
};

constexpr std::pair<const char*, const char*> consoleAssets[] = {
    {"play.fill", "ConsolePlay"},          {"stop.fill", "ConsoleStop"},
    {"slider.vertical.3", "ConsoleMixer"}, {"tuningfork", "ConsoleTuner"},
    {"gearshape.fill", "ConsoleSettings"},
};
} // namespace

std::optional<char32_t> codepoint(const QString& name) {
    for (const auto& row : symbolRows)
        if (name == QLatin1String(row.name))
            return row.codepoint;
    return std::nullopt;
}

QString glyph(const QString& name) {
    const auto cp = codepoint(name);
    if (!cp)
        return {};
    const char32_t text[] = {*cp};
    return QString::fromUcs4(text, 1);
}

QStringList names() {
    QStringList all;
    for (const auto& row : symbolRows)
        all.append(QLatin1String(row.name));
    return all;
}

std::optional<QString> consoleAsset(const QString& name) {
    for (const auto& [symbol, asset] : consoleAssets)
        if (name == QLatin1String(symbol))
            return QString::fromLatin1(asset);
    return std::nullopt;
}

} // namespace zavesymbols
