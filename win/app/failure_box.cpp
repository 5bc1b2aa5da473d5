/*
 * Turns an icon result and the engine's reports into at most one Failure, and shows it as one
 * error box. FailureCollector keeps the first non-warning message while the engine works;
 * FailureOf then prefers a failed write, then that message, then a general conversion failure.
 */
#include "win/app/failure_box.h"

#include "convert/failure_wording.h"
#include "convert/texts.h"
#include "win/app/bitmap_rows.h"
#include "win/framework/wide_text.h"

namespace orvalen {

void FailureCollector::ShowMessage(const std::string& text, const std::string& caption,
                                   MessageKind kind) {
  // A warning is no failure; the modern road has none (it never writes 16 bits).
  if (kind != MessageKind::Warning && !m_first) m_first = Failure{caption, text};
}

std::optional<Failure> FailureOf(const IconResult& result, const FailureCollector& collected) {
  // A write status other than Written comes before any gathered message, and names the target
  // icon.
  if (result.written && *result.written != IconWriteStatus::Written) {
    return Failure{result.images.target, WriteFailureWording(result, Language::Chinese)};
  }
  if (result.Succeeded()) return std::nullopt;
  if (collected.First()) return collected.First();
  // With no pictures listed, the target's own path is named instead.
  const std::string picture =
      result.images.pictures.empty() ? result.images.target : result.images.pictures.front().path;
  return Failure{picture, texts::kConversionFailed};
}

void ShowFailureBox(HWND owner, const std::string& picture, const Failure& failure) {
  const std::wstring text = Widen(FileNameOf(failure.path) + ": " + failure.cause);
  MessageBoxW(owner, text.c_str(), Widen(FileNameOf(picture)).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace orvalen
