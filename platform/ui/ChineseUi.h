#pragma once

#include <QChar>
#include <QString>

class QApplication;
class QCoreApplication;
class QLineEdit;

// Qt's own texts in Chinese: message-box buttons, the context menus of edit
// boxes, the system menu of frame children, the file and print dialogs.
namespace ChineseUi {

// Installs Qt's zh_CN catalogues from `dir` (default: Qt's translations folder,
// filled by the qt6-translations-l10n package). Where they are missing a small
// built-in catalogue covers the texts users meet most, so no program shows
// "OK" or "Select All". True when Qt's own catalogues were found.
bool InstallTranslations(QCoreApplication &app, const QString &dir = QString());

// Everything a Chinese desktop program sets at start: the translations above,
// Chinese as the default locale (calendars, month names) and "*" as the
// character of every password edit.
bool Install(QApplication &app);

// Shows `c` for each typed character of a password edit (the style's own
// mask is a large dot).
void SetPasswordChar(QLineEdit *edit, QChar c = QLatin1Char('*'));

// The built-in catalogue's text for Qt's `source` in `context`; empty when it has none.
QString FallbackText(const char *context, const char *source);

} // namespace ChineseUi
