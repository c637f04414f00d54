#include "runtimeerror.h"

RuntimeError::RuntimeError(int number, QString text)
    : m_number(number), m_text(std::move(text)),
      m_what(QStringLiteral("%1: %2").arg(number).arg(m_text).toUtf8())
{
}
