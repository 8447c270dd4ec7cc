#pragma once

#include <QString>

#include <optional>

// Symbols by name: every symbol name the app uses maps to one glyph of the bundled icon
// font (ZaveStyle::symbolFamily()).
namespace zavesymbols {

// The glyph for a symbol name, or none for a name the table lacks.
std::optional<char32_t> codepoint(const QString& name);
// The glyph as text; a name the table lacks draws nothing.
QString glyph(const QString& name);
// Every name in the table, in table order.
QStringList names();

// The console artwork that stands in for five symbols ("play.fill" -> "ConsolePlay", ...).
std::optional<QString> consoleAsset(const QString& name);

} // namespace zavesymbols
