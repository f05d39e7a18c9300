#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

/// One yes or no for each row of a table.
class Mask {
public:
    Mask(int rows, bool value) : _flags(size_t(rows), value) {}

    int size() const { return int(_flags.size()); }
    bool operator[](int row) const { return _flags[size_t(row)] != 0; }
    void set(int row, bool value = true) { _flags[size_t(row)] = value; }

    int count() const { return int(std::ranges::count(_flags, 1)); }
    bool any() const { return first().has_value(); }

    std::optional<int> first() const
    {
        const auto found = std::ranges::find(_flags, 1);
        return found == _flags.end() ? std::nullopt : std::optional(int(found - _flags.begin()));
    }

    Mask& operator&=(const Mask& other) { return combine(other, std::bit_and()); }
    Mask operator~() const { return Mask(size(), true).combine(*this, std::bit_xor()); }

private:
    template <typename Operation>
    Mask& combine(const Mask& other, Operation operation)
    {
        std::ranges::transform(_flags, other._flags, _flags.begin(), operation);
        return *this;
    }

    std::vector<std::uint8_t> _flags;
};
