"""Compiles pypinyin's dictionaries into the sorted tables that src/support/pinyin.cpp includes."""

import functools
import sys

from pypinyin import Style
from pypinyin.constants import PHRASES_DICT, PINYIN_DICT, RE_HANS
from pypinyin.style import convert

syllables = {}


@functools.cache
def syllable(reading, style):
    """The number of the reading's spelling in the table of syllables."""
    return syllables.setdefault(convert(reading, style, strict=True), len(syllables))


def table(declaration, items):
    return f"constexpr {declaration} = {{\n" + ",\n".join(items) + "\n};\n"


def main(target):
    characters = []
    for code, readings in sorted(PINYIN_DICT.items()):
        if RE_HANS.match(chr(code)):
            first = readings.split(",")[0]
            characters.append(f"{{{code},{syllable(first, Style.NORMAL)},{syllable(first, Style.TONE3)}}}")

    phrases, phrase_characters, phrase_syllables = [], [], []
    for phrase, readings in sorted(PHRASES_DICT.items()):
        if RE_HANS.match(phrase) and len(readings) == len(phrase):
            phrases.append(f"{{{len(phrase_characters)},{len(phrase)}}}")
            phrase_characters += [str(ord(character)) for character in phrase]
            phrase_syllables += [str(syllable(reading[0], Style.NORMAL)) for reading in readings]

    with open(target, "w", encoding="utf-8") as out:
        out.write(table("char16_t SYLLABLES[][8]", [f'u"{text}"' for text in syllables]))
        out.write(table("Character CHARACTERS[]", characters))
        out.write(table("Phrase PHRASES[]", phrases))
        out.write(table("char32_t PHRASE_CHARACTERS[]", phrase_characters))
        out.write(table("std::uint16_t PHRASE_SYLLABLES[]", phrase_syllables))


if __name__ == "__main__":
    main(sys.argv[1])
