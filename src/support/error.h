#pragma once

#include <QString>

#include <stdexcept>

/// A failure, carrying the text that the user will read.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()) {}
};

inline QString error_text(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

/// Runs `action`, and passes on whatever it throws as an Error whose text starts with `prefix`.
template <typename Action>
auto with_error_prefix(const QString& prefix, Action&& action)
{
    try {
        return action();
    } catch (const std::exception& error) {
        throw Error(prefix + error_text(error));
    }
}
