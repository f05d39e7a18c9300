#pragma once

#include <QStringList>

/// Splits a text that is wider than `zf_max` Chinese characters: gives one line, or two that are not empty.
/// The first line is filled if the text fits two; a longer text is cut near its middle.
QStringList zfc_fd(const QString& zfc, qint64 zf_max);
