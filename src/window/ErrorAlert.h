#pragma once

class QWidget;

namespace morwick {

class LocalizedError;

// How a window tells of an error: a warning alert with the error's
// description and its suggestion, a sheet on the window, application-modal
// without one.
namespace ErrorAlert {

void show(QWidget* window, const LocalizedError& error);

} // namespace ErrorAlert

} // namespace morwick
