#pragma once

#include "core/store/bills.h"

#include <QImage>
#include <QMap>

// The deposit slip of a bank that does not exist, 7 by 3.4 inches, and what goes with it.

inline const QString SAMPLE_TYPE = "示例进账单";

/// The empty form, as a scanner would give it.
QImage draw_sample_form(int dots_per_inch);

/// Template columns by name; those left out are empty.
using TemplateFields = QMap<QString, QString>;

/// The template that puts every field into its box on the form.
TemplateFields sample_fields();
Table template_table(const QString& bill_type, TemplateFields fields = sample_fields());

/// A bill of today with every field filled in.
Bill sample_bill(qint64 fen = 123456);
