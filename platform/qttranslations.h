#pragma once

#include <QLocale>

// Installs Qt's own translations for locale, so that the file dialogs' buttons and labels speak
// the desktop's language. Returns false when Qt carries none for it.
bool installQtTranslations(const QLocale &locale = QLocale());
