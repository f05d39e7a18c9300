#include "support/pinyin.h"

#include "support/text.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace {

struct Character {
    char32_t code;
    std::uint16_t plain; ///< this and the next are positions in SYLLABLES
    std::uint16_t numbered;
};

/// A run of PHRASE_CHARACTERS, and the same run of PHRASE_SYLLABLES.
struct Phrase {
    std::uint32_t start;
    std::uint32_t length;
};

// Made by scripts/compile_pinyin.py. CHARACTERS and PHRASES are sorted by code point.
#include "pinyin_tables.inc"

const Character* find_character(char32_t code)
{
    const auto* found = std::ranges::lower_bound(CHARACTERS, code, {}, &Character::code);
    return found != std::end(CHARACTERS) && found->code == code ? found : nullptr;
}

/// The longest phrase that `text` starts with.
const Phrase* find_phrase(std::span<const uint> text)
{
    const Phrase* longest = nullptr;
    std::span<const Phrase> candidates = PHRASES;
    for (size_t i = 0; i < text.size() && !candidates.empty(); ++i) {
        const auto character = [i](const Phrase& phrase) {
            return i < phrase.length ? PHRASE_CHARACTERS[phrase.start + i] : U'\0';
        };
        const auto range = std::ranges::equal_range(candidates, char32_t(text[i]), {}, character);
        candidates = {range.begin(), range.end()};
        if (!candidates.empty() && candidates.front().length == i + 1)
            longest = &candidates.front();
    }
    return longest;
}

} // namespace

QString plain_pinyin(const QString& text)
{
    const QVector<uint> codes = text.toUcs4();
    QString key;
    key.reserve(codes.size() * 4);
    for (std::span<const uint> rest(codes.constData(), size_t(codes.size())); !rest.empty();) {
        const Character* character = find_character(rest.front());
        const Phrase* phrase = character ? find_phrase(rest) : nullptr;
        if (phrase) {
            for (const auto syllable : std::span(PHRASE_SYLLABLES).subspan(phrase->start, phrase->length))
                key += QStringView(+SYLLABLES[syllable]);
        } else if (character) {
            key += QStringView(+SYLLABLES[character->plain]);
        } else if (QChar::requiresSurrogates(rest.front())) {
            key += QString::fromUcs4(rest.data(), 1);
        } else {
            key += QChar(rest.front());
        }
        rest = rest.subspan(phrase ? phrase->length : 1);
    }
    return key;
}

QStringList numbered_pinyin(const QString& text)
{
    QStringList syllables = characters(text);
    for (QString& syllable : syllables) {
        if (const Character* character = find_character(syllable.toUcs4().front()))
            syllable = QString::fromUtf16(SYLLABLES[character->numbered]);
    }
    return syllables;
}
