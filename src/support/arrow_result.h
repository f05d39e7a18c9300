#pragma once

// For the sources of support/ alone: Arrow's headers are slow to compile.

#include "support/error.h"

#include <arrow/result.h>

inline void check(const arrow::Status& status)
{
    if (!status.ok())
        throw Error(QString::fromStdString(status.message()));
}

template <typename T>
T unwrap(arrow::Result<T> result)
{
    check(result.status());
    return std::move(result).ValueUnsafe();
}

/// Registers Arrow's compute kernels, the first time that one is needed.
void load_kernels();
