#pragma once

#include <QStringList>

// Sort keys for Chinese text. ü is written v, and a character without a reading stands for itself.

/// Toneless syllables without a separator, each reading chosen by its word: 银行 gives "yinhang".
QString plain_pinyin(const QString& text);

/// One syllable per character, in its commonest reading, with the tone digit: 工 gives "gong1".
QStringList numbered_pinyin(const QString& text);
