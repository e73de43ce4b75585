#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace morwick {

// The text fields of the find bars: borderless and transparent, drawn over
// a RoundedFieldBox that shows their focus instead of a focus ring, and
// named for screen readers by their placeholder.
namespace FindField {

QLineEdit* make(const QString& placeholder, QWidget* parent);

} // namespace FindField

} // namespace morwick
