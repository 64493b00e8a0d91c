// Numbered fonts with fallback to metric-compatible faces.
#include "platform/gui/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include "platform/gui/internal.h"

namespace gui {
namespace detail {
namespace {

// Compares case-insensitively against every installed family, fetched anew on each call, so
// "arial" finds an installed "Arial".
bool HasFamily(const QString& face) {
  const QStringList all = QFontDatabase::families();
  for (const QString& f : all)
    if (f.compare(face, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// ResolveFace: the face itself when installed; otherwise its metric-compatible stand-in
// when installed; otherwise the system's default face.
QString ResolveFace(std::string_view face) {
  const QString want = ToQ(face);
  // An empty face skips this check, and since no table entry is empty it also misses the table,
  // ending at the system default.
  if (!want.isEmpty() && HasFamily(want)) return want;
  static const std::pair<const char*, const char*> kCompatible[] = {
      {"courier new", "Liberation Mono"}, {"courier", "Liberation Mono"},
      {"arial", "Liberation Sans"},       {"helvetica", "Liberation Sans"},
      {"times new roman", "Liberation Serif"}, {"times", "Liberation Serif"},
      {"consolas", "DejaVu Sans Mono"},   {"lucida console", "DejaVu Sans Mono"},
      {"segoe ui", "DejaVu Sans"},        {"tahoma", "DejaVu Sans"},
      {"verdana", "DejaVu Sans"},         {"ms sans serif", "Liberation Sans"},
  };
  const QString lower = want.toLower();
  for (const auto& [from, to] : kCompatible)
    if (lower == QLatin1String(from) && HasFamily(QLatin1String(to))) return QLatin1String(to);
  return ToQ(DefaultFontFace());
}

}  // namespace
}  // namespace detail

using namespace detail;

std::string DefaultFontFace() {
  S();
  // QFontInfo reports the family the toolkit actually matched for the system's general font, not a
  // requested name.
  return FromQ(QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family());
}

std::int64_t LoadFont(int number, std::string_view face, int points, unsigned style) {
  auto& s = S();
  // Fails before Assign runs, so a bad number or a size below 1 leaves the font table as it was.
  if (!ValidNumber(number) || points < 1) return 0;
  const int n = Assign(number, s.nextFont);
  auto rec = std::make_unique<FontRec>();
  const QString family = ResolveFace(face);
  rec->font = QFont(family, points);
  rec->font.setBold(style & kFontBold);
  rec->font.setItalic(style & kFontItalic);
  rec->font.setUnderline(style & kFontUnderline);
  // The resolved family is stored rather than the requested face, and that is what FontFace
  // reports.
  rec->face = FromQ(family);
  rec->points = points;
  rec->style = style;
  FontRec* raw = rec.get();
  s.fonts[n] = std::move(rec);
  // With kAny the assigned number comes back; with a fixed number the record's address cast to a
  // handle does, so LoadFont(5, ...) returns a handle.
  return number == kAny ? n : static_cast<std::int64_t>(reinterpret_cast<Handle>(raw));
}

// FreeFont: gadgets keep the look they have; the number is gone.
void FreeFont(int font) {
  auto& s = S();
  auto it = s.fonts.find(font);
  if (it == s.fonts.end()) return;
  // Clears the default gadget font when it is this record's handle, so later gadgets do not take a
  // freed font.
  if (s.defaultFont == reinterpret_cast<Handle>(it->second.get())) s.defaultFont = 0;
  s.fonts.erase(it);
}

bool IsFont(int font) { return S().fonts.count(font) != 0; }

Handle FontHandle(int font) {
  auto& f = S().fonts;
  auto it = f.find(font);
  return it == f.end() ? 0 : reinterpret_cast<Handle>(it->second.get());
}

std::string FontFace(int font) {
  auto& f = S().fonts;
  auto it = f.find(font);
  return it == f.end() ? std::string() : it->second->face;
}

int FontPoints(int font) {
  auto& f = S().fonts;
  auto it = f.find(font);
  return it == f.end() ? 0 : it->second->points;
}

int FontTextWidth(Handle font, std::string_view text) {
  const FontRec* f = FontFromHandle(font);
  // A 0 or unknown handle measures with a default-constructed QFont, the application's default
  // font.
  return QFontMetrics(f ? f->font : QFont()).horizontalAdvance(ToQ(text));
}

int FontLineHeight(Handle font) {
  const FontRec* f = FontFromHandle(font);
  return QFontMetrics(f ? f->font : QFont()).height();
}

// A handle that resolves to no font is stored as 0.
void SetDefaultGadgetFont(Handle font) { S().defaultFont = FontFromHandle(font) ? font : 0; }
Handle DefaultGadgetFont() { return S().defaultFont; }

}  // namespace gui
